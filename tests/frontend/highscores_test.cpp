// The high-score tables: where results rank, what entering one does to a table, the cheats that
// keep a result out, and "SAVES\SCORES.HI" written, read back, and refused or cut short.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/gameselect.h"
#include "frontend/gvars.h"
#include "frontend/highscores.h"
#include "interface/hud.h"
#include "support/testdir.h"

namespace {

// The arguments run minutes, seconds, hundredths, but the braces must follow the field order of
// MISSION_TIMER, where the hundredths come first and the minutes last. Time(1, 29, 99) is
// therefore 1:29.99. The default flag marks a time that counts; passing 0 makes one that must not
// rank.
MISSION_TIMER Time(int minutes, int seconds, int hundredths, uint32_t flags = TIMER_RUNNING) {
    return {0, flags, 0, hundredths, seconds, minutes};
}

// The row starts zeroed and the copy stops one byte short of the field, so the name stays
// terminated however long it is. The zeroed rest of the name also lets whole rows be compared byte
// by byte.
HIGH_SCORE_ENTRY Row(const char* name, int32_t score, MISSION_TIMER time) {
    HIGH_SCORE_ENTRY row = {};
    std::strncpy(row.name, name, sizeof row.name - 1);
    row.score = score;
    row.time = time;
    return row;
}

class HighScoreTest : public testing::Test {
protected:
    // The tables, the game selection and the toggles are globals. They are cleared before and
    // after each test, or rows left by one test would rank against the results of the next.
    void SetUp() override {
        InitHighScores();
        GameSelection = {};
        OptionToggles = {};
    }
    void TearDown() override {
        InitHighScores();
        GameSelection = {};
        OptionToggles = {};
    }
    // The rows of a table, best first.
    void Fill(uint32_t type, uint32_t level, const std::vector<HIGH_SCORE_ENTRY>& rows) {
        // Rows are written from the top and the rest of the table is left as it was, so a caller
        // that needs free rows below clears the tables first. A failed assertion here returns from
        // Fill only, not from the test that called it.
        HIGH_SCORE_ENTRY* table = GetHighScoreTable(type, level);
        ASSERT_NE(table, nullptr);
        for (size_t i = 0; i < rows.size(); i++) table[i] = rows[i];
    }
    // Sets up a finished game where CheckHighScore and EnterHighScore look for it. The best lap is
    // not touched, so the lap test sets that itself.
    void Result(uint32_t type, uint32_t level, int32_t score, MISSION_TIMER time, uint32_t valid = 1) {
        GameSelection.type = type;
        GameSelection.level = level;
        GameSelection.score = score;
        GameSelection.resultTime = time;
        GameSelection.resultValid = valid;
    }
    // GoogleTest builds a new fixture for each test, so this member exists before SetUp runs and
    // lasts until after TearDown.
    TestDirectory dir;
};

// Three used rows and two free ones of every kind of table.
const std::vector<HIGH_SCORE_ENTRY> Times = {Row("A", 0, Time(1, 0, 0)), Row("B", 0, Time(1, 30, 0)),
                                             Row("C", 0, Time(2, 0, 0))};
// All three times are equal, so the score alone orders these rows. The cases with an equal score
// can then vary the time around 1:00.00.
const std::vector<HIGH_SCORE_ENTRY> Scores = {Row("A", 900, Time(1, 0, 0)), Row("B", 500, Time(1, 0, 0)),
                                              Row("C", 100, Time(1, 0, 0))};

// Each case starts from clear tables, fills one and checks both answers of CheckHighScore: the row
// index and the table pointer, which must be null exactly when the index is -1.
TEST_F(HighScoreTest, ResultsRankByTheirTypesRule) {
    struct CASE {
        const char* what;
        uint32_t type;
        const std::vector<HIGH_SCORE_ENTRY>* rows;
        int32_t score;
        MISSION_TIMER time;
        uint32_t valid;
        int place;
    };
    // Places count from 0. A time of 1:15.00 falls between A at 1:00.00 and B at 1:30.00 and gets
    // 1. For type 1, a score of 500 in 1:00.01 beats B's 500 in 1:00.00 and takes B's place 1,
    // while 500 in 0:59.00 goes below B to place 2.
    const std::vector<CASE> cases = {
        {"the fastest time leads", 2, &Times, 0, Time(0, 59, 99), 1, 0},
        {"an equal time goes below the older row", 2, &Times, 0, Time(2, 0, 0), 1, 3},
        {"a time between rows", 2, &Times, 0, Time(1, 15, 0), 1, 1},
        {"a slow time takes the first free row", 2, &Times, 0, Time(9, 0, 0), 1, 3},
        {"the lap game ranks like the timed game", GAME_TYPE_BEST_LAP, &Times, 0, Time(1, 29, 99), 1, 1},
        {"a longer survival goes above a shorter row", 3, &Times, 0, Time(1, 45, 0), 1, 1},
        {"the longest survival leads", 3, &Times, 0, Time(2, 0, 1), 1, 0},
        {"an equal survival goes below", 3, &Times, 0, Time(1, 0, 0), 1, 3},
        {"a better score leads", 1, &Scores, 950, Time(5, 0, 0), 1, 0},
        {"an equal score with a longer time goes above", 1, &Scores, 500, Time(1, 0, 1), 1, 1},
        {"an equal score with a shorter time goes below", 1, &Scores, 500, Time(0, 59, 0), 1, 2},
        {"an equal score and time goes below", 7, &Scores, 500, Time(1, 0, 0), 1, 2},
        {"a result without its valid flag never places", 2, &Times, 0, Time(0, 1, 0), 0, -1},
        {"games without tables never place", 4, &Times, 0, Time(0, 1, 0), 1, -1},
        {"nor does type 5", 5, &Times, 0, Time(0, 1, 0), 1, -1},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        InitHighScores();
        // Types without tables report no levels and are skipped here, because Fill asserts that it
        // gets a table.
        if (HighScoreLevels(c.type)) Fill(c.type, 1, *c.rows);
        if (c.type == 3) {
            // The survival table holds its rows longest first.
            Fill(3, 1, {Times[2], Times[1], Times[0]});
        }
        Result(c.type, 1, c.score, c.time, c.valid);
        // -2 is neither a place nor the -1 of a refused result, so a call that leaves the row
        // unwritten fails the comparison.
        int row = -2;
        // With 0 as the second argument the game's result is ranked; with 1 it is the best lap.
        const HIGH_SCORE_ENTRY* table = CheckHighScore(&row, 0);
        EXPECT_EQ(row, c.place);
        EXPECT_EQ(table, c.place >= 0 ? GetHighScoreTable(c.type, 1) : nullptr);
    }
}

// The table has five rows. A result equal to the last would belong below it, at index 5, which
// does not exist, so it is refused. One hundredth less, 2:59.99 against 3:00.00, is enough for
// index 4.
TEST_F(HighScoreTest, AFullTableTakesOnlyABetterResult) {
    std::vector<HIGH_SCORE_ENTRY> full = Times;
    full.push_back(Row("D", 0, Time(2, 30, 0)));
    full.push_back(Row("E", 0, Time(3, 0, 0)));
    Fill(2, 0, full);
    int row;
    Result(2, 0, 0, Time(3, 0, 0));
    EXPECT_EQ(CheckHighScore(&row, 0), nullptr) << "equal to the last row";
    EXPECT_EQ(row, -1);
    Result(2, 0, 0, Time(2, 59, 99));
    EXPECT_NE(CheckHighScore(&row, 0), nullptr);
    EXPECT_EQ(row, 4);
}

// 1:10.05 ranks after A at 1:00.00 and before B at 1:30.00. It takes row 1, B, C and D each move
// down one row, and E drops off the end.
TEST_F(HighScoreTest, EnteringAResultMovesTheRowsBelowItDown) {
    std::vector<HIGH_SCORE_ENTRY> full = Times;
    full.push_back(Row("D", 0, Time(2, 30, 0)));
    full.push_back(Row("E", 0, Time(3, 0, 0)));
    Fill(2, 3, full);
    Result(2, 3, 77, Time(1, 10, 5));
    EnterHighScore();
    const HIGH_SCORE_ENTRY* table = GetHighScoreTable(2, 3);
    // The null entry is the new row. Its name is not fixed by this test, which only requires below
    // that it is not empty.
    const char* const names[5] = {"A", nullptr, "B", "C", "D"};
    for (int i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table[i].time.Flags, TIMER_RUNNING);
        if (names[i]) {
            EXPECT_STREQ(table[i].name, names[i]);
        }
    }
    EXPECT_NE(std::strlen(table[1].name), 0u) << "a name is always given";
    EXPECT_EQ(table[1].score, 77);
    EXPECT_EQ(PackTime(&table[1].time), PackTime(&GameSelection.resultTime));
    // Entering a result also leaves the type and level of its table in these globals.
    EXPECT_EQ(HighScoreType, 2u);
    EXPECT_EQ(HighScoreLevel, 3u);
}

