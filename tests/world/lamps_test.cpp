// Street lamps: the lamp lump read from real level files, good and damaged; the lamps a night
// frame lights round the player; the day and night colours of lamp and billboard models; the
// turning colours of the object palette; and which lamps a traffic light shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/model.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "datakit/city_lamps.h"
#include "datakit/city_plan.h"
#include "datakit/model_writer.h"
#include "frontend/config.h"
#include "interface/pause.h"
#include "level_test_fixture.h"
#include "missions/MScript.h"
#include "world/lamps.h"
#include "world/lighting.h"
#include "world/map.h"
#include "world/mapdraw.h"
#include "world/regions.h"
#include "world/roadbits.h"

namespace {

// Follows street lamps from the bytes of a level file to the lights of a night frame, then checks
// the recolouring of lamp and billboard models, the palette cycle and the traffic lights. Small
// builders make lamps, lumps and models; the lump and colour tests write a whole level and load
// it, while the light tests read a grid straight from a temporary file and call AddLampLights once
// per frame. The code under test keeps its state in globals, so the fixtures set up and clear what
// they use. Heights grow downward, so a lamp above the road has a negative y.
LAMP_LIGHT Lamp(int32_t type, float x, float y, float z, float range = 3000.0f) {
    LAMP_LIGHT lamp{};
    lamp.type = type;
    lamp.range = range;
    lamp.position[0] = x, lamp.position[1] = y, lamp.position[2] = z;
    lamp.colour[0] = 200, lamp.colour[1] = 150, lamp.colour[2] = 100;
    return lamp;
}

// Writes each word as four bytes, lowest first, whatever the byte order of the machine. The cast
// to unsigned makes negative words well defined: -1 becomes four bytes of 0xff.
LUMP_BYTES Words(std::initializer_list<int32_t> words) {
    LUMP_BYTES out;
    for (int32_t w : words)
        for (int i = 0; i < 4; i++) out.push_back(uint8_t(uint32_t(w) >> (8 * i)));
    return out;
}

LUMP_BYTES Joined(LUMP_BYTES a, const LUMP_BYTES& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A level of the lamp lump and, after it, the model names: when the lamp reader stops at the
// wrong place the names are lost or the level fails.
LEVEL_WRITER LampLevel(const LUMP_BYTES& lamps) {
    LEVEL_WRITER level;
    AddLump(&level, 19, lamps);
    AddLump(&level, 12, EncodeModelNames({"LAMP", "HUBCAP"}));
    return level;
}

// The grid is a global that outlives the level load, so it is released here before the base
// fixture tears down.
class LampLumpTest : public LevelTest {
protected:
    void TearDown() override {
        FreeLampGrid();
        LevelTest::TearDown();
    }
};

TEST_F(LampLumpTest, TheGridHoldsEachCellsLampsAsWritten) {
    const LAMP_LIGHT a = Lamp(LAMP_STEADY, 100, -700, 200), b = Lamp(LAMP_FLICKERING, -5, -6, 7, 1234.5f);
    const LAMP_LIGHT c = Lamp(LAMP_BLINKING, 9, 8, 7);
    // The lists need not come in cell order, and a list may be empty. Cell 11 is the last of the 4
    // x 3 grid.
    WriteLevel(LampLevel(EncodeLampGrid(4, 3, {{5, {a, b}}, {11, {c}}, {0, {}}})));
    ASSERT_EQ(LoadLevel(), 1) << Log();
    ASSERT_NE(LampGrid, nullptr);
    EXPECT_EQ(LampGridWidth, 4);
    EXPECT_EQ(LampGridHeight, 3);
    // The two names with their terminating zeros take 5 + 7 = 12 bytes. A lamp reader that stopped
    // too early or too late would spoil this number.
    EXPECT_EQ(ModelNamesSize, 12) << "the lump after the lamps is read";
    for (int i = 0; i < 12; i++) {
        const int expected = i == 5 ? 2 : i == 11 ? 1 : 0;
        EXPECT_EQ(LampGrid[i].count, expected) << "cell " << i;
        // A cell without lamps must have a null pointer and a cell with lamps must not; the
        // comparison checks both, including cell 0 with its written but empty list.
        EXPECT_EQ(LampGrid[i].lamps == nullptr, expected == 0) << "cell " << i;
    }
    EXPECT_EQ(std::memcmp(&LampGrid[5].lamps[0], &a, sizeof a), 0);
    EXPECT_EQ(std::memcmp(&LampGrid[5].lamps[1], &b, sizeof b), 0);
    EXPECT_EQ(std::memcmp(&LampGrid[11].lamps[0], &c, sizeof c), 0);
    FreeLampGrid();
    EXPECT_EQ(LampGrid, nullptr);
    EXPECT_EQ(LampGridWidth, 0);
}

// One damaged lump and a part of the message that its load must leave in the log.
struct BAD_LAMPS {
    const char* what;
    LUMP_BYTES lump;
    const char* logged;
};

std::vector<BAD_LAMPS> BadLampLumps() {
    const LUMP_BYTES good = EncodeLampGrid(4, 3, {{5, {Lamp(0, 1, 2, 3)}}});
    LUMP_BYTES wrongMagic = good;
    wrongMagic[0] = 'X';
    LUMP_BYTES shortLamp = good;
    shortLamp.resize(shortLamp.size() - 1);
    // The head is the first 16 bytes. Rows that keep just those append their own words: the number
    // of lists, then for each list its cell and its lamp count. So 1, 0, -1 is one list for cell 0
    // with -1 lamps, and 2, 5, 0 promises two lists but writes one. Index 12 is the first past a 4
    // x 3 grid. A grid of 65536 x 65536 has 2^32 cells, which wraps to 0 in 32 bits.
    return {
        {"a wrong magic", wrongMagic, "no GLMP head"},
        {"a head cut short", LUMP_BYTES(good.begin(), good.begin() + 12), "no GLMP head"},
        {"a cell index past the grid", EncodeLampGrid(4, 3, {{12, {Lamp(0, 1, 2, 3)}}}), "cell index outside"},
        {"a negative cell index", EncodeLampGrid(4, 3, {{-1, {}}}), "cell index outside"},
        {"a lamp cut short", shortLamp, "lamp count past the lump"},
        {"a negative lamp count", Joined(LUMP_BYTES(good.begin(), good.begin() + 16), Words({1, 0, -1})), "lamp count past"},
        {"more lists than written", Joined(LUMP_BYTES(good.begin(), good.begin() + 16), Words({2, 5, 0})), "list runs past"},
        {"a negative list count", Joined(LUMP_BYTES(good.begin(), good.begin() + 16), Words({-3})), "negative list count"},
        {"an empty grid", EncodeLampGrid(0, 3, {}), "grid size"},
        {"a grid larger than any map", EncodeLampGrid(65536, 65536, {}), "grid size"},
    };
}

// Every damaged lump costs the lamps (a grid read before it included), never the level.
TEST_F(LampLumpTest, ADamagedLampLumpIsLoggedAndTheLevelLoadsWithoutLamps) {
    for (const BAD_LAMPS& c : BadLampLumps()) {
        SCOPED_TRACE(c.what);
        // A good level is loaded first, so that a grid exists when the damaged lump is read.
        WriteLevel(LampLevel(EncodeLampGrid(2, 2, {{3, {Lamp(0, 1, 2, 3)}}})));
        ASSERT_EQ(LoadLevel(), 1) << Log();
        ASSERT_NE(LampGrid, nullptr);
        if (std::string(c.what) == "a wrong magic" || std::string(c.what) == "a head cut short") FreeLampGrid();
        // Empties the log, so that the messages found below can only come from the second load.
        WriteBytes("debug.log", "");
        WriteLevel(LampLevel(c.lump));
        ASSERT_EQ(LoadLevel(), 1) << Log();
        EXPECT_EQ(LampGrid, nullptr);
        EXPECT_EQ(LampGridWidth, 0);
        EXPECT_EQ(ModelNamesSize, 12) << "the lump after the lamps is read";
        EXPECT_NE(Log().find("LoadLamps"), std::string::npos) << Log();
        EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
    }
}

// The sample city's lamps: one over every junction, each in the cell the lamp search looks in.
TEST(CityLampsTest, EveryJunctionHasALampInItsOwnCell) {
    // The plan is global and the lamp encoder reads it, so it has to be built first.
    BuildCityPlan(CITY_DEFAULT_SEED);
    const LUMP_BYTES lump = EncodeCityLamps();
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fwrite(lump.data(), 1, lump.size(), file);
    std::rewind(file);
    ASSERT_EQ(LoadLampGrid(file, int32_t(lump.size())), 1);
    // The reader must stop exactly at the end of the lump, since in a level file the next lump
    // starts there.
    EXPECT_EQ(std::ftell(file), long(lump.size()));
    std::fclose(file);
    ASSERT_GT(CityPlan.junctionCount, 0);
    int32_t lamps = 0, flickering = 0, blinking = 0;
    for (int32_t cell = 0; cell < LampGridWidth * LampGridHeight; cell++) {
        for (int32_t i = 0; i < LampGrid[cell].count; i++) {
            const LAMP_LIGHT& lamp = LampGrid[cell].lamps[i];
            // Works out the cell again from the lamp's position. A lamp filed under another cell
            // would be missed by a search that starts from the player's cell.
            EXPECT_EQ(LampCellOf(lamp.position[0], lamp.position[2], CITY_MAP_CELLS_ACROSS, CITY_MAP_CELLS_DOWN,
                                 CITY_MAP_CELL_SIZE),
                      cell);
            EXPECT_LT(lamp.position[1], 0.0f) << "lamps hang above the road (y grows downward)";
            lamps++;
            flickering += lamp.type == LAMP_FLICKERING;
            blinking += lamp.type == LAMP_BLINKING;
        }
    }
    EXPECT_EQ(lamps, CityPlan.junctionCount);
    EXPECT_GT(flickering, 0);
    EXPECT_GT(blinking, 0);
    FreeLampGrid();
}

// ---- The lamps of a night frame -------------------------------------------------------------

class LampLightsTest : public testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < SINE_TABLE_ENTRIES; i++) SineTable[i] = ComputeSineEntry(i & ANGLE_MASK);
        FocalLength = DEFAULT_FOCAL_LENGTH;
        DrawDistance = 40000.0f;
        MirrorEnabled = 0;
        // Cleared cars put the player at the origin, the point from which the lamp distances are
        // measured.
        for (CAR_STATE& car : Cars) car = {};
        CameraPosition = {0, 0, 0, 0};
        CameraAngles = {0, 0, 0};
        UpdateCameraMatrix();
        // The frustum follows the camera, so a test that moves the camera has to set it up again.
        SetupViewFrustum();
        Night = 1;
        NightLightLevel = 255;
        GamePaused = 0;
        LampLightsFar = 0;
        LampFlicker = 0;
        // Cells of 3000 with 20 on each side of the origin make a map from -60000 to 60000 along
        // both axes.
        MapCellSize = 3000;
        MapHalfCellsAcross = MapHalfCellsDown = 20;
        for (int i = 0; i < MISSION_LAMP_COUNT; i++) MissionLamps[i] = LAMP_LIGHT{}, MissionLampOn[i] = 0;
        ClearDynamicLights();
    }
    void TearDown() override {
        FreeLampGrid();
        Night = 0;
        GamePaused = 0;
        LampLightsFar = 0;
        MapCellSize = 0;
        MapHalfCellsAcross = MapHalfCellsDown = 0;
        for (int i = 0; i < MISSION_LAMP_COUNT; i++) MissionLampOn[i] = 0;
        ClearDynamicLights();
    }
    // A 40 x 40 grid centred on the origin, each lamp in the cell of its position.
    static void LoadGrid(const std::vector<LAMP_LIGHT>& lamps) {
        std::vector<LAMP_LIST_SPEC> lists;
        for (const LAMP_LIGHT& lamp : lamps) lists.push_back({LampCellOf(lamp.position[0], lamp.position[2], 40, 40, 3000), {lamp}});
        const LUMP_BYTES lump = EncodeLampGrid(40, 40, lists);
        FILE* file = std::tmpfile();
        std::fwrite(lump.data(), 1, lump.size(), file);
        std::rewind(file);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(LoadLampGrid(file, int32_t(lump.size())), 1);
        std::fclose(file);
    }
    // Counts as one frame of the game: it clears the lights first, so the result is this frame's
    // alone, and unless paused it also moves the flicker phase on.
    static int32_t Frame() {
        ClearDynamicLights();
        AddLampLights();
        return DynamicLightCount;
    }
};

