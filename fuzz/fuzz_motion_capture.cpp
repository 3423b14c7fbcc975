// Motion-capture ".MCD" files fed with arbitrary bytes; the first byte chooses how many frames the
// reader drops at either end, as the game's animations ask.
#include <cstdint>

#include "scratch.h"
#include "vehicles/mocap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    EnterScratchDirectory("DATA");
    WriteScratchFile("WALK.MCD", data + 1, size - 1);
    static uint8_t buffer[MOCAP_BUFFER_BYTES];
    LoadMCD("WALK.MCD", buffer, data[0] & 3, (data[0] >> 2) & 3);
    return 0;
}
