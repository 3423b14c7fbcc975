// Full-screen pictures of the boot sequence and the loading screens.
#include "frontend/bitmaps.h"

#include <cstdio>
#include <cstring>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "frontend/framebuffer.h"
#include "frontend/menus.h"
#include "host/win32.h"
#include "platform/debugtext.h"
#include "platform/draw2d.h"
#include "platform/file.h"
#include "platform/general.h"
#include "platform/input.h"
#include "platform/startup.h"

namespace {

// Decodes a bitmap file into a top-down buffer of 4 bytes a pixel and puts it on the screen in one
// of two ways. ShowBitmap scales the buffer by hand into the locked back buffer, while ShowLogo
// cuts it into textures once and redraws them with a changing vertex colour to fade.
// DrawBitmapTiles therefore needs UploadBitmapTiles to have loaded texture pages 0 to 5 first, and
// ShowLogo resets the texture cache when it is done with them. The waiting loops pump messages and
// input themselves and stop when the window closes.
constexpr int TILE_SIZE = 256;
// Each draw ends in a buffer swap, so repeating a picture this often leaves it in up to four
// buffers and a later swap does not bring back an older image.
constexpr int SWAP_CHAIN_DRAWS = 4;
constexpr float LOGO_FADE_STEP = 0.05f;
constexpr DWORD LOGO_WAIT_MS = 20;

// Builds the value byte by byte, so header fields need no alignment: 80 02 00 00 gives 0x80 +
// 0x200 = 640. At most 4 bytes fit.
uint32_t ReadLittle(const uint8_t* at, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; i++) value |= uint32_t(at[i]) << (8 * i);
    return value;
}

void LogBitmapRefusal(const char* path, const char* why) {
    char line[320];
    std::snprintf(line, sizeof line, "ReadBitmap640: %s refused: %s", path, why);
    WriteDebugLog(line);
}

const char* CheckBitmapHeader(const uint8_t* header) {
    if (header[0] != 'B' || header[1] != 'M') return "not a BM file";
    // A top-down bitmap stores a negative height, which reads here as a huge unsigned number and
    // is refused.
    if (ReadLittle(header + 18, 4) != BITMAP_WIDTH || ReadLittle(header + 22, 4) != BITMAP_HEIGHT)
        return "not 640 x 480 stored bottom-up";
    if (ReadLittle(header + 28, 2) != 24 || ReadLittle(header + 30, 4) != 0) return "not 24-bit uncompressed";
    return nullptr;
}

// 16-bit copies of the six tiles, kept while their pages are resident.
uint16_t TileTexels[BITMAP_TILE_COUNT][TILE_SIZE * TILE_SIZE];

void DrawBitmapTile(int tile, uint8_t c) {
    const int left = (tile % 3) * TILE_SIZE, top = (tile / 3) * TILE_SIZE;
    // The last column and the bottom row are only partly picture: 640 - 512 = 128 and 480 - 256 =
    // 224, so tile 5 starts at (512, 256) and measures 128 x 224.
    const float width = tile % 3 == 2 ? 128.0f : 256.0f, height = tile / 3 == 1 ? 224.0f : 256.0f;
    if (!UseTexturePage(tile)) return;
    const float sx = float(ScreenWidth) / BITMAP_WIDTH, sy = float(ScreenHeight) / BITMAP_HEIGHT;
    const float k = Get2DVertexW();
    auto vertex = [&](float x, float y, float s, float t) {
        GrVertex v{};
        v.x = (float(left) + x) * sx;
        v.y = (float(top) + y) * sy;
        v.r = v.g = v.b = float(c);
        v.a = 255.0f;
        v.oow = k;
        // Texture coordinates go in multiplied by the same k as oow, which the perspective
        // division takes out again.
        v.tmuvtx[0].sow = s * k;
        v.tmuvtx[0].tow = t * k;
        return v;
    };
    // The half-texel inset keeps the corners on texel centres, so filtering does not pull in the
    // black filling beyond the picture.
    const GrVertex quad[4] = {vertex(0, 0, 0.5f, 0.5f), vertex(width, 0, width - 0.5f, 0.5f),
                              vertex(width, height, width - 0.5f, height - 0.5f), vertex(0, height, 0.5f, height - 0.5f)};
    RenderInterface.grDrawPolygonVertexList(4, quad);
}

