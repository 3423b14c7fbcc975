// The sound layer, as far as start-up, shut-down and the configuration use it.
#pragma once

#include <cstdint>

extern int32_t SoundDeviceCount;

int EnumerateSoundDevices();
int InitSound(uint32_t device, uint32_t bufferMode, uint32_t eax);
void ShutdownSound();
void SetMasterVolume(float volume);
void SetOutputFormat(uint32_t bits, uint32_t rate);
void SetSpeakerConfig(uint32_t config);
void RestoreSound();
