// DirectSound as the game's sound back-end uses it: one output device, static secondary
// buffers and their duplicates, 3-D buffers and a 3-D listener with deferred settings, and the
// property sets of a buffer (the EAX 1.0 reverb sets and the voice manager), answered by the
// host over OpenAL Soft. Only the calls, records and values the game uses are declared; the
// values are ours except the property-set identifiers, which are the published ones.
//
// Coordinates are DirectSound's: x to the right, y up, z forward (left-handed). Volumes are
// hundredths of a decibel (-10000 silent .. 0 full), frequencies Hz.
#pragma once

#include <cstdint>

#include "host/win32.h"

using HRESULT = int32_t;

// Results: negative values fail.
constexpr HRESULT DS_OK = 0;
constexpr HRESULT DSERR_GENERIC = -1;
constexpr HRESULT DSERR_INVALIDPARAM = -2;
constexpr HRESULT DSERR_INVALIDCALL = -3;      // not allowed on this kind of buffer or in this state
constexpr HRESULT DSERR_NODRIVER = -4;         // no such device, or it cannot be opened
constexpr HRESULT DSERR_OUTOFMEMORY = -5;
constexpr HRESULT DSERR_BUFFERLOST = -6;       // the buffer's memory is gone; make it again
constexpr HRESULT DSERR_CONTROLUNAVAIL = -7;   // the buffer was made without that control
constexpr HRESULT DSERR_PRIOLEVELNEEDED = -8;  // no cooperative level set yet
constexpr HRESULT DSERR_NOINTERFACE = -9;
constexpr HRESULT DSERR_UNSUPPORTED = -10;     // a property the set does not have

// A 16-byte identifier of a device, an interface or a property set.
struct DSGUID {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
    bool operator==(const DSGUID&) const = default;
};
static_assert(sizeof(DSGUID) == 16);

inline constexpr DSGUID IID_IDirectSound3DListener{0x766e7801u, 0x0001, 0x0000, {0, 0, 0, 0, 0, 0, 0, 1}};
inline constexpr DSGUID IID_IDirectSound3DBuffer{0x766e7801u, 0x0001, 0x0000, {0, 0, 0, 0, 0, 0, 0, 2}};
inline constexpr DSGUID IID_IKsPropertySet{0x766e7801u, 0x0001, 0x0000, {0, 0, 0, 0, 0, 0, 0, 3}};

