// Script cars live in the traffic slots, which do not exist yet: nothing is created, no slot is
// ever claimed and no script car is ever far or wrecked.
#include "vehicles/script_cars.h"

int32_t ChaseContact, LeadCarLost, ChaseStreamEnded;
float ReplayCarPosition[3];

void CreateScriptCar(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}

int32_t PickOffscreenParkedCar() { return -1; }

int GetScriptCarPosition(int32_t, int32_t, int32_t*) { return 0; }

int IsScriptCarFar(int32_t, int32_t) { return 0; }

CAR_STATE* GetClaimedSlotCar(int32_t) { return nullptr; }

void ReleaseSlotClaim(int32_t) {}
