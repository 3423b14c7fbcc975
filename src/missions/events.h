// What the mission asks of the level's events.
#pragma once

#include <cstdint>

void TriggerEvent(int16_t id);
void StopEvent(int32_t id);
// The x and z of the first model of the first value-triggered event with that trigger value;
// 0 when there is none.
int FindEventModelPosition(int32_t triggerValue, int32_t* x, int32_t* z);
