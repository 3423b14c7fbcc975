// The screen on the fake Glide library: opening at each display mode, the view window and the
// reciprocal table, the view-size steps, fog, clears, swaps and the 2D line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "fake_glide.h"
#include "frontend/config.h"
#include "frontend/gvars.h"

namespace {

// Spells an expected call in the form DescribeCalls gives the recorded ones, so whole sequences
// can be compared as strings.
std::string Call(int entry, const std::string& args = "") { return DescribeCall(entry, args); }

// The clip takes left, top, right, bottom, whereas the VIEW_WINDOW rows below are written left,
// right, top, bottom.
std::string Clip(int left, int top, int right, int bottom) {
    return Call(FAKE_grClipWindow, FormatArgs(left, top, right, bottom));
}

// Colour 0, alpha 0 and depth 65535, the farthest value of a 16-bit depth buffer.
const std::string ClearAll = Call(FAKE_grBufferClear, "0,0,65535");

class ScreenTest : public FakeGlideTest {
protected:
    // Drops the calls made by opening, so a test sees just those of its own steps.
    void OpenAt(int width, int height) {
        ScreenWidth = width;
        ScreenHeight = height;
        ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
        FakeCalls.clear();
    }
};

TEST_F(ScreenTest, HardwareInitialisationNeedsTheQueryToAnswerOne) {
    EXPECT_EQ(InitRenderHardware(), 1);
    EXPECT_EQ(DescribeCalls(), (std::vector<std::string>{Call(FAKE_grGlideInit),
                                                         Call(FAKE_grSstQueryHardware, FormatArgs(&HardwareConfig))}));
    // 2 would pass a plain test for non-zero, but the query succeeds only with exactly 1.
    FakeAnswers[FAKE_grSstQueryHardware] = 2;
    EXPECT_EQ(InitRenderHardware(), 0);
    ShutdownRenderDevices();
    EXPECT_EQ(InitRenderHardware(), 0);
}

// The tracked drawing state is first set to values that opening has to overwrite, so a reset that
// was left out shows up in the checks after the call.
TEST_F(ScreenTest, OpeningSetsTheDisplayTheDepthTheViewAndTheDrawingState) {
    ScreenWidth = 640;
    ScreenHeight = 480;
    TransformStamp = 5;
    CurrentTexturePage = CurrentColorCombine = CurrentTextureFilter = 7;
    CurrentBlendMode = 3;
    ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
    // The order matters. The display must be open before its state is set, and the clip covers the
    // whole screen before the clear because Glide clears no further than the clip window. The
    // second clip sets the view window, which at full scale is the whole screen again. The fog
    // table is generated before it is sent.
    const std::vector<std::string> expected = {
        Call(FAKE_grSstSelect, "0"),
        Call(FAKE_grSstWinOpen, "0,7,0,0,0,2,1"),
        Call(FAKE_grDepthBufferMode, "2"),
        Call(FAKE_grDepthMask, "1"),
        Call(FAKE_grDepthBufferFunction, "3"),
        Call(FAKE_grCullMode, "0"),
        Clip(0, 0, 640, 480),
        ClearAll,
        Clip(0, 0, 640, 480),
        Call(FAKE_grAlphaTestReferenceValue, "130"),
        Call(FAKE_grConstantColorValue, FormatArgs(0xbb000000u)),
        Call(FAKE_grFogColorValue, FormatArgs(0xAAAAAAu)),
        Call(FAKE_guFogGenerateExp, FormatArgs(FogTable, 0.00012f)),
        Call(FAKE_grFogTable, FormatArgs(FogTable)),
        Call(FAKE_grTexCombineFunction, "0,1"),
    };
    EXPECT_EQ(DescribeCalls(), expected);
    EXPECT_EQ(ScreenOpen, 1);
    EXPECT_EQ(TransformStamp, 28011972);
    EXPECT_EQ(RenderFrameCount, 2504);
    // The -1 and unset marks match no real state, so the first drawer after opening has to send
    // its own instead of trusting what an earlier screen had set.
    EXPECT_EQ(CurrentTexturePage, -1);
    EXPECT_EQ(CurrentColorCombine, -1);
    EXPECT_EQ(CurrentTextureFilter, -1);
    EXPECT_EQ(CurrentBlendMode, BLEND_MODE_UNSET);
    EXPECT_EQ(DepthMaskEnabled, 1);

    FakeCalls.clear();
    // The window is closed before Glide itself is shut down.
    CloseScreen();
    EXPECT_EQ(DescribeCalls(), (std::vector<std::string>{Call(FAKE_grSstWinClose), Call(FAKE_grGlideShutdown)}));
    EXPECT_EQ(ScreenOpen, 0);
}

TEST_F(ScreenTest, EveryDisplayModeOfTheConfigurationOpensAtItsGlideResolution) {
    for (int i = 0; i < DISPLAY_MODE_COUNT; i++) {
        const DISPLAY_MODE& mode = DisplayModes[i];
        ScreenWidth = mode.width;
        ScreenHeight = mode.height;
        // The calls of the previous pass's CloseScreen are still recorded here and would be mixed
        // with those of this opening.
        FakeCalls.clear();
        ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1) << mode.name;
        const std::string opened = FormatArgs(0, mode.glideResolution, 0, 0, 0, 2, 1);
        EXPECT_EQ(ArgsOf(FAKE_grSstWinOpen), std::vector<std::string>{opened}) << mode.name;
        EXPECT_EQ(ArgsOf(FAKE_grClipWindow).back(), FormatArgs(0, 0, mode.width, mode.height)) << mode.name;
        // At full scale the first entry is the width over 640, so a width of 800 gives 1.25.
        EXPECT_FLOAT_EQ(ReciprocalTable[1], float(mode.width) / 640.0f) << mode.name;
        CloseScreen();
    }
}

