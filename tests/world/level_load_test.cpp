// The kit's fixture level loaded through the real file: every lump's records in their tables,
// the lookups by name, and a second level leaving nothing of the first.
#include <cstring>

#include "Engine/3dfx/model.h"
#include "Engine/3dfx/texture_cache.h"
#include "level_test_fixture.h"
#include "world/level_pages.h"
#include "world/regions.h"
#include "world/textures.h"

namespace {

// Writes a level file, loads it with LoadLevel and compares the global model, texture, page and
// palette tables with what the file should have put there. The loading tests set any game state
// first, since the city and the player's car type steer the load, then write, load and read the
// globals. Those globals outlive a load, so later tests load again and look for leftovers. Two
// tests need no file and call ClassifyModelDraw and ChooseLevelFileName directly.
TEST_F(LevelTest, TheFixtureLevelFillsEveryTableOfItsLumps) {
    WriteLevel(BuildFixtureLevel());
    ASSERT_EQ(LoadLevel(), 1) << Log();

    EXPECT_EQ(ModelCount, 6 + FIXTURE_CAR_MODELS);
    for (int i = 0; i < 6; i++) {
        ASSERT_NE(ModelTable[i], nullptr);
        EXPECT_EQ(FindModel(FixtureModelNames[i]), ModelTable[i]) << FixtureModelNames[i];
        EXPECT_EQ(FindModelIndex(FixtureModelNames[i]), i);
        EXPECT_TRUE(ModelTable[i]->flags & MODEL_FIXED_UP);
    }
    // The tower is listed before the block whose geometry it shares.
    EXPECT_EQ(ModelTable[0]->vertices, ModelTable[1]->vertices);
    EXPECT_FLOAT_EQ(ModelBounds[0].maxX, 400.0f);
    EXPECT_EQ(ModelDrawClass[0], DRAW_AT_ONCE);
    EXPECT_EQ(ModelDrawClass[1], DRAW_SEA);
    EXPECT_EQ(EventModelCount, FIXTURE_EVENT_MODELS);
    EXPECT_EQ(Lump4Records.count, 2);

    ASSERT_EQ(TextureDetailCount, 4);
    const TEXTURE_DETAIL* sky = FindTexture("SKYLINE");
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->page, 1);
    EXPECT_EQ(sky->height, 63);

    // Lists end at REGION_PAGE_LIST_END: region 0 holds pages 0 and 2, and region 2 has none, as
    // the mark is already its first entry.
    EXPECT_EQ(TexturePageLists[0][0], 0);
    EXPECT_EQ(TexturePageLists[0][1], 2);
    EXPECT_EQ(TexturePageLists[0][2], REGION_PAGE_LIST_END);
    EXPECT_EQ(TexturePageLists[1][2], 7);
    EXPECT_EQ(TexturePageLists[2][0], REGION_PAGE_LIST_END);

    EXPECT_TRUE(PalettePresent[0] && PalettePresent[1] && PalettePresent[19]);
    EXPECT_FALSE(PalettePresent[2]);
    EXPECT_EQ(PaletteTable[19][255], 0x00ff0013u);
}

