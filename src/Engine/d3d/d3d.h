// The engine's own Glide-shaped render interface over DirectDraw 4 and Direct3D 3: the device
// records, the back-end's state, and the functions its three parts share (devices and the
// screen; entry points, render state and triangle batches; texture pages and palettes).
#pragma once

#include <cstdint>

#include "Engine/3dfx/render.h"
#include "host/ddraw.h"

// ---- Devices and the screen --------------------------------------------------------------------

// formatsFound bits: a format of each kind was seen, and a choice is final.
constexpr int32_t FORMAT_FOUND_8BIT = 0x01;
constexpr int32_t FORMAT_FOUND_16BIT = 0x02;
constexpr int32_t FORMAT_FOUND_DEPTH = 0x04;
constexpr int32_t FORMAT_FINAL_8BIT = 0x10;
constexpr int32_t FORMAT_FINAL_5551 = 0x20;
constexpr int32_t FORMAT_FINAL_DEPTH = 0x40;

// One per accepted device, malloc'ed; the GUID pointers point at the copies inside it (or
// are null for the primary adapter), so the record is never copied or moved.
struct D3D_DEVICE_INFO {
    GUID* adapterGuid;
    GUID adapterGuidCopy;
    GUID* deviceGuid;
    GUID deviceGuidCopy;
    DDCAPS halCaps;
    DDCAPS helCaps;
    D3DDEVICEDESC hwDesc;
    D3DDEVICEDESC helDesc;
    int32_t isHardware;
    uint32_t textureCaps;
    uint32_t textureCaps2;
    DDPIXELFORMAT texture16Format;
    DDPIXELFORMAT texture8Format;
    DDPIXELFORMAT zBufferFormat;
    int32_t emulate8Bit;
    int32_t formatsFound;
};

// The enumeration's scratch, in enumeration order; emptied when the device list is built.
constexpr int D3D_ENUM_ADAPTER_LIMIT = 8;
constexpr int D3D_ENUM_DEVICE_LIMIT = 8;
constexpr int D3D_DESCRIPTION_LENGTH = 128;

struct D3D_ENUM_DEVICE {
    GUID guid;
    D3DDEVICEDESC hwDesc;
    D3DDEVICEDESC helDesc;
};

struct D3D_ENUM_ADAPTER {
    char description[D3D_DESCRIPTION_LENGTH];
    GUID guid;
    int32_t primary;
    int32_t secondPass;
    int32_t deviceCount;
    D3D_ENUM_DEVICE devices[D3D_ENUM_DEVICE_LIMIT];
};

extern D3D_ENUM_ADAPTER D3DEnumAdapters[D3D_ENUM_ADAPTER_LIMIT];
extern int32_t D3DEnumAdapterCount;
extern int32_t D3DEnumPass;

struct D3D_RECT {
    int32_t x, y, width, height;
};

// An 8-bit channel c becomes (c >> right) << left in a 16-bit pixel.
struct CHANNEL_SHIFTS {
    int32_t redRight, redLeft, greenRight, greenLeft, blueRight, blueLeft, alphaRight, alphaLeft;
};

extern int32_t D3DInstalledDevice;
extern D3D_DEVICE_INFO* ActiveD3DDevice;
extern IDirectDraw* D3DDirectDraw;
extern IDirectDraw4* D3DDirectDraw4;
extern IDirect3D3* D3DDirect3D;
extern IDirect3DDevice3* D3DDevice;
extern IDirect3DViewport3* D3DViewport;
extern IDirectDrawSurface4* D3DPrimarySurface;
extern IDirectDrawSurface4* D3DRenderSurface;
extern IDirectDrawSurface4* D3DZSurface;
extern IDirectDrawClipper* D3DClipper;
extern HWND D3DWindow;
extern int32_t D3DDisplayOpen;
extern int32_t D3DFullScreen;
extern int32_t D3DTexturesCreated;
extern int32_t D3DModeWidth;
extern int32_t D3DModeHeight;
extern D3D_RECT D3DViewportRect;
extern CHANNEL_SHIFTS TextureShifts;  // of texture16Format
extern CHANNEL_SHIFTS ScreenShifts;   // of the render surface, for clears
extern uint16_t TextureConversionTable[65536];
extern int32_t D3DBlendCaps;
extern int32_t D3DNo8BitRequest;
extern int32_t D3DTripleBufferRequest;
extern int32_t Emulate8BitTextures;
extern GUID* D3DAdapterGuid;  // for the movie player's own DirectDraw object
extern int32_t D3DDisplayDepth;

