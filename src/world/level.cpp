// The level file. Its reader does not exist yet: a level never loads.
#include "world/level.h"

#include "platform/file.h"

LUMP4_RECORDS Lump4Records;
void* RamPageBuffer;
void* ModelNames;

int LoadLevel() { return 0; }

int ConsumeLump(FILE* file, int32_t size) {
    if (size < 0) return 0;
    static uint8_t scratch[65536];
    while (size > 0) {
        int32_t chunk = size < (int32_t)sizeof scratch ? size : (int32_t)sizeof scratch;
        if (!ReadWithProgress(scratch, 1, (size_t)chunk, file)) return 0;
        size -= chunk;
    }
    return 1;
}
