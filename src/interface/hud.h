// The head-up display's bars and the lap results the mission script asks for.
#pragma once

#include <cstdint>

struct HUD_BAR {
    float x;  // the right edge when right-aligned
    float y;
    float width;
    float height;
    float value;  // clamped to max when drawn
    float max;
    float r, g, b;
    const char* label;
    int32_t flags;  // 1 fills from the bottom, 2 right-aligned
    int32_t visible;
};

extern HUD_BAR DamageBar, FelonyBar, OpponentBar;

void InitHudBar(HUD_BAR* bar, float max, uint32_t colour, const char* label, int rightAligned, int row);
// 1 when the lap just finished is the best.
int32_t UpdateBestLap();
