// Replays during a game: recording the player's pads, playing them back, the recorded chase
// and the temporary replay written at the game's end.
#pragma once

#include <cstdint>

// Tick count of the recorded chase.
extern int32_t ChaseFrameCount;
// Pad stream of the lead or ghost car while recording.
extern int32_t LeadPadStream;

void ResetReplays();
void BuildChaseFileNames(int32_t city, int32_t loadedCity);
void LoadUserPads();
void LoadChaseReplay();
void StartRecording();
void UpdateReplayInput();
void SaveReplayTemp();
void DrawRecordIndicator();
