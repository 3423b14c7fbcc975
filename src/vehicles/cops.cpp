// Police pursuit: the cop slots, sighting, the pursuit state and the cop requests.
#include "vehicles/cops.h"

#include <array>
#include <cstring>
#include <utility>

#include "frontend/gvars.h"
#include "vehicles/cop_routes.h"
#include "vehicles/felony.h"
#include "vehicles/roadusers.h"
#include "vehicles/traffic.h"
#include "world/view_cells.h"

// Keeps the cop records and runs the pursuit on each update: felony cheats first, then sighting,
// then the felony update and the roadblock cooldown, and last the decision whether another cop is
// wanted. Sighting rebuilds the player's visible area, tests each working cop against it and turns
// the result into PursuitState, which the route finder reads when it picks a target. Traffic slots
// are reached through the CopTraffic table and hold a cop number counted from 1, while the record
// functions at the end take an index from 0. InitCops has to run before any of this.
COP_STATE CopSlots[COP_SLOT_COUNT];
int32_t ActiveCopCount;
int32_t MaxCops;
int32_t SuggestedCopCount;
int32_t CopRespawnTimer;
int32_t CopRequest;
int32_t CopsEnabled = 1;
int32_t PursuitState;
// Values below the limit count updates without a sighting, and one above it means that no pursuit
// is running.
int32_t LostSightTicks = LOST_SIGHT_LIMIT + 1;
int32_t CopsSeePlayer;
COP_POINT CopAimPoint;
int32_t CopTargetPosition[2];
int32_t CopTargetKnown;
int32_t InterceptJunction = -1;
int32_t RouteStraight;
int32_t ShowCopRoutes;
int32_t CopsSpeedScale = 4096, CopsPowerScale = 4096, CopsAutoPowerScale = 819, CopsAutoSpeedScale = 819;
int32_t CopsBatterPlayer, CopsImmortal, PuppyDogCop, CopWipeoutDamage = 7000;
int32_t RoadblockRespawn = 450, RoadblockTrigger;
uint8_t PlayerPVS[PVS_WINDOW_BYTES];
int32_t PlayerPVSCellX, PlayerPVSCellZ;

static bool IsTrafficSlotIndex(int slot) { return slot >= 0 && slot < TRAFFIC_SLOT_COUNT; }

// Lambdas without captures, so they convert to plain function pointers. A slot out of range reads
// as 0 and a write to it is ignored, so callers can pass an id minus one unchecked.
static constexpr COP_TRAFFIC_LINK TrafficLink = {
    .GetControlState = [](int slot) { return IsTrafficSlotIndex(slot) ? int(TrafficSlots[slot].control) : 0; },
    .SetControlState =
        [](int slot, int state) {
            if (IsTrafficSlotIndex(slot)) TrafficSlots[slot].control = uint8_t(state);
        },
    .GetCopSlotNumber = [](int slot) { return IsTrafficSlotIndex(slot) ? int(TrafficSlots[slot].copSlot) : 0; },
    .ClearHitMark =
        [](int slot) {
            if (IsTrafficSlotIndex(slot)) TrafficSlots[slot].hit = 0;
        },
    .PlayerRanRedLight = [](int road) { return PlayerRanRedLight(road); },
    .RequestRoadblock = [](int direction) { return RequestRoadblock(direction); },
    .TickRoadblockCooldown = [] { TickRoadblockCooldown(); },
};
constinit const COP_TRAFFIC_LINK DefaultCopTraffic = TrafficLink;
// The table the cop code calls through; it can be changed at run time, while DefaultCopTraffic
// keeps the original entries.
constinit COP_TRAFFIC_LINK CopTraffic = TrafficLink;

constexpr int32_t FELONY_PER_COP = 853;
constexpr int32_t IDLE_LIMIT = 100;
constexpr int32_t IDLE_ROUTE_NODES = 5;

void InitCops() {
    ResetCopPathfinder();
    std::memset(PlayerPVS, 0, sizeof PlayerPVS);
    PursuitState = CopsSeePlayer = LostSightTicks = CopRequest = SuggestedCopCount = 0;
    RouteStraight = 0;
    ActiveCopCount = CopRespawnTimer = 0;
    // No junction is chosen for interception: junction 0 of a level is no better than any other.
    InterceptJunction = -1;
    CopAimPoint = {};
    SuggestedCopCount = ChaseRecording || ChasePlayback ? 0 : 1;
    CopsEnabled = 1;
    ShowCopRoutes = 0;
    for (int i = 0; i < COP_SLOT_COUNT; i++) {
        std::memset(&CopSlots[i], 0, sizeof CopSlots[i]);
        CopSlots[i].index = i;
    }
    PursuitState = 0;
    LostSightTicks = LOST_SIGHT_LIMIT + 1;
    CopTargetKnown = 0;
    LastRadioHeading = -1;
    ResetFelony(&Offences);
    SetCopView(&CopView);
    // With 0, RequestCops asks for no cops until a limit is set.
    MaxCops = 0;
    // Comes after ResetCopPathfinder, which cleared the neighbour offsets filled here.
    InitCopPathfinder();
}

