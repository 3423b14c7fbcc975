// The police speech on the speech voice, with the sound layer open on the data kit's cop bank
// ("cops.dss", 0x8000..0x800b): the wanted bands, the offence calls, the radio's heading report
// and the lost contact, all only while ALLOWCOPSPEECH is 1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "cop_fixture.h"
#include "datakit/sounds.h"
#include "eax/directsound.h"
#include "frontend/config.h"
#include "platform/gamesounds.h"
#include "platform/sound.h"
#include "platform/speech.h"
#include "support/testdir.h"

namespace {

using namespace copfix;

// Drives the police code by hand and checks which cop line, if one, reaches the speech voice.
// SetUp depends on its order: the sound files are written, the device is opened, then the banks
// are loaded, with the cop bank at 0x8000 so that line n has the id 0x8000 + n. The tests change
// felony, offence or sighting state through globals and read the answer back with Spoken. A line
// left playing would be read again as the next answer, so the steps that may speak stop the voice
// before the next one.
class CopSpeechTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VARNIX_AUDIO_OUT", "mix.wav", 1);
        SoundEffectsEnabled = 1;
        EffectsVolume = 1.0f;
        ResetPolice();
        ASSERT_EQ(WriteSoundFiles("."), 1);
        SoundDeviceCount = 0;
        EnumerateSoundDevices();
        ASSERT_EQ(InitSound(0, 2, 0), 1);
        LoadSampleList("master.dss", 0);
        LoadSampleList("cops.dss", 0x8000);
        ClearSpeechQueue();
    }
    void TearDown() override {
        ShutdownSound();
        ReleaseAllVoices();
        unsetenv("VARNIX_AUDIO_OUT");
        UnbindFakeTraffic();
        // One test clears this flag, so it goes back to 1 here; otherwise the tests run after it
        // would hear nothing.
        AllowCopSpeech = 1;
    }
    // The cop line on the speech voice (0x8000 + n), -1 when it is free.
    static int32_t Spoken() {
        if (!IsVoiceActive(VOICE_SPEECH)) return -1;
        // The voice holds a resolved sample, not an id, so the twelve ids are resolved one by one
        // until one matches. A sample from elsewhere gives -2, which fails a test that expects
        // silence as well.
        for (int32_t id = 0x8000; id <= 0x800b; id++)
            if (ResolveSampleId(id) == Voices[VOICE_SPEECH].sample) return id;
        return -2;
    }
    static int32_t SpokenThenSilence() {
        const int32_t line = Spoken();
        StopVoice(VOICE_SPEECH);
        return line;
    }
    TestDirectory directory;
};

TEST_F(CopSpeechTest, TheCopLinesAreLoaded) {
    for (int32_t id = 0x8000; id <= 0x800b; id++) EXPECT_GE(ResolveSampleId(id), 0) << std::hex << id;
}

TEST_F(CopSpeechTest, AddedFelonyAnnouncesEachNewBandOnce) {
    struct STEP {
        int32_t amount;
        int32_t spoken;
    } steps[] = {
        {600, -1},       // 600: not wanted, nothing
        {100, 0x8000},   // 700
        {100, -1},       // 800: the same band again
        {800, 0x8001},   // 1600
        {800, 0x8002},   // 2400
        {840, -1},       // 3240: still band three
        {1, 0x8003},     // 3241
        {5000, -1},      // the top: band four again
    };
    for (const STEP& step : steps) {
        AddFelony(step.amount);
        EXPECT_EQ(SpokenThenSilence(), step.spoken) << FelonyRating;
    }
    // The amounts add up to 8241, but the rating must stand exactly at FELONY_MAX.
    EXPECT_EQ(FelonyRating, FELONY_MAX);
}

TEST_F(CopSpeechTest, OffencesCallTheirLines) {
    struct CASE {
        int offence;
        int32_t spoken;
    } cases[] = {{OFFENCE_HIT_VEHICLE, 0x8009}, {OFFENCE_RED_LIGHT, 0x800b}, {OFFENCE_SPEEDING, -1}, {OFFENCE_HIT_POLICE, -1}};
    for (const CASE& c : cases) {
        ResetFelony(&Offences);
        CopsSeePlayer = 1;
        SetCopView(&CopView);
        ReportOffence(&Offences, c.offence, 4096);
        EXPECT_EQ(SpokenThenSilence(), c.spoken) << OffenceNames[c.offence];
    }
}

