// The camera globals, their level-start values, and the per-tick and per-frame choice of the
// rule that places the camera.
//
// The tick's call (flag 0) is the only one that moves camera state: the followed angles, the
// look copy, the free camera's offset, the tripod's and target point's slides, the chase
// distance and the return to the chase camera. The frame's call (flag 1) places the camera
// from that state for the picture, so the camera a tick sees never depends on how many frames
// were drawn before it.
#include "vehicles/cameras.h"

#include "Engine/3dfx/screen.h"
#include "frontend/gvars.h"
#include "interface/Director.h"
#include "interface/pause.h"
#include "missions/MScript.h"
#include "missions/cutscene.h"
#include "vehicles/cars.h"
#include "vehicles/ground.h"

uint8_t CameraMode;
int32_t CameraTargetCar;
int32_t InCarCameraCar;
int32_t CameraYaw;
int32_t CameraPitch;
int32_t ChaseCameraYawOffset;
float ChaseCameraDistance;
float ChaseCameraMaxDistance;
float ChaseCameraGrowth;
VECTOR CameraOffset;
int32_t FreeCameraOffset[3];
int32_t LookAngle;
int32_t CameraLookAngle;
VECTOR FixedCameraPosition;
ANGLES FixedCameraAngles;
ANGLES TargetCameraAngles;
int32_t CameraNoControl;
uint8_t CameraZoomEnabled;

// The driver's eye per player car type: x and w are 0, y up (negative) and z forward.
const VECTOR InCarEyeOffsets[IN_CAR_EYE_TYPES] = {
    {0, -100.0f, 95.0f, 0},  {0, -105.0f, 135.0f, 0}, {0, -116.5f, 120.0f, 0}, {0, -127.5f, 272.0f, 0},
    {0, -90.0f, 80.0f, 0},   {0, -85.0f, 115.0f, 0},  {0, -103.0f, 115.0f, 0}, {0, -80.0f, 125.0f, 0},
    {0, -90.0f, 110.0f, 0},  {0, -127.5f, 126.0f, 0}, {0, -127.5f, 126.0f, 0}, {0, -90.0f, 115.0f, 0},
    {0, -95.0f, 90.0f, 0},   {0, -90.0f, 110.0f, 0},  {0, -90.0f, 100.0f, 0},  {0, -90.0f, 125.0f, 0},
    {0, -95.0f, 47.0f, 0},   {0, -90.0f, 120.0f, 0},
};

constexpr int32_t SCENE_START_HEIGHT = -1024;
constexpr int32_t SCENE_CAMERA_HEIGHT = 824;
constexpr VECTOR INITIAL_CAMERA_OFFSET = {-45.0f, CHASE_CAMERA_HEIGHT, -160.0f, 0};
constexpr float CHASE_CAMERA_GROWTH = 10.0f;
constexpr int32_t FREE_CAMERA_HEIGHT = 42000;
constexpr float TRIPOD_HEIGHT = 512.0f;

void InitCameras() {
    CameraPitch = 0;
    CameraYaw = CHASE_CAMERA_BEHIND;
    MocapScene.SceneStartHeight = SCENE_START_HEIGHT;
    MocapScene.SceneCameraHeight = SCENE_CAMERA_HEIGHT;
    CameraOffset = INITIAL_CAMERA_OFFSET;
    ChaseCameraDistance = CHASE_CAMERA_DISTANCE;
    ChaseCameraMaxDistance = CHASE_CAMERA_DISTANCE;
    ChaseCameraGrowth = CHASE_CAMERA_GROWTH;
    InCarCameraCar = PLAYER_CAR;
    ChaseCameraYawOffset = CHASE_CAMERA_BEHIND;
    CameraTargetCar = PLAYER_CAR;
    CameraMode = CAMERA_CHASE;
    CameraZoomEnabled = 0;
    FreeCameraOffset[0] = 0;
    FreeCameraOffset[1] = FREE_CAMERA_HEIGHT;
    FreeCameraOffset[2] = 0;
}

static bool IsDirectorActive() { return DirectorState.words[DIRECTOR_MODE_WORD] != 0; }

// While paused the camera follows nothing, unless the director steers it.
static bool IsCameraSteered() { return GamePaused == 0 || IsDirectorActive(); }

int IsCameraInControl() { return IsCameraSteered() && CameraNoControl == 0 ? 1 : 0; }

