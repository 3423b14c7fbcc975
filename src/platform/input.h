// Keyboard and joysticks through DirectInput: the keyboard state of this poll and the last, the
// key bindings, the player's pad word, the joystick folded into the keyboard state, and the
// force-feedback jolt.
#pragma once

#include <cstdint>

struct DIJOYSTATE;
struct IDirectInput;
struct IDirectInputDevice;
struct IDirectInputDevice2;
struct IDirectInputEffect;
struct HostEvent;

constexpr int KEY_BINDING_SLOTS = 20;
constexpr int KEY_STATE_SIZE = 256;
constexpr int MAX_JOYSTICKS = 8;
constexpr int JOYSTICK_NAME_SIZE = 32;

// Joystick controls of the button map and IsJoyControlHit: 0..31 are the buttons.
constexpr uint32_t JOY_CONTROL_BUTTONS = 32;
constexpr uint32_t JOY_CONTROL_STICK_UP = 32;
constexpr uint32_t JOY_CONTROL_STICK_DOWN = 33;
constexpr uint32_t JOY_CONTROL_NONE = 34;

// The devices AcquireInputDevice and DIReAcquire name; InputDevice uses 0 and 2 alike.
constexpr int INPUT_DEVICE_KEYBOARD = 0;
constexpr int INPUT_DEVICE_MOUSE = 1;
constexpr int INPUT_DEVICE_JOYSTICK = 2;

// One joystick found at start-up; its effects are null when it has none.
struct JOYSTICK_ENTRY {
    IDirectInputDevice2* device;
    IDirectInputEffect* jolt;
    IDirectInputEffect* rumble;
    int32_t forceFeedback;
};

extern uint8_t KeyState[KEY_STATE_SIZE];
extern uint8_t PrevKeyState[KEY_STATE_SIZE];
extern uint8_t KEY_BINDINGS[KEY_BINDING_SLOTS];

extern JOYSTICK_ENTRY JoystickList[MAX_JOYSTICKS];
extern char JoystickNames[MAX_JOYSTICKS][JOYSTICK_NAME_SIZE];
extern int32_t JoystickCount;

// The selected joystick, copied from the list.
extern int32_t SelectedJoystick;
extern IDirectInputDevice2* JoystickDevice;
extern IDirectInputEffect* JoltEffect;
extern IDirectInputEffect* RumbleEffect;
extern int32_t JoystickForceFeedback;

extern DIJOYSTATE JoystickState;
extern DIJOYSTATE PrevJoystickState;
extern int32_t JoystickX, JoystickY;  // -127..127, negative left and up
extern int32_t PrevJoystickX, PrevJoystickY;
extern int32_t AnalogueSteering;

extern int32_t JoltStrength, JoltPending;
extern int32_t RumbleMagnitude, RumblePending;

extern IDirectInput* DirectInputObject;
extern IDirectInputDevice* KeyboardDevice;
extern IDirectInputDevice* MouseDevice;
extern HostEvent* MouseEvent;

int InitInput();
void ShutdownInput();
int PollInput();
int ReadKeyboard();
int IsKeyHit(uint32_t key);
int IsAnyKeyPressed();
int IsJoyControlHit(uint32_t control);
uint32_t ReadPadFromKeys(uint32_t* pad);
int SelectJoystick(uint32_t index);
int GetSelectedJoystick();
int SetJoystickDeadZone();
int AcquireInputDevice(int kind);
int DIReAcquire(int kind);
void UpdateForceFeedback();
int RequestRumble(int32_t magnitude);
int SetRumble(int32_t first, int32_t second);
