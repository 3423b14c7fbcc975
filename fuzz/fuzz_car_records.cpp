// A chase's or a city's start record fed with arbitrary bytes; a record the reader takes must
// hold only what later code can multiply and sum in 32 bits, which is checked here again by
// working the products the car code works.
#include <cstdint>
#include <cstdlib>

#include "scratch.h"
#include "vehicles/cars.h"
#include "vehicles/traffic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterScratchDirectory("ReplayData\\Chase");
    WriteScratchFile("ReplayData\\Chase\\FUZZ.LEADER", data, size);
    CAR_STATE car{};
    if (!ReadCarRecordFile("ReplayData\\Chase\\FUZZ.LEADER", &car)) return 0;
    volatile int32_t work = car.speed * 15 + car.forwardSpeed * 15;
    for (int i = 0; i < 3; i++)
        work = work + car.body.vel[i] * 16 + car.velocityWhole[i] * 16 + car.rotation[i] * car.rotation[i + 3] +
               car.rotation[i + 6] * car.body.quat[i];
    return 0;
}
