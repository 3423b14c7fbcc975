// The mission: its state record, targets, clock and player start, the per-mission globals the
// script's variables are bound to, and the load that resets them and compiles the script.
#pragma once

#include <cstddef>
#include <cstdint>

#include "world/lamps.h"

struct CHECKPOINT_STATE;

constexpr int MISSION_TARGET_COUNT = 10;
constexpr int MISSION_LAMP_COUNT = 5;
constexpr int MISSION_SAMPLE_COUNT = 7;
constexpr int LOSE_TAIL_SOUND_LIMIT = 4;
constexpr int EVENT_TARGET_RANGE_COUNT = 5;
constexpr int MESSAGE_TEXT_LENGTH = 256;
constexpr int LEVEL_NAME_LENGTH = 256;
constexpr int TICKS_PER_SECOND = 50;

// The objective word.
constexpr int32_t OBJECTIVE_NONE = 0;
constexpr int32_t OBJECTIVE_CHECKPOINT = 1;
constexpr int32_t OBJECTIVE_TARGET = 2;
constexpr int32_t OBJECTIVE_RACE_START = 3;
constexpr int32_t OBJECTIVE_SCARE = 4;
constexpr int32_t OBJECTIVE_OPPONENT = 5;
constexpr int32_t OBJECTIVE_CIVILIAN_CARS = 6;
constexpr int32_t OBJECTIVE_TRAIL = 7;
constexpr int32_t OBJECTIVE_GANG_CAR = 8;
constexpr int32_t OBJECTIVE_MET = 0x7fff;
constexpr int32_t OBJECTIVE_FAILED = 0xff0;
constexpr int32_t OBJECTIVE_ENDED = 0x8000;
constexpr int32_t OBJECTIVE_RACE_COMPLETE = 0x80f1;

// MISSION_STATE.Flags.
constexpr uint32_t MISSION_WINDOW_ON = 1;
constexpr uint32_t MISSION_DAMAGE_LIMIT_ON = 4;
constexpr uint32_t MISSION_TIMED_EVENT_ARMED = 8;

// MISSION_STATE.FailReason.
constexpr int32_t FAIL_TIME_RAN_OUT = 1;
constexpr int32_t FAIL_SMASHED = 2;
constexpr int32_t FAIL_OUT_OF_RANGE = 3;
constexpr int32_t FAIL_CAR_GOT_AWAY = 4;
constexpr int32_t FAIL_CAR_SANK = 5;

// Ticks from the end of a mission to its menu.
constexpr int32_t END_DELAY_FAILED = 90;
constexpr int32_t END_DELAY_PASSED = 150;

// MISSION_TARGET.Flags.
constexpr uint32_t TARGET_ON = 1;
constexpr uint32_t TARGET_WINDOW_DUE = 2;
constexpr uint32_t TARGET_LOSE_TAIL_DUE = 4;
constexpr uint32_t TARGET_FOLLOWS_EVENT = 8;
constexpr uint32_t TARGET_NO_PULSE = 0x10;
constexpr uint32_t TARGET_NO_ARROW = 0x20;
constexpr uint32_t TARGET_NO_TRACER = 0x40;
constexpr uint32_t TARGET_NO_DETECTION = 0x80;
constexpr uint32_t TARGET_CIVILIAN_CAR = 0x100;
constexpr uint32_t TARGET_SPEED_DUE = 0x200;
constexpr uint32_t TARGET_NO_TAIL_MESSAGE = 0x400;

// MISSION_TIMER.Flags.
constexpr uint32_t TIMER_VISIBLE = 4;
constexpr uint32_t TIMER_RUNNING = 8;
constexpr uint32_t TIMER_COUNTS_UP = 0x80;

struct MISSION_TIMER {
    int32_t Frames;
    uint32_t Flags;
    int32_t Elapsed;
    int32_t Hundredths;
    int32_t Seconds;
    int32_t Minutes;
};
static_assert(sizeof(MISSION_TIMER) == 24);

struct MISSION_TARGET {
    int32_t Radius;
    int32_t DamageLimit;
    int32_t ScriptCar;
    int32_t EventId;
    uint32_t Flags;
    int32_t X, Y, Z, W;
    int32_t ArrowX, ArrowY, ArrowZ;  // (0, 0, 0): the arrow points at the target
};
static_assert(sizeof(MISSION_TARGET) == 48);

