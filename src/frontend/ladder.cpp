// The ladder compiler and the career's walk through the compiled steps.
#include "frontend/ladder.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/config.h"
#include "frontend/credits.h"
#include "frontend/gameselect.h"
#include "frontend/gvars.h"
#include "frontend/motel.h"
#include "frontend/rungame.h"
#include "frontend/secrets.h"
#include "interface/replays.h"
#include "missions/modes.h"
#include "missions/MScript.h"
#include "host/files.h"
#include "platform/file.h"
#include "platform/fmv.h"
#include "platform/general.h"
#include "platform/startup.h"

// Compiles the career script into a flat array of linked steps and then plays it. CompileLadder
// hands each line to its keyword's compile function, which appends at most one record; a stack of
// open blocks keeps the links that can only be set once ELSE, ENDIF or ENDROOM shows where a
// branch goes on. RunLadder follows the links, and each step's run function returns the next step,
// or null to end the career. Rooms keep their offers in a separate array, indexed by the step's
// argument.
LADDER_RECORD LadderRecords[LADDER_RECORD_COUNT];
ROOM_OPTION RoomOptions[LADDER_ROOM_COUNT][ROOM_OPTION_COUNT];
LADDER_RECORD* LadderCurrent;
int32_t LadderRecordCount, LadderRoomCount;

// ---- The compiler ----------------------------------------------------------------------------

namespace {

// An entry on the stack of blocks still open. For an IF, openIf waits for the ELSE or ENDIF that
// settles where a false test goes; after ELSE, openElse holds the jump that ends the true branch.
struct LADDER_BLOCK {
    ROOM_OPTION* room;  // a ROOM block's offers, null for an IF block
    int32_t roomNumber;
    int32_t optionCount;
    LADDER_RECORD* openIf;
    LADDER_RECORD* openElse;
};

LADDER_BLOCK Blocks[LADDER_MAX_DEPTH];
int32_t Depth, OpenRooms;
// The last step of each offer's branch, to be linked past the room when it closes.
LADDER_RECORD* PendingEnds[ROOM_OPTION_COUNT];

void ClearCompiler() {
    std::memset(LadderRecords, 0, sizeof LadderRecords);
    std::memset(RoomOptions, 0, sizeof RoomOptions);
    std::memset(Blocks, 0, sizeof Blocks);
    std::memset(PendingEnds, 0, sizeof PendingEnds);
    LadderRecordCount = LadderRoomCount = Depth = OpenRooms = 0;
}

int Fail(const char* message) {
    WriteDebugLog(message);
    return 0;
}

LADDER_RECORD* NextFree() { return &LadderRecords[LadderRecordCount]; }

// The new step runs on into the record after it unless a block links it elsewhere.
LADDER_RECORD* AddStep(uint32_t type, int32_t arg) {
    LADDER_RECORD* step = NextFree();
    step->type = type;
    step->arg = arg;
    step->next = step->alt = step + 1;
    LadderRecordCount++;
    return step;
}

// The parameter word as a number; 0 when the line has none.
int ReadParameter(char* line, int32_t* value) {
    char word[LADDER_LINE_LENGTH];
    if (NextLadderWord(line, word)) return 0;
    *value = int32_t(std::atoi(word));
    return 1;
}

int EqualsIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; a++, b++)
        if (std::toupper(uint8_t(*a)) != std::toupper(uint8_t(*b))) return 0;
    // Equal only if both strings end together, so "IF" does not match "IFOK".
    return *a == *b;
}

int CompileSetCity(char* line) {
    static const char* const cities[4] = {"[MIAMI]", "[SF]", "[LA]", "[NY]"};
    char word[LADDER_LINE_LENGTH];
    if (NextLadderWord(line, word)) return Fail("MLADDER: Missing parameter");
    for (int city = 0; city < 4; city++) {
        if (!EqualsIgnoringCase(word, cities[city])) continue;
        AddStep(LADDER_SETCITY, city);
        return 1;
    }
    return Fail("MLADDER: Unknown CITY");
}

