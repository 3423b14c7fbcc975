// Civilian traffic: the pool of traffic slots that ride on Cars[1..64], the spawn ring around
// the player, the control routines that drive the cars, the cars mission scripts place, the
// roadblocks, and the helpers the other subsystems share.
//
// Slot i belongs to Cars[i + 1]; slot 64 belongs to the chase lead car, Cars[65]. Directions
// are 0 (+z), 1 (+x), 2 (-z), 3 (-x); a car's direction is its heading / 1024. A slot's cell
// coordinates are trunc((x + 750) / 1500) and trunc((z - 750) / 1500).
#pragma once

#include <cstddef>
#include <cstdint>

struct CAR_STATE;

constexpr int TRAFFIC_SLOT_COUNT = 64;
constexpr int LEAD_CAR_SLOT = 64;
constexpr int TRAFFIC_SLOT_RECORDS = TRAFFIC_SLOT_COUNT + 1;

// Control states: the index into CarControlTable.
enum TRAFFIC_CONTROL : uint8_t {
    CONTROL_FREE = 0,
    CONTROL_PARKED = 1,
    CONTROL_DRIVING = 2,
    CONTROL_TURNING = 3,
    CONTROL_COP = 4,
    CONTROL_SWERVE_LEFT = 5,
    CONTROL_SWERVE_RIGHT = 6,
    CONTROL_CHASE_PLAYBACK = 7,
    CONTROL_CHASE_RECORDING = 8,
    CONTROL_STATIONARY = 9,
    CONTROL_STATES = 10,
};

// Manoeuvre flags.
constexpr uint8_t MANOEUVRE_LANE_TARGET = 0x01;
constexpr uint8_t MANOEUVRE_RECHOOSE_EXIT = 0x02;
constexpr uint8_t MANOEUVRE_ONE_EXIT = 0x04;
constexpr uint8_t MANOEUVRE_PARKING = 0x08;
constexpr uint8_t MANOEUVRE_PULLING_IN = 0x10;
constexpr uint8_t MANOEUVRE_PULLING_OUT = 0x20;

constexpr int32_t NO_LANE_TARGET = 0x7fffffff;

// Car classes (the model index) and liveries.
constexpr uint8_t CLASS_COP = 1;
constexpr uint8_t CLASS_BAD_GUY = 2;
constexpr uint8_t CLASS_FIRST_CIVILIAN = 3;
constexpr uint8_t LIVERY_POLICE = 25;

// Written raw inside the recorded chases' traffic snapshots: the byte layout is fixed.
struct TRAFFIC_SLOT {
    uint8_t index;            // 0..63, 64 for the lead car
    uint8_t control;          // TRAFFIC_CONTROL
    uint8_t hit;              // out of traffic control after a collision: it only coasts
    uint8_t cleared;          // may enter the junction ahead
    uint8_t exitStamp;        // TrafficLightChanges + 2 when the exit was chosen
    uint8_t copSlot;          // 1..8, 0 none
    uint8_t scriptId;         // mission-script car id + 1, 0 ordinary traffic
    uint8_t alarm;            // sounds the horn when hit
    uint8_t moving;           // 1 while driving in traffic
    uint8_t lane;             // lanes - 1 - lane number from the lane edge
    uint8_t settleTicks;      // ticks a parked car is still simulated
    uint8_t timer;            // swerve ticks left; a parked car's wait
    uint8_t carClass;         // CarCosmetics index
    uint8_t livery;           // palette the car is drawn with
    uint16_t entryCode;       // exit code of the arm entering the junction ahead, 4 with lights
    uint8_t turnStarted;      // a turning car has come within reach of its turn
    uint8_t brakeTicks;       // consecutive braking ticks, up to 128
    uint8_t blocked;          // the look-ahead finds the way blocked
    uint8_t manoeuvre;        // MANOEUVRE_*
    uint8_t settled;          // put on the ground
    uint8_t claimed;          // picked by a mission script
    int16_t lightAngle;       // rotating-light angle, 12 bits
    int32_t junctionDistance; // to the junction ahead
    int32_t behindDistance;   // to the road's other end
    int32_t junctionAhead;    // -1 none
    uint32_t direction;       // 0..3
    int32_t road;             // -1 none; bit 0x4000 or 0x8000: a junction cell
    int32_t nextRoad;         // the road beyond the chosen exit
    int32_t exit;             // arm of the junction ahead the car leaves by
    int32_t turn;             // -1 left, 0 straight on, 1 right
    int32_t speed;            // the car's speed, negated while it does not move forward
    int32_t targetSpeed;
    int32_t targetX;          // lane target, NO_LANE_TARGET none
    int32_t targetZ;
    int32_t cellX;            // cell of the car's front point
    int32_t cellZ;
    int32_t hornWait;         // ticks before the car may honk again
};
static_assert(sizeof(TRAFFIC_SLOT) == 84);
static_assert(offsetof(TRAFFIC_SLOT, entryCode) == 14 && offsetof(TRAFFIC_SLOT, turnStarted) == 16);
static_assert(offsetof(TRAFFIC_SLOT, claimed) == 21 && offsetof(TRAFFIC_SLOT, lightAngle) == 22);
static_assert(offsetof(TRAFFIC_SLOT, junctionDistance) == 24 && offsetof(TRAFFIC_SLOT, junctionAhead) == 32);
static_assert(offsetof(TRAFFIC_SLOT, direction) == 36 && offsetof(TRAFFIC_SLOT, road) == 40);
static_assert(offsetof(TRAFFIC_SLOT, exit) == 48 && offsetof(TRAFFIC_SLOT, speed) == 56);
static_assert(offsetof(TRAFFIC_SLOT, targetX) == 64 && offsetof(TRAFFIC_SLOT, cellX) == 72);
static_assert(offsetof(TRAFFIC_SLOT, hornWait) == 80);

