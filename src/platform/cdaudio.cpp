// CD audio: until the CD device is opened, the volume is only kept.
#include "platform/cdaudio.h"

static int32_t RequestedCdVolume;

int InitCDAudio() { return 0; }

void CloseCDAudio() {}

void SetCDVolume(int32_t volume) { RequestedCdVolume = volume; }