int CompileRoom(char*) {
    ROOM_OPTION* options = RoomOptions[LadderRoomCount];
    for (int i = 0; i < ROOM_OPTION_COUNT; i++) options[i] = {OPTION_UNUSED, 0, nullptr};
    Blocks[Depth] = {options, LadderRoomCount, 0, nullptr, nullptr};
    OpenRooms++;
    LADDER_RECORD* step = AddStep(LADDER_ROOM, LadderRoomCount);
    // A room does not run on into the next record: RunRoom goes on only through the target of the
    // chosen offer.
    step->next = step->alt = step;
    LadderRoomCount++;
    Depth++;
    return 1;
}

int CompileEndRoom(char*) {
    Depth--;
    if (Depth < 0 || !Blocks[Depth].room) return Fail("MLADDER: Unmatched ENDROOM");
    OpenRooms--;
    // Only a mission offer leads out of a room; without one the player can only quit there.
    bool offersMission = false;
    for (int i = 0; i < Blocks[Depth].optionCount; i++) offersMission |= Blocks[Depth].room[i].flags == OPTION_MISSION;
    if (!offersMission) WriteDebugLog("MLADDER: a ROOM without a MISSION offer can only be quit");
    Blocks[Depth] = {};
    // Each branch but the last is followed in the array by the next offer, so its end is relinked
    // past the room. With ROOM at record 10 and two one-step MISSION offers at 11 and 12, the end
    // of the first, 11, is linked to 13; 12 already runs on to 13.
    for (LADDER_RECORD*& end : PendingEnds) {
        if (end) end->next = end->alt = NextFree();
        end = nullptr;
    }
    return 1;
}

// The room block an offer belongs to: the block just outside the current depth. An offer
// nested in an IF inside the room has no room to go to and is refused.
LADDER_BLOCK* OfferRoom(const char* outside) {
    if (OpenRooms <= 0 || Depth < 1) {
        if (outside) Fail(outside);
        return nullptr;
    }
    LADDER_BLOCK* block = &Blocks[Depth - 1];
    if (!block->room) {
        Fail("MLADDER: Offer inside a block within its ROOM");
        return nullptr;
    }
    return block;
}

// Inside a room this both registers an offer and starts its branch, which collects the steps up to
// the next MISSION or ENDROOM; outside a room it is just a step.
int CompileMission(char* line) {
    int32_t number;
    if (!ReadParameter(line, &number)) return Fail("MLADDER: Missing MISSION parameter");
    if (OpenRooms > 0) {
        LADDER_BLOCK* block = OfferRoom(nullptr);
        if (!block) return 0;
        if (block->optionCount >= ROOM_OPTION_COUNT) return Fail("MLADDER: Too many options in ROOM");
        // The record just before this one is where the previous branch ended. If only JOKE or
        // CARSELECT offers came before, it is the ROOM step, whose links are not followed.
        if (block->optionCount > 0) PendingEnds[block->optionCount] = NextFree() - 1;
        block->room[block->optionCount++] = {OPTION_MISSION, uint16_t(number), NextFree()};
    }
    AddStep(LADDER_MISSION, number);
    return 1;
}

// Adds a mission without an offer, so a branch can hold further missions, even within an IF in a
// room, where MISSION is refused.
int CompileSubMission(char* line) {
    int32_t number;
    if (!ReadParameter(line, &number)) return Fail("MLADDER: Missing SUBMISSION parameter");
    AddStep(LADDER_MISSION, number);
    return 1;
}

