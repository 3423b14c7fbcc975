// The pause state.
#include "interface/pause.h"

int32_t GamePaused;
