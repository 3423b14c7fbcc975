// The Direct3D back-end's devices and screen: finding the hardware devices of every adapter,
// checking each against what the game needs, choosing the texture and depth formats, and
// building and tearing down the display behind grSstWinOpen and grSstWinClose.
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Engine/d3d/d3d.h"
#include "frontend/config.h"

// Working storage for one enumeration: the callbacks fill it, and BuildD3DDeviceList copies what
// it needs and then clears it. Entries at or past D3DEnumAdapterCount are not valid.
D3D_ENUM_ADAPTER D3DEnumAdapters[D3D_ENUM_ADAPTER_LIMIT];
int32_t D3DEnumAdapterCount;
// 0 while the first enumeration runs and 1 during the second. The callback copies it into the
// adapter's secondPass, which later decides whether the device name gets its suffix.
int32_t D3DEnumPass;

// Index into RenderDevices, or -1 until InstallD3DInterface accepts a device; OpenD3DDisplay fails
// while it is negative.
int32_t D3DInstalledDevice = -1;
// Borrowed from the RenderDevices entry, which keeps ownership. Closing the display neither frees
// nor clears it.
D3D_DEVICE_INFO* ActiveD3DDevice;
IDirectDraw* D3DDirectDraw;
IDirectDraw4* D3DDirectDraw4;
IDirect3D3* D3DDirect3D;
IDirect3DDevice3* D3DDevice;
IDirect3DViewport3* D3DViewport;
IDirectDrawSurface4* D3DPrimarySurface;
IDirectDrawSurface4* D3DRenderSurface;
IDirectDrawSurface4* D3DZSurface;
IDirectDrawClipper* D3DClipper;
HWND D3DWindow;
// Set late in FinishD3DDisplay, once the scene has been begun. CloseD3DDisplay reads it to tell a
// finished display from a half-built one that has no scene to end.
int32_t D3DDisplayOpen;
int32_t D3DFullScreen;
int32_t D3DTexturesCreated;
int32_t D3DModeWidth;
int32_t D3DModeHeight;
D3D_RECT D3DViewportRect;
CHANNEL_SHIFTS TextureShifts;
CHANNEL_SHIFTS ScreenShifts;
uint16_t TextureConversionTable[65536];
int32_t D3DBlendCaps;
int32_t D3DNo8BitRequest;
int32_t D3DTripleBufferRequest;
int32_t Emulate8BitTextures;
// Points into the active device's info block, so it lives as long as that block; null stands for
// the primary adapter.
GUID* D3DAdapterGuid;
// Bits per pixel for full-screen modes. GetDirectDrawInterface replaces the starting value with
// the desktop's depth, so the game's mode keeps the depth the desktop had.
int32_t D3DDisplayDepth = 16;

constexpr GrEnum WINDOWED_RESOLUTION = 0xff;
constexpr int SHOW_MAXIMISED = 3;
constexpr int CHECK_MODE_WIDTH = 640;
constexpr int CHECK_MODE_HEIGHT = 480;
constexpr DWORD TEXTURE_EDGE = 256;

void D3DLog(const char*) {}

template <typename T>
static void ReleaseObject(T*& object) {
    // Skipping null and clearing the caller's pointer makes repeated release harmless. The
    // teardown functions depend on this to run after an open or a check that stopped halfway.
    if (!object) return;
    object->Release();
    object = nullptr;
}

// ---- Enumeration -------------------------------------------------------------------------------

void EnumerateD3DDevices() {
    D3DEnumAdapterCount = 0;
    D3DEnumPass = 0;
    DirectDrawEnumerateExA(D3DDeviceEnumCallback, nullptr, DDENUM_NONDISPLAYDEVICES);
    D3DEnumPass = 1;
    DirectDrawEnumerateExA(D3DDeviceEnumCallback, nullptr,
                           DDENUM_ATTACHEDSECONDARYDEVICES | DDENUM_DETACHEDSECONDARYDEVICES);
    // DirectDraw calls the callback before each enumeration call returns, so both passes have
    // finished filling the array by now.
    BuildD3DDeviceList();
}

// The first pass lists the primary adapter; the second lists it again with the others.
BOOL D3DDeviceEnumCallback(GUID* guid, const char* description, const char*, void*, void*) {
    // DirectDraw passes a null GUID for the primary adapter, which the first pass has already
    // dealt with.
    if (D3DEnumPass == 1 && !guid) return DDENUMRET_OK;
    if (D3DEnumAdapterCount >= D3D_ENUM_ADAPTER_LIMIT) return DDENUMRET_OK;
    D3D_ENUM_ADAPTER* adapter = &D3DEnumAdapters[D3DEnumAdapterCount];
    // An adapter that failed earlier may have left devices in this same slot, since the count
    // advances only on success. Clearing it also starts deviceCount at 0, which D3DDeviceCallback
    // relies on.
    std::memset(adapter, 0, sizeof *adapter);
    std::snprintf(adapter->description, sizeof adapter->description, "%s", description ? description : "");
    IDirectDraw* directDraw = nullptr;
    IDirectDraw4* directDraw4 = nullptr;
    IDirect3D3* direct3D = nullptr;
    bool listed = false;
    if (!FAILED(DirectDrawCreate(guid, &directDraw, nullptr))) {
        directDraw4 = GetDirectDraw4Interface(directDraw);
        direct3D = GetDirect3D3Interface(directDraw4);
        // EnumDevices runs D3DDeviceCallback with this slot as its context, so the slot's device
        // list is complete when the call returns. An adapter without a suitable device is still
        // listed, with a deviceCount of 0, and adds nothing to the final list.
        listed = direct3D && !FAILED(direct3D->EnumDevices(D3DDeviceCallback, adapter));
    }
    if (listed) {
        if (guid) adapter->guid = *guid;
        adapter->primary = guid ? 0 : 1;
        adapter->secondPass = D3DEnumPass;
        D3DEnumAdapterCount++;
    }
    // These interfaces served only to ask questions; opening the display creates its own. The
    // release runs after failures too, as an interface that was not obtained is still null.
    ReleaseObject(direct3D);
    ReleaseObject(directDraw4);
    ReleaseObject(directDraw);
    // Continuing even after a failure lets the remaining adapters be enumerated.
    return DDENUMRET_OK;
}

