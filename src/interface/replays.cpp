// A replay's set-up record: filled from the game that ends, written as "$TEMP$.CFG", and read
// back to start the same game again.
#include "interface/replays.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "frontend/config.h"
#include "frontend/gameselect.h"
#include "frontend/gvars.h"
#include "host/files.h"
#include "interface/DirectorStorage.h"
#include "interface/recording.h"
#include "missions/MScript.h"
#include "missions/compiler.h"
#include "missions/modes.h"
#include "platform/file.h"
#include "platform/gamestart.h"
#include "platform/general.h"
#include "platform/startup.h"
#include "vehicles/cars.h"
#include "vehicles/roadusers.h"
#include "vehicles/script_cars.h"
#include "world/weather.h"

// Two paths meet in one fixed 136-byte record. At the end of a game, globals are gathered into
// ReplayConfig and the record goes to disk in a single write. To play a replay, the name is
// checked, the record is read into a local copy and its kind tested, and then the copy replaces
// ReplayConfig and is spread back over the same globals. The last step picks mission, city and
// replay mode, and relies on values applied before it. Each Fill function has an Apply or Choose
// counterpart, so a field changed on one side must change on the other.
static_assert(std::endian::native == std::endian::little, "the set-up record is kept in memory as on disk");

uint8_t ReplayMode;
REPLAY_CONFIG ReplayConfig;
char ReplayName[REPLAY_NAME_CHARS + 1];
int32_t ReplayFrameCount;
// The longest accepted name has 63 characters, so a path in the User folder takes 16 + 63 + 5 = 84
// characters and a terminator, which fits the 96.
char ReplayPadsPath[REPLAY_PATH_LENGTH];
char ReplayCamsPath[REPLAY_PATH_LENGTH];

static const char TEMP_CFG_FILE[] = "ReplayData\\User\\$TEMP$.CFG";
constexpr int32_t INTERVIEW_CITY = 4;
constexpr int32_t INTERVIEW_TRY_IT_SCRIPT = 201;

// ---- The lead car's position ------------------------------------------------------------------

// Byte k of X, Y and Z lies at these offsets of the record.
constexpr int LEAD_BYTE_OFFSETS[3][4] = {{21, 22, 23, 97}, {98, 99, 101, 102}, {103, 105, 106, 107}};

void PackReplayCarPosition(REPLAY_CONFIG* config, const float position[3]) {
    uint8_t* bytes = reinterpret_cast<uint8_t*>(config);
    for (int axis = 0; axis < 3; axis++) {
        const uint32_t word = uint32_t(int32_t(position[axis]));
        for (int k = 0; k < 4; k++) bytes[LEAD_BYTE_OFFSETS[axis][k]] = uint8_t(word >> (8 * k));
    }
}

void UnpackReplayCarPosition(const REPLAY_CONFIG* config, float position[3]) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(config);
    for (int axis = 0; axis < 3; axis++) {
        uint32_t word = 0;
        // The byte is widened to unsigned before the shift, so a top byte of 0x80 or more does not
        // shift into a sign bit. The cast to int32_t below then brings negative coordinates back.
        for (int k = 0; k < 4; k++) word |= uint32_t(bytes[LEAD_BYTE_OFFSETS[axis][k]]) << (8 * k);
        position[axis] = float(int32_t(word));
    }
}

// ---- Writing ------------------------------------------------------------------------------

static int32_t ChooseReplayKind() {
    // Mission 0 is tested first, so a ChasePlayback that is still set cannot turn a free drive
    // into a chase.
    if (MissionNumber == 0) return REPLAY_KIND_FREE_DRIVE;
    return ChasePlayback ? REPLAY_KIND_CHASE : REPLAY_KIND_MISSION;
}

static void FillStartRecord(REPLAY_CONFIG* c) {
    c->useLastPosition = uint8_t(UseLastPlayerPosition);
    // Without the flag the start fields keep the zeros FillReplayConfig gave them.
    // ApplyStartRecord does not test the flag and copies those zeros into MStart.
    if (c->useLastPosition != 1) return;
    c->startPosition[0] = int32_t(MStart.x);
    c->startPosition[1] = int32_t(MStart.y);
    c->startPosition[2] = int32_t(MStart.z);
    c->startFelony = MStart.felony;
    c->startHeading = MStart.heading;
    for (int zone = 0; zone < 6; zone++) c->startDamage[zone] = MStart.damage[zone];
    c->startTotalDamage = MStart.totalDamage;
}

static void FillOptions(REPLAY_CONFIG* c) {
    const OPTION_TOGGLES& o = OptionToggles;
    // The order here is the file format: ApplyOptions hands word k to the toggle at the same place
    // in its own list, so the two lists must stay in step.
    const int32_t words[7] = {o.CarChoice,         o.CheatFastCar,        o.CheatNoFelony,    o.CheatInvincible,
                              o.CheatNoCrashDamage, o.CheatOverheadView, o.CheatMaxFelony};
    std::memcpy(c->carChoiceAndCheats, words, sizeof words);
}

