// The overhead map of the sample city as the kit writes it ("MIAMI_00.MAP"), read by the level
// load, shown by the radar and the full-screen map through the Glide stand-in at 640 x 480,
// and bad map files that leave the game without a map.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "datakit/city_level.h"
#include "datakit/city_map.h"
#include "datakit/city_plan.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/hud.h"
#include "interface/overlay.h"
#include "interface/overmap.h"
#include "missions/MScript.h"
#include "platform/general.h"
#include "platform/maths.h"
#include "support/picture.h"
#include "support/testdir.h"
#include "vehicles/cars.h"
#include "vehicles/cops.h"
#include "vehicles/felony.h"
#include "vehicles/traffic.h"
#include "world/level.h"
#include "world/map.h"
#include "world/regions.h"
#include "world/roadbits.h"
#include "world/sidefiles.h"
#include "world/textures.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

// Each test starts from a loaded sample city with the player at the plan's start, facing heading
// 0. The game keeps its state in globals, so SetUp resets the ones that would change a drawing and
// TearDown frees what the load allocated.
class RadarTest : public testing::Test {
protected:
    void SetUp() override {
        // WorldToRadar turns points by the car's heading, so the sine table has to be filled
        // before anything is drawn.
        for (int i = 0; i < SINE_TABLE_ENTRIES; i++) SineTable[i] = ComputeSineEntry(i & ANGLE_MASK);
        ShutdownRenderDevices();
        ScreenWidth = kWidth;
        ScreenHeight = kHeight;
        ViewWindowScale = 1.0f;
        Night = 0;
        CurrentCity = 0;
        // The bad-file test leaves a mission map's name in this global. Without the reset the next
        // test would ask for that file instead of the city's map.
        OverheadMapName[0] = 0;
        OptionToggles.CheatOverheadView = 0;
        FelonyRating = PursuitState = 0;
        ChasePlayback = 0;
        // A target left on by an earlier test would add red pixels and upset the counts made with
        // CountRed.
        for (MISSION_TARGET& t : MissionTargets) t = MISSION_TARGET{};
        // The order matters: a device is chosen, its hardware started, and then the screen opened.
        // The texture cache is reset on the open screen, before any map window is put in a page.
        ASSERT_EQ(SelectRenderDevice(0, 0, 0), 1);
        ASSERT_EQ(InitRenderHardware(), 1);
        ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
        ResetTextureCache();
        // The kit writes the level and its map first, because the palette and level loads below
        // read those files back.
        ASSERT_EQ(WriteCityLevel("."), 1);
        ASSERT_EQ(WriteCityOverheadMap("."), 1);
        FreePagePalettes();
        LoadPagePalettes("LEVELS\\MIAMI.D3D");
        AllocRegionData();
        AllocRoadTiles();
        // Loading the level also loads the overhead map; no test has to call LoadOverheadMap for
        // the city's own map.
        ASSERT_EQ(LoadLevel(), 1);
        PlacePlayer(CityPlan.start.x, CityPlan.start.z, 0);
    }

    void TearDown() override {
        FreeOverheadMap();
        FreePagePalettes();
        FreeMapRegions();
        FreeRegionData();
        FreeRoadTiles();
        FreeModelArena();
        CloseScreen();
        ShutdownRenderDevices();
    }

    // Sets ground position and heading only; position[1], the height, keeps its value because the
    // map works in x and z.
    static void PlacePlayer(int32_t x, int32_t z, int32_t heading) {
        Cars[PLAYER_CAR].position[0] = x;
        Cars[PLAYER_CAR].position[2] = z;
        Cars[PLAYER_CAR].heading = heading;
    }

    // Uses the game's own conversion, so expectations follow the cell size. The loaded map's width
    // and height go into it, which means a map must be present.
    static MAP_CELL PlayerCell() {
        return GetOverheadMapCell(Cars[PLAYER_CAR].position[0], Cars[PLAYER_CAR].position[2], OverheadMapWidth,
                                  OverheadMapHeight);
    }

    // The window is a part of a larger texture page: u and v give its corner, and rows are
    // MAP_PAGE_SIDE bytes apart, not the window's width. One texel is one byte, a palette entry.
    static const uint8_t* MapWindowTexel(int x, int y) {
        const uint8_t* image = static_cast<const uint8_t*>(TexturePages[MapTexture->page].pixels);
        return image + (MapTexture->v + y) * MAP_PAGE_SIDE + MapTexture->u + x;
    }

