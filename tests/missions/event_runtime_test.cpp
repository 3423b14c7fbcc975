// The event runtime: triggers start events, models run their byte code tick by tick, the
// mission starts and stops value-triggered events.
#include <cmath>

#include "event_fixture.h"
#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/model.h"
#include "Engine/3dfx/screen.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "platform/maths.h"
#include "world/effects.h"
#include "world/effects_pools.h"
#include "platform/general.h"

using EventRuntimeTest = EventTest;

static EVENT_MODEL* FirstModel(int event = 0) {
    SCRIPT_EVENT* e = EventList;
    for (int i = 0; i < event && e; i++) e = e->next;
    return e ? e->firstModel : nullptr;
}

TEST_F(EventRuntimeTest, MoveToStepsTheModelEachTick) {
    ASSERT_EQ(CompileEvents("EVENT_START\nTRIGGER_RADIUS 1000, 0, 0\nSET_MODEL 1, 0, -5, 0\nMODEL_VELOCITY 10\n"
                            "MODEL_MOVETO 30, -5, 0\nSET_ROTATION 0, 512, 0\nEVENT_END\n"),
              1);
    EVENT_MODEL* model = FirstModel();
    const float expected[] = {10.0f, 20.0f, 30.0f};
    for (float x : expected) {
        Tick();
        EXPECT_FLOAT_EQ(model->x, x);
        EXPECT_FLOAT_EQ(model->y, -5.0f);
        EXPECT_EQ(model->angles[1], 0);
    }
    EXPECT_FALSE(model->flags & MODEL_ARRIVED);
    // Within a step: arrived, and the commands after the move run in the same tick.
    Tick();
    EXPECT_TRUE(model->flags & MODEL_ARRIVED);
    EXPECT_FLOAT_EQ(model->x, 30.0f);
    EXPECT_EQ(model->angles[1], 512);
}

// Away, the event stops where it is; back in its radius it starts again from its first command.
TEST_F(EventRuntimeTest, RadiusTriggerStopsAwayAndRestartsOnReturn) {
    ASSERT_EQ(CompileEvents("EVENT_START\nTRIGGER_RADIUS 1000, 0, 0\nSET_MODEL 1, 0, 0, 0\nMODEL_VELOCITY 10\n"
                            "MODEL_MOVETO 1000, 0, 0\nEVENT_END\n"),
              1);
    EVENT_MODEL* model = FirstModel();
    Tick(3);
    EXPECT_FLOAT_EQ(model->x, 30.0f);
    PlacePlayer(1001, 0);
    Tick(5);
    EXPECT_FALSE(EventList->flags & EVENT_RUNNING);
    EXPECT_FLOAT_EQ(model->x, 30.0f);
    PlacePlayer(0, 999);
    Tick();
    EXPECT_TRUE(EventList->flags & EVENT_RUNNING);
    EXPECT_FLOAT_EQ(model->x, 10.0f);
}

TEST_F(EventRuntimeTest, CellTriggerRunsWhileThePlayerIsInTheCell) {
    // (1000, 2000): cell x 0 + 4, z 0 + 4 of a map 8 cells across.
    ASSERT_EQ(CompileEvents("EVENT_START\nTRIGGER_CELL 4, 4\nSET_MODEL 1, 0, 0, 0\nMODEL_SPEED 3, 1\nEVENT_END\n"), 1);
    EVENT_MODEL* model = FirstModel();
    PlacePlayer(-4000, 0);
    Tick(2);
    EXPECT_FALSE(EventList->flags & EVENT_RUNNING);
    PlacePlayer(1000, 2000);
    Tick(2);
    EXPECT_TRUE(EventList->flags & EVENT_RUNNING);
    EXPECT_FLOAT_EQ(model->speed, 2.0f);
    PlacePlayer(4000, 2000);
    Tick();
    EXPECT_FALSE(EventList->flags & EVENT_RUNNING);
    EXPECT_FLOAT_EQ(model->speed, 2.0f);
}

