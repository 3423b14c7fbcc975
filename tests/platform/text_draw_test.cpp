// Text drawn through the host's Glide library with the tests' shared font of the debug glyphs:
// "FONT%d" (8 x 8 cells) and "BIG0".."BIG9" (24 x 24) on an 8-bit page pair. Quads are recorded on their way to the library, so that positions can be
// checked beside the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "frontend/config.h"
#include "frontend/frontend.h"
#include "platform/debugtext.h"
#include "platform/draw2d.h"
#include "platform/startup.h"
#include "platform/text.h"
#include "support/fixture_font.h"
#include "support/picture.h"
#include "world/textures.h"

namespace {

constexpr int kFontPage = FIXTURE_FONT_PAGE;
constexpr uint8_t kInk = FIXTURE_FONT_INK;
constexpr uint8_t kKey = FIXTURE_FONT_KEY;
constexpr int kBigTop = FIXTURE_BIG_TOP;
constexpr uint16_t kBlack = 0x0000;
constexpr uint16_t kWhite = 0xffff;

struct Quad {
    GrVertex corners[4];
};

// The render interface as it stood before the recorders went in. They pass each call on through
// it, and Close puts it back.
RENDER_INTERFACE Library;
std::vector<Quad> Quads;
std::vector<std::string> StateCalls;

void RecordPolygon(int count, const GrVertex* vertices) {
    // Glyphs arrive as four-cornered polygons; other counts are drawn without being recorded. The
    // corners are copied because the array belongs to the caller.
    if (count == 4) Quads.push_back({{vertices[0], vertices[1], vertices[2], vertices[3]}});
    Library.grDrawPolygonVertexList(count, vertices);
}

void RecordBlend(GrEnum rgbSource, GrEnum rgbDestination, GrEnum alphaSource, GrEnum alphaDestination) {
    StateCalls.push_back("blend " + std::to_string(rgbSource) + "," + std::to_string(rgbDestination));
    Library.grAlphaBlendFunction(rgbSource, rgbDestination, alphaSource, alphaDestination);
}

void RecordAlphaCombine(GrEnum function, GrEnum factor, GrEnum local, GrEnum other, FxBool invert) {
    StateCalls.push_back("alpha " + std::to_string(function) + "," + std::to_string(factor) + "," +
                         std::to_string(local) + "," + std::to_string(other));
    Library.grAlphaCombine(function, factor, local, other, invert);
}

void RecordDepthMask(FxBool on) {
    StateCalls.push_back("depth " + std::to_string(on));
    Library.grDepthMask(on);
}

// The small font and the big digits three cells high, as the level's fonts are laid out.
constexpr FIXTURE_FONT_LAYOUT kLayout = {3, false, false};
FixtureFont Fixture;

class TextDrawTest : public testing::Test {
protected:
    void SetUp() override { Open(320, 240, 128, 96); }
    void TearDown() override { Close(); }

    // Brings up a device and screen of the given size, loads the font and installs the recorders.
    // Library has to be copied before the entries are replaced, or the recorders would call
    // themselves without end. The records are cleared after that, so setup calls aren't counted.
    // The picture size bounds what Frame copies and may be smaller than the screen.
    void Open(int width, int height, int pictureWidth, int pictureHeight) {
        ShutdownRenderDevices();
        ScreenWidth = width;
        ScreenHeight = height;
        ASSERT_EQ(SelectRenderDevice(0, 0, 0), 1);
        ASSERT_EQ(InitRenderHardware(), 1);
        ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
        GlideActive = 1;
        FrontEnd2D = 0;
        // Quads stop half a texel short, so an 8-wide glyph covers 7.5 pixels at scale 1.
        TexelInset = 0.5f;
        CurrentBlendMode = BLEND_MODE_UNSET;
        LoadFixtureFont();
        Library = RenderInterface;
        RenderInterface.grDrawPolygonVertexList = RecordPolygon;
        RenderInterface.grAlphaBlendFunction = RecordBlend;
        RenderInterface.grAlphaCombine = RecordAlphaCombine;
        RenderInterface.grDepthMask = RecordDepthMask;
        Quads.clear();
        StateCalls.clear();
        SetPrintColour(255, 255, 255);
        width_ = pictureWidth;
        height_ = pictureHeight;
    }

