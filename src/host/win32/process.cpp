#include <SDL.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "internal.h"

struct HostProcess {
    int unused;
};

namespace {

HostProcess thisProcess{};
DWORD priorityClass = NORMAL_PRIORITY_CLASS;
// SDL only knows the screen saver once video runs; until then the game's wish waits here.
bool screenSaverEnabled = true;

void WriteScreenSaverState(void* value) {
    if (host::IsVideoReady()) screenSaverEnabled = SDL_IsScreenSaverEnabled() == SDL_TRUE;
    if (value) *static_cast<BOOL*>(value) = screenSaverEnabled ? 1 : 0;
}

}  // namespace

namespace host {

void ApplyScreenSaverSetting() {
    if (!IsVideoReady()) return;
    if (screenSaverEnabled) {
        SDL_EnableScreenSaver();
    } else {
        SDL_DisableScreenSaver();
    }
}

}  // namespace host

HANDLE GetCurrentProcess() { return &thisProcess; }

// The class is remembered but the nice value is left alone: an unprivileged process that lowers
// its priority can never raise it again, and the game switches back and forth.
BOOL SetPriorityClass(HANDLE, DWORD newClass) {
    priorityClass = newClass;
    return 1;
}

DWORD GetPriorityClass(HANDLE) { return priorityClass; }

BOOL SystemParametersInfoA(UINT action, UINT param, void* value, UINT) {
    if (action == SPI_GETSCREENSAVEACTIVE) {
        WriteScreenSaverState(value);
        return 1;
    }
    if (action == SPI_SETSCREENSAVEACTIVE) {
        screenSaverEnabled = param != 0;
        host::ApplyScreenSaverSetting();
        return 1;
    }
    return 0;
}

long CoInitialize(void*) { return 0; }

void CoUninitialize() {}

void Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int MultiByteToWideChar(UINT, DWORD, const char* text, int length, wchar_t* wide, int wideLength) {
    if (!text || length < -1) return 0;
    const int count = length == -1 ? int(std::strlen(text)) + 1 : length;
    if (wideLength == 0) return count;
    if (!wide || wideLength < count) return 0;
    for (int i = 0; i < count; i++) wide[i] = wchar_t(static_cast<unsigned char>(text[i]));
    return count;
}
