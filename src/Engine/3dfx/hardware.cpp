// The hardware layer: the operations whose form differs between the Glide library and the
// Direct3D back-end. Each is inert while nothing is installed.
#include "Engine/3dfx/render.h"

#include "Engine/3dfx/screen.h"

static bool IsGlideBackend() { return RenderBackendType == RENDER_DEVICE_GLIDE; }

// The library is started before the hardware query and the window opening that follow, and nothing
// happens until the interface is ready.
void HWGlideInit() {
    if (RenderInterfaceReady) RenderInterface.grGlideInit();
}

// A result of 0 means nothing was asked: config is then untouched and must not be read.
int HWQueryHardware(GrHwConfiguration* config) {
    return RenderInterfaceReady ? RenderInterface.grSstQueryHardware(config) : 0;
}

// The origin is kept in FrameBufferOrigin because each later Glide lock has to name it again. It
// is stored before the opening, so it changes even when the opening fails.
int HWOpenWindow(HWND window, GrEnum resolution, GrEnum refresh, GrEnum colourFormat, GrEnum origin,
                 int colourBuffers, int auxBuffers) {
    if (!RenderInterfaceReady) return 0;
    FrameBufferOrigin = origin;
    return RenderInterface.grSstWinOpen(reinterpret_cast<uintptr_t>(window), resolution, refresh, colourFormat,
                                        origin, colourBuffers, auxBuffers);
}

// The window goes before the library that owns it. After this HWGlideInit has to run again before
// another window is opened; CloseHardwareWindow leaves the library running.
void HWCloseWindow() {
    if (!RenderInterfaceReady) return;
    RenderInterface.grSstWinClose();
    RenderInterface.grGlideShutdown();
}

void CloseHardwareWindow() {
    if (RenderInterfaceReady) RenderInterface.grSstWinClose();
}

// With nothing installed the answer is 1, not the 0 its neighbours give, so a caller testing for
// success carries on.
int HWSstControl(int code) { return RenderInterfaceReady ? RenderInterface.grSstControl(FxU32(code)) : 1; }

// Clears the pointer and stride so that no address of an earlier lock survives a failed one; the
// packing fields stay as they were.
static void ForgetLock(FRAME_BUFFER_INFO* info) {
    info->lfb.lfbPtr = nullptr;
    info->lfb.strideInBytes = 0;
}

// RGB565: red keeps its top 5 bits at bit 11, green 6 at bit 5, blue 5 at bit 0.
static void SetRgb565Packing(FRAME_BUFFER_INFO* info) {
    // The right shifts cut an 8-bit channel, the left shifts place it: red 200, green 100, blue 50
    // become 25 << 11, 25 << 5 and 6, together 52006.
    info->bitsPerPixel = 16;
    info->redRight = 3;
    info->greenRight = 2;
    info->blueRight = 3;
    info->redLeft = 11;
    info->greenLeft = 5;
    info->blueLeft = 0;
}

// A lock whose rows are narrower than the screen would let a caller's row loop run past the
// buffer, so it counts as failed and is given back at once.
static int LockGlideFrameBuffer(int buffer, FRAME_BUFFER_INFO* info) {
    if (!RenderInterface.grLfbLock(GR_LFB_WRITE_ONLY, buffer, GR_LFBWRITEMODE_565, FrameBufferOrigin, FXFALSE,
                                   &info->lfb)) {
        ForgetLock(info);
        return 0;
    }
    // Two bytes a pixel, so a width of 640 needs a stride of at least 1280. A width of zero or
    // less asks for 0 bytes instead of turning into a huge unsigned number.
    const FxU32 rowBytes = ScreenWidth > 0 ? FxU32(ScreenWidth) * 2 : 0;
    if (!info->lfb.lfbPtr || info->lfb.strideInBytes < rowBytes) {
        // The lock itself succeeded here, so it must be released before its pointer is forgotten.
        RenderInterface.grLfbUnlock(GR_LFB_WRITE_ONLY, buffer);
        ForgetLock(info);
        return 0;
    }
    SetRgb565Packing(info);
    return 1;
}

