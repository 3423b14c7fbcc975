// The level file: a count of lumps, each handed to the reader of its id.
#pragma once

#include <cstdint>
#include <cstdio>

// A lump's reader consumes exactly size bytes of the file and answers 1; it answers 0, with the
// reason logged, when the lump is damaged, and the level stops loading.
using LUMP_READER = int (*)(FILE* file, int32_t size);

constexpr int LUMP_ID_LIMIT = 21;  // ids 0..20; 3 has no reader
constexpr int32_t LUMP_HEAD_BYTES = 8;
constexpr const char* LEVEL_DATA_CAPTION = "ERROR IN _LEVEL_ DATA";

// Set while the 3D motel hub runs: the level is its flat backdrop.
extern int32_t MotelActive;

// 1 when the level file was read; 0 when it does not open or a lump of it is damaged, and then
// nothing of it stays loaded.
int LoadLevel();
// The level file the game state names, or null.
FILE* OpenLevelFile();
// The level file's name as OpenLevelFile chooses it.
const char* ChooseLevelFileName(char* out, size_t size);
// Reads and discards size bytes; 1 when they were all there.
int ConsumeLump(FILE* file, int32_t size);
// Reads size bytes of a lump into a fresh tracked block; null (logged) when the file ends first.
uint8_t* ReadLumpBlock(FILE* file, int32_t size, const char* reader);
// The log line and the level-data message box of a damaged level file.
[[gnu::format(printf, 1, 2)]] void ReportLevelDataError(const char* format, ...);
// Empties every table the level's own lumps fill, as though no level had been loaded.
void ClearLevelTables();

// The 44-byte records of the level's lump 4; nothing reads them.
constexpr int32_t LUMP4_RECORD_BYTES = 44;
struct LUMP4_RECORDS {
    void* first;
    void* second;
    int32_t count;
};
extern LUMP4_RECORDS Lump4Records;
// The level's blocks that the game end releases.
extern uint8_t* RamPageBuffer;
extern int32_t RamPageBytesUsed;
extern int32_t SkyPageIs16Bit;

// Lump readers of this module.
int LoadTexturePages(FILE* file, int32_t size);
int LoadLump4(FILE* file, int32_t size);
int SkipLump6(FILE* file, int32_t size);
int LoadTexturePageUsage(FILE* file, int32_t size);
