// The mission interpreter: runs the compiled program from its program counter until an
// instruction ends the tick's run.
#pragma once

#include <cstdint>

#include "missions/compiler.h"

constexpr int GOSUB_STACK_SIZE = 100;
// A tick's run that executes this many instructions without one that waits is a script that
// never gives the tick back.
constexpr int32_t SCRIPT_RUN_LIMIT = 10000;
constexpr int32_t MISSION_SAMPLE_BANK = 0xF000;

// A sample of the mission's bank.
inline int32_t GetBankSample(int32_t sample) { return int32_t(uint32_t(MISSION_SAMPLE_BANK) + uint32_t(sample)); }

extern int32_t MissionPc;
extern int32_t GosubStack[GOSUB_STACK_SIZE];
extern int32_t GosubDepth;
// Mission samples alternate between two voices; 0 after a mission load.
extern int32_t MissionSampleVoice;

// What one instruction does to the program counter: 1 the next, 0 again next tick, 2 skips one.
constexpr int32_t STEP_NEXT = 1;
constexpr int32_t STEP_WAIT = 0;
constexpr int32_t STEP_SKIP = 2;

// Returns SCRIPT_OK or SCRIPT_COMPILED to go on in this tick, SCRIPT_END_TICK to end it; the step
// may be changed, and a jump sets MissionPc itself and steps 0.
using OPCODE_HANDLER = int32_t (*)(const SCRIPT_INSTRUCTION* instruction, int32_t* step);

OPCODE_HANDLER FindOpcodeHandler(int32_t opcode);
int32_t ExecuteScriptInstruction(const SCRIPT_INSTRUCTION* instruction);
void RunMissionScript();
void PlayMissionSample(int32_t sample);
