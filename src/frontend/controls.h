// The controls screen (input device and joystick options) and the two binding screens, for
// keyboard keys and joystick buttons.
#pragma once

#include <cstdint>

#include "frontend/optionscreens.h"

constexpr int BOUND_KEY_FIRST = 4, BOUND_KEY_COUNT = 14;

extern const OPTION_SCREEN ControlsScreen;

int RunControlsMenu();
int RunKeyboardKeys();
int RunJoystickButtons();
// 1 when two of the bound keys (slots 4..17) are the same key.
int KeyBindingsClash(const uint8_t* bindings);
// 1 when two joystick map bytes other than none are the same control.
int JoystickMapClashes(const uint8_t* map);
// The input-device row's Return: keyboard, joystick 1, 2, ... and back to the keyboard.
void SelectNextInputDevice();
