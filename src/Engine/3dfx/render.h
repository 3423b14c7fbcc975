// The render interface every pixel goes through, shaped as the Glide 2.x entry points; the list
// of render devices and the choice among them; the Glide loader; and the small hardware layer
// for the operations whose form differs between the Glide library and the Direct3D back-end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/glide.h"
#include "host/win32.h"

// Control codes of HWSstControl: the window procedure sends the first two on activation
// changes and the third when the window moves; a refused move closes the window.
constexpr int CONTROL_ACTIVATE = GR_CONTROL_ACTIVATE;
constexpr int CONTROL_DEACTIVATE = GR_CONTROL_DEACTIVATE;
constexpr int CONTROL_MOVE = GR_CONTROL_MOVE;

// ---- The render interface ------------------------------------------------------------------

// 123 slots: the 119 Glide entry points in the order of glide.h, then four extensions that only
// the Direct3D back-end fills (they differ from their namesakes in how a depth bias enters the
// depth) and that only its polygon routine tables call. Under Glide the extensions stay empty.
struct RENDER_INTERFACE {
#define RENDER_DECLARE_GLIDE_SLOT(ret, name, bytes, params) name##_t name;
    GLIDE_ENTRY_POINTS(RENDER_DECLARE_GLIDE_SLOT)
#undef RENDER_DECLARE_GLIDE_SLOT
    grDrawLine_t grDrawLineExt;                            // grDrawLine with the back-end's depth bias
    grDrawPolygonVertexList_t grDrawPolygonVertexListExt;  // grDrawPolygonVertexList, likewise
    grDrawTriangle_t grDrawTriangleExt;                    // grDrawTriangle, likewise
    guDrawTriangleWithClip_t guDrawTriangleWithClipExt;    // guDrawTriangleWithClip, likewise
};
constexpr int RENDER_SLOT_COUNT = 123;
static_assert(sizeof(RENDER_INTERFACE) == RENDER_SLOT_COUNT * sizeof(void*));
static_assert(offsetof(RENDER_INTERFACE, grSstControl) == (GLIDE_ENTRY_POINT_COUNT - 1) * sizeof(void*));
static_assert(offsetof(RENDER_INTERFACE, grDrawLineExt) == GLIDE_ENTRY_POINT_COUNT * sizeof(void*));

// The slots the program calls. An installed interface has every one of them filled, so that a
// caller never has to test a slot; the other 78 are never called and may stay empty.
#define RENDER_CALLED_GLIDE_SLOTS(X)                                                                              \
    X(grAlphaBlendFunction) X(grColorCombine) X(grTexSource) X(guDrawTriangleWithClip) X(grAlphaCombine)          \
    X(grAlphaTestFunction) X(grFogMode) X(grDepthBufferMode) X(grTexFilterMode) X(grLfbLock) X(grLfbUnlock)        \
    X(grDrawPolygonVertexList) X(grDrawLine) X(grBufferClear) X(grBufferSwap) X(grClipWindow)                      \
    X(grDepthBufferFunction) X(grDepthBiasLevel) X(grLfbConstantDepth) X(grSstIdle) X(grSstPerfStats)              \
    X(grSstResetPerfStats) X(grDrawTriangle) X(grAlphaTestReferenceValue) X(grColorMask) X(grConstantColorValue)   \
    X(grCullMode) X(grDepthMask) X(grFogColorValue) X(grFogTable) X(guFogGenerateExp) X(grSstSelect)               \
    X(grTexCombineFunction) X(grTexDownloadMipMap) X(grTexDownloadTable) X(grTexMinAddress) X(grTexMaxAddress)     \
    X(grGlideInit) X(grGlideShutdown) X(grSstQueryHardware) X(grSstWinOpen) X(grSstWinClose) X(grSstControl)
// Called only through the Direct3D polygon routine tables.
#define RENDER_CALLED_EXTENSION_SLOTS(X) X(grDrawTriangleExt) X(guDrawTriangleWithClipExt)

extern RENDER_INTERFACE RenderInterface;

// ---- Render devices ------------------------------------------------------------------------

constexpr int RENDER_DEVICE_GLIDE = 0;
constexpr int RENDER_DEVICE_D3D = 1;
constexpr int RENDER_DEVICE_LIMIT = 8;
constexpr int RENDER_DEVICE_NAME_LENGTH = 64;

struct D3D_DEVICE_INFO;

struct RENDER_DEVICE {
    int32_t type;                           // RENDER_DEVICE_GLIDE or RENDER_DEVICE_D3D
    char name[RENDER_DEVICE_NAME_LENGTH];   // NUL-terminated
    int32_t palettedTextures;               // a Direct3D device that shows 8-bit textures itself
    D3D_DEVICE_INFO* info;                  // malloc'ed by the Direct3D enumeration; NULL for Glide
};
// Holds a pointer, so only the fields before it keep their 32-bit places.
static_assert(offsetof(RENDER_DEVICE, name) == 4 && offsetof(RENDER_DEVICE, palettedTextures) == 68);

extern RENDER_DEVICE RenderDevices[RENDER_DEVICE_LIMIT];
extern int32_t RenderDeviceCount;
extern int32_t RenderDevicesEnumerated;
extern int32_t RenderInterfaceReady;  // 1 while the table is filled
extern int32_t RenderBackendType;     // RENDER_DEVICE_GLIDE or RENDER_DEVICE_D3D
extern int32_t FrameBufferOrigin;     // the origin last given to grSstWinOpen
extern HMODULE GlideLibrary;
extern int32_t GlideLibraryLoaded;
extern GrHwConfiguration HardwareConfig;
// The library LoadGlideLibrary asks for: "glide2x.dll". Tests point it at a library of their own.
extern const char* GlideLibraryName;

