// 2D drawing on the screen: flat, additive and shaded rectangles and textured sprites, each two
// triangles clipped to the clip window, and the render-state steps they share with the text drawer.
#pragma once

#include <cstdint>

#include "host/glide.h"

struct TEXTURE_DETAIL;

// Values of CurrentColorCombine that the 2D drawers select.
constexpr int32_t COMBINE_VERTEX_COLOUR = 0;
constexpr int32_t COMBINE_TEXTURE_TIMES_VERTEX = 4;

// Blend modes of the drawers (CurrentBlendMode).
constexpr int BLEND_OPAQUE = 0;
constexpr int BLEND_DARKEN_ALPHA = 1;
constexpr int BLEND_DARKEN_COLOUR = 2;
constexpr int BLEND_ADDITIVE = 3;
// Left in the cache after a state no drawer sets for itself, so that the next one sets its own.
constexpr uint8_t BLEND_MODE_FOREIGN = 128;

// The oow of every 2D vertex: 1.0 under Glide and 1/64 under Direct3D, the nearest depth of
// either back-end. Texel coordinates are multiplied by it too, so that sow / oow stays in texels
// (the Direct3D back-end then divides by 256 to reach 0..1 across a page).
float Get2DVertexW();

// Each sends its state only when the cache holds another value.
void UseColourCombine(int32_t combine);
void UseBlendMode(int mode);  // a mode above 3 leaves the blend as it was
// 0 when the page holds no texture memory: it cannot be shown, and nothing was selected.
int UseTexturePage(int page);

void DrawSolidRect(float x, float y, float width, float height, uint32_t colour);
void DrawTranslucentRect(float x, float y, float width, float height, uint32_t colour);
// Corner colours in the order top-left, bottom-right, bottom-left, top-right.
void DrawCornerColourRect(float x, float y, float width, float height, int r0, int g0, int b0, int r1, int g1,
                          int b1, int r2, int g2, int b2, int r3, int g3, int b3);
// Top and bottom edges run from c0 (left) to c3 (right), the middle line from c2 (left) to c1.
void DrawSplitGradientRect(float x, float y, float width, float height, int r0, int g0, int b0, int r1, int g1,
                           int b1, int r2, int g2, int b2, int r3, int g3, int b3);
// The loading bar's form: one colour along the top and bottom edges, another along the middle.
void DrawSplitGradientRect(float x, float y, float width, float height, int edgeR, int edgeG, int edgeB, int middleR,
                           int middleG, int middleB);
// Virtual-screen coordinates; colours 0xRRGGBB clockwise from the top-left.
void DrawCornerColourRectScaled(float x, float y, float width, float height, uint32_t topLeft, uint32_t topRight,
                                uint32_t bottomRight, uint32_t bottomLeft, int mode = BLEND_OPAQUE);
void MapVirtualCoords(float* x, float* y);
void DrawSprite(float x, float y, float scaleX, float scaleY, const TEXTURE_DETAIL* texture, int r, int g, int b,
                int mode);

// Cells: 1 for 0..0x3FFF, 4 for exactly 0x4000, 2 above it, 0 below 0. Returns 0 only when the
// pixel buffer cannot be allocated; a file that cannot be created is simply not written.
int DumpGridBmp(const char* name, const int16_t* grid, int width, int height);
