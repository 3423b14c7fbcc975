// Fly-by ".FBD" files fed with arbitrary bytes as a mission's opening flight; a flight the reader
// takes is flown tick by tick as the game flies it (for at most a few thousand ticks), every
// number reaching the camera and the view.
#include <cstdint>

#include "Engine/3dfx/screen.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "missions/MScript.h"
#include "platform/gameloop.h"
#include "platform/input.h"
#include "platform/maths.h"
#include "scratch.h"
#include "vehicles/flyby.h"

constexpr int FLIGHT_TICK_LIMIT = 3000;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterScratchDirectory("SCRIPTS\\FLYBY");
    static bool ready = false;
    if (!ready) {
        for (int i = 0; i < SINE_TABLE_ENTRIES; i++) SineTable[i] = ComputeSineEntry(i & ANGLE_MASK);
        ready = true;
    }
    WriteScratchFile("SCRIPTS\\FLYBY\\MISSION5.FBD", data, size);
    ScreenWidth = 640;
    ScreenHeight = 480;
    ViewWindowScale = 1.0f;
    MissionNumber = 5;
    MissionState.MessageFrames = 0;
    KeyState[1] = 0;
    StartMissionFlyBy();
    for (int tick = 0; FlyByRunning && !FlyByDone && tick < FLIGHT_TICK_LIMIT; tick++) UpdateFlyBy();
    FlyByActive = FlyByDone = FlyByRunning = 0;
    return 0;
}
