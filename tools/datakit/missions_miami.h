// Miami's driving games: two levels of the two-level types, one of the others.
#pragma once

#include "datakit/missions.h"

constexpr int MIAMI_MISSION_COUNT = 12;
extern const KIT_MISSION MiamiMissions[MIAMI_MISSION_COUNT];
// The lap games' shared opening and course, put in for "@LAPSTART@" and "@LAPCOURSE@".
extern const char* const MiamiLapStart;
extern const char* const MiamiLapCourse;
