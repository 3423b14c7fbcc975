// The sample city's models, textures and side files: the model lump passes the game's unpacker,
// the cars keep within the per-car buffers, every face lies on its plane and faces out of a
// closed model, the names the game looks up exist, and the side files have their layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "Engine/3dfx/model.h"
#include "datakit/city_level.h"
#include "datakit/city_meshes.h"
#include "datakit/city_plan.h"
#include "datakit/city_textures.h"
#include "vehicles/car_model_names.h"
#include "world/models.h"

namespace {

class CityAssetsTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        BuildCityPlan(CITY_DEFAULT_SEED);
        BuildCityTextures();
        BuildCityModels();
    }
};

std::vector<std::string> RequiredModelNames() {
    std::vector<std::string> names = {"HUBCAP", "CLEANWHEEL", "FASTWHEEL", "DAMWHEEL", COP_CLEAN_MODEL_NAME,
                                      COP_DAMAGED_MODEL_NAME, COP_LOW_MODEL_NAME};
    char name[32];
    for (int n = 1; n <= 9; n++)
        for (const char* form : {"CIVCAR%dCLEAN", "CIVCAR%dDAM", "CIVCAR%dLOW"}) {
            std::snprintf(name, sizeof name, form, n);
            names.push_back(name);
        }
    for (int type = 1; type <= CITY_PLAYER_CAR_TYPES; type++)
        for (const char* form : {PLAYER_CLEAN_MODEL_FORMAT, PLAYER_DAMAGED_MODEL_FORMAT}) {
            std::snprintf(name, sizeof name, form, type);
            names.push_back(name);
        }
    return names;
}

TEST_F(CityAssetsTest, TheGameUnpacksEveryModel) {
    const LUMP_BYTES lump = EncodeCityModels();
    ASSERT_EQ(UnpackModels(lump.data(), lump.size()), int32_t(CityModels.size()));
    EXPECT_LE(CityModels.size(), size_t(MODEL_TABLE_SIZE));
    for (size_t i = 0; i < CityModels.size(); i++) {
        ASSERT_NE(ModelTable[i], nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(ModelTable[i]) % alignof(MODEL), 0u) << CityModels[i].name;
        EXPECT_EQ(ModelTable[i]->polygonCount, CityModels[i].polygons.size()) << CityModels[i].name;
        EXPECT_EQ(ModelTable[i]->worldFlags, CityModels[i].worldFlags);
    }
    // The sea tile is the water the ground queries look for.
    EXPECT_TRUE(ModelTable[CITY_MODEL_SEA]->flags & MODEL_SEA);
    FreeModelArena();
}

TEST_F(CityAssetsTest, NamesTheGameLooksUpExistOnce) {
    std::set<std::string> seen;
    for (const CITY_MESH& m : CityModels) EXPECT_TRUE(seen.insert(m.name).second) << m.name;
    for (const std::string& name : RequiredModelNames()) EXPECT_GE(FindCityModel(name.c_str()), 0) << name;
    EXPECT_EQ(FindCityModel("LANE"), CITY_MODEL_LANE);
    EXPECT_EQ(FindCityModel("SEATILE"), CITY_MODEL_SEA);
    EXPECT_EQ(FindCityModel("DAMWHEEL"), CITY_MODEL_DAMAGED_WHEEL);
    EXPECT_EQ(FindCityModel("SKY3"), 3);
}

// The car buffers hold 260 vertices, 368 planes and 38272 bytes of polygons; a traffic car's
// damaged polygons are swapped in only when both lists agree polygon for polygon.
TEST_F(CityAssetsTest, CarsFitTheCarBuffersAndTheirDamagedTwins) {
    for (size_t i = CITY_MODEL_CARS; i < CityModels.size(); i++) {
        const CITY_MESH& m = CityModels[i];
        if (m.name.rfind("BLD", 0) == 0) continue;
        EXPECT_LE(m.vertices.size(), 260u) << m.name;
        EXPECT_LE(m.polygons.size(), 368u) << m.name;
        size_t bytes = 0;
        for (const CITY_POLYGON& p : m.polygons) bytes += size_t(PolygonSizeTable[p.type]);
        EXPECT_LE(bytes, 38272u) << m.name;
        const size_t at = m.name.find("CLEAN");
        if (at == std::string::npos) continue;
        const int damaged = FindCityModel((m.name.substr(0, at) + "DAM").c_str());
        ASSERT_GE(damaged, 0) << m.name;
        const CITY_MESH& d = CityModels[size_t(damaged)];
        ASSERT_EQ(d.polygons.size(), m.polygons.size()) << m.name;
        ASSERT_EQ(d.vertices.size(), m.vertices.size()) << m.name;
        for (size_t k = 0; k < m.polygons.size(); k++) EXPECT_EQ(d.polygons[k].type, m.polygons[k].type);
    }
}

