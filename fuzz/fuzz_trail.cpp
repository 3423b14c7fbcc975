// The trail file fed with arbitrary bytes; the cones it gives are checked against the player's
// car as a lap checks them.
#include <cstdint>

#include "missions/MScript.h"
#include "missions/trail.h"
#include "scratch.h"
#include "vehicles/cars.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterScratchDirectory("TRAILS");
    WriteScratchFile("TRAIL.DAT", data, size);
    if (LoadDefaultTrail() && TrailCones) {
        const int32_t places[][2] = {{0, 0}, {TrailCones[0].x, TrailCones[0].z}, {-33554432, 33554432}};
        for (const auto& place : places) {
            Cars[PLAYER_CAR].position[0] = place[0];
            Cars[PLAYER_CAR].position[2] = place[1];
            CheckTrailCones(TrailCones);
        }
    }
    FreeTrail();
    return 0;
}
