// The trail's cones. The trail file reader comes with the trailblazer game; until then no trail
// is read.
#include "missions/trail.h"

#include "missions/MScript.h"
#include "platform/general.h"

TRAIL_CONE* TrailCones;
int32_t NextTrailCone;
int32_t RecordedConeCount;

int LoadTrail(const char*) { return 0; }

void FreeTrail() {
    FreeMemory(TrailCones);
    TrailCones = nullptr;
    MissionState.TrailConeCount = 0;
}