// Only devices with a hardware colour model are kept.
HRESULT D3DDeviceCallback(GUID* guid, const char*, const char*, D3DDEVICEDESC* hwDesc, D3DDEVICEDESC* helDesc,
                          void* context) {
    auto* adapter = static_cast<D3D_ENUM_ADAPTER*>(context);
    if (!guid || !hwDesc || !helDesc || !hwDesc->dcmColorModel) return D3DENUMRET_OK;
    if (adapter->deviceCount >= D3D_ENUM_DEVICE_LIMIT) return D3DENUMRET_OK;
    D3D_ENUM_DEVICE* device = &adapter->devices[adapter->deviceCount++];
    // The GUID and descriptions belong to Direct3D and are lent for the length of the callback, so
    // they are copied by value.
    device->guid = *guid;
    device->hwDesc = *hwDesc;
    device->helDesc = *helDesc;
    return D3DENUMRET_OK;
}

// A description too long for the name keeps its start, and an adapter of the second pass
// keeps its suffix, so that two devices never read alike for want of room.
static void CopyTruncated(char* out, size_t size, const char* text) {
    // At most size - 1 characters are taken, which leaves room for the terminator; size must
    // therefore be at least 1.
    const size_t length = strnlen(text, size - 1);
    std::memcpy(out, text, length);
    out[length] = '\0';
}

static void NameRenderDevice(RENDER_DEVICE* entry, const D3D_ENUM_ADAPTER* adapter) {
    static const char MULTI_SUFFIX[] = " ( Multi )";
    if (!adapter->secondPass) {
        CopyTruncated(entry->name, sizeof entry->name, adapter->description);
        return;
    }
    // The suffix is 10 characters long. For a name buffer of N bytes the copy gets N - 10, so it
    // writes at most N - 11 characters and a terminator; the suffix and its own terminator then
    // fill the buffer exactly.
    CopyTruncated(entry->name, sizeof entry->name - (sizeof MULTI_SUFFIX - 1), adapter->description);
    std::strcat(entry->name, MULTI_SUFFIX);
}

static D3D_DEVICE_INFO* MakeDeviceInfo(const D3D_ENUM_ADAPTER* adapter, const D3D_ENUM_DEVICE* device) {
    // The zeroed block passes to the RENDER_DEVICE entry that receives it. BuildD3DDeviceList
    // gives it back with std::free if the device is refused, so the allocation has to stay with
    // the C allocator.
    auto* info = static_cast<D3D_DEVICE_INFO*>(std::calloc(1, sizeof(D3D_DEVICE_INFO)));
    if (!info) {
        D3DLog("Out of memory");
        return nullptr;
    }
    // For the primary adapter adapterGuid stays null, which is how DirectDrawCreate is asked for
    // the active display. The other GUID pointers refer to copies inside this block, so they
    // outlive the enumeration array, but a byte copy of the block would still point into the
    // original.
    if (!adapter->primary) {
        info->adapterGuidCopy = adapter->guid;
        info->adapterGuid = &info->adapterGuidCopy;
    }
    info->deviceGuidCopy = device->guid;
    info->deviceGuid = &info->deviceGuidCopy;
    info->hwDesc = device->hwDesc;
    info->helDesc = device->helDesc;
    return info;
}

void BuildD3DDeviceList() {
    for (int a = 0; a < D3DEnumAdapterCount; a++) {
        const D3D_ENUM_ADAPTER* adapter = &D3DEnumAdapters[a];
        for (int d = 0; d < adapter->deviceCount && RenderDeviceCount < RENDER_DEVICE_LIMIT; d++) {
            D3D_DEVICE_INFO* info = MakeDeviceInfo(adapter, &adapter->devices[d]);
            if (!info) continue;
            // The entry is filled in the first free place, past the counted ones, because
            // CheckD3DDevice needs a complete entry. It joins the list only when the count
            // advances; a refused entry is wiped and its place used for the next candidate.
            RENDER_DEVICE* entry = &RenderDevices[RenderDeviceCount];
            *entry = {};
            entry->type = RENDER_DEVICE_D3D;
            entry->info = info;
            NameRenderDevice(entry, adapter);
            if (CheckD3DDevice(entry)) {
                // CheckD3DDevice decides emulate8Bit while it looks through the formats, so this
                // can be read only after the check has passed.
                entry->palettedTextures = info->emulate8Bit ? 0 : 1;
                RenderDeviceCount++;
            } else {
                std::free(info);
                *entry = {};
            }
        }
    }
    std::memset(D3DEnumAdapters, 0, sizeof D3DEnumAdapters);
    D3DEnumAdapterCount = 0;
}

// ---- The device check --------------------------------------------------------------------------

struct D3D_CHECK_OBJECTS {
    // Starts out all null, and each stage of the check fills in some members, so
    // ReleaseCheckObjects can be called whichever stage failed.
    IDirectDraw* directDraw;
    IDirectDraw4* directDraw4;
    IDirect3D3* direct3D;
    IDirectDrawSurface4* primary;
    IDirect3DDevice3* device;
};

static void ReleaseCheckObjects(D3D_CHECK_OBJECTS* objects) {
    // Dependants go first: the device before the surface it draws to, and the DirectDraw object
    // that everything came from last.
    ReleaseObject(objects->device);
    ReleaseObject(objects->primary);
    ReleaseObject(objects->direct3D);
    ReleaseObject(objects->directDraw4);
    ReleaseObject(objects->directDraw);
}

// Logs the reason and returns 0, so that a check can refuse in a single return statement.
static int Refuse(const char* text) {
    D3DLog(text);
    return 0;
}

