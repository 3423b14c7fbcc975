// The sky at level start: the weather's and the time of day's textures copied over the day
// sky's in the pages' copies in memory (8- and 16-bit), the sky models scaled, and the
// palettes the sky is drawn with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/3dfx/texture_cache.h"
#include "datakit/model_writer.h"
#include "frontend/gvars.h"
#include "roads_fixture.h"
#include "support/testdir.h"
#include "world/level.h"
#include "world/map.h"
#include "world/models.h"
#include "world/sky.h"
#include "world/textures.h"

namespace {

// Runs SetupSky on two texture pages filled with known bytes and checks which bytes of the day
// page were replaced. A test builds the pages and the texture table, sets the city and weather
// globals, and only then calls SetupSky, which takes its input from those globals. The page and
// table pointers lead into vectors owned by the fixture, so they are cleared when a test ends.
// Further tests check the scaling of the sky models and the palette chosen for each city and
// weather.
constexpr int DAY_PAGE = 6, WEATHER_PAGE = 7;

// Width and height are stored as one less than the size in texels, so 63 by 31 means 64 by 32. The
// name is cut to the size of its field, and one that fills the field has no terminating zero.
TEXTURE_DETAIL Detail(const char* name, uint8_t page, uint8_t u, uint8_t v, uint8_t w, uint8_t h) {
    TEXTURE_DETAIL t{};
    std::memcpy(t.name, name, std::min(std::strlen(name), sizeof t.name));
    t.page = page;
    t.u = u;
    t.v = v;
    t.width = w;
    t.height = h;
    return t;
}

class SkySetup : public testing::Test {
protected:
    // The weather flags are globals that other tests also set, so each test starts from a clear
    // day with 8-bit pages and no models.
    void SetUp() override {
        Night = Dawn = Dusk = Raining = 0;
        SkyPageIs16Bit = 0;
        ModelCount = 0;
        ResetTextureCache();
    }
    // The pages and the texture table point into this fixture's vectors, which are destroyed after
    // this. Left set, the globals would dangle into the next test.
    void TearDown() override {
        TextureDetails = nullptr;
        TextureDetailCount = 0;
        TexturePages[DAY_PAGE].pixels = TexturePages[WEATHER_PAGE].pixels = nullptr;
        SkyPageIs16Bit = 0;
        Night = Dawn = Dusk = Raining = 0;
        FreeModelArena();
    }

    // The day page holds 1s, the weather page its texel's (u + v) & 0xff.
    void Pages(int texelBytes) {
        // A page is 256 by 256 texels, 65536 in all, so a 16-bit page takes twice the bytes.
        // Calling this again restores the untouched day page.
        day_.assign(size_t(65536 * texelBytes), 1);
        weather_.resize(size_t(65536 * texelBytes));
        // The index counts bytes. With one byte a texel, row 100 and column 10 is byte 25610 and
        // holds 10 + 100 = 110, so a copy from the wrong place shows up as a mismatch.
        for (size_t i = 0; i < weather_.size(); i++) weather_[i] = uint8_t((i % 256 + i / 256) & 0xff);
        TexturePages[DAY_PAGE].pixels = day_.data();
        TexturePages[WEATHER_PAGE].pixels = weather_.data();
    }
    // The fixture keeps the vector because TextureDetails only points at its elements; the pointer
    // is taken after the move.
    void Details(std::vector<TEXTURE_DETAIL> details) {
        details_ = std::move(details);
        TextureDetails = details_.data();
        TextureDetailCount = int32_t(details_.size());
    }
    // Bytes of the day page that differ from the untouched page.
    size_t Changed() const {
        size_t n = 0;
        // A copied byte that happens to be 1 is not counted, so the result can be lower than the
        // number of bytes written. The tests use it as an upper limit or to show that nothing
        // changed.
        for (uint8_t b : day_) n += b != 1;
        return n;
    }
    // Compares row by row, since rows of a rectangle are not adjacent in the page. The bounds are
    // inclusive, hence height + 1 rows of width + 1 texels. Both rectangles must lie inside their
    // pages, as nothing here checks it.
    bool Copied(const TEXTURE_DETAIL& to, const TEXTURE_DETAIL& from, int texelBytes) const {
        for (int row = 0; row <= from.height; row++) {
            const size_t at = (size_t(to.v + row) * 256 + to.u) * size_t(texelBytes);
            const size_t src = (size_t(from.v + row) * 256 + from.u) * size_t(texelBytes);
            if (std::memcmp(&day_[at], &weather_[src], size_t(from.width + 1) * size_t(texelBytes)) != 0) return false;
        }
        return true;
    }

