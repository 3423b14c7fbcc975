// Recorded chases: the traffic pings that bring civilian cars back at their ticks, and the ghost
// car that repeats the player's best lap.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/gvars.h"
#include "interface/chases.h"
#include "interface/recording.h"
#include "interface/replays.h"
#include "missions/MScript.h"
#include "platform/general.h"
#include "support/testdir.h"
#include "vehicles/controls.h"
#include "vehicles/roadusers.h"
#include "vehicles/script_cars.h"
#include "vehicles/traffic.h"

namespace {

// Slot n drives Cars[n + 1], and the first byte of the slot record holds that car index. Slot 4
// gives a record starting with 5 and a car in Cars[5].
TRAFFIC_PING MakePing(int32_t frame, int32_t slot, int32_t x) {
    TRAFFIC_PING ping{};
    ping.frame = frame;
    ping.slot = slot;
    ping.slotRecord[0] = uint8_t(slot + 1);
    ping.car.position[0] = x;
    return ping;
}

// The pinged car becomes a traffic car as it is: one no car can be (a speed far past any) is
// not taken.
TRAFFIC_PING DamagedPing() {
    TRAFFIC_PING ping = MakePing(0, 3, 3);
    ping.car.speed = 0x7fffffff;
    return ping;
}

// A ping file is a 4-byte count followed by raw records. The count is passed apart from the
// records so that a test can make the two disagree.
std::string PingFile(int32_t count, const std::vector<TRAFFIC_PING>& pings) {
    std::string bytes(reinterpret_cast<const char*>(&count), 4);
    for (const TRAFFIC_PING& p : pings) bytes += std::string(reinterpret_cast<const char*>(&p), sizeof p);
    return bytes;
}

class ReplayChaseTest : public testing::Test {
protected:
    void SetUp() override {
        // Tracking starts before any buffer is allocated, so that TearDown can expect the count to
        // be back at 0.
        InitMemoryTracking();
        ResetReplays();
        TickCounter = 0;
        // With all cars zeroed, a position of 0 means that no ping has placed a car there.
        for (CAR_STATE& car : Cars) car = CAR_STATE{};
    }
    void TearDown() override {
        SaveReplayTemp();
        ResetReplays();
        TrainingGame = 0;
        TrainingMode = 0;
        // Checks that the ping, stream and recording buffers a test allocated have been given back
        // by the calls above.
        EXPECT_EQ(MemoryInUse, 0);
    }
    // The slots placed at this tick, in order.
    static std::vector<int32_t> ApplyDue() {
        std::vector<int32_t> slots;
        uint8_t record[TRAFFIC_SLOT_BYTES];
        // One call places one car, so cars sharing a tick need repeated calls until -1 says that
        // none is due.
        for (int32_t slot; (slot = ApplyTrafficPing(record)) != -1;) {
            EXPECT_EQ(record[0], uint8_t(slot + 1)) << "the slot record comes back with the car";
            slots.push_back(slot);
        }
        return slots;
    }
    TestDirectory dir;
};

TEST_F(ReplayChaseTest, PingsPlaceTheirCarsAtTheirTicksTwoAtOneTickAlike) {
    WriteBytes("chase.pings", PingFile(3, {MakePing(1, 4, 111), MakePing(3, 7, 222), MakePing(3, 9, 333)}));
    ASSERT_EQ(AllocTrafficPings(), 1);
    ASSERT_EQ(ReadTrafficPings("chase.pings"), 1);
    // One list per tick from 0 to 4. The pings for frame 3 come out together in file order, and
    // tick 4 shows that none is placed twice.
    const std::vector<std::vector<int32_t>> expected = {{}, {4}, {}, {7, 9}, {}};
    for (uint32_t tick = 0; tick < expected.size(); tick++) {
        TickCounter = tick;
        EXPECT_EQ(ApplyDue(), expected[tick]) << "tick " << tick;
    }
    EXPECT_EQ(Cars[5].position[0], 111);
    EXPECT_EQ(Cars[8].position[0], 222);
    EXPECT_EQ(Cars[10].position[0], 333);
}

// During playback the traffic top-up places the recorded cars, slot record and all, instead of
// spawning its own; once the mission is over it places no more.
TEST_F(ReplayChaseTest, ThePlayedChasesTrafficComesFromItsPings) {
    WriteBytes("chase.pings", PingFile(2, {MakePing(1, 4, 111), MakePing(2, 6, 222)}));
    ASSERT_EQ(AllocTrafficPings(), 1);
    ASSERT_EQ(ReadTrafficPings("chase.pings"), 1);
    // The slots start empty, so an index of 5 in slot 4 can come only from the recorded record or
    // a spawned car; the position 111 checked with it belongs to the ping.
    for (TRAFFIC_SLOT& slot : TrafficSlots) slot = TRAFFIC_SLOT{};
    ChasePlayback = 1;
    ChaseContact = 0;
    MissionState.Objective = 0;
    TickCounter = 1;
    TopUpTraffic();
    EXPECT_EQ(TrafficSlots[4].index, 5) << "the recorded slot record";
    EXPECT_EQ(Cars[5].position[0], 111);
    // The second ping is due at tick 2 and would put slot 6 in Cars[7]. Its position still being 0
    // shows that the failed mission held it back.
    MissionState.Objective = OBJECTIVE_FAILED;
    TickCounter = 2;
    TopUpTraffic();
    EXPECT_EQ(Cars[7].position[0], 0) << "no car after the mission has failed";
    ChasePlayback = 0;
    MissionState = {};
    for (TRAFFIC_SLOT& slot : TrafficSlots) slot = TRAFFIC_SLOT{};
}

TEST_F(ReplayChaseTest, APingFileIsReadNoFurtherThanItsBytesAndTheBuffer) {
    ASSERT_EQ(AllocTrafficPings(), 1);
    // The number read is the smallest of the count, the records present and the buffer's 2048, and
    // reading ends at the first car that is not accepted. A damaged first record therefore gives 0
    // although a good one follows it.
    struct {
        const char* name;
        std::string bytes;
        int32_t read;
    } cases[] = {
        {"no records", PingFile(0, {}), 0},
        {"counts more than it holds", PingFile(5, {MakePing(0, 1, 1), MakePing(0, 2, 2)}), 2},
        {"more than the buffer", PingFile(2100, std::vector<TRAFFIC_PING>(2100, MakePing(9, 1, 1))), 2048},
        {"a negative count", PingFile(-4, {MakePing(0, 1, 1)}), 0},
        {"a car no game holds", PingFile(3, {MakePing(0, 1, 1), MakePing(0, 2, 2), DamagedPing()}), 2},
        {"a damaged first car", PingFile(2, {DamagedPing(), MakePing(0, 2, 2)}), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes("chase.pings", c.bytes);
        ReadTrafficPings("chase.pings");
        EXPECT_EQ(PingsRead, c.read);
    }
    EXPECT_EQ(ReadTrafficPings("missing.pings"), 0);
    EXPECT_EQ(PingsRead, 0);
    // Several of the cases used frame 0, so tick 0 is where a record left over in the buffer would
    // show.
    TickCounter = 0;
    EXPECT_TRUE(ApplyDue().empty()) << "without pings no car is placed, the first tick included";
}

// A training lap: recorded from its start, kept as the ghost when it was the best.
class GhostLapTest : public ReplayChaseTest {
protected:
    void SetUp() override {
        // The base set-up comes first because it resets the replays; run later, it would undo the
        // chase loaded below.
        ReplayChaseTest::SetUp();
        TrainingGame = 1;
        TrainingMode = 2;
        ReplayMode = REPLAY_CHASE;
        std::filesystem::create_directories("ReplayData/Chase");
        std::snprintf(ChaseName, sizeof ChaseName, "LAP0");
        // Builds the file names from ChaseName, so the name has to be set before this call and the
        // stream file has to exist before the load.
        BuildChaseFileNames(0, 0);
        // The chase's own stream: just a terminator.
        WriteBytes("ReplayData/Chase/LAP0.PADS", std::string("\0\0\0\0\1\0\0\0\0\0\0\0\0", 13));
        // Gives both the lead car's stream, which will hold the ghost, and the buffer the player's
        // lap is recorded in. The two checks below guard those buffers before a lap uses them.
        LoadChaseReplay();
        ASSERT_NE(PadStreams[LEAD_STREAM].buffer, nullptr);
        ASSERT_NE(PadRecordBuffer, nullptr) << "the player is recorded";
    }
    // A lap from x: the player's words, one per tick.
    static void DriveLap(int32_t x, const std::vector<uint32_t>& words) {
        // The start is saved after the car has been placed and before the first word, because the
        // ghost is put back at this saved place.
        Cars[PLAYER_CAR].position[0] = x;
        SaveGhostStart();
        for (uint32_t word : words) {
            // The word has to be in PlayerPad before RecordPad takes it, and the tick moves on
            // afterwards, so each word belongs to its own tick.
            PlayerPad = word;
            RecordPad(PLAYER_STREAM);
            TickCounter++;
        }
    }
};

TEST_F(GhostLapTest, TheBestLapBecomesTheGhostAndASlowerOneLeavesIt) {
    // Equal words in a row share one record: the two accelerates make the first and the brake the
    // second, and with the terminator that is 3.
    DriveLap(1000, {PAD_ACCELERATE, PAD_ACCELERATE, PAD_BRAKE});
    MakeGhostFromLastRun(1);
    EXPECT_EQ(GhostActive, 1);
    EXPECT_EQ(GhostRunning, 1);
    EXPECT_EQ(GhostRecordCount, 3u) << "two records and the terminator";
    EXPECT_EQ(Cars[LEAD_CAR].position[0], 1000) << "the ghost starts where the lap started";

    Cars[PLAYER_CAR].position[0] = 5000;
    // Four equal words would make one record and a terminator, 2 in all. A count still at 3 shows
    // that this lap was not copied over the ghost.
    DriveLap(5000, {PAD_HANDBRAKE, PAD_HANDBRAKE, PAD_HANDBRAKE, PAD_HANDBRAKE});
    MakeGhostFromLastRun(0);
    EXPECT_EQ(GhostRecordCount, 3u) << "a slower lap leaves the ghost";
    EXPECT_EQ(Cars[LEAD_CAR].position[0], 1000) << "and restarts it from its own start";
    // The first record's pad word is still that of the best lap, not the handbrake.
    EXPECT_EQ(uint32_t(PadStreams[LEAD_STREAM].buffer[1]), PAD_ACCELERATE);
}

TEST_F(GhostLapTest, AtTheEndOfItsLapTheGhostWaitsAtItsStart) {
    DriveLap(1000, {PAD_ACCELERATE, PAD_BRAKE});
    MakeGhostFromLastRun(1);
    // Two words last two ticks. Should the ghost stop early, the loop ends and the check below
    // fails.
    for (int tick = 0; tick < 2 && GhostRunning; tick++) UpdateGhost();
    EXPECT_EQ(GhostRunning, 1) << "the lap's two words";
    Cars[LEAD_CAR].position[0] = 4321;  // where the lap took it
    // The third update meets the terminator: the lead car goes back to the saved start and its
    // stream is rewound to record 0, ready for another run.
    UpdateGhost();
    EXPECT_EQ(GhostRunning, 0) << "the terminator reached";
    EXPECT_EQ(Cars[LEAD_CAR].position[0], 1000);
    EXPECT_EQ(PadStreams[LEAD_STREAM].recordsRead, 0u);
    UpdateGhost();
    EXPECT_EQ(Cars[LEAD_CAR].position[0], 1000) << "it waits until the next lap ends";
}

}  // namespace
