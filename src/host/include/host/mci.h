// The CD-audio device of the multimedia control interface and the auxiliary volume controls,
// as the game's CD music uses them, answered by the host: the disc is the CD directory
// (VARNIX_CDROM), whose "track02.wav", "track03.wav" ... are its audio tracks after the data
// track 1, played through the audio stand-in. Only the commands, records and values the game
// uses are declared; the values are ours except the play mode, which the game compares.
#pragma once

#include <cstdint>

#include "host/winmm.h"

using MCIDEVICEID = UINT;
using MCIERROR = DWORD;

// Commands.
constexpr UINT MCI_OPEN = 1;
constexpr UINT MCI_CLOSE = 2;
constexpr UINT MCI_PLAY = 3;
constexpr UINT MCI_STOP = 4;
constexpr UINT MCI_SET = 5;
constexpr UINT MCI_STATUS = 6;

// Flags of the commands.
constexpr DWORD MCI_FROM = 0x4;
constexpr DWORD MCI_TO = 0x8;
constexpr DWORD MCI_TRACK = 0x10;             // the status item is asked of one track
constexpr DWORD MCI_STATUS_ITEM = 0x100;
constexpr DWORD MCI_SET_TIME_FORMAT = 0x400;
constexpr DWORD MCI_OPEN_TYPE = 0x2000;

// Status items.
constexpr DWORD MCI_STATUS_LENGTH = 1;  // of a track (MCI_TRACK) or of the disc
constexpr DWORD MCI_STATUS_POSITION = 2;
constexpr DWORD MCI_STATUS_NUMBER_OF_TRACKS = 3;
constexpr DWORD MCI_STATUS_MODE = 4;

// Modes.
constexpr DWORD MCI_MODE_NOT_READY = 524;
constexpr DWORD MCI_MODE_STOP = 525;
constexpr DWORD MCI_MODE_PLAY = 526;

// Time formats. In TMSF a position is track, minutes, seconds and frames (75 a second) from
// the low byte up; lengths come back as minutes, seconds and frames from the low byte up.
constexpr DWORD MCI_FORMAT_MILLISECONDS = 0;
constexpr DWORD MCI_FORMAT_TMSF = 10;
constexpr int MCI_FRAMES_PER_SECOND = 75;

constexpr DWORD MCI_MAKE_TMSF(DWORD track, DWORD minutes, DWORD seconds, DWORD frames) {
    return (track & 0xff) | ((minutes & 0xff) << 8) | ((seconds & 0xff) << 16) | ((frames & 0xff) << 24);
}
constexpr DWORD MCI_TMSF_TRACK(DWORD position) { return position & 0xff; }
constexpr DWORD MCI_TMSF_MINUTE(DWORD position) { return (position >> 8) & 0xff; }
constexpr DWORD MCI_TMSF_SECOND(DWORD position) { return (position >> 16) & 0xff; }
constexpr DWORD MCI_TMSF_FRAME(DWORD position) { return (position >> 24) & 0xff; }
constexpr DWORD MCI_MSF_MINUTE(DWORD length) { return length & 0xff; }
constexpr DWORD MCI_MSF_SECOND(DWORD length) { return (length >> 8) & 0xff; }
constexpr DWORD MCI_MSF_FRAME(DWORD length) { return (length >> 16) & 0xff; }

// Errors; 0 is success.
constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = 257;
constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = 258;
constexpr MCIERROR MCIERR_DEVICE_OPEN = 263;        // the device is open already
constexpr MCIERROR MCIERR_CANNOT_LOAD_DRIVER = 266;  // no such device type
constexpr MCIERROR MCIERR_BAD_TIME_FORMAT = 293;
constexpr MCIERROR MCIERR_OUTOFRANGE = 282;          // a position or track the disc has not
constexpr MCIERROR MCIERR_MISSING_PARAMETER = 273;
constexpr MCIERROR MCIERR_HARDWARE = 262;            // no disc, or the sound output cannot open

struct MCI_OPEN_PARMSA {
    DWORD_PTR dwCallback;
    MCIDEVICEID wDeviceID;  // filled by the open command
    const char* lpstrDeviceType;
    const char* lpstrElementName;
    const char* lpstrAlias;
};

struct MCI_SET_PARMS {
    DWORD_PTR dwCallback;
    DWORD dwTimeFormat;
    DWORD dwAudio;
};

struct MCI_STATUS_PARMS {
    DWORD_PTR dwCallback;
    DWORD_PTR dwReturn;
    DWORD dwItem;
    DWORD dwTrack;
};

struct MCI_PLAY_PARMS {
    DWORD_PTR dwCallback;
    DWORD dwFrom;
    DWORD dwTo;
};

struct MCI_GENERIC_PARMS {
    DWORD_PTR dwCallback;
};

// One device type, "cdaudio". Play starts at once and returns; the device stops by itself at
// the "to" position (the disc's end without one). Callable from any thread.
MCIERROR mciSendCommandA(MCIDEVICEID device, UINT command, DWORD_PTR flags, DWORD_PTR parameters);

// ---- Auxiliary audio devices ----

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;

constexpr uint16_t AUXCAPS_CDAUDIO = 1;
constexpr uint16_t AUXCAPS_AUXIN = 2;
constexpr DWORD AUXCAPS_VOLUME = 0x1;
constexpr DWORD AUXCAPS_LRVOLUME = 0x2;

struct AUXCAPSA {
    uint16_t wMid;
    uint16_t wPid;
    UINT vDriverVersion;
    char szPname[32];
    uint16_t wTechnology;
    uint16_t wReserved1;
    DWORD dwSupport;
};

// Volumes: left channel in the low word, right in the high, 0..0xffff each. The CD-audio
// device's volume is the gain of the CD music.
UINT auxGetNumDevs();
MMRESULT auxGetDevCapsA(uintptr_t device, AUXCAPSA* caps, UINT capsSize);
MMRESULT auxGetVolume(UINT device, DWORD* volume);
MMRESULT auxSetVolume(UINT device, DWORD volume);

// ---- Test controls ----

// The auxiliary devices listed from now on, in place of the default one (a CD-audio device
// with separate channel volumes, at full volume). count 0 lists none; a negative count brings
// the default back. Each starts at full volume.
struct HOST_AUX_DEVICE {
    const char* name;
    uint16_t technology;
    DWORD support;
};
void SetHostAuxDevices(const HOST_AUX_DEVICE* devices, int count);
