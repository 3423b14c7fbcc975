// Danger: the zone ahead of the player's car, the horn and the cops that scatter people, and the
// dive aside of a pedestrian that flees.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "vehicles/cars.h"
#include "vehicles/chairs.h"
#include "vehicles/felony.h"
#include "vehicles/pedestrians.h"
#include "vehicles/roadusers.h"
#include "vehicles/traffic.h"

// Decides which pedestrians flee and sends them into a sideways dive. BuildDangerZone turns a
// car's travel and width into a rectangle that PedestrianDangerCheck tests for walkers, while
// sitters react to their chair being taken and ScatterPedestrians goes by distance from a given
// car. Both routes end in MakePedestrianFlee, which only requests the dive through a blend.
// PlayerDangerZone and DangerDepth must be current before the check runs.
DANGER_ZONE PlayerDangerZone;
int32_t DangerDepth;

// Measured octagonally, so a point 500 away on both axes counts as 500 + 250 = 750 and is just
// reached.
constexpr int32_t SCATTER_REACH = 750;

// The heading the car moves along (0 along +z, 1024 along +x), the frame the car's own heading
// and the figures' yaws are in.
static int32_t TravelDirection(const CAR_STATE& car) {
    return ArcTan2(car.velocityWhole[0] / 256, car.velocityWhole[2] / 256) & ANGLE_MASK;
}

// The car's width across the direction of travel from its footprint at that relative heading.
static float CarWidthAcross(const CAR_STATE& car, int32_t direction) {
    const int32_t relative = ((car.heading - direction) & ANGLE_MASK) / 4;
    const CAR_CORNER* corners = CarCornerTable[relative];
    int32_t low = corners[0].x, high = corners[0].x;
    for (int i = 1; i < 4; i++) low = std::min(low, corners[i].x), high = std::max(high, corners[i].x);
    return float(high - low);
}

void BuildDangerZone(int32_t car, DANGER_ZONE* zone, int32_t depth) {
    const CAR_STATE& c = Cars[car];
    const int32_t d = TravelDirection(c);
    const float ax = GetSine(d), az = GetCosine(d);  // ahead
    const float sx = az, sz = -ax;                    // across
    const float px = float(c.position[0]), pz = float(c.position[2]);
    const float half = CarWidthAcross(c, d) / 2.0f;
    const float along = ax * px + az * pz, across = sx * px + sz * pz;
    const float normals[4][2] = {{ax, az}, {-ax, -az}, {sx, sz}, {-sx, -sz}};
    // With travel along +z, the car at x 100, z 200, a width of 100 and a depth of 1000, the
    // limits are 1200, -200, 150 and -50, so the zone spans z 200 to 1200 and x 50 to 150.
    const float limits[4] = {along + float(depth), -along, across + half, -(across - half)};
    for (int i = 0; i < 4; i++) {
        zone->normal[i][0] = normals[i][0];
        zone->normal[i][1] = normals[i][1];
        zone->limit[i] = limits[i];
    }
}

int IsInDangerZone(const DANGER_ZONE* zone, float x, float z) {
    for (int i = 0; i < 4; i++)
        if (zone->normal[i][0] * x + zone->normal[i][1] * z > zone->limit[i]) return 0;
    return 1;
}

static bool IsDivingOrBlending(const PEDESTRIAN* p) { return p->state == PED_DIVING || (p->flags & PED_BLENDING); }

void MakePedestrianFlee(PEDESTRIAN* p, int32_t car) {
    const CAR_STATE& c = Cars[car];
    const int32_t travel = TravelDirection(c);
    const int32_t toward = ArcTan2(int32_t(p->position[0]) - c.position[0], int32_t(p->position[2]) - c.position[2]);
    // Yaws made by YawToward lie half a turn from travel bearings. With travel 0 and the
    // pedestrian on the -x side, toward - travel is -1024, the test sees 1024 and flee becomes
    // 1024, the yaw that faces -x, away from the car's path. A pedestrian dead ahead takes the
    // same branch.
    const int32_t flee = (((toward - travel + 2048) & ANGLE_MASK) <= 2048 ? travel + 1024 : travel - 1024) & ANGLE_MASK;
    // A sitter becomes a walker for good here, since DiveStep leads on to walking.
    p->kind = PED_WALKER;
    p->targetYaw = flee;
    p->angles[1] = int16_t(flee);
    p->flags &= ~(PED_TURN_LEFT | PED_TURN_RIGHT);
    p->nextState = int16_t(PED_DIVING);
    p->flags |= PED_BLENDING;
    p->blendTicks = 1;
}

void PedestrianDangerCheck(PEDESTRIAN* p) {
    if (IsDivingOrBlending(p)) return;
    bool flee;
    if (p->kind == PED_SITTER) {
        flee = IsChairTaken(int32_t(p->position[0]), int32_t(p->position[2])) != 0;
    } else {
        const CAR_STATE& car = Cars[PLAYER_CAR];
        const float dx = p->position[0] - float(car.position[0]), dz = p->position[2] - float(car.position[2]);
        flee = OctagonalDistance(dx, dz) <= DangerDepth && IsInDangerZone(&PlayerDangerZone, p->position[0], p->position[2]);
    }
    if (!flee) return;
    MakePedestrianFlee(p, PLAYER_CAR);
    ReportOffence(&Offences, OFFENCE_PEDESTRIANS, 4096);
}

void ScatterPedestrians(int32_t car) {
    if (car < 0 || car >= CAR_COUNT) return;
    const CAR_STATE& c = Cars[car];
    for (PEDESTRIAN& p : Pedestrians) {
        if (!(p.flags & PED_IN_USE) || IsDivingOrBlending(&p)) continue;
        if (OctagonalDistance(p.position[0] - float(c.position[0]), p.position[2] - float(c.position[2])) <= SCATTER_REACH)
            MakePedestrianFlee(&p, car);
    }
}
