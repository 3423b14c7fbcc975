// The devices: what every device shares (reference count, data format, cooperative level,
// acquisition), then the keyboard, the mouse, which is acquired and never read, and the
// joystick with its axis properties and constant-force effects.
#include <algorithm>
#include <cstring>

#include "dinput_internal.h"

// Implements the devices behind the interface: Device keeps the rules of state and answers the
// common calls, while Keyboard, Mouse and Joystick supply capabilities and state through its
// virtual hooks. A caller sets the data format, acquires, then reads; GetDeviceState checks
// acquisition and buffer before FillState writes. Joystick works through a JoystickSource, which
// it shares with the Effect objects it creates, and scales each axis by its own settings. Effect
// descriptions are checked and copied into EffectParameters before the source sees them.
const DIDATAFORMAT c_dfDIKeyboard{host::input::KIND_KEYBOARD, host::input::KEY_COUNT};
const DIDATAFORMAT c_dfDIMouse{host::input::KIND_MOUSE, sizeof(DIMOUSESTATE)};
const DIDATAFORMAT c_dfDIJoystick{host::input::KIND_JOYSTICK, sizeof(DIJOYSTATE)};

namespace host::input {
namespace {

constexpr DWORD EXCLUSIVITY = DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE;
constexpr DWORD FOREGROUNDING = DISCL_FOREGROUND | DISCL_BACKGROUND;

// True when exactly one flag of the pair is set: DISCL_FOREGROUND alone passes, while neither or
// both together fail. Flags outside the pair are ignored.
bool IsOneOf(DWORD flags, DWORD pair) {
    const DWORD chosen = flags & pair;
    return chosen != 0 && chosen != pair;
}

// Must pass before a header is cast to the larger property struct that begins with it, since the
// size tells which struct the caller passed. A null header fails.
bool HasSize(const DIPROPHEADER* header, size_t size) {
    return header && header->size == size && header->headerSize == sizeof(DIPROPHEADER);
}

class Device : public IDirectInputDevice2 {
public:
    explicit Device(const DIDATAFORMAT& format) : format(format) {}
    virtual ~Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    HRESULT QueryInterface(const DIGUID& interfaceId, void** out) override {
        if (!out) return DIERR_INVALIDPARAM;
        *out = nullptr;
        if (!(interfaceId == IID_IDirectInputDevice2)) return DIERR_NOINTERFACE;
        ++references;
        *out = static_cast<IDirectInputDevice2*>(this);
        return DI_OK;
    }
    uint32_t Release() override {
        if (--references > 0) return references;
        delete this;
        return 0;
    }
    HRESULT GetCapabilities(DIDEVCAPS* caps) override {
        if (!caps || caps->size != sizeof(DIDEVCAPS)) return DIERR_INVALIDPARAM;
        *caps = {sizeof(DIDEVCAPS), DIDC_ATTACHED, format.deviceKind, 0, 0, 0};
        // The common fields are written first, so a hook only fills in what its device has and can
        // add flags to DIDC_ATTACHED.
        FillCapabilities(caps);
        return DI_OK;
    }
    HRESULT SetProperty(DIPROPID, const DIPROPHEADER* header) override {
        return header ? DIERR_UNSUPPORTED : DIERR_INVALIDPARAM;
    }
    // Needs a data format first. A repeated call returns DI_NOEFFECT without asking whether the
    // device is still there; the next read or poll finds that out.
    HRESULT Acquire() override {
        if (!formatSet) return DIERR_INVALIDPARAM;
        if (acquired) return DI_NOEFFECT;
        if (!IsThere()) return DIERR_INPUTLOST;
        acquired = true;
        return DI_OK;
    }
    HRESULT Unacquire() override {
        if (!acquired) return DI_NOEFFECT;
        acquired = false;
        return DI_OK;
    }
    // Acquisition is tested before the arguments, so an unacquired device says so even when the
    // buffer is bad too. The size must match exactly, because FillState writes the whole state
    // without being told the size.
    HRESULT GetDeviceState(DWORD size, void* state) override {
        const HRESULT ready = CheckReadable();
        if (ready < 0) return ready;
        if (!state || size != format.stateSize) return DIERR_INVALIDPARAM;
        FillState(state);
        return DI_OK;
    }
    // Compares kind and size only and keeps no pointer to the caller's format. Once accepted, the
    // format stays set through later Unacquire and Acquire calls.
    HRESULT SetDataFormat(const DIDATAFORMAT* given) override {
        if (acquired) return DIERR_ACQUIRED;
        if (!given || given->deviceKind != format.deviceKind || given->stateSize != format.stateSize)
            return DIERR_INVALIDPARAM;
        formatSet = true;
        return DI_OK;
    }
    HRESULT SetEventNotification(HostEvent* event) override {
        if (acquired) return DIERR_ACQUIRED;
        notification = event;
        return DI_OK;
    }
    // Foreground devices belong to a window, so it must be one.
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override {
        if (!IsOneOf(flags, EXCLUSIVITY) || !IsOneOf(flags, FOREGROUNDING)) return DIERR_INVALIDPARAM;
        if ((flags & DISCL_FOREGROUND) && !IsWindow(window)) return DIERR_INVALIDPARAM;
        return DI_OK;
    }
    HRESULT CreateEffect(const DIGUID&, const DIEFFECT*, IDirectInputEffect** out, void*) override {
        if (out) *out = nullptr;
        return DIERR_UNSUPPORTED;
    }
    HRESULT EnumEffects(DIENUMEFFECTSCALLBACK callback, void*, DWORD) override {
        return callback ? DI_OK : DIERR_INVALIDPARAM;
    }
    HRESULT Poll() override {
        const HRESULT ready = CheckReadable();
        return ready < 0 ? ready : DI_NOEFFECT;
    }

protected:
    virtual bool IsThere() { return true; }
    virtual void FillCapabilities(DIDEVCAPS*) {}
    virtual void FillState(void* state) = 0;

