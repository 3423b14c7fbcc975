// The front end's 8-bit frame buffer, its copies from texture pages and its conversion to the
// screen's pixels. Every copy is cut to the buffer: rectangles come from data (texture sizes,
// texts of the language files), so none may reach outside it.
#include "frontend/framebuffer.h"

#include <algorithm>
#include <cstdlib>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "frontend/menus.h"
#include "platform/debug.h"
#include "platform/debugtext.h"
#include "world/textures.h"

// Composes the 2D front end's picture as palette indices in FrameBuffer8 and turns them into
// screen pixels only while the back buffer is locked. InitFrameBuffer has to come first, because
// the pixel format it reads decides how BuildPaletteTables packs colours and which row converter
// is used. The copy functions share one clipping step and differ in whether they skip the key
// colour or look pixels up in BlendTable. PresentFrameBuffer converts the buffer through
// PresentWords, then draws the double-size statics straight onto the surface through OverlayWords,
// so those never enter the buffer.
uint32_t FrontEnd2D;
uint8_t FrameBuffer8[FRAME_BUFFER_WIDTH * FRAME_BUFFER_HEIGHT];
uint8_t FrameKeyColour = 113;
uint8_t FrameFillColour = 255;
uint8_t BlendTable[256 * 256];
uint32_t OverlayWords[PIXEL_WORD_COUNT];
uint32_t MenuWords[PIXEL_WORD_COUNT];
uint32_t PresentWords[PIXEL_WORD_COUNT];
// Stands for 16 bits with 5 red, 6 green and 5 blue until InitFrameBuffer reads the real layout.
FRAME_PIXEL_FORMAT FramePixelFormat = {16, 3, 2, 3, 11, 5, 0};
PRESENT_ROWS PresentRows = Present8to16;

int InitFrameBuffer() {
    FRAME_BUFFER_INFO lock{};
    lock.lfb.size = sizeof lock.lfb;
    if (!LockFrameBuffer(GR_BUFFER_BACKBUFFER, &lock)) return 0;
    // The lock's right shifts become the losses and its left shifts the positions; the order must
    // match the fields of FRAME_PIXEL_FORMAT.
    FramePixelFormat = {lock.bitsPerPixel, lock.redRight,  lock.greenRight, lock.blueRight,
                        lock.redLeft,      lock.greenLeft, lock.blueLeft};
    UnlockFrameBuffer(GR_BUFFER_BACKBUFFER);
    // Every depth other than 16 is treated as 32 bits per pixel, here and in the other depth tests
    // below.
    PresentRows = FramePixelFormat.bitsPerPixel == 16 ? Present8to16 : Present8to32;
    return 1;
}

uint32_t PackPixel(int red, int green, int blue) {
    // Channels must be 0 to 255, or they spill into their neighbours. With 5-6-5, (255, 128, 0)
    // gives 31 << 11 | 32 << 5, which is 0xFC00.
    const FRAME_PIXEL_FORMAT& f = FramePixelFormat;
    return uint32_t(red >> f.redLoss) << f.redPosition | uint32_t(green >> f.greenLoss) << f.greenPosition |
           uint32_t(blue >> f.blueLoss) << f.bluePosition;
}

static int Red(uint32_t colour) { return int(colour >> 16 & 0xff); }
static int Green(uint32_t colour) { return int(colour >> 8 & 0xff); }
static int Blue(uint32_t colour) { return int(colour & 0xff); }

// The nearest palette index, searched upwards; the first improvement closer than 100 ends the
// search, and a tie keeps the lower index.
static uint8_t FindNearestColour(const uint32_t* palette, int red, int green, int blue) {
    int best = 0, bestDistance = 0x7fffffff;
    for (int k = 0; k < 256; k++) {
        // The factor of 16 makes the limit of 100 mean a channel difference of at most 6 in total:
        // 6 gives 96, 7 gives 112.
        const int distance = 16 * (std::abs(Red(palette[k]) - red) + std::abs(Green(palette[k]) - green) +
                                   std::abs(Blue(palette[k]) - blue));
        if (distance >= bestDistance) continue;
        best = k;
        bestDistance = distance;
        if (distance < 100) break;
    }
    return uint8_t(best);
}

static void BuildBlendTable(const uint32_t* palette, uint8_t key) {
    for (int d = 0; d < 256; d++) {
        for (int s = 0; s < 256; s++) {
            uint8_t& entry = BlendTable[d * 256 + s];
            // A key-coloured source leaves the destination as it is, so blended copies need no key
            // test of their own.
            if (s == key) {
                entry = uint8_t(d);
                continue;
            }
            // Each channel is halved before adding: 255 over 255 gives 127 + 127 = 254.
            entry = FindNearestColour(palette, Red(palette[d]) / 2 + Red(palette[s]) / 2,
                                      Green(palette[d]) / 2 + Green(palette[s]) / 2,
                                      Blue(palette[d]) / 2 + Blue(palette[s]) / 2);
        }
    }
}

