// The sound layer's bookkeeping seen from the device's side: a back-end that writes down every
// call replaces the real one once the layer is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "eax/directsound.h"
#include "frontend/config.h"
#include "platform/maths.h"
#include "platform/sound.h"
#include "support/testdir.h"

namespace {

// Checks which device calls the sound layer makes, and in what order, without listening to
// anything. SetUp opens the layer on its real device, then swaps in a table whose entries write a
// line into Calls; TearDown swaps the real one back before shutting down. Tests request sounds,
// run Tick and compare the lines. In the other direction, FakeStatus and FakePlayResult decide
// what the layer learns about its buffers. All three are globals because the table's entries are
// lambdas without captures, and SetUp resets them for each test.
std::vector<std::string> Calls;
uint32_t FakeStatus[VOICE_COUNT];
int FakePlayResult = 1;

// Adding zero turns -0 into 0, so the notes read the same whichever sign a zero had.
template <typename T>
T Clean(T value) {
    return value + T(0);
}

// The arguments must fit the format by hand: floats reach snprintf as doubles, which suits %g. A
// line over 159 characters is cut short.
template <typename... Args>
void Note(const char* format, Args... args) {
    char line[160];
    std::snprintf(line, sizeof line, format, Clean(args)...);
    Calls.push_back(line);
}

// Tests compare whole lists of notes, so entries that stay quiet, such as the master volume and
// reverb, do so to keep their calls out of those lists. Adding a Note to one of them can change
// the expected lists.
const SOUND_BACKEND RecordingBackend = {
    .SndShutdown = [] { Note("shutdown"); },
    .unused = nullptr,
    .SndEndFrame = [] { Note("end frame"); },
    .SndCommit = [] { Note("commit"); },
    .SndSetMasterVolume = [](int) {},
    .SndSetPrimaryFormat = [](int, int) {},
    .SndSetSpeakers = [](int) {},
    .SndSetListenerParams = [](float, float, float, float, float) {},
    .SndSetReverb = [](int) {},
    // Any file loads at 22050 Hz but "BAD.WAV".
    .LoadBackendSample = [](int, const char* path) { return std::string(path) == "BAD.WAV" ? -1 : 22050; },
    .BindSampleToVoice = [](int sample, int voice) {
        Note("bind %d %d", sample, voice);
        return 1;
    },
    .SndFreeSample = [](int) {},
    .SndSetListenerPos = [](float x, float y, float z) { Note("listener at %g %g %g", x, y, z); },
    .SndSetListenerOrient =
        [](float fx, float fy, float fz, float tx, float ty, float tz) {
            Note("facing %.3f %.3f %.3f top %.3f %.3f %.3f", fx, fy, fz, tx, ty, tz);
        },
    .SndSetListenerVel = [](float x, float y, float z) { Note("listener moving %g %g %g", x, y, z); },
    .SndPlayVoice = [](int voice, int flags) {
        Note("play %d %d", voice, flags);
        // The layer polls this status later, so a start that succeeds must leave the voice marked
        // as playing or it would be freed as finished.
        FakeStatus[voice] = FakePlayResult ? DSBSTATUS_PLAYING : 0;
        return FakePlayResult;
    },
    .SndReleaseVoice = [](int voice) { Note("release %d", voice); },
    .SndRestartVoice = [](int voice) { Note("restart %d", voice); },
    .SndSetVoiceVolume = [](int voice, int volume) { Note("volume %d %d", voice, volume); },
    .SndSetVoiceFreq = [](int voice, int hz) { Note("frequency %d %d", voice, hz); },
    .SndSetVoicePos = [](int voice, float x, float y, float z) { Note("position %d %g %g %g", voice, x, y, z); },
    .SndSetVoiceVel = [](int voice, float x, float y, float z) { Note("velocity %d %g %g %g", voice, x, y, z); },
    .SndSetVoice3DMode = [](int voice, int mode) { Note("mode %d %d", voice, mode); },
    .SndGetVoiceStatus = [](int voice, uint32_t* status) { *status = FakeStatus[voice]; },
};

// Sample 0 at priority 8, 1 at priority 9, 2 at priority 7, 3 looping two-dimensional at -600.
const char* const TestList = "S0.WAV\nS1.WAV /PRI=9\nS2.WAV /PRI=7\nS3.WAV /LOOP /2D /VOL=-600\n";

class VoicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VARNIX_AUDIO_OUT", "mix.wav", 1);
        SoundEffectsEnabled = 1;
        DopplerEnabled = 0;
        EffectsVolume = 1.0f;
        CameraPosition = VECTOR{};
        CameraMatrixTransposed = MATRIX{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        SoundDeviceCount = 0;
        EnumerateSoundDevices();
        ASSERT_EQ(InitSound(0, 0, 0), 1);
        real = SoundBackendTable;
        // Swapped before the list is loaded, so the samples come from the fake loader and no wave
        // files are needed.
        SoundBackendTable = RecordingBackend;
        WriteBytes("test.dss", TestList);
        LoadSampleList("test.dss", 0);
        ASSERT_EQ(SoundLayer.sampleCount, 4);
        for (uint32_t& status : FakeStatus) status = 0;
        FakePlayResult = 1;
        // Loading and opening may leave notes behind; a test must start with none.
        Calls.clear();
    }