constexpr int32_t BLEND_CAP_SRCALPHA_DEST = 0x01;
constexpr int32_t BLEND_CAP_INVSRCCOLOR_DEST = 0x02;
constexpr int32_t BLEND_CAP_ONE_DEST = 0x04;
constexpr int32_t BLEND_CAP_ALWAYS = 0x08;
constexpr int32_t BLEND_CAP_WBUFFER = 0x10;
constexpr int32_t BLEND_CAP_DESTCOLOR_SOURCE = 0x20;

// Receives every progress and error text of the back-end and discards it.
void D3DLog(const char* text);

BOOL D3DDeviceEnumCallback(GUID* guid, const char* description, const char* driverName, void* context, void* monitor);
HRESULT D3DDeviceCallback(GUID* guid, const char* description, const char* name, D3DDEVICEDESC* hwDesc,
                          D3DDEVICEDESC* helDesc, void* context);
void BuildD3DDeviceList();
int CheckD3DDevice(RENDER_DEVICE* entry);
HRESULT D3DTextureFormatCallback(DDPIXELFORMAT* format, void* context);
int CanDeviceTexture(D3D_DEVICE_INFO* info, IDirectDraw4* directDraw);
int CountMaskBits(uint32_t mask);
int LowestMaskBit(uint32_t mask);
CHANNEL_SHIFTS MakeChannelShifts(const DDPIXELFORMAT& format);
void BuildTextureConversionTable(const DDPIXELFORMAT& format);
int32_t MakeD3DBlendCaps(const D3DDEVICEDESC& desc);

IDirectDraw* GetDirectDrawInterface(GUID* adapter);
IDirectDraw4* GetDirectDraw4Interface(IDirectDraw* directDraw);
IDirect3D3* GetDirect3D3Interface(IDirectDraw4* directDraw);
IDirect3DDevice3* GetDirect3DDevice3Interface(IDirect3D3* direct3D, const GUID& device, IDirectDrawSurface4* target);
IDirect3DViewport3* CreateDirect3DViewport(IDirect3D3* direct3D);
int AddDirect3DViewport(IDirect3DDevice3* device, IDirect3DViewport3* viewport, int width, int height);
IDirectDrawSurface4* CreateDirectDrawSurface(IDirectDraw4* directDraw, DDSURFACEDESC2* desc);
int SetDirectDrawDisplayMode(IDirectDraw4* directDraw, int width, int height);
IDirectDrawClipper* CreateDirectDrawClipper(IDirectDraw4* directDraw);
int AddDirectDrawClipper(IDirectDrawSurface4* surface, IDirectDrawClipper* clipper);
int AttachDirectDrawSurface(IDirectDrawSurface4* surface, IDirectDrawSurface4* attached);
int CreateZSurface(IDirectDrawSurface4* renderSurface);
int CreateFlipChain(int width, int height);
int CreateWindowedSurfaces(int width, int height);
void RestoreLostSurfaces();
void ResetDisplayMode();
FxBool OpenD3DDisplay(uintptr_t window, GrEnum resolution, GrEnum refresh, GrEnum colourFormat, GrEnum origin,
                      int colourBuffers, int auxBuffers);
void CloseD3DDisplay();

