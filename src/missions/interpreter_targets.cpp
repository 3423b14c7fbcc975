// The mission targets, the mission window and the range a script car must keep.
#include <cstdio>

#include "missions/MScript.h"
#include "missions/interpreter_ops.h"
#include "platform/general.h"

// A bad index changes nothing; the script goes on.
static MISSION_TARGET* GetScriptTarget(int32_t index, const char* name) {
    // The index comes straight from the script, so both ends are checked. Callers must test for
    // null before they touch the target.
    if (index >= 0 && index < MISSION_TARGET_COUNT) return &MissionTargets[index];
    char line[96];
    // The name tells the log which command had the bad index. A line too long for the buffer is
    // cut short and still ends in a zero.
    std::snprintf(line, sizeof line, "%s: Illegal target index in mission script.", name);
    WriteDebugLog(line);
    return nullptr;
}

// Run when a target is moved or tied to an event, so that an arrow point from its former place
// does not linger.
static void ClearArrowPoint(MISSION_TARGET* target) { target->ArrowX = target->ArrowY = target->ArrowZ = 0; }

// Leaves the flags alone: a civilian-car target moved here stays off until it is enabled.
static int32_t RunSetTarget(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    MISSION_TARGET* target = GetScriptTarget(GetOperand(instruction, 0), "SetTarget");
    if (!target) return SCRIPT_OK;
    target->Radius = GetOperand(instruction, 1);
    target->X = GetOperand(instruction, 2);
    target->Z = GetOperand(instruction, 3);
    // A script that wants its own arrow point must set it after this instruction, since this
    // clears it.
    ClearArrowPoint(target);
    return SCRIPT_OK;
}

static int32_t RunTargetEvent(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    MISSION_TARGET* target = GetScriptTarget(GetOperand(instruction, 0), "TargetEvent");
    if (!target) return SCRIPT_OK;
    const int32_t event = GetOperand(instruction, 1);
    // Event -1 detaches the target. The flag alone is cleared; EventId and the arrow point keep
    // their old values.
    if (event == -1) {
        target->Flags &= ~TARGET_FOLLOWS_EVENT;
        return SCRIPT_OK;
    }
    target->Flags |= TARGET_FOLLOWS_EVENT;
    target->EventId = event;
    // As in RunSetTarget, the arrow point is lost here and has to be set again afterwards.
    ClearArrowPoint(target);
    return SCRIPT_OK;
}

static int32_t RunTargetArrow(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    MISSION_TARGET* target = GetScriptTarget(GetOperand(instruction, 0), "TargetArrow");
    if (!target) return SCRIPT_OK;
    // Three zero operands leave the same state as ClearArrowPoint.
    target->ArrowX = GetOperand(instruction, 1);
    target->ArrowY = GetOperand(instruction, 2);
    target->ArrowZ = GetOperand(instruction, 3);
    return SCRIPT_OK;
}

// One row maps an opcode to a flag and to whether that flag is set or cleared, so that
// RunTargetFlag can serve the whole family.
struct TARGET_FLAG_COMMAND {
    int32_t opcode;
    uint32_t flag;
    // Speaks of the flag, not of the feature. Most flags here switch something off, so enabling
    // the arrow clears TARGET_NO_ARROW and has 0, while enabling the target sets TARGET_ON and has
    // 1.
    int32_t set;
    const char* name;  // the name a bad index is reported under
};

