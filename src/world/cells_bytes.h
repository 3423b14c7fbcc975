// Reading the map and road lumps: little-endian fields taken from bytes that are known to be
// there, and the log line a damaged lump leaves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "world/level.h"  // ReadLumpBlock

// A run of bytes being taken from the front; every take checks what is left.
struct BYTE_READER {
    const uint8_t* at;
    size_t left;
};

inline uint16_t PeekUint16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t PeekUint32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline int32_t PeekInt32(const uint8_t* p) { return int32_t(PeekUint32(p)); }
inline float PeekFloat(const uint8_t* p) {
    const uint32_t bits = PeekUint32(p);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

inline bool SkipBytes(BYTE_READER* reader, size_t count) {
    if (count > reader->left) return false;
    reader->at += count;
    reader->left -= count;
    return true;
}
inline bool TakeUint16(BYTE_READER* reader, uint16_t* value) {
    if (reader->left < 2) return false;
    *value = PeekUint16(reader->at);
    return SkipBytes(reader, 2);
}
inline bool TakeInt32(BYTE_READER* reader, int32_t* value) {
    if (reader->left < 4) return false;
    *value = PeekInt32(reader->at);
    return SkipBytes(reader, 4);
}

// Reads exactly count bytes; 0 (logged) when the file ends first.
int ReadLumpBytes(FILE* file, void* buffer, size_t count, const char* reader);
// "Reader: what is wrong" into the debug log.
void LogLumpFault(const char* reader, const char* format, ...) __attribute__((format(printf, 2, 3)));
