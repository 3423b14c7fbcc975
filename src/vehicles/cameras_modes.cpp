// The rules of the camera modes: the chase camera behind a car, the tripod and fixed cameras
// that watch one, the in-car and bumper cameras mounted on one, the free and overhead views
// from above, and the target point that watches the explosion.
#include <cmath>
#include <cstdlib>

#include "Engine/3dfx/screen.h"
#include "frontend/config.h"
#include "interface/Director.h"
#include "platform/input.h"
#include "vehicles/cameras.h"
#include "vehicles/cars.h"
#include "vehicles/chopper.h"
#include "vehicles/roadusers.h"

constexpr int32_t LOOK_ANGLE_SHIFT = 16;
constexpr int32_t FOLLOW_DIVISOR = 8;
constexpr int32_t TRIPOD_DIVISOR = 10;
constexpr int64_t AIM_SCALE = 256;
constexpr int64_t AIM_RANGE = 64000;
constexpr int16_t STRAIGHT_DOWN = ANGLE_RIGHT;

constexpr VECTOR OTHER_CAR_EYE = {5.0f, -115.0f, 150.0f, 0};
constexpr VECTOR BUMPER_EYE = {0, 60.0f, 350.0f, 0};

constexpr float OVERHEAD_MARGIN = 2000.0f;
constexpr float OVERHEAD_HIGHEST = 28672.0f;
constexpr int32_t FREE_CAMERA_STEP = 512;
constexpr uint8_t SCAN_UP = 0xC8;
constexpr uint8_t SCAN_LEFT = 0xCB;
constexpr uint8_t SCAN_RIGHT = 0xCD;
constexpr uint8_t SCAN_DOWN = 0xD0;

constexpr float FIXED_ZOOM_FOCAL_LENGTH = 1152.0f;
constexpr float WATCH_ZOOM_PER_UNIT = 0.2f;
constexpr float WATCH_ZOOM_LONGEST = 2112.0f;

constexpr float BLAST_VIEW_DISTANCE = 3000.0f;
constexpr float BLAST_SLIDE_DIVISOR = 20.0f;
constexpr int32_t SHAKE_TICKS = 48;

static int32_t WrapAngleDifference(int32_t a) { return ((a + 2048) & ANGLE_MASK) - 2048; }

static VECTOR GetCarPoint(const CAR_STATE& car) {
    return {float(car.position[0]), -float(car.position[1]), float(car.position[2]), 0};
}

static int32_t GetLookYaw() { return CameraLookAngle / (1 << LOOK_ANGLE_SHIFT); }

// Points the camera along (dx, dy, dz) with the horizontal length h; the four are worked to
// at most 64000 so that the arctangent's integers never overflow, whatever the distance.
static void AimCamera(int64_t dx, int64_t dy, int64_t dz, int64_t h) {
    while (h > AIM_RANGE || std::llabs(dy) > INT32_MAX / 2) dx /= 4, dy /= 4, dz /= 4, h /= 4;
    CameraAngles.x = int16_t((ANGLE_RIGHT - ArcTan2(int32_t(h), int32_t(dy))) & ANGLE_MASK);
    CameraAngles.y = int16_t(-ArcTan2(int32_t(dx), int32_t(dz)) & ANGLE_MASK);
    CameraAngles.z = 0;
    UpdateCameraMatrix();
}

// The chase camera's aim: whole units, the horizontal length rounded.
static void LookAtCar(const VECTOR& car) {
    const float dx = car.x - CameraPosition.x, dy = car.y - CameraPosition.y, dz = car.z - CameraPosition.z;
    const int64_t h = std::llround(std::sqrt(double(dx) * dx + double(dz) * dz));
    AimCamera(int64_t(dx), int64_t(dy), int64_t(dz), h);
}

// The watching cameras' aim, in 1/256 unit so that a car close by is aimed at as finely as
// one far away. Returns the distance to the car.
static float WatchCar(const VECTOR& car) {
    const float dx = car.x - CameraPosition.x, dy = car.y - CameraPosition.y, dz = car.z - CameraPosition.z;
    const double h = std::sqrt(double(dx) * dx + double(dz) * dz);
    AimCamera(int64_t(dx) * AIM_SCALE, int64_t(dy) * AIM_SCALE, int64_t(dz) * AIM_SCALE, int64_t(h) * AIM_SCALE);
    return float(std::sqrt(h * h + double(dy) * dy));
}

