// Font slots filled from texture records, widths, the print colour's fade and the virtual-screen
// mapping: everything of the text that needs no screen.
#include <gtest/gtest.h>

#include <iterator>

#include "Engine/3dfx/screen.h"
#include "frontend/config.h"
#include "platform/text.h"
#include "world/textures.h"

namespace {

// The columns are name, page, u, v, width and height. FONT names end in a character code, BIG
// names in the digit's value. The gaps, such as FONT67 and BIG1, serve the tests as absent glyphs.
const TEXTURE_DETAIL kFontTextures[] = {
    {"FONT65", 3, 10, 20, 12, 16, {}},  // 'A'
    {"FONT66", 5, 30, 20, 9, 14, {}},   // 'B', on a later page
    {"FONT33", 3, 0, 0, 0, 0, {}},      // '!', a 0 size meaning 255
    {"BIG0", 7, 0, 0, 20, 24, {}},
    {"BIG7", 7, 140, 0, 18, 24, {}},
};

class FontTest : public testing::Test {
protected:
    void SetUp() override {
        TextureDetails = kFontTextures;
        TextureDetailCount = int32_t(std::size(kFontTextures));
        ResetTextState();
    }
    void TearDown() override {
        TextureDetails = nullptr;
        TextureDetailCount = 0;
    }
};

TEST_F(FontTest, GlyphsComeFromTheTexturesNamedAfterTheirCodes) {
    // Plants a 'C' that looks present, as an earlier load could leave it. The table has no FONT67,
    // so LoadFont has to clear the mark.
    FontTable[2].glyphs['C'] = {1, 9, 1, 2, 3, 4};
    EXPECT_EQ(LoadFont("FONT", 2, -2, 7, 24), 5) << "the page of the highest present code";
    const BITMAP_FONT& font = FontTable[2];
    EXPECT_EQ(font.spacing, -2);
    EXPECT_EQ(font.missingWidth, 7);
    EXPECT_EQ(font.palette, 24);
    const GLYPH& a = font.glyphs['A'];
    EXPECT_EQ(a.present, 1);
    EXPECT_EQ(a.page, 3);
    EXPECT_EQ(a.u, 10);
    EXPECT_EQ(a.v, 20);
    EXPECT_EQ(a.width, 12);
    EXPECT_EQ(a.height, 16);
    EXPECT_EQ(font.glyphs['!'].width, 255);
    EXPECT_EQ(font.glyphs['!'].height, 255);
    EXPECT_EQ(font.glyphs['C'].present, 0);
    EXPECT_EQ(font.glyphs['C'].page, 9) << "an absent glyph keeps the rest of its record";
    EXPECT_EQ(GetFontHeight(2), 255) << "the lowest-coded present glyph is '!'";

    EXPECT_EQ(LoadFont("NONE", 3, 0, 0, 0), -1);
    EXPECT_EQ(GetFontHeight(3), 0);
}

TEST_F(FontTest, TheGameFontsFillSlotsZeroAndOneWithDigitsByValue) {
    SetUpFonts();
    // Page 5 comes from FONT, whose highest code is 'B'; the digits' page 7 doesn't replace it.
    EXPECT_EQ(FontTexturePage, 5);
    EXPECT_EQ(FontTable[0].spacing, -1);
    EXPECT_EQ(FontTable[0].missingWidth, 5);
    EXPECT_EQ(FontTable[1].palette, 24);
    EXPECT_EQ(FontTable[1].glyphs['7'].u, 140) << "BIG7 is the glyph of '7'";
    EXPECT_EQ(FontTable[1].glyphs['1'].present, 0);
    EXPECT_EQ(GetFontHeight(1), 24);
}

TEST_F(FontTest, WidthsAddGlyphWidthAndSpacingOrTheMissingWidth) {
    LoadFont("FONT", 0, -1, 5, 24);
    LoadFont("BIG", 1, 2, 6, 24);
    MapDigitGlyphs(1);
    // A present glyph adds its width plus the spacing: 'A' is 12 - 1 = 11 and '7' is 18 + 2 = 20.
    // An absent one, here the space too, adds the missing width with no spacing, so "7x" is 20 +
    // 6.
    const struct {
        const char* text;
        int slot;
        float width;
    } cases[] = {
        {"", 0, 0},         {"A", 0, 11},      {"A B", 0, 11 + 5 + 8}, {"AA", 0, 22},
        {"70", 1, 20 + 22}, {"7x", 1, 20 + 6},
        {"^^1A", 0, 5 + 5 + 5 + 11},  // the switch is not read when measuring
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(MeasureTextInFont(c.text, c.slot), c.width) << c.text;
    SetTextFont(1);
    EXPECT_FLOAT_EQ(MeasureText("77"), 40);
}

TEST(PrintColourFade, EachStepClosesAGrowingShareOfTheDistance) {
    SetPrintColour(0, 100, 200);
    StartTextColourFade(200, 100, 0, 4);
    // Call n of the 4-frame fade, counted from 0, covers n/4 of the distance still left. Red goes
    // 0, 50, 50 + 150 x 2/4 = 125, then 125 + 75 x 3/4, cut to 181, and reaches 200 on the fifth
    // call, the first to return 1. Green starts at its target and stays there.
    const struct {
        int done;
        uint8_t r, b;
    } steps[] = {{0, 0, 200}, {0, 50, 150}, {0, 125, 75}, {0, 181, 19}, {1, 200, 0}};
    for (const auto& step : steps) {
        EXPECT_EQ(StepTextColourFade(), step.done);
        EXPECT_EQ(PrintColour.r, step.r);
        EXPECT_EQ(PrintColour.g, 100);
        EXPECT_EQ(PrintColour.b, step.b);
    }
    StartTextColourFade(9, 8, 7, 0);
    EXPECT_EQ(StepTextColourFade(), 1) << "no frames: done at once";
    EXPECT_EQ(PrintColour.r, 9);
}

TEST(VirtualScreenText, PointsAndScalesFollowTheScreenAndTheViewWindow) {
    const struct {
        int width, height;
        float scale, x, y, screenX, screenY;
    } cases[] = {
        {800, 600, 1.0f, 320, 240, 400, 300},
        {800, 600, 1.0f, 0, 0, 0, 0},
        {800, 600, 0.5f, 0, 0, 200, 150},
        {640, 480, 0.5f, 640, 480, 480, 360},
    };
    // Points scale about the screen's centre: on 640 x 480 at 0.5, x 640 gives 320 + 320 x 0.5 =
    // 480 and y 480 gives 240 + 240 x 0.5 = 360.
    for (const auto& c : cases) {
        ScreenWidth = c.width;
        ScreenHeight = c.height;
        ViewWindowScale = c.scale;
        EXPECT_FLOAT_EQ(ScaleX(c.x), c.screenX);
        EXPECT_FLOAT_EQ(ScaleY(c.y), c.screenY);
    }
    // No fixture cleans up after this test, so it puts back the mapping in which one virtual unit
    // is one pixel.
    ScreenWidth = 640;
    ScreenHeight = 480;
    ViewWindowScale = 1.0f;
}

}  // namespace
