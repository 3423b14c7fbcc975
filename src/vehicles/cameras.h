// The player cameras: which rule places the camera (the mode), the rules themselves, the push
// of the camera out of solid map objects, and the mission fly-by's entry points.
//
// Camera positions are in the drawing's frame, y growing downward; a car's position enters
// as (x, -y, z). Angles are 12-bit.
#pragma once

#include <cstdint>

#include "platform/maths.h"
#include "vehicles/flyby.h"

struct MODEL;

// CameraMode values.
constexpr uint8_t CAMERA_CHASE = 0;
constexpr uint8_t CAMERA_TRIPOD = 1;
constexpr uint8_t CAMERA_IN_CAR = 2;
constexpr uint8_t CAMERA_FREE = 6;
constexpr uint8_t CAMERA_CUT_SCENE = 7;
constexpr uint8_t CAMERA_BUMPER = 8;
constexpr uint8_t CAMERA_TARGET_POINT = 9;
constexpr uint8_t CAMERA_FIXED = 16;
constexpr uint8_t CAMERA_FIXED_LOOKING = 17;
constexpr int CAMERA_MODE_COUNT = 18;

constexpr int IN_CAR_EYE_TYPES = 18;
constexpr float CAMERA_FOCAL_LENGTH = 384.0f;
constexpr float CHASE_CAMERA_HEIGHT = -256.0f;
constexpr float CHASE_CAMERA_DISTANCE = 1280.0f;
constexpr int32_t CHASE_CAMERA_BEHIND = 2048;
// Beyond this distance from the player's car in x-z any camera returns to the chase camera.
constexpr float CAMERA_LEASH = 45000.0f;

extern uint8_t CameraMode;
extern int32_t CameraTargetCar;  // 0, or 65 for the lead car of a chase
extern int32_t InCarCameraCar;
// The chase camera's followed angles.
extern int32_t CameraYaw;
extern int32_t CameraPitch;
extern int32_t ChaseCameraYawOffset;  // 2048: from behind
extern float ChaseCameraDistance;
extern float ChaseCameraMaxDistance;
extern float ChaseCameraGrowth;  // per tick, back toward the maximum
// The tripod point; its y is also the chase camera's height offset.
extern VECTOR CameraOffset;
extern int32_t FreeCameraOffset[3];
// The look keys' angle in the upper 16 bits, and the copy the camera took on its last control
// tick.
extern int32_t LookAngle;
extern int32_t CameraLookAngle;
extern VECTOR FixedCameraPosition;
extern ANGLES FixedCameraAngles;
extern ANGLES TargetCameraAngles;  // set by the explosion with the target-point camera
extern int32_t CameraNoControl;    // the flag of the UpdateCamera call that runs
extern uint8_t CameraZoomEnabled;
extern const VECTOR InCarEyeOffsets[IN_CAR_EYE_TYPES];

void InitCameras();
// The tick passes 0; the frame drawing and the mirror pass pass 1 to place the camera again
// from the state the tick left, changing none of it.
void UpdateCamera(int noControl);

void SetChaseCamera(int car);
void SetTripodCamera(int car);
void SetInCarCamera(int car);
void SetBumperCamera();
void SetFreeCamera();
void SetOverheadCamera();
// car -1: the stored angles.
void SetFixedCamera(int car);
void SetTargetPointCamera();

// 1 while the camera may follow its keys and smoothing: not paused, or the director active,
// and not a placement-only call.
int IsCameraInControl();
// A car index from the director or a script, held inside Cars: anything else is the player's.
int GetCameraCar(int car);

// ---- Solid objects -------------------------------------------------------------------------

// A map object as the camera sees it: its model number, position (y down) and heading.
struct CAMERA_OBJECT {
    int32_t model;
    float x, y, z;
    int32_t rotation;
};

constexpr int CAMERA_CELL_OBJECT_LIMIT = 1024;

// What the camera reads of the map; by default the objects the resident regions link from the
// cell, which the tests replace with objects of their own.
struct CAMERA_MAP_READS {
    // The objects of the map cell under (x, z): writes at most limit of them, returns how many.
    int (*GetCellObjects)(float x, float z, CAMERA_OBJECT* objects, int limit);
};
extern CAMERA_MAP_READS CameraMapReads;
extern const CAMERA_MAP_READS DefaultCameraMapReads;

// Large enough to stop the camera: a radius of at least 200 and not smashable.
int IsLargeModel(const MODEL* model);
// 1 when the camera was pushed out of an object. With the ground flag the camera also keeps
// 250 above the ground.
int CollideCamera(int groundFlag);
// 1 when no solid box blocks the line from the point to the camera.
int IsCameraLineClear(float x, float y, float z);
