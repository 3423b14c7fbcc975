// Reading a mission script: lines, words, quoted strings and numbers, and the loop that
// compiles the file line by line.
#include "missions/compiler.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/files.h"
#include "missions/MScript.h"
#include "interface/recording.h"
#include "missions/checkpoint.h"
#include "missions/compiler_rules.h"
#include "missions/cutscene.h"
#include "missions/interpreter.h"
#include "missions/variables.h"
#include "platform/general.h"

// Compiles a script by reading one line at a time into ScriptLine; the readers cut each word,
// string or number off the front of that buffer, so what is left is the parse position.
// CompileMissionScript clears the previous mission, then CompileScriptFile feeds lines to
// CompileScriptLine, which tries each word as a keyword first and as a variable to assign second.
// Result codes steer the loops: SCRIPT_COMPILED lets the line go on, SCRIPT_OK from a keyword
// drops the rest of the line, and a code that is neither these nor SCRIPT_END_OF_LINE stops the
// compile. ScriptWord and ScriptParams are shared scratch that the next read overwrites.
char* ScriptLine;
char ScriptWord[SCRIPT_WORD_LENGTH];
int32_t ScriptParams[SCRIPT_PARAM_COUNT];
// Counts from 0 and advances only after a line has compiled, so after an error it still names the
// failing line: an error on the third line leaves 2.
int32_t ScriptLineNumber;

static const char WordSeparators[] = " \t\r\n,;";

struct ERROR_TEXT {
    int32_t code;
    const char* text;
};

static const ERROR_TEXT ErrorTexts[] = {
    {SCRIPT_OK, "No errors found"},
    {2, "Word value has been retrieved"},
    {SCRIPT_OUT_OF_MEMORY, "Out of memory"},
    {SCRIPT_END_OF_FILE, "End of file reached"},
    {SCRIPT_FILE_NOT_FOUND, "Specified file was not found"},
    {SCRIPT_UNEXPECTED_COMMA, "Unexpected comma"},
    {7, "Unexpected end of file"},
    {SCRIPT_UNEXPECTED_END_OF_LINE, "Unexpected end of line"},
    {SCRIPT_UNRECOGNISED, "Unrecognised command"},
    {SCRIPT_END_OF_LINE, "End of line reached"},
    {SCRIPT_COMPILED, "Compilation completed successfully"},
    {SCRIPT_ILLEGAL_PARAMETER, "Illegal parameter"},
    {SCRIPT_LINE_TOO_LONG, "Line too long"},
    {SCRIPT_WORD_TOO_LONG, "Word too long"},
};

// A code without a row, such as SCRIPT_END_TICK (13), gets the fallback text, so the result is
// never null.
const char* GetScriptErrorText(int32_t code) {
    for (const ERROR_TEXT& row : ErrorTexts)
        if (row.code == code) return row.text;
    return "Unknown error code";
}

static int IsLineEnd(char c) { return c == 0 || c == '\n' || c == '\r'; }

// The two ranges overlap, hence memmove; the extra byte carries the terminator along. The count
// must not pass the end of the string.
static void RemoveFront(char* line, size_t count) { std::memmove(line, line + count, std::strlen(line + count) + 1); }

// The word and the one separator behind it leave the line. A separator that begins a word is a
// word of its own, so that the line compiler can tell a stray comma from a statement break.
int32_t GetScriptWord(char* line, char* word) {
    const size_t start = std::strspn(line, " \t");
    if (IsLineEnd(line[start])) {
        word[0] = 0;
        return SCRIPT_END_OF_LINE;
    }
    size_t length = line[start] == ',' || line[start] == ';' ? 1 : std::strcspn(line + start, WordSeparators);
    if (length >= size_t(SCRIPT_WORD_LENGTH)) return SCRIPT_WORD_TOO_LONG;
    std::memcpy(word, line + start, length);
    word[length] = 0;
    const size_t end = start + length;
    // Only one separator goes with the word, and the terminator is never stepped over. "12,34"
    // yields "12" and leaves "34", while "12 ,34" loses just the blank and leaves ",34", whose
    // next word is the comma itself.
    const int separatorFollows = word[0] != ',' && word[0] != ';' && line[end] != 0;
    RemoveFront(line, end + separatorFollows);
    return SCRIPT_OK;
}

// Printable ASCII between two double quotes on the same line; the closing quote leaves the line
// with the string.
int32_t GetScriptString(char* line, char* text) {
    const size_t start = std::strspn(line, " \t");
    if (IsLineEnd(line[start])) return SCRIPT_UNEXPECTED_END_OF_LINE;
    if (line[start] != '"') return SCRIPT_ILLEGAL_PARAMETER;
    size_t end = start + 1;
    // The terminator is below 32, so a string without a closing quote ends here as an illegal
    // parameter instead of running past the line.
    for (; line[end] != '"'; end++) {
        const auto c = static_cast<unsigned char>(line[end]);
        if (c < 32 || c >= 128) return SCRIPT_ILLEGAL_PARAMETER;
    }
    const size_t length = end - start - 1;
    if (length >= size_t(SCRIPT_WORD_LENGTH)) return SCRIPT_WORD_TOO_LONG;
    std::memcpy(text, line + start + 1, length);
    text[length] = 0;
    // Unlike GetScriptWord, this leaves a separator behind the string on the line: after "abc",5
    // the line holds ,5 and the next word is the comma.
    RemoveFront(line, end + 1);
    return SCRIPT_OK;
}

