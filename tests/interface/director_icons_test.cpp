// The director's icon bar: the keys read in menus and in the edit modes, the moves between icons
// (wrapping at the bar's ends, stopping where links end, passing over disabled icons), the icon
// commands that change modes and the overlay drawn through the host's Glide library.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/DirectorPlay.h"
#include "interface/Director.h"
#include "interface/DirectorIcons.h"
#include "interface/DirectorStorage.h"
#include "platform/general.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "support/picture.h"
#include "support/testdir.h"

namespace {

// Indices into DirectorState.words: the current mode, whether keys are read as menu hits or as
// held keys, and whether the timeline is shown.
constexpr int MODE_WORD = 24, MENU_KEYS_WORD = 16, TIMELINE_WORD = 20;

class DirectorIconsTest : public testing::Test {
protected:
    void SetUp() override {
        InitMemoryTracking();
        DirectorState = DIRECTOR_STATE{};
        std::memset(KeyState, 0, sizeof KeyState);
        std::memset(PrevKeyState, 0, sizeof PrevKeyState);
        // Enabling and disabling icons writes to the shared bar table, so the whole table is
        // copied here and put back in TearDown. Without that, one test's disabled icons would
        // change the next test's moves.
        std::memcpy(keptBar, DirectorBarIcons, sizeof keptBar);
        // Each test starts in mode 12, where the bar takes moves, with icon 1 selected.
        SetDirectorMode(12, 1, 0);
    }
    void TearDown() override {
        std::memcpy(DirectorBarIcons, keptBar, sizeof keptBar);
        FreeDirectorCameras();
        FreeWaypoints();
        SetDirectorMode(0, 0, 0);
        DirectorState = DIRECTOR_STATE{};
        std::memset(KeyState, 0, sizeof KeyState);
        EXPECT_EQ(MemoryInUse, 0);
    }
    // One step of the menu: the selection is placed by hand, the flags go straight to the handler
    // without passing through the keyboard state, and the icon selected afterwards is returned.
    // Disabled icons and the mode carry over between calls.
    static int32_t Move(int32_t from, uint32_t flags) {
        SetSelectedIcon(from);
        ReplayMenuHandler(flags);
        return GetSelectedIcon();
    }
    DIRECTOR_ICON keptBar[33];
    TestDirectory dir;
};

TEST_F(DirectorIconsTest, TheArrowsWalkTheLinksWrapAtTheBarEndsAndStopWhereLinksEnd) {
    // The table's enabled states are the ones the program starts with, and each row sets its own
    // starting icon, so no row depends on where the last one ended.
    const struct {
        int32_t from;
        uint32_t flags;
        int32_t to;
    } cases[] = {
        {1, CONTROL_LEFT, 8},    // the bar wraps both ways
        {8, CONTROL_RIGHT, 1},
        {2, CONTROL_LEFT, 1},   {4, CONTROL_RIGHT, 5},
        {9, CONTROL_RIGHT, 9},   // INCAR waits until it has been chosen
        {10, CONTROL_RIGHT, 10}, // so does CHASEC
        {6, CONTROL_DOWN, 6},    // a submenu opens only when chosen
        {9, CONTROL_DOWN, 10},  {10, CONTROL_UP, 9},  {9, CONTROL_UP, 6},
        {10, CONTROL_LEFT, 10},  // reached from above: Left does nothing
        {28, CONTROL_LEFT, 9},
        {30, CONTROL_UP, 30},    // reached from the left: Up does nothing
        {31, CONTROL_RIGHT, 31}, // its right link names no icon
        {12, CONTROL_DOWN, 12},  // nothing below
        {15, CONTROL_DOWN, 18},  // the start-time and delete icons start disabled
        {18, CONTROL_UP, 15},
        {21, CONTROL_RIGHT, 21}, // the zoom icon starts disabled and ends the row
        {5, CONTROL_UP, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " flags " << c.flags);
        EXPECT_EQ(Move(c.from, c.flags), c.to);
    }
}

TEST_F(DirectorIconsTest, DisabledIconsArePassedOverAndADisabledFirstIconContinuesAtTheLast) {
    EXPECT_EQ(EnableDirectorIcon(2, 0), 1);
    EXPECT_EQ(EnableDirectorIcon(2, 0), 0) << "reports whether it was enabled";
    EXPECT_EQ(EnableDirectorIcon(3, 0), 1);
    // Going right from 1 passes over 2 and 3 and lands on 4. Going left from 4 passes over them
    // again and lands on 1.
    EXPECT_EQ(Move(1, CONTROL_RIGHT), 4);
    EXPECT_EQ(Move(4, CONTROL_LEFT), 1);
    EnableDirectorIcon(1, 0);
    // With 1, 2 and 3 all disabled, the walk left from 4 runs off the start of the bar and goes on
    // from the far end, at 8.
    EXPECT_EQ(Move(4, CONTROL_LEFT), 8);
    // The return value is the state before the call, so enabling a disabled icon reports 0.
    EXPECT_EQ(EnableDirectorIcon(2, 1), 0);
    EXPECT_EQ(Move(4, CONTROL_LEFT), 2);
    EXPECT_EQ(EnableDirectorIcon(32, 1), 0) << "no such icon";
}

TEST_F(DirectorIconsTest, IconsAreFoundOnlyInTheTableInForce) {
    SetReplayLength(500);
    ASSERT_NE(FindDirectorIcon(9), nullptr);
    EXPECT_EQ(FindDirectorIcon(0), nullptr);
    EXPECT_EQ(FindDirectorIcon(32), nullptr);
    EXPECT_EQ(FindDirectorIcon(ICON_PAUSE), nullptr);
    EXPECT_EQ(FindIconParent(28)->id, 9u);
    EXPECT_EQ(FindIconOwner(13)->id, 7u);
    // Cells are 45 pixels wide and repeat every 53, starting at 16. Column 5 and row 1 therefore
    // start at (281, 69), and this point, (325, 113), is the last pixel of the cell in both
    // directions.
    EXPECT_EQ(HitTestDirectorIcon(16 + 53 * 5 + 44, 16 + 53 + 44), 9);
    EXPECT_EQ(HitTestDirectorIcon(16 + 53 * 5 + 45, 16 + 53), 0) << "the gap between cells";
    SetDirectorMode(4, 0, 0);
    EXPECT_EQ(FindDirectorIcon(9), nullptr);
    ASSERT_NE(FindDirectorIcon(ICON_PAUSE), nullptr);
    EXPECT_EQ(GetSelectedIcon(), ICON_PAUSE);
    SetDirectorMode(13, 0, 0);
    EXPECT_EQ(FindDirectorIcon(ICON_PAUSE), nullptr);
    // The point (20, 20) lies inside the bar's first cell, so a hit here would mean that the bar's
    // table was still being searched in mode 13.
    EXPECT_EQ(HitTestDirectorIcon(20, 20), 0);
}

TEST_F(DirectorIconsTest, MenuKeysAreSingleHitsByPriorityAndEditKeysAreHeldTogether) {
    // In the menu one flag wins: Select over Down, Up over Left, Right over Fast, Plus over Minus.
    // The edit modes get the flags of all the keys together. The last row shows that End is
    // reported only there, which leaves Minus as the menu's answer.
    const struct {
        std::vector<uint8_t> keys;
        uint32_t menu, held;
    } cases[] = {
        {{}, 0, 0},
        {{28, 208}, CONTROL_SELECT, CONTROL_SELECT | CONTROL_DOWN},
        {{57}, CONTROL_SELECT, CONTROL_SELECT},
        {{200, 203}, CONTROL_UP, CONTROL_UP | CONTROL_LEFT},
        {{205, 42}, CONTROL_RIGHT, CONTROL_RIGHT | CONTROL_FAST},
        {{78, 74}, CONTROL_PLUS, CONTROL_PLUS | CONTROL_MINUS},
        {{54}, CONTROL_FAST, CONTROL_FAST},
        {{207, 74}, CONTROL_MINUS, CONTROL_END | CONTROL_MINUS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case with " << c.keys.size() << " keys, menu " << c.menu);
        std::memset(KeyState, 0, sizeof KeyState);
        for (uint8_t key : c.keys) KeyState[key] = 0x80;
        // This word alone switches between the two readings, so the same KeyState is read both
        // ways.
        DirectorState.words[MENU_KEYS_WORD] = 1;
        EXPECT_EQ(GetDirectorControls(), c.menu);
        DirectorState.words[MENU_KEYS_WORD] = 0;
        EXPECT_EQ(GetDirectorControls(), c.held);
        // Making the previous state equal to the current one turns every key down into one held
        // over from the last poll, which the menu must not report again. It is cleared after the
        // check so that the next case starts with fresh presses.
        std::memcpy(PrevKeyState, KeyState, sizeof KeyState);
        DirectorState.words[MENU_KEYS_WORD] = 1;
        EXPECT_EQ(GetDirectorControls(), 0u) << "a key held from the last poll is no hit";
        std::memset(PrevKeyState, 0, sizeof PrevKeyState);
    }
}

TEST_F(DirectorIconsTest, AKeypadKeyInTheMenuOnlyLogsAnError) {
    // These flags mean something only in the edit modes, so the menu must keep both the selection
    // and the mode.
    for (uint32_t flags : {CONTROL_PLUS, CONTROL_MINUS, CONTROL_FAST}) {
        EXPECT_EQ(Move(3, flags), 3);
        EXPECT_EQ(DirectorState.words[MODE_WORD], 12u);
    }
    EXPECT_NE(ReadBytes("debug.log").find("ReplayMenuHandler: Error! - Unknown movement/selection."), std::string::npos);
}

TEST_F(DirectorIconsTest, ChoosingIconsChangesModesAndOpensSubmenus) {
    SetReplayLength(500);
    DirectorState.words[3] = 100;
    const struct {
        int32_t icon;
        uint32_t mode;
        int32_t selected;
    } cases[] = {
        {1, 4, ICON_PAUSE}, {2, 3, ICON_PAUSE}, {3, 6, ICON_PAUSE}, {4, 5, 4},
        {6, 12, 9},          // ADDCAM drops its submenu
        {7, 12, 13},
        {9, 12, 9},          // no cop near: INCAR stays selected
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.icon);
        // Every row starts again from mode 12, because the row before may have left the bar for a
        // play mode with its own icon table.
        SetDirectorMode(12, c.icon, 0);
        ReplayMenuHandler(CONTROL_SELECT);
        EXPECT_EQ(DirectorState.words[MODE_WORD], c.mode);
        EXPECT_EQ(GetSelectedIcon(), c.selected);
    }
    // The pause icon goes back to the bar, to the icon of the mode that was playing.
    const struct {
        int32_t icon;
        int32_t back;
    } pauses[] = {{1, 1}, {2, 2}, {3, 3}};
    for (const auto& p : pauses) {
        SCOPED_TRACE(p.icon);
        SetDirectorMode(12, p.icon, 0);
        // The first Select starts the play mode and moves the selection to the pause icon. The
        // second chooses that icon, which ends the play in mode 1, with the bar back on the icon
        // that started it.
        ReplayMenuHandler(CONTROL_SELECT);
        ReplayMenuHandler(CONTROL_SELECT);
        EXPECT_EQ(DirectorState.words[MODE_WORD], 1u);
        EXPECT_EQ(GetSelectedIcon(), p.back);
    }
}

TEST_F(DirectorIconsTest, TheMenuModesShowTheTimelineAndTheEditModesReadHeldKeys) {
    SetReplayLength(500);
    const struct {
        // Modes 8 and 10 keep the bar in force but read held keys, while mode 4 shows the timeline
        // without the bar. The three properties therefore have to be set separately for each mode.
        int mode;
        uint32_t timeline, menuKeys;
        bool bar;
    } cases[] = {{0, 0, 1, false}, {1, 1, 1, true},  {4, 1, 1, false}, {8, 1, 0, true},
                 {10, 1, 0, true}, {11, 0, 1, false}, {12, 1, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        SetDirectorMode(c.mode, 1, 0);
        EXPECT_EQ(DirectorState.words[TIMELINE_WORD], c.timeline);
        EXPECT_EQ(DirectorState.words[MENU_KEYS_WORD], c.menuKeys);
        EXPECT_EQ(CurrentIconTable == DirectorBarIcons, c.bar);
    }
}

TEST_F(DirectorIconsTest, EscInPlayReturnsToTheBarAndTheFastPlayStopsWhereACameraStarts) {
    SetReplayLength(500);
    DIRECTOR_CAMERA camera{};
    ASSERT_NE(AddDirectorCamera(&camera, 2), nullptr);
    camera.startFrame = 120;
    ASSERT_NE(AddDirectorCamera(&camera, 120), nullptr);
    // TickCounter is shared with every other test in the program, so its value is put back at the
    // end.
    const uint32_t keptTicks = TickCounter;

    SetDirectorMode(4, 0, 0);
    TickCounter = 100;
    // Esc is held for one call only. That call goes from mode 4 to mode 1, and the next one, with
    // the key released, goes on to mode 12.
    KeyState[1] = 0x80;
    HandleDirector();
    EXPECT_EQ(DirectorState.words[MODE_WORD], 1u);
    EXPECT_EQ(GetSelectedIcon(), 1) << "PLAYPAU";
    KeyState[1] = 0;
    HandleDirector();
    EXPECT_EQ(DirectorState.words[MODE_WORD], 12u) << "the bar settles after its first frames";

    SetDirectorMode(6, 0, 0);
    // The second camera starts at 120. Ticks 118 and 119 leave the fast play running, and the call
    // at tick 120 stops it on exactly that frame.
    const struct {
        uint32_t tick, mode;
    } steps[] = {{118, 6}, {119, 6}, {120, 1}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.tick);
        TickCounter = step.tick;
        HandleDirector();
        EXPECT_EQ(DirectorState.words[MODE_WORD], step.mode);
    }
    EXPECT_EQ(GetSelectedIcon(), 3) << "PLAYCAM";
    TickCounter = keptTicks;
}

// ---- The overlay drawn ----

class DirectorOverlayTest : public DirectorIconsTest {
protected:
    void SetUp() override {
        DirectorIconsTest::SetUp();
        // A device left open by an earlier test is shut down first, so that the selection and
        // opening below start from nothing. TearDown closes in the reverse order, before the base
        // class checks for leftover memory.
        ShutdownRenderDevices();
        ScreenWidth = 640;
        ScreenHeight = 480;
        ASSERT_EQ(SelectRenderDevice(0, 0, 0), 1);
        ASSERT_EQ(InitRenderHardware(), 1);
        ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
        GlideActive = 1;
        ViewWindowScale = 1.0f;
        // The remembered blend mode belongs to the device before this one, so it is marked unset
        // and the first draw has to set its own.
        CurrentBlendMode = BLEND_MODE_UNSET;
        LoadDirectorIcons();  // no texture table: plain squares
    }
    void TearDown() override {
        CloseScreen();
        ShutdownRenderDevices();
        GlideActive = 0;
        DirectorIconsTest::TearDown();
    }
    // Reads part of the back buffer, where the drawing is before any swap. The stride is in bytes
    // and a pixel takes two, hence the halving. The picture is taken before the unlock because the
    // library's pointer is good only while the lock is held.
    static Picture Frame(int x, int y, int width, int height) {
        FRAME_BUFFER_INFO info{};
        info.lfb.size = sizeof info.lfb;
        EXPECT_EQ(LockFrameBuffer(GR_BUFFER_BACKBUFFER, &info), 1);
        const auto* pixels = static_cast<const uint16_t*>(info.lfb.lfbPtr);
        Picture picture = CopyPicture(pixels, int(info.lfb.strideInBytes / 2), x, y, width, height);
        UnlockFrameBuffer(GR_BUFFER_BACKBUFFER);
        return picture;
    }
};

TEST_F(DirectorOverlayTest, TheOpenSubmenuAndTheTimelineOfThreeCamerasAreDrawn) {
    SetReplayLength(900);
    const int32_t types[] = {0, 2, 17};
    const int32_t starts[] = {2, 250, 420};
    for (int i = 0; i < 3; i++) {
        DIRECTOR_CAMERA camera{};
        camera.type = types[i];
        camera.startFrame = starts[i];
        ASSERT_NE(AddDirectorCamera(&camera, starts[i]), nullptr);
    }
    DirectorState.words[3] = 300;
    // One disabled icon is put in the picture, so that its look is compared along with the enabled
    // and the selected ones.
    EnableDirectorIcon(3, 0);
    SetSelectedIcon(10);  // CHASEC in the ADDCAM column
    DirectorState.words[11] = 0xffff00;
    ClearScreen();
    DrawDirectorOverlay();
    const Picture shot = Frame(0, 0, 640, 480);
    EXPECT_TRUE(MatchesPicture("director_overlay_submenu", shot));
    // The chase camera's red starts a frame before its start, 4 + 1 frames into the window.
    EXPECT_EQ(shot.At(20, 448), 0);
    EXPECT_NE(shot.At(22, 448), 0);

    // A frame drawn with the overlay hidden serves as the reference for an empty one. The flag is
    // cleared again before mode 13 is set, so that the mode alone must keep the overlay away.
    OverlayHidden = 1;
    ClearScreen();
    DrawDirectorOverlay();
    const Picture hidden = Frame(0, 0, 640, 480);
    ClearScreen();
    OverlayHidden = 0;
    SetDirectorMode(13, 0, 0);
    DrawDirectorOverlay();
    EXPECT_EQ(Frame(0, 0, 640, 480).pixels, hidden.pixels) << "a watched replay draws no overlay";
}

}  // namespace
