// Drawing the map's objects: the cells of the view spans that the camera's window marks
// visible, each object once per pass, by its model's draw class; some classes are collected
// into lists drawn later in the frame with render states of their own.
#pragma once

#include <cstdint>

#include "world/regions.h"

constexpr int32_t DRAW_LIST_LIMIT = 1024;
constexpr int32_t PALETTE_LIST_LIMIT = 512;
constexpr int32_t LITTER_SOURCE_LIMIT = 16;
// One instance of every this many of a litter-giving model becomes a litter source.
constexpr int32_t LITTER_SOURCE_EVERY = 16;
// The palette of the models with a palette of their own.
constexpr int32_t OBJECT_PALETTE = 19;
// Ground shadows are drawn this far above their objects (y grows downward).
constexpr float GROUND_SHADOW_LIFT = 4.0f;
// Models at least this tall are clipped against the far distance as they cross it.
constexpr int32_t FAR_CLIP_HEIGHT = 200;

// Refilled by every drawing pass; entries beyond a list's capacity are dropped.
struct DRAW_LIST {
    int32_t count;
    int32_t capacity;
    CELL_OBJECT* objects[DRAW_LIST_LIMIT];
};
extern DRAW_LIST SeaObjects, ShadowObjects, AlphaObjects, LateObjects, PaletteObjects;

// Objects the ambient litter starts from, collected while drawing; emptied at level start.
extern CELL_OBJECT* LitterSources[LITTER_SOURCE_LIMIT];
extern int32_t LitterSourceCount;

// At level start, with the map regions.
void ResetLitterSources();
// The class the object's model is drawn by now: those lit only at night follow the time of day.
uint8_t CurrentDrawClass(int32_t model);
// Draws one object now.
void DrawMapObject(CELL_OBJECT* object);
// The drawing step of the lists: sea models as sea, no single-polygon shortcut.
void DrawMapObjectDeferred(CELL_OBJECT* object);