TEST_F(LampLightsTest, ByDayNoLampIsLitNotEvenAScriptLamp) {
    LoadGrid({Lamp(LAMP_STEADY, 0, -500, 4500)});
    MissionLamps[0] = Lamp(LAMP_STEADY, 0, -500, 6000);
    MissionLampOn[0] = 1;
    EXPECT_EQ(Frame(), 2) << "both lamps light the night";
    // Nothing but Night changes between the two frames, so daylight alone puts out both the grid
    // lamp and the script lamp.
    Night = 0;
    EXPECT_EQ(Frame(), 0);
}

TEST_F(LampLightsTest, TheSearchReachesSixCellsOrTenWithFarLampLights) {
    struct CASE {
        int cells;
        uint32_t far;
        int32_t lit;
    };
    const CASE cases[] = {{6, 0, 1}, {7, 0, 0}, {7, 1, 1}, {10, 1, 1}, {11, 1, 0}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cells << " cells ahead, far " << c.far);
        // Puts the lamp in the middle of a cell in the player's own column: 6 cells ahead is z =
        // 19500 and 11 cells is 34500. Both are inside the draw distance of 40000, so only the
        // reach of the search decides.
        LoadGrid({Lamp(LAMP_STEADY, 1500, -500, c.cells * 3000.0f + 1500.0f)});
        LampLightsFar = c.far;
        EXPECT_EQ(Frame(), c.lit);
        FreeLampGrid();
    }
}

