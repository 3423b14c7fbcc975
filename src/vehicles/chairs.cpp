// The chairs of a level: lump 20 read into a grid of per-cell chair lists, and a pool of 100
// slots that marks chairs taken until their map region is no longer resident.
#include "vehicles/chairs.h"

#include <cstring>

#include "platform/file.h"
#include "platform/general.h"
#include "world/regions.h"

// Loads the level's chairs into a grid of per-cell lists and keeps track of which ones are taken.
// ProcessChairLump replaces the old grid; PickFreeChair offers a chair and ClaimChair takes it by
// its exact coordinates. A taken chair is marked twice, by a flag in its list and by a pool slot
// that remembers its cell and index. UpdateChairs undoes both marks once the chair's region is no
// longer resident. InitChairSlots must run before the first claim, as it fills the stack of free
// slots.
CHAIR_CELL** ChairCells;
int32_t ChairCellsAcross, ChairCellsDown;
int32_t ChairCount;
CHAIR_SLOT ChairSlots[CHAIR_SLOT_COUNT];
int32_t ChairSlotStack[CHAIR_SLOT_COUNT];
int32_t UsedChairSlots;

constexpr int32_t CHAIR_LUMP_HEADER_BYTES = 20;
constexpr int32_t CHAIR_LIST_HEADER_BYTES = 12;
// A grid larger than any map is refused rather than allocated from a damaged header.
constexpr int32_t CHAIR_GRID_SIDE_LIMIT = 4096;

// Forgets the grid without freeing it, so a loaded grid has to go through FreeChairs first.
void InitChairSlots() {
    ChairCells = nullptr;
    ChairCellsAcross = ChairCellsDown = 0;
    ChairCount = 0;
    for (int i = 0; i < CHAIR_SLOT_COUNT; i++) {
        ChairSlots[i] = CHAIR_SLOT{};
        ChairSlots[i].slot = i;
        ChairSlotStack[i] = i;
    }
    UsedChairSlots = 0;
}

// ---- Slots ---------------------------------------------------------------------------------

int AllocChairSlot() {
    // The stack entries from UsedChairSlots upward are the free slot numbers. With slots 0, 1 and
    // 2 taken, freeing 1 writes it to entry 2 and lowers the count to 2, so the next call hands
    // out 1 again.
    if (UsedChairSlots >= CHAIR_SLOT_COUNT) return -1;
    const int slot = ChairSlotStack[UsedChairSlots++];
    ChairSlots[slot].flags |= CHAIR_SLOT_IN_USE;
    return slot;
}

void FreeChairSlot(int slot) {
    // Freeing a slot twice would put its number on the stack twice and give one slot to two
    // chairs, so a slot not in use is ignored.
    if (slot < 0 || slot >= CHAIR_SLOT_COUNT || !(ChairSlots[slot].flags & CHAIR_SLOT_IN_USE) || UsedChairSlots <= 0) return;
    ChairSlots[slot].flags &= ~CHAIR_SLOT_IN_USE;
    ChairSlotStack[--UsedChairSlots] = slot;
}

// ---- The grid ------------------------------------------------------------------------------

static CHAIR_CELL* CellRecord(int32_t cell) {
    // Null covers the -1 of GetChairCellOf, a cell outside the grid and a cell without a list, so
    // callers need one test.
    if (!ChairCells || cell < 0 || cell >= ChairCellsAcross * ChairCellsDown) return nullptr;
    return ChairCells[cell];
}

void FreeChairCells() {
    if (ChairCells) {
        // Needs the old dimensions, which is why they are zeroed only after the loop.
        for (int32_t i = 0; i < ChairCellsAcross * ChairCellsDown; i++) {
            if (!ChairCells[i]) continue;
            FreeMemory(ChairCells[i]->chairs);
            FreeMemory(ChairCells[i]);
        }
        FreeMemory(ChairCells);
    }
    ChairCells = nullptr;
    ChairCellsAcross = ChairCellsDown = 0;
    // Taken chairs belonged to the grid just freed.
    for (CHAIR_SLOT& slot : ChairSlots)
        if (slot.flags & CHAIR_SLOT_IN_USE) FreeChairSlot(slot.slot);
}

void FreeChairs() {
    FreeChairCells();
    ChairCount = 0;
}

// The cell's record takes the new list; a cell met before loses its old chairs.
static int AddChairCell(int32_t cell, int32_t count, CHAIR* chairs) {
    // On success the record owns chairs and frees it later; on 0 the caller still owns the list
    // and must free it.
    if (!ChairCells || ChairCellsAcross == 0 || ChairCellsDown == 0) return 0;
    if (cell < 0 || cell >= ChairCellsAcross * ChairCellsDown) return 0;
    CHAIR_CELL* record = ChairCells[cell];
    if (record) {
        FreeMemory(record->chairs);
    } else {
        record = static_cast<CHAIR_CELL*>(AllocateMemory(int32_t(sizeof(CHAIR_CELL)), __FILE__, __LINE__));
        if (!record) return 0;
        ChairCells[cell] = record;
    }
    *record = {cell, count, chairs};
    return 1;
}

