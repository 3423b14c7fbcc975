// The 2D front end's picture: a 640 x 480 buffer of 8-bit palette indices composed by rectangle
// copies from the texture set's pages, turned into the screen's pixels while the back buffer is
// locked.
#pragma once

#include <cstdint>

constexpr int FRAME_BUFFER_WIDTH = 640;
constexpr int FRAME_BUFFER_HEIGHT = 480;
constexpr int PIXEL_WORD_COUNT = 256;

// 1 while the 2D front end runs: text is then copied into FrameBuffer8 instead of drawn.
extern uint32_t FrontEnd2D;
// One palette index per pixel, rows FRAME_BUFFER_WIDTH apart.
extern uint8_t FrameBuffer8[FRAME_BUFFER_WIDTH * FRAME_BUFFER_HEIGHT];
extern uint8_t FrameKeyColour;   // the index that keyed copies leave out
extern uint8_t FrameFillColour;  // boxes and fade bars
// Indexed by destination index x 256 + source index.
extern uint8_t BlendTable[256 * 256];
extern uint32_t OverlayWords[PIXEL_WORD_COUNT];
extern uint32_t MenuWords[PIXEL_WORD_COUNT];
extern uint32_t PresentWords[PIXEL_WORD_COUNT];

// A colour byte c contributes (c >> loss) << position.
struct FRAME_PIXEL_FORMAT {
    int32_t bitsPerPixel;  // 16 or 32
    uint8_t redLoss, greenLoss, blueLoss;
    uint8_t redPosition, greenPosition, bluePosition;
};
extern FRAME_PIXEL_FORMAT FramePixelFormat;

using PRESENT_ROWS = void (*)(const uint8_t* source, uint8_t* destination, int32_t pitch, int rows);
extern PRESENT_ROWS PresentRows;

// Reads the back buffer's pixel format; 0 when the buffer cannot be locked.
int InitFrameBuffer();
// palette: 256 entries 0x00RRGGBB.
void BuildPaletteTables(const uint32_t* palette, uint32_t words[PIXEL_WORD_COUNT], uint8_t key, uint8_t fill);
void SetPresentWords(const uint32_t words[PIXEL_WORD_COUNT]);
uint32_t PackPixel(int red, int green, int blue);

// Copies the rectangle at (u, v) of an 8-bit texture page (u and v wrap at 256) to (x, y) of
// FrameBuffer8, leaving the key colour out; what falls outside the buffer is cut.
void BlitTextureRect(int x, int y, int page, int u, int v, int width, int height);
// The same rectangle, each destination pixel d becoming BlendTable[d x 256 + s].
void BlitTextureRectBlended(int x, int y, int page, int u, int v, int width, int height);
// Fills with FrameFillColour; the width is rounded down to a multiple of 4 and returned.
int FillFrameRect(int x, int y, int width, int height);
void DrawFrontTexture(int x, int y, const char* name);
// 0 when the back buffer cannot be locked.
int PresentFrameBuffer();
void Present8to16(const uint8_t* source, uint8_t* destination, int32_t pitch, int rows);
void Present8to32(const uint8_t* source, uint8_t* destination, int32_t pitch, int rows);
// Into a locked surface of the screen's size: the texture doubled, its top edge centred on x.
void DrawDoubleSize(uint8_t* surface, int32_t pitch, int x, int y, const char* name);
void DrawFrontFrameRate();
