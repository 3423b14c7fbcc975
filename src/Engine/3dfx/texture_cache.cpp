// Texture pages in and out of the texture memory's slots, and the palette downloads.
#include "Engine/3dfx/texture_cache.h"

#include "Engine/3dfx/render.h"
#include "world/regions.h"

// A change of region turns into marks and a queue: resident pages of the new region have their
// slots marked used, the others are queued, and the flush loads each queued page into a free
// even/odd pair. Page and slot then refer to each other, the page by slot number, address and info
// pointer, the slot by page number. Dropping a mark does not empty a slot, so a page stays
// resident until its pair is filled again. ResetTextureCache has to run before the first load,
// because a zeroed page has slot 0 and would pass for resident.
TEXTURE_PAGE TexturePages[TEXTURE_PAGE_COUNT];
TEXTURE_SLOT TextureSlots[TEXTURE_SLOT_COUNT];
int32_t TextureLoadQueue[TEXTURE_QUEUE_LIMIT];
int32_t TextureLoadCount;
int32_t LastPageList = -1;
uint32_t PaletteTable[PALETTE_COUNT][PALETTE_ENTRIES];
int32_t PalettePresent[PALETTE_COUNT];
int32_t CurrentPalette = -1;

constexpr FxU32 BOTH_LEVELS = GR_MIPMAPLEVELMASK_BOTH;

// Page 255 stands for "no page" in slots and region lists, so it can never be resident.
static bool IsLoadablePage(int page) { return page >= 0 && page < NO_TEXTURE_PAGE; }

static GrTexInfo MakePageInfo(GrEnum format, void* data) {
    return {GR_LOD_256, GR_LOD_256, GR_ASPECT_1x1, format, data};
}

static void ForgetResidency(TEXTURE_PAGE& page) {
    page.slot = NO_TEXTURE_SLOT;
    page.address = NO_TEXTURE_ADDRESS;
    page.info = nullptr;
}

static void ResetTextureSlots(FxU32 lowest, FxU32 highest) {
    for (int s = 0; s < TEXTURE_SLOT_COUNT; s++) {
        TEXTURE_SLOT& slot = TextureSlots[s];
        slot.page = NO_TEXTURE_PAGE;
        slot.address = lowest + FxU32(s) * TEXTURE_SLOT_BYTES;
        slot.info = MakePageInfo(GR_TEXFMT_P_8, nullptr);
        // Only the start of the slot is compared. With lowest 0 and highest 0x200000, slot 31 at
        // 0x1F0000 is usable and slot 32 at 0x200000 is not; with both 0 no address is below
        // highest. The assignment also drops old marks, and nothing else here clears SLOT_PINNED.
        slot.flags = slot.address < highest ? 0 : SLOT_UNUSABLE;
    }
}

// Without an installed interface there is no texture memory, and every slot is unusable.
void ResetTextureCache() {
    FxU32 lowest = 0, highest = 0;
    if (RenderInterfaceReady) {
        lowest = RenderInterface.grTexMinAddress(GR_TMU0);
        highest = RenderInterface.grTexMaxAddress(GR_TMU0);
    }
    ResetTextureSlots(lowest, highest);
    // Flags and pixel pointers go too, without freeing the pixels, so a level's pages have to be
    // described after the reset.
    for (TEXTURE_PAGE& page : TexturePages) {
        page.flags = 0;
        page.pixels = nullptr;
        ForgetResidency(page);
    }
    TextureLoadCount = 0;
    LastPageList = -1;
}

// A page held by the slot leaves texture memory, unless it has moved to another pair since.
static void EvictSlot(int s) {
    const uint8_t held = TextureSlots[s].page;
    TextureSlots[s].page = NO_TEXTURE_PAGE;
    if (held == NO_TEXTURE_PAGE) return;
    TEXTURE_PAGE& page = TexturePages[held];
    // Pairs are compared, not slots, because a 16-bit page is named by both slots but records only
    // the even one.
    if (page.slot != NO_TEXTURE_SLOT && (page.slot & ~1) == (s & ~1)) ForgetResidency(page);
}

static void FillSlot(int s, int page, GrEnum format, void* data, uint8_t flags) {
    EvictSlot(s);
    TEXTURE_SLOT& slot = TextureSlots[s];
    slot.info = MakePageInfo(format, data);
    slot.page = uint8_t(page);
    // The flags are ORed in, so filling a slot never lifts an earlier pin.
    slot.flags |= flags;
}

static void MakeResident(int page, int s) {
    TexturePages[page].slot = uint8_t(s);
    TexturePages[page].address = TextureSlots[s].address;
    // This points into the slot itself, whose contents change when it is refilled; that is why
    // eviction must clear it.
    TexturePages[page].info = &TextureSlots[s].info;
}

static void LoadIntoSlot(int s, int page, GrEnum format, void* data, uint8_t flags) {
    FillSlot(s, page, format, data, flags);
    DownloadTexturePage(GR_TMU0, TextureSlots[s].address, BOTH_LEVELS, &TextureSlots[s].info, page);
    MakeResident(page, s);
}

static uint8_t PinFor(const TEXTURE_PAGE& page) { return page.flags & PAGE_PINNED ? SLOT_PINNED : 0; }

