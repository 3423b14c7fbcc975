// Lump 0, palettes and texture pages, and lump 15, the texture pages each map region names.
// The page entries are walked twice, once to size the RAM block and once to read them, by one
// walker, so that both passes agree on every entry the lump really holds.
#include <cstring>

#include "Engine/3dfx/texture_cache.h"
#include "frontend/gvars.h"
#include "host/win32.h"
#include "platform/file.h"
#include "platform/gamestart.h"
#include "platform/general.h"
#include "platform/startup.h"
#include "vehicles/cars.h"
#include "world/level.h"
#include "world/level_pages.h"
#include "world/regions.h"
#include "world/sidefiles.h"

// Reads palettes into PaletteTable, then sends each texture page to the texture cache, to a copy
// in one RAM block, or to both, depending on its entry's flags and the player's car. The walker
// fills shared static buffers, UsePair and UsePage16 pass them on, and KeepInRam appends the
// copies to the block. The city and the player's car must be set before the load, because they
// decide which pages are kept and so how large the block is. Lump 15 is independent of this and
// goes straight into TexturePageLists.
uint8_t* RamPageBuffer;
// Fill mark of the block: the next copy starts here, and it never passes RamPageBufferSize.
int32_t RamPageBytesUsed;
// Records the format of the sky page's RAM copy: 1 when it came as a 16-bit page, 0 when it was
// half of an 8-bit pair.
int32_t SkyPageIs16Bit;

// Stays 0 while there is no block.
static int32_t RamPageBufferSize;
static int32_t SkyPage;
static int32_t ExtraRamPage;  // page 17 of the interview level, or -1

static const int32_t SkyPageOfCity[CITY_COUNT] = {28, 25, 29, 121, 28, 28, 25};

// What the flags of an entry ask for, tested in the Part's order: 0x01, 0x04, then 0x08 or 0x02.
enum PAGE_USE { PAGE_DROPPED, PAGE_RESIDENT, PAGE_PLAYER_RESIDENT, PAGE_RAM_ONLY };

// The order decides when several flags are set. An entry flagged for the player's car but carrying
// another car's id is dropped, even if a RAM flag is set too.
static PAGE_USE ClassifyPageEntry(int16_t flags, int16_t id) {
    if (flags & PAGE_ENTRY_RESIDENT) return PAGE_RESIDENT;
    if (flags & PAGE_ENTRY_PLAYER_CAR) return id == PlayerCarType ? PAGE_PLAYER_RESIDENT : PAGE_DROPPED;
    if (((flags & PAGE_ENTRY_PLAYER_RAM) && id == PlayerCarType) || (flags & PAGE_ENTRY_RAM)) return PAGE_RAM_ONLY;
    return PAGE_DROPPED;
}

static bool IsKeptPage(int32_t page) { return page == SkyPage || page == ExtraRamPage; }

// RAM bytes the entry's pages get: the sky page alone of resident entries, every page of the others.
static int32_t RamBytesOfEntry(PAGE_USE use, int32_t page, bool pair) {
    if (use == PAGE_DROPPED) return 0;
    // The one figure serves pairs as well, so it relies on a 16-bit page taking as many bytes as
    // two 8-bit pages.
    if (use != PAGE_RESIDENT) return PAGE16_BYTES;
    if (!pair) return IsKeptPage(page) ? PAGE16_BYTES : 0;
    // These conditions must match those in UsePair and UsePage16; if the sizing fell short,
    // KeepInRam would find no room for the last pages.
    return (IsKeptPage(page) ? PAGE8_BYTES : 0) + (IsKeptPage(page + 1) ? PAGE8_BYTES : 0);
}

// The sizing pass uses plain fread, so entry heads read in both passes count towards the progress
// once.
static int ReadExactly(void* buffer, size_t bytes, FILE* file, bool progress) {
    return progress ? ReadWithProgress(buffer, 1, bytes, file) : std::fread(buffer, 1, bytes, file) == bytes;
}