// Only the word table belongs to the caller. The blend table, key, fill and picture are shared, so
// after several calls the last palette governs blending, and anything already drawn is wiped.
void BuildPaletteTables(const uint32_t* palette, uint32_t words[PIXEL_WORD_COUNT], uint8_t key, uint8_t fill) {
    for (int i = 0; i < PIXEL_WORD_COUNT; i++)
        words[i] = PackPixel(Red(palette[i]), Green(palette[i]), Blue(palette[i]));
    BuildBlendTable(palette, key);
    FrameKeyColour = key;
    FrameFillColour = fill;
    std::fill(std::begin(FrameBuffer8), std::end(FrameBuffer8), fill);
}

// Takes a copy, so rebuilding the source table changes nothing on screen until this is called
// again.
void SetPresentWords(const uint32_t words[PIXEL_WORD_COUNT]) { std::copy(words, words + PIXEL_WORD_COUNT, PresentWords); }

// ---- Copies into the buffer ------------------------------------------------------------------

// The part of a rectangle at (x, y) that lies inside the buffer, as offsets into it.
struct CLIPPED_RECT {
    int left, top, right, bottom;  // offsets from (x, y); empty when left >= right or top >= bottom
};

static CLIPPED_RECT ClipToFrame(int x, int y, int width, int height) {
    // At x = -10 a width of 100 keeps columns 10 to 99; at x = 600 it keeps 0 to 39. At x = 700
    // right becomes -60, below left, and the copy loops do not run.
    return {std::max(0, -x), std::max(0, -y), std::min(width, FRAME_BUFFER_WIDTH - x),
            std::min(height, FRAME_BUFFER_HEIGHT - y)};
}

template <typename PUT>
static void CopyTextureRect(int x, int y, int page, int u, int v, int width, int height, PUT put) {
    if (page < 0 || page >= TEXTURE_PAGE_COUNT || !TexturePages[page].pixels) return;
    const auto* texels = static_cast<const uint8_t*>(TexturePages[page].pixels);
    const CLIPPED_RECT clip = ClipToFrame(x, y, width, height);
    for (int row = clip.top; row < clip.bottom; row++) {
        // Stands for the rectangle's own column 0, which may lie left of the buffer; only columns
        // from clip.left on are touched.
        uint8_t* line = FrameBuffer8 + (y + row) * FRAME_BUFFER_WIDTH + x;
        // The mask keeps reads within 256 texel rows: row 10 from v = 250 reads texel row 4.
        const uint8_t* source = texels + ((v + row) & 255) * 256;
        for (int column = clip.left; column < clip.right; column++)
            put(line[column], source[(u + column) & 255]);
    }
}

void BlitTextureRect(int x, int y, int page, int u, int v, int width, int height) {
    CopyTextureRect(x, y, page, u, v, width, height, [](uint8_t& pixel, uint8_t texel) {
        if (texel != FrameKeyColour) pixel = texel;
    });
}

void BlitTextureRectBlended(int x, int y, int page, int u, int v, int width, int height) {
    CopyTextureRect(x, y, page, u, v, width, height,
                    [](uint8_t& pixel, uint8_t texel) { pixel = BlendTable[pixel * 256 + texel]; });
}

int FillFrameRect(int x, int y, int width, int height) {
    // 103 becomes 100, and a width below 4 draws nothing.
    width &= ~3;
    const CLIPPED_RECT clip = ClipToFrame(x, y, width, height);
    for (int row = clip.top; row < clip.bottom; row++) {
        uint8_t* line = FrameBuffer8 + (y + row) * FRAME_BUFFER_WIDTH + x;
        // The max keeps the end from falling before the start when the box lies wholly beside the
        // buffer; std::fill would not stop on a reversed range.
        std::fill(line + clip.left, line + std::max(clip.left, clip.right), FrameFillColour);
    }
    // This is the rounded width, not the part left after clipping.
    return width;
}

// A byte cannot hold 256, so a stored 0 stands for the full page size.
static int TextureSize(uint8_t size) { return size ? size : 256; }

void DrawFrontTexture(int x, int y, const char* name) {
    const TEXTURE_DETAIL* texture = FindTexture(name);
    if (!texture) return;
    BlitTextureRect(x, y, texture->page, texture->u, texture->v, TextureSize(texture->width),
                    TextureSize(texture->height));
}