// ---- Chase ---------------------------------------------------------------------------------

// While replay frames stand still the chase camera sits square behind its car at once.
static void FollowCar(const CAR_STATE& car) {
    if (!IsCameraInControl()) return;
    const int32_t yaw = (car.heading + ChaseCameraYawOffset) & ANGLE_MASK;
    if (DirectorState.words[DIRECTOR_RUNNING_WORD] == 0) CameraYaw = yaw;
    else CameraYaw = (CameraYaw + WrapAngleDifference(yaw - CameraYaw) / FOLLOW_DIVISOR) & ANGLE_MASK;
    CameraPitch = (CameraPitch + WrapAngleDifference(-car.pitch - CameraPitch) / FOLLOW_DIVISOR) & ANGLE_MASK;
}

// The offset (0, height, distance) turned by the followed pitch and yaw, the look keys
// swinging it round the car.
static VECTOR GetChaseOffset() {
    MATRIX turn;
    IdentityMatrix(&turn);
    // The blast throws the car about; the camera keeps level.
    if (BombTriggered == 0) RotateMatrixX(&turn, CameraPitch);
    RotateMatrixY(&turn, -(CameraYaw - GetLookYaw()));
    VECTOR offset = {0, CameraOffset.y, ChaseCameraDistance, 0};
    CurrentMatrix = &turn;
    ApplyMatrixTransposed(&offset);
    return offset;
}

void SetChaseCamera(int car) {
    const CAR_STATE& followed = Cars[GetCameraCar(car)];
    FollowCar(followed);
    const VECTOR point = GetCarPoint(followed);
    VECTOR offset = GetChaseOffset();
    CameraPosition = *AddVector(&offset, &point);
    CollideCamera(1);
    LookAtCar(point);
}

// ---- Tripod and fixed ----------------------------------------------------------------------

static float StepToward(float from, float to) { return from + float(int32_t(to - from) / TRIPOD_DIVISOR); }

void SetTripodCamera(int car) {
    if (IsCameraInControl()) {
        CameraPosition.x = StepToward(CameraPosition.x, CameraOffset.x);
        CameraPosition.y = StepToward(CameraPosition.y, CameraOffset.y);
        CameraPosition.z = StepToward(CameraPosition.z, CameraOffset.z);
    }
    WatchCar(GetCarPoint(Cars[GetCameraCar(car)]));
}

static float GetWatchZoom(float distance) {
    const float focal = std::fabs(distance * WATCH_ZOOM_PER_UNIT);
    if (focal < CAMERA_FOCAL_LENGTH) return CAMERA_FOCAL_LENGTH;
    return focal > WATCH_ZOOM_LONGEST ? WATCH_ZOOM_LONGEST : focal;
}

void SetFixedCamera(int car) {
    CameraPosition = FixedCameraPosition;
    CollideCamera(0);
    if (car == -1) {
        CameraAngles = FixedCameraAngles;
        FocalLength = CameraZoomEnabled ? FIXED_ZOOM_FOCAL_LENGTH : CAMERA_FOCAL_LENGTH;
        UpdateCameraMatrix();
        return;
    }
    const float distance = WatchCar(GetCarPoint(Cars[GetCameraCar(car)]));
    FocalLength = CameraZoomEnabled ? GetWatchZoom(distance) : CAMERA_FOCAL_LENGTH;
}

// ---- Mounted on a car ----------------------------------------------------------------------

// The car's own angles, the look keys turning the view; the eye rides with the car.
static void MountCamera(const CAR_STATE& car, const VECTOR& eye) {
    const int32_t pitch = car.pitch & ANGLE_MASK;
    const int32_t yaw = (GetLookYaw() - car.yaw) & ANGLE_MASK;
    const int32_t roll = car.roll & ANGLE_MASK;
    CameraAngles = {int16_t(pitch), int16_t(yaw), int16_t(roll)};
    IdentityMatrix(&CameraMatrix);
    RotateMatrixZ(&CameraMatrix, roll);
    RotateMatrixX(&CameraMatrix, pitch);
    RotateMatrixY(&CameraMatrix, yaw);
    TransposeMatrix(&CameraMatrix, &CameraMatrixTransposed);
    VECTOR offset = eye;
    CurrentMatrix = &CameraMatrix;
    ApplyMatrixTransposed(&offset);
    const VECTOR point = GetCarPoint(car);
    CameraPosition = *AddVector(&offset, &point);
}

