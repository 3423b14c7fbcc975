// Traffic slots, the start placement of the player's car, and the helpers the other subsystems
// share.
#include "vehicles/traffic.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "frontend/gvars.h"
#include "host/files.h"
#include "missions/MScript.h"
#include "missions/modes.h"
#include "platform/general.h"
#include "platform/maths.h"
#include "vehicles/cars.h"

TRAFFIC_SLOT TrafficSlots[TRAFFIC_SLOT_RECORDS];
CAR_STATE* TrafficCars = &Cars[1];
int32_t TrafficSlotStack[TRAFFIC_SLOT_COUNT];
int32_t TrafficSlotsInUse;
int32_t TargetTrafficCount, ActiveTrafficCount, FreeTrafficCount;
int32_t NearestCellDistance;
int32_t SpawnMinParkedGap, SpawnMinMovingGap, SpawnCrowdRadius, SpawnCrowdLimit;
int32_t ChaseScriptCarCount;
int32_t ChaseRecording;

// Whole 32-bit words first, then the remaining bytes.
int ClearMemory(void* block, size_t length) {
    auto* bytes = static_cast<uint8_t*>(block);
    size_t words = length / 4;
    std::memset(bytes, 0, words * 4);
    std::memset(bytes + words * 4, 0, length - words * 4);
    return 0;
}

// ---- Start placement -----------------------------------------------------------------------

constexpr int32_t START_HEADING = 1024;
constexpr int32_t INTERVIEW_CHASE_MISSION = 201;
static const int32_t InterviewStart[3] = {-10240, -500, -21504};
static const int32_t Origin[3] = {0, 0, 0};

static void PlacePlayerAt(const int32_t position[3], int32_t heading, int32_t model) {
    CAR_STATE* car = ResetCarBody(&Cars[PLAYER_CAR], position);
    car->heading = heading;
    car->model = uint8_t(model);
    SyncCarBody(car, 0);
}

// The city's saved start, read whole or not at all; the map's origin without it.
static void PlaceFromStartFile() {
    char name[40];
    std::snprintf(name, sizeof name, "ReplayData\\StartPos.%d", int(CurrentCity));
    if (FILE* file = OpenGameFile(name, "rb")) {
        CAR_STATE record{};
        const bool whole = std::fread(&record, sizeof record, 1, file) == 1;
        std::fclose(file);
        if (whole) {
            Cars[PLAYER_CAR] = record;
            Cars[PLAYER_CAR].model = 0;
            return;
        }
        WriteDebugLog("PlaceStartCars: the start file is short; the car starts at the origin");
    }
    PlacePlayerAt(Origin, START_HEADING, 0);
}

// The motel's fly-by path and the chase start files are not read yet, so those games start the
// way the others do.
void PlaceStartCars() {
    if (InterviewActive && LoadedMissionNumber != INTERVIEW_CHASE_MISSION)
        PlacePlayerAt(InterviewStart, START_HEADING, 0);
    else if (MissionState.StartPositionSet)
        PlacePlayerAt(MissionState.StartPosition, MissionState.StartHeading, LeadCarModel);
    else
        PlaceFromStartFile();
    CAR_STATE* player = &Cars[PLAYER_CAR];
    CameraPosition.x = float(player->position[0]);
    CameraPosition.y = -400.0f;
    CameraPosition.z = float(player->position[2]);
    for (int32_t& zone : player->damageZones) zone = 0;
    player->totalDamage = 0;
}