// Full screen needs a width found among the display modes, and the lookup comes before the first
// library call, so a failure leaves nothing to undo. With the second argument 0 the screen opens
// in a window, and 255, Glide's value for no resolution, is passed instead.
TEST_F(ScreenTest, AWidthWithoutAModeFailsBeforeTouchingAnything) {
    ScreenWidth = 720;
    ScreenHeight = 480;
    EXPECT_EQ(OpenScreen(nullptr, 1, 0), 0);
    EXPECT_TRUE(FakeCalls.empty()) << testing::PrintToString(DescribeCalls());
    EXPECT_EQ(ScreenOpen, 0);

    EXPECT_EQ(OpenScreen(nullptr, 0, 0), 1) << "a window needs no mode";
    EXPECT_EQ(ArgsOf(FAKE_grSstWinOpen), std::vector<std::string>{"0,255,0,0,0,2,1"});
}

// Without a display the opening stops at once: no clip is set and ScreenOpen stays 0.
TEST_F(ScreenTest, ARefusedDisplayLeavesTheScreenClosed) {
    FakeAnswers[FAKE_grSstWinOpen] = 0;
    EXPECT_EQ(OpenScreen(nullptr, 1, 0), 0);
    EXPECT_EQ(ScreenOpen, 0);
    EXPECT_EQ(CountCalls(FAKE_grClipWindow), 0);
}

