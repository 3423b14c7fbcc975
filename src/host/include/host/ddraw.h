// DirectDraw 4 and Direct3D 3 as the engine's Direct3D back-end (and the movie player on its
// adapter) use them: one display adapter with one hardware-like device, drawn by the host's
// rasterizer. Only the calls, records and values those callers use are declared, in our words;
// values are this stand-in's own. Records the caller fills keep the sizes it writes into their
// size fields (a device description 252 bytes, a capability record 380).
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/win32.h"

using HRESULT = int32_t;

struct GUID {
    uint32_t data1;
    uint16_t data2, data3;
    uint8_t data4[8];
};
inline bool operator==(const GUID& a, const GUID& b) {
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.data4[i] != b.data4[i]) return false;
    return true;
}

// Interface names for QueryInterface, and the one device's name.
extern const GUID IID_IDirectDraw4;
extern const GUID IID_IDirect3D3;
extern const GUID IID_IDirect3DTexture2;
extern const GUID IID_IDirect3DHALDevice;

// Results. Failures are negative.
constexpr HRESULT DD_OK = 0;
constexpr HRESULT DDERR_GENERIC = -1;
constexpr HRESULT DDERR_INVALIDPARAMS = -2;
constexpr HRESULT DDERR_OUTOFMEMORY = -3;
constexpr HRESULT DDERR_UNSUPPORTED = -4;       // the device cannot do what was asked
constexpr HRESULT DDERR_SURFACELOST = -5;       // the memory went with a mode change; Restore it
constexpr HRESULT DDERR_WRONGMODE = -6;         // made in another display mode; cannot be restored
constexpr HRESULT DDERR_NOTFOUND = -7;          // no such attached surface or interface
constexpr HRESULT DDERR_SURFACEBUSY = -8;       // locked already
constexpr HRESULT DDERR_NOTLOCKED = -9;
constexpr HRESULT DDERR_NOEXCLUSIVEMODE = -10;  // a display mode needs the exclusive level
constexpr HRESULT DDERR_NOTINSCENE = -11;       // drawing outside BeginScene/EndScene
constexpr bool FAILED(HRESULT result) { return result < 0; }
constexpr BOOL DDENUMRET_OK = 1;
constexpr HRESULT D3DENUMRET_OK = 1;

struct RECT {
    int32_t left, top, right, bottom;
};
struct POINT {
    int32_t x, y;
};

// ---- Records ---------------------------------------------------------------------------------

constexpr DWORD DDPF_ALPHAPIXELS = 0x1;
constexpr DWORD DDPF_PALETTEINDEXED8 = 0x20;
constexpr DWORD DDPF_RGB = 0x40;
constexpr DWORD DDPF_ZBUFFER = 0x400;

struct DDPIXELFORMAT {
    DWORD dwSize;  // 32
    DWORD dwFlags;
    DWORD dwFourCC;
    DWORD dwRGBBitCount;  // the depth bits for a depth format
    DWORD dwRBitMask;     // the depth mask for a depth format
    DWORD dwGBitMask;
    DWORD dwBBitMask;
    DWORD dwRGBAlphaBitMask;
};
static_assert(sizeof(DDPIXELFORMAT) == 32);

constexpr DWORD DDSCAPS_BACKBUFFER = 0x4;
constexpr DWORD DDSCAPS_COMPLEX = 0x8;
constexpr DWORD DDSCAPS_FLIP = 0x10;
constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x40;
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x200;
constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x800;
constexpr DWORD DDSCAPS_TEXTURE = 0x1000;
constexpr DWORD DDSCAPS_3DDEVICE = 0x2000;
constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x4000;
constexpr DWORD DDSCAPS_ZBUFFER = 0x20000;
constexpr DWORD DDSCAPS2_TEXTUREMANAGE = 0x10;

struct DDSCAPS2 {
    DWORD dwCaps;
    DWORD dwCaps2;
    DWORD dwCaps3;
    DWORD dwCaps4;
};

// Which fields of a surface description are filled.
constexpr DWORD DDSD_CAPS = 0x1;
constexpr DWORD DDSD_HEIGHT = 0x2;
constexpr DWORD DDSD_WIDTH = 0x4;
constexpr DWORD DDSD_PITCH = 0x8;
constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x20;
constexpr DWORD DDSD_LPSURFACE = 0x800;
constexpr DWORD DDSD_PIXELFORMAT = 0x1000;

