// The CD-audio device over the CD directory: its table of contents, positions and plays, with
// the mix recorded so that time passes only as the test advances it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "datakit/cdtracks.h"
#include "host/dsound.h"
#include "host/mci.h"
#include "support/testdir.h"

namespace {

// The fixture is built anew for each test, so device starts at 0, meaning nothing is open. Open
// fills it in only on success, and TearDown reads it to know whether there is a device to close.
class MciCdTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("VARNIX_AUDIO_OUT", "mix.wav", 1);
        ASSERT_EQ(WriteCdTracks("."), 1);
    }
    void TearDown() override {
        if (device) mciSendCommandA(device, MCI_CLOSE, 0, 0);
        unsetenv("VARNIX_AUDIO_OUT");
    }
    // A successful open also switches the device to TMSF: track in the low byte, then minutes,
    // seconds and frames. The tests build and compare positions with MCI_MAKE_TMSF, which depends
    // on that format.
    MCIERROR Open(const char* type = "cdaudio") {
        MCI_OPEN_PARMSA open{};
        open.lpstrDeviceType = type;
        const MCIERROR result = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE, DWORD_PTR(&open));
        if (result == 0) {
            device = open.wDeviceID;
            MCI_SET_PARMS set{0, MCI_FORMAT_TMSF, 0};
            EXPECT_EQ(mciSendCommandA(device, MCI_SET, MCI_SET_TIME_FORMAT, DWORD_PTR(&set)), 0u);
        }
        return result;
    }
    // Track 0 asks about the whole device, since MCI_TRACK is set only for a nonzero track. A
    // refused query fails the test here, so a query meant to fail goes to mciSendCommandA
    // directly.
    DWORD Status(DWORD item, DWORD track = 0) {
        MCI_STATUS_PARMS status{0, 0, item, track};
        EXPECT_EQ(mciSendCommandA(device, MCI_STATUS, MCI_STATUS_ITEM | (track ? MCI_TRACK : 0), DWORD_PTR(&status)),
                  0u);
        return DWORD(status.dwReturn);
    }
    // Both positions are handed over on every call, and MCI_FROM and MCI_TO in the flags say which
    // of them count; a test passes 0 for the one it leaves out.
    MCIERROR Play(DWORD flags, DWORD from, DWORD to) {
        MCI_PLAY_PARMS play{0, from, to};
        return mciSendCommandA(device, MCI_PLAY, flags, DWORD_PTR(&play));
    }
    TestDirectory directory;
    MCIDEVICEID device = 0;
};

TEST_F(MciCdTest, TheTableOfContentsComesFromTheTrackFiles) {
    ASSERT_EQ(Open("CDAudio"), 0u) << "the type is matched without regard to case";
    EXPECT_EQ(Status(MCI_STATUS_NUMBER_OF_TRACKS), DWORD(CD_LAST_TRACK));
    EXPECT_EQ(Status(MCI_STATUS_LENGTH, 2), 3u << 8) << "three seconds, in minutes, seconds, frames";
    EXPECT_EQ(Status(MCI_STATUS_LENGTH, 1), 0u) << "the data track has no audio";
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_STOP);
    MCI_STATUS_PARMS status{0, 0, MCI_STATUS_LENGTH, DWORD(CD_LAST_TRACK + 1)};
    EXPECT_EQ(mciSendCommandA(device, MCI_STATUS, MCI_STATUS_ITEM | MCI_TRACK, DWORD_PTR(&status)), MCIERR_OUTOFRANGE);
}

TEST_F(MciCdTest, ADamagedTrackFileEndsTheDiscBeforeIt) {
    // The format chunk announces 0x40 bytes and none follow. Tracks 1 to 4 still count.
    WriteBytes("cdrom/track05.wav", "RIFF\x10\0\0\0WAVEfmt \x40\0\0\0");
    ASSERT_EQ(Open(), 0u);
    EXPECT_EQ(Status(MCI_STATUS_NUMBER_OF_TRACKS), 4u);
}

TEST_F(MciCdTest, OnlyTheCdTypeOpensAndOnlyWithTheCdDirectory) {
    // Asked while the directory still exists, so that the refusal is down to the type.
    EXPECT_EQ(Open("waveaudio"), MCIERR_CANNOT_LOAD_DRIVER);
    std::filesystem::remove_all("cdrom");
    EXPECT_EQ(Open(), MCIERR_HARDWARE);
    EXPECT_EQ(mciSendCommandA(1, MCI_STOP, 0, 0), MCIERR_INVALID_DEVICE_ID);
}

