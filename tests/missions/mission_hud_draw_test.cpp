// The mission's texts drawn through the host's Glide library, with a font of the tests' own made
// from the debug font's bitmaps: "FONT%d" 8 x 8 and "BIG%d" (digits and the colon) 24 x 24, on a
// 640 x 480 screen, one virtual pixel to a pixel. Quads are counted on their way to the
// library to tell which text was drawn.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/Director.h"
#include "interface/pause.h"
#include "missions/MScript.h"
#include "missions/messages.h"
#include "missions/modes.h"
#include "missions/runtime.h"
#include "missions/variables.h"
#include "platform/debug.h"
#include "platform/debugtext.h"
#include "platform/startup.h"
#include "platform/text.h"
#include "support/fixture_font.h"
#include "support/picture.h"
#include "support/testdir.h"
#include "world/textures.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

RENDER_INTERFACE Library;
int QuadCount;

void CountPolygon(int count, const GrVertex* vertices) {
    if (count == 4) QuadCount++;
    Library.grDrawPolygonVertexList(count, vertices);
}

FixtureFont Fixture;

class MissionHudDrawTest : public testing::Test {
protected:
    void SetUp() override {
        ShutdownRenderDevices();
        ScreenWidth = kWidth;
        ScreenHeight = kHeight;
        ASSERT_EQ(SelectRenderDevice(0, 0, 0), 1);
        ASSERT_EQ(InitRenderHardware(), 1);
        ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
        GlideActive = 1;
        TexelInset = 0.5f;
        ViewWindowScale = 1.0f;
        CurrentBlendMode = BLEND_MODE_UNSET;
        LoadFixtureFont();
        Library = RenderInterface;
        RenderInterface.grDrawPolygonVertexList = CountPolygon;
        QuadCount = 0;

        MissionState = MISSION_STATE{};
        MissionState.MissionLoaded = 1;
        MissionTimer = MISSION_TIMER{};
        for (MISSION_TARGET& target : MissionTargets) target = MISSION_TARGET{};
        for (int32_t& sample : MissionSamples) sample = -1;
        ResetMissionVariables();
        TimeBonusFrames = 0;
        GamePaused = 0;
        TrainingGame = 0;
        InterviewActive = 0;
        MirrorEnabled = 0;
        DirectorState.words[DIRECTOR_MODE_WORD] = 0;
    }

    void TearDown() override {
        FreeStringVariables();
        RenderInterface = Library;
        CloseScreen();
        ShutdownRenderDevices();
        GlideActive = 0;
        TextureDetails = nullptr;
        TextureDetailCount = 0;
    }

    void LoadFixtureFont() { Fixture.Install({3, true, false}); }

    static void SetText(const char* variable, const char* text) {
        SetStringVariable(FindMissionVariable(variable), text);
    }

    static void ShowTimer(int minutes, int seconds, int hundredths) {
        MissionTimer.Flags = TIMER_VISIBLE | TIMER_RUNNING;
        MissionTimer.Minutes = minutes;
        MissionTimer.Seconds = seconds;
        MissionTimer.Hundredths = hundredths;
    }

    // A fresh frame of the HUD alone.
    static void Draw() {
        ClearScreen();
        QuadCount = 0;
        DrawMissionHud();
    }

    static Picture Frame(int x, int y, int width, int height) {
        FRAME_BUFFER_INFO info{};
        info.lfb.size = sizeof info.lfb;
        EXPECT_EQ(LockFrameBuffer(GR_BUFFER_BACKBUFFER, &info), 1);
        const auto* pixels = static_cast<const uint16_t*>(info.lfb.lfbPtr);
        Picture picture = CopyPicture(pixels, int(info.lfb.strideInBytes / 2), x, y, width, height);
        UnlockFrameBuffer(GR_BUFFER_BACKBUFFER);
        return picture;
    }

    // Spaces are no glyphs in the fixture font.
    static int CountGlyphs(const std::string& text) {
        int glyphs = 0;
        for (char c : text) glyphs += c != ' ';
        return glyphs;
    }

    static int CountLitPixels(const Picture& picture) {
        int lit = 0;
        for (uint16_t pixel : picture.pixels) lit += pixel != 0;
        return lit;
    }

    TestDirectory dir;
};

