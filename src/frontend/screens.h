// Screens made of a title and a column of lines, one item per line: the submenus, the game
// selection screens and the load screens share this one loop.
#pragma once

#include <cstdint>

#include "frontend/menus.h"

constexpr int LINE_MENU_MAX_ITEMS = 8;

// texts[firstLine + n] is the line of item n; the list ends at a null text.
struct LINE_MENU {
    MENU_STATIC* statics;
    MENU_TEXT* texts;
    int firstLine;
    int count;  // items, 1..LINE_MENU_MAX_ITEMS
    uint8_t normalFont, focusFont;
    void (*focus)(int item);  // may be null: more than the line's font on a real focus change
    int (*activate)(int item);
    int pairedLine;  // when not 0, texts[firstLine + n + pairedLine] takes item n's font too
};

extern LINE_MENU* ActiveLineMenu;

// The screen's loop. Escape fades out and gives 0. An activation that faded the screen out and
// gave 0 fades it in again and the screen stays; any other value leaves it with that value.
int RunLineMenu(LINE_MENU* menu, int start);
// A screen that shows its title only, until Return or Escape; gives 0.
int RunTitleScreen(int titleLine);
// Lines from first to last (indices into texts) drawn through the blend table: locked entries.
void GreyLines(MENU_TEXT* texts, int first, int last);
// The language line, or an empty text while the language files are not loaded.
const char* Caption(int line);