    void TearDown() override {
        // Put back first, so that the device InitSound opened is the one that is shut down.
        SoundBackendTable = real;
        ShutdownSound();
        ReleaseAllVoices();
        unsetenv("VARNIX_AUDIO_OUT");
    }

    // One tick, and the calls it made.
    std::vector<std::string> Tick() {
        // Drops what was noted between ticks, such as the bind and mode calls of PlaySampleAt, so
        // the result holds the calls of UpdateSound alone.
        Calls.clear();
        UpdateSound();
        return Calls;
    }

    TestDirectory directory;
    SOUND_BACKEND real{};
};

// A lower priority number is more important, and a voice of -1 asks for an automatic choice. With
// 19 and 18 reserved, 17 is the highest free voice. Once all are busy at priority 8, a newcomer
// needs a number no greater than that of the voice it replaces: 8 and 7 get in, 9 does not.
TEST_F(VoicesTest, AutomaticChoiceTakesTheHighestFreeVoiceThenTheLowestLessImportantOne) {
    ReserveVoice(19);
    ReserveVoice(18);
    EXPECT_EQ(PlaySample(0, -1, -1), 17);  // reserved voices stay out even while free
    for (int voice = 0; voice < VOICE_COUNT; voice++) PlaySample(0, voice, -1);  // reserved or not
    ReserveVoice(0);
    EXPECT_EQ(PlaySample(0, -1, -1), 1);   // as important: the lowest-numbered unreserved voice
    EXPECT_EQ(PlaySample(2, -1, -1), 1);   // more important
    EXPECT_EQ(PlaySample(1, -1, -1), -1);  // less important than every voice
    EXPECT_EQ(Voices[1].sample, 2);
}

