// The emulated texture memory: 2 MB as 32 Direct3D texture pages, real 8-bit pages sharing one
// palette, 16-bit pages through the conversion table, and for devices without usable 8-bit
// textures one 16-bit copy of an 8-bit page per palette it is drawn with.
#include <cstdlib>
#include <cstring>

#include "Engine/d3d/d3d.h"

// Each record starts empty, with kind PAGE_KIND_NONE and cachedPalette -1. The initialiser spells
// out all 32 entries because an omitted one would be zero-filled, and a cachedPalette of 0 could
// pass for a real palette number.
D3D_TEXTURE_PAGE D3DTexturePages[D3D_PAGE_COUNT] = {
#define D3D_EMPTY_PAGE {nullptr, nullptr, nullptr, PAGE_KIND_NONE, 0, -1, nullptr, nullptr}
    D3D_EMPTY_PAGE, D3D_EMPTY_PAGE, D3D_EMPTY_PAGE, D3D_EMPTY_PAGE, D3D_EMPTY_PAGE, D3D_EMPTY_PAGE, D3D_EMPTY_PAGE,
    D3D_EMPTY_PAGE, D3D_EMPTY_PAGE, D3D_EMPTY_PAGE, D3D_EMPTY_PAGE, D3D_EMPTY_PAGE, D3D_EMPTY_PAGE, D3D_EMPTY_PAGE,
    D3D_EMPTY_PAGE, D3D_EMPTY_PAGE, D3D_EMPTY_PAGE, D3D_EMPTY_PAGE, D3D_EMPTY_PAGE, D3D_EMPTY_PAGE, D3D_EMPTY_PAGE,
    D3D_EMPTY_PAGE, D3D_EMPTY_PAGE, D3D_EMPTY_PAGE, D3D_EMPTY_PAGE, D3D_EMPTY_PAGE, D3D_EMPTY_PAGE, D3D_EMPTY_PAGE,
    D3D_EMPTY_PAGE, D3D_EMPTY_PAGE, D3D_EMPTY_PAGE, D3D_EMPTY_PAGE,
#undef D3D_EMPTY_PAGE
};
// Head of a two-way list: nextSet leads from one page's set to the next, while next leads through
// the copies of one page, one node per appended palette. The nodes are owned here and freed by
// ReleaseEmulatedTextures.
EMULATED_TEXTURE* EmulatedTextureSets;
// Compared with each copy's paletteNumber when a texture is chosen; -1 stands for no palette
// selected yet.
int32_t CurrentPaletteNumber = -1;
int32_t CurrentEmulatedPage = -1;
// The texture last bound to stage 0, held without a reference of its own. It must be cleared
// before that texture is released, which ForgetCurrentTexture does.
IDirect3DTexture2* D3DCurrentTexture;

constexpr int PAGE_EDGE = 256;
// Last valid byte address, inclusive: 0x1fffff >> 16 is 31, the last page.
constexpr FxU32 TEXTURE_MEMORY_END = 0x1fffff;

template <typename T>
static void ReleaseObject(T*& object) {
    if (!object) return;
    object->Release();
    object = nullptr;
}

// Unbinds the texture only if it is the bound one. The device is told first, so that neither it
// nor D3DCurrentTexture still refers to a texture about to be released.
void ForgetCurrentTexture(IDirect3DTexture2* texture) {
    if (!texture || D3DCurrentTexture != texture) return;
    if (D3DDevice) D3DDevice->SetTexture(0, nullptr);
    D3DCurrentTexture = nullptr;
}

static void ReleaseTexture(IDirect3DTexture2*& texture) {
    ForgetCurrentTexture(texture);
    ReleaseObject(texture);
}

// QueryInterface adds a reference, so the caller owns the returned interface and must release it
// separately from the surface. Null means there was no surface or the query failed.
IDirect3DTexture2* GetDirect3DTexture2Interface(IDirectDrawSurface4* surface) {
    D3DLog("GetDirect3DTexture2Interface( )");
    if (!surface) return nullptr;
    IDirect3DTexture2* texture = nullptr;
    if (FAILED(surface->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&texture)))) {
        D3DLog("QueryInterface( IID_IDirect3DTexture2 ) failed");
        return nullptr;
    }
    return texture;
}

