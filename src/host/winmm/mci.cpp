// The "cdaudio" device over the CD directory: a table of contents from its track files, and
// play from/to, stop and status over one OpenAL source of the audio stand-in. Positions are
// kept as CD frames (1/44100 s) from the start of the disc; track 1 is the data track and has
// no audio.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "../audio/audio_internal.h"
#include "../win32/internal.h"
#include "cd_internal.h"
#include "host/files.h"
#include "host/mci.h"

namespace {

using host::cd::CD_FRAMES_PER_MCI_FRAME;
using host::cd::CD_RATE;

constexpr MCIDEVICEID CD_DEVICE_ID = 1;
constexpr int LAST_TRACK_NUMBER = 99;

// One entry of the table of contents. Start and length are known from opening the device; the
// samples wait until a play needs them.
struct Track {
    std::string path;     // game path on the CD drive
    uint32_t start = 0;   // CD frames from the disc's start
    uint32_t frames = 0;  // length
    std::vector<int16_t> audio;  // loaded when first played
    bool loaded = false;
};

// All state of the one CD device. Close puts it back by assigning a fresh value, so the defaults
// here are also the closed state.
struct CdDevice {
    bool open = false;
    DWORD timeFormat = MCI_FORMAT_MILLISECONDS;
    std::vector<Track> tracks;  // [0] is track 1
    // Zero means no source; ApplyGain and DropQueue then do nothing.
    ALuint source = 0;
    std::vector<ALuint> buffers;  // queued for the play in progress
    bool playing = false;
    // Disc positions of the play in progress, with playTo exclusive; they count only while playing
    // is set.
    uint32_t playFrom = 0, playTo = 0;
    // The position reported while nothing plays, and where a play without MCI_FROM begins.
    uint32_t stoppedAt = 0;
};

struct AuxDevice {
    std::string name;
    uint16_t technology;
    DWORD support;
    // Left channel in the low word, right channel in the high word.
    DWORD volume;
};

// Guards Cd and AuxDevices. The exported functions take it once on entry and the helpers rely on
// it being held; it is not recursive, so a helper must not lock it again.
std::mutex Lock;
CdDevice Cd;

std::vector<AuxDevice> DefaultAuxDevices() {
    return {{"CD Audio", AUXCAPS_CDAUDIO, AUXCAPS_VOLUME | AUXCAPS_LRVOLUME, 0xffffffffu}};
}
std::vector<AuxDevice> AuxDevices = DefaultAuxDevices();

// Tracks lie end to end, so the end of the last one is the length of the disc.
uint32_t DiscEnd() { return Cd.tracks.empty() ? 0 : Cd.tracks.back().start + Cd.tracks.back().frames; }

bool IsCdType(const char* type) {
    static const char wanted[] = "cdaudio";
    if (!type) return false;
    for (size_t i = 0;; i++) {
        // The terminator is compared too, so "CDAudio" matches while "cdaudio2" and "cd" do not,
        // and a short name is never read past its end.
        if (std::tolower(static_cast<unsigned char>(type[i])) != wanted[i]) return false;
        if (!wanted[i]) return true;
    }
}

// The CD volume is the gain of the first CD-audio device; the mean of its two channels.
void ApplyGain() {
    // With no source yet the volume just stays in the table; Open calls this again once it has
    // one.
    if (!Cd.source) return;
    float gain = 1.0f;
    for (const AuxDevice& device : AuxDevices) {
        if (device.technology != AUXCAPS_CDAUDIO) continue;
        // Both words at 0xffff give 1.0; one at 0xffff and the other at 0 give 0.5.
        gain = (float(device.volume & 0xffff) + float(device.volume >> 16)) / (2.0f * 65535.0f);
        break;
    }
    alSourcef(Cd.source, AL_GAIN, gain);
}

void ReadTableOfContents() {
    // Track 1 is an empty entry, so numbering matches the disc and track 2 also starts at position
    // 0.
    Cd.tracks.assign(1, Track{});
    for (int number = 2; number <= LAST_TRACK_NUMBER; number++) {
        char path[32];
        std::snprintf(path, sizeof path, "D:\\track%02d.wav", number);
        uint32_t frames = 0;
        if (!host::cd::ReadTrackLength(path, &frames)) {
            // A missing file is the normal end of the disc; one that exists but cannot be read is
            // worth a message. Either way the list ends here, so a gap hides the tracks after it.
            if (GameFileExists(path)) std::fprintf(stderr, "varnix: the CD track %s is not a PCM wave file\n", path + 3);
            break;
        }
        Track track;
        track.path = path;
        // Taken before the push, while DiscEnd still means the end of the previous track.
        track.start = DiscEnd();
        track.frames = frames;
        Cd.tracks.push_back(std::move(track));
    }
}

void DropQueue() {
    if (!Cd.source) return;
    // The order matters: OpenAL refuses to delete buffers still attached to a source, and a queue
    // can only be detached whole once the source has stopped.
    alSourceStop(Cd.source);
    alSourcei(Cd.source, AL_BUFFER, 0);
    if (!Cd.buffers.empty()) alDeleteBuffers(ALsizei(Cd.buffers.size()), Cd.buffers.data());
    Cd.buffers.clear();
}

// Notices a play that reached its end by itself.
void UpdatePlayState() {
    // Nothing watches the source in the background, so code that needs to know whether the CD is
    // playing calls this first.
    if (!Cd.playing) return;
    ALint state = AL_STOPPED;
    alGetSourcei(Cd.source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return;
    Cd.playing = false;
    Cd.stoppedAt = Cd.playTo;
    DropQueue();
}

uint32_t CurrentPosition() {
    UpdatePlayState();
    if (!Cd.playing) return Cd.stoppedAt;
    ALint offset = 0;
    // The offset counts from the start of the whole queue, whose buffers stay queued until
    // DropQueue. They hold 44100 Hz audio, so one sample frame is one CD frame and can be added to
    // playFrom directly.
    alGetSourcei(Cd.source, AL_SAMPLE_OFFSET, &offset);
    return std::min(Cd.playFrom + uint32_t(std::max(offset, 0)), Cd.playTo);
}

// The track holding a disc position; the end of the disc belongs to the last track.
int TrackAt(uint32_t position) {
    // Searching from the back lets the latest start win. Position 0 is therefore track 2, not the
    // empty track 1, which is the answer only when the disc has no audio tracks.
    for (size_t i = Cd.tracks.size(); i-- > 1;)
        if (position >= Cd.tracks[i].start) return int(i) + 1;
    return 1;
}

// Lengths count a partly filled last MCI frame; positions name the frame they are in.
DWORD EncodeMsf(uint32_t frames, bool roundUp) {
    // 589 CD frames are 2 MCI frames when rounded up, as a length, and 1 when not, as a position.
    // The result packs minutes in the low byte, then seconds, then frames.
    const uint32_t mciFrames = (frames + (roundUp ? CD_FRAMES_PER_MCI_FRAME - 1 : 0)) / CD_FRAMES_PER_MCI_FRAME;
    const uint32_t seconds = mciFrames / MCI_FRAMES_PER_SECOND;
    return (seconds / 60) | ((seconds % 60) << 8) | ((mciFrames % MCI_FRAMES_PER_SECOND) << 16);
}

DWORD EncodePosition(uint32_t position) {
    // Milliseconds count from the start of the disc, TMSF from the start of the track. The product
    // needs 64 bits: it passes 32 after about 97 seconds.
    if (Cd.timeFormat != MCI_FORMAT_TMSF) return DWORD(uint64_t(position) * 1000 / CD_RATE);
    const int track = TrackAt(position);
    const DWORD msf = EncodeMsf(position - Cd.tracks[size_t(track) - 1].start, false);
    return MCI_MAKE_TMSF(DWORD(track), MCI_MSF_MINUTE(msf), MCI_MSF_SECOND(msf), MCI_MSF_FRAME(msf));
}

// A position within a track may name its last, partly filled MCI frame; anything past that,
// or a track the disc has not, is out of range.
bool DecodePosition(DWORD value, uint32_t* position) {
    if (Cd.timeFormat != MCI_FORMAT_TMSF) {
        const uint64_t frames = uint64_t(value) * CD_RATE / 1000;
        // The very end of the disc is accepted, so it can serve as the end of a play.
        if (frames > DiscEnd()) return false;
        *position = uint32_t(frames);
        return true;
    }
    const DWORD track = MCI_TMSF_TRACK(value);
    if (track < 1 || track > Cd.tracks.size()) return false;
    const Track& t = Cd.tracks[track - 1];
    const uint64_t seconds = uint64_t(MCI_TMSF_MINUTE(value)) * 60 + MCI_TMSF_SECOND(value);
    const uint64_t offset = (seconds * MCI_FRAMES_PER_SECOND + MCI_TMSF_FRAME(value)) * CD_FRAMES_PER_MCI_FRAME;
    // For a track of 1000 CD frames, MCI frame 2 (offset 1176) passes and is cut to 1000 below,
    // while frame 3 (1764) is refused. The length that Length reports is thus a valid end
    // position.
    if (offset >= uint64_t(t.frames) + CD_FRAMES_PER_MCI_FRAME) return false;
    *position = t.start + uint32_t(std::min<uint64_t>(offset, t.frames));
    return true;
}

bool EnsureLoaded(Track& track) {
    if (track.loaded) return true;
    if (!host::cd::LoadTrackAudio(track.path.c_str(), &track.audio)) return false;
    // The length was fixed when the device was opened. Padding with silence or cutting to it keeps
    // the pointers QueueRange computes inside the samples, even if the file has changed since.
    track.audio.resize(size_t(track.frames) * 2, 0);
    track.loaded = true;
    return true;
}

// One buffer for each piece of a track inside [from, to).
bool QueueRange(uint32_t from, uint32_t to) {
    // Starts after the data track, which has nothing to play.
    for (size_t i = 1; i < Cd.tracks.size(); i++) {
        Track& track = Cd.tracks[i];
        // With tracks at 0-1000 and 1000-2500, a range of 500-1500 queues two buffers: 500-1000
        // and 1000-1500.
        const uint32_t first = std::max(from, track.start), last = std::min(to, track.start + track.frames);
        if (first >= last) continue;
        // Buffers queued for earlier tracks stay behind on failure; Play drops them.
        if (!EnsureLoaded(track)) return false;
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        const int16_t* begin = track.audio.data() + size_t(first - track.start) * 2;
        // Four bytes to a stereo frame. OpenAL copies the samples, so the buffer does not depend
        // on the track's vector.
        alBufferData(buffer, AL_FORMAT_STEREO16, begin, ALsizei((last - first) * 4), ALsizei(CD_RATE));
        alSourceQueueBuffers(Cd.source, 1, &buffer);
        Cd.buffers.push_back(buffer);
    }
    return true;
}

MCIERROR Open(MCI_OPEN_PARMSA* open, DWORD_PTR flags) {
    if (!open || !(flags & MCI_OPEN_TYPE) || !IsCdType(open->lpstrDeviceType)) return MCIERR_CANNOT_LOAD_DRIVER;
    // There is a single device, so a second open is refused until it is closed.
    if (Cd.open) return MCIERR_DEVICE_OPEN;
    if (!host::IsDirectory(host::GetCdDirectory())) return MCIERR_HARDWARE;
    if (!host::audio::AcquireOutput()) return MCIERR_HARDWARE;
    // Clears any older error, so the check below sees only the result of alGenSources.
    alGetError();
    alGenSources(1, &Cd.source);
    if (alGetError() != AL_NO_ERROR) {
        // Output acquired above must be given back on this path, as Close will not run for a
        // device that never opened.
        host::audio::ReleaseOutput();
        Cd.source = 0;
        return MCIERR_HARDWARE;
    }
    // Fixed at the listener with no rolloff, so the music is not affected by where the listener
    // is.
    alSourcei(Cd.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(Cd.source, AL_POSITION, 0, 0, 0);
    alSourcef(Cd.source, AL_ROLLOFF_FACTOR, 0);
    ApplyGain();
    // The directory is read at each open, so changed track files are noticed only after a close
    // and reopen.
    ReadTableOfContents();
    Cd.open = true;
    Cd.timeFormat = MCI_FORMAT_MILLISECONDS;
    Cd.playing = false;
    Cd.stoppedAt = 0;
    open->wDeviceID = CD_DEVICE_ID;
    return 0;
}

void Close() {
    // The buffers go before the source they are queued on, and the output is released last, after
    // the final OpenAL call.
    DropQueue();
    alDeleteSources(1, &Cd.source);
    host::audio::ReleaseOutput();
    // Also frees the loaded track audio.
    Cd = CdDevice{};
}

MCIERROR Set(const MCI_SET_PARMS* set, DWORD_PTR flags) {
    // Other settings are accepted without effect.
    if (!(flags & MCI_SET_TIME_FORMAT)) return 0;
    if (!set) return MCIERR_MISSING_PARAMETER;
    if (set->dwTimeFormat != MCI_FORMAT_TMSF && set->dwTimeFormat != MCI_FORMAT_MILLISECONDS)
        return MCIERR_BAD_TIME_FORMAT;
    Cd.timeFormat = set->dwTimeFormat;
    return 0;
}

MCIERROR Length(MCI_STATUS_PARMS* status, DWORD_PTR flags) {
    // Without MCI_TRACK the whole disc is measured. Status has already checked the pointer.
    uint32_t frames = DiscEnd();
    if (flags & MCI_TRACK) {
        if (status->dwTrack < 1 || status->dwTrack > Cd.tracks.size()) return MCIERR_OUTOFRANGE;
        frames = Cd.tracks[status->dwTrack - 1].frames;
    }
    status->dwReturn = Cd.timeFormat == MCI_FORMAT_TMSF ? EncodeMsf(frames, true) : DWORD(uint64_t(frames) * 1000 / CD_RATE);
    return 0;
}

MCIERROR Status(MCI_STATUS_PARMS* status, DWORD_PTR flags) {
    if (!status || !(flags & MCI_STATUS_ITEM)) return MCIERR_MISSING_PARAMETER;
    switch (status->dwItem) {
    case MCI_STATUS_NUMBER_OF_TRACKS:
        // Counts the data track: a disc with two wave files reports 3.
        status->dwReturn = Cd.tracks.size();
        return 0;
    case MCI_STATUS_MODE:
        // Without this a play that ran out would still be reported as playing.
        UpdatePlayState();
        status->dwReturn = Cd.playing ? MCI_MODE_PLAY : MCI_MODE_STOP;
        return 0;
    case MCI_STATUS_POSITION:
        status->dwReturn = EncodePosition(CurrentPosition());
        return 0;
    case MCI_STATUS_LENGTH:
        return Length(status, flags);
    default:
        return MCIERR_UNRECOGNIZED_COMMAND;
    }
}

MCIERROR Play(const MCI_PLAY_PARMS* play, DWORD_PTR flags) {
    if ((flags & (MCI_FROM | MCI_TO)) && !play) return MCIERR_MISSING_PARAMETER;
    // Read before the queue is dropped, as the position comes from the source. Without flags the
    // play runs from here to the end of the disc.
    uint32_t from = CurrentPosition(), to = DiscEnd();
    if ((flags & MCI_FROM) && !DecodePosition(play->dwFrom, &from)) return MCIERR_OUTOFRANGE;
    if ((flags & MCI_TO) && !DecodePosition(play->dwTo, &to)) return MCIERR_OUTOFRANGE;
    // All arguments are checked before anything is stopped, so a refused command leaves the
    // current play running.
    if (from > to) return MCIERR_OUTOFRANGE;
    DropQueue();
    // Set to stopped at the new start first, which is the state that remains if loading fails or
    // the range is empty.
    Cd.playing = false;
    Cd.stoppedAt = from;
    if (!QueueRange(from, to)) {
        DropQueue();
        return MCIERR_HARDWARE;
    }
    // An empty range, such as from equal to to, succeeds without starting the source.
    if (Cd.buffers.empty()) return 0;
    Cd.playFrom = from;
    Cd.playTo = to;
    Cd.playing = true;
    alSourcePlay(Cd.source);
    return 0;
}

MCIERROR Stop() {
    // Must come before DropQueue, which loses the source's offset; a later play without MCI_FROM
    // resumes here.
    Cd.stoppedAt = CurrentPosition();
    Cd.playing = false;
    DropQueue();
    return 0;
}

}  // namespace

MCIERROR mciSendCommandA(MCIDEVICEID device, UINT command, DWORD_PTR flags, DWORD_PTR parameters) {
    std::lock_guard<std::mutex> guard(Lock);
    // Handled before the device check, because no valid ID exists until the open succeeds.
    if (command == MCI_OPEN) return Open(reinterpret_cast<MCI_OPEN_PARMSA*>(parameters), flags);
    if (!Cd.open || device != CD_DEVICE_ID) return MCIERR_INVALID_DEVICE_ID;
    switch (command) {
    case MCI_CLOSE:
        Close();
        return 0;
    case MCI_SET:
        return Set(reinterpret_cast<const MCI_SET_PARMS*>(parameters), flags);
    case MCI_STATUS:
        return Status(reinterpret_cast<MCI_STATUS_PARMS*>(parameters), flags);
    case MCI_PLAY:
        return Play(reinterpret_cast<const MCI_PLAY_PARMS*>(parameters), flags);
    case MCI_STOP:
        return Stop();
    default:
        return MCIERR_UNRECOGNIZED_COMMAND;
    }
}

UINT auxGetNumDevs() {
    std::lock_guard<std::mutex> guard(Lock);
    return UINT(AuxDevices.size());
}

MMRESULT auxGetDevCapsA(uintptr_t device, AUXCAPSA* caps, UINT capsSize) {
    std::lock_guard<std::mutex> guard(Lock);
    if (device >= AuxDevices.size()) return MMSYSERR_BADDEVICEID;
    // The caller's structure must hold the full AUXCAPSA, since all of it is written.
    if (!caps || capsSize < sizeof *caps) return MMSYSERR_INVALPARAM;
    *caps = AUXCAPSA{};
    const AuxDevice& aux = AuxDevices[device];
    // A longer name is cut to fit and still terminated.
    std::snprintf(caps->szPname, sizeof caps->szPname, "%s", aux.name.c_str());
    caps->wTechnology = aux.technology;
    caps->dwSupport = aux.support;
    return MMSYSERR_NOERROR;
}

MMRESULT auxGetVolume(UINT device, DWORD* volume) {
    std::lock_guard<std::mutex> guard(Lock);
    if (device >= AuxDevices.size()) return MMSYSERR_BADDEVICEID;
    if (!volume) return MMSYSERR_INVALPARAM;
    *volume = AuxDevices[device].volume;
    return MMSYSERR_NOERROR;
}

// A device without separate channels takes the low word for both.
MMRESULT auxSetVolume(UINT device, DWORD volume) {
    std::lock_guard<std::mutex> guard(Lock);
    if (device >= AuxDevices.size()) return MMSYSERR_BADDEVICEID;
    AuxDevice& aux = AuxDevices[device];
    if (!(aux.support & AUXCAPS_VOLUME)) return MMSYSERR_INVALPARAM;
    // Setting 0x12348000 stores 0x80008000, which auxGetVolume then returns.
    if (!(aux.support & AUXCAPS_LRVOLUME)) volume = (volume & 0xffff) | (volume << 16);
    aux.volume = volume;
    // Takes effect at once on a CD that is playing.
    ApplyGain();
    return MMSYSERR_NOERROR;
}

void SetHostAuxDevices(const HOST_AUX_DEVICE* devices, int count) {
    std::lock_guard<std::mutex> guard(Lock);
    // A negative count restores the default device, while zero leaves none, and the CD then plays
    // at full gain. Replaced devices lose their volumes, as new ones start at full.
    if (count < 0) {
        AuxDevices = DefaultAuxDevices();
    } else {
        AuxDevices.clear();
        for (int i = 0; i < count; i++)
            AuxDevices.push_back({devices[i].name, devices[i].technology, devices[i].support, 0xffffffffu});
    }
    ApplyGain();
}
