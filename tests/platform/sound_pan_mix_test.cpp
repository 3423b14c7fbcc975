// A voice placed from an object's world coordinates together with its frequency and volume,
// heard in the recorded mix: which side it is on, its pitch and its level.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "datakit/sounds.h"
#include "frontend/config.h"
#include "platform/maths.h"
#include "platform/sound.h"
#include "support/recording.h"
#include "support/testdir.h"

namespace {

// Moves one looping voice with SetVoicePosFreqVol and judges the result twice: at once by what the
// layer reports, and afterwards by the left and right channels of the recorded mix. SetUp makes a
// bank of one generated tone, so the expected pitch is known beforehand. Each UpdateSound adds one
// tick to the recording, so counting ticks in a test gives the place to measure, and the file is
// read only after ShutdownSound.
constexpr int TICK_FRAMES = 882;
constexpr double TONE_HZ = 441.0;

double Rms(const std::vector<int16_t>& channel, int from, int to) {
    return MeasureRms(channel, size_t(from) * TICK_FRAMES, size_t(to) * TICK_FRAMES);
}

class SoundPanTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VARNIX_AUDIO_OUT", "mix.wav", 1);
        SoundEffectsEnabled = 1;
        DopplerEnabled = 0;
        EffectsVolume = 1.0f;
        CameraPosition = VECTOR{0, -1000, 0, 0};  // 1000 units up
        CameraMatrixTransposed = MATRIX{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        // One second at 22050 Hz holds exactly 441 cycles of 50 samples, so the loop joins up
        // without a break in the wave.
        std::vector<float> tone(22050);
        for (size_t i = 0; i < tone.size(); i++) tone[i] = float(0.5 * std::sin(2 * M_PI * TONE_HZ * i / 22050));
        ASSERT_TRUE(WriteWaveFile("TONE.WAV", 22050, 16, tone));
        WriteBytes("pan.dss", "TONE.WAV /LOOP\n");
        SoundDeviceCount = 0;
        EnumerateSoundDevices();
        ASSERT_EQ(InitSound(0, 2, 0), 1);
        LoadSampleList("pan.dss", 0);
    }

    void TearDown() override {
        ShutdownSound();
        unsetenv("VARNIX_AUDIO_OUT");
    }

    static void Ticks(int count) {
        for (int i = 0; i < count; i++) UpdateSound();
    }

    TestDirectory directory;
};

// The object's y is the world's, growing downward: an object 1000 units up stands level with
// the listener, so only its side and distance ahead count.
TEST_F(SoundPanTest, AVoicePlacedFromAnObjectIsHeardOnItsSide) {
    const struct {
        int32_t x;
        int32_t hz, volume;
        double pitch, level;
    } cases[] = {
        {-3000, 22050, 0, 1.0, 1.0},
        {3000, 22050, 0, 1.0, 1.0},
        {-3000, 44100, 0, 2.0, 1.0},
        {3000, 22050, -5000, 1.0, 0.5},
    };
    // Heights passed here grow upward, so 1000 is level with the camera at world y -1000.
    PlaySampleAt(0, 4, 0, 1000, 500);
    // A voice reports its frequency only once it plays, so without this tick the first
    // GetVoiceFrequency below would read 0.
    Ticks(1);  // playing from here on: one tick ahead of the cases
    for (const auto& c : cases) {
        const int32_t object[3] = {c.x, -1000, 500};
        SetVoicePosFreqVol(4, object, c.hz, c.volume);
        EXPECT_EQ(GetVoiceFrequency(4), c.hz);
        EXPECT_EQ(GetVoiceVolume(4), c.volume);
        EXPECT_FLOAT_EQ(Voices[4].position[1], 1000.0f);
        Ticks(10);
    }
    ShutdownSound();
    Recording mix = ReadRecording("mix.wav");
    // The first case serves as the reference level. The cases all lie equally far from the
    // listener, so only the volume can change the level: -5000 gives (-5000 + 10000) / 10000 =
    // 0.5.
    const double near = Rms(mix.left, 3, 11);
    ASSERT_GT(near, 1000.0);
    for (size_t i = 0; i < std::size(cases); i++) {
        // Case 2 is heard over ticks 21 to 31 and measured over 23 to 31, leaving two ticks for
        // the change to settle.
        const int from = 10 * int(i) + 3, to = from + 8;
        const bool left = cases[i].x < 0;
        const std::vector<int16_t>& loud = left ? mix.left : mix.right;
        const std::vector<int16_t>& quiet = left ? mix.right : mix.left;
        EXPECT_GT(Rms(loud, from, to), 3 * Rms(quiet, from, to)) << i;
        EXPECT_NEAR(Rms(loud, from, to) / near, cases[i].level, 0.02) << i;
        EXPECT_NEAR(MeasureFrequency(loud, size_t(from) * TICK_FRAMES, size_t(to) * TICK_FRAMES),
                    TONE_HZ * cases[i].pitch, 10.0 * cases[i].pitch)
            << i;
    }
}

TEST_F(SoundPanTest, AFreeVoiceOrNoObjectChangesNothing) {
    const int32_t object[3] = {100, 200, 300};
    SetVoicePosFreqVol(6, object, 30000, -100);
    EXPECT_EQ(GetVoiceFrequency(6), 0);
    EXPECT_EQ(GetVoiceVolume(6), 0);
    EXPECT_EQ(IsVoiceActive(6), 0);
    EXPECT_EQ(GetVoiceFrequency(-1), 0);
    EXPECT_EQ(GetVoiceVolume(VOICE_COUNT), 0);

    PlaySampleAt(0, 6, 1, 2, 3);
    EXPECT_EQ(GetVoiceFrequency(6), 0) << "not playing until the next tick";
    UpdateSound();
    EXPECT_EQ(GetVoiceFrequency(6), 22050);
    // A null object cancels the whole call: the frequency is not taken over either, and the voice
    // keeps its place.
    SetVoicePosFreqVol(6, nullptr, 30000, -100);
    EXPECT_EQ(GetVoiceFrequency(6), 22050);
    EXPECT_FLOAT_EQ(Voices[6].position[0], 1.0f);
}

}  // namespace
