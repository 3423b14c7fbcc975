// The event-script compiler. The text is scanned line by line; every scan stops at the closing
// 0 that the loader puts behind the file's bytes, so a script without its chunk words or its
// last line feed simply ends. Events, models and byte code live in fixed pools that are
// emptied when the game ends.
#include "missions/eventscript.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "missions/variables.h"
#include "platform/file.h"
#include "platform/general.h"
#include "platform/startup.h"
#include "world/models.h"
#include "world/regions.h"

// Compiles an event script's text into a list of events whose models carry byte code.
// CompileEventScript loads the file, and CompileEventScriptText checks the header, reads the model
// names and hands the list to CompileEventList. ParseEventCommand leaves a line's operands in the
// shared Integers and Floats, from which EmitEventCommand writes them, so each command must be
// emitted before the next is parsed. The name, signature and size tables are indexed by opcode
// minus 1 and must stay in step. Compiling adds to the pools without emptying them; FreeEvents
// does that.
const char* const EventCommandNames[EVENT_COMMAND_COUNT] = {
    "TRIGGER_RADIUS", "TRIGGER_CELL",  "TRIGGER_VALUE",  "SET_MODEL",      "SET_ROTATION",     "MODEL_TARGET",
    "TARGET_PLAYER",  "MODEL_MOVETO",  "MODEL_MOVE",     "MODEL_STOP",     "MODEL_VELOCITY",   "MODEL_SLOW",
    "MODEL_SPEED",    "MODEL_WAIT",    "MODEL_DESTROY",  "TERMINATE_EVENT", "SEND_MESSAGE",    "ADD_MODEL",
    "DO",             "LOOP",          "LOOP",           "TRIGGER",        "PLAY_SOUND",       "STOPBOX",
    "MOVEFORWARD",    "TURNTOTARGET",  "WAITFORTARGET",  "TRIGNEXT",       "MODEL_TURN",       "MODEL_SPEEDCURVE",
    "MODEL_ROTATE",   "COLLISIONSOFF"};

// Operands as the script writes them, "f" for a float and "i" for a 16-bit integer. The emitted
// operands differ for a few commands; EmittedSignature has those.
const char* const EventCommandSignatures[EVENT_COMMAND_COUNT] = {
    "fff", "ii", "i", "ifff", "iii", "fff", "", "fff", "ffff", "", "f", "ff", "ff", "i", "", "",
    "ii",  "ifff", "", "", "i", "i", "i", "ii", "", "", "", "i", "fi", "iffff", "iii", ""};

// Bytes a command adds to the code: 2 for the opcode, 2 per emitted integer and 4 per float.
// SET_MODEL, "ifff", takes 2 + 2 + 12 = 16; DO is 0 because it emits nothing. A size that
// disagrees with the emitted signature would put the next command in the wrong place.
const uint8_t EventCommandSizes[EVENT_COMMAND_COUNT] = {14, 6, 4, 16, 8, 14, 2, 14, 18, 2, 6, 10, 10, 6, 2, 2,
                                                        6,  16, 0, 4, 8, 4, 4, 6, 2, 2, 2, 4, 8, 20, 8, 2};

SCRIPT_EVENT* EventList;
int32_t EventCount;
uint32_t EventScriptLine;
int32_t EventScriptErrors;

static SCRIPT_EVENT EventPool[MAX_SCRIPT_EVENTS];
static EVENT_MODEL ModelPool[MAX_EVENT_MODELS];
static int32_t ModelsUsed;
static uint8_t CodeArena[EVENT_CODE_BYTES];
static int32_t CodeUsed;

// The model-name list: entries {NAME, 0, u16 number}, then two zero bytes.
static uint8_t ScriptModelNames[MAX_MODEL_NAME_BYTES];
// Bytes used by the entries, without the two closing zero bytes; the next entry starts here and
// overwrites them.
static int32_t ModelNameBytes;
static int32_t ModelNameCount;

// The compile's working state.
static EVENT_MODEL* CurrentModel;
// LoopBytes counts the bytes emitted since the open DO, from which LOOP works out its jump.
static int32_t DoOpen;
static int32_t LoopBytes;
// Operands of the last parsed command, numbered separately by type: "SET_MODEL 5, 1, 2, 3" fills
// Integers[0] and Floats[0] to Floats[2].
static int16_t Integers[4];
static float Floats[4];
// The last TRIGGER_VALUE compiled; a multi-event counts it up to number its clones.
static int16_t GroupValue;