    // A device that went away drops its acquisition, as Windows takes it from a window that
    // loses the foreground.
    HRESULT CheckReadable() {
        if (!acquired) return DIERR_NOTACQUIRED;
        if (IsThere()) return DI_OK;
        // The caller gets DIERR_INPUTLOST once, then DIERR_NOTACQUIRED until an Acquire succeeds.
        acquired = false;
        return DIERR_INPUTLOST;
    }

    bool acquired = false;

private:
    const DIDATAFORMAT format;
    // The creator holds the first reference. One QueryInterface makes it 2, the next Release
    // returns 1, and the one after that deletes the device and returns 0.
    uint32_t references = 1;
    bool formatSet = false;
    HostEvent* notification = nullptr;
};

class Keyboard final : public Device {
public:
    Keyboard() : Device(c_dfDIKeyboard) {}

protected:
    void FillCapabilities(DIDEVCAPS* caps) override { caps->buttons = KEY_COUNT; }
    void FillState(void* state) override { ReadKeyboardState(static_cast<uint8_t*>(state)); }
};

// Never grabbed: the game asks for the mouse exclusively but never reads it, and the player
// keeps the pointer for the desktop.
class Mouse final : public Device {
public:
    Mouse() : Device(c_dfDIMouse) {}

    HRESULT SetProperty(DIPROPID property, const DIPROPHEADER* header) override {
        if (property != DIPROP_BUFFERSIZE) return Device::SetProperty(property, header);
        // The buffer size belongs to the whole device, so only DIPH_DEVICE with object 0 is
        // accepted.
        if (!HasSize(header, sizeof(DIPROPDWORD)) || header->how != DIPH_DEVICE || header->object != 0)
            return DIERR_INVALIDPARAM;
        if (acquired) return DIERR_ACQUIRED;
        bufferSize = reinterpret_cast<const DIPROPDWORD*>(header)->data;
        return DI_OK;
    }

protected:
    void FillCapabilities(DIDEVCAPS* caps) override {
        caps->axes = 3;
        caps->buttons = 4;
    }
    void FillState(void* state) override { std::memset(state, 0, sizeof(DIMOUSESTATE)); }

private:
    DWORD bufferSize = 0;
};

// What FillState hands to ScaleJoystickAxis for one axis; the defaults hold until SetProperty
// changes them. minimum stays below maximum, as SetRange refuses anything else.
struct AxisSetting {
    int32_t minimum = 0;
    int32_t maximum = 65535;
    DWORD deadZone = 0;
};

// One effect, known to the source by its id. It shares ownership of the source, so it can still be
// changed, stopped and destroyed after its Joystick was released. Copying is deleted because a
// copy would destroy the same id twice.
class Effect final : public IDirectInputEffect {
public:
    Effect(std::shared_ptr<JoystickSource> source, int id, const EffectParameters& parameters)
        : source(std::move(source)), id(id), parameters(parameters) {}
    ~Effect() { source->DestroyEffect(id); }
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    HRESULT SetParameters(const DIEFFECT* effect, DWORD flags) override;
    HRESULT Start(DWORD, DWORD) override { return source->RunEffect(id) ? DI_OK : DIERR_INPUTLOST; }
    HRESULT Stop() override {
        source->StopEffect(id);
        return DI_OK;
    }
    uint32_t Release() override {
        delete this;
        return 0;
    }

private:
    std::shared_ptr<JoystickSource> source;
    int id;
    EffectParameters parameters;
};

// Axes named by their DIJOFS_ offset: the first eight 4-byte fields of DIJOYSTATE.
int AxisOfOffset(DWORD offset) { return offset % 4 == 0 && offset / 4 < DWORD(AXIS_COUNT) ? int(offset / 4) : -1; }

// The axes an effect names; false when it names any other object or none.
bool ReadAxes(const DIEFFECT& effect, EffectParameters* parameters) {
    if (effect.axisCount < 1 || effect.axisCount > 2 || !effect.axes) return false;
    parameters->axisCount = effect.axisCount;
    parameters->onAxis[0] = parameters->onAxis[1] = false;
    for (DWORD i = 0; i < effect.axisCount; ++i) {
        const int axis = AxisOfOffset(effect.axes[i]);
        // Offset 0 is X and offset 4 is Y; offset 8 gives axis 2 and is refused.
        if (axis != 0 && axis != 1) return false;
        parameters->onAxis[axis] = true;
    }
    return true;
}

// Spreads the caller's packed list over the X and Y slots by onAxis, which ReadAxes must have
// filled; effect.direction must not be null. For an effect on Y alone, a list of just 500 becomes
// X 0, Y 500: X is skipped without using up an entry.
void ReadDirection(const DIEFFECT& effect, EffectParameters* parameters) {
    parameters->direction[0] = parameters->direction[1] = 0;
    DWORD next = 0;
    for (int axis = 0; axis < 2; ++axis)
        if (parameters->onAxis[axis]) parameters->direction[axis] = effect.direction[next++];
}

bool ReadMagnitude(const DIEFFECT& effect, EffectParameters* parameters) {
    if (effect.typeSpecificSize != sizeof(DICONSTANTFORCE) || !effect.typeSpecificParams) return false;
    parameters->magnitude = static_cast<const DICONSTANTFORCE*>(effect.typeSpecificParams)->magnitude;
    return true;
}

// Only Cartesian directions on axes given by offset are understood.
bool ReadNewEffect(const DIEFFECT* effect, EffectParameters* parameters) {
    if (!effect || effect->size != sizeof(DIEFFECT)) return false;
    if ((effect->flags & (DIEFF_CARTESIAN | DIEFF_OBJECTOFFSETS)) != (DIEFF_CARTESIAN | DIEFF_OBJECTOFFSETS))
        return false;
    // ReadAxes goes first because ReadDirection needs its onAxis, and direction is tested for null
    // here because ReadDirection does not test it. A false return can leave parameters partly
    // filled, so the caller must drop them.
    if (!ReadAxes(*effect, parameters) || !effect->direction || !ReadMagnitude(*effect, parameters)) return false;
    ReadDirection(*effect, parameters);
    parameters->duration = effect->duration;
    parameters->gain = effect->gain;
    return true;
}

// Works on a copy, so a bad argument or a refusal by the source leaves the stored parameters as
// they were. Only direction and magnitude are taken from the caller; duration, gain and axes stay
// those of creation.
HRESULT Effect::SetParameters(const DIEFFECT* effect, DWORD flags) {
    if (!effect || effect->size != sizeof(DIEFFECT)) return DIERR_INVALIDPARAM;
    EffectParameters changed = parameters;
    if (flags & DIEP_DIRECTION) {
        // The axes are not read again, so the count has to match for the list to hold an entry for
        // each axis.
        if (!effect->direction || effect->axisCount != parameters.axisCount) return DIERR_INVALIDPARAM;
        ReadDirection(*effect, &changed);
    }
    if ((flags & DIEP_TYPESPECIFICPARAMS) && !ReadMagnitude(*effect, &changed)) return DIERR_INVALIDPARAM;
    if (!source->UpdateEffect(id, changed)) return DIERR_INPUTLOST;
    parameters = changed;
    // The new parameters are already stored by now and stay so even if the start fails.
    if ((flags & DIEP_START) && !source->RunEffect(id)) return DIERR_INPUTLOST;
    return DI_OK;
}

class Joystick final : public Device {
public:
    explicit Joystick(std::shared_ptr<JoystickSource> source) : Device(c_dfDIJoystick), source(std::move(source)) {
        // Named through this-> because the parameter of the same name was just moved from and is
        // empty. Reading now supplies the counts that FillCapabilities and ChangeAxes use, which
        // may be called before any state is read.
        this->source->Update();
        this->source->Read(&reading);
    }

