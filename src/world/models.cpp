#include "world/models.h"

#include "Engine/3dfx/model.h"
#include "platform/general.h"

MODEL* ModelTable[MODEL_TABLE_SIZE];
int32_t ModelCount;
MODEL_BOUNDS ModelBounds[MODEL_TABLE_SIZE];
uint8_t* ModelArena;
MODEL* EventModelTable[EVENT_MODEL_TABLE_SIZE];
int32_t EventModelCount;

// No level file is read yet, so no model has a name.
int FindModelIndex(const char*) { return -1; }

void FreeModelArena() {
    if (ModelArena) FreeMemory(ModelArena);
    ModelArena = nullptr;
    for (MODEL*& model : ModelTable) model = nullptr;
    ModelCount = 0;
}

void FreeEventModels() {
    for (int i = 0; i < EventModelCount; i++) FreeMemory(EventModelTable[i]);
    for (MODEL*& model : EventModelTable) model = nullptr;
    EventModelCount = 0;
}

// No level file is read yet, so no model has a name.
MODEL* FindModel(const char*) { return nullptr; }
