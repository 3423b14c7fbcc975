// The kit's street furniture knocked over in play: Miami's no-damage game (the driving-games
// screen's last type, where every knocked object scores by its kind), started on the pavement a
// little way behind one of the kit's kerbside objects of each kind below, facing the road, with
// nothing else in the way. The car drives into it; the mission script logs the carnage score
// once it is above 0, and the score is the kind's points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "datakit/city_furniture.h"
#include "datakit/city_meshes.h"
#include "datakit/city_plan.h"
#include "datakit/city_street_objects.h"
#include "datakit/city_styles.h"
#include "datakit/city_textures.h"
#include "support/program.h"
#include "support/testdir.h"

namespace {

struct KNOCKED_KIND {
    const char* model;
    int points;  // the no-damage game's score for it
};

const KNOCKED_KIND Kinds[] = {
    {"PARK_M", 500},
    {"BOARD1", 400},
    {"PHONE", 300},
    {"BALLARD", 150},
};

struct RUN_UP {
    int32_t x, z, heading;  // the start, on the pavement behind the object, facing the road
    bool found;
};

constexpr int32_t RUN_UP_LENGTH = 1000;
constexpr int32_t CLEAR_HALF_WIDTH = 450;

// Whether a standing thing at (x, z) lies on the run-up's way to the object at (ox, oz).
bool InTheWay(const RUN_UP& run, int32_t ox, int32_t oz, int32_t x, int32_t z) {
    const int32_t low = std::min(run.x, ox) - 100, high = std::max(run.x, ox) + 100;
    return std::abs(z - oz) < CLEAR_HALF_WIDTH && x > low && x < high && !(x == ox && z == oz);
}

// The first object of the model on a kerb running along z, approached straight across its
// pavement from behind (the pavement's middle is level; running along the kerb line, a car
// drifts off the kerb's edge), with nothing else on the way.
RUN_UP FindRunUp(const char* model) {
    CurrentCityStyle = &CityStyles[0];
    BuildCityPlanOfStyle();
    BuildCityTextures();
    BuildCityModels();
    const int wanted = FindCityModel(model);
    const std::vector<CITY_STREET_OBJECT> objects = CityStreetObjects();
    const std::vector<CITY_FURNITURE> furniture = CityFurniture();
    for (const CITY_STREET_OBJECT& o : objects) {
        if (o.model != wanted || (o.rotation != 1024 && o.rotation != 3072)) continue;
        const int32_t toRoad = o.rotation == 1024 ? 1 : -1;  // the lane lies on this side along x
        RUN_UP run{o.x - toRoad * RUN_UP_LENGTH, o.z, o.rotation, true};
        const int c = CityColumnAt(run.x), r = CityRowAt(run.z);
        bool clear = CityCellOnGrid(c, r) && CityPlan.cells[r][c].ground == CITY_GROUND_PAVEMENT && !CityPlan.cells[r][c].ramp &&
                     c == CityColumnAt(o.x);
        for (const CITY_STREET_OBJECT& other : objects)
            if (InTheWay(run, o.x, o.z, other.x, other.z)) clear = false;
        for (const CITY_FURNITURE& other : furniture)
            if (InTheWay(run, o.x, o.z, other.x, other.z)) clear = false;
        for (int i = 0; i < CityPlan.propCount; i++)
            if (InTheWay(run, o.x, o.z, CityPlan.props[i].x, CityPlan.props[i].z)) clear = false;
        if (clear) return run;
    }
    return {0, 0, 0, false};
}

// Past the boot pictures, round the ring to the driving games, down to the last type, Miami 1.
std::string BuildSmashGameInput() {
    std::string input = BuildKeyScript({{200, "LEFT"}, {210, "LEFT"}, {220, "LEFT"}, {230, "LEFT"}, {250, "RETURN"},
                                        {300, "DOWN"}, {310, "DOWN"}, {320, "DOWN"}, {330, "DOWN"}, {340, "DOWN"},
                                        {350, "DOWN"}, {370, "RETURN"}, {430, "RETURN"}});
    return input + "490 APOSTROPHE down\n";
}

// The script logs the score when it is the kind's points.
std::string SmashScript(const RUN_UP& run, int points) {
    return "LOADMAP \"MIAMI_01.LEV\"\n"
           "EVENTSCRIPT \"MIAMI_01.DES\"\n"
           "PLAYERCARTYPE 6\n"
           "SETPLAYERPOSITION " + std::to_string(run.x) + " " + std::to_string(run.z) + "\n"
           "SETPLAYERYROTATION " + std::to_string(run.heading) + "\n"
           "SET MAX_COPS 0\n"
           "COUNTDOWN 30\n"
           "LABEL WAITING\n"
           "WAIT 1\n"
           "IFLESSTHAN CARNAGESCORE 1\n"
           "GOTO WAITING\n"
           "LOG \"Street object knocked\"\n"
           "IFEQUAL CARNAGESCORE " + std::to_string(points) + "\n"
           "LOG \"Carnage " + std::to_string(points) + "\"\n"
           "STOPTIMER\n"
           "MISSIONEND\n";
}

class StreetObjectTest : public testing::TestWithParam<KNOCKED_KIND> {};

TEST_P(StreetObjectTest, ACarKnocksTheObjectOverAndTheGameScoresItsKind) {
    const KNOCKED_KIND& kind = GetParam();
    TestDirectory dir;
    ASSERT_EQ(RunDataKit(), 0);
    const RUN_UP run = FindRunUp(kind.model);
    ASSERT_TRUE(run.found) << "no " << kind.model << " with a clear run-up in Miami";
    WriteBytes("Scripts/Missions/Mission111.dms", SmashScript(run, kind.points));
    constexpr int LAST = 600;
    WriteBytes("input.txt", BuildSmashGameInput());
    const RUN_RESULT result =
        RunProgram(VARNIX_BINARY, {}, {"VARNIX_HEADLESS=1", "VARNIX_TICK_PER_FRAME=1", "VARNIX_INPUT=input.txt",
                                       "VARNIX_EXIT_AFTER=" + std::to_string(LAST)});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    const std::string log = ReadBytes("debug.log");
    EXPECT_NE(log.find("Attempting to load: Scripts\\Missions\\Mission111.dms"), std::string::npos) << log;
    EXPECT_NE(log.find("Street object knocked"), std::string::npos) << "from " << run.x << "," << run.z << "\n" << log;
    EXPECT_NE(log.find("Carnage " + std::to_string(kind.points) + "\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("FAILED"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Miami, StreetObjectTest, testing::ValuesIn(Kinds),
                         [](const testing::TestParamInfo<KNOCKED_KIND>& info) { return std::string(info.param.model); });

}  // namespace
