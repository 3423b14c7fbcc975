// CD audio, as far as start-up, shut-down and the configuration use it.
#pragma once

#include <cstdint>

int InitCDAudio();
void CloseCDAudio();
void SetCDVolume(int32_t volume);
