// What the pause menu's own files share: building page records, the sizes of the option
// pages, and the steps between pages.
#pragma once

#include "interface/pause.h"

constexpr PAUSE_MENU_ITEM MakePauseItem(int16_t x, int16_t y, uint8_t align, uint8_t flags, int32_t text,
                                        PauseHandler handler, uint8_t left, uint8_t right, uint8_t up,
                                        uint8_t down) {
    return {x, y, align, flags, 0, text, nullptr, handler, left, right, up, down};
}

constexpr PAUSE_MENU_ITEM MakePauseString(int16_t x, int16_t y, uint8_t flags, const char* string,
                                          PauseHandler handler, uint8_t left, uint8_t right, uint8_t up,
                                          uint8_t down) {
    return {x, y, PAUSE_ALIGN_LEFT, uint8_t(flags | PAUSE_TEXT_STRING), 0, -1, string, handler, left, right, up, down};
}

constexpr PAUSE_MENU_ITEM MakePauseTitle(int16_t x, int16_t y, int32_t text) {
    return MakePauseItem(x, y, PAUSE_ALIGN_CENTRE, PAUSE_TEXT_NUMBER, text, nullptr, 0, 0, 0, 0);
}

// The end record also serves as the first of the records a slider's links name.
constexpr PAUSE_MENU_ITEM MakePauseEnd(PauseHandler handler = nullptr) {
    return MakePauseItem(0, 0, 0, PAUSE_END, -1, handler, 0, 0, 0, 0);
}

constexpr PAUSE_MENU_ITEM MakePauseStep(PauseHandler handler) {
    return MakePauseItem(0, 0, 0, 0, -1, handler, 0, 0, 0, 0);
}

extern const int32_t SoundPageRecords, DisplayPageRecords;

// Shows the page at item 1 with the page shown now as its parent.
void OpenPausePage(PAUSE_MENU_ITEM* page);
// Takes back the exit code that a question set, when the question is left unanswered.
void ForgetPauseChoice();
