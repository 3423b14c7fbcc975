// Keyboard and joysticks through DirectInput. Each poll keeps the keyboard state of the last one
// so that callers can ask for keys newly down; in joystick mode the stick and buttons are
// written into the same keyboard state, so menus and the game read one kind of input.
#include "platform/input.h"

#include <climits>
#include <cstring>

#include "frontend/config.h"
#include "frontend/frontend.h"
#include "host/dinput.h"
#include "interface/Director.h"
#include "interface/pause.h"
#include "interface/replays.h"
#include "platform/general.h"
#include "platform/maths.h"
#include "platform/startup.h"
#include "vehicles/controls.h"

// Turns DirectInput devices into one keyboard state that the menus and the game read. PollInput is
// the entry for each poll: it updates force feedback, saves the previous state, reads the keyboard
// and, in joystick mode, writes the stick and buttons over the bound keys. InitInput must succeed
// first; it creates the devices and selects the first joystick. The entries in JoystickList own
// the joystick devices and effects, while JoystickDevice, JoltEffect and RumbleEffect only point
// at the selected entry's.
uint8_t KeyState[KEY_STATE_SIZE];
uint8_t PrevKeyState[KEY_STATE_SIZE];
// Maps an action slot to the key code that triggers it, so KeyState[KEY_BINDINGS[slot]] tells
// whether the action is held.
uint8_t KEY_BINDINGS[KEY_BINDING_SLOTS];

JOYSTICK_ENTRY JoystickList[MAX_JOYSTICKS];
char JoystickNames[MAX_JOYSTICKS][JOYSTICK_NAME_SIZE];
int32_t JoystickCount;

int32_t SelectedJoystick;
IDirectInputDevice2* JoystickDevice;
IDirectInputEffect* JoltEffect;
IDirectInputEffect* RumbleEffect;
int32_t JoystickForceFeedback;

DIJOYSTATE JoystickState;
DIJOYSTATE PrevJoystickState;
int32_t JoystickX, JoystickY;
int32_t PrevJoystickX, PrevJoystickY;
int32_t AnalogueSteering;

int32_t JoltStrength, JoltPending;
int32_t RumbleMagnitude, RumblePending;

IDirectInput* DirectInputObject;
IDirectInputDevice* KeyboardDevice;
IDirectInputDevice* MouseDevice;
HostEvent* MouseEvent;

constexpr uint8_t KEY_DOWN = 0x80;
constexpr uint32_t INPUT_KEYBOARD_MODE = 0;
constexpr uint32_t INPUT_JOYSTICK_MODE = 2;
constexpr uint8_t REPLAY_PLAYBACK = 2;
// The stick's axes run from -127 to 127, as SetAxisRange asks, so the thresholds of 31, 63 and 96
// lie near a quarter, a half and three quarters of the way out.
constexpr int32_t STICK_STEER = 31;   // beyond it the stick steers, and moves through menus
constexpr int32_t STICK_PEDAL = 63;   // beyond it the stick accelerates or brakes
constexpr int32_t STICK_FULL_LOCK = 96;
constexpr int32_t STICK_RANGE = 127;
constexpr DWORD STANDARD_DEAD_ZONE = 1000;
constexpr DWORD MOUSE_BUFFER_ENTRIES = 32;
// 28 characters, three dots and the terminator fill the 32 bytes of a name exactly.
constexpr int SHORT_NAME_LENGTH = 28;

constexpr int SLOT_STEER_LEFT = 4;
constexpr int SLOT_STEER_RIGHT = 5;
constexpr int SLOT_FULL_LOCK = 8;

// Links a binding slot to the pad bit that ReadPadFromKeys sets while the slot's key is down.
struct PAD_SLOT {
    int slot;
    uint32_t bit;
};

static const PAD_SLOT PadSlots[] = {
    {4, PAD_STEER_LEFT}, {5, PAD_STEER_RIGHT}, {6, PAD_ACCELERATE}, {7, PAD_BRAKE},  {8, PAD_FULL_LOCK},
    {9, PAD_HANDBRAKE},  {10, PAD_BURNOUT},    {14, PAD_CRUISE},    {15, PAD_HORN},
};

