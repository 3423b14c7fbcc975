// The front end's main loop. Until the menus exist it shows a clear screen for the time the boot
// pictures would take, or until the player closes the window, then writes the configuration.
#include "frontend/frontend.h"

#include "frontend/config.h"
#include "Engine/3dfx/screen.h"
#include "host/win32.h"
#include "host/winmm.h"
#include "platform/startup.h"

uint32_t JoystickBindWait;

constexpr DWORD BOOT_TIME_MS = 15000;
constexpr DWORD LOOP_WAIT_MS = 20;

void RunFrontEnd() {
    DWORD start = timeGetTime();
    while (IsWindow(MainWindow) && timeGetTime() - start < BOOT_TIME_MS) {
        ProcessWindowMessages();
        if (!AppActive) {
            Sleep(LOOP_WAIT_MS);
            continue;
        }
        ClearScreen();
        SwapScreen();
        Sleep(LOOP_WAIT_MS);
    }
    WriteConfig();
}