static void FillReplayConfig(REPLAY_CONFIG* c) {
    *c = REPLAY_CONFIG{};
    // The kind comes first because the next two fields depend on it: place is a city for a free
    // drive and a mission number otherwise, and chaseIndex stays 0 unless this is a chase.
    c->kind = ChooseReplayKind();
    c->place = c->kind == REPLAY_KIND_FREE_DRIVE ? CurrentCity : MissionNumber;
    c->chaseIndex = c->kind == REPLAY_KIND_CHASE ? RandomChaseIndex : 0;
    c->carModel = Cars[PLAYER_CAR].model;
    c->night = uint8_t(Night);
    c->raining = uint8_t(Raining);
    c->snowing = uint8_t(Snowing);
    c->lightning = uint8_t(Lightning);
    c->fog = uint8_t(FogOn);
    c->frameCount = ReplayFrameCount;
    c->interview = uint8_t(InterviewActive);
    c->gameType = uint8_t(GameSelection.type);
    // On loading, this flag decides whether the stored chaseIndex replaces RandomChaseIndex.
    c->chasePlayer = ChasePlayback ? 1 : 0;
    FillStartRecord(c);
    c->maxPedestrians = MaxPedestrians;
    c->maxTraffic = uint8_t(MaxTrafficCars);
    c->copDifficulty = uint8_t(CopDifficulty);
    c->handlingAssist = uint8_t(HandlingAssist);
    PackReplayCarPosition(c, ReplayCarPosition);
    FillOptions(c);
}

// ReplayConfig is refreshed even when the file cannot be opened. A failed write is aborted instead
// of committed, and the caller is not told of either failure.
void WriteReplayConfig() {
    FillReplayConfig(&ReplayConfig);
    SAFE_FILE safe;
    FILE* file = BeginSafeWrite(&safe, TEMP_CFG_FILE);
    if (!file) return;
    if (std::fwrite(&ReplayConfig, sizeof ReplayConfig, 1, file) != 1) {
        AbortSafeWrite(&safe);
        return;
    }
    CommitSafeWrite(&safe);
}

// ---- Reading --------------------------------------------------------------------------------

// A replay's name is a plain file name: nothing that would leave the replay folders.
static bool IsPlainReplayName(const char* name) {
    const size_t length = std::strlen(name);
    // The limit matches ReplayName, which has room for 63 characters and the terminator, so an
    // accepted name is never cut short when it is copied there.
    if (length == 0 || length > size_t(REPLAY_NAME_CHARS)) return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    // A separator or a drive colon anywhere in the name refuses it: "a\b" fails, while "race..1"
    // passes because only the exact names "." and ".." are barred.
    return std::strpbrk(name, "\\/:") == nullptr;
}

// The folder the set-up was found in, or null; the whole record read.
static const char* ReadConfigFile(const char* name, REPLAY_CONFIG* out) {
    // User is searched before Demo, so a user's replay hides a demo of the same name. The returned
    // pointer is to one of these literals and stays valid after the call.
    static const char* const Folders[] = {"User", "Demo"};
    for (const char* folder : Folders) {
        char path[REPLAY_PATH_LENGTH];
        std::snprintf(path, sizeof path, "ReplayData\\%s\\%s.CFG", folder, name);
        FILE* file = OpenGameFile(path, "rb");
        if (!file) continue;
        const size_t got = std::fread(out, 1, sizeof *out, file);
        std::fclose(file);
        // Only a full 136 bytes counts; bytes beyond that in a longer file are not read. A shorter
        // file ends the search without trying the next folder, and leaves the output partly
        // filled, so the caller must not use it after a null.
        if (got == sizeof *out) return folder;
        char line[240];
        std::snprintf(line, sizeof line, "LoadReplayConfig: %s holds %d of the %d bytes of a set-up; not loaded", path,
                      int(got), int(sizeof *out));
        WriteDebugLog(line);
        return nullptr;
    }
    return nullptr;
}

static void ApplyOptions(const REPLAY_CONFIG& c) {
    OPTION_TOGGLES& o = OptionToggles;
    int32_t* const targets[7] = {&o.CarChoice,         &o.CheatFastCar,        &o.CheatNoFelony, &o.CheatInvincible,
                                 &o.CheatNoCrashDamage, &o.CheatOverheadView, &o.CheatMaxFelony};
    for (int k = 0; k < 7; k++) *targets[k] = c.carChoiceAndCheats[k];
}

static void ApplyStartRecord(const REPLAY_CONFIG& c) {
    // Every start field is copied whatever this flag says, so MStart holds nothing of the previous
    // game afterwards.
    UseLastPlayerPosition = c.useLastPosition;
    for (int zone = 0; zone < 6; zone++) MStart.damage[zone] = c.startDamage[zone];
    MStart.totalDamage = c.startTotalDamage;
    MStart.x = float(c.startPosition[0]);
    MStart.y = float(c.startPosition[1]);
    MStart.z = float(c.startPosition[2]);
    MStart.felony = c.startFelony;
    MStart.heading = c.startHeading;
}