    void Close() {
        // The interface goes back first, so the screen is closed through the library's own
        // entries. The texture table and the view scale are reset as well, because they are
        // globals that would carry over into later tests.
        RenderInterface = Library;
        CloseScreen();
        ShutdownRenderDevices();
        GlideActive = 0;
        TextureDetails = nullptr;
        TextureDetailCount = 0;
        ViewWindowScale = 1.0f;
    }

    // Slots 0 and 1 as a level load fills them; slot 2 the small font in yellow and wider, slot 3
    // the big digits closer together.
    void LoadFixtureFont() {
        Fixture.Install(kLayout);
        for (int entry = 0; entry < PALETTE_ENTRIES; entry++) PaletteTable[25][entry] = entry == kInk ? 0xffff00 : 0;
        PalettePresent[25] = 1;
        LoadFont("FONT", 2, 1, 8, 25);
        LoadFont("BIG", 3, -6, 8, 24);
        // The BIG textures are numbered by digit value, so this step is needed before the
        // characters '0' to '9' find them in slot 3.
        MapDigitGlyphs(3);
    }

    // Copies the top-left width_ x height_ pixels of the back buffer, so no swap is needed before
    // reading. The copy is made while the lock is held, since lfbPtr is valid only until the
    // unlock; the stride comes in bytes and is halved to count 16-bit pixels.
    Picture Frame() {
        FRAME_BUFFER_INFO info{};
        info.lfb.size = sizeof info.lfb;
        EXPECT_EQ(LockFrameBuffer(GR_BUFFER_BACKBUFFER, &info), 1);
        Picture picture =
            CopyPicture(static_cast<const uint16_t*>(info.lfb.lfbPtr), int(info.lfb.strideInBytes / 2), 0, 0, width_, height_);
        UnlockFrameBuffer(GR_BUFFER_BACKBUFFER);
        return picture;
    }

    void Marker(float x, float y) { DrawSolidRect(x, y, 1, 1, 0xff0000); }

    int width_ = 0, height_ = 0;
};

TEST_F(TextDrawTest, EachFontAndAlignmentDrawsAtItsPosition) {
    const struct {
        float x, y;
        int slot, flags;
        const char* text;
    } lines[] = {
        {4, 4, 0, 0, "Left aligned"},       {64, 16, 0, TEXT_CENTRED, "Centre"},
        {124, 28, 0, TEXT_RIGHT, "Right"},  {124, 40, 0, TEXT_RIGHT | TEXT_CENTRED, "Both"},
        {4, 52, 1, 0, "0123"},              {124, 52, 3, TEXT_RIGHT, "789"},
        {4, 80, 2, TEXT_ADDITIVE, "yellow"},
    };
    for (const auto& line : lines) {
        ResetTextState();
        SetTextPosition(line.x, line.y, line.slot, line.flags);
        DrawText(line.text);
        // A red pixel two rows above the line marks the anchor x, so the stored picture shows on
        // which side of it the text falls.
        if (line.flags & (TEXT_RIGHT | TEXT_CENTRED)) Marker(line.x, line.y - 2);
    }
    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("text_fonts", frame));
    // The 'L' of the first line: its stem is the texel column 1 of the cell, drawn at x 4 + 0.
    EXPECT_EQ(frame.At(4, 4), kWhite);
    EXPECT_EQ(frame.At(4, 11), kBlack) << "the glyph's last row is 7.5 pixels down, outside";
    EXPECT_EQ(frame.At(0, 0), kBlack);
}

