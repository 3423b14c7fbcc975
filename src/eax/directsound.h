// The DirectSound back-end: the sound device list, the device with its 3-D listener and the
// EAX reverb, wave files turned into sound buffers, and a duplicate of a sample's buffer for
// each voice. The sound layer reaches it only through SoundBackendTable.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/dsound.h"
#include "host/win32.h"

constexpr int MAX_SOUND_DEVICES = 8;
constexpr int SOUND_DESCRIPTION_LENGTH = 32;
// Indexed like the sound layer's samples and voices.
constexpr int BACKEND_SAMPLE_SLOTS = 80;
constexpr int BACKEND_VOICE_SLOTS = 20;
constexpr int SAMPLE_PATH_LENGTH = 128;
constexpr int REVERB_PRESET_COUNT = 7;

// Velocities arrive as the change of position over one tick.
constexpr float SOUND_VELOCITY_SCALE = 25.0f;

struct SOUND_DEVICE {
    const DSGUID* guidPointer;  // none for the primary device, else &guid
    DSGUID guid;
    char description[SOUND_DESCRIPTION_LENGTH];
};

extern SOUND_DEVICE SoundDevices[MAX_SOUND_DEVICES];
extern int32_t SoundDeviceCount;

// The device operations, in slot order. Every voice or sample operation does nothing when that
// voice's or sample's buffer (or 3-D interface) is absent or its number is out of range.
struct SOUND_BACKEND {
    void (*SndShutdown)();  // 0: releases the EAX probe, the listener, the primary buffer and the device
    void (*unused)();       // 1: stays empty
    void (*SndEndFrame)();  // 2: end of a tick: the recorded mix advances 20 ms
    void (*SndCommit)();    // 3: commits the deferred 3-D settings
    void (*SndSetMasterVolume)(int level);  // 4: 0..65535 for both channels; nothing calls it
    void (*SndSetPrimaryFormat)(int bits, int rate);  // 5: stereo PCM at bits and rate
    void (*SndSetSpeakers)(int config);  // 6: 0 stereo, 1 quad, 2 mono, 3 headphones, 4 surround
    // 7: listener factors now; the distances are kept for voices bound later.
    void (*SndSetListenerParams)(float distanceFactor, float minimum, float maximum, float rolloff, float doppler);
    void (*SndSetReverb)(int preset);  // 8: a row of ReverbPresetTable as the EAX listener reverb
    int (*LoadBackendSample)(int slot, const char* path);  // 9: base frequency, or -1
    int (*BindSampleToVoice)(int sample, int voice);  // 10: the voice's own duplicate; 1 or 0
    void (*SndFreeSample)(int slot);  // 11: releases the slot's buffer and EAX interface
    void (*SndSetListenerPos)(float x, float y, float z);  // 12: deferred
    void (*SndSetListenerOrient)(float frontX, float frontY, float frontZ, float topX, float topY,
                                 float topZ);  // 13: deferred
    void (*SndSetListenerVel)(float vx, float vy, float vz);  // 14: per tick, deferred
    int (*SndPlayVoice)(int voice, int flags);  // 15: flag 1 loops; 1 or 0
    void (*SndReleaseVoice)(int voice);  // 16: stops and releases the voice's buffers
    void (*SndRestartVoice)(int voice);  // 17: stop, rewind, full volume, still, at once
    void (*SndSetVoiceVolume)(int voice, int volume);  // 18: hundredths of a decibel
    void (*SndSetVoiceFreq)(int voice, int hz);  // 19
    void (*SndSetVoicePos)(int voice, float x, float y, float z);  // 20: deferred
    void (*SndSetVoiceVel)(int voice, float vx, float vy, float vz);  // 21: per tick, deferred
    void (*SndSetVoice3DMode)(int voice, int mode);  // 22: 0 normal, 2 no 3-D processing; at once
    void (*SndGetVoiceStatus)(int voice, uint32_t* status);  // 23: bit 1 playing; untouched without a buffer
};
static_assert(sizeof(SOUND_BACKEND) == 24 * sizeof(void*));

// Empty until a device opens.
extern SOUND_BACKEND SoundBackendTable;

struct SOUND_SAMPLE_BUFFER {
    IDirectSoundBuffer* buffer;     // the static buffer holding the sample
    IKsPropertySet* eaxProperties;  // none when EAX is off or unsupported
    char path[SAMPLE_PATH_LENGTH];  // for reloading a lost buffer; empty when it did not fit
};

struct SOUND_VOICE_BUFFER {
    IDirectSoundBuffer* buffer;  // a duplicate of a sample's buffer, owned by the voice
    IDirectSound3DBuffer* buffer3D;
};

extern SOUND_SAMPLE_BUFFER SampleBuffers[BACKEND_SAMPLE_SLOTS];
extern SOUND_VOICE_BUFFER VoiceBuffers[BACKEND_VOICE_SLOTS];

struct SOUND_BACKEND_STATE {
    IDirectSound* directSound;
    IDirectSoundBuffer* primary;
    IDirectSound3DListener* listener;
    IDirectSoundBuffer* probeBuffer;
    IKsPropertySet* probeProperties;  // the EAX probe's property set; none without EAX
    int32_t softwareOnly;
    int32_t voiceManager;
    float minDistance;  // for voices bound from now on
    float maxDistance;
    float reverbMix;
    int32_t voiceManagerMode;
    int32_t waveOutLevel;  // the last SndSetMasterVolume level, clamped
};
extern SOUND_BACKEND_STATE SoundBackend;

extern const EAX_REVERBPROPERTIES ReverbPresetTable[REVERB_PRESET_COUNT];

void EnumSoundDevices();
BOOL EnumSoundDeviceCallback(const DSGUID* guid, const char* description, const char* module, void* context);
// bufferMode: 0 hardware buffers and the voice manager, 1 software buffers and the voice
// manager, 2 software buffers alone. 1 when the device is open and the table installed.
int InitSoundBackend(int device, int bufferMode, HWND window);

// ---- Wave files ----

enum WAVE_RESULT {
    WAVE_OK,
    WAVE_NOT_RIFF,            // no "RIFF" ... "WAVE" header, or its size runs past the file
    WAVE_BAD_CHUNK,           // a chunk header or chunk runs past the file
    WAVE_SHORT_FORMAT,        // a "fmt " chunk too short for a PCM format
    WAVE_UNSUPPORTED_FORMAT,  // not PCM of 8 or 16 bits, one or two channels, 100..100000 Hz
    WAVE_NO_FORMAT,
    WAVE_NO_DATA,             // no "data" chunk, or not one whole frame in it
};

// The format read field by field from the "fmt " chunk, and the whole frames of "data".
struct WAVE_IMAGE {
    WAVEFORMATEX format;
    const uint8_t* data;
    uint32_t length;
};

constexpr uint32_t WAVE_FORMAT_CHUNK_BYTES = 16;

// Every chunk is checked against length; the format and data may come in either order.
WAVE_RESULT ParseWaveImage(const uint8_t* image, size_t length, WAVE_IMAGE* wave);
const char* DescribeWaveResult(WAVE_RESULT result);
IDirectSoundBuffer* CreateWaveBuffer(IDirectSound* directSound, const WAVE_IMAGE& wave, int softwareOnly);
int FillWaveBuffer(IDirectSoundBuffer* buffer, const uint8_t* data, uint32_t length);
// A buffer lost to another program gets its memory back and the sound of the whole wave file
// image again; 0 when it cannot be restored or the image is refused.
int RestoreWaveBuffer(IDirectSoundBuffer* buffer, const uint8_t* image, size_t length);