TEST_F(VoicesTest, SampleIdsAndVoiceNumbersOutsideTheTablesPlayNothing) {
    // Sample ids carry the bank above the low twelve bits: 0x8002 is index 2 of bank 8, and with a
    // base of 1 that is sample 3. 0x8003 gives 1 + 3 = 4, one past the last sample loaded.
    SampleBankBase[8] = 1;
    const struct {
        int32_t sample;
        int32_t voice;
        int result;
        int boundSample;
    } cases[] = {
        {0x8002, 6, 6, 3}, {0x8102, 6, 6, 3},  // a bank keeps only the low byte of the index
        {0x8003, 6, -1, -1},                     // past the samples loaded
        {0x10002, 6, -1, -1},                    // bank 16 is past the bank table
        {4, 6, -1, -1}, {-1, 6, -1, -1}, {0, 20, -1, -1}, {0, -2, -1, -1}, {0, 100000, -1, -1},
    };
    for (const auto& c : cases) {
        // Stopped before the notes are cleared, since a release noted here would spoil the check
        // that a refused request makes no device call.
        StopAllVoices();
        Calls.clear();
        EXPECT_EQ(PlaySampleAt(c.sample, c.voice, 0, 0, 0), c.result) << c.sample << " on " << c.voice;
        if (c.result >= 0) {
            EXPECT_EQ(Voices[c.result].sample, c.boundSample);
        } else {
            EXPECT_TRUE(Calls.empty()) << c.sample << " on " << c.voice;
        }
    }
    // These calls must simply return without touching the voice table; 1 << 30 is far enough out
    // to expose a missing upper bound.
    for (int32_t voice : {-1, 20, 1 << 30}) {
        SetVoiceVolume(voice, 0);
        SetVoiceFrequency(voice, 100);
        SetVoicePosition(voice, 1, 2, 3);
        StopVoice(voice);
        ReserveVoice(voice);
        EXPECT_EQ(IsVoiceActive(voice), 0);
    }
}

// Requests between ticks only overwrite the voice's pending state, and the tick sends the final
// values before starting the buffer. The volume -5000 arrives as -602, its entry in the volume
// table. The velocity is the last step alone, 12 - 11 = 1, not the 2 units moved since the start
// at 10.
TEST_F(VoicesTest, OnlyTheLastSettingsOfATickReachTheDeviceInOrderBeforeOneCommit) {
    DopplerEnabled = 1;
    ASSERT_EQ(PlaySampleAt(0, 4, 10, 20, 30), 4);
    SetVoiceFrequency(4, 11025);
    SetVoiceFrequency(4, 30000);
    SetVoiceVolume(4, -100);
    SetVoiceVolume(4, -5000);
    SetVoicePosition(4, 11, 20, 30);
    SetVoicePosition(4, 12, 20, 30);
    std::vector<std::string> expected = {
        "facing 0.000 0.000 1.000 top 0.000 1.000 0.000", "listener at 0 0 0", "listener moving 0 0 0",
        "frequency 4 30000", "volume 4 -602", "position 4 12 20 30", "velocity 4 1 0 0", "play 4 0", "commit",
        "end frame"};
    EXPECT_EQ(Tick(), expected);
    // With nothing changed on the voice, only the listener is sent again.
    expected = {"facing 0.000 0.000 1.000 top 0.000 1.000 0.000", "listener at 0 0 0", "listener moving 0 0 0",
                "commit", "end frame"};
    EXPECT_EQ(Tick(), expected);
}

// Settings made on a free voice must not wait for the next sample played there. Had they been
// kept, the tick would send 9000 Hz, or the attached object's place 1 -2 3, instead of the
// sample's own rate and the position it was played at.
TEST_F(VoicesTest, SettingUpAFreeVoiceHasNoEffectThenOrLater) {
    SetVoiceFrequency(7, 9000);
    SetVoiceVolume(7, -300);
    SetVoicePosition(7, 1, 2, 3);
    static const int32_t object[3] = {1, 2, 3};
    AttachVoice(7, object);
    EXPECT_EQ(Voices[7].flags, 0);
    PlaySampleAt(0, 7, 5, 6, 7);
    std::vector<std::string> calls = Tick();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "frequency 7 22050"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "volume 7 0"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "position 7 5 6 7"), calls.end());
}

