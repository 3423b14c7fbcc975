// The DirectSound stand-in heard through its recording: what a buffer plays, at which
// frequency and volume, where it stands, and how it moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/dsound.h"
#include "support/recording.h"
#include "support/testdir.h"

namespace {

// Checks the mixer by ear, so to speak: tests play sine tones, advance the audio clock by fixed
// steps, then measure loudness and pitch in the WAV file. Because the clock moves just when told
// to, each step becomes a known slot of the recording, and a window in milliseconds picks out one
// setting. The fixture owns the device, the listener and the buffers it tracks. Finish releases
// them all to complete the file, so every sound and clock step must come before it.
constexpr int TONE_RATE = 22050;
constexpr double TONE_HZ = 441.0;  // 50 samples a cycle at TONE_RATE: a second loops seamlessly

// Multiplies before dividing, so short times are not rounded away: at 44100 frames a second, 150
// ms is 6615 frames.
size_t FrameAt(int milliseconds) { return size_t(milliseconds) * RECORDING_RATE / 1000; }

double Rms(const std::vector<int16_t>& channel, int fromMs, int toMs) {
    return MeasureRms(channel, FrameAt(fromMs), FrameAt(toMs));
}

// Finds the largest absolute sample in a half-open window cut off at the end of the recording. A
// window wholly past the end gives 0, the same as silence. It is used where silence must be exact,
// which an average could blur.
int Peak(const std::vector<int16_t>& channel, int fromMs, int toMs) {
    int peak = 0;
    for (size_t i = FrameAt(fromMs); i < std::min(FrameAt(toMs), channel.size()); i++)
        peak = std::max(peak, std::abs(int(channel[i])));
    return peak;
}

double Frequency(const std::vector<int16_t>& channel, int fromMs, int toMs) {
    return MeasureFrequency(channel, FrameAt(fromMs), FrameAt(toMs));
}

// Raw interfaces are kept in members and lists so that one routine can release them in order.
// Pointers handed out by MakeTone and Spatial are borrowed: a test must not release them itself.
class StandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VARNIX_AUDIO_OUT", "mix.wav", 1);
        ASSERT_EQ(DirectSoundCreate(nullptr, &sound, nullptr), DS_OK);
        sound->SetCooperativeLevel(nullptr, DSSCL_EXCLUSIVE);
        // A primary buffer is created without a size or format of its own. It is needed here for
        // the listener, which is obtained from it and requires the 3-D flag.
        DSBUFFERDESC description{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr};
        ASSERT_EQ(sound->CreateSoundBuffer(&description, &primary, nullptr), DS_OK);
        ASSERT_EQ(primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&listener)), DS_OK);
    }

    // Also runs after Finish has released everything, which is harmless because CloseAll leaves
    // null pointers and empty lists.
    void TearDown() override {
        CloseAll();
        unsetenv("VARNIX_AUDIO_OUT");
    }

    // A tone buffer filled with seconds of a sine at amplitude 0.5, 16-bit mono.
    IDirectSoundBuffer* MakeTone(DWORD flags, double seconds = 1.0) {
        WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, TONE_RATE, TONE_RATE * 2, 2, 16, 0};
        // The sample count is cut to a whole number before doubling, so the size is always a
        // multiple of the 2-byte block. 0.1 seconds gives 2205 samples and 4410 bytes, which is
        // 44.1 cycles, so such a loop jumps at its seam; the pitch tests use the one-second
        // default of 441 whole cycles.
        DWORD bytes = DWORD(seconds * TONE_RATE) * 2;
        DSBUFFERDESC description{sizeof(DSBUFFERDESC),
                                 flags | DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY, bytes, 0,
                                 &format};
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(sound->CreateSoundBuffer(&description, &buffer, nullptr), DS_OK);
        if (!buffer) return nullptr;
        void *first, *second;
        DWORD firstBytes, secondBytes;
        EXPECT_EQ(buffer->Lock(0, bytes, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
        auto* samples = static_cast<int16_t*>(first);
        for (DWORD i = 0; i < firstBytes / 2; i++)
            samples[i] = int16_t(std::lround(16384.0 * std::sin(2.0 * M_PI * TONE_HZ * i / TONE_RATE)));
        buffer->Unlock(first, firstBytes, second, secondBytes);
        // Buffers are listed in order of creation, and the distance test relies on that to find
        // them by index.
        buffers.push_back(buffer);
        return buffer;
    }

    // Needs a buffer made with DSBCAPS_CTRL3D. The interface is a reference of its own, recorded
    // here so that CloseAll releases it.
    IDirectSound3DBuffer* Spatial(IDirectSoundBuffer* buffer) {
        IDirectSound3DBuffer* spatial = nullptr;
        EXPECT_EQ(buffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&spatial)), DS_OK);
        if (spatial) spatials.push_back(spatial);
        return spatial;
    }

    // Releasing everything closes the output, which finishes the file.
    Recording Finish() {
        CloseAll();
        return ReadRecording("mix.wav");
    }

    // Releases the interfaces obtained from buffers first, then the buffers, and the device last.
    // Clearing the lists and pointers makes a second call do nothing, and the null checks cover a
    // SetUp that stopped halfway.
    void CloseAll() {
        for (IDirectSound3DBuffer* spatial : spatials) spatial->Release();
        for (IDirectSoundBuffer* buffer : buffers) buffer->Release();
        spatials.clear();
        buffers.clear();
        if (listener) listener->Release();
        if (primary) primary->Release();
        if (sound) sound->Release();
        listener = nullptr;
        primary = nullptr;
        sound = nullptr;
    }

    TestDirectory directory;
    IDirectSound* sound = nullptr;
    IDirectSoundBuffer* primary = nullptr;
    IDirectSound3DListener* listener = nullptr;
    std::vector<IDirectSoundBuffer*> buffers;
    std::vector<IDirectSound3DBuffer*> spatials;
};

