// The automatic director: cameras made as a watched replay reaches the points of its route.
#pragma once

#include <cstdint>

#include "interface/DirectorStorage.h"

// Region number + 1 when (x, z) lies in a resident map region, else 0.
int32_t IsInLoadedRegion(float x, float z);
// The next cop car after the index near the player; 0 when none.
int32_t FindNearbyCar(int32_t after);
int32_t CountNearbyCars();
// Looks the road cell up for the camera's collision; 1.
int32_t CameraCellTest(int32_t x, int32_t z);
void CreateNewAutoCamera(DIRECTOR_CAMERA* camera, int32_t frame);
// The camera to follow at the frame, made when the route asks for a new one; null when none.
DIRECTOR_CAMERA* GetCameraForEdit(int32_t frame);
void EditCameraAtFrame(int32_t frame);
