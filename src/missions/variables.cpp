// The variable table. Assignments in a script write the bound globals directly; every mission
// load puts the defaults back, so no value of one mission reaches the next.
#include "missions/variables.h"

#include <cstring>

#include "frontend/gvars.h"
#include "missions/MScript.h"
#include "missions/checkpoint.h"
#include "missions/scoring.h"
#include "missions/script_files.h"
#include "platform/general.h"
#include "vehicles/collisions.h"
#include "vehicles/cops.h"
#include "vehicles/felony.h"
#include "vehicles/handling.h"

// Builds the table at compile time, one row for each script variable, and offers lookup by name
// and writes by index. A row either points at a game global, which the number setters write
// through, or owns a heap copy of a text. String rows start without a text, so GetStringVariable
// gives null for them until a reset or a string setter has run. ResetMissionVariables goes through
// the same setters as outside callers, and FreeStringVariables takes the table back to its
// textless state, from which a reset can fill it again. Walks of the table stop at the
// VARIABLE_END row.
static constexpr MISSION_VARIABLE MakeVariable(const char* name, int32_t type, int32_t* bound, const char* text,
                                               int32_t value, int32_t fileName) {
    // Zeroing the row supplies the name's closing NUL, which the loop below does not copy, so a
    // name may have at most 31 characters. It also leaves text null, meaning no text yet.
    MISSION_VARIABLE row{};
    for (int i = 0; name[i]; i++) row.name[i] = name[i];
    row.type = type;
    row.bound = bound;
    row.default_text = text;
    row.default_value = value;
    row.file_name = fileName;
    return row;
}

// The literal goes into default_text and never into text: text is handed to FreeMemory when it is
// replaced, so it may only hold a heap copy.
static constexpr MISSION_VARIABLE MakeText(const char* name, const char* text) {
    return MakeVariable(name, VARIABLE_STRING, nullptr, text, 0, 0);
}
// The final 1 makes IsAcceptableVariableText demand a plain file name. The setters do not test it
// themselves.
static constexpr MISSION_VARIABLE MakeFileName(const char* name, const char* text) {
    return MakeVariable(name, VARIABLE_STRING, nullptr, text, 0, 1);
}
// The default is only recorded here; the global receives it at the first reset.
static constexpr MISSION_VARIABLE BindInteger(const char* name, int32_t* bound, int32_t value) {
    return MakeVariable(name, VARIABLE_INTEGER, bound, nullptr, value, 0);
}
// The default must be 0 or 1, since SetBooleanVariable ignores other values and a reset would then
// leave the global as it was.
static constexpr MISSION_VARIABLE BindBoolean(const char* name, int32_t* bound, int32_t value) {
    return MakeVariable(name, VARIABLE_BOOLEAN, bound, nullptr, value, 0);
}

