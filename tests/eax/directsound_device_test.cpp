// The back-end's device list, buffer modes, device settings, EAX and lost buffers, on the
// host's stand-in with fake devices where a list of several is needed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "datakit/sounds.h"
#include "eax/directsound.h"
#include "frontend/config.h"
#include "platform/general.h"
#include "platform/sound.h"
#include "support/testdir.h"

namespace {

// Every test starts from the same state: its own directory, zeroed counters and an empty device
// list. These are globals, so a test that fails half way would otherwise hand its state to the
// next one.
class BackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VARNIX_AUDIO_OUT", "mix.wav", 1);
        SoundEffectsEnabled = 1;
        LogFilePosition = 0;
        // A list that is already filled is not built again, so the count must go back to 0 before
        // EnumerateSoundDevices sees a changed set of devices.
        SoundDeviceCount = 0;
        ResetHostSoundCounters();
        // A tenth of a second of sound, 2205 samples at 22050 a second, at half of full scale so
        // that no peak is clipped.
        std::vector<float> tone(2205);
        for (size_t i = 0; i < tone.size(); i++) tone[i] = float(0.5 * std::sin(0.1 * double(i)));
        ASSERT_TRUE(WriteWaveFile("TONE.WAV", 22050, 16, tone));
        // Sample 0 loops, so its voice is still playing whenever a test looks at it. Sample 1 is
        // the one marked 2D.
        WriteBytes("two.dss", "TONE.WAV /LOOP\nTONE.WAV /2D\n");
    }
    // This runs after a failed ASSERT too. Tests that shut the sound down themselves reach
    // ShutdownSound a second time here. The allowed switch goes back to 1 because one test turns
    // it off.
    void TearDown() override {
        ShutdownSound();
        RemoveFakeSoundDevices();
        SetHostSoundEffectsAllowed(1);
        SoundDeviceCount = 0;
        unsetenv("VARNIX_AUDIO_OUT");
    }
    // Returns a copy taken at the moment of the call, so a test has to call it again after each
    // step it wants to measure.
    static HostSoundCounters Counters() {
        HostSoundCounters counters;
        GetHostSoundCounters(&counters);
        return counters;
    }
    // As a member it is made before SetUp and destroyed after TearDown, so the sound is shut down
    // while the directory still exists.
    TestDirectory directory;
};

TEST_F(BackendTest, TheDeviceListKeepsThePrimaryDeviceAndCardsThatAreNotEmulated) {
    const std::string forty = "A description of exactly forty letters..";
    ASSERT_EQ(forty.size(), 40u);
    // The primary driver is kept although it carries the same emulation flag that gets the next
    // card dropped.
    AddFakeSoundDevice({"Primary Sound Driver", 1, 1, 0});
    AddFakeSoundDevice({"Emulated card", 0, 1, 0});
    AddFakeSoundDevice({forty.c_str(), 0, 0, 0});
    AddFakeSoundDevice({"Refusing card", 0, 0, 1});
    AddFakeSoundDevice({"Thirty-one letters, just short.", 0, 0, 0});
    AddFakeSoundDevice({"Thirty-two letters, just too lon", 0, 0, 0});
    for (int i = 0; i < 8; i++) AddFakeSoundDevice({"Another card", 0, 0, 0});
    // Fourteen devices are offered. The emulated card and the refusing card are left out, which
    // leaves twelve to compete for MAX_SOUND_DEVICES places.
    EXPECT_EQ(EnumerateSoundDevices(), MAX_SOUND_DEVICES);
    // A description holds at most 31 characters. One of 31 is kept whole, while one of 32 or 40 is
    // cut to its first 28 with three dots added, which makes 31 again.
    const char* const descriptions[] = {"Primary Sound Driver", "A description of exactly for...",
                                        "Thirty-one letters, just short.", "Thirty-two letters, just too...",
                                        "Another card"};
    for (size_t i = 0; i < std::size(descriptions); i++) EXPECT_STREQ(SoundDevices[i].description, descriptions[i]);
    // A null guid asks DirectSound for the default device. Each other entry points at the guid
    // stored inside that same entry, so the pointer is tied to the entry's place in the array.
    EXPECT_EQ(SoundDevices[0].guidPointer, nullptr);
    for (int i = 1; i < MAX_SOUND_DEVICES; i++) EXPECT_EQ(SoundDevices[i].guidPointer, &SoundDevices[i].guid);
    EXPECT_FALSE(SoundDevices[1].guid == SoundDevices[2].guid);
    EXPECT_EQ(EnumerateSoundDevices(), MAX_SOUND_DEVICES);  // listed once only
    EXPECT_EQ(InitSound(2, 0, 0), 1);
    EXPECT_EQ(InitSound(MAX_SOUND_DEVICES, 0, 0), 0);
    // An index past the list is turned down without a log line, unlike a listed device that fails
    // to open, which the next test covers.
    EXPECT_FALSE(PathExists("debug.log"));
}

