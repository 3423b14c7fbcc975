// The opcode handlers, grouped by family in the interpreter's files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "missions/interpreter.h"

struct OPCODE_ROW {
    int32_t opcode;
    OPCODE_HANDLER run;
};

extern const std::span<const OPCODE_ROW> FlowOpcodes;
extern const std::span<const OPCODE_ROW> RaceOpcodes;
extern const std::span<const OPCODE_ROW> TargetOpcodes;
extern const std::span<const OPCODE_ROW> MessageOpcodes;
extern const std::span<const OPCODE_ROW> WorldOpcodes;
extern const std::span<const OPCODE_ROW> SceneOpcodes;

// Operand n is word n + 1 of the instruction.
inline int32_t GetOperand(const SCRIPT_INSTRUCTION* instruction, int n) {
    return GetInstructionWord(instruction, n + 1);
}

// Wrapping arithmetic for script values, which may hold anything a script wrote.
inline int32_t WrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