// A car's control routine for its control state, called with the slot once per tick.
using CAR_CONTROL = void (*)(int32_t slot);
extern const CAR_CONTROL CarControlTable[CONTROL_STATES];

// ---- The pool ------------------------------------------------------------------------------
extern TRAFFIC_SLOT TrafficSlots[TRAFFIC_SLOT_RECORDS];
extern CAR_STATE* TrafficCars;  // Cars + 1: slot i drives TrafficCars[i]
extern int32_t TrafficSlotStack[TRAFFIC_SLOT_COUNT];
extern int32_t TrafficSlotsInUse;
extern int32_t TargetTrafficCount, ActiveTrafficCount, FreeTrafficCount;
extern int32_t NearestCellDistance;
extern int32_t SpawnMinParkedGap, SpawnMinMovingGap, SpawnCrowdRadius, SpawnCrowdLimit;
extern int32_t ChaseScriptCarCount;
// Set while a chase is being recorded (interface/recording.cpp); nothing in the game turns it on.
extern int32_t ChaseRecording;

// ---- The spawn ring and its cells ------------------------------------------------------------
constexpr int SPAWN_RING_LIMIT = 128;
constexpr int SPAWN_CELL_LIMIT = 240;
struct SPAWN_RING_CELL {
    int32_t dx, dz, offset;
};
struct SPAWN_CANDIDATE {
    int16_t road;         // -1 a parking cell
    uint8_t parkingCode;  // the cell's quarter turn
    int32_t x, z;
};
struct OFF_ROAD_CELL {
    int32_t x, z;
};
extern SPAWN_RING_CELL SpawnRing[SPAWN_RING_LIMIT];
extern int32_t SpawnRingCount;
extern SPAWN_CANDIDATE SpawnCandidates[SPAWN_CELL_LIMIT];
extern int32_t SpawnCandidateCount;
// Ring cells without a road, for the pedestrian spawner.
extern OFF_ROAD_CELL OffRoadCells[SPAWN_CELL_LIMIT];
extern int32_t OffRoadCellCount;

// The footprint of a car 360 wide and 900 long at each heading step of 4 (entry heading / 4).
struct CAR_CORNER {
    int32_t x, z;
};
extern CAR_CORNER CarCornerTable[1024][4];

// The player's own rotating light, turned while the siren is on.
extern int32_t PlayerSirenAngle;

// GetLanePosition's answer.
extern int32_t LanePointX, LanePointZ;

// ---- Level start and the tick ----------------------------------------------------------------
int ClearMemory(void* block, size_t length);
void BuildSpawnRing();
void BuildCarCornerTable();
// Puts the player's car (and a chase's lead car) where the game starts.
void PlaceStartCars();
// 1 when a car record from a file holds what a car of this game can: later code multiplies and
// sums its fields in 32 bits.
int IsSaneCarRecord(const CAR_STATE& record);
// One whole raw car record from a file that holds exactly that and passes the check above: 1,
// or 0 with a log line naming the file.
int ReadCarRecordFile(const char* name, CAR_STATE* out);
void InitTraffic();
void UpdateTraffic();

// ---- Slots ---------------------------------------------------------------------------------
int32_t AllocTrafficSlot();
void FreeTrafficSlot(int32_t slot);
void ClearTrafficSlotCounter(int32_t car);

