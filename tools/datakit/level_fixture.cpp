/*
 * Builds a small level in memory from made-up palettes, pages, models and names, and can write it
 * to disk with its side files. BuildFixtureLevel gathers the lumps from the static helpers and the
 * level writer's encoders; WriteFixtureLevel starts from that level, drops one lump and adds page
 * palettes, cosmetics, denting and the view table. The data is tied together by position: a
 * model's name and its record share an index, and the page palettes refer to slots that
 * FixturePalettes defines.
 */
#include "datakit/level_fixture.h"

#include <cstdio>
#include <string>

#include "datakit/model_writer.h"
#include "vehicles/car_model_names.h"
#include "vehicles/denting.h"
#include "world/level_pages.h"

const char* const FixtureModelNames[6] = {"TOWER", "BLOCK", "HUBCAP", "CLEANWHEEL", "FASTWHEEL", "DAMWHEEL"};

static std::vector<PALETTE_SPEC> FixturePalettes() {
    std::vector<PALETTE_SPEC> palettes;
    for (int16_t slot : {0, 1, 19}) {
        PALETTE_SPEC palette{slot, {}};
        // A colour tells its own index and slot: entry 1 of slot 19 is 0x01FE13, which is red 1,
        // green 254 and blue 19.
        for (uint32_t i = 0; i < 256; i++) palette.colours[i] = (i << 16) | ((255 - i) << 8) | uint32_t(slot);
        palettes.push_back(palette);
    }
    return palettes;
}

// Pages 0-1 resident pair, 2 resident 16-bit, 3-4 pair kept in RAM, 5 the player's car (type 0)
// resident, 6 another car's page, 7-8 the player's car kept in RAM, 9 dropped.
static std::vector<PAGE_ENTRY_SPEC> FixturePages() {
    // These seven entries make ten pages, because a pair counts as two. No two pages have the same
    // fill, so a page can be told by its content.
    return {
        PairEntry(PAGE_ENTRY_RESIDENT, 0, 1, 2),      Page16Entry(PAGE_ENTRY_RESIDENT, 0, 0x7c00),
        PairEntry(PAGE_ENTRY_RAM, 0, 3, 4),           Page16Entry(PAGE_ENTRY_PLAYER_CAR, 0, 0x03e0),
        Page16Entry(PAGE_ENTRY_PLAYER_CAR, 3, 0x001f), PairEntry(PAGE_ENTRY_PLAYER_RAM, 0, 7, 8),
        Page16Entry(0, 0, 0x7fff),
    };
}

// Stand-in car bodies under the names the game looks for: the player's first car type, the
// police car and the civilian cars.
static std::vector<std::string> FixtureCarModelNames() {
    char clean[32], damaged[32];
    std::snprintf(clean, sizeof clean, PLAYER_CLEAN_MODEL_FORMAT, 1);
    std::snprintf(damaged, sizeof damaged, PLAYER_DAMAGED_MODEL_FORMAT, 1);
    std::vector<std::string> names = {clean, damaged, COP_CLEAN_MODEL_NAME, COP_DAMAGED_MODEL_NAME, COP_LOW_MODEL_NAME};
    // Nine numbers in three forms give 27 names, CIVCAR1CLEAN to CIVCAR9LOW. With the five above
    // that makes 32, which must equal FIXTURE_CAR_MODELS, the number of car records FixtureModels
    // adds.
    for (int n = 1; n <= 9; n++)
        for (const char* form : {"CLEAN", "DAM", "LOW"}) names.push_back("CIVCAR" + std::to_string(n) + form);
    return names;
}

static LUMP_BYTES FixtureModels() {
    PackedModelSpec tower = CubeModel(5, 400.0f);
    tower.sharedModel = 1;  // its own vertices and planes are counted, and the block's used
    PackedModelSpec block = CubeModel(5, 400.0f);
    block.flags = 0x80;  // sea
    // The block must stay at index 1, the number the tower's sharedModel holds. Tower, block,
    // wheels, cars is also the order of the names in lump 12, so a record added here needs a name
    // at the same place.
    std::vector<std::vector<uint8_t>> records = {WritePackedModel(tower), WritePackedModel(block)};
    for (int wheel = 0; wheel < 4; wheel++) records.push_back(WritePackedModel(CubeModel(1, 30.0f + 5.0f * wheel)));
    for (int car = 0; car < FIXTURE_CAR_MODELS; car++)
        records.push_back(WritePackedModel(CubeModel(1, 150.0f)));
    return WriteModelLump(records);
}

