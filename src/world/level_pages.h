// The layout of the level file's lump 0, shared with the data kit's writer.
#pragma once

#include <cstdint>

constexpr int32_t PAGE8_BYTES = 65536;    // 256 x 256 8-bit texels
constexpr int32_t PAGE16_BYTES = 131072;  // 256 x 256 ARGB 1555 texels
constexpr int32_t PALETTE_RECORD_BYTES = 2 + 1024;
constexpr int32_t INTERVIEW_RAM_PAGE = 17;

// Flags of a page entry.
constexpr int16_t PAGE_ENTRY_RESIDENT = 0x01;
constexpr int16_t PAGE_ENTRY_RAM = 0x02;
constexpr int16_t PAGE_ENTRY_PLAYER_CAR = 0x04;
constexpr int16_t PAGE_ENTRY_PLAYER_RAM = 0x08;
constexpr int16_t PAGE_ENTRY_PAIR = 0x10;
