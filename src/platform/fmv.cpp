// Movie playback is not there yet; play goes on as when movies are switched off.
#include "platform/fmv.h"

void PlayFMV(HWND, int32_t, int32_t) {}