static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
static bool IsLineEnd(char c) { return c == '\n' || c == 0; }
static bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
static bool IsLetter(char c) { return IsUpper(c) || (c >= 'a' && c <= 'z'); }
static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reports and counts the error but does not end the compile; the caller decides what to drop,
// mostly just the line.
void ShowScriptError(const char* text) {
    char title[40];
    std::snprintf(title, sizeof title, "Error in line %u", EventScriptLine);
    EventScriptErrors++;
    MessageBoxA(MainWindow, text, title, MB_ICONEXCLAMATION | MB_OK);
}

// At the closing 0 the pointer stays where it is, which is what ends the loops that walk the text
// by lines.
const char* NextLine(const char* text) {
    while (*text && *text != '\n') text++;
    if (*text == '\n') text++;
    EventScriptLine++;
    return text;
}

// Compares only the start of the line, after blanks, so more text may follow the word, as the
// count does after MULTIEVENT_START.
int MatchChunkWord(const char* text, const char* word) {
    while (IsBlank(*text)) text++;
    return std::strncmp(text, word, std::strlen(word)) == 0;
}

// The line after the first line from text on that matches word; null when none does.
const char* SkipToChunk(const char* text, const char* word) {
    while (*text) {
        if (MatchChunkWord(text, word)) return NextLine(text);
        text = NextLine(text);
    }
    return nullptr;
}

// ---- Model names -------------------------------------------------------------------------------

int FindModelName(const char* name, uint16_t* out) {
    // Names match without regard to case because AddModelName and ReadIdentifier both upper-case
    // them, and both cut them to 63 characters. With duplicates the first entry wins. The list is
    // filled only while a script compiles.
    const uint8_t* entry = ScriptModelNames;
    for (int32_t i = 0; i < ModelNameCount; i++) {
        const size_t length = std::strlen(reinterpret_cast<const char*>(entry));
        if (std::strcmp(reinterpret_cast<const char*>(entry), name) == 0) {
            *out = uint16_t(entry[length + 1] | entry[length + 2] << 8);
            return 1;
        }
        entry += length + 3;
    }
    return 0;
}

// Letters, digits and "_", upper-cased, at most size - 1 of them.
static const char* ReadIdentifier(const char* text, char* name, size_t size) {
    size_t n = 0;
    while (IsLetter(*text) || IsDigit(*text) || *text == '_') {
        // Characters beyond the buffer are dropped but still read past, so the returned pointer
        // stands behind the whole word.
        if (n + 1 < size) name[n++] = char(IsLetter(*text) && !IsUpper(*text) ? *text - 32 : *text);
        text++;
    }
    name[n] = 0;
    return text;
}

// Digits read as "%u" reads them: the value wraps rather than failing.
static const char* ReadDigits(const char* text, uint32_t* value) {
    // Unsigned arithmetic makes the wrap well defined: 4294967297 reads as 1.
    uint32_t v = 0;
    while (IsDigit(*text)) v = v * 10 + uint32_t(*text++ - '0');
    *value = v;
    return text;
}

void AddModelName(const char* line) {
    while (IsBlank(*line)) line++;
    if (IsLineEnd(*line)) return;
    char name[64];
    size_t n = 0;
    for (; !IsLineEnd(*line) && *line != '=' && !IsBlank(*line); line++)
        if (n + 1 < sizeof name) name[n++] = char(*line >= 'a' && *line <= 'z' ? *line - 32 : *line);
    name[n] = 0;
    while (IsBlank(*line)) line++;
    if (*line == '=') line++;
    while (IsBlank(*line)) line++;
    uint32_t number;
    if (n == 0 || !IsDigit(*line)) {
        ShowScriptError("Model name needs a name, \"=\" and an unsigned number!");
        return;
    }
    // Only the low 16 bits are kept, low byte first. "BUS = 300" becomes B, U, S, 0, 44, 1, since
    // 300 = 1 * 256 + 44; that is 3 characters plus 3 bytes, the step FindModelName takes.
    ReadDigits(line, &number);
    const int32_t length = int32_t(n) + 3;
    // The extra 2 leaves room for the closing zero bytes written behind the new entry.
    if (ModelNameBytes + length + 2 > MAX_MODEL_NAME_BYTES) {
        if (!FullScreen) ShowScriptError("Not enough memory for\nmodel names list!");
        return;
    }
    uint8_t* entry = ScriptModelNames + ModelNameBytes;
    std::memcpy(entry, name, n + 1);
    entry[n + 1] = uint8_t(number);
    entry[n + 2] = uint8_t(number >> 8);
    ModelNameBytes += length;
    ScriptModelNames[ModelNameBytes] = ScriptModelNames[ModelNameBytes + 1] = 0;
    ModelNameCount++;
}

