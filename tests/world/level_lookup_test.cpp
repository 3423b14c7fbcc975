// Textures and models found by name in a level's tables, by the matching rules of each.
#include "datakit/model_writer.h"
#include "level_test_fixture.h"
#include "world/textures.h"

namespace {

// Looks up textures and models by name in small levels built for the purpose. Texture names
// compare with case and on eight letters at most, while models are matched exactly by FindModel
// and without regard to case by FindModelIndex. Each level is written and loaded first, because
// the lookups read the tables LoadLevel fills.
TEST_F(LevelTest, TexturesAreFoundOnTheirFirstEightLetters) {
    WriteLevel(LevelOf(5, EncodeTextureTable({TextureRecord("SKYLINE", 1, 0, 0, 0, 0),
                                              TextureRecord("SKY", 2, 0, 0, 0, 0),
                                              TextureRecord("ABCDEFGH", 3, 0, 0, 0, 0),
                                              TextureRecord("SKY", 4, 0, 0, 0, 0),
                                              TextureRecord("lower", 5, 0, 0, 0, 0)})));
    ASSERT_EQ(LoadLevel(), 1) << Log();
    const struct {
        const char* name;
        int page;  // -1 not found
    } cases[] = {
        {"SKY", 2},         // the 3-letter record, not the longer one before it
        {"SKYLINE", 1},     {"SKYL", -1}, {"ABCDEFGHIJ", 3}, {"ABCDEFG", -1},
        {"LOWER", -1},      {"lower", 5}, {"", -1},
    };
    // ABCDEFGHIJ finds ABCDEFGH because letters after the eighth don't count, but the shorter
    // ABCDEFG matches nothing. SKY stands on pages 2 and 4, and the first record wins.
    for (const auto& c : cases) {
        const TEXTURE_DETAIL* found = FindTexture(c.name);
        if (c.page < 0) {
            EXPECT_EQ(found, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(found->page, c.page) << c.name;
    }
    EXPECT_EQ(FindTexture(nullptr), nullptr);
}

TEST_F(LevelTest, ModelsAreFoundByExactNameOrIgnoringCase) {
    LEVEL_WRITER level;
    const auto cube = WritePackedModel(CubeModel(0, 10.0f));
    AddLump(&level, 1, WriteModelLump({cube, cube, cube}));
    // Names pair with models by position. LAMP names models 0 and 2, and both lookups must stop at
    // 0.
    AddLump(&level, 12, EncodeModelNames({"LAMP", "Tree", "LAMP"}));
    WriteLevel(level);
    ASSERT_EQ(LoadLevel(), 1) << Log();
    const struct {
        const char* name;
        int exact, anyCase;
    } cases[] = {
        {"LAMP", 0, 0}, {"lamp", -1, 0}, {"Tree", 1, 1}, {"TREE", -1, 1}, {"TRE", -1, -1}, {"", -1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindModel(c.name), c.exact < 0 ? nullptr : ModelTable[c.exact]) << c.name;
        EXPECT_EQ(FindModelIndex(c.name), c.anyCase) << c.name;
    }
}

// More names than models, fewer names than models, or none at all: the walk stays in the block.
TEST_F(LevelTest, TheNameWalkStopsAtTheModelsAndAtTheNames) {
    const auto cube = WritePackedModel(CubeModel(0, 10.0f));
    // B is in the names but has no model, so it is not found; C is sought among three models with
    // a single name, where the walk must end after A.
    struct {
        std::vector<std::vector<uint8_t>> models;
        std::vector<std::string> names;
        bool withNames;
        const char* name;
        int expected;
    } cases[] = {
        {{cube}, {"A", "B"}, true, "B", -1},
        {{cube, cube, cube}, {"A"}, true, "A", 0},
        {{cube, cube, cube}, {"A"}, true, "C", -1},
        {{cube}, {}, false, "A", -1},
    };
    for (const auto& c : cases) {
        LEVEL_WRITER level;
        AddLump(&level, 1, WriteModelLump(c.models));
        // An empty lump 12 is refused at load, so the case without names leaves the lump out
        // altogether.
        if (c.withNames) AddLump(&level, 12, EncodeModelNames(c.names));
        WriteLevel(level);
        ASSERT_EQ(LoadLevel(), 1) << Log();
        EXPECT_EQ(FindModelIndex(c.name), c.expected) << c.name;
        EXPECT_EQ(FindModel(c.name), c.expected < 0 ? nullptr : ModelTable[c.expected]) << c.name;
    }
}

}  // namespace
