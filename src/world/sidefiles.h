// The side files of a level: page palettes, car cosmetics and denting, the view frustum table.
#pragma once

void FreePagePalettes();
void LoadPagePalettes(const char* name);
void LoadCosmeticsAndDenting();
void LoadFrustumTable();
