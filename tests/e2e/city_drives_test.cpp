// The real varnix binary taking a ride in each of the four cities, with every city open in the
// player's config: take a ride, down the list to the city, its first drive (Los Angeles plays at
// once). Each drive loads its own city's level and event script without an error line, starts
// on a road of that city, and looks like that city (a checked-in picture of its first frames).
// Miami's second drive runs at night, and in the rain when the player's own script says so.
// Every polygon type of the engine's family is drawn in each drive.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "datakit/free_drives.h"
#include "frontend/config.h"
#include "platform/file.h"
#include "support/picture.h"
#include "support/program.h"
#include "support/testdir.h"

namespace {

struct CITY_DRIVE {
    const char* name;
    int downs;     // presses of Down from Miami
    bool variant;  // the variant screen follows the city's Return
    bool second;   // the second variant
    int mission;
    const char* level;
    const char* events;
    const char* picture;
    const char* weather;  // the player's own second drive: the kit's first drive with this weather
};

const CITY_DRIVE Drives[] = {
    {"Miami", 0, true, false, 46, "Levels\\MIAMI_01.LEV", "MIAMI_01.DES", "city_miami_day", nullptr},
    {"SanFrancisco", 1, true, false, 47, "Levels\\FRISCO_01.LEV", "FRISCO_01.DES", "city_frisco_day", nullptr},
    // Los Angeles is always played at night, under its searchlights.
    {"LosAngeles", 2, false, false, 48, "Levels\\LA_01.LEV", "LA_01.DES", "city_la_night", nullptr},
    {"NewYork", 3, true, false, 49, "Levels\\NY_01.LEV", "NY_01.DES", "city_ny_day", nullptr},
    {"MiamiAtNight", 0, true, true, 146, "Levels\\MIAMI_01.LEV", "MIAMI_01.DES", "city_miami_night", nullptr},
    {"MiamiInTheRain", 0, true, true, 146, "Levels\\MIAMI_01.LEV", "MIAMI_01.DES", "city_miami_rain", "RAINING\n"},
};

// The config the kit ships, with all four cities open, as the secret option leaves it.
void OpenEveryCity() {
    SetDefaultConfig();
    RenderDeviceIndex = 1;
    CitiesUnlocked = 4;
    CONFIG_DAT body;
    PackConfig(&body);
    const SAVE_HEADER header = {CONFIG_MAGIC, ByteSum(&body, sizeof body)};
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    bytes.append(reinterpret_cast<const char*>(&body), sizeof body);
    WriteBytes("config.dat", bytes);
}

class CityDriveTest : public testing::TestWithParam<CITY_DRIVE> {
protected:
    TestDirectory dir;
};

TEST_P(CityDriveTest, TakeARideStartsOnARoadOfTheCity) {
    const CITY_DRIVE& drive = GetParam();
    ASSERT_EQ(RunDataKit(), 0);
    OpenEveryCity();
    if (drive.weather) WriteBytes("Scripts/Missions/Mission146.dms", FreeDriveScript(46) + drive.weather);
    std::vector<KEY_PRESS> keys = {{200, "LEFT"}, {210, "LEFT"}, {220, "LEFT"}, {240, "RETURN"}};
    for (int i = 0; i < drive.downs; i++) keys.push_back({270 + 6 * i, "DOWN"});
    keys.push_back({300, "RETURN"});
    if (drive.variant && drive.second) keys.push_back({320, "DOWN"});
    if (drive.variant) keys.push_back({340, "RETURN"});
    keys.push_back({(drive.variant ? GetFirstDriveFrame() : 344) + 10, "APOSTROPHE"});
    WriteBytes("input.txt", BuildKeyScript(keys));
    const int shot = (drive.variant ? GetFirstDriveFrame() : 344) + 90, last = shot + 2;
    const RUN_RESULT run = RunProgram(VARNIX_BINARY, {}, {"VARNIX_HEADLESS=1", "VARNIX_TICK_PER_FRAME=1", "VARNIX_INPUT=input.txt",
                                      "VARNIX_EXIT_AFTER=" + std::to_string(last), "VARNIX_SHOTS=" + std::to_string(shot)});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    const std::string log = ReadBytes("debug.log");
    char mission[96];
    std::snprintf(mission, sizeof mission, "Attempting to load: Scripts\\Missions\\Mission%d.dms\n", drive.mission);
    EXPECT_NE(log.find(mission), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("Scripts\\Events\\") + drive.events), std::string::npos) << log;
    EXPECT_NE(log.find("Script file compiled successfully."), std::string::npos) << log;
    for (const char* bad : {"FAILED", "Unable to open", "XXX", "RunGame: the game did not start", "Could not find"})
        EXPECT_EQ(log.find(bad), std::string::npos) << bad << "\n" << log;
    EXPECT_TRUE(MatchesPicture(drive.picture, ReadQuarterShot(shot)));
    // Every kind of polygon the engine draws is drawn in the drive's first seconds.
    const size_t drawn = log.find("Polygon types drawn:");
    ASSERT_NE(drawn, std::string::npos) << log;
    const std::string line = log.substr(drawn, log.find('\n', drawn) - drawn) + " ";
    for (int base : {0, 16, 32, 48})
        for (int type = base; type < base + 8; type++)
            EXPECT_NE(line.find(" " + std::to_string(type) + " "), std::string::npos) << "type " << type << " in " << line;
}

INSTANTIATE_TEST_SUITE_P(Cities, CityDriveTest, testing::ValuesIn(Drives),
                         [](const testing::TestParamInfo<CITY_DRIVE>& info) { return std::string(info.param.name); });

}  // namespace
