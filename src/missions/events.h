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
// 1 when the box at (x, z), its length along the heading (0 along +z, 1024 along +x), overlaps
// the box of the player's car or of a traffic car in use.
int EventBoxHitsCar(int32_t x, int32_t z, int32_t heading, int32_t halfLength, int32_t halfWidth);
// Every event and model of the level, with each model's code (the waits keep their counts in it),
// into a flat buffer: the bytes written, or with a null buffer the bytes it needs. A model's
// code cursor is kept as an offset into its code.
int32_t SaveEventState(uint8_t* buffer);
// Puts back what SaveEventState wrote for the same compiled script; 0, changing nothing, for a
// buffer of another script, cut short or with a cursor outside its code.
int RestoreEventState(const uint8_t* buffer, int32_t bytes);
// Turns the yaw toward the vector by at most 32 a call.
void TurnModelTowardTarget(EVENT_MODEL* model, const int32_t vector[3]);
// Commands one model may run in one tick; a loop that never yields stops there for the tick.
constexpr int MAX_COMMANDS_PER_TICK = 1024;
