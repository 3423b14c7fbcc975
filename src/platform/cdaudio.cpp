// CD audio through the MCI "cdaudio" device and the auxiliary volume controls. Everything runs
// on the main thread except PollCDAudio, which only ever clears CDPlaying.
#include "platform/cdaudio.h"

#include "host/mci.h"
#include "platform/general.h"
#include "platform/timers.h"

int32_t CDAudioOpen;
uint32_t CDDeviceId;
int32_t CDTrackCount;
uint32_t CDPlayEnd;
volatile int32_t CDPlaying;
int32_t CDVolumeDevice = -1;
uint32_t CDSavedVolume;
int32_t CDPollTimer = -1;

// The last track refused, so that a caller asking for it every frame logs it once.
static int32_t RefusedTrack = -1;
// The configuration sets the music volume before the device opens; it is applied on opening.
static int32_t RequestedLevel = -1;

static void CloseCDDevice() { mciSendCommandA(CDDeviceId, MCI_CLOSE, 0, 0); }

// The CD's own control first; failing that the first device with separate channel volumes.
static void ChooseVolumeDevice() {
    const UINT count = auxGetNumDevs();
    int32_t stereoDevice = -1;
    for (UINT device = 0; device < count; device++) {
        AUXCAPSA caps{};
        if (auxGetDevCapsA(device, &caps, sizeof caps) != MMSYSERR_NOERROR) continue;
        if (caps.wTechnology == AUXCAPS_CDAUDIO && (caps.dwSupport & AUXCAPS_VOLUME)) {
            CDVolumeDevice = int32_t(device);
            return;
        }
        if (stereoDevice < 0 && (caps.dwSupport & AUXCAPS_LRVOLUME)) stereoDevice = int32_t(device);
    }
    WriteDebugLog("InitCDAudio: No specific CD volume control found.");
    CDVolumeDevice = stereoDevice;
}

int InitCDAudio() {
    if (CDAudioOpen) return 1;
    CDVolumeDevice = -1;
    MCI_OPEN_PARMSA open{};
    open.lpstrDeviceType = "cdaudio";
    if (mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE, DWORD_PTR(&open)) != 0) {
        WriteDebugLog("InitCDAudio: Open CD device failed");
        return 0;
    }
    CDDeviceId = open.wDeviceID;
    MCI_SET_PARMS set{};
    set.dwTimeFormat = MCI_FORMAT_TMSF;
    if (mciSendCommandA(CDDeviceId, MCI_SET, MCI_SET_TIME_FORMAT, DWORD_PTR(&set)) != 0) {
        WriteDebugLog("InitCDAudio: Set time format failed");
        CloseCDDevice();
        return 0;
    }
    if (!GetCDTOC()) {
        CloseCDDevice();
        return 0;
    }
    CDAudioOpen = 1;
    CDPlaying = 0;
    RefusedTrack = -1;
    ChooseVolumeDevice();
    if (CDVolumeDevice >= 0) {
        DWORD volume = 0;
        if (auxGetVolume(UINT(CDVolumeDevice), &volume) == MMSYSERR_NOERROR) CDSavedVolume = volume;
        if (RequestedLevel >= 0) SetCDVolume(RequestedLevel);
    }
    CDPollTimer = StartTimer(CD_POLL_MS, TIME_PERIODIC, PollCDAudio);
    return 1;
}

int GetCDTOC() {
    MCI_STATUS_PARMS status{};
    status.dwItem = MCI_STATUS_NUMBER_OF_TRACKS;
    if (mciSendCommandA(CDDeviceId, MCI_STATUS, MCI_STATUS_ITEM, DWORD_PTR(&status)) != 0) {
        WriteDebugLog("GetCDTOC: Query # CD tracks failed");
        return 0;
    }
    CDTrackCount = int32_t(status.dwReturn);
    return 1;
}

// The start of the next track; the last track has none, so it ends where the disc does: at its
// own length. 0 when that length cannot be had (then the play runs to the disc's end anyway).
static uint32_t FindTrackEnd(int32_t track) {
    if (track < CDTrackCount) return MCI_MAKE_TMSF(DWORD(track + 1) & 0xff, 0, 0, 0);
    MCI_STATUS_PARMS status{};
    status.dwItem = MCI_STATUS_LENGTH;
    status.dwTrack = DWORD(track);
    if (mciSendCommandA(CDDeviceId, MCI_STATUS, MCI_STATUS_ITEM | MCI_TRACK, DWORD_PTR(&status)) != 0) return 0;
    const DWORD length = DWORD(status.dwReturn);
    return MCI_MAKE_TMSF(DWORD(track), MCI_MSF_MINUTE(length), MCI_MSF_SECOND(length), MCI_MSF_FRAME(length));
}

// A track the disc has not is refused without touching the music option the player chose: the
// disc in the drive may be another one next time.
int PlayCDTrack(int32_t track) {
    if (!CDAudioOpen) return 0;
    if (track < FIRST_AUDIO_TRACK || track > CDTrackCount) {
        if (track != RefusedTrack) WriteDebugLog("PlayCDTrack: Invalid track number");
        RefusedTrack = track;
        return 0;
    }
    RefusedTrack = -1;
    MCI_PLAY_PARMS play{};
    play.dwFrom = MCI_MAKE_TMSF(DWORD(track) & 0xff, 0, 0, 0);
    play.dwTo = FindTrackEnd(track);
    mciSendCommandA(CDDeviceId, MCI_PLAY, play.dwTo ? MCI_FROM | MCI_TO : MCI_FROM, DWORD_PTR(&play));
    CDPlayEnd = play.dwTo;
    CDPlaying = 1;
    return 1;
}

void StopCDTrack() {
    if (!CDAudioOpen) return;
    mciSendCommandA(CDDeviceId, MCI_STOP, 0, 0);
    CDPlaying = 0;
}

void PauseCDTrack() { StopCDTrack(); }

void ResumeCDTrack() {
    if (!CDAudioOpen || CDPlaying) return;
    MCI_PLAY_PARMS play{};
    play.dwTo = CDPlayEnd;
    if (mciSendCommandA(CDDeviceId, MCI_PLAY, CDPlayEnd ? MCI_TO : 0, DWORD_PTR(&play)) == 0) CDPlaying = 1;
}

void SetCDVolume(int32_t level) {
    const DWORD clamped = DWORD(level < 0 ? 0 : level > 0xffff ? 0xffff : level);
    RequestedLevel = int32_t(clamped);
    if (CDVolumeDevice < 0) return;
    auxSetVolume(UINT(CDVolumeDevice), clamped | (clamped << 16));
}

void PollCDAudio() {
    if (!CDAudioOpen || CDPlaying != 1) return;
    MCI_STATUS_PARMS status{};
    status.dwItem = MCI_STATUS_MODE;
    if (mciSendCommandA(CDDeviceId, MCI_STATUS, MCI_STATUS_ITEM, DWORD_PTR(&status)) != 0) return;
    if (status.dwReturn != MCI_MODE_PLAY) CDPlaying = 0;
}

void CloseCDAudio() {
    if (!CDAudioOpen) return;
    if (CDPollTimer >= 0) StopTimer(CDPollTimer);
    CDPollTimer = -1;
    if (CDPlaying) StopCDTrack();
    CloseCDDevice();
    CDAudioOpen = 0;
    if (CDVolumeDevice >= 0) auxSetVolume(UINT(CDVolumeDevice), CDSavedVolume);
    CDVolumeDevice = -1;
}
