// Snow, beside the rain and fog flags of the per-game variables.
#pragma once

#include <cstdint>

extern int32_t Snowing;
