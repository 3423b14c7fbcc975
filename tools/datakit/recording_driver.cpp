// The kit's scripted driver, steering by the city plan the level was built from.
#include "datakit/recording_driver.h"

#include <cstdlib>
#include <cstring>

#include "datakit/city_plan.h"
#include "platform/maths.h"
#include "vehicles/cars.h"
#include "vehicles/controls.h"

namespace {

constexpr int DIRECTIONS = 4;
constexpr int32_t DIRECTION_X[DIRECTIONS] = {0, 1, 0, -1};
constexpr int32_t DIRECTION_Z[DIRECTIONS] = {1, 0, -1, 0};
constexpr int32_t STEER_DEAD_ANGLE = 24;   // 12-bit angle the driver lets be
constexpr int32_t BRAKE_ANGLE = 600;       // this far off its line it brakes instead of pressing on
constexpr int32_t TURN_SLOWING = 6000;     // units before a turning junction it slows down
constexpr int32_t REACHED = 1500;          // units from its aim point it counts the point reached

int32_t JunctionCentreX(const CITY_JUNCTION& j) { return (CityCellCentreX(j.col0) + CityCellCentreX(j.col1)) / 2; }
int32_t JunctionCentreZ(const CITY_JUNCTION& j) { return (CityCellCentreZ(j.row0) + CityCellCentreZ(j.row1)) / 2; }

// The far end of a road that leaves the junction.
int FarEnd(int road, int junction) {
    const CITY_ROAD& r = CityPlan.roads[road];
    return r.ends[0] == junction ? r.ends[1] : r.ends[0];
}

bool CanLeave(int junction, int direction) {
    const int road = CityPlan.junctions[junction].arms[direction];
    return road >= 0 && FarEnd(road, junction) >= 0;
}

// The route's next turn where the junction allows it; otherwise straight on, right, left, back.
int PickExit(KIT_DRIVER* d) {
    const size_t length = std::strlen(d->turns);
    const char letter = length ? d->turns[d->turn % length] : 'S';
    d->turn = length ? (d->turn + 1) % int(length) : 0;
    const int wanted = letter == 'R' ? d->direction + 1 : letter == 'L' ? d->direction + 3 : d->direction;
    const int tries[] = {wanted, d->direction, d->direction + 1, d->direction + 3, d->direction + 2};
    for (int t : tries)
        if (CanLeave(d->junction, t % DIRECTIONS)) return t % DIRECTIONS;
    return d->direction;
}

// The middle of the junction, moved into the right-hand half of the way the car comes in.
void AimAtJunction(KIT_DRIVER* d) {
    const CITY_JUNCTION& j = CityPlan.junctions[d->junction];
    const int right = (d->direction + 1) % DIRECTIONS;
    const int32_t across = d->direction % 2 == 0 ? (j.col1 - j.col0 + 1) : (j.row1 - j.row0 + 1);
    const int32_t offset = across * CITY_ROAD_CELL_SIZE / 4;
    d->target[0] = JunctionCentreX(j) + DIRECTION_X[right] * offset;
    d->target[1] = JunctionCentreZ(j) + DIRECTION_Z[right] * offset;
}

void DriveOnFrom(KIT_DRIVER* d) {
    const int road = CityPlan.junctions[d->junction].arms[d->next];
    d->direction = d->next;
    d->junction = FarEnd(road, d->junction);
    d->next = PickExit(d);
    AimAtJunction(d);
}

int32_t WrapAngle(int32_t angle) { return ((angle + 2048) & 4095) - 2048; }

}  // namespace

void StartKitDriver(KIT_DRIVER* d, const char* turns, int32_t cruise) {
    *d = KIT_DRIVER{turns, cruise, 0, 0, -1, 0, {0, 0}};
    const CITY_START& start = CityPlan.start;
    if (start.road < 0 || start.road >= CityPlan.roadCount) return;
    d->direction = ((start.heading + 512) & 4095) / 1024;
    const CITY_ROAD& road = CityPlan.roads[start.road];
    d->junction = d->direction == 0 || d->direction == 3 ? road.ends[0] : road.ends[1];
    if (d->junction < 0) return;
    d->next = PickExit(d);
    AimAtJunction(d);
}

uint32_t SteerKitDriver(KIT_DRIVER* d, int car) {
    if (d->junction < 0) return PAD_ACCELERATE;
    const CAR_STATE& c = Cars[car];
    int32_t dx = d->target[0] - c.position[0], dz = d->target[1] - c.position[2];
    // Reached, or gone past it along the way it was driving: on to the next junction.
    const int64_t along = int64_t(dx) * DIRECTION_X[d->direction] + int64_t(dz) * DIRECTION_Z[d->direction];
    if (std::abs(dx) + std::abs(dz) < REACHED || along < 0) {
        DriveOnFrom(d);
        dx = d->target[0] - c.position[0];
        dz = d->target[1] - c.position[2];
    }
    const int32_t error = WrapAngle(ArcTan2(dx, dz) - c.heading);
    uint32_t pad = 0;
    if (error > STEER_DEAD_ANGLE) pad |= PAD_STEER_RIGHT;
    if (error < -STEER_DEAD_ANGLE) pad |= PAD_STEER_LEFT;
    const bool turning = d->next != d->direction && std::abs(dx) + std::abs(dz) < TURN_SLOWING;
    const int32_t wanted = turning || std::abs(error) > BRAKE_ANGLE ? d->cruise / 3 : d->cruise;
    if (c.speed < wanted) pad |= PAD_ACCELERATE;
    else if (c.speed > wanted + wanted / 4) pad |= PAD_BRAKE;
    return pad;
}
