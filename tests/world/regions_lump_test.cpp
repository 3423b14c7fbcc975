// The map lump's reader on sound and damaged lumps: a sound one is consumed to its last byte; a
// damaged one is refused with a line in the log, and leaves no map to stream from.
#include <gtest/gtest.h>

#include <functional>

#include "roads_fixture.h"
#include "world/regions.h"

namespace {

constexpr int32_t SIDE = 5;  // 25 cells a region: the masked encoding's last group is short

MAP_LUMP_SPEC MakeSoundMap() {
    MAP_LUMP_SPEC spec{MakeMapHeader(10, 10, SIDE), {{3, 0, 0, 0, 0}}, {}};
    for (int r = 0; r < 4; r++) {
        MAP_REGION_SPEC region;
        region.links = {{1, 1}, {0, CELL_LINK_END}};
        region.firstLinks.assign(SIDE * SIDE, CELL_LINK_END);
        region.firstLinks[24] = 0;
        region.encoding = CELL_MAP_ENCODING(r % 3);
        region.objects = {{7, false, 0, 0, 0, 0}};
        spec.regions.push_back(region);
    }
    return spec;
}

class MapLumpTest : public testing::Test {
protected:
    void SetUp() override {
        InvCellSize = 1.0f / 3000.0f;
        AllocRegionData();
        AllocRoadTiles();
    }
    void TearDown() override {
        FreeMapRegions();
        FreeRegionData();
        FreeRoadTiles();
    }
    TestDirectory directory;
};

TEST_F(MapLumpTest, ASoundLumpIsReadToItsEnd) {
    const LUMP_BYTES bytes = EncodeMapLump(MakeSoundMap());
    const LUMP_FEED feed = FeedLump(LoadMapCells, bytes);
    EXPECT_EQ(feed.result, 1);
    EXPECT_EQ(feed.consumed, long(bytes.size()));
    EXPECT_EQ(MapRegionCount, 4);
    EXPECT_EQ(StaticObjectCount, 1);
    EXPECT_FALSE(PathExists("debug.log"));
}

// Replaces the int32 at a byte offset.
LUMP_BYTES WithInt32(LUMP_BYTES bytes, size_t offset, int32_t value) {
    PatchInt32(bytes, offset, value);
    return bytes;
}

LUMP_BYTES Encoded(const std::function<void(MAP_LUMP_SPEC&)>& change) {
    MAP_LUMP_SPEC spec = MakeSoundMap();
    change(spec);
    return EncodeMapLump(spec);
}

// Where region 0's block starts: the header, the static count and one static object.
constexpr size_t REGION0 = 44 + 4 + 20;

TEST_F(MapLumpTest, DamagedLumpsAreRefused) {
    const LUMP_BYTES sound = EncodeMapLump(MakeSoundMap());
    struct CASE {
        const char* what;
        LUMP_BYTES bytes;
        long size;
    } cases[] = {
        {"cut short", LUMP_BYTES(sound.begin(), sound.end() - 7), long(sound.size())},
        {"no header", LUMP_BYTES(sound.begin(), sound.begin() + 30), -1},
        {"cell size", WithInt32(sound, 8, 2000), -1},
        {"region side", Encoded([](MAP_LUMP_SPEC& s) { s.header.regionSize = 61; }), -1},
        {"region count", WithInt32(sound, 12, 1025), -1},
        {"map size", WithInt32(sound, 0, 0), -1},
        {"map smaller than a region", WithInt32(sound, 0, 3), -1},
        {"static count", WithInt32(sound, 44, 1000000), -1},
        {"statics past the lump", WithInt32(sound, 44, 100), -1},
        {"links over capacity", WithInt32(sound, REGION0, 20481), -1},
        {"negative links", WithInt32(sound, REGION0, -1), -1},
        {"link to no object", Encoded([](MAP_LUMP_SPEC& s) { s.regions[1].links[0].object = 2; }), -1},
        {"link to no link", Encoded([](MAP_LUMP_SPEC& s) { s.regions[2].links[0].next = 2; }), -1},
        {"links in a loop", Encoded([](MAP_LUMP_SPEC& s) { s.regions[1].links[1].next = 0; }), -1},
        {"unknown encoding", Encoded([](MAP_LUMP_SPEC& s) { s.regions[0].encoding = CELL_MAP_ENCODING(3); }), -1},
        {"cell to no link", Encoded([](MAP_LUMP_SPEC& s) { s.regions[1].firstLinks[3] = 9; }), -1},
        {"masked cell to no link", Encoded([](MAP_LUMP_SPEC& s) { s.regions[2].firstLinks[24] = 5; }), -1},
        {"objects over capacity",
         Encoded([](MAP_LUMP_SPEC& s) { s.regions[3].objects.resize(REGION_OBJECT_LIMIT + 1); }), -1},
        {"model past the table", Encoded([](MAP_LUMP_SPEC& s) { s.regions[3].objects[0].model = 1200; }), -1},
        {"static model past the table", Encoded([](MAP_LUMP_SPEC& s) { s.statics[0].model = 5000; }), -1},
        {"no light", Encoded([](MAP_LUMP_SPEC& s) { s.header.light[1] = 0.0f; }), -1},
        {"bytes after the regions", [&] {
             LUMP_BYTES b = sound;
             b.push_back(0);
             return b;
         }(), -1},
        {"more region data than the buffer", [&] {
             LUMP_BYTES b = sound;
             b.resize(b.size() + REGION_DATA_BYTES);
             return b;
         }(), -1},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove("debug.log");
        EXPECT_EQ(FeedLump(LoadMapCells, c.bytes, c.size).result, 0);
        EXPECT_EQ(MapRegionCount, 0);
        EXPECT_NE(ReadBytes("debug.log").find("LoadMapCells: "), std::string::npos);
        InitMapRegions();
        for (int32_t region : ResidentRegions) EXPECT_EQ(region, -1);
    }
}

TEST_F(MapLumpTest, TheLastMaskedGroupMayNotMarkCellsPastTheRegion) {
    LUMP_BYTES bytes = EncodeMapLump(MakeSoundMap());
    // Region 2 is masked: after its link and object counts come the cell map's length and the
    // encoding byte; its last group's mask covers cells 16-24, the top nine bits.
    const MAP_REGION_SPEC region = MakeSoundMap().regions[2];
    ASSERT_EQ(region.encoding, CELL_MAP_MASKED);
    size_t at = REGION0;
    for (int r = 0; r < 2; r++) at += EncodeRegionBlock(MakeSoundMap().regions[size_t(r)]).size();
    at += 4 + 4 * region.links.size() + 4 + 1 + 2;  // the first group's mask is 0
    ASSERT_EQ(bytes[at], 0x80);  // mask 0x0080: cell 24's bit, the ninth from the top
    bytes[at] = 0x00;
    bytes[at + 1] = 0x40;  // mask 0x4000: cell 17, still inside
    EXPECT_EQ(FeedLump(LoadMapCells, bytes).result, 1);
    bytes[at] = 0x40;
    bytes[at + 1] = 0x00;  // mask 0x0040: a tenth bit, past cell 24
    EXPECT_EQ(FeedLump(LoadMapCells, bytes).result, 0);
}

TEST_F(MapLumpTest, WithoutTheRegionBufferNothingIsRead) {
    FreeRegionData();
    EXPECT_EQ(FeedLump(LoadMapCells, EncodeMapLump(MakeSoundMap())).result, 0);
    EXPECT_NE(ReadBytes("debug.log").find("LoadMapCells: "), std::string::npos);
}

TEST_F(MapLumpTest, ARegionOutsideTheMapIsIgnored) {
    ASSERT_EQ(FeedLump(LoadMapCells, EncodeMapLump(MakeSoundMap())).result, 1);
    LoadRegion(4, 0);
    LoadRegion(-1, 0);
    LoadRegion(0, 4);
    for (int32_t region : ResidentRegions) EXPECT_EQ(region, -1);
    LoadRegion(1, 1);
    EXPECT_EQ(ResidentRegions[1], 1);
    EXPECT_EQ(FindRegionSlot(1), 1);
    EXPECT_EQ(RegionCells[SIDE * SIDE + 24], REGION_LINK_LIMIT);
}

}  // namespace
