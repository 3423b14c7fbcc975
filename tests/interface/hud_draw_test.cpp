// The bars, the speedometer and the mode panel drawn through the host's Glide library on a
// 640 x 480 screen, one virtual pixel to a pixel, with a font of the tests' own made from the
// debug font's bitmaps ("FONT%d", 8 x 8, codes 33..127; "BIG%d", the digits, 16 x 16). Quads
// are counted on their way to the library to tell which text was drawn.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "frontend/config.h"
#include "frontend/gameselect.h"
#include "frontend/gvars.h"
#include "frontend/highscores.h"
#include "interface/Director.h"
#include "interface/hud.h"
#include "missions/MScript.h"
#include "missions/modes.h"
#include "missions/scoring.h"
#include "missions/variables.h"
#include "platform/debugtext.h"
#include "platform/gamestart.h"
#include "platform/startup.h"
#include "platform/text.h"
#include "support/fixture_font.h"
#include "support/picture.h"
#include "support/testdir.h"
#include "vehicles/cars.h"
#include "vehicles/felony.h"
#include "world/textures.h"

namespace {

constexpr int kFontPage = FIXTURE_FONT_PAGE;
constexpr int kWidth = 640, kHeight = 480;

// The render library's own function table, copied before the counting function goes in.
// CountPolygon draws through this copy, since a call through RenderInterface would come back to
// itself for ever.
RENDER_INTERFACE Library;
int QuadCount;

// Only polygons of four corners are counted, and all of them are still drawn, so one run can give
// both a count and a picture.
void CountPolygon(int count, const GrVertex* vertices) {
    if (count == 4) QuadCount++;
    Library.grDrawPolygonVertexList(count, vertices);
}

FixtureFont Fixture;

class HudDrawTest : public testing::Test {
protected:
    void SetUp() override {
        ShutdownRenderDevices();
        ScreenWidth = kWidth;
        ScreenHeight = kHeight;
        ASSERT_EQ(SelectRenderDevice(0, 0, 0), 1);
        ASSERT_EQ(InitRenderHardware(), 1);
        ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
        GlideActive = 1;
        TexelInset = 0.5f;
        ViewWindowScale = 1.0f;
        CurrentBlendMode = BLEND_MODE_UNSET;
        LoadFixtureFont();
        // The table is copied only after the hardware has been set up and the screen opened, so
        // that it holds the functions in use. The copy must also come before the next line
        // replaces one of them.
        Library = RenderInterface;
        RenderInterface.grDrawPolygonVertexList = CountPolygon;
        QuadCount = 0;

        KeptSelection = GameSelection;
        GameSelection.type = GAME_TYPE_CAREER;
        OptionToggles.CheatInvincible = 0;
        // These are globals that other tests may have changed. They decide which bars and panels
        // appear, so each test starts from a plain career game with no switches on.
        ChaseHqMode = CratesOn = 0;
        TrainingGame = InterviewActive = DemoMission = 0;
        CurrentCity = 0;
        MaxPlayerDamage = 19000;
        PlayerDamage = FelonyRating = HeavyImpactCount = 0;
        Cars[PLAYER_CAR].speed = 0;
        TickCounter = 0;
        DirectorState.words[DIRECTOR_MODE_WORD] = 0;
        ResetMissionVariables();
        // Lines a test does not set are left null, so that their text adds neither quads to the
        // counts nor pixels to the pictures.
        for (int line : {214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 225, 299}) InterfaceText[line] = nullptr;
        InterfaceText[299] = "mph";
    }

    void TearDown() override {
        for (int line : {214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 225, 299}) InterfaceText[line] = nullptr;
        FreeStringVariables();
        // The selection is put back before InitModeStats, which picks the best-score table from
        // it. In the other order the table would stay that of the test's game.
        GameSelection = KeptSelection;
        InitModeStats();
        // The library's own functions must be back before the devices are shut down and before
        // another fixture copies the table, or CountPolygon would end up calling itself.
        RenderInterface = Library;
        CloseScreen();
        ShutdownRenderDevices();
        GlideActive = 0;
        // One test points TextureDetails at a vector of its own, which is gone by now, so the
        // pointer and the count are cleared together.
        TextureDetails = nullptr;
        TextureDetailCount = 0;
    }

    void LoadFixtureFont() { Fixture.Install({2, false, true}); }

