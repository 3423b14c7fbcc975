// Full-screen pictures. Until the picture reader exists the screen keeps what it shows.
#include "frontend/bitmaps.h"

int ShowBitmap(const char*, int) { return 1; }
