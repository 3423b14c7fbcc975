// The named variables of the mission-script language, each bound to a game global or holding a
// text, with the defaults every mission load restores.
#pragma once

#include <cstdint>

constexpr int32_t VARIABLE_STRING = 1;
constexpr int32_t VARIABLE_FLOAT = 2;
constexpr int32_t VARIABLE_INTEGER = 3;
constexpr int32_t VARIABLE_BOOLEAN = 4;
constexpr int32_t VARIABLE_END = 127;

constexpr int MISSION_VARIABLE_COUNT = 76;
constexpr int VARIABLE_NAME_LENGTH = 32;
// The variable the compiler sets at once instead of emitting an assignment.
constexpr int VARIABLE_EVENTSCRIPT = 0;

// Holds pointers, so it lives in natural form; it never leaves memory.
struct MISSION_VARIABLE {
    char name[VARIABLE_NAME_LENGTH];  // upper case
    int32_t type;
    char* text;  // strings: the current text, a heap copy owned by the table, or none
    int32_t* bound;  // integers and booleans: the game global
    const char* default_text;
    int32_t default_value;
    int32_t file_name;  // strings: 1 when the text names a file in its own directory
};

extern MISSION_VARIABLE MissionVariables[MISSION_VARIABLE_COUNT + 1];

// Exact comparison; callers pass upper case. -1 when there is no such variable.
int FindMissionVariable(const char* name);
// The current text of a string variable, or none.
const char* GetStringVariable(const char* name);
void ResetMissionVariables();
void SetIntegerVariable(int index, int32_t value);
void SetBooleanVariable(int index, int32_t value);
void SetStringVariable(int index, const char* text);
void SetStringVariableText(MISSION_VARIABLE* row, const char* text);
void FreeStringVariables();
// A text the variable may take: a variable that names a file takes only a plain name.
int IsAcceptableVariableText(const MISSION_VARIABLE* row, const char* text);