    static Picture Frame(int x, int y, int width, int height) {
        FRAME_BUFFER_INFO info{};
        info.lfb.size = sizeof info.lfb;
        EXPECT_EQ(LockFrameBuffer(GR_BUFFER_BACKBUFFER, &info), 1);
        const auto* pixels = static_cast<const uint16_t*>(info.lfb.lfbPtr);
        Picture picture = CopyPicture(pixels, int(info.lfb.strideInBytes / 2), x, y, width, height);
        UnlockFrameBuffer(GR_BUFFER_BACKBUFFER);
        return picture;
    }

    // ClearScreen leaves pixels of 0, so a count of 0 after a draw call means that nothing showed.
    static int CountLit(const Picture& picture) {
        int lit = 0;
        for (uint16_t pixel : picture.pixels) lit += pixel != 0;
        return lit;
    }

    static void SetText(const char* variable, const char* text) {
        SetStringVariable(FindMissionVariable(variable), text);
    }

    GAME_SELECTION KeptSelection;
    TestDirectory dir;
};

// Packs a colour as the 16-bit frame buffer holds it, dropping the low bits: (128, 128, 128)
// becomes 16, 32, 16, which is 0x8410, and (48, 48, 48) becomes 0x3186.
constexpr uint16_t Rgb565(int r, int g, int b) { return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)); }

TEST_F(HudDrawTest, ABarIsPlacedByItsSideAndRow) {
    // A left bar starts at 16 and each row is 45 lower. On the right x is the bar's right edge,
    // 640 - 16 = 624, and the row is not used: row 7 still gives y 30.
    const struct {
        int right, row;
        float x, y;
        int32_t flags;
    } cases[] = {{0, 0, 16, 30, 0}, {0, 1, 16, 75, 0}, {1, 0, 624, 30, HUD_BAR_RIGHT_ALIGNED}, {1, 7, 624, 30, 2}};
    for (const auto& c : cases) {
        HUD_BAR bar{};
        // A value is put in first, to show that InitHudBar sets it back to 0.
        bar.value = 9;
        // The colour is split into bytes and kept as floats: 0x123456 gives 18, 52 and 86.
        InitHudBar(&bar, 50.0f, 0x123456, "L", c.right, c.row);
        EXPECT_EQ(bar.x, c.x);
        EXPECT_EQ(bar.y, c.y);
        EXPECT_EQ(bar.flags, c.flags);
        EXPECT_EQ(bar.width, 165.0f);
        EXPECT_EQ(bar.height, 18.0f);
        EXPECT_EQ(bar.value, 0.0f);
        EXPECT_EQ(bar.max, 50.0f);
        EXPECT_EQ(bar.r, float(0x12));
        EXPECT_EQ(bar.g, float(0x34));
        EXPECT_EQ(bar.b, float(0x56));
        EXPECT_EQ(bar.visible, 1);
    }
}

// Which bars a level starts with, by the game and its switches.
TEST_F(HudDrawTest, TheLevelStartsWithTheBarsItsGameNeeds) {
    // The felony bar belongs to career and free drive only. The opponent bar appears for a chase,
    // with ChaseModeHits as its max, or for crates, with a max of 80. The laps row has both
    // switches on and expects 12, so the chase comes first.
    const struct {
        uint32_t type;
        int32_t invincible, chase, crates;
        int damage, felony, opponent;
        float opponentMax;
    } cases[] = {
        {GAME_TYPE_CAREER, 0, 0, 0, 1, 1, 0, 0},
        {GAME_TYPE_FREE_DRIVE, 0, 1, 0, 1, 1, 1, 12},
        {GAME_TYPE_TIMED, 0, 0, 1, 1, 0, 1, 80},
        {GAME_TYPE_LAPS, 0, 1, 1, 1, 0, 1, 12},
        {GAME_TYPE_BEST_LAP, 0, 0, 0, 1, 0, 0, 0},
        {GAME_TYPE_CAREER, 1, 0, 0, -1, 1, 0, 0},  // the damage bar is left as it was
    };
    ChaseModeHits = 12;
    for (const auto& c : cases) {
        GameSelection.type = c.type;
        OptionToggles.CheatInvincible = c.invincible;
        ChaseHqMode = c.chase;
        CratesOn = c.crates;
        // 7 is neither shown nor hidden, so a bar that InitHudBars does not touch can be told from
        // one it has set.
        DamageBar.visible = FelonyBar.visible = OpponentBar.visible = 7;
        InitHudBars();
        if (c.damage >= 0) EXPECT_EQ(DamageBar.visible, c.damage) << c.type;
        else EXPECT_EQ(DamageBar.visible, 7);
        EXPECT_EQ(FelonyBar.visible, c.felony) << c.type;
        EXPECT_EQ(OpponentBar.visible, c.opponent) << c.type;
        if (c.opponent) {
            EXPECT_EQ(OpponentBar.max, c.opponentMax);
            EXPECT_EQ(OpponentBar.flags, HUD_BAR_RIGHT_ALIGNED);
        }
        if (c.damage > 0) {
            EXPECT_EQ(DamageBar.max, 19000.0f);
        }
        if (c.felony) {
            EXPECT_EQ(FelonyBar.max, 4095.0f);
        }
    }
}

