// 2D drawing on the screen.
#pragma once

void DrawSplitGradientRect(float x, float y, float width, float height, int edgeR, int edgeG, int edgeB, int middleR,
                           int middleG, int middleB);