// Holds pointers, so it lives in natural 64-bit form; it never crosses a file. It keeps its
// 528 bytes because the replays and the pause menu copy it whole, and the words before the
// first pointer sit where the 32-bit record has them.
struct MISSION_STATE {
    int32_t MissionId;
    int32_t Objective;
    int32_t MessageFrames;
    int32_t WaitFrames;
    uint32_t Flags;
    int32_t WindowTime;  // seconds of the mission timer
    int32_t WindowRadius;
    int32_t FailReason;
    int32_t OuterRadius;
    int32_t TimedEventTicks;
    int32_t TimedEventId;
    int32_t StartHeading;
    int32_t EndCountdown;
    int32_t MaxSpeed;
    int32_t TrailConeCount;
    int32_t TrailConesPassed;
    int32_t TargetDamage;
    int32_t TrailModel;
    int32_t PaybackRadius;
    int32_t GangCarSlot;  // -1 none
    int32_t GangCarDamageLimit;
    int32_t GhostCarType;
    int32_t ModelTargetRange;  // 0 = no test
    int32_t ModelTargetCar;
    int32_t UserVar[5];
    char* LevelName;
    char MessageText[MESSAGE_TEXT_LENGTH];
    int32_t BestLap;
    int32_t Payback;
    int32_t MissionLoaded;
    int32_t MaxSpeedEnable;
    int32_t StartPositionSet;
    int32_t DebugInfo;
    int32_t CanBeFailed;
    CHECKPOINT_STATE* Checkpoint;
    MISSION_TIMER* Timer;
    int32_t StartPosition[3];
    uint8_t Spare[84];
};
static_assert(sizeof(MISSION_STATE) == 528);
static_assert(offsetof(MISSION_STATE, Objective) == 4);
static_assert(offsetof(MISSION_STATE, WaitFrames) == 12);
static_assert(offsetof(MISSION_STATE, Flags) == 16);
static_assert(offsetof(MISSION_STATE, FailReason) == 28);
static_assert(offsetof(MISSION_STATE, EndCountdown) == 48);
static_assert(offsetof(MISSION_STATE, TargetDamage) == 64);
static_assert(offsetof(MISSION_STATE, GangCarSlot) == 76);
static_assert(offsetof(MISSION_STATE, ModelTargetCar) == 92);
static_assert(offsetof(MISSION_STATE, UserVar) == 96);
static_assert(offsetof(MISSION_STATE, LevelName) == 120);
static_assert(offsetof(MISSION_STATE, MessageText) == 128);
static_assert(offsetof(MISSION_STATE, BestLap) == 384);
static_assert(offsetof(MISSION_STATE, MissionLoaded) == 392);
static_assert(offsetof(MISSION_STATE, CanBeFailed) == 408);
static_assert(offsetof(MISSION_STATE, Checkpoint) == 416);
static_assert(offsetof(MISSION_STATE, Timer) == 424);
static_assert(offsetof(MISSION_STATE, StartPosition) == 432);

struct PLAYER_START {
    float x, y, z;
    int32_t damage[6];  // the player car's damage zones
    int32_t totalDamage;
    int32_t felony;
    int32_t heading;
};
static_assert(sizeof(PLAYER_START) == 48);

extern MISSION_STATE MissionState;
extern MISSION_TARGET MissionTargets[MISSION_TARGET_COUNT];
extern MISSION_TIMER MissionTimer;
// The start of this game, the start of the next, and the running copy.
extern PLAYER_START MStart, MNext, PlayerSnapshot;
extern int32_t UseLastPlayerPosition;
extern int32_t PlayerFrozen;

extern int32_t LoadedMissionNumber;
extern char LevelName[LEVEL_NAME_LENGTH];
// Movies and answerphone messages before (quick) and after (not so quick) the mission; -1 none.
extern int32_t QuickRenderMovie, QuickRenderMessage, NotSoQuickRenderMovie, NotSoQuickRenderMessage;
extern int32_t TrainingMode;
// Mission numbers a script names for what follows; -1 none.
extern int32_t DemoScript, NextScript, TryItScript;
extern int32_t LoseTailSoundCount;
extern int32_t LoseTailSounds[LOSE_TAIL_SOUND_LIMIT];
// Failed, smashed, out of range, got away, (unused), window, lose tail; -1 none.
extern int32_t MissionSamples[MISSION_SAMPLE_COUNT];

// Globals of the variable table that no other subsystem holds.
extern int32_t MaxPlayerDamage, NeedToLoseTail, MaxScareResult, DodgyCar, MustBeHidden;
extern int32_t EventTargetRange[EVENT_TARGET_RANGE_COUNT];
extern int32_t BitchingMode, EnableLoseTailSounds, LapCount, NumLaps;

extern LAMP_LIGHT MissionLamps[MISSION_LAMP_COUNT];
extern int32_t MissionLampOn[MISSION_LAMP_COUNT];

// 1 loaded (or a standard level set up), 0 when the script failed: the level is then played
// without a mission.
int LoadMission(int mission);
// The state record zeroed, with its pointers to the checkpoint and the mission timer.
void ClearMissionState();

constexpr int STANDARD_LEVEL_COUNT = 7;
// By city: the level file and the event script of a level played without a mission.
extern const char* const StandardLevelNames[STANDARD_LEVEL_COUNT];
extern const char* const StandardEventScripts[STANDARD_LEVEL_COUNT];
