// Recorded chases and ghost laps: the chase's file base name and the lap requests.
#pragma once

#include <cstdint>

// A base name of up to 63 characters and a chase number of up to three digits.
constexpr int CHASE_NAME_LENGTH = 68;

extern char ChaseName[CHASE_NAME_LENGTH];
extern int32_t GhostLapStartRequest, GhostLapEndRequest;
