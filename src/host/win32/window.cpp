/*
 * Gives the game Win32 windows and a message queue on top of SDL. CreateWindowExA pairs an SDL
 * window with the procedure of its class and hands out the pair's address as the HWND.
 * SendMessageA calls that procedure at once, while PostMessageA queues, and a loop of GetMessageA
 * or PeekMessageA with DispatchMessageA brings queued messages to it; both readers first turn
 * waiting SDL events into posts. A handle is looked up among the live windows before it is used,
 * under the lock shared with the queue. That lock is not held while a procedure runs, since
 * procedures may call back into these functions.
 */
#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/winmm.h"
#include "internal.h"

struct HostWindow {
    SDL_Window* sdl = nullptr;
    uint32_t sdlId = 0;
    WNDPROC procedure = nullptr;
    bool shownBefore = false;
    bool active = false;  // what the game was last told
    bool destroying = false;
};

namespace {

struct WindowClass {
    std::string key;  // lower case: class names do not depend on case
    WNDPROC procedure;
};

// Class atoms start here, as Windows' do, so that no atom looks like a small integer.
constexpr uint16_t kFirstAtom = 0xC000;

// The position in the list gives the atom, so classes are neither removed nor reordered.
std::vector<WindowClass> classes;  // main thread only

// Timer callbacks and other threads post messages, so the windows and the queue share a lock.
std::mutex stateLock;
std::condition_variable messagePosted;
// In order of creation, the first being the main window. Held by pointer, as the addresses are the
// handles.
std::vector<std::unique_ptr<HostWindow>> windows;
std::deque<MSG> messages;

std::string LowerCase(const char* text) {
    std::string lower(text);
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// A class is named by its string or, as MAKEINTATOM does, by the atom in the pointer itself.
WNDPROC FindClassProcedure(const char* className) {
    const auto value = reinterpret_cast<uintptr_t>(className);
    if (value == 0) return nullptr;
    if (value < 0x10000) {
        const size_t index = value - kFirstAtom;
        // 0xC001 gives index 1; for a value below the first atom the subtraction wraps, which the
        // first test catches.
        return value >= kFirstAtom && index < classes.size() ? classes[index].procedure : nullptr;
    }
    const std::string key = LowerCase(className);
    for (const WindowClass& windowClass : classes)
        if (windowClass.key == key) return windowClass.procedure;
    return nullptr;
}

// Caller holds stateLock. Only addresses are compared, so a dead handle may be passed in.
bool IsLive(HWND window) {
    return std::any_of(windows.begin(), windows.end(), [window](const auto& live) { return live.get() == window; });
}

WNDPROC LiveProcedure(HWND window) {
    std::lock_guard guard(stateLock);
    return window && IsLive(window) ? window->procedure : nullptr;
}

bool UsesFullScreen() { return !IsHostHeadless() && !host::IsWindowedRequested(); }

SDL_Window* CreateSdlWindow(const char* title, int x, int y, int width, int height) {
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (!host::IsWindowedRequested()) {
        flags |= SDL_WINDOW_BORDERLESS;
    } else {
        x = y = SDL_WINDOWPOS_CENTERED;
    }
    return SDL_CreateWindow(title ? title : "", x, y, std::max(width, 1), std::max(height, 1), flags);
}

HWND AdoptSdlWindow(SDL_Window* sdl, WNDPROC procedure) {
    auto window = std::make_unique<HostWindow>();
    window->sdl = sdl;
    window->sdlId = SDL_GetWindowID(sdl);
    window->procedure = procedure;
    HWND handle = window.get();
    std::lock_guard guard(stateLock);
    windows.push_back(std::move(window));
    return handle;
}

// Windows forgets the messages of a window that is destroyed; so do we, so that nothing is
// dispatched to a handle that is gone.
std::unique_ptr<HostWindow> ForgetWindow(HWND window) {
    // Messages and window go under one lock, so PostMessageA, which checks the handle under the
    // same lock, cannot queue one in between. The window has to be live, as the search result is
    // used unchecked.
    std::lock_guard guard(stateLock);
    std::erase_if(messages, [window](const MSG& msg) { return msg.hwnd == window; });
    auto found = std::find_if(windows.begin(), windows.end(), [window](const auto& live) { return live.get() == window; });
    std::unique_ptr<HostWindow> owned = std::move(*found);
    windows.erase(found);
    return owned;
}

void ActivateOnFirstShow(HWND window) {
    if (window->shownBefore) return;
    // Set before the messages go out, so that a procedure that shows the window again does not
    // start a second round.
    window->shownBefore = true;
    // Nothing may tell us of the focus (the dummy driver never does), yet a window that is
    // shown for the first time is the active one on Windows, and the game waits for that.
    host::ChangeActivation(window, true);
    // Sent, not posted, so the game knows before ShowWindow returns. The state recorded above
    // keeps a later focus gain from SDL from telling it again.
    SendMessageA(window, WM_ACTIVATEAPP, 1, 0);
    SendMessageA(window, WM_ACTIVATE, WA_ACTIVE, 0);
}

bool Matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) {
    // WM_QUIT is posted without a window, so it gets past a window filter, though not past a range
    // that leaves it out; 0 and 0 means no range.
    const bool windowMatches = !window || msg.hwnd == window || msg.message == WM_QUIT;
    const bool rangeMatches = (filterMin == 0 && filterMax == 0) || (msg.message >= filterMin && msg.message <= filterMax);
    return windowMatches && rangeMatches;
}

// Caller holds stateLock.
bool TakeMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, bool remove) {
    auto found = std::find_if(messages.begin(), messages.end(),
                              [&](const MSG& waiting) { return Matches(waiting, window, filterMin, filterMax); });
    if (found == messages.end()) return false;
    *msg = *found;
    if (remove) messages.erase(found);
    return true;
}

}  // namespace

