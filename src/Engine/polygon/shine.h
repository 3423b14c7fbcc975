// The car-shine queue: the shine triangles of the car bodies, kept finished while the cars are
// drawn and drawn in one additive batch on one texture page afterwards.
#pragma once

#include <cstdint>

#include "host/glide.h"
#include "world/textures.h"

constexpr int ADDITIVE_TRIANGLE_LIMIT = 2048;
constexpr int SHINE_TEXCOORD_COUNT = 256;

struct ADDITIVE_TRIANGLE {
    int32_t clip;  // 1: drawn with the clipping call
    GrVertex vertices[3];
};
static_assert(sizeof(ADDITIVE_TRIANGLE) == 4 + 3 * sizeof(GrVertex));

struct SHINE_TEXCOORD {
    uint8_t u, v;
};

extern ADDITIVE_TRIANGLE AdditiveTriangles[ADDITIVE_TRIANGLE_LIMIT];
extern int32_t AdditiveTriangleCount;
extern ADDITIVE_TRIANGLE* AdditiveTriangleCursor;
// Triangles dropped because the queue was full, since the last reset.
extern int32_t AdditiveTrianglesDropped;

extern const TEXTURE_DETAIL* CarShineTexture;
// 0 draws a polygon of types 22 and 23 plainly; 2 only queues its shine; other values both.
extern uint8_t ShineMode;
extern float ShineLevel;  // grey level 0..255 of every shine vertex
// The shine texel of a vertex on the CARSHINE page, by normal index.
extern SHINE_TEXCOORD ShineTexCoords[SHINE_TEXCOORD_COUNT];

void ResetAdditiveTriangles();
// A full queue drops the triangle: one view never needs more than the limit.
void QueueAdditiveTriangle(const GrVertex* a, const GrVertex* b, const GrVertex* c, int32_t clip);
// Draws every queued triangle and keeps them queued until the next reset.
void FlushAdditiveTriangles();
