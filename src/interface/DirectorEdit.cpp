// The director's edit modes: the held keys move the edited camera (a chase camera around its
// car, any other along its own axes), change the start frame of the camera in force, or turn
// a static camera; and the checks that keep a camera within reach of the car it shows.
#include "interface/DirectorEdit.h"

#include <cmath>
#include <cstdlib>

#include "interface/Director.h"
#include "interface/DirectorIcons.h"
#include "interface/DirectorPlay.h"
#include "platform/maths.h"
#include "vehicles/cameras.h"
#include "vehicles/cars.h"
#include "vehicles/traffic.h"

constexpr int32_t CHASE_STEP = 40, FIXED_STEP = 20, FAST_FACTOR = 2, FAST_FIXED_STEP = 80;
constexpr int32_t NEAREST_CHASE = 20, FARTHEST_CHASE = 15000;
constexpr int64_t RANGE_SQUARED = 225000000;     // 15000 from the player
constexpr int64_t TARGET_SQUARED = 900000000;    // 30000 from the target car
constexpr int64_t SQUEEZED_SQUARED = 9999;       // a chase camera on top of its car
constexpr int32_t TURN_STEP = 20, RAISE_STEP = 40;
constexpr int32_t STRAY_YAW_OFFSET = 1280;

static int32_t CurrentFrame() { return int32_t(DirectorWord(DIRECTOR_FRAME_WORD)); }

static const CAR_STATE& TargetCar(const DIRECTOR_CAMERA* c) { return Cars[GetCameraCar(c->targetCar)]; }

static bool IsFixedType(int32_t type) { return type == CAMERA_FIXED || type == CAMERA_FIXED_LOOKING; }

static int64_t SquaredReach(int32_t dx, int32_t dz) { return int64_t(dx) * dx + int64_t(dz) * dz; }

// ---- Select in the edit modes ----

int HandleEditSelect(uint32_t flags) {
    uint32_t& latch = DirectorWord(DIRECTOR_SELECT_LATCH_WORD);
    if (latch) {
        if (!(flags & CONTROL_SELECT)) latch = 0;
        return 0;
    }
    if (!(flags & CONTROL_SELECT)) return 0;
    SetDirectorMode(MODE_MENU_SETTLED, GetSelectedIcon(), 0);
    return 1;
}

// ---- Mode 8: moving the camera ----

void EditChaseCamera(uint32_t flags) {
    DIRECTOR_CAMERA& c = EditCamera;
    const int32_t step = (flags & CONTROL_FAST) ? CHASE_STEP * FAST_FACTOR : CHASE_STEP;
    const int32_t heading = TargetCar(&c).heading;
    int32_t a = heading + c.yawOffset;
    if (flags & CONTROL_LEFT) a += step / 8;
    if (flags & CONTROL_RIGHT) a -= step / 8;
    if (flags & CONTROL_MINUS) c.offset[1] -= step;
    if (flags & CONTROL_PLUS) c.offset[1] += step;
    if (flags & CONTROL_UP) c.distance -= step;
    if (flags & CONTROL_DOWN) c.distance += step;
    if (c.distance < NEAREST_CHASE) c.distance = NEAREST_CHASE;
    if (c.distance > FARTHEST_CHASE) c.distance = FARTHEST_CHASE;
    c.maxDistance = c.distance;
    c.yawOffset = (a - heading) & ANGLE_MASK;
    c.yaw = a & ANGLE_MASK;
    PlaceChaseCamera(&c);
}

// The edited camera is shown where it has moved unless a wall stands between it and the view
// it leaves; then it stays with the live camera.
static void ShowEditedCamera() {
    if (IsCameraLineClear(float(EditCamera.position[0]), float(EditCamera.position[1]), float(EditCamera.position[2]))) {
        ApplyCamera(&EditCamera);
        return;
    }
    ReadBackCamera(&EditCamera);
    ApplyCamera(&EditCamera);
}

