// The keywords that act while the script compiles: they choose the level, the player's start
// and car, the chase and the movies before anything of the level is loaded.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "frontend/config.h"
#include "frontend/gameselect.h"
#include "frontend/gvars.h"
#include "host/files.h"
#include "interface/chases.h"
#include "interface/overmap.h"
#include "interface/replays.h"
#include "missions/MScript.h"
#include "missions/compiler_rules.h"
#include "missions/script_files.h"
#include "platform/general.h"
#include "vehicles/cars.h"

// Writes the mission's settings straight into the game's globals as each line is compiled, so a
// jump in the script cannot skip these keywords and a later line overrides an earlier one.
// Parameters are read first, and a failed read returns its code before a setting changes, except
// that a bad level or chase name clears the old one. Order matters between lines: CompileLoadMap
// sets CurrentCity, which CompilePlayerCarType then consults. Replays are treated apart where a
// setting would otherwise move on from one game to the next.
constexpr int32_t START_HEIGHT = -500;
// Chase numbers are probed from 0 to 255 at most.
constexpr int CHASE_FILE_LIMIT = 256;

char ChaseBaseName[CHASE_BASE_NAME_LENGTH];
int32_t RandomChaseIndex;


int32_t CompilePlayerPosition(const MISSION_COMMAND* row) {
    const int32_t result = GetScriptParams(row);
    if (result != SCRIPT_OK) return result;
    MissionState.StartPositionSet = 1;
    MissionState.StartPosition[0] = ScriptParams[0];
    MissionState.StartPosition[1] = START_HEIGHT;
    // The script gives two coordinates; the second goes to element 2, since element 1 is the
    // height and is fixed.
    MissionState.StartPosition[2] = ScriptParams[1];
    return SCRIPT_COMPILED;
}

int32_t CompilePlayerRotation(const MISSION_COMMAND* row) {
    const int32_t result = GetScriptParams(row);
    if (result == SCRIPT_OK) MissionState.StartHeading = ScriptParams[0];
    return result == SCRIPT_OK ? SCRIPT_COMPILED : result;
}

int32_t CompileLastPlayerPosition(const MISSION_COMMAND*) {
    if (!IsReplayPlaying()) {
        WriteDebugLog("MSCRIPT: Reusing player position (MStart = MNext)");
        // Skipped during a replay, which starts from the MStart it already has.
        MStart = MNext;
    }
    MissionState.StartPositionSet = 1;
    MissionState.StartPosition[0] = int32_t(MStart.x);
    MissionState.StartPosition[1] = START_HEIGHT;
    MissionState.StartPosition[2] = int32_t(MStart.z);
    UseLastPlayerPosition = 1;
    return SCRIPT_COMPILED;
}

// A quoted plain file name of its own directory that fits the buffer.
static int32_t TakeFileName(char* name, size_t size) {
    // Read into a local buffer first, so the caller's name changes only when every test has
    // passed.
    char text[SCRIPT_WORD_LENGTH];
    const int32_t result = GetScriptString(ScriptLine, text);
    if (result != SCRIPT_OK) return result;
    if (std::strlen(text) >= size) return SCRIPT_WORD_TOO_LONG;
    if (!IsPlainFileName(text)) return SCRIPT_ILLEGAL_PARAMETER;
    std::memcpy(name, text, std::strlen(text) + 1);
    return SCRIPT_OK;
}

int32_t CompileLoadMap(const MISSION_COMMAND*) {
    const int32_t result = TakeFileName(LevelName, sizeof LevelName);
    if (result != SCRIPT_OK) {
        // A failed read leaves no level selected, rather than the one from an earlier script.
        LevelName[0] = 0;
        MissionState.LevelName = nullptr;
        return result;
    }
    // Points at the global buffer, so the upper-casing below shows through this pointer as well.
    MissionState.LevelName = LevelName;
    for (char* c = LevelName; *c; c++) *c = char(std::toupper(static_cast<unsigned char>(*c)));
    // A name outside the standard list leaves CurrentCity at its earlier value.
    for (int city = 0; city < STANDARD_LEVEL_COUNT; city++)
        if (std::strcmp(LevelName, StandardLevelNames[city]) == 0) CurrentCity = city;
    return SCRIPT_COMPILED;
}