// The counter is kept in the code and set back, so every pass waits as long.
TEST_F(EventRuntimeTest, WaitInsideALoopWaitsTheSameOnEveryPass) {
    ASSERT_EQ(CompileEvents("EVENT_START\nTRIGGER_VALUE 3\nSET_MODEL 1, 0, 0, 0\nDO\nSEND_MESSAGE 2, 1\n"
                            "MODEL_WAIT 2\nSEND_MESSAGE 2, 2\nMODEL_WAIT 2\nLOOP\nEVENT_END\n"),
              1);
    EVENT_MODEL* model = FirstModel();
    TriggerEvent(3);
    std::vector<int> palettes = {model->palette};
    for (int i = 0; i < 9; i++) {
        Tick();
        palettes.push_back(model->palette);
    }
    EXPECT_EQ(palettes, (std::vector<int>{1, 1, 2, 2, 1, 1, 2, 2, 1, 1}));
}

TEST_F(EventRuntimeTest, ValueTriggeredEventsStartAndStopOnlyByValue) {
    ASSERT_EQ(CompileEvents("EVENT_START\nTRIGGER_VALUE 9\nSET_MODEL 1, 0, 0, 0\nMODEL_SPEED 100, 1\nEVENT_END\n"), 1);
    EVENT_MODEL* model = FirstModel();
    PlacePlayer(500000, 500000);
    Tick(3);
    EXPECT_FALSE(EventList->flags & EVENT_RUNNING);
    TriggerEvent(8);
    EXPECT_FALSE(EventList->flags & EVENT_RUNNING);
    TriggerEvent(9);  // started and stepped at once
    EXPECT_TRUE(EventList->flags & EVENT_RUNNING);
    EXPECT_FLOAT_EQ(model->speed, 1.0f);
    Tick(2);
    EXPECT_FLOAT_EQ(model->speed, 3.0f);
    TriggerEvent(9);  // already running: not restarted
    EXPECT_FLOAT_EQ(model->speed, 3.0f);
    StopEvent(9);
    Tick(2);
    EXPECT_FALSE(EventList->flags & EVENT_RUNNING);
    EXPECT_FLOAT_EQ(model->speed, 3.0f);
    int32_t x = 0, z = 0;
    EXPECT_EQ(FindEventModelPosition(9, &x, &z), 1);
    EXPECT_EQ(FindEventModelPosition(8, &x, &z), 0);
}

// TRIGNEXT walks a multi-event's clones one after the other; the last one, with id 0, does
// nothing more.
TEST_F(EventRuntimeTest, TrigNextRunsThroughTheClones) {
    ASSERT_EQ(CompileEvents("MULTIEVENT_START 3\nMODELS 1, 2, 3\nTRIGGER_VALUE 20\nSET_MODEL 0, 0, 0, 0\n"
                            "MODEL_WAIT 1\nTRIGNEXT 0\nEVENT_END\n"
                            "EVENT_START\nTRIGGER_VALUE 23\nSET_MODEL 0, 0, 0, 0\nEVENT_END\n"),
              1);
    const std::vector<SCRIPT_EVENT*> events = GetEvents();
    ASSERT_EQ(events.size(), 4u);
    TriggerEvent(20);
    auto running = [&] {
        std::vector<int> flags;
        for (const SCRIPT_EVENT* event : events) flags.push_back((event->flags & EVENT_RUNNING) != 0);
        return flags;
    };
    EXPECT_EQ(running(), (std::vector<int>{1, 0, 0, 0}));
    // A clone started by the one before it is stepped again later in the same pass of the list,
    // so the chain runs through in one tick; the last clone's TRIGNEXT 0 starts nothing.
    Tick();
    EXPECT_EQ(running(), (std::vector<int>{1, 1, 1, 0}));
    Tick(3);
    EXPECT_EQ(running(), (std::vector<int>{1, 1, 1, 0}));
    // SET_MODEL does not change the model number of a multi-event or a clone.
    EXPECT_EQ(events[1]->firstModel->modelNumber, 2);
}