// The lamp lights as it was stored: its position, its range and its colour at the night level.
TEST_F(LampLightsTest, ALampLightsWithItsOwnRangeAndColour) {
    // The range is cut to a whole number, 2500.9 to 2500, not rounded.
    LoadGrid({Lamp(LAMP_STEADY, 1500, -500, 4500, 2500.9f)});
    // The colour is scaled by level / 256, so 200 becomes 100 and 100 becomes 50.
    NightLightLevel = 128;
    ASSERT_EQ(Frame(), 1);
    EXPECT_EQ(DynamicLights[0].radius, 2500);
    EXPECT_NEAR(DynamicLights[0].z, 4500.0f, 0.01f);
    EXPECT_NEAR(DynamicLights[0].y, -500.0f, 0.01f);
    EXPECT_EQ(DynamicLights[0].r, float((200 * 128) >> 8));
    EXPECT_EQ(DynamicLights[0].b, float((100 * 128) >> 8));
}

TEST_F(LampLightsTest, ThePlayerNearTheMapsEdgeFindsOnlyTheLampsInsideTheGrid) {
    LoadGrid({Lamp(LAMP_STEADY, -58500, -500, -58500 + 4500)});
    // The player stands in the corner cell, so a search of six cells each way reaches past the
    // first column and row. Those cells must be skipped, while the lamp 5000 further along z is
    // still found.
    Cars[PLAYER_CAR].position[0] = -59000, Cars[PLAYER_CAR].position[2] = -59000;
    CameraPosition = {-59000, 0, -59000, 0};
    SetupViewFrustum();
    EXPECT_EQ(Frame(), 1);
}