TEST_F(TextDrawTest, AlignmentMovesTheStartByTheScaledWidth) {
    // "Ab": 'A' and 'b' are 8 wide, spacing -1: 14 texels, 28 pixels at scale 2.
    const struct {
        int flags;
        float firstX, endX;
    } cases[] = {
        {0, 100, 128},
        {TEXT_CENTRED, 86, 114},
        {TEXT_RIGHT, 72, 100},
        {TEXT_RIGHT | TEXT_CENTRED, 72, 100},
    };
    // Centred text starts at 100 - 28 / 2 = 86 and right-aligned text at 100 - 28 = 72; with both
    // flags set, right wins. Drawing leaves the position at the start plus the whole 28.
    for (const auto& c : cases) {
        Quads.clear();
        ResetTextState();
        SetTextScale(2.0f, 2.0f);
        SetTextPosition(100, 10, 0, c.flags);
        DrawText("Ab");
        ASSERT_EQ(Quads.size(), 2u);
        EXPECT_FLOAT_EQ(Quads[0].corners[0].x, c.firstX) << c.flags;
        EXPECT_FLOAT_EQ(Quads[1].corners[0].x, c.firstX + 14) << c.flags;
        EXPECT_FLOAT_EQ(Quads[0].corners[1].x, c.firstX + 15) << "(8 - 0.5) x 2";
        EXPECT_FLOAT_EQ(TextPosition.x, c.endX) << c.flags;
    }
}

TEST_F(TextDrawTest, TheInlineSwitchChangesFontForTheRestAndTakesNoWidth) {
    ResetTextState();
    SetTextPosition(0, 40, 0, TEXT_BOTTOM);
    // Reads as 'A' in slot 0, the switch ^^1, then '1' and 'A' in slot 1. The switch draws nothing
    // and doesn't advance, so the '1' starts right after the first 'A'.
    DrawText("A^^11A");
    ASSERT_EQ(Quads.size(), 2u) << "BIG has no 'A'";
    EXPECT_EQ(TextFont, 1);
    EXPECT_FLOAT_EQ(Quads[0].corners[0].y, 32) << "raised by FONT's 8";
    EXPECT_FLOAT_EQ(Quads[1].corners[0].x, 7) << "'A' advances 8 - 1";
    EXPECT_FLOAT_EQ(Quads[1].corners[0].y, 16) << "raised by BIG's 24";
    EXPECT_FLOAT_EQ(Quads[1].corners[0].tmuvtx[0].tow, kBigTop + 0.5f);
    EXPECT_FLOAT_EQ(TextPosition.x, 7 + 23 + 5) << "'1' 24 - 1, then BIG has no 'A'";

    // Right-aligned, the switched font's widths count.
    Quads.clear();
    ResetTextState();
    SetTextPosition(100, 40, 0, TEXT_RIGHT);
    DrawText("A^^11");
    // The start is 70: 7 for the 'A' in FONT and 23 for the '1' in BIG. Measured wholly in FONT,
    // the '1' would take 7 and the text would start at 86.
    EXPECT_FLOAT_EQ(Quads[0].corners[0].x, 100 - 7 - 23);
}

TEST_F(TextDrawTest, SwitchesThatNameNoSlotAreDrawnAsText) {
    // Slots run from 0 to 3, so '4' and '/' lie just outside the accepted digits, and the other
    // two strings end before a digit comes. MeasureText counts switch characters like the rest, so
    // an end position equal to its result shows that none were swallowed.
    const char* cases[] = {"^^4", "^^", "^^/", "A^^"};
    for (const char* text : cases) {
        ResetTextState();
        SetTextPosition(0, 0, 0, 0);
        DrawText(text);
        EXPECT_EQ(TextFont, 0) << text;
        EXPECT_FLOAT_EQ(TextPosition.x, MeasureText(text)) << text;
    }
}

