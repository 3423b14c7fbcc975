// Dynamic lights, the rotation table and the view frustum: until models are drawn nothing is lit,
// no frustum is needed and no rotation table is kept.
#include "Engine/3dfx/lights.h"

void ClearDynamicLights() {}

void SetupViewFrustum() {}

void* BuildRotationTable(int32_t) { return nullptr; }

void FreeRotationTable() {}
