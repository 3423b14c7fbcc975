// The mission ladder "DATA\MLADDER.DML" fed with arbitrary bytes; a ladder that compiles is
// entered at every step a save could name.
#include <cstdint>

#include "frontend/ladder.h"
#include "scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterScratchDirectory("DATA");
    WriteScratchFile("DATA\\MLADDER.DML", data, size);
    if (!CompileLadder()) return 0;
    for (int32_t record = -1; record <= LadderRecordCount + 1; record++) RestoreLadderPosition(uint32_t(record));
    return 0;
}