// Returns the slot's number counted from 1, or -1 when all are taken. It does not mark the slot as
// used, so a second call before BindCopRecord gives the same number.
int AllocCopSlot() {
    for (int i = 0; i < COP_SLOT_COUNT; i++) {
        if (CopSlots[i].inUse) continue;
        std::memset(&CopSlots[i], 0, sizeof CopSlots[i]);
        CopSlots[i].index = i;
        return i + 1;
    }
    return -1;
}

COP_STATE* GetCopOfSlot(int slot) {
    const int number = CopTraffic.GetCopSlotNumber(slot);
    if (number < 1 || number > COP_SLOT_COUNT) return nullptr;
    COP_STATE* cop = &CopSlots[number - 1];
    return cop->inUse ? cop : nullptr;
}

int GetCarCompassDirection(const CAR_STATE* car) {
    // Adding an eighth of a turn centres each quadrant on its direction: heading 4000 gives 4512
    // >> 10 = 4, which wraps to 0. A car rolling backwards gets the opposite direction.
    const int quadrant = ((car->heading + 512) >> 10) & 3;
    return car->forwardSpeed < 0 ? (quadrant + 2) & 3 : quadrant;
}

// R[i] = floor(128 sqrt(1 + (i / 64)^2)) = floor(sqrt(16384 + 4 i^2)).
static constexpr auto BuildDistanceRatios() {
    std::array<uint8_t, 65> table{};
    for (int i = 0; i <= 64; i++) {
        const int square = 16384 + 4 * i * i;
        // 128 is the exact root for i = 0, and the loop counts up from there. At i = 64 it stops
        // at 181, which still fits in a byte.
        int root = 128;
        while ((root + 1) * (root + 1) <= square) root++;
        table[size_t(i)] = uint8_t(root);
    }
    return table;
}
static constexpr std::array<uint8_t, 65> DistanceRatios = BuildDistanceRatios();

int32_t ApproxDistance(int32_t x, int32_t z, int32_t dvx, int32_t dvz) {
    const CAR_STATE& player = Cars[PLAYER_CAR];
    int64_t a = int64_t(player.position[0]) - (int64_t(x) - dvx / 256);
    int64_t b = int64_t(player.position[2]) - (int64_t(z) - dvz / 256);
    a = a < 0 ? -a : a, b = b < 0 ? -b : b;
    if (a < b) std::swap(a, b);
    if (a == 0) return 0;
    // The larger offset is scaled by a ratio looked up from the smaller: 4000 and 3000 give index
    // 48, ratio 160 and 4000 * 160 / 128 = 5000. The check above keeps a zero offset from dividing
    // by zero.
    const int64_t d = a * DistanceRatios[size_t(b * 64 / a)] / 128;
    return int32_t(d > INT32_MAX ? INT32_MAX : d);
}

// ---- Sighting ----

static void GetCarViewPosition(const CAR_STATE& car, float position[3]) {
    position[0] = float(car.position[0]);
    position[1] = -float(car.position[1]);
    position[2] = float(car.position[2]);
}

static bool IsCarInPlayerView(const CAR_STATE& car) {
    float position[3];
    GetCarViewPosition(car, position);
    // Relies on the visible area UpdateCopSighting has just built around the player.
    return IsPositionVisible(position, PlayerPVS, PlayerPVSCellX, PlayerPVSCellZ) != 0;
}

static void LosePlayer() {
    // Lasts for one update: the counter moves past the limit, so the next update without a
    // sighting sets the state to 0.
    PursuitState = -1;
    LostSightTicks = LOST_SIGHT_LIMIT + 1;
    if (FelonyRating >= FELONY_WANTED) PlayCopSpeech(COP_SPEECH_LOST);
}

static void IdleUnseenCops() {
    for (COP_STATE& cop : CopSlots) {
        if (!cop.inUse || cop.wrecked || cop.car == nullptr) continue;
        if (cop.routeValid && cop.routeNodeCount >= IDLE_ROUTE_NODES) continue;
        if (IsCarInPlayerView(*cop.car)) continue;
        // On the 101st counted update a cop that is out of view and has no route of at least five
        // nodes goes back to driving as traffic. Time in view pauses the count here without
        // clearing it.
        if (++cop.idleTicks <= IDLE_LIMIT) continue;
        cop.idleTicks = 0;
        const int slot = cop.car->id - 1;
        if (CopTraffic.GetControlState(slot) == CONTROL_COP) CopTraffic.SetControlState(slot, CONTROL_DRIVING);
    }
}