static void ClearModelNames() {
    ModelNameBytes = ModelNameCount = 0;
    ScriptModelNames[0] = ScriptModelNames[1] = 0;
}

// From the line after "MODEL_NAMES" (and the one after that, which is skipped) to the
// "CHUNK_END" line, which is returned; null when the chunk is missing or unclosed.
const char* ReadModelNames(const char* text) {
    text = SkipToChunk(text, "MODEL_NAMES");
    if (!text) return nullptr;
    text = NextLine(text);
    while (*text && !MatchChunkWord(text, "CHUNK_END")) {
        AddModelName(text);
        text = NextLine(text);
    }
    // Standing at the closing 0 means that no CHUNK_END was found; the caller then compiles no
    // events at all.
    return *text ? text : nullptr;
}

// ---- Operands ----------------------------------------------------------------------------------

const char* SkipIntegerText(const char* text) {
    if (*text == '-') text++;
    while (IsDigit(*text)) text++;
    return text;
}

// Takes a sign, digits, a point and digits, but no exponent: for "1e5" it stops at the "e", and
// ParseOperands then refuses the line.
const char* SkipFloatText(const char* text) {
    if (*text == '-') text++;
    while (IsDigit(*text)) text++;
    if (*text == '.') text++;
    while (IsDigit(*text)) text++;
    return text;
}

static void ReportUnknownModel(const char* name) {
    if (!FullScreen) {
        char text[96];
        std::snprintf(text, sizeof text, "Unkown model, %s.", name);
        ShowScriptError(text);
    }
    ShowScriptError("Model number must be an unsigned\ninteger.  Please correct!");
}

// Reads past the operand; 0 (with its message) when it cannot be read. SET_MODEL's model may be
// a name of the model-name chunk.
static int ParseIntOperand(const char** cursor, int16_t* slot, int allowNames) {
    const char* text = *cursor;
    while (IsBlank(*text)) text++;
    // A name is accepted only without a minus sign, and only where the caller allows names. On
    // failure the slot keeps its old value.
    const bool negative = *text == '-';
    if (negative) text++;
    if (!IsDigit(*text)) {
        if (!allowNames || negative || !(IsLetter(*text) || *text == '_')) {
            ShowScriptError("Expecting integer value!");
            *cursor = text;
            return 0;
        }
        char name[64];
        uint16_t number;
        *cursor = ReadIdentifier(text, name, sizeof name);
        if (!FindModelName(name, &number)) {
            ReportUnknownModel(name);
            return 0;
        }
        *slot = int16_t(number);
        return 1;
    }
    // The value is negated as unsigned and then cut to 16 bits, so -5 stays -5 while 70000 becomes
    // 70000 - 65536 = 4464 without a message.
    uint32_t value;
    *cursor = ReadDigits(text, &value);
    *slot = int16_t(negative ? 0u - value : value);
    return 1;
}

static int ParseFloatOperand(const char** cursor, float* slot) {
    const char* text = *cursor;
    while (IsBlank(*text)) text++;
    const char* end = SkipFloatText(text);
    const char* digits = text + (*text == '-');
    char number[64];
    const size_t length = size_t(end - text);
    // Refuses text without a digit, such as "", "-", "." or "-.", and text too long for the buffer
    // with its closing 0.
    if (end == digits || (end == digits + 1 && *digits == '.') || length >= sizeof number) {
        ShowScriptError("Expecting floating point value!");
        *cursor = end;
        return 0;
    }
    std::memcpy(number, text, length);
    number[length] = 0;
    const float value = std::strtof(number, nullptr);
    *cursor = end;
    // strtof returns infinity for a number too large for a float, such as a 1 followed by 40
    // zeros; it is refused so that it cannot reach the byte code.
    if (!std::isfinite(value)) {
        ShowScriptError("Expecting floating point value!");
        return 0;
    }
    *slot = value;
    return 1;
}

static bool IsLineRest(const char* text) {
    while (IsBlank(*text)) text++;
    return IsLineEnd(*text) || *text == '#' || (text[0] == '/' && text[1] == '/');
}

