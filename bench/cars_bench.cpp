// The car simulation's cost: every car of a level driven through its dynamics and integration,
// tick after tick.
#include <benchmark/benchmark.h>

#include <cstring>

#include "frontend/gvars.h"
#include "vehicles/cars.h"
#include "vehicles/controls.h"
#include "vehicles/cosmetics.h"
#include "vehicles/roadusers.h"

namespace {

// Places the cars in a grid, then runs 10000 ticks over them. A tick empties the dynamics queue,
// feeds each car its pad before queueing it, and calls StepCarPhysics once after the last car. The
// cars live in the game's global arrays, so an iteration must place them again and zero
// TickCounter before its first tick.
void PlaceAllCars() {
    std::memset(Cars, 0, sizeof Cars);
    for (auto& record : CarCosmetics) record = PlayerCarCosmetics[0];
    for (int i = 0; i < CAR_COUNT; i++) {
        // Eleven cars to a row, 3000 apart: car 13 stands at column 2, row 1, so at 6000, 179,
        // 3000.
        const int32_t at[3] = {(i % 11) * 3000, 179, (i / 11) * 3000};
        CAR_STATE* car = ResetCarBody(&Cars[i], at);
        car->id = uint8_t(i);
        car->heading = (i * 377) & 0xfff;
        SyncCarBody(car, 1);
    }
}

// A changing pad for every car, so that they accelerate, turn, slide and brake.
uint32_t PadFor(int car, int tick) {
    static constexpr uint32_t pads[] = {PAD_ACCELERATE, PAD_ACCELERATE | PAD_STEER_RIGHT, PAD_ACCELERATE | PAD_STEER_LEFT,
                                        PAD_HANDBRAKE | PAD_STEER_RIGHT, PAD_BRAKE, 0};
    // A pad is held for 60 ticks and neighbours are 37 ticks apart: car 2 at tick 0 gives 74 / 60
    // = 1, accelerating to the right.
    return pads[((tick + 37 * car) / 60) % 6];
}

void BM_SixtySixCarsTenThousandTicks(benchmark::State& state) {
    constexpr int ticks = 10000;
    for (auto _ : state) {
        state.PauseTiming();
        PlaceAllCars();
        TickCounter = 0;
        state.ResumeTiming();
        for (int t = 0; t < ticks; t++) {
            DynamicsQueueCount = 0;
            for (int i = 0; i < CAR_COUNT; i++) {
                ApplyCarControls(i, PadFor(i, t));
                QueueCarDynamics(&Cars[i], i == PLAYER_CAR || i == LEAD_CAR);
            }
            StepCarPhysics();
            TickCounter++;
        }
        benchmark::DoNotOptimize(Cars);
    }
    state.counters["ticks/s"] = benchmark::Counter(double(ticks), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SixtySixCarsTenThousandTicks)->Unit(benchmark::kMillisecond);

}  // namespace