TEST_F(TextDrawTest, TheBottomFlagRaisesByTheUnscaledHeight) {
    const float scales[] = {1.0f, 3.0f};
    for (float scale : scales) {
        Quads.clear();
        ResetTextState();
        SetTextScale(scale, scale);
        SetTextPosition(0, 50, 1, TEXT_BOTTOM);
        DrawText("5");
        ASSERT_EQ(Quads.size(), 1u);
        // 50 - 24 = 26 at both scales. At scale 3 the glyph is 70.5 pixels tall and reaches down
        // to 96.5, well below the given position.
        EXPECT_FLOAT_EQ(Quads[0].corners[0].y, 26) << scale;
        EXPECT_FLOAT_EQ(Quads[0].corners[3].y, 26 + 23.5f * scale) << scale;
    }
}

TEST_F(TextDrawTest, BlendsFollowTheFlagsAndDepthWritesComeBack) {
    // Additive wins over the other two flags, and translucent wins over darken. The plain,
    // additive and darkening blends are sent once for the two glyphs of "AB", while the
    // translucent one is sent again, with its alpha combine, for the second glyph.
    const struct {
        int flags;
        std::vector<std::string> calls;
    } cases[] = {
        {0, {"depth 0", "blend 4,0", "depth 1"}},
        {TEXT_ADDITIVE | TEXT_TRANSLUCENT | TEXT_DARKEN, {"depth 0", "blend 4,4", "depth 1"}},
        {TEXT_DARKEN, {"depth 0", "blend 0,6", "depth 1"}},
        {TEXT_TRANSLUCENT | TEXT_DARKEN, {"depth 0", "blend 1,5", "alpha 3,1,0,2", "blend 1,5", "alpha 3,1,0,2", "depth 1"}},
    };
    for (const auto& c : cases) {
        CurrentBlendMode = BLEND_MODE_UNSET;
        // Depth writes are turned on before the log is cleared, so the log holds just what the
        // text does: off before drawing, on again after it.
        SetDepthMask(1);
        StateCalls.clear();
        ResetTextState();
        SetTextPosition(0, 0, 0, c.flags);
        DrawText("AB");
        EXPECT_EQ(StateCalls, c.calls) << c.flags;
        EXPECT_EQ(DepthMaskEnabled, 1);
    }
    EXPECT_EQ(CurrentBlendMode, BLEND_MODE_FOREIGN);
    EXPECT_EQ(CurrentAlphaMode, BLEND_MODE_FOREIGN) << "after the translucent blend";
}

TEST_F(TextDrawTest, GlyphCornersAreInsetByHalfATexelAndScaledForDirect3D) {
    const struct {
        int glide;
        float k;
    } cases[] = {{1, 1.0f}, {0, 1.0f / 64.0f}};
    for (const auto& c : cases) {
        GlideActive = c.glide;
        Quads.clear();
        // An 8 x 8 cell at texel (16, 8), scaled 2 by 3: the right edge is 10 + 7.5 x 2 = 25, the
        // bottom 20 + 7.5 x 3 = 42.5, and the texels run from 16.5 to 24 and from 8.5 to 16. With
        // GlideActive 0 the texture coordinates and oow are divided by 64, so 16.5 becomes
        // 0.2578125, while the positions stay as they are.
        DrawGlyphQuad(10, 20, 2, 3, 16, 8, 8, 8, kFontPage, {255, 128, 0});
        ASSERT_EQ(Quads.size(), 1u);
        const GrVertex* v = Quads[0].corners;
        const float expected[4][4] = {{10, 20, 16.5f, 8.5f}, {25, 20, 24, 8.5f}, {25, 42.5f, 24, 16}, {10, 42.5f, 16.5f, 16}};
        for (int i = 0; i < 4; i++) {
            EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
            EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
            EXPECT_FLOAT_EQ(v[i].tmuvtx[0].sow, expected[i][2] * c.k) << i;
            EXPECT_FLOAT_EQ(v[i].tmuvtx[0].tow, expected[i][3] * c.k) << i;
            EXPECT_FLOAT_EQ(v[i].oow, c.k);
            EXPECT_FLOAT_EQ(v[i].a, 255.0f);
            EXPECT_FLOAT_EQ(v[i].g, 128.0f);
        }
    }
}