TEST_F(BackendTest, ADeviceThatWillNotOpenLeavesTheGameWithoutSoundAndSaysSo) {
    AddFakeSoundDevice({"Card", 1, 0, 0});
    ASSERT_EQ(EnumerateSoundDevices(), 1);
    // A refusing card would not get into the list, so the card opens while it is being listed and
    // is swapped for a refusing one afterwards. The count is left alone, so InitSound works from
    // the old entry.
    RemoveFakeSoundDevices();
    AddFakeSoundDevice({"Card", 1, 0, 1});
    EXPECT_EQ(InitSound(0, 0, 1), 0);
    EXPECT_NE(ReadBytes("debug.log").find("=> Error allocating sound hardware <="), std::string::npos);
    EXPECT_EQ(PlaySample(0, 0, -1), -1);
    EXPECT_EQ(ChangeSample("TONE.WAV", 0), 1);
}

TEST_F(BackendTest, TheBufferModeChoosesWhereSamplesLiveAndWhetherVoicesAreManaged) {
    // The counts add up to three buffers, the two samples and the probe. Mode 0 puts all three in
    // hardware; modes 1 and 2 move the two samples to software, and only mode 2 goes without the
    // voice manager.
    const struct {
        uint32_t mode;
        int32_t hardware, software, voiceManager;
    } cases[] = {{0, 3, 0, 1}, {1, 1, 2, 1}, {2, 1, 2, 0}};  // the EAX probe is always placed freely
    for (const auto& c : cases) {
        SoundDeviceCount = 0;
        EnumerateSoundDevices();
        // Reset before InitSound, so that the probe made while opening is counted along with the
        // samples.
        ResetHostSoundCounters();
        ASSERT_EQ(InitSound(0, c.mode, 1), 1);
        LoadSampleList("two.dss", 0);
        HostSoundCounters counters = Counters();
        EXPECT_EQ(counters.hardwareBuffers, c.hardware) << c.mode;
        EXPECT_EQ(counters.softwareBuffers, c.software) << c.mode;
        EXPECT_EQ(counters.voiceManagerSets, c.voiceManager) << c.mode;
        EXPECT_EQ(counters.cooperativeLevel, DSSCL_EXCLUSIVE);
        ShutdownSound();
    }
}

TEST_F(BackendTest, SpeakersAndTheOutputFormatReachTheDevice) {
    EnumerateSoundDevices();
    ASSERT_EQ(InitSound(0, 0, 0), 1);
    // The numbers follow the configuration's own order, not the count of speakers. 7 lies outside
    // the known values and falls back to stereo.
    const struct {
        uint32_t config;
        DWORD speakers;
    } speakers[] = {{0, DSSPEAKER_STEREO},   {1, DSSPEAKER_QUAD},     {2, DSSPEAKER_MONO},
                    {3, DSSPEAKER_HEADPHONE}, {4, DSSPEAKER_SURROUND}, {7, DSSPEAKER_STEREO}};
    for (const auto& c : speakers) {
        SetSpeakerConfig(c.config);
        EXPECT_EQ(Counters().speakerConfig, c.speakers) << c.config;
    }
    // A block is two channels of bits / 8 bytes, and the byte rate is block times rate: 4 x 22050
    // and 2 x 44100 both give 88200, so the byte rate alone would not tell these two formats
    // apart.
    const struct {
        uint32_t bits, rate;
        uint16_t block;
        uint32_t bytesPerSecond;
    } formats[] = {{16, 22050, 4, 88200}, {8, 44100, 2, 88200}, {16, 44100, 4, 176400}};
    for (const auto& c : formats) {
        SetOutputFormat(c.bits, c.rate);
        WAVEFORMATEX format = Counters().primaryFormat;
        EXPECT_EQ(format.channels, 2);
        EXPECT_EQ(format.samplesPerSecond, c.rate);
        EXPECT_EQ(format.bitsPerSample, c.bits);
        EXPECT_EQ(format.blockAlign, c.block);
        EXPECT_EQ(format.averageBytesPerSecond, c.bytesPerSecond);
    }
}

