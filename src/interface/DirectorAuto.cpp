// The automatic director: while a replay is watched, a camera is made at each point of the
// recorded route that no camera stands near. The choices come from the director's own random
// numbers, so the same replay gets the same cameras and the simulation is never disturbed.
#include "interface/DirectorAuto.h"

#include <cmath>
#include <cstdlib>

#include "interface/Director.h"

#include "frontend/gvars.h"
#include "interface/DirectorPlay.h"
#include "missions/cutscene.h"
#include "platform/general.h"
#include "platform/maths.h"
#include "platform/sound.h"
#include "vehicles/cameras.h"
#include "vehicles/cars.h"
#include "vehicles/ground.h"
#include "vehicles/traffic.h"
#include "world/regions.h"
#include "world/roadbits.h"

// Decides at a given frame whether the replay needs another camera, and builds it.
// GetCameraForEdit returns the camera starting there or has AddAutoCamera make and store one;
// EditCameraAtFrame copies the result to EditCamera and moves the listener to it. A new camera
// gets its shot, place, height and region check in that order, because the later steps read the
// type and position the earlier ones set. The random draws form one sequence, so an added or
// dropped draw changes the cameras that follow.
constexpr int32_t INTERVIEW_CITY = 4;
constexpr int32_t NEAREST_ROUTE_GAP = 150;
constexpr int64_t NEARBY_SQUARED = 900000000;  // 30000 from the player

int32_t IsInLoadedRegion(float x, float z) {
    MAP_POSITION at;
    SetMapPosition(&at, x, z);
    if (at.region < 0) return 0;
    // Region 0 is a valid region, so the result is shifted by one and 0 is left to mean not
    // loaded.
    for (int32_t resident : ResidentRegions)
        if (resident == at.region) return at.region + 1;
    return 0;
}

// A police car the cops drive (not one the traffic or a script has), within 30000 of the player.
static bool IsNearbyCopCar(int32_t car) {
    const TRAFFIC_SLOT& s = TrafficSlots[car - 1];
    if (s.copSlot == 0 || s.carClass != CLASS_COP || s.control != CONTROL_COP) return false;
    const CAR_STATE& player = Cars[PLAYER_CAR];
    // Widened before squaring: at 50000 apart the square is 2500000000, more than a signed 32-bit
    // value holds.
    const int64_t dx = Cars[car].position[0] - player.position[0], dz = Cars[car].position[2] - player.position[2];
    return dx * dx + dz * dz <= NEARBY_SQUARED;
}

// Does not wrap: with cop cars 3 and 7 near, repeated calls give 3, 7, then 0, and passing that 0
// back starts the round again.
int32_t FindNearbyCar(int32_t after) {
    for (int32_t car = (after < 0 ? 0 : after) + 1; car <= TRAFFIC_SLOT_COUNT; car++)
        if (IsNearbyCopCar(car)) return car;
    return 0;
}

int32_t CountNearbyCars() {
    int32_t count = 0;
    for (int32_t car = 1; car <= TRAFFIC_SLOT_COUNT; car++)
        if (IsNearbyCopCar(car)) count++;
    return count;
}

int32_t CameraCellTest(int32_t x, int32_t z) {
    GetRoadAtPosition(x, z);
    return 1;
}

static void ChooseChaseShot(DIRECTOR_CAMERA* c) {
    const CAR_STATE& player = Cars[PLAYER_CAR];
    c->type = CAMERA_CHASE;
    c->yawOffset = -DirectorRandom() & 0xfff;
    // Gives 2000 to 3534 (2000 + 1023 + 511), inside the 20 to 15000 that CheckCameraValid accepts
    // for a chase camera.
    c->distance = 2000 + (DirectorRandom() & 0x3ff) + ((DirectorRandom() >> 1) & 0x1ff);
    c->maxDistance = c->distance;
    c->offset[1] = -(DirectorRandom() & 0xff) - 100;
    // Offset 0 at distance 3000 stands 3000 along +z from the player, offset 1024 stands 3000
    // along +x. ChooseHeight sets the height later.
    c->position[0] = player.position[0] - int32_t(std::lround(GetSine(-c->yawOffset) * float(c->distance)));
    c->position[2] = player.position[2] + int32_t(std::lround(GetSine(1024 - c->yawOffset) * float(c->distance)));
}

static void ChooseShot(DIRECTOR_CAMERA* c) {
    // Of the eight draws, one gives a chase, two a zoomed watch, one an in-car view and four a
    // plain watch.
    switch (DirectorRandom() & 7) {
        case 0:
            ChooseChaseShot(c);
            break;
        case 3:
        case 6:
            c->type = CAMERA_FIXED_LOOKING;
            c->zoom = 1;
            break;
        case 5:
            c->type = CAMERA_IN_CAR;
            c->targetCar = FindNearbyCar(0);
            break;
        default:
            c->type = CAMERA_FIXED_LOOKING;
            break;
    }
}

