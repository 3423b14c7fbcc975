// The front end's skeleton: the boot pictures and the intro movie, the main menu loop with its
// quit question and attract demos, entering and leaving the 2D front end, and handing play to
// the games.
#pragma once

#include <cstdint>

#include "frontend/framebuffer.h"

constexpr int DEMO_COUNT = 4;

// 1 while the controls screen waits for a joystick button to bind.
extern uint32_t JoystickBindWait;
extern int32_t DemoPlaying;
extern int32_t NextDemo;
extern const char* const DemoNames[DEMO_COUNT + 1];

void RunFrontEnd();
// 1 when the front end is ready; 0 when its texture set cannot be used.
int StartFrontEnd();
void StopFrontEnd();
// index -1 plays the next demo of the rotation. A demo whose replay cannot be loaded is skipped.
void PlayDemo(int index);
void PlayGame(int keepMission, int watchReplay);
void StartCareer(int continueSaved);
