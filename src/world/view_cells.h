// The map cells the camera can see, as the engine's light test asks for them.
#pragma once

#include <cstdint>

// The camera's window map of visible cells; null until the map is drawn.
extern const uint8_t* CameraPVS;
extern int32_t CameraCellX, CameraCellZ;

// 1 when the position's cell is within the view radius of the centre cell and marked in the
// map. Without a map every position counts as visible.
int IsPositionVisible(const float* position, const uint8_t* pvs, int32_t cellX, int32_t cellZ);