// Lists the devices on the first call, installs the one at index (an index out of range picks
// device 0) and returns the install result.
int SelectRenderDevice(int device, int no8Bit, int tripleBuffer);
int IsD3DDevice();
// Copies at most size - 1 characters of the device's name; -1 while nothing is installed.
int GetRenderDeviceName(int index, char* buffer, size_t size);

int LoadGlideLibrary();
int AddGlideDevice();
// Fills the Glide slots from the library's exports. A library that lacks a slot the program
// calls is refused (0, the table left empty, the missing entry named in the debug log).
int LoadGlideInterface();
int UnloadGlide();
int ShutdownRenderDevices();

// ---- What the rest of the program learns of the back-end ------------------------------------

// An 8-bit channel c becomes a 16-bit texel as (c >> right) << left, the channels ORed.
struct RENDER_CAPS {
    int32_t redRight, redLeft;
    int32_t greenRight, greenLeft;
    int32_t blueRight, blueLeft;
    int32_t alphaRight, alphaLeft;
    int32_t eightBitEmulated;         // 8-bit pages shown through 16-bit copies, one per palette
    int32_t blendCaps;                // -1: every blend; bit 0x02 inverse-source-colour destination
    const uint16_t* conversionTable;  // ARGB 1555 to the device's 16-bit texel; NULL under Glide
};
// Ten 32-bit fields, then the pointer in its natural 64-bit form.
static_assert(offsetof(RENDER_CAPS, blendCaps) == 36 && offsetof(RENDER_CAPS, conversionTable) == 40);
extern RENDER_CAPS RenderCaps;

// The Glide lock record followed by the packing of an 8-bit-per-channel colour into a pixel:
// pixel = (r >> redRight) << redLeft | ... The 32-bit program handed over 28 bytes; here lfb
// holds a 64-bit pointer and the record keeps its natural layout. It never crosses a file.
struct FRAME_BUFFER_INFO {
    GrLfbInfo_t lfb;  // the caller sets lfb.size
    uint8_t bitsPerPixel;
    uint8_t redRight, greenRight, blueRight;
    uint8_t redLeft, greenLeft, blueLeft;
};
static_assert(offsetof(FRAME_BUFFER_INFO, bitsPerPixel) == sizeof(GrLfbInfo_t));
static_assert(offsetof(FRAME_BUFFER_INFO, blueLeft) == sizeof(GrLfbInfo_t) + 6);

// ---- The hardware layer: inert, answering as noted, while nothing is installed ---------------

void HWGlideInit();
int HWQueryHardware(GrHwConfiguration* config);  // 0 when not ready
int HWOpenWindow(HWND window, GrEnum resolution, GrEnum refresh, GrEnum colourFormat, GrEnum origin,
                 int colourBuffers, int auxBuffers);  // 0 when not ready
void HWCloseWindow();                               // closes the window and shuts the library down
void CloseHardwareWindow();                         // closes the window only
int HWSstControl(int code);                         // 1 when not ready
// 1 with info->lfb pointing at whole rows of the screen; on any failure 0 with lfbPtr NULL and
// a stride of 0, so that no caller writes through a lock it did not get.
int LockFrameBuffer(int buffer, FRAME_BUFFER_INFO* info);
int UnlockFrameBuffer(int buffer);  // 0 when not ready
// A page download without texels is refused.
void DownloadTexturePage(GrChipID_t tmu, FxU32 address, FxU32 evenOdd, GrTexInfo* info, int page);
void RedownloadTexturePage(GrChipID_t tmu, FxU32 address, FxU32 evenOdd, GrTexInfo* info, int page);
void DownloadPalette(GrChipID_t tmu, GrEnum tableType, uint32_t* entries, int paletteNumber);
// Under Glide the alpha pair of caps is left as the caller had it.
void GetRenderCaps(RENDER_CAPS* caps);
int RegisterEmulatedTexture(int page, const uint8_t* pixels, int paletteNumber, const uint32_t* palette);
void RefreshEmulatedTexture(int page, const uint16_t* pixels16);
int ReleaseRenderTextures();

// ---- The Direct3D back-end's side of the device layer ----------------------------------------

// Appends every accepted Direct3D device to RenderDevices.
void EnumerateD3DDevices();
int InstallD3DInterface(int device, int no8Bit, int tripleBuffer);
int GetD3DPixelFormat(int buffer, FRAME_BUFFER_INFO* info);
void DownloadD3DTexturePage(GrChipID_t tmu, FxU32 address, FxU32 evenOdd, GrTexInfo* info, int page);
void UpdateD3DTexturePage(GrChipID_t tmu, FxU32 address, FxU32 evenOdd, GrTexInfo* info, int page);
void SetD3DPalette(GrChipID_t tmu, GrEnum tableType, uint32_t* entries, int paletteNumber);
void GetD3DRenderCaps(RENDER_CAPS* caps);
int CreateEmulatedTextureSet(int page, const uint8_t* pixels, int paletteNumber, const uint32_t* palette);
void UpdateEmulatedTexture(int page, const uint16_t* pixels16);
int ReleaseEmulatedTextures();
void SetD3DDepthScale(float scale);