TEST_F(BackendTest, TheReverbPresetIsSetOnlyWhenTheConfigurationAllowsEax) {
    // An accepted preset becomes the environment 15 above it: 1 gives 16 and 6 gives 21. Preset 7
    // sets nothing, yet the sample still has its EAX properties, since those depend on the card
    // and the player's setting and not on the preset.
    const struct {
        uint32_t eax;
        int allowed;  // by the host's device
        int32_t preset;
        int32_t sets;
        DWORD environment;
        bool sampleHasEax;
    } cases[] = {
        {1, 1, 1, 1, 16, true}, {1, 1, 6, 1, 21, true}, {1, 1, 7, 0, 0, true},
        {0, 1, 1, 0, 0, false},  // the card has EAX but the player turned it off
        {1, 0, 1, 0, 0, false},  // the card has none
    };
    for (const auto& c : cases) {
        // Set before the device is opened and the samples loaded, because by the end of loading a
        // sample either has its EAX properties or has none.
        SetHostSoundEffectsAllowed(c.allowed);
        SoundDeviceCount = 0;
        EnumerateSoundDevices();
        ASSERT_EQ(InitSound(0, 0, c.eax), 1);
        LoadSampleList("two.dss", 0);
        // Cleared after loading, so that only what SetReverbPreset does is counted and an
        // environment of 0 means that none was set.
        ResetHostSoundCounters();
        SetReverbPreset(c.preset);
        HostSoundCounters counters = Counters();
        EXPECT_EQ(counters.listenerReverbSets, c.sets) << c.preset << " " << c.eax << " " << c.allowed;
        EXPECT_EQ(counters.environment, c.environment) << c.preset;
        EXPECT_EQ(SampleBuffers[0].eaxProperties != nullptr, c.sampleHasEax) << c.eax << " " << c.allowed;
        EXPECT_EQ(PlaySample(0, 3, -1), 3);
        UpdateSound();
        EXPECT_EQ(IsVoiceActive(3), 1);  // reverb or not, the sample plays
        ShutdownSound();
    }
}

TEST_F(BackendTest, ASampleLostToAnotherProgramIsLoadedAgainFromItsFile) {
    EnumerateSoundDevices();
    ASSERT_EQ(InitSound(0, 0, 1), 1);
    LoadSampleList("two.dss", 0);
    // The buffers are lost only after loading, so PlaySample has to notice the loss itself and
    // read TONE.WAV again from the test's directory.
    LoseHostSoundBuffers();
    ASSERT_EQ(PlaySample(0, 4, -1), 4);
    EXPECT_NE(VoiceBuffers[4].buffer, nullptr);
    EXPECT_NE(VoiceBuffers[4].buffer3D, nullptr);
    UpdateSound();
    EXPECT_EQ(IsVoiceActive(4), 1);
    // A lost sample whose path did not fit cannot come back: the voice fails to start.
    SampleBuffers[1].path[0] = '\0';
    // PlaySample still returns the voice's number here. The failure shows only in the missing
    // buffer and, after UpdateSound, in the voice not being active.
    ASSERT_EQ(PlaySample(1, 5, -1), 5);
    EXPECT_EQ(VoiceBuffers[5].buffer, nullptr);
    UpdateSound();
    EXPECT_EQ(IsVoiceActive(5), 0);
}

