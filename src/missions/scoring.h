// The smash game's score.
#pragma once

#include <cstdint>

extern int32_t CarnageScore;