TEST_F(CopSpeechTest, ThePoliceRadioReportsTheHeadingOnce) {
    FelonyRating = 1000;
    CopsSeePlayer = 1;
    CurrentCity = 2;  // no turn of the compass words
    Cars[PLAYER_CAR].heading = 1024;
    Cars[PLAYER_CAR].speed = 50;
    Cars[PLAYER_CAR].forwardSpeed = 50 * 4096;
    // 241 quiet ticks are just enough for a report; the table below expects silence at 240.
    TicksSinceSpeech = 241;
    UpdateFelony(&Offences);
    EXPECT_EQ(Spoken(), 0x8004);
    EXPECT_EQ(SpeechQueue[1], CopHeadingWords[1]);
    EXPECT_EQ(LastRadioHeading, 1);
    StopVoice(VOICE_SPEECH);
    ClearSpeechQueue();
    TicksSinceSpeech = 241;
    UpdateFelony(&Offences);
    EXPECT_EQ(Spoken(), -1) << "the same heading is not reported again";

    // A heading has 1024 units to the quarter, so 2048 is quarter 2. City 2 keeps word 2, city 0
    // turns it by one to word 3, and city 1 by two, where 2 + 2 wraps to word 0. The last two
    // cases each fail one condition: the quiet time, then the speed.
    struct CASE {
        int32_t city, heading, ticksQuiet, speed;
        int32_t word;  // -1: no report
    } cases[] = {
        {2, 2048, 241, 50, CopHeadingWords[2]}, {0, 2048, 241, 50, CopHeadingWords[3]},
        {1, 2048, 241, 50, CopHeadingWords[0]}, {2, 0, 240, 50, -1}, {2, 0, 241, 20, -1},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << "city " << c.city << " heading " << c.heading);
        // No heading is -1, so the repeated 2048 counts as new in each case.
        LastRadioHeading = -1;
        CurrentCity = c.city;
        Cars[PLAYER_CAR].heading = c.heading;
        Cars[PLAYER_CAR].speed = c.speed;
        TicksSinceSpeech = c.ticksQuiet;
        UpdateFelony(&Offences);
        EXPECT_EQ(Spoken(), c.word < 0 ? -1 : 0x8004);
        if (c.word >= 0) {
            EXPECT_EQ(SpeechQueue[1], c.word);
        }
        StopVoice(VOICE_SPEECH);
        ClearSpeechQueue();
    }
}

TEST_F(CopSpeechTest, LostContactIsCalledOnlyWhileWanted) {
    for (int32_t rating : {700, 681}) {
        SCOPED_TRACE(rating);
        InitCops();
        ClearSpeechQueue();
        FelonyRating = rating;
        PursuitState = 2;
        // One tick short of the limit, so the single update below crosses it.
        LostSightTicks = LOST_SIGHT_LIMIT - 1;
        Cars[PLAYER_CAR].position[2] = 60000;  // no cop anywhere
        UpdateCopSighting();
        EXPECT_EQ(PursuitState, -1);
        EXPECT_EQ(SpokenThenSilence(), rating >= FELONY_WANTED ? 0x800a : -1);
    }
}

TEST_F(CopSpeechTest, NoPoliceSpeechWhileTheScriptForbidsIt) {
    AllowCopSpeech = 0;
    AddFelony(1000);
    EXPECT_EQ(Spoken(), -1);
    CopsSeePlayer = 1;
    SetCopView(&CopView);
    ReportOffence(&Offences, OFFENCE_HIT_VEHICLE, 4096);
    EXPECT_EQ(Spoken(), -1);
    PlayCopSpeechSequence(0x8004, 0x8005, -1, -1);
    EXPECT_EQ(Spoken(), -1);
    // The offence adds its 682 to the 1000 although no line is heard.
    EXPECT_EQ(FelonyRating, 1000 + 682) << "only the speech is held back";

    // With the flag back at 1 the same voice speaks, so the silence above came from the flag.
    AllowCopSpeech = 1;
    PlayCopSpeech(COP_SPEECH_LOST);
    EXPECT_EQ(Spoken(), COP_SPEECH_LOST);
}

}  // namespace