// A buffer of the tone lost to another program plays again once it is restored from the wave
// file's image, holding the tone's bytes; a refused image leaves it restored but silent.
TEST_F(BackendTest, ALostWaveBufferIsRestoredAndRefilledFromItsImage) {
    EnumerateSoundDevices();
    ASSERT_EQ(InitSound(0, 0, 1), 1);
    const std::string image = ReadBytes("TONE.WAV");
    const auto* bytes = reinterpret_cast<const uint8_t*>(image.data());
    WAVE_IMAGE wave{};
    ASSERT_EQ(ParseWaveImage(bytes, image.size(), &wave), WAVE_OK);
    IDirectSoundBuffer* buffer = CreateWaveBuffer(SoundBackend.directSound, wave, 0);
    ASSERT_NE(buffer, nullptr);
    // Reads back what the buffer holds. The lock starts at 0 and covers just the wave's length, so
    // it does not wrap and the first piece is the whole sound. A failed lock gives an empty
    // string, which matches neither expected content.
    const auto Contents = [&] {
        void *first = nullptr, *second = nullptr;
        DWORD firstBytes = 0, secondBytes = 0;
        if (buffer->Lock(0, wave.length, &first, &firstBytes, &second, &secondBytes, 0) < 0) return std::string();
        // Copied before Unlock, after which the locked pointer may no longer be used.
        std::string held(static_cast<const char*>(first), firstBytes);
        buffer->Unlock(first, firstBytes, second, secondBytes);
        return held;
    };
    const std::string tone(reinterpret_cast<const char*>(wave.data), wave.length);

    LoseHostSoundBuffers();
    EXPECT_EQ(buffer->Play(0, 0, 0), DSERR_BUFFERLOST);
    EXPECT_EQ(RestoreWaveBuffer(buffer, bytes, image.size()), 1);
    EXPECT_EQ(Contents(), tone);
    EXPECT_EQ(buffer->Play(0, 0, 0), DS_OK);
    buffer->Stop();

    LoseHostSoundBuffers();
    // Twenty bytes reach only through the 12-byte RIFF header and the 8-byte head of the first
    // chunk, so there is no format or sound to read. A result of 0 therefore does not mean that
    // the buffer is still lost.
    EXPECT_EQ(RestoreWaveBuffer(buffer, bytes, 20), 0) << "a cut image is refused";
    EXPECT_EQ(Contents(), std::string(wave.length, '\0')) << "the memory is back, without the sound";
    EXPECT_EQ(RestoreWaveBuffer(nullptr, bytes, image.size()), 0);
    buffer->Release();
}

TEST_F(BackendTest, TheVoiceOperationsPassOverVoicesWithoutBuffersAndOutOfRange) {
    EnumerateSoundDevices();
    ASSERT_EQ(InitSound(0, 0, 0), 1);
    const SOUND_BACKEND& t = SoundBackendTable;
    // One below the range, one in range but never given a buffer, the first past the end, and one
    // far beyond it.
    for (int voice : {-1, 3, BACKEND_VOICE_SLOTS, 1 << 20}) {
        // An arbitrary mark: finding it unchanged shows that the call wrote no status at all.
        uint32_t status = 0x55;
        t.SndGetVoiceStatus(voice, &status);
        EXPECT_EQ(status, 0x55u);
        EXPECT_EQ(t.SndPlayVoice(voice, 1), 0);
        // No sample list was loaded, so binding gives 0 for voice 3 as well, although its number
        // is in range.
        EXPECT_EQ(t.BindSampleToVoice(0, voice), 0);
        // These calls return nothing to compare; the check is that they come back without touching
        // a missing buffer.
        t.SndSetVoiceVolume(voice, 0);
        t.SndSetVoiceFreq(voice, 22050);
        t.SndSetVoicePos(voice, 1, 2, 3);
        t.SndSetVoiceVel(voice, 1, 2, 3);
        t.SndSetVoice3DMode(voice, 2);
        t.SndRestartVoice(voice);
        t.SndReleaseVoice(voice);
    }
    t.SndFreeSample(-1);
    t.SndFreeSample(BACKEND_SAMPLE_SLOTS);
    t.SndSetReverb(-1);
    // The level is held to the range 0 to 65535: 70000 becomes 65535 and -5 becomes 0, with no
    // wrapping round.
    t.SndSetMasterVolume(70000);
    EXPECT_EQ(SoundBackend.waveOutLevel, 65535);
    t.SndSetMasterVolume(-5);
    EXPECT_EQ(SoundBackend.waveOutLevel, 0);
}

}  // namespace