// JOKE and CARSELECT add an offer but no step, so their target is null. An out-of-range car number
// falls back to CAR_OFFER_LAST instead of failing the compile.
int CompileOffer(char* line, uint16_t flags, const char* outside, const char* missing) {
    LADDER_BLOCK* block = OfferRoom(outside);
    if (!block) return 0;
    if (block->optionCount >= ROOM_OPTION_COUNT) return Fail("MLADDER: Too many options in ROOM");
    int32_t number;
    if (!ReadParameter(line, &number)) return Fail(missing);
    if (flags == OPTION_CAR && (number < 0 || number > CAR_OFFER_LAST)) number = CAR_OFFER_LAST;
    block->room[block->optionCount++] = {flags, uint16_t(number), nullptr};
    return 1;
}

int CompileJoke(char* line) {
    return CompileOffer(line, OPTION_JOKE, "MLADDER: JOKE used outside ROOM", "MLADDER: Missing JOKE parameter");
}

int CompileCarSelect(char* line) {
    return CompileOffer(line, OPTION_CAR, "MLADDER: CARSELECT used outside ROOM",
                        "MLADDER: Missing CARSELECT parameter");
}

int CompileNumbered(char* line, uint32_t type, const char* missing) {
    int32_t number;
    if (!ReadParameter(line, &number)) return Fail(missing);
    AddStep(type, number);
    return 1;
}

int CompileRender(char* line) { return CompileNumbered(line, LADDER_RENDER, "MLADDER: Missing RENDER parameter"); }
int CompileTrigger(char* line) { return CompileNumbered(line, LADDER_TRIGGER, "MLADDER: Missing TRIGGER parameter"); }

void OpenIf(LADDER_RECORD* step) {
    Blocks[Depth] = {nullptr, 0, 0, step, nullptr};
    Depth++;
}

int CompileIf(char* line) {
    int32_t bit;
    if (!ReadParameter(line, &bit)) return Fail("MLADDER: Missing IF parameter");
    OpenIf(AddStep(LADDER_IF, bit));
    return 1;
}

int CompileIfOk(char*) {
    OpenIf(AddStep(LADDER_IFOK, 0));
    return 1;
}

// Closes the true branch with a jump, points the IF's false link at the record after it, and keeps
// the same stack slot open for the false branch. For an IF at 5, one step at 6 and the ELSE jump
// at 7, the false link becomes 8.
int CompileElse(char*) {
    Depth--;
    if (Depth < 0) return Fail("MLADDER: Unmatched ELSE");
    LADDER_RECORD* jump = AddStep(LADDER_JUMP, 0);
    LADDER_BLOCK& block = Blocks[Depth];
    if (block.openIf) block.openIf->alt = jump + 1;
    block.openIf = nullptr;
    block.openElse = jump;
    Depth++;
    return 1;
}

// Settles the link left open: the IF's false link when there was no ELSE, otherwise the jump made
// by ELSE. With that jump at 7 and one step at 8, the ENDIF jump sits at 9 and the jump at 7 goes
// to 10. A ROOM block holds neither link, so ENDIF fails there.
int CompileEndIf(char*) {
    Depth--;
    if (Depth < 0) return Fail("MLADDER: Unmatched ENDIF");
    LADDER_RECORD* jump = AddStep(LADDER_JUMP, 0);
    LADDER_BLOCK& block = Blocks[Depth];
    if (block.openIf) {
        block.openIf->alt = jump + 1;
    } else if (block.openElse) {
        block.openElse->next = block.openElse->alt = jump + 1;
    } else {
        return Fail("MLADDER: Unmatched ENDIF");
    }
    block.openIf = block.openElse = nullptr;
    return 1;
}

template <uint32_t TYPE>
int CompilePlain(char*) {
    AddStep(TYPE, 0);
    return 1;
}

struct LADDER_KEYWORD {
    const char* word;
    int (*compile)(char* line);
};

