// Where the player's car (and a chase's lead car) stand when a level starts: the interview's
// start, a recorded chase's start records, the script's start position, the city's saved start
// or the origin.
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

static bool IsSaneCarRecord(const CAR_STATE& record) {
    for (int i = 0; i < 3; i++)
        if (std::abs(int64_t(record.position[i])) >= START_COORDINATE_LIMIT ||
            std::abs(int64_t(record.physicsPosition[i])) >= START_COORDINATE_LIMIT)
            return false;
    return true;
}

// One whole raw car record from a file that holds exactly that: 1, or 0 with a log line.
int ReadCarRecordFile(const char* name, CAR_STATE* out) {
    FILE* file = OpenGameFile(name, "rb");
    if (!file) return 0;
    CAR_STATE record{};
    const bool whole = ReadWithProgress(&record, sizeof record, 1, file) == 1;
    const bool more = std::fgetc(file) != EOF;
    std::fclose(file);
    char line[160];
    if (!whole || more) {
        std::snprintf(line, sizeof line, "PlaceStartCars: %s is not one car record; it is not used", name);
        WriteDebugLog(line);
        return 0;
    }
    if (!IsSaneCarRecord(record)) {
        std::snprintf(line, sizeof line, "PlaceStartCars: %s holds a damaged car record; it is not used", name);
        WriteDebugLog(line);
        return 0;
    }
    *out = record;
    return 1;
}

// The city's saved start; the map's origin without it.
static void PlaceFromStartFile() {
    char name[40];
    std::snprintf(name, sizeof name, "ReplayData\\StartPos.%d", int(CurrentCity));
    if (ReadCarRecordFile(name, &Cars[PLAYER_CAR])) {
        Cars[PLAYER_CAR].model = 0;
        return;
    }
    PlacePlayerAt(Origin, START_HEADING, 0);
}

// The chase's two start records; a record that cannot be read leaves that car at the origin.
static void PlaceFromChaseFiles(int32_t leaderModel, int32_t playerModel) {
    char name[CHASE_NAME_LENGTH + 32];
    std::snprintf(name, sizeof name, "ReplayData\\Chase\\%s.LEADER", ChaseName);
    if (!ReadCarRecordFile(name, &Cars[LEAD_CAR])) {
        CAR_STATE* lead = ResetCarBody(&Cars[LEAD_CAR], Origin);
        lead->heading = START_HEADING;
        SyncCarBody(lead, 0);
    }
    Cars[LEAD_CAR].model = uint8_t(leaderModel);
    std::snprintf(name, sizeof name, "ReplayData\\Chase\\%s.PLAYER", ChaseName);
    if (!ReadCarRecordFile(name, &Cars[PLAYER_CAR])) PlacePlayerAt(Origin, START_HEADING, playerModel);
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
