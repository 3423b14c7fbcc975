/*
 * Checks a DirectInput-style layer through its public interfaces, with scripted keys and fake
 * joysticks standing in for hardware. Plain tests pin the pure conversions: scan codes, key names,
 * axis scaling and hat angles. The fixture tests create a device from the shared `input` object,
 * give it a data format and cooperative level, acquire it and then read its state. Keys, fake
 * joysticks and the input script live outside the device objects, so the fixture resets them
 * before and after a test. Joystick tests change the fake first and then poll, because a reading
 * shows the fake's values at that time.
 */
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include "host/dinput.h"
#include "host/host.h"
#include "host/win32.h"
#include "support/testdir.h"

namespace {

// Leaves all messages to the default procedure; the window exists just to be a valid handle for
// SetCooperativeLevel, which refuses null.
LRESULT QuietWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// SDL's scancodes are the USB keyboard usage codes.
TEST(DinputKeysTest, SdlScancodesBecomeSetOneScanCodesWithExtendedKeysAbove0x80) {
    // Keys that set one sends with an extended prefix get 0x80 added to their base code, which
    // keeps them apart from the key sharing that base: keypad 8 is 0x48, and Up is 0x48 + 0x80 =
    // 0xC8. Likewise Return is 0x1C and keypad Enter 0x9C. Scancodes without a key, negative or
    // far too large, must give 0.
    const struct {
        int scancode;
        uint8_t code;
    } cases[] = {
        {4, 0x1E},     // A
        {29, 0x2C},    // Z
        {30, 0x02},    // 1
        {39, 0x0B},    // 0
        {40, 0x1C},    // Return
        {41, 0x01},    // Escape
        {44, 0x39},    // Space
        {52, 0x28},    // apostrophe
        {56, 0x35},    // slash
        {58, 0x3B},    // F1
        {69, 0x58},    // F12
        {79, 0xCD},    // Right
        {80, 0xCB},    // Left
        {81, 0xD0},    // Down
        {82, 0xC8},    // Up
        {84, 0xB5},    // keypad slash
        {88, 0x9C},    // keypad Enter
        {96, 0x48},    // keypad 8
        {225, 0x2A},   // left Shift
        {228, 0x9D},   // right Ctrl
        {230, 0xB8},   // right Alt
        {0, 0},        // unknown
        {-1, 0},
        {100000, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(TranslateSdlScancode(c.scancode), c.code) << c.scancode;
}

// Failure is -1 here, unlike the 0 that TranslateSdlScancode gives for an unknown key. The last
// row holds the refusals: an empty name, a name that still has its DIK_ prefix, and ENTER, which
// DirectInput calls RETURN.
TEST(DinputKeysTest, KeyNamesAreDirectInputsWithoutThePrefixInAnyCase) {
    const struct {
        const char* name;
        int code;
    } cases[] = {
        {"RETURN", 0x1C}, {"return", 0x1C}, {"Z", 0x2C},   {"0", 0x0B},         {"F12", 0x58},
        {"UP", 0xC8},     {"LSHIFT", 0x2A}, {"SLASH", 0x35}, {"NUMPADENTER", 0x9C}, {"BACKSPACE", 0x0E},
        {"", -1},         {"DIK_RETURN", -1}, {"ENTER", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(FindKeyCode(c.name), c.code) << c.name;
}

// Owns the window, the `input` object and one reference to each device that Create hands out, so
// tests don't release devices themselves.
class DinputTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Suite set-up can run more than once in a process, for instance when gtest repeats the
        // tests, and the window class needs registering just once.
        static bool registered = false;
        if (registered) return;
        registered = true;
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = QuietWindow;
        windowClass.lpszClassName = "VarnixInputWindow";
        ASSERT_NE(RegisterClassA(&windowClass), 0);
    }

    void SetUp() override {
        // A failed ASSERT leaves SetUp at once, but gtest still runs TearDown. That is why `input`
        // starts as null and is checked before it is released.
        window = CreateWindowExA(0, "VarnixInputWindow", "Input", WS_POPUP, 0, 0, 32, 32, nullptr, nullptr, nullptr,
                                 nullptr);
        ASSERT_NE(window, nullptr);
        // Resets state that an earlier test may have left behind, before any device exists to read
        // it.
        RemoveFakeJoysticks();
        ReleaseHostKeys();
        ClearInputScript();
        SetExitAfterFrames(0);
        ASSERT_EQ(DirectInputCreateA(nullptr, DIRECTINPUT_VERSION, &input, nullptr), DI_OK);
    }

    void TearDown() override {
        // Devices go before the `input` object that created them, and the window goes last because
        // devices were given its handle as their cooperative window.
        for (IDirectInputDevice* device : devices) device->Release();
        if (input) input->Release();
        RemoveFakeJoysticks();
        ReleaseHostKeys();
        ClearInputScript();
        DestroyWindow(window);
    }

    // The expectation isn't fatal, so a failed creation returns null and the caller has to check.
    // Just non-null devices are recorded, which lets TearDown release the whole list without
    // tests.
    IDirectInputDevice* Create(const DIGUID& guid) {
        IDirectInputDevice* device = nullptr;
        EXPECT_EQ(input->CreateDevice(guid, &device, nullptr), DI_OK);
        if (device) devices.push_back(device);
        return device;
    }

    // The order matters: Acquire fails with DIERR_INVALIDPARAM until a data format is set, and the
    // format can't be changed once the device is acquired.
    IDirectInputDevice* Ready(const DIGUID& guid, const DIDATAFORMAT& format, DWORD level) {
        IDirectInputDevice* device = Create(guid);
        if (!device) return nullptr;
        EXPECT_EQ(device->SetDataFormat(&format), DI_OK);
        EXPECT_EQ(device->SetCooperativeLevel(window, level), DI_OK);
        EXPECT_EQ(device->Acquire(), DI_OK);
        return device;
    }

    std::vector<DIDEVICEINSTANCE> ListJoysticks() {
        std::vector<DIDEVICEINSTANCE> found;
        // The lambda captures nothing, so it can be passed as a plain callback; the vector travels
        // through the context pointer instead. Instances are copied into it, so the list can still
        // be used after the enumeration ends and even after the joysticks are removed.
        input->EnumDevices(
            DIDEVTYPE_JOYSTICK,
            [](const DIDEVICEINSTANCE* instance, void* context) {
                static_cast<std::vector<DIDEVICEINSTANCE>*>(context)->push_back(*instance);
                return DIENUM_CONTINUE;
            },
            &found, DIEDFL_ATTACHEDONLY);
        return found;
    }

    // The last fake joystick, ready to read, as a version-2 device.
    IDirectInputDevice2* Joystick() {
        const std::vector<DIDEVICEINSTANCE> found = ListJoysticks();
        if (found.empty()) return nullptr;
        // Taking the last one listed lets a test add a plain joystick first and still get the one
        // it added later. An empty list gives null, which callers assert against.
        IDirectInputDevice* device = Ready(found.back().guidInstance, c_dfDIJoystick, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
        IDirectInputDevice2* second = nullptr;
        // The query adds a reference of its own. Dropping the first one and putting the new
        // pointer in the list's last slot, where Ready has just stored the old one, leaves exactly
        // one reference for TearDown to release.
        EXPECT_EQ(device->QueryInterface(IID_IDirectInputDevice2, reinterpret_cast<void**>(&second)), DI_OK);
        device->Release();  // the second interface keeps the device
        devices.back() = second;
        return second;
    }

    static DIJOYSTATE Read(IDirectInputDevice2* device) {
        DIJOYSTATE state{};
        // Poll comes first because it fetches the joystick's current values, and it is also the
        // call that notices a lost joystick.
        EXPECT_EQ(device->Poll(), DI_OK);
        EXPECT_EQ(device->GetDeviceState(sizeof state, &state), DI_OK);
        return state;
    }

    // `how` decides what `object` means: with DIPH_DEVICE the range goes to the whole device and
    // `object` is 0, with DIPH_BYOFFSET it is the byte offset of one axis in DIJOYSTATE. The
    // result is returned unchecked so that tests can also expect refusals.
    static HRESULT SetRange(IDirectInputDevice* device, DWORD how, DWORD object, int32_t minimum, int32_t maximum) {
        DIPROPRANGE range{{sizeof range, sizeof(DIPROPHEADER), object, how}, minimum, maximum};
        // The device receives the address of the header alone and relies on the size stored in it
        // to know that a minimum and maximum follow.
        return device->SetProperty(DIPROP_RANGE, &range.header);
    }

    // The zone is counted in ten-thousandths of the axis's travel from its centre, so 1000 is a
    // tenth, 10000 is all of it and 10001 is refused.
    static HRESULT SetDeadZone(IDirectInputDevice* device, DWORD object, DWORD zone) {
        DIPROPDWORD dead{{sizeof dead, sizeof(DIPROPHEADER), object, DIPH_BYOFFSET}, zone};
        return device->SetProperty(DIPROP_DEADZONE, &dead.header);
    }

    HWND window = nullptr;
    IDirectInput* input = nullptr;
    // Holds one reference per entry; a test that swaps an interface pointer must replace its entry
    // too, as Joystick does.
    std::vector<IDirectInputDevice*> devices;
};

// Bad lines are reported and skipped without giving up the rest of the script. Comments, blank
// lines and a carriage return before the newline are accepted, and events needn't be in frame
// order: the last line belongs to frame 1.
TEST_F(DinputTest, TheScriptPressesKeysAsFramesArePresentedAndReportsBadLines) {
    TestDirectory dir;
    WriteBytes("script.txt",
               "0 RETURN down\n"
               "# a comment, then a blank line\n"
               "\n"
               "2 return up\r\n"
               "2 SPACE down\n"
               "x SPACE down\n"
               "3 FOO down\n"
               "3 SPACE sideways\n"
               "3 SPACE\n"
               "-1 SPACE up\n"
               "4 SPACE up again\n"
               "1 ESCAPE down\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadInputScript("script.txt"), 4);
    const std::string errors = testing::internal::GetCapturedStderr();
    for (const char* expected :
         {"line 6: expected FRAME KEY down|up: x SPACE down", "line 7: unknown key: 3 FOO down",
          "line 8: expected FRAME KEY down|up: 3 SPACE sideways", "line 9: expected FRAME KEY down|up: 3 SPACE\n",
          "line 10: expected FRAME KEY down|up: -1 SPACE up", "line 11: expected FRAME KEY down|up: 4 SPACE up again"})
        EXPECT_NE(errors.find(expected), std::string::npos) << expected << " in\n" << errors;
    EXPECT_EQ(errors.find("line 4"), std::string::npos);

    IDirectInputDevice* keyboard = Ready(GUID_SysKeyboard, c_dfDIKeyboard, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    // State expected before each presented frame. Frame 0 has Return down; frame 1 adds Escape;
    // frame 2 lets Return go and presses Space. The last two rows show that keys stay down once no
    // more events are due.
    const struct {
        uint8_t returnKey, escape, space;
    } frames[] = {{0x80, 0, 0}, {0x80, 0x80, 0}, {0, 0x80, 0x80}, {0, 0x80, 0x80}, {0, 0x80, 0x80}};
    for (const auto& expected : frames) {
        uint8_t keys[256];
        ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
        EXPECT_EQ(keys[0x1C], expected.returnKey);
        EXPECT_EQ(keys[0x01], expected.escape);
        EXPECT_EQ(keys[0x39], expected.space);
        // Moves the script on to the next frame, so it must follow the reads: the first pass has
        // to see the events of frame 0.
        CountPresentedFrame();
    }
}

TEST_F(DinputTest, AScriptThatCannotBeReadIsReported) {
    testing::internal::CaptureStderr();
    // An unreadable script gives -1, which keeps it apart from a count of accepted events, and the
    // message names the path.
    EXPECT_EQ(LoadInputScript("/no/such/script.txt"), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("/no/such/script.txt"), std::string::npos);
}

// Walks through the device's states in order: no format, formatted, acquired, unacquired. Several
// calls are checked for the error they give in the wrong state, so moving a line can change the
// result it should expect.
TEST_F(DinputTest, TheKeyboardIsReadOnlyWhenFormattedAndAcquired) {
    IDirectInputDevice* keyboard = Create(GUID_SysKeyboard);
    uint8_t keys[256];
    EXPECT_EQ(keyboard->Acquire(), DIERR_INVALIDPARAM);  // no data format yet
    // The format has to match the kind of device, and a refused one leaves the keyboard free to
    // take the right one next.
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIJoystick), DIERR_INVALIDPARAM);
    ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    // Exclusive and nonexclusive contradict each other, and the next call shows that the window
    // handle is required.
    EXPECT_EQ(keyboard->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND),
              DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DIERR_NOTACQUIRED);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    // A second Acquire is harmless and gives a success code other than DI_OK, so code that
    // compares with DI_OK would take it for a failure.
    EXPECT_EQ(keyboard->Acquire(), DI_NOEFFECT);
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DIERR_ACQUIRED);
    // The buffer size must match the keyboard format's 256 bytes; half of that is refused instead
    // of being partly filled.
    EXPECT_EQ(keyboard->GetDeviceState(128, keys), DIERR_INVALIDPARAM);
    // Host keys are set by DirectInput code, here Left at 0xCB. A key that is down reads as 0x80,
    // not as the 1 passed in, and its neighbour Right stays 0.
    SetHostKey(0xCB, 1);
    ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
    EXPECT_EQ(keys[0xCB], 0x80);
    EXPECT_EQ(keys[0xCD], 0);
    EXPECT_EQ(keyboard->Unacquire(), DI_OK);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DIERR_NOTACQUIRED);
}

TEST_F(DinputTest, TheMouseIsSetUpButReadsNothing) {
    IDirectInputDevice* mouse = Create(GUID_SysMouse);
    ASSERT_EQ(mouse->SetDataFormat(&c_dfDIMouse), DI_OK);
    ASSERT_EQ(mouse->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    HostEvent* event = CreateEventA(nullptr, 0, 0, nullptr);
    EXPECT_EQ(mouse->SetEventNotification(event), DI_OK);
    // A property of the device as a whole is addressed with object 0 and DIPH_DEVICE. It is
    // accepted before Acquire and refused with DIERR_ACQUIRED afterwards.
    DIPROPDWORD buffer{{sizeof buffer, sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 32};
    EXPECT_EQ(mouse->SetProperty(DIPROP_BUFFERSIZE, &buffer.header), DI_OK);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    EXPECT_EQ(mouse->SetProperty(DIPROP_BUFFERSIZE, &buffer.header), DIERR_ACQUIRED);
    // Starts with values other than zero, so the zeros read back prove that the device wrote to
    // the buffer and didn't merely return DI_OK.
    DIMOUSESTATE state{1, 2, 3, {4, 5, 6, 7}};
    ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
    EXPECT_EQ(state.lX | state.lY | state.lZ | state.rgbButtons[0], 0);
    // The mouse still has the event for its notifications, so it is unacquired before the handle
    // is closed.
    mouse->Unacquire();
    EXPECT_EQ(CloseHandle(event), 1);
}

TEST_F(DinputTest, UnknownDevicesInterfacesAndVersionsAreRefused) {
    IDirectInputDevice* device = nullptr;
    EXPECT_EQ(input->CreateDevice(DIGUID{99, 0}, &device, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(device, nullptr);
    IDirectInputDevice* keyboard = Create(GUID_SysKeyboard);
    // Holds a non-null pointer at first, to show that a refused query clears the caller's pointer.
    void* other = &device;
    EXPECT_EQ(keyboard->QueryInterface(GUID_ConstantForce, &other), DIERR_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    IDirectInput* later = nullptr;
    // Any failing HRESULT will do for an unsupported version, as failures are negative.
    EXPECT_LT(DirectInputCreateA(nullptr, 0x0700, &later, nullptr), 0);
    EXPECT_EQ(later, nullptr);
}

TEST_F(DinputTest, JoysticksAreListedInOrderUntilTheCallbackStops) {
    AddFakeJoystick("First", 0);
    AddFakeJoystick("Second", 1);
    AddFakeJoystick("Third", 0);
    const std::vector<DIDEVICEINSTANCE> all = ListJoysticks();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_STREQ(all[0].instanceName, "First");
    EXPECT_STREQ(all[2].productName, "Third");
    int seen = 0;
    input->EnumDevices(
        DIDEVTYPE_JOYSTICK,
        [](const DIDEVICEINSTANCE*, void* context) { return ++*static_cast<int*>(context) < 2 ? DIENUM_CONTINUE : DIENUM_STOP; },
        &seen, DIEDFL_ATTACHEDONLY);
    EXPECT_EQ(seen, 2);
    RemoveFakeJoysticks();
    EXPECT_TRUE(ListJoysticks().empty());
    IDirectInputDevice* gone = nullptr;
    // The copied identifier outlives its joystick, and creating a device from it has to fail
    // cleanly with a null pointer left behind.
    EXPECT_EQ(input->CreateDevice(all[0].guidInstance, &gone, nullptr), DIERR_DEVICENOTREG);
}

TEST(DinputAxisTest, AxesScaleToTheRangeWithTheDeadZoneTakenOut) {
    // The dead zone is cut from both sides of the centre and the rest is stretched over the range.
    // For 18022 with zone 1000, the edge is about 3277, leaving 14745 of 29490, or half; half of
    // 127 is 63.5, which rounds to 64. For -20000 with zone 5000, (20000 - 16384) / 16384 is
    // 0.2207, which gives -221 in a range of 1000. The INT32 rows have a span that doesn't fit in
    // 32 bits, so the arithmetic has to be wider.
    const struct {
        int value;
        int32_t minimum, maximum;
        DWORD deadZone;
        int32_t expected;
    } cases[] = {
        {0, -127, 127, 0, 0},
        {32767, -127, 127, 0, 127},
        {-32768, -127, 127, 0, -127},
        {16384, -127, 127, 0, 64},
        {-16384, -127, 127, 0, -64},
        {3276, -127, 127, 1000, 0},  // the edge of the zone is inside it
        {-3277, -127, 127, 1000, 0},
        {32767, -127, 127, 1000, 127},
        {-32768, -127, 127, 1000, -127},
        {18022, -127, 127, 1000, 64},  // halfway along what is left
        {0, 0, 65535, 0, 32767},       // the range before the game sets one
        {32767, 0, 65535, 0, 65535},
        {-32768, 0, 65535, 0, 0},
        {32767, -127, 127, 10000, 0},  // all dead
        {-20000, -1000, 1000, 5000, -221},
        {32767, INT32_MIN, INT32_MAX, 0, INT32_MAX},
        {-32768, INT32_MIN, INT32_MAX, 0, INT32_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScaleJoystickAxis(c.value, c.minimum, c.maximum, c.deadZone), c.expected)
            << c.value << " in " << c.minimum << ".." << c.maximum << " zone " << c.deadZone;
}

TEST(DinputAxisTest, HatsGivePointOfViewAnglesInHundredthsOfDegrees) {
    // Angles run clockwise from up, so right is 9000 and up with right lies between them at 4500.
    // Opposite directions pressed together cancel and read as centred, the same as no direction.
    const struct {
        int hat;
        DWORD pov;
    } cases[] = {
        {0, DI_POV_CENTRED},
        {HOST_HAT_UP, 0},
        {HOST_HAT_UP | HOST_HAT_RIGHT, 4500},
        {HOST_HAT_RIGHT, 9000},
        {HOST_HAT_DOWN | HOST_HAT_RIGHT, 13500},
        {HOST_HAT_DOWN, 18000},
        {HOST_HAT_DOWN | HOST_HAT_LEFT, 22500},
        {HOST_HAT_LEFT, 27000},
        {HOST_HAT_UP | HOST_HAT_LEFT, 31500},
        {HOST_HAT_UP | HOST_HAT_DOWN, DI_POV_CENTRED},
    };
    for (const auto& c : cases) EXPECT_EQ(HatToPov(c.hat), c.pov) << c.hat;
}

TEST_F(DinputTest, AJoystickReportsItsAxesInTheRangeAndDeadZoneSetPerAxis) {
    AddFakeJoystick("Stick", 0);
    IDirectInputDevice2* joystick = Joystick();
    ASSERT_NE(joystick, nullptr);
    SetFakeJoystickAxis(0, 0, 32767);
    SetFakeJoystickAxis(0, 1, -32768);
    SetFakeJoystickAxis(0, 2, 3000);
    DIJOYSTATE state = Read(joystick);
    // Without a range of its own an axis covers 0 to 65535, so full right gives 65535 and full up
    // gives 0.
    EXPECT_EQ(state.lX, 65535);
    EXPECT_EQ(state.lY, 0);
    EXPECT_EQ(state.lZ, ScaleJoystickAxis(3000, 0, 65535, 0));

    // The device-wide range comes first and X's own range second, so X ends with -127 to 127 while
    // Y and Z keep -100 to 100. Unlike the mouse's buffer size, these properties are accepted
    // while the device is acquired.
    EXPECT_EQ(SetRange(joystick, DIPH_DEVICE, 0, -100, 100), DI_OK);
    EXPECT_EQ(SetRange(joystick, DIPH_BYOFFSET, DIJOFS_X, -127, 127), DI_OK);
    EXPECT_EQ(SetDeadZone(joystick, DIJOFS_Y, 1000), DI_OK);
    // About 9.2% of the travel, just inside the 10% zone. Without the zone it would read -9, so
    // the 0 below shows that the zone took effect.
    SetFakeJoystickAxis(0, 1, -3000);
    state = Read(joystick);
    EXPECT_EQ(state.lX, 127);
    EXPECT_EQ(state.lY, 0);  // inside Y's dead zone
    EXPECT_EQ(state.lZ, ScaleJoystickAxis(3000, -100, 100, 0));

    EXPECT_EQ(SetRange(joystick, DIPH_BYOFFSET, DIJOFS_X, 5, 5), DIERR_INVALIDPARAM);
    EXPECT_EQ(SetRange(joystick, DIPH_BYOFFSET, 32, -1, 1), DIERR_OBJECTNOTFOUND);  // the first POV
    // Offset 2 falls in the middle of the four bytes of X; an offset has to be exactly where an
    // axis starts.
    EXPECT_EQ(SetRange(joystick, DIPH_BYOFFSET, 2, -1, 1), DIERR_OBJECTNOTFOUND);
    EXPECT_EQ(SetDeadZone(joystick, DIJOFS_X, 10001), DIERR_INVALIDPARAM);
    // The size claims a header and nothing more, so the device must refuse it before reading a
    // minimum and maximum.
    DIPROPRANGE shortRecord{{sizeof(DIPROPHEADER), sizeof(DIPROPHEADER), DIJOFS_X, DIPH_BYOFFSET}, -1, 1};
    EXPECT_EQ(joystick->SetProperty(DIPROP_RANGE, &shortRecord.header), DIERR_INVALIDPARAM);
}

TEST_F(DinputTest, AJoystickReportsHatsAsPointsOfViewAndButtonsAsBit7) {
    AddFakeJoystick("Hats", 0);
    IDirectInputDevice2* joystick = Joystick();
    ASSERT_NE(joystick, nullptr);
    // Uses the first and last of the four hats and of the 32 buttons, with untouched ones checked
    // between them, so a shifted or shortened copy would show.
    SetFakeJoystickHat(0, 0, HOST_HAT_UP | HOST_HAT_RIGHT);
    SetFakeJoystickHat(0, 3, HOST_HAT_LEFT);
    SetFakeJoystickButton(0, 0, 1);
    SetFakeJoystickButton(0, 31, 1);
    const DIJOYSTATE state = Read(joystick);
    EXPECT_EQ(state.rgdwPOV[0], 4500u);
    EXPECT_EQ(state.rgdwPOV[1], DI_POV_CENTRED);
    EXPECT_EQ(state.rgdwPOV[3], 27000u);
    EXPECT_EQ(state.rgbButtons[0], 0x80);
    EXPECT_EQ(state.rgbButtons[1], 0);
    EXPECT_EQ(state.rgbButtons[31], 0x80);
}

TEST_F(DinputTest, ALostJoystickFailsItsReadsAndCannotBeAcquiredUntilItIsBack) {
    AddFakeJoystick("Loose", 0);
    IDirectInputDevice2* joystick = Joystick();
    ASSERT_NE(joystick, nullptr);
    SetFakeJoystickLost(0, 1);
    DIJOYSTATE state{};
    // The failed Poll also drops the acquisition, which is why the next read reports
    // DIERR_NOTACQUIRED and not DIERR_INPUTLOST.
    EXPECT_EQ(joystick->Poll(), DIERR_INPUTLOST);
    EXPECT_EQ(joystick->GetDeviceState(sizeof state, &state), DIERR_NOTACQUIRED);
    EXPECT_EQ(joystick->Acquire(), DIERR_INPUTLOST);
    // Setting a format is refused on an acquired device, so success here confirms that the
    // acquisition is gone.
    EXPECT_EQ(joystick->SetDataFormat(&c_dfDIJoystick), DI_OK);  // no longer acquired
    SetFakeJoystickLost(0, 0);
    // The same device object works again once the joystick is back; it needn't be created anew,
    // but it has to be acquired again.
    EXPECT_EQ(joystick->Acquire(), DI_OK);
    EXPECT_EQ(joystick->Poll(), DI_OK);
}

TEST_F(DinputTest, ForceFeedbackJoysticksOfferAConstantForceThatRecordsWhatItIsGiven) {
    AddFakeJoystick("Plain", 0);
    AddFakeJoystick("Rumbler", 1);
    // Rumbler was added last, so this is the joystick with index 1, the index used below to fetch
    // its effect record.
    IDirectInputDevice2* joystick = Joystick();
    ASSERT_NE(joystick, nullptr);
    DIDEVCAPS caps{};
    // DirectInput structures carry their own size, which the caller fills in before the call.
    caps.size = sizeof caps;
    ASSERT_EQ(joystick->GetCapabilities(&caps), DI_OK);
    EXPECT_TRUE(caps.flags & DIDC_FORCEFEEDBACK);
    EXPECT_EQ(caps.buttons, 32u);

    std::vector<DIGUID> types;
    auto keep = [](const DIEFFECTINFO* info, void* context) {
        static_cast<std::vector<DIGUID>*>(context)->push_back(info->guid);
        return DIENUM_CONTINUE;
    };
    ASSERT_EQ(joystick->EnumEffects(keep, &types, DIEFT_CONSTANTFORCE), DI_OK);
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0], GUID_ConstantForce);

    const DWORD axes[] = {DIJOFS_X, DIJOFS_Y};
    const int32_t direction[] = {0, 0};
    DICONSTANTFORCE force{0};
    // Holds pointers to the axes, direction and force, not copies, so changing `force` later
    // changes what the next call reads through it. The duration is in microseconds: DI_SECONDS / 4
    // is 250000.
    DIEFFECT effect{sizeof effect, DIEFF_CARTESIAN | DIEFF_OBJECTOFFSETS, DI_SECONDS / 4, 0, DI_FFNOMINALMAX,
                    DIEB_NOTRIGGER, 0, 2, axes, direction, nullptr, sizeof force, &force};
    IDirectInputEffect* jolt = nullptr;
    ASSERT_EQ(joystick->CreateEffect(GUID_ConstantForce, &effect, &jolt, nullptr), DI_OK);
    const int32_t push[] = {-700, 0};
    force.magnitude = 700;
    effect.direction = push;
    // The flags name the parts to take over, direction and magnitude, and DIEP_START also starts
    // the effect. The duration isn't named and stays as it was at creation.
    ASSERT_EQ(jolt->SetParameters(&effect, DIEP_DIRECTION | DIEP_TYPESPECIFICPARAMS | DIEP_START), DI_OK);
    FakeEffectRecord record{};
    ASSERT_EQ(GetFakeJoystickEffect(1, 0, &record), 1);
    EXPECT_EQ(record.starts, 1);
    EXPECT_EQ(record.duration, 250000u);
    EXPECT_EQ(record.direction[0], -700);
    EXPECT_EQ(record.magnitude, 700);
    EXPECT_EQ(jolt->Start(1, 0), DI_OK);
    jolt->Release();
    // The record can still be read after the effect is released, so the test can see both the
    // second start and the release.
    ASSERT_EQ(GetFakeJoystickEffect(1, 0, &record), 1);
    EXPECT_EQ(record.starts, 2);
    EXPECT_EQ(record.released, 1);

    effect.flags = DIEFF_OBJECTOFFSETS;  // polar or spherical directions are not understood
    IDirectInputEffect* refused = nullptr;
    EXPECT_EQ(joystick->CreateEffect(GUID_ConstantForce, &effect, &refused, nullptr), DIERR_INVALIDPARAM);
    EXPECT_EQ(refused, nullptr);
}

TEST_F(DinputTest, AJoystickWithoutForceFeedbackHasNoEffects) {
    AddFakeJoystick("Plain", 0);
    IDirectInputDevice2* joystick = Joystick();
    ASSERT_NE(joystick, nullptr);
    DIDEVCAPS caps{};
    caps.size = sizeof caps;
    ASSERT_EQ(joystick->GetCapabilities(&caps), DI_OK);
    EXPECT_FALSE(caps.flags & DIDC_FORCEFEEDBACK);
    int listed = 0;
    // The comma operator counts the call and then returns DIENUM_CONTINUE, so the count would show
    // any effect that was listed.
    joystick->EnumEffects([](const DIEFFECTINFO*, void* context) { return ++*static_cast<int*>(context), DIENUM_CONTINUE; },
                          &listed, DIEFT_CONSTANTFORCE);
    EXPECT_EQ(listed, 0);
    const DWORD axes[] = {DIJOFS_Y};
    const int32_t direction[] = {1};
    DICONSTANTFORCE force{5000};
    DIEFFECT effect{sizeof effect, DIEFF_CARTESIAN | DIEFF_OBJECTOFFSETS, 15000, 0, 7500,
                    DIEB_NOTRIGGER, 0, 1, axes, direction, nullptr, sizeof force, &force};
    IDirectInputEffect* rumble = nullptr;
    // The coordinate flags are the ones the force feedback joystick accepts, so the refusal is
    // about the joystick, and it has its own code instead of DIERR_INVALIDPARAM.
    EXPECT_EQ(joystick->CreateEffect(GUID_ConstantForce, &effect, &rumble, nullptr), DIERR_UNSUPPORTED);
    EXPECT_EQ(rumble, nullptr);
}

}  // namespace