struct JOYSTICK_ACTION {
    int mapEntry;
    int slot;  // whose key the control presses
};

// In the order the controls are applied.
static const JOYSTICK_ACTION JoystickActions[] = {
    {0, 6}, {1, 7}, {2, 8}, {3, 9}, {4, 10}, {6, 11}, {7, 12}, {5, 13}, {8, 14}, {9, 15}, {10, 16}, {11, 17},
};

// ---- Keyboard ----

int ReadKeyboard() {
    // The copy comes before the read, and it includes keys that the joystick pressed in the last
    // poll, so IsKeyHit also works for buttons. It is made even when the read fails.
    CopyBytes(PrevKeyState, KeyState, KEY_STATE_SIZE);
    if (!KeyboardDevice || KeyboardDevice->GetDeviceState(KEY_STATE_SIZE, KeyState) < 0) {
        // A read fails when the device has been lost, for instance when the window lost the focus.
        // Acquiring it again lets a later poll succeed; this one still answers 0.
        DIReAcquire(INPUT_DEVICE_KEYBOARD);
        return 0;
    }
    return 1;
}

int IsKeyHit(uint32_t key) {
    // Only the low byte of the code is used, which keeps the index between 0 and 255.
    const uint8_t code = uint8_t(key & 0xff);
    // True only in the poll in which the key went down; a held key is present in both states.
    return KeyState[code] != 0 && PrevKeyState[code] == 0;
}

int IsAnyKeyPressed() {
    for (uint8_t state : KeyState)
        if (state & KEY_DOWN) return 1;
    return 0;
}

uint32_t ReadPadFromKeys(uint32_t* pad) {
    *pad = 0;
    // While a replay plays, the live keys must not steer the car, so the pad stays empty.
    if (ReplayMode == REPLAY_PLAYBACK) return *pad;
    for (const PAD_SLOT& entry : PadSlots)
        if (KeyState[KEY_BINDINGS[entry.slot]]) *pad |= entry.bit;
    return *pad;
}

// ---- Joystick controls ----

int IsJoyControlHit(uint32_t control) {
    // Reports the poll in which the stick crosses the threshold: moving from -63 to -64 is a hit,
    // staying at -64 is not.
    if (control == JOY_CONTROL_STICK_UP) return JoystickY < -STICK_PEDAL && PrevJoystickY >= -STICK_PEDAL;
    if (control == JOY_CONTROL_STICK_DOWN) return JoystickY > STICK_PEDAL && PrevJoystickY <= STICK_PEDAL;
    // The stick codes were handled above, so this keeps any other high code from indexing past the
    // buttons.
    if (control >= JOY_CONTROL_BUTTONS) return 0;
    return JoystickState.rgbButtons[control] != 0 && PrevJoystickState.rgbButtons[control] == 0;
}

// Only presses and never releases, so a key held on the keyboard stays down. The next successful
// keyboard read overwrites the array and so lifts the key.
static void PressKeyWhen(uint8_t key, bool pressed) {
    if (pressed) KeyState[key] |= KEY_DOWN;
}

// Also releases the key, unlike PressKeyWhen, so in a joystick game the stick decides the steering
// and a keyboard press of the same key is lost.
static void SetSlotKey(int slot, bool pressed) {
    uint8_t& key = KeyState[KEY_BINDINGS[slot]];
    key = pressed ? uint8_t(key | KEY_DOWN) : 0;
}

// A button gives its own byte; the stick gives pressed or released; codes from 34 on leave the
// key as the keyboard left it.
static void ApplyJoystickAction(const JOYSTICK_ACTION& action) {
    const uint32_t control = JoystickButtonMap[action.mapEntry];
    uint8_t& key = KeyState[KEY_BINDINGS[action.slot]];
    if (control < JOY_CONTROL_BUTTONS) {
        key = JoystickState.rgbButtons[control];
    } else if (control == JOY_CONTROL_STICK_UP) {
        key = JoystickY < -STICK_PEDAL ? KEY_DOWN : 0;
    } else if (control == JOY_CONTROL_STICK_DOWN) {
        key = JoystickY > STICK_PEDAL ? KEY_DOWN : 0;
    }
}