    std::vector<uint8_t> day_, weather_;
    std::vector<TEXTURE_DETAIL> details_;
    TestDirectory directory;
};

// Rain in San Francisco: both halves, w + 1 by h + 1 texels each.
TEST_F(SkySetup, RainCopiesBothHalvesOverTheDaySky) {
    Pages(1);
    const TEXTURE_DETAIL dayA = Detail("SFRANSKY", DAY_PAGE, 0, 0, 63, 31), dayB = Detail("SFRANSK+", DAY_PAGE, 64, 0, 63, 31);
    const TEXTURE_DETAIL rainA = Detail("SF_RAIN", WEATHER_PAGE, 10, 100, 63, 31);
    const TEXTURE_DETAIL rainB = Detail("SF_RAIN+", WEATHER_PAGE, 128, 200, 63, 31);
    Details({dayA, dayB, rainA, rainB});
    CurrentCity = 1;
    Raining = 1;
    SetupSky();
    EXPECT_TRUE(Copied(dayA, rainA, 1));
    EXPECT_TRUE(Copied(dayB, rainB, 1));
    // The two halves hold 2 * 64 * 32 = 4096 texels; the limit is 4292.
    EXPECT_LE(Changed(), size_t(2 * 64 * 32 + 2 * 65 + 2 * 33));
    EXPECT_EQ(day_[size_t(40 * 256)], 1) << "below the rectangles nothing changes";
}

// Dawn and dusk have no field here; they stay 0 from the set-up.
struct Untouched {
    const char* what;
    int32_t city, night, raining;
};

// A clear day, a city without sky textures, or a variant that is missing leave the sky.
TEST_F(SkySetup, SomeSkiesStayAsLoaded) {
    const Untouched cases[] = {{"a clear day", 1, 0, 0}, {"Los Angeles at night", 2, 1, 0}, {"a city past the four", 5, 1, 1},
                               {"rain in New York without its texture", 3, 0, 1}};
    for (const Untouched& c : cases) {
        SCOPED_TRACE(c.what);
        // Refilled for each case, so a change made in one is not counted in the next.
        Pages(1);
        // Rain and night textures of San Francisco and Miami's neighbours in the table are present
        // on purpose: picking one for the wrong city or weather would alter the day page.
        Details({Detail("SFRANSKY", DAY_PAGE, 0, 0, 63, 31), Detail("SF_RAIN", WEATHER_PAGE, 0, 0, 63, 31),
                 Detail("NIGHTSKY", WEATHER_PAGE, 0, 0, 63, 31), Detail("NY_SKY", DAY_PAGE, 0, 0, 63, 31)});
        CurrentCity = c.city;
        Night = c.night;
        Raining = c.raining;
        SetupSky();
        EXPECT_EQ(Changed(), 0u);
    }
}

// Miami's night on a 16-bit sky page: one half only.
TEST_F(SkySetup, SixteenBitPagesCopyTwoBytesATexel) {
    // The flag and the page size must agree: two bytes a texel need pages of 131072 bytes.
    SkyPageIs16Bit = 1;
    Pages(2);
    const TEXTURE_DETAIL day = Detail("PCSKY", DAY_PAGE, 16, 8, 127, 15), night = Detail("MIANIGHT", WEATHER_PAGE, 0, 64, 127, 15);
    Details({day, night});
    CurrentCity = 0;
    Night = 1;
    SetupSky();
    EXPECT_TRUE(Copied(day, night, 2));
    // The rectangle starts at byte (8 * 256 + 16) * 2 = 4128 and its first row ends before byte
    // 4384. The bytes checked are 4127, 4384 and, below the last of the 16 rows, 12320.
    EXPECT_EQ(day_[size_t((8 * 256 + 16) * 2 - 1)], 1) << "the texel before the rectangle";
    EXPECT_EQ(day_[size_t((8 * 256 + 16 + 128) * 2)], 1) << "the texel after its first row";
    EXPECT_EQ(day_[size_t(((8 + 16) * 256 + 16) * 2)], 1) << "the row below";
}

// A rectangle that leaves its page, or a page with no copy in memory, copies nothing.
TEST_F(SkySetup, RectanglesOutsideTheirPagesAreRefused) {
    Pages(1);
    // Each half fails for its own reason. The first would reach column 200 + 64 = 264 of a page
    // 256 wide; the second has a good target, but its source is on page 9, which has no pixels in
    // memory.
    Details({Detail("SFRANSKY", DAY_PAGE, 200, 0, 63, 31), Detail("SF_DAWN", WEATHER_PAGE, 0, 0, 63, 31),
             Detail("SFRANSK+", DAY_PAGE, 0, 0, 63, 31), Detail("SF_DAWN+", 9, 0, 0, 63, 31)});
    CurrentCity = 1;
    Dawn = 1;
    SetupSky();
    EXPECT_EQ(Changed(), 0u);
    EXPECT_NE(ReadBytes("debug.log").find("SetupSky: a sky texture lies outside its page"), std::string::npos);
}

TEST_F(SkySetup, TheSkyModelsGrowByOneAndSevenTenths) {
    std::vector<std::vector<uint8_t>> records;
    // Five equal cubes, one more than the four sky models, so that the last can show where the
    // scaling stops.
    for (int i = 0; i < 5; i++) records.push_back(WritePackedModel(CubeModel(1, 100.0f)));
    ASSERT_EQ(FeedLump(LoadModels, WriteModelLump(records)).result, 1);
    CurrentCity = 2;
    SetupSky();
    for (int i = 0; i < 4; i++) {
        EXPECT_FLOAT_EQ(ModelTable[i]->vertices[7].x, 170.0f) << "sky model " << i;
        // The plane distances must grow with the vertices, from -100 to -170, or the planes would
        // no longer lie on the faces.
        EXPECT_FLOAT_EQ(ModelTable[i]->planes[0].d, -170.0f) << "sky model " << i;
    }
    EXPECT_FLOAT_EQ(ModelTable[4]->vertices[7].x, 100.0f) << "the first model after the sky";
}

// The fields run night, raining, dawn, dusk; a row written in another order would still compile.
struct PaletteCase {
    int32_t city, night, raining, dawn, dusk, palette;
};

// In cities 0, 1 and 3 night gives 20, rain 21, and dawn or dusk 22, with 2 for a clear day. Where
// flags overlap, night wins over rain and dawn wins over night. Cities 2, 4 and 6 keep palette 2
// whatever the weather.
TEST(SkyPalettes, EachCityAndWeatherHasItsPalette) {
    const PaletteCase cases[] = {
        {0, 0, 0, 0, 0, 2},  {0, 1, 0, 0, 0, 20}, {0, 0, 1, 0, 0, 21}, {0, 1, 1, 0, 0, 20}, {0, 1, 0, 1, 0, 22},
        {1, 0, 1, 0, 0, 21}, {3, 0, 0, 0, 1, 22}, {2, 1, 1, 0, 0, 2},  {4, 1, 0, 0, 0, 2},  {6, 0, 0, 1, 0, 2},
    };
    for (const PaletteCase& c : cases) {
        Night = c.night;
        Raining = c.raining;
        Dawn = c.dawn;
        Dusk = c.dusk;
        // SkyVariant takes no arguments and works from the four globals, so they are set before
        // this call.
        EXPECT_EQ(SkyPalette(c.city, SkyVariant()), c.palette)
            << "city " << c.city << " night " << c.night << " rain " << c.raining << " dawn " << c.dawn;
    }
    // This test has no fixture to restore the flags, so it clears them itself.
    Night = Raining = Dawn = Dusk = 0;
}

}  // namespace