// A blinking lamp is lit in the second half of the 16-frame flicker phase.
TEST_F(LampLightsTest, ABlinkingLampFollowsTheFlickerPhase) {
    LoadGrid({Lamp(LAMP_BLINKING, 1500, -500, 4500)});
    std::string lit;
    // The phase moves before the lamp is judged, so the first frame has phase 1. Phases 1 to 7
    // give seven dark frames, 8 to 15 eight lit ones, and 0 to 4 the last five dark ones.
    for (int frame = 0; frame < 20; frame++) lit += Frame() ? '1' : '0';
    EXPECT_EQ(lit, "00000001111111100000") << "the phase goes 1, 2, ... 15, 0, 1 ...";
    GamePaused = 1;
    const int32_t phase = LampFlicker;
    Frame();
    EXPECT_EQ(LampFlicker, phase) << "paused, the phase stands";
}

TEST_F(LampLightsTest, AFlickeringLampGoesOutSometimesButNeverWhilePaused) {
    LoadGrid({Lamp(LAMP_FLICKERING, 1500, -500, 4500)});
    std::srand(7);
    int32_t lit = 0;
    for (int frame = 0; frame < 400; frame++) lit += Frame();
    // The lamp goes out at random and the draws differ between C libraries, so the test asks only
    // that it is lit more than half the time but not always. Paused, all 100 frames must be lit.
    EXPECT_GT(lit, 200);
    EXPECT_LT(lit, 400);
    GamePaused = 1;
    lit = 0;
    for (int frame = 0; frame < 100; frame++) lit += Frame();
    EXPECT_EQ(lit, 100);
}