TEST_F(TextDrawTest, ShadowedTextDarkensTwiceThenAdds) {
    const struct {
        int slot;
        float offset;
    } cases[] = {{0, 2}, {1, 3}};
    for (const auto& c : cases) {
        ScreenWidth = 640;  // one virtual pixel per screen pixel
        ScreenHeight = 480;
        Quads.clear();
        StateCalls.clear();
        CurrentBlendMode = BLEND_MODE_UNSET;
        PrintStringShadowed(10, 20, "1", c.slot, 0, 0, 255, 0);
        ASSERT_EQ(Quads.size(), 3u);
        EXPECT_FLOAT_EQ(Quads[1].corners[0].x - Quads[0].corners[0].x, c.offset);
        EXPECT_FLOAT_EQ(Quads[1].corners[0].y - Quads[0].corners[0].y, c.offset);
        EXPECT_FLOAT_EQ(Quads[2].corners[0].x, Quads[0].corners[0].x);
        EXPECT_FLOAT_EQ(Quads[0].corners[0].g, 255.0f) << "the shadow passes are white";
        EXPECT_FLOAT_EQ(Quads[2].corners[0].r, 0.0f) << "the last pass in the colour";
        // The second shadow pass logs no blend, because the darkening one is still current from
        // the first; what remains of it is a bare depth off and on.
        EXPECT_EQ(StateCalls, (std::vector<std::string>{"depth 0", "blend 0,6", "depth 1", "depth 0", "depth 1",
                                                        "depth 0", "blend 4,4", "depth 1"}));
        EXPECT_EQ(PrintColour.r, 0);
        EXPECT_EQ(PrintColour.g, 255);
    }
}

TEST_F(TextDrawTest, PrintsPlaceTheirTextThroughTheVirtualScreen) {
    ScreenWidth = 800;
    ScreenHeight = 600;
    ViewWindowScale = 0.5f;
    // One virtual unit is 800 / 640 x 0.5 = 0.625 pixels about the centre (400, 300): x 0 gives
    // 400 - 320 x 0.625 = 200, y 480 gives 300 + 240 x 0.625 = 450. PrintCentredScaled takes its y
    // in screen pixels instead: 600 gives 300 + 300 x 0.5 = 450. The text scale of both scaled
    // prints is 2 x 0.5 = 1, without the 800 / 640.
    const struct {
        const char* what;
        void (*print)();
        float x, y, scaleX;
    } cases[] = {
        {"PrintString", [] { PrintString(0, 0, "A", 0, 0); }, 200, 150, 0.625f},
        {"PrintStringBlend", [] { PrintStringBlend(640, 480, "A", 0, 1); }, 600, 450, 0.625f},
        {"PrintCentredLine", [] { PrintCentredLine(240, "A", 0, -1); }, 400 - 7 * 0.625f / 2, 300, 0.625f},
        {"PrintStringScaled", [] { PrintStringScaled(0, 0, 2, 2, "A"); }, 200, 150, 1.0f},
        {"PrintCentredScaled", [] { PrintCentredScaled(600, 2, 2, "A"); }, 400 - 7 * 1.0f / 2, 450, 1.0f},
    };
    for (const auto& c : cases) {
        Quads.clear();
        c.print();
        ASSERT_EQ(Quads.size(), 1u) << c.what;
        EXPECT_FLOAT_EQ(Quads[0].corners[0].x, c.x) << c.what;
        EXPECT_FLOAT_EQ(Quads[0].corners[0].y, c.y) << c.what;
        EXPECT_FLOAT_EQ(Quads[0].corners[1].x - Quads[0].corners[0].x, 7.5f * c.scaleX) << c.what;
    }
}

