// The player cameras and the mission fly-by. Until the cameras are built the camera stands
// where it is, and no mission has a fly-by.
#include "vehicles/cameras.h"

#include "Engine/3dfx/screen.h"

uint8_t CameraMode;
int32_t CameraLookYaw;
int32_t CameraTargetCar;
int32_t InCarCameraCar;
float ChaseCameraHeight;
float ChaseCameraDistance;
int32_t ChaseCameraYawOffset;
VECTOR FixedCameraPosition;
uint8_t CameraZoomEnabled;
int32_t FlyByDone;

void InitCameras() {}
void UpdateCamera(int) {}
void SetInCarCamera(int) {}
void StartMissionFlyBy() {}
void UpdateFlyBy() {}
// The frame must still reach the screen while the letterbox is not drawn.
void DrawCinematicOverlay() { SwapScreen(); }
