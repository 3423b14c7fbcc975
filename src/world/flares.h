// The sun flare, the lamp flares and the searchlights.
#pragma once

void InitEffectSlots();
void InitSearchlights();
void DrawSearchlights();