static int IsItemEnd(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // The terminator counts as a control character, which is what stops the scan in GetScriptItem.
    return byte < 32 || byte >= 128 || c == ' ' || c == ',';
}

int32_t GetScriptItem(char* line, char* item) {
    const size_t start = std::strspn(line, " \t");
    size_t end = start;
    while (!IsItemEnd(line[end])) end++;
    const size_t length = end - start;
    // A line that begins with a comma has an item of length 0 and is refused with the line
    // unchanged.
    if (length == 0 || length >= size_t(SCRIPT_WORD_LENGTH)) return SCRIPT_ILLEGAL_PARAMETER;
    std::memcpy(item, line + start, length);
    item[length] = 0;
    RemoveFront(line, end + (line[end] != 0));
    return SCRIPT_OK;
}

// A word that starts with an optional sign and digits, as "%d" reads it; anything after the
// digits is ignored. Values beyond 32 bits are refused rather than wrapped.
static int32_t ParseScriptNumber(const char* word, int32_t* value) {
    const char* digits = word + (word[0] == '-' || word[0] == '+');
    // Without this test strtoll would quietly turn a word with no digits into 0.
    if (!std::isdigit(static_cast<unsigned char>(*digits))) return SCRIPT_ILLEGAL_PARAMETER;
    char* end = nullptr;
    const long long number = std::strtoll(word, &end, 10);
    // strtoll saturates at the 64-bit limits, so even a number too long for 64 bits lands outside
    // this range and is refused. "12abc" passes as 12.
    if (number < INT32_MIN || number > INT32_MAX) return SCRIPT_ILLEGAL_PARAMETER;
    *value = int32_t(number);
    return SCRIPT_OK;
}

int32_t GetScriptNumber(int32_t* value) {
    // A word that is not a number has already left the line but stays in ScriptWord, where
    // TakeOptionalMessage looks at it to recognise a comment.
    const int32_t result = GetScriptWord(ScriptLine, ScriptWord);
    if (result == SCRIPT_END_OF_LINE) return SCRIPT_UNEXPECTED_END_OF_LINE;
    if (result != SCRIPT_OK) return result;
    return ParseScriptNumber(ScriptWord, value);
}

int32_t GetScriptParams(const MISSION_COMMAND* row) {
    // Values land in ScriptParams from index 0, so num_params has to stay within
    // SCRIPT_PARAM_COUNT. The row's check runs only once all of them are read, and can therefore
    // compare one with another.
    for (int32_t i = 0; i < row->num_params; i++) {
        const int32_t result = GetScriptNumber(&ScriptParams[i]);
        if (result != SCRIPT_OK) return result;
    }
    if (row->check && !row->check(ScriptParams)) return SCRIPT_ILLEGAL_PARAMETER;
    return SCRIPT_OK;
}

static void UpperCaseWord(char* word) {
    for (; *word; word++) *word = char(std::toupper(static_cast<unsigned char>(*word)));
}

// Tests only the start of the word: "//note" opens a comment, "5//note" does not.
static int IsCommentWord(const char* word) { return std::strncmp(word, "//", 2) == 0 || word[0] == '#'; }

int32_t FindScriptCommand(const char* word, const MISSION_COMMAND** out) {
    for (const MISSION_COMMAND* row = MissionCommands; row->name[0]; row++) {
        // The comparison is exact, so the caller upper-cases the word first. The row with the
        // empty name ends the search, and out is left alone when nothing matches.
        if (std::strcmp(row->name, word) == 0) {
            *out = row;
            return SCRIPT_OK;
        }
    }
    return SCRIPT_UNRECOGNISED;
}

const MISSION_COMMAND* FindScriptCommandByOpcode(int32_t opcode) {
    for (const MISSION_COMMAND* row = MissionCommands; row->name[0]; row++)
        if (row->opcode == opcode) return row;
    return nullptr;
}

int32_t CompileScriptCommand(const MISSION_COMMAND* row) {
    if (!row) return SCRIPT_UNRECOGNISED;
    return row->compile(row);
}

static int32_t CompileStringAssignment(int index, const MISSION_VARIABLE* row) {
    char text[SCRIPT_WORD_LENGTH];
    const int32_t result = GetScriptString(ScriptLine, text);
    if (result != SCRIPT_OK) return result;
    if (!IsAcceptableVariableText(row, text)) return SCRIPT_ILLEGAL_PARAMETER;
    // The event script is chosen before the level loads, so it cannot wait for the script to run.
    if (index == VARIABLE_EVENTSCRIPT) {
        // Stored at once and no instruction is emitted, so the value holds from compile time on,
        // even if a jump would skip this line.
        SetStringVariable(index, text);
        return SCRIPT_OK;
    }
    // So is the chase to record: its cars are placed before the script runs.
    if (std::strcmp(row->name, "CHASEFILENAME") == 0) {
        SetStringVariable(index, text);
        if (!IsReplayPlaying()) SwitchOnChaseRecording(text);
        return SCRIPT_OK;
    }
    // The text follows the two words directly, so it starts at word 2, byte 8, of the instruction.
    const int32_t words[] = {OP_SET, index};
    return EmitTextInstruction(words, 2, text);
}

