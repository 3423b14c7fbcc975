// Speech on the speech voice.
#pragma once

#include <cstdint>

// Plays when the speech voice is free.
void PlaySpeech(int32_t sample);
// 1 while speech is still being heard.
int IsSpeechBusy();
