// The in-game overlay. Until the head-up display is built nothing is drawn over the view and no
// results are kept.
#include "interface/overlay.h"

uint8_t* OverheadMapPixels;

void InitModeStats() {}
void StepMarkerPulse() {}
void DrawTargetArrows() {}
void DrawTargetBeacons() {}
void DrawModePanel() {}
void DrawHud() {}
