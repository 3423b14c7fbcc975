// Replays during a game. Until recording is built no pads are kept or played back, and no
// temporary replay is written: the live pad drives the player's car.
#include "interface/recording.h"

#include "vehicles/cars.h"
#include "vehicles/controls.h"

int32_t ChaseFrameCount;
int32_t LeadPadStream;

void ResetReplays() {}
void BuildChaseFileNames(int32_t, int32_t) {}
void LoadUserPads() {}
void LoadChaseReplay() {}
void StartRecording() {}
void UpdateReplayInput() {
    ApplyCarControls(PLAYER_CAR, PlayerPad);
    QueueCarDynamics(&Cars[PLAYER_CAR], 1);
}
void SaveReplayTemp() {}
void DrawRecordIndicator() {}