// 1 when the keyword stands at text and no capital letter or "_" continues it.
int MatchKeyword(const char* text, const char* keyword) {
    // Several commands begin with another's name. The test on the next character keeps TRIGGER
    // from matching TRIGGER_CELL and MODEL_MOVE from matching MODEL_MOVETO, whatever their order
    // in the table.
    const size_t length = std::strlen(keyword);
    if (std::strncmp(text, keyword, length) != 0) return 0;
    return !IsUpper(text[length]) && text[length] != '_';
}

static int ParseOperands(const char* text, int opcode) {
    const char* signature = EventCommandSignatures[opcode - 1];
    int integer = 0, real = 0;
    for (const char* letter = signature; *letter; letter++) {
        if (letter != signature) {
            while (*text == ' ') text++;
            // Exactly one comma separates two operands. Spaces may stand around it, but a tab
            // before it is refused.
            if (*text != ',') {
                ShowScriptError("Expecting comma (,).");
                return 0;
            }
            text++;
            while (*text == ' ') text++;
        }
        // An operand that cannot be read refuses its command: the slot would hold whatever
        // the previous command left in it.
        int read;
        if (*letter == 'f') {
            read = ParseFloatOperand(&text, &Floats[real++]);
        } else {
            // Only SET_MODEL's first integer, the model number, may be given as a name.
            const int allowNames = opcode == EV_SET_MODEL && integer == 0;
            read = ParseIntOperand(&text, &Integers[integer++], allowNames);
        }
        if (!read) return 0;
    }
    if (!IsLineRest(text)) {
        ShowScriptError("Junk at end of line!");
        return 0;
    }
    return opcode;
}

// The opcode of the command on the line, EVENT_COMMENT for a comment or a line without a
// command, 0 for an unknown or malformed one.
int ParseEventCommand(const char* line) {
    while (!IsLineEnd(*line) && !IsLetter(*line) && *line != '_' && *line != '#') line++;
    if (IsLineEnd(*line) || *line == '#') return EVENT_COMMENT;
    int opcode = 0;
    // The first match wins, so the word LOOP gives the first of its two rows.
    for (int i = 0; i < EVENT_COMMAND_COUNT && !opcode; i++)
        if (MatchKeyword(line, EventCommandNames[i])) opcode = i + 1;
    if (!opcode) return 0;
    const char* signature = EventCommandSignatures[opcode - 1];
    // A command without operands is accepted here and the rest of its line is not looked at.
    if (!*signature) return opcode;
    const char* rest = line + std::strlen(EventCommandNames[opcode - 1]);
    if (*rest == 0) return 0;  // an operand is needed and the text ends
    if (*rest != ' ') return 0;
    return ParseOperands(rest, opcode);
}

// ---- Emitting ----------------------------------------------------------------------------------

static uint8_t* WriteInt16(uint8_t* out, int16_t value) {
    // Copied bytewise because the code is packed: a float can follow a 2-byte opcode and so need
    // not stand on a 4-byte boundary.
    std::memcpy(out, &value, 2);
    return out + 2;
}

static uint8_t* WriteFloat(uint8_t* out, float value) {
    std::memcpy(out, &value, 4);
    return out + 4;
}

// Takes the operands in signature order, each type from the front of its own array, so callers
// must have put every value the signature asks for in place.
uint8_t* WriteCommandOperands(uint8_t* out, const char* signature) {
    int integer = 0, real = 0;
    for (; *signature; signature++)
        out = *signature == 'f' ? WriteFloat(out, Floats[real++]) : WriteInt16(out, Integers[integer++]);
    return out;
}

// MODEL_WAIT is written with a second integer and LOOP with a jump distance, neither of which the
// script supplies; the compile functions fill those slots first.
static const char* EmittedSignature(int opcode) {
    switch (opcode) {
    case EV_MODEL_WAIT: return "ii";
    case EV_LOOP: return "i";
    case EV_COUNTED_LOOP: return "iii";
    default: return EventCommandSignatures[opcode - 1];
    }
}

