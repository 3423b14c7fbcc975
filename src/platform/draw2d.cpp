// 2D drawing on the screen. Every shape goes through the clipping triangle, so nothing reaches
// past the clip window whatever the caller passes.
#include "platform/draw2d.h"

#include <cstdio>
#include <cstring>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "frontend/config.h"
#include "host/files.h"
#include "platform/general.h"
#include "platform/startup.h"
#include "world/textures.h"

// Turns rectangles and sprites into pairs of triangles for the clipping triangle call of
// RenderInterface and, separately, writes a grid of 16-bit values as an 8-bit bitmap file. A
// drawer returns at once if the interface is not ready, then selects the colour combine, the blend
// mode and, for a sprite, the texture page, and only then builds its corners and draws. Those
// selections are cached in CurrentColorCombine, CurrentBlendMode and CurrentTexturePage and sent
// only on a change, so code that sets such state directly must update the caches too.
float Get2DVertexW() { return GlideActive ? 1.0f : 1.0f / 64.0f; }

// Any value but COMBINE_TEXTURE_TIMES_VERTEX selects the plain vertex colour, yet the value passed
// in is what gets cached.
void UseColourCombine(int32_t combine) {
    if (CurrentColorCombine == combine) return;
    if (combine == COMBINE_TEXTURE_TIMES_VERTEX)
        RenderInterface.grColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_LOCAL,
                                       GR_COMBINE_LOCAL_ITERATED, GR_COMBINE_OTHER_TEXTURE, FXFALSE);
    else
        RenderInterface.grColorCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_LOCAL_ITERATED,
                                       GR_COMBINE_OTHER_CONSTANT, FXFALSE);
    CurrentColorCombine = combine;
}

// Fields stand in the argument order of grAlphaBlendFunction, and the table below fills them by
// position.
struct BLEND_FACTORS {
    GrEnum rgbSource, rgbDestination, alphaSource, alphaDestination;
};

// Indexed by blend mode, BLEND_OPAQUE first.
static const BLEND_FACTORS BlendFactors[] = {
    {GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ONE, GR_BLEND_ZERO},                   // opaque
    {GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_ALPHA, GR_BLEND_ONE, GR_BLEND_ZERO},   // darken by alpha
    {GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_COLOR, GR_BLEND_ONE, GR_BLEND_ZERO},   // darken by colour
    {GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO},                   // additive
};
// Ties the table's length to the highest mode UseBlendMode lets through, so a row added or dropped
// without moving that bound stops the build.
static_assert(sizeof BlendFactors / sizeof BlendFactors[0] == BLEND_ADDITIVE + 1);

void UseBlendMode(int mode) {
    // A cached BLEND_MODE_FOREIGN, 128, equals no mode that passes the range test, so the next
    // valid mode is sent.
    if (mode < BLEND_OPAQUE || mode > BLEND_ADDITIVE || CurrentBlendMode == mode) return;
    const BLEND_FACTORS& f = BlendFactors[mode];
    RenderInterface.grAlphaBlendFunction(f.rgbSource, f.rgbDestination, f.alphaSource, f.alphaDestination);
    CurrentBlendMode = uint8_t(mode);
}

// The page is checked before the cache, so one that has lost its info is refused even while it is
// current. The cache compares page numbers only: a current page given another address or info is
// not selected again until CurrentTexturePage changes.
int UseTexturePage(int page) {
    if (page < 0 || page >= TEXTURE_PAGE_COUNT) return 0;
    TEXTURE_PAGE& texture = TexturePages[page];
    if (!texture.info) return 0;
    if (CurrentTexturePage != page) {
        RenderInterface.grTexSource(GR_TMU0, texture.address, GR_MIPMAPLEVELMASK_BOTH, texture.info);
        CurrentTexturePage = page;
    }
    return 1;
}

struct RGB {
    int r, g, b;
};

// Takes 0xRRGGBB and ignores the top byte: 0x12FF8040 gives 255, 128, 64.
static RGB SplitColour(uint32_t colour) { return {int(colour >> 16) & 0xff, int(colour >> 8) & 0xff, int(colour) & 0xff}; }

