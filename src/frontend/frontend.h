// The front end's main loop.
#pragma once

#include <cstdint>

// 1 while the controls screen waits for a joystick button to bind.
extern uint32_t JoystickBindWait;

void RunFrontEnd();
