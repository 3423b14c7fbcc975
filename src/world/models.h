// The level's models by number and by name.
#pragma once

#include <cstdint>

struct MODEL;
struct MODEL_BOUNDS;

constexpr int MODEL_TABLE_SIZE = 1152;
constexpr int EVENT_MODEL_TABLE_SIZE = 256;

// The level's models in file order, and their bounds; entries at and past ModelCount are null.
extern MODEL* ModelTable[MODEL_TABLE_SIZE];
extern int32_t ModelCount;
extern MODEL_BOUNDS ModelBounds[MODEL_TABLE_SIZE];
// The one tracked allocation the level's models live in; null when none is loaded.
extern uint8_t* ModelArena;
// The event models, each in its own tracked allocation.
extern MODEL* EventModelTable[EVENT_MODEL_TABLE_SIZE];
extern int32_t EventModelCount;

// The model number of a name compared without regard to letter case, or -1.
int FindModelIndex(const char* name);
// Frees the arena and forgets the level's models; nothing loaded is nothing to free.
void FreeModelArena();
void FreeEventModels();
// The level's model of that name (compared exactly), or null.
MODEL* FindModel(const char* name);
