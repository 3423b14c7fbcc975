// Flow and variables: assignments, jumps, subroutines, conditionals, waits and the end of the
// mission.
#include <cstdio>

#include "frontend/gameselect.h"
#include "missions/MScript.h"
#include "missions/checkpoint.h"
#include "missions/interpreter_ops.h"
#include "missions/variables.h"
#include "platform/general.h"

// These handlers steer the script's run by two results: the step they leave for MissionPc and the
// code they return. The run loop adds the step after each handler, starting from STEP_NEXT, so a
// jump writes MissionPc itself and sets the step to 0. SCRIPT_OK lets the next instruction run in
// the same tick, while SCRIPT_END_TICK hands the tick back. Progress that must outlast a tick
// lives in shared state: GosubStack with GosubDepth, MissionState.WaitFrames and
// MissionState.Objective. The handlers reach the dispatcher through the table at the end.
static int32_t RunSet(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    const int index = GetOperand(instruction, 0);
    // The variable's type decides how the words after the index are read: as a length and text for
    // a string, as one integer otherwise.
    if (MissionVariables[index].type == VARIABLE_STRING)
        SetStringVariable(index, GetInstructionText(instruction, 2));
    else
        SetIntegerVariable(index, GetOperand(instruction, 1));
    return SCRIPT_OK;
}

static void AddToVariable(const SCRIPT_INSTRUCTION* instruction, int32_t amount) {
    // The sum is written straight through the bound pointer, so whatever storage the variable is
    // bound to changes at once.
    int32_t* bound = MissionVariables[GetOperand(instruction, 0)].bound;
    *bound = WrapAdd(*bound, amount);
}

static int32_t RunIncrease(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    AddToVariable(instruction, 1);
    return SCRIPT_OK;
}

static int32_t RunDecrease(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    AddToVariable(instruction, -1);
    return SCRIPT_OK;
}

static int32_t RunAdd(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    AddToVariable(instruction, GetOperand(instruction, 1));
    return SCRIPT_OK;
}

static int32_t RunSubtract(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    // Negated as unsigned because the lowest 32-bit integer has no positive counterpart and
    // negating it signed would overflow. An operand of 5 becomes -5.
    AddToVariable(instruction, int32_t(0u - uint32_t(GetOperand(instruction, 1))));
    return SCRIPT_OK;
}

// Word 1 is the label's length, word 2 on its text.
static int32_t FindJumpLabel(const SCRIPT_INSTRUCTION* instruction) {
    return FindLabel(GetInstructionText(instruction, 2), &MissionLabels);
}

static int32_t RunGoto(const SCRIPT_INSTRUCTION* instruction, int32_t* step) {
    const int32_t target = FindJumpLabel(instruction);
    // A negative index means the label was not found. The step stays STEP_NEXT, so the script goes
    // on with the following instruction, but only in the next tick.
    if (target < 0) {
        WriteDebugLog("Script error in GOTO: Unknown label.");
        return SCRIPT_END_TICK;
    }
    // The step has to be 0 here, or the run loop would add 1 and skip the instruction at the
    // label.
    MissionPc = target;
    *step = 0;
    return SCRIPT_OK;
}

static int32_t RunGosub(const SCRIPT_INSTRUCTION* instruction, int32_t* step) {
    // Checked before the label is looked up. At a depth of 100 the call is dropped and the script
    // goes on after it in the same tick, as it does for an unknown label.
    if (GosubDepth >= GOSUB_STACK_SIZE) {
        WriteDebugLog("Script error, GoSub: Out of Stack space.");
        return SCRIPT_OK;
    }
    const int32_t target = FindJumpLabel(instruction);
    if (target < 0) {
        WriteDebugLog("Script error, GoSub: Unknown label.");
        return SCRIPT_OK;
    }
    // MissionPc still points at this GOSUB, so the return address is one further: a call at 12
    // pushes 13. It must be pushed before MissionPc is overwritten.
    GosubStack[GosubDepth++] = MissionPc + 1;
    MissionPc = target;
    *step = 0;
    return SCRIPT_OK;
}

