// The mission fly-by read from its text file and flown tick by tick: the keys and the closing
// copy, refused files, the spline that passes every key at its frame, the letterbox and the
// ways a flight ends.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "missions/MScript.h"
#include "platform/gameloop.h"
#include "platform/input.h"
#include "platform/maths.h"
#include "support/testdir.h"
#include "vehicles/cameras.h"
#include "vehicles/cars.h"
#include "vehicles/flyby.h"

namespace {

// Writes fly-by files as text, has the game read them, and flies them by calling UpdateFlyBy once
// per tick. KEY_TEXT, Block and FlyByText build a valid file, which the refusal cases then damage
// in one place. WriteMission puts the text where StartMissionFlyBy looks for mission 5, so it has
// to run before the start. The flight's state lives in globals (keys, frame, letterbox, fade,
// camera), which SetUp and TearDown put back in part and the tests read directly.
struct KEY_TEXT {
    int index;
    float x, y, z;
    int frame;
    float zoom = 1152.0f;
};

std::string Block(const KEY_TEXT& k) {
    char text[512];
    // The rotation is fixed at 1, 0, 0, 0. A position of 3.4e38 prints as 39 digits before the
    // point, which the 512 bytes still hold, and nan or infinite values come out as words, which
    // the refusal cases rely on.
    std::snprintf(text, sizeof text,
                  "Key frame    %d\n  Position: %f, %f, %f\n  Rotation: %f, %f, %f, %f\n  Zoom:     %f\n  Frame:    %d\n\n",
                  k.index, k.x, k.y, k.z, 1.0, 0.0, 0.0, 0.0, k.zoom, k.frame);
    return text;
}

std::string FlyByText(std::initializer_list<KEY_TEXT> keys) {
    std::string text = "VARNIX Fly-By Text-file\n\n";
    for (const KEY_TEXT& k : keys) text += Block(k);
    return text + "End of Fly-By\n";
}

std::string ReplaceFirst(std::string text, const std::string& from, const std::string& to) {
    // Text without the searched part comes back unchanged. A refusal case built on it would then
    // be a good file and fail its test, so a stale search string does not go unnoticed.
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

class FlyByTest : public testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < SINE_TABLE_ENTRIES; i++) SineTable[i] = ComputeSineEntry(i & ANGLE_MASK);
        // The key table is global: without this, flags from a longer flight would remain behind
        // the closing key of a shorter one.
        for (FLYBY_KEY& key : FlyByKeys) key = FLYBY_KEY{};
        ScreenWidth = 640;
        ScreenHeight = 480;
        ViewWindowScale = 1.0f;
        // Has to agree with the MISSION5.FBD that WriteMission creates.
        MissionNumber = 5;
        MissionState.MessageFrames = 0;
        KeyState[1] = 0;
        FlyByActive = 0;
    }
    void TearDown() override {
        KeyState[1] = 0;
        FlyByActive = FlyByDone = 0;
        // A test that stops while the letterbox is applied would otherwise leave the reduced
        // height to the next one.
        ScreenHeight = 480;
    }

    static void WriteMission(const std::string& text) {
        std::filesystem::create_directories("SCRIPTS/FLYBY");
        WriteBytes("SCRIPTS/FLYBY/MISSION5.FBD", text);
    }

    // Ticks until the flight is done, at most limit; the number of ticks it took.
    static int Fly(int limit = 1000) {
        int ticks = 0;
        // The limit keeps a flight that never finishes from hanging the test; the caller then gets
        // the limit as the tick count.
        while (!FlyByDone && ticks < limit) {
            UpdateFlyBy();
            ticks++;
        }
        return ticks;
    }

    TestDirectory directory;
};

TEST_F(FlyByTest, TheKeysAreReadAndTheLastIsCopiedAsTheClosingKey) {
    WriteBytes("CARSEL1.FBD", FlyByText({{0, 1, 2, 3, 10}, {1, 100, -200, 300, 20}, {2, 7, 8, 9, 40}}));
    ASSERT_EQ(ReadFlyByFile("CARSEL1.FBD"), 1);
    // Keys 0 to 2 come from the file and the copy takes index 3, so the last index is one above
    // the last key read.
    EXPECT_EQ(FlyByLastKey, 3);
    EXPECT_EQ(FlyByKeys[1].position[0], 100.0f);
    EXPECT_EQ(FlyByKeys[1].position[1], -200.0f);
    EXPECT_EQ(FlyByKeys[1].rotation.w, 1.0f) << "the file gives w first";
    EXPECT_EQ(FlyByKeys[1].zoom, 1152.0f);
    EXPECT_EQ(FlyByKeys[2].frame, 40);
    EXPECT_EQ(FlyByKeys[3].frame, 40) << "the closing copy";
    EXPECT_EQ(FlyByKeys[3].position[2], 9.0f);
    for (int k = 0; k <= 3; k++) EXPECT_EQ(FlyByKeys[k].flags, int32_t(FLYBY_KEY_PRESENT)) << k;
    EXPECT_EQ(FlyByKeys[4].flags, 0);
}