// The window reaches half the scaled size to each side of the screen centre plus the offset. For
// 800 by 600 at 0.5 with offset 10, -20 the centre is 410, 280 and the half sizes are 200 and 150,
// giving 210 to 610 and 130 to 430. The snap centre is the centre plus 1048576, or 2 to the 20th.
// While a level loads the scale is ignored. In the last row ViewWindow keeps its left edge of -60,
// but the clip is cut off at 0.
TEST_F(ScreenTest, TheViewWindowIsCentredScaledAndOffset) {
    const struct {
        int width, height;
        float scale;
        int x, y;
        int loading;
        VIEW_WINDOW window;
        FLOAT_POINT centre, snap;
        std::string clip;
    } cases[] = {
        {640, 480, 1.0f, 0, 0, 0, {0, 640, 0, 480}, {320, 240}, {1048896, 1048816}, "0,0,640,480"},
        {640, 480, 0.5f, 0, 0, 0, {160, 480, 120, 360}, {320, 240}, {1048896, 1048816}, "160,120,480,360"},
        {800, 600, 0.5f, 10, -20, 0, {210, 610, 130, 430}, {410, 280}, {1048986, 1048856}, "210,130,610,430"},
        {640, 480, 0.5f, 0, 0, 1, {0, 640, 0, 480}, {320, 240}, {1048896, 1048816}, "0,0,640,480"},
        {640, 480, 0.25f, -300, 0, 0, {-60, 100, 180, 300}, {20, 240}, {1048596, 1048816}, "0,180,100,300"},
    };
    for (const auto& c : cases) {
        ScreenWidth = c.width;
        ScreenHeight = c.height;
        ViewWindowScale = c.scale;
        LevelLoading = c.loading;
        FakeCalls.clear();
        SetViewWindow(c.x, c.y, 0);
        const std::string what = std::to_string(c.width) + " at " + std::to_string(c.scale);
        EXPECT_FLOAT_EQ(ViewWindow.left, c.window.left) << what;
        EXPECT_FLOAT_EQ(ViewWindow.right, c.window.right) << what;
        EXPECT_FLOAT_EQ(ViewWindow.top, c.window.top) << what;
        EXPECT_FLOAT_EQ(ViewWindow.bottom, c.window.bottom) << what;
        EXPECT_EQ(ScreenCentre.x, c.centre.x) << what;
        EXPECT_EQ(ScreenCentre.y, c.centre.y) << what;
        EXPECT_EQ(SnapScreenCentre.x, c.snap.x) << what;
        EXPECT_EQ(SnapScreenCentre.y, c.snap.y) << what;
        EXPECT_EQ(DescribeCalls(), std::vector<std::string>{Call(FAKE_grClipWindow, c.clip)}) << what;
    }
}

// At 0.33 the half sizes are 105.6 and 79.2, so the edges are 214.4, 160.8, 425.6 and 319.2.
// Rounding to nearest would give 161 and 426 instead of 160 and 425.
TEST_F(ScreenTest, FractionalWindowEdgesAreTruncatedForTheClip) {
    ViewWindowScale = 0.33f;
    SetViewWindow(0, 0, 0);
    EXPECT_EQ(ArgsOf(FAKE_grClipWindow), std::vector<std::string>{"214,160,425,319"});
}

// Mode 1 clears the whole screen before narrowing the clip, and mode 2 narrows first so that just
// the window is cleared. 0x101 acts as 1, so the higher bits are ignored, and 3 acts as 0, so the
// low part is a number and not a set of flags.
TEST_F(ScreenTest, TheModeDecidesWhatIsClearedAroundTheClip) {
    ViewWindowScale = 0.5f;
    const std::string window = Clip(160, 120, 480, 360);
    const struct {
        int mode;
        std::vector<std::string> calls;
    } cases[] = {
        {1, {Clip(0, 0, 640, 480), ClearAll, window}},
        {0x101, {Clip(0, 0, 640, 480), ClearAll, window}},
        {2, {window, ClearAll}},
        {0, {window}},
        {3, {window}},
    };
    for (const auto& c : cases) {
        FakeCalls.clear();
        SetViewWindow(0, 0, c.mode);
        EXPECT_EQ(DescribeCalls(), c.calls) << c.mode;
    }
}

