// The level file: a count of lumps, each handed to the reader of its id.
#pragma once

#include <cstdint>
#include <cstdio>

// A lump's reader consumes exactly size bytes of the file and answers 1; it answers 0, with the
// reason logged, when the lump is damaged, and the level stops loading.
using LUMP_READER = int (*)(FILE* file, int32_t size);

// 1 when the level file was read, 0 when it does not open.
int LoadLevel();
// Reads and discards size bytes; 1 when they were all there.
int ConsumeLump(FILE* file, int32_t size);

// The two buffers of the level's lump 4 and the number of their records.
struct LUMP4_RECORDS {
    void* first;
    void* second;
    int32_t count;
};
extern LUMP4_RECORDS Lump4Records;
// The level's blocks that the game end releases.
extern void* RamPageBuffer;
extern void* ModelNames;