static IDirectDrawSurface4* CreateTextureSurface(const DDPIXELFORMAT& format) {
    if (!D3DDirectDraw4 || !ActiveD3DDevice) return nullptr;
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    desc.dwWidth = desc.dwHeight = PAGE_EDGE;
    desc.ddpfPixelFormat = format;
    // The caps come from the chosen device, so pages and emulated copies are placed in the same
    // kind of memory.
    desc.ddsCaps.dwCaps = ActiveD3DDevice->textureCaps;
    desc.ddsCaps.dwCaps2 = ActiveD3DDevice->textureCaps2;
    return CreateDirectDrawSurface(D3DDirectDraw4, &desc);
}

// Calls back with the first row and the pitch of a locked surface; 0 when the lock fails.
template <typename FILL>
static int WithLockedSurface(IDirectDrawSurface4* surface, const char* failure, FILL fill) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    if (!surface || FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) {
        D3DLog(failure);
        return 0;
    }
    // The surface stays locked while fill runs, so fill must not draw with it or keep the pointer;
    // the memory is valid only until Unlock.
    fill(static_cast<uint8_t*>(desc.lpSurface), int(desc.lPitch));
    surface->Unlock(nullptr);
    return 1;
}

template <typename ROW>
static int WithLockedRows(IDirectDrawSurface4* surface, const char* failure, ROW row) {
    return WithLockedSurface(surface, failure, [&](uint8_t* bytes, int pitch) {
        // Rows are stepped by the surface's pitch, which may exceed the bytes used. With a pitch
        // of 1024, row 3 starts at byte 3072 even though a 16-bit row fills only 512 bytes.
        for (int y = 0; y < PAGE_EDGE; y++) row(y, bytes + size_t(y) * size_t(pitch));
    });
}

// ---- Pages ------------------------------------------------------------------------------------------

static void ResetPageRecord(D3D_TEXTURE_PAGE* page) {
    page->kind = PAGE_KIND_NONE;
    page->emulated = 0;
    page->cachedPalette = -1;
    page->set = nullptr;
    page->chosen = nullptr;
}

// A record of kind PAGE_KIND_NONE owns nothing, so a second release is harmless. The emulated set
// is only borrowed by the record: its pointers are cleared here, but its nodes are not freed.
void ReleaseD3DTexturePage(int page) {
    D3D_TEXTURE_PAGE* record = &D3DTexturePages[page];
    if (record->kind == PAGE_KIND_NONE) return;
    D3DLog("Releasing texture");
    ReleaseObject(record->palette);
    ReleaseTexture(record->texture);
    ReleaseObject(record->surface);
    ResetPageRecord(record);
}

// A page's surface and its texture interface, or nothing at all.
static int MakePageSurface(int page, const DDPIXELFORMAT& format) {
    D3D_TEXTURE_PAGE* record = &D3DTexturePages[page];
    record->surface = CreateTextureSurface(format);
    if (!record->surface) return 0;
    record->texture = GetDirect3DTexture2Interface(record->surface);
    if (!record->texture) {
        // The surface is given back when the texture interface fails, because the record's kind is
        // still PAGE_KIND_NONE and ReleaseD3DTexturePage would skip it.
        ReleaseObject(record->surface);
        return 0;
    }
    return 1;
}

