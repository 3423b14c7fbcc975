// The visibility block: window maps encoded by the data kit decode to what was encoded; entries
// of 0, a missing block and damaged runs make every cell visible, and no decode writes past the
// window buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "roads_fixture.h"
#include "world/cells_bytes.h"
#include "world/view_cells.h"

namespace {

// With a map of 4 by 2 cells this gives two regions side by side, so valid regions are 0 and 1 and
// valid cells 0 to 3; the vectors passed to EncodeVisibilityLump are sized to match.
constexpr int32_t SIDE = 2;  // four cells a region
// Differs from the 0 and 1 a window holds, so a stray write shows up, and so does a window byte
// that was never written.
constexpr uint8_t GUARD = 0xab;

class VisibilityTest : public testing::Test {
protected:
    // The region buffer has to exist before the map is fed, because LoadMapCells returns 0 without
    // it. No visibility block is loaded here; each test feeds its own.
    void SetUp() override {
        InvCellSize = 1.0f / 3000.0f;
        AllocRegionData();
        MAP_LUMP_SPEC map{MakeMapHeader(4, 2, SIDE), {}, {MAP_REGION_SPEC{}, MAP_REGION_SPEC{}}};
        ASSERT_EQ(FeedLump(LoadMapCells, EncodeMapLump(map)).result, 1);
        std::memset(window, GUARD, sizeof window);
    }
    void TearDown() override {
        FreeMapRegions();
        FreeRegionData();
    }

    // Decodes a cell and checks that the bytes past the window buffer stayed as they were.
    void Decode(int region, int cell) {
        DecodeCellPVS(region, cell, window);
        // A failed ASSERT leaves only this helper, so the calling test carries on; the printed
        // index is the first overwritten byte.
        for (size_t i = PVS_WINDOW_BYTES; i < sizeof window; i++) ASSERT_EQ(window[i], GUARD) << i;
    }
    bool AllVisible() const {
        for (int32_t i = 0; i < VIEW_WINDOW_CELLS; i++)
            if (window[i] != 1) return false;
        return true;
    }