TEST_F(LampLightsTest, AScriptLampLightsOnlyWhenOnAndCloserThan30000) {
    struct CASE {
        float dx, dz;
        int32_t on, lit;
    };
    // The distance is rounded to a whole number and must then be below 30000, so 29999.6 already
    // fails. The sides 18000 and 24000 give exactly 30000, while 18000 and 23999 give about
    // 29999.2, which rounds down and passes.
    const CASE cases[] = {{0, 29999, 1, 1}, {0, 30000, 1, 0}, {0, 29999.6f, 1, 0}, {18000, 23999, 1, 1},
                          {18000, 24000, 1, 0}, {0, 5000, 0, 0}};
    // Moves the player off the origin, so that a distance measured from the origin would give
    // wrong answers. No grid is loaded here: script lamps do not need one.
    Cars[PLAYER_CAR].position[2] = 1000;
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.dx << ", " << c.dz << ") on " << c.on);
        MissionLamps[3] = Lamp(LAMP_STEADY, c.dx, -500, 1000 + c.dz, 5000);
        MissionLampOn[3] = c.on;
        EXPECT_EQ(Frame(), c.lit);
    }
}

// ---- Day and night colours --------------------------------------------------------------------

PackedPolygon Flat(uint8_t type, uint8_t r, uint8_t g, uint8_t b) {
    PackedPolygon p;
    p.type = type;
    p.colours[0] = {r, g, b};
    return p;
}

// Builds a square model whose polygons are given by the caller. The second argument is the index
// of the model whose geometry it shares, or OWN_GEOMETRY.
PackedModelSpec Square(std::vector<PackedPolygon> polygons, int32_t shared = OWN_GEOMETRY) {
    PackedModelSpec m;
    m.sharedModel = shared;
    m.vertices = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
    // One plane for each polygon. This must come before the move below, which may leave the list
    // empty and its size 0.
    m.planes.assign(polygons.size(), PLANE{0, 0, -1, 0});
    m.polygons = std::move(polygons);
    return m;
}

PackedPolygon Billboard() {
    PackedPolygon p;
    p.type = 7;
    // A grey of 9 is used by neither the night nor the day shades, so a board that was not
    // recoloured can be recognised.
    for (auto& c : p.colours) c = {9, 9, 9};
    return p;
}

class LampColoursTest : public LampLumpTest {
protected:
    void SetUp() override {
        LampLumpTest::SetUp();
        // The order fixes the model indices. The sharers refer to them, 0 for LAMP and 4 for
        // BILBRD5, and the names lump below lists the names in the same order.
        const std::vector<PackedModelSpec> models = {
            Square({Flat(16, 1, 2, 3), Flat(17, 4, 5, 6), Flat(4, 7, 8, 9)}),  // LAMP
            Square({Flat(0, 1, 1, 1), Flat(1, 2, 2, 2)}, 0),                  // shares LAMP
            Square({Flat(16, 1, 2, 3)}),                                       // OTHER
            Square({Billboard()}),                                             // BILBRD1
            Square({Billboard()}),                                             // BILBRD5
            Square({Billboard()}, 4),                                          // shares BILBRD5
        };
        std::vector<std::vector<uint8_t>> records;
        for (const PackedModelSpec& m : models) records.push_back(WritePackedModel(m));
        LEVEL_WRITER level;
        AddLump(&level, 1, WriteModelLump(records));
        AddLump(&level, 12, EncodeModelNames({"LAMP", "LAMPCOPY", "OTHER", "BILBRD1", "BILBRD5", "BOARDCOPY"}));
        WriteLevel(level);
        ASSERT_EQ(LoadLevel(), 1) << Log();
    }
    // type and face colour of each polygon of a model
    static std::vector<std::array<float, 4>> Faces(int model) {
        std::vector<std::array<float, 4>> out;
        uint8_t* p = ModelTable[model]->polygons;
        for (int i = 0; i < ModelTable[model]->polygonCount; i++) {
            const float* c = PolygonFloats(p, LayoutOfType(p[0]).colour);
            out.push_back({float(p[0]), c[0], c[1], c[2]});
            // Polygons are packed one after another with a size that depends on the type, so the
            // walk steps by the type stored now. Recolouring changes types in place, and the walk
            // still works because the new type takes the same space as the old.
            p += PolygonSizeTable[p[0]];
        }
        return out;
    }
    // Reads the grey of each of the four corners and checks on the way that red, green and blue
    // are equal.
    static std::vector<float> Shades(int model) {
        const float* c = PolygonFloats(ModelTable[model]->polygons, LayoutOfType(7).colour);
        std::vector<float> out;
        for (int v = 0; v < 4; v++) {
            EXPECT_EQ(c[3 * v], c[3 * v + 1]);
            EXPECT_EQ(c[3 * v], c[3 * v + 2]);
            out.push_back(c[3 * v]);
        }
        return out;
    }
};