// Steps 1 to 6: what the description promises.
static int CheckDeviceDescription(D3D_DEVICE_INFO* info) {
    info->isHardware = info->hwDesc.dcmColorModel ? 1 : 0;
    const D3DDEVICEDESC& desc = info->isHardware ? info->hwDesc : info->helDesc;
    // The flags tell which members of the description are filled in. Without both of these, the
    // colour model and device capabilities tested below would mean nothing.
    if ((desc.dwFlags & (D3DDD_COLORMODEL | D3DDD_DEVCAPS)) != (D3DDD_COLORMODEL | D3DDD_DEVCAPS))
        return Refuse("ERROR: Get device info failed");
    if (desc.dcmColorModel != D3DCOLOR_RGB) return Refuse("ERROR: Device is software renderer");
    if (!(desc.dwDevCaps & D3DDEVCAPS_FLOATTLVERTEX)) return Refuse("ERROR: TLVERTEX not supported");
    if (!(desc.dwDevCaps & D3DDEVCAPS_DRAWPRIMTLVERTEX)) return Refuse("ERROR: DrawPrimitive not supported");
    // 256 has to lie within the device's range for both width and height, since DescribeTexture
    // asks for exactly that edge.
    if (desc.dwMinTextureWidth > TEXTURE_EDGE || desc.dwMinTextureHeight > TEXTURE_EDGE ||
        desc.dwMaxTextureWidth < TEXTURE_EDGE || desc.dwMaxTextureHeight < TEXTURE_EDGE)
        return Refuse("ERROR: Can't do 256x256 textures");
    // DescribeTexture copies these into its surface requests. TEXTUREMANAGE leaves it to Direct3D
    // to move textures in and out of video memory, so no memory type is named.
    info->textureCaps = DDSCAPS_TEXTURE;
    info->textureCaps2 = DDSCAPS2_TEXTUREMANAGE;
    return 1;
}

// Steps 8 to 11: the objects a device on this adapter needs, made once to see that they can be.
static int CheckDeviceObjects(D3D_DEVICE_INFO* info, D3D_CHECK_OBJECTS* objects) {
    if (FAILED(DirectDrawCreate(info->adapterGuid, &objects->directDraw, nullptr)))
        return Refuse("ERROR: Failed to create ( lpDD )");
    if (FAILED(objects->directDraw->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&objects->directDraw4))))
        return Refuse("ERROR: Failed to create ( lpDD4 )");
    IDirectDraw4* directDraw4 = objects->directDraw4;
    // Exclusive full-screen access has to come before the mode change. The check really switches
    // the display to 640x480 at 16 bits, so the primary surface and the trial device below are
    // made in that mode.
    if (FAILED(directDraw4->SetCooperativeLevel(nullptr, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE)))
        return Refuse("ERROR: SetcooperativeLevel failed");
    if (FAILED(directDraw4->SetDisplayMode(CHECK_MODE_WIDTH, CHECK_MODE_HEIGHT, 16, 0, 0)))
        return Refuse("ERROR: Failed to set display mode");
    // DirectDraw reads dwSize to learn which version of the structure it is given, so both sizes
    // are set before GetCaps.
    info->halCaps.dwSize = info->helCaps.dwSize = sizeof(DDCAPS);
    if (FAILED(directDraw4->GetCaps(&info->halCaps, &info->helCaps))) return Refuse("ERROR: GetCaps failed");
    // The two capability sets are combined, so the restriction counts whether the hardware or the
    // emulation layer reports it.
    if ((info->halCaps.dwCaps2 | info->helCaps.dwCaps2) & DDCAPS2_NO2DDURING3DSCENE)
        return Refuse("ERROR: Can't load textures during rendering");
    if (FAILED(directDraw4->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&objects->direct3D))))
        return Refuse("ERROR: Failed to create ( lpD3D3 )");
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS;
    // The 3DDEVICE capability is what lets CreateDevice below accept this surface as its render
    // target.
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_3DDEVICE;
    if (FAILED(directDraw4->CreateSurface(&desc, &objects->primary, nullptr)))
        return Refuse("ERROR: Failed to create ( lpPrimary )");
    if (FAILED(objects->direct3D->CreateDevice(*info->deviceGuid, objects->primary, &objects->device, nullptr)))
        return Refuse("ERROR: Failed to create ( lpD3DDev3 )");
    return 1;
}

// Steps 12 and 13: the formats.
static int CheckDeviceFormats(D3D_DEVICE_INFO* info, D3D_CHECK_OBJECTS* objects) {
    // Both enumerations share one callback and gather their results in info->formatsFound. Depth
    // formats carry no RGB flag, so they pass by the callback's colour branch.
    if (FAILED(objects->device->EnumTextureFormats(D3DTextureFormatCallback, info)))
        return Refuse("ERROR: Enum textures failed");
    if (FAILED(objects->direct3D->EnumZBufferFormats(*info->deviceGuid, D3DTextureFormatCallback, info)))
        return Refuse("ERROR: Enum zbuffer failed");
    constexpr int32_t ALL_FOUND = FORMAT_FOUND_8BIT | FORMAT_FOUND_16BIT | FORMAT_FOUND_DEPTH;
    if ((info->formatsFound & ALL_FOUND) == ALL_FOUND) {
        info->emulate8Bit = 0;
        D3DLog("Card OK.");
    } else {
        D3DLog("WARNING: No 8bit texture support!!!!!!!");
        info->emulate8Bit = 1;
        // Under emulation the 8-bit format becomes a copy of the 16-bit one, so a surface
        // described with texture8Format is a 16-bit surface. CanDeviceTexture then leaves out its
        // separate 8-bit trial.
        info->texture8Format = info->texture16Format;
    }
    return 1;
}

int CheckD3DDevice(RENDER_DEVICE* entry) {
    D3DLog("Checking 3D device:");
    D3DLog(entry->name);
    D3D_DEVICE_INFO* info = entry->info;
    if (!info || !CheckDeviceDescription(info)) return 0;
    D3D_CHECK_OBJECTS objects{};
    // The stages run in this order because each uses what the one before left: the objects, then
    // the formats in info. The first refusal skips the rest, and the trial objects are released
    // either way. What lasts is in info: the capabilities, the formats and emulate8Bit.
    const int accepted = CheckDeviceObjects(info, &objects) && CheckDeviceFormats(info, &objects) &&
                         CanDeviceTexture(info, objects.directDraw4);
    ReleaseCheckObjects(&objects);
    if (accepted) D3DLog("3D device OK\n");
    return accepted;
}

// Gives the right shift that cuts an 8-bit channel down to the mask's width, not the number of
// bits. A 5-bit mask gives 3 and a 6-bit mask 2; an empty mask gives 8, which shifts the whole
// channel away. The mask may have at most 8 bits set, or the shift would be negative.
int CountMaskBits(uint32_t mask) { return mask ? 8 - std::popcount(mask) : 8; }

// Gives the left shift that moves a reduced channel into place: 0x7c00 gives 10. An empty mask
// gives 0, where countr_zero would return 32.
int LowestMaskBit(uint32_t mask) { return mask ? std::countr_zero(mask) : 0; }

