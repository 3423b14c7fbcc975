// The real varnix binary: a free drive in the sample city is recorded, watched again from the
// pause menu, and the car passes through the same states in the replay as in the drive.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/program.h"
#include "support/testdir.h"

namespace {

// The "Replay tick" lines of the log, split at the first "Replay recorded" line: the drive's
// and the replay's.
struct CHECKPOINTS {
    std::vector<std::string> drive, replay;
    std::string recorded;
};

CHECKPOINTS ReadCheckpoints(const std::string& log) {
    CHECKPOINTS found;
    std::istringstream lines(log);
    std::string line;
    bool replaying = false;
    while (std::getline(lines, line)) {
        if (line.starts_with("Replay recorded: ") && !replaying) {
            found.recorded = line;
            replaying = true;
        }
        if (line.starts_with("Replay tick ")) (replaying ? found.replay : found.drive).push_back(line);
    }
    return found;
}

// Drive: accelerate, steer left, then right. Then the pause menu: down five times to "view
// replay", select it, move to "yes" and confirm.
std::string DriveAndWatchInput() {
    std::string input = GetFreeDriveInput();
    input += "450 APOSTROPHE down\n500 Z down\n540 Z up\n600 X down\n620 X up\n650 APOSTROPHE up\n";
    input += "700 ESCAPE down\n702 ESCAPE up\n";
    for (int k = 0; k < 5; k++) {
        const int at = 730 + 12 * k;
        input += std::to_string(at) + " DOWN down\n" + std::to_string(at + 2) + " DOWN up\n";
    }
    input += "810 RETURN down\n812 RETURN up\n830 LEFT down\n832 LEFT up\n850 RETURN down\n852 RETURN up\n";
    return input;
}

TEST(ReplayDriveTest, AWatchedReplayDrivesTheCarThroughTheSameStates) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the checked build draws too slowly for a drive and its replay";
#endif
    TestDirectory dir;
    ASSERT_EQ(RunDataKit(), 0);
    WriteBytes("input.txt", DriveAndWatchInput());
    RUN_RESULT run = RunProgram(VARNIX_BINARY, {},
                                {"VARNIX_HEADLESS=1", "VARNIX_TICK_PER_FRAME=1", "VARNIX_INPUT=input.txt",
                                 "VARNIX_EXIT_AFTER=1500"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string log = ReadBytes("debug.log");
    EXPECT_EQ(log.find("ERROR: Can't"), std::string::npos) << log;
    const CHECKPOINTS c = ReadCheckpoints(log);
    ASSERT_FALSE(c.recorded.empty()) << log;
    ASSERT_GE(c.drive.size(), 4u) << log;
    ASSERT_GE(c.replay.size() + 1, c.drive.size()) << "the replay runs to the drive's end, less its last ticks\n" << log;
    for (size_t k = 0; k < c.drive.size() && k < c.replay.size(); k++) EXPECT_EQ(c.replay[k], c.drive[k]);
    // The car really moved: the drive's first and last checkpoints differ in place.
    const auto place = [](const std::string& line) { return line.substr(line.find(" player at ")); };
    EXPECT_NE(place(c.drive.front()), place(c.drive.back()));
}

}  // namespace