// Each corner lies on its polygon's plane; a closed model's centre lies behind every face, so
// each face is seen from outside; and the texels stay inside their page's used texture.
TEST_F(CityAssetsTest, FacesLieOnTheirPlanesAndLookOut) {
    for (const CITY_MESH& m : CityModels) {
        const bool closed = m.name.rfind("BLD", 0) == 0 || m.name.find("LOW") != std::string::npos;
        std::array<float, 3> centre{0, 0, 0};
        for (const auto& v : m.vertices)
            for (int k = 0; k < 3; k++) centre[k] += v[k] / float(m.vertices.size());
        for (const CITY_POLYGON& p : m.polygons) {
            const int corners = (p.type & POLY_QUAD) ? 4 : 3;
            const float length = std::sqrt(p.plane[0] * p.plane[0] + p.plane[1] * p.plane[1] + p.plane[2] * p.plane[2]);
            EXPECT_NEAR(length, 1.0f, 1e-4f) << m.name;
            for (int c = 0; c < corners; c++) {
                ASSERT_LT(p.vertices[c], m.vertices.size()) << m.name;
                const auto& v = m.vertices[p.vertices[c]];
                EXPECT_NEAR(p.plane[0] * v[0] + p.plane[1] * v[1] + p.plane[2] * v[2], p.plane[3], 1.0f) << m.name;
            }
            if (closed) {
                const float side = p.plane[0] * centre[0] + p.plane[1] * centre[1] + p.plane[2] * centre[2] - p.plane[3];
                EXPECT_GT(side, 0.0f) << m.name << " has a face turned inward";
            }
            EXPECT_TRUE(p.page < CITY_PAGE_UNUSED_FIRST || p.page == CITY_PAGE_SKY) << m.name;
        }
    }
}

// A ground tile is seen from above (y grows downward in the drawing frame).
TEST_F(CityAssetsTest, GroundTilesFaceTheSky) {
    for (uint16_t model = CITY_MODEL_LANE; model <= CITY_MODEL_SEA; model++) {
        const CITY_POLYGON& p = CityModels[model].polygons[0];
        const float eye[3] = {0.0f, -1000.0f, 0.0f};
        EXPECT_LT(p.plane[0] * eye[0] + p.plane[1] * eye[1] + p.plane[2] * eye[2] - p.plane[3], 0.0f)
            << CityModels[model].name;
    }
}

const TEXTURE_DETAIL* FindCityTexture(const char* name) {
    for (const TEXTURE_DETAIL& t : CityTextureNames)
        if (std::strncmp(t.name, name, TEXTURE_NAME_LENGTH) == 0) return &t;
    return nullptr;
}

TEST_F(CityAssetsTest, NamedTexturesFitTheirPages) {
    std::set<std::string> seen;
    for (const TEXTURE_DETAIL& t : CityTextureNames) {
        const std::string name(t.name, strnlen(t.name, TEXTURE_NAME_LENGTH));
        EXPECT_TRUE(seen.insert(name).second) << name;
        EXPECT_LE(t.u + t.width, 256) << name;
        EXPECT_LE(t.v + t.height, 256) << name;
        EXPECT_LT(t.page, CITY_PAGE_COUNT) << name;
    }
    for (const char* name : {"MAP_X", "DOT", "CARSHINE", "SKID", "CARSHAD", "SEA", "LIGHT", "SMOKE", "SPARK",
                             "DEBRIS", "CARLIGHT", "PCSKY", "MIANIGHT", "MIAMRAIN", "MIAMDAWN"})
        EXPECT_NE(FindCityTexture(name), nullptr) << name;
    // The weather skies are copied over the day sky's place, so they have its size.
    const TEXTURE_DETAIL* day = FindCityTexture("PCSKY");
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->page, CITY_PAGE_SKY);
    for (const char* name : {"MIANIGHT", "MIAMRAIN", "MIAMDAWN"}) {
        const TEXTURE_DETAIL* t = FindCityTexture(name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->page, CITY_PAGE_SKY);
        EXPECT_EQ(t->width, day->width);
        EXPECT_EQ(t->height, day->height);
    }
}

