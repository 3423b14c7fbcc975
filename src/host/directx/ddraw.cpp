// DirectDraw itself: the one adapter, the DirectDraw object and its DirectDraw 4 and Direct3D 3
// faces, the display mode and cooperative level, palettes and clippers.
#include <SDL.h>

#include <cstring>

#include "../win32/internal.h"
#include "ddraw_internal.h"

// Implements the DirectDraw root object over process-wide display state. DirectDrawCreate makes
// one DirectDrawObject, and the three interface faces embedded in it forward reference counting
// and interface queries back to it. Callers query for the DirectDraw 4 face, take the display
// through SetCooperativeLevel, and may then change the mode; a change of size marks surfaces lost.
// Surface, device and viewport creation is handed to factories declared in the internal header,
// while palettes and clippers are made here. The test controls are read at each call, so they
// shape what enumeration and creation report from then on.
const GUID IID_IDirectDraw4 = {0x56617201, 0x4444, 0x0004, {'V', 'a', 'r', 'n', 'i', 'x', 'D', 'D'}};
const GUID IID_IDirect3D3 = {0x56617201, 0x3344, 0x0003, {'V', 'a', 'r', 'n', 'i', 'x', '3', 'D'}};
const GUID IID_IDirect3DTexture2 = {0x56617201, 0x3354, 0x0002, {'V', 'a', 'r', 'n', 'i', 'x', 'T', 'X'}};
const GUID IID_IDirect3DHALDevice = {0x56617201, 0x3348, 0x0001, {'V', 'a', 'r', 'n', 'i', 'x', 'H', 'W'}};

namespace host::directx {
namespace {

constexpr DWORD kDesktopWidth = 640, kDesktopHeight = 480;

// The alpha flag is set only for a nonzero alpha mask. SameFormat compares flags as well as masks,
// so a requested format has to agree on both.
DDPIXELFORMAT Rgb(DWORD bits, DWORD r, DWORD g, DWORD b, DWORD a) {
    DDPIXELFORMAT format{};
    format.dwSize = sizeof format;
    format.dwFlags = DDPF_RGB | (a ? DDPF_ALPHAPIXELS : 0);
    format.dwRGBBitCount = bits;
    format.dwRBitMask = r;
    format.dwGBitMask = g;
    format.dwBBitMask = b;
    format.dwRGBAlphaBitMask = a;
    return format;
}

// The faces of one DirectDraw object share its references and its cooperative level.
class DirectDrawObject;

class DirectDrawFace final : public IDirectDraw {
public:
    explicit DirectDrawFace(DirectDrawObject* o) : object(o) {}
    HRESULT QueryInterface(const GUID& id, void** out) override;
    DWORD AddRef() override;
    DWORD Release() override;
    DirectDrawObject* object;
};

class DirectDraw4Face final : public IDirectDraw4 {
public:
    explicit DirectDraw4Face(DirectDrawObject* o) : object(o) {}
    HRESULT QueryInterface(const GUID& id, void** out) override;
    DWORD AddRef() override;
    DWORD Release() override;
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT GetDisplayMode(DDSURFACEDESC2* desc) override;
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits, DWORD refresh, DWORD flags) override;
    HRESULT GetCaps(DDCAPS* driver, DDCAPS* emulation) override;
    HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface4** surface, void* outer) override;
    HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, void* outer) override;
    HRESULT CreatePalette(DWORD flags, const PALETTEENTRY* entries, IDirectDrawPalette** palette,
                          void* outer) override;
    HRESULT RestoreAllSurfaces() override;
    DirectDrawObject* object;
};

class Direct3DFace final : public IDirect3D3 {
public:
    explicit Direct3DFace(DirectDrawObject* o) : object(o) {}
    HRESULT QueryInterface(const GUID& id, void** out) override;
    DWORD AddRef() override;
    DWORD Release() override;
    HRESULT EnumDevices(D3DENUMDEVICESCALLBACK callback, void* context) override;
    HRESULT CreateDevice(const GUID& device, IDirectDrawSurface4* target, IDirect3DDevice3** created,
                         void* outer) override;
    HRESULT CreateViewport(IDirect3DViewport3** viewport, void* outer) override;
    HRESULT EnumZBufferFormats(const GUID& device, D3DENUMPIXELFORMATSCALLBACK callback, void* context) override;
    DirectDrawObject* object;
};

// The faces are members, not separate allocations, so a face pointer is valid only while this
// object lives. All three lead to the one count, and it does not matter through which face a
// reference is taken or dropped.
class DirectDrawObject {
public:
    DirectDrawFace directDraw{this};
    DirectDraw4Face directDraw4{this};
    Direct3DFace direct3D{this};
    Counted count;