// left is what remains of the lump; it is lowered by the bytes read, so the caller knows where the
// page entries' share begins.
static int LoadPalettes(FILE* file, int32_t* left) {
    for (int32_t& present : PalettePresent) present = 0;
    int16_t count;
    if (*left < 2 || !ReadWithProgress(&count, 2, 1, file)) return 0;
    *left -= 2;
    // Checking the whole table at once means the loop below cannot run past the lump.
    if (count < 0 || int64_t(count) * PALETTE_RECORD_BYTES > *left) {
        ReportLevelDataError("LoadPalettes: %d palettes do not fit the lump", int(count));
        return 0;
    }
    for (int i = 0; i < count; i++) {
        int16_t slot;
        static uint32_t skipped[PALETTE_ENTRIES];
        if (!ReadWithProgress(&slot, 2, 1, file)) return 0;
        const bool legal = slot >= 0 && slot < PALETTE_COUNT;
        // Colours for an illegal slot are still read, into a throwaway buffer, so that the next
        // record starts at the right byte. The load then goes on after a message.
        if (!ReadWithProgress(legal ? PaletteTable[slot] : skipped, sizeof skipped, 1, file)) return 0;
        if (legal) {
            PalettePresent[slot] = 1;
            continue;
        }
        char text[80];
        std::snprintf(text, sizeof text, "Illegal palette slot load access (%d).", int(slot));
        WriteDebugLog(text);
        std::snprintf(text, sizeof text, "Tried to store palette to slot %d", int(slot));
        MessageBoxA(MainWindow, text, "Error", MB_OK);
    }
    *left -= count * PALETTE_RECORD_BYTES;
    return 1;
}

// The next RAM copy of pixels, which becomes the page's source; none when the block is missing.
static void KeepInRam(int32_t page, const void* pixels, int32_t bytes) {
    // Without a block, or without room, the page's source pointer is left as it was and the load
    // carries on.
    if (!RamPageBuffer || bytes > RamPageBufferSize - RamPageBytesUsed) return;
    uint8_t* copy = RamPageBuffer + RamPageBytesUsed;
    std::memcpy(copy, pixels, size_t(bytes));
    RamPageBytesUsed += bytes;
    TexturePages[page].pixels = copy;
}

// Each entry overwrites these buffers, so pixels needed later must be copied out before the walk
// moves on.
static uint8_t PairFirst[PAGE8_BYTES], PairSecond[PAGE8_BYTES], Page16[PAGE16_BYTES];

static void UsePair(PAGE_USE use, int32_t page) {
    if (use == PAGE_DROPPED) return;
    UploadPagePalettes(page, PairFirst);
    UploadPagePalettes(page + 1, PairSecond);
    const bool resident = use != PAGE_RAM_ONLY;
    // The value 2 is set for pages loaded into the cache, 4 for pages of an 8-bit pair and 8 for
    // the second of the pair: 14 is 8 + 4 + 2. A 16-bit page has only the 2, or 0 when it stays in
    // RAM.
    TexturePages[page].flags = resident ? 6 : 4;
    TexturePages[page + 1].flags = resident ? 14 : 12;
    if (resident) LoadTexturePage8(page, PairFirst, PairSecond);
    for (int k = 0; k < 2; k++) {
        // An always-resident pair keeps only its sky or extra page in RAM. Pages of the player's
        // car and RAM-only pages are both copied.
        if (use == PAGE_RESIDENT && !IsKeptPage(page + k)) continue;
        KeepInRam(page + k, k ? PairSecond : PairFirst, PAGE8_BYTES);
        if (page + k == SkyPage) SkyPageIs16Bit = 0;
    }
}

static void UsePage16(PAGE_USE use, int32_t page) {
    if (use == PAGE_DROPPED) return;
    const bool resident = use != PAGE_RAM_ONLY;
    TexturePages[page].flags = resident ? 2 : 0;
    if (resident) LoadTexturePage16(page, Page16);
    // Stops here for ordinary resident pages, which live in the cache alone.
    if (use == PAGE_RESIDENT && !IsKeptPage(page)) return;
    KeepInRam(page, Page16, PAGE16_BYTES);
    if (page == SkyPage) SkyPageIs16Bit = 1;
}

