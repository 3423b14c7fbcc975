// The level's models: lumps 1, 12 and 13 and the lookups by name. The packed records are read
// whole and handed to the engine's unpacker, which checks each against the lump and the tables.
#include "world/models.h"

#include <cctype>
#include <cstring>

#include "Engine/3dfx/model.h"
#include "frontend/gvars.h"
#include "platform/general.h"
#include "world/level.h"

MODEL* ModelTable[MODEL_TABLE_SIZE];
int32_t ModelCount;
MODEL_BOUNDS ModelBounds[MODEL_TABLE_SIZE];
uint8_t ModelDrawClass[MODEL_TABLE_SIZE];
uint8_t* ModelArena;
MODEL* EventModelTable[EVENT_MODEL_TABLE_SIZE];
int32_t EventModelCount;
char* ModelNames;
int32_t ModelNamesSize;

constexpr uint16_t FLAG_GROUND_SHADOW = 0x800, FLAG_LATE = 0x08, FLAG_ALPHA = 0x1000, FLAG_SEA = 0x80;
constexpr uint16_t FLAG_TRANSLUCENT = 0x40;
constexpr uint32_t ATTRIBUTE_PALETTE_19 = 0x02, ATTRIBUTE_NIGHT_ONLY = 0x800;

uint8_t* AllocModelArena() {
    // The block is requested once and handed out again on later calls, until FreeModelArena clears
    // the pointer. A failed request leaves the pointer null, so the next call tries again.
    if (!ModelArena) ModelArena = static_cast<uint8_t*>(AllocateMemory(MODEL_ARENA_BYTES, __FILE__, __LINE__));
    return ModelArena;
}

void FreeModelArena() {
    if (ModelArena) FreeMemory(ModelArena);
    ModelArena = nullptr;
    // The level's models lie inside the arena, so their pointers end with it. Clearing them lets a
    // null test tell that a model is gone.
    for (MODEL*& model : ModelTable) model = nullptr;
    std::memset(ModelDrawClass, 0, sizeof ModelDrawClass);
    ModelCount = 0;
}

void FreeEventModels() {
    // Event models are separate allocations, so they are freed one by one. EventModelCount must
    // still be the loaded count here and is reset last.
    for (int i = 0; i < EventModelCount; i++) FreeMemory(EventModelTable[i]);
    for (MODEL*& model : EventModelTable) model = nullptr;
    EventModelCount = 0;
}

void FreeModelNames() {
    FreeMemory(ModelNames);
    ModelNames = nullptr;
    ModelNamesSize = 0;
}

// The first match wins, so the order of the tests is the priority. Flags 0x48 hold both
// FLAG_TRANSLUCENT and FLAG_LATE and give DRAW_LATE. The attribute word counts just for a model
// with none of the five flags.
uint8_t ClassifyModelDraw(const MODEL* model, int night) {
    if (model->flags & FLAG_GROUND_SHADOW) return DRAW_GROUND_SHADOW;
    if (model->flags & FLAG_LATE) return DRAW_LATE;
    if (model->flags & FLAG_ALPHA) return DRAW_ALPHA;
    if (model->flags & FLAG_SEA) return DRAW_SEA;
    if (model->flags & FLAG_TRANSLUCENT) return DRAW_TRANSLUCENT;
    if (model->worldFlags & ATTRIBUTE_PALETTE_19) return DRAW_PALETTE_19;
    if (model->worldFlags & ATTRIBUTE_NIGHT_ONLY) return night ? DRAW_AT_ONCE : DRAW_HIDDEN;
    return DRAW_AT_ONCE;
}

int LoadModels(FILE* file, int32_t size) {
    uint8_t* lump = ReadLumpBlock(file, size, "LoadModels");
    if (!lump) return 0;
    // A negative count means the unpacker refused the lump. The lump is freed before that is
    // tested, so both outcomes release it.
    const int32_t count = UnpackModels(lump, size_t(size));
    FreeMemory(lump);
    if (count < 0) return 0;
    // The class is fixed here from the value Night has at load time; a night-only model loaded by
    // day stays DRAW_HIDDEN until its class is worked out again.
    for (int32_t i = 0; i < count; i++) ModelDrawClass[i] = ClassifyModelDraw(ModelTable[i], Night);
    return 1;
}

int LoadEventModels(FILE* file, int32_t size) {
    uint8_t* lump = ReadLumpBlock(file, size, "LoadEventModels");
    if (!lump) return 0;
    const int32_t count = UnpackEventModels(lump, size_t(size));
    FreeMemory(lump);
    // A lump with no event models gives 0, which still counts as success.
    return count >= 0;
}

// The names must end inside the block, so that every walk over them stops there.
int LoadModelNames(FILE* file, int32_t size) {
    FreeModelNames();
    uint8_t* names = ReadLumpBlock(file, size, "LoadModelNames");
    if (!names) return 0;
    // The size is tested first, because an empty lump has no last byte to look at.
    if (size == 0 || names[size - 1] != 0) {
        FreeMemory(names);
        ReportLevelDataError("LoadModelNames: the names of the lump's %d bytes do not end in it", int(size));
        return 0;
    }
    // The block now belongs to ModelNames, and FreeModelNames releases it.
    ModelNames = reinterpret_cast<char*>(names);
    ModelNamesSize = size;
    return 1;
}

// The number of the first name the test accepts, walking at most ModelCount names.
template <typename TEST>
static int FindNamed(TEST matches) {
    if (!ModelNames) return -1;
    int32_t at = 0;
    // The walk ends at whichever runs out first, the models or the block, so a list with fewer
    // names than models is accepted. With "A" and "BC" stored, the names start at 0 and 2 and the
    // walk stops at 5.
    for (int32_t i = 0; i < ModelCount && at < ModelNamesSize; i++) {
        const char* name = ModelNames + at;
        if (matches(name)) return i;
        at += int32_t(std::strlen(name)) + 1;
    }
    return -1;
}

static bool EqualIgnoringCase(const char* a, const char* b) {
    // The cast matters because tolower is undefined for negative values, which a plain char above
    // 127 can have.
    for (; *a && *b; a++, b++)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    // At least one string has ended here, and they are equal just when both have. "car" against
    // "CAR1" leaves a NUL against '1' and fails.
    return *a == *b;
}

int FindModelIndex(const char* name) {
    if (!name) return -1;
    return FindNamed([name](const char* candidate) { return EqualIgnoringCase(candidate, name); });
}

MODEL* FindModel(const char* name) {
    if (!name) return nullptr;
    // When two models share a name, the lower number is found. That number is below ModelCount, so
    // it can index ModelTable.
    const int i = FindNamed([name](const char* candidate) { return std::strcmp(candidate, name) == 0; });
    return i < 0 ? nullptr : ModelTable[i];
}
