// The sound layer: samples loaded from sample lists into banks, and the voices they play on.
// Callers change voices at any time; the changes reach the device once per tick, in
// UpdateSound, together with the listener taken from the camera.
//
// Sound space is the camera's frame with height upward: a world point (x, y, z), whose y grows
// downward, is (x, -y, z) here. Volumes are hundredths of a decibel, -10000..0, with
// SAMPLE_VOLUME_OWN meaning the sample's own; frequencies are Hz, -1 meaning the sample's own.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int SAMPLE_SLOT_COUNT = 80;
constexpr int SAMPLE_BANK_COUNT = 16;
constexpr int VOICE_COUNT = 20;
constexpr int SAMPLE_LIST_LINE_LENGTH = 127;
// Sample ids from here on name a bank (id >> 12) and an index in it (id & 0xff).
constexpr int32_t SAMPLE_BANK_ID_FIRST = 4096;
constexpr int VOLUME_TABLE_ENTRIES = 10001;
constexpr int32_t SAMPLE_VOLUME_OWN = 0x7fff;
constexpr int32_t SAMPLE_FREQUENCY_OWN = -1;
constexpr int32_t VOLUME_SILENT = -10000;
constexpr int FADE_STEPS = 10;
constexpr uint16_t NO_SAMPLE = 0xffff;
constexpr uint8_t DEFAULT_SAMPLE_PRIORITY = 8;

// SAMPLE_SLOT flags.
constexpr uint8_t SAMPLE_LOOP = 0x1;
constexpr uint8_t SAMPLE_2D = 0x2;  // no 3-D processing
constexpr uint8_t SAMPLE_NOT_LOADED = 0x4;  // playing it is refused

// SOUND_VOICE flags. A voice is busy while it plays or is about to start.
constexpr uint8_t VOICE_PLAYING = 0x01;
constexpr uint8_t VOICE_POSITION_CHANGED = 0x02;
constexpr uint8_t VOICE_FREQUENCY_CHANGED = 0x04;
constexpr uint8_t VOICE_VOLUME_CHANGED = 0x08;
constexpr uint8_t VOICE_START_PENDING = 0x10;
constexpr uint8_t VOICE_FOLLOWS_OBJECT = 0x20;
constexpr uint8_t VOICE_BUSY = VOICE_PLAYING | VOICE_START_PENDING;

struct SAMPLE_SLOT {
    int32_t baseFrequency;  // Hz; -1 when the file failed to load
    int16_t baseVolume;
    uint8_t flags;
    uint8_t priority;  // smaller is more important
};
static_assert(sizeof(SAMPLE_SLOT) == 8);
static_assert(offsetof(SAMPLE_SLOT, baseVolume) == 4 && offsetof(SAMPLE_SLOT, flags) == 6 &&
              offsetof(SAMPLE_SLOT, priority) == 7);

struct SOUND_VOICE {
    uint8_t flags;
    uint8_t reserved;  // 1: never chosen automatically
    uint16_t sample;   // NO_SAMPLE when none is bound
    float position[3];
    float previous[3];      // for the Doppler velocity
    const int32_t* object;  // world x, y, z followed while VOICE_FOLLOWS_OBJECT is set
    int32_t playFlags;      // 1 loops
    int32_t baseFrequency;
    int32_t frequency;      // as last asked for
    int16_t baseVolume;
    int16_t outputVolume;   // after the master volume: what the device gets
    int16_t volume;         // as last asked for
    uint8_t sampleFlags;
    uint8_t priority;
};

struct SOUND_LAYER_STATE {
    int32_t initialised;
    float listener[3];
    float previousListener[3];
    int32_t fading;
    int32_t fadeSteps;
    float fadeVolume;
    float fadeTarget;
    float fadeStep;
    int32_t eaxAllowed;  // InitSound's third argument; the back-end reads it
    int32_t sampleCount;
};

extern SAMPLE_SLOT Samples[SAMPLE_SLOT_COUNT];
extern int32_t SampleBankBase[SAMPLE_BANK_COUNT];
extern SOUND_VOICE Voices[VOICE_COUNT];
extern int32_t VolumeTable[VOLUME_TABLE_ENTRIES];
extern float MasterVolume;
extern SOUND_LAYER_STATE SoundLayer;
extern int32_t SoundDeviceCount;

// ---- Set-up and shut-down ----

// Lists the devices once per process; the number listed.
int EnumerateSoundDevices();
int InitSound(uint32_t device, uint32_t bufferMode, uint32_t eax);
void ShutdownSound();
// Passed to the device while the layer is open, else ignored.
void SetOutputFormat(uint32_t bits, uint32_t rate);
void SetSpeakerConfig(uint32_t config);
void SetReverbPreset(int32_t preset);
// With 0 the listener and every voice stand still at once.
void SetDoppler(int32_t on);

// ---- Samples ----

void LoadSampleList(const char* file, int32_t bankId);
int ChangeSample(const char* file, int32_t index);
void FreeAllSamples();
void FreeSample(int32_t index);

// ---- Voices ----

// A voice of -1 asks for automatic choice. The voice used, or -1.
int PlaySampleAt(int32_t sample, int32_t voice, float x, float y, float z);
int PlaySample(int32_t sample, int32_t voice, int32_t frequency);
void StopVoice(int32_t voice);
void StopAllVoices();
// The setters act only on a busy voice of an open layer with sound effects on.
void SetVoicePosition(int32_t voice, float x, float y, float z);
void SetVoiceFrequency(int32_t voice, int32_t hz);
void SetVoiceVolume(int32_t voice, int32_t volume);
// The position once from three int32 world coordinates (x, y, z as the world has them), the
// frequency and the volume, all three as their own setters take them.
void SetVoicePosFreqVol(int32_t voice, const int32_t* object, int32_t hz, int32_t volume);
// What was last asked of a playing voice; 0 for any other.
int GetVoiceFrequency(int32_t voice);
int GetVoiceVolume(int32_t voice);
// The voice follows three int32 world coordinates every tick; none ends following.
void AttachVoice(int32_t voice, const int32_t* object);
int IsVoiceActive(int32_t voice);
void ReserveVoice(int32_t voice);
void UnreserveVoice(int32_t voice);
void ReleaseAllVoices();

// ---- Volume and listener ----

void SetMasterVolume(float volume);
void FadeOutSound();
void RestoreSound();
void SetListenerPosition(float x, float y, float z);
// Once per tick.
void UpdateSound();
// Once per frame.
void SilenceVoices();

// ---- Shared by the layer's files ----

int ResolveSampleId(int32_t id);  // the sample index, or -1 when it names no playable sample
int16_t ComputeOutputVolume(int32_t volume);
bool IsVoiceNumber(int32_t voice);
