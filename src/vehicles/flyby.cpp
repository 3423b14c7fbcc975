// The mission fly-by. Until the fly-by files are read no mission has a flight, and the player
// cameras run from the first tick.
#include "vehicles/cameras.h"

#include "Engine/3dfx/screen.h"

int32_t FlyByDone;

void StartMissionFlyBy() {}
void UpdateFlyBy() {}
// The frame must still reach the screen while the letterbox is not drawn.
void DrawCinematicOverlay() { SwapScreen(); }
