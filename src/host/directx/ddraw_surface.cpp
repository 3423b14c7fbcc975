// Surfaces: flip chains, render targets, depth buffers and textures, each a block of memory in
// its pixel format; locks, fills and copies, flips onto the screen, and lost surfaces.
#include <algorithm>
#include <bit>
#include <cstring>

#include "../win32/internal.h"
#include "ddraw_internal.h"

namespace host::directx {
namespace {

// Keeps DirectDraw surfaces as plain blocks of memory and moves pixels between them, to the screen
// and to the rasterizer. CreateSurfaces checks a description and builds the surface, with a
// primary owning its back buffers; every surface enters the live list on construction and leaves
// it on destruction. Blt and Lock work on the memory directly, Flip rotates it through the chain,
// and primaries are presented from there. A mode change marks surfaces lost through the live list,
// and they refuse drawing and locking until Restore. The version counter ties changes of texels to
// the converted copy DrawnTexture caches.
std::vector<Surface*>& LiveSurfaces() {
    static std::vector<Surface*> surfaces;
    return surfaces;
}

// A negative budget means no limit. A budget of 2 lets two creations through and then fails each
// later one, since it stays at 0.
bool TakeSurfaceBudget() {
    int& left = Controls().surfacesBeforeFailure;
    if (left < 0) return true;
    if (left == 0) return false;
    --left;
    return true;
}

bool IsOffered(const DDPIXELFORMAT& format, const std::vector<DDPIXELFORMAT>& offered) {
    return std::any_of(offered.begin(), offered.end(), [&](const DDPIXELFORMAT& f) { return SameFormat(f, format); });
}

// A power of two has a single bit set, so clearing its lowest bit leaves 0: 64 & 63 is 0, but 96 &
// 95 is 64. Zero is ruled out separately because it would pass that test.
bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// The size of a new primary: the display in full screen, the window's client area otherwise.
void PrimarySize(int* width, int* height) {
    const Display& display = GetDisplay();
    RECT client{};
    // Without a window, or with an empty client area, the display size is used instead, so a
    // primary does not end up with no pixels.
    if (!display.fullScreen && GetClientRect(display.window, &client) && client.right > 0 && client.bottom > 0) {
        *width = client.right;
        *height = client.bottom;
        return;
    }
    *width = int(display.width);
    *height = int(display.height);
}

// The texture bit is looked at first, so a surface asking for both texture and depth is judged as
// a texture.
HRESULT CheckFormat(DWORD caps, const DDPIXELFORMAT& format, int width, int height) {
    const DIRECTX_TEST_CONTROLS& controls = Controls();
    if (caps & DDSCAPS_TEXTURE) {
        if (controls.noTextureCreation) return DDERR_UNSUPPORTED;
        // The caller has already limited both sizes to 1 through 4096, so the casts to unsigned
        // cannot turn a negative size into a huge one.
        if (DWORD(width) > controls.maxTextureSize || DWORD(height) > controls.maxTextureSize) return DDERR_INVALIDPARAMS;
        return IsOffered(format, TextureFormats()) ? DD_OK : DDERR_INVALIDPARAMS;
    }
    if (caps & DDSCAPS_ZBUFFER) return IsOffered(format, DepthFormats()) ? DD_OK : DDERR_INVALIDPARAMS;
    // Other surfaces need no listed format, only 16 bits or one byte a pixel; a 32-bit plain
    // surface is refused.
    return format.dwRGBBitCount == 16 || BytesPerPixel(format) == 1 ? DD_OK : DDERR_INVALIDPARAMS;
}

// A channel of a pixel, widened or narrowed to bits.
uint32_t Channel(uint32_t pixel, DWORD mask, int bits) {
    // A missing channel reads as 0. The early return also avoids shifting by 32, which is what a
    // zero mask would lead to.
    if (!mask) return 0;
    const int shift = std::countr_zero(mask);
    const int width = std::popcount(mask);
    const uint32_t value = (pixel & mask) >> shift;
    // Narrowing drops low bits and widening fills with zeros. A full 6-bit green of 63 becomes 31
    // in 5 bits, while a full 4-bit channel of 15 becomes 30, not 31.
    return width >= bits ? value >> (width - bits) : value << (bits - width);
}

}  // namespace

HRESULT CreateSurfaces(DDSURFACEDESC2* desc, IDirectDrawSurface4** created) {
    if (!created) return DDERR_INVALIDPARAMS;
    *created = nullptr;
    if (!desc || !(desc->dwFlags & DDSD_CAPS)) return DDERR_INVALIDPARAMS;
    const DWORD caps = desc->ddsCaps.dwCaps;
    int width = 0, height = 0, backBuffers = 0;
    DDPIXELFORMAT format = ScreenFormat();
    if (caps & DDSCAPS_PRIMARYSURFACE) {
        // A primary takes its size and format from the screen; any the caller gives are ignored.
        PrimarySize(&width, &height);
        if (caps & DDSCAPS_FLIP) {
            backBuffers = (desc->dwFlags & DDSD_BACKBUFFERCOUNT) ? int(desc->dwBackBufferCount) : 0;
            // Flip chains exist only in full screen, with one or two back buffers. Leaving out the
            // count flag gives 0 and is refused too.
            if (!GetDisplay().fullScreen || backBuffers < 1 || backBuffers > 2) return DDERR_INVALIDPARAMS;
        }
    } else {
        if ((desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
        width = int(desc->dwWidth);
        height = int(desc->dwHeight);
        // A size too large for int turns negative in the conversion and is caught by the lower
        // bound.
        if (width < 1 || height < 1 || width > 4096 || height > 4096) return DDERR_INVALIDPARAMS;
        if (desc->dwFlags & DDSD_PIXELFORMAT) format = desc->ddpfPixelFormat;
        if (const HRESULT result = CheckFormat(caps, format, width, height); FAILED(result)) return result;
    }
    // The budget is charged after all checks, so a bad description does not use it up. One call
    // costs one unit, however many back buffers it makes.
    if (!TakeSurfaceBudget()) return DDERR_OUTOFMEMORY;
    Surface* surface = new Surface(caps, desc->ddsCaps.dwCaps2, width, height, format);
    // Back buffers share the primary's size and format, which Flip relies on when it exchanges
    // their memory. The reference each is born with belongs to the primary.
    for (int i = 0; i < backBuffers; ++i)
        surface->backBuffers.push_back(
            new Surface(DDSCAPS_BACKBUFFER | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY, 0, width, height, format));
    *created = surface;
    return DD_OK;
}

// Rows are packed without padding, so the pitch is exactly width times bytes a pixel. The memory
// size is computed from the pitch member, which must therefore stay declared before memory. New
// surfaces are zero-filled.
Surface::Surface(DWORD c, DWORD c2, int w, int h, const DDPIXELFORMAT& f)
    : caps(c), caps2(c2), width(w), height(h), format(f), pitch(w * BytesPerPixel(f)),
      memory(size_t(pitch) * size_t(h), 0) {
    LiveSurfaces().push_back(this);
}

Surface::~Surface() {
    Display& display = GetDisplay();
    // Clearing the presenter matters beyond closing the window's presentation: a later surface
    // allocated at the same address would otherwise pass for the presenter, and ShowOnScreen would
    // not open a presentation for it.
    if (display.presenter == this) {
        ClosePresentation();
        display.presenter = nullptr;
    }
    // This drops only the chain's own references; a back buffer the caller still holds lives on.
    for (Surface* back : backBuffers) back->Release();
    if (depth) depth->Release();
    if (palette) palette->Release();
    if (clipper) clipper->Release();
    // Leaving the list here keeps LoseAllDirectDrawSurfaces from writing to a destroyed surface.
    std::erase(LiveSurfaces(), this);
}

HRESULT Surface::QueryInterface(const GUID& id, void** object) {
    if (!object) return DDERR_INVALIDPARAMS;
    *object = nullptr;
    // Only surfaces created as textures have a texture face. It is part of the surface and adds to
    // the surface's count, so holding the face keeps the surface alive.
    if (!(id == IID_IDirect3DTexture2) || !(caps & DDSCAPS_TEXTURE)) return DDERR_NOTFOUND;
    AddRef();
    *object = static_cast<IDirect3DTexture2*>(&texture);
    return DD_OK;
}

DWORD Surface::Release() {
    if (!count.DropReference()) return 1;
    delete this;
    return 0;
}

HRESULT TextureFace::QueryInterface(const GUID& id, void** object) { return surface->QueryInterface(id, object); }
DWORD TextureFace::AddRef() { return surface->AddRef(); }
DWORD TextureFace::Release() { return surface->Release(); }

HRESULT Surface::GetAttachedSurface(const DDSCAPS2* wanted, IDirectDrawSurface4** surface) {
    if (!wanted || !surface) return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    Surface* found = nullptr;
    // Only the first back buffer can be fetched. If depth is asked for as well and one is
    // attached, the depth buffer wins. The result carries a new reference for the caller to
    // release.
    if ((wanted->dwCaps & DDSCAPS_BACKBUFFER) && !backBuffers.empty()) found = backBuffers.front();
    if ((wanted->dwCaps & DDSCAPS_ZBUFFER) && depth) found = depth;
    if (!found) return DDERR_NOTFOUND;
    found->AddRef();
    *surface = found;
    return DD_OK;
}

HRESULT Surface::AddAttachedSurface(IDirectDrawSurface4* attached) {
    auto* z = static_cast<Surface*>(attached);
    // The depth buffer must match this surface's size exactly, and the pointer must come from
    // CreateSurfaces because it is cast without a check.
    if (!z || !(z->caps & DDSCAPS_ZBUFFER) || z->width != width || z->height != height) return DDERR_INVALIDPARAMS;
    // The new reference is taken before the old one is dropped, so attaching the same buffer again
    // cannot destroy it in between.
    z->AddRef();
    if (depth) depth->Release();
    depth = z;
    return DD_OK;
}

HRESULT Surface::GetSurfaceDesc(DDSURFACEDESC2* desc) {
    if (!desc) return DDERR_INVALIDPARAMS;
    std::memset(desc, 0, sizeof *desc);
    desc->dwSize = sizeof *desc;
    desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_BACKBUFFERCOUNT;
    desc->dwWidth = DWORD(width);
    desc->dwHeight = DWORD(height);
    desc->lPitch = pitch;
    desc->dwBackBufferCount = DWORD(backBuffers.size());
    desc->ddpfPixelFormat = format;
    desc->ddsCaps.dwCaps = caps;
    desc->ddsCaps.dwCaps2 = caps2;
    return DD_OK;
}

HRESULT Surface::GetPixelFormat(DDPIXELFORMAT* out) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = format;
    return DD_OK;
}

// A screen-sized surface cannot come back in a mode of another size.
HRESULT Surface::Restore() {
    const Display& display = GetDisplay();
    const bool screenSized = IsPrimary() || (caps & DDSCAPS_BACKBUFFER);
    if (screenSized && display.fullScreen && (DWORD(width) != display.width || DWORD(height) != display.height))
        return DDERR_WRONGMODE;
    // Losing a surface never freed its memory, so restoring only clears the mark and the old
    // texels are still there.
    lost = false;
    // Back buffers have the primary's size, so they pass the same mode check it has just passed.
    for (Surface* back : backBuffers) back->Restore();
    return DD_OK;
}

// The target and flags are ignored; the chain always advances by one.
HRESULT Surface::Flip(IDirectDrawSurface4*, DWORD) {
    if (!IsPrimary() || backBuffers.empty()) return DDERR_INVALIDPARAMS;
    if (lost || backBuffers.front()->lost) return DDERR_SURFACELOST;
    // Blocks are moved, not copied, and the surface objects stay in place. With primary A and back
    // buffers B and C, the result is primary B and back buffers C and A. A pointer obtained from
    // an earlier Lock goes with its block, so it no longer belongs to the surface that was locked.
    std::vector<uint8_t> shown = std::move(backBuffers.front()->memory);
    for (size_t i = 0; i + 1 < backBuffers.size(); ++i) backBuffers[i]->memory = std::move(backBuffers[i + 1]->memory);
    backBuffers.back()->memory = std::move(memory);
    memory = std::move(shown);
    ++version;
    ShowOnScreen();
    return DD_OK;
}

void Surface::ShowOnScreen() {
    if (format.dwRGBBitCount != 16) return;
    Display& display = GetDisplay();
    // The presentation is opened only when a different surface takes the screen, so repeated
    // frames from one primary reuse it.
    if (display.presenter != this) {
        OpenPresentation(display.window, width, height);
        display.presenter = this;
    }
    // The pitch is kept in bytes but passed in 16-bit pixels, hence the halving.
    PresentFrame(Pixels16(), width, height, pitch / 2);
}

raster::Rect Surface::Cut(const RECT* rect) const {
    if (!rect) return {0, 0, width, height};
    // Each edge is clamped by itself: on a 640-wide surface, -10 to 700 becomes 0 to 640. A
    // rectangle wholly outside collapses to zero size, and an inverted one stays inverted, so
    // loops over either do nothing.
    return {std::clamp(int(rect->left), 0, width), std::clamp(int(rect->top), 0, height),
            std::clamp(int(rect->right), 0, width), std::clamp(int(rect->bottom), 0, height)};
}

HRESULT Surface::Blt(const RECT* destination, IDirectDrawSurface4* sourceSurface, const RECT* sourceRect,
                     DWORD flags, const DDBLTFX* fx) {
    auto* source = static_cast<Surface*>(sourceSurface);
    if (lost || (source && source->lost)) return DDERR_SURFACELOST;
    const raster::Rect to = Cut(destination);
    const int bytes = BytesPerPixel(format);
    // A fill copies the leading bytes of the colour as they are, so the caller must give it in the
    // surface's own pixel format. The source surface is not needed for this.
    if (flags & DDBLT_COLORFILL) {
        if (!fx) return DDERR_INVALIDPARAMS;
        for (int y = to.y0; y < to.y1; ++y)
            for (int x = to.x0; x < to.x1; ++x) std::memcpy(&memory[size_t(y) * pitch + size_t(x) * bytes], &fx->dwFillColor, bytes);
    } else {
        // Texels are copied raw without converting colours, so only the bytes a pixel are required
        // to match.
        if (!source || BytesPerPixel(source->format) != bytes) return DDERR_INVALIDPARAMS;
        const raster::Rect from = source->Cut(sourceRect);
        const int sw = from.x1 - from.x0, sh = from.y1 - from.y0, dw = to.x1 - to.x0, dh = to.y1 - to.y0;
        if (sw <= 0 || sh <= 0) return DD_OK;
        for (int y = 0; y < dh; ++y) {
            // Scaling picks the nearest earlier source row: 2 rows stretched to 4 are read as 0,
            // 0, 1, 1. An empty destination never enters the loops, so neither division meets a
            // zero.
            const int sy = from.y0 + y * sh / dh;
            for (int x = 0; x < dw; ++x) {
                const int sx = from.x0 + x * sw / dw;
                std::memcpy(&memory[size_t(to.y0 + y) * pitch + size_t(to.x0 + x) * bytes],
                            &source->memory[size_t(sy) * source->pitch + size_t(sx) * bytes], bytes);
            }
        }
    }
    // Marks any converted copy as stale; without it DrawnTexture would go on returning the old
    // texels.
    ++version;
    // A primary without back buffers is the screen itself, in full screen too (the movie player's).
    if (IsPrimary() && (!GetDisplay().fullScreen || backBuffers.empty())) ShowOnScreen();
    return DD_OK;
}

HRESULT Surface::Lock(const RECT* rect, DDSURFACEDESC2* desc, DWORD, void*) {
    if (!desc) return DDERR_INVALIDPARAMS;
    if (lost) return DDERR_SURFACELOST;
    if (locked) return DDERR_SURFACEBUSY;
    // The description is filled first because GetSurfaceDesc clears it, which would wipe the
    // pointer and flag set below.
    GetSurfaceDesc(desc);
    const raster::Rect area = Cut(rect);
    desc->dwFlags |= DDSD_LPSURFACE;
    // The pointer is to the top left of the locked area, and rows are still a full pitch apart. In
    // a 256-wide 16-bit surface, left 10 and top 2 give an offset of 2 * 512 + 10 * 2 = 1044
    // bytes.
    desc->lpSurface = memory.data() + size_t(area.y0) * pitch + size_t(area.x0) * BytesPerPixel(format);
    locked = true;
    return DD_OK;
}

HRESULT Surface::Unlock(const RECT*) {
    if (!locked) return DDERR_NOTLOCKED;
    locked = false;
    // Writes through the pointer cannot be seen, so each unlock counts as a change, even after a
    // lock used only for reading.
    ++version;
    return DD_OK;
}

// Null detaches the present clipper. Taking the new reference first lets the same clipper be set
// again without its count reaching zero.
HRESULT Surface::SetClipper(IDirectDrawClipper* given) {
    auto* next = static_cast<Clipper*>(given);
    if (next) next->AddRef();
    if (clipper) clipper->Release();
    clipper = next;
    return DD_OK;
}

HRESULT Surface::SetPalette(IDirectDrawPalette* given) {
    // Palettes belong only to surfaces of one byte a pixel.
    if (BytesPerPixel(format) != 1) return DDERR_UNSUPPORTED;
    auto* next = static_cast<Palette*>(given);
    if (next) next->AddRef();
    if (palette) palette->Release();
    palette = next;
    return DD_OK;
}

raster::Texture Surface::DrawnTexture() {
    // Sizes are passed on as logarithms, so a texture whose sides are not powers of two cannot be
    // described and comes back empty.
    if (!(caps & DDSCAPS_TEXTURE) || !IsPowerOfTwo(width) || !IsPowerOfTwo(height)) return {};
    const auto widthLog2 = uint8_t(std::countr_zero(unsigned(width)));
    const auto heightLog2 = uint8_t(std::countr_zero(unsigned(height)));
    // Palette indices and ARGB 1555 texels are used in place. The result points into the surface
    // in every case and owns nothing, so the surface must outlive its use.
    if (BytesPerPixel(format) == 1) return {memory.data(), raster::TextureFormat::Palette8, widthLog2, heightLog2};
    if (format.dwRBitMask == 0x7c00 && format.dwGBitMask == 0x03e0 && format.dwBBitMask == 0x001f &&
        format.dwRGBAlphaBitMask == 0x8000)
        return {memory.data(), raster::TextureFormat::Argb1555, widthLog2, heightLog2};
    // The cached version starts at a value a new surface does not have, so the first use converts;
    // later uses convert only after a change.
    if (convertedVersion != version) {
        converted.resize(size_t(width) * size_t(height) * 2);
        for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
            const uint32_t p = uint32_t(memory[2 * i]) | (uint32_t(memory[2 * i + 1]) << 8);
            // Without an alpha channel every texel is opaque, as the device shows it.
            const uint32_t alpha = format.dwRGBAlphaBitMask ? Channel(p, format.dwRGBAlphaBitMask, 1) : 1;
            // As an example, pure green 0x07e0 in 5-6-5 has its 63 narrowed to 31 and becomes
            // 0x83e0 with the opaque bit. From a 4-bit alpha only the top bit counts, so 8 and
            // above are opaque.
            const uint32_t word = (alpha << 15) | (Channel(p, format.dwRBitMask, 5) << 10) |
                                  (Channel(p, format.dwGBitMask, 5) << 5) | Channel(p, format.dwBBitMask, 5);
            converted[2 * i] = uint8_t(word);
            converted[2 * i + 1] = uint8_t(word >> 8);
        }
        convertedVersion = version;
    }
    return {converted.data(), raster::TextureFormat::Argb1555, widthLog2, heightLog2};
}

}  // namespace host::directx

// Surfaces created with DDSCAPS2_TEXTUREMANAGE are passed over and stay usable across mode
// changes. The others are only marked, and remain in the list.
void LoseAllDirectDrawSurfaces() {
    for (host::directx::Surface* surface : host::directx::LiveSurfaces())
        if (!(surface->caps2 & DDSCAPS2_TEXTUREMANAGE)) surface->lost = true;
}

// Back buffers count too, since each registers itself: a primary with two of them makes three.
int CountDirectDrawSurfaces() { return int(host::directx::LiveSurfaces().size()); }
