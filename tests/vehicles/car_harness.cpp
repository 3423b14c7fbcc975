/*
 * Puts the global car state into a known start and drives the player's car tick by tick without
 * the game's main loop. ResetCarWorld comes first, since PlaceCar reads the wheel height from the
 * CarCosmetics it fills. DriveTick then runs controls, tyres, physics and dents in that order. The
 * state lives in shared globals, so what one test leaves there lasts until it is reset.
 */
#include "car_harness.h"
#include "vehicles/traffic.h"

#include <cstring>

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
#include "world/weather.h"

// The float sine table the skid marks read, as FSIN.DAT would fill it.
static void FillSineTable() {
    for (int i = 0; i < SINE_TABLE_ENTRIES; i++) SineTable[i] = ComputeSineEntry(i & ANGLE_MASK);
}

void ResetCarWorld() {
    FillSineTable();
    std::memset(Cars, 0, sizeof Cars);
    std::memset(TrafficSlots, 0, sizeof TrafficSlots);
    for (auto& record : CarCosmetics) record = PlayerCarCosmetics[0];
    PlayerCarType = 0;
    PlayerCarIndex = 0;
    TrainingGame = ChasePlayback = 0;
    HandlingAssist = 1;
    CopDifficulty = 0;
    DodgySpeedFactor = DodgyBrakeFactor = 4096;
    WetGripLoss = 0;
    GamePaused = 0;
    Raining = Snowing = Night = 0;
    BombTriggered = 0;
    OptionToggles = {};
    SkidMarksEnabled = 1;
    TickCounter = 0;
    MissionState = {};
    UseLastPlayerPosition = 0;
    InitSkids();
    InitCars();
}

CAR_STATE* PlaceCar(int index, int32_t x, int32_t z, int32_t heading) {
    CAR_STATE* car = &Cars[index];
    const int32_t at[3] = {x, 0, z};
    ResetCarBody(car, at);
    car->id = uint8_t(index);
    car->heading = heading;
    // Negative y is up: the body is raised by the wheel's y, which brings that wheel's point to
    // ground height 0.
    car->position[1] = -CarCosmetics[0].wheels[0].y;
    SyncCarBody(car, 1);
    for (auto& wheel : car->wheelState) wheel[WHEEL_COMPRESSION] = 16;
    return car;
}

void DriveTick(uint32_t pad) {
    // Starts the queue empty, so the physics step begins with just the car queued below.
    DynamicsQueueCount = 0;
    ApplyCarControls(PLAYER_CAR, pad);
    QueueCarDynamics(&Cars[PLAYER_CAR], 1);
    UpdatePlayerTyres(PLAYER_CAR);
    StepCarPhysics();
    CheckCarUpright();
    ProcessCarDents();
    TickCounter++;
}

void DriveTicks(uint32_t pad, int ticks) {
    for (int i = 0; i < ticks; i++) DriveTick(pad);
}