    HRESULT SetProperty(DIPROPID property, const DIPROPHEADER* header) override {
        if (property == DIPROP_RANGE) return SetRange(header);
        if (property == DIPROP_DEADZONE) return SetDeadZone(header);
        return Device::SetProperty(property, header);
    }
    HRESULT Poll() override {
        const HRESULT ready = CheckReadable();
        if (ready < 0) return ready;
        source->Update();
        return DI_OK;
    }
    HRESULT EnumEffects(DIENUMEFFECTSCALLBACK callback, void* context, DWORD effectType) override {
        if (!callback) return DIERR_INVALIDPARAM;
        if (!source->HasForceFeedback() || effectType != DIEFT_CONSTANTFORCE) return DI_OK;
        DIEFFECTINFO info{sizeof(DIEFFECTINFO), GUID_ConstantForce, DIEFT_CONSTANTFORCE, "Constant Force"};
        callback(&info, context);
        return DI_OK;
    }
    HRESULT CreateEffect(const DIGUID& type, const DIEFFECT* effect, IDirectInputEffect** out, void*) override {
        if (!out) return DIERR_INVALIDPARAM;
        *out = nullptr;
        if (!(type == GUID_ConstantForce) || !source->HasForceFeedback()) return DIERR_UNSUPPORTED;
        EffectParameters parameters{};
        if (!ReadNewEffect(effect, &parameters)) return DIERR_INVALIDPARAM;
        const int id = source->NewEffect(parameters);
        // No Effect is made for a refused id, as its destructor would ask the source to destroy an
        // effect that was never created.
        if (id < 0) return DIERR_UNSUPPORTED;
        *out = new Effect(source, id, parameters);
        return DI_OK;
    }

protected:
    bool IsThere() override { return source->IsAttached(); }
    void FillCapabilities(DIDEVCAPS* caps) override {
        caps->axes = DWORD(reading.axisCount);
        caps->buttons = DWORD(reading.buttonCount);
        caps->povs = DWORD(reading.hatCount);
        if (source->HasForceFeedback()) caps->flags |= DIDC_FORCEFEEDBACK;
    }
    void FillState(void* state) override {
        source->Read(&reading);
        auto* joystick = static_cast<DIJOYSTATE*>(state);
        *joystick = {};
        // lX..lRz and the two sliders lie in order, four bytes each.
        for (int i = 0; i < reading.axisCount; ++i) {
            const int32_t value =
                ScaleJoystickAxis(reading.axes[i], settings[i].minimum, settings[i].maximum, settings[i].deadZone);
            // Axis 5 lands at byte 20. Axes the joystick lacks keep the zero set above.
            std::memcpy(reinterpret_cast<char*>(joystick) + 4 * i, &value, sizeof value);
        }
        // Covers the slots without a hat too, because a zero left there would mean pushed up, not
        // centred.
        for (int i = 0; i < POV_COUNT; ++i)
            joystick->rgdwPOV[i] = i < reading.hatCount ? HatToPov(reading.hats[i]) : DI_POV_CENTRED;
        for (int i = 0; i < reading.buttonCount; ++i) joystick->rgbButtons[i] = reading.buttons[i] ? 0x80 : 0;
    }

private:
    HRESULT SetRange(const DIPROPHEADER* header) {
        if (!HasSize(header, sizeof(DIPROPRANGE))) return DIERR_INVALIDPARAM;
        const auto* range = reinterpret_cast<const DIPROPRANGE*>(header);
        // Equal ends are refused as well: 0 to 0 fails, -1000 to 1000 passes.
        if (range->minimum >= range->maximum) return DIERR_INVALIDPARAM;
        return ChangeAxes(header, [range](AxisSetting& axis) {
            axis.minimum = range->minimum;
            axis.maximum = range->maximum;
        });
    }
    HRESULT SetDeadZone(const DIPROPHEADER* header) {
        if (!HasSize(header, sizeof(DIPROPDWORD))) return DIERR_INVALIDPARAM;
        const DWORD zone = reinterpret_cast<const DIPROPDWORD*>(header)->data;
        if (zone > 10000) return DIERR_INVALIDPARAM;
        return ChangeAxes(header, [zone](AxisSetting& axis) { axis.deadZone = zone; });
    }

