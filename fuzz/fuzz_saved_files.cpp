// The readers of the player's files fed with arbitrary bytes: the first byte chooses the file
// ("config.dat", a career save or a saved replay), the rest is its content.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "frontend/config.h"
#include "host/files.h"
#include "scratch.h"

static const char* const TargetPaths[] = {"config.dat", "SAVES\\GAME1.BIN", "SAVES\\REPLAY1.BIN"};


static void WriteInput(const char* path, const uint8_t* data, size_t size) {
    FILE* file = OpenGameFile(path, "wb");
    if (!file) std::abort();
    if (size > 0) std::fwrite(data, size, 1, file);
    std::fclose(file);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    EnterScratchDirectory("SAVES");
    const int target = data[0] % 3;
    WriteInput(TargetPaths[target], data + 1, size - 1);
    char name[REPLAY_NAME_LENGTH];
    switch (target) {
        case 0:
            ReadConfig();
            break;
        case 1:
            if (CheckSaveGame(0)) ReadSaveGameName(0, name);
            break;
        default:
            ReadReplayName(0, name);
            ExtractReplayChunks(0);
            break;
    }
    return 0;
}
