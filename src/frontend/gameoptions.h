// The game options screen (police, handling assist, frame rate, movies) and the sound options
// screen (device, buffers, EAX, effects, CD music, Doppler, output format, speakers, volumes).
#pragma once

#include "frontend/optionscreens.h"

extern const OPTION_SCREEN GameOptionsScreen;
extern const OPTION_SCREEN SoundOptionsScreen;

int RunGameOptions();
// The frame-rate setting's text and its next state, which the motel's game options share.
const char* GameFrameRateText();
void StepGameFrameRate();
int RunSoundOptions();
// Shuts sound down and opens it again on the configured device, then reloads the samples.
void RestartSound();
// The next sound device that opens, after the current one.
void SelectNextSoundDevice();