    static Picture Frame(int x, int y, int width, int height) {
        FRAME_BUFFER_INFO info{};
        // Glide wants the structure's size filled in by the caller before the lock.
        info.lfb.size = sizeof info.lfb;
        EXPECT_EQ(LockFrameBuffer(GR_BUFFER_BACKBUFFER, &info), 1);
        // The copy is made while the buffer is locked, since the pointer is not valid after the
        // unlock. The stride is in bytes and a pixel has two, hence the halving.
        Picture picture = CopyPicture(static_cast<const uint16_t*>(info.lfb.lfbPtr), int(info.lfb.strideInBytes / 2), x,
                                      y, width, height);
        UnlockFrameBuffer(GR_BUFFER_BACKBUFFER);
        return picture;
    }

    // The radar square of a 640-pixel screen: 64 pixels either way of its centre. The HUD's
    // scale puts the map's 64 cells at the square's edge.
    static Picture DrawRadarFrame(float scale = float(kWidth) * 0.0022216798f) {
        // The scale is in pixels per map cell; the default comes to about 1.42 at 640 pixels.
        RadarScale = scale;
        RadarCentre = {540.0f, 380.0f};
        ClearScreen();
        DrawRadar();
        // 70 pixels either way of the centre takes in the 64-pixel square and a margin of 6, so
        // drawing that spills over the edge shows in the picture.
        return Frame(540 - 70, 380 - 70, 140, 140);
    }

    static int CountRed(const Picture& p) {
        int red = 0;
        // Pixels are 5-6-5: red in the top five bits, green in the middle six, blue in the low
        // five. Red has to be at least 24 of 31 with green below 16 of 63 and blue below 8 of 31,
        // so 0xf800 counts and white does not.
        for (uint16_t pixel : p.pixels) red += (pixel >> 11) >= 24 && ((pixel >> 5) & 63) < 16 && (pixel & 31) < 8;
        return red;
    }

    // As a member it is made before SetUp and destroyed after TearDown, so it outlives all files
    // the fixture writes and reads.
    TestDirectory directory;
};

TEST_F(RadarTest, TheKitsMapLoadsWithItsPaletteAndTheCityWhereTheRadarLooks) {
    ASSERT_NE(OverheadMapPixels, nullptr);
    EXPECT_EQ(OverheadMapLoaded, 1);
    EXPECT_EQ(OverheadMapWidth, CITY_OVERHEAD_MAP_WIDTH);
    EXPECT_EQ(OverheadMapHeight, CITY_OVERHEAD_MAP_HEIGHT);
    EXPECT_EQ(OverheadMapPixelBytes, 1);
    EXPECT_EQ(PalettePresent[OVERHEAD_MAP_PALETTE], 1);
    // Texels outside the map are given entry 0, so this entry decides the colour beyond the map's
    // edge.
    EXPECT_EQ(PaletteTable[OVERHEAD_MAP_PALETTE][0], 0u) << "entry 0 is forced black";
    EXPECT_EQ(PaletteTable[OVERHEAD_MAP_PALETTE][CITY_MAP_SEA], 0x2855a5u);
    // Miami's visible area of the full map.
    EXPECT_EQ(MapAreaX, 163);
    EXPECT_EQ(MapAreaY, 172);
    EXPECT_EQ(MapAreaWidth, 957 - 163);
    EXPECT_EQ(MapAreaHeight, 661 - 172);
    // The start lies on a lane, and the pixel under it is road.
    const MAP_CELL start = PlayerCell();
    // Pixels are stored row after row, one byte each, which makes row * width + column the index.
    EXPECT_EQ(OverheadMapPixels[start.row * OverheadMapWidth + start.column], CITY_MAP_ROAD);
}

