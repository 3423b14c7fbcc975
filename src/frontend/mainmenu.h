// The main screen's ring of eight icons, the quit question, and the submenus that only route to
// other screens: career, options, replays and the two load screens.
#pragma once

#include "frontend/menus.h"

constexpr int MAIN_ITEM_COUNT = 8;

extern MENU_ITEM MainMenuItems[MAIN_ITEM_COUNT + 1];
extern MENU_ITEM QuitMenuItems[3];
extern MENU_STATIC MainMenuStatics[];
extern MENU_TEXT MainMenuTexts[];
extern int MainMenuCursor;
extern int QuitMenuCursor;

void ShowMainMenu();
void OpenQuitQuestion();
void CloseQuitQuestion();
int RunCareerMenu();
int RunOptionsMenu();
int RunReplaysMenu();
int RunCareerLoad();
int RunReplayLoad();
