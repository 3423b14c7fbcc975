// The game's sounds heard through the recorded mix, with the data kit's own sample lists: one
// tick is 20 ms of the recording. The camera stands at the origin looking along +z, so a
// sound at negative x is on the left.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "datakit/sounds.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/pause.h"
#include "missions/MScript.h"
#include "missions/modes.h"
#include "platform/gamesounds.h"
#include "platform/maths.h"
#include "platform/sound.h"
#include "platform/speech.h"
#include "support/recording.h"
#include "support/testdir.h"
#include "vehicles/cars.h"

namespace {

constexpr int TICK_FRAMES = 882;

double Rms(const std::vector<int16_t>& channel, int from, int to) {
    return MeasureRms(channel, size_t(from) * TICK_FRAMES, size_t(to) * TICK_FRAMES);
}

double Frequency(const std::vector<int16_t>& channel, int from, int to) {
    return MeasureFrequency(channel, size_t(from) * TICK_FRAMES, size_t(to) * TICK_FRAMES);
}

// What the traffic and the police would say: the tests place the cars.
float LightRates[64];
int HitMarks[64];
int Sheltered;

const GAME_SOUND_READS TestReads = {
    .IsPoliceCar = [](int slot) { return LightRates[slot] > 0.0f || Cars[slot + 1].copDriving ? 1 : 0; },
    .GetTrafficCell = DefaultGameSoundReads.GetTrafficCell,
    .GetCopLightRate = [](int slot) { return LightRates[slot]; },
    .IsTrafficCarHit = [](int slot) { return HitMarks[slot]; },
    .IsSheltered = [](float, float, float) { return Sheltered; },
};

class GameSoundsMixTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VARNIX_AUDIO_OUT", "mix.wav", 1);
        SoundEffectsEnabled = 1;
        DopplerEnabled = 0;
        EffectsVolume = 1.0f;
        CameraPosition = VECTOR{};
        CameraMatrixTransposed = MATRIX{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        for (CAR_STATE& car : Cars) car = CAR_STATE{};
        for (int i = 0; i < 64; i++) LightRates[i] = 0.0f, HitMarks[i] = 0;
        Sheltered = 0;
        GameSoundReads = TestReads;
        TickCounter = 0;
        Raining = 0;
        TrainingGame = InterviewActive = ChasePlayback = 0;
        PlayerCarType = 0;
        GamePaused = PlayerFrozen = 0;
        BitchingMode = 0;
        ThunderCountdown = -1;
        ASSERT_EQ(WriteSoundFiles("."), 1);
        SoundDeviceCount = 0;
        EnumerateSoundDevices();
        ASSERT_EQ(InitSound(0, 2, 0), 1);
        LoadSampleList("master.dss", 0);
        LoadSampleList("BANK0.DSS", 0xF000);
        ASSERT_EQ(SoundLayer.sampleCount, 35 + 9);
    }

    void TearDown() override {
        ShutdownSound();
        ReleaseAllVoices();
        GameSoundReads = DefaultGameSoundReads;
        ThunderCountdown = -1;
        unsetenv("VARNIX_AUDIO_OUT");
    }

    // Every UpdateSound is one tick of the recording; Recorded counts them.
    void Ticks(int count) {
        for (int i = 0; i < count; i++) {
            UpdateGameSounds();
            UpdateSound();
            TickCounter++;
        }
        recorded += count;
    }

    // InitGameSounds ends with an UpdateSound of its own.
    void Begin() {
        InitGameSounds();
        recorded++;
    }

    // The player's engine out of the way: the engine voice turned down, and the throttle held so
    // that the idle voice stays silent.
    static void QuietPlayerEngine() {
        Cars[PLAYER_CAR].driveForce = 1;
        SetVoiceVolume(VOICE_ENGINE, VOLUME_SILENT);
    }

    static Recording Finish() {
        ShutdownSound();
        return ReadRecording("mix.wav");
    }

    TestDirectory directory;
    int recorded = 0;
};