    uint8_t window[PVS_WINDOW_BYTES + 64];
    TestDirectory directory;
};

// density is the percentage chance of a visible cell outside the solid stretches. Cell 130 is
// visible outright, as 130 / 40 = 3 and 3 % 3 = 0, while cell 50 gives 1 and draws a random
// number.
PVS_WINDOW RandomWindow(std::mt19937& random, int density) {
    PVS_WINDOW w(VIEW_WINDOW_CELLS);
    // Long stretches of visible cells as well as scattered ones, so both kinds of run appear.
    for (int32_t i = 0; i < VIEW_WINDOW_CELLS; i++) w[size_t(i)] = (i / 40) % 3 == 0 || int(random() % 100) < density;
    return w;
}

TEST_F(VisibilityTest, EncodedWindowsDecodeToThemselves) {
    std::mt19937 random(7);
    std::vector<std::vector<PVS_WINDOW>> regions(2, std::vector<PVS_WINDOW>(SIDE * SIDE));
    PVS_WINDOW none(VIEW_WINDOW_CELLS, 0), all(VIEW_WINDOW_CELLS, 1);
    regions[0] = {RandomWindow(random, 50), RandomWindow(random, 5), none, all};
    // The empty window stands for an entry of 0 and must decode as all visible, unlike none, whose
    // cells are explicitly hidden.
    regions[1] = {RandomWindow(random, 95), PVS_WINDOW{}, RandomWindow(random, 30), none};
    ASSERT_EQ(FeedLump(LoadVisibility, EncodeVisibilityLump(regions)).result, 1);
    for (int r = 0; r < 2; r++) {
        for (int c = 0; c < SIDE * SIDE; c++) {
            Decode(r, c);
            const PVS_WINDOW& expected = regions[size_t(r)][size_t(c)];
            for (int32_t i = 0; i < VIEW_WINDOW_CELLS; i++)
                ASSERT_EQ(window[i], expected.empty() ? 1 : expected[size_t(i)]) << r << "/" << c << " cell " << i;
        }
    }
    // A failed decode also yields an all-visible window, so the all cell proves nothing by itself;
    // the absent log shows that its runs were really read.
    EXPECT_FALSE(PathExists("debug.log"));
}

TEST_F(VisibilityTest, WithoutABlockOrOutsideItEverythingIsVisible) {
    Decode(0, 0);
    EXPECT_TRUE(AllVisible());
    // Every stored window is hidden, so an out-of-range index that reached a real entry would show
    // zeros.
    std::vector<std::vector<PVS_WINDOW>> regions(2, std::vector<PVS_WINDOW>(SIDE * SIDE, PVS_WINDOW(VIEW_WINDOW_CELLS, 0)));
    ASSERT_EQ(FeedLump(LoadVisibility, EncodeVisibilityLump(regions)).result, 1);
    for (auto [region, cell] : {std::pair{-1, 0}, {2, 0}, {0, -1}, {0, 4}}) {
        // Clears the ones left by the previous decode, which would otherwise pass the check.
        std::memset(window, 0, PVS_WINDOW_BYTES);
        Decode(region, cell);
        EXPECT_TRUE(AllVisible()) << region << "/" << cell;
    }
}

TEST_F(VisibilityTest, DamagedRunsMakeEverythingVisibleAndAreLoggedOnce) {
    std::vector<std::vector<PVS_WINDOW>> regions(2, std::vector<PVS_WINDOW>(SIDE * SIDE, PVS_WINDOW(VIEW_WINDOW_CELLS, 0)));
    const LUMP_BYTES sound = EncodeVisibilityLump(regions);
    // Offsets are chained: the int32 at 16 locates region 0's table from the block's start, and
    // that table's first int32 locates cell 0's runs from the table's start. If they held 24 and
    // 16, the runs would begin at 40.
    const size_t table0 = size_t(PeekInt32(sound.data() + 16));
    const size_t runs0 = table0 + size_t(PeekInt32(sound.data() + table0));
    struct CASE {
        const char* what;
        std::function<void(LUMP_BYTES&)> damage;
    } cases[] = {
        {"too many whole bytes", [&](LUMP_BYTES& b) { b[runs0] = 200; }},
        {"runs that cover nothing", [&](LUMP_BYTES& b) { b[runs0] = 0, b[runs0 + 1] = 0; }},
        {"runs past the block", [&](LUMP_BYTES& b) { b.resize(runs0 + 5); }},
        {"region table before the block", [&](LUMP_BYTES& b) { PatchInt32(b, 16, -8); }},
        {"region table past the block", [&](LUMP_BYTES& b) { PatchInt32(b, 16, int32_t(b.size())); }},
        {"cell runs past the block", [&](LUMP_BYTES& b) { PatchInt32(b, table0, 0x3fffff00); }},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        LUMP_BYTES bytes = sound;
        c.damage(bytes);
        std::remove("debug.log");
        // Loading accepts these blocks; the damage only comes to light when a cell is decoded.
        ASSERT_EQ(FeedLump(LoadVisibility, bytes).result, 1);
        std::memset(window, 0, PVS_WINDOW_BYTES);
        Decode(0, 0);
        EXPECT_TRUE(AllVisible());
        // The repeat must add no second message, yet every case expects one of its own, so the
        // once-only limit has to be lifted between blocks.
        Decode(0, 0);
        const std::string log = ReadBytes("debug.log");
        EXPECT_NE(log.find("DecodeCellPVS: "), std::string::npos);
        // Equal first and last positions mean a single message, but only because the line above
        // rules out npos for both.
        EXPECT_EQ(log.find("DecodeCellPVS: "), log.rfind("DecodeCellPVS: "));
    }
}

TEST_F(VisibilityTest, ABlockWithoutItsHeadIsRefused) {
    EXPECT_EQ(FeedLump(LoadVisibility, LUMP_BYTES(12, 0)).result, 0);
    // Here the declared size of 40 is large enough, but the data still ends after 12 bytes.
    EXPECT_EQ(FeedLump(LoadVisibility, LUMP_BYTES(12, 0), 40).result, 0);
    EXPECT_EQ(VisibilityBlock, nullptr);
    EXPECT_NE(ReadBytes("debug.log").find("LoadVisibility: "), std::string::npos);
}

TEST_F(VisibilityTest, PositionsBeyondTheViewRadiusAreNeverVisible) {
    uint8_t all[PVS_WINDOW_BYTES];
    SetAllVisible(all);
    const float centre[3] = {0.0f, 0.0f, 0.0f};
    int32_t cx, cz;
    GetPositionPVS(centre, all, &cx, &cz);
    // The window holds only ones, so a 0 at 16 or 17 cells must come from the distance check. Many
    // of these positions lie off the small map and are still judged by distance alone.
    for (int32_t d = -17; d <= 17; d++) {
        const float alongX[3] = {3000.0f * float(d), 0.0f, 0.0f};
        const float alongZ[3] = {0.0f, 0.0f, 3000.0f * float(d)};
        const int expected = d >= -15 && d <= 15;
        EXPECT_EQ(IsPositionVisible(alongX, all, cx, cz), expected) << d;
        EXPECT_EQ(IsPositionVisible(alongZ, all, cx, cz), expected) << d;
    }
    // A null window means no culling, whatever the cell coordinates.
    EXPECT_EQ(IsPositionVisible(centre, nullptr, 1000000, -1000000), 1);
    // Divided by the cell size this is about 1e27, far beyond int32, where a plain float-to-int
    // conversion is undefined.
    const float farAway[3] = {3.0e30f, 0.0f, -3.0e30f};
    EXPECT_EQ(IsPositionVisible(farAway, all, cx, cz), 0);
    EXPECT_EQ(IsCellVisible(cx + cz * MapCellsAcross, all, cx, cz), 1);
}

}  // namespace
