// The training ghost's drive. The training ground is level, so the kit drives the lead car on
// level ground with the game's own controls and car dynamics, steering it up the middle of the
// cone course and stopping it before the street ends; the pad words it used are the ghost's
// recording. The game then drives the ghost with the same words: on the level course it keeps
// the same line, though it gathers a little less speed than the kit's drive and so stops some
// five car lengths short of where that one stopped (still past the last cone).
#include "datakit/training_ghost.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "datakit/city_plan.h"
#include "datakit/city_styles.h"
#include "datakit/level_writer.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/pause.h"
#include "missions/MScript.h"
#include "platform/maths.h"
#include "vehicles/controls.h"
#include "vehicles/cosmetics.h"
#include "vehicles/dynamics.h"
#include "vehicles/handling.h"
#include "vehicles/roadusers.h"
#include "vehicles/skids.h"
#include "vehicles/traffic.h"
#include "world/weather.h"

namespace {

constexpr int SETTLE_TICKS = 25;       // on the handbrake before it drives off
constexpr int STANDING_TICKS = 60;     // on the handbrake after it has stopped
constexpr int MAX_DRIVE_TICKS = 2400;  // a drive that has not stopped by then ends anyway
constexpr int32_t CRUISE_STEP = 110;   // world units per tick: about 90 km/h
constexpr int32_t BRAKING_ROOM = 5000; // the drive brakes this far before its stop
constexpr int32_t COURSE_RUN_ON = 9000; // how far past the course's last cone the ghost drives
constexpr int32_t LAST_CONE_AHEAD = 6000 + 2500 * 11;
constexpr int32_t STREET_END_ROOM = 6000;
constexpr int32_t PLAYER_BEHIND = 1500;
constexpr int32_t STEER_DEADBAND = 6;   // 12-bit heading units
constexpr int32_t MAX_AIM_TURN = 160;   // the largest heading it takes to come back to the line
// The demonstration's length: the ghost's drive and a few seconds standing.
constexpr int TRAINING_DEMO_SECONDS = 14;

int32_t WrapAngle(int32_t a) { return ((a + 2048) & 4095) - 2048; }

void ResetGhostWorld() {
    for (int i = 0; i < SINE_TABLE_ENTRIES; i++) SineTable[i] = ComputeSineEntry(i & ANGLE_MASK);
    std::memset(Cars, 0, sizeof Cars);
    std::memset(TrafficSlots, 0, sizeof TrafficSlots);
    for (auto& record : CarCosmetics) record = PlayerCarCosmetics[0];
    PlayerCarType = 0;
    PlayerCarIndex = 0;
    TrainingGame = 1;
    TrainingMode = 1;
    ChasePlayback = 1;
    HandlingAssist = 1;
    CopDifficulty = 0;
    DodgySpeedFactor = DodgyBrakeFactor = 4096;
    WetGripLoss = 0;
    GamePaused = 0;
    Raining = Snowing = Night = 0;
    OptionToggles = {};
    TickCounter = 0;
    MissionState = {};
    InitSkids();
    InitCars();
}

// The game's globals the drive changed go back to a fresh program's.
void ClearGhostWorld() {
    std::memset(Cars, 0, sizeof Cars);
    TrainingGame = TrainingMode = ChasePlayback = 0;
    TickCounter = 0;
}

CAR_STATE PlaceOnLevelGround(int index, int32_t x, int32_t z, int32_t heading) {
    CAR_STATE* car = &Cars[index];
    const int32_t at[3] = {x, 0, z};
    ResetCarBody(car, at);
    car->id = uint8_t(index);
    car->heading = heading;
    car->position[1] = -CarCosmetics[0].wheels[0].y;
    SyncCarBody(car, 1);
    for (auto& wheel : car->wheelState) wheel[WHEEL_COMPRESSION] = 16;
    return *car;
}

LUMP_BYTES RecordBytes(const CAR_STATE& car) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&car);
    return LUMP_BYTES(bytes, bytes + sizeof car);
}

