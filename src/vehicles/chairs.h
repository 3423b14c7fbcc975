// Chairs that pedestrians sit on: the level's chair lump grouped by map cell, and the slots
// that record which chairs are taken until their region leaves memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr int CHAIR_SLOT_COUNT = 100;
constexpr int32_t CHAIR_LUMP_VERSION = 2;
constexpr int32_t CHAIR_OCCUPIED = 1;
constexpr int32_t CHAIR_SLOT_IN_USE = 1;

// As the lump stores it, and kept so in memory.
struct CHAIR {
    int32_t x, z;  // world units
    int32_t flags;  // CHAIR_OCCUPIED
    int16_t pitch;  // a sitter's pitch is this - 2048
    int16_t yaw, roll;
    int16_t unused;
};
static_assert(sizeof(CHAIR) == 20);
static_assert(offsetof(CHAIR, flags) == 8 && offsetof(CHAIR, pitch) == 12 && offsetof(CHAIR, roll) == 16);

// Holds a pointer, so it lives in natural 64-bit form; it never crosses a file.
struct CHAIR_CELL {
    int32_t cell;   // row x cells across + column
    int32_t count;
    CHAIR* chairs;
};

struct CHAIR_SLOT {
    int32_t slot;
    int32_t cell;
    int32_t chair;  // within the cell
    int32_t x, z;
    int32_t flags;  // CHAIR_SLOT_IN_USE
};
static_assert(sizeof(CHAIR_SLOT) == 24);

// Cells across x cells down pointers, null for a cell without chairs.
extern CHAIR_CELL** ChairCells;
extern int32_t ChairCellsAcross, ChairCellsDown;
extern int32_t ChairCount;  // chairs read
extern CHAIR_SLOT ChairSlots[CHAIR_SLOT_COUNT];
extern int32_t ChairSlotStack[CHAIR_SLOT_COUNT];
extern int32_t UsedChairSlots;

void InitChairSlots();
// The level file's lump 20. A lump that cannot be used leaves the level without chairs and is
// read past, so the level goes on.
int ProcessChairLump(FILE* file, int32_t size);
void FreeChairCells();
void FreeChairs();
void UpdateChairs();
void ReleaseDistantChairs();
// The map cell of a point, -1 off the map.
int32_t GetChairCellOf(int32_t x, int32_t z);
int ClaimChair(int32_t x, int32_t z);
int IsChairTaken(int32_t x, int32_t z);
CHAIR* PickFreeChair(int32_t cell);
int AllocChairSlot();
void FreeChairSlot(int slot);