// Returns 1 without doing anything when the page needs no palette, either because palettes are
// emulated or because the page is not 8-bit. Otherwise the page gets its own palette object,
// loaded from the shared D3DPaletteScratch.
int AttachPagePalette(int page) {
    D3D_TEXTURE_PAGE* record = &D3DTexturePages[page];
    if (Emulate8BitTextures || record->kind != PAGE_KIND_8BIT) return 1;
    if (!record->palette &&
        FAILED(D3DDirectDraw4->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, D3DPaletteScratch, &record->palette,
                                             nullptr))) {
        record->palette = nullptr;
        D3DLog("CreatePalette failed");
        return 0;
    }
    if (FAILED(record->surface->SetPalette(record->palette))) {
        D3DLog("SetPalette failed");
        return 0;
    }
    // CreatePalette already took these entries, but a palette object kept from an earlier call may
    // hold older ones, so they are written in both cases.
    if (FAILED(record->palette->SetEntries(0, 0, 256, D3DPaletteScratch))) {
        D3DLog("SetEntries failed");
        return 0;
    }
    record->texture->PaletteChanged(0, 256);
    return 1;
}

// Makes the page and its successor 8-bit, leaving alone those that already are. With emulation on,
// the surfaces use the 16-bit format although the kind is still PAGE_KIND_8BIT, and the emulated
// flag records that.
int MakeD3DPagePair(int page) {
    for (int p = page; p < page + 2 && p < D3D_PAGE_COUNT; p++) {
        D3D_TEXTURE_PAGE* record = &D3DTexturePages[p];
        if (record->kind == PAGE_KIND_8BIT) continue;
        ReleaseD3DTexturePage(p);
        const DDPIXELFORMAT& format =
            Emulate8BitTextures ? ActiveD3DDevice->texture16Format : ActiveD3DDevice->texture8Format;
        if (!MakePageSurface(p, format)) return 0;
        // The kind is set before the palette is attached: AttachPagePalette does nothing for other
        // kinds, and if it fails, ReleaseD3DTexturePage can still find and free the surface.
        record->kind = PAGE_KIND_8BIT;
        record->emulated = Emulate8BitTextures;
        record->cachedPalette = -1;
        record->set = nullptr;
        record->chosen = nullptr;
        if (!AttachPagePalette(p)) return 0;
    }
    return 1;
}

int MakeD3DPage16(int page) {
    D3D_TEXTURE_PAGE* record = &D3DTexturePages[page];
    if (record->kind == PAGE_KIND_16BIT) return 1;
    ReleaseD3DTexturePage(page);
    // A 16-bit page of 256 by 256 texels takes 128 KB, the space of two 8-bit pages, so the
    // following page is dropped. An 8-bit load to that odd page is then refused until the pair is
    // made 8-bit again.
    if (!Emulate8BitTextures && page + 1 < D3D_PAGE_COUNT) ReleaseD3DTexturePage(page + 1);
    if (!MakePageSurface(page, ActiveD3DDevice->texture16Format)) return 0;
    record->kind = PAGE_KIND_16BIT;
    return 1;
}

int CreateD3DTexturePages() {
    if (!ActiveD3DDevice) return 0;
    // Built from the same format the 16-bit pages are created with, and needed before the first
    // Download16BitPage, which looks up every texel in it.
    BuildTextureConversionTable(ActiveD3DDevice->texture16Format);
    for (int page = 0; page < D3D_PAGE_COUNT; page += 2)
        if (!MakeD3DPagePair(page)) return 0;
    return 1;
}

void ReleaseD3DTexturePages() {
    // The emulated sets go first, which also clears the records' pointers into them; the pages'
    // own surfaces follow.
    ReleaseEmulatedTextures();
    for (int page = 0; page < D3D_PAGE_COUNT; page++) ReleaseD3DTexturePage(page);
    if (D3DDevice) D3DDevice->SetTexture(0, nullptr);
    D3DCurrentTexture = nullptr;
}

int Download8BitPage(const uint8_t* pixels, int page) {
    // Only an even page may turn the pair back to 8-bit. An odd page may be the upper half of a
    // 16-bit texture, so it must already be 8-bit.
    if (page & 1) {
        if (D3DTexturePages[page].kind != PAGE_KIND_8BIT) {
            D3DLog("Can't load 8bit texture into 16bit page");
            return 0;
        }
    } else if (!MakeD3DPagePair(page)) {
        return 0;
    }
    return WithLockedRows(D3DTexturePages[page].surface, "Lock( texture8 ) failed", [&](int y, uint8_t* row) {
        std::memcpy(row, pixels + size_t(y) * PAGE_EDGE, PAGE_EDGE);
    });
}

