// The level's models by number and by name.
#pragma once

#include <cstdint>
#include <cstdio>

struct MODEL;
struct MODEL_BOUNDS;

constexpr int MODEL_TABLE_SIZE = 1152;
constexpr int EVENT_MODEL_TABLE_SIZE = 256;
constexpr int32_t MODEL_ARENA_BYTES = 4194304;
constexpr int32_t PACKED_MODEL_LIMIT = 131072;  // one packed level model
constexpr int32_t EVENT_MODEL_LIMIT = 524288;   // one event model, packed or unpacked

// Draw classes of the level's models.
enum MODEL_DRAW_CLASS : uint8_t {
    DRAW_HIDDEN = 0,       // lit only at night, and the level loaded by day
    DRAW_AT_ONCE = 1,
    DRAW_SEA = 2,          // deferred
    DRAW_GROUND_SHADOW = 3,
    DRAW_ALPHA = 4,
    DRAW_TRANSLUCENT = 5,  // only with translucency on
    DRAW_LATE = 6,         // with the forced blend
    DRAW_PALETTE_19 = 7,
};

// The level's models in file order, and their bounds; entries at and past ModelCount are null.
extern MODEL* ModelTable[MODEL_TABLE_SIZE];
extern int32_t ModelCount;
extern MODEL_BOUNDS ModelBounds[MODEL_TABLE_SIZE];
extern uint8_t ModelDrawClass[MODEL_TABLE_SIZE];
// The one tracked allocation the level's models live in; null when none is loaded.
extern uint8_t* ModelArena;
// The event models, each in its own tracked allocation.
extern MODEL* EventModelTable[EVENT_MODEL_TABLE_SIZE];
extern int32_t EventModelCount;
// Lump 12: NUL-terminated names by model number; null when the level has none.
extern char* ModelNames;
extern int32_t ModelNamesSize;

// The model number of a name compared without regard to letter case, or -1.
int FindModelIndex(const char* name);
// The level's model of that name (compared exactly), or null.
MODEL* FindModel(const char* name);
// The arena of MODEL_ARENA_BYTES, or null when it cannot be had.
uint8_t* AllocModelArena();
// Frees the arena and forgets the level's models; nothing loaded is nothing to free.
void FreeModelArena();
void FreeEventModels();
void FreeModelNames();
// The draw class of a prepared model by its flags and attribute word, at day or night.
uint8_t ClassifyModelDraw(const MODEL* model, int night);

// Lump readers (the level file's lumps 1, 12 and 13); see world/level.h.
int LoadModels(FILE* file, int32_t size);
int LoadModelNames(FILE* file, int32_t size);
int LoadEventModels(FILE* file, int32_t size);