// A 16-bit RGB format is taken until a 5-5-5-1 one is kept; 8-bit and depth formats are
// looked at only outside that search.
HRESULT D3DTextureFormatCallback(DDPIXELFORMAT* format, void* context) {
    auto* info = static_cast<D3D_DEVICE_INFO*>(context);
    if (!format || !info) return D3DENUMRET_OK;
    const bool rgb = (format->dwFlags & DDPF_RGB) != 0;
    const bool final5551 = (info->formatsFound & FORMAT_FINAL_5551) != 0;
    if (rgb && !final5551) {
        if (format->dwRGBBitCount != 16) return D3DENUMRET_OK;
        // Each further 16-bit format overwrites the one before. If 5-6-5 is offered first and
        // 5-5-5-1 later, the second stays; if no 5-5-5-1 turns up, the last 16-bit format offered
        // is kept.
        info->texture16Format = *format;
        info->formatsFound |= FORMAT_FOUND_16BIT;
        const bool alpha1 = (format->dwFlags & DDPF_ALPHAPIXELS) && std::popcount(format->dwRGBAlphaBitMask) == 1;
        if (std::popcount(format->dwRBitMask) == 5 && std::popcount(format->dwGBitMask) == 5 &&
            std::popcount(format->dwBBitMask) == 5 && alpha1)
            info->formatsFound |= FORMAT_FINAL_5551;
        return D3DENUMRET_OK;
    }
    // The first paletted format seen in this branch is kept, and the FINAL flag shuts out later
    // ones.
    if ((format->dwFlags & DDPF_PALETTEINDEXED8) && !(info->formatsFound & FORMAT_FINAL_8BIT)) {
        info->texture8Format = *format;
        info->formatsFound |= FORMAT_FOUND_8BIT | FORMAT_FINAL_8BIT;
    }
    // The flags must equal DDPF_ZBUFFER exactly, so a depth format that also carries stencil bits
    // is passed over. The first match is kept.
    if (format->dwFlags == DDPF_ZBUFFER && !(info->formatsFound & FORMAT_FINAL_DEPTH)) {
        info->zBufferFormat = *format;
        info->formatsFound |= FORMAT_FOUND_DEPTH | FORMAT_FINAL_DEPTH;
    }
    return D3DENUMRET_OK;
}

static void DescribeTexture(DDSURFACEDESC2* desc, const D3D_DEVICE_INFO* info, const DDPIXELFORMAT& format) {
    std::memset(desc, 0, sizeof *desc);
    desc->dwSize = sizeof *desc;
    desc->dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    desc->dwWidth = desc->dwHeight = TEXTURE_EDGE;
    desc->ddpfPixelFormat = format;
    desc->ddsCaps.dwCaps = info->textureCaps;
    desc->ddsCaps.dwCaps2 = info->textureCaps2;
}

static int CanCreateTexture(D3D_DEVICE_INFO* info, IDirectDraw4* directDraw, const DDPIXELFORMAT& format) {
    DDSURFACEDESC2 desc;
    DescribeTexture(&desc, info, format);
    IDirectDrawSurface4* surface = nullptr;
    if (FAILED(directDraw->CreateSurface(&desc, &surface, nullptr))) return 0;
    // The surface was wanted only as proof that the driver can create it, so it is released at
    // once.
    surface->Release();
    return 1;
}

int CanDeviceTexture(D3D_DEVICE_INFO* info, IDirectDraw4* directDraw) {
    // The trial uses the capabilities set by CheckDeviceDescription and the formats chosen by
    // CheckDeviceFormats, so both have to run first.
    if (!CanCreateTexture(info, directDraw, info->texture16Format))
        return Refuse("CanDeviceTexture failed - Device can't create 256x256 16bit texture");
    if (!info->emulate8Bit && !CanCreateTexture(info, directDraw, info->texture8Format))
        return Refuse("CanDeviceTexture failed - Device can't create 256x256 8bit texture");
    return 1;
}

// ---- Formats and capabilities -------------------------------------------------------------------

CHANNEL_SHIFTS MakeChannelShifts(const DDPIXELFORMAT& format) {
    CHANNEL_SHIFTS shifts;
    // Each channel gets a right shift from 8 bits to its width and a left shift to its position.
    // For a 5-6-5 red mask of 0xf800 these are 3 and 11, so 255 becomes 31 and then 0xf800.
    shifts.redRight = CountMaskBits(format.dwRBitMask);
    shifts.redLeft = LowestMaskBit(format.dwRBitMask);
    shifts.greenRight = CountMaskBits(format.dwGBitMask);
    shifts.greenLeft = LowestMaskBit(format.dwGBitMask);
    shifts.blueRight = CountMaskBits(format.dwBBitMask);
    shifts.blueLeft = LowestMaskBit(format.dwBBitMask);
    const bool alpha = (format.dwFlags & DDPF_ALPHAPIXELS) && format.dwRGBAlphaBitMask;
    // A right shift of 32 marks a format without alpha. ShiftChannel and
    // BuildTextureConversionTable both test for it.
    shifts.alphaRight = alpha ? CountMaskBits(format.dwRGBAlphaBitMask) : 32;
    shifts.alphaLeft = alpha ? LowestMaskBit(format.dwRGBAlphaBitMask) : 0;
    return shifts;
}

// Shifting a 32-bit value by 32 is undefined in C++, so the no-alpha marker is caught before the
// shift.
static uint32_t ShiftChannel(uint32_t value, int right, int left) { return right >= 32 ? 0 : (value >> right) << left; }

void BuildTextureConversionTable(const DDPIXELFORMAT& format) {
    TextureShifts = MakeChannelShifts(format);
    const CHANNEL_SHIFTS& s = TextureShifts;
    const bool alpha = s.alphaRight < 32;
    for (uint32_t v = 0; v < 65536; v++) {
        // The index is a 1-5-5-5 texel. Each colour is first moved to the top of an 8-bit value
        // and then shifted into the target format. For a 5-6-5 target, 0x7fff yields 0xf8 in all
        // three channels, giving 0xf800, 0x07c0 and 0x001f, together 0xffdf.
        uint32_t texel = ShiftChannel((v & 0x7c00) >> 7, s.redRight, s.redLeft) |
                         ShiftChannel((v & 0x03e0) >> 2, s.greenRight, s.greenLeft) |
                         ShiftChannel((v & 0x001f) << 3, s.blueRight, s.blueLeft);
        // The source's single alpha bit becomes full alpha in the target. With a target alpha mask
        // of 0x8000, 255 is shifted right by 7 and left by 15, which sets just that bit. A target
        // without alpha drops it.
        if ((v & 0x8000) && alpha) texel |= ShiftChannel(255, s.alphaRight, s.alphaLeft);
        TextureConversionTable[v] = uint16_t(texel);
    }
}

