// The render device list, the choice of device and the Glide loader.
#include "Engine/3dfx/render.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/general.h"

// Keeps the list of render devices and fills RenderInterface, the table of function pointers, for
// the chosen one. SelectRenderDevice builds the list on first use, then installs either the
// Direct3D or the Glide backend. For Glide the library is loaded while listing, and its entry
// points are bound only on installation. ShutdownRenderDevices undoes all of this, after which a
// new selection lists the devices again.
RENDER_INTERFACE RenderInterface;
RENDER_CAPS RenderCaps;

RENDER_DEVICE RenderDevices[RENDER_DEVICE_LIMIT];
int32_t RenderDeviceCount;
int32_t RenderDevicesEnumerated;
int32_t RenderInterfaceReady;
int32_t RenderBackendType;
int32_t FrameBufferOrigin;
HMODULE GlideLibrary;
int32_t GlideLibraryLoaded;
GrHwConfiguration HardwareConfig;
const char* GlideLibraryName = "glide2x.dll";

// Each name expands to +1, so the assertion below adds up the called slots; changing either list
// without the total stops the build.
#define RENDER_COUNT_SLOT(name) +1
static_assert(0 RENDER_CALLED_GLIDE_SLOTS(RENDER_COUNT_SLOT) RENDER_CALLED_EXTENSION_SLOTS(RENDER_COUNT_SLOT) == 45);
#undef RENDER_COUNT_SLOT

static void ListRenderDevices() {
    EnumerateD3DDevices();
    AddGlideDevice();
    // An empty list leaves this 0, so the next selection searches again.
    RenderDevicesEnumerated = RenderDeviceCount > 0 ? 1 : 0;
}

// With nothing listed there is nothing to install, whatever an earlier list left behind.
static int InstallRenderDevice(int device, int no8Bit, int tripleBuffer) {
    RenderInterface = {};
    // The caller has already turned a bad number into 0, so with an empty list the test is 0 < 0
    // and the type becomes -1, which takes the default branch.
    switch (device < RenderDeviceCount ? RenderDevices[device].type : -1) {
    case RENDER_DEVICE_GLIDE:
        RenderBackendType = RENDER_DEVICE_GLIDE;
        return LoadGlideInterface();
    case RENDER_DEVICE_D3D:
        RenderBackendType = RENDER_DEVICE_D3D;
        return InstallD3DInterface(device, no8Bit, tripleBuffer);
    default:
        RenderBackendType = RENDER_DEVICE_GLIDE;
        return 0;
    }
}

int SelectRenderDevice(int device, int no8Bit, int tripleBuffer) {
    if (!RenderDevicesEnumerated) ListRenderDevices();
    if (device < 0 || device >= RenderDeviceCount) device = 0;
    RenderInterfaceReady = InstallRenderDevice(device, no8Bit, tripleBuffer);
    return RenderInterfaceReady;
}

// Returns the backend type itself, which is set before installation is tried and so holds even
// when that fails.
int IsD3DDevice() { return RenderBackendType; }

// Returns the index really used, which is 0 for one out of range, or -1 when no interface is ready
// or there is no buffer.
int GetRenderDeviceName(int index, char* buffer, size_t size) {
    if (!RenderInterfaceReady || RenderDeviceCount <= 0 || !buffer || size == 0) return -1;
    if (index < 0 || index >= RenderDeviceCount) index = 0;
    // The precision bounds how much of the stored name is read, and size bounds what is written.
    std::snprintf(buffer, size, "%.*s", RENDER_DEVICE_NAME_LENGTH - 1, RenderDevices[index].name);
    return index;
}

int LoadGlideLibrary() {
    GlideLibrary = LoadLibraryA(GlideLibraryName);
    return GlideLibrary ? 1 : 0;
}

// The library is loaded again after an unload: the flag outlives the shut-down, the handle not.
int AddGlideDevice() {
    if (RenderDeviceCount >= RENDER_DEVICE_LIMIT) return GlideLibraryLoaded;
    if (!GlideLibrary) GlideLibraryLoaded = LoadGlideLibrary();
    if (!GlideLibraryLoaded) return 0;
    RENDER_DEVICE& entry = RenderDevices[RenderDeviceCount++];
    // Clearing the entry also nulls info, so ReleaseDeviceList can pass it to free without effect.
    entry = {};
    entry.type = RENDER_DEVICE_GLIDE;
    std::snprintf(entry.name, sizeof entry.name, "3Dfx Glide");
    return GlideLibraryLoaded;
}

// Looks up each export by its decorated stdcall name: an entry called name with 8 bytes of
// arguments is sought as _name@8. An export that is absent leaves a null slot for
// FindMissingGlideSlot to find. The extension slots are set to null rather than looked up.
static void BindGlideSlots() {
#define RENDER_BIND_GLIDE_SLOT(ret, name, bytes, params) \
    RenderInterface.name = reinterpret_cast<name##_t>(GetProcAddress(GlideLibrary, "_" #name "@" #bytes));
    GLIDE_ENTRY_POINTS(RENDER_BIND_GLIDE_SLOT)
#undef RENDER_BIND_GLIDE_SLOT
    RenderInterface.grDrawLineExt = nullptr;
    RenderInterface.grDrawPolygonVertexListExt = nullptr;
    RenderInterface.grDrawTriangleExt = nullptr;
    RenderInterface.guDrawTriangleWithClipExt = nullptr;
}

// The first called slot the library left empty, or nullptr.
static const char* FindMissingGlideSlot() {
// The name returned is a string literal, so it stays valid after the table is cleared.
#define RENDER_CHECK_SLOT(name) \
    if (!RenderInterface.name) return #name;
    RENDER_CALLED_GLIDE_SLOTS(RENDER_CHECK_SLOT)
#undef RENDER_CHECK_SLOT
    return nullptr;
}

int LoadGlideInterface() {
    // Both are tested because the flag stays set after UnloadGlide while the handle becomes null.
    if (!GlideLibraryLoaded || !GlideLibrary) return 0;
    BindGlideSlots();
    const char* missing = FindMissingGlideSlot();
    if (!missing) return 1;
    // One missing entry drops the whole table, so no partly bound interface remains.
    RenderInterface = {};
    char text[160];
    std::snprintf(text, sizeof text, "[LoadGlideInterface] %s lacks %s; the Glide device is not used.",
                  GlideLibraryName, missing);
    WriteDebugLog(text);
    return 0;
}

int UnloadGlide() {
    if (!GlideLibrary) return 0;
    const int released = FreeLibrary(GlideLibrary);
    // The null handle is what makes AddGlideDevice load the library again.
    GlideLibrary = nullptr;
    return released;
}

static void ReleaseDeviceList() {
    for (int i = 0; i < RenderDeviceCount && i < RENDER_DEVICE_LIMIT; i++) {
        std::free(RenderDevices[i].info);
        RenderDevices[i].info = nullptr;
    }
    RenderDevicesEnumerated = 0;
    RenderDeviceCount = 0;
}

// Nothing may call into a library once it is released, so the table goes with it.
int ShutdownRenderDevices() {
    // Textures are released first, while the interface table and the library are still in place.
    ReleaseRenderTextures();
    ReleaseDeviceList();
    RenderInterfaceReady = 0;
    RenderInterface = {};
    return UnloadGlide();
}
