// The screen: opening and closing it on the window, clearing and swapping.
#pragma once

#include <cstdint>

#include "host/win32.h"

extern int32_t ScreenWidth;
extern int32_t ScreenHeight;
extern int32_t ScreenDepth;
extern int32_t ScreenOpen;

int InitRenderHardware();
int OpenScreen(HWND window, int fullScreen, int mode);
void CloseScreen();
void ClearScreen();
void SwapScreen();
