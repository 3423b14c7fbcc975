// The compile rules of the keywords that become instructions: the general rule and the forms
// with variables, texts, labels and cop triples.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "missions/MScript.h"
#include "missions/compiler_rules.h"
#include "missions/script_files.h"
#include "missions/variables.h"
#include "platform/general.h"

int32_t ClampToInt32(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}

int32_t ConvertSecondsToTicks(int32_t seconds) { return ClampToInt32(int64_t(seconds) * TICKS_PER_SECOND); }

int32_t CompileGeneralCommand(const MISSION_COMMAND* row) {
    const int32_t result = GetScriptParams(row);
    if (result != SCRIPT_OK) return result;
    int32_t words[1 + SCRIPT_PARAM_COUNT];
    words[0] = row->opcode;
    for (int32_t i = 0; i < row->num_params; i++) words[1 + i] = ScriptParams[i];
    if (EmitWords(words, 1 + row->num_params) != SCRIPT_OK) return SCRIPT_OUT_OF_MEMORY;
    return SCRIPT_COMPILED;
}

// The next word into ScriptWord, upper-cased; a missing word is a command cut short.
static int32_t TakeUpperCaseWord() {
    const int32_t result = GetScriptWord(ScriptLine, ScriptWord);
    if (result == SCRIPT_END_OF_LINE) return SCRIPT_UNEXPECTED_END_OF_LINE;
    if (result != SCRIPT_OK) return result;
    for (char* c = ScriptWord; *c; c++) *c = char(std::toupper(static_cast<unsigned char>(*c)));
    return SCRIPT_OK;
}

// The index of the variable the next word names, -1 when it names none.
static int32_t TakeVariableName(int* index) {
    const int32_t result = TakeUpperCaseWord();
    if (result == SCRIPT_OK) *index = FindMissionVariable(ScriptWord);
    return result;
}

static int IsIntegerVariable(int index) { return index >= 0 && MissionVariables[index].type == VARIABLE_INTEGER; }

// The rest of the line after SET is not compiled.
int32_t CompileSet(const MISSION_COMMAND*) {
    const int32_t result = TakeUpperCaseWord();
    return result == SCRIPT_OK ? CompileAssignment() : result;
}

// The rest of the line after INC or DEC is not compiled.
int32_t CompileCounterStep(const MISSION_COMMAND* row) {
    int index = -1;
    const int32_t result = TakeVariableName(&index);
    if (result != SCRIPT_OK) return result;
    if (!IsIntegerVariable(index)) return SCRIPT_ILLEGAL_PARAMETER;
    const int32_t words[] = {row->opcode, index};
    return EmitWords(words, 2);
}

int32_t CompileAddOrSubtract(const MISSION_COMMAND* row) {
    int index = -1;
    int32_t result = TakeVariableName(&index);
    if (result != SCRIPT_OK) return result;
    if (!IsIntegerVariable(index)) return SCRIPT_ILLEGAL_PARAMETER;
    int32_t amount = 0;
    result = GetScriptNumber(&amount);
    if (result != SCRIPT_OK) return result;
    const int32_t words[] = {row->opcode, index, amount};
    return EmitWords(words, 3) == SCRIPT_OK ? SCRIPT_COMPILED : SCRIPT_OUT_OF_MEMORY;
}

// The variable's type is checked when the instruction runs.
int32_t CompileConditional(const MISSION_COMMAND* row) {
    int index = -1;
    int32_t result = TakeVariableName(&index);
    if (result != SCRIPT_OK) return result;
    if (index < 0) {
        char line[64];
        std::snprintf(line, sizeof line, "%s: Variable not found.", ConditionalNames[row->opcode - OP_IFEQUAL]);
        WriteDebugLog(line);
        return SCRIPT_ILLEGAL_PARAMETER;
    }
    int32_t value = 0;
    result = GetScriptNumber(&value);
    if (result != SCRIPT_OK) return result;
    const int32_t words[] = {row->opcode, index, value};
    return EmitWords(words, 3) == SCRIPT_OK ? SCRIPT_COMPILED : SCRIPT_OUT_OF_MEMORY;
}

int32_t CompileSpawnCops(const MISSION_COMMAND* row) {
    int32_t count = 0;
    int32_t result = GetScriptNumber(&count);
    if (result != SCRIPT_OK) return result;
    if (count < 0 || count > SPAWN_COP_LIMIT) return SCRIPT_ILLEGAL_PARAMETER;
    int32_t words[2 + 3 * SPAWN_COP_LIMIT] = {row->opcode, count};
    for (int32_t i = 0; i < 3 * count; i++) {
        result = GetScriptNumber(&words[2 + i]);
        if (result != SCRIPT_OK) return result;
    }
    return EmitWords(words, 2 + 3 * count) == SCRIPT_OK ? SCRIPT_COMPILED : SCRIPT_OUT_OF_MEMORY;
}

// INFORMPLAYER keeps its number in ticks, ADDDASHMESSAGE in seconds, MODELBONUS as written.
int32_t CompileNumberAndText(const MISSION_COMMAND* row) {
    int32_t number = 0;
    int32_t result = GetScriptNumber(&number);
    if (result != SCRIPT_OK) return result;
    char text[SCRIPT_WORD_LENGTH];
    result = GetScriptString(ScriptLine, text);
    if (result != SCRIPT_OK) return result;
    if (row->opcode == OP_INFORMPLAYER) number = ConvertSecondsToTicks(number);
    const int32_t words[] = {row->opcode, number, int32_t(std::strlen(text) + 1)};
    return EmitTextInstruction(words, 3, text) == SCRIPT_OK ? SCRIPT_COMPILED : SCRIPT_OUT_OF_MEMORY;
}

static int32_t EmitTextForm(int32_t opcode, const char* text) {
    const int32_t words[] = {opcode, int32_t(std::strlen(text) + 1)};
    return EmitTextInstruction(words, 2, text) == SCRIPT_OK ? SCRIPT_COMPILED : SCRIPT_OUT_OF_MEMORY;
}

// LOG, ENABLEMODEL, DISABLEMODEL and LOADTRAIL; the trail is a file of its own directory.
int32_t CompileTextCommand(const MISSION_COMMAND* row) {
    char text[SCRIPT_WORD_LENGTH];
    const int32_t result = GetScriptString(ScriptLine, text);
    if (result != SCRIPT_OK) return result;
    if (row->opcode == OP_LOADTRAIL && !IsPlainFileName(text)) return SCRIPT_ILLEGAL_PARAMETER;
    return EmitTextForm(row->opcode, text);
}

// The label is kept as written and looked up when the jump runs, so it may come later.
int32_t CompileJump(const MISSION_COMMAND* row) {
    const int32_t result = GetScriptWord(ScriptLine, ScriptWord);
    if (result == SCRIPT_END_OF_LINE) return SCRIPT_UNEXPECTED_END_OF_LINE;
    if (result != SCRIPT_OK) return result;
    return EmitTextForm(row->opcode, ScriptWord);
}

// A label that cannot be added is logged and compiling goes on.
int32_t CompileLabel(const MISSION_COMMAND*) {
    const int32_t result = GetScriptWord(ScriptLine, ScriptWord);
    if (result == SCRIPT_END_OF_LINE) return SCRIPT_UNEXPECTED_END_OF_LINE;
    if (result != SCRIPT_OK) return result;
    AddLabel(ScriptWord, MissionProgramSize, &MissionLabels);
    return SCRIPT_COMPILED;
}