// EVENTSCRIPT has to stay the first row because VARIABLE_EVENTSCRIPT names it by index. A new row
// needs MISSION_VARIABLE_COUNT raised with it; the extra element holds the end row, which must
// stay last.
constinit MISSION_VARIABLE MissionVariables[MISSION_VARIABLE_COUNT + 1] = {
    MakeFileName("EVENTSCRIPT", "default.des"),
    BindInteger("COP_AGGRESSION", &FelonyRating, 5),
    BindInteger("NUM_CHECKPOINTS", &Checkpoint.NumCheckpoints, 0),
    BindInteger("OBJECTIVE", &MissionState.Objective, 0),
    BindInteger("CHECKPOINT_INDEX", &Checkpoint.CheckpointIndex, 0),
    MakeText("FAILEDMESSAGE", "The message for a failed mission has not been set!"),
    BindInteger("MAX_COPS", &MaxCops, 0),
    MakeText("WINDOWMESSAGE", "The message for missing the mission window has not been set!"),
    BindBoolean("USEBADGUYMODEL", &UseBadGuyModel, 0),
    BindBoolean("USECOPMODEL", &UseCopModel, 1),
    BindInteger("MAXPLAYERDAMAGE", &MaxPlayerDamage, 19000),
    BindInteger("MISSIONID", &MissionState.MissionId, 0),
    BindInteger("DAMAGESCALE", &DamageScale, 100),
    BindBoolean("NEEDTOLOSETAIL", &NeedToLoseTail, 0),
    BindBoolean("DEBUGINFO", &MissionState.DebugInfo, 0),
    BindInteger("COP_RESPAWN", &CopRespawn, 0),
    BindInteger("MAXSCARERESULT", &MaxScareResult, 0),
    MakeFileName("CHASEFILENAME", "no_chase"),
    BindBoolean("DODGYCAR", &DodgyCar, 0),
    BindBoolean("MUSTBEHIDDEN", &MustBeHidden, 0),
    MakeText("LOSETAILMESSAGE", "LOSETAILMESSAGE command missing"),
    MakeText("SMASHEDMESSAGE", "SMASHEDMESSAGE command missing"),
    MakeText("OUTOFRANGEMESSAGE", "OUTOFRANGEMESSAGE command missing"),
    MakeText("CARGOTAWAYMESSAGE", "CARGOTAWAYMESSAGE command missing"),
    BindInteger("SMASHEDSOUND", &MissionSamples[1], -1),
    BindInteger("OUTOFRANGESOUND", &MissionSamples[2], -1),
    BindInteger("GOTAWAYSOUND", &MissionSamples[3], -1),
    BindInteger("WINDOWSOUND", &MissionSamples[5], -1),
    BindInteger("LOSETAILSOUND", &MissionSamples[6], -1),
    BindInteger("TARGETDAMAGE", &MissionState.TargetDamage, -1),
    BindBoolean("CHASEHQMODE", &ChaseHqMode, 0),
    BindInteger("CHASEMODEHITS", &ChaseModeHits, 100),
    BindInteger("OUTERRADIUS", &MissionState.OuterRadius, 3000),
    BindInteger("WINDOWRADIUS", &MissionState.WindowRadius, 0),
    BindInteger("MAXSPEED", &MissionState.MaxSpeed, 0),
    BindBoolean("MAXSPEEDENABLE", &MissionState.MaxSpeedEnable, 0),
    BindInteger("COPS_SPEEDSCALE", &CopsSpeedScale, 4096),
    BindInteger("COPS_POWERSCALE", &CopsPowerScale, 4096),
    BindBoolean("CANBEFAILED", &MissionState.CanBeFailed, 0),
    BindInteger("TRAILMODEL", &MissionState.TrailModel, 426),
    BindInteger("COPS_AUTOPOWERSCALE", &CopsAutoPowerScale, 819),
    BindInteger("COPS_AUTOSPEEDSCALE", &CopsAutoSpeedScale, 819),
    MakeText("MAXSPEEDMESSAGE", "MAXSPEEDMESSAGE command missing"),
    BindBoolean("PAYBACK", &MissionState.Payback, 0),
    BindInteger("PAYBACKRADIUS", &MissionState.PaybackRadius, 0),
    MakeText("OPPONENTBAR", "Not set"),
    BindInteger("USERVAR1", &MissionState.UserVar[0], 0),
    BindInteger("USERVAR2", &MissionState.UserVar[1], 0),
    BindInteger("USERVAR3", &MissionState.UserVar[2], 0),
    BindInteger("USERVAR4", &MissionState.UserVar[3], 0),
    BindInteger("USERVAR5", &MissionState.UserVar[4], 0),
    BindInteger("LAPCOUNT", &LapCount, 0),
    BindInteger("NUMLAPS", &NumLaps, 0),
    BindInteger("CARNAGESCORE", &CarnageScore, 0),
    BindInteger("BITCHINGMODE", &BitchingMode, 0),
    MakeText("DAMAGEBAR", "Not set"),
    MakeText("FELONYBAR", "Not set"),
    BindInteger("ROADBLOCKRESPAWN", &RoadblockRespawn, 450),
    BindInteger("ROADBLOCKTRIGGER", &RoadblockTrigger, 0),
    BindBoolean("COPS_BATTERPLAYER", &CopsBatterPlayer, 0),
    BindBoolean("COPS_IMMORTAL", &CopsImmortal, 0),
    BindBoolean("ENABLELOSETAILSOUNDS", &EnableLoseTailSounds, 0),
    BindBoolean("DO_PUPPY_DOG_COP", &PuppyDogCop, 0),
    BindBoolean("ALLOWCOPSPEECH", &AllowCopSpeech, 1),
    BindInteger("DODGY_BRAKE_FACTOR", &DodgyBrakeFactor, 4096),
    BindInteger("DODGY_SPEED_FACTOR", &DodgySpeedFactor, 4096),
    BindInteger("GHOSTCARTYPE", &MissionState.GhostCarType, 0),
    BindInteger("EVENTTARGETRANGE0", &EventTargetRange[0], 0),
    BindInteger("EVENTTARGETRANGE1", &EventTargetRange[1], 0),
    BindInteger("EVENTTARGETRANGE2", &EventTargetRange[2], 0),
    BindInteger("EVENTTARGETRANGE3", &EventTargetRange[3], 0),
    BindInteger("EVENTTARGETRANGE4", &EventTargetRange[4], 0),
    BindInteger("COPWIPEOUTDAMAGE", &CopWipeoutDamage, 7000),
    BindInteger("DEMOSCRIPT", &DemoScript, -1),
    BindInteger("NEXTSCRIPT", &NextScript, -1),
    BindInteger("TRYITSCRIPT", &TryItScript, -1),
    MakeVariable("", VARIABLE_END, nullptr, nullptr, 0, 0),
};

