// Glyphs rendered from a TrueType font with FreeType, for the kit's bitmap fonts: the front
// end's texture set and the city's texture pages both cut their font textures from these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One character as a cell as wide as its advance plus the overlap asked for, and as high as the
// font's line, with the glyph on the baseline: coverage 0..255 per texel, rows top down.
struct GLYPH_IMAGE {
    int code;
    int width, height;
    std::vector<uint8_t> coverage;

    uint8_t At(int x, int y) const { return coverage[size_t(y) * size_t(width) + size_t(x)]; }
};

// Renders the codes at the pixel size (the em height) in the given order; codes the font cannot
// render are left out. False when the font file cannot be read.
bool RenderGlyphs(const char* fontFile, int pixels, int overlap, const std::vector<int>& codes,
                  std::vector<GLYPH_IMAGE>* glyphs);

// The codes first..last, both included.
std::vector<int> CodeRange(int first, int last);
