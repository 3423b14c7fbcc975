// Dynamic lights, the rotation table and the view frustum.
#pragma once

#include <cstdint>

void ClearDynamicLights();
void SetupViewFrustum();
// 4096 / step rotation matrices of 64 bytes; null when the allocation fails.
void* BuildRotationTable(int32_t step);
void FreeRotationTable();