// The model being compiled owns the end of the code arena, so its code grows in place.
int EmitEventCommand(int opcode, EVENT_MODEL* model) {
    // The code ends in a 2-byte 0 that codeLength includes and the next command overwrites. A
    // first SET_MODEL of 16 bytes gives length 18; a MODEL_STOP of 2 then goes to offset 16, the
    // new 0 to offset 18, and the length becomes 20.
    const int32_t size = EventCommandSizes[opcode - 1];
    const int32_t oldLength = model->code ? model->codeLength : 2;
    const bool atEnd = !model->code || model->code + model->codeLength == CodeArena + CodeUsed;
    // All limits are tested before anything is written, so a refused command leaves the model and
    // the arena unchanged. A model that no longer ends the arena cannot grow, as it would
    // overwrite the code behind it.
    if (!atEnd || oldLength + size > MAX_MODEL_CODE_BYTES ||
        (model->code ? CodeUsed : CodeUsed + 2) + size > EVENT_CODE_BYTES) {
        ShowScriptError("Not enough memory for\nnew command!");
        return 0;
    }
    if (!model->code) {
        model->code = CodeArena + CodeUsed;
        CodeUsed += 2;
    }
    uint8_t* out = model->code + oldLength - 2;
    out = WriteInt16(out, int16_t(opcode));
    out = WriteCommandOperands(out, EmittedSignature(opcode));
    WriteInt16(out, 0);
    model->codeLength = oldLength + size;
    // Execution begins at the first command, so the cursor is set to the start after each
    // addition.
    model->cursor = model->code;
    CodeUsed += size;
    if (DoOpen) LoopBytes += size;
    return 1;
}

// ---- Events and models -------------------------------------------------------------------------

static SCRIPT_EVENT* AppendEvent() {
    // Returns null when the pool is full. Slots are cleared as they are handed out, since
    // ResetPools only resets the counters. Appending at the tail keeps the list in script order,
    // and CloneMultiEventModel relies on the newest event being last.
    if (EventCount >= MAX_SCRIPT_EVENTS) {
        ShowScriptError("Not enough memory for events!");
        return nullptr;
    }
    SCRIPT_EVENT* event = &EventPool[EventCount++];
    *event = SCRIPT_EVENT{};
    if (!EventList) {
        EventList = event;
    } else {
        SCRIPT_EVENT* last = EventList;
        while (last->next) last = last->next;
        last->next = event;
    }
    return event;
}

static EVENT_MODEL* NewModel() {
    if (ModelsUsed >= MAX_EVENT_MODELS) {
        ShowScriptError("Not enough memory for\nnew model!");
        return nullptr;
    }
    EVENT_MODEL* model = &ModelPool[ModelsUsed++];
    *model = EVENT_MODEL{};
    return model;
}

static void LinkModel(SCRIPT_EVENT* event, EVENT_MODEL* model) {
    // Following the address of each link lets the same loop serve an empty chain and a filled one,
    // and keeps the models in script order.
    EVENT_MODEL** link = &event->firstModel;
    while (*link) link = &(*link)->next;
    *link = model;
}

static int IsKnownEventModel(int32_t number) { return number >= 0 && number < EventModelCount; }

static void CompileSetModel(SCRIPT_EVENT* event) {
    // A loop may not jump back into another model's code, so SET_MODEL closes an open DO.
    if (DoOpen) {
        ShowScriptError("DO without LOOP!");
        DoOpen = 0;
    }
    // Cleared before the checks, so that after a refused SET_MODEL the following commands are
    // refused too instead of being added to the previous model.
    CurrentModel = nullptr;
    if (!IsKnownEventModel(Integers[0])) {
        ShowScriptError("Model number is not in the level's event models!");
        return;
    }
    EVENT_MODEL* model = NewModel();
    if (!model) return;
    model->modelNumber = Integers[0];
    model->palette = -1;
    LinkModel(event, model);
    CurrentModel = model;
    event->modelCount++;
    EmitEventCommand(EV_SET_MODEL, model);
}

static void CompileLoop() {
    if (!DoOpen) {
        ShowScriptError("LOOP without DO!");
        return;
    }
    // The distance from LOOP's operand back to the first command after DO. With a MODEL_WAIT of 6
    // bytes and a MODEL_STOP of 2, LoopBytes is 8 and the operand 8 + 4 - 4 + 2 = 10: 8 for the
    // body and 2 for LOOP's own opcode.
    Integers[0] = int16_t(LoopBytes + EventCommandSizes[EV_LOOP - 1] - 4 + 2);
    EmitEventCommand(EV_LOOP, CurrentModel);
    DoOpen = 0;
}

