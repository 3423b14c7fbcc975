// The model drawing: every member prepares the transform, the lights and the intensities the
// polygon routines read, decides which faces look at the eye, and calls the routine of each
// polygon kept from the routine table of the clip mode.
#pragma once

#include <cstdint>

#include "Engine/3dfx/model.h"

constexpr int PLANE_FACING_COUNT = 4096;
// 1 when the plane faces the eye: written by the polygon owning the plane, read by those sharing it.
extern uint8_t PlaneFacing[PLANE_FACING_COUNT];

// rotation: model to world; position: the model origin in camera space. Only the low 8 bits of
// clipMode count: 0 no clipping, 1 near plane, other values far distance.
void DrawModel(MODEL* model, const MATRIX* rotation, const float* position, int32_t clipMode);
// How many polygons of each type the model drawers handed to their routines since the last
// reset (a game's start); the game's end logs the types drawn.
extern uint32_t PolygonTypesDrawn[MODEL_TYPE_COUNT];
void ResetPolygonTypesDrawn();
void LogPolygonTypesDrawn();
void DrawModelAtAngle(MODEL* model, int32_t heading, const float* position, int32_t clipMode);
// For models with axis-aligned planes at a heading of 0, 1024, 2048 or 3072 (another heading
// is drawn as DrawModelAtAngle draws it).
void DrawModelQuarterTurn(MODEL* model, int32_t heading, const float* position, int32_t clipMode);
void DrawSinglePolygonModel(MODEL* model, int32_t heading, const float* position, int32_t clipMode);
// The first polygon must be a textured quad and the level must have the SEA texture; a sea
// model without either is not drawn.
void DrawSeaModel(MODEL* model, int32_t heading, const float* position, int32_t clipMode);
// car indexes Cars and CarMatrix; shineRow is the row of ShineCodes; shineAmount 0..1.
void DrawCarModel(MODEL* model, const MATRIX* rotation, const float* position, int32_t clipMode, int32_t car,
                  int32_t shineRow, float shineAmount);
void DrawModelTranslucent(MODEL* model, const MATRIX* rotation, const float* position, int32_t clipMode);
