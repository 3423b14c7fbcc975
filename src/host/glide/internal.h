// What the parts of the Glide stand-in share: the entry points that do something (every other
// one is inert, see library.cpp), and the one board's state they work on.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <type_traits>
#include <vector>

#include "../raster/raster.h"
#include "host/glide.h"
#include "host/win32.h"

// The entry points with behaviour, each declared here with the prototype the contract gives it.
#define GLIDE_WORKING_ENTRY_POINTS(X)                                                                               \
    X(grAlphaBlendFunction) X(grAlphaCombine) X(grAlphaTestFunction) X(grAlphaTestReferenceValue) X(grBufferClear)  \
    X(grBufferSwap) X(grClipWindow) X(grColorCombine) X(grColorMask) X(grConstantColorValue) X(grCullMode)           \
    X(grDepthBiasLevel) X(grDepthBufferFunction) X(grDepthBufferMode) X(grDepthMask) X(grDrawLine) X(grDrawPoint)    \
    X(grDrawPolygon) X(grDrawPolygonVertexList) X(grDrawTriangle) X(grFogColorValue) X(grFogMode) X(grFogTable)      \
    X(grLfbConstantDepth) X(grLfbLock) X(grLfbUnlock) X(grSstIdle) X(grSstPerfStats) X(grSstQueryBoards)             \
    X(grSstResetPerfStats) X(grSstScreenHeight) X(grSstScreenWidth) X(grSstSelect) X(grTexCombineFunction)           \
    X(grTexDownloadMipMap) X(grTexDownloadTable) X(grTexFilterMode) X(grTexMaxAddress) X(grTexMinAddress)             \
    X(grTexSource) X(guDrawTriangleWithClip) X(guFogGenerateExp) X(guFogTableIndexToW) X(grGlideInit)                \
    X(grGlideShutdown) X(grSstQueryHardware) X(grSstWinOpen) X(grSstWinClose) X(grSstControl)

namespace host::glide {

#define GLIDE_DECLARE_WORKING(name) std::remove_pointer_t<::name##_t> name;
GLIDE_WORKING_ENTRY_POINTS(GLIDE_DECLARE_WORKING)
#undef GLIDE_DECLARE_WORKING

// The board: one Voodoo with 4 MB of frame buffer and one texture unit with 4 MB.
constexpr uint32_t kTextureMemoryBytes = 4u << 20;
// The last address at which the largest texture the game uses (a 256 x 256 page of 16-bit
// texels, 128 KB) still fits. The texture-page cache cuts memory into 64 KB slots from the
// lowest address and uses only slots below this one, so 31 whole pairs.
constexpr uint32_t kTextureMaxAddress = kTextureMemoryBytes - (128u << 10);

// Palettes kept at once for queued drawing (see Board::palettes).
constexpr int kMostPalettes = 64;

// A texture as grTexSource and grTexDownloadMipMap describe it.
struct TextureLayout {
    bool valid = false;
    raster::TextureFormat format = raster::TextureFormat::Palette8;
    int bytesPerTexel = 1;
    int largeLod = 0;  // the largest level present in memory (its LOD number)
    int widthLog2 = 0;
    int heightLog2 = 0;
    uint32_t bytes = 0;  // of every level present
};

struct Screen {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> colour[3];
    int bufferCount = 0;
    int front = 0;
    int back = 1;
    std::vector<uint16_t> depth;  // empty without an auxiliary buffer
    GrEnum colourFormat = GR_COLORFORMAT_ARGB;
};

struct Board {
    bool open = false;
    Screen screen;

    raster::State state;
    raster::Pipeline pipeline;
    bool stateChanged = true;
    raster::Counters counters;

    std::vector<uint8_t> textureMemory = std::vector<uint8_t>(kTextureMemoryBytes);
    // The palette drawing reads now. Drawing still queued reads the palette it was queued
    // with, so a palette downloaded meanwhile goes into a slot of its own (the slots keep their
    // addresses) instead of drawing the queue first; slot 0 serves again once it is drawn.
    std::deque<std::array<uint32_t, 256>> palettes = std::deque<std::array<uint32_t, 256>>(1);
    int paletteSlot = 0;
    std::array<raster::QueueMark, kMostPalettes> paletteLeftAt = {};  // where the queue was when each was left
    uint32_t* palette = palettes.front().data();
    GrEnum textureFunction = GR_TEXTURECOMBINE_DECAL;
    uint32_t sourceAddress = 0;
    TextureLayout source;
    float textureScale = 1.0f;  // from the 0..256 coordinate space to texels of the level drawn

    FxU16 lfbConstantDepth = 0;

    // A frame swapped to the front but still being drawn, shown (under its number) once done.
    bool framePending = false;
    raster::QueueMark pendingMark;
    int pendingBuffer = 0;
    int pendingFrame = 0;
};

Board& GetBoard();

// The render state as Glide starts with it; the clip window covers the open screen.
void ResetRenderState(Board& board);
// Points the rasterizer at what grTexSource and grTexCombineFunction chose.
void ApplyTexture(Board& board);

// Draws what is queued for the rasterizer, counting it, and shows a frame left pending; before
// the buffers are read or what the queued drawing reads is changed.
void DrawQueued(Board& board);

// For drawing: the prepared state and the buffer drawn into (the back buffer).
const raster::Pipeline& CurrentPipeline(Board& board);
raster::Target DrawTarget(Board& board);

// A colour in the format the screen was opened with, as 0xAARRGGBB.
uint32_t ToArgb(const Board& board, GrColor_t colour);

}  // namespace host::glide