static void NormaliseMoveDirection() {
    // Floats[0] is not part of the direction and stays as given. "10, 3, 0, 4" has length 5 and
    // becomes 10, 0.6, 0, 0.8.
    const float length = std::sqrt(Floats[1] * Floats[1] + Floats[2] * Floats[2] + Floats[3] * Floats[3]);
    if (length == 0.0f || !std::isfinite(length)) return;  // no direction stays none
    for (int i = 1; i < 4; i++) Floats[i] /= length;
}

static void CompileTrigger(int opcode, SCRIPT_EVENT* event) {
    switch (opcode) {
    case EV_TRIGGER_RADIUS:
        // Kept squared, so it must be compared with a squared distance: a radius of 300 is stored
        // as 90000.
        event->radiusSquared = Floats[0] * Floats[0];
        event->x = Floats[1];
        event->z = Floats[2];
        break;
    case EV_TRIGGER_CELL:
        event->flags |= EVENT_CELL_TRIGGER;
        // The first operand counts cells across and the second counts rows: on a map 64 cells
        // across, "3, 2" gives 2 * 64 + 3 = 131. MapCellsAcross must therefore be set before the
        // script is compiled.
        event->triggerCell = int32_t(Integers[1]) * MapCellsAcross + Integers[0];
        break;
    default:
        event->flags |= EVENT_VALUE_TRIGGER;
        event->triggerValue = Integers[0];
        GroupValue = Integers[0];
        break;
    }
}

void CompileEventCommand(const char* line, SCRIPT_EVENT* event) {
    const int opcode = ParseEventCommand(line);
    if (opcode == 0) {
        ShowScriptError("Unknown Command in script!");
        return;
    }
    if (opcode == EVENT_COMMENT) return;
    // The trigger opcodes are the three lowest. They set fields of the event and emit no code, so
    // they may stand before any SET_MODEL.
    if (opcode <= EV_TRIGGER_VALUE) return CompileTrigger(opcode, event);
    if (opcode == EV_SET_MODEL) return CompileSetModel(event);
    if (opcode == EV_DO) {
        // After the message the new DO replaces the open one, and the next LOOP goes back only to
        // here.
        if (DoOpen) ShowScriptError("Cannot have embedded DO!");
        DoOpen = 1;
        LoopBytes = 0;
        return;
    }
    // Accepted with their operands checked, but they emit nothing and need no model.
    if (opcode == EV_STOPBOX || opcode == EV_MOVEFORWARD) return;
    if (!CurrentModel) {
        ShowScriptError("Command needs a SET_MODEL before it!");
        return;
    }
    if (opcode == EV_LOOP) return CompileLoop();
    // The wait is stored twice, so "MODEL_WAIT 30" is emitted with the operands 30 and 30.
    if (opcode == EV_MODEL_WAIT) Integers[1] = Integers[0];
    if (opcode == EV_MODEL_MOVE) NormaliseMoveDirection();
    EmitEventCommand(opcode, CurrentModel);
}

// The event's lines up to the "EVENT_END" line, which is returned (or the text's end).
const char* CompileEvent(const char* text) {
    // With the event pool full the lines are still walked, uncompiled, so that the caller carries
    // on behind the right EVENT_END. Clearing the model and the loop state keeps anything from the
    // previous event out of this one.
    SCRIPT_EVENT* event = AppendEvent();
    CurrentModel = nullptr;
    DoOpen = LoopBytes = 0;
    while (*text && !MatchChunkWord(text, "EVENT_END")) {
        if (event) CompileEventCommand(text, event);
        text = NextLine(text);
    }
    return text;
}

// The multi-event's lists; a list not given stays null.
static int16_t MultiModels[MAX_MULTIEVENT_COUNT];
static int16_t MultiPalettes[MAX_MULTIEVENT_COUNT];
static int16_t MultiVelocities[MAX_MULTIEVENT_COUNT];
static const int16_t* ModelsList;
static const int16_t* PalettesList;
static const int16_t* VelocitiesList;