const LADDER_KEYWORD Keywords[] = {
    {"SETCITY", CompileSetCity},
    {"ROOM", CompileRoom},
    {"ENDROOM", CompileEndRoom},
    {"MISSION", CompileMission},
    {"SUBMISSION", CompileSubMission},
    {"JOKE", CompileJoke},
    {"CARSELECT", CompileCarSelect},
    {"RENDER", CompileRender},
    {"TRIGGER", CompileTrigger},
    {"IF", CompileIf},
    {"IFOK", CompileIfOk},
    {"ELSE", CompileElse},
    {"ENDIF", CompileEndIf},
    {"QUITONFAIL", CompilePlain<LADDER_QUITONFAIL>},
    {"INTERVIEW", CompilePlain<LADDER_INTERVIEW>},
    {"END", CompilePlain<LADDER_END>},
};

// A CR (a file written with CRLF line ends) and the line's newline both end a word.
bool IsWordEnd(char c) { return c == ' ' || c == '\n' || c == '\r' || c == 0; }

}  // namespace

// Cuts the first word off the line and returns 0, or returns 1 when none is left, the reverse of
// the compile functions. "MISSION 12" leaves "12" in line. Tabs do not separate words, and word
// must be as large as the line.
int NextLadderWord(char* line, char* word) {
    char* start = line;
    while (*start == ' ' || *start == '\r' || *start == '\n') start++;
    if (!*start) {
        *line = 0;
        return 1;
    }
    char* end = start;
    while (!IsWordEnd(*end)) end++;
    const size_t length = size_t(end - start);
    std::memcpy(word, start, length);
    word[length] = 0;
    if (*end) end++;
    std::memmove(line, end, std::strlen(end) + 1);
    return 0;
}

int CompileLadderLine(char* line) {
    // Checked before the line is read, because one line adds at most one record, one room and one
    // level. Stopping one record short keeps a place for the closing step of CompileLadder.
    if (LadderRecordCount >= LADDER_RECORD_COUNT - 1 || LadderRoomCount >= LADDER_ROOM_COUNT ||
        Depth >= LADDER_MAX_DEPTH)
        return Fail("MLADDER: Ladder too big");
    char word[LADDER_LINE_LENGTH];
    if (NextLadderWord(line, word)) return 1;
    if (word[0] == '#') return 1;
    for (const LADDER_KEYWORD& keyword : Keywords)
        if (EqualsIgnoringCase(word, keyword.word)) return keyword.compile(line);
    return Fail("MLADDER: Unknown command");
}

// A block left open at the end would leave an offer's branch running on into the next offer.
static int CheckBlocksClosed() {
    if (Depth == 0) return 1;
    return Fail(OpenRooms > 0 ? "MLADDER: ROOM without ENDROOM" : "MLADDER: IF without ENDIF");
}

int CompileLadder() {
    ClearCompiler();
    FILE* file = OpenGameFile("DATA\\MLADDER.DML", "r");
    if (!file) return Fail("MLADDER: DATA\\MLADDER.DML missing");
    WriteDebugLog("\nMLADDER: Compiling...");
    // A longer line would arrive in pieces, each compiled as a line of its own, so script lines
    // must fit this buffer.
    char line[LADDER_LINE_LENGTH];
    int compiled = 1;
    while (compiled && std::fgets(line, sizeof line, file)) compiled = CompileLadderLine(line);
    std::fclose(file);
    if (compiled) compiled = CheckBlocksClosed();
    if (!compiled) return Fail("MLADDER: Compilation failed\n");
    // Links may point one past the last compiled step, and this record makes sure a step is there.
    LADDER_RECORD* end = AddStep(LADDER_END_OF_FILE, 0);
    end->next = end->alt = nullptr;
    WriteDebugLog("MLADDER: Compilation successful\n");
    LadderCurrent = LadderRecords;
    // A compile starts the career afresh, so a saved city and saved trigger bits have to be put
    // back after it.
    LadderCity = 0;
    LadderTriggerBits = 0;
    return 1;
}

// Returns -1 for null and for a pointer outside the compiled steps, which lets callers test a link
// before following it.
int32_t LadderRecordIndexOf(const LADDER_RECORD* record) {
    if (record < LadderRecords || record >= LadderRecords + LadderRecordCount) return -1;
    return int32_t(record - LadderRecords);
}