TEST_F(MciCdTest, APlayStopsItselfAtItsEndAndPositionsSayWhereItIs) {
    ASSERT_EQ(Open(), 0u);
    ASSERT_EQ(Play(MCI_FROM | MCI_TO, MCI_MAKE_TMSF(3, 0, 0, 0), MCI_MAKE_TMSF(3, 0, 2, 0)), 0u);
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_PLAY);
    AdvanceAudioClock(1000);
    EXPECT_EQ(Status(MCI_STATUS_POSITION), MCI_MAKE_TMSF(3, 0, 1, 0));
    // 2100 ms have now passed, 100 more than the two seconds asked for, yet the position rests at
    // the end.
    AdvanceAudioClock(1100);
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_STOP);
    EXPECT_EQ(Status(MCI_STATUS_POSITION), MCI_MAKE_TMSF(3, 0, 2, 0));
}

TEST_F(MciCdTest, AStoppedPlayGoesOnFromItsPositionAcrossTheNextTrack) {
    ASSERT_EQ(Open(), 0u);
    ASSERT_EQ(Play(MCI_FROM, MCI_MAKE_TMSF(2, 0, 2, 0), 0), 0u);
    AdvanceAudioClock(500);
    ASSERT_EQ(mciSendCommandA(device, MCI_STOP, 0, 0), 0u);
    // At 75 frames a second, 500 ms is 37.5 frames, cut down to 37.
    EXPECT_EQ(Status(MCI_STATUS_POSITION), MCI_MAKE_TMSF(2, 0, 2, 37));
    AdvanceAudioClock(500);
    // Time spent stopped moves nothing. Without MCI_FROM the play resumes 2.5 s into the
    // three-second track 2, so half a second finishes that track and the other half reaches frame
    // 37 of track 3.
    ASSERT_EQ(Play(MCI_TO, 0, MCI_MAKE_TMSF(4, 0, 0, 0)), 0u);
    AdvanceAudioClock(1000);
    EXPECT_EQ(Status(MCI_STATUS_POSITION), MCI_MAKE_TMSF(3, 0, 0, 37)) << "on into track 3";
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_PLAY);
}

TEST_F(MciCdTest, PositionsTheDiscHasNotAreRefused) {
    ASSERT_EQ(Open(), 0u);
    // A track after the last, one frame past the end of track 2, and track 0, as tracks count from
    // 1.
    const DWORD beyond[] = {MCI_MAKE_TMSF(CD_LAST_TRACK + 1, 0, 0, 0), MCI_MAKE_TMSF(2, 0, 3, 1),
                            MCI_MAKE_TMSF(0, 0, 0, 0)};
    for (DWORD to : beyond) {
        EXPECT_EQ(Play(MCI_FROM | MCI_TO, MCI_MAKE_TMSF(2, 0, 0, 0), to), MCIERR_OUTOFRANGE) << std::hex << to;
        EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_STOP);
    }
    EXPECT_EQ(Play(MCI_FROM | MCI_TO, MCI_MAKE_TMSF(3, 0, 0, 0), MCI_MAKE_TMSF(2, 0, 0, 0)), MCIERR_OUTOFRANGE);
    EXPECT_EQ(Play(MCI_FROM | MCI_TO, MCI_MAKE_TMSF(2, 0, 0, 0), MCI_MAKE_TMSF(2, 0, 3, 0)), 0u)
        << "the end of a track is a position on it";
}

TEST_F(MciCdTest, AuxiliaryDevicesAnswerForTheirCapsAndVolumes) {
    const HOST_AUX_DEVICE devices[] = {{"Mono in", AUXCAPS_AUXIN, AUXCAPS_VOLUME}, {"Mute", AUXCAPS_AUXIN, 0}};
    SetHostAuxDevices(devices, 2);
    EXPECT_EQ(auxGetNumDevs(), 2u);
    AUXCAPSA caps{};
    ASSERT_EQ(auxGetDevCapsA(0, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_STREQ(caps.szPname, "Mono in");
    EXPECT_EQ(auxGetDevCapsA(2, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(auxGetDevCapsA(0, &caps, 4), MMSYSERR_INVALPARAM);
    ASSERT_EQ(auxSetVolume(0, 0xffff1234u), MMSYSERR_NOERROR);
    DWORD volume = 0;
    auxGetVolume(0, &volume);
    EXPECT_EQ(volume, 0x12341234u) << "one channel: the low word sets both";
    EXPECT_EQ(auxSetVolume(1, 0), MMSYSERR_INVALPARAM);
    // The device list outlives the test, so the two entries are taken out again; one device
    // remains.
    SetHostAuxDevices(nullptr, -1);
    EXPECT_EQ(auxGetNumDevs(), 1u);
}

}  // namespace