// Along the live camera's axes in the world: its right and forward columns.
static void MoveAlongCameraAxes(DIRECTOR_CAMERA* c, uint32_t flags) {
    const float step = float((flags & CONTROL_FAST) ? FAST_FIXED_STEP : FIXED_STEP);
    const MATRIX& axes = CameraMatrixTransposed;
    float move[3] = {0, 0, 0};
    const auto along = [&](int column, float amount) {
        for (int k = 0; k < 3; k++) move[k] += axes.m[k][column] * amount;
    };
    if (flags & CONTROL_UP) along(2, step);
    if (flags & CONTROL_DOWN) along(2, -step);
    if (flags & CONTROL_LEFT) along(0, -step);
    if (flags & CONTROL_RIGHT) along(0, step);
    if (flags & CONTROL_MINUS) move[1] -= step;
    if (flags & CONTROL_PLUS) move[1] += step;
    for (int k = 0; k < 3; k++) {
        c->position[k] = int32_t(std::lround(float(c->position[k]) + move[k]));
        c->holdPosition[k] = c->position[k];
    }
}

void MoveFixedCamera(uint32_t flags) {
    if (HandleEditSelect(flags)) return;
    if (EditCamera.type == CAMERA_CHASE) {
        EditChaseCamera(flags);
        ClampCameraHeight(&EditCamera);
        ShowEditedCamera();
        return;
    }
    MoveAlongCameraAxes(&EditCamera, flags);
    KeepCameraInRange(&EditCamera);
    ClampCameraHeight(&EditCamera);
    ShowEditedCamera();
}

// ---- Mode 9: the start frame ----

void EditCameraClock(uint32_t flags) {
    if (HandleEditSelect(flags)) return;
    const int32_t frame = CurrentFrame();
    DIRECTOR_CAMERA* camera = CameraForFrame(frame);
    if (!camera) {
        SetDirectorMode(MODE_MENU_SETTLED, GetSelectedIcon(), 0);
        return;
    }
    if ((flags & CONTROL_LEFT) && camera->startFrame > 0) {
        // The camera before is swallowed when the start reaches it: no two share a frame.
        if (DIRECTOR_CAMERA* before = FindCameraAtFrame(camera->startFrame - 1)) DeleteCamera(before->id);
        camera->startFrame--;
    }
    if ((flags & CONTROL_RIGHT) && camera->startFrame < frame) camera->startFrame++;
    EditCamera.startFrame = camera->startFrame;
    EditCamera.id = camera->id;
}

// ---- Mode 10: turning a static camera ----

void EditCameraAngles(uint32_t flags) {
    if (HandleEditSelect(flags)) return;
    DIRECTOR_CAMERA& c = EditCamera;
    int32_t yaw = c.angles[1], pitch = c.angles[0];
    if (flags & CONTROL_LEFT) yaw += TURN_STEP;
    if (flags & CONTROL_RIGHT) yaw -= TURN_STEP;
    if (flags & CONTROL_UP) pitch += TURN_STEP;
    if (flags & CONTROL_DOWN) pitch -= TURN_STEP;
    if (flags & CONTROL_END) pitch = 0;
    if (flags & CONTROL_MINUS) c.holdPosition[1] -= RAISE_STEP;
    if (flags & CONTROL_PLUS) c.holdPosition[1] += RAISE_STEP;
    yaw &= ANGLE_MASK;
    pitch &= ANGLE_MASK;
    // No looking past straight up or straight down.
    if (pitch >= 1024 && pitch < 2048) pitch = 1024;
    else if (pitch >= 2048 && pitch < 3072) pitch = 3072;
    c.angles[0] = int16_t(pitch);
    c.angles[1] = int16_t(yaw);
    c.yawOffset = c.yaw = yaw;
    c.pitch = pitch;
    // The camera stands at its held point: the height check reads the position.
    c.position[1] = c.holdPosition[1];
    ClampCameraHeight(&c);
}

// ---- Keeping cameras sound ----

