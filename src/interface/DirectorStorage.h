// Director cameras, the recorded route and the director file.
#pragma once

#include <cstdint>

extern int32_t DirectorCameraCount;
extern int32_t WaypointCount;

void FreeDirectorCameras();
void FreeWaypoints();
void RemoveWaypointFile();
int FinishDirector(const char* path);