// Run-length coded pad records, as the game's recorder writes them.
struct PAD_WRITER {
    LUMP_BYTES records;
    uint32_t count = 0, last = 0xffffffffu;
    int repeats = 0;
    void Flush() {
        if (last == 0xffffffffu) return;
        AppendUint8(records, uint8_t(repeats));
        AppendUint16(records, uint16_t(last));
        AppendUint8(records, 0);
        AppendUint8(records, 0);
        count++;
    }
    void Put(uint32_t pad) {
        if (pad == last && repeats < 255) {
            repeats++;
            return;
        }
        Flush();
        last = pad;
        repeats = 0;
    }
};

// The pad word that keeps the car on the line x and at the cruising step, or brings it to a stop.
uint32_t ChoosePad(const CAR_STATE& car, const TRAINING_GHOST_ROUTE& route, int32_t step, bool stopping) {
    const int32_t offLine = car.position[0] - route.x;
    int32_t aim = -offLine / 8;
    if (aim > MAX_AIM_TURN) aim = MAX_AIM_TURN;
    if (aim < -MAX_AIM_TURN) aim = -MAX_AIM_TURN;
    const int32_t error = WrapAngle(car.heading - aim);
    uint32_t pad = 0;
    // Heading grows toward +x; steering right turns the car toward -x when it heads +z.
    if (error > STEER_DEADBAND) pad |= PAD_STEER_RIGHT;
    else if (error < -STEER_DEADBAND) pad |= PAD_STEER_LEFT;
    if (stopping) return pad | (step > 4 ? PAD_BRAKE : PAD_HANDBRAKE);
    if (step < CRUISE_STEP) pad |= PAD_ACCELERATE;
    return pad;
}

void DriveTick(int car, uint32_t pad) {
    DynamicsQueueCount = 0;
    ApplyCarControls(car, pad);
    QueueCarDynamics(&Cars[car], 1);
    StepCarPhysics();
    CheckCarUpright();
    TickCounter++;
}

// While the ghost shows the way the player's car is never driven, so it starts as a car
// standing on its wheels, or the game would take it for one on its roof.
CAR_STATE SettlePlayer(int32_t x, int32_t z) {
    TrainingGame = 0;
    PlaceOnLevelGround(PLAYER_CAR, x, z, 0);
    for (int t = 0; t < SETTLE_TICKS * 2; t++) DriveTick(PLAYER_CAR, PAD_HANDBRAKE);
    TrainingGame = 1;
    TickCounter = 0;
    return Cars[PLAYER_CAR];
}

}  // namespace

// The garage training's demonstration: the ghost drives the course with the camera behind
// it; once it has stopped the demonstration ends, and its menu offers to try.
std::string TrainingDemoGhostLines() {
    return std::string("RANDOMCHASE \"") + TRAINING_GHOST_NAME + "\"\nTRAININGMODE 0\nSET TRYITSCRIPT " +
           std::to_string(TRAINING_TRY_IT_MISSION) + "\nWAIT " + std::to_string(TRAINING_DEMO_SECONDS) + "\nMISSIONEND\n";
}

// After watching the ghost the player drives behind it: its trail is laid on the road, and
// straying from it is called out.
std::string TrainingTryItScript() {
    return std::string("// Training: follow the ghost down the cone course.\n"
                       "LOADMAP \"TRAIN.LEV\"\n"
                       "TRAINING\n"
                       "TRAININGMODE 1\n"
                       "PLAYERCARTYPE 0\n"
                       "RANDOMCHASE \"") +
           TRAINING_GHOST_NAME +
           "\"\n"
           "EVENTSCRIPT \"LEVEL5.DES\"\n"
           "SET MAX_COPS 0\n";
}