static int TranslateMenuControls() {
    // While a control is being bound, presses are left untranslated, so the button to be bound
    // does not also act as Return or Escape.
    if (JoystickBindWait) return 1;
    PressKeyWhen(DIK_RETURN, IsJoyControlHit(0));
    PressKeyWhen(DIK_ESCAPE, IsJoyControlHit(1));
    PressKeyWhen(DIK_LEFT, JoystickX < -STICK_STEER);
    PressKeyWhen(DIK_RIGHT, JoystickX > STICK_STEER);
    // In menus the vertical axis uses the lighter steering threshold, not the pedal one used in
    // play.
    PressKeyWhen(DIK_UP, JoystickY < -STICK_STEER);
    PressKeyWhen(DIK_DOWN, JoystickY > STICK_STEER);
    return 1;
}

static void TranslateGameControls() {
    SetSlotKey(SLOT_STEER_LEFT, JoystickX < -STICK_STEER);
    SetSlotKey(SLOT_STEER_RIGHT, JoystickX > STICK_STEER);
    for (const JOYSTICK_ACTION& action : JoystickActions) ApplyJoystickAction(action);
    // Has to follow the loop, because the action for slot 8 may overwrite that slot's key. With
    // AnalogueSteering at 1 and the stick at 100, both steer right and full lock are pressed; at
    // 96 only steer right is.
    if (AnalogueSteering == 1 && (JoystickX > STICK_FULL_LOCK || JoystickX < -STICK_FULL_LOCK))
        KeyState[KEY_BINDINGS[SLOT_FULL_LOCK]] |= KEY_DOWN;
}

static int ReadJoystick() {
    if (!JoystickDevice) return 0;
    const HRESULT polled = JoystickDevice->Poll();
    // DI_NOEFFECT is accepted because DirectInput returns it for devices that need no polling. On
    // a failure JoystickX and JoystickY keep their last values.
    if ((polled != DI_OK && polled != DI_NOEFFECT) ||
        JoystickDevice->GetDeviceState(sizeof JoystickState, &JoystickState) < 0) {
        DIReAcquire(INPUT_DEVICE_JOYSTICK);
        return 0;
    }
    JoystickX = JoystickState.lX;
    JoystickY = JoystickState.lY;
    return 1;
}

static int PollJoystick() {
    // Saved before anything is read, so that IsJoyControlHit can compare this poll with the last
    // one.
    CopyBytes(&PrevJoystickState, &JoystickState, sizeof JoystickState);
    PrevJoystickX = JoystickX;
    PrevJoystickY = JoystickY;
    AnalogueSteering = int32_t(AnalogueSteeringOption);
    // Read first, because the joystick is written over the keys it delivers. Its result is
    // ignored, so a lost keyboard does not stop the joystick.
    ReadKeyboard();
    // A replay being watched drives the car from its recording, JoystickX included.
    if (MenuInputMode == 0 && ReplayMode == REPLAY_PLAYBACK) return 1;
    if (!ReadJoystick()) return 0;
    if (MenuInputMode != 0) return TranslateMenuControls();
    TranslateGameControls();
    return 1;
}

int PollInput() {
    if (!AppActive || !KeyboardDevice) return 0;
    // Runs before the mode is tested, so a crash jolt is noted even while the keyboard is in use.
    UpdateForceFeedback();
    if (InputDevice == INPUT_KEYBOARD_MODE) {
        // Zeroed so that no stick position from an earlier joystick session stays in effect.
        AnalogueSteering = JoystickX = JoystickY = 0;
        return ReadKeyboard();
    }
    if (InputDevice != INPUT_JOYSTICK_MODE) return 0;
    return PollJoystick();
}

// ---- Devices ----

static IDirectInputDevice* GetDeviceOfKind(int kind) {
    if (kind == INPUT_DEVICE_KEYBOARD) return KeyboardDevice;
    if (kind == INPUT_DEVICE_MOUSE) return MouseDevice;
    if (kind == INPUT_DEVICE_JOYSTICK) return JoystickDevice;
    return nullptr;
}