// The two view-window scales on two screen sizes: text at the virtual corners and centre, and
// a frame around the virtual screen.
TEST_F(TextDrawTest, TheVirtualScreenShrinksTowardTheCentre) {
    const struct {
        int width, height;
        float scale;
        const char* picture;
    } cases[] = {
        {320, 240, 1.0f, "text_virtual_320_full"},
        {320, 240, 0.5f, "text_virtual_320_half"},
        {512, 384, 1.0f, "text_virtual_512_full"},
        {512, 384, 0.5f, "text_virtual_512_half"},
    };
    for (const auto& c : cases) {
        // SetUp has already opened a screen, so it is closed before one of this case's size is
        // opened; TearDown then closes the last one.
        Close();
        Open(c.width, c.height, c.width, c.height);
        ViewWindowScale = c.scale;
        DrawCornerColourRectScaled(0, 0, 640, 480, 0x400000, 0x404000, 0x404040, 0x400040);
        PrintString(8, 8, "TOP LEFT", 0, TEXT_ADDITIVE);
        PrintString(320, 240, "320 240", 1, TEXT_ADDITIVE | TEXT_CENTRED | TEXT_BOTTOM);
        PrintString(632, 472, "BOTTOM RIGHT", 0, TEXT_ADDITIVE | TEXT_RIGHT | TEXT_BOTTOM);
        const Picture frame = Frame();
        EXPECT_TRUE(MatchesPicture(c.picture, frame)) << c.picture;
        // At half scale the virtual corner lies at (80, 60) on 320 x 240 and at (128, 96) on 512 x
        // 384. The rectangle's red of 0x40 becomes 8 in the top five bits of the pixel, which is
        // 0x4000. At full scale left is 0, so there is no pixel beside it to test.
        const int left = int(ScaleX(0)), top = int(ScaleY(0));
        EXPECT_EQ(frame.At(left, top) & 0xf800, 0x4000) << c.picture << ": the virtual screen's top-left corner";
        if (left > 0) {
            EXPECT_EQ(frame.At(left - 1, top), kBlack) << c.picture;
        }
    }
}

TEST_F(TextDrawTest, TheFrontEndCopiesGlyphsIntoItsFrameBuffer) {
    FrontEnd2D = 1;
    TexelInset = 0.0f;
    std::fill(std::begin(FrameBuffer8), std::end(FrameBuffer8), uint8_t(50));
    // The table is indexed by the pixel already there times 256 plus the glyph's pixel. Ink over
    // 50 gives 77, which tells a blended copy from a plain one; the key over 50 gives 50, so the
    // background looks the same whether the key is blended or skipped.
    BlendTable[50 * 256 + kInk] = 77;
    BlendTable[50 * 256 + kKey] = 50;
    const struct {
        int flags;
        uint8_t ink;
    } cases[] = {{0, kInk}, {TEXT_TRANSLUCENT, 77}};
    for (const auto& c : cases) {
        SetDepthMask(1);
        StateCalls.clear();
        ResetTextState();
        SetTextScale(4.0f, 4.0f);  // not applied to copies
        SetTextPosition(100.7f, 200.2f, 0, c.flags | TEXT_CENTRED);
        DrawText("L");
        EXPECT_TRUE(Quads.empty());
        EXPECT_EQ(StateCalls, std::vector<std::string>{}) << "no palette and no depth changes";
        // 'L' measures (8 - 1) x 4 = 28, so centred at 100.7 it starts at 86.7: copied unscaled to (86, 200).
        EXPECT_EQ(FrameBuffer8[200 * 640 + 86 + 1], c.ink) << c.flags << ": the stem";
        EXPECT_EQ(FrameBuffer8[200 * 640 + 86], 50) << "the key colour is left out";
        std::fill(std::begin(FrameBuffer8), std::end(FrameBuffer8), uint8_t(50));
    }
    FrontEnd2D = 0;
}

}  // namespace
