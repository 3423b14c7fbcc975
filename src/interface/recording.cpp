// Replays during a game. Until recording is built no pads are kept or played back, and no
// temporary replay is written.
#include "interface/recording.h"

int32_t ChaseFrameCount;
int32_t LeadPadStream;

void ResetReplays() {}
void BuildChaseFileNames(int32_t, int32_t) {}
void LoadUserPads() {}
void LoadChaseReplay() {}
void StartRecording() {}
void UpdateReplayInput() {}
void SaveReplayTemp() {}
void DrawRecordIndicator() {}
