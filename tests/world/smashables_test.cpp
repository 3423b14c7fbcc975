// Smashable street objects: how a knock throws an object, the six slots used in turn, the flight
// and bounce over the ground, the ring of lamp posts hit again and again, the model switches and
// the sound of each smashable model.
#include <gtest/gtest.h>

#include <cstdlib>

#include "datakit/model_writer.h"
#include "interface/pause.h"
#include "level_test_fixture.h"
#include "missions/MScript.h"
#include "world/regions.h"
#include "world/smashables.h"

namespace {

// Knocks objects and follows them through the global flying slots: KnockObject fills a slot and
// moves the object out of the map, UpdateFlyingObjects advances it each tick, and landing frees
// the slot. The slots, counters, pause flag and mission timer are globals, so they are reset
// around each test. Separate tests cover the ring that counts repeated hits, the model switches,
// and the sounds, which need a loaded level.
class SmashTest : public testing::Test {
protected:
    CELL_OBJECT objects[8] = {};

    void SetUp() override {
        ResetFlyingObjects();
        GamePaused = 0;
        MissionState.Timer = nullptr;
        MissionState.Payback = 0;
        for (int i = 0; i < 8; i++) objects[i] = CELL_OBJECT{0, -1, 1000.4f + float(i), 0.0f, 2000.0f, 1.0f, 0, 0};
    }
    // The bonus test points the timer at a local variable, so the pointer must not outlive the
    // test.
    void TearDown() override {
        ResetFlyingObjects();
        MissionState.Timer = nullptr;
    }
    // Answers null when the object is not flying. The pointer leads into the global array, so a
    // test that keeps it sees later updates, but must ask again to learn whether the slot still
    // belongs to the object.
    static const FLYING_OBJECT* SlotOf(const CELL_OBJECT* object) {
        for (const FLYING_OBJECT& slot : FlyingObjects)
            if (slot.object == object) return &slot;
        return nullptr;
    }
};

// The spin's size is a quarter of |x| + |z|: an impact of -2048 and 1024 gives 3072 / 4 = 768. The
// shift by 10 rounds down, so a push of -240 gives a speed of -1, not 0.
struct KNOCK_CASE {
    const char* what;
    int32_t impact[3];
    int16_t vx, vy, vz;
    int32_t spin;  // its size; the sign is the draw's
};

// vy = -(|x| + |z|) / 2 taken in full width and held at -150; x and z >> 10.
const KNOCK_CASE KnockCases[] = {
    {"no horizontal impact", {0, -17, 0}, 0, 0, 0, 0},
    {"a gentle push along x", {100, -17, 0}, 0, -50, 0, 25},
    {"a push back along -z", {0, 0, -240}, 0, -120, -1, 60},
    {"both ways at once", {-2048, 0, 1024}, -2, -150, 1, 768},
    {"a hard hit", {30000, 0, -30000}, 29, -150, -30, 15000},
    {"a hit past 16 bits still rises", {40000, 0, 0}, 39, -150, 0, 10000},
    {"a hit of 65536 still rises", {65536, 0, 65536}, 64, -150, 64, 32768},
};

TEST_F(SmashTest, AKnockThrowsTheObjectUpByItsImpactAndMovesItOutOfTheMap) {
    for (const KNOCK_CASE& c : KnockCases) {
        SCOPED_TRACE(c.what);
        ResetFlyingObjects();
        CELL_OBJECT& object = objects[0];
        // Set again for each case, because the knock before left the object at KNOCKED_AWAY_X.
        object.x = 1000.6f;
        EXPECT_EQ(KnockObject(&object, c.impact), 0);
        const FLYING_OBJECT* slot = SlotOf(&object);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->vx, c.vx);
        EXPECT_EQ(slot->vy, c.vy);
        EXPECT_EQ(slot->vz, c.vz);
        // The size and the sign are checked apart, since the sign is drawn at random.
        EXPECT_EQ(std::abs(slot->spin), c.spin);
        EXPECT_TRUE(slot->spinSign == 1 || slot->spinSign == -1);
        EXPECT_EQ(slot->age, 0);
        EXPECT_EQ(slot->x, 1001) << "the object's x, rounded";
        EXPECT_EQ(object.x, KNOCKED_AWAY_X);
        EXPECT_EQ(SmashCount, 1);
        EXPECT_EQ(FlyingNext, 1);
    }
}

TEST_F(SmashTest, KnockingAFlyingObjectOnlyAgesItsSlot) {
    const int32_t impact[3] = {1000, 0, 0};
    ASSERT_EQ(KnockObject(&objects[0], impact), 0);
    // A copy, not a pointer, because the knocks below change the slot itself.
    const FLYING_OBJECT before = *SlotOf(&objects[0]);
    const int32_t harder[3] = {9000, 0, 9000};
    // An answer of 1 means the object was already flying. The harder impact is ignored: speeds,
    // counter and next slot stay as they were, and the age grows by one for each call.
    EXPECT_EQ(KnockObject(&objects[0], harder), 1);
    EXPECT_EQ(KnockObject(&objects[0], harder), 1);
    const FLYING_OBJECT* slot = SlotOf(&objects[0]);
    EXPECT_EQ(slot->age, before.age + 2);
    EXPECT_EQ(slot->vx, before.vx);
    EXPECT_EQ(slot->vy, before.vy);
    EXPECT_EQ(SmashCount, 1);
    EXPECT_EQ(FlyingNext, 1);
    EXPECT_EQ(GetFlyingAge(&objects[0]), 2);
    EXPECT_EQ(GetFlyingAge(&objects[1]), -1);
}