// ---- The lump ------------------------------------------------------------------------------

struct CHAIR_LUMP {
    FILE* file;
    long start;
    int32_t size;
    int32_t left;  // bytes of the lump not yet read
};

// Refuses a read past the lump's end, so a bad count cannot run into the data that follows it in
// the file.
static int ReadFromLump(CHAIR_LUMP* lump, void* to, int32_t bytes) {
    if (bytes < 0 || bytes > lump->left || !ReadWithProgress(to, 1, size_t(bytes), lump->file)) return 0;
    lump->left -= bytes;
    return 1;
}

// Whatever went wrong, the file is left at the lump's end.
static int SkipToLumpEnd(const CHAIR_LUMP& lump) { return std::fseek(lump.file, lump.start + lump.size, SEEK_SET) == 0; }

// Drops whatever was loaded so far, so a level has either all its chairs or none. The result tells
// only whether the file could be moved to the lump's end.
static int FailChairs(const CHAIR_LUMP& lump, const char* text) {
    WriteDebugLog(text);
    FreeChairs();
    return SkipToLumpEnd(lump);
}

// Returns 0 or a negative code whose opposite indexes the failure texts in ReadChairLists.
static int ReadChairList(CHAIR_LUMP* lump) {
    int32_t head[3];
    if (!ReadFromLump(lump, head, CHAIR_LIST_HEADER_BYTES)) return -1;
    const int32_t cell = head[0], count = head[1];
    // Checked in 64 bits against the bytes left, before anything is allocated; the 32-bit products
    // below then cannot overflow.
    if (count < 0 || int64_t(count) * int32_t(sizeof(CHAIR)) > lump->left) return -1;
    // The extra byte keeps the request above zero for a cell with no chairs.
    CHAIR* chairs = static_cast<CHAIR*>(AllocateMemory(count * int32_t(sizeof(CHAIR)) + 1, __FILE__, __LINE__));
    if (!chairs) return -2;
    // Counted before the read succeeds; a failure leads to FailChairs, which sets the total back
    // to 0.
    ChairCount += count;
    if (!ReadFromLump(lump, chairs, count * int32_t(sizeof(CHAIR)))) {
        FreeMemory(chairs);
        return -1;
    }
    // No slot stands behind an occupied flag stored in the file, so nothing would ever release
    // that chair.
    for (int32_t i = 0; i < count; i++) chairs[i].flags &= ~CHAIR_OCCUPIED;
    if (!AddChairCell(cell, count, chairs)) {
        FreeMemory(chairs);
        return -3;
    }
    return 0;
}

static int AllocChairGrid(int32_t across, int32_t down) {
    char text[160];
    const int64_t bytes = int64_t(across) * down * 4;
    std::snprintf(text, sizeof text, "Map is %d cells wide and %d cells high, pointer is %d bytes long required memory is %lld (%lldk).",
                  int(across), int(down), 4, (long long)bytes, (long long)(bytes / 1024));
    WriteDebugLog(text);
    const int32_t cells = across * down;
    ChairCells = static_cast<CHAIR_CELL**>(AllocateMemory(cells * int32_t(sizeof(CHAIR_CELL*)), __FILE__, __LINE__));
    if (!ChairCells) {
        std::snprintf(text, sizeof text, "Error allocating memory for ChairCells (%lld requested), terminating routine.",
                      (long long)bytes);
        WriteDebugLog(text);
        return 0;
    }
    // A null entry means a cell without chairs, and both the lookups and the freeing rely on it.
    std::memset(ChairCells, 0, size_t(cells) * sizeof(CHAIR_CELL*));
    ChairCellsAcross = across;
    ChairCellsDown = down;
    return 1;
}

static int ReadChairLists(CHAIR_LUMP* lump, int32_t lists) {
    static const char* const failures[] = {"", "The chair lump's lists run past its end: no chairs.",
                                           "Unable to allocate memory for chair list.",
                                           "Failed to Add chair list to game, routine terminated."};
    for (int32_t i = 0; i < lists; i++) {
        const int result = ReadChairList(lump);
        if (result < 0) return FailChairs(*lump, failures[-result]);
    }
    // Leftover bytes mean the list count and the lump size disagree, so the lists already read are
    // discarded too.
    if (lump->left != 0) return FailChairs(*lump, "The chair lump holds bytes past its lists: no chairs.");
    char text[128];
    std::snprintf(text, sizeof text, "ProcessChairLump completed successfully (%d chairs retrieved), routine terminated.",
                  int(ChairCount));
    WriteDebugLog(text);
    return 1;
}

