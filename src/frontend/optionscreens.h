// Screens made of rows of settings: a label, the setting's value and, for a slider, a bar with
// its knob. Return changes a row's setting; a slider row steps with Left and Right (the menu
// engine's slider mode). The graphics detail, game and sound option screens run on it.
#pragma once

#include <cstdint>

#include "frontend/menus.h"

constexpr int OPTION_MAX_ROWS = 20;
constexpr int OPTION_MAX_SLIDERS = 6;
constexpr int SLIDER_TRAVEL = 116;  // knob offsets 0..116 along the bar

struct OPTION_ROW {
    int16_t labelX, valueX, y;
    int caption;             // InterfaceText line of the label
    const char* (*value)();  // the value's text; null for none
    void (*activate)();      // Return; null does nothing
    void (*step)(int direction);  // a slider's Left (-1) and Right (1); null for other rows
    float (*fraction)();     // a slider's knob position 0..1
    int16_t barX, barY;      // where a slider's bar lies
};

struct OPTION_SCREEN {
    int title;  // caption at (40, 150); -1 for none: the rows of some screens start above it
    const OPTION_ROW* rows;
    int count;
    // Left and Right of a row that is not a slider: the row they move to (the row itself: stay).
    int (*side)(int row, int direction);
    // After any change made on the screen: the row changed.
    void (*changed)(int row);
    int heading;  // a caption under the title, 0 for none
    int16_t headingX, headingY;
};

extern const OPTION_SCREEN* ActiveOptionScreen;
extern MENU_TEXT OptionTexts[3 + 2 * OPTION_MAX_ROWS];
extern MENU_STATIC OptionStatics[2 * OPTION_MAX_SLIDERS + 1];

// Runs the screen until Escape (gives 0).
int RunOptionScreen(const OPTION_SCREEN* screen);
// Builds the screen's lines and knobs from the settings as they stand.
void RefreshOptionScreen();
// Applies Return (direction 0) or a slider step (-1, 1) on one row, as the screen does, and
// rebuilds the screen; any other direction only rebuilds it.
void ChangeOptionRow(const OPTION_SCREEN* screen, int row, int direction);
// The knob offset of a fraction, rounded to the nearest pixel.
int KnobOffset(float fraction);
// "On" or "off" from the language file.
const char* OnOffText(uint32_t value);