// The start street runs straight north to the ring road; the ghost stays in the start lane.
TRAINING_GHOST_ROUTE PlanTrainingGhostRoute() {
    const CITY_START& s = CityPlan.start;
    const int column = CityColumnAt(s.x);
    int row = CityRowAt(s.z);
    while (CityCellOnGrid(column, row - 1) && (CityPlan.cells[row - 1][column].ground == CITY_GROUND_LANE ||
                                               CityPlan.cells[row - 1][column].ground == CITY_GROUND_JUNCTION))
        row--;
    int32_t stop = s.z + LAST_CONE_AHEAD + COURSE_RUN_ON;
    const int32_t streetEnd = CityCellCentreZ(row) - STREET_END_ROOM;
    if (stop > streetEnd) stop = streetEnd;
    return {s.x, s.z, stop};
}

LUMP_BYTES DriveTrainingGhost(const TRAINING_GHOST_ROUTE& route, LUMP_BYTES* leader, LUMP_BYTES* player, int32_t* endX,
                              int32_t* endZ) {
    ResetGhostWorld();
    *player = RecordBytes(SettlePlayer(route.x, route.startZ - PLAYER_BEHIND));
    *leader = RecordBytes(PlaceOnLevelGround(LEAD_CAR, route.x, route.startZ, 0));
    PAD_WRITER pads;
    int ticks = 0;
    for (; ticks < SETTLE_TICKS; ticks++) {
        pads.Put(PAD_HANDBRAKE);
        DriveTick(LEAD_CAR, PAD_HANDBRAKE);
    }
    int32_t lastZ = Cars[LEAD_CAR].position[2];
    int standing = 0;
    for (int t = 0; t < MAX_DRIVE_TICKS && standing < STANDING_TICKS; t++, ticks++) {
        const CAR_STATE& car = Cars[LEAD_CAR];
        const int32_t step = car.position[2] - lastZ;
        lastZ = car.position[2];
        const bool stopping = car.position[2] >= route.stopZ - BRAKING_ROOM;
        const uint32_t pad = ChoosePad(car, route, step, stopping);
        if (stopping && step <= 4) standing++;
        pads.Put(pad);
        DriveTick(LEAD_CAR, pad);
    }
    pads.Put(0);  // the terminator: a word the drive never used ends the last run
    pads.Flush();
    *endX = Cars[LEAD_CAR].position[0];
    *endZ = Cars[LEAD_CAR].position[2];
    ClearGhostWorld();
    LUMP_BYTES out;
    AppendInt32(out, ticks + 1);
    AppendUint32(out, pads.count);
    AppendBytes(out, pads.records);
    return out;
}

int WriteTrainingGhost(const char* outDir) {
    const CITY_STYLE* kept = CurrentCityStyle;
    CurrentCityStyle = &CityStyles[CITY_TRAINING_LEVEL];
    BuildCityPlanOfStyle();
    const TRAINING_GHOST_ROUTE route = PlanTrainingGhostRoute();
    CurrentCityStyle = kept;
    BuildCityPlanOfStyle();
    LUMP_BYTES leader, player;
    int32_t endX = 0, endZ = 0;
    const LUMP_BYTES pads = DriveTrainingGhost(route, &leader, &player, &endX, &endZ);
    const std::filesystem::path chase = std::filesystem::path(outDir) / "ReplayData" / "Chase";
    std::error_code error;
    std::filesystem::create_directories(chase, error);
    if (error) return 0;
    const std::string base = (chase / (std::string(TRAINING_GHOST_NAME) + "0")).string();
    const std::string script = TrainingTryItScript();
    const std::string mission =
        (std::filesystem::path(outDir) / "Scripts" / "Missions" / ("Mission" + std::to_string(TRAINING_TRY_IT_MISSION) + ".dms"))
            .string();
    return WriteBytesFile((base + ".PADS").c_str(), pads) && WriteBytesFile((base + ".LEADER").c_str(), leader) &&
           WriteBytesFile((base + ".PLAYER").c_str(), player) &&
           WriteBytesFile(mission.c_str(), LUMP_BYTES(script.begin(), script.end()));
}