using FACES = std::vector<std::array<float, 4>>;

TEST_F(LampColoursTest, LampsTakeTheNightOrDayColourUnlitTheirSharersToo) {
    // Types 16 and 17 become 0 and 1, their unlit forms, while type 4 keeps both its type and its
    // colour. LAMPCOPY changes because it shares the geometry of LAMP, not because of its name.
    SetLampColours(1);
    EXPECT_EQ(Faces(0), (FACES{{0, 255, 255, 240}, {1, 255, 255, 240}, {4, 7, 8, 9}}));
    EXPECT_EQ(Faces(1), (FACES{{0, 255, 255, 240}, {1, 255, 255, 240}}));
    EXPECT_EQ(Faces(2), (FACES{{16, 1, 2, 3}})) << "not a lamp";
    // The polygons are already of types 0 and 1 now, and the second call must still recolour them.
    SetLampColours(0);
    EXPECT_EQ(Faces(0), (FACES{{0, 48, 48, 45}, {1, 48, 48, 45}, {4, 7, 8, 9}}));
    EXPECT_EQ(Faces(1), (FACES{{0, 48, 48, 45}, {1, 48, 48, 45}}));
}

TEST_F(LampColoursTest, BillboardsAreShadedByNightOrDayButNotTheirSharers) {
    SetBillboardColours(1);
    EXPECT_EQ(Shades(3), (std::vector<float>{255, 40, 40, 255})) << "the first board: its left edge bright";
    // On this board corners 0 and 1 are bright, the edge at y = 0, where BILBRD1 has corners 0 and
    // 3, the edge at x = 0.
    EXPECT_EQ(Shades(4), (std::vector<float>{255, 255, 40, 40}));
    EXPECT_EQ(Shades(5), (std::vector<float>{9, 9, 9, 9}));
    SetBillboardColours(0);
    EXPECT_EQ(Shades(3), (std::vector<float>{192, 176, 176, 192}));
    EXPECT_EQ(Shades(4), (std::vector<float>{192, 192, 176, 176}));
}

// The table's rows name models of each city; a row whose model is missing stays unresolved,
// and the model of a resolved row and its sharers are drawn as special objects.
TEST_F(LampColoursTest, TheCitysSpecialModelsAreFoundAndMarked) {
    // The city and the time of day are set first because InitWorldObjects picks the table and the
    // lamp colours by them.
    CurrentCity = 0;
    Night = 0;
    InitWorldObjects();
    int32_t count = 0;
    const SPECIAL_OBJECT* rows = GetSpecialObjects(0, &count);
    ASSERT_EQ(count, 11);
    // Of the eleven names only LAMP exists in this level, so one row gets model 0 and the others
    // stay at -1.
    for (int32_t i = 0; i < count; i++) EXPECT_EQ(rows[i].model, std::string(rows[i].name) == "LAMP" ? 0 : -1) << rows[i].name;
    EXPECT_TRUE(ModelTable[0]->flags & 0x04);
    EXPECT_TRUE(ModelTable[1]->flags & 0x04) << "it shares the lamp's geometry";
    EXPECT_FALSE(ModelTable[2]->flags & 0x04);
    EXPECT_EQ(Faces(0)[0], (std::array<float, 4>{0, 48, 48, 45})) << "lamps are coloured for the day";
    // An index with no table must give null and also write the count, which still holds 11 from
    // the call above.
    EXPECT_EQ(GetSpecialObjects(4, &count), nullptr);
    EXPECT_EQ(count, 0);
}

// ---- The object palette ----------------------------------------------------------------------

class PaletteCycleTest : public testing::Test {
protected:
    void SetUp() override {
        // Each entry holds its own index, so after a turn the value tells where the colour came
        // from.
        for (int i = 0; i < PALETTE_ENTRIES; i++) PaletteTable[OBJECT_PALETTE][i] = uint32_t(i);
        LampsOn = 1;
        GamePaused = 0;
    }
    void TearDown() override {
        LampsOn = 0;
        TickCounter = 0;
    }
};