void CloneMultiEventModel(int i) {
    // A current model also means that an event was added to the list, so previous below is not
    // null.
    if (!CurrentModel) return;
    // Found before AppendEvent, which makes the clone itself the last event.
    SCRIPT_EVENT* previous = EventList;
    while (previous && previous->next) previous = previous->next;
    SCRIPT_EVENT* clone = AppendEvent();
    if (!clone) return;
    // Only the block's original lacks the clone flag. It passes its own trigger value on as the
    // group value, which each clone copies from the event before it: with trigger value 40 and a
    // count of 3, the values are 40, 41 and 42, and the group value is 40 in all three.
    if (!(previous->flags & EVENT_IS_CLONE)) {
        previous->flags |= EVENT_HAS_CLONES;
        previous->groupValue = previous->triggerValue;
    }
    clone->modelCount = 1;
    clone->flags = EVENT_VALUE_TRIGGER | EVENT_IS_CLONE;
    clone->triggerValue = GroupValue;
    clone->groupValue = previous->groupValue;
    EVENT_MODEL* model = NewModel();
    if (!model) return;
    // The clone points at the original's bytes, no copy is made; only the cursor is its own.
    model->code = model->cursor = CurrentModel->code;
    model->codeLength = CurrentModel->codeLength;
    if (ModelsList) model->modelNumber = ModelsList[i];
    if (PalettesList) model->palette = PalettesList[i];
    // Read back as unsigned: a velocity of 40000 sits in the 16-bit list as -25536 and becomes
    // 40000 again.
    if (VelocitiesList) model->speed = float(uint16_t(VelocitiesList[i]));
    clone->firstModel = model;
}

// n integers after the word, separated by commas. 0 (with its message) when one is missing.
int ReadValueList(const char* text, int16_t* values, int n) {
    for (int i = 0; i < n; i++) {
        if (!ParseIntOperand(&text, &values[i], 0)) return 0;
        if (i + 1 == n) break;
        while (IsBlank(*text)) text++;
        if (*text != ',') {
            ShowScriptError("Comma Expected!");
            return 0;
        }
        text++;
    }
    return 1;
}

// One optional list line; text moves past it when it is there.
static int ReadOptionalList(const char** text, const char* word, int16_t* values, int n, const int16_t** list) {
    // A missing list counts as success and leaves the text where it is. The list pointer is set
    // only after all n values were read, so a half-read list is not used.
    if (!**text || !MatchChunkWord(*text, word)) return 1;
    const char* line = *text;
    while (IsBlank(*line)) line++;
    if (!ReadValueList(line + std::strlen(word), values, n)) return 0;
    *list = values;
    *text = NextLine(*text);
    return 1;
}

static const char* SkipToEventEnd(const char* text) {
    while (*text && !MatchChunkWord(text, "EVENT_END")) text = NextLine(text);
    return text;
}

// A block is left at its "EVENT_END" line.
static const char* CompileMultiEvent(const char* line) {
    while (IsBlank(*line)) line++;
    const char* text = line + std::strlen("MULTIEVENT_START");
    while (IsBlank(*text)) text++;
    const bool negative = *text == '-';
    uint32_t count = 0;
    // The digits are read only once one is known to be there. The upper limit matches the size of
    // the list arrays.
    if (negative || !IsDigit(*text) || (ReadDigits(text, &count), count < 1 || count > MAX_MULTIEVENT_COUNT)) {
        ShowScriptError("Multi-event count must be 1 to 256!");
        return SkipToEventEnd(line);
    }
    const int n = int(count);
    ModelsList = PalettesList = VelocitiesList = nullptr;
    text = NextLine(line);
    // The lists are looked for once each and in this order; one out of place would reach
    // CompileEvent and be reported as an unknown command.
    if (!ReadOptionalList(&text, "MODELS", MultiModels, n, &ModelsList) ||
        !ReadOptionalList(&text, "PALETTES", MultiPalettes, n, &PalettesList) ||
        !ReadOptionalList(&text, "VELOCITIES", MultiVelocities, n, &VelocitiesList))
        return SkipToEventEnd(text);
    // Checked before any event is made, so one unknown number drops the whole block rather than
    // part of it.
    for (int i = 0; ModelsList && i < n; i++)
        if (!IsKnownEventModel(ModelsList[i])) {
            ShowScriptError("Model number is not in the level's event models!");
            return SkipToEventEnd(text);
        }
    text = CompileEvent(text);
    // CurrentModel is the last model the block compiled; it takes the first entry, and the clones
    // take the entries from index 1 on.
    if (CurrentModel && ModelsList) CurrentModel->modelNumber = ModelsList[0];
    for (int i = 1; i < n; i++) {
        GroupValue++;
        CloneMultiEventModel(i);
    }
    return text;
}

void CompileEventList(const char* text) {
    while (*text && !MatchChunkWord(text, "CHUNK_END")) {
        if (MatchChunkWord(text, "EVENT_START"))
            text = CompileEvent(NextLine(text));
        else if (MatchChunkWord(text, "MULTIEVENT_START"))
            text = CompileMultiEvent(text);
        // The block compilers stop on the EVENT_END line, so this step moves past it; lines
        // outside a block are skipped the same way.
        if (*text) text = NextLine(text);
    }
}

