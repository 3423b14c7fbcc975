// The polygon routines: one per polygon type, clip mode and back-end, each turning the polygon
// at CurrentPolygon into one or two screen triangles. They read the per-draw state the model
// drawing sets and keep none of their own beyond the vertex cache.
#pragma once

#include <cstdint>

#include "Engine/3dfx/model.h"
#include "Engine/3dfx/transform.h"
#include "host/glide.h"

constexpr int TRANSFORMED_VERTEX_COUNT = 4096;
constexpr int FACE_INTENSITY_COUNT = 4096;
constexpr int VERTEX_INTENSITY_COUNT = 2048;

// Indexed by the model's vertex index; a record is the current model's while its stamp is
// TransformStamp, so the cache is never cleared.
extern TRANSFORMED_VERTEX TransformedVertices[TRANSFORMED_VERTEX_COUNT];
extern GrVertex TriangleVertices[3];

// What the model drawing sets before each routine.
extern uint8_t* CurrentPolygon;
extern const VECTOR* CurrentVertices;
extern const PLANE* CurrentPlanes;
extern float FaceIntensities[FACE_INTENSITY_COUNT];      // by plane index, 0..1
extern float VertexIntensities[VERTEX_INTENSITY_COUNT];  // by normal index, 0..1
// When non-zero it replaces every non-zero blend argument.
extern uint8_t ForcedBlendMode;

// Blend modes given to the routines.
constexpr uint8_t BLEND_OPAQUE = 0;
constexpr uint8_t BLEND_DARKEN_BY_ALPHA = 1;
constexpr uint8_t BLEND_DARKEN_BY_COLOUR = 2;
constexpr uint8_t BLEND_ADDITIVE = 3;

// Colour-combine states of CurrentColorCombine.
constexpr int32_t COMBINE_VERTEX_COLOUR = 0;
constexpr int32_t COMBINE_TEXTURE_TIMES_COLOUR = 4;

// Only the low 8 bits of the blend argument count.
using POLYGON_ROUTINE = void (*)(int32_t blend);

enum POLYGON_TABLE {
    GLIDE_CLIP_NONE, GLIDE_CLIP_NEAR, GLIDE_CLIP_FAR,
    D3D_CLIP_NONE, D3D_CLIP_NEAR, D3D_CLIP_FAR,
    POLYGON_TABLE_COUNT
};
constexpr int CLIP_MODE_COUNT = 3;

extern POLYGON_ROUTINE PolygonRoutineTable[POLYGON_TABLE_COUNT][MODEL_TYPE_COUNT];
// The back-end's three tables, by clip mode.
extern POLYGON_ROUTINE (*ActivePolygonRoutines)[MODEL_TYPE_COUNT];

// Points ActivePolygonRoutines at the Glide tables or the Direct3D ones, and forgets the vertex
// cache of the screen before.
void InstallPolygonRoutines(int glide);
// The routine table of a clip mode (only its low 8 bits count; 2 and above: far distance).
POLYGON_ROUTINE* RoutinesForClipMode(int32_t clipMode);

// Passes over the polygon without drawing it.
void SkipPolygon(int32_t blend);
// The blend of a routine: state calls only on a change; modes past 3 call nothing but are
// recorded.
void SetPolygonBlend(int32_t blend);
void SetColorCombine(int32_t state);
// Selects texture-times-colour and the page; false (untextured drawing) when the page is not
// resident.
bool SelectPolygonTexture(int page);
// Adds the model's dynamic lights at a camera-space point, each channel held at 255.
void AddDynamicLightAt(float x, float y, float z, float* rgb);

// Clip mode 0, Glide.
void DrawFlatTriangle(int32_t blend);
void DrawFlatQuad(int32_t blend);
void DrawGouraudTriangle(int32_t blend);
void DrawGouraudQuad(int32_t blend);
void DrawTexturedTriangle(int32_t blend);
void DrawTexturedQuad(int32_t blend);
void DrawGouraudTexturedTriangle(int32_t blend);
void DrawGouraudTexturedQuad(int32_t blend);
void DrawLitFlatTriangle(int32_t blend);
void DrawLitFlatQuad(int32_t blend);
void DrawLitGouraudTriangle(int32_t blend);
void DrawLitGouraudQuad(int32_t blend);
void DrawLitTexturedTriangle(int32_t blend);
void DrawLitTexturedQuad(int32_t blend);
void DrawLitGouraudTexturedTriangle(int32_t blend);
void DrawLitGouraudTexturedQuad(int32_t blend);

// Clip mode 0, Direct3D: unsnapped projection, drawn through the extension slots.
void DrawFlatTriangleD3D(int32_t blend);
void DrawFlatQuadD3D(int32_t blend);
void DrawGouraudTriangleD3D(int32_t blend);
void DrawGouraudQuadD3D(int32_t blend);
void DrawTexturedTriangleD3D(int32_t blend);
void DrawTexturedQuadD3D(int32_t blend);
void DrawGouraudTexturedTriangleD3D(int32_t blend);
void DrawGouraudTexturedQuadD3D(int32_t blend);
void DrawLitFlatTriangleD3D(int32_t blend);
void DrawLitFlatQuadD3D(int32_t blend);
void DrawLitGouraudTriangleD3D(int32_t blend);
void DrawLitGouraudQuadD3D(int32_t blend);
void DrawLitTexturedTriangleD3D(int32_t blend);
void DrawLitTexturedQuadD3D(int32_t blend);
void DrawLitGouraudTexturedTriangleD3D(int32_t blend);
void DrawLitGouraudTexturedQuadD3D(int32_t blend);