// Whatever is neither keyboard nor mouse gets the joystick format; DIReAcquire has already turned
// away kinds that have no device.
static const DIDATAFORMAT* GetFormatOfKind(int kind) {
    if (kind == INPUT_DEVICE_KEYBOARD) return &c_dfDIKeyboard;
    if (kind == INPUT_DEVICE_MOUSE) return &c_dfDIMouse;
    return &c_dfDIJoystick;
}

int AcquireInputDevice(int kind) {
    IDirectInputDevice* device = GetDeviceOfKind(kind);
    return device && device->Acquire() >= 0 ? 1 : 0;
}

int DIReAcquire(int kind) {
    IDirectInputDevice* device = GetDeviceOfKind(kind);
    if (!device) return 0;
    // The format is set before Acquire, since DirectInput does not change it on an acquired
    // device. A failure is logged and the acquire is tried all the same.
    if (device->SetDataFormat(GetFormatOfKind(kind)) < 0) WriteDebugLog("DIReAcquire: SetDataFormat failed");
    return device->Acquire() >= 0 ? 1 : 0;
}

// DIPH_BYOFFSET makes the property apply to one axis, named by its offset in the joystick state,
// and not to the whole device.
static int SetAxisProperty(IDirectInputDevice* device, DWORD axis, DIPROPID property, DWORD value) {
    DIPROPDWORD setting{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), axis, DIPH_BYOFFSET}, value};
    return device->SetProperty(property, &setting.header) >= 0;
}

static int SetAxisRange(IDirectInputDevice* device, DWORD axis) {
    DIPROPRANGE range{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), axis, DIPH_BYOFFSET}, -STICK_RANGE, STICK_RANGE};
    return device->SetProperty(DIPROP_RANGE, &range.header) >= 0;
}

// Drops the pointers without releasing them, because the objects belong to JoystickList.
static void ClearSelectedJoystick() {
    SelectedJoystick = 0;
    JoystickDevice = nullptr;
    JoltEffect = nullptr;
    RumbleEffect = nullptr;
    JoystickForceFeedback = 0;
}

int SelectJoystick(uint32_t index) {
    // The unsigned comparison also handles an empty list: with a count of 0 each index fails, and
    // the selection is cleared.
    if (index >= uint32_t(JoystickCount)) {
        ClearSelectedJoystick();
        return 0;
    }
    const JOYSTICK_ENTRY& entry = JoystickList[index];
    SelectedJoystick = int32_t(index);
    JoystickDevice = entry.device;
    JoltEffect = entry.jolt;
    RumbleEffect = entry.rumble;
    JoystickForceFeedback = entry.forceFeedback;
    return 1;
}

int GetSelectedJoystick() { return SelectedJoystick; }

int SetJoystickDeadZone() {
    if (InputDevice == INPUT_KEYBOARD_MODE) return 0;
    // The setting has five steps, and a value beyond the last starts again at 0. DirectInput
    // counts dead zones in ten-thousandths, so setting 2 becomes 3000, or 30 percent of the axis.
    if (JoystickDeadZone > 4) JoystickDeadZone = 0;
    if (!JoystickDevice) return 0;
    const DWORD zone = (JoystickDeadZone + 1) * 1000;
    // Both axes are set before either result is looked at, so a failure on X does not leave Y with
    // the old zone.
    const int x = SetAxisProperty(JoystickDevice, DIJOFS_X, DIPROP_DEADZONE, zone);
    const int y = SetAxisProperty(JoystickDevice, DIJOFS_Y, DIPROP_DEADZONE, zone);
    return x && y;
}

// ---- Force feedback ----

// |strength| without squaring it, which overflows 32 bits beyond 46340; -2^31 has no positive
// counterpart and gets the largest magnitude.
static int32_t GetJoltMagnitude(int32_t strength) {
    // Widened to 64 bits before the sign is changed: -50000 gives 50000, and the smallest 32-bit
    // value is capped at INT32_MAX.
    const int64_t magnitude = strength < 0 ? -int64_t(strength) : int64_t(strength);
    return magnitude > INT32_MAX ? INT32_MAX : int32_t(magnitude);
}