// Components are cut to their low 8 bits, not clamped: 256 becomes 0 and -1 becomes 255. Fields
// not set here, the texture coordinates among them, are zero.
static GrVertex MakeVertex(float x, float y, RGB colour) {
    GrVertex v{};
    v.x = x;
    v.y = y;
    v.r = float(colour.r & 0xff);
    v.g = float(colour.g & 0xff);
    v.b = float(colour.b & 0xff);
    v.a = 255.0f;
    v.oow = Get2DVertexW();
    return v;
}

static void DrawClipped(const GrVertex& a, const GrVertex& b, const GrVertex& c) {
    RenderInterface.guDrawTriangleWithClip(&a, &b, &c);
}

// Clockwise from the top-left; MakeCorners and DrawCornerColourRectScaled fill it by position.
struct CORNERS {
    GrVertex topLeft, topRight, bottomRight, bottomLeft;
};

static CORNERS MakeCorners(float x, float y, float width, float height, RGB tl, RGB tr, RGB br, RGB bl) {
    return {MakeVertex(x, y, tl), MakeVertex(x + width, y, tr), MakeVertex(x + width, y + height, br),
            MakeVertex(x, y + height, bl)};
}

// May already call through RenderInterface, so callers test RenderInterfaceReady first.
static void BeginUntextured(int mode) {
    UseColourCombine(COMBINE_VERTEX_COLOUR);
    UseBlendMode(mode);
}

// The combine is forgotten afterwards, so that the next drawer sets its own.
static void EndUntextured() { CurrentColorCombine = -1; }

static void DrawFlatRect(float x, float y, float width, float height, uint32_t colour, int mode) {
    if (!RenderInterfaceReady) return;
    BeginUntextured(mode);
    const RGB c = SplitColour(colour);
    const CORNERS q = MakeCorners(x, y, width, height, c, c, c, c);
    DrawClipped(q.topLeft, q.bottomRight, q.bottomLeft);
    DrawClipped(q.topLeft, q.topRight, q.bottomRight);
    EndUntextured();
}

void DrawSolidRect(float x, float y, float width, float height, uint32_t colour) {
    DrawFlatRect(x, y, width, height, colour, BLEND_OPAQUE);
}

// The colour is added to what lies beneath, so it also sets the strength: 0x000000 changes nothing
// and 0xFFFFFF gives white.
void DrawTranslucentRect(float x, float y, float width, float height, uint32_t colour) {
    DrawFlatRect(x, y, width, height, colour, BLEND_ADDITIVE);
}

// Colours blend within each triangle, so along the shared diagonal only the top-left and
// bottom-right colours mix; cutting along the other diagonal would change the shading. The two
// triangles wind in opposite directions, so a cull mode would drop one of them.
static void DrawShadedCorners(const CORNERS& q) {
    DrawClipped(q.topLeft, q.bottomRight, q.bottomLeft);
    DrawClipped(q.topLeft, q.bottomRight, q.topRight);
}

void DrawCornerColourRect(float x, float y, float width, float height, int r0, int g0, int b0, int r1, int g1,
                          int b1, int r2, int g2, int b2, int r3, int g3, int b3) {
    if (!RenderInterfaceReady) return;
    BeginUntextured(BLEND_OPAQUE);
    // MakeCorners wants its colours clockwise, so the fourth set passed in, the top-right one,
    // moves to second place.
    DrawShadedCorners(MakeCorners(x, y, width, height, {r0, g0, b0}, {r3, g3, b3}, {r1, g1, b1}, {r2, g2, b2}));
    EndUntextured();
}

// Scales about the screen's centre: with ViewWindowScale 0.5 and ScreenWidth 800, x = 0 gives
// (-0.5 * 0.5 + 0.5) * 800 = 200, while x = 320 gives 400 at any scale. The axes are mapped
// separately, so shapes stretch on a screen that is not 4:3.
void MapVirtualCoords(float* x, float* y) {
    *x = ((*x / 640.0f - 0.5f) * ViewWindowScale + 0.5f) * float(ScreenWidth);
    *y = ((*y / 480.0f - 0.5f) * ViewWindowScale + 0.5f) * float(ScreenHeight);
}

static GrVertex MakeVirtualVertex(float x, float y, uint32_t colour) {
    MapVirtualCoords(&x, &y);
    return MakeVertex(x, y, SplitColour(colour));
}

