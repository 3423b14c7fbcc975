// The lightning storm of a night level: flashes of the sky and of the day light, each followed
// by thunder.
#pragma once

#include <cstdint>

constexpr int32_t LIGHTNING_FLASH_TICKS = 30;

// 1 while a flash lasts.
extern int32_t LightningFlashOn;
// Ticks left of the flash while it lasts, else ticks until the next one.
extern int32_t LightningTimer;

// Once per tick at night while Lightning is set.
void UpdateLightning();