// Gives 1 with info filled in, or 0 with a null pointer and zero stride. A successful lock is to
// be ended by UnlockFrameBuffer with the same buffer.
int LockFrameBuffer(int buffer, FRAME_BUFFER_INFO* info) {
    if (!info) return 0;
    if (!RenderInterfaceReady) {
        ForgetLock(info);
        return 0;
    }
    if (IsGlideBackend()) return LockGlideFrameBuffer(buffer, info);
    if (GetD3DPixelFormat(buffer, info)) return 1;
    ForgetLock(info);
    return 0;
}

// Both back-ends are unlocked through the interface table, though only Glide is locked through it
// directly.
int UnlockFrameBuffer(int buffer) {
    return RenderInterfaceReady ? RenderInterface.grLfbUnlock(GR_LFB_WRITE_ONLY, buffer) : 0;
}

static bool HasTexels(const GrTexInfo* info) { return info && info->data; }

// Glide finds the texture by unit and address alone; only Direct3D uses the page number.
void DownloadTexturePage(GrChipID_t tmu, FxU32 address, FxU32 evenOdd, GrTexInfo* info, int page) {
    if (!RenderInterfaceReady || !HasTexels(info)) return;
    if (IsGlideBackend())
        RenderInterface.grTexDownloadMipMap(tmu, address, evenOdd, info);
    else
        DownloadD3DTexturePage(tmu, address, evenOdd, info, page);
}

// For Glide this is the first download again, written over the same texture memory, while Direct3D
// takes a separate update path.
void RedownloadTexturePage(GrChipID_t tmu, FxU32 address, FxU32 evenOdd, GrTexInfo* info, int page) {
    if (!RenderInterfaceReady || !HasTexels(info)) return;
    if (IsGlideBackend())
        RenderInterface.grTexDownloadMipMap(tmu, address, evenOdd, info);
    else
        UpdateD3DTexturePage(tmu, address, evenOdd, info, page);
}

// Glide is given no palette number, so a new table replaces the one loaded before it.
void DownloadPalette(GrChipID_t tmu, GrEnum tableType, uint32_t* entries, int paletteNumber) {
    if (!RenderInterfaceReady || !entries) return;
    if (IsGlideBackend())
        RenderInterface.grTexDownloadTable(tmu, tableType, entries);
    else
        SetD3DPalette(tmu, tableType, entries, paletteNumber);
}

// ARGB 1555, the layout of the game's 16-bit pages; every blend is available.
static void GetGlideRenderCaps(RENDER_CAPS* caps) {
    // Each channel keeps 5 bits: red 200 becomes 25 << 10, which is 25600.
    caps->redRight = 3;
    caps->redLeft = 10;
    caps->greenRight = 3;
    caps->greenLeft = 5;
    caps->blueRight = 3;
    caps->blueLeft = 0;
    caps->eightBitEmulated = 0;
    // All bits are set, so a test for any blend bit succeeds.
    caps->blendCaps = -1;
    caps->conversionTable = nullptr;
}

// The caps keep their former contents when nothing is installed.
void GetRenderCaps(RENDER_CAPS* caps) {
    if (!RenderInterfaceReady || !caps) return;
    if (IsGlideBackend())
        GetGlideRenderCaps(caps);
    else
        GetD3DRenderCaps(caps);
}

// Glide shows 8-bit pages itself: there is nothing to emulate.
int RegisterEmulatedTexture(int page, const uint8_t* pixels, int paletteNumber, const uint32_t* palette) {
    // Glide reports success without looking at the pixels or the palette.
    if (!RenderInterfaceReady) return 0;
    return IsGlideBackend() ? 1 : CreateEmulatedTextureSet(page, pixels, paletteNumber, palette);
}

void RefreshEmulatedTexture(int page, const uint16_t* pixels16) {
    if (RenderInterfaceReady && !IsGlideBackend()) UpdateEmulatedTexture(page, pixels16);
}

int ReleaseRenderTextures() {
    if (!RenderInterfaceReady || IsGlideBackend()) return 0;
    return ReleaseEmulatedTextures();
}