// ---- Presenting ------------------------------------------------------------------------------

void Present8to16(const uint8_t* source, uint8_t* destination, int32_t pitch, int rows) {
    for (int row = 0; row < rows; row++, source += FRAME_BUFFER_WIDTH, destination += pitch) {
        auto* out = reinterpret_cast<uint32_t*>(destination);
        // Writes two pixels at once, the left one in the low half, which comes first in
        // little-endian memory. This relies on the buffer's width being even.
        for (int x = 0; x < FRAME_BUFFER_WIDTH; x += 2)
            out[x / 2] = (PresentWords[source[x]] & 0xffff) | PresentWords[source[x + 1]] << 16;
    }
}

void Present8to32(const uint8_t* source, uint8_t* destination, int32_t pitch, int rows) {
    for (int row = 0; row < rows; row++, source += FRAME_BUFFER_WIDTH, destination += pitch) {
        auto* out = reinterpret_cast<uint32_t*>(destination);
        for (int x = 0; x < FRAME_BUFFER_WIDTH; x++) out[x] = PresentWords[source[x]];
    }
}

static void PutSurfacePixel(uint8_t* surface, int32_t pitch, int x, int y, uint32_t word) {
    uint8_t* line = surface + size_t(y) * size_t(pitch);
    if (FramePixelFormat.bitsPerPixel == 16)
        reinterpret_cast<uint16_t*>(line)[x] = uint16_t(word);
    else
        reinterpret_cast<uint32_t*>(line)[x] = word;
}

void DrawDoubleSize(uint8_t* surface, int32_t pitch, int x, int y, const char* name) {
    const TEXTURE_DETAIL* texture = FindTexture(name);
    if (!texture || !TexturePages[texture->page].pixels) return;
    const auto* texels = static_cast<const uint8_t*>(TexturePages[texture->page].pixels);
    const int width = TextureSize(texture->width), height = TextureSize(texture->height);
    const int left = x - width / 2;
    // Clips to the buffer's size, not the surface's, so the caller must know that the surface is
    // at least that large.
    const CLIPPED_RECT clip = ClipToFrame(left, y, width * 2, height * 2);
    for (int row = clip.top; row < clip.bottom; row++) {
        // Halving the offset repeats each texel row: rows 0 and 1 both read the first. Every texel
        // is written, the key colour included.
        const uint8_t* source = texels + ((texture->v + row / 2) & 255) * 256;
        for (int column = clip.left; column < clip.right; column++)
            PutSurfacePixel(surface, pitch, left + column, y + row,
                            OverlayWords[source[(texture->u + column / 2) & 255]]);
    }
}

static void DrawOverlayStatics(uint8_t* surface, int32_t pitch) {
    // A null list draws nothing, and the entry flagged STATIC_END closes the list without being
    // drawn.
    for (const MENU_STATIC* s = MenuStatics; s && !(s->flags & STATIC_END); s++)
        if (s->flags & STATIC_DOUBLE_SIZE) DrawDoubleSize(surface, pitch, s->x, s->y, s->name);
}

// A screen smaller than the buffer (or a lock narrower than its rows) takes no picture.
int PresentFrameBuffer() {
    FRAME_BUFFER_INFO lock{};
    lock.lfb.size = sizeof lock.lfb;
    if (!LockFrameBuffer(GR_BUFFER_BACKBUFFER, &lock)) return 0;
    auto* surface = static_cast<uint8_t*>(lock.lfb.lfbPtr);
    const int32_t pitch = int32_t(lock.lfb.strideInBytes);
    const int32_t rowBytes = FRAME_BUFFER_WIDTH * (FramePixelFormat.bitsPerPixel == 16 ? 2 : 4);
    // The converters write full rows of 1280 or 2560 bytes without checks of their own, so the
    // surface is measured here first.
    if (ScreenWidth >= FRAME_BUFFER_WIDTH && ScreenHeight >= FRAME_BUFFER_HEIGHT && pitch >= rowBytes) {
        PresentRows(FrameBuffer8, surface, pitch, FRAME_BUFFER_HEIGHT);
        // Comes after the rows, which would otherwise overwrite the statics.
        DrawOverlayStatics(surface, pitch);
    }
    UnlockFrameBuffer(GR_BUFFER_BACKBUFFER);
    // Reports that the lock worked, even when the size test left the picture out.
    return 1;
}

void DrawFrontFrameRate() {
    // Goes into FrameBuffer8, so it has to run before PresentFrameBuffer to show in the same
    // frame.
    if (!DebugInfoOff) DrawFrameRate(FrameBuffer8, 0, 255);
}
