// SDL's events become the window messages the game handles. The dummy video driver produces no
// focus or move events of its own, so the test pushes them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "host/win32.h"
#include "internal.h"

namespace {

// Pushes SDL events into the queue and checks which window messages come out, with which
// parameters and in what order. The fixture creates a real window whose procedure appends each
// message to a shared list, then drains the start-up messages and clears the list so that a test
// sees just its own. Events have no visible effect until Dispatch pumps the queue, so tests push
// first, dispatch next and compare last.
struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Seen&) const = default;
};

// Global because a window procedure receives no pointer to the fixture.
std::vector<Seen> seen;

// Passes everything on to the default procedure after recording it. That matters for WM_CLOSE,
// which the default procedure answers by destroying the window.
LRESULT RecordEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_CREATE) seen.push_back({message, wParam, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
}

class HostEvents : public testing::Test {
protected:
    void SetUp() override {
        // A class name can be registered once per process, while SetUp runs for each test.
        static bool registered = false;
        if (!registered) {
            WNDCLASSA windowClass{};
            windowClass.lpfnWndProc = RecordEvent;
            windowClass.lpszClassName = "VarnixEventWindow";
            ASSERT_NE(RegisterClassA(&windowClass), 0);
            registered = true;
        }
        window = CreateWindowExA(0, "VarnixEventWindow", "Events", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr,
                                 nullptr);
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOWNORMAL);
        Dispatch();
        seen.clear();
    }
    void TearDown() override {
        // The close test has already destroyed its window by this point.
        if (IsWindow(window)) DestroyWindow(window);
        Dispatch();
    }

    static void Dispatch() {
        MSG msg;
        // Peeking first keeps GetMessageA from blocking when the queue is empty.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            GetMessageA(&msg, nullptr, 0, 0);
            DispatchMessageA(&msg);
        }
    }

    void PushWindowEvent(Uint8 event, int data1 = 0, int data2 = 0) {
        SDL_Event sdl{};
        sdl.type = SDL_WINDOWEVENT;
        // The event must carry the SDL id of this window to be matched to its handle.
        sdl.window.windowID = SDL_GetWindowID(host::GetSdlWindow(window));
        sdl.window.event = event;
        sdl.window.data1 = data1;
        sdl.window.data2 = data2;
        ASSERT_EQ(SDL_PushEvent(&sdl), 1);
    }

    HWND window = nullptr;
};

TEST_F(HostEvents, FocusChangesBecomeActivationMessagesInWindowsOrder) {
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);  // already active: nothing new to say
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    Dispatch();
    // Five events give eight messages, since the repeated gain adds none. Losing focus reports the
    // window before the application, and gaining it reverses the order. The high word of the
    // WM_ACTIVATE parameter marks a minimised window, hence 1 + 65536.
    const std::vector<Seen> expected = {
        {WM_ACTIVATE, WA_INACTIVE, 0}, {WM_ACTIVATEAPP, 0, 0},
        {WM_ACTIVATEAPP, 1, 0},        {WM_ACTIVATE, WA_ACTIVE, 0},
        {WM_ACTIVATE, WA_ACTIVE | (1u << 16), 0}, {WM_ACTIVATEAPP, 0, 0},  // minimised
        {WM_ACTIVATEAPP, 1, 0},        {WM_ACTIVATE, WA_ACTIVE, 0},
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(HostEvents, MovesAndCloseRequestsReachTheWindow) {
    PushWindowEvent(SDL_WINDOWEVENT_MOVED, 12, 34);
    Dispatch();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, WM_MOVE);
    // A move packs x into the low word and y into the high word.
    EXPECT_EQ(LOWORD(seen[0].lParam), 12);
    EXPECT_EQ(HIWORD(seen[0].lParam), 34);

    seen.clear();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    Dispatch();
    const std::vector<Seen> closed = {{WM_CLOSE, 0, 0}, {WM_DESTROY, 0, 0}};
    EXPECT_EQ(seen, closed);
    EXPECT_FALSE(IsWindow(window));
}

}  // namespace