// ---- The script --------------------------------------------------------------------------------

void InitEvents() {
    FreeEvents();
    // With a count of 0 every model number is refused and CompileEventScript returns at once,
    // until event models have been loaded.
    EventModelCount = 0;
}

// Only the counters and links are reset, so pointers to events, models or code kept from before
// must not be used afterwards.
static void ResetPools() {
    EventList = nullptr;
    EventCount = ModelsUsed = CodeUsed = 0;
    CurrentModel = nullptr;
    DoOpen = LoopBytes = 0;
    GroupValue = 0;
}

// A result of 1 means that the header was accepted; errors in single commands are shown as they
// occur and counted in EventScriptErrors.
int CompileEventScriptText(const char* bytes, int32_t length) {
    // A copy with a closing 0, so that no scan can run past the bytes read.
    if (length < 0) length = 0;
    char* text = static_cast<char*>(std::malloc(size_t(length) + 1));
    if (!text) return 0;
    if (length > 0) std::memcpy(text, bytes, size_t(length));
    text[length] = 0;
    // The literal words must match exactly; the whole header line is read, nothing after it.
    const char* header = "VARNIX EVENT SCRIPT ";
    float version = 0.0f;
    if (std::strncmp(text, header, std::strlen(header)) != 0 ||
        std::sscanf(text + std::strlen(header), "%f", &version) != 1) {
        WriteDebugLog("This is not a legal Varnix Event Script.  Operation failed.");
        std::free(text);
        return 0;
    }
    // The exact comparison works because 2.0 has an exact float value; "2" and "2.0" both pass.
    if (version != 2.0f) {
        WriteDebugLog("Script file is not version 2.0!  Operation failed.");
        std::free(text);
        return 0;
    }
    EventScriptLine = 0;
    EventScriptErrors = 0;
    ClearModelNames();
    // The names come first because SET_MODEL looks them up while the list is compiled. The search
    // for EVENT_LIST starts at the names' CHUNK_END, so the list must stand behind them in the
    // file.
    const char* names = ReadModelNames(text);
    const char* list = names ? SkipToChunk(names, "EVENT_LIST") : nullptr;
    if (list) CompileEventList(list);
    // Models hold numbers, not names, so the list is not needed once compiling is done.
    ClearModelNames();
    std::free(text);
    WriteDebugLog("Script file compiled successfully.  Operation complete.\n");
    return 1;
}

// The script's name must stay a plain file name inside the events folder.
static int IsPlainFileName(const char* name) {
    // Separators would reach other folders and a colon another drive; a null or empty name and the
    // two dot names are refused as well.
    if (!name || !*name) return 0;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return 0;
    for (const char* c = name; *c; c++)
        if (*c == '\\' || *c == '/' || *c == ':') return 0;
    return 1;
}

int CompileEventScript() {
    const char* name = GetStringVariable("EVENTSCRIPT");
    if (!name) name = "";
    char line[320];
    std::snprintf(line, sizeof line, "\nAttempting to compile event script \"Scripts\\Events\\%s\".", name);
    WriteDebugLog(line);
    ClearModelNames();
    if (EventModelCount <= 0) return 0;
    if (!IsPlainFileName(name)) {
        WriteDebugLog("Event script name leaves the events folder!  Operation failed.");
        return 0;
    }
    char path[300];
    std::snprintf(path, sizeof path, "Scripts\\Events\\%s", name);
    int32_t length = 0;
    void* bytes = LoadFileWithLength(path, &length);
    if (!bytes) {
        WriteDebugLog("Unable to open script file!  Operation failed.");
        return 0;
    }
    const int compiled = CompileEventScriptText(static_cast<const char*>(bytes), length);
    // The compiler worked on its own copy, so nothing still points into the file's bytes.
    FreeMemory(bytes);
    return compiled;
}

void FreeEvents() {
    ResetPools();
    FreeEventModels();
}

void StopAllEvents() {
    // Only the running flag is cleared; events, code and cursors stay as they are. DrawEventModels
    // skips events without the flag, so their models are no longer drawn.
    for (SCRIPT_EVENT* event = EventList; event; event = event->next) event->flags &= ~EVENT_RUNNING;
}

void EventsInitStub() {}
void EventsDrawStub() {}
