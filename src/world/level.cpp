// The level file: the lump walk and the small lumps. Every lump's size is checked against what
// the file really holds before its reader runs, and the reader must end exactly at the next head.
#include "world/level.h"

#include <cstdarg>
#include <cstring>

#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/texture_cache.h"
#include "frontend/gvars.h"
#include "host/files.h"
#include "host/win32.h"
#include "interface/hud.h"
#include "interface/overmap.h"
#include "missions/MScript.h"
#include "missions/modes.h"
#include "missions/script_files.h"
#include "platform/file.h"
#include "platform/gamestart.h"
#include "platform/general.h"
#include "platform/startup.h"
#include "platform/text.h"
#include "vehicles/chairs.h"
#include "world/lamps.h"
#include "world/models.h"
#include "world/regions.h"
#include "world/roadbits.h"
#include "world/textures.h"

// LoadLevel empties the level's tables, opens the file chosen from the game state and walks its
// lumps, each an id and a size followed by data. ReadLump passes each one to the reader that
// LumpReaders holds for its id and stops the load at the first failure. The readers leave their
// results in global tables, so a failed load empties these again rather than leaving half a level
// behind. Wheel models, fonts, HUD and map are set up only after every lump has been read.
int32_t MotelActive;
LUMP4_RECORDS Lump4Records;

// Lump 18 has no reader: it is passed over by seeking.
static int SkipLump18(FILE* file, int32_t size) { return std::fseek(file, size, SEEK_CUR) == 0; }

// By lump id; 3 has no reader.
static const LUMP_READER LumpReaders[LUMP_ID_LIMIT] = {
    LoadTexturePages, LoadModels,       LoadMapCells,     nullptr,          LoadLump4,
    LoadTextureNames, SkipLump6,        LoadRoadIds,      LoadRoads,        LoadJunctions,
    LoadGroundPatches, LoadCellInfo,    LoadModelNames,   LoadEventModels,  LoadVisibility,
    LoadTexturePageUsage, LoadRoadBounds, LoadJunctionPositions, SkipLump18, LoadLamps,
    ProcessChairLump,
};

// The text is cut at 255 characters. It is logged before the message box, which blocks until it is
// dismissed.
void ReportLevelDataError(const char* format, ...) {
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    WriteDebugLog(text);
    MessageBoxA(MainWindow, text, LEVEL_DATA_CAPTION, MB_OK);
}

// The first match wins, so the motel overrides any city and the interview and training levels
// ignore the mission's level name. An empty name, or one that IsPlainFileName rejects, falls back
// to Miami_01.lev.
const char* ChooseLevelFileName(char* out, size_t size) {
    if (MotelActive) std::snprintf(out, size, "Levels\\flat.lev");
    else if (CurrentCity == CITY_INTERVIEW || InterviewActive) std::snprintf(out, size, "Levels\\iview.lev");
    else if (CurrentCity == CITY_TRAINING) std::snprintf(out, size, "Levels\\train.lev");
    else if (MissionState.LevelName && MissionState.LevelName[0] && IsPlainFileName(MissionState.LevelName))
        std::snprintf(out, size, "Levels\\%s", MissionState.LevelName);
    else std::snprintf(out, size, "Levels\\Miami_01.lev");
    return out;
}

FILE* OpenLevelFile() {
    char name[300];
    return OpenGameFile(ChooseLevelFileName(name, sizeof name), "rb");
}

int ConsumeLump(FILE* file, int32_t size) {
    if (size < 0) return 0;
    // The static buffer keeps 64 KB off the stack. A lump of 150000 bytes passes through it in
    // chunks of 65536, 65536 and 18928.
    static uint8_t scratch[65536];
    while (size > 0) {
        int32_t chunk = size < (int32_t)sizeof scratch ? size : (int32_t)sizeof scratch;
        if (!ReadWithProgress(scratch, 1, (size_t)chunk, file)) return 0;
        size -= chunk;
    }
    return 1;
}

// What the file holds after its position, or -1 when that cannot be told.
static long GetBytesLeft(FILE* file) {
    // The position is put back after the jump to the end, since the caller goes on reading from
    // it.
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(file);
    if (std::fseek(file, here, SEEK_SET) != 0 || end < here) return -1;
    return end - here;
}

// The caller owns the returned block and releases it with FreeMemory.
uint8_t* ReadLumpBlock(FILE* file, int32_t size, const char* reader) {
    // A damaged size must not cost a block of gigabytes before the short read shows.
    const long left = GetBytesLeft(file);
    // When the remaining length is unknown (-1), the size is let through and the read itself has
    // to show a short file.
    if (size < 0 || (left >= 0 && size > left)) {
        ReportLevelDataError("%s: the lump's %d bytes are not in the file", reader, int(size));
        return nullptr;
    }
    // An empty lump still gets one byte, so that null always means failure to the callers.
    uint8_t* block = static_cast<uint8_t*>(AllocateMemory(size ? size : 1, __FILE__, __LINE__));
    if (block && (size == 0 || ReadWithProgress(block, 1, size_t(size), file))) return block;
    FreeMemory(block);
    ReportLevelDataError("%s: the lump's %d bytes cannot be read", reader, int(size));
    return nullptr;
}