// The fixture's texture set has none of the HUD's textures: each element goes without, and
// says so once, at the level load.
TEST_F(HudDrawTest, MissingTexturesAreLoggedAndLeaveTheirElementsOut) {
    // The pointers start out set, so the nulls below prove that InitHudBars clears a texture it
    // cannot find and does not leave one from an earlier level.
    MapTexture = DotTexture = BeaconTexture = &Fixture.records[0];
    CurrentCity = 0;
    InitHudBars();
    EXPECT_EQ(MapTexture, nullptr);
    EXPECT_EQ(DotTexture, nullptr);
    EXPECT_EQ(BeaconTexture, nullptr);
    const std::string log = ReadBytes("debug.log");
    EXPECT_NE(log.find("InitHudBars: texture MAP_X missing, no overhead map"), std::string::npos);
    EXPECT_NE(log.find("InitHudBars: texture DOT missing, no radar dots"), std::string::npos);
    EXPECT_NE(log.find("InitHudBars: texture CARLIGHT missing, no target beacons"), std::string::npos);
    DrawTargetBeacons();  // nothing to draw with, and nothing read through the missing texture
}

TEST_F(HudDrawTest, TheMapPageIsKeptResidentWhenTheMapTextureIsThere) {
    std::vector<TEXTURE_DETAIL> records = Fixture.records;
    TEXTURE_DETAIL map{};
    std::snprintf(map.name, sizeof map.name, "MAP_X");
    map.page = kFontPage;
    // The record must be added before data() is taken, because push_back may move the vector's
    // storage.
    records.push_back(map);
    TextureDetails = records.data();
    TextureDetailCount = int32_t(records.size());
    // The pin is cleared first, so that finding it set afterwards can only be the work of
    // InitHudBars.
    TexturePages[kFontPage].flags &= uint8_t(~PAGE_PINNED);
    InitHudBars();
    ASSERT_NE(MapTexture, nullptr);
    EXPECT_TRUE(TexturePages[kFontPage].flags & PAGE_PINNED);
    EXPECT_EQ(ReadBytes("debug.log").find("MAP_X missing"), std::string::npos);
}

// Damage half full on the left, the felony bar below it, and a right-aligned opponent bar
// whose value is beyond its max, each labelled by its mission variable.
TEST_F(HudDrawTest, TheBarsShowTheirValuesAndLabels) {
    ChaseHqMode = 1;
    // The limit is set before InitHudBars, which copies it into the bar's max. The 25 hits below
    // then go well past 10 and must be drawn as a full bar.
    ChaseModeHits = 10;
    InitHudBars();
    SetText("DAMAGEBAR", "Damage");
    SetText("FELONYBAR", "Felony");
    SetText("OPPONENTBAR", "Rival");
    PlayerDamage = 9500;
    FelonyRating = 1024;
    HeavyImpactCount = 25;
    ClearScreen();
    DrawHud();
    EXPECT_TRUE(MatchesPicture("hud_bars", Frame(0, 0, kWidth, 100)));
    // The picture shows this bar full while its own value is still 0, so DrawHud must draw the
    // current counts without storing them in the bar.
    EXPECT_EQ(OpponentBar.value, 0.0f) << "the drawing leaves the tick's values alone";

    // The right-aligned bar covers 459..624 and is full, its frame just outside.
    const Picture row = Frame(0, 39, kWidth, 1);
    const uint16_t grey = Rgb565(128, 128, 128);
    EXPECT_EQ(row.At(458, 0), grey);
    EXPECT_EQ(row.At(624, 0), grey);
    EXPECT_NE(row.At(459, 0), grey);
    EXPECT_NE(row.At(459, 0), 0);
    EXPECT_EQ(row.At(459, 0), row.At(623, 0)) << "full from edge to edge";
    // The damage bar is filled over its left half only.
    EXPECT_NE(row.At(16 + 40, 0), row.At(16 + 120, 0));
}

