/*
 * Tests startup and fatal exits: the main window's message handling, memory clearing, chair slot
 * setup and the ways the process ends on an error. The window tests swap the renderer's control
 * entry for a recorder, send messages straight to WndProc and compare the recorded codes with the
 * globals it sets. They share one window, which is made again after a test has destroyed it. The
 * fatal paths end the process, so they run in death tests that match the exit code and the text on
 * stderr.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "datakit/languages.h"
#include "host/win32.h"
#include "platform/startup.h"
#include "support/testdir.h"
#include "vehicles/chairs.h"
#include "vehicles/traffic.h"

namespace {

std::vector<uint32_t> ControlCodes;
int MoveAnswer = 1;
// Answers 1 to each code except CONTROL_MOVE, whose answer a test can set to 0 through MoveAnswer
// to play a renderer that refuses the move.
FxBool RecordControl(FxU32 code) {
    ControlCodes.push_back(code);
    return code == CONTROL_MOVE ? MoveAnswer : 1;
}

HINSTANCE TestInstance() { return reinterpret_cast<HINSTANCE>(uintptr_t(0x5000)); }

class WindowTest : public testing::Test {
protected:
    void SetUp() override {
        saved = RenderInterface;
        savedReady = RenderInterfaceReady;
        RenderInterface.grSstControl = RecordControl;
        RenderInterfaceReady = 1;
        ProcessHandle = GetCurrentProcess();
        // The window survives from test to test, so it is created just when there is none or the
        // last test closed it. The recorder is already installed by now, so control calls made
        // during creation reach it and not a real device.
        if (!MainWindow || !IsWindow(MainWindow)) {
            ASSERT_EQ(InitWindow(TestInstance(), SW_SHOWNORMAL), 1);
        }
        // Drains messages left from creation or an earlier test before the record is cleared;
        // their codes would otherwise upset the exact counts the tests expect.
        ProcessWindowMessages();
        ControlCodes.clear();
        MoveAnswer = 1;
    }
    void TearDown() override {
        RenderInterface = saved;
        RenderInterfaceReady = savedReady;
    }
    RENDER_INTERFACE saved;
    int32_t savedReady;
};

TEST_F(WindowTest, CreatingAndShowingTheWindowKeepsTheInstanceAndActivates) {
    EXPECT_EQ(AppInstance, TestInstance());
    EXPECT_EQ(AppActive, 1);
}

TEST_F(WindowTest, ActivationMessagesSetTheStateThePriorityAndTellTheRenderer) {
    const struct {
        UINT message;
        WPARAM wParam;
        int32_t active;
        uint32_t code;
        DWORD priority;  // 0: not changed
    } cases[] = {
        {WM_ACTIVATE, WA_ACTIVE, 1, CONTROL_ACTIVATE, 0},
        {WM_ACTIVATE, WA_INACTIVE, 0, CONTROL_DEACTIVATE, 0},
        {WM_ACTIVATE, WA_ACTIVE | (1u << 16), 0, CONTROL_DEACTIVATE, 0},  // minimised
        {WM_ACTIVATEAPP, 0, 0, CONTROL_DEACTIVATE, IDLE_PRIORITY_CLASS},
        {WM_ACTIVATEAPP, 1, 1, CONTROL_ACTIVATE, HIGH_PRIORITY_CLASS},
    };
    for (const auto& c : cases) {
        // Starting from normal priority makes a row with priority 0 prove that WM_ACTIVATE leaves
        // the class alone.
        SetPriorityClass(ProcessHandle, NORMAL_PRIORITY_CLASS);
        ControlCodes.clear();
        WndProc(MainWindow, c.message, c.wParam, 0);
        EXPECT_EQ(AppActive, c.active) << c.message << " " << c.wParam;
        ASSERT_EQ(ControlCodes.size(), 1u);
        EXPECT_EQ(ControlCodes[0], c.code);
        EXPECT_EQ(GetPriorityClass(ProcessHandle), c.priority ? c.priority : NORMAL_PRIORITY_CLASS);
    }
}

TEST_F(WindowTest, KeysAreSwallowedAndTheCursorHandledHere) {
    for (UINT message : {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP})
        EXPECT_EQ(WndProc(MainWindow, message, 0x73, 0), 0) << message;
    FullScreen = 1;
    EXPECT_EQ(WndProc(MainWindow, WM_SETCURSOR, 0, 0), 1);
    EXPECT_TRUE(IsWindow(MainWindow));
}

TEST_F(WindowTest, ARefusedMoveClosesTheWindow) {
    WndProc(MainWindow, WM_MOVE, 0, 0);
    ProcessWindowMessages();
    EXPECT_TRUE(IsWindow(MainWindow));
    MoveAnswer = 0;
    WndProc(MainWindow, WM_MOVE, 0, 0);
    ASSERT_EQ(ControlCodes.size(), 2u);
    ProcessWindowMessages();
    EXPECT_FALSE(IsWindow(MainWindow));
}

TEST(ClearMemoryTest, ClearsExactlyTheLength) {
    // The block starts at offset 1 with a guard byte on each side, so a clear that rounds up to
    // whole words is caught: for length 7 the zeros end at byte 7 and byte 8 must still be 0xaa.
    for (size_t length : {size_t(0), size_t(1), size_t(4), size_t(7), size_t(13)}) {
        std::vector<uint8_t> bytes(20, 0xaa);
        EXPECT_EQ(ClearMemory(bytes.data() + 1, length), 0);
        EXPECT_EQ(bytes[0], 0xaa);
        for (size_t i = 1; i <= length; i++) EXPECT_EQ(bytes[i], 0) << length;
        EXPECT_EQ(bytes[length + 1], 0xaa) << length;
    }
}

TEST(ChairTest, SlotsCarryTheirOwnIndexAndFreeingWithoutALevelIsSafe) {
    ChairSlots[5].slot = 77;
    InitChairSlots();
    for (int i = 0; i < CHAIR_SLOT_COUNT; i++) EXPECT_EQ(ChairSlots[i].slot, i);
    FreeChairs();
    EXPECT_EQ(ChairCells, nullptr);
    EXPECT_EQ(ChairCount, 0);
}

void ReportScreenState() { std::fprintf(stderr, "ScreenOpen=%d\n", int(ScreenOpen)); }

void BootWithoutConfig() {
    TestDirectory dir;
    WriteLanguageFiles(".");
    // The handler runs as the process exits, so the final ScreenOpen value lands on stderr after
    // the error text, where the death test can match both.
    std::atexit(ReportScreenState);
    WinMain(TestInstance(), nullptr, nullptr, SW_SHOWNORMAL);
}

TEST(FatalDeathTest, WithoutConfigTheCantStartTextIsShownAndTheScreenNeverOpens) {
    // The threadsafe style starts the test program afresh for the child, so globals changed by
    // earlier tests don't reach WinMain.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string text = GetInterfaceLine("FRE", 306);
    EXPECT_EXIT(BootWithoutConfig(), testing::ExitedWithCode(FATAL_EXIT_CODE),
                "ERROR: " + text.substr(0, 20) + ".*ScreenOpen=0");
}

TEST(FatalDeathTest, AFatalErrorBeforeAnythingStartedStillEndsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(FatalError("Files missing, please reinstall"), testing::ExitedWithCode(FATAL_EXIT_CODE),
                "ERROR: Files missing, please reinstall");
}

void CrashUnderTheFilter() {
    InstallExceptionFilter();
    std::raise(SIGSEGV);
}

TEST(FatalDeathTest, AnUnhandledFaultShowsTheHandlerBoxAndFails) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CrashUnderTheFilter(), testing::ExitedWithCode(FATAL_EXIT_CODE),
                "Varnix Exception Handler: Application Error");
}

}  // namespace