int32_t MakeD3DBlendCaps(const D3DDEVICEDESC& desc) {
    const D3DPRIMCAPS& tri = desc.dpcTriCaps;
    int32_t caps = BLEND_CAP_ALWAYS;
    if (tri.dwDestBlendCaps & D3DPBLENDCAPS_SRCALPHA) caps |= BLEND_CAP_SRCALPHA_DEST;
    if (tri.dwDestBlendCaps & D3DPBLENDCAPS_INVSRCCOLOR) caps |= BLEND_CAP_INVSRCCOLOR_DEST;
    if (tri.dwDestBlendCaps & D3DPBLENDCAPS_ONE) caps |= BLEND_CAP_ONE_DEST;
    // The depth-by-W capability is granted only if triangles and lines both have it; the blend
    // capabilities are judged by the triangle description alone.
    if ((tri.dwRasterCaps & D3DPRASTERCAPS_WBUFFER) && (desc.dpcLineCaps.dwRasterCaps & D3DPRASTERCAPS_WBUFFER))
        caps |= BLEND_CAP_WBUFFER;
    if (tri.dwSrcBlendCaps & D3DPBLENDCAPS_DESTCOLOR) caps |= BLEND_CAP_DESTCOLOR_SOURCE;
    return caps;
}

static const D3DDEVICEDESC& UsedDescription(const D3D_DEVICE_INFO* info) {
    // Makes the same choice as CheckDeviceDescription, which sets isHardware, so it holds for
    // devices that have been through the check.
    return info->isHardware ? info->hwDesc : info->helDesc;
}

// ---- Object helpers ----------------------------------------------------------------------------

IDirectDraw* GetDirectDrawInterface(GUID* adapter) {
    D3DLog("GetDirectDrawInterface( )");
    IDirectDraw* directDraw = nullptr;
    if (FAILED(DirectDrawCreate(adapter, &directDraw, nullptr))) {
        D3DLog("DirectDrawCreate failed");
        return nullptr;
    }
    IDirectDraw4* directDraw4 = GetDirectDraw4Interface(directDraw);
    DDSURFACEDESC2 mode{};
    mode.dwSize = sizeof mode;
    // The IDirectDraw4 interface is needed here just to read the current mode. It is released
    // before the outcome is examined, so the failure paths below have only the base object to give
    // back.
    const bool known = directDraw4 && !FAILED(directDraw4->GetDisplayMode(&mode));
    ReleaseObject(directDraw4);
    if (!known) {
        D3DLog("GetDisplayMode failed");
        directDraw->Release();
        return nullptr;
    }
    if (!(mode.ddpfPixelFormat.dwFlags & DDPF_RGB) || (DisplayDepth != 16 && DisplayDepth != 32)) {
        // The message box is owned by D3DWindow, which is why OpenD3DDisplay stores the window
        // before it calls this function.
        MessageBoxA(D3DWindow, "To run, please switch to a\n16/32bit display mode.", "Sorry!", MB_ICONERROR);
        directDraw->Release();
        return nullptr;
    }
    // Set only on success, for SetDirectDrawDisplayMode to use later. The caller owns the returned
    // object and has to release it.
    D3DDisplayDepth = int32_t(DisplayDepth);
    return directDraw;
}

IDirectDraw4* GetDirectDraw4Interface(IDirectDraw* directDraw) {
    D3DLog("GetDirectDraw4Interface( )");
    // Null in gives null out, here and in GetDirect3D3Interface, so a caller can chain the calls
    // and test just the last result.
    if (!directDraw) return nullptr;
    IDirectDraw4* directDraw4 = nullptr;
    if (FAILED(directDraw->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&directDraw4)))) {
        D3DLog("QueryInterface( IID_IDirectDraw4 ) failed");
        return nullptr;
    }
    return directDraw4;
}

IDirect3D3* GetDirect3D3Interface(IDirectDraw4* directDraw) {
    D3DLog("GetDirect3D3Interface( )");
    if (!directDraw) return nullptr;
    IDirect3D3* direct3D = nullptr;
    if (FAILED(directDraw->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&direct3D)))) {
        D3DLog("QueryInterface( IID_IDirect3D2 ) failed");
        return nullptr;
    }
    return direct3D;
}

IDirect3DDevice3* GetDirect3DDevice3Interface(IDirect3D3* direct3D, const GUID& device, IDirectDrawSurface4* target) {
    D3DLog("GetDirect3DDevice3Interface( )");
    IDirect3DDevice3* created = nullptr;
    if (!direct3D || FAILED(direct3D->CreateDevice(device, target, &created, nullptr))) {
        D3DLog("CreateDevice( 3D3 ) failed");
        return nullptr;
    }
    return created;
}

IDirect3DViewport3* CreateDirect3DViewport(IDirect3D3* direct3D) {
    D3DLog("CreateDirect3DViewport( )");
    IDirect3DViewport3* viewport = nullptr;
    if (!direct3D || FAILED(direct3D->CreateViewport(&viewport, nullptr))) {
        D3DLog("CreateDirect3DViewport failed");
        return nullptr;
    }
    return viewport;
}

static D3DVIEWPORT2 DescribeViewport(const D3D_RECT& rect, int clipWidth, int clipHeight) {
    D3DVIEWPORT2 viewport{};
    viewport.dwSize = sizeof viewport;
    viewport.dwX = DWORD(rect.x);
    viewport.dwY = DWORD(rect.y);
    viewport.dwWidth = DWORD(rect.width);
    viewport.dwHeight = DWORD(rect.height);
    viewport.dvClipWidth = float(clipWidth);
    viewport.dvClipHeight = float(clipHeight);
    viewport.dvMinZ = 0.0f;
    viewport.dvMaxZ = 1.0f;
    return viewport;
}

