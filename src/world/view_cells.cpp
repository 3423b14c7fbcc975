// The map drawing that fills the window map is not built yet: until it is, nothing is hidden.
#include "world/view_cells.h"

const uint8_t* CameraPVS;
int32_t CameraCellX, CameraCellZ;

int IsPositionVisible(const float*, const uint8_t*, int32_t, int32_t) { return 1; }