void LoadTexturePage8(int page, void* pixels, void* pixels2) {
    if (!IsLoadablePage(page)) return;
    uint8_t pin = 0;
    // Either page of a pair may be asked for. If 13 is the second, the load starts at 12, and a
    // pin on 13 still pins both slots.
    if (TexturePages[page].flags & PAGE_PAIR_SECOND) {
        pin = PinFor(TexturePages[page]);
        page--;
    }
    if (!IsLoadablePage(page) || !IsLoadablePage(page + 1)) return;
    TEXTURE_PAGE& first = TexturePages[page];
    // The two pages are loaded together, so the first one's residency answers for both.
    if (first.slot != NO_TEXTURE_SLOT) return;
    // A pointer passed in serves this load; the page's own pixels pointer stays unchanged.
    void* data = pixels ? pixels : first.pixels;
    void* data2 = pixels2 ? pixels2 : TexturePages[page + 1].pixels;
    if (!data || !data2) return;
    const int s = FindFreeTextureSlot();
    if (s < 0) return;
    pin |= PinFor(first);
    LoadIntoSlot(s, page, GR_TEXFMT_P_8, data, pin | SLOT_USED);
    LoadIntoSlot(s + 1, page + 1, GR_TEXFMT_P_8, data2, pin | SLOT_USED);
}

// A 16-bit page fills a pair: it is downloaded through the even slot, and the odd slot only
// records that it is taken.
void LoadTexturePage16(int page, void* pixels) {
    if (!IsLoadablePage(page)) return;
    TEXTURE_PAGE& target = TexturePages[page];
    if (target.slot != NO_TEXTURE_SLOT) return;
    void* data = pixels ? pixels : target.pixels;
    if (!data) return;
    const int s = FindFreeTextureSlot();
    if (s < 0) return;
    const uint8_t flags = PinFor(target) | SLOT_USED;
    LoadIntoSlot(s, page, GR_TEXFMT_ARGB_1555, data, flags);
    FillSlot(s + 1, page, GR_TEXFMT_ARGB_1555, target.pixels, flags);
}

void RefreshTexturePage(int page, void* pixels) {
    if (!IsLoadablePage(page) || !pixels) return;
    TEXTURE_PAGE& target = TexturePages[page];
    if (target.slot == NO_TEXTURE_SLOT) return;
    TEXTURE_SLOT& slot = TextureSlots[target.slot];
    // The pointer is kept, not the texels, so the buffer must outlive this call: a later reload
    // reads from it.
    target.pixels = pixels;
    slot.info.data = pixels;
    RedownloadTexturePage(GR_TMU0, slot.address, BOTH_LEVELS, &slot.info, page);
}

int FindFreeTextureSlot() {
    // Only the even slot is tested, so both slots of a pair must carry the same marks.
    for (int s = 0; s < TEXTURE_SLOT_COUNT; s += 2)
        if (!(TextureSlots[s].flags & SLOT_TAKEN)) return s;
    return -1;
}

static void EmptyTextureQueue() {
    for (int i = 0; i < TextureLoadCount; i++) TexturePages[TextureLoadQueue[i]].flags &= ~PAGE_QUEUED;
    TextureLoadCount = 0;
}

void UpdateTextureResidency() {
    const int region = FocusMapPosition.region;
    if (region != LastPageList) {
        EmptyTextureQueue();
        // Marks are cleared, then resident pages are marked again by the request, and only then
        // does the flush load. Loading earlier could overwrite a page the new region still needs.
        for (TEXTURE_SLOT& slot : TextureSlots) slot.flags &= ~SLOT_USED;
        RequestTexturePages(region);
        if (TextureLoadCount) FlushTextureDownloads();
    }
    LastPageList = region;
}

// Both slots of the pair are marked: the free test reads only the even one, and the second
// page of an 8-bit pair lives in the odd one.
static void MarkPairUsed(int s) {
    TextureSlots[s & ~1].flags |= SLOT_USED;
    TextureSlots[s | 1].flags |= SLOT_USED;
}

static void RequestTexturePage(int number) {
    TEXTURE_PAGE& page = TexturePages[number];
    if (page.slot != NO_TEXTURE_SLOT) {
        MarkPairUsed(page.slot);
        return;
    }
    // The flag keeps a page from being queued twice; when the queue is full the request is dropped
    // and the flag stays clear.
    if ((page.flags & PAGE_QUEUED) || TextureLoadCount >= TEXTURE_QUEUE_LIMIT) return;
    page.flags |= PAGE_QUEUED;
    TextureLoadQueue[TextureLoadCount++] = number;
}

void RequestTexturePages(int list) {
    if (list < 0 || list >= MapRegionCount || list >= MAP_REGION_LIMIT) return;
    const uint8_t* pages = TexturePageLists[list];
    for (int i = 0; i < REGION_PAGES_READ && pages[i] != REGION_PAGE_LIST_END; i++) RequestTexturePage(pages[i]);
}

void FlushTextureDownloads() {
    for (int i = 0; i < TextureLoadCount; i++) {
        const int page = TextureLoadQueue[i];
        // Cleared whether or not the load succeeds, so a page that found no free pair can be
        // requested again.
        TexturePages[page].flags &= ~PAGE_QUEUED;
        LoadQueuedTexturePage(page);
    }
    TextureLoadCount = 0;
}

void LoadQueuedTexturePage(int page) {
    if (!IsLoadablePage(page)) return;
    // When both pages of a pair are queued, the second call finds the first page resident and
    // returns.
    if (TexturePages[page].flags & PAGE_PAIRED)
        LoadTexturePage8(page, nullptr, nullptr);
    else
        LoadTexturePage16(page, nullptr);
}

int SelectPalette(int slot) {
    const int previous = CurrentPalette;
    if (slot == -1) {
        CurrentPalette = -1;
        return previous;
    }
    // Palette entries changed under the current number are not sent again unless -1 is selected
    // first.
    if (slot < 0 || slot >= PALETTE_COUNT || slot == CurrentPalette || !PalettePresent[slot]) return previous;
    DownloadPalette(GR_TMU0, GR_TEXTABLE_PALETTE, PaletteTable[slot], slot);
    CurrentPalette = slot;
    return previous;
}