// Holds a pointer: in its natural 64-bit layout.
struct DDSURFACEDESC2 {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    int32_t lPitch;  // bytes from one row to the next, while locked
    DWORD dwBackBufferCount;
    void* lpSurface;  // the first row, while locked
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS2 ddsCaps;
};

// The adapter's capabilities: only the second word of flags is read.
constexpr DWORD DDCAPS2_NO2DDURING3DSCENE = 0x2;
struct DDCAPS {
    DWORD dwSize;  // 380
    DWORD dwCaps;
    DWORD dwCaps2;
    uint8_t reserved[368];
};
static_assert(sizeof(DDCAPS) == 380);

struct PALETTEENTRY {
    uint8_t peRed, peGreen, peBlue, peFlags;
};
constexpr uint8_t PC_NOCOLLAPSE = 0x4;

constexpr DWORD DDBLT_COLORFILL = 0x400;
constexpr DWORD DDBLT_WAIT = 0x1000000;
struct DDBLTFX {
    DWORD dwSize;
    DWORD dwFillColor;  // a pixel in the destination's format
};

constexpr DWORD DDFLIP_WAIT = 0x1;
constexpr DWORD DDFLIP_NOVSYNC = 0x8;
constexpr DWORD DDLOCK_WAIT = 0x1;
constexpr DWORD DDSCL_FULLSCREEN = 0x1;
constexpr DWORD DDSCL_NORMAL = 0x8;
constexpr DWORD DDSCL_EXCLUSIVE = 0x10;
constexpr DWORD DDPCAPS_8BIT = 0x4;
constexpr DWORD DDPCAPS_ALLOW256 = 0x40;

constexpr DWORD DDENUM_ATTACHEDSECONDARYDEVICES = 0x1;
constexpr DWORD DDENUM_DETACHEDSECONDARYDEVICES = 0x2;
constexpr DWORD DDENUM_NONDISPLAYDEVICES = 0x4;

// ---- Direct3D records --------------------------------------------------------------------------

constexpr DWORD D3DDD_COLORMODEL = 0x1;
constexpr DWORD D3DDD_DEVCAPS = 0x2;
constexpr DWORD D3DCOLOR_MONO = 1;
constexpr DWORD D3DCOLOR_RGB = 2;
constexpr DWORD D3DDEVCAPS_FLOATTLVERTEX = 0x1;
constexpr DWORD D3DDEVCAPS_DRAWPRIMTLVERTEX = 0x400;
constexpr DWORD D3DDEVCAPS_HWRASTERIZATION = 0x80000;
constexpr DWORD D3DPRASTERCAPS_WBUFFER = 0x40000;
constexpr DWORD D3DPBLENDCAPS_ZERO = 0x1;
constexpr DWORD D3DPBLENDCAPS_ONE = 0x2;
constexpr DWORD D3DPBLENDCAPS_SRCCOLOR = 0x4;
constexpr DWORD D3DPBLENDCAPS_INVSRCCOLOR = 0x8;
constexpr DWORD D3DPBLENDCAPS_SRCALPHA = 0x10;
constexpr DWORD D3DPBLENDCAPS_INVSRCALPHA = 0x20;
constexpr DWORD D3DPBLENDCAPS_DESTCOLOR = 0x100;

struct D3DPRIMCAPS {
    DWORD dwSize;
    DWORD dwMiscCaps;
    DWORD dwRasterCaps;
    DWORD dwZCmpCaps;
    DWORD dwSrcBlendCaps;
    DWORD dwDestBlendCaps;
    DWORD dwAlphaCmpCaps;
    DWORD dwShadeCaps;
    DWORD dwTextureCaps;
    DWORD dwTextureFilterCaps;
    DWORD dwTextureBlendCaps;
    DWORD dwTextureAddressCaps;
    DWORD dwStippleWidth;
    DWORD dwStippleHeight;
};

