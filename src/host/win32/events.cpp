#include <SDL.h>

#include "internal.h"

namespace {

WPARAM MakeLong(UINT low, UINT high) { return WPARAM((low & 0xffff) | ((high & 0xffff) << 16)); }

LPARAM PackPoint(int x, int y) { return LPARAM((uint32_t(x) & 0xffff) | ((uint32_t(y) & 0xffff) << 16)); }

// Activation messages go out only when the state changes, since SDL may report a focus change
// the game was already told of (the first show, a restore followed by a focus gain).
void PostActivation(HWND window) {
    if (!host::ChangeActivation(window, true)) return;
    PostMessageA(window, WM_ACTIVATEAPP, 1, 0);
    PostMessageA(window, WM_ACTIVATE, WA_ACTIVE, 0);
}

void PostDeactivation(HWND window, bool minimised) {
    if (!host::ChangeActivation(window, false)) return;
    PostMessageA(window, WM_ACTIVATE, minimised ? MakeLong(WA_ACTIVE, 1) : WA_INACTIVE, 0);
    PostMessageA(window, WM_ACTIVATEAPP, 0, 0);
}

void TranslateWindowEvent(const SDL_WindowEvent& event) {
    HWND window = host::FindWindowOfSdlId(event.windowID);
    if (!window) return;
    switch (event.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
            PostActivation(window);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            PostDeactivation(window, false);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            PostDeactivation(window, true);
            break;
        case SDL_WINDOWEVENT_MOVED:
            PostMessageA(window, WM_MOVE, 0, PackPoint(event.data1, event.data2));
            break;
        case SDL_WINDOWEVENT_CLOSE:
            PostMessageA(window, WM_CLOSE, 0, 0);
            break;
        default:
            break;
    }
}

// The game reads the keyboard through DirectInput and only swallows these, so SDL's key code
// is as good a wParam as any.
void TranslateKeyEvent(const SDL_KeyboardEvent& event) {
    HWND window = host::FindWindowOfSdlId(event.windowID);
    if (!window) window = host::GetMainWindow();
    if (!window) return;
    PostMessageA(window, event.type == SDL_KEYDOWN ? WM_KEYDOWN : WM_KEYUP, WPARAM(event.keysym.sym), 0);
}

void TranslateEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            if (HWND window = host::GetMainWindow()) PostMessageA(window, WM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT:
            TranslateWindowEvent(event.window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            TranslateKeyEvent(event.key);
            break;
        default:
            break;
    }
}

}  // namespace

namespace host {

void PumpSdlEvents() {
    if (!IsVideoReady()) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) TranslateEvent(event);
}

}  // namespace host
