// The car-shine queue: until cars are drawn nothing is queued.
#include "Engine/polygon/shine.h"

uint8_t ShineMode;

void ResetAdditiveTriangles() {}

void FlushAdditiveTriangles() {}
