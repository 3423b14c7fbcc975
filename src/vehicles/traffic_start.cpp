// Where the player's car (and a chase's lead car) stand when a level starts: the interview's
// start, a recorded chase's start records, the script's start position, the city's saved start
// or the road nearest the origin.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "frontend/gvars.h"
#include "frontend/motel.h"
#include "host/files.h"
#include "interface/chases.h"
#include "missions/MScript.h"
#include "missions/modes.h"
#include "platform/file.h"
#include "platform/general.h"
#include "platform/maths.h"
#include "vehicles/roadusers.h"
#include "vehicles/traffic_internal.h"
#include "world/level.h"

constexpr int32_t START_HEADING = 1024;
constexpr int32_t INTERVIEW_CHASE_MISSION = 201;
static const int32_t InterviewStart[3] = {-10240, -500, -21504};
static const int32_t Origin[3] = {0, 0, 0};
// No level reaches this far from its centre; a record that does is not a car of this game.
constexpr int32_t START_COORDINATE_LIMIT = 1 << 25;

static void PlacePlayerAt(const int32_t position[3], int32_t heading, int32_t model) {
    CAR_STATE* car = ResetCarBody(&Cars[PLAYER_CAR], position);
    car->heading = heading;
    car->model = uint8_t(model);
    SyncCarBody(car, 0);
}

// What a car of this game can hold. Later code multiplies and sums these fields in 32 bits (the
// speed by the danger depth, velocities by forces, rotations by vectors), so a record outside
// them would overflow there: it is refused whole.
constexpr int64_t MOTION_LIMIT = 1 << 16;  // velocities, speeds, slips, steering, damage
constexpr int64_t FORCE_LIMIT = 1 << 20;
constexpr int64_t ROTATION_LIMIT = 2 * FIXED_ONE;  // rotation entries and quaternion parts
constexpr int64_t ANGLE_LIMIT = ANGLE_FULL_TURN;

template <typename T, size_t N>
static bool AllWithin(const T (&values)[N], int64_t limit) {
    for (const T& value : values)
        if (std::abs(int64_t(value)) >= limit) return false;
    return true;
}

static bool AreSaneCarPlaces(const CAR_STATE& r) {
    for (const auto& point : r.groundPoints)
        if (!AllWithin(point, START_COORDINATE_LIMIT)) return false;
    return AllWithin(r.position, START_COORDINATE_LIMIT) && AllWithin(r.physicsPosition, START_COORDINATE_LIMIT) &&
           AllWithin(r.body.pos, int64_t(START_COORDINATE_LIMIT) << 4);
}

static bool AreSaneCarMotions(const CAR_STATE& r) {
    const int32_t motions[] = {r.driveForce, r.steering, r.handbrake, r.burnout, r.forwardSpeed, r.speed,
                               r.frontSlip, r.rearSlip, r.totalDamage, r.heading};
    const int32_t counts[] = {r.wheelsDown, r.wheelsInWater};
    const int16_t angles[] = {r.pitch, r.yaw, r.roll};
    return AllWithin(r.rotation, ROTATION_LIMIT + 1) && AllWithin(r.body.quat, ROTATION_LIMIT + 1) &&
           AllWithin(r.body.vel, MOTION_LIMIT) && AllWithin(r.body.angVel, MOTION_LIMIT) &&
           AllWithin(r.velocityWhole, MOTION_LIMIT) && AllWithin(r.pendingForce, FORCE_LIMIT) &&
           AllWithin(r.pendingTorque, FORCE_LIMIT) && AllWithin(motions, MOTION_LIMIT) &&
           AllWithin(r.damageZones, MOTION_LIMIT) && AllWithin(angles, ANGLE_LIMIT + 1) &&
           counts[0] >= 0 && counts[0] <= 4 && counts[1] >= 0 && counts[1] <= 4;
}

int IsSaneCarRecord(const CAR_STATE& record) { return AreSaneCarPlaces(record) && AreSaneCarMotions(record) ? 1 : 0; }

int ReadCarRecordFile(const char* name, CAR_STATE* out) {
    FILE* file = OpenGameFile(name, "rb");
    if (!file) return 0;
    CAR_STATE record{};
    const bool whole = ReadWithProgress(&record, sizeof record, 1, file) == 1;
    const bool more = std::fgetc(file) != EOF;
    std::fclose(file);
    char line[160];
    if (!whole || more) {
        std::snprintf(line, sizeof line, "ReadCarRecordFile: %s is not one car record; it is not used", name);
        WriteDebugLog(line);
        return 0;
    }
    if (!IsSaneCarRecord(record)) {
        std::snprintf(line, sizeof line, "ReadCarRecordFile: %s holds a damaged car record; it is not used", name);
        WriteDebugLog(line);
        return 0;
    }
    *out = record;
    return 1;
}