TEST_F(RadarTest, TheWindowIsCopiedAgainOnlyWhenThePlayerEntersAnotherCell) {
    UpdateRadarTexture(1);
    const MAP_CELL cell = PlayerCell();
    EXPECT_EQ(RadarLastCellX, cell.column);
    EXPECT_EQ(RadarLastCellZ, cell.row);
    // The window's centre texel is the player's map pixel.
    EXPECT_EQ(*MapWindowTexel(64, 64), OverheadMapPixels[cell.row * OverheadMapWidth + cell.column]);

    // Writes a mark straight into the texture page. If the window is copied again the mark is
    // overwritten by a map pixel; if not, it stays.
    uint8_t* marked = const_cast<uint8_t*>(MapWindowTexel(10, 10));
    *marked = 0xee;
    const int32_t x = Cars[PLAYER_CAR].position[0], z = Cars[PLAYER_CAR].position[2];
    // Walks east one unit at a time until the next step would change the column. within is then
    // the last x of the player's cell, and within + 1 the first x of the next.
    int32_t within = x + 1;
    while (GetOverheadMapCell(within + 1, z, OverheadMapWidth, OverheadMapHeight).column == cell.column) within++;
    PlacePlayer(within, z, 0);
    UpdateRadarTexture(0);
    EXPECT_EQ(*marked, 0xee) << "still in the same cell: nothing copied";
    PlacePlayer(within + 1, z, 0);
    UpdateRadarTexture(0);
    EXPECT_NE(*marked, 0xee) << "the next cell: the window is copied again";
    EXPECT_EQ(RadarLastCellX, cell.column + 1);
}

TEST_F(RadarTest, AWindowPastTheMapsEdgeTakesEntryZeroOutside) {
    // Filled with 0xaa so that bytes the copy does not touch can be told from the zeros it writes
    // outside the map.
    std::vector<uint8_t> window(size_t(MAP_PAGE_SIDE * RADAR_WINDOW_SIDE), 0xaa);
    // The window's corner lies 10 columns left of the map and 20 rows above its bottom. Window
    // column 10 is therefore map column 0, and window row 5 is map row height - 15, the pixel
    // compared below.
    CopyRadarWindow8(window.data(), -10, OverheadMapHeight - 20);
    EXPECT_EQ(window[0], 0) << "left of the map";
    EXPECT_EQ(window[size_t(25 * MAP_PAGE_SIDE + 5)], 0) << "below the map";
    EXPECT_EQ(window[size_t(5 * MAP_PAGE_SIDE + 10)], OverheadMapPixels[size_t((OverheadMapHeight - 15) * OverheadMapWidth)]);
    EXPECT_EQ(window[size_t(5 * MAP_PAGE_SIDE + RADAR_WINDOW_SIDE)], 0xaa) << "nothing beyond the window's columns";
}

TEST_F(RadarTest, ATargetSixtyTwoCellsAwayIsNotOnTheRadarButSixtyOneIs) {
    RadarPulse = 1.0f;
    const MAP_CELL cell = PlayerCell();
    MissionTargets[0].Flags = TARGET_ON;
    // With the player's own z the rows agree, so the distance is purely one of columns.
    MissionTargets[0].Z = Cars[PLAYER_CAR].position[2];
    const struct {
        int32_t cells;
        bool shown;
    } cases[] = {{61, true}, {62, false}};
    for (const auto& c : cases) {
        // The target's map column is c.cells beyond the player's.
        int32_t x = Cars[PLAYER_CAR].position[0];
        // 1500 units are one cell: the heading test's 15000 units at scale 1.4 come out as 14
        // pixels, ten cells. Stepping by one cell stops at exactly the wanted column and cannot
        // jump over it.
        while (GetOverheadMapCell(x, MissionTargets[0].Z, OverheadMapWidth, OverheadMapHeight).column < cell.column + c.cells)
            x += 1500;
        MissionTargets[0].X = x;
        // At a smaller scale, so that both places lie inside the square.
        EXPECT_EQ(CountRed(DrawRadarFrame(0.9f)) > 0, c.shown) << c.cells << " cells";
    }
}