// A device description: dcmColorModel is 0 in the description of a kind the device is not.
struct D3DDEVICEDESC {
    DWORD dwSize;  // 252
    DWORD dwFlags;
    DWORD dcmColorModel;
    DWORD dwDevCaps;
    uint8_t transformCaps[8];
    BOOL bClipping;
    uint8_t lightingCaps[16];
    D3DPRIMCAPS dpcLineCaps;
    D3DPRIMCAPS dpcTriCaps;
    DWORD dwDeviceRenderBitDepth;
    DWORD dwDeviceZBufferBitDepth;
    DWORD dwMaxBufferSize;
    DWORD dwMaxVertexCount;
    DWORD dwMinTextureWidth, dwMinTextureHeight;
    DWORD dwMaxTextureWidth, dwMaxTextureHeight;
    uint8_t reserved[64];
};
static_assert(sizeof(D3DDEVICEDESC) == 252);

// A transformed and lit vertex: screen position, depth 0 (near) to 1 (far), 1/w, colours
// 0xAARRGGBB, texture coordinates 0..1 across the texture.
struct D3DTLVERTEX {
    float sx, sy, sz, rhw;
    DWORD color;
    DWORD specular;
    float tu, tv;
};
static_assert(sizeof(D3DTLVERTEX) == 32);
constexpr DWORD D3DFVF_TLVERTEX = 0x1c4;

struct D3DVIEWPORT2 {
    DWORD dwSize;  // 44
    DWORD dwX, dwY;
    DWORD dwWidth, dwHeight;
    float dvClipX, dvClipY;
    float dvClipWidth, dvClipHeight;
    float dvMinZ, dvMaxZ;
};
static_assert(sizeof(D3DVIEWPORT2) == 44);

struct D3DRECT {
    int32_t x1, y1, x2, y2;
};
constexpr DWORD D3DCLEAR_TARGET = 0x1;
constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;

enum D3DPRIMITIVETYPE : DWORD { D3DPT_LINELIST = 2, D3DPT_TRIANGLELIST = 4 };
constexpr DWORD D3DDP_DONOTUPDATEEXTENTS = 0x1;
constexpr DWORD D3DDP_DONOTLIGHT = 0x8;

// Render states and their values.
enum D3DRENDERSTATETYPE : DWORD {
    D3DRENDERSTATE_ANTIALIAS = 2,
    D3DRENDERSTATE_ZENABLE = 7,
    D3DRENDERSTATE_FILLMODE = 8,
    D3DRENDERSTATE_SHADEMODE = 9,
    D3DRENDERSTATE_ZWRITEENABLE = 14,
    D3DRENDERSTATE_ALPHATESTENABLE = 15,
    D3DRENDERSTATE_TEXTUREMAG = 17,
    D3DRENDERSTATE_TEXTUREMIN = 18,
    D3DRENDERSTATE_SRCBLEND = 19,
    D3DRENDERSTATE_DESTBLEND = 20,
    D3DRENDERSTATE_CULLMODE = 22,
    D3DRENDERSTATE_ZFUNC = 23,
    D3DRENDERSTATE_ALPHAREF = 24,
    D3DRENDERSTATE_ALPHAFUNC = 25,
    D3DRENDERSTATE_DITHERENABLE = 26,
    D3DRENDERSTATE_ALPHABLENDENABLE = 27,
    D3DRENDERSTATE_SPECULARENABLE = 29,
    D3DRENDERSTATE_SUBPIXEL = 31,
    D3DRENDERSTATE_FLUSHBATCH = 50,
};
constexpr DWORD D3DZB_FALSE = 0;
constexpr DWORD D3DZB_TRUE = 1;
constexpr DWORD D3DFILL_SOLID = 3;
constexpr DWORD D3DSHADE_GOURAUD = 2;
constexpr DWORD D3DFILTER_NEAREST = 1;
constexpr DWORD D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3;
enum D3DCMPFUNC : DWORD {
    D3DCMP_NEVER = 1,
    D3DCMP_LESS,
    D3DCMP_EQUAL,
    D3DCMP_LESSEQUAL,
    D3DCMP_GREATER,
    D3DCMP_NOTEQUAL,
    D3DCMP_GREATEREQUAL,
    D3DCMP_ALWAYS,
};
enum D3DBLEND : DWORD {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE,
    D3DBLEND_SRCCOLOR,
    D3DBLEND_INVSRCCOLOR,
    D3DBLEND_SRCALPHA,
    D3DBLEND_INVSRCALPHA,
    D3DBLEND_DESTALPHA,
    D3DBLEND_INVDESTALPHA,
    D3DBLEND_DESTCOLOR,
    D3DBLEND_INVDESTCOLOR,
};