int Download16BitPage(const uint16_t* pixels, int page) {
    // An emulated page already has a surface in the 16-bit format and is written as it is; other
    // pages are rebuilt as 16-bit when needed.
    if (!D3DTexturePages[page].emulated && !MakeD3DPage16(page)) return 0;
    return WithLockedRows(D3DTexturePages[page].surface, "Lock( texture16 ) failed", [&](int y, uint8_t* row) {
        auto* out = reinterpret_cast<uint16_t*>(row);
        for (int x = 0; x < PAGE_EDGE; x++) out[x] = TextureConversionTable[pixels[size_t(y) * PAGE_EDGE + x]];
    });
}

// Looks up each index in a palette of 0x00RRGGBB entries and packs the channels with the device's
// shifts. With a 5-6-5 format, entry 0xFF8040 gives 31 << 11, 32 << 5 and 8, together 0xFC08. No
// alpha bits are set, and the destination must hold 256 rows of pitch bytes.
void ConvertPage8To16(const uint8_t* pixels, const uint32_t* palette, uint8_t* destination, int pitch) {
    const CHANNEL_SHIFTS& s = TextureShifts;
    for (int y = 0; y < PAGE_EDGE; y++) {
        auto* row = reinterpret_cast<uint16_t*>(destination + size_t(y) * size_t(pitch));
        for (int x = 0; x < PAGE_EDGE; x++) {
            const uint32_t entry = palette[pixels[size_t(y) * PAGE_EDGE + x]];
            const uint32_t red = (entry >> 16) & 0xff, green = (entry >> 8) & 0xff, blue = entry & 0xff;
            row[x] = uint16_t(((red >> s.redRight) << s.redLeft) | ((green >> s.greenRight) << s.greenLeft) |
                              ((blue >> s.blueRight) << s.blueLeft));
        }
    }
}

// ---- The entry points of texture memory ---------------------------------------------------------------

namespace D3DGlide {

void grTexDownloadMipMap(GrChipID_t, FxU32 address, FxU32, GrTexInfo* info) {
    if (!D3DDisplayOpen || !info || !info->data) return;
    FlushD3DBatches();
    // Only full 256-texel images within the 2 MB are taken; anything else is dropped without a
    // message.
    if (address > TEXTURE_MEMORY_END || info->largeLod != GR_LOD_256) return;
    // An 8-bit page covers 0x10000 bytes and a 16-bit one 0x20000, so 16-bit data lands on even
    // pages only. Address 0x30000 is page 3 for 8-bit data but page 2 for 16-bit data.
    const int page = info->format == GR_TEXFMT_P_8 ? int(address >> 16) : int(address / 0x20000) * 2;
    if (info->format == GR_TEXFMT_P_8)
        Download8BitPage(static_cast<const uint8_t*>(info->data), page);
    else
        Download16BitPage(static_cast<const uint16_t*>(info->data), page);
    D3D_TEXTURE_PAGE* record = &D3DTexturePages[page];
    // The page now holds directly loaded texels, so any link to an emulated set from earlier use
    // is cut.
    record->emulated = 0;
    record->cachedPalette = -1;
    record->set = nullptr;
    record->chosen = nullptr;
}

void grTexDownloadTable(GrChipID_t, GrEnum type, void* data) {
    FlushD3DBatches();
    if (type != GR_TEXTABLE_PALETTE || !data) return;
    const auto* entries = static_cast<const uint32_t*>(data);
    // Entries arrive as 0x00RRGGBB: 0x00FF8040 becomes red 255, green 128, blue 64. The result
    // stays in D3DPaletteScratch, from which AttachPagePalette fills palettes created later.
    for (int i = 0; i < 256; i++)
        D3DPaletteScratch[i] = {uint8_t(entries[i] >> 16), uint8_t(entries[i] >> 8), uint8_t(entries[i]), PC_NOCOLLAPSE};
    // Primitives the device has batched are pushed out before the palettes change, or they could
    // be drawn with the new colours.
    if (D3DDevice) D3DDevice->SetRenderState(D3DRENDERSTATE_FLUSHBATCH, 0);
    for (D3D_TEXTURE_PAGE& page : D3DTexturePages) {
        if (!page.palette) continue;
        page.palette->SetEntries(0, 0, 256, D3DPaletteScratch);
        if (page.texture) page.texture->PaletteChanged(0, 256);
    }
}

}  // namespace D3DGlide

