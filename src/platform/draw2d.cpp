// 2D drawing on the screen.
#include "platform/draw2d.h"

void DrawSplitGradientRect(float, float, float, float, int, int, int, int, int, int) {}
