// Tracked memory, the debug log, the game's random numbers and angle quadrants.
#include "platform/general.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "frontend/gvars.h"
#include "host/files.h"
#include "host/win32.h"
#include "platform/startup.h"
#include "vehicles/traffic.h"

// Keeps a table of allocated blocks, a debug log, and a random generator, all in globals.
// AllocateMemory fills a free record and FreeMemory empties it again, so the records left at the
// end are the leaks that ReportMemoryLeaks shows and frees. InitMemoryTracking must run before the
// first allocation, since it wipes the table without freeing anything. SeedRandom sets the two
// state words that GetRandom advances.
MEMORY_RECORD MemoryTable[MEMORY_RECORD_COUNT];
int64_t MemoryAllocatedTotal;
int64_t MemoryFreedTotal;
int64_t MemoryInUse;
int64_t MemoryPeak;

int32_t LogFilePosition;

uint32_t RandomLcg;
uint32_t RandomXorShift;

static const uint8_t GuardPattern[MEMORY_GUARD_BYTES] = {0xfd, 0xfd, 0xfd, 0xfd};

void InitMemoryTracking() {
    for (MEMORY_RECORD& record : MemoryTable) record = MEMORY_RECORD{};
    MemoryAllocatedTotal = MemoryFreedTotal = MemoryInUse = MemoryPeak = 0;
}

// Searching for null finds the first free record, which is how AllocateMemory gets its slot.
static MEMORY_RECORD* FindMemoryRecord(const void* block) {
    for (MEMORY_RECORD& record : MemoryTable)
        if (record.block == block) return &record;
    return nullptr;
}

// Uses malloc directly, so the text takes no record of its own and does not count as allocated
// memory.
static char* CopyRecordText(const char* text) {
    size_t length = std::strlen(text);
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy) std::memcpy(copy, text, length + 1);
    return copy;
}

// The block is zeroed and followed by four guard bytes that are not part of the recorded size.
// Size 0 still gives a real block; a negative size or a failed malloc gives null. If the table is
// full, the block is returned without a record.
void* AllocateMemory(int32_t size, const char* path, int line) {
    if (size < 0) return nullptr;
    char where[MEMORY_WHERE_LENGTH + 1];
    std::snprintf(where, sizeof where, "File: %s (Line: %d)", path ? path : "?", line);

    auto* block = static_cast<uint8_t*>(std::malloc(size_t(size) + MEMORY_GUARD_BYTES));
    if (!block) return nullptr;
    ClearMemory(block, size_t(size));
    std::memcpy(block + size, GuardPattern, MEMORY_GUARD_BYTES);

    if (MEMORY_RECORD* record = FindMemoryRecord(nullptr)) {
        record->block = block;
        record->size = size;
        record->where = CopyRecordText(where);
    }
    MemoryAllocatedTotal += size;
    MemoryInUse += size;
    if (MemoryInUse > MemoryPeak) MemoryPeak = MemoryInUse;
    return block;
}

void FreeMemory(void* block) {
    if (!block) return;
    if (MEMORY_RECORD* record = FindMemoryRecord(block)) {
        // The text must go before the record is cleared, because the record holds the only pointer
        // to it.
        std::free(record->where);
        MemoryFreedTotal += record->size;
        MemoryInUse -= record->size;
        *record = MEMORY_RECORD{};
    }
    std::free(block);
}

void FormatLeakText(const MEMORY_RECORD* record, char* text, size_t size) {
    const auto address = uintptr_t(record->block);
    if (record->where)
        std::snprintf(text, size,
                      "%d bytes of memory were not released from address $%" PRIxPTR
                      "!\nThis is due to poor use of malloc / free - resolve immediately!\nMemory Log: %s",
                      record->size, address, record->where);
    else
        std::snprintf(text, size,
                      "%d bytes of memory were not released from address $%" PRIxPTR
                      "!\nThis is due to poor use of malloc / free - resolve immediately!",
                      record->size, address);
}

