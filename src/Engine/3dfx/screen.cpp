// The screen on the game window: opening it sizes the window to the screen.
#include "Engine/3dfx/screen.h"

#include "host/host.h"

int32_t ScreenWidth = 640;
int32_t ScreenHeight = 480;
int32_t ScreenDepth = 16;
int32_t ScreenOpen;

int InitRenderHardware() { return 1; }

int OpenScreen(HWND window, int, int) {
    if (!window || !IsWindow(window)) return 0;
    SetWindowPos(window, nullptr, 0, 0, ScreenWidth, ScreenHeight, 0);
    ScreenOpen = 1;
    return 1;
}

void CloseScreen() { ScreenOpen = 0; }

void ClearScreen() {}

void SwapScreen() { CountPresentedFrame(); }