int KeepCameraInRange(DIRECTOR_CAMERA* c) {
    const CAR_STATE& player = Cars[PLAYER_CAR];
    if (SquaredReach(c->position[0] - player.position[0], c->position[2] - player.position[2]) <= RANGE_SQUARED) return 1;
    if (c->type == CAMERA_CHASE) {
        c->distance = c->maxDistance = FARTHEST_CHASE;
    } else if (IsFixedType(c->type)) {
        const int32_t dx = c->holdPosition[0] - player.position[0], dz = c->holdPosition[2] - player.position[2];
        const int32_t angle = ArcTan2(dx, dz);
        c->holdPosition[0] = player.position[0] + int32_t(std::lround(GetSine(angle) * float(FARTHEST_CHASE)));
        c->holdPosition[2] = player.position[2] + int32_t(std::lround(GetCosine(angle) * float(FARTHEST_CHASE)));
        for (int k = 0; k < 4; k++) c->position[k] = c->holdPosition[k];
    }
    return 1;
}

static int32_t StartOfCameraInForce() {
    const DIRECTOR_CAMERA* inForce = CameraForFrame(CurrentFrame());
    return inForce ? inForce->startFrame : CurrentFrame();
}

static void StoreAt(DIRECTOR_CAMERA* c, int32_t frame) {
    c->startFrame = frame;
    if (const DIRECTOR_CAMERA* stored = AddDirectorCamera(c, frame)) c->id = stored->id;
}

void FixCameraTarget(DIRECTOR_CAMERA* c) {
    // Only a camera taken from the list: a fresh edit camera has shown nothing yet.
    if (DirectorWord(DIRECTOR_MODE_WORD) == MODE_LIVE || c->id < 0) return;
    if (c->targetCar == -1) c->targetCar = 0;
    if (c->type == CAMERA_IN_CAR) return;
    const CAR_STATE& car = TargetCar(c);
    int64_t reach = 0;
    if (IsFixedType(c->type) || c->type == CAMERA_TRIPOD)
        reach = SquaredReach(c->position[0] - car.position[0], c->position[2] - car.position[2]);
    else if (c->type == CAMERA_CHASE)
        reach = int64_t(c->maxDistance) * c->maxDistance;
    else
        return;
    if (reach > TARGET_SQUARED) {
        c->targetCar = 0;
        c->type = CAMERA_CHASE;
        c->yawOffset = STRAY_YAW_OFFSET;
        c->offset[1] = int32_t(CHASE_CAMERA_HEIGHT);
        // A chase camera from a file may hold any distance: it comes back within reach.
        if (c->maxDistance > FARTHEST_CHASE) c->distance = c->maxDistance = FARTHEST_CHASE;
        StoreAt(c, CurrentFrame());
    } else if (c->type == CAMERA_CHASE && reach <= SQUEEZED_SQUARED) {
        c->type = CAMERA_IN_CAR;
        MakeChaseCamera(c);
        StoreAt(c, StartOfCameraInForce());
    }
}

void CheckCameraCar(DIRECTOR_CAMERA* c) {
    if (c->type != CAMERA_CHASE && c->type != CAMERA_IN_CAR) return;
    const int32_t car = c->targetCar;
    if (car < 1 || car > TRAFFIC_SLOT_COUNT) return;
    const TRAFFIC_SLOT& slot = TrafficSlots[car - 1];
    if (slot.copSlot != 0 && slot.carClass == CLASS_COP) return;
    c->targetCar = PLAYER_CAR;
    if (c->type == CAMERA_CHASE) {
        c->type = CAMERA_IN_CAR;
        MakeChaseCamera(c);
    }
    StoreAt(c, CurrentFrame());
}

// A camera the director can show: a type the camera system has, a car it holds and, for a
// chase camera, a distance it keeps.
int CheckCameraValid(const DIRECTOR_CAMERA* c) {
    if (!c) return 0;
    const bool knownType = c->type == CAMERA_CHASE || c->type == CAMERA_TRIPOD || c->type == CAMERA_IN_CAR ||
                           IsFixedType(c->type);
    if (!knownType || c->targetCar < -1 || c->targetCar >= CAR_COUNT) return 0;
    if (c->type == CAMERA_CHASE && (c->distance < NEAREST_CHASE || c->distance > FARTHEST_CHASE)) return 0;
    return 1;
}