int AddDirect3DViewport(IDirect3DDevice3* device, IDirect3DViewport3* viewport, int width, int height) {
    D3DLog("AddDirect3DViewport( )");
    // The viewport has to be added to a device before SetViewport2 will accept its dimensions. On
    // failure nothing is undone here; the caller's teardown releases both objects.
    if (!device || !viewport || FAILED(device->AddViewport(viewport))) {
        D3DLog("AddDirect3DViewport ( AddViewport ) failed");
        return 0;
    }
    const D3DVIEWPORT2 desc = DescribeViewport({0, 0, width, height}, width, height);
    if (FAILED(viewport->SetViewport2(&desc))) {
        D3DLog("AddDirect3DViewport ( SetViewport2 ) failed");
        return 0;
    }
    return 1;
}

IDirectDrawSurface4* CreateDirectDrawSurface(IDirectDraw4* directDraw, DDSURFACEDESC2* desc) {
    D3DLog("CreateDirectDrawSurface( )");
    IDirectDrawSurface4* surface = nullptr;
    if (!directDraw || FAILED(directDraw->CreateSurface(desc, &surface, nullptr))) {
        D3DLog("CreateDirectDrawSurface failed");
        return nullptr;
    }
    return surface;
}

int SetDirectDrawDisplayMode(IDirectDraw4* directDraw, int width, int height) {
    D3DLog("SetDirectDrawDisplayMode( )");
    // The two zeros leave the refresh rate to the driver and ask for no special mode flags.
    if (FAILED(directDraw->SetDisplayMode(DWORD(width), DWORD(height), DWORD(D3DDisplayDepth), 0, 0))) {
        D3DLog("SetDisplayMode failed");
        return 0;
    }
    return 1;
}

IDirectDrawClipper* CreateDirectDrawClipper(IDirectDraw4* directDraw) {
    D3DLog("CreateDirectDrawClipper( )");
    IDirectDrawClipper* clipper = nullptr;
    if (FAILED(directDraw->CreateClipper(0, &clipper, nullptr))) {
        D3DLog("CreateClipper failed");
        return nullptr;
    }
    return clipper;
}

int AddDirectDrawClipper(IDirectDrawSurface4* surface, IDirectDrawClipper* clipper) {
    D3DLog("AddDirectDrawClipper( )");
    if (FAILED(surface->SetClipper(clipper))) {
        D3DLog("SetClipper failed");
        return 0;
    }
    return 1;
}

int AttachDirectDrawSurface(IDirectDrawSurface4* surface, IDirectDrawSurface4* attached) {
    D3DLog("AttachDirectDrawSurface( )");
    if (FAILED(surface->AddAttachedSurface(attached))) {
        D3DLog("AddAttachedSurface failed");
        return 0;
    }
    return 1;
}

// ---- Surfaces -----------------------------------------------------------------------------------

static DWORD DeviceMemory() { return ActiveD3DDevice->isHardware ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY; }

int CreateZSurface(IDirectDrawSurface4* renderSurface) {
    D3DLog("CreateZSurface( )");
    DDSURFACEDESC2 render{};
    render.dwSize = sizeof render;
    // The depth buffer takes its size from the render surface itself, because DirectDraw requires
    // the two to match when they are attached.
    if (FAILED(renderSurface->GetSurfaceDesc(&render))) return 0;
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.dwWidth = render.dwWidth;
    desc.dwHeight = render.dwHeight;
    desc.ddpfPixelFormat = ActiveD3DDevice->zBufferFormat;
    desc.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DeviceMemory();
    D3DZSurface = CreateDirectDrawSurface(D3DDirectDraw4, &desc);
    if (!D3DZSurface) return 0;
    if (!AttachDirectDrawSurface(renderSurface, D3DZSurface)) {
        D3DLog("AttachSurface( zbuffer ) failed");
        // Released and cleared at once, so D3DZSurface is never left pointing to a buffer that has
        // not been attached.
        ReleaseObject(D3DZSurface);
        return 0;
    }
    return 1;
}

int CreateFlipChain(int, int) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    // No size is given, and the parameters go unused: a primary surface takes its dimensions from
    // the current display mode, so the mode has to be set before this call.
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
    // The count leaves out the front buffer, so 2 means triple buffering and 1 means double.
    desc.dwBackBufferCount = D3DTripleBufferRequest ? 2 : 1;
    D3DPrimarySurface = CreateDirectDrawSurface(D3DDirectDraw4, &desc);
    if (!D3DPrimarySurface) return Refuse("CreatePrimarySurface failed");
    DDSCAPS2 back{};
    back.dwCaps = DDSCAPS_BACKBUFFER;
    // GetAttachedSurface adds a reference to the back buffer, so D3DRenderSurface needs its own
    // release even though it belongs to the primary's chain.
    if (FAILED(D3DPrimarySurface->GetAttachedSurface(&back, &D3DRenderSurface))) {
        D3DRenderSurface = nullptr;
        ReleaseObject(D3DPrimarySurface);
        return Refuse("CreateRenderSurface failed");
    }
    return 1;
}

int CreateWindowedSurfaces(int width, int height) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS;
    // In a window the primary surface is the desktop itself, so there is nothing to flip: drawing
    // goes to an off-screen surface of the client area's size, and the clipper confines copies to
    // the window. A failure on the way releases nothing here, because OpenD3DDisplay closes the
    // display when this returns 0.
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    D3DPrimarySurface = CreateDirectDrawSurface(D3DDirectDraw4, &desc);
    if (!D3DPrimarySurface) return Refuse("CreatePrimarySurface failed");
    // The description is reused with a size added. It names no pixel format, so the off-screen
    // surface gets the display's own.
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = DWORD(width);
    desc.dwHeight = DWORD(height);
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DeviceMemory();
    D3DRenderSurface = CreateDirectDrawSurface(D3DDirectDraw4, &desc);
    if (!D3DRenderSurface) return Refuse("CreateRenderSurface failed");
    D3DClipper = CreateDirectDrawClipper(D3DDirectDraw4);
    if (!D3DClipper || FAILED(D3DClipper->SetHWnd(0, D3DWindow))) return 0;
    return AddDirectDrawClipper(D3DPrimarySurface, D3DClipper);
}

void ResetDisplayMode() {
    // A windowed display runs in the desktop's mode, so there is none of the game's own to set
    // again. The width and height come from FinishD3DDisplay.
    if (!D3DFullScreen || !D3DDirectDraw4) return;
    ShowWindow(D3DWindow, SHOW_MAXIMISED);
    SetDirectDrawDisplayMode(D3DDirectDraw4, D3DModeWidth, D3DModeHeight);
}

