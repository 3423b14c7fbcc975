// The mission runtime: once per tick the script runs, then the checkpoint, the timer, the
// targets and objective, the end of the mission and the damage limit are checked.
#pragma once

#include <cstdint>

#include "missions/MScript.h"

constexpr int32_t NO_TARGET_DISTANCE = 0x7fffffff;

extern int32_t MissionEndHandled;
// The player's position when the chase started, kept while the chase car is near.
extern float ChaseCapture[2];
extern int32_t ChaseCaptureFlag;

void UpdateMission();
void FailMission(int32_t reason);
// max(|dx|, |dz|) + min(|dx|, |dz|) / 2, from the player's car.
int32_t GetPlayerDistance(int32_t x, int32_t z);
int32_t NearestTargetDistance();
int IsPlayerWanted();

void UpdateEventTargets();
void CheckEventTargetRanges();
void UpdateTargets(MISSION_STATE* state);
int CheckTargetWindow(int32_t distance, MISSION_STATE* state, MISSION_TARGET* target);
int CheckTargetTail(int32_t distance, MISSION_STATE* state, MISSION_TARGET* target);
int CheckTargetReached(int32_t distance, MISSION_STATE* state, MISSION_TARGET* target);
void UpdateObjective(MISSION_STATE* state);
void CheckMissionEnd();
void FinishMissionFailure();

void UpdateMissionTimer(MISSION_TIMER* timer);
void StartCountdown(MISSION_TIMER* timer, int32_t seconds);
void SetMissionTimer(MISSION_TIMER* timer, int32_t ticks);

// ---- The mission's texts over the view, in the render pass ----

void DrawMissionHud();
void DrawMissionTimer(MISSION_TIMER* timer);
void ShowMissionMessage(const char* text);
// 1 when a target's message was shown.
int DrawTargetMessages();
void DrawTimeBonusText();
void DrawScriptDebugInfo();