    // The result tells only whether the object survives: 1 stands for any remaining count, not its
    // value. The display is given up before the delete because GetDisplay holds a plain pointer to
    // this object, which would otherwise dangle.
    DWORD Release() {
        if (!count.DropReference()) return 1;
        GiveUpDisplay();
        delete this;
        return 0;
    }

    // The output is cleared before the id is looked at, so an unknown id leaves null behind. A
    // reference is added only on success, and the caller must release it.
    HRESULT Query(const GUID& id, void** out) {
        if (!out) return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (id == IID_IDirectDraw4)
            *out = static_cast<IDirectDraw4*>(&directDraw4);
        else if (id == IID_IDirect3D3)
            *out = static_cast<IDirect3D3*>(&direct3D);
        else
            return DDERR_NOTFOUND;
        count.AddReference();
        return DD_OK;
    }

    // The desktop comes back when the object that took the display goes.
    void GiveUpDisplay() {
        Display& display = GetDisplay();
        // An object that does not hold the display changes nothing, so releasing a second
        // DirectDraw object cannot end the first one's full-screen mode.
        if (display.exclusive != this) return;
        display.exclusive = nullptr;
        display.fullScreen = false;
        // Surfaces are lost only if the size really changes. Leaving 800 by 600 marks them, while
        // leaving a 640 by 480 mode keeps them usable.
        if (display.width != kDesktopWidth || display.height != kDesktopHeight) {
            display.width = kDesktopWidth;
            display.height = kDesktopHeight;
            LoseAllDirectDrawSurfaces();
        }
    }
};

HRESULT DirectDrawFace::QueryInterface(const GUID& id, void** out) { return object->Query(id, out); }
DWORD DirectDrawFace::AddRef() { return object->count.AddReference(); }
DWORD DirectDrawFace::Release() { return object->Release(); }
HRESULT DirectDraw4Face::QueryInterface(const GUID& id, void** out) { return object->Query(id, out); }
DWORD DirectDraw4Face::AddRef() { return object->count.AddReference(); }
DWORD DirectDraw4Face::Release() { return object->Release(); }
HRESULT Direct3DFace::QueryInterface(const GUID& id, void** out) { return object->Query(id, out); }
DWORD Direct3DFace::AddRef() { return object->count.AddReference(); }
DWORD Direct3DFace::Release() { return object->Release(); }

// Exclusive mode needs both the full-screen and the exclusive bit. With only one of them the call
// counts as a normal request, and is refused unless DDSCL_NORMAL is also given.
HRESULT DirectDraw4Face::SetCooperativeLevel(HWND window, DWORD flags) {
    Display& display = GetDisplay();
    const bool exclusive = (flags & (DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE)) == (DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE);
    if (!exclusive && !(flags & DDSCL_NORMAL)) return DDERR_INVALIDPARAMS;
    // The present holder may ask again; only a different object is turned away. Both refusals come
    // before the first write, so a failed call leaves the display as it was.
    if (exclusive && display.exclusive && display.exclusive != object) return DDERR_NOEXCLUSIVEMODE;
    display.window = window ? window : host::GetMainWindow();
    if (exclusive) {
        display.exclusive = object;
        display.fullScreen = true;
    } else {
        // Going back to normal gives up the display as the final release does, including the
        // return to the desktop size.
        object->GiveUpDisplay();
    }
    return DD_OK;
}

HRESULT DirectDraw4Face::GetDisplayMode(DDSURFACEDESC2* desc) {
    if (!desc) return DDERR_INVALIDPARAMS;
    const Display& display = GetDisplay();
    // The whole description is cleared and its size filled in here, so whatever the caller had put
    // in it is lost.
    std::memset(desc, 0, sizeof *desc);
    desc->dwSize = sizeof *desc;
    desc->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | DDSD_PITCH;
    desc->dwWidth = display.width;
    desc->dwHeight = display.height;
    // The pitch follows from two bytes a pixel, not from the depth last asked for: a mode 800 wide
    // reports 1600 even after a request for 32 bits.
    desc->lPitch = int32_t(display.width * 2);
    desc->ddpfPixelFormat = ScreenFormat();
    return DD_OK;
}

// The screen is shown at 16 bits whatever depth is asked for: the surfaces say so in their
// pixel format.
HRESULT DirectDraw4Face::SetDisplayMode(DWORD width, DWORD height, DWORD bits, DWORD, DWORD) {
    Display& display = GetDisplay();
    // Only the object that went exclusive may change the mode, so SetCooperativeLevel has to come
    // first.
    if (display.exclusive != object) return DDERR_NOEXCLUSIVEMODE;
    if (width < 1 || height < 1 || width > 4096 || height > 4096 || (bits != 16 && bits != 32))
        return DDERR_INVALIDPARAMS;
    // The comparison must run before the new size is stored, or a change would never be noticed.
    // Setting the same size again, even at another depth, loses no surfaces.
    if (width != display.width || height != display.height) LoseAllDirectDrawSurfaces();
    display.width = width;
    display.height = height;
    display.bitsPerPixel = bits;
    return DD_OK;
}

