// The car-shine queue of additive triangles.
#pragma once

#include <cstdint>

extern uint8_t ShineMode;

void ResetAdditiveTriangles();
void FlushAdditiveTriangles();