TEST_F(HudDrawTest, ARightAlignedBarFillsFromTheRightAndABarWithoutMaxShowsEmpty) {
    HUD_BAR bar{};
    InitHudBar(&bar, 100.0f, 0x00ff00, nullptr, 1, 0);
    bar.value = 50.0f;
    ClearScreen();
    DrawHudBar(&bar);
    // The strip starts at the bar's left edge, so x counts from there. Half of 165 is filled from
    // the right, from about 82 on, which puts 20 on the back and 160 in the fill.
    const Picture half = Frame(459, 30, 165, 1);
    EXPECT_EQ(half.At(20, 0), Rgb565(48, 48, 48)) << "the back on the left";
    // The top five bits are red and the six in the middle are green, which goes up to 63.
    EXPECT_EQ(half.At(160, 0) >> 11, 0);
    EXPECT_GT((half.At(160, 0) >> 5) & 0x3f, 40) << "green on the right";

    // A max of 0 or less must not reach the division that gives the filled part. The fill is the
    // only quad of a bar without a label, so a count of 0 shows that it was left out, while the
    // back is still drawn.
    const float maxes[] = {0.0f, -5.0f};
    for (float max : maxes) {
        bar.max = max;
        ClearScreen();
        QuadCount = 0;
        DrawHudBar(&bar);
        EXPECT_EQ(QuadCount, 0) << max;
        EXPECT_EQ(Frame(459, 30, 165, 1).At(160, 0), Rgb565(48, 48, 48)) << max;
    }
    bar.visible = 0;
    ClearScreen();
    DrawHudBar(&bar);
    EXPECT_EQ(CountLit(Frame(400, 0, 240, 60)), 0);
}

TEST_F(HudDrawTest, TheSpeedometerShowsTheSpeedAndFlashesWhenWanted) {
    InitHudBars();
    const struct {
        // The displayed number is 0.3 of the car's speed: 150 reads 45 and 400 reads 120.
        int32_t speed;
        const char* picture;
    } speeds[] = {{0, "hud_speed_0"}, {150, "hud_speed_45"}, {400, "hud_speed_120"}};
    for (const auto& s : speeds) {
        Cars[PLAYER_CAR].speed = s.speed;
        ClearScreen();
        DrawSpeedometer();
        EXPECT_TRUE(MatchesPicture(s.picture, Frame(520, 440, 100, 20))) << s.speed;
    }
    // Above 200 with the felony bar up the digits' colour runs with the ticks.
    const struct {
        // Both conditions are needed and the limit itself does not count: 201 with the bar
        // flashes, while 200 with it, or 201 without it, keeps a steady colour.
        int32_t speed, felonyVisible;
        bool flashes;
    } cases[] = {{201, 1, true}, {200, 1, false}, {201, 0, false}};
    for (const auto& c : cases) {
        Cars[PLAYER_CAR].speed = c.speed;
        FelonyBar.visible = c.felonyVisible;
        TickCounter = 0;
        ClearScreen();
        DrawSpeedometer();
        const Picture white = Frame(520, 440, 100, 20);
        // The frame at tick 0 is the reference. By tick 16 a running colour has moved on, so the
        // two frames differ only if the digits flash.
        TickCounter = 16;
        ClearScreen();
        DrawSpeedometer();
        EXPECT_EQ(Frame(520, 440, 100, 20).pixels != white.pixels, c.flashes) << c.speed << " " << c.felonyVisible;
    }
    TickCounter = 0;
    TrainingGame = 1;
    ClearScreen();
    DrawSpeedometer();
    EXPECT_EQ(CountLit(Frame(500, 430, 140, 50)), 0) << "not in training";
}

TEST_F(HudDrawTest, TheDirectorHidesTheHud) {
    InitHudBars();
    // Any pixel at all would fail this, so the whole HUD must stay away, not just the bars.
    DirectorState.words[DIRECTOR_MODE_WORD] = 2;
    ClearScreen();
    DrawHud();
    EXPECT_EQ(CountLit(Frame(0, 0, kWidth, kHeight)), 0);
    DirectorState.words[DIRECTOR_MODE_WORD] = 0;
}

