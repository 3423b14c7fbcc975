// The map: drawing the cells, the sky, the deferred and late models, the mirror pass and the
// lamps. Not built yet: a level never loads, so there is nothing to draw.
#include "world/map.h"

VIEW_SPAN_TABLE* ActiveSpanTable;
VIEW_SPAN_TABLE* FrustumSpans;
void* MainSpanTable;
MODEL* LastHitObjectModel;
SKY_COLOUR DawnSkyColour, DuskSkyColour, SkyColourBase;

void ResetEnvironment() {}
void InitWorldObjects() {}
void InitLevelLighting() {}
void SetupSky() {}
void SetSkyColour(int, int, int) {}
void InitMirror(float) {}
void BuildDrawSpans() {}
void FreeMirror() {}

void DrawMap(int) {}
void CyclePalettes() {}
void DrawSky() {}
void DrawDeferredModels() {}
void DrawLateModels() {}
void DrawMirror() {}
void AddLampLights() {}
void UpdateLampFlares() {}
