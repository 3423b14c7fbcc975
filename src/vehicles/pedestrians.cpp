// The pedestrian pool, the spawner that fills the pavement and chairs around the player, and the
// per-tick update of every live pedestrian.
#include "vehicles/pedestrians.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "frontend/config.h"
#include "platform/general.h"
#include "vehicles/cars.h"
#include "vehicles/chairs.h"
#include "vehicles/ground.h"
#include "vehicles/mocap.h"
#include "vehicles/traffic.h"
#include "world/regions.h"
#include "world/roadbits.h"

// Keeps a fixed pool of pedestrians, fills it from the off-road cells and moves each live one per
// tick. UpdatePedestrians builds the player's danger zone, recounts the sitters, spawns, and then
// updates every slot in use. Many of the steps can hand a pedestrian back to the pool, so
// PED_IN_USE is tested again after them before the record is used further. InitPedestrians copies
// model numbers from PedBaseModels, so the motion capture setup has to come first.
PEDESTRIAN Pedestrians[PEDESTRIAN_COUNT];
int32_t LivePedestrianCount;
// Entries from LivePedestrianCount upward are the free slots; those below it are stale.
int32_t PedestrianStack[PEDESTRIAN_COUNT];
// A squared distance, as CountPedestriansNear compares it.
int32_t PedestrianSpacing;
int32_t SitterLimit, LiveSitterCount;
// The road here, then one cell toward -z, +z, +x and -x. Shared by all pedestrians, so it holds
// only for the last one probed.
uint16_t PedRoadProbe[5];

constexpr int32_t SPACING_BUDGET = 288000000;
constexpr int32_t SPACING_WITHOUT_PEDESTRIANS = 4500000;
constexpr int32_t CHAIR_CLEARANCE = 100;
constexpr float SITTER_BEHIND_CHAIR = 60.0f;

// ---- The pool ------------------------------------------------------------------------------

void InitPedestrians() {
    LivePedestrianCount = LiveSitterCount = 0;
    std::memset(Pedestrians, 0, sizeof Pedestrians);
    for (int i = 0; i < PEDESTRIAN_COUNT; i++) {
        PedestrianStack[i] = i;
        Pedestrians[i].index = int16_t(i);
        // Even slots take the second figure and odd slots the first; a slot keeps its figure for
        // good.
        Pedestrians[i].modelBase = PedBaseModels[(i & 1) ? 0 : 1];
    }
    // More pedestrians stand closer together: a maximum of 32 gives 9000000, a radius of 3000.
    PedestrianSpacing = MaxPedestrians > 0 ? SPACING_BUDGET / MaxPedestrians : SPACING_WITHOUT_PEDESTRIANS;
    // A maximum of 32 allows 9 sitters, and 0 allows none.
    SitterLimit = MaxPedestrians >= 1 ? MaxPedestrians / 4 + 1 : 0;
}

int32_t AllocPedestrian() {
    if (LivePedestrianCount >= PEDESTRIAN_COUNT) return -1;
    const int32_t index = PedestrianStack[LivePedestrianCount++];
    PEDESTRIAN& p = Pedestrians[index];
    // Saved across the clearing, as it is set only by InitPedestrians.
    const int32_t base = p.modelBase;
    std::memset(&p, 0, sizeof p);
    p.index = int16_t(index);
    p.modelBase = base;
    p.flags = PED_IN_USE;
    return index;
}

void FreePedestrian(PEDESTRIAN* pedestrian) {
    // Freeing a slot twice would put it on the stack twice and hand it to two pedestrians; the
    // flag prevents that.
    if (!(pedestrian->flags & PED_IN_USE) || LivePedestrianCount <= 0) return;
    pedestrian->flags = 0;
    pedestrian->state = 0;
    PedestrianStack[--LivePedestrianCount] = pedestrian->index;
}

void ProbePedestrianRoads(const PEDESTRIAN* p) {
    const int32_t x = int32_t(p->position[0]), z = int32_t(p->position[2]);
    PedRoadProbe[0] = GetRoadAtPosition(x, z);
    PedRoadProbe[1] = GetRoadAtPosition(x, z - ROAD_CELL_SIZE);
    PedRoadProbe[2] = GetRoadAtPosition(x, z + ROAD_CELL_SIZE);
    PedRoadProbe[3] = GetRoadAtPosition(x + ROAD_CELL_SIZE, z);
    PedRoadProbe[4] = GetRoadAtPosition(x - ROAD_CELL_SIZE, z);
}

int32_t OctagonalDistance(float dx, float dz) {
    const int32_t a = int32_t(std::fabs(dx)), b = int32_t(std::fabs(dz));
    // The longer side plus half the shorter, without a square root: (300, 400) gives 550 where the
    // true distance is 500. It runs up to about 12% high.
    return a > b ? a + b / 2 : b + a / 2;
}

// ---- Spawning ------------------------------------------------------------------------------