TEST_F(EventRuntimeTest, TriggerFromAModelStartsAnotherEvent) {
    ASSERT_EQ(CompileEvents("EVENT_START\nTRIGGER_VALUE 1\nSET_MODEL 0, 0, 0, 0\nTRIGGER 2\nMODEL_VELOCITY 4\n"
                            "EVENT_END\nEVENT_START\nTRIGGER_VALUE 2\nSET_MODEL 1, 7, 0, 0\nTRIGGER 1\nEVENT_END\n"),
              1);
    TriggerEvent(1);
    EXPECT_TRUE(EventList->flags & EVENT_RUNNING);
    EXPECT_TRUE(EventList->next->flags & EVENT_RUNNING);
    EXPECT_FLOAT_EQ(FirstModel(1)->x, 7.0f);
    // The first model went on with its own code after the nested trigger.
    EXPECT_FLOAT_EQ(FirstModel(0)->speed, 4.0f);
}

TEST_F(EventRuntimeTest, SpeedChangesAndMovementAlongTheYaw) {
    ASSERT_EQ(CompileEvents("EVENT_START\nTRIGGER_VALUE 1\nSET_MODEL 0, 0, 0, 0\nSET_ROTATION 0, 1024, 0\n"
                            "MODEL_SPEED 4, 2\nMODEL_SLOW 10, 1\nWAITFORTARGET\nEVENT_END\n"),
              1);
    EVENT_MODEL* model = FirstModel();
    model->target[0] = 0.0f;
    TriggerEvent(1);  // speed 2, moving along yaw 1024 (+z)
    EXPECT_FLOAT_EQ(model->speed, 2.0f);
    EXPECT_NEAR(model->z, 2.0f, 1e-4);
    EXPECT_NEAR(model->x, 0.0f, 1e-4);
    Tick();  // speed 4 reached; a slow-down to a limit above it sets the limit at once
    EXPECT_FLOAT_EQ(model->speed, 10.0f);
}

TEST_F(EventRuntimeTest, TerminateAndDestroy) {
    ASSERT_EQ(CompileEvents("EVENT_START\nTRIGGER_VALUE 1\nSET_MODEL 0, 0, 0, 0\nMODEL_DESTROY\nEVENT_END\n"
                            "EVENT_START\nTRIGGER_VALUE 2\nSET_MODEL 0, 0, 0, 0\nMODEL_WAIT 1\nTERMINATE_EVENT\n"
                            "EVENT_END\n"),
              1);
    TriggerEvent(1);
    TriggerEvent(2);
    EXPECT_TRUE(FirstModel(0)->flags & MODEL_DESTROYED);
    CELL_OBJECT object;
    const MODEL* record;
    EXPECT_TRUE(EventList->next->flags & EVENT_RUNNING);
    Tick(2);
    EXPECT_FALSE(EventList->next->flags & EVENT_RUNNING);
    EXPECT_EQ(GetRunningEventModel(0, &object, &record), 0);
}

TEST_F(EventRuntimeTest, RotateTurnsByTheStepUntilTheTarget) {
    struct Case {
        const char* line;
        std::vector<int> yaws;
    } const cases[] = {
        {"MODEL_ROTATE 1, 100, 250", {100, 200, 250, 250}},
        {"MODEL_ROTATE 1, 4000, 3800", {4000, 3904, 3808, 3800}},  // 4096 - 4000 backwards
        {"MODEL_ROTATE 7, 100, 250", {0, 0, 0, 0}},                // no such axis: skipped
    };
    for (const Case& c : cases) {
        FreeEvents();
        EventModelCount = FIXTURE_EVENT_MODELS;
        ASSERT_EQ(CompileEvents(std::string("EVENT_START\nTRIGGER_VALUE 1\nSET_MODEL 0, 0, 0, 0\n") + c.line +
                                "\nEVENT_END\n"),
                  1);
        TriggerEvent(1);
        std::vector<int> yaws = {FirstModel()->angles[1]};
        for (int i = 0; i < 3; i++) {
            Tick();
            yaws.push_back(FirstModel()->angles[1]);
        }
        EXPECT_EQ(yaws, c.yaws) << c.line;
    }
}

