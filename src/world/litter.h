// Litter, leaves, birds and the drawing of debris.
#pragma once

void ClearLitterSources();
void ClearBirds();
void UpdateLitter();
void UpdateBirds();
void DrawLitter();
void DrawBirds();
void DrawDebris();
