// The ladder compiler on whole files (good ones, the kit's own, and each way a file goes wrong)
// and careers walked through compiled ladders with the games' results chosen by the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "datakit/ladder.h"
#include "frontend/config.h"
#include "frontend/credits.h"
#include "frontend/frontend.h"
#include "frontend/gameselect.h"
#include "missions/modes.h"
#include "frontend/gvars.h"
#include "frontend/ladder.h"
#include "frontend/rungame.h"
#include "frontend/secrets.h"
#include "missions/MScript.h"
#include "support/testdir.h"

namespace {

// Builds files that sit exactly at a limit of the compiler or one step past it.
std::string Repeat(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; i++) text += line;
    return text;
}

// Writes a ladder text to the place where CompileLadder reads it, compiles it and lets a test look
// at the records and the log. The career tests further down build on it.
class LadderTest : public testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories("DATA"); }
    int Compile(const std::string& text) {
        WriteBytes("DATA/MLADDER.DML", text);
        // The old log is removed before compiling, so Log() returns the messages of this
        // compilation only.
        std::remove("debug.log");
        return CompileLadder();
    }
    // A log that does not exist reads as empty text, so a test can search it without checking
    // first.
    std::string Log() { return PathExists("debug.log") ? ReadBytes("debug.log") : std::string(); }
    // Links between records are pointers; as positions in the table they can be compared with the
    // step numbers of a ladder text.
    int Index(const LADDER_RECORD* record) { return LadderRecordIndexOf(record); }
    TestDirectory dir;
};

