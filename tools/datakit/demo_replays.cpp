// Writing the demo replays in the game's replay formats.
#include "datakit/demo_replays.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "datakit/city_plan.h"
#include "datakit/city_styles.h"
#include "datakit/level_writer.h"
#include "datakit/training_ghost.h"
#include "vehicles/controls.h"

namespace {

constexpr int DEMO_TICKS = 1500;
constexpr int REPLAY_CONFIG_BYTES = 136;
constexpr uint8_t TRAINING_GAME_TYPE = 10;
constexpr int32_t DEFAULT_PEDESTRIANS = 16;

const char* const DemoNames[] = {"I_TRAINDEMO0", "DESERTDEMO1", "DESERTDEMO2", "DESERTDEMO3"};
const int DemoMissions[] = {200, 250, 251, 252};

// The demo missions' own scripts: the training level, a training game from the start of its
// plan, where the cones stand ahead, and no police.
std::string DemoMissionScript() {
    const CITY_START start = GetCityStartOfStyle(CITY_TRAINING_LEVEL);
    char text[320];
    std::snprintf(text, sizeof text,
                  "// A training demo: the recorded drive on the training ground.\n"
                  "LOADMAP \"TRAIN.LEV\"\n"
                  "TRAINING\n"
                  "PLAYERCARTYPE 0\n"
                  "SETPLAYERPOSITION %d %d\n"
                  "SETPLAYERYROTATION %d\n"
                  "EVENTSCRIPT \"LEVEL5.DES\"\n"
                  "SET MAX_COPS 0\n",
                  int(start.x), int(start.z), int(start.heading));
    return text;
}

void PutPad(LUMP_BYTES& out, int ticks, uint16_t word) {
    while (ticks > 0) {
        const int run = ticks > 256 ? 256 : ticks;
        AppendUint8(out, uint8_t(run - 1));
        AppendUint16(out, word);
        AppendUint8(out, 0);
        AppendUint8(out, 0);
        ticks -= run;
    }
}

}  // namespace

// A free drive (kind 0) on the training level, by day, with the default traffic.
LUMP_BYTES EncodeDemoReplayConfig(int ticks) {
    LUMP_BYTES out(REPLAY_CONFIG_BYTES, 0);
    PatchInt32(out, 0, 0);
    PatchInt32(out, 4, CITY_TRAINING_LEVEL);
    PatchInt32(out, 36, ticks);
    out[41] = TRAINING_GAME_TYPE;
    PatchInt32(out, 64, DEFAULT_PEDESTRIANS);
    out[96] = 8;
    out[104] = 1;
    return out;
}

// Accelerate, then weave left and right in turns whose length the variant sets.
LUMP_BYTES EncodeDemoPads(int variant, int ticks) {
    LUMP_BYTES records;
    int count = 0, left = ticks - 1;
    auto put = [&](int n, uint16_t word) {
        n = n < left ? n : left;
        LUMP_BYTES run;
        PutPad(run, n, word);
        count += int(run.size() / 5);
        records.insert(records.end(), run.begin(), run.end());
        left -= n;
    };
    put(120, PAD_ACCELERATE);
    const int weave = 40 + 15 * variant;
    int side = 0;
    while (left > 0) {
        put(weave, uint16_t(PAD_ACCELERATE | (side ? PAD_STEER_LEFT : PAD_STEER_RIGHT)));
        put(weave, PAD_ACCELERATE);
        side ^= 1;
    }
    PutPad(records, 1, 0);  // the terminator
    count++;
    LUMP_BYTES out;
    AppendInt32(out, 0);
    AppendUint32(out, uint32_t(count));
    AppendBytes(out, records);
    return out;
}

// The director file: the replay's length, no route and no cameras of its own (the game adds
// its default chase camera).
LUMP_BYTES EncodeDemoDirector(int ticks) {
    LUMP_BYTES out;
    auto header = [&out](const char* id, uint32_t size, uint32_t version) {
        for (int i = 0; i < 4; i++) out.push_back(uint8_t(id[i]));
        AppendUint32(out, size);
        AppendUint32(out, version);
    };
    header("DRLP", 12 + 16 + 16 + 16, 1);
    header("RPDR", 16, 1);
    AppendInt32(out, ticks);
    header("WYPT", 16, 1);
    AppendInt32(out, 0);
    header("RCAM", 16, 2);
    AppendInt32(out, 0);
    return out;
}

int WriteDemoReplays(const char* outDir) {
    const std::filesystem::path root(outDir);
    std::error_code error;
    std::filesystem::create_directories(root / "ReplayData" / "Demo", error);
    std::filesystem::create_directories(root / "Scripts" / "Missions", error);
    if (error) return 0;
    int variant = 0;
    for (const char* name : DemoNames) {
        const std::string demo = (root / "ReplayData" / "Demo" / name).string();
        if (!WriteBytesFile((demo + ".CFG").c_str(), EncodeDemoReplayConfig(DEMO_TICKS)) ||
            !WriteBytesFile((demo + ".PADS").c_str(), EncodeDemoPads(variant, DEMO_TICKS)) ||
            !WriteBytesFile((demo + ".CAMS").c_str(), EncodeDemoDirector(DEMO_TICKS)))
            return 0;
        const std::string script = DemoMissionScript() + (variant == 0 ? TrainingDemoGhostLines() : std::string());
        const std::string mission = (root / "Scripts" / "Missions" / ("Mission" + std::to_string(DemoMissions[variant]) + ".dms")).string();
        if (!WriteBytesFile(mission.c_str(), LUMP_BYTES(script.begin(), script.end()))) return 0;
        variant++;
    }
    return 1;
}
