// Full-screen movies and the answerphone message after them.
#pragma once

#include <cstdint>

#include "host/win32.h"

// A number of -1 plays nothing.
void PlayFMV(HWND window, int32_t movie, int32_t message);