static void ApplyReplayConfig(const REPLAY_CONFIG& c) {
    // Set here because ChooseReplayGame tests it later, when it decides on the chase number.
    ChasePlayerFromReplay = c.chasePlayer;
    UnpackReplayCarPosition(&c, ReplayCarPosition);
    // A training game keeps its own type; for other games the type comes from the record.
    if (GameSelection.type != GAME_TYPE_TRAINING) GameSelection.type = c.gameType;
    ApplyOptions(c);
    Night = c.night;
    Raining = c.raining;
    Snowing = c.snowing;
    Lightning = c.lightning;
    FogOn = c.fog;
    // The field is unsigned, so only the upper end needs a limit. The same holds for copDifficulty
    // below, where a stored 7 becomes 2.
    MaxTrafficCars = c.maxTraffic < MAX_TRAFFIC_CARS ? c.maxTraffic : MAX_TRAFFIC_CARS;
    ReplayFrameCount = c.frameCount;
    ApplyStartRecord(c);
    // The counts and the difficulty size and index tables: a damaged record keeps within them.
    MaxPedestrians = c.maxPedestrians < 0 ? 0 : c.maxPedestrians > MAX_PEDESTRIANS ? MAX_PEDESTRIANS : c.maxPedestrians;
    CopDifficulty = c.copDifficulty < 2 ? c.copDifficulty : 2;
    HandlingAssist = c.handlingAssist;
    // Lamps and car lights are not in the record; they follow from Night, so Night must be set
    // before these lines.
    LampsOn = Night ? 1 : 0;
    CarLightsOn = Night ? 1 : 0;
}

static int ChooseReplayGame(const REPLAY_CONFIG& c) {
    switch (c.kind) {
        case REPLAY_KIND_FREE_DRIVE:
            ReplayMode = REPLAY_PLAYING;
            // A demo during an interview ignores the recorded city and also sets the script
            // numbers for what follows. Any other free drive takes the city from the record unless
            // an interview is active, and a demo keeps its MissionNumber.
            if (DemoMission && InterviewActive) {
                MissionNumber = 0;
                CurrentCity = INTERVIEW_CITY;
                NextScript = -1;
                DemoScript = 0;
                TryItScript = INTERVIEW_TRY_IT_SCRIPT;
            } else {
                if (!DemoMission) MissionNumber = 0;
                CurrentCity = InterviewActive ? INTERVIEW_CITY : c.place;
            }
            return 1;
        case REPLAY_KIND_MISSION:
            MissionNumber = c.place;
            ReplayMode = REPLAY_PLAYING;
            return 1;
        case REPLAY_KIND_CHASE:
            MissionNumber = c.place;
            // Only the low byte of the stored number is used, so the result lies in 0 to 255: 258
            // gives 2, and -1 gives 255.
            if (ChasePlayerFromReplay) RandomChaseIndex = int32_t(uint8_t(c.chaseIndex));
            ReplayMode = REPLAY_CHASE;
            ChasePlayback = 1;
            return 1;
        default:
            return 0;
    }
}

// Returns 1 when the game is set up. A bad name, an unreadable record or an unknown kind returns 0
// before ReplayConfig or the game settings change, though both flags below are already cleared and
// an accepted name is already in ReplayName.
int LoadReplayConfig(const char* name) {
    GhostActive = 0;
    ChasePlayerFromReplay = 0;
    if (!name || !IsPlainReplayName(name)) {
        WriteDebugLog("LoadReplayConfig: a replay name must be a plain file name; not loaded");
        return 0;
    }
    std::snprintf(ReplayName, sizeof ReplayName, "%s", name);
    // Reading into a local keeps the previous ReplayConfig whole until the new record has passed
    // its checks.
    REPLAY_CONFIG read;
    const char* folder = ReadConfigFile(name, &read);
    if (!folder) return 0;
    // Nothing of a set-up that names no game is taken, and no cameras are loaded for it.
    if (read.kind < REPLAY_KIND_FREE_DRIVE || read.kind > REPLAY_KIND_CHASE) {
        WriteDebugLog("LoadReplayConfig: the set-up names no kind of game; not loaded");
        return 0;
    }
    ReplayConfig = read;
    ApplyReplayConfig(ReplayConfig);
    // The pads and cameras lie beside the set-up they belong to.
    std::snprintf(ReplayPadsPath, sizeof ReplayPadsPath, "ReplayData\\%s\\%s.PADS", folder, name);
    std::snprintf(ReplayCamsPath, sizeof ReplayCamsPath, "ReplayData\\%s\\%s.CAMS", folder, name);
    // LoadDirector is tried only when LoadWaypoints returns 0. If both fail, the settings from the
    // record have already been applied, but InterviewActive, MissionNumber and ReplayMode are not
    // yet touched here.
    if (!LoadWaypoints() && !LoadDirector(ReplayCamsPath)) return 0;
    // This must come before ChooseReplayGame, which reads InterviewActive to choose the city.
    InterviewActive = ReplayConfig.interview;
    return ChooseReplayGame(ReplayConfig);
}
