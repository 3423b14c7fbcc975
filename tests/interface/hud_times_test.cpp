// The lap clock's arithmetic and the results a game keeps for its high-score tables.
#include <gtest/gtest.h>

#include "frontend/gameselect.h"
#include "frontend/highscores.h"
#include "interface/hud.h"

namespace {

// Checks the packing, subtraction and comparison of mission times, then the results that
// InitModeStats and UpdateBestLap keep in GameSelection. Times are built by this helper and mostly
// compared through PackTime, so a mismatch of flags does not show there and flags are checked on
// their own. The fixture tests work on shared globals: the game type is set, InitModeStats derives
// the record and table pointers from it, and only then may MissionTimer be loaded and
// UpdateBestLap called.
MISSION_TIMER Time(int minutes, int seconds, int hundredths, uint32_t flags = TIME_VALID) {
    MISSION_TIMER t{};
    t.Minutes = minutes;
    t.Seconds = seconds;
    t.Hundredths = hundredths;
    t.Flags = flags;
    return t;
}

// Each field sits eight bits above the next, so 12:34.56 packs to 12 * 65536 + 34 * 256 + 56 =
// 795192.
TEST(HudTimes, PackTimeOrdersMinutesOverSecondsOverHundredths) {
    const struct {
        MISSION_TIMER time;
        int32_t packed;
    } cases[] = {
        {Time(0, 0, 0), 0},
        {Time(0, 0, 99), 99},
        {Time(0, 59, 0), 59 << 8},
        {Time(1, 0, 0), 1 << 16},
        {Time(12, 34, 56), 12 << 16 | 34 << 8 | 56},
    };
    for (const auto& c : cases) EXPECT_EQ(PackTime(&c.time), c.packed) << c.time.Minutes << ":" << c.time.Seconds;
    // 0:59.99 packs to 59 * 256 + 99 = 15203 and 1:00.00 to 65536, so packed times can be compared
    // as plain integers.
    const MISSION_TIMER a = Time(0, 59, 99), b = Time(1, 0, 0);
    EXPECT_LT(PackTime(&a), PackTime(&b));
}

TEST(HudTimes, SubtractTimeBorrowsFromSecondsAndMinutes) {
    // In the third row 20 - 30 hundredths borrows a second and gives 90, then 10 - 1 - 20 seconds
    // borrows the minute and gives 49. No row subtracts a longer time from a shorter one.
    const struct {
        MISSION_TIMER a, b, out;
    } cases[] = {
        {Time(1, 0, 5), Time(0, 0, 10), Time(0, 59, 95)},
        {Time(2, 30, 50), Time(1, 10, 20), Time(1, 20, 30)},
        {Time(1, 10, 20), Time(0, 20, 30), Time(0, 49, 90)},
        {Time(3, 0, 0), Time(0, 0, 1), Time(2, 59, 99)},
        {Time(0, 5, 0), Time(0, 5, 0), Time(0, 0, 0)},
    };
    for (const auto& c : cases) {
        // Starts from 9:09.09, which matches no expected field, so a field that SubtractTime
        // leaves unwritten fails the comparison.
        MISSION_TIMER out = Time(9, 9, 9);
        SubtractTime(&c.a, &c.b, &out);
        EXPECT_EQ(PackTime(&out), PackTime(&c.out))
            << c.a.Minutes << ":" << c.a.Seconds << "." << c.a.Hundredths << " minus " << c.b.Minutes << ":"
            << c.b.Seconds << "." << c.b.Hundredths << " gave " << out.Minutes << ":" << out.Seconds << "."
            << out.Hundredths;
    }
}

TEST(HudTimes, ATimeIsBetterThanNoBestOrALongerOne) {
    // An equal time does not count as better. In the last two rows the stored 0:01.00 is shorter
    // than 9:00.00 but loses because of its flags; 0xc contains the 8 bit, so the whole flags
    // value has to match, not just that bit.
    const struct {
        MISSION_TIMER best, time;
        int32_t better;
    } cases[] = {
        {Time(1, 0, 0), Time(0, 59, 99), 1},
        {Time(1, 0, 0), Time(1, 0, 0), 0},
        {Time(1, 0, 0), Time(1, 0, 1), 0},
        {Time(0, 1, 0, 0), Time(9, 0, 0), 1},     // never set
        {Time(0, 1, 0, 0xc), Time(9, 0, 0), 1},   // flags other than 8
    };
    for (const auto& c : cases) EXPECT_EQ(IsTimeBetter(&c.best, &c.time), c.better) << PackTime(&c.time);
}

class HudResults : public testing::Test {
protected:
    void SetUp() override { Kept = GameSelection; }
    void TearDown() override {
        // The selection goes back first, because InitModeStats reads the type from it to set the
        // pointers again.
        GameSelection = Kept;
        InitModeStats();
    }
    static void StartGameOfType(uint32_t type) {
        GameSelection.type = type;
        InitModeStats();
    }
    GAME_SELECTION Kept;
};

TEST_F(HudResults, ModeStatsStartEachGameClearAndKeepBestLapsInTheLapGames) {
    const struct {
        uint32_t type;
        uint32_t resultValid;
        bool bestLap;
    } cases[] = {
        {1, 1, false}, {GAME_TYPE_TIMED, 0, false}, {3, 0, false},         {GAME_TYPE_LAPS, 0, true},
        {GAME_TYPE_NO_DAMAGE, 0, false}, {GAME_TYPE_BEST_LAP, 0, true}, {GAME_TYPE_CAREER, 0, false},
    };
    for (const auto& c : cases) {
        // Every field is dirtied first, so that a cleared one can be told from one that was zero
        // anyway; 5 is neither of the expected resultValid values.
        GameSelection.score = 77;
        GameSelection.resultValid = 5;
        GameSelection.resultTime = Time(1, 2, 3);
        GameSelection.bestLap = Time(4, 5, 6);
        LapTime = Time(7, 8, 9);
        StartGameOfType(c.type);
        EXPECT_EQ(GameSelection.resultValid, c.resultValid) << c.type;
        EXPECT_EQ(GameSelection.score, 0) << c.type;
        EXPECT_EQ(PackTime(&GameSelection.resultTime), 0) << c.type;
        EXPECT_EQ(GameSelection.bestLap.Flags, 0u) << c.type;
        EXPECT_EQ(LapTime.Flags, 0u) << c.type;
        // The record points into GameSelection itself, so a best lap written through it is already
        // in the game's results.
        EXPECT_EQ(BestLapRecord, c.bestLap ? &GameSelection.bestLap : nullptr) << c.type;
    }
}

// Each timed game reads its own level's table; the lap games also the level's best-lap table.
TEST_F(HudResults, ModeStatsPointAtTheGamesHighScoreTables) {
    GameSelection.level = 1;
    for (uint32_t type : {1u, GAME_TYPE_TIMED, 3u, GAME_TYPE_NO_DAMAGE}) {
        StartGameOfType(type);
        EXPECT_EQ(BestScoreTable, GetHighScoreTable(type, 1)) << type;
        // Guards the check above, which two null pointers would also pass.
        EXPECT_NE(BestScoreTable, nullptr) << type;
        EXPECT_EQ(BestLapTable, nullptr) << type;
    }
    for (uint32_t type : {GAME_TYPE_LAPS, GAME_TYPE_BEST_LAP}) {
        StartGameOfType(type);
        EXPECT_EQ(BestScoreTable, GetHighScoreTable(type, 1)) << type;
        EXPECT_EQ(BestLapTable, GetHighScoreTable(BEST_LAP_TABLE_TYPE, 1)) << type;
        EXPECT_NE(BestLapTable, nullptr) << type;
    }
    for (uint32_t type : {GAME_TYPE_FREE_DRIVE, GAME_TYPE_CAREER}) {
        StartGameOfType(type);
        EXPECT_EQ(BestScoreTable, nullptr) << type;
        EXPECT_EQ(BestLapTable, nullptr) << type;
    }
}

// In the lap race the clock restarts every lap; in the best-lap game it runs on and the lap is
// measured from the last lap's mark.
TEST_F(HudResults, EachLapIsTimedAndTheBestKept) {
    StartGameOfType(GAME_TYPE_BEST_LAP);
    // The second lap is 1:58.00 - 1:00.05 = 0:57.95. The third, 1:02.00, is slower but still moves
    // the mark to 3:00.00, so the fourth is 0:57.90 and wins by five hundredths.
    const struct {
        MISSION_TIMER clock, lap;
        int32_t best;
    } laps[] = {
        {Time(1, 0, 5), Time(1, 0, 5), 1},
        {Time(1, 58, 0), Time(0, 57, 95), 1},
        {Time(3, 0, 0), Time(1, 2, 0), 0},
        {Time(3, 57, 90), Time(0, 57, 90), 1},
    };
    for (const auto& l : laps) {
        MissionTimer = l.clock;
        // A flag other than TIME_VALID on the clock shows that UpdateBestLap marks the lap valid
        // itself instead of copying the clock's flags.
        MissionTimer.Flags = 0x80;
        EXPECT_EQ(UpdateBestLap(), l.best) << PackTime(&l.clock);
        EXPECT_EQ(PackTime(&LapTime), PackTime(&l.lap)) << PackTime(&l.clock);
        EXPECT_EQ(LapTime.Flags, TIME_VALID);
        EXPECT_EQ(PackTime(&GameSelection.resultTime), PackTime(&l.clock)) << "the next lap's mark";
    }
    EXPECT_EQ(PackTime(&GameSelection.bestLap), PackTime(&laps[3].lap));
    EXPECT_EQ(GameSelection.bestLap.Flags, TIME_VALID);

    // Starting again clears the mark left at 3:57.90, which the zero resultTime checked below
    // depends on.
    StartGameOfType(GAME_TYPE_LAPS);
    MissionTimer = Time(0, 40, 0, 0x80);
    EXPECT_EQ(UpdateBestLap(), 1);
    MissionTimer = Time(0, 45, 0, 0x80);
    EXPECT_EQ(UpdateBestLap(), 0);
    EXPECT_EQ(PackTime(&LapTime), PackTime(&MissionTimer)) << "the lap race's clock is the lap";
    EXPECT_EQ(PackTime(&GameSelection.resultTime), 0) << "and leaves no mark";
    const MISSION_TIMER first = Time(0, 40, 0);
    EXPECT_EQ(PackTime(&GameSelection.bestLap), PackTime(&first));
}

TEST_F(HudResults, OutsideTheLapGamesNoLapIsEverBest) {
    StartGameOfType(GAME_TYPE_TIMED);
    // Even a one-second first lap is refused, since this game type has no best-lap record to fill.
    MissionTimer = Time(0, 1, 0, 0x80);
    EXPECT_EQ(UpdateBestLap(), 0);
    EXPECT_EQ(LapTime.Flags, TIME_VALID) << "the lap is still timed";
}

}  // namespace