static void PlaceShot(DIRECTOR_CAMERA* c, const WAYPOINT& next, int32_t frame) {
    if (next.frame >= GetReplayLength()) {
        c->type = CAMERA_CHASE;
        c->targetCar = 0;
        WriteDebugLog("Camera changed to type 0 because went beyond replay length.");
        return;
    }
    if (c->type == CAMERA_FIXED_LOOKING) {
        const WAYPOINT* previous = WaypointAtFrame(frame);
        // With no waypoint behind, both ends are the next point, so the midpoint is that point
        // itself.
        const int32_t px = previous ? previous->x : next.x, pz = previous ? previous->z : next.z;
        c->position[0] = (px + next.x) / 2;
        c->position[2] = (pz + next.z) / 2;
    } else if (c->type == CAMERA_IN_CAR) {
        c->position[0] = next.x;
        c->position[2] = next.z;
    }
}

static void ChooseHeight(DIRECTOR_CAMERA* c) {
    const int32_t at[3] = {c->position[0], 0, c->position[2]};
    const int32_t g = GetGroundHeightInt(at);
    // Camera heights run opposite to ground heights: -g is the ground and smaller is higher. The
    // draw lands 70 to 1093 above it, so ground 500 gives -570 to -1593.
    int32_t y = CurrentCity == INTERVIEW_CITY ? -g - 200 : -(DirectorRandom() & 0x3ff) - g - 70;
    if (y > -g) y = -g - 100;
    if (std::abs(g + y) > 1600) y = -g - 1600;
    c->position[1] = y;
}

void CreateNewAutoCamera(DIRECTOR_CAMERA* c, int32_t frame) {
    *c = DIRECTOR_CAMERA{};
    const WAYPOINT* next = NextWaypoint(frame);
    if (!next) {
        WriteDebugLog("CreateNewAutoCamera: No waypoint found, function failed.");
        return;
    }
    if (frame >= next->frame) {
        c->type = CAMERA_IN_CAR;
        MakeChaseCamera(c);
        return;
    }
    c->automatic = 1;
    c->targetCar = 0;
    ChooseShot(c);
    PlaceShot(c, *next, frame);
    ChooseHeight(c);
    const bool followsCar = c->type == CAMERA_CHASE || c->type == CAMERA_IN_CAR;
    // Only a shot that stands at a place can fall outside the resident regions; the other two go
    // with their car.
    if (!followsCar && !IsInLoadedRegion(float(c->position[0]), float(c->position[2]))) {
        c->type = CAMERA_IN_CAR;
        c->targetCar = 0;
    }
    // Copied after ChooseHeight, so the held point has the final height too.
    for (int k = 0; k < 4; k++) c->holdPosition[k] = c->position[k];
}

static DIRECTOR_CAMERA* AddAutoCamera(int32_t frame) {
    DIRECTOR_CAMERA camera;
    CreateNewAutoCamera(&camera, frame);
    return AddDirectorCamera(&camera, frame < 4 ? 2 : frame);
}

DIRECTOR_CAMERA* GetCameraForEdit(int32_t frame) {
    if (MocapScene.MocapSceneActive) return nullptr;
    if (DIRECTOR_CAMERA* starting = FindCameraAtFrame(frame)) return starting;
    if (GetCameraCount() == 0) return AddAutoCamera(frame);
    const WAYPOINT* point = WaypointAtFrame(frame);
    if (!point) return nullptr;
    // The gap is measured from the waypoint's frame, not the current one.
    const DIRECTOR_CAMERA* nearest = FindNearestCamera(point->frame);
    if (nearest && FrameDistance(nearest, point->frame) < NEAREST_ROUTE_GAP) return nullptr;
    // In a replay of 1000 frames, no camera is added from frame 850 on, unless the list is empty.
    if (frame + NEAREST_ROUTE_GAP >= GetReplayLength()) return nullptr;
    return AddAutoCamera(frame);
}

void EditCameraAtFrame(int32_t frame) {
    DIRECTOR_CAMERA* camera = GetCameraForEdit(frame);
    if (!camera) return;
    // Frames 0 to 3 all become start frame 2, as in AddAutoCamera.
    camera->startFrame = frame < 4 ? 2 : frame;
    EditCamera = *camera;
    SetListenerPosition(float(camera->position[0]), float(camera->position[1]), float(camera->position[2]));
}