TEST_F(RadarTest, ACopIsOnTheRadarOnlyWithin45000) {
    // 45000 units are 30 cells, about 43 pixels at the default scale. Both places lie well inside
    // the square, so a missing dot comes from the distance limit and not from the edge.
    const struct {
        int32_t distance;
        bool shown;
    } cases[] = {{44999, true}, {45000, false}};
    for (const auto& c : cases) {
        // Empties all slots first, so that slot 0 is the sole car that can put a dot on the radar.
        for (TRAFFIC_SLOT& slot : TrafficSlots) slot = TRAFFIC_SLOT{};
        TrafficSlots[0].control = CONTROL_DRIVING;
        TrafficSlots[0].copSlot = 1;
        TrafficCars[0].position[0] = Cars[PLAYER_CAR].position[0] + c.distance;
        TrafficCars[0].position[2] = Cars[PLAYER_CAR].position[2];
        const Picture frame = DrawRadarFrame();
        int blue = 0;
        // 0x001f is full blue with no red or green. The sea, 0x2855a5, reduces to about 0x2ab4 in
        // 5-6-5 and is not counted.
        for (uint16_t pixel : frame.pixels) blue += pixel == 0x001f;
        EXPECT_EQ(blue > 0, c.shown) << c.distance;
    }
    // The slots are global and SetUp does not clear them, so the cop is taken off here for the
    // tests that follow.
    for (TRAFFIC_SLOT& slot : TrafficSlots) slot = TRAFFIC_SLOT{};
}

TEST_F(RadarTest, WithTheOverheadViewCheatTheRadarDoesNotTurnWithTheCar) {
    RadarScale = 1.4f;
    RadarCentre = {540.0f, 380.0f};
    // A point 15000 units east of the player is ten cells away, 14 pixels at scale 1.4.
    const float x = float(Cars[PLAYER_CAR].position[0]) + 15000.0f, z = float(Cars[PLAYER_CAR].position[2]);
    const FLOAT_POINT ahead = WorldToRadar(x, z);
    EXPECT_NEAR(ahead.x, 540.0f + 14.0f, 0.01f) << "heading 0: east is to the right";
    EXPECT_NEAR(ahead.y, 380.0f, 0.01f);
    // A full turn is 4096 units, so 1024 is a quarter turn.
    Cars[PLAYER_CAR].heading = 1024;
    const FLOAT_POINT turned = WorldToRadar(x, z);
    EXPECT_NEAR(turned.x, 540.0f, 0.01f) << "facing east: east is up the radar";
    EXPECT_NEAR(turned.y, 380.0f - 14.0f, 0.01f);
    // The heading is still 1024 here. Getting the heading-0 result again shows that the cheat
    // leaves the turn out.
    OptionToggles.CheatOverheadView = 1;
    const FLOAT_POINT north = WorldToRadar(x, z);
    EXPECT_NEAR(north.x, ahead.x, 0.01f);
    EXPECT_NEAR(north.y, ahead.y, 0.01f);
}

TEST_F(RadarTest, MiamisFullMapIsTurnedAQuarterTurnAndLosAngelesIsShownAsStored) {
    // Two opposite corners per city fix both offset and scale. In the second case height - mapY is
    // 957, and 957 - 163 = 794 is the area's whole width, so x is 640; 661 - 172 = 489 is its
    // whole height, so y is 480.
    struct {
        int city;
        float mapX, mapY;
        float screenX, screenY;
    } cases[] = {
        // City 0: screen x from height - map y, screen y from map x.
        {0, 172.0f, float(CITY_OVERHEAD_MAP_HEIGHT - 163), 0.0f, 0.0f},
        {0, 661.0f, float(CITY_OVERHEAD_MAP_HEIGHT - 957), 640.0f, 480.0f},
        // City 2 as stored: (175, 401) to (784, 734) fills the screen.
        {2, 175.0f, 401.0f, 0.0f, 0.0f},
        {2, 784.0f, 734.0f, 640.0f, 480.0f},
    };
    for (const auto& c : cases) {
        CurrentCity = c.city;
        // The visible area is set from CurrentCity while loading, so changing the city alone would
        // leave the former city's area in use.
        LoadOverheadMap();
        const FLOAT_POINT p = MapToScreen(c.mapX, c.mapY);
        EXPECT_NEAR(p.x, c.screenX, 0.01f) << "city " << c.city;
        EXPECT_NEAR(p.y, c.screenY, 0.01f) << "city " << c.city;
    }
}