// Entry i is k / i, where k is the width over 640 times the scale: 1600 / 640 * 0.2 is 0.5. Entry
// 0 is held at 0, as there is no reciprocal of zero.
TEST_F(ScreenTest, TheReciprocalTableFollowsScreenWidthAndScale) {
    const struct {
        int width, height;
        float scale, k;
    } cases[] = {
        {640, 480, 1.0f, 1.0f},
        {800, 600, 1.0f, 1.25f},
        {640, 480, 0.5f, 0.5f},
        {1600, 1200, 0.2f, 0.5f},
    };
    for (const auto& c : cases) {
        ScreenWidth = c.width;
        ScreenHeight = c.height;
        ViewWindowScale = c.scale;
        // The first two rows differ in width but not in scale, and a new width alone does not
        // rebuild the table, so the defaults are reset to force it. ViewWindowScale is not touched
        // by the reset, which is why it can be set beforehand.
        ResetViewDefaults();
        SetViewWindow(0, 0, 0);
        EXPECT_EQ(ReciprocalTable[0], 0.0f);
        for (int i : {1, 2, 3, 1000, RECIPROCAL_TABLE_SIZE - 1})
            EXPECT_FLOAT_EQ(ReciprocalTable[i], c.k / float(i)) << c.width << " " << c.scale << " at " << i;
    }
}

TEST_F(ScreenTest, TheTableIsRebuiltOnlyForANewScaleOrAfterTheDefaults) {
    ViewWindowScale = 1.0f;
    SetViewWindow(0, 0, 0);
    // A planted wrong value serves as the marker: if it survives, the table was not rebuilt.
    ReciprocalTable[7] = 99.0f;
    SetViewWindow(0, 0, 0);
    EXPECT_EQ(ReciprocalTable[7], 99.0f) << "same scale: kept";
    ResetViewDefaults();
    // The mark lies far outside the range a view scale can have, so the next comparison is bound
    // to differ and the table is rebuilt.
    EXPECT_EQ(LastTableScale, 54321.0f);
    SetViewWindow(0, 0, 0);
    EXPECT_FLOAT_EQ(ReciprocalTable[7], 1.0f / 7.0f) << "after the defaults even 1.0 rebuilds";
}

// The range is 0.15 to 1, and the corrected scale is written back to ViewWindowScale. NaN compares
// false with everything, so the range check has to be written in a way that sends it to 1 rather
// than letting it through. 0.19999981, the smallest view the steps reach, lies inside the range
// and must not be altered.
TEST_F(ScreenTest, AScaleOutsideTheViewsRangeIsBroughtBackIntoIt) {
    const struct {
        float scale, kept;
    } cases[] = {
        {0.0f, 0.15f}, {-1.0f, 0.15f}, {3.0f, 1.0f}, {NAN, 1.0f}, {INFINITY, 1.0f}, {0.19999981f, 0.19999981f},
    };
    for (const auto& c : cases) {
        ViewWindowScale = c.scale;
        SetViewWindow(0, 0, 0);
        EXPECT_EQ(ViewWindowScale, c.kept) << c.scale;
        EXPECT_FLOAT_EQ(ReciprocalTable[1], c.kept) << c.scale;
        EXPECT_GE(ViewWindow.left, 0.0f) << c.scale;
        EXPECT_LE(ViewWindow.right, 640.0f) << c.scale;
    }
}

// The steps run while the screen is open, in its rounding mode: that is what lands them on
// 0.19999981 and back on 1 exactly.
TEST_F(ScreenTest, SixteenShrinkStepsReachTheSmallestViewAndSixteenGrowStepsReturn) {
    OpenAt(640, 480);
    // Sixteen steps cover about 0.8, or 0.05 on average. The rounding of the steps adds up, which
    // is why the end is 0.19999981 and not 0.2, and why it is compared exactly.
    for (int i = 0; i < 16; i++) ShrinkViewWindow();
    EXPECT_EQ(ViewWindowScale, 0.19999981f);
    // Sixteen steps leave 2 and not 32: a step sets the count and does not add to it.
    EXPECT_EQ(PendingViewUpdates, 2);
    ShrinkViewWindow();
    EXPECT_EQ(ViewWindowScale, 0.19999981f) << "a 17th step does nothing";
    EXPECT_EQ(ReciprocalTable[1], 0.19999981f);
    // At this scale the half sizes are just under 64 and 48, so the right and bottom edges fall
    // just short of 384 and 288 and truncate to 383 and 287.
    EXPECT_EQ(ArgsOf(FAKE_grClipWindow).back(), "256,192,383,287");

    for (int i = 0; i < 16; i++) GrowViewWindow();
    EXPECT_EQ(ViewWindowScale, 1.0f);
    GrowViewWindow();
    EXPECT_EQ(ViewWindowScale, 1.0f);
}

