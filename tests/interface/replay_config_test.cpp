// The set-up record: what a game's end writes to "$TEMP$.CFG", what reading it puts back, and
// the set-up files and names that are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "frontend/config.h"
#include "frontend/gameselect.h"
#include "frontend/gvars.h"
#include "interface/DirectorStorage.h"
#include "interface/recording.h"
#include "interface/replays.h"
#include "missions/MScript.h"
#include "missions/modes.h"
#include "platform/gamestart.h"
#include "platform/general.h"
#include "support/testdir.h"
#include "vehicles/script_cars.h"
#include "world/weather.h"

namespace {

constexpr const char* TEMP_CFG = "ReplayData/User/$TEMP$.CFG";

// The fixture gives the set-up's globals distinct values, most of them not zero, so that a value
// put back can be told from one merely left cleared. TearDown resets many of them for the tests
// that follow.
class ReplayConfigTest : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories("ReplayData/User");
        // Every replay needs its cameras: an empty director group beside the set-up.
        WriteBytes("ReplayData/User/$TEMP$.CAMS", std::string("DRLP\x0c\0\0\0\x01\0\0\0", 12));
        MissionNumber = 0;
        CurrentCity = 2;
        DemoMission = 0;
        InterviewActive = 0;
        ChasePlayback = 0;
        GameSelection.type = 3;
        Night = 1, Raining = 0, Snowing = 1, Lightning = 1, FogOn = 1;
        MaxTrafficCars = 17, MaxPedestrians = 9, CopDifficulty = 2, HandlingAssist = 1;
        UseLastPlayerPosition = 1;
        // The fractions show how positions are kept: they are cut towards zero, so 1500.9 comes
        // back as 1500 and -3001.5 as -3001.
        MStart = {1500.9f, -20.0f, -3001.5f, {1, 2, 3, 4, 5, 6}, 21, 7, 1024};
        // 70000 does not fit in 16 bits, and the negative values need their sign extended when
        // read, so the three together test the 24-bit form used in the file.
        ReplayCarPosition[0] = -1500.7f, ReplayCarPosition[1] = 70000.2f, ReplayCarPosition[2] = -1.0f;
        OptionToggles = {4, 1, 0, 1, 0, 1, 0};
        ReplayFrameCount = 777;
    }
    void TearDown() override {
        FreeDirectorCameras();
        FreeWaypoints();
        ReplayMode = REPLAY_NONE;
        OptionToggles = {};
        UseLastPlayerPosition = 0;
        GameSelection.type = 0;
        Night = Raining = Snowing = Lightning = FogOn = 0;
        InterviewActive = 0;
        ChasePlayback = 0;
    }
    // Clears what the set-up puts back.
    static void ForgetSetUp() {
        // Called between writing and loading; without it the checks would pass on values that had
        // never left memory.
        Night = Raining = Snowing = Lightning = FogOn = 0;
        MaxTrafficCars = MaxPedestrians = 0;
        CopDifficulty = HandlingAssist = 0;
        UseLastPlayerPosition = 0;
        MStart = {};
        ReplayCarPosition[0] = ReplayCarPosition[1] = ReplayCarPosition[2] = 0.0f;
        OptionToggles = {};
        CurrentCity = 0;
        GameSelection.type = 0;
        ReplayFrameCount = 0;
    }
    TestDirectory dir;
};

TEST_F(ReplayConfigTest, TheSetUpWrittenAtTheEndIsPutBackForTheReplay) {
    WriteReplayConfig();
    const std::string file = ReadBytes(TEMP_CFG);
    ASSERT_EQ(file.size(), 136u);
    // -1500 is 0xfffffa24, and its low three bytes, lowest first, are 24 fa ff. Rounding down to
    // -1501 would give 23 fa ff.
    EXPECT_EQ(file.substr(21, 3), "\x24\xfa\xff") << "-1500.7 kept as -1500";
    EXPECT_EQ(uint8_t(file[97]), 0xffu);
    EXPECT_EQ(file.substr(4, 4), std::string("\x02\0\0\0", 4)) << "a free drive keeps its city";
    EXPECT_EQ(uint8_t(file[96]), 17u);
    EXPECT_EQ(uint8_t(file[100]), 2u);
    EXPECT_EQ(uint8_t(file[104]), 1u);

    ForgetSetUp();
    ASSERT_EQ(LoadReplayConfig("$TEMP$"), 1);
    EXPECT_EQ(ReplayMode, REPLAY_PLAYING);
    EXPECT_EQ(CurrentCity, 2);
    EXPECT_EQ(MissionNumber, 0);
    EXPECT_EQ(GameSelection.type, 3u);
    EXPECT_EQ(Night, 1);
    EXPECT_EQ(Snowing, 1);
    EXPECT_EQ(Lightning, 1);
    EXPECT_EQ(FogOn, 1);
    // Neither SetUp nor ForgetSetUp touches LampsOn, so the load has to work it out from Night.
    EXPECT_EQ(LampsOn, 1u) << "the lamps go on at night";
    EXPECT_EQ(MaxTrafficCars, 17);
    EXPECT_EQ(MaxPedestrians, 9);
    EXPECT_EQ(CopDifficulty, 2u);
    EXPECT_EQ(HandlingAssist, 1u);
    EXPECT_EQ(ReplayFrameCount, 777);
    EXPECT_EQ(UseLastPlayerPosition, 1);
    EXPECT_EQ(MStart.x, 1500.0f);
    EXPECT_EQ(MStart.z, -3001.0f);
    EXPECT_EQ(MStart.heading, 1024);
    EXPECT_EQ(MStart.damage[5], 6);
    EXPECT_EQ(MStart.totalDamage, 21);
    EXPECT_EQ(ReplayCarPosition[0], -1500.0f);
    EXPECT_EQ(ReplayCarPosition[1], 70000.0f);
    EXPECT_EQ(ReplayCarPosition[2], -1.0f);
    EXPECT_EQ(OptionToggles.CarChoice, 4);
    EXPECT_EQ(OptionToggles.CheatOverheadView, 1);
    EXPECT_STREQ(ReplayPadsPath, "ReplayData\\User\\$TEMP$.PADS");
}