TEST_F(SmashTest, TheSeventhKnockTakesTheOldestSlotAndItsObjectStaysAway) {
    const int32_t impact[3] = {5000, 0, 0};
    for (int i = 0; i < 7; i++) ASSERT_EQ(KnockObject(&objects[i], impact), 0);
    // The seventh knock wraps round to slot 0 and the next slot becomes 1. The object that lost
    // its slot is not put back in the map.
    EXPECT_EQ(FlyingObjects[0].object, &objects[6]);
    for (int i = 1; i < 6; i++) EXPECT_EQ(FlyingObjects[i].object, &objects[i]);
    EXPECT_EQ(SlotOf(&objects[0]), nullptr);
    EXPECT_EQ(objects[0].x, KNOCKED_AWAY_X);
    EXPECT_EQ(FlyingNext, 1);
    EXPECT_EQ(SmashCount, 7);
    EXPECT_EQ(KnockObject(&objects[0], impact), 0) << "no longer flying: a new knock";
    // The new knock takes slot 1 in turn, which drops objects[1] from flight although it had not
    // landed.
    EXPECT_EQ(FlyingObjects[1].object, &objects[0]);
}

// Over flat ground at height 0 the floor lies at y = 50 (y grows downward).
TEST_F(SmashTest, TheObjectFliesFallsBouncesAndIsDroppedOnLanding) {
    // The speed along x is 20480 >> 10 = 20, so the object moves 10 a tick; the upward speed is
    // held at -150.
    const int32_t impact[3] = {20480, 0, 0};
    CELL_OBJECT& object = objects[0];
    object.y = 0;
    KnockObject(&object, impact);
    const FLYING_OBJECT* slot = SlotOf(&object);
    const int32_t startX = slot->x;
    float highest = 0;
    int bounces = 0, ticks = 0;
    // The limit of 500 ticks keeps a flight that never ends from hanging the test.
    for (; SlotOf(&object) && ticks < 500; ticks++) {
        const int16_t vy = slot->vy;
        const int32_t age = slot->age;
        UpdateFlyingObjects();
        // Once the object has landed, its slot no longer describes it, so the checks below are
        // skipped.
        if (!SlotOf(&object)) break;
        // A bounce is known by the age standing still for that tick. x stands still with it, which
        // is why the distance can be checked as 10 times the age.
        if (slot->age == age) {
            bounces++;
            // The object is set one unit above the floor at 50. A fall of 154 would turn into a
            // rise of -38, as the division drops the remainder.
            EXPECT_EQ(object.y, 49.0f);
            EXPECT_EQ(slot->vy, -(vy / 4)) << "a bounce keeps a quarter of the fall";
        } else {
            EXPECT_EQ(slot->vy, vy + 8) << "gravity";
        }
        EXPECT_EQ(slot->x - startX, 10 * slot->age) << "x moves half of vx each tick in the air";
        EXPECT_EQ(object.z, 2000.0f);
        if (object.y < highest) highest = object.y;
    }
    EXPECT_LT(ticks, 500) << "it lands";
    EXPECT_GE(bounces, 1);
    EXPECT_LT(highest, -500.0f) << "it rose high first";
    EXPECT_EQ(object.x, KNOCKED_AWAY_X);
}

TEST_F(SmashTest, AnObjectKnockedWithoutSpeedLandsAtOnce) {
    CELL_OBJECT& object = objects[0];
    // Already at floor height. The impact's y part of -17 gives no lift, since the upward speed
    // comes from x and z, so the first update ends the flight.
    object.y = 50;
    const int32_t impact[3] = {0, -17, 0};
    KnockObject(&object, impact);
    UpdateFlyingObjects();
    EXPECT_EQ(SlotOf(&object), nullptr);
    EXPECT_EQ(object.x, KNOCKED_AWAY_X);
}

TEST_F(SmashTest, NothingFliesWhilePaused) {
    const int32_t impact[3] = {5000, 0, 0};
    KnockObject(&objects[0], impact);
    // While paused, an update changes neither the age nor the height.
    GamePaused = 1;
    UpdateFlyingObjects();
    EXPECT_EQ(SlotOf(&objects[0])->age, 0);
    EXPECT_EQ(objects[0].y, 0.0f);
    GamePaused = 0;
}

