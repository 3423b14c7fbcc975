// The sound layer: until a device is opened, the settings are only kept.
#include "platform/sound.h"

int32_t SoundDeviceCount;

static float MasterVolume = 1.0f;
static uint32_t OutputBits = 8, OutputRate = 22050, Speakers;

int EnumerateSoundDevices() { return SoundDeviceCount; }

int InitSound(uint32_t, uint32_t, uint32_t) { return 0; }

void ShutdownSound() {}

void SetMasterVolume(float volume) { MasterVolume = volume; }

void SetOutputFormat(uint32_t bits, uint32_t rate) {
    OutputBits = bits;
    OutputRate = rate;
}

void SetSpeakerConfig(uint32_t config) { Speakers = config; }

void RestoreSound() {}