// In gear 0 under throttle the revolutions follow the speed at 96 to one; the engine voice's
// frequency is (rpm / 4 + 1000) x 22050 / 4096 and the recording's pitch moves with it.
TEST_F(GameSoundsMixTest, TheEnginesPitchFollowsTheCarsSpeed) {
    const struct {
        int32_t speed;
        int32_t rpm;
    } cases[] = {{100 * 2048, 9600}, {200 * 2048, 19200}, {100 * 2048, 9600}};
    Begin();
    CAR_STATE& car = Cars[PLAYER_CAR];
    car.driveForce = 1;
    for (const auto& c : cases) {
        car.forwardSpeed = c.speed;
        car.speed = c.speed >> 12;
        Ticks(40);
        EXPECT_EQ(car.engineRevs, c.rpm);
        EXPECT_EQ(car.engineLevel, 0) << "throttle silences the idle";
        EXPECT_EQ(GetVoiceFrequency(VOICE_ENGINE), (c.rpm / 4 + 1000) * 22050 / 4096);
    }
    Recording mix = Finish();
    const double slow = Frequency(mix.left, 20, 40), fast = Frequency(mix.left, 60, 80);
    ASSERT_GT(slow, 0.0);
    EXPECT_NEAR(fast / slow, (19200 / 4 + 1000) / double(9600 / 4 + 1000), 0.03);
    EXPECT_NEAR(Frequency(mix.left, 100, 120), slow, slow * 0.02);
}

// The siren of the nearest police car, a hit car's horn and a crash on the impacts voice are
// heard from where they are.
TEST_F(GameSoundsMixTest, SirensHornsAndCrashesArePlacedInSpace) {
    struct SOURCE {
        const char* what;
        void (*start)(float x);
    };
    static const SOURCE sources[] = {
        {"siren",
         [](float x) {
             Cars[1].position[0] = int32_t(x);
             Cars[1].position[2] = 1000;
             LightRates[0] = 1.0f;
         }},
        {"horn",
         [](float x) {
             Cars[2].position[0] = int32_t(x);
             Cars[2].position[2] = 1000;
             StartCarHorn(2);
             HitMarks[1] = 1;
         }},
        {"crash", [](float x) { PlaySampleAt(3, VOICE_IMPACTS, x, 0, 1000); }},
    };
    const float sides[] = {-4000, 4000};
    std::vector<int> starts;
    for (const SOURCE& source : sources) {
        for (float x : sides) {
            Begin();
            starts.push_back(recorded);
            QuietPlayerEngine();
            TickCounter = 0;  // the police cars are searched for on every 64th tick
            source.start(x);
            Ticks(25);
            LightRates[0] = 0.0f;
            HitMarks[1] = 0;
            Cars[1].position[0] = Cars[2].position[0] = 0;
        }
    }
    Recording mix = Finish();
    for (size_t i = 0; i < std::size(sources); i++) {
        const int left = starts[2 * i], right = starts[2 * i + 1];
        EXPECT_GT(Rms(mix.left, left + 2, left + 20), 2 * Rms(mix.right, left + 2, left + 20)) << sources[i].what;
        EXPECT_GT(Rms(mix.right, right + 2, right + 20), 2 * Rms(mix.left, right + 2, right + 20)) << sources[i].what;
        EXPECT_GT(Rms(mix.left, left + 2, left + 20), 300.0) << sources[i].what;
    }
}

