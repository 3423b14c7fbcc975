// Keyboard and joysticks.
#pragma once

#include <cstdint>

constexpr int KEY_BINDING_SLOTS = 20;

extern uint8_t KEY_BINDINGS[KEY_BINDING_SLOTS];
extern int32_t JoystickForceFeedback;

int InitInput();
void ShutdownInput();
int SelectJoystick(uint32_t index);
int GetSelectedJoystick();
void SetJoystickDeadZone();