// Resident pages get the flags of their kind; pages kept in RAM point into the RAM block.
TEST_F(LevelTest, EachKindOfTexturePageGetsItsFlagsAndRamCopies) {
    WriteLevel(BuildFixtureLevel());
    ASSERT_EQ(LoadLevel(), 1) << Log();
    const struct {
        int page;
        uint8_t flags;
        int ram;  // the byte a RAM copy starts with, -1 none
    } cases[] = {
        {0, 6, -1}, {1, 14, -1}, {2, 2, -1}, {3, 4, 3}, {4, 12, 4}, {5, 2, 0xe0},
        {6, 0, -1}, {7, 4, 7},   {8, 12, 8}, {9, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(TexturePages[c.page].flags, c.flags);
        const auto* pixels = static_cast<const uint8_t*>(TexturePages[c.page].pixels);
        if (c.ram < 0) {
            EXPECT_EQ(pixels, nullptr);
            continue;
        }
        ASSERT_NE(pixels, nullptr);
        EXPECT_GE(pixels, RamPageBuffer);
        EXPECT_LT(pixels, RamPageBuffer + RamPageBytesUsed);
        EXPECT_EQ(pixels[0], c.ram);
    }
    // Pages 3-4, 5 and 7-8: the sizing pass asked for exactly what the copies took.
    EXPECT_EQ(RamPageBytesUsed, 3 * PAGE16_BYTES);
}

// Dropped pairs up to page, then one resident entry.
std::vector<PAGE_ENTRY_SPEC> PagesUpTo(int page, PAGE_ENTRY_SPEC last) {
    // A dropped pair uses up two page numbers, so for page 24 twelve pairs cover 0 to 23 and the
    // last entry starts at 24. The page has to be even: 25 would give the same twelve pairs.
    std::vector<PAGE_ENTRY_SPEC> pages(size_t(page / 2), PairEntry(0, 0, 0, 0));
    pages.push_back(std::move(last));
    return pages;
}

// Which page is kept depends on CurrentCity. Cities 1 and 3 get identical page entries, yet city 1
// keeps page 25 and city 3 keeps nothing.
TEST_F(LevelTest, TheSkyPageIsKeptInRamWhereverItStands) {
    const struct {
        const char* what;
        int32_t city;
        std::vector<PAGE_ENTRY_SPEC> pages;
        int keptPage;  // -1 none
        int32_t bytes, sky16;
    } cases[] = {
        {"San Francisco, second of a pair", 1, PagesUpTo(24, PairEntry(PAGE_ENTRY_RESIDENT, 0, 9, 10)), 25, PAGE8_BYTES, 0},
        {"Miami, 16-bit", 0, PagesUpTo(28, Page16Entry(PAGE_ENTRY_RESIDENT, 0, 0x0a0a)), 28, PAGE16_BYTES, 1},
        {"New York, no sky in the level", 3, PagesUpTo(24, PairEntry(PAGE_ENTRY_RESIDENT, 0, 9, 10)), -1, 0, 0},
        {"interview, page 17", 4, PagesUpTo(16, PairEntry(PAGE_ENTRY_RESIDENT, 0, 9, 10)), 17, PAGE8_BYTES, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The city must be set before the load because it also picks the file: city 4 reads
        // IVIEW.LEV, while the others, with no LevelName set, read MIAMI_01.LEV.
        CurrentCity = c.city;
        WriteLevel(LevelOf(0, EncodeTexturePages({}, c.pages)), c.city == 4 ? "Levels/IVIEW.LEV" : "Levels/MIAMI_01.LEV");
        ASSERT_EQ(LoadLevel(), 1) << Log();
        EXPECT_EQ(RamPageBytesUsed, c.bytes);
        EXPECT_EQ(SkyPageIs16Bit, c.sky16);
        if (c.keptPage < 0) {
            EXPECT_EQ(RamPageBuffer, nullptr);
            continue;
        }
        ASSERT_NE(TexturePages[c.keptPage].pixels, nullptr);
        EXPECT_EQ(static_cast<uint8_t*>(TexturePages[c.keptPage].pixels), RamPageBuffer);
        // The kept page starts with 10 in each case: the pairs fill their second page with 10, and
        // 0x0a0a has 10 in both its bytes.
        EXPECT_EQ(RamPageBuffer[0], 10);
        // Flipping the lowest bit gives the other page of the pair, 25 to 24 or 17 to 16, which
        // must have no RAM copy.
        EXPECT_EQ(TexturePages[c.keptPage ^ 1].pixels, nullptr);
    }
}

TEST_F(LevelTest, ThePlayersCarPagesFollowTheCarType) {
    // Car pages are chosen during the load, so the type has to be set before LoadLevel; SetUp
    // leaves it at 0.
    PlayerCarType = 3;
    WriteLevel(BuildFixtureLevel());
    ASSERT_EQ(LoadLevel(), 1) << Log();
    EXPECT_EQ(TexturePages[5].flags, 0);  // car type 0's page is dropped
    EXPECT_EQ(TexturePages[5].pixels, nullptr);
    EXPECT_EQ(TexturePages[6].flags, 2);  // car type 3's page is resident and kept
    ASSERT_NE(TexturePages[6].pixels, nullptr);
    EXPECT_EQ(TexturePages[7].flags, 0);  // the RAM-only pair of car type 0 is dropped too

    // A pair of the player's car is resident and both its pages are kept.
    WriteLevel(LevelOf(0, EncodeTexturePages({}, {PairEntry(PAGE_ENTRY_PLAYER_CAR, 3, 5, 6)})));
    ASSERT_EQ(LoadLevel(), 1) << Log();
    EXPECT_EQ(TexturePages[0].flags, 6);
    EXPECT_EQ(TexturePages[1].flags, 14);
    ASSERT_NE(TexturePages[1].pixels, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(TexturePages[1].pixels)[0], 6);
    EXPECT_EQ(RamPageBytesUsed, 2 * PAGE8_BYTES);
}

// Neighbouring rows share a bit, which pins the order of the rules: 0x08 with 0x1000 gives
// DRAW_LATE, but 0x1000 with 0x80 gives DRAW_ALPHA. Attribute 0x800 alone hides a model by day and
// draws it at once by night.
TEST_F(LevelTest, TheDrawClassFollowsTheFirstRuleThatHolds) {
    MODEL model{};
    const struct {
        uint16_t flags;
        uint32_t attributes;
        int night;
        uint8_t expected;
    } cases[] = {
        {0x0800 | 0x08, 0, 0, DRAW_GROUND_SHADOW}, {0x08 | 0x1000, 0, 0, DRAW_LATE},
        {0x1000 | 0x80, 0, 0, DRAW_ALPHA},         {0x80 | 0x40, 0x02, 0, DRAW_SEA},
        {0x40, 0x02, 0, DRAW_TRANSLUCENT},         {0, 0x02 | 0x800, 0, DRAW_PALETTE_19},
        {0, 0x800, 0, DRAW_HIDDEN},                {0, 0x800, 1, DRAW_AT_ONCE},
        {0x01, 0, 0, DRAW_AT_ONCE},
    };
    for (const auto& c : cases) {
        model.flags = c.flags;
        model.worldFlags = c.attributes;
        EXPECT_EQ(ClassifyModelDraw(&model, c.night), c.expected) << std::hex << c.flags << " " << c.attributes;
    }
}

TEST_F(LevelTest, ASecondLevelLeavesNothingOfTheFirst) {
    WriteLevel(BuildFixtureLevel());
    ASSERT_EQ(LoadLevel(), 1) << Log();
    // Without RAM pages in the first level, the null check after the second load would prove
    // nothing.
    ASSERT_NE(RamPageBuffer, nullptr);
    // Lump 18 is passed over when loading, so this level loads with success yet fills no table.
    WriteLevel(LevelOf(18, LUMP_BYTES(4, 0)));
    ASSERT_EQ(LoadLevel(), 1) << Log();
    EXPECT_EQ(ModelCount, 0);
    EXPECT_EQ(ModelArena, nullptr);
    EXPECT_EQ(EventModelCount, 0);
    EXPECT_EQ(ModelNames, nullptr);
    EXPECT_EQ(FindModel("HUBCAP"), nullptr);
    EXPECT_EQ(FindModelIndex("HUBCAP"), -1);
    EXPECT_EQ(TextureDetailCount, 0);
    EXPECT_EQ(FindTexture("SEA"), nullptr);
    EXPECT_EQ(Lump4Records.count, 0);
    EXPECT_EQ(RamPageBuffer, nullptr);
    EXPECT_EQ(TexturePages[3].pixels, nullptr);
    EXPECT_EQ(TexturePages[0].flags, 0);
    EXPECT_FALSE(PalettePresent[1]);
    // An emptied list must begin with the end mark, since 0 would name page 0.
    EXPECT_EQ(TexturePageLists[0][0], REGION_PAGE_LIST_END);
}

TEST_F(LevelTest, AMissingLevelFileIsNotLoaded) {
    EXPECT_EQ(LoadLevel(), 0);
    EXPECT_EQ(ModelCount, 0);
    EXPECT_EQ(ModelNames, nullptr);
}

// The motel wins over the interview, and the interview flag over the city. Cities 4 and 5 have
// fixed files; otherwise LevelName is used, and a null name or one with a path in it falls back to
// Miami_01.lev.
TEST_F(LevelTest, TheLevelFileFollowsTheGameState) {
    char name[64];
    const struct {
        int32_t motel, interview, city;
        const char* level;
        const char* expected;
    } cases[] = {
        {1, 1, 4, "NY_01.LEV", "Levels\\flat.lev"},     {0, 1, 0, "NY_01.LEV", "Levels\\iview.lev"},
        {0, 0, 4, nullptr, "Levels\\iview.lev"},        {0, 0, 5, "NY_01.LEV", "Levels\\train.lev"},
        {0, 0, 3, "NY_01.LEV", "Levels\\NY_01.LEV"},    {0, 0, 0, nullptr, "Levels\\Miami_01.lev"},
        {0, 0, 0, "..\\secret", "Levels\\Miami_01.lev"},
    };
    for (const auto& c : cases) {
        MotelActive = c.motel;
        InterviewActive = c.interview;
        CurrentCity = c.city;
        char level[32] = {};
        if (c.level) std::snprintf(level, sizeof level, "%s", c.level);
        MissionState.LevelName = c.level ? level : nullptr;
        EXPECT_STREQ(ChooseLevelFileName(name, sizeof name), c.expected);
    }
    // LevelName pointed into a buffer local to the loop body, which no longer exists here.
    MissionState.LevelName = nullptr;
}

TEST_F(LevelTest, ALevelCanBeLoadedAgainAndAgain) {
    WriteLevel(BuildFixtureLevel());
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(LoadLevel(), 1) << Log();
        EXPECT_EQ(ModelCount, 6 + FIXTURE_CAR_MODELS);
        EXPECT_EQ(EventModelCount, FIXTURE_EVENT_MODELS);
        // The byte count must start afresh with each load; adding to the old one would give six
        // pages' worth on the second pass.
        EXPECT_EQ(RamPageBytesUsed, 3 * PAGE16_BYTES);
    }
}

}  // namespace