namespace host {

SDL_Window* GetSdlWindow(HWND window) {
    std::lock_guard guard(stateLock);
    return window && IsLive(window) ? window->sdl : nullptr;
}

HWND FindWindowOfSdlId(uint32_t sdlWindowId) {
    std::lock_guard guard(stateLock);
    for (const auto& window : windows)
        if (window->sdlId == sdlWindowId) return window.get();
    return nullptr;
}

HWND GetMainWindow() {
    std::lock_guard guard(stateLock);
    return windows.empty() ? nullptr : windows.front().get();
}

bool ChangeActivation(HWND window, bool active) {
    std::lock_guard guard(stateLock);
    if (!IsLive(window) || window->active == active) return false;
    window->active = active;
    return true;
}

}  // namespace host

uint16_t RegisterClassA(const WNDCLASSA* windowClass) {
    if (!windowClass || !windowClass->lpfnWndProc || !windowClass->lpszClassName) return 0;
    // A second class of the same name is refused, as on Windows.
    if (FindClassProcedure(windowClass->lpszClassName)) return 0;
    classes.push_back({LowerCase(windowClass->lpszClassName), windowClass->lpfnWndProc});
    // The first class gets 0xC000, the second 0xC001; 0 is left to mean failure.
    return uint16_t(kFirstAtom + classes.size() - 1);
}

