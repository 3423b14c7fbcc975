// The road lumps' readers on sound and damaged lumps, and the unpacking of damaged runs: sound
// lumps are consumed to their last byte, damaged ones refused with a line in the log; runs and
// ids the tables do not hold never reach past a tile or into the tables.
#include <gtest/gtest.h>

#include "roads_fixture.h"

namespace {

using namespace town;

// Provides only empty tiles and a scratch directory; each test feeds the lumps it needs, sound or
// damaged, through FeedLump.
class RoadLumpTest : public testing::Test {
protected:
    void SetUp() override { AllocRoadTiles(); }
    void TearDown() override { FreeRoadTiles(); }

    // The reader refuses the bytes and says so in the log under its name.
    static void ExpectRefused(LUMP_READER reader, const char* name, const LUMP_BYTES& bytes, long size = -1) {
        // An old log could hold the same name from an earlier case, so it goes first and the
        // message found must come from this call.
        std::remove("debug.log");
        EXPECT_EQ(FeedLump(reader, bytes, size).result, 0);
        EXPECT_NE(ReadBytes("debug.log").find(std::string(name) + ": "), std::string::npos);
    }
    TestDirectory directory;
};

// Takes the bytes by value, so the sound lump it is given stays intact for the next case.
LUMP_BYTES WithInt32(LUMP_BYTES bytes, size_t offset, int32_t value) {
    PatchInt32(bytes, offset, value);
    return bytes;
}
// Drops bytes from the end. Fed with size -1 the lump is short but its size is honest; fed with
// the full lump's size, the file ends before the reader has all it was promised.
LUMP_BYTES Cut(const LUMP_BYTES& bytes, size_t drop) { return LUMP_BYTES(bytes.begin(), bytes.end() - long(drop)); }

TEST_F(RoadLumpTest, SoundLumpsAreReadToTheirEnds) {
    const ROAD_GRID_SPEC grid = MakeGrid();
    const struct {
        LUMP_READER reader;
        LUMP_BYTES bytes;
    } lumps[] = {
        {LoadRoadIds, EncodeRoadIdLump(GRID, GRID, CutRoadIdTiles(grid))},
        {LoadCellInfo, EncodeCellInfoLump(GRID, GRID, CutCellInfoTiles(grid))},
        {LoadRoads, EncodeRoadsLump(MakeRoads())},
        {LoadJunctions, EncodeJunctionsLump(MakeJunctions())},
        {LoadRoadBounds, EncodeRoadBoundsLump(MakeBounds())},
        {LoadJunctionPositions, EncodeJunctionPositionsLump({{-750, -750}, {-750, -12000}, {-750, 10500}})},
        {LoadGroundPatches, EncodeGroundPatchLump(MakePatches())},
    };
    // The file position after each read is compared with the lump's length, so a reader that stops
    // early or runs past its own lump fails here.
    for (const auto& lump : lumps) {
        const LUMP_FEED feed = FeedLump(lump.reader, lump.bytes);
        EXPECT_EQ(feed.result, 1);
        EXPECT_EQ(feed.consumed, long(lump.bytes.size()));
    }
    EXPECT_EQ(RoadCount, 5);
    EXPECT_EQ(JunctionCount, 3);
    EXPECT_EQ(Roads[3].flags, ROAD_FLAG_PARKING);
    EXPECT_EQ(Junctions[1].arms[2].exitCode, 1);
    EXPECT_EQ(RoadBounds[2].axis, ROAD_AXIS_X);
    // Junction 2 is on row 15, whose centre is at z 12000 - 15 * 1500 = -10500; the table holds it
    // with the sign turned.
    EXPECT_EQ(JunctionPositions[2].negatedZ, 10500);
    // Half of the grid's 16 cells of 1500.
    EXPECT_EQ(RoadHalfWidth, 12000);
    // The index is looked up by patch id. An id without a patch, such as ROAD_MODEL below, gives
    // null.
    ASSERT_NE(GroundPatchIndex[TRIANGLES_PATCH], nullptr);
    EXPECT_EQ(GroundPatchIndex[TRIANGLES_PATCH]->polygonCount, 2);
    EXPECT_EQ(GetPatchPolygons(GroundPatchIndex[TRIANGLES_PATCH])[1].k3, -50.0f);
    EXPECT_EQ(GroundPatchIndex[ROAD_MODEL], nullptr);
    // The directory is fresh, so a missing log means that none of the readers complained.
    EXPECT_FALSE(PathExists("debug.log"));
}

TEST_F(RoadLumpTest, DamagedTablesAreRefused) {
    const LUMP_BYTES roads = EncodeRoadsLump(MakeRoads());
    const LUMP_BYTES junctions = EncodeJunctionsLump(MakeJunctions());
    const LUMP_BYTES bounds = EncodeRoadBoundsLump(MakeBounds());
    const LUMP_BYTES positions = EncodeJunctionPositionsLump({{0, 0}, {1, 1}, {2, 2}});
    std::vector<ROAD_INFO> wide = MakeRoads();
    wide[2].laneCount = 9;
    // The lumps of 2049 roads and 1025 junctions hold a record for every one they count, so count
    // and size agree in them. A size of -1 stands for the bytes' real length.
    const struct {
        LUMP_READER reader;
        const char* name;
        LUMP_BYTES bytes;
        long size;
    } cases[] = {
        {LoadRoads, "LoadRoads", Cut(roads, 10), long(roads.size())},  // the file ends first
        {LoadRoads, "LoadRoads", Cut(roads, 66), -1},                   // count and size disagree
        {LoadRoads, "LoadRoads", WithInt32(roads, 0, -1), -1},
        {LoadRoads, "LoadRoads", WithInt32(EncodeRoadsLump(std::vector<ROAD_INFO>(2049)), 0, 2049), -1},
        {LoadRoads, "LoadRoads", EncodeRoadsLump(wide), -1},
        {LoadRoads, "LoadRoads", LUMP_BYTES(2, 0), -1},
        {LoadJunctions, "LoadJunctions", WithInt32(EncodeJunctionsLump(std::vector<JUNCTION>(1025)), 0, 1025), -1},
        {LoadJunctions, "LoadJunctions", Cut(junctions, 1), -1},
        {LoadRoadBounds, "LoadRoadBounds", WithInt32(bounds, 0, 3), -1},
        {LoadJunctionPositions, "LoadJunctionPositions", Cut(positions, 8), long(positions.size())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefused(c.reader, c.name, c.bytes, c.size);
    }
}

// Whichever lump of a pair is read first fixes the count or the grid size. Five roads are loaded
// and four bounds refused, then one junction position is loaded and three junctions refused, and
// last a grid 18 wide is refused after one of 16.
TEST_F(RoadLumpTest, LumpsThatShareACountMustAgree) {
    ASSERT_EQ(FeedLump(LoadRoads, EncodeRoadsLump(MakeRoads())).result, 1);
    std::vector<ROAD_BOUNDS> bounds = MakeBounds();
    bounds.pop_back();
    ExpectRefused(LoadRoadBounds, "LoadRoadBounds", EncodeRoadBoundsLump(bounds));
    ASSERT_EQ(FeedLump(LoadJunctionPositions, EncodeJunctionPositionsLump({{0, 0}})).result, 1);
    ExpectRefused(LoadJunctions, "LoadJunctions", EncodeJunctionsLump(MakeJunctions()));
    ASSERT_EQ(FeedLump(LoadRoadIds, EncodeRoadIdLump(GRID, GRID, CutRoadIdTiles(MakeGrid()))).result, 1);
    ExpectRefused(LoadCellInfo, "LoadCellInfo", EncodeCellInfoLump(GRID + 2, GRID, CutCellInfoTiles(MakeGrid())));
}

TEST_F(RoadLumpTest, DamagedGridsAndPatchesAreRefused) {
    const LUMP_BYTES ids = EncodeRoadIdLump(GRID, GRID, CutRoadIdTiles(MakeGrid()));
    const LUMP_BYTES patches = EncodeGroundPatchLump(MakePatches());
    LUMP_BYTES trailing = patches;
    // One byte left over after the last patch is enough for a refusal: the patches must fill the
    // lump exactly.
    trailing.push_back(0);
    LUMP_BYTES badId = patches, negativePolygons = patches;
    badId[4] = 0xff, badId[5] = 0x7f;            // the first patch's id: 32767
    // Both bytes set make 0xffff, which is -1 as a signed 16-bit number.
    negativePolygons[10] = 0xff, negativePolygons[11] = 0xff;
    // Patching offset 0 or 4 of a grid lump changes its columns or rows. In the patch lump offset
    // 0 is the count: 5 claims one patch more than the four it holds. The last two cases pass
    // sound bytes with an impossible size.
    const struct {
        LUMP_READER reader;
        const char* name;
        LUMP_BYTES bytes;
        long size;
    } cases[] = {
        {LoadRoadIds, "LoadRoadIds", WithInt32(ids, 0, 0), -1},
        {LoadRoadIds, "LoadRoadIds", WithInt32(ids, 4, 40000), -1},
        {LoadRoadIds, "LoadRoadIds", LUMP_BYTES(12, 1), -1},
        {LoadRoadIds, "LoadRoadIds", Cut(ids, 4), long(ids.size())},
        {LoadCellInfo, "LoadCellInfo", WithInt32(ids, 0, -5), -1},
        {LoadGroundPatches, "LoadGroundPatches", WithInt32(patches, 0, -1), -1},
        {LoadGroundPatches, "LoadGroundPatches", WithInt32(patches, 0, 5), -1},
        {LoadGroundPatches, "LoadGroundPatches", Cut(patches, 3), -1},
        {LoadGroundPatches, "LoadGroundPatches", trailing, -1},
        {LoadGroundPatches, "LoadGroundPatches", badId, -1},
        {LoadGroundPatches, "LoadGroundPatches", negativePolygons, -1},
        {LoadGroundPatches, "LoadGroundPatches", patches, 0x7fffffff},
        {LoadGroundPatches, "LoadGroundPatches", patches, -4},
    };
    for (const auto& c : cases) {
        // Several cases share a reader's name, so the trace adds the case's index, taken as its
        // distance from the start of the array.
        SCOPED_TRACE(testing::Message() << c.name << " case " << (&c - cases));
        ExpectRefused(c.reader, c.name, c.bytes, c.size);
    }
    EXPECT_EQ(JunctionLinkBlock, nullptr);
}

// A town whose road and cell-info runs were written by hand for one region of 16 x 16 cells.
class DamagedRunsTest : public RoadLumpTest {
protected:
    // Loads all but the tiles by the usual readers, then unpacks region 0 into slot 0. Roads and
    // junctions go in as well because ids are checked against their tables. The markers must be
    // written before LoadRoadTiles, and the log removed just before it, so that what is found
    // afterwards comes from the unpacking alone.
    void LoadRuns(const LUMP_BYTES& idRuns, const LUMP_BYTES& infoRuns) {
        InvCellSize = 1.0f / 3000.0f;
        AllocRegionData();
        MAP_LUMP_SPEC map{MakeMapHeader(8, 8, 8), {}, {MAP_REGION_SPEC{}}};
        ASSERT_EQ(FeedLump(LoadMapCells, EncodeMapLump(map)).result, 1);
        ASSERT_EQ(FeedLump(LoadRoads, EncodeRoadsLump(MakeRoads())).result, 1);
        ASSERT_EQ(FeedLump(LoadJunctions, EncodeJunctionsLump(MakeJunctions())).result, 1);
        ASSERT_EQ(FeedLump(LoadRoadIds, GridLump(idRuns)).result, 1);
        ASSERT_EQ(FeedLump(LoadCellInfo, GridLump(infoRuns)).result, 1);
        // A marker in the next slot's tile, to show a run that writes past its own.
        for (uint16_t& id : RoadIdTiles[1]) id = 0x1234;
        // The same for cell info, but in the slot being filled: the region uses only the first 256
        // cells, and the markers beyond them must survive.
        for (uint32_t& info : CellInfoTiles[0]) info = 0xdeadbeef;
        std::remove("debug.log");
        LoadRoadTiles(0, 0);
    }
    void TearDown() override {
        FreeMapRegions();
        FreeRegionData();
        RoadLumpTest::TearDown();
    }
    // A lump 7 or 11 for the 16 x 16 grid whose one region's runs are these bytes.
    static LUMP_BYTES GridLump(const LUMP_BYTES& runs) {
        LUMP_BYTES out;
        AppendInt32(out, GRID);
        AppendInt32(out, GRID);
        AppendInt32(out, 0);
        AppendInt32(out, 0);
        // This int, at byte 16, is where region 0's runs start, counted from behind the two
        // dimensions: 8 + 12 = 20, the byte right after these five ints.
        AppendInt32(out, 12);
        AppendBytes(out, runs);
        return out;
    }
    // An id run is two 16-bit values, a count of cells and the id they all get.
    static LUMP_BYTES IdRun(uint16_t count, uint16_t id) {
        LUMP_BYTES out;
        AppendUint16(out, count);
        AppendUint16(out, id);
        return out;
    }
    // An info run is two 32-bit values, and its count is signed, so a damaged one can be negative.
    static LUMP_BYTES InfoRun(int32_t count, uint32_t info) {
        LUMP_BYTES out;
        AppendInt32(out, count);
        AppendUint32(out, info);
        return out;
    }
    // Asks the public lookup rather than the tile, so the tests see what the game would see.
    static uint16_t IdAt(int32_t column, int32_t row) { return GetRoadAtPosition(CentreX(column), CentreZ(row)); }
};

// Eight runs of 32 cells fill two rows each, so run n starts at column 0 of row 2n. The town has
// roads 0 to 4 and junctions 0 to 2, so 5 and 0x4003 are the first ids past each table and must
// turn into ROAD_ID_NONE.
TEST_F(DamagedRunsTest, UnknownIdsBecomeNoRoad) {
    LUMP_BYTES ids;
    for (uint16_t id : {uint16_t(0), uint16_t(4), uint16_t(5), uint16_t(0x4002), uint16_t(0x4003), PAVEMENT, uint16_t(0x9000),
                        ROAD_ID_NONE})
        AppendBytes(ids, IdRun(32, id));
    LoadRuns(ids, InfoRun(256, 7));
    const uint16_t expected[] = {0, 4, ROAD_ID_NONE, 0x4002, ROAD_ID_NONE, PAVEMENT, ROAD_ID_NONE, ROAD_ID_NONE};
    for (int run = 0; run < 8; run++) EXPECT_EQ(IdAt(0, 2 * run), expected[run]) << run;
    EXPECT_NE(ReadBytes("debug.log").find("UnpackRoadIds: "), std::string::npos);
    EXPECT_EQ(GetCellInfo(CentreX(3), CentreZ(3)), 7u);
}

TEST_F(DamagedRunsTest, ShortRunsLeaveTheRestEmptyAndLongRunsStopAtTheTile) {
    LoadRuns(IdRun(20, 1), InfoRun(300, 9));  // 20 cells of ids; 300 of info for a 256-cell tile
    // Twenty cells are row 0 and four of row 1, so column 3 is the last one filled and column 4
    // the first left empty.
    EXPECT_EQ(IdAt(3, 1), 1);
    EXPECT_EQ(IdAt(4, 1), ROAD_ID_NONE);
    // The region's last cell, number 255, is still filled by the run that is too long.
    EXPECT_EQ(GetCellInfo(CentreX(15), CentreZ(15)), 9u);
    const std::string log = ReadBytes("debug.log");
    EXPECT_NE(log.find("UnpackRoadIds: "), std::string::npos);
    EXPECT_NE(log.find("UnpackCellInfo: "), std::string::npos);
    for (uint16_t id : RoadIdTiles[1]) ASSERT_EQ(id, 0x1234);  // the next slot's tile is untouched
    // The 44 surplus cells of the run, 300 - 256, would have landed here.
    for (int32_t i = GRID * GRID; i < ROAD_TILE_CELLS; i++) ASSERT_EQ(CellInfoTiles[0][i], 0xdeadbeef);
}

// The negative run sets no cell, so even the first reads as having no data and decoding it reports
// failure.
TEST_F(DamagedRunsTest, ANegativeCountEndsTheRuns) {
    LoadRuns(IdRun(256, 2), InfoRun(-5, 9));
    EXPECT_EQ(GetCellInfo(CentreX(0), CentreZ(0)), CELL_INFO_NO_DATA);
    EXPECT_EQ(DecodeCellInfo(CentreX(0), CentreZ(0)), 0);
}

TEST_F(DamagedRunsTest, AnOffsetOutsideTheBlockReadsAsNoData) {
    InvCellSize = 1.0f / 3000.0f;
    AllocRegionData();
    MAP_LUMP_SPEC map{MakeMapHeader(8, 8, 8), {}, {MAP_REGION_SPEC{}}};
    ASSERT_EQ(FeedLump(LoadMapCells, EncodeMapLump(map)).result, 1);
    // Byte 16 holds the start of region 0's runs. The reader accepts the lump all the same; the
    // bad start is noticed only when the region's tile is unpacked.
    ASSERT_EQ(FeedLump(LoadRoadIds, WithInt32(GridLump(IdRun(256, 0)), 16, 5000)).result, 1);
    LoadRoadTiles(0, 0);
    LoadRoadTiles(7, 1);  // a region the block has no offset for
    EXPECT_EQ(IdAt(2, 2), ROAD_ID_NONE);
    const std::string log = ReadBytes("debug.log");
    EXPECT_NE(log.find("road region 0 starts at 5000"), std::string::npos);
    EXPECT_NE(log.find("no offset for road region 7"), std::string::npos);
}

}  // namespace