// Needs a compiled ladder, as the index counts its records. Only a ROOM is accepted, matching
// RunRoom, which notes the index of the room it enters.
int RestoreLadderPosition(uint32_t recordIndex) {
    if (recordIndex >= uint32_t(LadderRecordCount) || LadderRecords[recordIndex].type != LADDER_ROOM)
        return Fail("MLADDER: the saved career does not stand on a ROOM of this ladder");
    LadderCurrent = &LadderRecords[recordIndex];
    LadderRecordIndex = recordIndex;
    return 1;
}

// ---- Trigger bits ----------------------------------------------------------------------------

void SetTriggerBit(int n) { LadderTriggerBits |= 1u << (uint32_t(n) & 31u); }
int TestTriggerBit(int n) { return (LadderTriggerBits >> (uint32_t(n) & 31u)) & 1u; }

// ---- Playing the steps -----------------------------------------------------------------------

static void PlayLadderMission() { RunGame(0); }
static void PlayLadderMovie(int32_t movie) { PlayFMV(MainWindow, movie, -1); }
static void PlayLadderInterview() { RunGame(0); }
static void RollLadderCredits() { RunGame(1); }

const LADDER_PLAYER GameLadderPlayer = {PlayLadderMission, PlayLadderMovie, PlayLadderInterview, RollLadderCredits,
                                        RunMotel};
LADDER_PLAYER LadderPlayer = GameLadderPlayer;

static constexpr int32_t FREE_DRIVE_MISSIONS[4] = {246, 247, 248, 249};

// Asks the motel until an offer is chosen or the player leaves. -2 starts a free drive and then
// returns to the same room; other values outside the offers end the career.
LADDER_RECORD* RunLadderRoom(ROOM_OPTION* room) {
    CurrentCity = int32_t(LadderCity);
    for (;;) {
        const int choice = LadderPlayer.runMotel(room);
        if (choice >= 0 && choice < ROOM_OPTION_COUNT) return room[choice].target;
        if (choice != -2) break;
        MissionNumber = FREE_DRIVE_MISSIONS[CurrentCity >= 1 && CurrentCity <= 3 ? CurrentCity : 0];
        GameSelection.type = GAME_TYPE_FREE_DRIVE;
        LadderPlayer.playMission();
    }
    GameMode = 1;
    return nullptr;
}

static bool LastMissionFailed() { return MissionState.Objective == OBJECTIVE_FAILED; }