static int IsPageIndex(FxU32 page) { return page < FxU32(D3D_PAGE_COUNT); }

// Two page numbers are in play: page is the key under which the set was created, while address >>
// 16 picks the record that will show it. In the emulated case no texels are uploaded here, since
// the set already holds converted copies.
void DownloadD3DTexturePage(GrChipID_t tmu, FxU32 address, FxU32 evenOdd, GrTexInfo* info, int page) {
    FlushD3DBatches();
    if (!info) return;
    if (!Emulate8BitTextures || info->format != GR_TEXFMT_P_8) {
        D3DGlide::grTexDownloadMipMap(tmu, address, evenOdd, info);
        return;
    }
    EMULATED_TEXTURE* set = nullptr;
    // The set must have been made beforehand by CreateEmulatedTextureSet; without one the record
    // is left unchanged.
    if (!FindEmulatedSet(page, &set)) {
        D3DLog("ERROR: 8Bit texture not marked as emulated");
        return;
    }
    if (!IsPageIndex(address >> 16)) return;
    D3D_TEXTURE_PAGE* record = &D3DTexturePages[address >> 16];
    record->emulated = 1;
    // Clearing the cached choice makes the next SelectEmulatedTexture search the new set, even if
    // the palette number has not changed.
    record->cachedPalette = -1;
    record->set = set;
    record->chosen = nullptr;
}

// Converts the same indices once per copy, each through its own palette. A copy whose lock fails
// keeps its old texels while the others are still refreshed.
static void RefreshEmulatedSet(EMULATED_TEXTURE* set, const uint8_t* pixels) {
    for (EMULATED_TEXTURE* copy = set; copy; copy = copy->next)
        WithLockedSurface(copy->surface, "Lock( emultexture8 ) failed", [&](uint8_t* bytes, int pitch) {
            ConvertPage8To16(pixels, copy->palette, bytes, pitch);
        });
}

// An 8-bit image with an emulated set is reconverted into the set's existing surfaces, so records
// pointing at them stay valid. Everything else is uploaded by address.
void UpdateD3DTexturePage(GrChipID_t tmu, FxU32 address, FxU32 evenOdd, GrTexInfo* info, int page) {
    FlushD3DBatches();
    if (!info || !info->data) return;
    EMULATED_TEXTURE* set = nullptr;
    if (info->format == GR_TEXFMT_P_8 && FindEmulatedSet(page, &set)) {
        RefreshEmulatedSet(set, static_cast<const uint8_t*>(info->data));
        return;
    }
    D3DGlide::grTexDownloadMipMap(tmu, address, evenOdd, info);
}

void SetD3DPalette(GrChipID_t tmu, GrEnum tableType, uint32_t* entries, int paletteNumber) {
    FlushD3DBatches();
    CurrentPaletteNumber = paletteNumber;
    // With emulation only the number matters: SelectEmulatedTexture sees that it differs from
    // cachedPalette and picks another copy. Otherwise the entries themselves are sent to the page
    // palettes.
    if (!Emulate8BitTextures) D3DGlide::grTexDownloadTable(tmu, tableType, entries);
}

