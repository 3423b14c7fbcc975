// The event runtime's stop box and its saved state: a box ahead of a model that holds a car
// slows the model near the player and stops it close by; the whole state of the events goes
// into a flat buffer and comes back from it, the wait counters in the code included.
#include <cmath>

#include "event_fixture.h"
#include "vehicles/cosmetics.h"
#include "vehicles/traffic.h"

namespace {

class EventStateTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        keptCosmetics = CarCosmetics[0];
        keptSlot = TrafficSlots[2];
        keptTrafficCar = Cars[3];
        CarCosmetics[0].halfLength = 600;
        CarCosmetics[0].halfWidth = 300;
    }
    void TearDown() override {
        CarCosmetics[0] = keptCosmetics;
        TrafficSlots[2] = keptSlot;
        Cars[3] = keptTrafficCar;
        EventTest::TearDown();
    }
    CAR_COSMETICS keptCosmetics;
    TRAFFIC_SLOT keptSlot;
    CAR_STATE keptTrafficCar;
};

// The player's car stands at the origin facing +z, 1200 long and 600 wide.
TEST_F(EventStateTest, TheStopBoxMeetsTheCarsInUse) {
    struct CASE {
        const char* what;
        int32_t x, z, heading, halfLength, halfWidth;
        int hits;
    } cases[] = {
        {"ahead, reaching back to the car", 0, 1000, 0, 500, 100, 1},
        {"ahead, short of it", 0, 2000, 0, 500, 100, 0},
        {"across the road ahead: narrow along z", 0, 1000, 1024, 1500, 100, 0},
        {"across, wide enough along z", 0, 1000, 1024, 1500, 450, 1},
        {"beside the car", 550, 0, 0, 200, 300, 1},
        {"farther beside", 1000, 0, 0, 200, 100, 0},
    };
    for (const CASE& c : cases) EXPECT_EQ(EventBoxHitsCar(c.x, c.z, c.heading, c.halfLength, c.halfWidth), c.hits) << c.what;

    Cars[3] = CAR_STATE{};
    Cars[3].position[0] = 20000;
    Cars[3].position[2] = 20000;
    TrafficSlots[2].control = CONTROL_FREE;
    EXPECT_EQ(EventBoxHitsCar(20000, 20000, 0, 500, 500), 0) << "a free traffic slot's car is not there";
    TrafficSlots[2].control = CONTROL_PARKED;
    EXPECT_EQ(EventBoxHitsCar(20000, 20000, 0, 500, 500), 1) << "a parked one is";
}

// A model runs along +x toward the player's car at 100 a tick. Its box (2000 long, 1000 wide)
// holds the car once it is within a car's length: the model slows by its distance over the
// width and waits inside 0.3 of it; a car out of the box does not slow it.
TEST_F(EventStateTest, AModelWithAStopBoxSlowsNearThePlayersCar) {
    ASSERT_EQ(CompileEvents("EVENT_START\nTRIGGER_VALUE 1\nSET_MODEL 1, 0, 0, 0\nMODEL_VELOCITY 100\n"
                            "MODEL_MOVETO 10000, 0, 0\nEVENT_END\n"),
              1);
    EVENT_MODEL* model = EventList->firstModel;
    model->stopBoxOn = 1;
    model->stopBoxLength = 2000;
    model->stopBoxWidth = 1000;
    struct CASE {
        const char* what;
        int32_t carX, carZ;
        float step;
    } cases[] = {
        {"far ahead", 5000, 0, 100.0f},
        {"out to the side", 900, 3000, 100.0f},
        {"close ahead: 0.9 of the width", 900, 0, 90.0f},
        {"closer: 0.5", 500, 0, 50.0f},
        {"inside 0.3: it waits", 200, 0, 0.0f},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        EventList->flags &= ~EVENT_RUNNING;
        PlacePlayer(50000, 50000);
        TriggerEvent(1);  // starts at 0 and takes a whole first step
        ASSERT_FLOAT_EQ(model->x, 100.0f);
        PlacePlayer(100 + c.carX, c.carZ);
        Tick();
        EXPECT_NEAR(model->x - 100.0f, c.step, 0.01f);
    }
}

TEST_F(EventStateTest, TheStateComesBackFromItsBuffer) {
    ASSERT_EQ(CompileEvents("EVENT_START\nTRIGGER_VALUE 3\nSET_MODEL 1, 0, 0, 0\nMODEL_VELOCITY 7\nDO\n"
                            "SEND_MESSAGE 2, 1\nMODEL_WAIT 3\nSEND_MESSAGE 2, 2\nMODEL_WAIT 2\nLOOP\nEVENT_END\n"
                            "EVENT_START\nTRIGGER_VALUE 4\nSET_MODEL 2, 10, 0, 0\nMODEL_VELOCITY 20\nMODEL_MOVETO 500, 0, 0\n"
                            "EVENT_END\n"),
              1);
    TriggerEvent(3);
    TriggerEvent(4);
    Tick(2);
    std::vector<uint8_t> saved(size_t(SaveEventState(nullptr)));
    ASSERT_EQ(SaveEventState(saved.data()), int32_t(saved.size()));
    const auto Snapshot = [] {
        std::vector<std::vector<float>> state;
        for (SCRIPT_EVENT* event = EventList; event; event = event->next)
            for (EVENT_MODEL* model = event->firstModel; model; model = model->next)
            {
                state.push_back({float(event->flags), model->x, model->z, model->speed, float(model->palette),
                                 float(model->flags), float(model->cursor - model->code)});
                for (uint8_t byte : GetCode(model)) state.back().push_back(float(byte));  // the wait counters
            }
        return state;
    };
    const auto at = Snapshot();
    Tick(3);
    const auto later = Snapshot();
    ASSERT_NE(later, at);

    std::vector<uint8_t> cut(saved.begin(), saved.end() - 1);
    EXPECT_EQ(RestoreEventState(cut.data(), int32_t(cut.size())), 0);
    EXPECT_EQ(Snapshot(), later) << "a cut buffer changes nothing";
    std::vector<uint8_t> wrongCursor = saved;
    const size_t firstCursor = 8 + sizeof(SCRIPT_EVENT) + sizeof(EVENT_MODEL);
    const int32_t far = 100000;
    std::memcpy(&wrongCursor[firstCursor], &far, 4);
    EXPECT_EQ(RestoreEventState(wrongCursor.data(), int32_t(wrongCursor.size())), 0);
    EXPECT_EQ(Snapshot(), later) << "nor a cursor outside the code";

    ASSERT_EQ(RestoreEventState(saved.data(), int32_t(saved.size())), 1);
    EXPECT_EQ(Snapshot(), at);
    Tick(3);
    EXPECT_EQ(Snapshot(), later) << "the waits go on counting where they were";
    EXPECT_EQ(GetEvents().size(), 2u) << "the lists keep their links";

    ASSERT_EQ(CompileEvents("EVENT_START\nTRIGGER_VALUE 3\nSET_MODEL 1, 0, 0, 0\nEVENT_END\n"), 1);
    EXPECT_EQ(RestoreEventState(saved.data(), int32_t(saved.size())), 0) << "another script's state";
    EXPECT_EQ(RestoreEventState(nullptr, 0), 0);
}

}  // namespace