static LUMP_BYTES FixtureEventModels() {
    return WriteModelLump({WritePackedModel(CubeModel(0, 50.0f)), WritePackedModel(CubeModel(4, 60.0f))});
}

LEVEL_WRITER BuildFixtureLevel() {
    LEVEL_WRITER level;
    AddLump(&level, 0, EncodeTexturePages(FixturePalettes(), FixturePages()));
    AddLump(&level, 1, FixtureModels());
    AddLump(&level, 4, EncodeLump4(2));
    AddLump(&level, 5,
            EncodeTextureTable({TextureRecord("SEA", 2, 0, 0, 63, 63), TextureRecord("SKY", 0, 64, 0, 127, 31),
                                TextureRecord("SKYLINE", 1, 0, 32, 255, 63), TextureRecord("ROADSIGN", 3, 8, 8, 15, 15)}));
    // The round brackets matter: this is ten bytes of 0x5a, while braces would make a vector of
    // the two bytes 10 and 0x5a.
    AddLump(&level, 6, LUMP_BYTES(10, 0x5a));
    std::vector<std::string> names(std::begin(FixtureModelNames), std::end(FixtureModelNames));
    for (const std::string& name : FixtureCarModelNames()) names.push_back(name);
    AddLump(&level, 12, EncodeModelNames(names));
    AddLump(&level, 13, FixtureEventModels());
    AddLump(&level, 15, EncodePageLists({{0, 2}, {3, 5, 7}}));
    AddLump(&level, 18, LUMP_BYTES(16, 0xee));
    return level;
}

static CAR_COSMETICS FixtureCosmetic(int model) {
    CAR_COSMETICS record{};
    record.driveForce = int16_t(1000 + model);
    record.halfWidth = int16_t(80 + model);
    record.halfHeight = 60;
    record.halfLength = int16_t(200 + model);
    // The signs put one wheel in each corner: wheels 0 to 3 get (80, 140), (80, -140), (-80, 140)
    // and (-80, -140) as their first and third values.
    for (int w = 0; w < 4; w++) record.wheels[w] = {int16_t((w < 2 ? 1 : -1) * 80), -40, int16_t((w & 1 ? -1 : 1) * 140), {}};
    return record;
}

static LUMP_BYTES FixtureDenting() {
    static uint8_t lists[DENT_MODEL_COUNT][DENT_ZONE_COUNT][DENT_ZONE_VERTICES];
    static uint8_t shine[DENT_MODEL_COUNT][CAR_POLYGON_CODES], damage[DENT_MODEL_COUNT][CAR_POLYGON_CODES];
    for (int m = 0; m < DENT_MODEL_COUNT; m++) {
        for (int z = 0; z < DENT_ZONE_COUNT; z++) {
            // Each zone lists four vertices of its own and fills the rest with the end mark: zone
            // 2 holds 8, 9, 10, 11 and then DENT_LIST_END.
            for (int v = 0; v < DENT_ZONE_VERTICES; v++) lists[m][z][v] = v < 4 ? uint8_t(z * 4 + v) : DENT_LIST_END;
        }
        for (int p = 0; p < CAR_POLYGON_CODES; p++) {
            shine[m][p] = uint8_t(p % 3);
            damage[m][p] = uint8_t(p % 7);
        }
    }
    return EncodeDenting(&lists[0][0][0], &shine[0][0], &damage[0][0]);
}

int WriteFixtureLevel(const char* outDir) {
    const std::string dir = std::string(outDir) + "/";
    CAR_COSMETICS cosmetics[COSMETICS_COUNT];
    for (int m = 0; m < COSMETICS_COUNT; m++) cosmetics[m] = FixtureCosmetic(m);
    // Nothing releases event models before the event runtime does, so the written level has none.
    LEVEL_WRITER level = BuildFixtureLevel();
    std::erase_if(level.lumps, [](const LEVEL_WRITER::LUMP& lump) { return lump.id == 13; });
    // The chain stops at the first write that fails, so the files after it are not attempted and
    // those before it are not removed.
    return WriteLevelFile(level, (dir + "Levels/MIAMI_01.LEV").c_str()) &&
           WriteBytesFile((dir + "Levels/MIAMI.D3D").c_str(), EncodePagePalettes({{0, {1, 19}}, {3, {19}}, {0, {0}}})) &&
           WriteBytesFile((dir + "Levels/MIAMI_01.COS").c_str(), EncodeCosmetics(cosmetics)) &&
           WriteBytesFile((dir + "Levels/miami_01.DEN").c_str(), FixtureDenting()) &&
           WriteBytesFile((dir + "FRUSTRUM.DAT").c_str(), EncodeFrustumTable(BuildFrustumTable()));
}