TEST_F(FlyByTest, FilesThatCannotBeFlownAreRefused) {
    const std::string good = FlyByText({{0, 0, 0, 0, 0}, {1, 0, 0, 0, 10}});
    std::string noZoom = good;
    // Cuts the zoom line out of the first block only, which leaves nine numbers of ten: the index,
    // three for position, four for rotation and the frame.
    noZoom.erase(noZoom.find("  Zoom:"), noZoom.find("  Frame:") - noZoom.find("  Zoom:"));
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"another first line", "VARNIX Fly-By Text-fil\n" + good.substr(24)},
        {"a block with nine numbers", noZoom},
        {"no end line", good.substr(0, good.find("End of"))},
        {"no keys at all", "VARNIX Fly-By Text-file\nEnd of Fly-By\n"},
        {"a key with no room for the closing copy", FlyByText({{31, 0, 0, 0, 0}})},
        {"a negative key", FlyByText({{-1, 0, 0, 0, 0}})},
        {"a line longer than any block's", "VARNIX Fly-By Text-file\n" + std::string(400, 'x') + "\n" + good.substr(24)},
        {"a nan position", FlyByText({{0, 0, 0, 0, 0}, {1, std::nanf(""), 0, 0, 10}})},
        {"an infinite position", FlyByText({{0, 0, -HUGE_VALF, 0, 0}, {1, 0, 0, 0, 10}})},
        {"a position far past any city", FlyByText({{0, 0, 0, 3.4e38f, 0}, {1, 0, 0, 0, 10}})},
        {"an infinite zoom", FlyByText({{0, 0, 0, 0, 0, HUGE_VALF}, {1, 0, 0, 0, 10}})},
        {"a nan rotation", ReplaceFirst(good, "Rotation: 1.000000", "Rotation: nan")},
        {"a key frame before the flight starts", FlyByText({{0, 0, 0, 0, -10}, {1, 0, 0, 0, 10}})},
        {"a key missing between two", FlyByText({{0, 0, 0, 0, 0}, {2, 0, 0, 0, 20}})},
    };
    for (const auto& c : cases) {
        WriteBytes("BAD.FBD", c.text);
        // The log is compared as a whole below, so lines from the case before must be gone.
        std::remove("debug.log");
        EXPECT_EQ(ReadFlyByFile("BAD.FBD"), 0) << c.what;
        EXPECT_EQ(ReadBytes("debug.log"), "ReadFlyByFile: BAD.FBD is not a fly-by file that can be flown\n") << c.what;
    }
    EXPECT_EQ(ReadFlyByFile("MISSING.FBD"), 0);
    WriteBytes("GOOD.FBD", good);
    // The undamaged text loads, so the cases above were refused for their damage, and a refusal
    // does not block the next read.
    EXPECT_EQ(ReadFlyByFile("GOOD.FBD"), 1);
}

// A flight whose next key lies on an earlier frame would fly on for ever: the file is refused
// with a line in the log, and the game starts without the flight.
TEST_F(FlyByTest, KeyFramesThatRunBackwardsAreRefusedWithALogLine) {
    // A key behind the one before it, in the middle of the flight and as its second key.
    for (const std::string& text : {FlyByText({{0, 0, 0, 0, 0}, {1, 10, 0, 0, 10}, {2, 20, 0, 0, 40}, {3, 30, 0, 0, 20}, {4, 40, 0, 0, 50}}),
                                    FlyByText({{0, 0, 0, 0, 0}, {1, 0, 0, 0, 100}, {2, 0, 0, 0, 50}})}) {
        WriteMission(text);
        std::remove("debug.log");
        StartMissionFlyBy();
        EXPECT_EQ(FlyByActive, 0);
        EXPECT_EQ(FlyByRunning, 0);
        // The log names the path with backslashes, although WriteMission created it with forward
        // slashes.
        EXPECT_NE(ReadBytes("debug.log").find("ReadFlyByFile: the key frames of SCRIPTS\\FLYBY\\MISSION5.FBD run backwards; it is not flown"),
                  std::string::npos)
            << ReadBytes("debug.log");
    }
}

