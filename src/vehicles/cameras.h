// The player cameras and the mission fly-by.
#pragma once

#include <cstdint>

#include "platform/maths.h"

// CameraMode values.
constexpr uint8_t CAMERA_CHASE = 0;
constexpr uint8_t CAMERA_IN_CAR = 2;
constexpr uint8_t CAMERA_BUMPER = 8;
constexpr uint8_t CAMERA_FIXED_LOOKING = 17;

extern uint8_t CameraMode;
extern int32_t CameraLookYaw;  // 12-bit angle in 16.16
extern int32_t CameraTargetCar;
extern int32_t InCarCameraCar;
extern float ChaseCameraHeight;
extern float ChaseCameraDistance;
extern int32_t ChaseCameraYawOffset;
extern VECTOR FixedCameraPosition;
extern uint8_t CameraZoomEnabled;
extern int32_t FlyByDone;

void InitCameras();
// The tick passes 0, the frame drawing 1.
void UpdateCamera(int noControl);
void SetInCarCamera(int car);
void StartMissionFlyBy();
void UpdateFlyBy();
// Draws the fly-by's letterbox and fade and presents the frame.
void DrawCinematicOverlay();