void ReportMemoryLeaks() {
    // Equal totals mean that all counted bytes came back, so the table need not be searched.
    if (MemoryAllocatedTotal == MemoryFreedTotal) return;
    for (MEMORY_RECORD& record : MemoryTable) {
        if (!record.block) continue;
        char text[LEAK_TEXT_LENGTH];
        FormatLeakText(&record, text, sizeof text);
        // Freed only after FormatLeakText has copied it into the message.
        std::free(record.where);
        MessageBoxA(MainWindow, text, "MEMORY FAULT", MB_ICONEXCLAMATION | MB_OK);
        std::free(record.block);
        record = MEMORY_RECORD{};
    }
}

static bool LogOnStandardError;

// A log that cannot be written (a read-only or full directory) still reaches the player: its
// lines go to standard error, after one line saying why.
static void WriteLogToStandardError(const char* text) {
    if (!LogOnStandardError)
        std::fprintf(stderr, "varnix: debug.log cannot be written (%s); its lines follow here\n", std::strerror(errno));
    LogOnStandardError = true;
    std::fprintf(stderr, "%s\n", text);
}

int DebugLogOnStandardError() { return LogOnStandardError ? 1 : 0; }

// The file is opened and closed for every line, so lines reach the disk even if the process
// dies; the first line of a run starts a new log.
void WriteDebugLog(const char* text) {
    // "r+t" opens only an existing file, so this tests for an old log. At position 0 an old log is
    // emptied with "wt"; otherwise the line is appended, and "a+t" creates the file if it is
    // missing.
    FILE* file = OpenGameFile("debug.log", "r+t");
    if (file && LogFilePosition == 0) {
        std::fclose(file);
        file = OpenGameFile("debug.log", "wt");
    } else {
        if (file) std::fclose(file);
        file = OpenGameFile("debug.log", "a+t");
    }
    if (!file) {
        WriteLogToStandardError(text);
        return;
    }
    std::fprintf(file, "%s\n", text);
    LogFilePosition = int32_t(std::ftell(file));
    // Buffered text may fail to reach a full disk until the close, so that result decides too.
    if (std::fclose(file) != 0) WriteLogToStandardError(text);
}

void WriteTimedDebugLog(const char* text) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    // The time added to the line is UTC, not local time.
    gmtime_r(&now, &utc);
    char line[512];
    std::snprintf(line, sizeof line, "%s (%d:%02d.%02d)", text, utc.tm_hour, utc.tm_min, utc.tm_sec);
    WriteDebugLog(line);
}

// A nonzero seed is forced odd, and the second keeps only its low 11 bits: 54321 stays 54321,
// while 217265 becomes 177. A zero seed leaves its half of the generator at zero for good.
void SeedRandom(uint32_t first, uint32_t second) {
    RandomLcg = first == 0 ? 0 : first | 1u;
    RandomXorShift = second == 0 ? 0 : (second & 0x7ffu) | 1u;
}

int32_t GetRandom() {
    // During a chase the number is just the tick count, so recording and playback get the same
    // values at the same tick, and the generator does not advance.
    if (ChasePlayback || ChaseRecording) return int32_t(TickCounter & 0x7fffffffu);
    // An xorshift step and a multiplicative step are combined. The mask clears the top bit, so the
    // result is never negative.
    uint32_t t = RandomXorShift ^ (RandomXorShift >> 15);
    RandomXorShift = t ^ (t << 17);
    RandomLcg *= 69069u;
    return int32_t((RandomLcg ^ RandomXorShift) & 0x7fffffffu);
}

// A full turn is 4096, and adding 512 centres each quadrant on its direction. Angles 0 and 511
// give 0, 512 gives 1, and 3584 wraps round to 0. The unsigned arithmetic makes negative angles
// wrap as well, so -1 gives 0.
int GetDirectionQuadrant(int angle) { return int(((unsigned(angle) + 512u) & 4095u) >> 10); }
