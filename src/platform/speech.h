// Speech on the speech voice: a short queue of lines played one after another, and the remarks
// the mission's BITCHINGMODE chooses (radio chatter, remarks on damage, remarks on the driving),
// with the lose-tail lines while the police chase the player. Speech samples are the mission
// bank's, 0xF000 + n.
#pragma once

#include <cstdint>

constexpr int SPEECH_QUEUE_SLOTS = 5;  // the last always stays empty and ends the queue
constexpr int SPEECH_CUE_COUNT = 9;

// The driving remarks.
constexpr int32_t CUE_BRAKED_FROM_SPEED = 0;
constexpr int32_t CUE_HANDBRAKE = 1;
constexpr int32_t CUE_SLIDE = 2;
constexpr int32_t CUE_SPIN = 4;
constexpr int32_t CUE_INTERVIEW_CRASH = 5;
constexpr int32_t CUE_BURNOUT = 6;
constexpr int32_t CUE_DAMAGE = 7;
constexpr int32_t CUE_TOP_SPEED = 8;

struct SPEECH_CUE {
    int32_t sample;  // of the mission bank
    int32_t lastTick;
    int32_t points;  // added to the opponent bar
};

struct REMARK_ROW {
    int32_t sample;
    int32_t lastTick;
};

extern int32_t SpeechQueue[SPEECH_QUEUE_SLOTS];
extern int32_t SpeechReadIndex;
// Ticks the speech voice has been idle with the queue empty; the police radio waits on it.
extern int32_t TicksSinceSpeech;
extern SPEECH_CUE SpeechCues[SPEECH_CUE_COUNT];
extern int32_t LastSpeechCue;  // -1 none
// Set by the car physics when the player's car is hit during the interview.
extern int32_t InterviewCrashes;

// Plays only while the speech voice is free.
void PlaySpeech(int32_t sample);
// While the speech voice is free the four become the queue and the first starts.
void PlaySpeechSequence(int32_t a, int32_t b, int32_t c, int32_t d);
// The slot it took; a full queue drops it and gives the read index.
int QueueSpeech(int32_t sample);
void ClearSpeechQueue();
// 1 while speech is heard or still queued.
int IsSpeechBusy();
// Once per tick.
void PlayNextSpeech();

// Once per tick from the player's car controls, with the player's pad.
void UpdateRadioChatter(uint32_t pad);
void ResetRandomChatter();
void ResetDamageRemarks();
void ResetSpeechCues();
void ResetLoseTailSpeech();
void UpdateSpeechCues(uint32_t pad);
void PlaySpeechCue(int32_t cue);