TEST_F(EventRuntimeTest, QuarterTurnEndsAQuarterRound) {
    ASSERT_EQ(CompileEvents("EVENT_START\nTRIGGER_VALUE 1\nSET_MODEL 0, 0, 0, 0\nMODEL_VELOCITY 20\n"
                            "MODEL_TURN 200, 0\nMODEL_STOP\nEVENT_END\n"),
              1);
    EVENT_MODEL* model = FirstModel();
    TriggerEvent(1);
    int ticks = 1;
    while ((model->flags & MODEL_CURVE_RUNNING) && ticks < 100) {
        Tick();
        ticks++;
    }
    // d = 20 x 1024 / (200 pi / 2) = 65 a tick: done once less than a step is left, and the
    // model went round an arc.
    EXPECT_EQ(ticks, 15);
    EXPECT_NEAR(model->angles[1], 1024, 65);
    EXPECT_GT(model->x, 150.0f);
    EXPECT_GT(model->z, 150.0f);
    EXPECT_FLOAT_EQ(model->speed, 0.0f);
}

TEST_F(EventRuntimeTest, SpeedCurveArrivesAtTheTarget) {
    ASSERT_EQ(CompileEvents("EVENT_START\nTRIGGER_VALUE 1\nSET_MODEL 0, 0, 0, 0\n"
                            "MODEL_SPEEDCURVE 3, 300, 400, 1, 20\nEVENT_END\n"),
              1);
    EVENT_MODEL* model = FirstModel();
    TriggerEvent(1);
    const float first = model->speed;
    int ticks = 1;
    while (!(model->flags & MODEL_ARRIVED) && ticks < 1000) {
        Tick();
        ticks++;
    }
    EXPECT_FLOAT_EQ(first, 1.0f);  // eased in: the start runs at speed0
    EXPECT_LT(ticks, 1000);
    EXPECT_FLOAT_EQ(model->x, 300.0f);
    EXPECT_FLOAT_EQ(model->z, 400.0f);
}

// A loop that never yields ends the model's tick instead of the game.
TEST_F(EventRuntimeTest, LoopWithoutAYieldIsBounded) {
    ASSERT_EQ(CompileEvents("EVENT_START\nTRIGGER_VALUE 1\nSET_MODEL 0, 0, 0, 0\nDO\nLOOP\nEVENT_END\n"
                            "EVENT_START\nTRIGGER_VALUE 1\nSET_MODEL 1, 0, 0, 0\nDO\nMODEL_VELOCITY 1\nLOOP\n"
                            "EVENT_END\n"),
              1);
    TriggerEvent(1);
    Tick(2);
    EXPECT_FLOAT_EQ(FirstModel(1)->speed, 1.0f);
}

TEST_F(EventRuntimeTest, PausedEventsStandStill) {
    ASSERT_EQ(CompileEvents("EVENT_START\nTRIGGER_RADIUS 100, 0, 0\nSET_MODEL 1, 0, 0, 0\nMODEL_SPEED 9, 1\n"
                            "EVENT_END\n"),
              1);
    Tick();
    GamePaused = 1;
    Tick(3);
    GamePaused = 0;
    EXPECT_FLOAT_EQ(FirstModel()->speed, 1.0f);
}

