// Full-screen pictures: the 640 x 480 24-bit bitmaps of the boot logos and the loading screens,
// shown straight into the back buffer or as six texture tiles drawn at a brightness.
#pragma once

#include <cstdint>

constexpr int BITMAP_WIDTH = 640;
constexpr int BITMAP_HEIGHT = 480;
constexpr int BITMAP_HEADER_BYTES = 54;
constexpr int BITMAP_TILE_COUNT = 6;
constexpr int LOGO_SECONDS = 5;

// A picture in memory: 4 bytes a pixel {red, green, blue, 0}, top row first.
constexpr int BITMAP_BUFFER_BYTES = BITMAP_WIDTH * BITMAP_HEIGHT * 4;

// 1 when path is a 640 x 480 bottom-up 24-bit uncompressed "BM" file, read into buffer; any
// other form is refused (logged) and buffer is left alone.
int ReadBitmap640(const char* path, uint8_t* buffer);
void DrawBitmapToScreen(const uint8_t* buffer);
void UploadBitmapTiles(const uint8_t* buffer);
void DrawBitmapTiles(float brightness);
// Shows a picture in every buffer of the swap chain, waiting for a key when asked; 0 when it
// cannot allocate.
int ShowBitmap(const char* path, int waitForKey);
// Fades a picture in, holds it for the seconds or until a key is down, and fades it out; a
// picture that cannot be read shows nothing.
void ShowLogo(const char* path, int seconds);
