// Every level the kit writes keeps within the tables the game reads it into: the models and
// their arena, the packed-model and event-model buffers, the roads and junctions, the objects
// and links of each map region and the region data, the page lists, and the resident pages
// that texture memory holds. No reader of the game checks these counts, so the writer must.
#include <gtest/gtest.h>

#include <string>

#include "Engine/3dfx/model.h"
#include "datakit/city_events.h"
#include "datakit/city_level.h"
#include "datakit/city_lumps.h"
#include "datakit/city_meshes.h"
#include "datakit/city_styles.h"
#include "datakit/city_textures.h"

namespace {

constexpr size_t MODEL_TABLE_SIZE = 1152;
constexpr int64_t MODEL_ARENA_BYTES = 4194304;
constexpr size_t PACKED_MODEL_LIMIT = 131072, EVENT_MODEL_LIMIT = 524288;
constexpr int ROAD_LIMIT = 2048, JUNCTION_LIMIT = 1024;
constexpr size_t REGION_OBJECT_LIMIT = 8192, REGION_LINK_LIMIT = 20480;
constexpr size_t REGION_DATA_BYTES = 3 * 1024 * 1024;
constexpr int RESIDENT_PAIRS = 16;

class CityCapacityTest : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        CurrentCityStyle = &CityStyles[GetParam()];
        BuildCityPlanOfStyle();
        BuildCityTextures();
        BuildCityModels();
    }
    void TearDown() override {
        CurrentCityStyle = &CityStyles[0];
        BuildCityPlanOfStyle();
    }
};

TEST_P(CityCapacityTest, TheLevelFitsTheGamesTables) {
    SCOPED_TRACE(CurrentCityStyle->level);
    ASSERT_LE(CityModels.size(), MODEL_TABLE_SIZE);
    int64_t arena = 0;
    for (const CITY_MESH& mesh : CityModels) {
        const LUMP_BYTES packed = PackCityMesh(mesh);
        EXPECT_LE(packed.size(), PACKED_MODEL_LIMIT) << mesh.name;
        const int32_t size = MeasurePackedModel(packed.data(), packed.size(), nullptr);
        ASSERT_GT(size, 0) << mesh.name;
        arena += size;
    }
    EXPECT_LE(arena, MODEL_ARENA_BYTES);
    for (const CITY_MESH& mesh : CityEventModels()) {
        const LUMP_BYTES packed = PackCityMesh(mesh);
        EXPECT_LE(packed.size(), EVENT_MODEL_LIMIT) << mesh.name;
        EXPECT_LE(MeasurePackedModel(packed.data(), packed.size(), nullptr), int32_t(EVENT_MODEL_LIMIT)) << mesh.name;
    }
    EXPECT_LE(CityPlan.roadCount, ROAD_LIMIT);
    EXPECT_LE(CityPlan.junctionCount, JUNCTION_LIMIT);
    const MAP_LUMP_SPEC map = CityMapSpec();
    size_t regionBytes = 0;
    for (size_t r = 0; r < map.regions.size(); r++) {
        EXPECT_LE(map.regions[r].objects.size(), REGION_OBJECT_LIMIT) << "region " << r;
        EXPECT_LE(map.regions[r].links.size(), REGION_LINK_LIMIT) << "region " << r;
        regionBytes += EncodeRegionBlock(map.regions[r]).size();
    }
    EXPECT_LE(regionBytes, REGION_DATA_BYTES);
    EXPECT_EQ(EncodeCityPageLists().size(), size_t(1024 * 70));
    // Resident 16-bit pages count as a pair each; one player car page is resident too.
    int pairs = 1;
    for (const CITY_PAGE_ENTRY& entry : CityPages)
        if (entry.flags & PAGE_ENTRY_RESIDENT) pairs++;
    EXPECT_LE(pairs, RESIDENT_PAIRS);
}

INSTANTIATE_TEST_SUITE_P(Cities, CityCapacityTest, testing::Range(0, CITY_STYLE_COUNT),
                         [](const testing::TestParamInfo<int>& info) {
                             const std::string level = CityStyles[info.param].level;
                             return level.substr(0, level.find_first_of("_."));
                         });

}  // namespace