// One set-up as stored (kind, place, interview), the game type current before loading, and the
// state expected afterwards. A city of -1 means that the load leaves CurrentCity as it was.
struct KIND_CASE {
    const char* name;
    int32_t kind, place;
    uint8_t interview;
    uint32_t currentType;
    uint8_t mode;
    int32_t mission, city;
    uint32_t type;
};

TEST_F(ReplayConfigTest, TheKindOfGameChoosesWhatIsPlayedAgain) {
    // Kind 0 takes place as the city, kinds 1 and 2 take it as the mission. In the interview the
    // city is one further on, 3 becoming 4. The stored type 7 replaces the current one except in
    // training.
    const KIND_CASE cases[] = {
        {"free drive", 0, 3, 0, 5, REPLAY_PLAYING, 0, 3, 7},
        {"free drive in the interview", 0, 3, 1, 5, REPLAY_PLAYING, 0, 4, 7},
        {"mission", 1, 46, 0, 5, REPLAY_PLAYING, 46, -1, 7},
        {"chase mission", 2, 12, 0, 5, REPLAY_CHASE, 12, -1, 7},
        {"training keeps its type", 1, 46, 0, GAME_TYPE_TRAINING, REPLAY_PLAYING, 46, -1, GAME_TYPE_TRAINING},
    };
    for (const KIND_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        REPLAY_CONFIG config{};
        config.kind = c.kind;
        config.place = c.place;
        config.interview = c.interview;
        config.gameType = 7;
        // The record is written as it lies in memory, so its size has to be the 136 bytes that the
        // load asks for.
        WriteBytes(TEMP_CFG, std::string(reinterpret_cast<const char*>(&config), sizeof config));
        ReplayMode = REPLAY_NONE;
        ChasePlayback = 0;
        // 99 and -1 are marks: a free drive has to overwrite both, while a mission overwrites the
        // number and leaves the city.
        MissionNumber = 99;
        CurrentCity = -1;
        GameSelection.type = c.currentType;
        ASSERT_EQ(LoadReplayConfig("$TEMP$"), 1);
        EXPECT_EQ(ReplayMode, c.mode);
        EXPECT_EQ(MissionNumber, c.mission);
        EXPECT_EQ(CurrentCity, c.city);
        EXPECT_EQ(GameSelection.type, c.type);
        EXPECT_EQ(ChasePlayback, c.kind == 2 ? 1 : 0);
    }
}

TEST_F(ReplayConfigTest, AShortOrMisnamedSetUpIsRefusedAndChangesNothing) {
    // The bytes are 1 and not 0, so that fields taken from the short file would stand out against
    // the zeros left by ForgetSetUp.
    const std::string shortFile(100, '\x01');
    WriteBytes(TEMP_CFG, shortFile);
    ForgetSetUp();
    CurrentCity = 6;
    ReplayMode = REPLAY_NONE;
    EXPECT_EQ(LoadReplayConfig("$TEMP$"), 0);
    EXPECT_NE(ReadBytes("debug.log").find("holds 100 of the 136 bytes of a set-up"), std::string::npos);
    EXPECT_EQ(ReplayMode, REPLAY_NONE);
    EXPECT_EQ(CurrentCity, 6);
    EXPECT_EQ(Night, 0);
    EXPECT_EQ(ReadBytes(TEMP_CFG), shortFile) << "the file is kept";

    // A full-sized set-up one folder above the user's replays. A name that climbs there would find
    // a file of the right size, so the refusal has to come from the name itself.
    WriteBytes("ReplayData/OUT.CFG", std::string(136, '\0'));
    // Both kinds of slash, an empty name and a drive prefix are each refused, and the mode stays
    // REPLAY_NONE.
    for (const char* name : {"..\\OUT", "../OUT", "", "C:OUT"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LoadReplayConfig(name), 0);
        EXPECT_EQ(ReplayMode, REPLAY_NONE);
    }
    EXPECT_NE(ReadBytes("debug.log").find("a replay name must be a plain file name"), std::string::npos);
}

TEST_F(ReplayConfigTest, ADemoIsFoundInTheDemoFolderWithItsPadsBesideIt) {
    std::filesystem::create_directories("ReplayData/Demo");
    REPLAY_CONFIG config{};
    // The kind stays 0, a free drive, so place 1 is the city expected below.
    config.place = 1;
    WriteBytes("ReplayData/Demo/DEMO1.CFG", std::string(reinterpret_cast<const char*>(&config), sizeof config));
    // The set-up itself is good, as the second load proves: adding the camera file is the one
    // change between the two calls.
    EXPECT_EQ(LoadReplayConfig("DEMO1"), 0) << "no cameras and no route";
    WriteBytes("ReplayData/Demo/DEMO1.CAMS", std::string("DRLP\x0c\0\0\0\x01\0\0\0", 12));
    ASSERT_EQ(LoadReplayConfig("DEMO1"), 1);
    EXPECT_EQ(CurrentCity, 1);
    // No pads file was written for this demo, so the load sets the path without needing the file
    // to be there.
    EXPECT_STREQ(ReplayPadsPath, "ReplayData\\Demo\\DEMO1.PADS");
}

}  // namespace
