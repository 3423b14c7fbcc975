// The kit's recorded replays: the attract demos, the credits' replay and the recorded chases.
// Each is a real game, started the way the front end starts one and run tick by tick with a
// scripted driver at the keys, recorded by the game's own replay writer; the files it leaves
// are then named as the front end and the chase missions look for them. Nothing is drawn and
// no clock is waited on, so the whole set takes well under a second.
#include "datakit/recordings.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "datakit/city_plan.h"
#include "datakit/city_styles.h"
#include "datakit/recording_driver.h"
#include "frontend/config.h"
#include "frontend/credits.h"
#include "frontend/gameselect.h"
#include "frontend/gvars.h"
#include "frontend/rungame.h"
#include "host/files.h"
#include "interface/DirectorStorage.h"
#include "interface/pause.h"
#include "interface/recording.h"
#include "interface/replays.h"
#include "missions/MScript.h"
#include "platform/file.h"
#include "platform/gameloop.h"
#include "platform/gamestart.h"
#include "platform/general.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "vehicles/cars.h"
#include "vehicles/controls.h"
#include "vehicles/roadusers.h"

namespace {

constexpr DWORD KIT_TICK_MS = 20;
constexpr int DEMO_TICKS = 1000;     // twenty seconds of play
constexpr int CHASE_TICKS = 3000;    // the chase: a minute to catch the getaway car
constexpr int CREDITS_TAIL = 100;    // ticks after the roll's last line has gone
constexpr uint8_t KEY_HELD = 0x80;
constexpr const char* CONFIG_FILE = "config.dat";

enum KIT_REPLAY_KIND { KIT_REPLAY_DEMO, KIT_REPLAY_CHASE };

struct KIT_RECORDING {
    const char* name;  // the replay's name, or the chase's
    KIT_REPLAY_KIND kind;
    int32_t mission;
    int32_t city;
    const char* turns;  // the driver's route
    int32_t cruise;     // and its speed
    int ticks;          // 0: as long as the credits roll
};

// The attract demos drive the four cities' free drives, the credits roll over Miami by night,
// and the chase mission's getaway car takes a route out of its start. Every tick here is paid
// for by every run of the kit, so the demos are short and the chase is one.
const KIT_RECORDING KitRecordings[] = {
    {"DEMO0", KIT_REPLAY_DEMO, 46, 0, "SRSLSSRL", 140, DEMO_TICKS},
    {"DEMO1", KIT_REPLAY_DEMO, 47, 1, "RSLSRSSL", 130, DEMO_TICKS},
    {"DEMO2", KIT_REPLAY_DEMO, 48, 2, "LSRSSRLS", 140, DEMO_TICKS},
    {"DEMO3", KIT_REPLAY_DEMO, 49, 3, "SSRLSLRS", 130, DEMO_TICKS},
    {"CREDITS", KIT_REPLAY_DEMO, 146, 0, "SLSRSRSL", 110, 0},
    {"CHASE0", KIT_REPLAY_CHASE, 3, 0, "SRSRLSLS", 150, CHASE_TICKS},
};

// The key slots the game reads the pad word from; the game's own key bindings give the keys.
struct PAD_KEY {
    int slot;
    uint32_t bit;
};
constexpr PAD_KEY PadKeys[] = {
    {4, PAD_STEER_LEFT}, {5, PAD_STEER_RIGHT}, {6, PAD_ACCELERATE}, {7, PAD_BRAKE},
};

// The game's clock as the frame loop reads it: exactly one tick has passed at every read.
DWORD ReadKitClock() { return TickBaseTime + KIT_TICK_MS; }

void HoldPadKeys(uint32_t pad) {
    for (uint8_t& key : KeyState) key = 0;
    for (const PAD_KEY& key : PadKeys)
        if (pad & key.bit) KeyState[KEY_BINDINGS[key.slot]] = KEY_HELD;
}

// The game's paths are relative to its working directory: the kit's, while the games run.
struct KIT_DIRECTORY {
    std::filesystem::path kept;
    std::error_code error;
    explicit KIT_DIRECTORY(const char* outDir) : kept(std::filesystem::current_path(error)) {
        if (!error) std::filesystem::current_path(outDir, error);
    }
    ~KIT_DIRECTORY() {
        std::error_code ignored;
        std::filesystem::current_path(kept, ignored);
    }
};

// Long enough for the roll to run from the bottom of the screen past its top.
int CountCreditsTicks() {
    int height = 480;
    for (const CREDITS_LINE* line = CreditsLines; line->kind != CREDIT_END; line++) height += CreditsLineHeight(line->kind);
    return height + CREDITS_TAIL;
}

void UseCityPlan(int32_t city) {
    CurrentCityStyle = &CityStyles[city];
    BuildCityPlanOfStyle();
}

// The front end's way into a game: the mission, the game type, nothing watched.
void PrepareKitGame(const KIT_RECORDING& r) {
    MissionNumber = r.mission;
    CurrentCity = r.city;
    GameSelection.type = r.kind == KIT_REPLAY_CHASE ? GAME_TYPE_CAREER : GAME_TYPE_FREE_DRIVE;
    GameMode = 0;
    ReplayMode = REPLAY_NONE;
    WatchingReplay = 0;
    DemoReplay = 0;
    CreditsActive = 0;
    GameExitCode = 1;
    GameRunning = 1;
    GamePaused = 0;
    HoldPadKeys(0);
}

// One game on the driver; its replay is left as "$TEMP$" (a chase's files under its name).
int PlayKitGame(const KIT_RECORDING& r) {
    PrepareKitGame(r);
    if (!StartGame()) return 0;
    const int ticks = r.ticks ? r.ticks : CountCreditsTicks();
    KIT_DRIVER driver;
    StartKitDriver(&driver, r.turns, r.cruise);
    const int car = ChaseRecording ? LEAD_CAR : PLAYER_CAR;
    for (int tick = 0; tick < ticks && GameRunning; tick++) {
        HoldPadKeys(SteerKitDriver(&driver, car));
        RunGameFrame();
    }
    HoldPadKeys(0);
    const int ran = GameRunning;
    GameRunning = 0;
    EndGame();
    if (!ran) {
        std::fprintf(stderr, "varnix-datakit: the recording %s ended before its drive did\n", r.name);
        return 0;
    }
    return 1;
}

const char* const TempReplayFiles[3] = {"ReplayData\\User\\$TEMP$.CFG", "ReplayData\\User\\$TEMP$.PADS",
                                        "ReplayData\\User\\$TEMP$.CAMS"};
const char* const DemoExtensions[3] = {"CFG", "PADS", "CAMS"};

// The director file is made from the game's route as a stored replay's is; the three files
// become the shipped replay of that name.
int KeepDemoReplay(const char* name) {
    if (!FinishDirector(TempReplayFiles[2])) return 0;
    for (int k = 0; k < 3; k++) {
        char path[96];
        std::snprintf(path, sizeof path, "ReplayData\\Demo\\%s.%s", name, DemoExtensions[k]);
        if (!RenameGameFile(TempReplayFiles[k], path)) return 0;
    }
    return 1;
}

// The chase is recorded by the mission's own set-up, the lines before its RANDOMCHASE, with that
// line turned into the chase's name: the getaway car starts where the mission puts the player,
// and no objective of the mission runs while it is driven.
std::string MakeChaseRecordingScript(const std::string& script, const char* name) {
    const std::string line = "RANDOMCHASE ";
    const size_t at = script.find(line);
    if (at == std::string::npos) return "";
    return script.substr(0, at) + "SET CHASEFILENAME \"" + name + "\"\n";
}

int RecordChase(const KIT_RECORDING& r) {
    char path[64];
    std::snprintf(path, sizeof path, "Scripts\\Missions\\Mission%d.dms", int(r.mission));
    int32_t length = 0;
    char* text = static_cast<char*>(LoadFileWithLength(path, &length));
    if (!text) return 0;
    const std::string script(text, size_t(length));
    FreeMemory(text);
    const std::string recording = MakeChaseRecordingScript(script, r.name);
    // A mission that no longer plays a recorded chase needs none: said, and the kit goes on.
    if (recording.empty()) {
        std::fprintf(stderr, "varnix-datakit: mission %d has no RANDOMCHASE line; the chase %s is not recorded\n",
                     int(r.mission), r.name);
        return 1;
    }
    if (!SaveFile(path, recording.data(), int32_t(recording.size()))) return 0;
    const int played = PlayKitGame(r);
    const int restored = SaveFile(path, script.data(), int32_t(script.size()));
    return played && restored;
}

int RecordKitReplay(const KIT_RECORDING& r) {
    char line[64];
    std::snprintf(line, sizeof line, "DATAKIT: recording %s", r.name);
    WriteDebugLog(line);
    UseCityPlan(r.city);
    if (r.kind == KIT_REPLAY_CHASE) return RecordChase(r);
    return PlayKitGame(r) && KeepDemoReplay(r.name);
}

// What the games leave behind that no player of the kit should find. Their log is kept apart
// as "datakit.log": it shows what each recorded game did, tick by tick.
void RemoveGameLeftovers() {
    for (const char* file : TempReplayFiles) RemoveGameFile(file);
    RemoveGameFile(START_POSITION_FILE);
    RemoveGameFile("Scripts\\Waypoint.tmp");
    RenameGameFile("debug.log", "datakit.log");
}

}  // namespace

