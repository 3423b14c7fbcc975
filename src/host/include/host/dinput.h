// DirectInput 5 as the game uses it: the system keyboard, the system mouse and joysticks with
// constant-force effects, answered by the host over SDL2. Only the calls, records and values the
// game uses are declared, and the values are ours.
#pragma once

#include <cstdint>

#include "host/win32.h"

using HRESULT = int32_t;

// Results: negative values fail; zero and positive ones succeed.
constexpr HRESULT DI_OK = 0;
constexpr HRESULT DI_NOEFFECT = 1;  // succeeded with nothing to do (acquired already, nothing to poll)
constexpr HRESULT DIERR_INVALIDPARAM = -1;
constexpr HRESULT DIERR_NOTINITIALIZED = -2;  // no data format set yet
constexpr HRESULT DIERR_ACQUIRED = -3;        // not allowed while the device is acquired
constexpr HRESULT DIERR_NOTACQUIRED = -4;
constexpr HRESULT DIERR_INPUTLOST = -5;       // the device went away; acquire it again
constexpr HRESULT DIERR_DEVICENOTREG = -6;    // no such device
constexpr HRESULT DIERR_OBJECTNOTFOUND = -7;  // the device has no such axis
constexpr HRESULT DIERR_UNSUPPORTED = -8;
constexpr HRESULT DIERR_NOINTERFACE = -9;
constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION = -10;

constexpr DWORD DIRECTINPUT_VERSION = 0x0500;

// Names a device, an interface or an effect type. Joysticks are named by the values the
// enumeration hands out.
struct DIGUID {
    uint32_t kind;
    uint32_t instance;
    bool operator==(const DIGUID&) const = default;
};
inline constexpr DIGUID GUID_SysKeyboard{1, 0};
inline constexpr DIGUID GUID_SysMouse{2, 0};
inline constexpr DIGUID GUID_ConstantForce{4, 0};
inline constexpr DIGUID IID_IDirectInputDevice2{5, 2};

// Key codes the game names: PC set-1 scan codes, extended keys with 0x80 added.
constexpr uint8_t DIK_ESCAPE = 0x01;
constexpr uint8_t DIK_RETURN = 0x1C;
constexpr uint8_t DIK_UP = 0xC8;
constexpr uint8_t DIK_LEFT = 0xCB;
constexpr uint8_t DIK_RIGHT = 0xCD;
constexpr uint8_t DIK_DOWN = 0xD0;

// Enumeration.
constexpr DWORD DIDEVTYPE_JOYSTICK = 4;
constexpr DWORD DIEDFL_ATTACHEDONLY = 1;
constexpr BOOL DIENUM_STOP = 0;
constexpr BOOL DIENUM_CONTINUE = 1;
constexpr int DI_NAME_LENGTH = 260;

struct DIDEVICEINSTANCE {
    DWORD size;
    DIGUID guidInstance;
    DWORD deviceType;
    char instanceName[DI_NAME_LENGTH];
    char productName[DI_NAME_LENGTH];
};
using DIENUMDEVICESCALLBACK = BOOL (*)(const DIDEVICEINSTANCE* instance, void* context);

// Cooperative levels: one of each pair.
constexpr DWORD DISCL_EXCLUSIVE = 0x1;
constexpr DWORD DISCL_NONEXCLUSIVE = 0x2;
constexpr DWORD DISCL_FOREGROUND = 0x4;
constexpr DWORD DISCL_BACKGROUND = 0x8;

// The standard data formats; a device takes only its own.
struct DIDATAFORMAT {
    DWORD deviceKind;
    DWORD stateSize;
};
extern const DIDATAFORMAT c_dfDIKeyboard;  // 256 bytes, bit 7 of a key's byte set while it is down
extern const DIDATAFORMAT c_dfDIMouse;     // DIMOUSESTATE
extern const DIDATAFORMAT c_dfDIJoystick;  // DIJOYSTATE

struct DIMOUSESTATE {
    int32_t lX, lY, lZ;
    uint8_t rgbButtons[4];
};
static_assert(sizeof(DIMOUSESTATE) == 16);

constexpr DWORD DI_POV_CENTRED = 0xFFFFFFFFu;

struct DIJOYSTATE {
    int32_t lX, lY, lZ;
    int32_t lRx, lRy, lRz;
    int32_t rglSlider[2];
    DWORD rgdwPOV[4];  // hundredths of degrees clockwise from up; DI_POV_CENTRED when centred
    uint8_t rgbButtons[32];  // 0x80 while pressed
};
static_assert(sizeof(DIJOYSTATE) == 80);

