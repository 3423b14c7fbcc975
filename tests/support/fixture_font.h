// A font of the debug glyphs on one 8-bit page pair, named as a level names its fonts:
// "FONT33".."FONT126" eight texels high and the digits "BIG0".."BIG9" drawn larger, for tests
// that print through the game's own font code on the Glide stand-in.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Engine/3dfx/texture_cache.h"
#include "platform/debugtext.h"
#include "platform/text.h"
#include "world/textures.h"

constexpr int FIXTURE_FONT_PAGE = 6;
constexpr uint8_t FIXTURE_FONT_INK = 1;
constexpr uint8_t FIXTURE_FONT_KEY = 113;
constexpr int FIXTURE_BIG_TOP = 32;

struct FIXTURE_FONT_LAYOUT {
    int bigScale;   // the digits' size in eight-texel cells
    bool bigColon;  // the clock's colon in the big font
    bool boxAt127;  // code 127 (the lap limit's sign) as a box in the small font
};

struct FixtureFont {
    std::vector<TEXTURE_DETAIL> records;
    std::vector<uint8_t> page, secondPage;

    void Plot(const std::array<uint8_t, 8>& bitmap, int u, int v, int scale) {
        for (int y = 0; y < 8 * scale; y++)
            for (int x = 0; x < 8 * scale; x++)
                if (bitmap[size_t(y / scale)] & (0x80 >> (x / scale)))
                    page[size_t((v + y) * 256 + u + x)] = FIXTURE_FONT_INK;
    }

    void Add(const char* prefix, int code, int u, int v, int size) {
        char name[16];
        std::snprintf(name, sizeof name, "%s%d", prefix, code);
        AddRect(name, u, v, size, size);
    }

    // Another texture on the font's page, for fixtures that draw more than text; names of eight
    // characters fill the record's name unterminated, as a level's do.
    void AddRect(const char* name, int u, int v, int width, int height) {
        TEXTURE_DETAIL record{};
        std::memcpy(record.name, name, std::min(std::strlen(name), sizeof record.name));
        record.page = FIXTURE_FONT_PAGE;
        record.u = uint8_t(u);
        record.v = uint8_t(v);
        record.width = uint8_t(width);
        record.height = uint8_t(height);
        records.push_back(record);
    }

    void Build(const FIXTURE_FONT_LAYOUT& layout) {
        page.assign(65536, FIXTURE_FONT_KEY);
        secondPage.assign(65536, FIXTURE_FONT_KEY);
        const int last = layout.boxAt127 ? 127 : 126;
        for (int code = 33; code <= last; code++) {
            const int cell = code - 33, u = cell % 32 * 8, v = cell / 32 * 8;
            const char c = char(code);
            if (code == 127) Plot({0xff, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xff}, u, v, 1);
            else Plot(DebugFont[size_t(c >= 'a' && c <= 'z' ? c - 'a' + 1 : code)], u, v, 1);
            Add("FONT", code, u, v, 8);
        }
        const int size = 8 * layout.bigScale;
        for (int digit = 0; digit < 10; digit++) {
            Plot(DebugFont[size_t('0' + digit)], digit * size, FIXTURE_BIG_TOP, layout.bigScale);
            Add("BIG", digit, digit * size, FIXTURE_BIG_TOP, size);
        }
        if (layout.bigColon) {
            Plot(DebugFont[size_t(':')], 0, FIXTURE_BIG_TOP + size, layout.bigScale);
            Add("BIG", ':', 0, FIXTURE_BIG_TOP + size, size);
        }
    }

    // The font as the level's texture table and page pair, in white ink on palette slot 24, and
    // the font slots set up from it.
    void Install(const FIXTURE_FONT_LAYOUT& layout) {
        if (records.empty()) Build(layout);
        TextureDetails = records.data();
        TextureDetailCount = int32_t(records.size());
        ResetTextureCache();
        for (int entry = 0; entry < PALETTE_ENTRIES; entry++)
            PaletteTable[24][entry] = entry == FIXTURE_FONT_INK ? 0xffffff : 0;
        PalettePresent[24] = 1;
        TexturePages[FIXTURE_FONT_PAGE].pixels = page.data();
        TexturePages[FIXTURE_FONT_PAGE + 1].pixels = secondPage.data();
        TexturePages[FIXTURE_FONT_PAGE].flags = PAGE_PAIRED;
        TexturePages[FIXTURE_FONT_PAGE + 1].flags = PAGE_PAIRED | PAGE_PAIR_SECOND;
        LoadTexturePage8(FIXTURE_FONT_PAGE, nullptr, nullptr);
        ASSERT_NE(TexturePages[FIXTURE_FONT_PAGE].info, nullptr);
        SetUpFonts();
    }
};