// Range (1, 7) turns every other tick, (8, 11) every eighth, (48, 55) every fourth; colour 0
// and the colours past 127 never move.
TEST_F(PaletteCycleTest, EachRangeTurnsUpByOneOnTheTicksItsMaskAllows) {
    // Tick 8 is a multiple of 2, 4 and 8, so all the ranges checked here turn together. Each
    // colour moves up one place and the last wraps to the first: entry 1 receives 7 and entry 2
    // receives 1.
    TickCounter = 8;
    CyclePalettes();
    const uint32_t* p = PaletteTable[OBJECT_PALETTE];
    EXPECT_EQ(p[0], 0u);
    EXPECT_EQ(p[1], 7u);
    EXPECT_EQ(p[2], 1u);
    EXPECT_EQ(p[7], 6u);
    EXPECT_EQ(p[8], 11u);
    EXPECT_EQ(p[9], 8u);
    EXPECT_EQ(p[16], 31u);
    EXPECT_EQ(p[48], 55u);
    EXPECT_EQ(p[127], 126u);
    EXPECT_EQ(p[128], 128u);
    TickCounter = 9;
    CyclePalettes();
    EXPECT_EQ(p[1], 7u) << "odd ticks move nothing";
    // The first range turns a second time. Entry 7 held 6 after the first turn, and that value now
    // wraps round to entry 1.
    TickCounter = 2;
    CyclePalettes();
    EXPECT_EQ(p[1], 6u);
    EXPECT_EQ(p[8], 11u) << "(8, 11) waits for a multiple of 8";
    EXPECT_EQ(p[48], 55u) << "(48, 55) waits for a multiple of 4";
}

TEST_F(PaletteCycleTest, NothingTurnsWhilePausedOrWithTheLampsOff) {
    // Tick 0 is a multiple of every mask, so only the pause and then the lamp switch can hold the
    // colours still.
    TickCounter = 0;
    GamePaused = 1;
    CyclePalettes();
    GamePaused = 0;
    LampsOn = 0;
    CyclePalettes();
    for (int i = 0; i < PALETTE_ENTRIES; i++) EXPECT_EQ(PaletteTable[OBJECT_PALETTE][i], uint32_t(i));
}

// ---- Traffic lights --------------------------------------------------------------------------

TEST(TrafficLampTest, TheLightFollowsThePhaseOfTheAxisItFaces) {
    struct CASE {
        int32_t heading;
        uint8_t phase0, phase1;
        int colour;
    };
    // A full turn is 4096. Headings within 9 of 0 or 2048 follow phase 0 and the others phase 1:
    // with phases 4 and 1, heading 9 shows amber and heading 10 red. Phase 3 is green, 4 amber, 1
    // and 2 red, and 0 shows no lamp. Heading 4096 counts as 0.
    const CASE cases[] = {
        {0, 3, 1, TRAFFIC_LAMP_GREEN},    {9, 4, 1, TRAFFIC_LAMP_AMBER},   {10, 4, 1, TRAFFIC_LAMP_RED},
        {2039, 1, 3, TRAFFIC_LAMP_RED},   {2057, 2, 3, TRAFFIC_LAMP_RED},  {2058, 2, 3, TRAFFIC_LAMP_GREEN},
        {1024, 3, 4, TRAFFIC_LAMP_AMBER}, {3072, 3, 2, TRAFFIC_LAMP_RED},  {4096, 3, 1, TRAFFIC_LAMP_GREEN},
        {0, 0, 3, -1},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.heading);
        TrafficLightPhase[0] = c.phase0, TrafficLightPhase[1] = c.phase1;
        // The traffic light types have consecutive numbers, so the loop covers each city's light;
        // they must all answer alike. The drum is not a traffic light and gives -1 in any phase.
        for (int32_t type = SPECIAL_MIAMI_LIGHT; type <= SPECIAL_NY_LIGHT; type++) EXPECT_EQ(TrafficLampColour(type, c.heading), c.colour);
        EXPECT_EQ(TrafficLampColour(SPECIAL_BURNING_DRUM, c.heading), -1);
    }
    // There is no fixture here, so the phases are put back by hand for the tests that follow.
    TrafficLightPhase[0] = TrafficLightPhase[1] = 0;
}

}  // namespace