void GetD3DRenderCaps(RENDER_CAPS* caps) {
    caps->redRight = TextureShifts.redRight;
    caps->redLeft = TextureShifts.redLeft;
    caps->greenRight = TextureShifts.greenRight;
    caps->greenLeft = TextureShifts.greenLeft;
    caps->blueRight = TextureShifts.blueRight;
    caps->blueLeft = TextureShifts.blueLeft;
    caps->alphaRight = TextureShifts.alphaRight;
    caps->alphaLeft = TextureShifts.alphaLeft;
    caps->eightBitEmulated = Emulate8BitTextures;
    caps->blendCaps = D3DBlendCaps;
    caps->conversionTable = TextureConversionTable;
}

// ---- Emulated 8-bit textures ---------------------------------------------------------------------------

int FindEmulatedSet(int page, EMULATED_TEXTURE** set) {
    *set = nullptr;
    // With emulation off the answer is always "not found" and the output null, which sends callers
    // down the ordinary upload path.
    if (!Emulate8BitTextures) return 0;
    for (EMULATED_TEXTURE* s = EmulatedTextureSets; s; s = s->nextSet)
        if (s->page == page) {
            *set = s;
            return 1;
        }
    return 0;
}

static int CreateEmulatedSurface(EMULATED_TEXTURE* node) {
    // The empty format is never used for a surface, because CreateTextureSurface returns null when
    // there is no active device.
    node->surface = CreateTextureSurface(ActiveD3DDevice ? ActiveD3DDevice->texture16Format : DDPIXELFORMAT{});
    if (!node->surface) {
        D3DLog("CreateEmulatedSurface( ) failed");
        return 0;
    }
    node->texture = GetDirect3DTexture2Interface(node->surface);
    if (!node->texture) {
        ReleaseObject(node->surface);
        D3DLog("CreateEmulatedSurface( ) failed ( 2 )");
        return 0;
    }
    return 1;
}

static void FreeEmulatedNode(EMULATED_TEXTURE* node) {
    ReleaseTexture(node->texture);
    ReleaseObject(node->surface);
    std::free(node);
}

// A node with its converted copy, or nothing: every failure is answered with null.
static EMULATED_TEXTURE* MakeEmulatedNode(int page, const uint8_t* pixels, int paletteNumber,
                                          const uint32_t* palette) {
    if (!pixels || !palette) return nullptr;
    // calloc leaves next, nextSet and both interfaces null, which the list walks and the release
    // helpers depend on.
    auto* node = static_cast<EMULATED_TEXTURE*>(std::calloc(1, sizeof(EMULATED_TEXTURE)));
    if (!node) {
        D3DLog("Out of memory");
        return nullptr;
    }
    if (!CreateEmulatedSurface(node)) {
        D3DLog("CreateEmulatedTexture( ) failed");
        // A plain free is enough here: CreateEmulatedSurface has already released whatever it
        // managed to make.
        std::free(node);
        return nullptr;
    }
    node->page = page;
    node->paletteNumber = paletteNumber;
    // Only the pointer is kept, and RefreshEmulatedSet reads through it later, so the caller's
    // palette must outlive the node.
    node->palette = palette;
    const int converted = WithLockedSurface(node->surface, "Lock( emultexture8 ) failed", [&](uint8_t* bytes, int pitch) {
        ConvertPage8To16(pixels, palette, bytes, pitch);
    });
    if (!converted) {
        FreeEmulatedNode(node);
        return nullptr;
    }
    return node;
}

// Starts a new set at the front of the list. It does not look for an existing set of the same
// page; CreateEmulatedTextureSet does that first.
int CreateEmulatedTexture(int page, const uint8_t* pixels, int paletteNumber, const uint32_t* palette) {
    EMULATED_TEXTURE* node = MakeEmulatedNode(page, pixels, paletteNumber, palette);
    if (!node) return 0;
    node->nextSet = EmulatedTextureSets;
    EmulatedTextureSets = node;
    return 1;
}

// Adds the copy at the tail so that the head stays the same node. The list of sets and the page
// records both hold pointers to that head, and only it carries nextSet.
int AppendEmulatedTexture(EMULATED_TEXTURE* set, const uint8_t* pixels, int paletteNumber, const uint32_t* palette) {
    EMULATED_TEXTURE* node = MakeEmulatedNode(set->page, pixels, paletteNumber, palette);
    if (!node) return 0;
    EMULATED_TEXTURE* last = set;
    while (last->next) last = last->next;
    last->next = node;
    return 1;
}