static int32_t RunReturn(const SCRIPT_INSTRUCTION*, int32_t* step) {
    if (GosubDepth < 1) {
        WriteDebugLog("Script error, Return without GoSub!");
        return SCRIPT_OK;
    }
    // The stored address is already the instruction after the call, so the step must be 0.
    MissionPc = GosubStack[--GosubDepth];
    *step = 0;
    return SCRIPT_OK;
}

static int IsConditionTrue(int32_t opcode, int32_t value, int32_t wanted) {
    switch (opcode) {
        case OP_IFEQUAL: return value == wanted;
        case OP_IFNOTEQUAL: return value != wanted;
        case OP_IFLESSTHAN: return value < wanted;
        case OP_IFGREATERTHAN: return value > wanted;
        case OP_IFLESSOREQUAL: return value <= wanted;
        // Stands for OP_IFGREATEROREQUAL, the one conditional in Rows without a case of its own.
        default: return value >= wanted;
    }
}

// The text after the conditional's name, or none when the variable can be compared.
static const char* GetTypeMismatch(const MISSION_VARIABLE& row, int32_t wanted) {
    if (row.type == VARIABLE_STRING) return "string";
    if (row.type == VARIABLE_FLOAT) return "floating point";
    // A boolean can only be compared with 0 or 1; any other wanted value counts as a mismatch.
    if (row.type == VARIABLE_BOOLEAN && wanted != 0 && wanted != 1) return "boolean";
    return nullptr;
}

// A false condition skips the next instruction; a variable that cannot be compared skips nothing.
static int32_t RunConditional(const SCRIPT_INSTRUCTION* instruction, int32_t* step) {
    const MISSION_VARIABLE& row = MissionVariables[GetOperand(instruction, 0)];
    const int32_t wanted = GetOperand(instruction, 1);
    if (const char* type = GetTypeMismatch(row, wanted)) {
        char line[128];
        std::snprintf(line, sizeof line, "%s: Type mismatch, cannot convert %s variable for integer comparison.",
                      ConditionalNames[instruction->opcode - OP_IFEQUAL], type);
        WriteDebugLog(line);
        return SCRIPT_OK;
    }
    // A false test at 20 goes on at 22; a true one keeps the step of 1 and runs 21.
    if (!IsConditionTrue(instruction->opcode, *row.bound, wanted)) *step = STEP_SKIP;
    return SCRIPT_OK;
}

// The count is set on the first run and goes on in the tick it reaches 0, so WAIT n goes on n
// seconds after it first ran and WAIT 0 on the next tick.
static int32_t RunWait(const SCRIPT_INSTRUCTION* instruction, int32_t* step) {
    // 0 means that no wait is under way, so this is the instruction's first run. A wait of 3 ticks
    // stores 3, counts to 2 and 1 on the next two ticks, and goes on in the third, when it reaches
    // 0.
    if (MissionState.WaitFrames == 0) {
        const int32_t ticks = ConvertSecondsToTicks(GetOperand(instruction, 0));
        // At least 1 is stored, since a 0 would make every later tick look like the first run and
        // the wait would never end.
        MissionState.WaitFrames = ticks > 0 ? ticks : 1;
        *step = STEP_WAIT;
        return SCRIPT_END_TICK;
    }
    if (--MissionState.WaitFrames != 0) {
        *step = STEP_WAIT;
        return SCRIPT_END_TICK;
    }
    return SCRIPT_OK;
}