// ---- Entry points, render state and triangle batches -----------------------------------------

constexpr int D3D_PAGE_COUNT = 32;
constexpr int UNTEXTURED_BATCH = D3D_PAGE_COUNT;
constexpr int BATCH_COUNT = D3D_PAGE_COUNT + 1;
constexpr int BATCH_VERTEX_LIMIT = 4500;

extern D3DTLVERTEX TriangleBatches[BATCH_COUNT][BATCH_VERTEX_LIMIT];
extern int32_t BatchCounts[BATCH_COUNT];
extern int32_t CurrentBatch;
extern int32_t RememberedTexturePage;
extern float D3DDepthBias;
extern float D3DDepthScale;
extern float D3DDepthScale64;
extern DWORD D3DColourOperation;  // stage 0's colour operation as last set
extern PALETTEENTRY D3DPaletteScratch[256];

// The Glide entry points as this back-end gives them; InstallD3DInterface fills the slots
// with these, and with inert stubs for the ones the game never calls.
namespace D3DGlide {
void grGlideInit();
void grGlideShutdown();
FxBool grSstQueryHardware(GrHwConfiguration* config);
FxBool grSstQueryBoards(GrHwConfiguration* config);
FxBool grSstWinOpen(uintptr_t window, GrEnum resolution, GrEnum refresh, GrEnum colourFormat, GrEnum origin,
                    int colourBuffers, int auxBuffers);
void grSstWinClose();
FxBool grSstControl(FxU32 code);
FxU32 grSstScreenWidth();
FxU32 grSstScreenHeight();
void grGlideGetVersion(char* version);
void grAlphaBlendFunction(GrEnum rgbSource, GrEnum rgbDestination, GrEnum alphaSource, GrEnum alphaDestination);
void grAlphaCombine(GrEnum function, GrEnum factor, GrEnum local, GrEnum other, FxBool invert);
void grAlphaTestFunction(GrEnum function);
void grAlphaTestReferenceValue(GrAlpha_t value);
void grColorCombine(GrEnum function, GrEnum factor, GrEnum local, GrEnum other, FxBool invert);
void grColorMask(FxBool rgb, FxBool alpha);
void grCullMode(GrEnum mode);
void grDepthBiasLevel(FxI16 level);
void grDepthBufferFunction(GrEnum function);
void grDepthBufferMode(GrEnum mode);
void grDepthMask(FxBool enable);
void grClipWindow(FxU32 minX, FxU32 minY, FxU32 maxX, FxU32 maxY);
void grTexFilterMode(GrChipID_t tmu, GrEnum minify, GrEnum magnify);
void grTexSource(GrChipID_t tmu, FxU32 address, FxU32 evenOdd, GrTexInfo* info);
FxU32 grTexMinAddress(GrChipID_t tmu);
FxU32 grTexMaxAddress(GrChipID_t tmu);
void grTexDownloadMipMap(GrChipID_t tmu, FxU32 address, FxU32 evenOdd, GrTexInfo* info);
void grTexDownloadTable(GrChipID_t tmu, GrEnum type, void* data);
void grDrawTriangle(const GrVertex* a, const GrVertex* b, const GrVertex* c);
void guDrawTriangleWithClip(const GrVertex* a, const GrVertex* b, const GrVertex* c);
void grDrawPolygonVertexList(int count, const GrVertex* vertices);
void grDrawLine(const GrVertex* a, const GrVertex* b);
void grBufferClear(GrColor_t colour, GrAlpha_t alpha, FxU16 depth);
void grBufferSwap(int swapInterval);
FxBool grLfbLock(GrEnum type, GrEnum buffer, GrEnum writeMode, GrEnum origin, FxBool pixelPipeline,
                 GrLfbInfo_t* info);
FxBool grLfbUnlock(GrEnum type, GrEnum buffer);
FxBool grLfbWriteRegion(GrEnum buffer, FxU32 x, FxU32 y, GrEnum sourceFormat, FxU32 width, FxU32 height,
                        FxI32 stride, void* data);
// The extensions: a depth bias enters the depth in another form.
void grDrawLineExt(const GrVertex* a, const GrVertex* b);
void grDrawPolygonVertexListExt(int count, const GrVertex* vertices);
void grDrawTriangleExt(const GrVertex* a, const GrVertex* b, const GrVertex* c);
void guDrawTriangleWithClipExt(const GrVertex* a, const GrVertex* b, const GrVertex* c);
}  // namespace D3DGlide