// The clock sits at the top centre, or at the bottom left when the mirror takes the top; the
// hundredths follow the minutes and seconds in the small font.
TEST_F(MissionHudDrawTest, TheClockHasOneLayoutWithTheMirrorAndOneWithout) {
    ShowTimer(3, 7, 48);
    Draw();
    EXPECT_TRUE(MatchesPicture("mission_hud_timer_top", Frame(240, 0, 160, 30)));
    EXPECT_EQ(CountLitPixels(Frame(0, 410, 160, 50)), 0);

    MirrorEnabled = 1;
    Draw();
    EXPECT_TRUE(MatchesPicture("mission_hud_timer_mirror", Frame(0, 415, 160, 40)));
    EXPECT_EQ(CountLitPixels(Frame(240, 0, 160, 30)), 0);
    // "03:07" and ".48", each a shadow twice and the text once.
    EXPECT_EQ(QuadCount, 3 * (5 + 3));
}

TEST_F(MissionHudDrawTest, TheMessageLineShowsWhileItsTicksLast) {
    std::snprintf(MissionState.MessageText, sizeof MissionState.MessageText, "Find the car");
    MissionState.MessageFrames = 10;
    Draw();
    EXPECT_TRUE(MatchesPicture("mission_hud_message", Frame(220, 234, 200, 20)));

    MissionState.MessageFrames = 0;
    Draw();
    EXPECT_EQ(QuadCount, 0);
}

// The first target that is on and has a message due gives it: the window, then the lose-tail
// message (unless the target has it switched off), then the over-speed message. The texts
// differ in length, so the quads tell which was drawn.
TEST_F(MissionHudDrawTest, ATargetsDueMessageIsShownInItsOrder) {
    SetText("WINDOWMESSAGE", "W");
    SetText("LOSETAILMESSAGE", "LL");
    SetText("MAXSPEEDMESSAGE", "SSS");
    const struct {
        uint32_t first, second;
        int letters;
    } cases[] = {
        {TARGET_ON | TARGET_WINDOW_DUE | TARGET_LOSE_TAIL_DUE, 0, 1},
        {TARGET_ON | TARGET_LOSE_TAIL_DUE | TARGET_SPEED_DUE, 0, 2},
        {TARGET_ON | TARGET_LOSE_TAIL_DUE | TARGET_NO_TAIL_MESSAGE | TARGET_SPEED_DUE, 0, 3},
        {TARGET_WINDOW_DUE, TARGET_ON | TARGET_SPEED_DUE, 3},  // the first is off
        {TARGET_ON, TARGET_ON | TARGET_LOSE_TAIL_DUE, 2},
        {TARGET_ON, TARGET_ON, 0},
    };
    for (const auto& c : cases) {
        MissionTargets[3].Flags = c.first;
        MissionTargets[7].Flags = c.second;
        Draw();
        EXPECT_EQ(QuadCount, 3 * c.letters) << std::hex << c.first << " " << c.second;
    }
}

TEST_F(MissionHudDrawTest, TheLoseTailMessageIsTakenWhenShownAndItsSoundPlaysOnce) {
    MissionSamples[6] = 4;
    MissionTargets[0].Flags = TARGET_ON | TARGET_LOSE_TAIL_DUE;
    Draw();
    EXPECT_GT(QuadCount, 0);
    EXPECT_EQ(MissionTargets[0].Flags, TARGET_ON);
    EXPECT_EQ(MissionSamples[6], -1);
    Draw();
    EXPECT_EQ(QuadCount, 0) << "until the tick finds the player wanted near it again";
}

TEST_F(MissionHudDrawTest, AFailedMissionShowsItsReasonsTextOverTheTargetsMessage) {
    MissionTargets[0].Flags = TARGET_ON | TARGET_WINDOW_DUE;
    SetText("WINDOWMESSAGE", "W");
    SetText("FAILEDMESSAGE", "Too late");
    MissionState.Objective = OBJECTIVE_FAILED;
    const struct {
        int32_t reason;
        const char* text;
    } cases[] = {
        {FAIL_TIME_RAN_OUT, "Too late"},
        {FAIL_SMASHED, "SMASHEDMESSAGE command missing"},  // its default
        {FAIL_CAR_SANK, ""},
    };
    for (const auto& c : cases) {
        MissionState.FailReason = c.reason;
        Draw();
        EXPECT_EQ(QuadCount, 3 * CountGlyphs(c.text)) << c.reason;
    }
    MissionState.FailReason = FAIL_TIME_RAN_OUT;
    Draw();
    EXPECT_TRUE(MatchesPicture("mission_hud_failed", Frame(220, 234, 200, 20)));
}

