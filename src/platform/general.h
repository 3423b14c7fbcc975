// Tracked memory, the debug log, the game's random numbers and angle quadrants.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int MEMORY_RECORD_COUNT = 4096;
constexpr int MEMORY_GUARD_BYTES = 4;
constexpr int MEMORY_WHERE_LENGTH = 127;

struct MEMORY_RECORD {
    void* block;   // none: the record is free
    int32_t size;  // bytes the caller asked for
    char* where;   // "File: %s (Line: %d)", none when its copy could not be made
};

extern MEMORY_RECORD MemoryTable[MEMORY_RECORD_COUNT];
// 64-bit so that hundreds of level loads cannot overflow them.
extern int64_t MemoryAllocatedTotal;
extern int64_t MemoryFreedTotal;
extern int64_t MemoryInUse;
extern int64_t MemoryPeak;

void InitMemoryTracking();
void* AllocateMemory(int32_t size, const char* path, int line);
void FreeMemory(void* block);
void ReportMemoryLeaks();

// The leak report's text for one record; the buffer holds the longest form.
constexpr int LEAK_TEXT_LENGTH = 512;
void FormatLeakText(const MEMORY_RECORD* record, char* text, size_t size);

extern int32_t LogFilePosition;
void WriteDebugLog(const char* text);
// 1 once a log line could not be written to "debug.log" and went to standard error instead.
int DebugLogOnStandardError();
void WriteTimedDebugLog(const char* text);

extern uint32_t RandomLcg;
extern uint32_t RandomXorShift;
void SeedRandom(uint32_t first, uint32_t second);
int32_t GetRandom();

int GetDirectionQuadrant(int angle);
