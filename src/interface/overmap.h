// The overhead map: which bitmap a mission asks for instead of the city's own.
#pragma once

constexpr int OVERHEAD_MAP_NAME_LENGTH = 256;

// Empty: the city's own map.
extern char OverheadMapName[OVERHEAD_MAP_NAME_LENGTH];