void DrawCornerColourRectScaled(float x, float y, float width, float height, uint32_t topLeft, uint32_t topRight,
                                uint32_t bottomRight, uint32_t bottomLeft, int mode) {
    if (!RenderInterfaceReady) return;
    BeginUntextured(mode);
    // Whole corner positions are mapped, not the width and height, because the mapping shifts as
    // well as scales.
    DrawShadedCorners({MakeVirtualVertex(x, y, topLeft), MakeVirtualVertex(x + width, y, topRight),
                       MakeVirtualVertex(x + width, y + height, bottomRight),
                       MakeVirtualVertex(x, y + height, bottomLeft)});
    EndUntextured();
}

// One half of the split gradient: its outer edge (top or bottom) in c0 .. c3, the middle line in
// c2 .. c1.
static void DrawGradientHalf(float x, float edgeY, float middleY, float width, RGB c0, RGB c1, RGB c2, RGB c3) {
    const GrVertex edgeLeft = MakeVertex(x, edgeY, c0);
    const GrVertex middleRight = MakeVertex(x + width, middleY, c1);
    const GrVertex middleLeft = MakeVertex(x, middleY, c2);
    const GrVertex edgeRight = MakeVertex(x + width, edgeY, c3);
    // Both halves are cut from the edge's left end to the middle line's right end, so the lower
    // half mirrors the upper.
    DrawClipped(edgeLeft, middleRight, middleLeft);
    DrawClipped(edgeLeft, middleRight, edgeRight);
}

void DrawSplitGradientRect(float x, float y, float width, float height, int r0, int g0, int b0, int r1, int g1,
                           int b1, int r2, int g2, int b2, int r3, int g3, int b3) {
    if (!RenderInterfaceReady) return;
    BeginUntextured(BLEND_OPAQUE);
    // With y = 10 and height = 20 the halves run from 10 to 20 and from 30 back to 20. They share
    // the middle line's position and colours, so no seam shows.
    const float middle = y + height / 2.0f;
    const RGB c0{r0, g0, b0}, c1{r1, g1, b1}, c2{r2, g2, b2}, c3{r3, g3, b3};
    DrawGradientHalf(x, y, middle, width, c0, c1, c2, c3);
    DrawGradientHalf(x, y + height, middle, width, c0, c1, c2, c3);
    EndUntextured();
}

void DrawSplitGradientRect(float x, float y, float width, float height, int edgeR, int edgeG, int edgeB, int middleR,
                           int middleG, int middleB) {
    // The edge colour goes to c0 and c3 and the middle colour to c1 and c2, so nothing varies from
    // left to right.
    DrawSplitGradientRect(x, y, width, height, edgeR, edgeG, edgeB, middleR, middleG, middleB, middleR, middleG,
                          middleB, edgeR, edgeG, edgeB);
}

// All corners of a sprite share one oow, so the texture runs evenly across it without perspective.
static GrVertex MakeTexturedVertex(float x, float y, RGB colour, float u, float v) {
    GrVertex vertex = MakeVertex(x, y, colour);
    vertex.tmuvtx[0].sow = u * vertex.oow;
    vertex.tmuvtx[0].tow = v * vertex.oow;
    return vertex;
}

// Texels are sampled at their centres, half a texel inside the record's edges.
void DrawSprite(float x, float y, float scaleX, float scaleY, const TEXTURE_DETAIL* texture, int r, int g, int b,
                int mode) {
    if (!RenderInterfaceReady || !texture) return;
    UseColourCombine(COMBINE_TEXTURE_TIMES_VERTEX);
    UseBlendMode(mode);
    // When the page is refused nothing is drawn, but the combine and blend set above stay in force
    // and the caches already record them.
    if (!UseTexturePage(texture->page)) return;
    const float w = texture->width, h = texture->height;
    const float u = texture->u, v = texture->v;
    const float right = x + w * scaleX, bottom = y + h * scaleY;
    const RGB c{r, g, b};
    const GrVertex tl = MakeTexturedVertex(x, y, c, u + 0.5f, v + 0.5f);
    // A record at u = 32 that is 16 wide is sampled from 32.5 to 47.5, which keeps its neighbours
    // on the page from bleeding in.
    const GrVertex tr = MakeTexturedVertex(right, y, c, u + w - 0.5f, v + 0.5f);
    const GrVertex br = MakeTexturedVertex(right, bottom, c, u + w - 0.5f, v + h - 0.5f);
    const GrVertex bl = MakeTexturedVertex(x, bottom, c, u + 0.5f, v + h - 0.5f);
    DrawClipped(tl, tr, br);
    DrawClipped(br, bl, tl);
}

