// The DirectInput object: it makes the devices and lists the joysticks attached. Also the
// events devices may be told to signal.
#include <cstdio>
#include <cstring>

#include "dinput_internal.h"
#include "host/host.h"

// Hands out the input interfaces. DirectInputCreateA builds the DirectInput object; its
// EnumDevices gives a callback the GUID of each joystick, and its CreateDevice turns such a GUID,
// or that of the system keyboard or mouse, into a device. The object holds SDL's joystick service
// from construction to destruction unless the host is headless. Events are plain heap records that
// CreateEventA makes and CloseHandle frees.
struct HostEvent {
    bool manualReset;
    bool signalled;
};

namespace host::input {
namespace {

class DirectInput final : public IDirectInput {
public:
    // Headless runs see no person's joystick, so that they go the same way on every machine.
    DirectInput() : usesSdl(!IsHostHeadless()) {
        if (usesSdl) UseSdlJoysticks();
    }
    ~DirectInput() {
        if (usesSdl) ReleaseSdlJoysticks();
    }
    DirectInput(const DirectInput&) = delete;
    DirectInput& operator=(const DirectInput&) = delete;

    uint32_t Release() override {
        delete this;
        return 0;
    }

    HRESULT CreateDevice(const DIGUID& device, IDirectInputDevice** out, void*) override {
        if (!out) return DIERR_INVALIDPARAM;
        *out = Create(device);
        // Create gives null when no source can be opened for the GUID, so a joystick unplugged
        // since it was listed ends here as an error with *out null.
        return *out ? DI_OK : DIERR_DEVICENOTREG;
    }

    HRESULT EnumDevices(DWORD deviceType, DIENUMDEVICESCALLBACK callback, void* context, DWORD) override {
        if (!callback) return DIERR_INVALIDPARAM;
        // Asking for another type is no error: it succeeds without a callback.
        if (deviceType != DIDEVTYPE_JOYSTICK) return DI_OK;
        for (const AttachedJoystick& joystick : ListAttachedJoysticks()) {
            DIDEVICEINSTANCE instance{};
            instance.size = sizeof instance;
            instance.guidInstance = joystick.guid;
            instance.deviceType = DIDEVTYPE_JOYSTICK;
            std::snprintf(instance.instanceName, sizeof instance.instanceName, "%s", joystick.name.c_str());
            std::snprintf(instance.productName, sizeof instance.productName, "%s", joystick.name.c_str());
            if (callback(&instance, context) == DIENUM_STOP) break;
        }
        return DI_OK;
    }

private:
    static IDirectInputDevice* Create(const DIGUID& device) {
        if (device == GUID_SysKeyboard) return NewKeyboardDevice();
        if (device == GUID_SysMouse) return NewMouseDevice();
        return NewJoystickDevice(OpenJoystickSource(device));
    }

    // Asked once and kept, so that the destructor releases the service exactly when the
    // constructor took it.
    const bool usesSdl;
};

}  // namespace
}  // namespace host::input

// Versions 3 to 5 are the ones whose interfaces these are.
HRESULT DirectInputCreateA(HINSTANCE, DWORD version, IDirectInput** out, void*) {
    if (!out) return DIERR_INVALIDPARAM;
    *out = nullptr;
    // *out is already null here, so a refused version leaves no stale pointer behind. 0x0300
    // passes, 0x02FF does not.
    if (version < 0x0300 || version > DIRECTINPUT_VERSION) return DIERR_OLDDIRECTINPUTVERSION;
    *out = new host::input::DirectInput();
    return DI_OK;
}

HostEvent* CreateEventA(void*, BOOL manualReset, BOOL initialState, const char*) {
    return new HostEvent{manualReset != 0, initialState != 0};
}

BOOL CloseHandle(HostEvent* event) {
    if (!event) return 0;
    delete event;
    return 1;
}