// The effect only points at the axes, direction and force, so the caller must keep them alive
// until the device has taken the effect. Duration and gain stay 0 for the caller to fill in when
// creating one.
static DIEFFECT MakeConstantForce(DWORD axisCount, const DWORD* axes, const int32_t* direction,
                              const DICONSTANTFORCE* force) {
    DIEFFECT effect{};
    effect.size = sizeof effect;
    effect.flags = DIEFF_CARTESIAN | DIEFF_OBJECTOFFSETS;
    effect.triggerButton = DIEB_NOTRIGGER;
    effect.axisCount = axisCount;
    effect.axes = axes;
    effect.direction = direction;
    effect.typeSpecificSize = sizeof *force;
    effect.typeSpecificParams = force;
    return effect;
}

static void SendJolt() {
    static const DWORD axes[] = {DIJOFS_X, DIJOFS_Y};
    // The sign of the strength goes into the direction and its size into the force, so a negative
    // jolt pushes the other way. DIEP_START plays it at once.
    const int32_t direction[] = {JoltStrength, 0};
    const DICONSTANTFORCE force{GetJoltMagnitude(JoltStrength)};
    const DIEFFECT effect = MakeConstantForce(2, axes, direction, &force);
    JoltEffect->SetParameters(&effect, DIEP_DIRECTION | DIEP_TYPESPECIFICPARAMS | DIEP_START);
}

static void SendRumble() {
    static const DWORD axes[] = {DIJOFS_Y};
    const int32_t direction[] = {1};
    const DICONSTANTFORCE force{RumbleMagnitude};
    const DIEFFECT effect = MakeConstantForce(1, axes, direction, &force);
    // Only the force is sent; the direction stays as CreateRumble set it.
    RumbleEffect->SetParameters(&effect, DIEP_TYPESPECIFICPARAMS | DIEP_START);
}

void UpdateForceFeedback() {
    if (CrashJolt != 0 && !GamePaused) {
        JoltStrength = CrashJolt;
        JoltPending = 1;
    }
    // The jolt is stored above this test, so it stays pending while force feedback is off or the
    // keyboard is in use.
    if (!ForceFeedbackEnabled || InputDevice != INPUT_JOYSTICK_MODE) return;
    if (JoltEffect && JoltPending) {
        SendJolt();
        JoltPending = 0;
        JoltStrength = 0;
    }
    if (RumbleEffect && RumblePending) {
        SendRumble();
        RumblePending = 0;
    }
}

// Only notes the request; UpdateForceFeedback sends it. A second request before then replaces the
// first.
int RequestRumble(int32_t magnitude) {
    RumbleMagnitude = magnitude;
    RumblePending = 1;
    return 1;
}

int SetRumble(int32_t, int32_t) { return 0; }

// ---- Start-up and shut-down ----

static IDirectInputEffect* CreateJolt(IDirectInputDevice2* device) {
    static const DWORD axes[] = {DIJOFS_X, DIJOFS_Y};
    static const int32_t direction[] = {0, 0};
    // Created with no force, since SendJolt supplies the strength each time. Durations are in
    // microseconds, so the jolt lasts a quarter of a second.
    const DICONSTANTFORCE force{0};
    DIEFFECT effect = MakeConstantForce(2, axes, direction, &force);
    effect.duration = DI_SECONDS / 4;
    effect.gain = DI_FFNOMINALMAX;
    IDirectInputEffect* jolt = nullptr;
    return device->CreateEffect(GUID_ConstantForce, &effect, &jolt, nullptr) >= 0 ? jolt : nullptr;
}

static BOOL KeepFirstEffect(const DIEFFECTINFO* info, void* context) {
    *static_cast<DIGUID*>(context) = info->guid;
    // One effect is enough, so the enumeration ends at the first.
    return DIENUM_STOP;
}

