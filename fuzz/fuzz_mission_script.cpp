// The mission-script compiler fed with arbitrary bytes as a script: whatever the bytes, it
// compiles or reports an error, and never reads or writes outside its buffers.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/files.h"
#include "scratch.h"
#include "missions/MScript.h"
#include "missions/compiler.h"
#include "platform/general.h"

constexpr int FUZZ_MISSION = 1;


static void WriteScript(const uint8_t* data, size_t size) {
    FILE* file = OpenGameFile("Scripts\\Missions\\Mission1.dms", "wb");
    if (!file) std::abort();
    if (size > 0) std::fwrite(data, size, 1, file);
    std::fclose(file);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterScratchDirectory("Scripts\\Missions");
    LogFilePosition = 0;  // each run starts the log afresh, so it cannot grow without end
    WriteScript(data, size);
    LoadMission(FUZZ_MISSION);
    FreeMissionScript();
    return 0;
}