// The variable's name is in ScriptWord.
int32_t CompileAssignment() {
    const int index = FindMissionVariable(ScriptWord);
    // A misspelt keyword ends up here too, since CompileScriptLine treats every word it finds no
    // keyword for as a variable name.
    if (index < 0) return SCRIPT_UNRECOGNISED;
    const MISSION_VARIABLE* row = &MissionVariables[index];
    if (row->type == VARIABLE_STRING) return CompileStringAssignment(index, row);
    int32_t value = 0;
    const int32_t result = GetScriptNumber(&value);
    if (result != SCRIPT_OK) return result;
    const int32_t words[] = {OP_SET, index, value};
    return EmitWords(words, 3);
}

int32_t CompileScriptLine() {
    for (;;) {
        int32_t result = GetScriptWord(ScriptLine, ScriptWord);
        if (result != SCRIPT_OK) return result;
        UpperCaseWord(ScriptWord);
        if (IsCommentWord(ScriptWord)) return SCRIPT_OK;
        if (std::strcmp(ScriptWord, ",") == 0) return SCRIPT_UNEXPECTED_COMMA;
        if (std::strcmp(ScriptWord, ";") == 0) continue;
        const MISSION_COMMAND* row = nullptr;
        // Keywords are looked up first, so a variable with the same name as a keyword can only be
        // assigned through SET.
        if (FindScriptCommand(ScriptWord, &row) == SCRIPT_OK) {
            result = CompileScriptCommand(row);
            // SCRIPT_OK also returns here, and the text still on the line is dropped. An
            // assignment without SET takes the other branch, where SCRIPT_OK carries on with the
            // next word.
            if (result != SCRIPT_COMPILED) return result;
        } else {
            result = CompileAssignment();
            if (result != SCRIPT_OK) return result;
        }
    }
}

// 1 a line, 0 the end of the file, -1 a line longer than the buffer. The line end, and a
// carriage return before it, are not kept.
static int ReadScriptLine(FILE* file) {
    int c = std::fgetc(file);
    // Only an end of file before the first character counts as the end; a last line without a
    // newline is still returned, and an empty line is a line of length 0.
    if (c == EOF) return 0;
    int length = 0;
    for (; c != EOF && c != '\n'; c = std::fgetc(file)) {
        if (c == '\r') {
            const int next = std::fgetc(file);
            if (next == '\n' || next == EOF) break;
            // A carriage return inside a line is kept as a character, and the one read after it
            // goes back to the stream.
            std::ungetc(next, file);
        }
        // Room is kept for the terminator, so 1023 characters fit and one more is refused.
        if (length == SCRIPT_LINE_LENGTH - 1) return -1;
        ScriptLine[length++] = char(c);
    }
    ScriptLine[length] = 0;
    return 1;
}

static int32_t CompileScriptFile(FILE* file) {
    for (;;) {
        const int read = ReadScriptLine(file);
        // Reaching the end of the file is how a successful compile finishes, so callers get
        // SCRIPT_END_OF_FILE and not SCRIPT_OK.
        if (read == 0) return SCRIPT_END_OF_FILE;
        if (read < 0) return SCRIPT_LINE_TOO_LONG;
        const int32_t result = CompileScriptLine();
        if (result != SCRIPT_OK && result != SCRIPT_END_OF_LINE) return result;
        ScriptLineNumber++;
    }
}

int32_t CompileMissionScript(const char* path) {
    ClearMissionState();
    MissionTimer = MISSION_TIMER{};
    Checkpoint = CHECKPOINT_STATE{};
    for (int i = 0; i < MISSION_LAMP_COUNT; i++) {
        MissionLamps[i] = LAMP_LIGHT{};
        MissionLampOn[i] = 0;
    }
    // Has to come before the allocation below, because it also releases ScriptLine along with the
    // old program, labels and strings. The new buffer then lives until the next call of
    // FreeMissionScript, whatever the compile returns.
    FreeMissionScript();
    ResetMissionVariables();
    MocapScene.CameraPointCount = 0;

    ScriptLine = static_cast<char*>(AllocateMemory(SCRIPT_LINE_LENGTH, __FILE__, __LINE__));
    if (!ScriptLine) return SCRIPT_OUT_OF_MEMORY;
    FILE* file = OpenGameFile(path, "rt");
    if (!file) return SCRIPT_FILE_NOT_FOUND;
    MissionPc = 0;
    ScriptLineNumber = 0;
    const int32_t result = CompileScriptFile(file);
    std::fclose(file);
    return result;
}
