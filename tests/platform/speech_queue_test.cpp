// The speech voice, its queue and the remarks, with the sound layer open on the data kit's
// interview lines as the mission bank (0xF000 + n is sample 35 + n after "master.dss").
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "datakit/sounds.h"
#include "eax/directsound.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/hud.h"
#include "interface/pause.h"
#include "missions/MScript.h"
#include "platform/gamesounds.h"
#include "platform/maths.h"
#include "platform/sound.h"
#include "platform/speech.h"
#include "support/testdir.h"
#include "vehicles/cars.h"
#include "vehicles/controls.h"
#include "vehicles/cops.h"
#include "vehicles/felony.h"

namespace {

constexpr int32_t LINE = 0xF000;
constexpr int FIRST_LINE_SLOT = 35;

class SpeechTest : public ::testing::Test {
protected:
    // Recorded, so that the lines end in game time.
    void SetUp() override {
        setenv("VARNIX_AUDIO_OUT", "mix.wav", 1);
        SoundEffectsEnabled = 1;
        EffectsVolume = 1.0f;
        for (CAR_STATE& car : Cars) car = CAR_STATE{};
        TickCounter = 0;
        GamePaused = PlayerFrozen = 0;
        BitchingMode = 0;
        EnableLoseTailSounds = 0;
        LoseTailSoundCount = 0;
        FelonyRating = 0;
        PursuitState = 0;
        OpponentBar = HUD_BAR{};
        ASSERT_EQ(WriteSoundFiles("."), 1);
        SoundDeviceCount = 0;
        EnumerateSoundDevices();
        ASSERT_EQ(InitSound(0, 2, 0), 1);
        LoadSampleList("master.dss", 0);
        LoadSampleList("BANK0.DSS", LINE);
        InitGameSounds();
    }

    void TearDown() override {
        ShutdownSound();
        ReleaseAllVoices();
        LoseTailSoundCount = 0;
        EnableLoseTailSounds = 0;
        BitchingMode = 0;
        unsetenv("VARNIX_AUDIO_OUT");
    }

    // The line the speech voice holds, -1 when it is free.
    static int SpokenLine() { return IsVoiceActive(VOICE_SPEECH) ? Voices[VOICE_SPEECH].sample - FIRST_LINE_SLOT : -1; }

    static std::vector<int32_t> Queue() { return {SpeechQueue, SpeechQueue + SPEECH_QUEUE_SLOTS}; }

    // One tick of the remarks and the sounds, as the car controls and the game tick run them.
    static void Tick(uint32_t pad = 0) {
        UpdateRadioChatter(pad);
        UpdateGameSounds();
        UpdateSound();
        TickCounter++;
    }

    // Ticks until the speech voice holds a line, at most limit; the line, or -1.
    static int TickUntilSpoken(int limit, uint32_t pad = 0) {
        for (int i = 0; i < limit && SpokenLine() == -1; i++) Tick(pad);
        return SpokenLine();
    }

