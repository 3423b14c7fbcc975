#include "world/cells_bytes.h"

#include <cstdarg>

#include "platform/file.h"
#include "platform/general.h"

void LogLumpFault(const char* reader, const char* format, ...) {
    char why[200];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(why, sizeof why, format, arguments);
    va_end(arguments);
    char line[256];
    std::snprintf(line, sizeof line, "%s: %s", reader, why);
    WriteDebugLog(line);
}

int ReadLumpBytes(FILE* file, void* buffer, size_t count, const char* reader) {
    if (count == 0 || ReadWithProgress(buffer, count, 1, file)) return 1;
    LogLumpFault(reader, "the level file ends inside the lump");
    return 0;
}

// What the file holds after its position, or -1 when that cannot be told.
static long GetBytesLeft(FILE* file) {
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(file);
    if (std::fseek(file, here, SEEK_SET) != 0 || end < here) return -1;
    return end - here;
}

uint8_t* ReadLumpBlock(FILE* file, int32_t size, const char* reader) {
    if (size < 0) {
        LogLumpFault(reader, "lump size %d", size);
        return nullptr;
    }
    // A damaged size must not cost a block of gigabytes before the short read shows.
    const long left = GetBytesLeft(file);
    if (left >= 0 && size > left) {
        LogLumpFault(reader, "the level file ends inside the lump");
        return nullptr;
    }
    // A block of at least one byte, so that an empty lump still gives a block to hold.
    auto* block = static_cast<uint8_t*>(AllocateMemory(size > 0 ? size : 1, __FILE__, __LINE__));
    if (!block) {
        LogLumpFault(reader, "no memory for %d bytes", size);
        return nullptr;
    }
    if (!ReadLumpBytes(file, block, size_t(size), reader)) {
        FreeMemory(block);
        return nullptr;
    }
    return block;
}
