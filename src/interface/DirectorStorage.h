// Director cameras, the recorded route and the director file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct DIRECTOR_CAMERA {
    int32_t type;  // the CameraMode it selects: 0 chase, 1 flying, 2 in car, 16 static, 17 watch car
    int32_t id;    // its index in the list
    int32_t distance;
    int32_t maxDistance;
    int32_t targetCar;  // -1 is read as the player
    int32_t startFrame;
    int32_t yawOffset;  // 2048: from behind
    int32_t yaw;
    int32_t pitch;
    uint8_t zero36[32];
    int32_t automatic;
    int32_t zoom;
    int32_t position[4];  // y negative upward
    int32_t holdPosition[4];
    int32_t offset[3];
    uint8_t zero120[4];
    int16_t angles[3];
    uint8_t zero130[10];
};
static_assert(sizeof(DIRECTOR_CAMERA) == 140);
static_assert(offsetof(DIRECTOR_CAMERA, pitch) == 32 && offsetof(DIRECTOR_CAMERA, automatic) == 68);
static_assert(offsetof(DIRECTOR_CAMERA, position) == 76 && offsetof(DIRECTOR_CAMERA, holdPosition) == 92);
static_assert(offsetof(DIRECTOR_CAMERA, offset) == 108 && offsetof(DIRECTOR_CAMERA, angles) == 124);

struct WAYPOINT {
    int32_t x, z;  // multiples of 1500
    int32_t frame;
};
static_assert(sizeof(WAYPOINT) == 12);

constexpr int32_t WAYPOINT_INTERVAL = 150;
constexpr int32_t DIRECTOR_CAMERA_LIMIT = 100000;

extern DIRECTOR_CAMERA** DirectorCameras;
extern DIRECTOR_CAMERA* CurrentDirectorCamera;
extern WAYPOINT* Waypoints;
extern int32_t WaypointsRecorded, WaypointsWritten;

// The counts and the replay length live in the director's state words.
int32_t GetCameraCount();
int32_t GetWaypointCount();
int32_t GetReplayLength();
void SetReplayLength(int32_t frames);

// ---- The list ----
DIRECTOR_CAMERA* GetCamera(int32_t index);
void SetCamera(const DIRECTOR_CAMERA* camera, int32_t index);
DIRECTOR_CAMERA* FindCameraAtFrame(int32_t frame);
DIRECTOR_CAMERA* CameraForFrame(int32_t frame);
DIRECTOR_CAMERA* FindNearestCamera(int32_t frame);
int32_t FrameDistance(const DIRECTOR_CAMERA* camera, int32_t frame);
DIRECTOR_CAMERA* InsertCamera(const DIRECTOR_CAMERA* camera, int32_t index);
DIRECTOR_CAMERA* AddDirectorCamera(const DIRECTOR_CAMERA* camera, int32_t frame);
void DeleteCamera(int32_t id);
void RenumberCameras();
void FreeDirectorCameras();

// ---- Cameras and the live camera ----
void ApplyCamera(const DIRECTOR_CAMERA* camera);
void ReadBackCamera(DIRECTOR_CAMERA* camera);
void PlaceChaseCamera(DIRECTOR_CAMERA* camera);
DIRECTOR_CAMERA* MakeChaseCamera(DIRECTOR_CAMERA* camera);
void ClampCameraHeight(DIRECTOR_CAMERA* camera);
const char* CameraTypeName(int32_t type);
void CameraDump(const DIRECTOR_CAMERA* camera);

// ---- The route ----
void RecordWaypoint(int32_t frame);
int LoadWaypoints();
void RemoveWaypointFile();
void FreeWaypoints();
WAYPOINT* NextWaypoint(int32_t frame);
WAYPOINT* WaypointAtFrame(int32_t frame);
void DumpWaypoints();

// ---- The file ----
int SaveDirector(const char* path);
int LoadDirector(const char* path);
int WriteDirectorData(FILE* file);
// The group must lie within the file's bytes; 0 when its header is not a director group.
int ReadDirectorData(FILE* file);
void AddDefaultCamera();
int FinishDirector(const char* path);
