// Debug text on the screen, the clock and frame-rate lines, and screenshots.
#pragma once

void SetDebugTextColour(int r, int g, int b);
void SetDebugColour(int r, int g, int b);
void DebugConsoleStub(int argument);
void ShowClock();
void FlushDebugText();
void SaveScreenshot();
