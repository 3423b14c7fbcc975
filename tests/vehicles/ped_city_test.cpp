// Pedestrians on the sample city's road grid with the traffic running: the traffic's spawn scan
// hands its pavement cells to the spawner, and the walkers keep to the pavements as they go.
#include "datakit/city_pedestrians.h"
#include "traffic_city_fixture.h"
#include "vehicles/mocap.h"
#include "vehicles/pedestrians.h"

namespace {

// Runs the city's traffic and its pedestrians together and counts how often a walker is off the
// pavement. SetUp adds the motion files to the traffic fixture, then switches pedestrians on and
// resets their pool. In every tick the traffic goes first, because its scan fills the list of
// pavement cells that the spawner draws from.
class PedestrianCityTest : public TrafficCityTest {
protected:
    void SetUp() override {
        TrafficCityTest::SetUp();
        ASSERT_EQ(WritePedestrianMotion("."), 1);
        MocapSkeleton = MOCAP_SKELETON{};
        const char* files[MOCAP_ANIMATIONS] = {"WALK.MCD", "RUN.MCD", "DIVE.MCD", "SITTING.MCD"};
        for (int i = 0; i < MOCAP_ANIMATIONS; i++) {
            MocapBuffers[i] = static_cast<uint8_t*>(AllocateMemory(MOCAP_BUFFER_BYTES, __FILE__, __LINE__));
            MocapFrameCounts[i] = LoadMCD(files[i], MocapBuffers[i], 0, 0);
            // LastMCDBones is read before the next LoadMCD can replace it.
            MocapFrameBones[i] = LastMCDBones;
        }
        PedestriansEnabled = 1;
        MaxPedestrians = 32;
        InitPedestrians();
    }
    void TearDown() override {
        FreeMotionCapture();
        PedestriansEnabled = 0;
        TrafficCityTest::TearDown();
    }
};

TEST_F(PedestrianCityTest, WalkersAppearOnThePavementsAroundThePlayerAndStayOnThem) {
    int offPavement = 0, walkerTicks = 0, peak = 0;
    for (int tick = 0; tick < 1500; tick++) {
        Tick();
        UpdatePedestrians();
        peak = std::max(peak, LivePedestrianCount);
        for (const PEDESTRIAN& p : Pedestrians) {
            if (!(p.flags & PED_IN_USE) || p.kind != PED_WALKER) continue;
            walkerTicks++;
            // The comparison adds 0 or 1 for each walker in each tick.
            offPavement += GetRoadAtPosition(int32_t(p.position[0]), int32_t(p.position[2])) != ROAD_ID_PAVEMENT;
        }
    }
    EXPECT_GT(OffRoadCellCount, 0) << "the traffic's scan lists pavement cells";
    EXPECT_GT(peak, 8);
    EXPECT_LE(peak, MaxPedestrians);
    // With no walkers the share below would compare 0 < 0 and fail with a misleading message.
    ASSERT_GT(walkerTicks, 0);
    // A small overlap is tolerated: 10000 walker ticks allow at most 199 off the pavement.
    EXPECT_LT(offPavement, walkerTicks / 50) << "walkers keep to the pavement";
}

}  // namespace
