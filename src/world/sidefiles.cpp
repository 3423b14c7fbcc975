// The side files of a level. None has a header or a checksum, so each is read whole and taken
// only when its length and contents are what the tables hold; anything else is logged and the
// tables keep what they had.
#include "world/sidefiles.h"

#include <cstring>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/texture_cache.h"
#include "frontend/gvars.h"
#include "host/files.h"
#include "platform/file.h"
#include "platform/general.h"
#include "vehicles/cosmetics.h"
#include "vehicles/denting.h"
#include "world/map.h"

// Loads level data into global tables and hands page palettes on to the texture cache. The page
// palettes are heap blocks built entry by entry through a bounds-checked cursor, and
// UploadPagePalettes searches them whenever a page is registered, so they must be loaded before
// the pages are. Cosmetics, denting and the frustum spans go into fixed arrays instead, and are
// copied there only after the checks on them have passed. A failed palette load empties its table,
// while the fixed arrays keep their earlier contents.
PAGE_PALETTES* PagePalettes;
int32_t PagePaletteCount;
VIEW_SPAN_TABLE FrustumSpanTable;

uint8_t DentVertexTable[DENT_MODEL_COUNT][DENT_ZONE_COUNT][DENT_ZONE_VERTICES];
uint8_t ShineCodes[DENT_MODEL_COUNT][CAR_POLYGON_CODES];
uint8_t DamageCodes[DENT_MODEL_COUNT][CAR_POLYGON_CODES];
// Until a denting file is read no vertex dents and every polygon keeps its code 0.
[[maybe_unused]] static const bool DentListsEmptied =
    (std::memset(DentVertexTable, DENT_LIST_END, sizeof DentVertexTable), true);

// Indexed by CurrentCity; LoadCosmeticsAndDenting tests the index against 7 first, so the table
// and that test must change together.
const char* const CosmeticsFileNames[7] = {
    "LEVELS\\MIAMI_01.COS", "LEVELS\\FRISCO_01.COS", "LEVELS\\LA_01.COS", "LEVELS\\NY_01.COS",
    "LEVELS\\IVIEW.COS",    "LEVELS\\TRAIN.COS",     "LEVELS\\NC_01.COS",
};

// Any number but 6, even one outside the cities, gets the shared file, so the caller needs no
// range check.
const char* DentingFileName(int32_t city) { return city == 6 ? "LEVELS\\NC_01.DEN" : "LEVELS\\miami_01.DEN"; }

static void LogSideFile(const char* reader, const char* name, const char* why) {
    char line[200];
    std::snprintf(line, sizeof line, "%s: %s %s", reader, name, why);
    WriteDebugLog(line);
}

// The whole file when it holds exactly bytes; null, logged, when it is missing or another length.
static uint8_t* ReadSideFile(const char* reader, const char* name, int32_t bytes) {
    // The caller owns the block returned and must free it.
    int32_t length = 0;
    uint8_t* block = static_cast<uint8_t*>(LoadFileWithLength(name, &length));
    if (block && length == bytes) return block;
    FreeMemory(block);
    char why[80];
    // A null block with a nonzero length falls to the other message, which reports the length.
    if (!block && length == 0) std::snprintf(why, sizeof why, "is missing or cannot be read");
    else std::snprintf(why, sizeof why, "holds %d bytes, not %d", int(length), int(bytes));
    LogSideFile(reader, name, why);
    return nullptr;
}

// ---- Page palettes ----

void FreePagePalettes() {
    // Textures go before the lists they were registered from. Afterwards the count is zero, so
    // UploadPagePalettes finds no entry and falls back to palette 1.
    ReleaseRenderTextures();
    for (int32_t i = 0; i < PagePaletteCount; i++) FreeMemory(PagePalettes[i].slots);
    FreeMemory(PagePalettes);
    PagePalettes = nullptr;
    PagePaletteCount = 0;
}

// A read position in a block owned by someone else; at never passes length.
struct BYTE_READER {
    const uint8_t* bytes;
    int32_t length, at;
};

// On false neither the position nor the value has changed. The copy lets a word start at any byte
// offset.
static bool TakeWord(BYTE_READER& in, int32_t* value) {
    if (in.length - in.at < 4) return false;
    std::memcpy(value, in.bytes + in.at, 4);
    in.at += 4;
    return true;
}

// One entry {page, k, k slots}; false when it does not fit the file or names a slot or page
// outside the tables.
static bool TakePagePalettes(BYTE_READER& in, PAGE_PALETTES* entry) {
    // The limit divides the bytes left instead of multiplying the count, so a huge count cannot
    // overflow: with 12 bytes left, 3 slots pass and 4 fail. This also bounds the allocation
    // below.
    int32_t count;
    if (!TakeWord(in, &entry->page) || !TakeWord(in, &count)) return false;
    if (entry->page < 0 || entry->page >= TEXTURE_PAGE_COUNT || count < 0 || count > (in.length - in.at) / 4)
        return false;
    entry->slots = count ? static_cast<int32_t*>(AllocateMemory(count * 4, __FILE__, __LINE__)) : nullptr;
    if (count && !entry->slots) return false;
    entry->count = count;
    // A bad slot number leaves the allocated block in the entry; FreePagePalettes releases it when
    // the load is given up.
    for (int32_t k = 0; k < count; k++)
        if (!TakeWord(in, &entry->slots[k]) || entry->slots[k] < 0 || entry->slots[k] >= PALETTE_COUNT) return false;
    return true;
}

