// CD audio: until the CD device is opened, the volume is only kept and no track plays.
#include "platform/cdaudio.h"

static int32_t RequestedCdVolume;
volatile int32_t CDPlaying;

int InitCDAudio() { return 0; }

void CloseCDAudio() {}

void SetCDVolume(int32_t volume) { RequestedCdVolume = volume; }

void PlayCDTrack(int32_t) {}

void StopCDTrack() {}