int GetCameraCar(int car) { return car >= 0 && car < CAR_COUNT ? car : PLAYER_CAR; }

// ---- The rules of the modes ----------------------------------------------------------------

static void ResetZoom() {
    CameraZoomEnabled = 0;
    FocalLength = CAMERA_FOCAL_LENGTH;
}

static void RunChaseRule() {
    ResetZoom();
    SetChaseCamera(CameraTargetCar);
}

// The tripod stands 512 above the ground under the camera, found where the tick left the
// camera, so that a drawn frame cannot shift it.
static void RunTripodRule() {
    ResetZoom();
    if (IsCameraInControl()) CameraOffset.y = -float(GetGroundHeight(&CameraPosition)) - TRIPOD_HEIGHT;
    ChaseCameraDistance = CHASE_CAMERA_DISTANCE;
    SetTripodCamera(CameraTargetCar);
}

static void RunInCarRule() {
    ResetZoom();
    SetInCarCamera(InCarCameraCar);
}

static void RunFixedRule() { SetFixedCamera(-1); }
static void RunFixedLookingRule() { SetFixedCamera(CameraTargetCar); }

using CAMERA_RULE = void (*)();

// Null: the camera stays where it is (the cut-scene places its own camera).
static constexpr CAMERA_RULE CameraRules[CAMERA_MODE_COUNT] = {
    RunChaseRule,                                          // 0 chase
    RunTripodRule,                                         // 1 tripod
    RunInCarRule,                                          // 2 in-car
    nullptr,                                               // 3
    nullptr,                                               // 4
    nullptr,                                               // 5
    SetFreeCamera,                                         // 6 free
    UpdateSceneCamera,                                     // 7 cut-scene
    SetBumperCamera,                                       // 8 bumper
    SetTargetPointCamera,                                  // 9 target point
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 10..15
    RunFixedRule,                                          // 16 fixed
    RunFixedLookingRule,                                   // 17 fixed, watching
};
static_assert(CameraRules[CAMERA_CHASE] == RunChaseRule && CameraRules[CAMERA_TRIPOD] == RunTripodRule &&
              CameraRules[CAMERA_IN_CAR] == RunInCarRule && CameraRules[CAMERA_FREE] == SetFreeCamera &&
              CameraRules[CAMERA_CUT_SCENE] == UpdateSceneCamera && CameraRules[CAMERA_BUMPER] == SetBumperCamera &&
              CameraRules[CAMERA_TARGET_POINT] == SetTargetPointCamera && CameraRules[CAMERA_FIXED] == RunFixedRule &&
              CameraRules[CAMERA_FIXED_LOOKING] == RunFixedLookingRule);

static void RunCameraRule() {
    if (CameraMode >= CAMERA_MODE_COUNT) return;
    const CAMERA_RULE rule = CameraRules[CameraMode];
    if (rule) rule();
}

// A camera that wandered off (the free camera's keys, a director camera far away) comes back
// behind the player. Exactly at the leash it stays.
static void KeepCameraNearPlayer() {
    const CAR_STATE& player = Cars[PLAYER_CAR];
    const double dx = double(CameraPosition.x) - player.position[0];
    const double dz = double(CameraPosition.z) - player.position[2];
    if (dx * dx + dz * dz <= double(CAMERA_LEASH) * CAMERA_LEASH) return;
    CameraMode = CAMERA_CHASE;
    CameraOffset.y = CHASE_CAMERA_HEIGHT;
    ChaseCameraDistance = CHASE_CAMERA_DISTANCE;
    ChaseCameraYawOffset = CHASE_CAMERA_BEHIND;
}

void UpdateCamera(int noControl) {
    if (OptionToggles.CheatOverheadView && !IsDirectorActive()) {
        SetOverheadCamera();
        return;
    }
    CameraNoControl = noControl;
    if (MocapScene.MocapSceneActive) CameraMode = CAMERA_CUT_SCENE;
    if (noControl == 0 && IsCameraSteered()) CameraLookAngle = LookAngle;
    // Training follows the ghost car and nothing else.
    if (TrainingGame != 0 && TrainingMode == 0) {
        ResetZoom();
        SetChaseCamera(LEAD_CAR);
        return;
    }
    RunCameraRule();
    if (noControl == 0) KeepCameraNearPlayer();
}