HWND CreateWindowExA(DWORD, const char* className, const char* title, DWORD style, int x, int y, int width,
                     int height, HWND, void*, HINSTANCE instance, void* param) {
    WNDPROC procedure = FindClassProcedure(className);
    if (!procedure || !host::EnsureVideo()) return nullptr;
    SDL_Window* sdl = CreateSdlWindow(title, x, y, width, height);
    if (!sdl) return nullptr;
    HWND window = AdoptSdlWindow(sdl, procedure);
    // The structure lists height before width and y before x.
    CREATESTRUCTA create{param, instance, height, width, y, x, style, title, className};
    // The window is already live here, or SendMessageA would not reach it. An answer of -1 refuses
    // the creation and takes the window down again, WM_DESTROY included.
    if (SendMessageA(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    return window;
}

BOOL ShowWindow(HWND window, int showCommand) {
    SDL_Window* sdl = host::GetSdlWindow(window);
    if (!sdl) return 0;
    const BOOL wasVisible = (SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN) ? 1 : 0;
    if (showCommand == SW_HIDE) {
        SDL_HideWindow(sdl);
        return wasVisible;
    }
    SDL_ShowWindow(sdl);
    if (UsesFullScreen()) SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
    ActivateOnFirstShow(window);
    return wasVisible;
}

BOOL DestroyWindow(HWND window) {
    if (!LiveProcedure(window) || window->destroying) return 0;
    // Stops a procedure that calls DestroyWindow again from WM_DESTROY. The window stays live
    // during that message; afterwards ForgetWindow drops what was posted to it, but a WM_QUIT
    // posted then has no window and survives.
    window->destroying = true;
    SendMessageA(window, WM_DESTROY, 0, 0);
    std::unique_ptr<HostWindow> owned = ForgetWindow(window);
    // By now the handle is no longer live, so nothing can fetch the SDL window through it.
    SDL_DestroyWindow(owned->sdl);
    return 1;
}

BOOL IsWindow(HWND window) {
    std::lock_guard guard(stateLock);
    return window && IsLive(window) ? 1 : 0;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT) {
    SDL_Window* sdl = host::GetSdlWindow(window);
    if (!sdl) return 0;
    SDL_SetWindowPosition(sdl, x, y);
    if (width > 0 && height > 0) SDL_SetWindowSize(sdl, width, height);
    return 1;
}

BOOL UpdateWindow(HWND window) { return host::GetSdlWindow(window) ? 1 : 0; }

BOOL SetForegroundWindow(HWND window) {
    SDL_Window* sdl = host::GetSdlWindow(window);
    if (!sdl) return 0;
    SDL_RaiseWindow(sdl);
    return 1;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM) {
    if (message == WM_CLOSE) DestroyWindow(window);
    return 0;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC procedure = LiveProcedure(window);
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    {
        std::lock_guard guard(stateLock);
        // A null window is allowed and queues a message for no window, as PostQuitMessage does; a
        // dead one is refused.
        if (window && !IsLive(window)) return 0;
        messages.push_back(MSG{window, message, wParam, lParam, timeGetTime()});
    }
    messagePosted.notify_all();
    return 1;
}

void PostQuitMessage(int exitCode) { PostMessageA(nullptr, WM_QUIT, WPARAM(exitCode), 0); }

BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlag) {
    if (!msg) return 0;
    // Before the lock: translated events come in through PostMessageA, which takes the same
    // non-recursive mutex.
    host::PumpSdlEvents();
    std::lock_guard guard(stateLock);
    return TakeMessage(msg, window, filterMin, filterMax, (removeFlag & PM_REMOVE) != 0) ? 1 : 0;
}

BOOL GetMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
    if (!msg) return -1;
    for (;;) {
        host::PumpSdlEvents();
        // A unique_lock, as the wait has to release it; it also ends with each round, so the pump
        // above runs unlocked.
        std::unique_lock guard(stateLock);
        if (TakeMessage(msg, window, filterMin, filterMax, true)) return msg->message == WM_QUIT ? 0 : 1;
        // SDL events do not wake the condition, so look at them again now and then.
        messagePosted.wait_for(guard, std::chrono::milliseconds(10));
    }
}

// No character messages are made from key messages.
BOOL TranslateMessage(const MSG*) { return 0; }

LRESULT DispatchMessageA(const MSG* msg) {
    // Messages without a window, WM_QUIT among them, are dropped.
    return msg && msg->hwnd ? SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}
