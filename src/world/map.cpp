// The map: drawing the cells, the sky, the deferred and late models, the mirror pass and the
// lamps. Only the streaming and the camera's visible cells run yet; nothing is drawn.
#include "world/map.h"

VIEW_SPAN_TABLE* ActiveSpanTable;
VIEW_SPAN_TABLE* FrustumSpans;
void* MainSpanTable;
MODEL* LastHitObjectModel;
SKY_COLOUR DawnSkyColour, DuskSkyColour;
SKY_COLOUR SkyColourBase = {128, 128, 128};

void InitWorldObjects() {}
void SetupSky() {}
void InitMirror(float) {}
void BuildDrawSpans() {}
void FreeMirror() {}

void DrawMap(int draw) {
    UpdateMapFocus(draw);
    UpdateCameraPVS();
}
void CyclePalettes() {}
void DrawSky() {}
void DrawDeferredModels() {}
void DrawLateModels() {}
void DrawMirror() {}
void AddLampLights() {}
void UpdateLampFlares() {}
