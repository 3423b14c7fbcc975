// The level file's model lumps: every record checked before any is unpacked, so that a damaged
// lump leaves no half-loaded level behind.
#include <cstdio>
#include <cstring>

#include "Engine/3dfx/model.h"
#include "host/win32.h"
#include "platform/general.h"
#include "platform/startup.h"
#include "world/level.h"
#include "world/models.h"

// Loads the two model lumps of a level in stages, so a bad record is found before memory is taken
// for it. Each lump is first split into records that point into the caller's bytes, with the
// unpacked size measured for each. The records are then unpacked, into one arena for level models
// or one allocation apiece for event models. Shared geometry is checked next, and only then are
// the models prepared. Event models are checked against ModelTable and ModelCount, so the level
// models must be loaded first.
struct LUMP_RECORD {
    const uint8_t* packed;
    uint32_t length;
    int32_t size;  // unpacked
};

static void ReportDamagedModel(const char* lump, int32_t number, const char* why) {
    char text[256];
    std::snprintf(text, sizeof text, "Model %d of the %s is damaged: %s.\nThis is NOT a code bug.  Rebuild the LEV file.",
                  int(number), lump, why);
    WriteDebugLog(text);
    WriteDebugLog("\n");
    MessageBoxA(MainWindow, text, LEVEL_DATA_CAPTION, MB_OK);
}

// Copied bytewise because records have any length and the words between them need not be aligned:
// a 57-byte record starting at 8 puts the next length word at 65.
static uint32_t ReadLumpWord(const uint8_t* p) {
    uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

// Splits the lump into its records and measures each; -1 (reported) when one is damaged.
static int32_t ReadLumpRecords(const uint8_t* bytes, size_t length, const char* lump, int32_t limit,
                               int32_t recordLimit, LUMP_RECORD* records) {
    if (!bytes || length < 4) return ReportDamagedModel(lump, 0, "the lump has no model count"), -1;
    const uint32_t count = ReadLumpWord(bytes);
    if (count > uint32_t(limit)) return ReportDamagedModel(lump, 0, "the lump holds too many models"), -1;
    size_t at = 4;
    for (uint32_t i = 0; i < count; i++) {
        // The checks keep at no greater than length, so this unsigned subtraction cannot wrap.
        if (length - at < 4) return ReportDamagedModel(lump, int32_t(i), "the lump ends before the model"), -1;
        const uint32_t size = ReadLumpWord(bytes + at);
        at += 4;
        // Compared with the bytes left, not as at + size, which a huge size could overflow. With
        // length 20 and at 8, a size of 12 fits and 13 is refused.
        if (size > length - at) return ReportDamagedModel(lump, int32_t(i), "the record runs past the lump"), -1;
        if (size > uint32_t(recordLimit)) return ReportDamagedModel(lump, int32_t(i), "the record is too large"), -1;
        MODEL_ERROR error{};
        records[i] = {bytes + at, size, MeasurePackedModel(bytes + at, size, &error)};
        if (records[i].size < 0) return ReportDamagedModel(lump, int32_t(i), error.text), -1;
        // The limit applies twice, to the packed length above and to the unpacked size here, since
        // unpacking can enlarge a record.
        if (records[i].size > recordLimit) return ReportDamagedModel(lump, int32_t(i), "the model is too large"), -1;
        at += size;
    }
    return int32_t(count);
}

// Each model starts on an 8-byte boundary of the arena, so that its fields are aligned whatever
// the size of the model before it.
static int64_t GetArenaStride(int32_t size) { return (int64_t(size) + 7) & ~int64_t(7); }

// The buffer must hold record.size bytes, the size measured from these same bytes; no reason text
// is requested here.
static bool Unpack(const LUMP_RECORD& record, uint8_t* out) {
    return UnpackModel(record.packed, record.length, out, size_t(record.size), nullptr) == record.size;
}

// Pass 0 prepares the models with their own geometry, pass 1 those that share it, so a sharer
// finds its source already fixed up even when the source has a higher number. Event models pass
// -1, as they have no place in the world's bounds table.
static void PrepareInOrder(MODEL** table, int32_t count, bool levelModels) {
    for (int pass = 0; pass < 2; pass++)
        for (int32_t i = 0; i < count; i++)
            if ((table[i]->sharedModel == OWN_GEOMETRY) == (pass == 0)) PrepareModel(table[i], levelModels ? i : -1);
}

int32_t UnpackModels(const uint8_t* bytes, size_t length) {
    // The previous level's models go first, so even a refused lump leaves none of them loaded.
    FreeModelArena();
    static LUMP_RECORD records[MODEL_TABLE_SIZE];
    const int32_t count =
        ReadLumpRecords(bytes, length, "model lump", MODEL_TABLE_SIZE, PACKED_MODEL_LIMIT, records);
    if (count < 0) return -1;
    int64_t total = 0;
    // Summed in 64 bits with the same stride the unpacking loop uses, so the total is exactly the
    // space that loop walks over.
    for (int32_t i = 0; i < count; i++) total += GetArenaStride(records[i].size);
    if (total > MODEL_ARENA_BYTES) return ReportDamagedModel("model lump", 0, "the models overflow the arena"), -1;
    if (!AllocModelArena()) return -1;
    uint8_t* out = ModelArena;
    // The step runs after i++, so records[i - 1] is the model just written: sizes 100 and 60 put
    // the models at 0, 104 and 168.
    for (int32_t i = 0; i < count; i++, out += GetArenaStride(records[i - 1].size)) {
        Unpack(records[i], out);
        ModelTable[i] = reinterpret_cast<MODEL*>(out);
    }
    ModelCount = count;
    // A separate loop, because a model may share the geometry of a later one; the whole table must
    // be filled before any check.
    for (int32_t i = 0; i < count; i++) {
        MODEL_ERROR error{};
        if (!CheckSharedGeometry(ModelTable[i], i, ModelTable, count, &error)) {
            ReportDamagedModel("model lump", i, error.text);
            FreeModelArena();
            return -1;
        }
    }
    PrepareInOrder(ModelTable, count, true);
    return count;
}

int32_t UnpackEventModels(const uint8_t* bytes, size_t length) {
    FreeEventModels();
    static LUMP_RECORD records[EVENT_MODEL_TABLE_SIZE];
    const int32_t count =
        ReadLumpRecords(bytes, length, "event model lump", EVENT_MODEL_TABLE_SIZE, EVENT_MODEL_LIMIT, records);
    if (count < 0) return -1;
    for (int32_t i = 0; i < count; i++) {
        uint8_t* out = static_cast<uint8_t*>(AllocateMemory(records[i].size, __FILE__, __LINE__));
        // The lump was read whole, so giving up here leaves the file where the next lump starts.
        if (!out) {
            FreeEventModels();
            MessageBoxA(MainWindow, "Not enogh memory for event models!", "Memory Error!", MB_OK);
            return 0;
        }
        Unpack(records[i], out);
        // Counted before the check below, so the new model is already in the table when a failure
        // calls FreeEventModels.
        EventModelTable[EventModelCount++] = reinterpret_cast<MODEL*>(out);
        MODEL_ERROR error{};
        if (!CheckSharedGeometry(EventModelTable[i], -1, ModelTable, ModelCount, &error)) {
            ReportDamagedModel("event model lump", i, error.text);
            FreeEventModels();
            return -1;
        }
    }
    PrepareInOrder(EventModelTable, EventModelCount, false);
    return EventModelCount;
}