// Black fog needs DarkNight set and FogOn clear. Choosing it also sets FogOn, and that is why the
// next call of the same night no longer meets the condition and goes grey.
TEST_F(ScreenTest, ADarkNightWithoutFogGetsBlackFogOnceThenGrey) {
    const std::vector<std::string> black = {Call(FAKE_grFogColorValue, "0"),
                                            Call(FAKE_guFogGenerateExp, FormatArgs(FogTable, 0.0001f)),
                                            Call(FAKE_grFogTable, FormatArgs(FogTable))};
    const std::vector<std::string> grey = {Call(FAKE_grFogColorValue, FormatArgs(0xAAAAAAu)),
                                           Call(FAKE_guFogGenerateExp, FormatArgs(FogTable, 0.00012f)),
                                           Call(FAKE_grFogTable, FormatArgs(FogTable))};
    const struct {
        int32_t darkNight, fogOn;
        std::vector<std::string> calls;
        int32_t fogAfter;
    } cases[] = {
        {1, 0, black, 1},
        {1, 1, grey, 1},
        {0, 0, grey, 0},
        {0, 1, grey, 1},
    };
    // SetupFog both reads and writes FogOn, so each row sets it afresh.
    for (const auto& c : cases) {
        DarkNight = c.darkNight;
        FogOn = c.fogOn;
        FakeCalls.clear();
        SetupFog();
        EXPECT_EQ(DescribeCalls(), c.calls) << c.darkNight << c.fogOn;
        EXPECT_EQ(FogOn, c.fogAfter) << c.darkNight << c.fogOn;
    }
    // Here FogOn is left as the first call made it, unlike in the rows above.
    DarkNight = 1;
    FogOn = 0;
    SetupFog();
    FakeCalls.clear();
    SetupFog();
    EXPECT_EQ(DescribeCalls(), grey) << "the second call of a dark night";
}

// The fog mode is sent before the clear, 2 for on and 0 for off. To spare the colour buffer its
// mask is turned off around the clear, so depth alone is reset; it must be turned back on, or
// later drawing would not reach the colour buffer.
TEST_F(ScreenTest, TheClearAppliesFogAndCanSpareTheColourBuffer) {
    const struct {
        int32_t fogOn;
        uint8_t clearColour;
        std::vector<std::string> calls;
    } cases[] = {
        {1, 1, {Call(FAKE_grFogMode, "2"), ClearAll}},
        {0, 1, {Call(FAKE_grFogMode, "0"), ClearAll}},
        {0, 0, {Call(FAKE_grFogMode, "0"), Call(FAKE_grColorMask, "0,0"), ClearAll, Call(FAKE_grColorMask, "1,0")}},
    };
    for (const auto& c : cases) {
        FogOn = c.fogOn;
        ClearColourBuffer = c.clearColour;
        FakeCalls.clear();
        ClearScreen();
        EXPECT_EQ(DescribeCalls(), c.calls) << c.fogOn << int(c.clearColour);
    }
}

// The screen is opened with two colour buffers, and each still shows the old border after the view
// changes. One cleanup per swap therefore takes two swaps, and the third is a plain swap. The
// frame count goes up by one either way.
TEST_F(ScreenTest, TheTwoSwapsAfterAViewStepClearTheWholeScreenAroundTheNewWindow) {
    OpenAt(640, 480);
    ViewWindowScale = 0.5f;
    PendingViewUpdates = 2;
    const std::vector<std::string> replaced = {Call(FAKE_grBufferSwap, "0"), Clip(0, 0, 640, 480), ClearAll,
                                               Clip(160, 120, 480, 360)};
    for (int swap = 0; swap < 3; swap++) {
        FakeCalls.clear();
        const int32_t frame = RenderFrameCount;
        SwapScreen();
        EXPECT_EQ(RenderFrameCount, frame + 1);
        if (swap < 2)
            EXPECT_EQ(DescribeCalls(), replaced) << swap;
        else
            EXPECT_EQ(DescribeCalls(), std::vector<std::string>{Call(FAKE_grBufferSwap, "0")});
    }
    EXPECT_EQ(PendingViewUpdates, 0);
}