TEST_F(VoicesTest, AVoiceIsFreedWhenItsBufferStopsOrWillNotStart) {
    PlaySample(0, 2, -1);
    PlaySample(3, 3, -1);
    Tick();
    EXPECT_EQ(IsVoiceActive(2), 1);
    FakeStatus[2] = 0;  // the one-shot reached its end
    std::vector<std::string> calls = Tick();
    EXPECT_EQ(IsVoiceActive(2), 0);
    EXPECT_EQ(IsVoiceActive(3), 1);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "release 2"), calls.end());
    // The device is asked to start only during the tick, so the voice counts as active right after
    // PlaySample and is given up in the tick where the start fails.
    FakePlayResult = 0;
    PlaySample(0, 5, -1);
    EXPECT_EQ(IsVoiceActive(5), 1);
    Tick();
    EXPECT_EQ(IsVoiceActive(5), 0);
    EXPECT_EQ(Voices[5].sample, NO_SAMPLE);
}

TEST_F(VoicesTest, PlayingTheSameSampleAgainRestartsTheVoiceBuffer) {
    PlaySampleAt(3, 9, 0, 0, 0);
    Tick();
    Calls.clear();
    PlaySampleAt(3, 9, 0, 0, 0);
    // The buffer already bound is reused, so there is no release or bind. Sample 3 is
    // two-dimensional and gets mode 2; sample 0 is not and gets mode 0.
    std::vector<std::string> expected = {"restart 9", "mode 9 2"};
    EXPECT_EQ(Calls, expected);
    Calls.clear();
    PlaySampleAt(0, 9, 0, 0, 0);
    expected = {"release 9", "bind 0 9", "mode 9 0"};
    EXPECT_EQ(Calls, expected);
    EXPECT_EQ(Voices[9].playFlags, 0);
}

// The table index is (volume + 10000) times the master, held within 0 to 10000. For example, 0 at
// master 0.5 and -5000 at master 1 both give 5000, which is -602. A volume of 500 is held at the
// top, while -20000 and a NaN master end at the bottom.
TEST_F(VoicesTest, RequestedVolumesBecomeOutputVolumesThroughTheMasterVolume) {
    const struct {
        float master;
        int32_t volume;
        int16_t output;
    } cases[] = {
        {1.0f, 0, 0},         {0.5f, 0, -602},       {1.0f, -5000, -602},     {1.0f, 500, 0},
        {1.0f, -20000, -10000}, {NAN, 0, -10000},     {2.0f, 0, 0},            {0.0f, 0, -10000},
        {1.0f, SAMPLE_VOLUME_OWN, int16_t(VolumeTable[9400])},  // sample 3's own -600
    };
    PlaySample(3, 0, -1);
    for (const auto& c : cases) {
        // The volume is set at full master and the master changed afterwards, so the output must
        // be worked out again by SetMasterVolume itself.
        SetMasterVolume(1.0f);
        SetVoiceVolume(0, c.volume);
        SetMasterVolume(c.master);
        EXPECT_EQ(Voices[0].outputVolume, c.output) << c.master << " " << c.volume;
    }
    EXPECT_EQ(VolumeTable[0], -10000);
    EXPECT_EQ(VolumeTable[10000], 0);
    // The entries follow 2000 * log10(index / 10000), so index 1 gives -8000; index 0 has no
    // logarithm and is fixed at -10000.
    EXPECT_EQ(VolumeTable[1], -8000);
}

TEST_F(VoicesTest, AFadeTakesTenTicksThenFreezesTheLayerUntilRestored) {
    EffectsVolume = 0.8f;
    SetMasterVolume(0.8f);
    PlaySample(3, 0, -1);
    Tick();
    FadeOutSound();
    for (int tick = 1; tick <= FADE_STEPS; tick++) {
        Tick();
        // Falls in equal steps: 0.72 after the first tick, 0.64 after the second, down to zero
        // after the tenth.
        EXPECT_NEAR(MasterVolume, 0.8f * float(FADE_STEPS - tick) / FADE_STEPS, 1e-5f) << tick;
    }
    EXPECT_EQ(MasterVolume, 0.0f);
    // Requested while the layer is frozen: the tick does nothing but end the frame, and the start
    // is sent on the first tick after RestoreSound.
    PlaySample(0, 5, -1);
    std::vector<std::string> expected = {"end frame"};
    EXPECT_EQ(Tick(), expected);
    RestoreSound();
    EXPECT_EQ(MasterVolume, 0.8f);
    std::vector<std::string> calls = Tick();
    // Voice 0 has its sample's own -600, so the index is 9400 * 0.8 = 7520.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "volume 0 " + std::to_string(VolumeTable[int(9400 * 0.8f)])),
              calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "play 5 0"), calls.end());
}

