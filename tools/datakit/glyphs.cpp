/*
 * Turns characters of a font file into coverage cells that share one height and one baseline.
 * RenderGlyphs opens the font, derives the line's height from its metrics and has FreeType draw
 * the characters in turn; CutCell copies each drawing into its cell before the next load
 * overwrites it. Results are appended to the caller's list, which is not cleared.
 */
#include "datakit/glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace {

// A cell wider than a texture rectangle can say is cut to 255 texels.
constexpr int MAX_CELL_WIDTH = 255;

GLYPH_IMAGE CutCell(const FT_GlyphSlot g, int code, int overlap, int ascent, int height) {
    GLYPH_IMAGE cell{code, std::clamp(int(g->advance.x >> 6) + overlap, 1, MAX_CELL_WIDTH), height, {}};
    cell.coverage.assign(size_t(cell.width) * size_t(height), 0);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < cell.width; x++) {
            // Shifts the cell's position into the glyph's bitmap. Texels outside the bitmap stay
            // 0, and ink beyond the cell is cut off.
            const int gx = x - g->bitmap_left, gy = y - (ascent - g->bitmap_top);
            if (gx < 0 || gy < 0 || gx >= int(g->bitmap.width) || gy >= int(g->bitmap.rows)) continue;
            cell.coverage[size_t(y) * size_t(cell.width) + size_t(x)] = g->bitmap.buffer[gy * g->bitmap.pitch + gx];
        }
    return cell;
}

}  // namespace

bool RenderGlyphs(const char* fontFile, int pixels, int overlap, const std::vector<int>& codes,
                  std::vector<GLYPH_IMAGE>* glyphs) {
    FT_Library library;
    if (FT_Init_FreeType(&library)) return false;
    FT_Face face;
    if (FT_New_Face(library, fontFile, 0, &face)) {
        FT_Done_FreeType(library);
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
    // Metrics are in 1/64 pixel and the descender is negative below the baseline, hence its sign
    // change.
    const int ascent = int(face->size->metrics.ascender >> 6), descent = int(-face->size->metrics.descender >> 6);
    for (int code : codes)
        if (!FT_Load_Char(face, FT_ULong(code), FT_LOAD_RENDER))
            glyphs->push_back(CutCell(face->glyph, code, overlap, ascent, ascent + descent));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}

std::vector<int> CodeRange(int first, int last) {
    std::vector<int> codes;
    for (int code = first; code <= last; code++) codes.push_back(code);
    return codes;
}
