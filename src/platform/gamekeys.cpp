// The in-game keys that belong to the platform: the view size, the screenshot, the pause, the
// draw and mirror distances and the player's camera.
#include <cstdint>

#include "Engine/3dfx/screen.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/pause.h"
#include "platform/debug.h"
#include "platform/debugtext.h"
#include "platform/gameloop.h"
#include "platform/gamesteps.h"
#include "platform/input.h"
#include "platform/maths.h"
#include "vehicles/cameras.h"
#include "vehicles/cars.h"
#include "vehicles/cops.h"
#include "world/map.h"

// DirectInput scan codes.
constexpr uint8_t SCAN_ESCAPE = 1;
constexpr uint8_t SCAN_MINUS = 12;
constexpr uint8_t SCAN_EQUALS = 13;
constexpr uint8_t SCAN_F9 = 67;
constexpr uint8_t SCAN_F10 = 68;
constexpr uint8_t SCAN_F11 = 87;
constexpr uint8_t SCAN_F12 = 88;

// KEY_BINDINGS slots.
constexpr int SLOT_DRAW_NEARER = 0;
constexpr int SLOT_DRAW_FARTHER = 1;
constexpr int SLOT_MIRROR_NEARER = 2;
constexpr int SLOT_MIRROR_FARTHER = 3;
constexpr int SLOT_LOOK_LEFT = 11;
constexpr int SLOT_LOOK_RIGHT = 12;
constexpr int SLOT_LOOK_BACK = 13;
constexpr int SLOT_CAMERA = 16;
constexpr int SLOT_FIXED_CAMERA = 17;

// From nearest to farthest is ten steps for the draw distance and nine for the mirror.
constexpr float DISTANCE_STEP = 3000.0f;
constexpr float DRAW_DISTANCE_NEAREST = 15000.0f;
constexpr float DRAW_DISTANCE_FARTHEST = 45000.0f;
constexpr float MIRROR_DISTANCE_NEAREST = 15000.0f;
constexpr float MIRROR_DISTANCE_FARTHEST = 42000.0f;
// Stored in DetailPreset whenever a key changes a distance, since the settings then no longer
// match the preset chosen before.
constexpr uint32_t DETAIL_CUSTOM = 4;

// Both angles carry 16 fractional bits; looking back turns twice as far as looking to a side.
constexpr int32_t LOOK_SIDE = 1024 << 16;
constexpr int32_t LOOK_BACK = 2048 << 16;

static bool IsKeyHeld(uint8_t code) { return KeyState[code] != 0; }
static bool IsSlotHeld(int slot) { return IsKeyHeld(KEY_BINDINGS[slot]); }
static bool IsSlotHit(int slot) { return IsKeyHit(KEY_BINDINGS[slot]) != 0; }

// Each held key moves its distance one step every tick, within its range.
static void HandleDistanceKeys() {
    // The limit is tested before the step: from 18000 the key goes to 15000 and then has no
    // effect.
    if (IsSlotHeld(SLOT_DRAW_NEARER) && DrawDistance > DRAW_DISTANCE_NEAREST) {
        DrawDistance -= DISTANCE_STEP;
        // Runs after the new distance is stored.
        GAME_STEP(BuildDrawSpans());
        DetailPreset = DETAIL_CUSTOM;
    }
    if (IsSlotHeld(SLOT_DRAW_FARTHER) && DrawDistance < DRAW_DISTANCE_FARTHEST) {
        DrawDistance += DISTANCE_STEP;
        GAME_STEP(BuildDrawSpans());
        DetailPreset = DETAIL_CUSTOM;
    }
    if (IsSlotHeld(SLOT_MIRROR_NEARER) && MirrorDistance > MIRROR_DISTANCE_NEAREST) {
        MirrorDistance -= DISTANCE_STEP;
        GAME_STEP(InitMirror(MirrorDistance));
        DetailPreset = DETAIL_CUSTOM;
    }
    if (IsSlotHeld(SLOT_MIRROR_FARTHER) && MirrorDistance < MIRROR_DISTANCE_FARTHEST) {
        MirrorDistance += DISTANCE_STEP;
        GAME_STEP(InitMirror(MirrorDistance));
        DetailPreset = DETAIL_CUSTOM;
    }
}

