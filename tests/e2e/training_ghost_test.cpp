// The training ground's ghost, reached the way a player reaches it: the training screen's
// first game shows the ghost (the lead car, car 65) driving the kit's recorded route down the
// cone course; from its pause menu "try it" starts the game in which the player follows the
// ghost, whose fading trail lies on the road behind it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/picture.h"
#include "support/program.h"
#include "support/testdir.h"

namespace {

struct LEAD_AT {
    int tick, x, z;
};

// The lead car's logged places ("Chase tick N: lead car at X Y Z heading H"), one list per
// game: a game's ticks count up from 0.
std::vector<std::vector<LEAD_AT>> ReadLeadPlaces(const std::string& log) {
    std::vector<std::vector<LEAD_AT>> games;
    size_t at = 0;
    while ((at = log.find("Chase tick ", at)) != std::string::npos) {
        LEAD_AT p{};
        int y = 0, heading = 0;
        if (std::sscanf(log.c_str() + at, "Chase tick %d: lead car at %d %d %d heading %d", &p.tick, &p.x, &y, &p.z, &heading) == 5) {
            if (games.empty() || p.tick <= games.back().back().tick) games.emplace_back();
            games.back().push_back(p);
        }
        at++;
    }
    return games;
}

TEST(TrainingGhostTest, TheGhostDrivesTheCourseAndThePlayerFollowsItsTrail) {
    TestDirectory dir;
    ASSERT_EQ(RunDataKit(), 0);
    const std::vector<KEY_PRESS> keys = {
        {200, "RIGHT"}, {210, "RIGHT"}, {240, "RETURN"}, {300, "RETURN"},  // training, the garage
        {520, "ESCAPE"}, {540, "DOWN"}, {560, "RETURN"}, {580, "LEFT"}, {590, "RETURN"},  // try it, yes
    };
    std::string script = BuildKeyScript(keys);
    script += "700 APOSTROPHE down\n";  // and held: the player drives after the ghost
    WriteBytes("input.txt", script);
    constexpr int DEMO_SHOT = 480, FOLLOW_SHOT = 900, LAST = 902;
    const RUN_RESULT run =
        RunProgram(VARNIX_BINARY, {}, {"VARNIX_HEADLESS=1", "VARNIX_TICK_PER_FRAME=1", "VARNIX_INPUT=input.txt",
                                       "VARNIX_EXIT_AFTER=" + std::to_string(LAST),
                                       "VARNIX_SHOTS=" + std::to_string(DEMO_SHOT) + "," + std::to_string(FOLLOW_SHOT)});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    std::string log = ReadBytes("debug.log");
    // The demo looks for the route of a game just played before its director file.
    const std::string waypoints = "LoadWaypoints: Unable to open waypoint file.\n";
    if (const size_t at = log.find(waypoints); at != std::string::npos) log.erase(at, waypoints.size());
    const size_t demo = log.find("Interview 0, Training 1, mode 0");
    const size_t tryIt = log.find("Attempting to load: Scripts\\Missions\\Mission210.dms");
    ASSERT_NE(demo, std::string::npos) << log;
    ASSERT_NE(tryIt, std::string::npos) << log;
    EXPECT_LT(demo, tryIt);
    EXPECT_NE(log.find("Interview 0, Training 1, mode 1", tryIt), std::string::npos) << log;
    for (const char* bad : {"FAILED", "failed", "Unable to", "Could not find", "not used", "Mission failed"})
        EXPECT_EQ(log.find(bad), std::string::npos) << bad << "\n" << log;

    // In both games the ghost keeps to its lane and drives on down the course; by the end of
    // the run it has gone past the middle of the cones (the first stands 6000 ahead).
    const std::vector<std::vector<LEAD_AT>> games = ReadLeadPlaces(log);
    ASSERT_EQ(games.size(), 2u) << log;
    for (const std::vector<LEAD_AT>& places : games) {
        ASSERT_GE(places.size(), 3u) << log;
        for (const LEAD_AT& p : places) EXPECT_EQ(p.x, places.front().x) << "tick " << p.tick;
        for (size_t i = 1; i < places.size(); i++) EXPECT_GT(places[i].z, places[i - 1].z) << "tick " << places[i].tick;
    }
    EXPECT_EQ(games[0].front().x, games[1].front().x);
    EXPECT_EQ(games[0].front().z, games[1].front().z);
    EXPECT_GT(games[1].back().z - games[1].front().z, 12000) << log;

    EXPECT_TRUE(MatchesPicture("training_ghost_demo", ReadQuarterShot(DEMO_SHOT)));
    EXPECT_TRUE(MatchesPicture("training_ghost_trail", ReadQuarterShot(FOLLOW_SHOT)));
}

}  // namespace