int32_t CompileOverheadMap(const MISSION_COMMAND*) {
    const int32_t result = TakeFileName(OverheadMapName, sizeof OverheadMapName);
    return result == SCRIPT_OK ? SCRIPT_COMPILED : result;
}

static int CountChaseFiles(const char* base) {
    int count = 0;
    for (; count < CHASE_FILE_LIMIT; count++) {
        char path[CHASE_BASE_NAME_LENGTH + 32];
        std::snprintf(path, sizeof path, "replaydata\\Chase\\%s%d.leader", base, count);
        FILE* file = OpenGameFile(path, "rb");
        // The first missing number ends the count: with files 0, 1 and 3 the result is 2, and
        // number 3 is not reached.
        if (!file) break;
        std::fclose(file);
    }
    return count;
}

// Each game takes the next of the numbered chases of the base name; a replay keeps its own.
int32_t CompileRandomChase(const MISSION_COMMAND*) {
    const int32_t result = TakeFileName(ChaseBaseName, sizeof ChaseBaseName);
    if (result != SCRIPT_OK) {
        ChaseBaseName[0] = 0;
        return result;
    }
    const int count = CountChaseFiles(ChaseBaseName);
    // With no chase files the line still compiles, and the chase settings stay as they were.
    if (count == 0) return SCRIPT_COMPILED;
    // The mask keeps the sum between 0 and 255, so the remainder is a valid chase number. With
    // three chases, 1 moves on to 2, and 2 wraps to 0.
    if (!IsReplayPlaying()) RandomChaseIndex = ((RandomChaseIndex + 1) & 0xff) % count;
    std::snprintf(ChaseName, sizeof ChaseName, "%s%d", ChaseBaseName, RandomChaseIndex);
    ChasePlayback = 1;
    ChaseRecording = 0;  // a chase played is not recorded over
    ReplayMode = 3;
    return SCRIPT_COMPILED;
}

int32_t CompileCrates(const MISSION_COMMAND*) {
    CratesOn = 1;
    return SCRIPT_COMPILED;
}

// A free drive in one of the four cities takes the car the player chose.
int32_t CompilePlayerCarType(const MISSION_COMMAND* row) {
    const int32_t result = GetScriptParams(row);
    if (result != SCRIPT_OK) return result;
    // The script's number is read and stored even when the player's choice replaces it below.
    // CarChoice counts from 1, with 0 for no choice, so a choice of 3 selects car type 2.
    PlayerCarType = ScriptParams[0];
    const int32_t choice = OptionToggles.CarChoice;
    if (choice != 0 && CurrentCity >= 0 && CurrentCity <= 3 && GameSelection.type == GAME_TYPE_FREE_DRIVE)
        PlayerCarType = choice - 1;
    return SCRIPT_COMPILED;
}

int32_t CompileStoredCarType(const MISSION_COMMAND*) {
    // Taken from CareerCar at compile time, so it replaces a type set by an earlier line.
    PlayerCarType = int32_t(CareerCar);
    return SCRIPT_COMPILED;
}

int32_t CompilePlayerCarDamage(const MISSION_COMMAND* row) {
    const int32_t result = GetScriptParams(row);
    if (result == SCRIPT_OK) StartCarDamage = ScriptParams[0];
    return result == SCRIPT_OK ? SCRIPT_COMPILED : result;
}

int32_t CompileLeadCarModel(const MISSION_COMMAND* row) {
    const int32_t result = GetScriptParams(row);
    if (result == SCRIPT_OK) LeadCarModel = ScriptParams[0];
    return result == SCRIPT_OK ? SCRIPT_COMPILED : result;
}