    // DIPH_DEVICE changes every axis, DIPH_BYOFFSET the one at that offset.
    template <typename Change>
    HRESULT ChangeAxes(const DIPROPHEADER* header, Change change) {
        if (header->how == DIPH_DEVICE) {
            if (header->object != 0) return DIERR_INVALIDPARAM;
            // Settings past the joystick's own axisCount change too; FillState does not read
            // those.
            std::for_each(std::begin(settings), std::end(settings), change);
            return DI_OK;
        }
        if (header->how != DIPH_BYOFFSET) return DIERR_INVALIDPARAM;
        // Offset 20 gives axis 5. Offset 22 is no multiple of 4 and offset 32 would be axis 8,
        // past the last, so both give -1. A valid axis that this joystick lacks is refused too.
        const int axis = AxisOfOffset(header->object);
        if (axis < 0 || axis >= reading.axisCount) return DIERR_OBJECTNOTFOUND;
        change(settings[axis]);
        return DI_OK;
    }

    std::shared_ptr<JoystickSource> source;
    // The source must keep axisCount and buttonCount within AXIS_COUNT and BUTTON_COUNT, since
    // they bound the loops in FillState.
    JoystickReading reading{};
    AxisSetting settings[AXIS_COUNT];
};

}  // namespace

IDirectInputDevice2* NewKeyboardDevice() { return new Keyboard(); }
IDirectInputDevice2* NewMouseDevice() { return new Mouse(); }
IDirectInputDevice2* NewJoystickDevice(std::shared_ptr<JoystickSource> source) {
    // The null passes up to CreateDevice, which turns it into DIERR_DEVICENOTREG.
    return source ? new Joystick(std::move(source)) : nullptr;
}

}  // namespace host::input
