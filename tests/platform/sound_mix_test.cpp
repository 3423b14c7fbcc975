// The sound layer heard through the recorded mix: one tick is 20 ms of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "datakit/sounds.h"
#include "frontend/config.h"
#include "platform/maths.h"
#include "platform/sound.h"
#include "support/recording.h"
#include "support/testdir.h"

namespace {

constexpr int TICK_FRAMES = 882;
constexpr double TONE_HZ = 441.0;

// Over ticks [from, to).
double Rms(const std::vector<int16_t>& channel, int from, int to) {
    return MeasureRms(channel, size_t(from) * TICK_FRAMES, size_t(to) * TICK_FRAMES);
}

double Frequency(const std::vector<int16_t>& channel, int from, int to) {
    return MeasureFrequency(channel, size_t(from) * TICK_FRAMES, size_t(to) * TICK_FRAMES);
}

class SoundMixTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VARNIX_AUDIO_OUT", "mix.wav", 1);
        SoundEffectsEnabled = 1;
        DopplerEnabled = 0;
        EffectsVolume = 1.0f;
        CameraPosition = VECTOR{};
        CameraMatrixTransposed = MATRIX{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        std::vector<float> tone(22050);
        for (size_t i = 0; i < tone.size(); i++) tone[i] = float(0.5 * std::sin(2 * M_PI * TONE_HZ * i / 22050));
        ASSERT_TRUE(WriteWaveFile("TONE.WAV", 22050, 16, tone));
        tone.resize(2205);
        ASSERT_TRUE(WriteWaveFile("SHORT.WAV", 22050, 16, tone));
        // 0 a flat loop, 1 a loop in space, 2 a tenth of a second once.
        WriteBytes("test.dss", "TONE.WAV /LOOP /2D\nTONE.WAV /LOOP\nSHORT.WAV\n");
        SoundDeviceCount = 0;
        EnumerateSoundDevices();
        ASSERT_EQ(InitSound(0, 2, 0), 1);
        LoadSampleList("test.dss", 0);
        ASSERT_EQ(SoundLayer.sampleCount, 3);
    }

    void TearDown() override {
        ShutdownSound();
        ReleaseAllVoices();
        unsetenv("VARNIX_AUDIO_OUT");
    }

    static void Ticks(int count) {
        for (int i = 0; i < count; i++) UpdateSound();
    }

    static Recording Finish() {
        ShutdownSound();
        return ReadRecording("mix.wav");
    }

    TestDirectory directory;
};

TEST_F(SoundMixTest, APlayedSampleIsHeardAtItsFrequencyAndTheOneAskedFor) {
    PlaySample(0, 5, -1);
    Ticks(25);
    SetVoiceFrequency(5, 44100);
    Ticks(25);
    SetVoiceFrequency(5, SAMPLE_FREQUENCY_OWN);
    Ticks(25);
    Recording mix = Finish();
    ASSERT_EQ(mix.left.size(), size_t(75 * TICK_FRAMES));
    EXPECT_NEAR(Frequency(mix.left, 5, 25), TONE_HZ, 9.0);
    EXPECT_NEAR(Frequency(mix.left, 30, 50), 2 * TONE_HZ, 18.0);
    EXPECT_NEAR(Frequency(mix.left, 55, 75), TONE_HZ, 9.0);
    EXPECT_NEAR(Rms(mix.left, 5, 25), Rms(mix.right, 5, 25), 1.0);
}

// A requested volume of v plays at the linear level (v + 10000) / 10000 times the master.
TEST_F(SoundMixTest, VolumesScaleTheRecordingAsTheVolumeTableSays) {
    const struct {
        int32_t volume;
        float master;
        double amplitude;
    } cases[] = {{0, 1.0f, 1.0}, {-5000, 1.0f, 0.5}, {0, 0.5f, 0.5}, {-7500, 1.0f, 0.25}, {-10000, 1.0f, 0.0}};
    PlaySample(0, 0, -1);
    for (const auto& c : cases) {
        SetVoiceVolume(0, c.volume);
        SetMasterVolume(c.master);
        Ticks(10);
    }
    Recording mix = Finish();
    double full = Rms(mix.left, 2, 10);
    ASSERT_GT(full, 1000.0);
    for (size_t i = 0; i < std::size(cases); i++) {
        int start = 10 * int(i);
        EXPECT_NEAR(Rms(mix.left, start + 2, start + 10) / full, cases[i].amplitude, 0.01) << i;
    }
}