// Returns nonzero when the file stands at the lump's end, even if no chairs were loaded: a bad
// lump costs the level its chairs, not its loading.
int ProcessChairLump(FILE* file, int32_t size) {
    WriteDebugLog("\nAttempting to process Chair placement lump.");
    FreeChairs();
    CHAIR_LUMP lump{file, std::ftell(file), size, size};
    int32_t head[5];
    if (!ReadFromLump(&lump, head, CHAIR_LUMP_HEADER_BYTES)) return FailChairs(lump, "The chair lump is too short for its header: no chairs.");
    if (head[1] != CHAIR_LUMP_VERSION) {
        WriteDebugLog("Chair chunk is an incompatible version, ignoring.  Sitting pedestrians will not be available during game.");
        return SkipToLumpEnd(lump);
    }
    const int32_t across = head[2], down = head[3], lists = head[4];
    // The side limit also bounds the allocation: 4096 x 4096 cells of 8 bytes are 134217728 bytes,
    // which fits in 32 bits.
    const bool sized = across > 0 && down > 0 && across <= CHAIR_GRID_SIDE_LIMIT && down <= CHAIR_GRID_SIDE_LIMIT;
    if (!sized || lists < 0) return FailChairs(lump, "The chair lump's grid or list count cannot be used: no chairs.");
    if (!AllocChairGrid(across, down)) return SkipToLumpEnd(lump);
    return ReadChairLists(&lump, lists);
}

// ---- Lookups -------------------------------------------------------------------------------

int32_t GetChairCellOf(int32_t x, int32_t z) {
    // The world origin lies in the middle of the map, so half the cell count is added. With cells
    // of 1000 units and 10 across, x = 2500 gives column 7 and x = -1500 gives column 4.
    if (MapCellSize <= 0) return -1;
    const int32_t column = x / MapCellSize + MapCellsAcross / 2, row = z / MapCellSize + MapCellsDown / 2;
    if (column < 0 || row < 0 || column >= MapCellsAcross || row >= MapCellsDown) return -1;
    return row * MapCellsAcross + column;
}

int ClaimChair(int32_t x, int32_t z) {
    CHAIR_CELL* record = CellRecord(GetChairCellOf(x, z));
    if (!record) return 0;
    int claimed = 0;
    for (int32_t i = 0; i < record->count; i++) {
        CHAIR& chair = record->chairs[i];
        if (chair.x != x || chair.z != z) continue;
        const int slot = AllocChairSlot();
        // With the pool used up the chair stays unmarked, because without a slot
        // ReleaseDistantChairs could never free it.
        if (slot < 0) continue;
        CHAIR_SLOT& s = ChairSlots[slot];
        s.cell = record->cell, s.chair = i, s.x = x, s.z = z;
        chair.flags |= CHAIR_OCCUPIED;
        claimed = 1;
    }
    return claimed;
}

int IsChairTaken(int32_t x, int32_t z) {
    for (const CHAIR_SLOT& s : ChairSlots)
        if ((s.flags & CHAIR_SLOT_IN_USE) && s.x == x && s.z == z) return 1;
    return 0;
}

// Makes a single random draw, so null can also come from a cell that still has free chairs. The
// chair is not marked until ClaimChair is called with its coordinates. The unsigned casts keep the
// remainder from going negative.
CHAIR* PickFreeChair(int32_t cell) {
    CHAIR_CELL* record = CellRecord(cell);
    if (!record || record->count <= 0) return nullptr;
    CHAIR* chair = &record->chairs[uint32_t(GetRandom()) % uint32_t(record->count)];
    return (chair->flags & CHAIR_OCCUPIED) ? nullptr : chair;
}

// Groups cells into square regions: with MapRegionSize 16, column 37 falls in region column 2.
// Without map sizes nothing counts as resident, so every taken chair is released.
static bool IsRegionResident(int32_t x, int32_t z) {
    if (MapCellSize <= 0 || MapRegionSize <= 0) return false;
    const int32_t column = x / MapCellSize + MapCellsAcross / 2, row = z / MapCellSize + MapCellsDown / 2;
    const int32_t region = column / MapRegionSize + (row / MapRegionSize) * MapRegionsAcross;
    for (int32_t resident : ResidentRegions)
        if (resident == region) return true;
    return false;
}

void ReleaseDistantChairs() {
    for (CHAIR_SLOT& s : ChairSlots) {
        if (!(s.flags & CHAIR_SLOT_IN_USE) || IsRegionResident(s.x, s.z)) continue;
        CHAIR_CELL* record = CellRecord(s.cell);
        // The flag is cleared while the slot still says where the chair is. The index is checked
        // against the current list before it is used.
        if (record && s.chair >= 0 && s.chair < record->count) record->chairs[s.chair].flags &= ~CHAIR_OCCUPIED;
        FreeChairSlot(s.slot);
    }
}

void UpdateChairs() { ReleaseDistantChairs(); }