// Axes are named by their place in DIJOYSTATE.
constexpr DWORD DIJOFS_X = 0;
constexpr DWORD DIJOFS_Y = 4;

// Properties.
using DIPROPID = uint32_t;
constexpr DIPROPID DIPROP_BUFFERSIZE = 1;  // DIPROPDWORD, the whole device
constexpr DIPROPID DIPROP_RANGE = 4;       // DIPROPRANGE, an axis or every axis
constexpr DIPROPID DIPROP_DEADZONE = 5;    // DIPROPDWORD in units of 10000 = full travel
constexpr DWORD DIPH_DEVICE = 0;
constexpr DWORD DIPH_BYOFFSET = 1;

struct DIPROPHEADER {
    DWORD size;        // of the whole property record
    DWORD headerSize;  // sizeof(DIPROPHEADER)
    DWORD object;      // DIPH_BYOFFSET: the axis' DIJOFS_ offset; DIPH_DEVICE: 0
    DWORD how;
};
struct DIPROPDWORD {
    DIPROPHEADER header;
    DWORD data;
};
struct DIPROPRANGE {
    DIPROPHEADER header;
    int32_t minimum;
    int32_t maximum;
};

constexpr DWORD DIDC_ATTACHED = 0x1;
constexpr DWORD DIDC_FORCEFEEDBACK = 0x100;

struct DIDEVCAPS {
    DWORD size;
    DWORD flags;
    DWORD deviceType;
    DWORD axes;
    DWORD buttons;
    DWORD povs;
};

// Effects.
constexpr DWORD DIEFT_CONSTANTFORCE = 1;
constexpr DWORD DIEFF_OBJECTOFFSETS = 0x2;
constexpr DWORD DIEFF_CARTESIAN = 0x10;
constexpr DWORD DIEB_NOTRIGGER = 0xFFFFFFFFu;
constexpr DWORD DI_SECONDS = 1000000;  // effect durations are in microseconds
constexpr DWORD DI_FFNOMINALMAX = 10000;
constexpr DWORD DIEP_DIRECTION = 0x40;
constexpr DWORD DIEP_TYPESPECIFICPARAMS = 0x100;
constexpr DWORD DIEP_START = 0x20000000;

struct DIEFFECTINFO {
    DWORD size;
    DIGUID guid;
    DWORD effectType;
    char name[DI_NAME_LENGTH];
};
using DIENUMEFFECTSCALLBACK = BOOL (*)(const DIEFFECTINFO* effect, void* context);

struct DICONSTANTFORCE {
    int32_t magnitude;  // -DI_FFNOMINALMAX..DI_FFNOMINALMAX
};

struct DIENVELOPE;  // the game gives none

struct DIEFFECT {
    DWORD size;
    DWORD flags;  // DIEFF_CARTESIAN | DIEFF_OBJECTOFFSETS
    DWORD duration;
    DWORD samplePeriod;  // 0: the device's own
    DWORD gain;
    DWORD triggerButton;
    DWORD triggerRepeatInterval;
    DWORD axisCount;         // 1 or 2
    const DWORD* axes;       // DIJOFS_X, DIJOFS_Y
    const int32_t* direction;  // one Cartesian value per axis
    const DIENVELOPE* envelope;
    DWORD typeSpecificSize;
    const void* typeSpecificParams;  // DICONSTANTFORCE
};

// The event a device may signal; nothing in the game waits on it.
struct HostEvent;
HostEvent* CreateEventA(void* security, BOOL manualReset, BOOL initialState, const char* name);
BOOL CloseHandle(HostEvent* event);

// The interfaces. Objects go away with their last Release.
struct IDirectInputEffect {
    virtual HRESULT SetParameters(const DIEFFECT* effect, DWORD flags) = 0;
    virtual HRESULT Start(DWORD iterations, DWORD flags) = 0;
    virtual HRESULT Stop() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~IDirectInputEffect() = default;
};

struct IDirectInputDevice {
    virtual HRESULT QueryInterface(const DIGUID& interfaceId, void** out) = 0;
    virtual uint32_t Release() = 0;
    virtual HRESULT GetCapabilities(DIDEVCAPS* caps) = 0;
    virtual HRESULT SetProperty(DIPROPID property, const DIPROPHEADER* header) = 0;
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    virtual HRESULT GetDeviceState(DWORD size, void* state) = 0;
    virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
    virtual HRESULT SetEventNotification(HostEvent* event) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;

protected:
    ~IDirectInputDevice() = default;
};

