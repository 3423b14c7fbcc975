// What the parts of the DirectDraw/Direct3D stand-in share: the display, the objects behind
// the interfaces, and the drawing device over the host's rasterizer.
#pragma once

#include <cstdint>
#include <vector>

#include "../raster/raster.h"
#include "host/ddraw.h"

namespace host::directx {

// A reference count shared by an object and the interfaces it hands out.
class Counted {
public:
    DWORD AddReference() { return ++references; }
    // True when the last reference went.
    bool DropReference() { return --references == 0; }

private:
    DWORD references = 1;
};

// The one display: its mode, and who holds it exclusively.
struct Display {
    DWORD width = 640, height = 480, bitsPerPixel = 16;
    const void* exclusive = nullptr;  // the DirectDraw object holding the display
    HWND window = nullptr;        // the window of the last cooperative level
    bool fullScreen = false;
    const void* presenter = nullptr;  // the primary surface on the screen, if any
};
Display& GetDisplay();
DIRECTX_TEST_CONTROLS& Controls();

// The screen's format, RGB 5-6-5, and the texture and depth formats the device offers.
DDPIXELFORMAT ScreenFormat();
bool SameFormat(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b);
int BytesPerPixel(const DDPIXELFORMAT& format);
// The formats EnumTextureFormats and EnumZBufferFormats report, the controls applied.
std::vector<DDPIXELFORMAT> TextureFormats();
std::vector<DDPIXELFORMAT> DepthFormats();

class Palette final : public IDirectDrawPalette {
public:
    explicit Palette(const PALETTEENTRY* entries);
    HRESULT QueryInterface(const GUID&, void** object) override;
    DWORD AddRef() override { return count.AddReference(); }
    DWORD Release() override;
    HRESULT SetEntries(DWORD flags, DWORD start, DWORD number, const PALETTEENTRY* entries) override;

    uint32_t entries[256] = {};  // 0x00RRGGBB, as the rasterizer reads a palette

private:
    Counted count;
};

class Clipper final : public IDirectDrawClipper {
public:
    HRESULT QueryInterface(const GUID&, void** object) override;
    DWORD AddRef() override { return count.AddReference(); }
    DWORD Release() override;
    HRESULT SetHWnd(DWORD, HWND handle) override {
        window = handle;
        return DD_OK;
    }

    HWND window = nullptr;

private:
    Counted count;
};

class Surface;

// A texture surface's Direct3D face: it shares the surface's references.
class TextureFace final : public IDirect3DTexture2 {
public:
    explicit TextureFace(Surface* owner) : surface(owner) {}
    HRESULT QueryInterface(const GUID& id, void** object) override;
    DWORD AddRef() override;
    DWORD Release() override;
    HRESULT PaletteChanged(DWORD, DWORD) override { return DD_OK; }

    Surface* surface;
};

class Surface final : public IDirectDrawSurface4 {
public:
    Surface(DWORD caps, DWORD caps2, int width, int height, const DDPIXELFORMAT& format);
    ~Surface();
    HRESULT QueryInterface(const GUID& id, void** object) override;
    DWORD AddRef() override { return count.AddReference(); }
    DWORD Release() override;
    HRESULT GetAttachedSurface(const DDSCAPS2* caps, IDirectDrawSurface4** surface) override;
    HRESULT AddAttachedSurface(IDirectDrawSurface4* surface) override;
    HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) override;
    HRESULT GetPixelFormat(DDPIXELFORMAT* format) override;
    HRESULT IsLost() override { return lost ? DDERR_SURFACELOST : DD_OK; }
    HRESULT Restore() override;
    HRESULT Flip(IDirectDrawSurface4* target, DWORD flags) override;
    HRESULT Blt(const RECT* destination, IDirectDrawSurface4* source, const RECT* sourceRect, DWORD flags,
                const DDBLTFX* fx) override;
    HRESULT Lock(const RECT* rect, DDSURFACEDESC2* desc, DWORD flags, void* event) override;
    HRESULT Unlock(const RECT* rect) override;
    HRESULT SetClipper(IDirectDrawClipper* clipper) override;
    HRESULT SetPalette(IDirectDrawPalette* palette) override;

    bool IsPrimary() const { return (caps & DDSCAPS_PRIMARYSURFACE) != 0; }
    uint16_t* Pixels16() { return reinterpret_cast<uint16_t*>(memory.data()); }
    // The texels as the rasterizer reads them (formats it has not are converted to ARGB 1555
    // when they changed), or an empty texture.
    raster::Texture DrawnTexture();
    // A rectangle of the surface, null meaning all of it, cut to the surface.
    raster::Rect Cut(const RECT* rect) const;

    DWORD caps, caps2;
    int width, height;
    DDPIXELFORMAT format;
    int pitch;  // bytes
    std::vector<uint8_t> memory;
    std::vector<Surface*> backBuffers;  // of a flip chain's primary, each holding a reference
    Surface* depth = nullptr;           // attached, holding a reference
    Palette* palette = nullptr;
    Clipper* clipper = nullptr;
    TextureFace texture{this};
    bool lost = false;
    bool locked = false;
    uint32_t version = 0;  // grows with every change of the texels

private:
    void ShowOnScreen();
    Counted count;
    std::vector<uint8_t> converted;
    uint32_t convertedVersion = ~0u;
};

// Makes the surfaces a description asks for (a flip chain's back buffers included).
HRESULT CreateSurfaces(DDSURFACEDESC2* desc, IDirectDrawSurface4** created);

HRESULT CreateDirect3DDevice(const GUID& device, IDirectDrawSurface4* target, IDirect3DDevice3** created);
HRESULT CreateDirect3DViewport(IDirect3DViewport3** viewport);
// The device descriptions EnumDevices and GetCaps report, the controls applied.
D3DDEVICEDESC HardwareDescription();
D3DDEVICEDESC EmulationDescription();

}  // namespace host::directx