// World y grows downward; the listener is in sound space, like the voices.
TEST_F(VoicesTest, TheListenerIsTheCameraTurnedIntoSoundSpace) {
    DopplerEnabled = 1;
    const float s = std::sqrt(0.5f);
    // Looking down at 45 degrees: forward (0, s, s) in world space, the camera's down (0, s, -s).
    CameraMatrixTransposed = MATRIX{{{1, 0, 0}, {0, s, s}, {0, -s, s}}};
    CameraPosition = VECTOR{100, -200, 300, 0};
    // Gives the next tick a previous position to measure from: y going from -200 to -250 is a
    // climb, heard as +50.
    Tick();
    CameraPosition = VECTOR{110, -250, 300, 0};
    std::vector<std::string> expected = {"facing 0.000 -0.707 0.707 top 0.000 0.707 0.707", "listener at 110 250 300",
                                         "listener moving 10 50 0", "commit", "end frame"};
    EXPECT_EQ(Tick(), expected);
}

TEST_F(VoicesTest, AnAttachedVoiceFollowsItsObjectAtItsOwnHeight) {
    DopplerEnabled = 1;
    int32_t car[3] = {1000, -300, 2000};
    PlaySampleAt(0, 2, 0, 0, 0);
    // The layer keeps the pointer and reads it on every tick, as the changes to car below show, so
    // the object must outlive the attachment.
    AttachVoice(2, car);
    Tick();
    car[0] = 1040;
    car[1] = -310;
    std::vector<std::string> calls = Tick();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "position 2 1040 310 2000"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "velocity 2 40 10 0"), calls.end());
    // Placing the voice by hand ends the attachment, so the later change to the car is not
    // followed.
    SetVoicePosition(2, 5, 5, 5);
    car[0] = 0;
    calls = Tick();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "position 2 5 5 5"), calls.end());
}

// A velocity left in the device would go on bending the pitch, so switching off sends zeros at
// once with a commit of its own instead of waiting for a tick. Voice 3 has not started and is
// passed over. Switching on sends nothing.
TEST_F(VoicesTest, TurningDopplerOffStillsTheListenerAndThePlayingVoices) {
    PlaySample(0, 1, -1);
    PlaySample(0, 2, -1);
    Tick();
    PlaySample(0, 3, -1);  // not playing yet
    Calls.clear();
    SetDoppler(1);
    EXPECT_TRUE(Calls.empty());
    SetDoppler(0);
    std::vector<std::string> expected = {"listener moving 0 0 0", "velocity 1 0 0 0", "velocity 2 0 0 0", "commit"};
    EXPECT_EQ(Calls, expected);
}

// Voice 1 is still waiting for its first tick when effects go off. Its volume request is ignored,
// and the tick sends neither its start nor the listener, only the end of the frame.
TEST_F(VoicesTest, WithSoundEffectsOffNothingPlaysAndTheVoicesAreSilenced) {
    PlaySample(0, 1, -1);
    SoundEffectsEnabled = 0;
    EXPECT_EQ(PlaySample(0, 2, -1), -1);
    SetVoiceVolume(1, -100);
    EXPECT_EQ(Voices[1].volume, 0);
    SilenceVoices();
    EXPECT_EQ(Voices[1].outputVolume, VOLUME_SILENT);
    std::vector<std::string> expected = {"end frame"};
    EXPECT_EQ(Tick(), expected);
}

}  // namespace
