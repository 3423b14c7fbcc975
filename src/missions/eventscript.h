// The level's event script: a text file compiled at level start into a list of events, each
// with its models, and each model with its own byte code that the event runtime steps.
#pragma once

#include <cstdint>

// SCRIPT_EVENT.flags; an event with neither a cell nor a value trigger is a radius trigger.
constexpr uint16_t EVENT_RUNNING = 2;
constexpr uint16_t EVENT_CELL_TRIGGER = 4;
constexpr uint16_t EVENT_VALUE_TRIGGER = 8;
constexpr uint16_t EVENT_HAS_CLONES = 0x10;
constexpr uint16_t EVENT_IS_CLONE = 0x20;

// EVENT_MODEL.flags.
constexpr uint16_t MODEL_TARGET_SET = 1;
constexpr uint16_t MODEL_TARGETS_PLAYER = 2;
constexpr uint16_t MODEL_DESTROYED = 4;
constexpr uint16_t MODEL_TURNS_TO_TARGET = 0x10;
constexpr uint16_t MODEL_FOLLOWS_SLOPE = 0x20;
constexpr uint16_t MODEL_MOVING = 0x40;
constexpr uint16_t MODEL_ARRIVED = 0x80;
constexpr uint16_t MODEL_CURVE_RUNNING = 0x100;
constexpr uint16_t MODEL_COLLISIONS_OFF = 0x200;

struct EVENT_MODEL {
    float x, y, z;  // world position, y growing downward
    int16_t angles[3];  // x, yaw, z (12-bit)
    float target[3];
    float direction[3];
    int32_t stopBoxOn;
    int16_t stopBoxLength, stopBoxWidth;
    int16_t palette;  // -1: drawn with the current palette
    float speed;      // world units per tick
    uint16_t flags;
    int16_t modelNumber;  // into EventModelTable
    int32_t codeLength;   // bytes, the closing 0 included
    uint8_t* code;
    uint8_t* cursor;
    EVENT_MODEL* next;
    float inverseStartDistance;
};

struct SCRIPT_EVENT {
    uint16_t flags;
    uint16_t modelCount;
    int16_t triggerValue;
    int16_t groupValue;
    int32_t triggerCell;
    float radiusSquared;
    float x, z;
    EVENT_MODEL* firstModel;
    SCRIPT_EVENT* next;
};

enum EVENT_OPCODE : uint16_t {
    EV_END,
    EV_TRIGGER_RADIUS,
    EV_TRIGGER_CELL,
    EV_TRIGGER_VALUE,
    EV_SET_MODEL,
    EV_SET_ROTATION,
    EV_MODEL_TARGET,
    EV_TARGET_PLAYER,
    EV_MODEL_MOVETO,
    EV_MODEL_MOVE,
    EV_MODEL_STOP,
    EV_MODEL_VELOCITY,
    EV_MODEL_SLOW,
    EV_MODEL_SPEED,
    EV_MODEL_WAIT,
    EV_MODEL_DESTROY,
    EV_TERMINATE_EVENT,
    EV_SEND_MESSAGE,
    EV_ADD_MODEL,
    EV_DO,
    EV_LOOP,
    EV_COUNTED_LOOP,
    EV_TRIGGER,
    EV_PLAY_SOUND,
    EV_STOPBOX,
    EV_MOVEFORWARD,
    EV_TURNTOTARGET,
    EV_WAITFORTARGET,
    EV_TRIGNEXT,
    EV_MODEL_TURN,
    EV_MODEL_SPEEDCURVE,
    EV_MODEL_ROTATE,
    EV_COLLISIONSOFF,
    EVENT_OPCODE_COUNT
};
constexpr int EVENT_COMMAND_COUNT = EVENT_OPCODE_COUNT - 1;
// ParseEventCommand's answer for a comment or a blank line.
constexpr int EVENT_COMMENT = 50;

// By opcode - 1: the keyword, its operand letters (i a 16-bit integer, f a float) and the bytes
// it compiles to, opcode included.
extern const char* const EventCommandNames[EVENT_COMMAND_COUNT];
extern const char* const EventCommandSignatures[EVENT_COMMAND_COUNT];
extern const uint8_t EventCommandSizes[EVENT_COMMAND_COUNT];

// What a level's script may hold at most; a script past these is refused where it overflows.
constexpr int MAX_SCRIPT_EVENTS = 1024;
constexpr int MAX_EVENT_MODELS = 1024;
constexpr int EVENT_CODE_BYTES = 65536;
constexpr int MAX_MODEL_CODE_BYTES = 65534;
constexpr int MAX_MULTIEVENT_COUNT = 256;
constexpr int MAX_MODEL_NAME_BYTES = 4096;

extern SCRIPT_EVENT* EventList;
extern int32_t EventCount;
// The error titles' line number and how many errors the last compile showed.
extern uint32_t EventScriptLine;
extern int32_t EventScriptErrors;

void InitEvents();
// 1 when a script was compiled; a missing or foreign file is logged and leaves no events.
int CompileEventScript();
// Compiles a script held in memory (the file's bytes); the same checks as from the file.
int CompileEventScriptText(const char* bytes, int32_t length);
void UpdateEvents();
void DrawEventModels();
void FreeEvents();
// Every event stopped.
void StopAllEvents();

// ---- The compiler's steps ----
// A warning box titled "Error in line %u" with the current line.
void ShowScriptError(const char* text);
// Past the next line feed (or to the closing 0), counting the line.
const char* NextLine(const char* text);
// 1 when the line's first word, after blanks, begins with word.
int MatchChunkWord(const char* text, const char* word);
// The line after the first line that matches word; null when none does.
const char* SkipToChunk(const char* text, const char* word);
const char* ReadModelNames(const char* text);
void AddModelName(const char* line);
int FindModelName(const char* name, uint16_t* out);
void CompileEventList(const char* text);
const char* CompileEvent(const char* text);
void CloneMultiEventModel(int i);
void CompileEventCommand(const char* line, SCRIPT_EVENT* event);
int ParseEventCommand(const char* line);
const char* SkipIntegerText(const char* text);
const char* SkipFloatText(const char* text);
int MatchKeyword(const char* text, const char* keyword);
int ReadValueList(const char* text, int16_t* values, int n);
int EmitEventCommand(int opcode, EVENT_MODEL* model);
uint8_t* WriteCommandOperands(uint8_t* out, const char* signature);

// Kept for the game start's order of steps: set-up and drawing live in the calls above.
void EventsInitStub();
void EventsDrawStub();