void UpdateCopSighting() {
    if (OptionToggles.CheatMaxFelony) {
        PursuitState = 2;
        CopsSeePlayer = 1;
        return;
    }
    float position[3];
    GetCarViewPosition(Cars[PLAYER_CAR], position);
    GetPositionPVS(position, PlayerPVS, &PlayerPVSCellX, &PlayerPVSCellZ);
    SetCopView(&CopView);
    // Becomes 1 on the first update and 2 once the state was already positive; the branches below
    // lower it again when sight is lost.
    PursuitState = PursuitState > 0 ? 2 : 1;
    CopsSeePlayer = 0;
    for (COP_STATE& cop : CopSlots) {
        if (!cop.inUse || cop.wrecked || cop.car == nullptr) continue;
        CopTraffic.ClearHitMark(cop.car->id - 1);
        // A cop in close pursuit counts as seeing the player without any test. Another must be in
        // the player's visible area and also pass its own view check.
        if (cop.closePursuit || (IsCarInPlayerView(*cop.car) && CanCopSeePlayer(&CopView, cop.index))) {
            CopsSeePlayer = 1;
            break;
        }
    }
    if (CopsSeePlayer) {
        LostSightTicks = 0;
    } else if (LostSightTicks < LOST_SIGHT_LIMIT) {
        // Reaching the limit ends the pursuit in this same update.
        if (++LostSightTicks == LOST_SIGHT_LIMIT) LosePlayer();
    } else if (LostSightTicks == LOST_SIGHT_LIMIT) {
        LosePlayer();
    } else {
        PursuitState = 0;
    }
    if (PursuitState <= 0) IdleUnseenCops();
}

// ---- The manager ----

static void ApplyFelonyCheats() {
    if (OptionToggles.CheatNoFelony) FelonyRating = 0;
    // Tested second, so it wins when both cheats are on.
    if (OptionToggles.CheatMaxFelony) {
        FelonyRating = FELONY_MAX;
        RoadblockRespawn = 300;
        RoadblockTrigger = 0;
    }
}

static void RequestCops() {
    // One cop below the wanted level, then one more for each 853 points above it: 1706 over gives
    // 3. The cap in the next line applies from the wanted level up.
    SuggestedCopCount = FelonyRating < FELONY_WANTED ? 1 : (FelonyRating - FELONY_WANTED) / FELONY_PER_COP + 1;
    if (FelonyRating >= FELONY_WANTED && SuggestedCopCount > MaxCops) SuggestedCopCount = MaxCops;
    if (ActiveCopCount < SuggestedCopCount && MaxCops != 0) {
        // The timer keeps running past CopRespawn, so the request is raised on each update until
        // there are enough cops.
        if (++CopRespawnTimer > CopRespawn) CopRequest = 1;
    } else {
        CopRespawnTimer = 0;
    }
}

void UpdateCops() {
    ApplyFelonyCheats();
    if (CopsEnabled == 0 || ChaseRecording || ChasePlayback || TrainingGame) {
        PursuitState = CopsSeePlayer = CopRequest = 0;
        return;
    }
    if (FelonyRating == FELONY_MAX) CopsBatterPlayer = 1;
    UpdateCopSighting();
    UpdateFelony(&Offences);
    CopTraffic.TickRoadblockCooldown();
    RequestCops();
}

// ---- The traffic code's hold on the records ----

static COP_STATE* GetCopRecord(int32_t index) { return index >= 0 && index < COP_SLOT_COUNT ? &CopSlots[index] : nullptr; }

void BindCopRecord(int32_t index, CAR_STATE* car, float lightRate) {
    COP_STATE* cop = GetCopRecord(index);
    if (cop == nullptr) return;
    std::memset(cop, 0, sizeof *cop);
    // The wipe cleared the index, which FindCopPath needs to give each cop its own search id.
    cop->index = index;
    cop->inUse = 1;
    cop->routeValid = 0;
    cop->alignPending = 1;
    cop->car = car;
    cop->lightRate = lightRate;
}

void SetCopHalfPower(int32_t index) {
    if (COP_STATE* cop = GetCopRecord(index)) {
        cop->halfPower = 1;
        // Undoes what BindCopRecord set, so this has to be called after it.
        cop->alignPending = 0;
    }
}

// The bomb blast wrecks every car; a cop among them stops for good.
void DisableCopOfCar(int32_t car) {
    const int32_t number = GetCopSlot(car);
    // A wrecked cop no longer sights or intercepts, and the route finder treats its car as an
    // obstacle.
    if (number >= 1 && number <= COP_SLOT_COUNT && CopSlots[number - 1].inUse) CopSlots[number - 1].wrecked = 1;
}

void ReleaseCopRecord(int32_t index) {
    // Just the flag is cleared; the rest of the record stays until AllocCopSlot or BindCopRecord
    // wipes it.
    if (COP_STATE* cop = GetCopRecord(index)) cop->inUse = 0;
}

float GetCopLightRate(int32_t index) {
    const COP_STATE* cop = GetCopRecord(index);
    return cop && cop->inUse ? cop->lightRate : 0.0f;
}

int IsCopScattering(int32_t index) {
    const COP_STATE* cop = GetCopRecord(index);
    return cop && cop->inUse && cop->closePursuit && !cop->wrecked ? 1 : 0;
}
