// A texture set fed with arbitrary bytes as "DATA\FRONTEND.TSD", and the fonts the front end and
// the game look up in it: every glyph a font finds is measured in a line of every character.
#include <cstdint>
#include <cstdlib>

#include "frontend/texturesets.h"
#include "platform/text.h"
#include "scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterScratchDirectory("DATA");
    WriteScratchFile(FRONT_END_TEXTURE_SET, data, size);
    if (!LoadTextureSet(FRONT_END_TEXTURE_SET)) return 0;
    static const char* const prefixes[] = {"F1_", "F2_", "F3_", "F4_"};
    for (int slot = 0; slot < FONT_SLOT_COUNT; slot++) LoadFont(prefixes[slot], slot, -2, 8, 2);
    LoadFont("FONT", 0, -1, 5, 24);
    LoadFont("BIG", 1, -1, 5, 24);
    char every[256];
    for (int c = 1; c < 256; c++) every[c - 1] = char(c);
    every[255] = '\0';
    volatile float width = 0.0f;
    for (int slot = 0; slot < FONT_SLOT_COUNT; slot++) width = width + MeasureTextInFont(every, slot) + float(GetFontHeight(slot));
    FreeTextureSet();
    return 0;
}
