// The readers of the player's files fed with arbitrary bytes: the first byte chooses the file
// ("config.dat", a career save or a saved replay) and whether the harness puts the right header
// and byte sum in front of the rest, so that the fields and chunks behind the check are reached
// too: a configuration is unpacked, a career continued through the ladder (with games that end
// at once) and a replay's chunks extracted and its set-up and cameras loaded.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Engine/3dfx/screen.h"
#include "frontend/config.h"
#include "frontend/frontend.h"
#include "frontend/ladder.h"
#include "interface/DirectorStorage.h"
#include "scratch.h"

static const char* const TargetPaths[] = {"config.dat", "SAVES\\GAME1.BIN", "SAVES\\REPLAY1.BIN"};

// The kit's career: a city, a mission, a room of offers and their branches.
static const char LadderText[] =
    "SETCITY [MIAMI]\nMISSION 1\nQUITONFAIL\nROOM\nMISSION 2\nTRIGGER 1\nMISSION 3\nJOKE 1\nENDROOM\n"
    "IF 1\nSUBMISSION 3\nELSE\nSUBMISSION 2\nENDIF\nQUITONFAIL\nEND\n";

static void PlayNothing() {}
static void PlayNoMovie(int32_t) {}
static int LeaveTheMotel(ROOM_OPTION*) { return -1; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("VARNIX_HEADLESS", "1", 1);
    return 0;
}

// The body as the reader wants it, behind its magic and the sum of its first bodySize bytes.
static std::vector<uint8_t> BehindCheck(uint32_t magic, const uint8_t* data, size_t size, size_t bodySize,
                                        bool wholeBody) {
    std::vector<uint8_t> body(data, data + size);
    if (body.size() < bodySize) body.resize(bodySize);
    if (wholeBody) body.resize(bodySize);
    const SAVE_HEADER header = {magic, ByteSum(body.data(), bodySize)};
    std::vector<uint8_t> file(sizeof header);
    std::memcpy(file.data(), &header, sizeof header);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

static void ContinueCareer() {
    if (!CheckSaveGame(0)) return;
    LadderPlayer = {PlayNothing, PlayNoMovie, PlayNothing, PlayNothing, LeaveTheMotel};
    // No screen is open: the career finds it the size the configuration asks for.
    ScreenWidth = DisplayWidth;
    ScreenHeight = DisplayHeight;
    StartCareer(1);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    EnterScratchDirectory("SAVES");
    static bool ready = false;
    if (!ready) {
        CreateScratchDirectories({"DATA", "ReplayData\\User"});
        WriteScratchFile("DATA\\MLADDER.DML", reinterpret_cast<const uint8_t*>(LadderText), sizeof LadderText - 1);
        ready = true;
    }
    const int target = data[0] % 3;
    const bool checked = (data[0] / 3) % 2 == 1;
    const uint8_t* rest = data + 1;
    const size_t length = size - 1;
    if (checked) {
        static const uint32_t magics[] = {CONFIG_MAGIC, SAVE_GAME_MAGIC, REPLAY_MAGIC};
        static const size_t bodies[] = {sizeof(CONFIG_DAT), sizeof(SAVE_GAME), REPLAY_NAME_LENGTH};
        const std::vector<uint8_t> file = BehindCheck(magics[target], rest, length, bodies[target], target < 2);
        WriteScratchFile(TargetPaths[target], file.data(), file.size());
    } else {
        WriteScratchFile(TargetPaths[target], rest, length);
    }
    char name[REPLAY_NAME_LENGTH];
    switch (target) {
        case 0:
            UseFrontEnd = 1;
            WatchingReplay = 0;
            ReadConfig();
            break;
        case 1:
            if (ReadSaveGameName(0, name)) ContinueCareer();
            break;
        default:
            if (ReadReplayName(0, name)) LoadReplay(0);
            FreeDirectorCameras();
            FreeWaypoints();
            break;
    }
    return 0;
}