void ClipToWholeScreen() {
    if (RenderInterfaceReady) RenderInterface.grClipWindow(0, 0, ScreenWidth, ScreenHeight);
}

// The picture buffer, or null (logged) when it cannot be had.
uint8_t* AllocateBitmapBuffer() { return static_cast<uint8_t*>(AllocateMemory(BITMAP_BUFFER_BYTES, __FILE__, __LINE__)); }

void PumpWhileWaiting() {
    ProcessWindowMessages();
    PollInput();
    Sleep(LOGO_WAIT_MS);
}

}  // namespace

int ReadBitmap640(const char* path, uint8_t* buffer) {
    int32_t length = 0;
    auto* bytes = static_cast<uint8_t*>(LoadFileWithLength(path, &length));
    if (!bytes) {
        LogBitmapRefusal(path, "the file cannot be read");
        return 0;
    }
    // A row is 640 * 3 = 1920 bytes, already a multiple of 4, so there is no row padding to skip.
    const size_t pixelBytes = size_t(BITMAP_WIDTH) * BITMAP_HEIGHT * 3;
    // The length is tested first, so the header is read only from a file of at least 54 + 921600
    // bytes.
    const char* why = size_t(length) < BITMAP_HEADER_BYTES + pixelBytes ? "the file is cut short" : CheckBitmapHeader(bytes);
    if (why) {
        LogBitmapRefusal(path, why);
        FreeMemory(bytes);
        return 0;
    }
    for (int row = 0; row < BITMAP_HEIGHT; row++) {
        // The file starts with the bottom row, in blue, green, red order: output row 0 comes from
        // file row 479, and the loop below swaps the bytes.
        const uint8_t* source = bytes + BITMAP_HEADER_BYTES + size_t(BITMAP_HEIGHT - 1 - row) * BITMAP_WIDTH * 3;
        uint8_t* out = buffer + size_t(row) * BITMAP_WIDTH * 4;
        for (int x = 0; x < BITMAP_WIDTH; x++, source += 3, out += 4) {
            out[0] = source[2];
            out[1] = source[1];
            out[2] = source[0];
            out[3] = 0;
        }
    }
    FreeMemory(bytes);
    return 1;
}

void DrawBitmapToScreen(const uint8_t* buffer) {
    FRAME_BUFFER_INFO lock{};
    lock.lfb.size = sizeof lock.lfb;
    if (!LockFrameBuffer(GR_BUFFER_BACKBUFFER, &lock)) return;
    FramePixelFormat = {lock.bitsPerPixel, lock.redRight,  lock.greenRight, lock.blueRight,
                        lock.redLeft,      lock.greenLeft, lock.blueLeft};
    auto* surface = static_cast<uint8_t*>(lock.lfb.lfbPtr);
    for (int r = 0; r < ScreenHeight; r++) {
        uint8_t* line = surface + size_t(r) * lock.lfb.strideInBytes;
        const uint8_t* source = buffer + size_t(r * BITMAP_HEIGHT / ScreenHeight) * BITMAP_WIDTH * 4;
        for (int c = 0; c < ScreenWidth; c++) {
            const uint8_t* p = source + size_t(c * BITMAP_WIDTH / ScreenWidth) * 4;
            const uint32_t word = PackPixel(p[0], p[1], p[2]);
            if (lock.bitsPerPixel == 16)
                reinterpret_cast<uint16_t*>(line)[c] = uint16_t(word);
            else
                reinterpret_cast<uint32_t*>(line)[c] = word;
        }
    }
    UnlockFrameBuffer(GR_BUFFER_BACKBUFFER);
    if (RenderInterfaceReady) RenderInterface.grBufferSwap(0);
}

