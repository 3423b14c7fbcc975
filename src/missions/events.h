// The event runtime: events start by their triggers, their models run their byte code a step
// per tick, and the mission script starts, stops and follows them.
#pragma once

#include <cstdint>

struct EVENT_MODEL;

// Starts every idle value-triggered event with that trigger value and steps it at once.
void TriggerEvent(int16_t id);
// Stops every running value-triggered event with that trigger value.
void StopEvent(int32_t id);
// The x and z of the first model of the first value-triggered event with that trigger value;
// 0 when there is none.
int FindEventModelPosition(int32_t triggerValue, int32_t* x, int32_t* z);
// The player's map cell in the events' numbering; -1 without a map.
int32_t GetPlayerEventCell();
// Turns the yaw toward the vector by at most 32 a call.
void TurnModelTowardTarget(EVENT_MODEL* model, const int32_t vector[3]);
// Commands one model may run in one tick; a loop that never yields stops there for the tick.
constexpr int MAX_COMMANDS_PER_TICK = 1024;