// ---- The grid dump --------------------------------------------------------------------------

constexpr int GRID_BMP_HEADER_BYTES = 14 + 40 + 256 * 4;

// The result is an index into GridColours: black below 0, green up to 0x3FFF, white at 0x4000 and
// red above.
static uint8_t GridCell(int16_t value) {
    if (value < 0) return 0;
    if (value < 0x4000) return 1;
    return value == 0x4000 ? 4 : 2;
}

// Stores the low byte first whatever the processor's byte order, and needs no alignment.
static void Put16(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

static void Put32(uint8_t* at, uint32_t value) {
    Put16(at, value);
    Put16(at + 2, value >> 16);
}

struct GRID_COLOUR {
    uint8_t r, g, b;
};

static const GRID_COLOUR GridColours[16] = {
    {0, 0, 0},   {0, 255, 0}, {255, 0, 0}, {0, 0, 255}, {255, 255, 255}, {0, 255, 0}, {0, 0, 255}, {255, 0, 0},
    {0, 0, 0},   {0, 255, 0}, {0, 0, 255}, {255, 0, 0}, {0, 0, 0},       {0, 255, 0}, {0, 0, 255}, {255, 0, 0},
};

// The file header takes bytes 0 to 13, the 40-byte info header 14 to 53 and the palette starts at
// 54, so the pixels begin at 1078.
static void FillGridHeader(uint8_t* header, int width, int height, uint32_t pixelBytes) {
    std::memcpy(header, "BM", 2);
    Put32(header + 2, GRID_BMP_HEADER_BYTES + pixelBytes);
    Put32(header + 10, GRID_BMP_HEADER_BYTES);
    Put32(header + 14, 40);
    Put32(header + 18, uint32_t(width));
    // A positive height means bottom row first, so row 0 of the grid appears at the bottom of the
    // picture.
    Put32(header + 22, uint32_t(height));
    Put16(header + 26, 1);
    Put16(header + 28, 8);
    Put32(header + 34, pixelBytes);
    for (int i = 0; i < 256; i++) {
        // The 16 colours repeat through the palette, whose 4-byte entries hold blue, green and red
        // in that order.
        const GRID_COLOUR& c = GridColours[i % 16];
        uint8_t* entry = header + 54 + i * 4;
        entry[0] = c.b;
        entry[1] = c.g;
        entry[2] = c.r;
    }
}

// Rows are padded to whole 32-bit words, as the bitmap format requires of every width.
int DumpGridBmp(const char* name, const int16_t* grid, int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    // Rounds up to a multiple of 4: a width of 5 takes 8 bytes, and 8 stays 8.
    const int rowBytes = (width + 3) & ~3;
    // Computed in 64 bits, since 50000 by 50000 already exceeds an int32_t. The test below takes
    // the header off the limit, so the total passed to AllocateMemory fits.
    const int64_t pixelBytes = int64_t(rowBytes) * height;
    if (pixelBytes > INT32_MAX - GRID_BMP_HEADER_BYTES) return 0;
    auto* bytes = static_cast<uint8_t*>(AllocateMemory(int32_t(GRID_BMP_HEADER_BYTES + pixelBytes), __FILE__, __LINE__));
    if (!bytes) return 0;
    FillGridHeader(bytes, width, height, uint32_t(pixelBytes));
    uint8_t* pixels = bytes + GRID_BMP_HEADER_BYTES;
    for (int row = 0; row < height; row++)
        for (int column = 0; column < width; column++)
            pixels[row * rowBytes + column] = GridCell(grid[row * width + column]);
    if (FILE* file = OpenGameFile(name, "wb")) {
        std::fwrite(bytes, size_t(GRID_BMP_HEADER_BYTES + pixelBytes), 1, file);
        std::fclose(file);
    }
    FreeMemory(bytes);
    return 1;
}