static float GroundUnder(float x, float z) {
    const int32_t point[3] = {int32_t(x), 0, int32_t(z)};
    // Ground heights grow upward, while a pedestrian's y has the opposite sign.
    return -float(GetGroundHeightInt(point));
}

static int32_t CountPedestriansNear(int32_t x, int32_t z, int64_t reach) {
    int32_t n = 0;
    for (const PEDESTRIAN& p : Pedestrians) {
        if (!(p.flags & PED_IN_USE)) continue;
        // In 64 bits, because a distance of only 50000 already squares to more than 32 bits hold.
        const int64_t dx = int64_t(p.position[0]) - x, dz = int64_t(p.position[2]) - z;
        if (dx * dx + dz * dz < reach) n++;
    }
    return n;
}

static bool IsAnyoneNear(const PEDESTRIAN* self, int32_t x, int32_t z, int32_t reach) {
    for (const PEDESTRIAN& p : Pedestrians) {
        if (&p == self || !(p.flags & PED_IN_USE)) continue;
        // Here reach is a plain distance, measured as |dx| + |dz|, unlike the squared one above.
        if (std::fabs(p.position[0] - float(x)) + std::fabs(p.position[2] - float(z)) < float(reach)) return true;
    }
    return false;
}

static int32_t MapCellOfPoint(float x, float z) {
    if (MapCellSize <= 0) return -1;
    // The map is centred on the origin. With cells of 1000 and 10 across, x = 2500 gives 2.5 + 5,
    // column 7. Points outside the map give -1.
    const int32_t column = int32_t(x / float(MapCellSize) + float(MapCellsAcross / 2));
    const int32_t row = int32_t(z / float(MapCellSize) + float(MapCellsDown / 2));
    if (column < 0 || row < 0 || column >= MapCellsAcross || row >= MapCellsDown) return -1;
    return row * MapCellsAcross + column;
}

static bool TrySitter(PEDESTRIAN* p, int32_t near) {
    // Sitters may have some company: with a limit of 9, up to one pedestrian may already be near.
    if (LiveSitterCount >= SitterLimit || near >= SitterLimit / 4) return false;
    const CHAIR* chair = PickFreeChair(MapCellOfPoint(p->position[0], p->position[2]));
    if (!chair || IsAnyoneNear(p, chair->x, chair->z, CHAIR_CLEARANCE)) return false;
    p->kind = PED_SITTER;
    StartIdle(p);
    if (!(p->flags & PED_IN_USE)) return false;
    p->angles[0] = int16_t((chair->pitch - 2048) & ANGLE_MASK);
    p->angles[1] = chair->yaw;
    p->angles[2] = chair->roll;
    // Half a turn from the chair's yaw. At yaw 0 the sitter lands 60 units toward -z from the
    // chair.
    const int behind = chair->yaw + 2048;
    p->position[0] = float(chair->x) + SITTER_BEHIND_CHAIR * GetSine(behind);
    p->position[2] = float(chair->z) + SITTER_BEHIND_CHAIR * GetCosine(behind);
    // Kept up to date here so that the limit also holds within one spawning pass.
    LiveSitterCount++;
    return true;
}

static bool TryWalker(PEDESTRIAN* p, int32_t near) {
    if (near != 0) return false;
    p->kind = PED_WALKER;
    StartWalking(p);
    return (p->flags & PED_IN_USE) != 0;
}

void SpawnPedestrians() {
    int32_t extra = 0;
    for (int32_t i = 0; i < OffRoadCellCount && LivePedestrianCount < MaxPedestrians; i++) {
        const OFF_ROAD_CELL& cell = OffRoadCells[i];
        // Counted before AllocPedestrian, so the newcomer does not count itself.
        const int32_t near = CountPedestriansNear(cell.x, cell.z, int64_t(PedestrianSpacing) + extra);
        // An empty neighbourhood draws a new widening of 0, 1500, 3000 or 4500 for the squared
        // reach of the following cells.
        if (near == 0) extra = (GetRandom() & 3) * 1500;
        const int32_t index = AllocPedestrian();
        if (index < 0) return;
        PEDESTRIAN* p = &Pedestrians[index];
        p->position[0] = float(cell.x);
        p->position[2] = float(cell.z);
        p->position[1] = GroundUnder(p->position[0], p->position[2]);
        p->position[3] = 1.0f;
        // Gives HeadBack a point to return to even before the pedestrian has stood on pavement.
        std::memcpy(p->lastPavement, p->position, sizeof p->position);
        ProbePedestrianRoads(p);
        // A failed TrySitter may already have freed the slot, and a freed one must not start
        // walking.
        const bool placed = TrySitter(p, near) || ((p->flags & PED_IN_USE) && TryWalker(p, near));
        if (!placed) {
            FreePedestrian(p);
            continue;
        }
        p->textureSet = std::abs(GetRandom() % 5);
    }
}