int WriteKitRecordings(const char* outDir) {
    KIT_DIRECTORY directory(outDir);
    if (directory.error) return 0;
    std::error_code error;
    std::filesystem::create_directories("ReplayData/Demo", error);
    std::filesystem::create_directories("ReplayData/Chase", error);
    if (error) return 0;
    // The games write the settings they ran with; the kit's own settings are what it ships.
    int32_t configLength = 0;
    char* config = static_cast<char*>(LoadFileWithLength(CONFIG_FILE, &configLength));
    if (!config) return 0;
    const std::string keptConfig(config, size_t(configLength));
    FreeMemory(config);
    const FRAME_CLOCK keptClock = FrameClock;
    const CITY_STYLE* keptStyle = CurrentCityStyle;
    FrameClock = ReadKitClock;
    AppActive = 0;
    UseFrontEnd = 1;
    int ok = 1;
    for (const KIT_RECORDING& r : KitRecordings)
        if (ok && !RecordKitReplay(r)) {
            std::fprintf(stderr, "varnix-datakit: the recording %s failed\n", r.name);
            ok = 0;
        }
    RemoveGameLeftovers();
    if (!SaveFile(CONFIG_FILE, keptConfig.data(), int32_t(keptConfig.size()))) ok = 0;
    FrameClock = keptClock;
    CurrentCityStyle = keptStyle;
    BuildCityPlanOfStyle();
    return ok;
}