namespace {

using LADDER_STEP_RUN = LADDER_RECORD* (*)(LADDER_RECORD* step);

LADDER_RECORD* RunSetCity(LADDER_RECORD* step) {
    LadderCity = uint32_t(step->arg);
    // The unlocked count only grows here, and the config is written only when it does: city 2
    // raises it to at least 3.
    if (CitiesUnlocked < uint32_t(step->arg) + 1) {
        CitiesUnlocked = uint32_t(step->arg) + 1;
        WriteConfig();
    }
    return step->next;
}

// Only an offer that points at a step of this ladder is followed.
LADDER_RECORD* RunRoom(LADDER_RECORD* step) {
    CurrentCity = int32_t(LadderCity);
    if (step->arg < 0 || step->arg >= LadderRoomCount) return nullptr;
    LadderRecordIndex = uint32_t(LadderRecordIndexOf(step));
    LADDER_RECORD* next = RunLadderRoom(RoomOptions[step->arg]);
    return LadderRecordIndexOf(next) >= 0 ? next : nullptr;
}

LADDER_RECORD* RunMission(LADDER_RECORD* step) {
    CurrentCity = int32_t(LadderCity);
    MissionNumber = step->arg;
    GameSelection.type = GAME_TYPE_CAREER;
    LadderPlayer.playMission();
    // A failed mission still goes on; later IFOK or QUITONFAIL steps decide what failure means.
    // Only quitting ends the walk here.
    return GameMode == EXIT_QUIT ? nullptr : step->next;
}

LADDER_RECORD* RunRender(LADDER_RECORD* step) {
    LadderPlayer.playMovie(step->arg);
    return step->next;
}

LADDER_RECORD* RunTrigger(LADDER_RECORD* step) {
    SetTriggerBit(step->arg);
    return step->next;
}

LADDER_RECORD* RunIf(LADDER_RECORD* step) { return TestTriggerBit(step->arg) ? step->next : step->alt; }
LADDER_RECORD* RunIfOk(LADDER_RECORD* step) { return LastMissionFailed() ? step->alt : step->next; }
LADDER_RECORD* RunJump(LADDER_RECORD* step) { return step->next; }
LADDER_RECORD* RunQuitOnFail(LADDER_RECORD* step) { return LastMissionFailed() ? nullptr : step->next; }
LADDER_RECORD* EndCareer(LADDER_RECORD*) { return nullptr; }

LADDER_RECORD* RunInterview(LADDER_RECORD* step) {
    if (CheatSkipInterview) {
        // Replaces the result of an earlier mission, so a following IFOK or QUITONFAIL does not
        // act on that one.
        MissionState.Objective = OBJECTIVE_ENDED;
        return step->next;
    }
    CurrentCity = 4;
    MissionNumber = 0;
    TrainingGame = 0;
    InterviewActive = 1;
    LampsOn = 1;
    Night = 1;
    LadderPlayer.playInterview();
    // These are reset before ReadConfig so that anything it loads replaces the zeros. CurrentCity
    // may be cleared, since rooms and missions set it again from LadderCity.
    CurrentCity = 0;
    MissionNumber = 0;
    InterviewActive = 0;
    LampsOn = 0;
    Night = 0;
    ReadConfig();
    return GameMode == EXIT_QUIT ? nullptr : step->next;
}

LADDER_RECORD* RunEnd(LADDER_RECORD* step) {
    CreditsActive = 1;
    DemoReplay = 1;
    if (LoadReplayConfig("CREDITS"))
        LadderPlayer.rollCredits();
    else
        WriteDebugLog("MLADDER: the replay CREDITS cannot be loaded; the credits are skipped");
    DemoReplay = 0;
    CreditsActive = 0;
    // Reached even when the credits replay cannot be loaded, so the unlocking does not depend on
    // it.
    UnlockAllSecrets();
    WriteConfig();
    return step->next;
}

// By step kind; kind 10 is never compiled and ends the career like any unknown kind.
const LADDER_STEP_RUN StepRuns[LADDER_STEP_KINDS] = {
    RunSetCity, RunRoom, RunMission, RunRender, RunTrigger, RunIf, RunIfOk,
    RunJump, EndCareer, RunQuitOnFail, EndCareer, RunInterview, RunEnd,
};
// StepRuns is indexed by these values, so renumbering a step kind without moving its entry fails
// to compile.
static_assert(LADDER_SETCITY == 0 && LADDER_ROOM == 1 && LADDER_MISSION == 2 && LADDER_RENDER == 3);
static_assert(LADDER_TRIGGER == 4 && LADDER_IF == 5 && LADDER_IFOK == 6 && LADDER_JUMP == 7);
static_assert(LADDER_END_OF_FILE == 8 && LADDER_QUITONFAIL == 9 && LADDER_INTERVIEW == 11 && LADDER_END == 12);

}  // namespace

void RunLadder() {
    while (LadderCurrent && LadderRecordIndexOf(LadderCurrent) >= 0) {
        const uint32_t type = LadderCurrent->type;
        // LadderCurrent changes only when the run function returns, so during a step it is still
        // that step. An unknown type ends the walk.
        LadderCurrent = type < LADDER_STEP_KINDS ? StepRuns[type](LadderCurrent) : nullptr;
    }
    LadderCurrent = nullptr;
}