// The main result and the lap are judged separately. Here the result is not valid and is slower
// than the last row as well, while the lap of 0:39.50 beats the stored 0:40.00.
TEST_F(HighScoreTest, ALapGameThatMissesTheTableStillKeepsItsBestLap) {
    std::vector<HIGH_SCORE_ENTRY> full = Times;
    full.push_back(Row("D", 0, Time(2, 30, 0)));
    full.push_back(Row("E", 0, Time(3, 0, 0)));
    Fill(GAME_TYPE_BEST_LAP, 2, full);
    Fill(BEST_LAP_TABLE_TYPE, 2, {Row("L", 0, Time(0, 40, 0))});
    Result(GAME_TYPE_BEST_LAP, 2, 0, Time(9, 0, 0), 0);
    GameSelection.bestLap = Time(0, 39, 50);
    EnterHighScore();
    const HIGH_SCORE_ENTRY* lap = GetHighScoreTable(BEST_LAP_TABLE_TYPE, 2);
    EXPECT_EQ(PackTime(&lap->time), PackTime(&GameSelection.bestLap));
    EXPECT_EQ(lap->time.Flags, TIMER_RUNNING);
    EXPECT_EQ(lap->score, 0);
    EXPECT_STREQ(GetHighScoreTable(GAME_TYPE_BEST_LAP, 2)[4].name, "E") << "the main table is untouched";

    int row;
    // For a lap the flag inside its own timer decides. resultValid has been 0 since the start of
    // this test and did not keep the first lap out.
    GameSelection.bestLap = Time(0, 39, 50, 0);
    EXPECT_EQ(CheckHighScore(&row, 1), nullptr) << "a lap without its valid flag";
    // Type 6 shares its main tables with the best-lap game, yet its laps are refused, even one of
    // a single second that would beat the stored lap.
    GameSelection.type = 6;
    GameSelection.bestLap = Time(0, 1, 0);
    EXPECT_EQ(CheckHighScore(&row, 1), nullptr) << "only the best-lap game keeps laps";
}