static const VECTOR& GetPlayerEye() {
    if (PlayerCarType < 0 || PlayerCarType >= IN_CAR_EYE_TYPES) return OTHER_CAR_EYE;
    return InCarEyeOffsets[PlayerCarType];
}

void SetInCarCamera(int car) {
    car = GetCameraCar(car);
    MountCamera(Cars[car], car == PLAYER_CAR ? GetPlayerEye() : OTHER_CAR_EYE);
}

void SetBumperCamera() { MountCamera(Cars[PLAYER_CAR], BUMPER_EYE); }

// ---- From above ----------------------------------------------------------------------------

static void LookStraightDown() {
    CameraAngles = {STRAIGHT_DOWN, 0, 0};
    UpdateCameraMatrix();
}

static bool IsKeyHeld(uint8_t code) { return KeyState[code] != 0; }

static void MoveFreeCamera() {
    if (IsKeyHeld(SCAN_LEFT)) FreeCameraOffset[0] -= FREE_CAMERA_STEP;
    if (IsKeyHeld(SCAN_RIGHT)) FreeCameraOffset[0] += FREE_CAMERA_STEP;
    if (IsKeyHeld(SCAN_UP)) FreeCameraOffset[2] += FREE_CAMERA_STEP;
    if (IsKeyHeld(SCAN_DOWN)) FreeCameraOffset[2] -= FREE_CAMERA_STEP;
}

void SetFreeCamera() {
    if (IsCameraInControl()) MoveFreeCamera();
    const CAR_STATE& player = Cars[PLAYER_CAR];
    CameraPosition.x = float(player.position[0] + FreeCameraOffset[0]);
    CameraPosition.y = float(-player.position[1] - FreeCameraOffset[1]);
    CameraPosition.z = float(player.position[2] + FreeCameraOffset[2]);
    LookStraightDown();
}

void SetOverheadCamera() {
    const CAR_STATE& player = Cars[PLAYER_CAR];
    const float height = std::fmin(DrawDistance - OVERHEAD_MARGIN, OVERHEAD_HIGHEST);
    CameraPosition.x = float(player.position[0]);
    CameraPosition.y = -float(player.position[1]) - height;
    CameraPosition.z = float(player.position[2]);
    LookStraightDown();
    CameraMode = CAMERA_FREE;
}

// ---- The explosion -------------------------------------------------------------------------

// Toward or away from the blast, to watch it from 3000 across. Straight above the centre there
// is no way to choose, and the camera stays.
static void SlideTowardBlast() {
    const float dx = CameraPosition.x - ExplosionCentre[0];
    const float dz = CameraPosition.z - ExplosionCentre[2];
    const float d = std::sqrt(dx * dx + dz * dz);
    if (d < 1.0f) return;
    const float share = (BLAST_VIEW_DISTANCE - d) / (BLAST_SLIDE_DIVISOR * d);
    CameraPosition.x += dx * share;
    CameraPosition.z += dz * share;
}

// The picture only: the shake draws on the effects' generator, never the game's.
static void ShakeCamera() {
    const int r = std::rand();
    if (ExplosionTimer >= (r & 63)) return;
    const int a = (SHAKE_TICKS - ExplosionTimer) / 2;
    if (r & 0x2000) CameraAngles.x = int16_t((CameraAngles.x + a) & ANGLE_MASK);
    if (r & 0x1000) CameraAngles.x = int16_t((CameraAngles.x - a) & ANGLE_MASK);
    if (r & 0x800) CameraAngles.y = int16_t((CameraAngles.y + a) & ANGLE_MASK);
    if (r & 0x400) CameraAngles.y = int16_t((CameraAngles.y - a) & ANGLE_MASK);
}

void SetTargetPointCamera() {
    CameraAngles = TargetCameraAngles;
    if (IsCameraInControl()) SlideTowardBlast();
    CollideCamera(1);
    if (ExplosionTimer < SHAKE_TICKS) ShakeCamera();
    UpdateCameraMatrix();
}