TEST_F(LadderTest, FilesCompileOrFailWithTheirMessage) {
    struct CASE {
        const char* what;
        std::string text;
        const char* message;  // null: compiles
    };
    // The limits are tested from both sides. 255 steps and the end record that the compiler adds
    // make 256 records, so a 256th step no longer fits. 31 rooms compile, but any line after the
    // 32nd is refused, as is a line after four IFs left open. A room takes four offers, and jokes
    // and cars count towards them.
    const std::vector<CASE> cases = {
        {"255 steps fill the table with the end record", Repeat("TRIGGER 1\n", 255), nullptr},
        {"a 256th step does not fit", Repeat("TRIGGER 1\n", 256), "MLADDER: Ladder too big"},
        {"31 complete rooms", Repeat("ROOM\nMISSION 1\nENDROOM\n", 31), nullptr},
        {"a line after the 32nd room", Repeat("ROOM\nMISSION 1\nENDROOM\n", 32) + "END\n",
         "MLADDER: Ladder too big"},
        {"nesting past four blocks", "IF 1\nIF 2\nIF 3\nIF 4\nEND\n", "MLADDER: Ladder too big"},
        {"ELSE without IF", "ELSE\n", "MLADDER: Unmatched ELSE"},
        {"ENDIF without IF", "ENDIF\n", "MLADDER: Unmatched ENDIF"},
        {"ENDIF closing a room", "ROOM\nMISSION 1\nENDIF\n", "MLADDER: Unmatched ENDIF"},
        {"ENDROOM without a room", "ENDROOM\n", "MLADDER: Unmatched ENDROOM"},
        {"ENDROOM closing an IF", "IF 1\nENDROOM\n", "MLADDER: Unmatched ENDROOM"},
        {"a fifth offer", "ROOM\nMISSION 1\nMISSION 2\nJOKE 1\nMISSION 3\nMISSION 4\n",
         "MLADDER: Too many options in ROOM"},
        {"a fifth offer that is a joke", "ROOM\nMISSION 1\nMISSION 2\nJOKE 1\nCARSELECT 0\nJOKE 2\n",
         "MLADDER: Too many options in ROOM"},
        {"a city in lower case", "SETCITY [ny]\nsetcity [Sf]\n", nullptr},
        {"a city without brackets", "SETCITY MIAMI\n", "MLADDER: Unknown CITY"},
        {"a city not given", "SETCITY\n", "MLADDER: Missing parameter"},
        {"comments and blank lines", "# a comment\n#MISSION\n\n   \nEND\n", nullptr},
        {"an unknown keyword", "MISSION 1\nWAIT 3\n", "MLADDER: Unknown command"},
        {"a mission without its number", "MISSION\n", "MLADDER: Missing MISSION parameter"},
        {"a submission without its number", "SUBMISSION \n", "MLADDER: Missing SUBMISSION parameter"},
        {"a movie without its number", "RENDER\n", "MLADDER: Missing RENDER parameter"},
        {"a trigger without its number", "TRIGGER\n", "MLADDER: Missing TRIGGER parameter"},
        {"a test without its bit", "IF\n", "MLADDER: Missing IF parameter"},
        {"a joke outside a room", "JOKE 1\n", "MLADDER: JOKE used outside ROOM"},
        {"a car offer outside a room", "CARSELECT 1\n", "MLADDER: CARSELECT used outside ROOM"},
        {"a joke without its number", "ROOM\nMISSION 1\nJOKE\n", "MLADDER: Missing JOKE parameter"},
        {"a car offer without its number", "ROOM\nMISSION 1\nCARSELECT\n", "MLADDER: Missing CARSELECT parameter"},
        {"lines ending in CR LF", "SETCITY [LA]\r\nROOM\r\nMISSION 4\r\nENDROOM\r\nEND\r\n", nullptr},
        {"an offer inside an IF in a room", "ROOM\nIF 1\nMISSION 2\nENDIF\nENDROOM\n",
         "MLADDER: Offer inside a block within its ROOM"},
        {"a room left open", "ROOM\nMISSION 1\nMISSION 2\n", "MLADDER: ROOM without ENDROOM"},
        {"an IF left open", "IF 1\nMISSION 2\n", "MLADDER: IF without ENDIF"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        const int compiled = Compile(c.text);
        const std::string log = Log();
        if (!c.message) {
            EXPECT_EQ(compiled, 1);
            EXPECT_NE(log.find("MLADDER: Compilation successful"), std::string::npos) << log;
            EXPECT_EQ(LadderCurrent, &LadderRecords[0]);
            // The compiler closes the table with a record of its own, whether or not the text has
            // an END line.
            EXPECT_EQ(LadderRecords[LadderRecordCount - 1].type, LADDER_END_OF_FILE);
        } else {
            EXPECT_EQ(compiled, 0);
            // The added line end makes the whole message match, so a longer message that only
            // starts the same way does not pass. The general failure line must follow from the
            // same run.
            EXPECT_NE(log.find(std::string(c.message) + "\n"), std::string::npos) << log;
            EXPECT_NE(log.find("MLADDER: Compilation failed"), std::string::npos) << log;
        }
    }
}

TEST_F(LadderTest, AMissingFileIsLogged) {
    // CompileLadder is called directly because Compile would write the file first. SetUp has made
    // only the folder.
    std::remove("debug.log");
    EXPECT_EQ(CompileLadder(), 0);
    EXPECT_NE(Log().find("MLADDER: DATA\\MLADDER.DML missing"), std::string::npos);
}

TEST_F(LadderTest, WordsAreCutAtSpacesAndTakenFromTheFront) {
    char line[LADDER_LINE_LENGTH] = "   MISSION  12\n";
    char word[LADDER_LINE_LENGTH];
    // NextLadderWord works on the line itself: it drops the leading spaces and the word, and
    // leaves the rest for the next call. It returns 0 for a word and 1 once only the line end is
    // left.
    ASSERT_EQ(NextLadderWord(line, word), 0);
    EXPECT_STREQ(word, "MISSION");
    EXPECT_STREQ(line, " 12\n");
    ASSERT_EQ(NextLadderWord(line, word), 0);
    EXPECT_STREQ(word, "12");
    EXPECT_EQ(NextLadderWord(line, word), 1);
}

// Two mission offers with a joke between them; the first offer's branch runs past the room.
TEST_F(LadderTest, EachOffersBranchContinuesAfterTheRoom) {
    // The numbers at the right are record positions. JOKE, CARSELECT and ENDROOM add no record, so
    // they have none, while ELSE and ENDIF do add one. Steps 0 to 10 and the end record make the
    // twelve expected below.
    ASSERT_EQ(Compile("SETCITY [SF]\n"      // 0
                      "ROOM\n"              // 1
                      "MISSION 5\n"         // 2
                      "TRIGGER 33\n"        // 3
                      "JOKE 7\n"
                      "MISSION 6\n"         // 4
                      "CARSELECT 9\n"
                      "ENDROOM\n"
                      "IF 1\n"              // 5
                      "SUBMISSION 8\n"      // 6
                      "ELSE\n"              // 7
                      "RENDER 2\n"          // 8
                      "ENDIF\n"             // 9
                      "END\n"),             // 10, then the end record 11
              1);
    ASSERT_EQ(LadderRecordCount, 12);
    ASSERT_EQ(LadderRoomCount, 1);
    const ROOM_OPTION* room = RoomOptions[0];
    EXPECT_EQ(room[0].flags, OPTION_MISSION);
    EXPECT_EQ(room[0].number, 5);
    // The target of a mission offer is its own MISSION step. A joke has no branch, so its target
    // is null.
    EXPECT_EQ(Index(room[0].target), 2);
    EXPECT_EQ(room[1].flags, OPTION_JOKE);
    EXPECT_EQ(room[1].number, 7);
    EXPECT_EQ(room[1].target, nullptr);
    EXPECT_EQ(room[2].flags, OPTION_MISSION);
    EXPECT_EQ(Index(room[2].target), 4);
    EXPECT_EQ(room[3].flags, OPTION_CAR);
    EXPECT_EQ(room[3].number, CAR_OFFER_LAST) << "a car offer past the last is the last";

    const LADDER_RECORD* r = LadderRecords;
    EXPECT_EQ(r[1].type, LADDER_ROOM);
    // The ROOM step leads back to itself, so the career stays in the room until an offer's target
    // takes it out.
    EXPECT_EQ(Index(r[1].next), 1);
    // The next record in the table would be 4, the second offer's mission. The link goes to 5
    // instead, so taking one offer does not play the other as well. The alternative link has to
    // skip it too.
    EXPECT_EQ(Index(r[3].next), 5) << "the first offer's last step goes past the room";
    EXPECT_EQ(Index(r[3].alt), 5);
    EXPECT_EQ(Index(r[4].next), 5);
    // The IF goes on to step 6 when its bit is set and to step 8, behind the ELSE, when it is not.
    EXPECT_EQ(Index(r[5].next), 6);
    EXPECT_EQ(Index(r[5].alt), 8) << "a failed IF takes the ELSE part";
    EXPECT_EQ(r[7].type, LADDER_JUMP);
    // This record is reached only after the passed part. It leads over the movie at 8 and the
    // ENDIF at 9 to the END at 10.
    EXPECT_EQ(Index(r[7].next), 10) << "the ELSE jump goes past ENDIF";
    EXPECT_EQ(Index(r[9].next), 10);
    // The null link of the end record is where the chain of steps stops.
    EXPECT_EQ(r[11].next, nullptr);
}

TEST_F(LadderTest, ARoomWithoutAMissionOfferCompilesWithAWarning) {
    ASSERT_EQ(Compile("ROOM\nJOKE 1\nCARSELECT 0\nENDROOM\nROOM\nMISSION 2\nENDROOM\n"), 1);
    const std::string log = Log();
    // The search for a second warning starts one character after the first, so it fails if the
    // room that has a mission is warned about too.
    const size_t warning = log.find("MLADDER: a ROOM without a MISSION offer can only be quit");
    ASSERT_NE(warning, std::string::npos) << log;
    EXPECT_EQ(log.find("MLADDER: a ROOM without", warning + 1), std::string::npos) << "the second room has one";
}

TEST_F(LadderTest, TheKitsLadderCompiles) {
    ASSERT_EQ(Compile(KitLadderText), 1) << Log();
    // The kit's career test below makes one motel choice for each of these five rooms.
    EXPECT_EQ(LadderRoomCount, 5);
}

// ---- Careers ---------------------------------------------------------------------------------

struct GAME_RESULT {
    // What one game leaves behind: the objective decides between pass and fail, and the mode tells
    // how the game was left. Mode 0 is a game that was not quit.
    int32_t objective;
    int32_t mode = 0;
};

// The player functions below are plain functions and cannot reach a fixture, so the scripted
// results, the motel choices and the record of what was played are kept here. CareerTest clears
// them before each test.
std::deque<GAME_RESULT> Results;
std::vector<std::string> Played;
std::deque<int> MotelChoices;

void PlayScriptedGame(const std::string& what) {
    Played.push_back(what);
    // Once the list is used up, every further game passes. A test therefore lists results only up
    // to the last one that matters to it.
    const GAME_RESULT result = Results.empty() ? GAME_RESULT{OBJECTIVE_ENDED} : Results.front();
    if (!Results.empty()) Results.pop_front();
    MissionState.Objective = result.objective;
    GameMode = result.mode;
}

// The car at the moment the latest mission started; CareerCar itself can change afterwards.
uint32_t CareerCarPlayed;

void PlayMission() {
    CareerCarPlayed = CareerCar;
    // A free drive goes through this same function and differs only in its game type, so it is
    // recorded under another word.
    PlayScriptedGame((GameSelection.type == GAME_TYPE_FREE_DRIVE ? "drive " : "mission ") +
                     std::to_string(MissionNumber) + " city " + std::to_string(CurrentCity));
}
// A movie takes nothing from Results, so the scripted results match the games alone.
void PlayMovie(int32_t movie) { Played.push_back("movie " + std::to_string(movie)); }
// The game reads InterviewActive for the interview's start, HUD, pause page, lights and speech.
void PlayInterview() { PlayScriptedGame(InterviewActive ? "interview" : "a game that is not the interview"); }
void RollCredits() { Played.push_back("credits"); }
// 0 and up takes that offer, -1 quits and -2 asks for a free drive. An empty list quits, so a
// career that comes back to a room more often than planned ends instead of looping.
int ChooseInMotel(ROOM_OPTION*) {
    Played.push_back("motel");
    if (MotelChoices.empty()) return -1;
    const int choice = MotelChoices.front();
    MotelChoices.pop_front();
    return choice;
}

// Compiles a ladder and walks it with RunLadder, with functions that record their calls in place
// of the real games, movies and motel. What was played, in order, is the main thing each test
// checks.
class CareerTest : public LadderTest {
protected:
    void SetUp() override {
        // The base SetUp makes the DATA folder, without which Compile has nowhere to write.
        LadderTest::SetUp();
        // RunLadder plays through this table, so the order of the functions must match its fields.
        // TearDown puts the game's own table back.
        LadderPlayer = {PlayMission, PlayMovie, PlayInterview, RollCredits, ChooseInMotel};
        Results.clear();
        Played.clear();
        MotelChoices.clear();
        GameMode = 0;
        // Starting at 2 lets a test see SETCITY raise the number: city 2 makes it 3.
        CitiesUnlocked = 2;
        CheatSkipInterview = 0;
        for (uint32_t& unlock : SecretUnlocks) unlock = 0;
    }
    void TearDown() override {
        LadderPlayer = GameLadderPlayer;
        GameMode = 0;
        CheatSkipInterview = 0;
        GameSelection = {};
        for (uint32_t& unlock : SecretUnlocks) unlock = 0;
    }
    // Played is not cleared here, so a test that runs more than one career clears it in between. A
    // failed compilation is reported, but the ladder is still run.
    std::vector<std::string> Run(const std::string& text) {
        EXPECT_EQ(Compile(text), 1) << Log();
        RunLadder();
        return Played;
    }
};

using Steps = std::vector<std::string>;

// IFOK asks about the latest game, so mission 10 picks 11 or 12, and QUITONFAIL asks about mission
// 13. The movie at the end shows that the career got past that test.
const char* const BranchingLadder =
    "SETCITY [LA]\n"
    "MISSION 10\n"
    "IFOK\n"
    "  MISSION 11\n"
    "ELSE\n"
    "  MISSION 12\n"
    "ENDIF\n"
    "MISSION 13\n"
    "QUITONFAIL\n"
    "RENDER 4\n";

TEST_F(CareerTest, APassAndAFailTakeTheirBranches) {
    struct CASE {
        const char* what;
        std::deque<GAME_RESULT> results;
        Steps steps;
    };
    // In the third case mission 11 fails as well, but nothing asks about it, so the career goes on
    // to 13. In the last case the objective counts as passed and the quit still ends the career.
    const std::vector<CASE> cases = {
        {"passes", {{OBJECTIVE_ENDED}, {OBJECTIVE_ENDED}, {OBJECTIVE_ENDED}},
         {"mission 10 city 2", "mission 11 city 2", "mission 13 city 2", "movie 4"}},
        {"the first fails", {{OBJECTIVE_FAILED}, {OBJECTIVE_ENDED}, {OBJECTIVE_ENDED}},
         {"mission 10 city 2", "mission 12 city 2", "mission 13 city 2", "movie 4"}},
        {"a failure at QUITONFAIL ends the career", {{OBJECTIVE_ENDED}, {OBJECTIVE_FAILED}, {OBJECTIVE_FAILED}},
         {"mission 10 city 2", "mission 11 city 2", "mission 13 city 2"}},
        {"quitting a game ends the career", {{OBJECTIVE_ENDED}, {OBJECTIVE_ENDED, EXIT_QUIT}},
         {"mission 10 city 2", "mission 11 city 2"}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        Played.clear();
        Results = c.results;
        // The last case leaves EXIT_QUIT in GameMode, so the mode is reset along with the lists
        // for each case.
        GameMode = 0;
        EXPECT_EQ(Run(BranchingLadder), c.steps);
        EXPECT_EQ(LadderCity, 2u);
        EXPECT_EQ(CitiesUnlocked, 3u) << "setting a city unlocks it";
        EXPECT_EQ(GameSelection.type, GAME_TYPE_CAREER);
    }
}

TEST_F(CareerTest, TriggerBitsAreTakenModulo32) {
    // 33 is bit 1 after the modulo, and 65 is bit 1 again (2 * 32 + 1). Setting 33 therefore
    // passes IF 1 and IF 65 and fails IF 2, and leaves the value 1 << 1 = 2.
    EXPECT_EQ(Run("TRIGGER 33\nIF 1\nMISSION 1\nENDIF\nIF 2\nMISSION 2\nENDIF\nIF 65\nMISSION 3\nENDIF\n"),
              (Steps{"mission 1 city 0", "mission 3 city 0"}));
    EXPECT_EQ(LadderTriggerBits, 2u);
}

TEST_F(CareerTest, TheMotelPlaysFreeDrivesUntilAnOfferIsTaken) {
    // Each -2 plays a free drive and comes back to the motel. Then 1 takes the second offer,
    // mission 21, whose branch includes the movie before the career goes on after ENDROOM. The
    // ladder text does not contain the drive's number, 249.
    MotelChoices = {-2, -2, 1};
    EXPECT_EQ(Run("SETCITY [NY]\nROOM\nMISSION 20\nMISSION 21\nRENDER 1\nENDROOM\nMISSION 22\n"),
              (Steps{"motel", "drive 249 city 3", "motel", "drive 249 city 3", "motel", "mission 21 city 3",
                     "movie 1", "mission 22 city 3"}));
    // SETCITY is step 0 and ROOM step 1. The index still names the room after the career has gone
    // on past it.
    EXPECT_EQ(LadderRecordIndex, 1u) << "a save stores the ROOM step";
}

TEST_F(CareerTest, TheFirstOffersBranchRunsOnPastTheRoom) {
    // Offer 0 runs mission 20 and its movie, then skips mission 21, which belongs to the second
    // offer.
    MotelChoices = {0};
    EXPECT_EQ(Run("ROOM\nMISSION 20\nRENDER 3\nMISSION 21\nENDROOM\nMISSION 22\n"),
              (Steps{"motel", "mission 20 city 0", "movie 3", "mission 22 city 0"}));
}

TEST_F(CareerTest, QuittingTheMotelEndsTheCareer) {
    MotelChoices = {-1};
    EXPECT_EQ(Run("ROOM\nMISSION 20\nENDROOM\nMISSION 22\n"), (Steps{"motel"}));
    // Quitting in the motel leaves GameMode at 1, and mission 22 is not reached.
    EXPECT_EQ(GameMode, 1);
}

TEST_F(CareerTest, TheInterviewPlaysOrIsSkippedByTheCheat) {
    // Mission 1 fails and the interview passes. Mission 2 is played only if IFOK looks at the
    // interview and not at the mission before it.
    Results = {{OBJECTIVE_FAILED}, {OBJECTIVE_ENDED}};
    EXPECT_EQ(Run("MISSION 1\nINTERVIEW\nIFOK\nMISSION 2\nENDIF\n"),
              (Steps{"mission 1 city 0", "interview", "mission 2 city 0"}));
    EXPECT_EQ(InterviewActive, 0) << "the games after it are not interviews";
    EXPECT_EQ(CurrentCity, 0);

    Played.clear();
    // One result is enough, because the skipped interview takes none. IFOK must still not see the
    // failure of mission 1.
    Results = {{OBJECTIVE_FAILED}};
    CheatSkipInterview = 1;
    EXPECT_EQ(Run("MISSION 1\nINTERVIEW\nIFOK\nMISSION 2\nENDIF\n"), (Steps{"mission 1 city 0", "mission 2 city 0"}))
        << "the skipped interview counts as passed";
}

// A save loaded earlier leaves its car behind; a new career starts in the first car, and a
// continued one in the saved car.
TEST_F(CareerTest, ANewCareerStartsInTheFirstCarAndAContinuedOneInTheSavedCar) {
    WriteBytes("DATA/MLADDER.DML", "MISSION 1\nROOM\nMISSION 2\nENDROOM\n");
    SaveGameBuffer = {};
    SaveGameBuffer.ladderRecord = 1;  // the ROOM step
    SaveGameBuffer.careerCar = 3;
    // This is the car that an earlier save left behind. 99 below is no car of either career, so a
    // mission that never starts cannot pass the check.
    CareerCar = 3;
    CareerCarPlayed = 99;
    // 0 starts a new career and 1 continues the saved one. StartCareer compiles the file itself,
    // so the test only writes it.
    StartCareer(0);
    EXPECT_EQ(Played, (Steps{"mission 1 city 0", "motel"}));
    EXPECT_EQ(CareerCarPlayed, 0u);

    Played.clear();
    MotelChoices = {0};
    // The car is cleared so that the 3 expected below can only come from the save.
    CareerCar = 0;
    StartCareer(1);
    EXPECT_EQ(Played, (Steps{"motel", "mission 2 city 0"}));
    EXPECT_EQ(CareerCarPlayed, 3u);
    // The fixture does not reset CareerCar, so the test does it.
    CareerCar = 0;
}

TEST_F(CareerTest, TheEndUnlocksEverySecretEvenWithoutTheCreditsReplay) {
    // END does not stop the walk: when the credits replay cannot be loaded, the step after it is
    // still played. The secrets are unlocked all the same, and both replay flags end up off.
    EXPECT_EQ(Run("END\nMISSION 1\n"), (Steps{"mission 1 city 0"}));
    EXPECT_NE(Log().find("the replay CREDITS cannot be loaded"), std::string::npos);
    for (uint32_t unlock : SecretUnlocks) EXPECT_EQ(unlock, 1u);
    EXPECT_EQ(CreditsActive, 0);
    EXPECT_EQ(DemoReplay, 0);
}

// The save's car becomes the player's car type of every mission that asks for the stored car:
// one that is none of the player's cars is not taken.
TEST_F(CareerTest, ASavedCareerKeepsItsCarOnlyWhenItIsOneOfThePlayersCars) {
    WriteBytes("DATA/MLADDER.DML", "ROOM\nMISSION 20\nENDROOM\n");
    // 17 is the last car accepted and 18 the first refused. The other two are the largest positive
    // signed value and the one that reads as -1 when signed, which a signed comparison with 18
    // would let through.
    for (const uint32_t car : {17u, 18u, 0x7fffffffu, 0xffffffffu}) {
        SCOPED_TRACE(car);
        std::remove("debug.log");
        Played.clear();
        MotelChoices = {-1};
        SaveGameBuffer = SAVE_GAME{};
        SaveGameBuffer.ladderRecord = 0;
        SaveGameBuffer.careerCar = car;
        StartCareer(1);
        EXPECT_EQ(Played, Steps{"motel"}) << "the career went on from its room";
        // A refused car becomes car 0, and the career continues from its room either way.
        EXPECT_EQ(CareerCar, car < 18 ? car : 0u);
        // This checks both directions: the message must be there for a refused car and absent for
        // an accepted one.
        EXPECT_EQ(Log().find("RestoreSavedCareer: the save's car is none of the player's cars") != std::string::npos,
                  car >= 18)
            << Log();
    }
}

TEST_F(CareerTest, ASavedCareerContinuesOnlyFromARoom) {
    // The records are mission 0, room 1, mission 2 and the end record 3. Position 4 is the first
    // past the end, and 200 and 0xffffffff lie far beyond it.
    ASSERT_EQ(Compile("MISSION 1\nROOM\nMISSION 2\nENDROOM\n"), 1);
    struct CASE {
        uint32_t record;
        int accepted;
    };
    for (const CASE& c : {CASE{1, 1}, CASE{0, 0}, CASE{3, 0}, CASE{4, 0}, CASE{200, 0}, CASE{0xffffffffu, 0}}) {
        SCOPED_TRACE(c.record);
        LadderCurrent = LadderRecords;
        EXPECT_EQ(RestoreLadderPosition(c.record), c.accepted);
        // A refused position leaves LadderCurrent where it was, at the start of the ladder.
        EXPECT_EQ(LadderCurrent, c.accepted ? &LadderRecords[c.record] : LadderRecords);
    }
}

}  // namespace

namespace {

// The kit's career from the interview to the credits, taking every room's first offer: both
// jobs of Miami's first room, the pick-up's two follow-ups by its result, the street race, a job
// in every city.
TEST_F(CareerTest, TheKitsCareerLeadsThroughTheFourCitiesToTheCredits) {
    struct CASE {
        const char* what;
        std::deque<GAME_RESULT> results;
        Steps steps;
    };
    // The part that both cases share. It ends with mission 4, the pick-up whose result chooses
    // between missions 5 and 6.
    const Steps start = {"interview", "movie 1", "mission 1 city 0", "motel", "mission 2 city 0",
                         "mission 3 city 0", "mission 4 city 0"};
    // The credits roll over the replay "CREDITS", which this directory does not hold.
    const Steps cities = {"motel", "mission 7 city 0", "motel", "mission 10 city 1", "motel", "mission 20 city 2", "motel", "mission 30 city 3",
                          "movie 2"};
    // Puts the mission that depends on the pick-up between the shared start and the shared rest.
    auto join = [&](const std::string& followUp) {
        Steps steps = start;
        steps.push_back(followUp);
        steps.insert(steps.end(), cities.begin(), cities.end());
        return steps;
    };
    // With no results listed, every game passes. In the second case the five results go to the
    // interview and missions 1 to 4, since the movie and the motel take none, so the failure falls
    // on mission 4 and mission 6 follows.
    const std::vector<CASE> cases = {
        {"every job passed", {}, join("mission 5 city 0")},
        {"a failed pick-up is followed by the payback",
         {{OBJECTIVE_ENDED}, {OBJECTIVE_ENDED}, {OBJECTIVE_ENDED}, {OBJECTIVE_ENDED}, {OBJECTIVE_FAILED}},
         join("mission 6 city 0")},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        Played.clear();
        Results = c.results;
        // One choice for each of the five rooms, always the first offer. A sixth visit to a motel
        // would find the list empty and quit.
        MotelChoices = {0, 0, 0, 0, 0};
        GameMode = 0;
        EXPECT_EQ(Run(KitLadderText), c.steps);
        // The career ends in city 3, which brings the number up from the 2 set in SetUp.
        EXPECT_EQ(CitiesUnlocked, 4u);
        EXPECT_EQ(SecretUnlocks[9], 1u) << "the end unlocks the secret options";
    }
}

}  // namespace