// F9 puts the car back on its wheels, F10 switches car collisions, F11 the cops' grid and routes.
static void HandleDebugKeys() {
    if (IsKeyHit(SCAN_F9)) GAME_STEP(ResetCurrentCar());
    if (IsKeyHit(SCAN_F10)) CarCollisionsOff = CarCollisionsOff ? 0 : 1;
    if (IsKeyHit(SCAN_F11)) ShowCopRoutes = ShowCopRoutes ? 0 : 1;
}

// The view size and the screenshot work during a pause; everything after the GamePaused test does
// not.
void HandleSystemKeys() {
    if (IsKeyHeld(SCAN_MINUS)) GAME_STEP(ShrinkViewWindow());
    if (IsKeyHeld(SCAN_EQUALS)) GAME_STEP(GrowViewWindow());
    if (IsKeyHit(SCAN_F12)) GAME_STEP(SaveScreenshot());
    if (GamePaused == 1) return;
    if (IsKeyHit(SCAN_ESCAPE) && GetDirectorMode() == 0) GAME_STEP(RequestPause(1));
    if (DebugKeys) HandleDebugKeys();
    HandleCameraKeys();
    HandleDistanceKeys();
}

// The cycle is chase, in-car, bumper and chase again. Any other mode, such as the fixed camera,
// also leads back to chase.
static uint8_t GetNextCameraMode(uint8_t mode) {
    if (mode == CAMERA_CHASE) return CAMERA_IN_CAR;
    if (mode == CAMERA_IN_CAR) return CAMERA_BUMPER;
    return CAMERA_CHASE;
}

// Looking back keeps the side of the last look.
static int32_t GetLookAngle() {
    // Left wins over right, and right over back, when several are held.
    if (IsSlotHeld(SLOT_LOOK_LEFT)) return LOOK_SIDE;
    if (IsSlotHeld(SLOT_LOOK_RIGHT)) return -LOOK_SIDE;
    // LookAngle still holds the previous result here, because HandleCameraKeys assigns it only
    // after the return. Going from left straight to back gives +LOOK_BACK, and holding the key
    // keeps that sign. From right or from 0 it gives -LOOK_BACK.
    if (IsSlotHeld(SLOT_LOOK_BACK)) return LookAngle > 0 ? LOOK_BACK : -LOOK_BACK;
    return 0;
}

// Reads the new CameraMode, so it must run after the switch. Chase gets its standard height,
// distance and yaw back, whatever they were before.
static void PlaceSwitchedCamera() {
    if (CameraMode == CAMERA_CHASE) {
        CameraOffset.y = CHASE_CAMERA_HEIGHT;
        ChaseCameraDistance = CHASE_CAMERA_DISTANCE;
        ChaseCameraYawOffset = CHASE_CAMERA_BEHIND;
    } else {
        InCarCameraCar = 0;
    }
}

// The first press fixes the camera where it is now, with zoom off. A further press in that mode
// moves the fixed point to the current camera position and toggles the zoom.
static void HandleFixedCameraKey() {
    if (!IsSlotHit(SLOT_FIXED_CAMERA)) return;
    FixedCameraPosition = CameraPosition;
    if (CameraMode == CAMERA_FIXED_LOOKING) {
        CameraZoomEnabled = CameraZoomEnabled ? 0 : 1;
    } else {
        CameraMode = CAMERA_FIXED_LOOKING;
        CameraZoomEnabled = 0;
    }
}

// Does nothing unless the director mode is 0, so LookAngle then keeps its value. The fixed-camera
// key comes last and therefore decides the mode when both camera keys are hit together.
void HandleCameraKeys() {
    if (GetDirectorMode() != 0) return;
    const bool switched = IsSlotHit(SLOT_CAMERA);
    if (switched) CameraMode = GetNextCameraMode(CameraMode);
    LookAngle = GetLookAngle();
    if (switched) PlaceSwitchedCamera();
    HandleFixedCameraKey();
}
