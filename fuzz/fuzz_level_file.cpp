// Arbitrary bytes loaded as the level file: every lump reader sees them through the real file,
// and whatever loads is released again so that each input starts from an empty level.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "host/files.h"
#include "scratch.h"
#include "world/level.h"
#include "world/sidefiles.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The level-data message boxes must not wait for a person.
    setenv("VARNIX_HEADLESS", "1", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterScratchDirectory("Levels");
    FILE* file = OpenGameFile("Levels\\Miami_01.lev", "wb");
    if (!file) std::abort();
    if (size > 0) std::fwrite(data, size, 1, file);
    std::fclose(file);
    LoadLevel();
    ClearLevelTables();
    return 0;
}