// Tested on every tick, so a clock that jumps past the time (a bonus, ADDTOTIMER) still lets
// the script go on.
static int32_t RunWaitUntil(const SCRIPT_INSTRUCTION* instruction, int32_t* step) {
    const int32_t time = ConvertSecondsToTicks(GetOperand(instruction, 0));
    const MISSION_TIMER& timer = MissionTimer;
    const int countsUp = (timer.Flags & TIMER_COUNTS_UP) != 0;
    // A clock counting up passes at or above the time, running or not. One counting down must be
    // running as well, so a stopped clock that stands at 0 does not pass.
    const int reached = countsUp ? timer.Frames >= time : (timer.Flags & TIMER_RUNNING) && timer.Frames <= time;
    if (reached) {
        // Leaves the count at 0 so that a following WAIT starts afresh.
        MissionState.WaitFrames = 0;
        return SCRIPT_OK;
    }
    *step = STEP_WAIT;
    return SCRIPT_END_TICK;
}

static int32_t RunLog(const SCRIPT_INSTRUCTION* instruction, int32_t*) {
    WriteDebugLog(GetInstructionText(instruction, 2));
    return SCRIPT_OK;
}

// Having a handler matters even for an instruction without effect: an opcode with none would end
// the tick.
static int32_t RunNothing(const SCRIPT_INSTRUCTION*, int32_t*) { return SCRIPT_OK; }

// Stays the current instruction: the runtime handles the end from here on.
static int32_t RunMissionEnd(const SCRIPT_INSTRUCTION*, int32_t* step) {
    // Or-ed in, so the objective bits already set are kept. The instruction may run again on later
    // ticks, which repeats the same two writes.
    MissionState.Objective |= OBJECTIVE_ENDED;
    GameSelection.resultValid = 1;
    *step = STEP_WAIT;
    return SCRIPT_END_TICK;
}

static int32_t RunWaitForObjective(const SCRIPT_INSTRUCTION*, int32_t* step) {
    const int32_t objective = MissionState.Objective;
    // With no objective set, the tick ends but the step stays STEP_NEXT, so the script is past
    // this instruction on the next tick. A checkpoint already reached does the same.
    if (objective == OBJECTIVE_NONE) return SCRIPT_END_TICK;
    if (objective == OBJECTIVE_CHECKPOINT && (Checkpoint.State & CHECKPOINT_REACHED)) return SCRIPT_END_TICK;
    if (objective == OBJECTIVE_MET) {
        // A met objective is used up here, so the next wait does not see it again, and the script
        // goes on in this same tick.
        MissionState.Objective = OBJECTIVE_NONE;
        return SCRIPT_OK;
    }
    *step = STEP_WAIT;
    return SCRIPT_END_TICK;
}

// The dispatcher files each row under its opcode, so the order here is free. The six conditionals
// share one handler, which tells them apart by the instruction's opcode.
static const OPCODE_ROW Rows[] = {
    {OP_SET, RunSet},
    {OP_INCREASE, RunIncrease},
    {OP_DECREASE, RunDecrease},
    {OP_ADD, RunAdd},
    {OP_SUB, RunSubtract},
    {OP_GOTO, RunGoto},
    {OP_GOSUB, RunGosub},
    {OP_RETURN, RunReturn},
    {OP_IFEQUAL, RunConditional},
    {OP_IFNOTEQUAL, RunConditional},
    {OP_IFLESSTHAN, RunConditional},
    {OP_IFGREATERTHAN, RunConditional},
    {OP_IFLESSOREQUAL, RunConditional},
    {OP_IFGREATEROREQUAL, RunConditional},
    {OP_WAIT, RunWait},
    {OP_WAITUNTIL, RunWaitUntil},
    {OP_LOG, RunLog},
    {OP_PLAYCUTSCENE, RunNothing},
    {OP_MISSIONEND, RunMissionEnd},
    {OP_WAITFOROBJECTIVECOMPLETE, RunWaitForObjective},
};

// A view of Rows, not a copy; the dispatcher reads it when the first handler is looked up.
const std::span<const OPCODE_ROW> FlowOpcodes = Rows;