// Walks the page entries of the lump's left bytes; the sizing pass seeks over the pixels and
// adds up the RAM bytes, the loading pass reads them and acts on each entry.
static int WalkPageEntries(FILE* file, int32_t left, int32_t pageCount, bool load, int64_t* ramBytes) {
    // Entries carry no page number; it follows from their order, with a pair taking two numbers.
    int32_t page = 0;
    while (page < pageCount) {
        int16_t head[2];
        if (left < 4 || !ReadExactly(head, 4, file, load)) return 0;
        left -= 4;
        const bool pair = head[0] & PAGE_ENTRY_PAIR;
        // A pair's body is the first page, a 4-byte head for the second, and the second page. The
        // entry's own head has already been read.
        const int32_t bytes = pair ? 2 * PAGE8_BYTES + 4 : PAGE16_BYTES;
        // Tested before any pixels are read, since UsePair also writes the table slot after this
        // page.
        if (page + (pair ? 2 : 1) > TEXTURE_PAGE_COUNT || bytes > left) {
            ReportLevelDataError("LoadTexturePages: the entry of page %d does not fit the lump or the page table", int(page));
            return 0;
        }
        const PAGE_USE use = ClassifyPageEntry(head[0], head[1]);
        *ramBytes += RamBytesOfEntry(use, page, pair);
        if (!load) {
            if (std::fseek(file, bytes, SEEK_CUR) != 0) return 0;
        } else if (pair) {
            // The second head is read only to get past it; the first one's flags and id decide for
            // both pages.
            int16_t second[2];
            if (!ReadExactly(PairFirst, PAGE8_BYTES, file, true) || !ReadExactly(second, 4, file, true) ||
                !ReadExactly(PairSecond, PAGE8_BYTES, file, true))
                return 0;
            UsePair(use, page);
        } else {
            if (!ReadExactly(Page16, PAGE16_BYTES, file, true)) return 0;
            UsePage16(use, page);
        }
        left -= bytes;
        page += pair ? 2 : 1;
    }
    // A pair can overshoot the count: with 10 pages declared, a pair at page 9 ends at 11 and is
    // refused. Leftover bytes are refused too, as ReadLump would find the wrong end.
    if (page != pageCount || left != 0) {
        ReportLevelDataError("LoadTexturePages: the page entries do not fill the lump (%d bytes left)", int(left));
        return 0;
    }
    return 1;
}

// With nothing to keep, no block is made. A failed allocation is only reported, and the level
// loads without RAM copies.
static void AllocRamPageBuffer(int64_t bytes) {
    FreeMemory(RamPageBuffer);
    RamPageBuffer = nullptr;
    RamPageBufferSize = 0;
    if (bytes == 0) return;
    RamPageBuffer = static_cast<uint8_t*>(AllocateMemory(int32_t(bytes), __FILE__, __LINE__));
    if (RamPageBuffer) RamPageBufferSize = int32_t(bytes);
    else MessageBoxA(MainWindow, "Could not malloc space for RAM texture pages", "ERROR", MB_OK);
}

int LoadTexturePages(FILE* file, int32_t size) {
    int32_t left = size;
    if (!LoadPalettes(file, &left)) return 0;
    int32_t pageCount;
    if (left < 4 || !ReadWithProgress(&pageCount, 4, 1, file)) return 0;
    left -= 4;
    if (pageCount < 0 || pageCount > TEXTURE_PAGE_COUNT) {
        ReportLevelDataError("LoadTexturePages: %d pages do not fit the page table", int(pageCount));
        return 0;
    }
    ResetTextureCache();
    RamPageBytesUsed = 0;
    // Both page numbers must be set before the sizing pass, which asks IsKeptPage about them. City
    // 3 keeps page 121; a city outside the table uses the first city's page.
    SkyPage = CurrentCity >= 0 && CurrentCity < CITY_COUNT ? SkyPageOfCity[CurrentCity] : SkyPageOfCity[0];
    ExtraRamPage = CurrentCity == CITY_INTERVIEW ? INTERVIEW_RAM_PAGE : -1;
    // The loading pass returns here, so both walks see the same bytes with the same count left.
    const long start = std::ftell(file);
    int64_t ramBytes = 0;
    if (start < 0 || !WalkPageEntries(file, left, pageCount, false, &ramBytes)) return 0;
    AllocRamPageBuffer(ramBytes);
    if (std::fseek(file, start, SEEK_SET) != 0) return 0;
    // The total is already known from the first pass.
    int64_t unused = 0;
    return WalkPageEntries(file, left, pageCount, true, &unused);
}

int LoadTexturePageUsage(FILE* file, int32_t size) {
    // The lump is an exact image of the table, so any other size means that the lists would not
    // line up with their regions.
    if (size != int32_t(sizeof TexturePageLists)) {
        ReportLevelDataError("LoadTexturePageUsage: the lump holds %d bytes, not %d", int(size), int(sizeof TexturePageLists));
        return 0;
    }
    for (auto& list : TexturePageLists)
        if (!ReadWithProgress(list, sizeof list, 1, file)) return 0;
    return 1;
}
