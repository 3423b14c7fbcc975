/*
 * Checks the host's window calls and its presented-frame counter against the behaviour a message
 * loop relies on. Each test gets its own popup window, whose procedure RecordMessage appends what
 * it receives to the shared list seen and then passes it to DefWindowProcA. SetUp empties the
 * queue and that list after creation, so a test compares seen with just the messages it caused.
 * Messages arrive by two paths: ShowWindow and SendMessageA call the procedure directly, while
 * posted messages wait until DispatchWaiting takes them from the queue.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/win32.h"

namespace {

struct Seen {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // Compares all four fields, window included, so that whole vectors of records can be checked
    // with one EXPECT_EQ.
    bool operator==(const Seen&) const = default;
};

// GoogleTest finds this by argument lookup when a comparison fails. The window handle is left out,
// so two records that differ only there print alike. Hex stays set on a stream until changed,
// hence the return to decimal before the parameters.
void PrintTo(const Seen& seen, std::ostream* out) {
    *out << "{message 0x" << std::hex << seen.message << std::dec << ", wParam " << seen.wParam << ", lParam "
         << seen.lParam << "}";
}

// Kept outside the fixture because the window procedure is a plain function without access to it.
// Windows of the test class all write here, and the contents outlast a test unless cleared.
std::vector<Seen> seen;
HINSTANCE createInstance = nullptr;
std::string createTitle;
int createWidth = 0;
int createHeight = 0;

// Records before the default handling, so a message that handling causes comes after its cause:
// WM_CLOSE is listed ahead of the WM_DESTROY it leads to.
LRESULT RecordMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    seen.push_back({window, message, wParam, lParam});
    if (message == WM_CREATE) {
        // The creation data is valid just for the duration of this call, so the fields are copied
        // out. The title must not be null, as std::string cannot be assigned from a null pointer.
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        createInstance = create->hInstance;
        createTitle = create->lpszName;
        createWidth = create->cx;
        createHeight = create->cy;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

constexpr UINT kAppMessage = 0x8001;

class HostMessages : public testing::Test {
protected:
    static void SetUpTestSuite() {
        static bool registered = false;  // a class lives as long as the process
        // GoogleTest calls this again when the tests are repeated in one process, and registering
        // the same name twice answers 0, which would fail the assertion below.
        if (registered) return;
        registered = true;
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = RecordMessage;
        windowClass.hInstance = Instance();
        windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        windowClass.lpszClassName = "VarnixTestWindow";
        ASSERT_NE(RegisterClassA(&windowClass), 0);
    }

    // The address of a static gives a handle that is not null and is the same on every call, so
    // the test can recognise it in the creation data.
    static HINSTANCE Instance() {
        static int token;
        return reinterpret_cast<HINSTANCE>(&token);
    }

    void SetUp() override {
        seen.clear();
        window = CreateWindowExA(0, "VarnixTestWindow", "Varnix", WS_POPUP, 0, 0, 320, 200, nullptr, nullptr,
                                 Instance(), nullptr);
        ASSERT_NE(window, nullptr);
        DrainMessages();
        // Set aside for the creation test, so that the other tests start with an empty list.
        creationMessages = seen;
        seen.clear();
    }

    void TearDown() override {
        SetExitAfterFrames(0);
        // A test may have destroyed the window already. Draining comes last, to remove what the
        // test or the destruction left queued.
        if (IsWindow(window)) DestroyWindow(window);
        DrainMessages();
    }

    // Leaves the queue empty, so that each test sees only its own messages.
    static void DrainMessages() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    // The game's loop: look, then take and hand on.
    static int DispatchWaiting() {
        int dispatched = 0;
        MSG msg;
        // GetMessageA waits when the queue is empty, so it is called only after a look has found
        // something. It answers 0 for WM_QUIT, which ends the loop without being counted.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!GetMessageA(&msg, nullptr, 0, 0)) break;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            ++dispatched;
        }
        return dispatched;
    }

    HWND window = nullptr;
    std::vector<Seen> creationMessages;
};

TEST_F(HostMessages, CreationSendsCreateWithTheInstance) {
    EXPECT_EQ(IsWindow(window), 1);
    ASSERT_EQ(creationMessages.size(), 1u);
    EXPECT_EQ(creationMessages[0].message, WM_CREATE);
    EXPECT_EQ(createInstance, Instance());
    EXPECT_EQ(createTitle, "Varnix");
    EXPECT_EQ(createWidth, 320);
    EXPECT_EQ(createHeight, 200);
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, Instance(), nullptr),
              nullptr);
}

TEST_F(HostMessages, ClassNamesIgnoreCaseAndRegisterOnce) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = RecordMessage;
    windowClass.lpszClassName = "VARNIXTESTWINDOW";
    // The name differs from the registered one in case alone, so it counts as a duplicate and is
    // refused.
    EXPECT_EQ(RegisterClassA(&windowClass), 0);
    seen.clear();
    HWND second = CreateWindowExA(0, "varnixtestwindow", "Second", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr,
                                  Instance(), nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().message, WM_CREATE);
    EXPECT_EQ(DestroyWindow(second), 1);
}

TEST_F(HostMessages, FirstShowActivatesSynchronously) {
    ShowWindow(window, SW_SHOWDEFAULT);
    const std::vector<Seen> expected = {{window, WM_ACTIVATEAPP, 1, 0}, {window, WM_ACTIVATE, WA_ACTIVE, 0}};
    EXPECT_EQ(seen, expected);
    ShowWindow(window, SW_SHOWNORMAL);
    // Pumps the queue before the second comparison, so a repeated activation would show up whether
    // it was sent or posted.
    DispatchWaiting();
    EXPECT_EQ(seen, expected);
}

TEST_F(HostMessages, PostedMessagesComeBackInOrder) {
    ASSERT_EQ(PostMessageA(window, WM_KEYDOWN, 65, 1), 1);
    ASSERT_EQ(PostMessageA(window, kAppMessage, 7, 8), 1);
    ASSERT_EQ(PostMessageA(window, WM_KEYUP, 65, 2), 1);

    MSG msg{};
    ASSERT_EQ(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE), 1);
    EXPECT_EQ(msg.message, WM_KEYDOWN);
    ASSERT_EQ(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE), 1);
    EXPECT_EQ(msg.message, WM_KEYDOWN) << "a look must not take the message";
    EXPECT_TRUE(seen.empty()) << "posting must not call the window procedure";

    // Three also means that TranslateMessage queued no character message for the key press, as
    // that would be a fourth.
    EXPECT_EQ(DispatchWaiting(), 3);
    const std::vector<Seen> expected = {
        {window, WM_KEYDOWN, 65, 1}, {window, kAppMessage, 7, 8}, {window, WM_KEYUP, 65, 2}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE), 0);
}

TEST_F(HostMessages, SendCallsTheProcedureAtOnce) {
    EXPECT_EQ(SendMessageA(window, kAppMessage, 3, 4), 0);
    const std::vector<Seen> expected = {{window, kAppMessage, 3, 4}};
    EXPECT_EQ(seen, expected);
}

TEST_F(HostMessages, QuitEndsTheMessageLoop) {
    PostQuitMessage(3);
    MSG msg{};
    ASSERT_EQ(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE), 1);
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(HostMessages, CloseDestroysTheWindowAndItsMessages) {
    PostMessageA(window, WM_CLOSE, 0, 0);
    // Queued behind the close, this message must vanish with its window: it is absent from the
    // expected list.
    PostMessageA(window, kAppMessage, 0, 0);
    DispatchWaiting();
    const std::vector<Seen> expected = {{window, WM_CLOSE, 0, 0}, {window, WM_DESTROY, 0, 0}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(IsWindow(window), 0);
    EXPECT_EQ(PostMessageA(window, kAppMessage, 0, 0), 0);
    EXPECT_EQ(DestroyWindow(window), 0);
    EXPECT_EQ(ShowWindow(window, SW_SHOWNORMAL), 0);
}

TEST_F(HostMessages, FrameLimitClosesTheWindowOnce) {
    SetExitAfterFrames(3);
    CountPresentedFrame();
    CountPresentedFrame();
    EXPECT_EQ(DispatchWaiting(), 0);
    // The third frame reaches the limit and posts the close. The fourth is still counted but must
    // not post another.
    CountPresentedFrame();
    CountPresentedFrame();
    EXPECT_EQ(GetPresentedFrameCount(), 4);
    MSG msg{};
    ASSERT_EQ(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE), 1);
    EXPECT_EQ(msg.hwnd, window);
    EXPECT_EQ(msg.message, WM_CLOSE);
    EXPECT_EQ(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE), 0);
}

TEST_F(HostMessages, SetCursorAnswersThePreviousCursor) {
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    // The answer is ignored because the cursor set before this test is not known.
    SetCursor(arrow);
    EXPECT_EQ(SetCursor(nullptr), arrow);
    EXPECT_EQ(SetCursor(arrow), nullptr);
    EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
    EXPECT_NE(GetStockObject(BLACK_BRUSH), nullptr);
}

TEST_F(HostMessages, ScreenSaverSwitch) {
    for (UINT active : {0u, 1u, 0u, 1u}) {
        EXPECT_EQ(SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, active, nullptr, 0), 1);
        // Starts at neither 0 nor 1, so a call that leaves it unwritten fails the comparison.
        BOOL reported = -1;
        EXPECT_EQ(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &reported, 0), 1);
        EXPECT_EQ(reported, BOOL(active));
    }
}

TEST_F(HostMessages, MessageBoxGoesToStandardErrorWhenHeadless) {
    for (HWND owner : {HWND(nullptr), window}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(MessageBoxA(owner, "Cannot find the CD", "Varnix", MB_OK | MB_ICONERROR), IDOK);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Varnix: Cannot find the CD\n");
    }
}

}  // namespace