int LoadLump4(FILE* file, int32_t size) {
    // Checked before anything is freed, so a lump of odd size leaves the earlier records in place.
    // A lump of 440 bytes holds 10 records.
    if (size % LUMP4_RECORD_BYTES != 0) {
        ReportLevelDataError("LoadLump4: %d bytes are not whole records of %d bytes", int(size), int(LUMP4_RECORD_BYTES));
        return 0;
    }
    FreeMemory(Lump4Records.first);
    FreeMemory(Lump4Records.second);
    // Cleared before the read, because a failed read returns early and would otherwise leave
    // pointers to freed blocks.
    Lump4Records = LUMP4_RECORDS{};
    uint8_t* records = ReadLumpBlock(file, size, "LoadLump4");
    if (!records) return 0;
    Lump4Records.first = records;
    Lump4Records.count = size / LUMP4_RECORD_BYTES;
    return 1;
}

// The contents are dropped, but reading them moves the file to the lump's end, where ReadLump
// expects it.
int SkipLump6(FILE* file, int32_t size) {
    uint8_t* block = ReadLumpBlock(file, size, "SkipLump6");
    FreeMemory(block);
    return block != nullptr;
}

// Runs both before a load and after a failed one, so every pointer freed here is also reset and a
// second call finds nothing left to release.
void ClearLevelTables() {
    FreeModelArena();
    FreeEventModels();
    FreeModelNames();
    FreeTextureDetails();
    FreeMemory(Lump4Records.first);
    FreeMemory(Lump4Records.second);
    Lump4Records = LUMP4_RECORDS{};
    // The pages' source pointers lie in the RAM block, so the cache forgets them with it.
    ResetTextureCache();
    FreeMemory(RamPageBuffer);
    RamPageBuffer = nullptr;
    RamPageBytesUsed = 0;
    SkyPageIs16Bit = 0;
    for (int32_t& present : PalettePresent) present = 0;
    // Fills every byte with the end marker, so each region's page list reads as empty until lump
    // 15 is loaded.
    std::memset(TexturePageLists, REGION_PAGE_LIST_END, sizeof TexturePageLists);
}

static int64_t FileLength(FILE* file) {
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(file);
    return std::fseek(file, here, SEEK_SET) == 0 ? end : -1;
}

// One lump: its head, its reader, and the check that the reader ended where the lump ends.
static int ReadLump(FILE* file, int64_t fileLength, int32_t index) {
    int32_t head[2];
    if (!ReadWithProgress(head, sizeof head, 1, file)) {
        ReportLevelDataError("LoadLevel: the file ends before the head of lump %d", int(index));
        return 0;
    }
    const int32_t id = head[0], size = head[1];
    // The data begins here, just after the 8-byte head; both checks below count from this point.
    const int64_t start = std::ftell(file);
    // The id comes from the file, so it is range-checked before it indexes the table. Id 3 is
    // refused as well, its entry being null.
    if (id < 0 || id >= LUMP_ID_LIMIT || !LumpReaders[id]) {
        ReportLevelDataError("LoadLevel: lump %d has the unknown id %d (%d bytes)", int(index), int(id), int(size));
        return 0;
    }
    // Subtracting from the file length avoids adding a damaged size to the position.
    if (size < 0 || start < 0 || size > fileLength - start) {
        ReportLevelDataError("LoadLevel: lump %d of %d bytes runs past the end of the file (%lld bytes)", int(id), int(size),
                             (long long)fileLength);
        return 0;
    }
    if (!LumpReaders[id](file, size)) return 0;
    const int64_t end = std::ftell(file);
    // A reader that stops early or late would make the next head be read from the wrong bytes. A
    // lump of 440 bytes starting at 1000 must end at 1440.
    if (end != start + size) {
        ReportLevelDataError("LoadLevel: the reader of lump %d consumed %lld of its %d bytes", int(id), (long long)(end - start),
                             int(size));
        return 0;
    }
    return 1;
}

static int ReadLumps(FILE* file) {
    const int64_t length = FileLength(file);
    int32_t count = 0;
    // Each lump needs at least its head, which bounds the count: a file of 100 bytes has 96 after
    // the count, room for 12 heads, so 13 is refused. The product is taken in 64 bits so that a
    // huge count cannot wrap.
    if (length < 0 || !ReadWithProgress(&count, sizeof count, 1, file) || count < 0 ||
        int64_t(count) * LUMP_HEAD_BYTES > length - 4) {
        ReportLevelDataError("LoadLevel: the lump count %d does not fit the file's %lld bytes", int(count), (long long)length);
        return 0;
    }
    for (int32_t i = 0; i < count; i++)
        if (!ReadLump(file, length, i)) return 0;
    return 1;
}

// If the file does not open, the previous level is already gone, since the tables are emptied
// first.
int LoadLevel() {
    SelectPalette(-1);
    ClearLevelTables();
    FILE* file = OpenLevelFile();
    if (!file) return 0;
    const int read = ReadLumps(file);
    // Closed before the result is tested, so success and failure both release the file.
    std::fclose(file);
    if (!read) {
        ClearLevelTables();
        return 0;
    }
    SelectPalette(1);
    FindWheelModels();
    SetUpFonts();
    InitHudBars();
    LoadOverheadMap();
    FindSeaTexture();
    return 1;
}
