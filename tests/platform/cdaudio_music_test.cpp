// The game's CD music heard through the real CD stand-in and the recorded mix: the sample
// disc's tracks each hold their own pitch for their first second.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "datakit/cdtracks.h"
#include "frontend/config.h"
#include "host/dsound.h"
#include "host/mci.h"
#include "interface/pause.h"
#include "platform/cdaudio.h"
#include "platform/startup.h"
#include "support/recording.h"
#include "support/testdir.h"

namespace {

// The division drops any remainder, so the millisecond windows match the audio clock only at a
// rate that is a multiple of 1000.
constexpr int MS_FRAMES = RECORDING_RATE / 1000;

// Over the milliseconds [from, to) of the recording.
double Rms(const Recording& mix, int from, int to) {
    return MeasureRms(mix.left, size_t(from) * MS_FRAMES, size_t(to) * MS_FRAMES);
}
double Pitch(const Recording& mix, int from, int to) {
    return MeasureFrequency(mix.left, size_t(from) * MS_FRAMES, size_t(to) * MS_FRAMES);
}

// Counts the places where line is followed by a newline; text in front of it on the same log line
// does not prevent a match.
int CountLines(const std::string& text, const std::string& line) {
    int count = 0;
    for (size_t at = text.find(line + "\n"); at != std::string::npos; at = text.find(line + "\n", at + 1)) count++;
    return count;
}

class CdAudioTest : public testing::Test {
protected:
    // The output name is set before the CD opens. Each test calls InitCDAudio itself, because some
    // change the disc, the volume or the list of controls first.
    void SetUp() override {
        setenv("VARNIX_AUDIO_OUT", "mix.wav", 1);
        ASSERT_EQ(WriteCdTracks("."), 1);
        SetHostAuxDevices(nullptr, -1);
        // A level set while the CD is closed is applied by the next InitCDAudio, so a quiet level
        // from an earlier test would otherwise carry over.
        SetCDVolume(0xffff);
        CdMusicEnabled = 1;
        GameRunning = 1;  // the pause hands the music back only to a game that goes on
    }
    void TearDown() override {
        // Closing puts the saved volume back through the chosen control, so it comes before the
        // device list is reset. It also runs when Finish has already closed the CD.
        CloseCDAudio();
        SetHostAuxDevices(nullptr, -1);
        unsetenv("VARNIX_AUDIO_OUT");
        CdMusicEnabled = 0;
        GameRunning = 0;
    }
    static Recording Finish() {
        CloseCDAudio();
        return ReadRecording("mix.wav");
    }
    TestDirectory directory;
};

// The CD plays in 0-400 ms, is silent in 400-800 and plays again in 800-1200; the windows stay 50
// ms away from each change. The track has then played 800 ms in all, still inside its held first
// second, so both parts have the same pitch.
TEST_F(CdAudioTest, TheCitysTrackPlaysStopsForThePauseAndGoesOnWhereItWas) {
    ASSERT_EQ(InitCDAudio(), 1);
    EXPECT_EQ(CDTrackCount, CD_LAST_TRACK) << "track 1 is the data track";
    EXPECT_GE(CDPollTimer, 0);
    ASSERT_EQ(PlayCDTrack(5), 1);
    EXPECT_EQ(CDPlaying, 1);
    AdvanceAudioClock(400);
    PauseCDTrack();
    EXPECT_EQ(CDPlaying, 0);
    AdvanceAudioClock(400);
    ResumeCDTrack();
    EXPECT_EQ(CDPlaying, 1);
    AdvanceAudioClock(400);
    Recording mix = Finish();
    ASSERT_GE(mix.left.size(), size_t(1200 * MS_FRAMES));
    EXPECT_NEAR(Pitch(mix, 50, 350), GetCdTrackPitch(5), 5.0);
    EXPECT_LT(Rms(mix, 450, 750), 1.0) << "silent while paused";
    EXPECT_NEAR(Pitch(mix, 850, 1150), GetCdTrackPitch(5), 5.0) << "the same tune goes on";
    EXPECT_NEAR(Rms(mix, 850, 1150), Rms(mix, 50, 350), 0.05 * Rms(mix, 50, 350));
}

// RequestPause only records the wish; UpdatePauseState acts on it and stops or resumes the CD.
TEST_F(CdAudioTest, PausingTheGameStopsTheMusicAndUnpausingPlaysItOn) {
    ASSERT_EQ(InitCDAudio(), 1);
    ASSERT_EQ(PlayCDTrack(3), 1);
    AdvanceAudioClock(300);
    RequestPause(1);
    EXPECT_EQ(CDPlaying, 1) << "the pause takes effect at the end of the tick";
    UpdatePauseState();
    EXPECT_EQ(GamePaused, 1);
    EXPECT_EQ(CDPlaying, 0);
    // A second update without a new request must change nothing: if it lifted the pause, music
    // would sound in the 350-550 ms window.
    UpdatePauseState();
    AdvanceAudioClock(300);
    RequestPause(0);
    UpdatePauseState();
    EXPECT_EQ(GamePaused, 0);
    EXPECT_EQ(CDPlaying, 1);
    AdvanceAudioClock(300);
    Recording mix = Finish();
    ASSERT_GE(mix.left.size(), size_t(900 * MS_FRAMES));
    EXPECT_LT(Rms(mix, 350, 550), 1.0) << "silent while paused";
    EXPECT_NEAR(Pitch(mix, 650, 850), GetCdTrackPitch(3), 5.0);
}

TEST_F(CdAudioTest, WithTheMusicOffThePauseLeavesTheCdAlone) {
    ASSERT_EQ(InitCDAudio(), 1);
    ASSERT_EQ(PlayCDTrack(3), 1);
    CdMusicEnabled = 0;
    RequestPause(1);
    UpdatePauseState();
    EXPECT_EQ(CDPlaying, 1);
    // Nothing in the fixture resets GamePaused, so the pause is lifted here before the next test.
    RequestPause(0);
    UpdatePauseState();
}

TEST_F(CdAudioTest, TheLastTrackPlaysToItsEndAndThePollThenSeesTheDiscStopped) {
    ASSERT_EQ(InitCDAudio(), 1);
    ASSERT_EQ(PlayCDTrack(CD_LAST_TRACK), 1);
    // The sample track lasts about 3000 ms: 2900 is just before its end and 3200 just after.
    // PollCDAudio is what brings CDPlaying up to date.
    AdvanceAudioClock(2900);
    PollCDAudio();
    EXPECT_EQ(CDPlaying, 1) << "still playing near its end";
    AdvanceAudioClock(300);
    PollCDAudio();
    EXPECT_EQ(CDPlaying, 0);
    Recording mix = Finish();
    EXPECT_NEAR(Pitch(mix, 100, 900), GetCdTrackPitch(CD_LAST_TRACK), 5.0);
    EXPECT_GT(Rms(mix, 2800, 2950), 1000.0) << "the arpeggio is heard to the end";
    EXPECT_LT(Rms(mix, 3010, 3200), 1.0);
}

TEST_F(CdAudioTest, ResumingAfterTheLastTrackEndedStartsNothingNew) {
    ASSERT_EQ(InitCDAudio(), 1);
    ASSERT_EQ(PlayCDTrack(CD_LAST_TRACK), 1);
    AdvanceAudioClock(3100);
    PollCDAudio();
    ResumeCDTrack();
    AdvanceAudioClock(500);
    Recording mix = Finish();
    EXPECT_LT(Rms(mix, 3100, 3600), 1.0);
}

TEST_F(CdAudioTest, TracksTheDiscHasNotAreRefusedOnceAndTheMusicOptionStays) {
    ASSERT_EQ(InitCDAudio(), 1);
    // Each number is asked for twice in a row: six calls return 0, but the log gets three lines.
    for (int32_t track : {1, CD_LAST_TRACK + 1, -3}) {
        EXPECT_EQ(PlayCDTrack(track), 0) << track;
        EXPECT_EQ(PlayCDTrack(track), 0) << track;
        EXPECT_EQ(CDPlaying, 0);
    }
    EXPECT_EQ(CdMusicEnabled, 1u) << "the player's option is not switched off for good";
    EXPECT_EQ(CountLines(ReadBytes("debug.log"), "PlayCDTrack: Invalid track number"), 3)
        << "once for each track asked for again and again";
    EXPECT_EQ(PlayCDTrack(CD_FIRST_TRACK), 1);
}

TEST_F(CdAudioTest, WithoutTheCdDirectoryTheLogSaysSoAndEveryCallDoesNothing) {
    std::filesystem::remove_all("cdrom");
    EXPECT_EQ(InitCDAudio(), 0);
    EXPECT_NE(ReadBytes("debug.log").find("InitCDAudio: Open CD device failed\n"), std::string::npos);
    EXPECT_EQ(PlayCDTrack(4), 0);
    EXPECT_EQ(CDPlaying, 0);
    ResumeCDTrack();
    EXPECT_EQ(CDPlaying, 0);
    PollCDAudio();
    StopCDTrack();
    CloseCDAudio();
    EXPECT_EQ(CDAudioOpen, 0);
}

TEST_F(CdAudioTest, TheMusicVolumeIsTheCdControlsAndTheUsersComesBackAtTheEnd) {
    // The two halves differ, so the last check shows that both channels are restored: the low word
    // is the left channel, the high word the right.
    ASSERT_EQ(auxSetVolume(0, 0x12345678u), MMSYSERR_NOERROR);
    ASSERT_EQ(InitCDAudio(), 1);
    EXPECT_EQ(CDVolumeDevice, 0);
    EXPECT_EQ(CDSavedVolume, 0x12345678u);
    PlayCDTrack(4);
    SetCDVolume(0xffff);
    AdvanceAudioClock(300);
    SetCDVolume(0x8000);
    AdvanceAudioClock(300);
    const struct {
        int32_t level;
        DWORD volume;
    } cases[] = {{0x8000, 0x80008000u}, {70000, 0xffffffffu}, {-5, 0u}};
    // A level is clamped to 0-0xffff and copied into both halves, so 70000 gives 0xffffffff and -5
    // gives 0. The audio clock stands still here, so these levels do not disturb the two 300 ms
    // stretches compared below.
    for (const auto& c : cases) {
        SetCDVolume(c.level);
        DWORD volume = 0;
        auxGetVolume(0, &volume);
        EXPECT_EQ(volume, c.volume) << c.level;
    }
    Recording mix = Finish();
    EXPECT_NEAR(Rms(mix, 350, 600) / Rms(mix, 50, 300), 0.5, 0.02);
    DWORD volume = 0;
    auxGetVolume(0, &volume);
    EXPECT_EQ(volume, 0x12345678u);
    EXPECT_EQ(CDVolumeDevice, -1);
}

TEST_F(CdAudioTest, TheVolumeTheConfigurationSetBeforeTheDeviceOpenedIsApplied) {
    SetCDVolume(0x4000);
    ASSERT_EQ(InitCDAudio(), 1);
    DWORD volume = 0;
    auxGetVolume(0, &volume);
    EXPECT_EQ(volume, 0x40004000u);
}

TEST_F(CdAudioTest, WithoutACdControlTheFirstStereoControlIsTakenOrNone) {
    // No entry is a CD control, so the first with separate left and right volumes is taken: index
    // 0 has one volume for both and is passed over, and 1 wins over 2.
    const HOST_AUX_DEVICE lineIns[] = {{"Mono in", AUXCAPS_AUXIN, AUXCAPS_VOLUME},
                                       {"Line in", AUXCAPS_AUXIN, AUXCAPS_VOLUME | AUXCAPS_LRVOLUME},
                                       {"Line in 2", AUXCAPS_AUXIN, AUXCAPS_VOLUME | AUXCAPS_LRVOLUME}};
    SetHostAuxDevices(lineIns, 3);
    ASSERT_EQ(InitCDAudio(), 1);
    EXPECT_EQ(CDVolumeDevice, 1);
    CloseCDAudio();
    EXPECT_NE(ReadBytes("debug.log").find("InitCDAudio: No specific CD volume control found.\n"), std::string::npos);

    SetHostAuxDevices(lineIns, 1);
    ASSERT_EQ(InitCDAudio(), 1);
    EXPECT_EQ(CDVolumeDevice, -1);
    SetCDVolume(0x1000);
    DWORD volume = 0;
    auxGetVolume(0, &volume);
    EXPECT_EQ(volume, 0xffffffffu) << "no control: the volume is left alone";
}

// The frame loop restarts the city's track whenever CDPlaying has fallen.
TEST_F(CdAudioTest, ADiscStoppedFromOutsideIsNoticedByThePollAndPlaysAgainFromTheStart) {
    ASSERT_EQ(InitCDAudio(), 1);
    PlayCDTrack(4);
    AdvanceAudioClock(1500);
    // This goes straight to the device, past the module, so CDPlaying stays 1 until the poll asks.
    mciSendCommandA(CDDeviceId, MCI_STOP, 0, 0);
    EXPECT_EQ(CDPlaying, 1);
    PollCDAudio();
    EXPECT_EQ(CDPlaying, 0);
    PlayCDTrack(4);
    // The new play begins at 1500 ms of the recording. Had it gone on from where it was stopped,
    // the window 1550-1950 would fall after the track's held first second.
    AdvanceAudioClock(500);
    Recording mix = Finish();
    EXPECT_NEAR(Pitch(mix, 1550, 1950), GetCdTrackPitch(4), 5.0) << "the held note of the track's start";
}

}  // namespace
