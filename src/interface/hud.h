// The head-up display: the three labelled bars, the speedometer, the text panel of the timed
// driving games with the results it keeps for the high-score tables, the bobbing arrows over the
// mission targets and the light beacons under them.
#pragma once

#include <cstdint>

#include "missions/MScript.h"
#include "platform/maths.h"

struct TEXTURE_DETAIL;
struct HIGH_SCORE_ENTRY;

// ---- Bars ----------------------------------------------------------------------------------

constexpr int32_t HUD_BAR_VERTICAL = 1;       // fills from the bottom
constexpr int32_t HUD_BAR_RIGHT_ALIGNED = 2;  // x is the right edge; fills from the right
constexpr float HUD_BAR_WIDTH = 165.0f;
constexpr float HUD_BAR_HEIGHT = 18.0f;

// Holds a pointer, so it lives in natural form; it never leaves memory.
struct HUD_BAR {
    float x;  // the right edge when right-aligned; 640 x 480 virtual screen
    float y;
    float width;
    float height;
    float value;  // drawn clamped to max
    float max;
    float r, g, b;
    const char* label;
    int32_t flags;
    int32_t visible;
};

extern HUD_BAR DamageBar, FelonyBar, OpponentBar;

void InitHudBars();
void InitHudBar(HUD_BAR* bar, float max, uint32_t colour, const char* label, int rightAligned, int row);
void HideHudBar(HUD_BAR* bar);
void SetHudBarLabel(HUD_BAR* bar, const char* text);

// ---- Drawing -------------------------------------------------------------------------------

// The textures the HUD draws with; none when the level lacks them.
extern const TEXTURE_DETAIL* MapTexture;  // "MAP_X"
extern const TEXTURE_DETAIL* DotTexture;  // "DOT"
extern const TEXTURE_DETAIL* BeaconTexture;  // "CARLIGHT"
// Worked out every frame for the radar: its scale and centre in screen pixels.
extern float RadarScale;
extern FLOAT_POINT RadarCentre;

void DrawHud();
// The bar as it stands; the value shown is clamped to max and a bar without a positive max
// shows empty.
void DrawHudBar(const HUD_BAR* bar);
void DrawSpeedometer();
// A framed horizontal gauge, value 0..1, in colour scheme kind 0..2.
void DrawTwoColourGauge(float value, float y, int kind);

// ---- Mode panel and results ----------------------------------------------------------------

constexpr uint32_t TIME_VALID = 8;

extern HIGH_SCORE_ENTRY* BestScoreTable;
extern HIGH_SCORE_ENTRY* BestLapTable;
extern MISSION_TIMER* BestLapRecord;
extern MISSION_TIMER LapTime;

void InitModeStats();
void DrawModePanel();
// 1 when the lap just finished is the best.
int32_t UpdateBestLap();
// 1 when there is no valid best yet or time is shorter.
int32_t IsTimeBetter(const MISSION_TIMER* best, const MISSION_TIMER* time);
int32_t PackTime(const MISSION_TIMER* time);
void SubtractTime(const MISSION_TIMER* a, const MISSION_TIMER* b, MISSION_TIMER* out);

// ---- Target arrows and beacons -------------------------------------------------------------

struct ARROW_SHAPE {
    const float (*vertices)[2];  // view units
    const uint8_t (*triangles)[3];
    int32_t triangleCount;
};

extern const ARROW_SHAPE ArrowShapeDown, ArrowShapeAlert, ArrowShapeRing, ArrowShapeDisc;

extern int32_t ArrowBob;  // 0..62 in steps of 2
extern float RadarPulse, MapPulse;  // -1..1

// The shape a target's flags ask for.
const ARROW_SHAPE* GetTargetArrowShape(uint32_t flags);
void DrawTargetArrows();
void DrawTargetArrow(const ARROW_SHAPE* shape, const int32_t position[3], const int32_t offset[3],
                     const int32_t extra[3]);
// The arrow and the beacon of one of the ten mission targets; another index is refused.
void DrawMissionTargetArrow(int target);
// 1 when the target gets a ground beacon, its arrow point being visible; 0 for another index.
int IsTargetBeaconShown(int target);
int32_t GetBeaconHalfSize();
void DrawTargetBeacons();
// Once per tick, paused or not.
void StepMarkerPulse();
