// The career: the ladder of steps compiled from "DATA\MLADDER.DML" (cities, motel rooms and
// their offers, missions, movies, trigger bits and the tests on them, the interview, the
// credits) and the walk through it.
#pragma once

#include <cstdint>

constexpr int LADDER_RECORD_COUNT = 256;
constexpr int LADDER_ROOM_COUNT = 32;
constexpr int ROOM_OPTION_COUNT = 4;
constexpr int LADDER_MAX_DEPTH = 4;
constexpr int LADDER_LINE_LENGTH = 128;  // 127 characters and the terminator

enum LADDER_STEP : uint32_t {
    LADDER_SETCITY = 0,
    LADDER_ROOM = 1,
    LADDER_MISSION = 2,
    LADDER_RENDER = 3,
    LADDER_TRIGGER = 4,
    LADDER_IF = 5,
    LADDER_IFOK = 6,
    LADDER_JUMP = 7,
    LADDER_END_OF_FILE = 8,
    LADDER_QUITONFAIL = 9,
    LADDER_INTERVIEW = 11,
    LADDER_END = 12,
    LADDER_STEP_KINDS = 13,
};

// Holds pointers, so it lives in natural 64-bit form; a save keeps the record's index.
struct LADDER_RECORD {
    uint32_t type;
    int32_t arg;
    LADDER_RECORD* next;
    LADDER_RECORD* alt;  // taken when a test fails
};

constexpr uint16_t OPTION_UNUSED = 1;
constexpr uint16_t OPTION_MISSION = 2;
constexpr uint16_t OPTION_JOKE = 4;
constexpr uint16_t OPTION_CAR = 8;
constexpr uint16_t OPTION_HEARD = 0x10;
// The car offers the motel knows; a higher number is taken as the last.
constexpr uint16_t CAR_OFFER_LAST = 2;

struct ROOM_OPTION {
    uint16_t flags;
    uint16_t number;
    LADDER_RECORD* target;  // a mission offer's first step
};

extern LADDER_RECORD LadderRecords[LADDER_RECORD_COUNT];
extern ROOM_OPTION RoomOptions[LADDER_ROOM_COUNT][ROOM_OPTION_COUNT];
extern LADDER_RECORD* LadderCurrent;
extern int32_t LadderRecordCount, LadderRoomCount;

// What the ladder's steps hand to the rest of the game. Each returns nothing; the result of a
// game is read from GameMode and the mission's objective afterwards.
struct LADDER_PLAYER {
    void (*playMission)();    // MissionNumber, CurrentCity and GameSelection are set
    void (*playMovie)(int32_t movie);
    void (*playInterview)();  // the interview's game settings are set
    void (*rollCredits)();    // the credits' replay is loaded
    int (*runMotel)(ROOM_OPTION* room);  // 0..3 an accepted offer, -2 free drive, -1 quit
};
extern LADDER_PLAYER LadderPlayer;
extern const LADDER_PLAYER GameLadderPlayer;

int CompileLadder();
int CompileLadderLine(char* line);
int NextLadderWord(char* line, char* word);
void RunLadder();
LADDER_RECORD* RunLadderRoom(ROOM_OPTION* room);
void SetTriggerBit(int n);
int TestTriggerBit(int n);
// The record's index in LadderRecords, or -1 for a pointer outside the compiled table.
int32_t LadderRecordIndexOf(const LADDER_RECORD* record);
// Puts the career where a save left it: the saved record must be a ROOM step of the ladder
// just compiled. 0 (logged) refuses the save.
int RestoreLadderPosition(uint32_t recordIndex);