// ---- The tick ------------------------------------------------------------------------------

int32_t DirectionOfYaw(int32_t yaw) {
    // Each direction covers a quarter turn centred on its axis, so -z takes both ends of the
    // range. A yaw of 1000 falls in 512..1535 and gives +x.
    yaw &= ANGLE_MASK;
    if (yaw < 512) return PED_TOWARD_MINUS_Z;
    if (yaw < 1536) return PED_TOWARD_PLUS_X;
    if (yaw < 2560) return PED_TOWARD_PLUS_Z;
    if (yaw < 3584) return PED_TOWARD_MINUS_X;
    return PED_TOWARD_MINUS_Z;
}

static void HeadBack(PEDESTRIAN* p) {
    p->flags |= PED_HEADING_BACK;
    std::memcpy(p->target, p->lastPavement, sizeof p->target);
    const float dx = p->target[0] - p->position[0], dz = p->target[2] - p->position[2];
    p->direction = DirectionOfYaw(-1024 - ArcTan2(int32_t(dz), int32_t(dx)));
    p->heading[0] = dx, p->heading[1] = 0.0f, p->heading[2] = dz;
    TurnTowardTarget(p);
}

static void KeepToPavement(PEDESTRIAN* p) {
    // Relies on ProbePedestrianRoads having just run for this same pedestrian.
    if (PedRoadProbe[0] == PED_PAVEMENT) {
        std::memcpy(p->lastPavement, p->position, sizeof p->position);
        if (!(p->flags & PED_HEADING_BACK)) return;
        p->flags &= ~PED_HEADING_BACK;
        const int16_t yaw = p->angles[1];
        ChooseNextTarget(p);
        if (!(p->flags & PED_IN_USE)) return;
        // The old yaw is put back so that the turn to the new target starts from where the
        // pedestrian faces.
        p->angles[1] = yaw;
        TurnTowardTarget(p);
    } else if (!(p->flags & PED_HEADING_BACK) && p->state != PED_DIVING) {
        HeadBack(p);
    }
}

static void RunStateStep(PEDESTRIAN* p) {
    if (p->kind == PED_SITTER) {
        HeadTurn(p);
        return;
    }
    if (p->state == PED_WALKING) WalkStep(p);
    else if (p->state == PED_DIVING) DiveStep(p);
}

static void StepTurn(PEDESTRIAN* p) {
    if (!(p->flags & (PED_TURN_LEFT | PED_TURN_RIGHT))) return;
    const int32_t step = (p->flags & PED_TURN_LEFT) ? -128 : 128;
    p->angles[1] = int16_t((p->angles[1] + step) & ANGLE_MASK);
    // A quarter turn of 1024 takes 8 ticks.
    p->turnRemaining -= 128;
    if (p->turnRemaining > 0) return;
    p->flags &= ~(PED_TURN_LEFT | PED_TURN_RIGHT);
    // Steps of 128 can overshoot: 200 remaining takes two steps, 256. Setting the target yaw
    // removes the excess.
    p->angles[1] = int16_t(p->targetYaw & ANGLE_MASK);
    TurnTowardTarget(p);
}

static void UpdatePedestrian(PEDESTRIAN* p) {
    ProbePedestrianRoads(p);
    KeepToPavement(p);
    if (p->flags & PED_IN_USE) RunStateStep(p);
    // Both KeepToPavement and the state step can free the slot.
    if (!(p->flags & PED_IN_USE)) return;
    StepTurn(p);
    AdvanceAnimation(p);
    const CAR_STATE& player = Cars[PLAYER_CAR];
    const float dx = p->position[0] - float(player.position[0]), dz = p->position[2] - float(player.position[2]);
    if (OctagonalDistance(dx, dz) > PED_FAR_DISTANCE) {
        FreePedestrian(p);
        return;
    }
    if (player.speed != 0) PedestrianDangerCheck(p);
}

void UpdatePedestrians() {
    if (!PedestriansEnabled || MaxPedestrians == 0) return;
    const int32_t speed = Cars[PLAYER_CAR].speed;
    // The depth grows with speed in either direction but not below 1500: a speed of 100 gives
    // 1500, 200 gives 3000.
    DangerDepth = std::abs(speed) * 15 < 1500 ? 1500 : std::abs(speed) * 15;
    BuildDangerZone(PLAYER_CAR, &PlayerDangerZone, DangerDepth);
    // FreePedestrian does not lower this count, so it is taken afresh before spawning relies on
    // it.
    LiveSitterCount = 0;
    for (const PEDESTRIAN& p : Pedestrians)
        if ((p.flags & PED_IN_USE) && p.kind == PED_SITTER) LiveSitterCount++;
    SpawnPedestrians();
    for (PEDESTRIAN& p : Pedestrians)
        if (p.flags & PED_IN_USE) UpdatePedestrian(&p);
}