int CreateEmulatedTextureSet(int page, const uint8_t* pixels, int paletteNumber, const uint32_t* palette) {
    // Returns success without emulation, since real 8-bit pages need no copies.
    if (!Emulate8BitTextures) return 1;
    EMULATED_TEXTURE* set = nullptr;
    if (FindEmulatedSet(page, &set)) return AppendEmulatedTexture(set, pixels, paletteNumber, palette);
    return CreateEmulatedTexture(page, pixels, paletteNumber, palette);
}

// 16-bit pixels reach only the copy of the palette in use; they carry no palette to convert.
void UpdateEmulatedTexture(int page, const uint16_t* pixels16) {
    FlushD3DBatches();
    EMULATED_TEXTURE* set = nullptr;
    if (!pixels16 || !FindEmulatedSet(page, &set)) return;
    for (EMULATED_TEXTURE* copy = set; copy; copy = copy->next) {
        // Copies for other palettes keep their texels.
        if (copy->paletteNumber != CurrentPaletteNumber) continue;
        WithLockedRows(copy->surface, "Lock( emultexture8 ) failed", [&](int y, uint8_t* row) {
            // The rows are copied without conversion, so the pixels must already be in the
            // device's 16-bit format, 512 bytes to a row.
            std::memcpy(row, pixels16 + size_t(y) * PAGE_EDGE, PAGE_EDGE * sizeof(uint16_t));
        });
    }
}

int ReleaseEmulatedTextures() {
    EMULATED_TEXTURE* set = EmulatedTextureSets;
    while (set) {
        D3DLog("Releasing emulated texture set");
        // Both links are read before the nodes are freed: the set's nextSet lives in its head
        // node, which goes last.
        EMULATED_TEXTURE* nextSet = set->nextSet;
        EMULATED_TEXTURE* copy = set->next;
        while (copy) {
            D3DLog("Releasing emulated texture");
            EMULATED_TEXTURE* next = copy->next;
            FreeEmulatedNode(copy);
            copy = next;
        }
        FreeEmulatedNode(set);
        set = nextSet;
    }
    EmulatedTextureSets = nullptr;
    CurrentPaletteNumber = -1;
    CurrentEmulatedPage = -1;
    // No page may point into the sets that went.
    for (D3D_TEXTURE_PAGE& page : D3DTexturePages) {
        page.set = nullptr;
        page.chosen = nullptr;
        page.cachedPalette = -1;
    }
    return 1;
}

// Binds the copy that matches the current palette and remembers it in the record. With copies for
// palettes 2 and 5 and palette 5 current, the first call searches and later calls reuse the result
// until the palette number changes.
void SelectEmulatedTexture(int page) {
    D3D_TEXTURE_PAGE* record = &D3DTexturePages[page];
    CurrentEmulatedPage = page;
    if (record->cachedPalette != CurrentPaletteNumber || !record->chosen) {
        record->chosen = nullptr;
        for (EMULATED_TEXTURE* copy = record->set; copy; copy = copy->next)
            if (copy->paletteNumber == CurrentPaletteNumber) {
                record->chosen = copy->texture;
                break;
            }
        // If no copy matches, the head of the set is used, so palette 7 in that example would show
        // the copy for palette 2. Without a set, chosen stays null and no texture is bound.
        if (!record->chosen && record->set) record->chosen = record->set->texture;
        // The number is stored even after the fallback, so the failed search is not repeated on
        // every call.
        record->cachedPalette = CurrentPaletteNumber;
    }
    if (D3DDevice) D3DDevice->SetTexture(0, record->chosen);
    // Kept in step with the device, so that ForgetCurrentTexture can recognise this texture when
    // its copy is released.
    D3DCurrentTexture = record->chosen;
}
