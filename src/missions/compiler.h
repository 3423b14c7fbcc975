// The mission-script compiler: words and strings taken from a line, the keyword table, the
// compiled program, labels and the result codes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "missions/opcodes.h"

// Compile results.
constexpr int32_t SCRIPT_OK = 0;
constexpr int32_t SCRIPT_OUT_OF_MEMORY = 3;
constexpr int32_t SCRIPT_END_OF_FILE = 4;
constexpr int32_t SCRIPT_FILE_NOT_FOUND = 5;
constexpr int32_t SCRIPT_UNEXPECTED_COMMA = 6;
constexpr int32_t SCRIPT_UNEXPECTED_END_OF_LINE = 8;
constexpr int32_t SCRIPT_UNRECOGNISED = 9;
constexpr int32_t SCRIPT_END_OF_LINE = 10;
constexpr int32_t SCRIPT_COMPILED = 11;
constexpr int32_t SCRIPT_ILLEGAL_PARAMETER = 12;
constexpr int32_t SCRIPT_END_TICK = 13;  // the interpreter's: the tick's run ends
constexpr int32_t SCRIPT_LINE_TOO_LONG = 14;
constexpr int32_t SCRIPT_WORD_TOO_LONG = 15;

constexpr int SCRIPT_LINE_LENGTH = 1024;
constexpr int SCRIPT_WORD_LENGTH = 256;
constexpr int SCRIPT_PARAM_COUNT = 20;
constexpr int MISSION_COMMAND_COUNT = 152;
constexpr int SPAWN_COP_LIMIT = 3;
// Mission text ids name a line of MissionText; -1 names none.
constexpr int32_t NO_TEXT_ID = -1;

struct MISSION_COMMAND;
// Compiles what follows the keyword on the line; SCRIPT_COMPILED lets the line go on.
using COMMAND_COMPILER = int32_t (*)(const MISSION_COMMAND* row);
// 1 when the parameters read into ScriptParams are acceptable.
using PARAMETER_CHECK = int (*)(const int32_t* params);

struct MISSION_COMMAND {
    const char* name;  // upper case; empty in the end row
    int32_t num_params;  // integers the general rule reads
    int32_t opcode;
    int32_t compiled_size;  // of the general-rule instruction: 4 + 4 x num_params
    COMMAND_COMPILER compile;
    PARAMETER_CHECK check;  // none: any integers
};

extern const MISSION_COMMAND MissionCommands[MISSION_COMMAND_COUNT + 1];

// An instruction is a block of int32 words, the opcode first; some forms end in a text.
struct SCRIPT_INSTRUCTION {
    int32_t opcode;
};

struct SCRIPT_LABEL {
    char* name;  // upper-cased heap copy
    int32_t index;  // the instruction it names
};

struct SCRIPT_LABELS {
    int32_t count;
    SCRIPT_LABEL** entries;
};

extern SCRIPT_INSTRUCTION** MissionProgram;
extern int32_t MissionProgramSize;
extern SCRIPT_LABELS MissionLabels;
extern char* ScriptLine;
extern char ScriptWord[SCRIPT_WORD_LENGTH];
extern int32_t ScriptParams[SCRIPT_PARAM_COUNT];
extern int32_t ScriptLineNumber;

constexpr int CHASE_BASE_NAME_LENGTH = 64;
// The base name RANDOMCHASE gives, and the number of the chase it chose last.
extern char ChaseBaseName[CHASE_BASE_NAME_LENGTH];
extern int32_t RandomChaseIndex;

int32_t CompileMissionScript(const char* path);
int32_t CompileScriptLine();
int32_t FindScriptCommand(const char* word, const MISSION_COMMAND** out);
// The first row of the table with the opcode; null when none has it.
const MISSION_COMMAND* FindScriptCommandByOpcode(int32_t opcode);
int32_t CompileScriptCommand(const MISSION_COMMAND* row);
int32_t CompileAssignment();
int32_t AddScriptInstruction(int32_t size);
int32_t GetScriptWord(char* line, char* word);
int32_t GetScriptString(char* line, char* text);
// The next item of the line, blanks before it skipped: everything up to a control character,
// a blank, a byte of 128 or above or a comma, which leaves the line with it. SCRIPT_ILLEGAL_PARAMETER
// for a line with no item left or an item longer than a word.
int32_t GetScriptItem(char* line, char* item);
int32_t GetScriptParams(const MISSION_COMMAND* row);
int32_t GetScriptNumber(int32_t* value);
const char* GetScriptErrorText(int32_t code);
void FreeMissionScript();
void RandomWeather(int city);

// Seconds of a script in ticks, kept within 32 bits.
int32_t ConvertSecondsToTicks(int32_t seconds);
int32_t ClampToInt32(int64_t value);
// The names the conditionals report under, IFEQUAL first.
extern const char* const ConditionalNames[6];

int AddLabel(const char* name, int32_t index, SCRIPT_LABELS* labels);
int32_t FindLabel(const char* name, const SCRIPT_LABELS* labels);
void FreeLabels(SCRIPT_LABELS* labels);

// Reading and writing the words of an instruction; word 0 is the opcode.
int32_t GetInstructionWord(const SCRIPT_INSTRUCTION* instruction, int word);
void SetInstructionWord(SCRIPT_INSTRUCTION* instruction, int word, int32_t value);
const char* GetInstructionText(const SCRIPT_INSTRUCTION* instruction, int word);

// Instructions of every form; each returns SCRIPT_OK or SCRIPT_OUT_OF_MEMORY.
int32_t EmitWords(const int32_t* words, int count);
int32_t EmitTextInstruction(const int32_t* words, int count, const char* text);