// Polling and effects. Every device offers it through QueryInterface.
struct IDirectInputDevice2 : IDirectInputDevice {
    virtual HRESULT CreateEffect(const DIGUID& type, const DIEFFECT* effect, IDirectInputEffect** out, void* outer) = 0;
    virtual HRESULT EnumEffects(DIENUMEFFECTSCALLBACK callback, void* context, DWORD effectType) = 0;
    // Joysticks: takes a fresh reading. DI_NOEFFECT from devices that need no polling.
    virtual HRESULT Poll() = 0;

protected:
    ~IDirectInputDevice2() = default;
};

struct IDirectInput {
    virtual uint32_t Release() = 0;
    virtual HRESULT CreateDevice(const DIGUID& device, IDirectInputDevice** out, void* outer) = 0;
    virtual HRESULT EnumDevices(DWORD deviceType, DIENUMDEVICESCALLBACK callback, void* context, DWORD flags) = 0;

protected:
    ~IDirectInput() = default;
};

HRESULT DirectInputCreateA(HINSTANCE instance, DWORD version, IDirectInput** out, void* outer);

// ---- The host's side: the scripted keyboard and the controls the tests use ----
//
// The keyboard reads SDL's keyboard (as the window's message pump leaves it) through one table
// from SDL scancodes, together with the host keys below. VARNIX_INPUT=FILE gives a script of
// lines "FRAME KEY down|up", KEY a DirectInput key name without its DIK_ prefix ("RETURN", "Z",
// "LEFT"); a line takes effect once FRAME frames have been presented. Blank lines and lines
// starting with '#' are skipped; a bad line is reported on standard error and skipped. The
// keyboard is read as a state, so a key must stay down over a read to be seen.
//
// Headless (VARNIX_HEADLESS=1) no SDL joystick is opened. While fake joysticks (below) are
// attached, they are the only ones listed.

// The DirectInput code of an SDL scancode (SDL's scancodes are the USB usage codes); 0 for
// keys the game cannot see.
uint8_t TranslateSdlScancode(int scancode);
// The code of a key name (any case), or -1.
int FindKeyCode(const char* name);

// Holds a key down or lets it go, as the script does.
void SetHostKey(uint8_t code, int down);
void ReleaseHostKeys();
// Replaces the script in use by the one in a file (VARNIX_INPUT is then not read). Returns the
// number of lines taken, -1 when the file cannot be read.
int LoadInputScript(const char* path);
void ClearInputScript();

// The joystick axis position, within minimum..maximum, of an SDL axis value (-32768..32767) with
// the dead zone (units of 10000 = full travel) taken out: inside it the centre, beyond it the
// rest of the travel spread over the whole half range.
int32_t ScaleJoystickAxis(int value, int32_t minimum, int32_t maximum, DWORD deadZone);

// Hat directions, as a fake joystick's hats take them.
constexpr int HOST_HAT_UP = 0x1;
constexpr int HOST_HAT_RIGHT = 0x2;
constexpr int HOST_HAT_DOWN = 0x4;
constexpr int HOST_HAT_LEFT = 0x8;
// A point-of-view value of a hat position.
DWORD HatToPov(int directions);

// Fake joysticks: 8 axes, 32 buttons and 4 hats each, listed in the order they were added.
// AddFakeJoystick returns the fake's index.
int AddFakeJoystick(const char* name, int forceFeedback);
void RemoveFakeJoysticks();
void SetFakeJoystickAxis(int joystick, int axis, int value);
void SetFakeJoystickButton(int joystick, int button, int down);
void SetFakeJoystickHat(int joystick, int hat, int directions);
// A lost joystick fails its reads and cannot be acquired until it is back.
void SetFakeJoystickLost(int joystick, int lost);

// What a fake joystick's effect was last given; effects are numbered in creation order.
struct FakeEffectRecord {
    int32_t starts;
    DWORD duration;
    DWORD gain;
    DWORD axisCount;
    int32_t direction[2];
    int32_t magnitude;
    int32_t released;
};
// 1 and the record when the effect exists, else 0.
int GetFakeJoystickEffect(int joystick, int effect, FakeEffectRecord* record);