// ---- Spawning ------------------------------------------------------------------------------
void ScanSpawnCells();
int SpawnRandomTrafficCar();
int SpawnTrafficCar(int32_t slot, int32_t road, int32_t choice, int32_t x, int32_t z);
// Bit n: the spawner gave a car class n this game (InitTraffic clears it); the end of the game
// lists them in the log and clears them.
extern uint32_t TrafficClassesSpawned;
void LogTrafficClassesSpawned();
void TopUpTraffic();
void FindNearestParkedCar(int32_t x, int32_t z);
int32_t CountMovingCarsNear(int32_t x, int32_t z, int32_t range);
int32_t FindNearestTrafficCar();

// ---- Lanes ---------------------------------------------------------------------------------
constexpr int32_t LANE_MODE_GIVEN = 0;
constexpr int32_t LANE_MODE_KERB = 1;
constexpr int32_t LANE_RANDOM = 255;
void GetLanePosition(int32_t road, int32_t direction, int32_t flip, int32_t mode, int32_t lane);
int32_t GetCarLaneIndex(int32_t slot);
int32_t GetPlayerLaneIndex(int32_t direction);

// ---- Police --------------------------------------------------------------------------------
// Binds cop record copIndex (0..7, the cop-slot number - 1) to a car with the lights at rate 1.
void InitCopState(CAR_STATE* car, int32_t copIndex);
void MakeCopFromTraffic(int32_t slot);
// 1 while fewer than eight cops are about.
int CanAddCop();
// A cop record for the slot's car, which becomes a police car; the respawn timer starts again.
// 0 when the slot holds a cop already or no record is free.
int AddCopCar(int32_t slot);
// The slot's car gives its cop record back.
void RemoveCop(int32_t slot);
void SpinCopLights();

// ---- Mission-script cars --------------------------------------------------------------------
int32_t CreateCarAt(int32_t x, int32_t z, int32_t heading, int32_t stationary);
int32_t GetTrafficCarDamage(int32_t slot);

// ---- Collisions ----------------------------------------------------------------------------
void OnCarCollision(int32_t first, int32_t second, int32_t impact);
void CollideTrafficWithObjects();

// ---- Driving -------------------------------------------------------------------------------
void TrafficIdle(int32_t slot);
void TrafficParked(int32_t slot);
void TrafficDrive(int32_t slot);
void TrafficTurn(int32_t slot);
void TrafficSwerveLeft(int32_t slot);
void TrafficSwerveRight(int32_t slot);
void TrafficStationary(int32_t slot);
void ControlTrafficSpeed(int32_t slot, CAR_STATE* car);
int32_t GetCruiseSpeed(int32_t slot);
int GetLightState(int32_t slot);
// 1, or 0 when the car had no way on and was removed.
int ChooseJunctionExit(int32_t slot);
void StartTurn(int32_t slot);
int32_t SteerToHeading(int32_t slot, int32_t heading);
int SteerToLaneTarget(int32_t slot);
int32_t FindCarAhead(int32_t slot, int32_t cells);
int IsWayAheadBlocked(int32_t slot);
int MayEnterJunction(int32_t slot);
int MayTurnLeft(int32_t slot);
int IsExitBlocked(int32_t slot);
void TryChangeLane(int32_t slot);
void TryParkCar(int32_t slot);
int32_t CountParkedOnRoad(int32_t road);
void UnparkCar(int32_t slot);
int IsPlayerHeadOn(const CAR_STATE* car);
// Slots in use on a road; on the four arm roads of a junction, each arm's count kept too.
int32_t CountCarsOnRoad(int32_t road);
extern int32_t JunctionArmCarCounts[4];
int32_t CountCarsAtJunction(int32_t junction);
// 1 when the car's (x, z) lies on the inner side of four lines {nx, -, nz, d}: nx x + nz z <= d.
int IsCarInsidePlanes(const CAR_STATE* car, const float planes[4][4]);

// ---- Roadblocks and the red light -------------------------------------------------------------
extern int32_t RoadblockRoad, RoadblockRoad2, RoadblockCooldown, RoadblockCarsWanted, RoadblockReserved;
extern int32_t RoadblockFirstRoadCars, RoadblockSecondRow;
extern uint8_t RoadblockDirection;
extern int32_t RoadblockSlots[32];
// The road the player was last seen on; -1 none. Kept by the offence checks.
extern int16_t RedLightRoad;
int RequestRoadblock(int32_t direction);
void TickRoadblockCooldown();
int BuildRoadblock();
void CancelRoadblock();
void CancelReservedRoadblock();
int PlayerRanRedLight(int32_t road);
