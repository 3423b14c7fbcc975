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

struct MODEL;

// A row of the view-span table: the map cells a view looks through.
struct VIEW_SPAN_TABLE;


struct SKY_COLOUR {
    uint8_t r, g, b;
};

extern VIEW_SPAN_TABLE* ActiveSpanTable;
extern VIEW_SPAN_TABLE* FrustumSpans;
extern void* MainSpanTable;
extern MODEL* LastHitObjectModel;
extern SKY_COLOUR DawnSkyColour, DuskSkyColour, SkyColourBase;

// ---- Level start and end ----
void ResetEnvironment();
void InitWorldObjects();
void InitLevelLighting();
void SetupSky();
void SetSkyColour(int r, int g, int b);
void InitMirror(float distance);
void BuildDrawSpans();
void FreeMirror();

// ---- Every tick and frame ----
void DrawMap(int draw);
void CyclePalettes();
void DrawSky();
void DrawDeferredModels();
void DrawLateModels();
void DrawMirror();
void AddLampLights();
void UpdateLampFlares();
