// The compiled program: one heap block per instruction, the labels that name instruction
// indices, and the release of everything a compile leaves behind.
#include <cctype>
#include <cstring>

#include "missions/compiler.h"
#include "missions/messages.h"
#include "missions/trail.h"
#include "missions/variables.h"
#include "platform/general.h"

// Stores the program as an array of pointers, one heap block per instruction, and the labels as a
// second array of the same kind. The Emit functions append a block through AddScriptInstruction
// and then fill the last entry; an instruction's position in the array is the index labels refer
// to. Both arrays are replaced by a copy one entry longer on each addition, so a pointer to the
// array itself goes stale while pointers to single instructions stay good. FreeMissionScript
// releases all of it and leaves the counts at 0, ready for the next compile.
SCRIPT_INSTRUCTION** MissionProgram;
int32_t MissionProgramSize;
SCRIPT_LABELS MissionLabels;

int32_t GetInstructionWord(const SCRIPT_INSTRUCTION* instruction, int word) {
    // Copied byte by byte because the block is typed as a struct of one word and the wanted word
    // usually lies beyond it.
    int32_t value;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(instruction) + 4 * word, sizeof value);
    return value;
}

void SetInstructionWord(SCRIPT_INSTRUCTION* instruction, int word, int32_t value) {
    std::memcpy(reinterpret_cast<uint8_t*>(instruction) + 4 * word, &value, sizeof value);
}

const char* GetInstructionText(const SCRIPT_INSTRUCTION* instruction, int word) {
    // Points into the instruction's own block, so the text lives only as long as the program does.
    return reinterpret_cast<const char*>(instruction) + 4 * word;
}

// The program grows by one pointer per instruction; on failure it stays as it was.
int32_t AddScriptInstruction(int32_t size) {
    const int32_t count = MissionProgramSize + 1;
    auto** program = static_cast<SCRIPT_INSTRUCTION**>(
        AllocateMemory(int32_t(sizeof(SCRIPT_INSTRUCTION*)) * count, __FILE__, __LINE__));
    // Both blocks are obtained before the old program is touched, which is what lets a failure
    // leave it intact.
    auto* instruction = static_cast<SCRIPT_INSTRUCTION*>(AllocateMemory(size, __FILE__, __LINE__));
    if (!program || !instruction) {
        FreeMemory(program);
        FreeMemory(instruction);
        return SCRIPT_OUT_OF_MEMORY;
    }
    if (MissionProgramSize > 0) std::memcpy(program, MissionProgram, sizeof(*program) * size_t(MissionProgramSize));
    program[MissionProgramSize] = instruction;
    FreeMemory(MissionProgram);
    MissionProgram = program;
    MissionProgramSize = count;
    return SCRIPT_OK;
}

// Valid only after a successful AddScriptInstruction; an empty program has no last entry.
static SCRIPT_INSTRUCTION* GetLastInstruction() { return MissionProgram[MissionProgramSize - 1]; }

int32_t EmitWords(const int32_t* words, int count) {
    if (AddScriptInstruction(4 * count) != SCRIPT_OK) return SCRIPT_OUT_OF_MEMORY;
    for (int i = 0; i < count; i++) SetInstructionWord(GetLastInstruction(), i, words[i]);
    return SCRIPT_OK;
}

int32_t EmitTextInstruction(const int32_t* words, int count, const char* text) {
    // The terminator is counted and stored. Three words with the text "abc" take 12 + 4 = 16
    // bytes, the text starting at byte 12.
    const size_t length = std::strlen(text) + 1;
    if (AddScriptInstruction(4 * count + int32_t(length)) != SCRIPT_OK) return SCRIPT_OUT_OF_MEMORY;
    SCRIPT_INSTRUCTION* instruction = GetLastInstruction();
    for (int i = 0; i < count; i++) SetInstructionWord(instruction, i, words[i]);
    std::memcpy(reinterpret_cast<uint8_t*>(instruction) + 4 * count, text, length);
    return SCRIPT_OK;
}

static char* CopyUpperCase(const char* name) {
    const size_t length = std::strlen(name);
    auto* copy = static_cast<char*>(AllocateMemory(int32_t(length + 1), __FILE__, __LINE__));
    if (!copy) return nullptr;
    for (size_t i = 0; i <= length; i++) copy[i] = char(std::toupper(static_cast<unsigned char>(name[i])));
    return copy;
}

// Returns 1 or 0, not a SCRIPT code. The name is copied, so the caller may pass ScriptWord and
// reuse it afterwards.
int AddLabel(const char* name, int32_t index, SCRIPT_LABELS* labels) {
    auto** entries = static_cast<SCRIPT_LABEL**>(
        AllocateMemory(int32_t(sizeof(SCRIPT_LABEL*)) * (labels->count + 1), __FILE__, __LINE__));
    auto* label = static_cast<SCRIPT_LABEL*>(AllocateMemory(sizeof(SCRIPT_LABEL), __FILE__, __LINE__));
    char* copy = CopyUpperCase(name);
    if (!entries || !label || !copy) {
        FreeMemory(entries);
        FreeMemory(label);
        FreeMemory(copy);
        WriteDebugLog("Error: Unable to add label, out of memory.");
        return 0;
    }
    // Only the pointers are copied; the labels themselves move to the new array, so just the old
    // array is freed below.
    if (labels->count > 0) std::memcpy(entries, labels->entries, sizeof(*entries) * size_t(labels->count));
    label->name = copy;
    label->index = index;
    entries[labels->count] = label;
    FreeMemory(labels->entries);
    labels->entries = entries;
    labels->count++;
    return 1;
}

// Labels are compared in upper case; the first of equal names wins.
int32_t FindLabel(const char* name, const SCRIPT_LABELS* labels) {
    if (!name) return -1;
    char wanted[SCRIPT_WORD_LENGTH];
    const size_t length = std::strlen(name);
    // Script labels come from ScriptWord and hold at most 255 characters, so a longer name could
    // not match anyway.
    if (length >= sizeof wanted) return -1;
    for (size_t i = 0; i <= length; i++) wanted[i] = char(std::toupper(static_cast<unsigned char>(name[i])));
    for (int32_t i = 0; i < labels->count; i++)
        if (std::strcmp(labels->entries[i]->name, wanted) == 0) return labels->entries[i]->index;
    return -1;
}

void FreeLabels(SCRIPT_LABELS* labels) {
    for (int32_t i = 0; i < labels->count; i++) {
        // The name goes before the label that holds its pointer, and the labels before their
        // array.
        FreeMemory(labels->entries[i]->name);
        FreeMemory(labels->entries[i]);
    }
    FreeMemory(labels->entries);
    *labels = SCRIPT_LABELS{};
}

void FreeMissionScript() {
    // The blocks are freed through the array, so the array has to go last.
    for (int32_t i = 0; i < MissionProgramSize; i++) FreeMemory(MissionProgram[i]);
    FreeMemory(MissionProgram);
    MissionProgram = nullptr;
    MissionProgramSize = 0;
    FreeDashMessages();
    FreeLabels(&MissionLabels);
    FreeMemory(ScriptLine);
    ScriptLine = nullptr;
    FreeStringVariables();
    FreeTrail();
}