TEST_F(SoundMixTest, AVoiceToTheLeftIsLouderOnTheLeft) {
    PlaySampleAt(1, 3, -3000, 0, 500);
    Ticks(10);
    SetVoicePosition(3, 3000, 0, 500);
    Ticks(10);
    Recording mix = Finish();
    EXPECT_GT(Rms(mix.left, 2, 10), 3 * Rms(mix.right, 2, 10));
    EXPECT_GT(Rms(mix.right, 12, 20), 3 * Rms(mix.left, 12, 20));
}

// The camera stands 3000 units up (world y -3000). Voices placed at its height, (x, -y, z) like
// every caller places one, fall off with their distance ahead of it alone: half at twice the
// minimum distance of 1000, a quarter at four times. Heard from below the ground instead, all
// three would be about 6000 away and nearly as loud as each other.
TEST_F(SoundMixTest, TheListenerHearsFromItsOwnHeight) {
    CameraPosition = VECTOR{0, -3000, 0, 0};
    int32_t car[3] = {0, -3000, 4000};
    PlaySampleAt(1, 2, 0, 3000, 0);
    Ticks(10);
    SetVoicePosition(2, 0, 3000, 2000);
    Ticks(10);
    SetVoicePosition(2, 0, 3000, 4000);
    Ticks(10);
    SetVoicePosition(2, 0, 0, 0);
    AttachVoice(2, car);
    Ticks(10);
    Recording mix = Finish();
    double here = Rms(mix.left, 2, 10);
    ASSERT_GT(here, 1000.0);
    EXPECT_NEAR(Rms(mix.left, 12, 20) / here, 0.5, 0.01);
    EXPECT_NEAR(Rms(mix.left, 22, 30) / here, 0.25, 0.01);
    EXPECT_NEAR(Rms(mix.left, 32, 40) / here, 0.25, 0.01);
}

TEST_F(SoundMixTest, AStoppedVoiceFallsSilentAndAOneShotFreesItsVoice) {
    PlaySample(0, 1, -1);
    PlaySample(2, 2, -1);
    Ticks(10);
    EXPECT_EQ(IsVoiceActive(2), 0);  // a tenth of a second is five ticks
    EXPECT_EQ(IsVoiceActive(1), 1);
    StopVoice(1);
    Ticks(10);
    Recording mix = Finish();
    EXPECT_GT(Rms(mix.left, 0, 10), 1000.0);
    EXPECT_EQ(*std::max_element(mix.left.begin() + 10 * TICK_FRAMES, mix.left.end()), 0);
    EXPECT_EQ(*std::min_element(mix.left.begin() + 10 * TICK_FRAMES, mix.left.end()), 0);
}

// 400 units a tick is 10000 units a second; at 0.005 metres a unit, 50 m/s.
TEST_F(SoundMixTest, DopplerRaisesThePitchOfAnApproachingVoiceWhenItIsOn) {
    const struct {
        uint32_t doppler;
        double ratio;
    } cases[] = {{1, 343.3 / (343.3 - 50.0)}, {0, 1.0}};
    for (const auto& c : cases) {
        DopplerEnabled = c.doppler;
        float z = 15000;
        PlaySampleAt(1, 6, 0, 0, z);
        Ticks(25);
        for (int tick = 0; tick < 25; tick++) {
            z -= 400;
            SetVoicePosition(6, 0, 0, z);
            UpdateSound();
        }
        StopVoice(6);
    }
    Recording mix = Finish();
    for (size_t i = 0; i < std::size(cases); i++) {
        int start = 50 * int(i);
        double still = Frequency(mix.left, start + 5, start + 25);
        EXPECT_NEAR(still, TONE_HZ, 9.0) << i;
        EXPECT_NEAR(Frequency(mix.left, start + 27, start + 50) / still, cases[i].ratio, 0.02) << i;
    }
}

TEST_F(SoundMixTest, AFadeSilencesTheMixWhileTheRecordingKeepsTime) {
    PlaySample(0, 0, -1);
    Ticks(5);
    FadeOutSound();
    Ticks(20);
    RestoreSound();
    Ticks(10);
    Recording mix = Finish();
    ASSERT_EQ(mix.left.size(), size_t(35 * TICK_FRAMES));
    double full = Rms(mix.left, 1, 5);
    EXPECT_LT(Rms(mix.left, 9, 10), full);
    EXPECT_EQ(Rms(mix.left, 16, 25), 0.0);
    EXPECT_NEAR(Rms(mix.left, 27, 35), full, full * 0.01);
}

}  // namespace
