// The run loop and the dispatch of one instruction to its handler.
#include "missions/interpreter.h"

#include <array>
#include <cstdio>

#include "missions/MScript.h"
#include "missions/interpreter_ops.h"
#include "platform/general.h"
#include "platform/sound.h"

int32_t MissionPc;
int32_t GosubStack[GOSUB_STACK_SIZE];
int32_t GosubDepth;
int32_t MissionSampleVoice;

constexpr int32_t FIRST_MISSION_VOICE = 13;

using HANDLER_TABLE = std::array<OPCODE_HANDLER, OPCODE_LIMIT>;

static HANDLER_TABLE BuildHandlerTable() {
    HANDLER_TABLE table{};
    for (std::span<const OPCODE_ROW> family :
         {FlowOpcodes, RaceOpcodes, TargetOpcodes, MessageOpcodes, WorldOpcodes, SceneOpcodes})
        for (const OPCODE_ROW& row : family) table[size_t(row.opcode)] = row.run;
    return table;
}

OPCODE_HANDLER FindOpcodeHandler(int32_t opcode) {
    static const HANDLER_TABLE table = BuildHandlerTable();
    if (opcode < 0 || opcode >= OPCODE_LIMIT) return nullptr;
    return table[size_t(opcode)];
}

// An opcode without a handler ends the run and does nothing else.
int32_t ExecuteScriptInstruction(const SCRIPT_INSTRUCTION* instruction) {
    int32_t step = STEP_NEXT;
    int32_t result = SCRIPT_END_TICK;
    if (OPCODE_HANDLER run = FindOpcodeHandler(instruction->opcode)) result = run(instruction, &step);
    MissionPc += step;
    return result;
}

// A script that loops without waiting is stopped for good: running it again next tick would
// only take that tick as well.
void RunMissionScript() {
    for (int32_t executed = 0;; executed++) {
        if (MissionPc < 0 || MissionPc >= MissionProgramSize) return;
        if (MissionState.Objective == OBJECTIVE_FAILED) return;
        if (executed == SCRIPT_RUN_LIMIT) {
            char line[96];
            std::snprintf(line, sizeof line, "UpdateMission: Script stopped after %d instructions without a wait.",
                          SCRIPT_RUN_LIMIT);
            WriteDebugLog(line);
            MissionPc = MissionProgramSize;
            return;
        }
        if (ExecuteScriptInstruction(MissionProgram[MissionPc]) == SCRIPT_END_TICK) return;
    }
}

void PlayMissionSample(int32_t sample) {
    PlaySample(sample, FIRST_MISSION_VOICE + MissionSampleVoice, -1);
    MissionSampleVoice ^= 1;
}