// The property sets a buffer's IKsPropertySet may offer.
inline constexpr DSGUID DSPROPSETID_EAX_ReverbProperties{
    0x4a4e6fc1u, 0xc341, 0x11d1, {0xb7, 0x3a, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr DSGUID DSPROPSETID_EAXBUFFER_ReverbProperties{
    0x4a4e6fc0u, 0xc341, 0x11d1, {0xb7, 0x3a, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr DSGUID DSPROPSETID_VoiceManager{
    0x62a69baeu, 0xdf9d, 0x11d1, {0x99, 0xa6, 0x00, 0xc0, 0x4f, 0xc9, 0x9d, 0x46}};

// Listener reverb: the whole EAX 1.0 record at once.
constexpr DWORD DSPROPERTY_EAX_ALL = 0;
// Buffer reverb: the buffer's share of the reverb, 0..1, or -1 to let the distance decide.
constexpr DWORD DSPROPERTY_EAXBUFFER_REVERBMIX = 1;
constexpr float EAX_REVERBMIX_USEDISTANCE = -1.0f;
// Voice manager: how hardware voices are shared out (the game sets 2).
constexpr DWORD DSPROPERTY_VMANAGER_MODE = 0;

constexpr DWORD KSPROPERTY_SUPPORT_GET = 1;
constexpr DWORD KSPROPERTY_SUPPORT_SET = 2;

struct EAX_REVERBPROPERTIES {
    DWORD environment;  // 0..25, the EAX 1.0 environment numbers
    float volume;       // reverb level 0..1
    float decayTime;    // seconds, 0.1..20
    float damping;      // high-frequency damping 0..2; 0 darkest
};
static_assert(sizeof(EAX_REVERBPROPERTIES) == 16);

// PCM formats only: 8-bit unsigned or 16-bit signed samples, one or two channels.
constexpr uint16_t WAVE_FORMAT_PCM = 1;
struct WAVEFORMATEX {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSecond;
    uint32_t averageBytesPerSecond;
    uint16_t blockAlign;  // bytes of one frame: channels x bits / 8
    uint16_t bitsPerSample;
    uint16_t extraBytes;  // 0 for PCM
};

constexpr DWORD DSBFREQUENCY_ORIGINAL = 0;
constexpr DWORD DSBFREQUENCY_MIN = 100;
constexpr DWORD DSBFREQUENCY_MAX = 100000;
constexpr int32_t DSBVOLUME_MIN = -10000;
constexpr int32_t DSBVOLUME_MAX = 0;
constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0fffffff;

// Buffer description flags.
constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x0001;
constexpr DWORD DSBCAPS_STATIC = 0x0002;
constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x0008;
constexpr DWORD DSBCAPS_CTRL3D = 0x0010;
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x0020;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x0080;
constexpr DWORD DSBCAPS_MUTE3DATMAXDISTANCE = 0x0100;  // silent beyond the maximum distance

struct DSBUFFERDESC {
    DWORD size;  // sizeof(DSBUFFERDESC)
    DWORD flags;
    DWORD bufferBytes;  // 0 for the primary buffer
    DWORD reserved;
    const WAVEFORMATEX* format;  // none for the primary buffer
};

constexpr DWORD DSBPLAY_LOOPING = 0x1;
constexpr DWORD DSBSTATUS_PLAYING = 0x1;
constexpr DWORD DSBSTATUS_BUFFERLOST = 0x2;
constexpr DWORD DSBSTATUS_LOOPING = 0x4;

// Device capabilities: only the flag word is filled.
constexpr DWORD DSCAPS_EMULDRIVER = 0x20;  // the device is emulated in software
struct DSCAPS {
    DWORD size;  // sizeof(DSCAPS): 96
    DWORD flags;
    DWORD unused[22];
};
static_assert(sizeof(DSCAPS) == 96);

constexpr DWORD DSSCL_EXCLUSIVE = 3;

// Speaker configurations; the output is stereo whatever is chosen.
constexpr DWORD DSSPEAKER_HEADPHONE = 1;
constexpr DWORD DSSPEAKER_MONO = 2;
constexpr DWORD DSSPEAKER_QUAD = 3;
constexpr DWORD DSSPEAKER_STEREO = 4;
constexpr DWORD DSSPEAKER_SURROUND = 5;

// 3-D settings take effect at once, or at the listener's next CommitDeferredSettings.
constexpr DWORD DS3D_IMMEDIATE = 0;
constexpr DWORD DS3D_DEFERRED = 1;
constexpr DWORD DS3DMODE_NORMAL = 0;
constexpr DWORD DS3DMODE_DISABLE = 2;  // no 3-D processing: centred, no distance, no Doppler

// The interfaces. Objects go away with their last Release; an interface taken from a buffer
// keeps that buffer alive.
struct IDirectSound3DBuffer {
    virtual uint32_t Release() = 0;
    virtual HRESULT SetPosition(float x, float y, float z, DWORD apply) = 0;
    virtual HRESULT SetVelocity(float x, float y, float z, DWORD apply) = 0;  // units per second
    virtual HRESULT SetMinDistance(float distance, DWORD apply) = 0;  // full volume up to here
    virtual HRESULT SetMaxDistance(float distance, DWORD apply) = 0;  // no further fall-off beyond
    virtual HRESULT SetMode(DWORD mode, DWORD apply) = 0;

protected:
    ~IDirectSound3DBuffer() = default;
};

struct IDirectSound3DListener {
    virtual uint32_t Release() = 0;
    virtual HRESULT SetPosition(float x, float y, float z, DWORD apply) = 0;
    // Front and top must be neither zero nor parallel.
    virtual HRESULT SetOrientation(float frontX, float frontY, float frontZ, float topX, float topY, float topZ,
                                   DWORD apply) = 0;
    virtual HRESULT SetVelocity(float x, float y, float z, DWORD apply) = 0;
    virtual HRESULT SetDistanceFactor(float metresPerUnit, DWORD apply) = 0;  // scales Doppler speeds
    virtual HRESULT SetRolloffFactor(float factor, DWORD apply) = 0;  // 0..10; 1 halves per doubling
    virtual HRESULT SetDopplerFactor(float factor, DWORD apply) = 0;  // 0..10; 1 as in air
    virtual HRESULT CommitDeferredSettings() = 0;

protected:
    ~IDirectSound3DListener() = default;
};

struct IKsPropertySet {
    virtual uint32_t Release() = 0;
    virtual HRESULT QuerySupport(const DSGUID& set, DWORD id, DWORD* support) = 0;
    virtual HRESULT Set(const DSGUID& set, DWORD id, void* instance, DWORD instanceBytes, void* data,
                        DWORD dataBytes) = 0;

protected:
    ~IKsPropertySet() = default;
};

struct IDirectSoundBuffer {
    // Secondary 3-D buffers give IDirectSound3DBuffer, secondary buffers IKsPropertySet (when the
    // device has effects), the primary buffer IDirectSound3DListener.
    virtual HRESULT QueryInterface(const DSGUID& interfaceId, void** out) = 0;
    virtual uint32_t Release() = 0;
    virtual HRESULT GetStatus(DWORD* status) = 0;
    // Two regions: the second is used when offset + bytes runs past the end of the buffer.
    virtual HRESULT Lock(DWORD offset, DWORD bytes, void** first, DWORD* firstBytes, void** second,
                         DWORD* secondBytes, DWORD flags) = 0;
    virtual HRESULT Unlock(void* first, DWORD firstBytes, void* second, DWORD secondBytes) = 0;
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    virtual HRESULT Stop() = 0;  // keeps the position
    virtual HRESULT SetCurrentPosition(DWORD byteOffset) = 0;
    virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;  // primary buffer only
    virtual HRESULT SetVolume(int32_t volume) = 0;
    virtual HRESULT SetFrequency(DWORD frequency) = 0;  // DSBFREQUENCY_ORIGINAL: the data's rate
    // A lost buffer gets its memory back, silent: the sound must be written into it again.
    virtual HRESULT Restore() = 0;

protected:
    ~IDirectSoundBuffer() = default;
};

struct IDirectSound {
    virtual uint32_t Release() = 0;
    virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** out, void* outer) = 0;
    virtual HRESULT GetCaps(DSCAPS* caps) = 0;
    // A buffer of its own on the same sample memory: its own position, volume and 3-D settings.
    virtual HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** out) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
    virtual HRESULT SetSpeakerConfig(DWORD config) = 0;

protected:
    ~IDirectSound() = default;
};

// guid: none for the default device.
using LPDSENUMCALLBACKA = BOOL (*)(const DSGUID* guid, const char* description, const char* module, void* context);
HRESULT DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, void* context);
HRESULT DirectSoundCreate(const DSGUID* device, IDirectSound** out, void* outer);

// ---- The host's side ----
//
// One device is listed: the default, without a GUID, described as the OpenAL device is named.
// What is heard depends on the environment:
// - VARNIX_AUDIO_OUT=file.wav: OpenAL Soft's loopback device renders the mix only when the game
//   advances the audio clock, so the recording (16-bit stereo 44100 Hz) is the same on every
//   run. The file is finished whenever the device closes and at exit; a device opened again
//   with the same file goes on recording into it.
// - VARNIX_HEADLESS=1 without a recording: OpenAL's null output, or a loopback device rendered
//   and thrown away when the null output cannot be opened.
// - Otherwise the default OpenAL device.

// Renders milliseconds of mix into the recording (or the discarded loopback); nothing for a
// real or null output, whose mixer runs by itself. The game calls it at the end of each tick.
void AdvanceAudioClock(int milliseconds);

// Test controls. Fake devices replace the listed one while any are added; each opens the real
// output unless it refuses.
struct FakeSoundDevice {
    const char* description;
    int primary;   // listed without a GUID
    int emulated;  // its capabilities carry DSCAPS_EMULDRIVER
    int refuses;   // DirectSoundCreate fails on it
};
void AddFakeSoundDevice(const FakeSoundDevice& device);
void RemoveFakeSoundDevices();
// With 0, devices opened from now on offer no effects: no property sets, so no reverb.
void SetHostSoundEffectsAllowed(int allowed);
// Every secondary buffer that exists now loses its memory, as when another program takes the
// sound card: duplicating or playing it answers DSERR_BUFFERLOST.
void LoseHostSoundBuffers();

struct HostSoundCounters {
    int32_t hardwareBuffers;     // secondary buffers made without DSBCAPS_LOCSOFTWARE
    int32_t softwareBuffers;     // and with it
    int32_t voiceManagerSets;
    int32_t listenerReverbSets;
    DWORD environment;           // of the last listener reverb set
    int32_t commits;
    DWORD speakerConfig;         // the last one set
    DWORD cooperativeLevel;
    WAVEFORMATEX primaryFormat;  // the last one set
};
void GetHostSoundCounters(HostSoundCounters* counters);
void ResetHostSoundCounters();