    TestDirectory directory;
};

TEST_F(SpeechTest, TheQueueTakesFourLinesAndDropsTheFifth) {
    for (int i = 0; i < 4; i++) EXPECT_EQ(QueueSpeech(LINE + i), i);
    EXPECT_EQ(QueueSpeech(LINE + 4), 0) << "full: the read index";
    EXPECT_EQ(Queue(), (std::vector<int32_t>{LINE, LINE + 1, LINE + 2, LINE + 3, -1}));
    EXPECT_EQ(IsSpeechBusy(), 1);
}

TEST_F(SpeechTest, TheQueuePlaysInOrderAndStartsAgainWhenEmpty) {
    QueueSpeech(LINE + 1);
    QueueSpeech(LINE + 3);
    std::vector<int> lines;
    for (int tick = 0; tick < 60; tick++) {
        UpdateGameSounds();
        UpdateSound();
        if (SpokenLine() != -1 && (lines.empty() || lines.back() != SpokenLine())) lines.push_back(SpokenLine());
    }
    EXPECT_EQ(lines, (std::vector<int>{1, 3}));
    EXPECT_EQ(SpeechReadIndex, 0);
    EXPECT_EQ(Queue(), (std::vector<int32_t>(5, -1)));
    EXPECT_GT(TicksSinceSpeech, 20);
    EXPECT_EQ(IsSpeechBusy(), 0);
}

// The last queued line is taken while it still plays: the read index is past every slot, and a
// line queued then starts the queue again rather than being dropped.
TEST_F(SpeechTest, ALineQueuedAfterTheLastSlotWasTakenIsKept) {
    PlaySpeechSequence(LINE, LINE + 1, LINE + 2, LINE + 3);
    for (int i = 0; i < 200 && SpeechReadIndex < 4; i++) {
        UpdateGameSounds();
        UpdateSound();
    }
    ASSERT_EQ(SpeechReadIndex, 4);
    EXPECT_EQ(QueueSpeech(LINE + 5), 0);
    EXPECT_EQ(SpeechReadIndex, 0);
    EXPECT_EQ(SpeechQueue[0], LINE + 5);
}

TEST_F(SpeechTest, ABusySpeechVoiceRefusesLinesAndSequences) {
    PlaySpeech(LINE + 8);
    UpdateSound();
    EXPECT_EQ(SpokenLine(), 8);
    PlaySpeech(LINE + 2);
    PlaySpeechSequence(LINE + 1, LINE + 2, -1, -1);
    EXPECT_EQ(Queue(), (std::vector<int32_t>(5, -1)));
    UpdateSound();
    EXPECT_EQ(SpokenLine(), 8);
    EXPECT_EQ(IsSpeechBusy(), 1);
    TicksSinceSpeech = 7;
    StopVoice(VOICE_SPEECH);
    PlaySpeechSequence(LINE + 1, LINE + 2, -1, -1);
    UpdateSound();
    EXPECT_EQ(SpokenLine(), 1);
    EXPECT_EQ(SpeechReadIndex, 1);
    EXPECT_EQ(TicksSinceSpeech, 0);
}

// Each driving remark as the car and the pad raise it, with the tick it is first queued on and
// the bank line it queues; the game is well past its first 500 ticks.
TEST_F(SpeechTest, TheDrivingRemarksAreRaisedByTheDriving) {
    struct CASE {
        const char* what;
        void (*set)(CAR_STATE& car);
        uint32_t pad;
        int cue, line, ticks;
    };
    const CASE cases[] = {
        {"spin", [](CAR_STATE& car) { car.body.angVel[1] = 301 << 12; }, 0, CUE_SPIN, 2, 70},
        {"slide", [](CAR_STATE& car) { car.body.angVel[1] = -260 << 12; }, PAD_HANDBRAKE, CUE_SLIDE, 1, 40},
        {"handbrake", [](CAR_STATE& car) { car.forwardSpeed = 51 << 12; }, PAD_HANDBRAKE, CUE_HANDBRAKE, 0, 1},
        {"burnout", [](CAR_STATE& car) { car.forwardSpeed = -51 << 12; }, PAD_BURNOUT, CUE_BURNOUT, 3, 1},
        {"damage", [](CAR_STATE& car) { car.totalDamage = 31 * 8; }, 0, CUE_DAMAGE, 4, 1},
        {"top speed", [](CAR_STATE& car) { car.speed = 271; }, 0, CUE_TOP_SPEED, 5, 6},
    };
    BitchingMode = 3;
    for (const CASE& c : cases) {
        for (CAR_STATE& car : Cars) car = CAR_STATE{};
        ResetSpeechCues();
        ClearSpeechQueue();
        StopVoice(VOICE_SPEECH);
        OpponentBar.value = 0;
        TickCounter = 1000;
        c.set(Cars[PLAYER_CAR]);
        int ticks = 0;
        while (ticks < 200 && LastSpeechCue == -1) {
            UpdateRadioChatter(c.pad);
            ticks++;
        }
        EXPECT_EQ(LastSpeechCue, c.cue) << c.what;
        EXPECT_EQ(ticks, c.ticks) << c.what;
        EXPECT_EQ(SpeechQueue[0], LINE + c.line) << c.what;
        EXPECT_FLOAT_EQ(OpponentBar.value, float(SpeechCues[c.cue].points)) << c.what;
    }
}

// Braking after being faster than the threshold: the remark comes after 40 ticks of braking,
// and letting go of the brake ends it.
TEST_F(SpeechTest, BrakingFromSpeedIsRemarkedAfterFortyTicks) {
    CAR_STATE& car = Cars[PLAYER_CAR];
    TickCounter = 1000;
    car.forwardSpeed = 0xaa001;
    UpdateSpeechCues(0);
    car.forwardSpeed = 0x50000;
    for (int i = 0; i < 20; i++) UpdateSpeechCues(PAD_BRAKE);
    UpdateSpeechCues(0);
    for (int i = 0; i < 60; i++) UpdateSpeechCues(PAD_BRAKE);
    EXPECT_EQ(LastSpeechCue, -1);
    car.forwardSpeed = 0xaa001;
    UpdateSpeechCues(0);
    car.forwardSpeed = 0x50000;
    for (int i = 0; i < 38; i++) UpdateSpeechCues(PAD_BRAKE);
    EXPECT_EQ(LastSpeechCue, -1);
    UpdateSpeechCues(PAD_BRAKE);
    EXPECT_EQ(LastSpeechCue, CUE_BRAKED_FROM_SPEED);
}

TEST_F(SpeechTest, ARemarkWaitsForTheFirstFiveHundredTicksAndNeverRepeatsAtOnce) {
    Cars[PLAYER_CAR].forwardSpeed = 60 << 12;
    for (TickCounter = 0; TickCounter <= 500; TickCounter++) UpdateSpeechCues(PAD_HANDBRAKE);
    EXPECT_EQ(LastSpeechCue, -1);
    UpdateSpeechCues(PAD_HANDBRAKE);
    EXPECT_EQ(LastSpeechCue, CUE_HANDBRAKE);
    EXPECT_EQ(SpeechCues[CUE_HANDBRAKE].lastTick, 501);
    for (TickCounter = 502; TickCounter < 2000; TickCounter++) UpdateSpeechCues(PAD_HANDBRAKE);
    EXPECT_EQ(Queue(), (std::vector<int32_t>{LINE, -1, -1, -1, -1})) << "the same cue never twice in a row";
    EXPECT_FLOAT_EQ(OpponentBar.value, 10.0f);
    UpdateSpeechCues(PAD_BURNOUT);
    UpdateSpeechCues(PAD_HANDBRAKE);
    EXPECT_EQ(Queue(), (std::vector<int32_t>{LINE, LINE + 3, LINE, -1, -1}));
}

TEST_F(SpeechTest, TheInterviewsCrashIsRemarkedOnce) {
    TickCounter = 1000;
    InterviewCrashes = 1;
    Cars[PLAYER_CAR].totalDamage = 400 * 8;
    UpdateSpeechCues(0);
    EXPECT_EQ(InterviewCrashes, 0);
    EXPECT_EQ(LastSpeechCue, CUE_INTERVIEW_CRASH) << "the damage mark moved with it, so no damage remark";
    EXPECT_EQ(Queue(), (std::vector<int32_t>{LINE + 3, -1, -1, -1, -1}));
}

// Chatter cuts in on the speech voice now and then, but not before 2250 ticks have passed since
// its line last played.
TEST_F(SpeechTest, RadioChatterPlaysALineNowAndThen) {
    BitchingMode = 1;
    TickCounter = 100;
    EXPECT_EQ(TickUntilSpoken(1500), -1);
    TickCounter = 5000;
    const int line = TickUntilSpoken(1000);
    EXPECT_TRUE(line == 4 || line == 6 || line == 7 || line == 8) << line;
}

// A mission loads its own bank of remarks, as LOADSOUNDBANK 1 does; the chatter is one of them.
TEST_F(SpeechTest, TheChatterComesFromTheMissionsOwnBank) {
    FreeAllSamples();
    LoadSampleList("master.dss", 0);
    LoadSampleList("BANK1.DSS", LINE);
    ASSERT_EQ(SoundLayer.sampleCount, FIRST_LINE_SLOT + int(MissionSpeechSampleList().size()));
    InitGameSounds();
    BitchingMode = 1;
    TickCounter = 5000;
    const int line = TickUntilSpoken(1000);
    ASSERT_TRUE(line == 4 || line == 6 || line == 7 || line == 8) << line;
    EXPECT_EQ(std::string(SampleBuffers[FIRST_LINE_SLOT + line].path), MissionSpeechSampleList()[size_t(line)].file);
}

TEST_F(SpeechTest, DamageRemarksFollowTheDamageAndLongDrives) {
    BitchingMode = 2;
    TickCounter = 1000;
    Cars[PLAYER_CAR].totalDamage = 80;
    Tick();
    EXPECT_EQ(SpokenLine(), 1) << "row (1000 >> 2) & 1";
    StopVoice(VOICE_SPEECH);
    Cars[PLAYER_CAR].speed = 40;
    for (int i = 0; i < 999; i++) Tick();
    EXPECT_EQ(SpokenLine(), -1);
    Tick();
    EXPECT_EQ(SpokenLine(), 0) << "a thousand ticks under way";
}

// The lose-tail lines need a wanted player in a pursuit and a mission that enables them, whatever
// the remark style; nothing is said while paused or frozen.
TEST_F(SpeechTest, LoseTailLinesPlayWhileThePoliceChase) {
    LoseTailSoundCount = 2;
    LoseTailSounds[0] = 6;
    LoseTailSounds[1] = 7;
    ResetLoseTailSpeech();
    EnableLoseTailSounds = 1;
    FelonyRating = 700;
    PursuitState = 2;
    TickCounter = 2000;
    const struct {
        int32_t paused, frozen, felony;
        bool heard;
    } cases[] = {{1, 0, 700, false}, {0, 1, 700, false}, {0, 0, 681, false}, {0, 0, 700, true}};
    for (const auto& c : cases) {
        GamePaused = c.paused;
        PlayerFrozen = c.frozen;
        FelonyRating = c.felony;
        StopVoice(VOICE_SPEECH);
        const int line = TickUntilSpoken(400);
        EXPECT_EQ(line != -1, c.heard) << c.paused << c.frozen << c.felony;
        if (c.heard) {
            EXPECT_TRUE(line == 6 || line == 7) << line;
        }
    }
    GamePaused = PlayerFrozen = 0;
}

}  // namespace