TEST_F(EventRuntimeTest, RunningModelsAreCollisionObjects) {
    ASSERT_EQ(CompileEvents("EVENT_START\nTRIGGER_VALUE 1\nSET_MODEL 1, 5, -6, 7\nSET_ROTATION 0, 300, 0\n"
                            "SET_MODEL 2, 0, 0, 0\nCOLLISIONSOFF\nSET_MODEL 3, 1, 2, 3\nEVENT_END\n"),
              1);
    // Freed with the events when the test ends.
    MODEL* records[FIXTURE_EVENT_MODELS];
    for (int i = 0; i < FIXTURE_EVENT_MODELS; i++) {
        records[i] = static_cast<MODEL*>(AllocateMemory(sizeof(MODEL), __FILE__, __LINE__));
        std::memset(static_cast<void*>(records[i]), 0, sizeof(MODEL));
        EventModelTable[i] = records[i];
    }
    CELL_OBJECT object;
    const MODEL* record = nullptr;
    EXPECT_EQ(GetRunningEventModel(0, &object, &record), 0);
    TriggerEvent(1);
    ASSERT_EQ(GetRunningEventModel(0, &object, &record), 1);
    EXPECT_EQ(record, records[1]);
    EXPECT_FLOAT_EQ(object.x, 5.0f);
    EXPECT_FLOAT_EQ(object.y, -6.0f);
    EXPECT_FLOAT_EQ(object.z, 7.0f);
    EXPECT_EQ(object.rotation, 300);
    ASSERT_EQ(GetRunningEventModel(1, &object, &record), 1);
    EXPECT_EQ(record, records[3]);
    EXPECT_EQ(GetRunningEventModel(2, &object, &record), 0);
}

// Miami's event model 3 sends up two smoke columns from its funnels each frame it is drawn; the
// same model elsewhere, or another model, sends none.
TEST_F(EventRuntimeTest, MiamisModelThreeSmokesFromTwoFunnelsWhenDrawn) {
    ASSERT_EQ(CompileEvents("EVENT_START\nTRIGGER_RADIUS 100000, 0, 0\nSET_MODEL 3, 0, 0, 8000\nEVENT_END\n"
                            "EVENT_START\nTRIGGER_RADIUS 100000, 0, 0\nSET_MODEL 2, 3000, 0, 8000\nEVENT_END\n"),
              1);
    Tick();
    MODEL shape{};
    shape.radius = 500.0f;
    MODEL* kept[FIXTURE_EVENT_MODELS];
    for (int i = 0; i < FIXTURE_EVENT_MODELS; i++) kept[i] = EventModelTable[i], EventModelTable[i] = &shape;
    FocalLength = DEFAULT_FOCAL_LENGTH;
    DrawDistance = 30000.0f;
    CameraPosition = {0, 0, 0, 0};
    CameraAngles = {0, 0, 0};
    UpdateCameraMatrix();
    SetupViewFrustum();
    SmokeEnabled = 1;
    TickCounter = 1;  // columns rise on odd ticks
    auto alive = [] {
        int n = 0;
        for (const SMOKE_PARTICLE& p : SmokeParticles) n += (p.link.flags & PARTICLE_ALIVE) ? 1 : 0;
        return n;
    };
    for (int city : {0, 1}) {
        CurrentCity = city;
        ResetSmokePool();
        DrawEventModels();
        EXPECT_EQ(alive(), city == 0 ? 2 : 0) << "city " << city;
    }
    // The funnels stand 1400 and 1340 behind the model's centre along its x axis.
    CurrentCity = 0;
    ResetSmokePool();
    DrawEventModels();
    for (const SMOKE_PARTICLE& p : SmokeParticles)
        if (p.link.flags & PARTICLE_ALIVE) {
            EXPECT_NEAR(std::fabs(p.position[0]), 1370.0f, 40.0f);
            EXPECT_NEAR(p.position[2], 8000.0f, 30.0f);
        }
    ResetSmokePool();
    for (int i = 0; i < FIXTURE_EVENT_MODELS; i++) EventModelTable[i] = kept[i];
    TickCounter = 0;
}