// The end row is never compared, so an empty name gives -1 although that row's own name is empty.
int FindMissionVariable(const char* name) {
    for (int i = 0; MissionVariables[i].type != VARIABLE_END; i++)
        if (std::strcmp(MissionVariables[i].name, name) == 0) return i;
    return -1;
}

// An unknown name and the name of a number both give null. The pointer belongs to the table and
// goes stale when the variable is next set, reset or freed, so it should not be kept across a
// mission load.
const char* GetStringVariable(const char* name) {
    const int index = FindMissionVariable(name);
    if (index < 0 || MissionVariables[index].type != VARIABLE_STRING) return nullptr;
    return MissionVariables[index].text;
}

// The index is used unchecked, so a -1 from FindMissionVariable must be caught by the caller.
// Boolean rows are accepted too, and are written here without the 0 or 1 test.
void SetIntegerVariable(int index, int32_t value) {
    MISSION_VARIABLE& row = MissionVariables[index];
    if (row.type != VARIABLE_STRING && row.bound) *row.bound = value;
}

// A value such as 2 is dropped and the global keeps what it had. The pointer needs no null test
// because every boolean row in the table is bound.
void SetBooleanVariable(int index, int32_t value) {
    MISSION_VARIABLE& row = MissionVariables[index];
    if (row.type == VARIABLE_BOOLEAN && (value == 0 || value == 1)) *row.bound = value;
}

// The copy is made first, so a failed allocation leaves the old text in place.
void SetStringVariableText(MISSION_VARIABLE* row, const char* text) {
    // Number rows must never come to own a text, so they are left untouched.
    if (row->type != VARIABLE_STRING) return;
    const size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(AllocateMemory(int32_t(length + 1), __FILE__, __LINE__));
    if (!copy) return;
    std::memcpy(copy, text, length + 1);
    // The old text is freed only after the copy is complete, so the argument may even be the row's
    // own current text.
    FreeMemory(row->text);
    row->text = copy;
}

void SetStringVariable(int index, const char* text) { SetStringVariableText(&MissionVariables[index], text); }

void ResetMissionVariables() {
    for (int i = 0; MissionVariables[i].type != VARIABLE_END; i++) {
        MISSION_VARIABLE& row = MissionVariables[i];
        // Each reset makes a fresh heap copy of the default text, while numbers are written
        // straight to their globals: after a mission that set USERVAR1 to 7, the reset puts 0
        // back.
        if (row.type == VARIABLE_STRING)
            SetStringVariableText(&row, row.default_text);
        else if (row.type == VARIABLE_BOOLEAN)
            SetBooleanVariable(i, row.default_value);
        else if (row.type == VARIABLE_INTEGER)
            SetIntegerVariable(i, row.default_value);
    }
}

void FreeStringVariables() {
    for (int i = 0; MissionVariables[i].type != VARIABLE_END; i++) {
        FreeMemory(MissionVariables[i].text);
        // Cleared so that a second call, or the next string set, does not free the same block
        // twice.
        MissionVariables[i].text = nullptr;
    }
}

// Rows with file_name 0 accept any text. Callers have to ask before setting, since
// SetStringVariable stores whatever it is given.
int IsAcceptableVariableText(const MISSION_VARIABLE* row, const char* text) {
    return !row->file_name || IsPlainFileName(text);
}
