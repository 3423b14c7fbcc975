// The sample city's two fonts as the game finds them: the kit writes the level, the level loader
// reads it and sets the fonts up from its texture table, and text printed in both fonts through
// the Glide library lands on the screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "datakit/city_level.h"
#include "datakit/city_textures.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "level_test_fixture.h"
#include "platform/text.h"
#include "support/picture.h"
#include "world/regions.h"
#include "world/roadbits.h"
#include "world/textures.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

int FindGlideDevice() {
    SelectRenderDevice(0, 0, 0);
    for (int i = 0; i < RenderDeviceCount; i++)
        if (RenderDevices[i].type == RENDER_DEVICE_GLIDE) return i;
    return -1;
}

class CityFontsTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        ShutdownRenderDevices();
        ScreenWidth = kWidth;
        ScreenHeight = kHeight;
        ViewWindowScale = 1.0f;
        FogOn = 0;
        const int device = FindGlideDevice();
        ASSERT_GE(device, 0);
        ASSERT_EQ(SelectRenderDevice(uint32_t(device), 0, 0), 1);
        ASSERT_EQ(InitRenderHardware(), 1);
        ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
        TexelInset = 0.5f;
        CurrentBlendMode = BLEND_MODE_UNSET;
        ASSERT_EQ(WriteCityLevel("."), 1);
        AllocRegionData();
        AllocRoadTiles();
        ASSERT_EQ(LoadLevel(), 1) << Log();
    }
    void TearDown() override {
        FreeMapRegions();
        FreeRegionData();
        FreeRoadTiles();
        CloseScreen();
        ShutdownRenderDevices();
        LevelTest::TearDown();
    }

    static Picture Frame(int x, int y, int width, int height) {
        FRAME_BUFFER_INFO info{};
        info.lfb.size = sizeof info.lfb;
        EXPECT_EQ(LockFrameBuffer(GR_BUFFER_BACKBUFFER, &info), 1);
        Picture picture = CopyPicture(static_cast<const uint16_t*>(info.lfb.lfbPtr), int(info.lfb.strideInBytes / 2),
                                      x, y, width, height);
        UnlockFrameBuffer(GR_BUFFER_BACKBUFFER);
        return picture;
    }

    static int CountLitPixels(const Picture& picture) {
        int lit = 0;
        for (uint16_t pixel : picture.pixels) lit += pixel != 0;
        return lit;
    }
};

// The kit's pixels of an 8-bit page.
const uint8_t* KitTexels(int page) {
    for (const CITY_PAGE_ENTRY& entry : CityPages)
        if ((entry.flags & PAGE_ENTRY_PAIR) && (entry.page == page || entry.page + 1 == page))
            return entry.pixels8[page - entry.page].data();
    return nullptr;
}

// Every glyph of a slot is a rectangle of one of the resident 8-bit pages, as high as the
// font's line, with texels that are not all the transparent black (except the space's).
void ExpectGlyphOnAnEightBitPage(int slot, int code, bool inked) {
    const GLYPH& glyph = FontTable[slot].glyphs[code];
    ASSERT_EQ(glyph.present, 1) << "slot " << slot << " code " << code;
    EXPECT_EQ(glyph.height, GetFontHeight(slot)) << code;
    EXPECT_GE(glyph.width, 2) << code;
    EXPECT_LE(glyph.u + glyph.width, 256) << code;
    EXPECT_LE(glyph.v + glyph.height, 256) << code;
    const TEXTURE_PAGE& page = TexturePages[glyph.page];
    EXPECT_TRUE(page.flags & PAGE_PAIRED) << code;
    EXPECT_TRUE(page.flags & PAGE_PINNED) << code;
    const uint8_t* texels = KitTexels(glyph.page);
    ASSERT_NE(texels, nullptr) << code;
    int ink = 0;
    for (int y = 0; y < glyph.height; y++)
        for (int x = 0; x < glyph.width; x++) ink += texels[(glyph.v + y) * 256 + glyph.u + x] != 0;
    if (inked) EXPECT_GT(ink, 0) << "slot " << slot << " code " << code;
    else EXPECT_EQ(ink, 0) << "slot " << slot << " code " << code;
}

TEST_F(CityFontsTest, BothFontsFindTheirGlyphsInTheCity) {
    EXPECT_EQ(Log().find("missing"), std::string::npos) << Log();
    for (int code = 32; code < 127; code++) ExpectGlyphOnAnEightBitPage(0, code, code != ' ');
    for (int code = '0'; code <= '9'; code++) ExpectGlyphOnAnEightBitPage(1, code, true);
    for (const char* c = CITY_BIG_FONT_EXTRAS; *c; c++) ExpectGlyphOnAnEightBitPage(1, *c, true);
    // The big font is the bigger one, and its digits keep one width so that counters do not jitter.
    EXPECT_GT(GetFontHeight(1), GetFontHeight(0) * 3 / 2);
    for (int digit = 1; digit < 10; digit++)
        EXPECT_EQ(FontTable[1].glyphs['0' + digit].width, FontTable[1].glyphs['0'].width) << digit;
    EXPECT_GE(FontTexturePage, 0);
    EXPECT_EQ(FontTable[0].palette, CITY_FONT_PALETTE);
    EXPECT_EQ(PalettePresent[CITY_FONT_PALETTE], 1);
}

// The radar's map window is rewritten in its page's RAM image and loaded as an 8-bit pair; the
// dots and beacons are found too.
TEST_F(CityFontsTest, TheHudFindsItsMapDotAndBeaconTextures) {
    const TEXTURE_DETAIL* map = FindTexture("MAP_X");
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(TexturePages[map->page].flags & PAGE_PAIRED);
    EXPECT_NE(TexturePages[map->page].pixels, nullptr);
    EXPECT_GE(map->width, 128);
    EXPECT_GE(map->height, 128);
    EXPECT_NE(FindTexture("DOT"), nullptr);
    EXPECT_NE(FindTexture("CARLIGHT"), nullptr);
}

TEST_F(CityFontsTest, ALineInEachFontPrintsOnTheScreen) {
    ClearScreen();
    PrintStringShadowed(20, 20, "Felony: Cops 3/4 - ok!", 0, 0, 255, 220, 80);
    PrintStringShadowed(20, 50, "12:34.5", 1, 0, 255, 255, 255);
    const Picture frame = Frame(0, 0, 320, 100);
    EXPECT_GT(CountLitPixels(Frame(20, 20, 260, 20)), 100);
    EXPECT_GT(CountLitPixels(Frame(20, 50, 160, 40)), 200);
    EXPECT_TRUE(MatchesPicture("city_fonts_line", frame));
}

}  // namespace