TEST_F(FlyByTest, TheSplineStartsAndEndsOnItsKeysAndEvenKeysGiveAnEvenPace) {
    // The last spacing has equal frames at both ends, as the closing copy gives to a flight's
    // final segment.
    const struct {
        float f0, f1, f2, f3;
    } spacings[] = {{0, 10, 20, 30}, {0, 10, 50, 55}, {10, 10, 20, 20}};
    for (const auto& s : spacings) {
        EXPECT_NEAR(FlyByTimeToSpline(s.f1, s.f0, s.f1, s.f2, s.f3), 0.0f, 1e-5f);
        EXPECT_NEAR(FlyByTimeToSpline(s.f2, s.f0, s.f1, s.f2, s.f3), 1.0f, 1e-5f);
    }
    // The time runs from 0 to 1 between the two middle frames: (15 - 10) / 10 is 0.5, and (12 -
    // 10) / 10 is 0.2.
    EXPECT_NEAR(FlyByTimeToSpline(15, 0, 10, 20, 30), 0.5f, 1e-5f);
    EXPECT_NEAR(FlyByTimeToSpline(12, 0, 10, 20, 30), 0.2f, 1e-5f);
    // The spline runs between the two middle values; 5 and 13 only bend the way from 7 to 11.
    EXPECT_EQ(SplineScalar(0.0f, 5, 7, 11, 13), 7.0f);
    EXPECT_EQ(SplineScalar(1.0f, 5, 7, 11, 13), 11.0f);
    EXPECT_NEAR(SplineScalar(0.5f, 0, 1, 2, 3), 1.5f, 1e-6f) << "on a straight line the spline stays on it";
}

TEST_F(FlyByTest, AMissionsFlightPassesEveryKeyAtItsFrameAndEndsOnTheClosingKey) {
    WriteMission(FlyByText({{0, 0, -500, 0, 0}, {1, 1000, -500, 0, 10}, {2, 2000, -600, 500, 30}, {3, 3000, -700, 900, 40}}));
    StartMissionFlyBy();
    ASSERT_EQ(FlyByActive, 1);
    EXPECT_EQ(FlyByRunning, 1);
    // The flight begins at key 1, not key 0, which serves only as the outer point of the first
    // segment.
    EXPECT_EQ(FlyByFrame, 10);
    EXPECT_EQ(LetterboxHeight, 480 * 3072);
    EXPECT_EQ(FadeLevel, 255) << "the flight starts from black";
    UpdateFlyBy();
    EXPECT_FLOAT_EQ(CameraPosition.x, 1000.0f) << "key 1 at its frame";
    // With the tick above these make 20, which fly frames 10 to 29 and leave the counter at 30.
    for (int tick = 1; tick < 20; tick++) UpdateFlyBy();
    UpdateFlyBy();  // frame 30 reached: the index moves on to key 2
    EXPECT_EQ(FlyByKeyIndex, 2);
    UpdateFlyBy();
    EXPECT_FLOAT_EQ(CameraPosition.x, 2000.0f) << "key 2 at its frame";
    EXPECT_FLOAT_EQ(CameraPosition.z, 500.0f);
    Fly();
    EXPECT_EQ(FlyByDone, 1);
    EXPECT_EQ(FlyByCut, 0) << "ended on its closing key";
    // Thirty frames of opening at 480 * 8 would add only 480 * 240 of the missing 480 * 1024, so
    // the end of the flight has to set the full height itself.
    EXPECT_EQ(LetterboxHeight, 480 * 4096);
    // The 30 frames from 10 to 40 take 2 each from the 255 of the start, leaving 195.
    EXPECT_EQ(FadeLevel, 255 - 2 * 30);
}

// With the closing copy there are keys 0 to 2. A segment from key 1 to key 2 would need a key 3 as
// its outer point, so nothing can be flown and the flight counts as cut.
TEST_F(FlyByTest, TwoKeysFlyNoSegmentAndTheFlightIsCutOnTheFirstTick) {
    WriteMission(FlyByText({{0, 0, 0, 0, 0}, {1, 10, 0, 0, 10}}));
    StartMissionFlyBy();
    ASSERT_EQ(FlyByActive, 1);
    EXPECT_EQ(Fly(), 1);
    EXPECT_EQ(FlyByCut, 1);
}

TEST_F(FlyByTest, EscapeHeldEndsTheFlightAtOnce) {
    WriteMission(FlyByText({{0, 0, 0, 0, 0}, {1, 10, 0, 0, 10}, {2, 20, 0, 0, 300}, {3, 30, 0, 0, 400}}));
    StartMissionFlyBy();
    // Held before the first tick, so one update is enough to end a flight that would last until
    // frame 400.
    KeyState[1] = 0x80;
    EXPECT_EQ(Fly(), 1);
    EXPECT_EQ(FlyByCut, 1);
}