// Texture stages (only stage 0 draws here) and their states.
enum D3DTEXTURESTAGESTATETYPE : DWORD {
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_MAGFILTER = 16,
    D3DTSS_MINFILTER = 17,
};
enum D3DTEXTUREOP : DWORD { D3DTOP_DISABLE = 1, D3DTOP_SELECTARG1 = 2, D3DTOP_SELECTARG2 = 3, D3DTOP_MODULATE = 4 };
constexpr DWORD D3DTA_DIFFUSE = 0x0;
constexpr DWORD D3DTA_TEXTURE = 0x2;
constexpr DWORD D3DTFG_POINT = 1, D3DTFG_LINEAR = 2;
constexpr DWORD D3DTFN_POINT = 1, D3DTFN_LINEAR = 2;

// ---- Interfaces ---------------------------------------------------------------------------------

// Every object counts its references; the last Release frees it.
struct IDirectDrawUnknown {
    virtual HRESULT QueryInterface(const GUID& interfaceId, void** object) = 0;
    virtual DWORD AddRef() = 0;
    virtual DWORD Release() = 0;

protected:
    ~IDirectDrawUnknown() = default;
};

struct IDirectDrawSurface4;
struct IDirect3DTexture2;

struct IDirectDrawPalette : IDirectDrawUnknown {
    virtual HRESULT SetEntries(DWORD flags, DWORD start, DWORD count, const PALETTEENTRY* entries) = 0;
};

struct IDirectDrawClipper : IDirectDrawUnknown {
    virtual HRESULT SetHWnd(DWORD flags, HWND window) = 0;
};

struct IDirectDrawSurface4 : IDirectDrawUnknown {
    // The surface attached with the capability asked for: the back buffer of a flip chain.
    virtual HRESULT GetAttachedSurface(const DDSCAPS2* caps, IDirectDrawSurface4** surface) = 0;
    // Attaches a depth surface of the same size to a render surface.
    virtual HRESULT AddAttachedSurface(IDirectDrawSurface4* surface) = 0;
    virtual HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) = 0;
    virtual HRESULT GetPixelFormat(DDPIXELFORMAT* format) = 0;
    virtual HRESULT IsLost() = 0;  // DD_OK or DDERR_SURFACELOST
    virtual HRESULT Restore() = 0;
    // Shows the back buffer: the front and back memories change places.
    virtual HRESULT Flip(IDirectDrawSurface4* target, DWORD flags) = 0;
    // A colour fill (DDBLT_COLORFILL with fx) or a copy from source, stretched to fit; a null
    // rectangle is the whole surface. Onto a windowed primary the destination is in screen
    // coordinates; onto it, or onto a full-screen primary without back buffers, the copy is
    // shown at once.
    virtual HRESULT Blt(const RECT* destination, IDirectDrawSurface4* source, const RECT* sourceRect, DWORD flags,
                        const DDBLTFX* fx) = 0;
    virtual HRESULT Lock(const RECT* rect, DDSURFACEDESC2* desc, DWORD flags, void* event) = 0;
    virtual HRESULT Unlock(const RECT* rect) = 0;
    virtual HRESULT SetClipper(IDirectDrawClipper* clipper) = 0;
    // An 8-bit surface draws through the palette set on it.
    virtual HRESULT SetPalette(IDirectDrawPalette* palette) = 0;
};

struct IDirectDraw : IDirectDrawUnknown {};

struct IDirectDraw4 : IDirectDrawUnknown {
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT GetDisplayMode(DDSURFACEDESC2* desc) = 0;
    // Every surface made in the old mode is lost.
    virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refresh, DWORD flags) = 0;
    virtual HRESULT GetCaps(DDCAPS* driver, DDCAPS* emulation) = 0;
    virtual HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface4** surface, void* outer) = 0;
    virtual HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, void* outer) = 0;
    virtual HRESULT CreatePalette(DWORD flags, const PALETTEENTRY* entries, IDirectDrawPalette** palette,
                                  void* outer) = 0;
    virtual HRESULT RestoreAllSurfaces() = 0;
};

