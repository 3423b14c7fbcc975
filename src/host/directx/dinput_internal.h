// What the parts of the DirectInput stand-in share: the keyboard's state, and joysticks as
// sources of readings and effects, SDL's or the fakes the tests drive.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/dinput.h"

namespace host::input {

constexpr int KEY_COUNT = 256;
constexpr int AXIS_COUNT = 8;  // X, Y, Z, Rx, Ry, Rz and the two sliders of DIJOYSTATE
constexpr int BUTTON_COUNT = 32;
constexpr int POV_COUNT = 4;

// Device kinds, also the kind of their GUIDs.
constexpr uint32_t KIND_KEYBOARD = GUID_SysKeyboard.kind;
constexpr uint32_t KIND_MOUSE = GUID_SysMouse.kind;
constexpr uint32_t KIND_JOYSTICK = 3;       // an SDL joystick by its instance id
constexpr uint32_t KIND_FAKE_JOYSTICK = 6;  // a fake by its index

// The keys down now: the host keys, the script applied up to the frames presented, and SDL's
// keyboard. 0x80 for a key that is down, else 0.
void ReadKeyboardState(uint8_t state[KEY_COUNT]);

struct JoystickReading {
    int16_t axes[AXIS_COUNT];
    uint8_t buttons[BUTTON_COUNT];  // 1 while pressed
    uint8_t hats[POV_COUNT];        // HOST_HAT_ bits
    int axisCount;
    int buttonCount;
    int hatCount;
};

// An effect as the device keeps it; direction holds the X and the Y value.
struct EffectParameters {
    DWORD duration;
    DWORD gain;
    DWORD axisCount;
    bool onAxis[2];
    int32_t direction[2];
    int32_t magnitude;
};

class JoystickSource {
public:
    virtual ~JoystickSource() = default;
    virtual bool IsAttached() = 0;
    virtual void Update() = 0;
    virtual void Read(JoystickReading* reading) = 0;
    virtual bool HasForceFeedback() = 0;
    // An effect id, or -1 when the device refuses it.
    virtual int NewEffect(const EffectParameters& effect) = 0;
    virtual bool UpdateEffect(int id, const EffectParameters& effect) = 0;
    virtual bool RunEffect(int id) = 0;
    virtual void StopEffect(int id) = 0;
    virtual void DestroyEffect(int id) = 0;
};

struct AttachedJoystick {
    DIGUID guid;
    std::string name;
};

// SDL's joysticks (not headless) and the fakes, in the order they are listed.
std::vector<AttachedJoystick> ListAttachedJoysticks();
// Null when the joystick is no longer there.
std::shared_ptr<JoystickSource> OpenJoystickSource(const DIGUID& guid);

// SDL's joystick service, held while a DirectInput object or an SDL joystick lives.
void UseSdlJoysticks();
void ReleaseSdlJoysticks();

IDirectInputDevice2* NewKeyboardDevice();
IDirectInputDevice2* NewMouseDevice();
IDirectInputDevice2* NewJoystickDevice(std::shared_ptr<JoystickSource> source);

}  // namespace host::input
