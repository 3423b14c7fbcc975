// Debug text: until the debug font is drawn the queue is not kept.
#include "platform/debugtext.h"

void SetDebugTextColour(int, int, int) {}

void SetDebugColour(int, int, int) {}

void DebugConsoleStub(int) {}

void ShowClock() {}

void FlushDebugText() {}

void SaveScreenshot() {}