void FillD3DInterface();
void ConvertVertex(const GrVertex* vertex, D3DTLVERTEX* out);
void ConvertVertexExt(const GrVertex* vertex, D3DTLVERTEX* out);
void FlushD3DBatches();
void BeginD3DScene();
void EndD3DScene();
int FillRenderSurface(IDirectDrawSurface4* surface, GrColor_t colour);
void ClearDepthBuffer(const D3D_RECT& viewport, float depth);
// The caches and flags of the entry points, as a new device has them: a device made by a
// later open starts from its own defaults, so what the caches remember of the old one is void.
void ResetD3DRenderState();
// Nonzero while grLfbLock holds a real surface lock (not the scratch area).
int IsD3DFrameBufferLocked();

// ---- Texture pages, palettes and emulated 8-bit textures -------------------------------------

constexpr int32_t PAGE_KIND_NONE = -1;
constexpr int32_t PAGE_KIND_8BIT = 8;
constexpr int32_t PAGE_KIND_16BIT = 16;

struct EMULATED_TEXTURE;

struct D3D_TEXTURE_PAGE {
    IDirectDrawSurface4* surface;
    IDirect3DTexture2* texture;
    IDirectDrawPalette* palette;  // real 8-bit pages only
    int32_t kind;
    int32_t emulated;
    int32_t cachedPalette;
    EMULATED_TEXTURE* set;
    IDirect3DTexture2* chosen;  // the copy picked from the set for cachedPalette
};

struct EMULATED_TEXTURE {
    int32_t page;
    int32_t paletteNumber;
    const uint32_t* palette;  // the palette's 256 entries in PaletteTable
    IDirectDrawSurface4* surface;
    IDirect3DTexture2* texture;
    EMULATED_TEXTURE* next;     // the next copy of the same set
    EMULATED_TEXTURE* nextSet;  // in a set's first node: the next set
};

extern D3D_TEXTURE_PAGE D3DTexturePages[D3D_PAGE_COUNT];
extern EMULATED_TEXTURE* EmulatedTextureSets;
extern int32_t CurrentPaletteNumber;
extern int32_t CurrentEmulatedPage;
extern IDirect3DTexture2* D3DCurrentTexture;

int CreateD3DTexturePages();
void ReleaseD3DTexturePages();
int MakeD3DPagePair(int page);
int MakeD3DPage16(int page);
void ReleaseD3DTexturePage(int page);
int AttachPagePalette(int page);
int Download8BitPage(const uint8_t* pixels, int page);
int Download16BitPage(const uint16_t* pixels, int page);
void ConvertPage8To16(const uint8_t* pixels, const uint32_t* palette, uint8_t* destination, int pitch);
int CreateEmulatedTexture(int page, const uint8_t* pixels, int paletteNumber, const uint32_t* palette);
int AppendEmulatedTexture(EMULATED_TEXTURE* set, const uint8_t* pixels, int paletteNumber, const uint32_t* palette);
int FindEmulatedSet(int page, EMULATED_TEXTURE** set);
void SelectEmulatedTexture(int page);
IDirect3DTexture2* GetDirect3DTexture2Interface(IDirectDrawSurface4* surface);
// Forgets a texture interface as the current one, before it is released.
void ForgetCurrentTexture(IDirect3DTexture2* texture);
