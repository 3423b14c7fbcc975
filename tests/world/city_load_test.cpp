// The sample city as the kit writes it, read by the game's own loaders: the level file with
// every lump, and the cosmetics, denting, page-palette and frustum files, with no error logged.
#include <cstring>

#include "datakit/city_level.h"
#include "datakit/city_meshes.h"
#include "datakit/city_plan.h"
#include "level_test_fixture.h"
#include "Engine/3dfx/texture_cache.h"
#include "platform/gamestart.h"
#include "vehicles/car_model_names.h"
#include "world/regions.h"
#include "world/roadbits.h"
#include "world/textures.h"

namespace {

class CityLoadTest : public LevelTest {
  protected:
    void SetUp() override {
        LevelTest::SetUp();
        ASSERT_EQ(WriteCityLevel("."), 1);
        AllocRegionData();
        AllocRoadTiles();
    }
    void TearDown() override {
        FreeMapRegions();
        FreeRegionData();
        FreeRoadTiles();
        LevelTest::TearDown();
    }
    // Lines of the debug log that tell of a damaged level or a missing model.
    static bool LogHasErrors(const std::string& log) {
        for (const char* word : {"LoadLevel", "Could not", "damaged", "refused", "ERROR", "failed"})
            if (log.find(word) != std::string::npos) return true;
        return false;
    }
};

TEST_F(CityLoadTest, TheLevelLoadsWithEveryLumpAndNoError) {
    ASSERT_EQ(LoadLevel(), 1) << Log();
    EXPECT_FALSE(LogHasErrors(Log())) << Log();
    EXPECT_EQ(ModelCount, int32_t(CityModels.size()));
    EXPECT_EQ(TextureDetailCount, int32_t(CityTextureNames.size()));
    EXPECT_EQ(RoadCount, CityPlan.roadCount);
    EXPECT_EQ(JunctionCount, CityPlan.junctionCount);
    EXPECT_EQ(MapRegionCount, CITY_REGIONS_ACROSS * CITY_REGIONS_DOWN);
    EXPECT_EQ(StaticObjectCount, CityPlan.buildingCount);
    // The wheels, the sea and the cars are found by the names the game asks for.
    for (const char* name : {"HUBCAP", "CLEANWHEEL", "FASTWHEEL", "DAMWHEEL", COP_CLEAN_MODEL_NAME, COP_DAMAGED_MODEL_NAME,
                             COP_LOW_MODEL_NAME, "CIVCAR1CLEAN", "CIVCAR9LOW", "PLAYER1CLEAN", "PLAYER18DAM"})
        EXPECT_NE(FindModel(name), nullptr) << name;
    for (const char* name : {"SEA", "CARSHINE", "SKID", "CARSHAD", "MAP_X", "DOT", "PCSKY", "0BD1", "5BD11"})
        EXPECT_NE(FindTexture(name), nullptr) << name;
    // The sky page keeps a RAM copy for the weather skies.
    const TEXTURE_DETAIL* sky = FindTexture("PCSKY");
    ASSERT_NE(sky, nullptr);
    EXPECT_NE(TexturePages[sky->page].pixels, nullptr);
    EXPECT_EQ(SkyPageIs16Bit, 1);
}

TEST_F(CityLoadTest, TheSideFilesLoad) {
    LoadCosmeticsAndDenting();
    const std::string log = Log();
    EXPECT_NE(log.find("*** Cosmetics data loaded ***"), std::string::npos) << log;
    EXPECT_NE(log.find("*** Dentings data loaded ***"), std::string::npos) << log;
    EXPECT_EQ(std::memcmp(&CarCosmetics[1], &CityCosmetics[1], sizeof(CAR_COSMETICS)), 0);
    LoadPagePalettes("LEVELS\\MIAMI.D3D");
    EXPECT_EQ(PagePaletteCount, 8) << "the four kept pages and the four of the credits";
    EXPECT_EQ(LoadFrustumTable(), 0);
    EXPECT_FALSE(LogHasErrors(Log())) << Log();
}

}  // namespace