struct IDirect3DTexture2 : IDirectDrawUnknown {
    virtual HRESULT PaletteChanged(DWORD start, DWORD count) = 0;
};

struct IDirect3DViewport3 : IDirectDrawUnknown {
    virtual HRESULT SetViewport2(const D3DVIEWPORT2* viewport) = 0;
    virtual HRESULT Clear2(DWORD count, const D3DRECT* rects, DWORD flags, DWORD colour, float z, DWORD stencil) = 0;
};

using D3DENUMPIXELFORMATSCALLBACK = HRESULT (*)(DDPIXELFORMAT* format, void* context);

struct IDirect3DDevice3 : IDirectDrawUnknown {
    virtual HRESULT GetCaps(D3DDEVICEDESC* hardware, D3DDEVICEDESC* emulation) = 0;
    virtual HRESULT EnumTextureFormats(D3DENUMPIXELFORMATSCALLBACK callback, void* context) = 0;
    virtual HRESULT AddViewport(IDirect3DViewport3* viewport) = 0;
    virtual HRESULT SetCurrentViewport(IDirect3DViewport3* viewport) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) = 0;
    virtual HRESULT SetTexture(DWORD stage, IDirect3DTexture2* texture) = 0;
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD vertexFormat, void* vertices, DWORD count,
                                  DWORD flags) = 0;
};

using D3DENUMDEVICESCALLBACK = HRESULT (*)(GUID* device, const char* description, const char* name,
                                           D3DDEVICEDESC* hardware, D3DDEVICEDESC* emulation, void* context);

struct IDirect3D3 : IDirectDrawUnknown {
    virtual HRESULT EnumDevices(D3DENUMDEVICESCALLBACK callback, void* context) = 0;
    virtual HRESULT CreateDevice(const GUID& device, IDirectDrawSurface4* target, IDirect3DDevice3** created,
                                 void* outer) = 0;
    virtual HRESULT CreateViewport(IDirect3DViewport3** viewport, void* outer) = 0;
    virtual HRESULT EnumZBufferFormats(const GUID& device, D3DENUMPIXELFORMATSCALLBACK callback, void* context) = 0;
};

// ---- Entry points ---------------------------------------------------------------------------------

// guid is null for the primary display adapter.
using DDENUMCALLBACKEXA = BOOL (*)(GUID* guid, const char* description, const char* driverName, void* context,
                                   void* monitor);
HRESULT DirectDrawEnumerateExA(DDENUMCALLBACKEXA callback, void* context, DWORD flags);
HRESULT DirectDrawCreate(GUID* guid, IDirectDraw** directDraw, void* outer);

// The window's client area: its size, and the screen position of a client point.
BOOL GetClientRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);

// ---- Test controls of the stand-in ------------------------------------------------------------------

// What the next enumerations and devices leave out or refuse, so that tests can reach the
// paths a lesser card takes. Reset by setting a default-constructed record.
struct DIRECTX_TEST_CONTROLS {
    bool noAdapter = false;            // no adapter is listed and none can be made
    DWORD hiddenDeviceCaps = 0;        // removed from the hardware description's device caps
    DWORD hiddenDestBlendCaps = 0;     // removed from the triangle caps' destination blends
    DWORD hiddenSrcBlendCaps = 0;      // ... and source blends
    DWORD maxTextureSize = 256;        // the largest texture edge the device offers
    bool softwareColourModel = false;  // the hardware description reports the mono model
    bool noPalettedTextures = false;   // no 8-bit texture format is enumerated
    bool noDepthFormat = false;        // no depth format is enumerated
    bool noTextureCreation = false;    // texture surfaces cannot be made
    int surfacesBeforeFailure = -1;    // CreateSurface fails once this many more have succeeded
};
void SetDirectXTestControls(const DIRECTX_TEST_CONTROLS& controls);
// Marks every surface lost, as a mode change by another program would.
void LoseAllDirectDrawSurfaces();
// Surfaces that exist now (every CreateSurface and attached back buffer not yet freed).
int CountDirectDrawSurfaces();
