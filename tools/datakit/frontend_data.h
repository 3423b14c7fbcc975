// The front end's data: "DATA\FRONTEND.TSD" (the menu palettes, backgrounds, icons, city maps,
// car pictures and the four fonts) and the 640 x 480 pictures of the boot sequence and the
// loading screen. Everything is drawn here; the glyphs are rendered from Debian's DejaVu fonts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/texturesets.h"

constexpr const char* GLYPH_FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// One page of a texture set being built: its rectangles' names, the rectangles and the pixels.
struct TSD_PAGE_IMAGE {
    std::vector<std::string> names;
    std::vector<TSD_RECT> rects;
    std::vector<uint8_t> pixels;  // 256 x 256
};

struct TSD_PALETTE_IMAGE {
    int16_t slot;
    uint32_t colours[256];  // 0x00RRGGBB
};

// The bytes of a version 1.1 texture set.
std::string BuildTextureSetImage(const std::vector<TSD_PALETTE_IMAGE>& palettes, const std::vector<TSD_PAGE_IMAGE>& pages);
// A 640 x 480 24-bit bottom-up bitmap of rgb pixels (3 bytes each, top row first).
std::string BuildBitmapImage(const std::vector<uint8_t>& rgb);

// The front end's palette: a colour cube around the key colour 113, greys, and 255 black.
const TSD_PALETTE_IMAGE& FrontEndPalette();

// The front end's pages; 0 when the glyph font cannot be read.
int BuildFrontEndPages(std::vector<TSD_PAGE_IMAGE>* pages);

int WriteFrontEndData(const char* outDir);