// Voice 2 waits silent at the player's car; the car controls raise it while the horn key is
// held. The siren car has its siren there instead of the horn.
TEST_F(GameSoundsMixTest, TheHornVoiceSoundsWhenRaisedAtThePlayersCar) {
    const int32_t carTypes[] = {0, SIREN_CAR_TYPE};
    std::vector<int> starts;
    for (int32_t carType : carTypes) {
        PlayerCarType = carType;
        Begin();
        QuietPlayerEngine();
        Cars[PLAYER_CAR].position[0] = -3000;
        starts.push_back(recorded);
        Ticks(10);
        SetVoiceVolume(VOICE_HORN, 0);
        Ticks(20);
        SetVoiceVolume(VOICE_HORN, VOLUME_SILENT);
        Ticks(5);
        Cars[PLAYER_CAR].position[0] = 0;
    }
    PlayerCarType = 0;
    Recording mix = Finish();
    for (size_t i = 0; i < std::size(carTypes); i++) {
        const int start = starts[i];
        EXPECT_LT(Rms(mix.left, start + 1, start + 10), 20.0) << i;
        EXPECT_GT(Rms(mix.left, start + 12, start + 30), 1000.0) << i;
        EXPECT_GT(Rms(mix.left, start + 12, start + 30), 2 * Rms(mix.right, start + 12, start + 30)) << "on the car's side";
        EXPECT_LT(Rms(mix.left, start + 32, start + 35), 20.0) << i;
    }
    // The horn is a chord of 350 and 440 Hz, the siren a wail between 600 and 1200 Hz.
    const double horn = Frequency(mix.left, starts[0] + 12, starts[0] + 30);
    const double siren = Frequency(mix.left, starts[1] + 12, starts[1] + 30);
    EXPECT_GT(siren, 1.5 * horn);
}

TEST_F(GameSoundsMixTest, RainPlaysOnlyWhenItRainsAndThunderComesWhenItIsDue) {
    Begin();
    QuietPlayerEngine();
    const int dry = recorded;
    Ticks(20);
    Raining = 1;
    Begin();
    QuietPlayerEngine();
    const int wet = recorded;
    Ticks(20);
    Raining = 0;
    Begin();
    QuietPlayerEngine();
    const int scheduled = recorded;
    ScheduleThunder(30);
    Ticks(60);
    Recording mix = Finish();
    EXPECT_LT(Rms(mix.left, dry + 1, dry + 20), 20.0);
    EXPECT_GT(Rms(mix.left, wet + 1, wet + 20), 500.0);
    EXPECT_NEAR(Rms(mix.left, wet + 1, wet + 20), Rms(mix.right, wet + 1, wet + 20), 50.0) << "rain is all around";
    EXPECT_LT(Rms(mix.left, scheduled + 1, scheduled + 45), 20.0) << "30 + 15 ticks of quiet";
    EXPECT_GT(Rms(mix.left, scheduled + 46, scheduled + 60), 500.0);
}

// A line of speech plays out before the next starts: a second line asked for while one is heard
// is refused, a queued one waits for it.
TEST_F(GameSoundsMixTest, SpeechLinesPlayOnTheSpeechVoiceOneAfterAnother) {
    Begin();
    QuietPlayerEngine();
    PlaySpeech(0xF000 + 8);  // nine beeps at 980 Hz, 0.9 s
    Ticks(5);
    PlaySpeech(0xF000 + 0);
    EXPECT_EQ(QueueSpeech(0xF000 + 2), 0);  // three beeps at 620 Hz
    std::vector<int> heard;
    for (int tick = 0; tick < 70; tick++) {
        Ticks(1);
        int speaking = 0;
        for (int voice = 0; voice < VOICE_COUNT; voice++)
            speaking += Voices[voice].flags && Voices[voice].sample >= 35;
        EXPECT_LE(speaking, 1) << tick;
        heard.push_back(Voices[VOICE_SPEECH].flags ? Voices[VOICE_SPEECH].sample - 35 : -1);
    }
    EXPECT_EQ(heard.front(), 8);
    EXPECT_EQ(heard.back(), -1);
    std::vector<int> lines;
    for (int line : heard)
        if (line != -1 && (lines.empty() || lines.back() != line)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<int>{8, 2}));
    EXPECT_EQ(IsSpeechBusy(), 0);
    Recording mix = Finish();
    // Beeping half the time: half the beeps' frequency.
    EXPECT_NEAR(Frequency(mix.left, 1, 44), 490.0, 25.0);
    EXPECT_NEAR(Frequency(mix.left, 48, 62), 310.0, 25.0);
}

}  // namespace