// The middle of the road nearest the map's origin, heading along it: the origin itself may lie
// in a building. False when the level has no roads.
static bool FindRoadNearOrigin(int32_t position[3], int32_t* heading, int32_t* road) {
    int64_t best = INT64_MAX;
    for (int32_t r = 0; r < RoadCount && r < ROAD_LIMIT; r++) {
        const ROAD_BOUNDS& b = RoadBounds[r];
        const int64_t x = (int64_t(b.x0) + b.x1) * ROAD_CELL_SIZE / 2, z = -(int64_t(b.z0) + b.z1) * ROAD_CELL_SIZE / 2;
        const int64_t d = std::llabs(x) + std::llabs(z);
        if (d >= best || std::llabs(x) >= START_COORDINATE_LIMIT || std::llabs(z) >= START_COORDINATE_LIMIT) continue;
        best = d;
        position[0] = int32_t(x), position[1] = 0, position[2] = int32_t(z);
        *heading = b.axis == ROAD_AXIS_X ? 1024 : 0;
        *road = r;
    }
    return best != INT64_MAX;
}

// The city's saved start; without it the road nearest the map's origin, or the origin itself
// in a level without roads.
static void PlaceFromStartFile() {
    char name[40];
    std::snprintf(name, sizeof name, "ReplayData\\StartPos.%d", int(CurrentCity));
    if (ReadCarRecordFile(name, &Cars[PLAYER_CAR])) {
        Cars[PLAYER_CAR].model = 0;
        return;
    }
    int32_t position[3], heading = START_HEADING, road = -1;
    if (!FindRoadNearOrigin(position, &heading, &road)) {
        PlacePlayerAt(Origin, START_HEADING, 0);
        return;
    }
    char line[160];
    std::snprintf(line, sizeof line, "PlaceStartCars: no start position; the car starts on road %d at %d, %d",
                  int(road), int(position[0]), int(position[2]));
    WriteDebugLog(line);
    PlacePlayerAt(position, heading, 0);
}

constexpr int32_t CHASE_PLAYER_BEHIND = 1500;

// The chase's two start records; a record that cannot be read leaves that car at the origin.
// A chase being recorded for the first time has none yet: its lead car starts where the
// mission starts the player, and the player's car a little behind it.
static void PlaceFromChaseFiles(int32_t leaderModel, int32_t playerModel) {
    const bool fresh = ChaseRecording && MissionState.StartPositionSet;
    const int32_t* start = fresh ? MissionState.StartPosition : Origin;
    const int32_t heading = fresh ? MissionState.StartHeading : START_HEADING;
    char name[CHASE_NAME_LENGTH + 32];
    std::snprintf(name, sizeof name, "ReplayData\\Chase\\%s.LEADER", ChaseName);
    if (!ReadCarRecordFile(name, &Cars[LEAD_CAR])) {
        CAR_STATE* lead = ResetCarBody(&Cars[LEAD_CAR], start);
        lead->heading = heading;
        SyncCarBody(lead, 0);
    }
    Cars[LEAD_CAR].model = uint8_t(leaderModel);
    std::snprintf(name, sizeof name, "ReplayData\\Chase\\%s.PLAYER", ChaseName);
    if (!ReadCarRecordFile(name, &Cars[PLAYER_CAR])) {
        int32_t behind[3] = {start[0], start[1], start[2]};
        if (fresh) {
            behind[0] -= int32_t(int64_t(CHASE_PLAYER_BEHIND) * FixedSine(heading) >> 12);
            behind[2] -= int32_t(int64_t(CHASE_PLAYER_BEHIND) * FixedSine(heading + 1024) >> 12);
        }
        PlacePlayerAt(fresh ? behind : Origin, heading, playerModel);
    }
    Cars[PLAYER_CAR].model = uint8_t(playerModel);
}

static bool IsGhostLapTraining() { return TrainingGame && TrainingMode == 2; }

// The motel's fly-by path is not read yet, so the motel starts the way the other games do.
// The motel's car waits where the room's camera path begins.
static void PlaceMotelCar() {
    int32_t position[3];
    GetFlybyStartPosition(position);
    CAR_STATE* car = ResetCarBody(&Cars[PlayerCarIndex], position);
    car->heading = START_HEADING;
    SyncCarBody(car, 0);
}

void PlaceStartCars() {
    const bool chase = (ChaseRecording || ChasePlayback) && !IsGhostLapTraining();
    if (MotelActive) PlaceMotelCar();
    else if (InterviewActive && LoadedMissionNumber == INTERVIEW_CHASE_MISSION) PlaceFromChaseFiles(0, LeadCarModel);
    else if (InterviewActive) PlacePlayerAt(InterviewStart, START_HEADING, 0);
    else if (chase) PlaceFromChaseFiles(0, LeadCarModel);
    else if (MissionState.StartPositionSet)
        PlacePlayerAt(MissionState.StartPosition, MissionState.StartHeading, LeadCarModel);
    else PlaceFromStartFile();
    CAR_STATE* player = &Cars[PLAYER_CAR];
    if (IsGhostLapTraining()) Cars[LEAD_CAR] = *player;
    const CAR_STATE& seen = chase ? Cars[LEAD_CAR] : *player;
    CameraPosition.x = float(seen.position[0]);
    CameraPosition.y = -400.0f;
    CameraPosition.z = float(seen.position[2]);
    for (int32_t& zone : player->damageZones) zone = 0;
    player->totalDamage = 0;
}
