// The speech voice and its queue are not there yet; a speech sample is not heard.
#include "platform/speech.h"

void PlaySpeech(int32_t) {}

int IsSpeechBusy() { return 0; }