// Every player car type has its eleven groups at six stages on its own page.
TEST_F(CityAssetsTest, PlayerCarsHaveEveryDamageTexture) {
    char name[16];
    for (int type = 0; type < CITY_PLAYER_CAR_TYPES; type++)
        for (int group = 1; group <= CAR_TEXTURE_GROUPS; group++)
            for (int stage = 0; stage < CAR_DAMAGE_STAGES; stage++) {
                std::snprintf(name, sizeof name, CityDamageFamilies[type], stage, group);
                const TEXTURE_DETAIL* t = FindCityTexture(name);
                ASSERT_NE(t, nullptr) << name;
                EXPECT_EQ(t->page, CITY_PAGE_PLAYER_FIRST + type) << name;
            }
}

// Pages follow each other without gaps, pairs counting two; the sky page and the player's pages
// have the kinds the texture loader expects.
TEST_F(CityAssetsTest, PagesAreNumberedInFileOrder) {
    int page = 0;
    for (const CITY_PAGE_ENTRY& entry : CityPages) {
        EXPECT_EQ(entry.page, page);
        const bool pair = entry.flags & PAGE_ENTRY_PAIR;
        if (entry.page == CITY_PAGE_SKY) {
            EXPECT_EQ(entry.flags, PAGE_ENTRY_RESIDENT);
        }
        if (entry.page >= CITY_PAGE_PLAYER_FIRST && entry.page < CITY_PAGE_PLAYER_FIRST + CITY_PLAYER_CAR_TYPES) {
            EXPECT_EQ(entry.flags, PAGE_ENTRY_PLAYER_CAR);
            EXPECT_EQ(entry.id, entry.page - CITY_PAGE_PLAYER_FIRST);
        }
        EXPECT_EQ(pair ? entry.pixels8[1].size() : entry.pixels16.size(), 65536u);
        page += pair ? 2 : 1;
    }
    EXPECT_EQ(page, CITY_PAGE_COUNT);
}

TEST_F(CityAssetsTest, SameBytesEveryTime) {
    const LUMP_BYTES level = EncodeLevelFile(BuildCityLevel());
    BuildCityPlan(CITY_DEFAULT_SEED);
    BuildCityTextures();
    BuildCityModels();
    EXPECT_EQ(level, EncodeLevelFile(BuildCityLevel()));
}

// The level file is a count and lumps back to back, each exactly as long as it says.
TEST_F(CityAssetsTest, LevelFileLumpsAddUp) {
    const LUMP_BYTES level = EncodeLevelFile(BuildCityLevel());
    auto read32 = [&level](size_t at) {
        int32_t v;
        std::memcpy(&v, &level[at], 4);
        return v;
    };
    const int32_t count = read32(0);
    size_t at = 4;
    std::set<int32_t> ids;
    for (int32_t i = 0; i < count; i++) {
        ASSERT_LE(at + 8, level.size());
        ids.insert(read32(at));
        at += 8 + size_t(read32(at + 4));
    }
    EXPECT_EQ(at, level.size());
    for (int32_t id : {0, 1, 2, 5, 7, 8, 9, 10, 11, 12, 15, 16, 17}) EXPECT_TRUE(ids.count(id)) << id;
    // The model-name lump names the models in number order.
    const LUMP_BYTES names = EncodeCityModelNames();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(names.data())), "SKY0");
    EXPECT_EQ(EncodeCityPageLists().size(), 71680u);
}

TEST_F(CityAssetsTest, SideFilesHaveTheirLayouts) {
    const LUMP_BYTES cosmetics = EncodeCityCosmetics();
    ASSERT_EQ(cosmetics.size(), 4368u);
    // Field by field it is the record's own layout.
    EXPECT_EQ(std::memcmp(cosmetics.data(), CityCosmetics, sizeof CityCosmetics), 0);
    EXPECT_EQ(EncodeCityDenting().size(), 14592u);
    // The page-palette file: a count, then per entry the page, k and k palette slots; every
    // kept 8-bit page is drawn with the default palette first.
    const LUMP_BYTES palettes = EncodeCityPagePalettes();
    auto word = [&palettes](size_t at) {
        int32_t v;
        std::memcpy(&v, palettes.data() + at, 4);
        return v;
    };
    const int32_t entries = word(0);
    size_t at = 4;
    for (int32_t e = 0; e < entries; e++) {
        ASSERT_LE(at + 8, palettes.size());
        const int32_t k = word(at + 4);
        ASSERT_GE(k, 1);
        EXPECT_EQ(word(at + 8), 1) << "page " << word(at);
        at += 8 + 4 * size_t(k);
    }
    EXPECT_EQ(at, palettes.size());
}

}  // namespace
