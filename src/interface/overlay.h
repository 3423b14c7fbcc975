// The in-game overlay: the head-up display, the game-mode panel and its results, the target
// arrows and beacons, and the marker pulse of the radar and the map.
#pragma once

#include <cstdint>

// The city's overhead-map pixels; none when not loaded.
extern uint8_t* OverheadMapPixels;

void InitModeStats();
void StepMarkerPulse();
void DrawTargetArrows();
void DrawTargetBeacons();
void DrawModePanel();
void DrawHud();
