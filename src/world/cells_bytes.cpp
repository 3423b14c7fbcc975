/*
 * Reads exact runs of bytes from a level file, and turns a short read into a log line and a 0 for
 * the caller.
 */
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
    // An empty run succeeds without touching the file.
    if (count == 0 || ReadWithProgress(buffer, count, 1, file)) return 1;
    LogLumpFault(reader, "the level file ends inside the lump");
    return 0;
}