static const TARGET_FLAG_COMMAND TargetFlagCommands[] = {
    {OP_ENABLETARGET, TARGET_ON, 1, "EnableTarget"},
    {OP_DISABLETARGET, TARGET_ON, 0, "DisableTarget"},
    {OP_ENABLETARGETPULSE, TARGET_NO_PULSE, 0, "EnablePulse"},
    {OP_DISABLETARGETPULSE, TARGET_NO_PULSE, 1, "DisablePulse"},
    {OP_ENABLETARGETARROW, TARGET_NO_ARROW, 0, "EnableArrow"},
    {OP_DISABLETARGETARROW, TARGET_NO_ARROW, 1, "DisableArrow"},
    {OP_ENABLETARGETTRACER, TARGET_NO_TRACER, 0, "EnableTrace"},
    {OP_DISABLETARGETTRACER, TARGET_NO_TRACER, 1, "DisableTrace"},
    {OP_ENABLEDETECTION, TARGET_NO_DETECTION, 0, "EnableDetection"},
    {OP_DISABLEDETECTION, TARGET_NO_DETECTION, 1, "DisableDetection"},
    {OP_DISABLETAILMESSAGE, TARGET_NO_TAIL_MESSAGE, 1, "ToggleTailMessage"},
    {OP_ENABLETAILMESSAGE, TARGET_NO_TAIL_MESSAGE, 0, "ToggleTailMessage"},
};

static int32_t RunTargetFlag(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    for (const TARGET_FLAG_COMMAND& command : TargetFlagCommands) {
        // The opcode is matched first, because the row supplies the name for the log if the index
        // is bad. The table has one row for each opcode, so one change is made at most.
        if (command.opcode != instruction->opcode) continue;
        MISSION_TARGET* target = GetScriptTarget(GetOperand(instruction, 0), command.name);
        if (!target) return SCRIPT_OK;
        if (command.set)
            target->Flags |= command.flag;
        else
            target->Flags &= ~command.flag;
    }
    // An opcode without a row in TargetFlagCommands ends here with nothing changed.
    return SCRIPT_OK;
}

static int32_t RunMissionWindow(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    // Stores the time without showing the window; MISSION_WINDOW_ON is switched separately.
    MissionState.WindowTime = GetOperand(instruction, 0);
    return SCRIPT_OK;
}

static int32_t RunEnableWindow(const SCRIPT_INSTRUCTION*, int32_t*) {
    MissionState.Flags |= MISSION_WINDOW_ON;
    return SCRIPT_OK;
}

static int32_t RunDisableWindow(const SCRIPT_INSTRUCTION*, int32_t*) {
    // WindowTime is kept, so enabling the window again needs no new time.
    MissionState.Flags &= ~MISSION_WINDOW_ON;
    return SCRIPT_OK;
}

// Holds one car and one range, so a second instruction replaces the first pair.
static int32_t RunModelTargetRange(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    MissionState.ModelTargetCar = GetOperand(instruction, 0);
    MissionState.ModelTargetRange = GetOperand(instruction, 1);
    return SCRIPT_OK;
}

// A new flag opcode needs two entries: a row here, so that the interpreter reaches RunTargetFlag,
// and a row in TargetFlagCommands, so that the handler knows which flag to change.
static const OPCODE_ROW Rows[] = {
    {OP_SETTARGET, RunSetTarget},
    {OP_TARGETEVENT, RunTargetEvent},
    {OP_TARGETARROW, RunTargetArrow},
    {OP_ENABLETARGET, RunTargetFlag},
    {OP_DISABLETARGET, RunTargetFlag},
    {OP_ENABLETARGETPULSE, RunTargetFlag},
    {OP_DISABLETARGETPULSE, RunTargetFlag},
    {OP_ENABLETARGETARROW, RunTargetFlag},
    {OP_DISABLETARGETARROW, RunTargetFlag},
    {OP_ENABLETARGETTRACER, RunTargetFlag},
    {OP_DISABLETARGETTRACER, RunTargetFlag},
    {OP_ENABLEDETECTION, RunTargetFlag},
    {OP_DISABLEDETECTION, RunTargetFlag},
    {OP_DISABLETAILMESSAGE, RunTargetFlag},
    {OP_ENABLETAILMESSAGE, RunTargetFlag},
    {OP_MISSIONWINDOW, RunMissionWindow},
    {OP_ENABLEWINDOW, RunEnableWindow},
    {OP_DISABLEWINDOW, RunDisableWindow},
    {OP_MODELTARGETRANGE, RunModelTargetRange},
};

const std::span<const OPCODE_ROW> TargetOpcodes = Rows;