// Either pointer may be null and is then skipped. The structures come back zeroed except for their
// size, so no capability is claimed.
HRESULT DirectDraw4Face::GetCaps(DDCAPS* driver, DDCAPS* emulation) {
    for (DDCAPS* caps : {driver, emulation}) {
        if (!caps) continue;
        std::memset(caps, 0, sizeof *caps);
        caps->dwSize = sizeof *caps;
    }
    return DD_OK;
}

HRESULT DirectDraw4Face::CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface4** surface, void*) {
    return CreateSurfaces(desc, surface);
}

// The new clipper starts with one reference, which belongs to the caller.
HRESULT DirectDraw4Face::CreateClipper(DWORD, IDirectDrawClipper** clipper, void*) {
    if (!clipper) return DDERR_INVALIDPARAMS;
    *clipper = new Clipper;
    return DD_OK;
}

// Only 8-bit palettes are made, and entries must point to 256 readable colours because the
// constructor reads them all.
HRESULT DirectDraw4Face::CreatePalette(DWORD flags, const PALETTEENTRY* entries, IDirectDrawPalette** palette,
                                       void*) {
    if (!palette || !entries || !(flags & DDPCAPS_8BIT)) return DDERR_INVALIDPARAMS;
    *palette = new Palette(entries);
    return DD_OK;
}

// Succeeds without touching any surface; the lost mark is cleared by each surface's own Restore.
HRESULT DirectDraw4Face::RestoreAllSurfaces() { return DD_OK; }

HRESULT Direct3DFace::EnumDevices(D3DENUMDEVICESCALLBACK callback, void* context) {
    if (!callback) return DDERR_INVALIDPARAMS;
    // The callback receives the address of a local copy, valid only during the call, so it must
    // copy the id if it wants to keep it.
    GUID device = IID_IDirect3DHALDevice;
    D3DDEVICEDESC hardware = HardwareDescription(), emulation = EmulationDescription();
    // There is a single device to report, so the callback's answer is not needed to decide whether
    // to go on.
    callback(&device, "Varnix rasterizer", "Varnix HAL", &hardware, &emulation, context);
    return DD_OK;
}

HRESULT Direct3DFace::CreateDevice(const GUID& device, IDirectDrawSurface4* target, IDirect3DDevice3** created,
                                   void*) {
    return CreateDirect3DDevice(device, target, created);
}

HRESULT Direct3DFace::CreateViewport(IDirect3DViewport3** viewport, void*) { return CreateDirect3DViewport(viewport); }

// Any answer other than D3DENUMRET_OK ends the listing, yet the call still succeeds. With
// noDepthFormat set the list is empty and the callback is never called.
HRESULT Direct3DFace::EnumZBufferFormats(const GUID& device, D3DENUMPIXELFORMATSCALLBACK callback, void* context) {
    if (!callback || !(device == IID_IDirect3DHALDevice)) return DDERR_INVALIDPARAMS;
    for (DDPIXELFORMAT format : DepthFormats())
        if (callback(&format, context) != D3DENUMRET_OK) break;
    return DD_OK;
}

}  // namespace

// The state is built on first use, so it does not depend on the order in which other files'
// globals are initialised. Everyone gets the same object by reference.
Display& GetDisplay() {
    static Display display;
    return display;
}

DIRECTX_TEST_CONTROLS& Controls() {
    static DIRECTX_TEST_CONTROLS controls;
    return controls;
}

DDPIXELFORMAT ScreenFormat() { return Rgb(16, 0xf800, 0x07e0, 0x001f, 0); }

// The dwSize field is left out of the comparison, so a description that differs only there still
// matches.
bool SameFormat(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b) {
    return a.dwFlags == b.dwFlags && a.dwRGBBitCount == b.dwRGBBitCount && a.dwRBitMask == b.dwRBitMask &&
           a.dwGBitMask == b.dwGBitMask && a.dwBBitMask == b.dwBBitMask && a.dwRGBAlphaBitMask == b.dwRGBAlphaBitMask;
}

// Paletted surfaces are one byte a pixel whatever their bit count says. Others divide the count:
// 16 gives 2.
int BytesPerPixel(const DDPIXELFORMAT& format) {
    if (format.dwFlags & DDPF_PALETTEINDEXED8) return 1;
    return int(format.dwRGBBitCount / 8);
}