// The lap games' panel: the lap counter and its limit, this game's lap times, and the level's
// records in dash form while the high-score tables hold none.
TEST_F(HudDrawTest, TheLapPanelShowsLapsAndTimes) {
    InterfaceText[223] = "Laps";
    InterfaceText[219] = "Last";
    InterfaceText[217] = "Best";
    InterfaceText[214] = "Records";
    InterfaceText[220] = "Lap";
    InterfaceText[221] = "Race";
    GameSelection.type = GAME_TYPE_LAPS;
    // The statistics are set up once the game type is known and before the lap values, so that the
    // values written here are the ones drawn.
    InitModeStats();
    LapCount = 2;
    LapTime.Minutes = 1, LapTime.Seconds = 2, LapTime.Hundredths = 34, LapTime.Flags = TIME_VALID;
    ClearScreen();
    DrawModePanel();
    EXPECT_TRUE(MatchesPicture("hud_panel_laps", Frame(0, 0, kWidth, 130)));

    // The limit: "/" and the no-limit sign (character 127) in the lap race, "/" and NUMLAPS in
    // the best-lap game; every glyph is three quads, two shadows and the text.
    const auto countQuads = [](uint32_t type, int32_t laps) {
        GameSelection.type = type;
        NumLaps = laps;
        ClearScreen();
        QuadCount = 0;
        DrawModePanel();
        return QuadCount;
    };
    const int race = countQuads(GAME_TYPE_LAPS, 3);
    // The no-limit sign and the digit 3 are one glyph each, so the counts match. A limit of 12 has
    // one glyph more, which adds three quads.
    EXPECT_EQ(race, countQuads(GAME_TYPE_BEST_LAP, 3));
    EXPECT_EQ(race + 3, countQuads(GAME_TYPE_BEST_LAP, 12));
    EXPECT_EQ(race, countQuads(GAME_TYPE_LAPS, 12)) << "the lap race has no limit to show";
}

TEST_F(HudDrawTest, ThePanelIsChosenByTheGameType) {
    InterfaceText[215] = "Cones";
    InterfaceText[222] = "Checks";
    InterfaceText[225] = "Carnage";
    const struct {
        uint32_t type;
        bool drawn;
    } cases[] = {
        {1, true}, {GAME_TYPE_TIMED, true}, {3, true}, {GAME_TYPE_NO_DAMAGE, true},
        {GAME_TYPE_FREE_DRIVE, false}, {GAME_TYPE_CAREER, false}, {GAME_TYPE_TRAINING, false}, {400, false},
    };
    for (const auto& c : cases) {
        GameSelection.type = c.type;
        ClearScreen();
        QuadCount = 0;
        DrawModePanel();
        EXPECT_EQ(QuadCount > 0, c.drawn) << c.type;
    }
    GameSelection.type = GAME_TYPE_NO_DAMAGE;
    CarnageScore = 4250;
    ClearScreen();
    DrawModePanel();
    EXPECT_TRUE(MatchesPicture("hud_panel_carnage", Frame(0, 50, kWidth, 45)));
}

// The best score comes from the first row of the game's high-score table once that row is used:
// "$-" before, "$1234" after (every glyph three quads).
TEST_F(HudDrawTest, TheBestScoreIsTheFirstUsedRowOfTheGamesTable) {
    InterfaceText[225] = "Carnage";
    InterfaceText[214] = "Records";
    InitHighScores();
    GameSelection.type = GAME_TYPE_NO_DAMAGE;
    GameSelection.level = 1;
    InitModeStats();
    // The test writes its row through BestScoreTable, so it must first be sure that the pointer
    // leads to this game's table for this level.
    ASSERT_EQ(BestScoreTable, GetHighScoreTable(GAME_TYPE_NO_DAMAGE, 1));
    const auto countQuads = [] {
        ClearScreen();
        QuadCount = 0;
        DrawModePanel();
        return QuadCount;
    };
    BestScoreTable[0].score = 1234;
    // The score is already 1234, but without the valid flag the row counts as unused and the panel
    // shows a dash.
    BestScoreTable[0].time.Flags = 0;
    const int unused = countQuads();
    BestScoreTable[0].time.Flags = TIME_VALID;
    // "$-" is two glyphs and "$1234" is five. The three more, at three quads each, make 9.
    EXPECT_EQ(countQuads(), unused + 9) << "four digits in place of the dash";
    // The high-score tables outlive the test, so the row written here is cleared for the tests
    // that follow.
    InitHighScores();
    GameSelection.level = 0;
}

}  // namespace
