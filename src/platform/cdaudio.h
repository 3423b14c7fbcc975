// CD audio, as far as start-up, shut-down, the configuration and a game use it.
#pragma once

#include <cstdint>

int InitCDAudio();
void CloseCDAudio();
void SetCDVolume(int32_t volume);

// 1 while a track plays; the CD poll on the timer thread clears it when the track stops.
extern volatile int32_t CDPlaying;

void PlayCDTrack(int32_t track);
void StopCDTrack();