TEST_F(SmashTest, AKnockedModelsBonusGoesOnTheVisibleMissionTimer) {
    MISSION_TIMER timer{};
    timer.Frames = 1000;
    timer.Flags = TIMER_VISIBLE;
    MissionState.Timer = &timer;
    objects[0].model = 7;
    ModelBonusTable[7] = 3;
    const int32_t impact[3] = {5000, 0, 0};
    KnockObject(&objects[0], impact);
    // The bonus is counted in units of 50 frames, so a bonus of 3 adds 150.
    EXPECT_EQ(timer.Frames, 1000 + 3 * 50);
    KnockObject(&objects[0], impact);
    EXPECT_EQ(timer.Frames, 1000 + 3 * 50) << "a flying object scores once";
}

// The fourth hit of a post since it entered the ring answers 1, once.
TEST_F(SmashTest, TheRingAnswersOnTheFourthHitAndForgetsTheOldestPost) {
    std::string answers;
    // The first hit enters the post with a count of 0, so the fourth brings the count to 3 and
    // answers 1. The fifth and sixth answer 0 again.
    for (int hit = 0; hit < 6; hit++) answers += char('0' + RepeatHitCheck(&objects[0]));
    EXPECT_EQ(answers, "000100");
    // Three more posts fill the ring of four and bring the next entry back to 0, where the oldest
    // post is.
    for (int i = 1; i < 4; i++) RepeatHitCheck(&objects[i]);
    EXPECT_EQ(RepeatNext, 0);
    RepeatHitCheck(&objects[4]);
    EXPECT_EQ(RepeatHits[0].object, &objects[4]) << "the fifth post replaces entry 0";
    EXPECT_EQ(RepeatHits[0].hits, 0);
    answers.clear();
    for (int hit = 0; hit < 4; hit++) answers += char('0' + RepeatHitCheck(&objects[0]));
    EXPECT_EQ(answers, "0001") << "the forgotten post enters again, its count starting over";
    // The returning post takes entry 1, the oldest by then, not its old place.
    EXPECT_EQ(RepeatHits[1].object, &objects[0]);
}

// Any value but 0 is stored as 1: setting 7 reads back as 1. Numbers outside the table answer 0
// both when set and when read. The last valid call leaves model 5 enabled, as the test found it.
TEST(ModelSwitchTest, SettingAModelsFlagAnswersThePreviousOne) {
    EXPECT_EQ(SetModelEnabled(5, 0), 1);
    EXPECT_EQ(IsModelEnabled(5), 0);
    EXPECT_EQ(SetModelEnabled(5, 0), 0);
    EXPECT_EQ(SetModelEnabled(5, 7), 0);
    EXPECT_EQ(IsModelEnabled(5), 1);
    EXPECT_EQ(SetModelEnabled(5, 1), 1);
    EXPECT_EQ(SetModelEnabled(-1, 0), 0);
    EXPECT_EQ(SetModelEnabled(MODEL_TABLE_SIZE, 0), 0);
    EXPECT_EQ(IsModelEnabled(MODEL_TABLE_SIZE), 0);
}

class SmashSoundTest : public LevelTest {};

TEST_F(SmashSoundTest, AHitModelSoundsItsRowOrTheFirstRow) {
    PackedModelSpec m;
    m.vertices = {{0, 0, 0}};
    // The four models are the same, since the sounds depend on the names alone. The names are in
    // the order of the models, so BIN1 names model 0.
    const std::vector<std::vector<uint8_t>> records(4, WritePackedModel(m));
    LEVEL_WRITER level;
    AddLump(&level, 1, WriteModelLump(records));
    AddLump(&level, 12, EncodeModelNames({"BIN1", "PHONE2", "NOTSMASHABLE", "FIREH"}));
    WriteLevel(level);
    ASSERT_EQ(LoadLevel(), 1) << Log();
    // Must follow the loading of the level, because it ties the rows of the table to the loaded
    // models by name.
    ResolveSmashObjects();
    struct CASE {
        int32_t model, sample, volume, pitch;
    };
    // Model 2 has a name outside the table, and -1 and 40 are no loaded models; these three get
    // the first row's sound instead of an error.
    const CASE cases[] = {{0, 31, -3500, 17226}, {1, 30, -1300, 12919}, {2, 29, -100, 9689},
                          {3, 30, -2500, 48449}, {-1, 29, -100, 9689},  {40, 29, -100, 9689}};
    for (const CASE& c : cases) {
        // Zeroed for each case, so values left from the one before can't pass the checks.
        int32_t sample = 0, volume = 0, pitch = 0;
        GetSmashObjectSound(c.model, &sample, &volume, &pitch);
        EXPECT_EQ(sample, c.sample) << c.model;
        EXPECT_EQ(volume, c.volume) << c.model;
        EXPECT_EQ(pitch, c.pitch) << c.model;
    }
    // The table ends with a row without a name, which SMASH_OBJECT_COUNT does not include.
    int rows = 0;
    while (SmashObjects[rows].name) rows++;
    EXPECT_EQ(rows, SMASH_OBJECT_COUNT);
    ClearLevelTables();
    // Resolving again with no level loaded must clear the rows, or they would still point at
    // models of the old level.
    ResolveSmashObjects();
    for (const SMASH_OBJECT* row = SmashObjects; row->name; row++) EXPECT_EQ(row->model, nullptr) << row->name;
}

}  // namespace