// In the order a card of the time listed them: 5-6-5 first.
std::vector<DDPIXELFORMAT> TextureFormats() {
    std::vector<DDPIXELFORMAT> formats = {Rgb(16, 0xf800, 0x07e0, 0x001f, 0), Rgb(16, 0x7c00, 0x03e0, 0x001f, 0x8000),
                                          Rgb(16, 0x0f00, 0x00f0, 0x000f, 0xf000)};
    if (!Controls().noPalettedTextures) {
        DDPIXELFORMAT paletted{};
        paletted.dwSize = sizeof paletted;
        paletted.dwFlags = DDPF_PALETTEINDEXED8;
        paletted.dwRGBBitCount = 8;
        formats.push_back(paletted);
    }
    return formats;
}

std::vector<DDPIXELFORMAT> DepthFormats() {
    if (Controls().noDepthFormat) return {};
    DDPIXELFORMAT depth{};
    depth.dwSize = sizeof depth;
    depth.dwFlags = DDPF_ZBUFFER;
    depth.dwRGBBitCount = 16;
    // The depth mask sits in the red mask field, which SameFormat compares; a depth surface must
    // be requested with the same value there.
    depth.dwRBitMask = 0xffff;
    return {depth};
}

// With null colours SetEntries refuses and the table keeps its zero entries.
Palette::Palette(const PALETTEENTRY* initial) { SetEntries(0, 0, 256, initial); }

HRESULT Palette::QueryInterface(const GUID&, void** object) {
    if (object) *object = nullptr;
    return DDERR_NOTFOUND;
}

DWORD Palette::Release() {
    if (!count.DropReference()) return 1;
    delete this;
    return 0;
}

HRESULT Palette::SetEntries(DWORD, DWORD start, DWORD number, const PALETTEENTRY* given) {
    // Testing start first keeps the unsigned subtraction from wrapping. From start 250, six
    // entries fit and seven are refused as a whole, with nothing written.
    if (!given || start > 256 || number > 256 - start) return DDERR_INVALIDPARAMS;
    // Each colour is packed as the rasterizer reads it: red 0x12, green 0x34 and blue 0x56 become
    // 0x00123456.
    for (DWORD i = 0; i < number; ++i)
        entries[start + i] = (uint32_t(given[i].peRed) << 16) | (uint32_t(given[i].peGreen) << 8) | given[i].peBlue;
    return DD_OK;
}

HRESULT Clipper::QueryInterface(const GUID&, void** object) {
    if (object) *object = nullptr;
    return DDERR_NOTFOUND;
}

DWORD Clipper::Release() {
    if (!count.DropReference()) return 1;
    delete this;
    return 0;
}

}  // namespace host::directx

using namespace host::directx;

// Having no adapter is not an error here: the call succeeds without calling back. The adapter is
// reported with a null id, the only id DirectDrawCreate accepts.
HRESULT DirectDrawEnumerateExA(DDENUMCALLBACKEXA callback, void* context, DWORD) {
    if (!callback) return DDERR_INVALIDPARAMS;
    if (Controls().noAdapter) return DD_OK;
    callback(nullptr, "Varnix software adapter", "display", context, nullptr);
    return DD_OK;
}

// The new object's initial reference becomes the caller's, and releasing it through any face
// destroys the object.
HRESULT DirectDrawCreate(GUID* guid, IDirectDraw** directDraw, void*) {
    if (!directDraw) return DDERR_INVALIDPARAMS;
    *directDraw = nullptr;
    // The one adapter is the primary display.
    if (guid || Controls().noAdapter) return DDERR_INVALIDPARAMS;
    *directDraw = &(new DirectDrawObject)->directDraw;
    return DD_OK;
}

// A null window means the main window. The rectangle starts at 0, 0, so right and bottom are the
// width and height; on failure it is left untouched.
BOOL GetClientRect(HWND window, RECT* rect) {
    SDL_Window* sdl = host::GetSdlWindow(window ? window : host::GetMainWindow());
    if (!sdl || !rect) return 0;
    int width = 0, height = 0;
    SDL_GetWindowSize(sdl, &width, &height);
    *rect = {0, 0, width, height};
    return 1;
}

// The window's client area is the screen the game draws on.
BOOL ClientToScreen(HWND window, POINT* point) {
    // The point is left as it is, and the result only says whether there is a point and a window
    // behind the handle.
    return point && host::GetSdlWindow(window ? window : host::GetMainWindow()) ? 1 : 0;
}

// Replaces all the controls at once, including the surface budget that creation counts down, so
// setting them again also renews that budget.
void SetDirectXTestControls(const DIRECTX_TEST_CONTROLS& controls) { Controls() = controls; }