// A failure whose variable has no text shows nothing, and the message line shows instead.
TEST_F(MissionHudDrawTest, AMessageVariableWithoutTextLetsTheMessageLineShow) {
    FreeStringVariables();
    MissionState.Objective = OBJECTIVE_FAILED;
    MissionState.FailReason = FAIL_OUT_OF_RANGE;
    std::snprintf(MissionState.MessageText, sizeof MissionState.MessageText, "Line");
    MissionState.MessageFrames = 1;
    Draw();
    EXPECT_EQ(QuadCount, 3 * 4);
}

TEST_F(MissionHudDrawTest, NothingIsDrawnWithoutAMission) {
    ShowTimer(1, 2, 3);
    MissionTargets[0].Flags = TARGET_ON | TARGET_WINDOW_DUE;
    MissionState.MessageFrames = 5;
    TimeBonusFrames = 5;
    MissionState.MissionLoaded = 0;
    Draw();
    EXPECT_EQ(QuadCount, 0);
    EXPECT_EQ(CountLitPixels(Frame(0, 0, kWidth, kHeight)), 0);
    EXPECT_EQ(MissionTargets[0].Flags, TARGET_ON | TARGET_WINDOW_DUE);
}

// The director's panels own the screen while it runs; the clock gives way, the messages do not.
TEST_F(MissionHudDrawTest, TheClockGivesWayToTheDirector) {
    ShowTimer(1, 2, 3);
    DirectorState.words[DIRECTOR_MODE_WORD] = 3;
    Draw();
    EXPECT_EQ(QuadCount, 0);
    std::snprintf(MissionState.MessageText, sizeof MissionState.MessageText, "Hi");
    MissionState.MessageFrames = 1;
    Draw();
    EXPECT_EQ(QuadCount, 3 * 2);
    DirectorState.words[DIRECTOR_MODE_WORD] = 0;
}

TEST_F(MissionHudDrawTest, MessagesWaitWhilePausedAndInTrainingTargetsSayNothing) {
    MissionTargets[0].Flags = TARGET_ON | TARGET_WINDOW_DUE;
    GamePaused = 1;
    Draw();
    EXPECT_EQ(QuadCount, 0);
    GamePaused = 0;
    TrainingGame = 1;
    Draw();
    EXPECT_EQ(QuadCount, 0);
    EXPECT_EQ(DrawTargetMessages(), 0);
}

TEST_F(MissionHudDrawTest, TheTimeBonusShowsWhileItsTicksLast) {
    std::snprintf(TimeBonusText, sizeof TimeBonusText, "+5 s!");
    TimeBonusFrames = 1;
    Draw();
    EXPECT_EQ(QuadCount, 3 * 4) << "the space is no glyph";
    TimeBonusFrames = 0;
    Draw();
    EXPECT_EQ(QuadCount, 0);
}

// The script's debug lines go to the debug text, and only while the debug displays are on.
TEST_F(MissionHudDrawTest, TheScriptsDebugLinesNeedTheDebugDisplays) {
    MissionState.DebugInfo = 1;
    const struct {
        int32_t off;
        bool queued;
    } cases[] = {{1, false}, {0, true}};
    const int32_t keptOff = DebugInfoOff;
    for (const auto& c : cases) {
        DebugInfoOff = c.off;
        DebugTextCount = 0;
        DebugTextPoolUsed = 0;
        DrawScriptDebugInfo();
        const std::string pool(DebugTextPool, size_t(DebugTextPoolUsed));
        EXPECT_EQ(pool.find("-== Debug Information ==-") != std::string::npos, c.queued) << c.off;
        EXPECT_EQ(pool.find("Number of pedestrians active: 0 ( out of") != std::string::npos, c.queued);
    }
    DebugInfoOff = keptOff;
    DebugTextCount = 0;
    DebugTextPoolUsed = 0;
}

}  // namespace
