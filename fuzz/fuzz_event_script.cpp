// The event-script compiler fed with arbitrary bytes as a script, then the events it made run
// for a few ticks and triggers: whatever the bytes, nothing reads or writes outside the script,
// the pools or the code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "missions/eventscript.h"
#include "missions/events.h"
#include "platform/general.h"
#include "platform/maths.h"
#include "scratch.h"
#include "vehicles/cars.h"
#include "vehicles/roadusers.h"
#include "world/models.h"
#include "world/regions.h"

constexpr int FUZZ_EVENT_MODELS = 4;
constexpr int FUZZ_TICKS = 8;

// The compiler reports bad lines in message boxes; without a display they go to standard error.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("VARNIX_HEADLESS", "1", 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    EnterScratchDirectory("Scripts");  // its log stays out of the source tree
    LogFilePosition = 0;  // each run starts the log afresh, so it cannot grow without end
    for (int i = 0; i < SINE_TABLE_ENTRIES; i++) SineTable[i] = ComputeSineEntry(i & ANGLE_MASK);
    MapCellSize = 3000;
    MapCellsAcross = MapCellsDown = 8;
    MapHalfCellsAcross = MapHalfCellsDown = 4;
    PlayerCarIndex = 0;
    Cars[0] = CAR_STATE{};
    EventModelCount = FUZZ_EVENT_MODELS;
    CompileEventScriptText(reinterpret_cast<const char*>(data), int32_t(size));
    for (int tick = 0; tick < FUZZ_TICKS; tick++) {
        TriggerEvent(int16_t(tick));
        UpdateEvents();
        Cars[0].position[0] += 700;
    }
    FreeEvents();
    return 0;
}