// The script counts the lead car's palettes from 0; the first four are not liveries.
int32_t CompileLeadCarPalette(const MISSION_COMMAND* row) {
    const int32_t result = GetScriptParams(row);
    // Added in 64 bits and then clamped, so a huge number cannot overflow; palette 0 becomes 4.
    if (result == SCRIPT_OK) LeadCarPalette = ClampToInt32(int64_t(ScriptParams[0]) + 4);
    return result == SCRIPT_OK ? SCRIPT_COMPILED : result;
}

// The message after a movie number is optional: the end of the line or a comment leaves it
// out. SCRIPT_COMPILED when it was given, SCRIPT_OK when the line ended.
static int32_t TakeOptionalMessage(int32_t* message) {
    *message = -1;
    const int32_t result = GetScriptNumber(message);
    if (result == SCRIPT_OK) return SCRIPT_COMPILED;
    // The comment mark has already been cut from the line as a failed number, so only ScriptWord
    // still shows it. Returning SCRIPT_OK then makes CompileScriptLine drop the rest;
    // SCRIPT_COMPILED would have the comment's text compiled as commands.
    const int comment = std::strncmp(ScriptWord, "//", 2) == 0 || ScriptWord[0] == '#';
    if (result == SCRIPT_UNEXPECTED_END_OF_LINE || comment) {
        *message = -1;
        return SCRIPT_OK;
    }
    return result;
}

static int32_t CompileMovieNumbers(const MISSION_COMMAND* row, int32_t* movie, int32_t* message) {
    const int32_t result = GetScriptParams(row);
    if (result != SCRIPT_OK) return result;
    // Held locally until both reads succeed, so the movie and its message change together or not
    // at all.
    int32_t number = -1;
    const int32_t taken = TakeOptionalMessage(&number);
    if (taken != SCRIPT_OK && taken != SCRIPT_COMPILED) return taken;
    *movie = ScriptParams[0];
    *message = number;
    return taken;
}

int32_t CompileQuickRender(const MISSION_COMMAND* row) {
    return CompileMovieNumbers(row, &QuickRenderMovie, &QuickRenderMessage);
}

int32_t CompileNotSoQuickRender(const MISSION_COMMAND* row) {
    return CompileMovieNumbers(row, &NotSoQuickRenderMovie, &NotSoQuickRenderMessage);
}

int32_t CompileLoseTailSounds(const MISSION_COMMAND* row) {
    int32_t result = GetScriptParams(row);
    if (result != SCRIPT_OK) return result;
    const int32_t count = ScriptParams[0];
    // Checked before the loop, because the count bounds the writes into the fixed array.
    if (count < 0 || count > LOSE_TAIL_SOUND_LIMIT) return SCRIPT_ILLEGAL_PARAMETER;
    // Collected here first: if the script promises three sounds and gives two, the previous list
    // and count remain. Entries past the new count keep their old values.
    int32_t sounds[LOSE_TAIL_SOUND_LIMIT] = {};
    for (int32_t i = 0; i < count; i++) {
        result = GetScriptNumber(&sounds[i]);
        if (result != SCRIPT_OK) return result;
    }
    LoseTailSoundCount = count;
    for (int32_t i = 0; i < count; i++) LoseTailSounds[i] = sounds[i];
    return SCRIPT_COMPILED;
}

int32_t CompileTrainingMode(const MISSION_COMMAND* row) {
    const int32_t result = GetScriptParams(row);
    if (result == SCRIPT_OK) TrainingMode = ScriptParams[0];
    return result == SCRIPT_OK ? SCRIPT_COMPILED : result;
}

int32_t CompileTraining(const MISSION_COMMAND*) {
    // Takes no parameters, so the next word on the line is compiled as a new command.
    TrainingGame = 1;
    return SCRIPT_COMPILED;
}
