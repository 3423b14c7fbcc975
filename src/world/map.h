// The level and its map: the level file and its side files, the streamed map regions, the view
// spans, the sky, the mirror pass, the street lamps and the model lookup by name.
#pragma once

#include <cstdint>

#include "world/lamps.h"
#include "world/models.h"
#include "world/level.h"
#include "world/regions.h"
#include "world/roadbits.h"
#include "world/sidefiles.h"
#include "world/spans.h"

struct MODEL;


struct SKY_COLOUR {
    uint8_t r, g, b;
};

extern MODEL* LastHitObjectModel;
extern SKY_COLOUR DawnSkyColour, DuskSkyColour, SkyColourBase;

// ---- Level start and end ----
void ResetEnvironment();
void InitWorldObjects();
void InitLevelLighting();
// Scales the sky models and swaps in the sky textures of the weather and time of day.
void SetupSky();
void SetSkyColour(int r, int g, int b);

// ---- Every tick and frame ----
// draw 0 (the tick): the map focus, streaming and the camera's window; draw 1 (the frame and the
// mirror): the same for drawing, then the map objects of the cells in view.
void DrawMap(int draw);
void CyclePalettes();
void DrawSky();
// The sea models collected by the last DrawMap.
void DrawDeferredModels();
// The late models collected by the last DrawMap, over what is drawn, with the forced blend.
void DrawLateModels();
// The rear-view mirror; see world/mirror.h.
void DrawMirror();
void AddLampLights();
void UpdateLampFlares();