static IDirectInputEffect* CreateRumble(IDirectInputDevice2* device) {
    DIGUID type{};
    // The device is asked for its own constant-force effect; if the callback never ran, type is
    // still unset and there is no rumble.
    if (device->EnumEffects(KeepFirstEffect, &type, DIEFT_CONSTANTFORCE) < 0 || type == DIGUID{}) return nullptr;
    static const DWORD axes[] = {DIJOFS_Y};
    static const int32_t direction[] = {1};
    const DICONSTANTFORCE force{5000};
    DIEFFECT effect = MakeConstantForce(1, axes, direction, &force);
    effect.duration = 15000;
    effect.gain = 7500;
    IDirectInputEffect* rumble = nullptr;
    return device->CreateEffect(type, &effect, &rumble, nullptr) >= 0 ? rumble : nullptr;
}

static int SetUpJoystick(IDirectInputDevice2* device) {
    // The steps stop at the first failure. Acquire stands last because the format, the cooperative
    // level and the range must be set on a device that is not acquired.
    return device->SetDataFormat(&c_dfDIJoystick) >= 0 &&
           device->SetCooperativeLevel(MainWindow, DISCL_EXCLUSIVE | DISCL_FOREGROUND) >= 0 &&
           SetAxisRange(device, DIJOFS_X) && SetAxisRange(device, DIJOFS_Y) &&
           SetAxisProperty(device, DIJOFS_X, DIPROP_DEADZONE, STANDARD_DEAD_ZONE) &&
           SetAxisProperty(device, DIJOFS_Y, DIPROP_DEADZONE, STANDARD_DEAD_ZONE) && device->Acquire() >= 0;
}

static IDirectInputDevice2* OpenJoystick(const DIGUID& instance) {
    IDirectInputDevice* first = nullptr;
    if (DirectInputObject->CreateDevice(instance, &first, nullptr) < 0) return nullptr;
    IDirectInputDevice2* device = nullptr;
    const HRESULT found = first->QueryInterface(IID_IDirectInputDevice2, reinterpret_cast<void**>(&device));
    // QueryInterface added its own reference, so the first interface is released whether or not
    // the newer one was found.
    first->Release();
    if (found < 0) return nullptr;
    if (!SetUpJoystick(device)) {
        device->Release();
        return nullptr;
    }
    return device;
}

// Names of 32 characters or more do not fit the list's 32 bytes and are cut with "...".
static void CopyJoystickName(char* name, const char* given) {
    if (std::strlen(given) < size_t(JOYSTICK_NAME_SIZE)) {
        std::strcpy(name, given);
        return;
    }
    std::memcpy(name, given, SHORT_NAME_LENGTH);
    std::strcpy(name + SHORT_NAME_LENGTH, "...");
}

// Takes over the device only when it returns 1; after a 0 AddJoystick releases it. The caller has
// checked that the list has room.
static int StoreJoystick(IDirectInputDevice2* device, const char* name) {
    DIDEVCAPS caps{};
    caps.size = sizeof caps;
    if (device->GetCapabilities(&caps) < 0) return 0;
    JOYSTICK_ENTRY& entry = JoystickList[JoystickCount];
    // The entry is filled before the count goes up, and the effects stay null on a joystick
    // without force feedback.
    entry = {device, nullptr, nullptr, 0};
    if (caps.flags & DIDC_FORCEFEEDBACK) {
        entry.jolt = CreateJolt(device);
        entry.rumble = CreateRumble(device);
    }
    entry.forceFeedback = entry.jolt || entry.rumble ? 1 : 0;
    CopyJoystickName(JoystickNames[JoystickCount], name);
    ++JoystickCount;
    return 1;
}

static BOOL AddJoystick(const DIDEVICEINSTANCE* instance, void*) {
    if (JoystickCount >= MAX_JOYSTICKS) return DIENUM_STOP;
    IDirectInputDevice2* device = OpenJoystick(instance->guidInstance);
    if (device && !StoreJoystick(device, instance->instanceName)) device->Release();
    // A joystick that cannot be opened is skipped and the search goes on, until the list is full.
    return JoystickCount < MAX_JOYSTICKS ? DIENUM_CONTINUE : DIENUM_STOP;
}