void RestoreLostSurfaces() {
    // The primary comes first because restoring it also brings back the back buffers created with
    // it; the depth buffer was created separately and needs its own turn. Restoring returns the
    // memory, not the former contents.
    IDirectDrawSurface4* surfaces[] = {D3DPrimarySurface, D3DRenderSurface, D3DZSurface};
    for (IDirectDrawSurface4* surface : surfaces) {
        if (!surface || surface->IsLost() != DDERR_SURFACELOST) continue;
        if (surface->Restore() == DDERR_WRONGMODE) ResetDisplayMode();
    }
}

// ---- The frame-buffer lock's pixel format ------------------------------------------------------

// A lock that fell back to the scratch area is no lock: the caller gets 0 and writes nothing.
int GetD3DPixelFormat(int buffer, FRAME_BUFFER_INFO* info) {
    if (!info || !D3DGlide::grLfbLock(GR_LFB_WRITE_ONLY, buffer, GR_LFBWRITEMODE_565, GR_ORIGIN_UPPER_LEFT, FXFALSE,
                                      &info->lfb))
        return 0;
    IDirectDrawSurface4* surface = buffer == GR_BUFFER_FRONTBUFFER ? D3DPrimarySurface : D3DRenderSurface;
    DDPIXELFORMAT format{};
    format.dwSize = sizeof format;
    // If the real surface was not locked or its format cannot be read, the lock is undone before
    // returning 0. After a return of 1 the lock is still held, and the caller has to unlock the
    // buffer.
    if (!IsD3DFrameBufferLocked() || !surface || FAILED(surface->GetPixelFormat(&format))) {
        D3DGlide::grLfbUnlock(GR_LFB_WRITE_ONLY, buffer);
        return 0;
    }
    info->bitsPerPixel = uint8_t(format.dwRGBBitCount);
    // The shifts come from the surface's actual masks, not from the 5-6-5 write mode named in the
    // lock, so a caller has to pack its pixels with these values.
    info->redRight = uint8_t(CountMaskBits(format.dwRBitMask));
    info->greenRight = uint8_t(CountMaskBits(format.dwGBitMask));
    info->blueRight = uint8_t(CountMaskBits(format.dwBBitMask));
    info->redLeft = uint8_t(LowestMaskBit(format.dwRBitMask));
    info->greenLeft = uint8_t(LowestMaskBit(format.dwGBitMask));
    info->blueLeft = uint8_t(LowestMaskBit(format.dwBBitMask));
    return 1;
}

// ---- Installing -----------------------------------------------------------------------------------

// What the rest of the program learns through GetRenderCaps holds from the install on, so
// that a caller asking before the screen opens already sees the device's formats.
static void LearnInstalledDevice(const D3D_DEVICE_INFO* info) {
    BuildTextureConversionTable(info->texture16Format);
    D3DBlendCaps = MakeD3DBlendCaps(UsedDescription(info));
    Emulate8BitTextures = D3DNo8BitRequest || info->emulate8Bit ? 1 : 0;
}

int InstallD3DInterface(int index, int no8Bit, int tripleBuffer) {
    // A refused index changes nothing, so an earlier installation stays in force. Installing
    // creates no display; that waits for OpenD3DDisplay.
    if (index < 0 || index >= RenderDeviceCount || RenderDevices[index].type != RENDER_DEVICE_D3D ||
        !RenderDevices[index].info)
        return 0;
    D3DInstalledDevice = index;
    FillD3DInterface();
    D3DNo8BitRequest = no8Bit;
    D3DTripleBufferRequest = tripleBuffer;
    // Has to follow the request flags, because LearnInstalledDevice reads D3DNo8BitRequest to
    // decide on 8-bit emulation.
    LearnInstalledDevice(RenderDevices[index].info);
    return 1;
}

// ---- Opening and closing the display ---------------------------------------------------------------

struct D3D_RESOLUTION {
    GrEnum resolution;
    int32_t width, height;
};

static const D3D_RESOLUTION D3DResolutions[] = {
    {GR_RESOLUTION_320x240, 320, 240},   {GR_RESOLUTION_512x384, 512, 384},   {GR_RESOLUTION_640x480, 640, 480},
    {GR_RESOLUTION_800x600, 800, 600},   {GR_RESOLUTION_1024x768, 1024, 768}, {GR_RESOLUTION_1280x1024, 1280, 1024},
    {GR_RESOLUTION_1600x1200, 1600, 1200},
};

static const D3D_RESOLUTION* FindD3DResolution(GrEnum resolution) {
    for (const D3D_RESOLUTION& mode : D3DResolutions)
        if (mode.resolution == resolution) return &mode;
    // A resolution code outside the table gives null, and the full-screen open then fails.
    return nullptr;
}

// Step 4: the display mode and the surfaces to draw into.
static int OpenD3DSurfaces(GrEnum resolution, int* width, int* height) {
    if (D3DFullScreen) {
        // Exclusive access comes first, since both the mode change and the flip chain depend on
        // it.
        if (FAILED(D3DDirectDraw4->SetCooperativeLevel(D3DWindow, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE))) return 0;
        const D3D_RESOLUTION* mode = FindD3DResolution(resolution);
        if (!mode) return 0;
        *width = mode->width;
        *height = mode->height;
        return SetDirectDrawDisplayMode(D3DDirectDraw4, *width, *height) && CreateFlipChain(*width, *height);
    }
    if (FAILED(D3DDirectDraw4->SetCooperativeLevel(D3DWindow, DDSCL_NORMAL))) return 0;
    RECT client{};
    // A client rectangle always starts at 0,0, so right and bottom are its size. An empty one, as
    // a minimised window has, is refused because no surface could be made for it.
    if (!GetClientRect(D3DWindow, &client) || client.right <= 0 || client.bottom <= 0) return 0;
    *width = client.right;
    *height = client.bottom;
    return CreateWindowedSurfaces(*width, *height);
}