void UploadBitmapTiles(const uint8_t* buffer) {
    ResetTextureCache();
    for (int tile = 0; tile < BITMAP_TILE_COUNT; tile++) {
        const int left = (tile % 3) * TILE_SIZE, top = (tile / 3) * TILE_SIZE;
        std::memset(TileTexels[tile], 0, sizeof TileTexels[tile]);
        for (int y = 0; y < TILE_SIZE && top + y < BITMAP_HEIGHT; y++)
            for (int x = 0; x < TILE_SIZE && left + x < BITMAP_WIDTH; x++) {
                const uint8_t* p = buffer + (size_t(top + y) * BITMAP_WIDTH + size_t(left + x)) * 4;
                // Five bits a channel with the top bit clear: (255, 128, 0) becomes 31 << 10 | 16
                // << 5 = 0x7e00.
                TileTexels[tile][y * TILE_SIZE + x] = uint16_t((p[0] / 8) << 10 | (p[1] / 8) << 5 | (p[2] >> 3));
            }
        LoadTexturePage16(tile, TileTexels[tile]);
    }
}

void DrawBitmapTiles(float brightness) {
    if (!RenderInterfaceReady) return;
    const uint8_t c = uint8_t(brightness * 255.0f);
    UseColourCombine(COMBINE_TEXTURE_TIMES_VERTEX);
    UseBlendMode(BLEND_OPAQUE);
    for (int tile = 0; tile < BITMAP_TILE_COUNT; tile++) DrawBitmapTile(tile, c);
    RenderInterface.grBufferSwap(0);
}

int ShowBitmap(const char* path, int waitForKey) {
    ClipToWholeScreen();
    uint8_t* buffer = AllocateBitmapBuffer();
    if (!buffer) return 0;
    if (ReadBitmap640(path, buffer))
        for (int i = 0; i < SWAP_CHAIN_DRAWS; i++) DrawBitmapToScreen(buffer);
    // A key still down from the screen before must be released first, otherwise it would dismiss
    // this picture at once.
    if (waitForKey) {
        while (FrontEndWindowOpen() && IsAnyKeyPressed()) PumpWhileWaiting();
        while (FrontEndWindowOpen() && !IsAnyKeyPressed()) PumpWhileWaiting();
    }
    FreeMemory(buffer);
    return 1;
}

void ShowLogo(const char* path, int seconds) {
    ClipToWholeScreen();
    uint8_t* buffer = AllocateBitmapBuffer();
    if (!buffer) return;
    if (!ReadBitmap640(path, buffer)) {
        FreeMemory(buffer);
        return;
    }
    UploadBitmapTiles(buffer);
    // Counted in steps, so that the fade has the same frames on every machine.
    for (int step = 0; step * LOGO_FADE_STEP < 1.0f && FrontEndWindowOpen(); step++) {
        ProcessWindowMessages();
        DrawBitmapTiles(step * LOGO_FADE_STEP);
    }
    // The fade-in ends at step 19, about 0.95, so full brightness is first reached here.
    for (int i = 0; i < SWAP_CHAIN_DRAWS; i++) DrawBitmapTiles(1.0f);
    StartIdleTimer();
    while (FrontEndWindowOpen() && IdleSeconds.load() < seconds && !IsAnyKeyPressed()) PumpWhileWaiting();
    StopIdleTimer();
    for (int step = 20; step > 0 && FrontEndWindowOpen(); step--) {
        ProcessWindowMessages();
        DrawBitmapTiles(step * LOGO_FADE_STEP);
    }
    for (int i = 0; i < SWAP_CHAIN_DRAWS; i++) DrawBitmapTiles(0.0f);
    ResetTextureCache();
    FreeMemory(buffer);
}