TEST_F(StandInTest, ABufferPlaysAtTheFrequencyItIsGiven) {
    const struct {
        DWORD frequency;
        // Playing 22050 Hz samples at 44100 doubles the pitch to 882 Hz, and at 11025 halves it to
        // 220.5 Hz. The first row asks for the rate in the buffer's own format.
        double heard;
    } cases[] = {{DSBFREQUENCY_ORIGINAL, TONE_HZ}, {TONE_RATE * 2, TONE_HZ * 2}, {TONE_RATE / 2, TONE_HZ / 2}};
    IDirectSoundBuffer* tone = MakeTone(0);
    ASSERT_EQ(tone->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // The tone keeps playing while its rate changes, so the settings lie back to back, 500 ms
    // each.
    for (const auto& c : cases) {
        ASSERT_EQ(tone->SetFrequency(c.frequency), DS_OK);
        AdvanceAudioClock(500);
    }
    Recording mix = Finish();
    for (size_t i = 0; i < std::size(cases); i++) {
        int start = int(i) * 500;
        // Skips the first 100 ms of each slot to keep the change-over out of the measurement; the
        // second case is measured from 600 to 1000 ms.
        EXPECT_NEAR(Frequency(mix.left, start + 100, start + 500), cases[i].heard, cases[i].heard * 0.02)
            << cases[i].frequency;
    }
}

TEST_F(StandInTest, VolumeIsHundredthsOfADecibelAndTheBottomIsSilence) {
    const struct {
        int32_t volume;
        // Volume converts as 10^(volume / 2000): -600 gives 10^-0.3 = 0.501 and -2000 gives 0.1.
        // The lowest value is full silence, not the tiny 0.00001 the formula would give.
        double amplitude;  // relative to full volume
    } cases[] = {{0, 1.0}, {-600, 0.501}, {-2000, 0.1}, {-10000, 0.0}};
    IDirectSoundBuffer* tone = MakeTone(0);
    tone->Play(0, 0, DSBPLAY_LOOPING);
    for (const auto& c : cases) {
        ASSERT_EQ(tone->SetVolume(c.volume), DS_OK);
        AdvanceAudioClock(200);
    }
    // The accepted range is -10000 to 0, so a buffer can be made quieter but never amplified.
    EXPECT_EQ(tone->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(tone->SetVolume(-10001), DSERR_INVALIDPARAM);
    Recording mix = Finish();
    double full = Rms(mix.left, 50, 200);
    // Guards the divisions below, and stops a silent recording from passing as a set of matching
    // ratios.
    ASSERT_GT(full, 1000.0);
    for (size_t i = 0; i < std::size(cases); i++) {
        int start = int(i) * 200;
        EXPECT_NEAR(Rms(mix.left, start + 50, start + 200) / full, cases[i].amplitude, 0.01) << cases[i].volume;
    }
    // The fourth setting starts at 600 ms. The ratio above tolerates 0.01, so this checks that not
    // one sample is left over.
    EXPECT_EQ(Peak(mix.left, 650, 800), 0);
}

TEST_F(StandInTest, AOneShotEndsAndAStoppedBufferFallsSilentKeepingItsPlace) {
    // Both sounds last 100 ms, so after 200 ms the one-shot has ended by itself while the loop is
    // still running.
    IDirectSoundBuffer* shot = MakeTone(0, 0.1);
    IDirectSoundBuffer* loop = MakeTone(0, 0.1);
    shot->Play(0, 0, 0);
    loop->Play(0, 0, DSBPLAY_LOOPING);
    AdvanceAudioClock(200);
    DWORD status = 0;
    shot->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    loop->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    loop->Stop();
    loop->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    // Time passes with nothing playing, which puts 200 ms of silence into the recording for the
    // check below.
    AdvanceAudioClock(200);
    loop->Play(0, 0, DSBPLAY_LOOPING);
    AdvanceAudioClock(200);
    Recording mix = Finish();
    EXPECT_GT(Rms(mix.left, 150, 200), 1000.0);  // the loop alone, after the one-shot ended
    EXPECT_EQ(Peak(mix.left, 201, 400), 0);
    EXPECT_GT(Rms(mix.left, 450, 600), 1000.0);
}

TEST_F(StandInTest, DuplicatesShareTheSoundButPlayOnTheirOwn) {
    IDirectSoundBuffer* original = MakeTone(0);
    IDirectSoundBuffer *first = nullptr, *second = nullptr;
    ASSERT_EQ(sound->DuplicateSoundBuffer(original, &first), DS_OK);
    ASSERT_EQ(sound->DuplicateSoundBuffer(original, &second), DS_OK);
    // Duplicates do not come from MakeTone, so they are added by hand to be released with the
    // rest.
    buffers.push_back(first);
    buffers.push_back(second);
    first->Play(0, 0, DSBPLAY_LOOPING);
    second->Play(0, 0, DSBPLAY_LOOPING);
    // The two swap roles halfway: first the second copy is muted while the other sounds, then the
    // first stops and the second is raised to full. If volume or play state were shared, one of
    // the halves would be wrong.
    second->SetVolume(-10000);
    AdvanceAudioClock(200);
    first->Stop();
    second->SetVolume(0);
    AdvanceAudioClock(200);
    Recording mix = Finish();
    // A tolerance of 9 Hz is about 2 percent of 441.
    EXPECT_NEAR(Frequency(mix.left, 50, 200), TONE_HZ, 9.0);
    EXPECT_NEAR(Frequency(mix.left, 250, 400), TONE_HZ, 9.0);
    EXPECT_NEAR(Rms(mix.left, 250, 400), Rms(mix.left, 50, 200), Rms(mix.left, 50, 200) * 0.02);
}

TEST_F(StandInTest, APositionWaitsForTheCommitAndThenPansTheSound) {
    IDirectSoundBuffer* tone = MakeTone(DSBCAPS_CTRL3D);
    IDirectSound3DBuffer* spatial = Spatial(tone);
    spatial->SetPosition(0, 0, 500, DS3D_IMMEDIATE);  // straight ahead
    tone->Play(0, 0, DSBPLAY_LOOPING);
    AdvanceAudioClock(200);
    // The deferred move must have no effect during the next 200 ms; the balanced channels measured
    // from 250 to 400 ms show that. The commit then applies it.
    spatial->SetPosition(-500, 0, 0, DS3D_DEFERRED);
    AdvanceAudioClock(200);
    listener->CommitDeferredSettings();
    AdvanceAudioClock(200);
    spatial->SetPosition(500, 0, 0, DS3D_IMMEDIATE);
    AdvanceAudioClock(200);
    Recording mix = Finish();
    EXPECT_NEAR(Rms(mix.left, 250, 400), Rms(mix.right, 250, 400), 1.0);
    // Negative x lies to the left of a listener in the default orientation and positive x to the
    // right.
    EXPECT_GT(Rms(mix.left, 450, 600), 3.0 * Rms(mix.right, 450, 600));
    EXPECT_GT(Rms(mix.right, 650, 800), 3.0 * Rms(mix.left, 650, 800));
}

TEST_F(StandInTest, DistanceHalvesTheSoundPerDoublingBetweenTheMinimumAndMaximum) {
    const struct {
        float distance;
        DWORD flags;
        // With a rolloff of 1 the gain is the minimum divided by the distance, after the distance
        // is held between 1000 and 4000. So 500 counts as 1000 and gives 1, 2000 gives 0.5, and
        // 8000 counts as 4000 and gives 0.25.
        double gain;  // relative to the minimum distance
    } cases[] = {
        {500, 0, 1.0}, {2000, 0, 0.5}, {4000, 0, 0.25},
        {8000, 0, 0.25},  // beyond the maximum the sound stops falling off
        {8000, DSBCAPS_MUTE3DATMAXDISTANCE, 0.0},
    };
    listener->SetRolloffFactor(1.0f, DS3D_IMMEDIATE);
    std::vector<IDirectSound3DBuffer*> voices;
    for (const auto& c : cases) {
        IDirectSound3DBuffer* spatial = Spatial(MakeTone(DSBCAPS_CTRL3D | c.flags));
        spatial->SetMinDistance(1000, DS3D_IMMEDIATE);
        spatial->SetMaxDistance(4000, DS3D_IMMEDIATE);
        spatial->SetPosition(0, 0, c.distance, DS3D_IMMEDIATE);
        voices.push_back(spatial);
    }
    // Made after the case buffers, so that index i in the buffer list still means case i.
    IDirectSoundBuffer* reference = MakeTone(DSBCAPS_CTRL3D);
    IDirectSound3DBuffer* near = Spatial(reference);
    near->SetMinDistance(1000, DS3D_IMMEDIATE);
    near->SetPosition(0, 0, 1000, DS3D_IMMEDIATE);
    reference->Play(0, 0, DSBPLAY_LOOPING);
    AdvanceAudioClock(200);
    reference->Stop();
    // One buffer sounds at a time, so each slot holds the level of a single distance.
    for (size_t i = 0; i < std::size(cases); i++) {
        buffers[i]->Play(0, 0, DSBPLAY_LOOPING);
        AdvanceAudioClock(200);
        buffers[i]->Stop();
    }
    Recording mix = Finish();
    double full = Rms(mix.left, 50, 200);
    ASSERT_GT(full, 1000.0);
    for (size_t i = 0; i < std::size(cases); i++) {
        // The reference tone took the first 200 ms, so case 0 starts at 200 and case 4 at 1000.
        int start = 200 * int(i + 1);
        EXPECT_NEAR(Rms(mix.left, start + 50, start + 200) / full, cases[i].gain, 0.02) << cases[i].distance;
    }
}

// Source speed 10000 units a second at 0.005 metres a unit is 50 m/s toward the listener.
TEST_F(StandInTest, AnApproachingSourceSoundsHigherByTheDopplerShift) {
    listener->SetDistanceFactor(0.005f, DS3D_IMMEDIATE);
    listener->SetDopplerFactor(1.0f, DS3D_IMMEDIATE);
    IDirectSoundBuffer* tone = MakeTone(DSBCAPS_CTRL3D);
    IDirectSound3DBuffer* spatial = Spatial(tone);
    spatial->SetMinDistance(1000, DS3D_IMMEDIATE);
    spatial->SetPosition(0, 0, 5000, DS3D_IMMEDIATE);
    tone->Play(0, 0, DSBPLAY_LOOPING);
    AdvanceAudioClock(500);
    // The source is ahead at positive z, so a negative z velocity points at the listener. Velocity
    // feeds only the pitch shift; it does not move the source, which stays at 5000.
    spatial->SetVelocity(0, 0, -10000, DS3D_DEFERRED);
    listener->CommitDeferredSettings();
    AdvanceAudioClock(500);
    spatial->SetVelocity(0, 0, 10000, DS3D_DEFERRED);
    listener->CommitDeferredSettings();
    AdvanceAudioClock(500);
    Recording mix = Finish();
    double still = Frequency(mix.left, 100, 500);
    EXPECT_NEAR(still, TONE_HZ, TONE_HZ * 0.02);
    // Approaching raises the pitch by 343.3 / 293.3 = 1.170, to about 516 Hz; receding lowers it
    // by 343.3 / 393.3 = 0.873, to about 385 Hz. Dividing by the measured resting pitch cancels
    // any error common to both.
    EXPECT_NEAR(Frequency(mix.left, 600, 1000) / still, 343.3 / (343.3 - 50.0), 0.02);
    EXPECT_NEAR(Frequency(mix.left, 1100, 1500) / still, 343.3 / (343.3 + 50.0), 0.02);
}

TEST_F(StandInTest, ABufferWithoutThreeDProcessingIsCentredAtAnyDistance) {
    IDirectSoundBuffer* tone = MakeTone(DSBCAPS_CTRL3D);
    IDirectSound3DBuffer* spatial = Spatial(tone);
    // With 3-D processing on, a sound 50000 units to the left with a minimum distance of 1 would
    // be almost inaudible and far off centre, so a disabled mode that was ignored would show
    // clearly.
    spatial->SetMinDistance(1, DS3D_IMMEDIATE);
    spatial->SetPosition(-50000, 0, 0, DS3D_IMMEDIATE);
    spatial->SetMode(DS3DMODE_DISABLE, DS3D_IMMEDIATE);
    tone->Play(0, 0, DSBPLAY_LOOPING);
    AdvanceAudioClock(200);
    IDirectSoundBuffer* flat = MakeTone(0);
    tone->Stop();
    flat->Play(0, 0, DSBPLAY_LOOPING);
    AdvanceAudioClock(200);
    Recording mix = Finish();
    EXPECT_NEAR(Rms(mix.left, 50, 200), Rms(mix.right, 50, 200), 1.0);
    EXPECT_NEAR(Rms(mix.left, 50, 200), Rms(mix.left, 250, 400), 1.0);
}

TEST_F(StandInTest, TheListenerTurnsWithItsOrientation) {
    IDirectSoundBuffer* tone = MakeTone(DSBCAPS_CTRL3D);
    Spatial(tone)->SetPosition(0, 0, 500, DS3D_IMMEDIATE);
    // Facing +x, the point straight ahead of the default listener is on the left.
    EXPECT_EQ(listener->SetOrientation(1, 0, 0, 0, 1, 0, DS3D_DEFERRED), DS_OK);
    listener->CommitDeferredSettings();
    // A zero front vector has no direction, and the next call's front and top are parallel, so
    // neither defines an orientation. Both are refused and the committed one stays, as the louder
    // left channel shows.
    EXPECT_EQ(listener->SetOrientation(0, 0, 0, 0, 1, 0, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    EXPECT_EQ(listener->SetOrientation(0, 1, 0, 0, 2, 0, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    tone->Play(0, 0, DSBPLAY_LOOPING);
    AdvanceAudioClock(200);
    Recording mix = Finish();
    EXPECT_GT(Rms(mix.left, 50, 200), 3.0 * Rms(mix.right, 50, 200));
}

TEST_F(StandInTest, ReverbRingsOnAfterTheSoundStopsOnlyForBuffersThatSendToIt) {
    IKsPropertySet* properties = nullptr;
    IDirectSoundBuffer* wet = MakeTone(DSBCAPS_CTRL3D, 0.2);
    ASSERT_EQ(wet->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&properties)), DS_OK);
    EAX_REVERBPROPERTIES hall{6, 1.0f, 4.0f, 1.0f};
    // The environment belongs to the listener although it is set through one buffer's property
    // set. The amount sent to it is set per buffer below, and the dry buffer is given none.
    ASSERT_EQ(properties->Set(DSPROPSETID_EAX_ReverbProperties, DSPROPERTY_EAX_ALL, nullptr, 0, &hall, sizeof hall),
              DS_OK);
    float mix = EAX_REVERBMIX_USEDISTANCE;
    ASSERT_EQ(properties->Set(DSPROPSETID_EAXBUFFER_ReverbProperties, DSPROPERTY_EAXBUFFER_REVERBMIX, nullptr, 0,
                              &mix, sizeof mix),
              DS_OK);
    // This interface is not in the fixture's lists, so it is released here.
    properties->Release();
    IDirectSoundBuffer* dry = MakeTone(DSBCAPS_CTRL3D, 0.2);
    // The dry tone goes first: its 200 ms are over before the silent window at 250 ms, and no tail
    // from the wet tone can reach into it. The wet tone then sounds from 500 to 700 ms, leaving
    // only reverb after 750.
    dry->Play(0, 0, 0);
    AdvanceAudioClock(500);
    wet->Play(0, 0, 0);
    AdvanceAudioClock(500);
    Recording recording = Finish();
    EXPECT_EQ(Peak(recording.left, 250, 500), 0);
    EXPECT_GT(Rms(recording.left, 750, 1000), 10.0);
}

}  // namespace