// The answer lets a caller put the old state back afterwards. The library is called even when the
// state does not change, as the two recorded zeros show.
TEST_F(ScreenTest, TheDepthMaskReportsItsPreviousState) {
    DepthMaskEnabled = 1;
    EXPECT_EQ(SetDepthMask(0), 1);
    EXPECT_EQ(SetDepthMask(0), 0);
    EXPECT_EQ(SetDepthMask(1), 0);
    EXPECT_EQ(ArgsOf(FAKE_grDepthMask), (std::vector<std::string>{"0", "0", "1"}));
}

TEST_F(ScreenTest, TheLineScalesAboutTheCentreAndLeavesTheStateForTheNextDrawer) {
    ViewWindowScale = 0.5f;
    CurrentColorCombine = 3;
    CurrentBlendMode = 2;
    DrawLine2D(0.0f, 0.0f, 640.0f, 480.0f, 0x123456);
    const std::vector<std::string> calls = DescribeCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], Call(FAKE_grColorCombine, "1,0,0,2,0"));
    EXPECT_EQ(calls[1], Call(FAKE_grAlphaBlendFunction, "4,0,4,0"));
    EXPECT_EQ(FakeCalls[2].entry, FAKE_grDrawLine);
    ASSERT_EQ(FakeLineVertices.size(), 2u);
    const GrVertex& a = FakeLineVertices[0];
    const GrVertex& b = FakeLineVertices[1];
    EXPECT_EQ(std::vector<float>({a.x, a.y, b.x, b.y}), std::vector<float>({160, 120, 480, 360}));
    EXPECT_EQ(std::vector<float>({a.r, a.g, a.b, a.oow}), std::vector<float>({0x12, 0x34, 0x56, 1.0f}));
    // The line sends its own combine and blend settings, so the tracked ones are marked unknown
    // and the next drawer has to send its own again.
    EXPECT_EQ(CurrentColorCombine, -1);
    EXPECT_EQ(CurrentBlendMode, BLEND_MODE_UNSET);

    // State 0 is already what the line needs for both, so neither setting is sent again.
    CurrentColorCombine = 0;
    CurrentBlendMode = 0;
    FakeCalls.clear();
    DrawLine2D(10.0f, 10.0f, 20.0f, 20.0f, 0);
    EXPECT_EQ(CountCalls(FAKE_grColorCombine), 0) << "already plain vertex colour";
    EXPECT_EQ(CountCalls(FAKE_grAlphaBlendFunction), 0) << "already opaque";
    EXPECT_EQ(CountCalls(FAKE_grDrawLine), 1);
}

// Each call has to check for the table itself. A swap that did not happen must not advance the
// frame count, and resetting the cache without a library leaves no usable slot, so the search
// answers -1.
TEST_F(ScreenTest, WithoutAnInterfaceTheScreenCallsReachNothing) {
    ShutdownRenderDevices();
    const int32_t frame = RenderFrameCount;
    ClearScreen();
    SwapScreen();
    SetupFog();
    SetViewWindow(0, 0, 1);
    DrawLine2D(0, 0, 1, 1, 0);
    ResetTextureCache();
    EXPECT_EQ(OpenScreen(nullptr, 1, 0), 0);
    EXPECT_TRUE(FakeCalls.empty());
    EXPECT_EQ(RenderFrameCount, frame);
    EXPECT_EQ(FindFreeTextureSlot(), -1) << "no texture memory";
}

}  // namespace
