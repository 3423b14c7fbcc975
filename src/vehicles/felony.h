// The police's view of the player: the felony rating.
#pragma once

#include <cstdint>

constexpr int32_t FELONY_WANTED = 682;
constexpr int32_t FELONY_MAX = 4095;

extern int32_t FelonyRating;
// Police speech is heard only while this is 1.
extern int32_t AllowCopSpeech;

void IncreaseFelony(int32_t amount);
void AddFelony(int32_t amount);
