/*
 * Drives the input layer from fake devices and checks what the game sees. Tests set host keys,
 * script lines or fake joystick axes and buttons, call PollInput, then read KeyState, the joystick
 * globals, the hit functions or the pad bits from ReadPadFromKeys. Fake joysticks have to be added
 * before InitInput, which builds the list, and InputDevice has to be set after it, because
 * InitInput puts it back to 0. Presses are found by comparing a poll with the one before, so the
 * number of polls matters in many tests. The state is global, and the base fixture resets it
 * around each test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "frontend/config.h"
#include "frontend/frontend.h"
#include "host/dinput.h"
#include "host/host.h"
#include "interface/Director.h"
#include "interface/pause.h"
#include "interface/replays.h"
#include "platform/general.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "support/testdir.h"
#include "vehicles/controls.h"

namespace {

constexpr uint8_t KEY_1 = 0x02, KEY_RETURN = 0x1C, KEY_J = 0x24, KEY_APOSTROPHE = 0x28, KEY_BACKSLASH = 0x2B;
constexpr uint8_t KEY_Z = 0x2C, KEY_X = 0x2D, KEY_C = 0x2E, KEY_H = 0x23, KEY_SLASH = 0x35, KEY_SPACE = 0x39;
constexpr uint8_t KEY_A = 0x1E, KEY_F1 = 0x3B;

// An arbitrary non-null value that stands in for a module handle; it is only passed on to
// InitWindow.
HINSTANCE TestInstance() { return reinterpret_cast<HINSTANCE>(uintptr_t(0x5000)); }

// An SDL axis value that the game's axis settings (-127..127, dead zone 1000) turn into the
// position.
int RawFor(int32_t position) {
    static int raw[255];
    static bool found[255];
    // The table is built on the first call by trying all 65536 raw values. Index 127 is position
    // 0, which raw value 0 reaches, so its flag also tells that the table is complete.
    if (!found[127]) {
        for (int value = -32768; value <= 32767; ++value) {
            const int32_t at = ScaleJoystickAxis(value, -127, 127, 1000) + 127;
            // Only the first hit is kept, so each position gets the lowest raw value that produces
            // it. Adding 127 moves -127..127 to the indexes 0..254.
            if (!found[at]) raw[at] = value;
            found[at] = true;
        }
    }
    EXPECT_TRUE(found[position + 127]) << position;
    return raw[position + 127];
}

// Reads the pad from the key state of the last poll without polling again. EXPECT_EQ takes its
// arguments by reference, so pad is compared after the call has written it; the 0xdead start value
// makes a call that writes nothing stand out.
uint32_t Pad() {
    uint32_t pad = 0xdead;
    EXPECT_EQ(ReadPadFromKeys(&pad), pad);
    return pad;
}

// Gives each test a window, no joysticks, no held keys and neutral options. It does not start
// input itself, so that a derived fixture or a test can add fake joysticks first and then call
// StartInput.
class InputTest : public testing::Test {
protected:
    void SetUp() override {
        LogFilePosition = 0;
        // The window outlives a single test and is only made when there is none yet.
        if (!MainWindow || !IsWindow(MainWindow)) {
            ASSERT_EQ(InitWindow(TestInstance(), SW_SHOWNORMAL), 1);
        }
        ProcessWindowMessages();
        RemoveFakeJoysticks();
        ReleaseHostKeys();
        ClearInputScript();
        SetExitAfterFrames(0);
        MenuInputMode = 0;
        ReplayMode = 0;
        JoystickBindWait = 0;
        GamePaused = 0;
        CrashJolt = 0;
        ForceFeedbackEnabled = 0;
        AnalogueSteeringOption = 0;
        JoystickDeadZone = 0;
    }
    void TearDown() override {
        // Input is shut down first, while the fake joysticks it may hold still exist.
        ShutdownInput();
        RemoveFakeJoysticks();
        ReleaseHostKeys();
        ClearInputScript();
        InputDevice = 0;
        JoystickBindWait = 0;
        MenuInputMode = 0;
        ReplayMode = 0;
        GamePaused = 0;
        CrashJolt = 0;
        ForceFeedbackEnabled = 0;
    }

    // Starts input and clears both the current and the previous state, so that whatever is held at
    // the first poll counts as newly pressed. AppActive has to be 1, since PollInput returns 0
    // without it.
    void StartInput() {
        ASSERT_EQ(InitInput(), 1);
        AppActive = 1;
        std::memset(KeyState, 0, sizeof KeyState);
        std::memset(PrevKeyState, 0, sizeof PrevKeyState);
        JoystickState = PrevJoystickState = DIJOYSTATE{};
        JoystickX = JoystickY = PrevJoystickX = PrevJoystickY = 0;
    }

    uint32_t PollPad() {
        EXPECT_EQ(PollInput(), 1);
        return Pad();
    }

    TestDirectory dir;  // the debug log is written here
};

class KeyboardInputTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        StartInput();
    }
};

// Each script line gives a frame number, a key and its new state. The poll comes before
// CountPresentedFrame, so a line for frame 1 first shows in the second poll. Key names are taken
// in either case, and the comment line is not counted among the 4 events.
TEST_F(KeyboardInputTest, ScriptedKeysGiveTheirPadBitsForExactlyThePollsTheyAreHeld) {
    WriteBytes("keys.txt",
               "# accelerate, then steer left while still accelerating\n"
               "1 APOSTROPHE down\n"
               "2 z down\n"
               "3 APOSTROPHE up\n"
               "4 Z up\n");
    ASSERT_EQ(LoadInputScript("keys.txt"), 4);
    const uint32_t expected[] = {0, PAD_ACCELERATE, PAD_ACCELERATE | PAD_STEER_LEFT, PAD_STEER_LEFT, 0, 0};
    for (int frame = 0; frame < 6; ++frame) {
        EXPECT_EQ(PollPad(), expected[frame]) << "after " << frame << " frames";
        CountPresentedFrame();
    }
}

TEST_F(KeyboardInputTest, EachBoundKeyGivesItsPadBitAndTheOthersNone) {
    const struct {
        uint8_t key;
        uint32_t pad;
    } cases[] = {
        {KEY_Z, PAD_STEER_LEFT}, {KEY_X, PAD_STEER_RIGHT}, {KEY_APOSTROPHE, PAD_ACCELERATE}, {KEY_SLASH, PAD_BRAKE},
        {KEY_SPACE, PAD_FULL_LOCK}, {KEY_RETURN, PAD_HANDBRAKE}, {KEY_BACKSLASH, PAD_BURNOUT}, {KEY_C, PAD_CRUISE},
        {KEY_H, PAD_HORN}, {KEY_F1, 0}, {KEY_J, 0}, {KEY_1, 0},
    };
    for (const auto& c : cases) {
        // Host keys stay down until released, so without this the bits of earlier rows would add
        // up.
        ReleaseHostKeys();
        SetHostKey(c.key, 1);
        EXPECT_EQ(PollPad(), c.pad) << "key 0x" << std::hex << int(c.key);
    }
}

TEST_F(KeyboardInputTest, ABindingMovesTheActionToTheNewKey) {
    // Slot 6 holds the key for accelerating. The change does not reach other tests, because
    // InitInput restores the default bindings.
    KEY_BINDINGS[6] = KEY_A;
    SetHostKey(KEY_APOSTROPHE, 1);
    EXPECT_EQ(PollPad(), 0u);
    SetHostKey(KEY_A, 1);
    EXPECT_EQ(PollPad(), PAD_ACCELERATE);
}

// A hit needs the key down in this poll and up in the one before, while IsAnyKeyPressed reports
// the held state. A release has to be seen by a poll before the same key can be hit again.
TEST_F(KeyboardInputTest, AHeldKeyIsHitOnTheFirstPollOnly) {
    SetHostKey(KEY_Z, 1);
    const int hits[] = {1, 0, 0};
    for (int hit : hits) {
        ASSERT_EQ(PollInput(), 1);
        EXPECT_EQ(IsKeyHit(KEY_Z), hit);
        EXPECT_EQ(IsAnyKeyPressed(), 1);
    }
    SetHostKey(KEY_Z, 0);
    ASSERT_EQ(PollInput(), 1);
    EXPECT_EQ(IsKeyHit(KEY_Z), 0);
    EXPECT_EQ(IsAnyKeyPressed(), 0);
    SetHostKey(KEY_Z, 1);
    ASSERT_EQ(PollInput(), 1);
    EXPECT_EQ(IsKeyHit(KEY_Z), 1);
}

TEST_F(KeyboardInputTest, OnlyTheLowEightBitsOfAKeyCodeCount) {
    SetHostKey(KEY_Z, 1);
    ASSERT_EQ(PollInput(), 1);
    // 0x12C and 0xFF2C both come down to 0x2C, the Z key, while 0x12D comes down to X, which is
    // not held.
    EXPECT_EQ(IsKeyHit(0x100u | KEY_Z), 1);
    EXPECT_EQ(IsKeyHit(0xff00u | KEY_Z), 1);
    EXPECT_EQ(IsKeyHit(0x100u | KEY_X), 0);
}

TEST_F(KeyboardInputTest, ReplayPlaybackGivesAnEmptyPadWhateverIsHeld) {
    SetHostKey(KEY_APOSTROPHE, 1);
    SetHostKey(KEY_Z, 1);
    // Mode 2 is playback: the pad must stay empty although both keys are held. The same keys count
    // again in mode 1.
    ReplayMode = 2;
    EXPECT_EQ(PollPad(), 0u);
    ReplayMode = 1;  // recording reads the keys
    EXPECT_EQ(PollPad(), PAD_ACCELERATE | PAD_STEER_LEFT);
}

TEST_F(KeyboardInputTest, NothingIsReadWhileTheApplicationIsInactiveOrAfterShutDown) {
    SetHostKey(KEY_Z, 1);
    ASSERT_EQ(PollInput(), 1);
    SetHostKey(KEY_Z, 0);
    AppActive = 0;
    EXPECT_EQ(PollInput(), 0);
    EXPECT_EQ(KeyState[KEY_Z], 0x80);  // the key stays down until the next read
    AppActive = 1;
    // AppActive is 1 again here, so the failing poll below is due to the shutdown alone.
    ShutdownInput();
    EXPECT_EQ(PollInput(), 0);
}

TEST_F(KeyboardInputTest, DevicesAreAcquiredByKindAndReacquiringLogsAFormatThatCannotBeSet) {
    EXPECT_EQ(AcquireInputDevice(INPUT_DEVICE_KEYBOARD), 1);
    EXPECT_EQ(AcquireInputDevice(INPUT_DEVICE_MOUSE), 1);
    EXPECT_EQ(AcquireInputDevice(INPUT_DEVICE_JOYSTICK), 0);  // none selected
    EXPECT_EQ(AcquireInputDevice(3), 0);
    EXPECT_EQ(DIReAcquire(3), 0);
    // A device that is still acquired refuses a new data format.
    EXPECT_EQ(DIReAcquire(INPUT_DEVICE_KEYBOARD), 1);
    // The failure is only logged: DIReAcquire still returned 1 for the keyboard.
    EXPECT_NE(ReadBytes("debug.log").find("DIReAcquire: SetDataFormat failed\n"), std::string::npos);
}

TEST_F(InputTest, WithoutAJoystickTheKeyboardWorksAndTheLogSaysSo) {
    StartInput();
    EXPECT_EQ(JoystickCount, 0);
    EXPECT_EQ(GetSelectedJoystick(), 0);
    EXPECT_NE(ReadBytes("debug.log").find("InitInput: No joystick found\n"), std::string::npos);
    SetHostKey(KEY_APOSTROPHE, 1);
    EXPECT_EQ(PollPad(), PAD_ACCELERATE);
    // With the joystick chosen as controller and none present, the poll fails as a whole, although
    // the keyboard worked just before.
    InputDevice = 2;
    EXPECT_EQ(PollInput(), 0);
}

TEST_F(InputTest, InitialisingAgainStartsOverWithTheDefaults) {
    AddFakeJoystick("Pad", 0);
    StartInput();
    // These three values are moved off their defaults so that the second start has something to
    // undo.
    KEY_BINDINGS[4] = KEY_A;
    JoystickButtonMap[0] = 5;
    InputDevice = 2;
    StartInput();
    // The list is built anew, so the one joystick is not counted twice.
    EXPECT_EQ(JoystickCount, 1);
    EXPECT_EQ(InputDevice, 0u);
    EXPECT_EQ(std::memcmp(KEY_BINDINGS, DefaultKeyBindings, KEY_BINDING_SLOTS), 0);
    EXPECT_EQ(std::memcmp(JoystickButtonMap, DefaultJoystickMap, JOYSTICK_MAP_COUNT), 0);
}

// Runs with one fake joystick that supports force feedback and is the chosen controller.
// InputDevice is set last because InitInput sets it to 0.
class JoystickInputTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        AddFakeJoystick("Test Pad", 1);
        StartInput();
        InputDevice = 2;
    }
    // Takes positions in the game's range, so that tests can name thresholds such as 63 and 64
    // directly; RawFor finds a raw value for each.
    static void Stick(int32_t x, int32_t y) {
        SetFakeJoystickAxis(0, 0, RawFor(x));
        SetFakeJoystickAxis(0, 1, RawFor(y));
    }
    static void ReleaseButtons() {
        for (int button = 0; button < 32; ++button) SetFakeJoystickButton(0, button, 0);
    }
};

// Steering begins at 32 to either side, accelerating and braking at 64. Full lock comes from the
// stick only with analogue steering on and from 97 outwards: 96 gives plain steering, and so does
// 97 with the option off. The last row shows stick and button bits being combined.
TEST_F(JoystickInputTest, TheStickAndButtonsPressTheActionsTheyAreMappedTo) {
    const struct {
        int32_t x, y;
        int button;  // -1: none
        uint32_t analogue;
        uint32_t pad;
    } cases[] = {
        {0, -64, -1, 0, PAD_ACCELERATE},
        {0, -63, -1, 0, 0},
        {0, 63, -1, 0, 0},
        {0, 64, -1, 0, PAD_BRAKE},
        {-32, 0, -1, 0, PAD_STEER_LEFT},
        {-31, 0, -1, 0, 0},
        {31, 0, -1, 0, 0},
        {32, 0, -1, 0, PAD_STEER_RIGHT},
        {97, 0, -1, 1, PAD_STEER_RIGHT | PAD_FULL_LOCK},
        {96, 0, -1, 1, PAD_STEER_RIGHT},
        {-97, 0, -1, 1, PAD_STEER_LEFT | PAD_FULL_LOCK},
        {97, 0, -1, 0, PAD_STEER_RIGHT},
        {0, 0, 0, 0, PAD_FULL_LOCK},
        {0, 0, 2, 0, PAD_HANDBRAKE},
        {0, 0, 1, 0, PAD_BURNOUT},
        {0, 0, 6, 0, PAD_CRUISE},
        {0, 0, 7, 0, PAD_HORN},
        {0, 0, 3, 0, 0},  // look back: a camera key, no pad bit
        {-127, 127, 7, 1, PAD_STEER_LEFT | PAD_FULL_LOCK | PAD_BRAKE | PAD_HORN},
    };
    for (const auto& c : cases) {
        // Buttons keep their state between rows, so the last row's button has to be let go.
        ReleaseButtons();
        Stick(c.x, c.y);
        if (c.button >= 0) SetFakeJoystickButton(0, c.button, 1);
        AnalogueSteeringOption = c.analogue;
        EXPECT_EQ(PollPad(), c.pad) << "stick " << c.x << "," << c.y << " button " << c.button;
        EXPECT_EQ(JoystickX, c.x);
        EXPECT_EQ(JoystickY, c.y);
        EXPECT_EQ(AnalogueSteering, int32_t(c.analogue));
    }
}

// While the joystick is the controller, a keyboard key bound to one of its actions is cleared even
// if held. J gives no pad bit, so its key state is checked directly; F1 belongs to no joystick
// action and still registers.
TEST_F(JoystickInputTest, KeyboardKeysOfJoystickActionsAreDeadAndTheOthersWork) {
    Stick(0, 0);
    for (uint8_t key : {KEY_Z, KEY_X, KEY_APOSTROPHE, KEY_SLASH, KEY_SPACE, KEY_J, KEY_F1}) SetHostKey(key, 1);
    EXPECT_EQ(PollPad(), 0u);
    EXPECT_EQ(KeyState[KEY_J], 0);
    EXPECT_EQ(IsKeyHit(KEY_F1), 1);
}

TEST_F(JoystickInputTest, AButtonOrStickPushIsHitOnce) {
    SetFakeJoystickButton(0, 0, 1);
    Stick(0, -64);
    const int hits[] = {1, 0, 0};
    for (int hit : hits) {
        ASSERT_EQ(PollInput(), 1);
        // Button 0 is mapped to the action of the space key, so one press shows both as that key
        // and as joystick control 0.
        EXPECT_EQ(IsKeyHit(KEY_SPACE), hit);
        EXPECT_EQ(IsJoyControlHit(0), hit);
        EXPECT_EQ(IsJoyControlHit(JOY_CONTROL_STICK_UP), hit);
        EXPECT_EQ(IsJoyControlHit(JOY_CONTROL_STICK_DOWN), 0);
        // No control and a number outside the known controls are never hit.
        EXPECT_EQ(IsJoyControlHit(JOY_CONTROL_NONE), 0);
        EXPECT_EQ(IsJoyControlHit(200), 0);
    }
}

// In menus both axes press arrows from 32, while driving needs 64 on the vertical one. The arrow
// stays down in KeyState as long as the stick is held, but is hit only once.
TEST_F(JoystickInputTest, InAMenuTheStickPressesArrowsEveryPollAndIsHitOnce) {
    MenuInputMode = 1;
    const struct {
        int32_t x, y;
        uint8_t key;
    } cases[] = {{-32, 0, DIK_LEFT}, {32, 0, DIK_RIGHT}, {0, -32, DIK_UP}, {0, 32, DIK_DOWN}};
    for (const auto& c : cases) {
        Stick(0, 0);
        // A poll with the stick centred makes the push that follows a new one.
        ASSERT_EQ(PollInput(), 1);
        Stick(c.x, c.y);
        const int hits[] = {1, 0, 0};
        for (int hit : hits) {
            ASSERT_EQ(PollInput(), 1);
            EXPECT_EQ(KeyState[c.key], 0x80) << int(c.key);
            EXPECT_EQ(IsKeyHit(c.key), hit) << int(c.key);
        }
        // The stick must not press the driving keys as well while a menu is open.
        EXPECT_EQ(KeyState[KEY_Z] | KeyState[KEY_X] | KeyState[KEY_APOSTROPHE] | KeyState[KEY_SLASH], 0);
    }
    // One step short of the threshold on both axes presses nothing.
    Stick(-31, 31);
    ASSERT_EQ(PollInput(), 1);
    EXPECT_EQ(KeyState[DIK_LEFT] | KeyState[DIK_RIGHT] | KeyState[DIK_UP] | KeyState[DIK_DOWN], 0);
}

// Unlike the stick, the buttons set their key only in the poll that first sees them down. On the
// second poll they are still held, yet both keys are up.
TEST_F(JoystickInputTest, InAMenuTheFirstButtonsAreReturnAndEscapeWhenNewlyPressed) {
    MenuInputMode = 1;
    SetFakeJoystickButton(0, 0, 1);
    SetFakeJoystickButton(0, 1, 1);
    ASSERT_EQ(PollInput(), 1);
    EXPECT_EQ(IsKeyHit(DIK_RETURN), 1);
    EXPECT_EQ(IsKeyHit(DIK_ESCAPE), 1);
    ASSERT_EQ(PollInput(), 1);
    EXPECT_EQ(KeyState[DIK_RETURN] | KeyState[DIK_ESCAPE], 0);
}

TEST_F(JoystickInputTest, WhileAButtonIsBeingBoundMenusGetNothingFromTheJoystick) {
    MenuInputMode = 1;
    JoystickBindWait = 1;
    // This poll sees everything released, so the button set below counts as newly pressed.
    ASSERT_EQ(PollInput(), 1);
    SetFakeJoystickButton(0, 0, 1);
    Stick(-127, -127);
    ASSERT_EQ(PollInput(), 1);
    EXPECT_EQ(IsAnyKeyPressed(), 0);
    EXPECT_EQ(IsJoyControlHit(0), 1);  // the controls screen sees the button itself
}

TEST_F(JoystickInputTest, ReplayPlaybackLeavesTheStickToTheRecording) {
    Stick(100, -100);
    SetHostKey(KEY_H, 1);
    ReplayMode = 2;
    // A marker value: if playback let the poll write the stick position, it would become 100.
    JoystickX = 42;
    EXPECT_EQ(PollPad(), 0u);
    EXPECT_EQ(JoystickX, 42);
    MenuInputMode = 1;  // menus read the joystick even then
    ASSERT_EQ(PollInput(), 1);
    EXPECT_EQ(JoystickX, 100);
}

TEST_F(JoystickInputTest, TheKeyboardAsControllerLeavesTheJoystickValuesAtZero) {
    InputDevice = 0;
    AnalogueSteeringOption = 1;
    Stick(-127, 127);
    for (int poll = 0; poll < 2; ++poll) {
        // The marker is written again before each poll, which shows that every poll sets the
        // values to zero and not just the first one.
        JoystickX = JoystickY = AnalogueSteering = 99;
        ASSERT_EQ(PollInput(), 1);
        EXPECT_EQ(JoystickX, 0);
        EXPECT_EQ(JoystickY, 0);
        EXPECT_EQ(AnalogueSteering, 0);
    }
}

// A failed poll leaves JoystickX at 50 although the stick has moved to -50. Once the device is
// back, one more poll fails because it only acquires the device again; the next one reads -50.
TEST_F(JoystickInputTest, ALostJoystickKeepsItsLastValuesUntilItIsReacquired) {
    Stick(50, 0);
    ASSERT_EQ(PollInput(), 1);
    SetFakeJoystickLost(0, 1);
    Stick(-50, 0);
    EXPECT_EQ(PollInput(), 0);
    EXPECT_EQ(PollInput(), 0);
    EXPECT_EQ(JoystickX, 50);
    SetFakeJoystickLost(0, 0);
    EXPECT_EQ(PollInput(), 0);  // this poll re-acquires it
    EXPECT_EQ(PollInput(), 1);
    EXPECT_EQ(JoystickX, -50);
    // A lost device is no longer acquired, so its data format can be set again without the failure
    // that a device still held would log.
    EXPECT_EQ(ReadBytes("debug.log").find("SetDataFormat failed"), std::string::npos);
}

// Setting n gives a zone of (n + 1) * 1000, so 4 gives 5000; from 5 on the setting itself is
// rewritten to 0. Raw 4000 lies inside the zone of setting 4 only, and 20000 lies outside all of
// them.
TEST_F(JoystickInputTest, TheDeadZoneSettingPicksTheZoneAndOutOfRangeSettingsBecomeTheFirst) {
    const struct {
        uint32_t setting, stored;
        DWORD zone;
    } cases[] = {{0, 0, 1000}, {1, 1, 2000}, {2, 2, 3000}, {4, 4, 5000}, {5, 0, 1000}, {7, 0, 1000}};
    for (const auto& c : cases) {
        JoystickDeadZone = c.setting;
        EXPECT_EQ(SetJoystickDeadZone(), 1);
        EXPECT_EQ(JoystickDeadZone, c.stored);
        for (int raw : {4000, 20000}) {
            SetFakeJoystickAxis(0, 0, raw);
            SetFakeJoystickAxis(0, 1, -raw);
            ASSERT_EQ(PollInput(), 1);
            EXPECT_EQ(JoystickX, ScaleJoystickAxis(raw, -127, 127, c.zone)) << c.setting << " " << raw;
            EXPECT_EQ(JoystickY, ScaleJoystickAxis(-raw, -127, 127, c.zone)) << c.setting << " " << raw;
        }
    }
    // With the keyboard as controller the call returns 0 and leaves even an out-of-range setting
    // as it is.
    InputDevice = 0;
    JoystickDeadZone = 7;
    EXPECT_EQ(SetJoystickDeadZone(), 0);
    EXPECT_EQ(JoystickDeadZone, 7u);
}

// Effect 0 is the jolt and effect 1 the rumble, in the order they were made. Durations are in
// microseconds, so the jolt lasts a quarter of a second and the rumble 15 milliseconds. Starting
// input only creates them; neither is played yet.
TEST_F(JoystickInputTest, TheEffectsAreMadeAsTheJoltAndRumbleNeedThem) {
    EXPECT_EQ(JoystickForceFeedback, 1);
    FakeEffectRecord jolt{}, rumble{};
    ASSERT_EQ(GetFakeJoystickEffect(0, 0, &jolt), 1);
    ASSERT_EQ(GetFakeJoystickEffect(0, 1, &rumble), 1);
    EXPECT_EQ(jolt.duration, 250000u);
    EXPECT_EQ(jolt.gain, 10000u);
    EXPECT_EQ(jolt.axisCount, 2u);
    EXPECT_EQ(jolt.magnitude, 0);
    EXPECT_EQ(rumble.duration, 15000u);
    EXPECT_EQ(rumble.gain, 7500u);
    EXPECT_EQ(rumble.axisCount, 1u);
    EXPECT_EQ(rumble.direction[1], 1);
    EXPECT_EQ(rumble.magnitude, 5000);
    EXPECT_EQ(jolt.starts + rumble.starts, 0);
}

// A jolt seen by an unpaused poll is remembered until it can be sent, even if CrashJolt is back at
// 0 by then. Sending needs force feedback on and the joystick as controller, and happens once for
// each latched jolt.
TEST_F(JoystickInputTest, AJoltIsLatchedUnpausedAndSentWithForceFeedbackOnToTheJoystick) {
    FakeEffectRecord jolt{};
    // Refreshes the shared record as well as returning the count, so jolt's fields are only
    // current after a call to this.
    auto starts = [&] {
        GetFakeJoystickEffect(0, 0, &jolt);
        return jolt.starts;
    };
    CrashJolt = 5000;
    ASSERT_EQ(PollInput(), 1);  // force feedback off: latched, not sent
    CrashJolt = 0;
    EXPECT_EQ(starts(), 0);
    ForceFeedbackEnabled = 1;
    ASSERT_EQ(PollInput(), 1);
    EXPECT_EQ(starts(), 1);
    EXPECT_EQ(jolt.magnitude, 5000);
    // The direction keeps the signed strength, while the magnitude holds its size.
    EXPECT_EQ(jolt.direction[0], 5000);
    EXPECT_EQ(jolt.direction[1], 0);
    ASSERT_EQ(PollInput(), 1);
    EXPECT_EQ(starts(), 1);  // sent once

    GamePaused = 1;
    CrashJolt = 3000;
    ASSERT_EQ(PollInput(), 1);
    GamePaused = 0;
    CrashJolt = 0;
    ASSERT_EQ(PollInput(), 1);
    EXPECT_EQ(starts(), 1);  // never latched

    // With the keyboard as controller the jolt is latched but held back; it goes out at the first
    // poll after the joystick is chosen again.
    InputDevice = 0;
    CrashJolt = 2000;
    ASSERT_EQ(PollInput(), 1);
    CrashJolt = 0;
    EXPECT_EQ(starts(), 1);
    InputDevice = 2;
    ASSERT_EQ(PollInput(), 1);
    EXPECT_EQ(starts(), 2);
    EXPECT_EQ(jolt.magnitude, 2000);
}

// 46341 is the smallest number whose square, 2147488281, no longer fits a signed 32-bit integer,
// so the size must not come from a 32-bit square. INT32_MIN has no positive counterpart and is
// held at INT32_MAX.
TEST_F(JoystickInputTest, TheJoltMagnitudeIsTheStrengthsSizeForEveryStrength) {
    ForceFeedbackEnabled = 1;
    const struct {
        int32_t strength, magnitude;
    } cases[] = {{5000, 5000},     {-5000, 5000},         {46341, 46341},
                 {-46341, 46341},  {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}};
    for (const auto& c : cases) {
        CrashJolt = c.strength;
        ASSERT_EQ(PollInput(), 1);
        FakeEffectRecord jolt{};
        ASSERT_EQ(GetFakeJoystickEffect(0, 0, &jolt), 1);
        EXPECT_EQ(jolt.magnitude, c.magnitude) << c.strength;
        EXPECT_EQ(jolt.direction[0], c.strength);
    }
}

TEST_F(JoystickInputTest, ARequestedRumblePlaysAtTheNextPoll) {
    ForceFeedbackEnabled = 1;
    EXPECT_EQ(RequestRumble(3000), 1);
    ASSERT_EQ(PollInput(), 1);
    // The second poll shows that a request is used up by the first: the effect has been started
    // once, not twice.
    ASSERT_EQ(PollInput(), 1);
    FakeEffectRecord rumble{};
    ASSERT_EQ(GetFakeJoystickEffect(0, 1, &rumble), 1);
    EXPECT_EQ(rumble.starts, 1);
    EXPECT_EQ(rumble.magnitude, 3000);
    EXPECT_EQ(SetRumble(1, 2), 0);
}

TEST_F(JoystickInputTest, ShuttingDownReleasesTheEffects) {
    // The fake joystick stays until TearDown, so its effect records can still be read after the
    // shutdown.
    ShutdownInput();
    FakeEffectRecord jolt{}, rumble{};
    ASSERT_EQ(GetFakeJoystickEffect(0, 0, &jolt), 1);
    ASSERT_EQ(GetFakeJoystickEffect(0, 1, &rumble), 1);
    EXPECT_EQ(jolt.released, 1);
    EXPECT_EQ(rumble.released, 1);
    EXPECT_EQ(JoystickCount, 0);
    EXPECT_EQ(JoystickForceFeedback, 0);
}

// Leaves the start of input to each test, since the list is only built then and every test needs
// different joysticks.
class JoystickListTest : public InputTest {};

TEST_F(JoystickListTest, LongNamesAreCutToTwentyEightCharactersAndDots) {
    // A name of 31 characters is kept whole. From 32 on it becomes 28 characters and three dots,
    // which is 31 again, so no listed name is longer. An empty name is kept as it is.
    const std::string name31(31, 'a'), name32 = std::string(28, 'b') + "cdef", name40(40, 'c');
    for (const std::string& name : {name31, name32, name40, std::string()}) AddFakeJoystick(name.c_str(), 0);
    StartInput();
    ASSERT_EQ(JoystickCount, 4);
    EXPECT_EQ(std::string(JoystickNames[0]), name31);
    EXPECT_EQ(std::string(JoystickNames[1]), std::string(28, 'b') + "...");
    EXPECT_EQ(std::string(JoystickNames[2]), std::string(28, 'c') + "...");
    EXPECT_EQ(std::string(JoystickNames[3]), "");
}

TEST_F(JoystickListTest, ANinthJoystickIsNotListed) {
    for (int i = 1; i <= 9; ++i) AddFakeJoystick(("Pad " + std::to_string(i)).c_str(), 0);
    StartInput();
    EXPECT_EQ(JoystickCount, 8);
    EXPECT_EQ(std::string(JoystickNames[7]), "Pad 8");
    // The list holds 8, so index 7 is the last that can be selected.
    EXPECT_EQ(SelectJoystick(7), 1);
    EXPECT_EQ(SelectJoystick(8), 0);
}

TEST_F(JoystickListTest, SelectingOutsideTheListDeselects) {
    AddFakeJoystick("Plain", 0);
    AddFakeJoystick("Rumbling", 1);
    StartInput();
    EXPECT_EQ(GetSelectedJoystick(), 0);
    EXPECT_EQ(JoystickForceFeedback, 0);
    EXPECT_EQ(SelectJoystick(1), 1);
    EXPECT_EQ(GetSelectedJoystick(), 1);
    EXPECT_EQ(JoystickForceFeedback, 1);
    InputDevice = 2;
    // Only the second joystick is moved, so a reading of 127 cannot come from the first.
    SetFakeJoystickAxis(1, 0, 32767);
    ASSERT_EQ(PollInput(), 1);
    EXPECT_EQ(JoystickX, 127);  // the second joystick is the one read

    // The two values just outside a list of two: -1 wraps to the largest unsigned number, and 2 is
    // one past the end.
    for (uint32_t index : {uint32_t(-1), uint32_t(2)}) {
        // Selecting a valid joystick first makes sure that each bad index has something to
        // deselect.
        ASSERT_EQ(SelectJoystick(1), 1);
        EXPECT_EQ(SelectJoystick(index), 0) << index;
        EXPECT_EQ(GetSelectedJoystick(), 0);
        EXPECT_EQ(JoystickForceFeedback, 0);
        EXPECT_EQ(JoystickDevice, nullptr);
        EXPECT_EQ(PollInput(), 0);
    }
}

TEST_F(JoystickListTest, AJoystickWithoutForceFeedbackGetsNoEffects) {
    AddFakeJoystick("Plain", 0);
    StartInput();
    InputDevice = 2;
    ForceFeedbackEnabled = 1;
    CrashJolt = 4000;
    RequestRumble(1000);
    // The poll succeeds although both a jolt and a rumble are waiting and no effect exists to play
    // them.
    EXPECT_EQ(PollInput(), 1);
    EXPECT_EQ(JoltEffect, nullptr);
    EXPECT_EQ(RumbleEffect, nullptr);
    EXPECT_EQ(GetFakeJoystickEffect(0, 0, nullptr), 0);
}

}  // namespace