TEST_F(FlyByTest, KeysOnTheSameFrameAreSteppedOverWithoutAFrameBetween) {
    WriteMission(FlyByText({{0, 0, 0, 0, 0}, {1, 10, 0, 0, 10}, {2, 20, 0, 0, 10}, {3, 30, 0, 0, 20}, {4, 40, 0, 0, 30}}));
    StartMissionFlyBy();
    UpdateFlyBy();
    EXPECT_EQ(FlyByKeyIndex, 2) << "the empty segment from key 1 to key 2 is not flown";
    // The tick that moves the index uses up no frame, so key 2 is shown next at its own frame 10.
    EXPECT_EQ(FlyByFrame, 10);
    UpdateFlyBy();
    EXPECT_FLOAT_EQ(CameraPosition.x, 20.0f);
}

TEST_F(FlyByTest, AShortFlightOpensItsLetterboxFromTheFirstTick) {
    WriteMission(FlyByText({{0, 0, 0, 0, 0}, {1, 10, 0, 0, 10}, {2, 20, 0, 0, 60}, {3, 30, 0, 0, 100}}));
    StartMissionFlyBy();
    UpdateFlyBy();
    // Opening from 3072 to 4096 in steps of 8 takes 128 ticks. From frame 10 to the closing key at
    // 100 there are only 90, so the first tick already opens by one step.
    EXPECT_EQ(LetterboxHeight, 480 * 3072 + 480 * 8);
    WriteMission(FlyByText({{0, 0, 0, 0, 0}, {1, 10, 0, 0, 10}, {2, 20, 0, 0, 200}, {3, 30, 0, 0, 300}}));
    StartMissionFlyBy();
    UpdateFlyBy();
    // Here 290 frames remain, more than the 128 an opening takes. The start also has to set the
    // height back, since the flight before had moved it.
    EXPECT_EQ(LetterboxHeight, 480 * 3072) << "the closing key is far: the letterbox stays";
}

TEST_F(FlyByTest, AMessageOnScreenHoldsTheFlightAndDimsItsStart) {
    WriteMission(FlyByText({{0, 0, 0, 0, 0}, {1, 10, 0, 0, 10}, {2, 20, 0, 0, 60}, {3, 30, 0, 0, 100}}));
    StartMissionFlyBy();
    // Set after the start, so the flight is already waiting at frame 10. Three ticks use the
    // message up, taking 12 off FadeStart, and the fourth flies on.
    MissionState.MessageFrames = 3;
    for (int tick = 0; tick < 3; tick++) UpdateFlyBy();
    EXPECT_EQ(FlyByFrame, 10) << "held";
    EXPECT_EQ(FadeStart, 204 - 12);
    UpdateFlyBy();
    EXPECT_EQ(FlyByFrame, 11);
}

TEST_F(FlyByTest, WithoutAFileTheGameStartsWithoutAFlight) {
    StartMissionFlyBy();
    EXPECT_EQ(FlyByActive, 0);
    EXPECT_EQ(FlyByRunning, 0);
}

// On the real screen: the letterbox takes three quarters of the height in the middle, and a
// flight that ends between two overlays still leaves the whole screen to the game.
TEST_F(FlyByTest, TheLetterboxIsCentredAndTheWholeScreenComesBackAtTheEnd) {
    ShutdownRenderDevices();
    ASSERT_EQ(SelectRenderDevice(0, 0, 0), 1);
    ASSERT_EQ(InitRenderHardware(), 1);
    ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
    WriteMission(FlyByText({{0, 0, 0, 0, 0}, {1, 10, 0, 0, 10}, {2, 20, 0, 0, 300}, {3, 30, 0, 0, 400}}));
    StartMissionFlyBy();
    UpdateFlyBy();
    DrawCinematicOverlay();
    // 3072 / 4096 of 480 lines is 360; the 120 left over are split evenly, which puts the top at
    // 60.
    EXPECT_EQ(ScreenHeight, 360);
    EXPECT_FLOAT_EQ(ViewWindow.top, 60.0f);
    KeyState[1] = 0x80;
    // No overlay is drawn after this tick, so the update itself must give the height back.
    UpdateFlyBy();
    EXPECT_EQ(FlyByDone, 1);
    EXPECT_EQ(ScreenHeight, 480);
    CloseScreen();
    ShutdownRenderDevices();
}

}  // namespace