TEST_F(RadarTest, TheRadarAndTheFullMapOfTheSampleCity) {
    // The pictures are compared with stored ones, so both pulses are held at a fixed value.
    RadarPulse = MapPulse = 1.0f;
    MissionTargets[0].Flags = TARGET_ON;
    // 20 cells east and about 13 along z make some 24 cells, or 34 pixels. The dot stays inside
    // the square whichever way the plan's start heading turns it.
    MissionTargets[0].X = CityPlan.start.x + 30000;
    MissionTargets[0].Z = CityPlan.start.z + 20000;
    PlacePlayer(CityPlan.start.x, CityPlan.start.z, CityPlan.start.heading);
    const Picture radar = DrawRadarFrame();
    EXPECT_TRUE(MatchesPicture("radar_city", radar));
    EXPECT_GT(CountRed(radar), 0) << "the target's dot";

    // The radar is still in the back buffer; without clearing, it could show in the second
    // picture.
    ClearScreen();
    DrawFullscreenMap();
    const Picture map = Frame(0, 0, kWidth, kHeight);
    EXPECT_TRUE(MatchesPicture("fullmap_city", map));
    EXPECT_GT(CountRed(map), 0) << "the target's dot";
}

// ---- Bad files ------------------------------------------------------------------------------

std::vector<uint8_t> MapFile(int32_t width, int32_t height, int bits, size_t pixels) {
    // The filler 7 covers headers and pixels alike. The pixel count is passed separately from
    // width and height, so a file can promise more than it holds.
    std::vector<uint8_t> bytes(size_t(OVERHEAD_MAP_PIXELS_AT) + pixels, 7);
    // Writes the low byte first. A negative height passed through uint32_t keeps its two's
    // complement bits: -4 becomes fc ff ff ff.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++) bytes[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    // 18, 22 and 28 are where a Windows bitmap header keeps its width, height and bits per pixel.
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    bytes[28] = uint8_t(bits);
    // High byte of the bit count. Left at the filler 7, 8 bits would read as 0x0708.
    bytes[29] = 0;
    return bytes;
}

TEST_F(RadarTest, ABadOrMissingMapLeavesNoRadarAndNoFullMap) {
    // The cases stop at different checks. 100000 x 100000 is 10000000000 pixels, more than 32 bits
    // can count, and the last file holds 240 of the 256 pixels its size calls for.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"short headers", std::vector<uint8_t>(100, 0)},
        {"24 bits", MapFile(16, 16, 24, 16 * 16 * 3)},
        {"no width", MapFile(0, 16, 8, 0)},
        {"negative height", MapFile(16, -4, 8, 64)},
        {"too large", MapFile(100000, 100000, 8, 16)},
        {"pixels cut short", MapFile(16, 16, 8, 16 * 15)},
    };
    for (const auto& c : cases) {
        WriteBytes("BAD.MAP", std::string(c.bytes.begin(), c.bytes.end()));
        std::strcpy(OverheadMapName, "BAD.MAP");
        LoadOverheadMap();
        // SetUp had loaded the city's map, so the first null also shows that a refused file does
        // not leave the former map in place.
        EXPECT_EQ(OverheadMapPixels, nullptr) << c.what;
        EXPECT_EQ(OverheadMapWidth, 0) << c.what;
        // Nothing is checked after these three calls: they have to return without a map to read
        // from, and a crash is what would fail the test.
        UpdateRadarTexture(1);
        DrawRadar();
        DrawFullscreenMap();
    }
    std::strcpy(OverheadMapName, "NOSUCH.MAP");
    LoadOverheadMap();
    EXPECT_EQ(OverheadMapPixels, nullptr);
    EXPECT_EQ(OverheadMapLoaded, 0);

    std::strcpy(OverheadMapName, "GOOD.MAP");
    // A map smaller than the city's visible area is still accepted: 16 pixels wide, while the area
    // stays 794.
    const std::vector<uint8_t> good = MapFile(16, 8, 8, 16 * 8);
    WriteBytes("GOOD.MAP", std::string(good.begin(), good.end()));
    LoadOverheadMap();
    ASSERT_NE(OverheadMapPixels, nullptr) << "the mission's map replaces the city's";
    EXPECT_EQ(OverheadMapWidth, 16);
    EXPECT_EQ(MapAreaWidth, 957 - 163) << "the area still follows the city";
}

}  // namespace