void LoadPagePalettes(const char* name) {
    FreePagePalettes();
    int32_t length = 0;
    uint8_t* file = static_cast<uint8_t*>(LoadFileWithLength(name, &length));
    if (!file) return;
    BYTE_READER in{file, length, 0};
    int32_t count;
    // An entry takes at least 8 bytes, its page and its slot count, so a 20-byte file can announce
    // at most (20 - 4) / 8 = 2 entries.
    bool sound = TakeWord(in, &count) && count >= 0 && count <= (length - 4) / 8;
    if (sound && count > 0) {
        PagePalettes = static_cast<PAGE_PALETTES*>(AllocateMemory(count * int32_t(sizeof(PAGE_PALETTES)), __FILE__, __LINE__));
        sound = PagePalettes != nullptr;
    }
    for (int32_t i = 0; sound && i < count; i++) {
        // Counted before it is read, so an entry that fails after allocating its slots is still
        // reached by FreePagePalettes.
        PagePaletteCount = i + 1;
        sound = TakePagePalettes(in, &PagePalettes[i]);
    }
    FreeMemory(file);
    // Bytes left over after the last entry also count as damage. A file with just a zero count
    // passes and leaves no table.
    if (sound && in.at == length) return;
    LogSideFile("LoadPagePalettes", name, "is damaged; every page is drawn with palette 1");
    FreePagePalettes();
}

int UploadPagePalettes(int page, const uint8_t* pixels) {
    // The first entry for the page wins; later duplicates are not looked at. An entry with no
    // slots registers nothing and returns 0, unlike a page without an entry, which gets palette 1.
    for (int32_t i = 0; i < PagePaletteCount; i++) {
        const PAGE_PALETTES& entry = PagePalettes[i];
        if (entry.page != page) continue;
        for (int32_t k = 0; k < entry.count; k++)
            RegisterEmulatedTexture(page, pixels, entry.slots[k], PaletteTable[entry.slots[k]]);
        return entry.count;
    }
    RegisterEmulatedTexture(page, pixels, 1, PaletteTable[1]);
    return 1;
}

// ---- Cosmetics and denting ----

void LoadCosmeticsAndDenting() {
    WriteDebugLog("*** Loading cosmetics data ***");
    // An unknown city skips the cosmetics file but still loads the denting, and neither load
    // depends on the other's success.
    const bool known = CurrentCity >= 0 && CurrentCity < 7;
    uint8_t* cosmetics = known ? ReadSideFile("LoadCosmeticsAndDenting", CosmeticsFileNames[CurrentCity],
                                              COSMETICS_FILE_BYTES)
                               : nullptr;
    // Ties the copy below to the file length that ReadSideFile has checked.
    static_assert(sizeof CarCosmetics == COSMETICS_FILE_BYTES);
    if (cosmetics) {
        std::memcpy(CarCosmetics, cosmetics, sizeof CarCosmetics);
        FreeMemory(cosmetics);
        WriteDebugLog("*** Cosmetics data loaded ***");
    } else {
        WriteDebugLog("XXX Cosmetics data failed to load!");
    }
    WriteDebugLog("*** Loading denting data ***");
    uint8_t* dents = ReadSideFile("LoadCosmeticsAndDenting", DentingFileName(CurrentCity), DENT_FILE_BYTES);
    if (!dents) {
        WriteDebugLog("XXX Dentings data failed to load!");
        return;
    }
    // The file is three tables back to back: dent vertices, shine codes, damage codes. Each offset
    // is the sum of the sizes before it, so this order must not change.
    std::memcpy(DentVertexTable, dents, sizeof DentVertexTable);
    std::memcpy(ShineCodes, dents + sizeof DentVertexTable, sizeof ShineCodes);
    std::memcpy(DamageCodes, dents + sizeof DentVertexTable + sizeof ShineCodes, sizeof DamageCodes);
    FreeMemory(dents);
    WriteDebugLog("*** Dentings data loaded ***");
}

// ---- The frustum table ----

static bool RunFits(int16_t first, int16_t count) {
    // The count beside a -1 is ignored.
    if (first == -1) return true;
    // The sum is taken as int and cannot wrap. First 20 with count 11 just fits the 31 cells;
    // count 12 does not.
    return first >= 0 && count >= 0 && first + count <= VIEW_SPAN_SIDE;
}

// Rows outside firstRow and rowCount are tested too, so an unused row must also hold -1 or a run
// that fits.
int CheckViewSpans(const VIEW_SPAN_TABLE* table) {
    for (const VIEW_SPANS& spans : table->headings) {
        if (!RunFits(spans.firstRow, spans.rowCount)) return 0;
        for (const VIEW_SPAN_RUN& run : spans.rows)
            if (!RunFits(run.first, run.count)) return 0;
    }
    return 1;
}

int LoadFrustumTable() {
    FILE* file = OpenGameFile("FRUSTRUM.DAT", "rb");
    if (!file) {
        WriteDebugLog("LoadFrustumTable: ERROR: FRUSTRUM.DAT is missing; the view keeps its previous cells");
        return -1;
    }
    // Read here first, so that a short read or a bad run never touches the table in use.
    static VIEW_SPAN_TABLE read;
    int32_t unused;
    const bool sound = GetFileLength(file) == FRUSTUM_FILE_BYTES && ReadWithProgress(&unused, 4, 1, file) &&
                       ReadWithProgress(&read, sizeof read, 1, file) && CheckViewSpans(&read);
    std::fclose(file);
    if (!sound) {
        WriteDebugLog("LoadFrustumTable: ERROR: FRUSTRUM.DAT is damaged; the view keeps its previous cells");
        return -1;
    }
    FrustumSpanTable = read;
    // The view is pointed at this table only once a read has succeeded; before that FrustumSpans
    // keeps its earlier target.
    FrustumSpans = &FrustumSpanTable;
    return 0;
}