// One toggle is set at a time and the table starts empty, so a result that is let in must land in
// row 0. The running flag of that row then tells whether it was entered.
TEST_F(HighScoreTest, CheatsKeepResultsOut) {
    struct CASE {
        const char* what;
        // A pointer to member lets each case name the toggle that the loop sets.
        int32_t OPTION_TOGGLES::*toggle;
        uint32_t type;
        bool kept;
    };
    const std::vector<CASE> cases = {
        {"fast car", &OPTION_TOGGLES::CheatFastCar, 2, false},
        {"no felony", &OPTION_TOGGLES::CheatNoFelony, 2, false},
        {"invincible", &OPTION_TOGGLES::CheatInvincible, 1, false},
        {"max felony", &OPTION_TOGGLES::CheatMaxFelony, 3, false},
        {"no crash damage", &OPTION_TOGGLES::CheatNoCrashDamage, 2, false},
        {"no crash damage in the no-damage game", &OPTION_TOGGLES::CheatNoCrashDamage, 7, true},
        {"overhead view is no cheat", &OPTION_TOGGLES::CheatOverheadView, 2, true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        InitHighScores();
        OptionToggles = {};
        OptionToggles.*c.toggle = 1;
        Result(c.type, 0, 10, Time(1, 0, 0));
        EnterHighScore();
        EXPECT_EQ(GetHighScoreTable(c.type, 0)[0].time.Flags == TIMER_RUNNING, c.kept);
    }
}

TEST_F(HighScoreTest, TypesWithoutTablesAreRefusedByName) {
    // The old log goes first, so the message found below must come from this call.
    std::remove("debug.log");
    EXPECT_EQ(GetHighScoreTable(4, 0), nullptr);
    EXPECT_NE(ReadBytes("debug.log").find("GetHighScoreTable: Invalid table requested"), std::string::npos);
    // The levels of type 3 are 0 to 3, so 4 is the first one refused.
    EXPECT_EQ(GetHighScoreTable(3, 4), nullptr) << "type 3 has four levels";
    // Row 143 fits one lap row per level, counted from row 140, where area 6 of the file begins.
    EXPECT_EQ(GetHighScoreTable(BEST_LAP_TABLE_TYPE, 3), &HighScoreRows[143]);
    EXPECT_EQ(GetHighScoreTable(6, 1), GetHighScoreTable(GAME_TYPE_BEST_LAP, 1)) << "the lap games share tables";
}

// ---- The file --------------------------------------------------------------------------------

void FillEveryRow() {
    // Every row gets its own name and score, so a moved or swapped row shows. Row 40 is "N40" with
    // 120 points and the time 40:05.40.
    for (int i = 0; i < HIGH_SCORE_ROW_COUNT; i++)
        HighScoreRows[i] = Row(("N" + std::to_string(i)).c_str(), i * 3, Time(i % 60, i % 7, i % 100));
}

TEST_F(HighScoreTest, TheTablesSurviveASaveAndALoad) {
    FillEveryRow();
    std::vector<HIGH_SCORE_ENTRY> saved(HighScoreRows, HighScoreRows + HIGH_SCORE_ROW_COUNT);
    SaveHighScores();
    const std::string file = ReadBytes("SAVES/SCORES.HI");
    ASSERT_EQ(file.size(), HIGH_SCORE_FILE_SIZE) << "SAVES is created when missing";
    // The length is given because the text holds zero bytes, which would otherwise end the string
    // at "ERCS". The version, 3, stands in byte 12.
    EXPECT_EQ(file.substr(0, 16), std::string("ERCS\0\0\0\0\0\0\0\0\3\0\0\0", 16));
    // A header of 16 bytes is followed by rows of 44 bytes, so row 40 starts at 16 + 40 * 44 =
    // 1776 and row 140 at 16 + 140 * 44 = 6176. The name begins 4 bytes into its row.
    EXPECT_EQ(file.substr(1776 + 4, 3), "N40") << "area 2 starts at its offset";
    EXPECT_EQ(file.substr(6176 + 4, 4), "N140") << "area 6 starts at its offset";

    // Without this the comparison would pass even if the load did nothing.
    InitHighScores();
    LoadHighScores();
    EXPECT_EQ(std::memcmp(saved.data(), HighScoreRows, sizeof HighScoreRows), 0);
}

TEST_F(HighScoreTest, ForeignDamagedAndShortFilesLeaveClearTables) {
    FillEveryRow();
    SaveHighScores();
    const std::string good = ReadBytes("SAVES/SCORES.HI");
    struct CASE {
        const char* what;
        std::string bytes;
        int firstKept;  // rows read before the file ends; 0: none
    };
    std::string version2 = good;
    // Byte 12 is the low byte of the version, which is 3 in the good file.
    version2[12] = 2;
    std::string foreign = good;
    foreign[0] = 'X';
    // The last case keeps 16 + 44 * 7 + 10 = 334 bytes: the header, seven whole rows and ten bytes
    // of the eighth. The seven rows must load, and the partial one must stay clear.
    const std::vector<CASE> cases = {
        {"version 2", version2, 0},
        {"another magic", foreign, 0},
        {"only half a header", good.substr(0, 8), 0},
        {"cut inside area 1", good.substr(0, 16 + 44 * 7 + 10), 7},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes("SAVES/SCORES.HI", c.bytes);
        // The tables are full before the load, so rows found clear afterwards were cleared by the
        // load itself.
        FillEveryRow();
        LoadHighScores();
        for (int i = 0; i < HIGH_SCORE_ROW_COUNT; i++) {
            const bool kept = i < c.firstKept;
            ASSERT_EQ(HighScoreRows[i].time.Flags == TIMER_RUNNING, kept) << "row " << i;
            if (kept) {
                EXPECT_EQ(HighScoreRows[i].score, i * 3);
            }
        }
    }
}

TEST_F(HighScoreTest, NamesFromTheFileEndInsideTheirField) {
    InitHighScores();
    // This fills the whole field and leaves no terminator, and the file is written that way. The
    // length checked after the load shows that loading ends the name at its last byte.
    std::memset(HighScoreRows[0].name, 'X', sizeof HighScoreRows[0].name);
    HighScoreRows[0].time.Flags = TIMER_RUNNING;
    SaveHighScores();
    InitHighScores();
    LoadHighScores();
    EXPECT_EQ(std::strlen(HighScoreRows[0].name), sizeof HighScoreRows[0].name - 1);
    // Row 0 is in use with a time of zero and shows digits; row 1 is free and shows dashes. The
    // flag, not the time, makes the difference.
    char text[16];
    FormatHighScoreTime(&HighScoreRows[0], text, sizeof text);
    EXPECT_STREQ(text, "00:00:00");
    FormatHighScoreTime(&HighScoreRows[1], text, sizeof text);
    EXPECT_STREQ(text, "--:--:--");
}

}  // namespace