static IDirectInputDevice* CreateSystemDevice(const DIGUID& kind, const DIDATAFORMAT* format, DWORD level) {
    IDirectInputDevice* device = nullptr;
    if (DirectInputObject->CreateDevice(kind, &device, nullptr) < 0) return nullptr;
    if (device->SetDataFormat(format) < 0 || device->SetCooperativeLevel(MainWindow, level) < 0) {
        device->Release();
        return nullptr;
    }
    return device;
}

static int OpenKeyboardAndMouse() {
    KeyboardDevice = CreateSystemDevice(GUID_SysKeyboard, &c_dfDIKeyboard, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    MouseDevice = CreateSystemDevice(GUID_SysMouse, &c_dfDIMouse, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
    // Both devices are created before the test, so one may exist without the other. InitInput then
    // calls ShutdownInput, which copes with either being null.
    return KeyboardDevice && MouseDevice && KeyboardDevice->Acquire() >= 0;
}

// The mouse is set up as the game always did, and never read afterwards.
static int SetUpMouse() {
    MouseEvent = CreateEventA(nullptr, 0, 0, nullptr);
    if (!MouseEvent || MouseDevice->SetEventNotification(MouseEvent) < 0) return 0;
    DIPROPDWORD buffer{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, MOUSE_BUFFER_ENTRIES};
    return MouseDevice->SetProperty(DIPROP_BUFFERSIZE, &buffer.header) >= 0 && MouseDevice->Acquire() >= 0;
}

static void FindJoysticks() {
    ClearSelectedJoystick();
    JoystickCount = 0;
    DirectInputObject->EnumDevices(DIDEVTYPE_JOYSTICK, AddJoystick, nullptr, DIEDFL_ATTACHEDONLY);
    if (JoystickCount > 0) {
        // The first joystick found is selected, but InitInput has set keyboard mode, so it is not
        // read until InputDevice changes.
        SelectJoystick(0);
    } else {
        WriteDebugLog("InitInput: No joystick found");
    }
}

int InitInput() {
    // A second call starts afresh, so no devices from the first are left behind.
    if (DirectInputObject) ShutdownInput();
    if (DirectInputCreateA(AppInstance, DIRECTINPUT_VERSION, &DirectInputObject, nullptr) < 0) {
        DirectInputObject = nullptr;
        return 0;
    }
    if (!OpenKeyboardAndMouse()) {
        ShutdownInput();
        return 0;
    }
    InputDevice = INPUT_KEYBOARD_MODE;
    // Bindings return to their defaults on each call, so saved ones have to be loaded after it.
    CopyBytes(KEY_BINDINGS, DefaultKeyBindings, KEY_BINDING_SLOTS);
    CopyBytes(JoystickButtonMap, DefaultJoystickMap, JOYSTICK_MAP_COUNT);
    if (!SetUpMouse()) {
        ShutdownInput();
        return 0;
    }
    FindJoysticks();
    return 1;
}

// Takes the pointer's address so that it can be cleared, which makes a repeated release harmless.
static void ReleaseEffect(IDirectInputEffect** effect) {
    if (*effect) (*effect)->Release();
    *effect = nullptr;
}

// Serves both device interfaces. The device is unacquired before its reference is given up.
template <typename DEVICE>
static void ReleaseDevice(DEVICE** device) {
    if (!*device) return;
    (*device)->Unacquire();
    (*device)->Release();
    *device = nullptr;
}

void ShutdownInput() {
    if (MouseEvent) CloseHandle(MouseEvent);
    MouseEvent = nullptr;
    ReleaseDevice(&KeyboardDevice);
    ReleaseDevice(&MouseDevice);
    // Goes over the whole list and not just JoystickCount, since unused entries are null and
    // skipped. Effects go before the device that created them.
    for (JOYSTICK_ENTRY& entry : JoystickList) {
        ReleaseEffect(&entry.jolt);
        ReleaseEffect(&entry.rumble);
        ReleaseDevice(&entry.device);
        entry.forceFeedback = 0;
    }
    JoystickCount = 0;
    // The selection still points at objects just released, so it must be cleared as well.
    ClearSelectedJoystick();
    if (DirectInputObject) DirectInputObject->Release();
    DirectInputObject = nullptr;
}