// Step 5: depth, device and viewport.
static int OpenD3DDevice(int width, int height) {
    // The depth buffer has to be attached before the device is created, because the device takes
    // up the render target's depth buffer at creation.
    if (!CreateZSurface(D3DRenderSurface)) return 0;
    D3DDevice = GetDirect3DDevice3Interface(D3DDirect3D, *ActiveD3DDevice->deviceGuid, D3DRenderSurface);
    if (!D3DDevice) return 0;
    D3DBlendCaps = MakeD3DBlendCaps(UsedDescription(ActiveD3DDevice));
    D3DViewport = CreateDirect3DViewport(D3DDirect3D);
    if (!D3DViewport) return 0;
    DDPIXELFORMAT screen{};
    screen.dwSize = sizeof screen;
    if (FAILED(D3DRenderSurface->GetPixelFormat(&screen))) return 0;
    // Taken from the render surface, whose layout follows the display and may differ from the
    // texture format behind TextureShifts.
    ScreenShifts = MakeChannelShifts(screen);
    return AddDirect3DViewport(D3DDevice, D3DViewport, width, height);
}

static void SetInitialRenderState() {
    BeginD3DScene();
    // Direct3D accepts as current only a viewport already added to the device, which OpenD3DDevice
    // has done by now.
    D3DDevice->SetCurrentViewport(D3DViewport);
    static const struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } initial[] = {
        {D3DRENDERSTATE_ZENABLE, D3DZB_TRUE},          {D3DRENDERSTATE_ZWRITEENABLE, 1},
        {D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL},      {D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_NEAREST}, {D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_NEAREST},
        {D3DRENDERSTATE_ALPHABLENDENABLE, 0},          {D3DRENDERSTATE_FILLMODE, D3DFILL_SOLID},
        {D3DRENDERSTATE_DITHERENABLE, 1},              {D3DRENDERSTATE_SPECULARENABLE, 0},
        {D3DRENDERSTATE_ANTIALIAS, 0},                 {D3DRENDERSTATE_CULLMODE, D3DCULL_NONE},
        {D3DRENDERSTATE_ALPHAREF, 0},                  {D3DRENDERSTATE_SUBPIXEL, 1},
    };
    for (const auto& entry : initial) D3DDevice->SetRenderState(entry.state, entry.value);
    // Stage 0 multiplies the texture colour by the vertex colour but takes alpha from the texture
    // alone. Disabling stage 1 ends the chain there.
    D3DDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    D3DDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    D3DDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    D3DDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    D3DDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    D3DDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    D3DDevice->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    // Records the colour operation just given to stage 0; the two have to change together.
    D3DColourOperation = D3DTOP_MODULATE;
}

// Steps 5 to 11; any failure leaves the display to be closed.
static int FinishD3DDisplay(int width, int height) {
    if (!OpenD3DDevice(width, height)) return 0;
    if (D3DNo8BitRequest) D3DLog("User requested no 8bit support");
    // The user's request overrides the device's own ability. This is settled before
    // CreateD3DTexturePages, so the pages are created with the choice already made.
    Emulate8BitTextures = D3DNo8BitRequest ? 1 : ActiveD3DDevice->emulate8Bit;
    if (!CreateD3DTexturePages()) return 0;
    D3DTexturesCreated = 1;
    ResetD3DRenderState();
    SetInitialRenderState();
    D3DViewportRect = {0, 0, width, height};
    D3DModeWidth = width;
    D3DModeHeight = height;
    // From here on CloseD3DDisplay also ends the scene that SetInitialRenderState began.
    D3DDisplayOpen = 1;
    // Two rounds of clearing and swapping, so that with one back buffer neither the shown nor the
    // hidden image keeps old contents.
    for (int i = 0; i < 2; i++) {
        D3DGlide::grBufferClear(0, 0, 0xffff);
        D3DGlide::grBufferSwap(0);
    }
    D3DAdapterGuid = ActiveD3DDevice->adapterGuid;
    return 1;
}

FxBool OpenD3DDisplay(uintptr_t window, GrEnum resolution, GrEnum, GrEnum, GrEnum, int, int) {
    if (D3DDisplayOpen) {
        D3DLog("WARNING: Hardware already allocated... freeing first");
        CloseD3DDisplay();
    }
    // Checked before any state of the new display is touched, so this failure needs no teardown.
    if (D3DInstalledDevice < 0 || D3DInstalledDevice >= RenderDeviceCount) return FXFALSE;
    D3DWindow = reinterpret_cast<HWND>(window);
    D3DFullScreen = resolution != WINDOWED_RESOLUTION;
    if (D3DFullScreen) ShowWindow(D3DWindow, SHOW_MAXIMISED);
    ActiveD3DDevice = RenderDevices[D3DInstalledDevice].info;
    D3DDirectDraw = GetDirectDrawInterface(ActiveD3DDevice->adapterGuid);
    D3DDirectDraw4 = GetDirectDraw4Interface(D3DDirectDraw);
    D3DDirect3D = GetDirect3D3Interface(D3DDirectDraw4);
    int width = 0, height = 0;
    // A failure anywhere in the chain of interfaces leaves D3DDirect3D null, so one test covers
    // all three. The steps after it stop at the first failure, and CloseD3DDisplay clears up
    // however much was built.
    if (!D3DDirect3D || !OpenD3DSurfaces(resolution, &width, &height) || !FinishD3DDisplay(width, height)) {
        CloseD3DDisplay();
        return FXFALSE;
    }
    return FXTRUE;
}

void CloseD3DDisplay() {
    // A device can exist without a begun scene when the open failed partway, so both conditions
    // are needed.
    if (D3DDevice && D3DDisplayOpen) EndD3DScene();
    D3DDisplayOpen = 0;
    // Texture pages go while the device still exists; after them the viewport and device are
    // released, then the surfaces they used, and the DirectDraw interfaces last.
    ReleaseD3DTexturePages();
    ReleaseObject(D3DViewport);
    ReleaseObject(D3DDevice);
    ReleaseObject(D3DClipper);
    ReleaseObject(D3DZSurface);
    ReleaseObject(D3DRenderSurface);
    ReleaseObject(D3DPrimarySurface);
    ReleaseObject(D3DDirect3D);
    // Exclusive access is given up while the interface, the window handle and the full-screen flag
    // are all still there; the lines below clear them.
    if (D3DFullScreen && D3DDirectDraw4) D3DDirectDraw4->SetCooperativeLevel(D3DWindow, DDSCL_NORMAL);
    ReleaseObject(D3DDirectDraw4);
    ReleaseObject(D3DDirectDraw);
    D3DModeWidth = D3DModeHeight = 0;
    D3DViewportRect = {};
    D3DWindow = nullptr;
    D3DFullScreen = 0;
    D3DTexturesCreated = 0;
    // Emptied so that no count from the closed display carries over into the next one.
    for (int32_t& count : BatchCounts) count = 0;
}
