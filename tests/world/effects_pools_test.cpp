// The particle pools: their capacity, the spawners' gates and tables, and the motion of the
// particles and debris step by step over flat ground at height 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/pause.h"
#include "platform/maths.h"
#include "vehicles/cars.h"
#include "world/effects.h"
#include "world/effects_pools.h"
#include "world/textures.h"

namespace {

// Exercises the global particle, debris and litter pools through their allocators, spawners and
// step functions. A test usually spawns something, overwrites the fields whose random start would
// blur the result, calls UpdateSmoke or UpdateDebris a known number of times and reads the slot
// directly. The fixture empties the pools, opens the spawners' gates and seeds rand before each
// test, because all this state is shared by the whole program. Heights grow downward, so a
// negative y is above the ground.
const EFFECT_TEXTURE kTexture = {2, 1, 1, 16, 16};

class EffectPools : public testing::Test {
protected:
    void SetUp() override {
        // The index is masked before the entry is computed, so entries past one full turn repeat
        // those at its start.
        for (int i = 0; i < SINE_TABLE_ENTRIES; i++) SineTable[i] = ComputeSineEntry(i & ANGLE_MASK);
        ResetSmokePool();
        ResetDebrisPool();
        ResetLitterPool();
        GamePaused = 0;
        SmokeEnabled = DebrisEnabled = 1;
        // The tick has to be even here: SpawnSmoke makes its particle on even ticks, and tests of
        // columns set an odd tick themselves.
        TickCounter = 10;
        SparkTexture = DebrisTexture = SmokeTexture = &kTexture;
        // A fixed seed gives every test the same draws on a given C library, whichever tests ran
        // before it.
        srand(7);
    }
    void TearDown() override {
        SparkTexture = DebrisTexture = SmokeTexture = nullptr;
        ResetSmokePool();
        ResetDebrisPool();
    }

    // Walks the slots in array order, so element 0 is the lowest live slot. The pointers lead into
    // the pool itself, which is why a test can go on reading a particle's flags after the particle
    // has been freed.
    static std::vector<SMOKE_PARTICLE*> Alive() {
        std::vector<SMOKE_PARTICLE*> alive;
        for (SMOKE_PARTICLE& p : SmokeParticles)
            if (p.link.flags & PARTICLE_ALIVE) alive.push_back(&p);
        return alive;
    }
    // Counts by the flags of the slots instead of reading DebrisInUse, so a wrong counter cannot
    // hide a wrong slot.
    static int AliveDebris() {
        int n = 0;
        for (const DEBRIS_PIECE& d : DebrisPieces) n += (d.flags & PARTICLE_ALIVE) ? 1 : 0;
        return n;
    }
    static void SparksAt(int32_t y, int32_t count, int32_t kind) {
        const int32_t at[3] = {100, y, 200}, still[3] = {0, 0, 0};
        SpawnSparks(at, still, count, kind);
    }
};

// From an empty pool the indices come out as 0, 1, 2 and so on, and a full pool answers -1. ASSERT
// in the loops stops at the first index out of order instead of reporting the whole pool.
TEST_F(EffectPools, EachPoolFillsToItsSizeAndThenRefuses) {
    for (int i = 0; i < SMOKE_POOL_SIZE; i++) ASSERT_EQ(AllocSmoke(), i);
    EXPECT_EQ(AllocSmoke(), -1);
    for (int i = 0; i < DEBRIS_POOL_SIZE; i++) ASSERT_EQ(AllocDebris(), i);
    EXPECT_EQ(AllocDebris(), -1);
    for (int i = 0; i < LITTER_POOL_SIZE; i++) ASSERT_EQ(AllocLitter(), i);
    EXPECT_EQ(AllocLitter(), -1);
}

TEST_F(EffectPools, AFullPoolDropsTheRestOfACount) {
    SparksAt(-500, 199, 0);
    ASSERT_EQ(SmokeInUse, 199);
    // One slot is left after 199, so one of these twenty sparks is made and nineteen are dropped
    // without an error.
    SparksAt(-500, 20, 0);
    EXPECT_EQ(SmokeInUse, 200);
    EXPECT_EQ(Alive().size(), 200u);
    const float at[3] = {0, -100, 0}, still[3] = {0, 0, 0};
    // The tick is even and the gates are open, so only the full pool can keep this smoke from
    // appearing.
    SpawnSmoke(at, 50, 0, 2, 0, still, 0);
    EXPECT_EQ(Alive().size(), 200u);
}

TEST_F(EffectPools, AFreedSlotIsTakenAgainAndCannotBeFreedTwice) {
    SparksAt(-500, 3, 0);
    FreeSmoke(1);
    // The second free must do nothing. If it went through, the count would fall to 1 instead of 2,
    // and slot 1 could be handed to two owners.
    FreeSmoke(1);
    EXPECT_EQ(SmokeInUse, 2);
    EXPECT_EQ(AllocSmoke(), 1);
    // Slots 0, 1 and 2 are taken again by now, so the next one is 3.
    EXPECT_EQ(AllocSmoke(), 3);
    // AllocSmoke answers -1 when the pool is full, so FreeSmoke has to ignore that index as well
    // as one just past the end. The count stays at 2 + 2 = 4.
    FreeSmoke(-1);
    FreeSmoke(SMOKE_POOL_SIZE);
    EXPECT_EQ(SmokeInUse, 4);
}

TEST_F(EffectPools, GatesOfTheSpawners) {
    struct CASE {
        const char* what;
        uint32_t tick;
        int32_t paused, smoke, debris;
        bool spark, debrisTexture;
        int32_t particles, pieces;
    };
    // The particle counts are sums over the spawners that get through, with the three sparks last.
    // Even and odd ticks exchange the smoke and puff for the column, and a pause stops everything.
    // With smoke off, one smoke particle still appears beside the three sparks.
    const CASE cases[] = {
        {"even tick: smoke, puff and sparks", 10, 0, 1, 1, true, true, 1 + 1 + 3, 4},
        {"odd tick: columns only", 11, 0, 1, 1, true, true, 1 + 3, 4},
        {"paused", 10, 1, 1, 1, true, true, 0, 0},
        {"smoke off", 10, 0, 0, 1, true, true, 1 + 3, 4},
        {"debris off", 10, 0, 1, 0, true, true, 1 + 1 + 3, 0},
        {"no spark or debris texture", 10, 0, 1, 1, false, false, 1 + 1, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // Both pools are emptied for each row, otherwise the counts would add up from row to row.
        ResetSmokePool();
        ResetDebrisPool();
        TickCounter = c.tick;
        GamePaused = c.paused;
        SmokeEnabled = uint32_t(c.smoke);
        DebrisEnabled = uint32_t(c.debris);
        SparkTexture = c.spark ? &kTexture : nullptr;
        DebrisTexture = c.debrisTexture ? &kTexture : nullptr;
        const float at[3] = {0, -100, 0}, still[3] = {0, 0, 0};
        const int32_t where[3] = {0, 100, 0}, none[3] = {0, 0, 0};
        SpawnSmoke(at, 50, 0, 2, 0, still, 0);
        SpawnSmokeColumn(at, still, 10, 100, 10, 100, 0, -1.0f, 0);
        SpawnPuff(at, 50, 0, 10);
        SpawnSparks(where, none, 3, 0);
        SpawnDebris(where, none, 4, 0, 3);
        EXPECT_EQ(int32_t(Alive().size()), c.particles);
        EXPECT_EQ(AliveDebris(), c.pieces);
    }
}

TEST_F(EffectPools, ASplashIsMadeEvenWhilePaused) {
    GamePaused = 1;
    // The height is given upward and stored downward: 40 becomes -40. Splashes are the one spawner
    // tested here that ignores the pause.
    SpawnSplash(0, 40);
    ASSERT_EQ(Alive().size(), 20u);
    for (const SMOKE_PARTICLE* p : Alive()) {
        EXPECT_EQ(p->link.flags, PARTICLE_SPLASH | PARTICLE_ALIVE);
        EXPECT_EQ(p->position[1], -40.0f);
        EXPECT_EQ(p->life, 100);
    }
}

TEST_F(EffectPools, SmokeTypesTakeTheirRowOfTheTable) {
    struct CASE {
        int32_t type, small, level;
        uint32_t flags;
        int32_t intensity, fade, growth;
        uint16_t life, halfLife;
    };
    // The level matters only above 200000, and those rows fit (800000 - level) / 2048 rounded
    // down: 599999 / 2048 gives 292, 524288 / 2048 is exactly 256, and 400000 / 2048 gives 195. At
    // 200000 the intensity is still 255, so it jumps up at the limit before it falls.
    const CASE cases[] = {
        {1, 0, 0, 0x2006, 255, 10, 25, 40, 20},      {1, 0, 200000, 0x2006, 255, 10, 25, 40, 20},
        {1, 0, 200001, 0x2006, 292, 10, 25, 40, 20}, {1, 0, 275712, 0x2006, 256, 10, 25, 40, 20},
        {1, 0, 400000, 0x2006, 195, 10, 25, 40, 20}, {2, 0, 0, 0x0006, 80, 4, 17, 100, 50},
        {2, 1, 0, 0x4006, 40, 1, 2, 100, 50},        {3, 0, 0, 0x10006, 150, 10, 25, 100, 50},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " small " << c.small << " level " << c.level);
        ResetSmokePool();
        const float at[3] = {0, -100, 0}, velocity[3] = {4, -2, 8};
        SpawnSmoke(at, 50, 0, c.type, c.level, velocity, c.small);
        ASSERT_EQ(Alive().size(), 1u);
        const SMOKE_PARTICLE& p = *Alive()[0];
        EXPECT_EQ(p.link.flags, c.flags);
        EXPECT_EQ(p.intensity, c.intensity);
        EXPECT_EQ(p.fade, c.fade);
        EXPECT_EQ(p.growth, c.growth);
        EXPECT_EQ(p.life, c.life);
        EXPECT_EQ(p.halfLife, c.halfLife);
        EXPECT_EQ(p.size, 50);
        // The sideways speed is divided by half the life, giving the loss per step that brings it
        // to zero at half life: 8 / 20 = 0.4 for type 1 and 8 / 50 = 0.16 for the others.
        EXPECT_FLOAT_EQ(p.motionB[2], 8.0f / float(c.life >> 1));
        // The x position is scattered by a random draw, so only its range can be tested. The
        // height is not scattered and must match exactly.
        const float mask = c.type == 1 ? 127 : (c.type == 2 && c.small) ? 21 : 63;
        EXPECT_GE(p.position[0], 0.0f);
        EXPECT_LE(p.position[0], mask);
        EXPECT_EQ(p.position[1], -100.0f);
    }
}

// Smoke moves while half its life is left and then rests, rising 0.8 a step.
TEST_F(EffectPools, GreySmokeSlowsToRestAtHalfItsLife) {
    const float at[3] = {0, -100, 0}, velocity[3] = {5, 0, 0};
    SpawnSmoke(at, 50, 0, 2, 0, velocity, 0);
    SMOKE_PARTICLE& p = *Alive()[0];
    p.intensity = 1000;  // it would fade out after 20 steps
    // Read after the spawn because x already contains the random offset.
    const float x0 = p.position[0];
    for (int step = 0; step < 50; step++) UpdateSmoke();
    const float x50 = p.position[0];
    // 5 + 4.9 + ... + 0.1 over the 50 moving steps.
    EXPECT_NEAR(x50 - x0, 127.5f, 0.05f);
    // Five steps past half life show that only the sideways motion ends. The rise, growth and fade
    // continue: the height reaches -144, the size 985 and the intensity 780.
    for (int step = 0; step < 5; step++) UpdateSmoke();
    EXPECT_NEAR(p.position[0], x50, 0.05f);
    EXPECT_NEAR(p.position[1], -100.0f - 0.8f * 55, 0.05f);
    EXPECT_EQ(p.size, 50 + 17 * 55);
    EXPECT_EQ(p.intensity, 1000 - 4 * 55);
}

TEST_F(EffectPools, DamageSmokeGoesAfterFortyStepsWhateverItsIntensity) {
    const float at[3] = {0, -100, 0}, still[3] = {0, 0, 0};
    SpawnSmoke(at, 50, 0, 1, 0, still, 0);
    SMOKE_PARTICLE& p = *Alive()[0];
    // At a fade of 10 a step this still leaves 9600 after forty steps, so only the end of its life
    // can remove the particle.
    p.intensity = 10000;
    for (int step = 1; step < 40; step++) {
        UpdateSmoke();
        ASSERT_TRUE(p.link.flags & PARTICLE_ALIVE) << "step " << step;
    }
    UpdateSmoke();
    EXPECT_FALSE(p.link.flags & PARTICLE_ALIVE);
    EXPECT_EQ(SmokeInUse, 0);
}

TEST_F(EffectPools, FadedSmokeGoesAtTheStepItReachesZero) {
    const float at[3] = {0, -100, 0}, still[3] = {0, 0, 0};
    SpawnSmoke(at, 50, 0, 1, 0, still, 0);
    SMOKE_PARTICLE& p = *Alive()[0];
    p.intensity = 25;  // 15, 5, then 0
    UpdateSmoke();
    UpdateSmoke();
    EXPECT_TRUE(p.link.flags & PARTICLE_ALIVE);
    // The intensity would go from 5 to below zero, and the same step frees the particle although
    // most of its forty steps of life are left.
    UpdateSmoke();
    EXPECT_FALSE(p.link.flags & PARTICLE_ALIVE);
}

TEST_F(EffectPools, ABurstingSparkTurnsIntoFiveSmallOnesAndIsFreedOnce) {
    SparksAt(-2, 1, 1);
    ASSERT_EQ(SmokeInUse, 1);
    int steps = 0;
    // A bursting spark has size 1 and its fragments size 0, so the loop ends with the burst. The
    // limit of 40 turns a spark that never lands into a failure instead of an endless loop.
    while (Alive().size() == 1 && Alive()[0]->size == 1 && steps < 40) {
        UpdateSmoke();
        steps++;
    }
    ASSERT_LT(steps, 40) << "the spark never reached the ground";
    // The small sparks may already have taken their first step in the same walk.
    const std::vector<SMOKE_PARTICLE*> alive = Alive();
    ASSERT_EQ(alive.size(), 5u);
    // The count must agree with the live slots: a parent never freed would leave 6, and one freed
    // twice would leave 4.
    EXPECT_EQ(SmokeInUse, 5);
    for (const SMOKE_PARTICLE* p : alive) {
        EXPECT_EQ(p->size, 0);
        EXPECT_LE(p->position[1], 0.0f);
    }
}

TEST_F(EffectPools, SmallSparksBounceOnTheGround) {
    SparksAt(-1, 1, 0);
    SMOKE_PARTICLE& p = *Alive()[0];
    // Replaces the random upward speed with a known downward one, enough to pass the ground in one
    // step. The particle is then put back at height 0 and its speed is turned round at eight
    // tenths, 10 to -8.
    p.motionB[1] = 10.0f;
    UpdateSmoke();
    EXPECT_EQ(p.position[1], 0.0f);
    EXPECT_FLOAT_EQ(p.motionB[1], -8.0f);
    EXPECT_EQ(p.motionC[1], -1.0f);
    UpdateSmoke();
    EXPECT_FLOAT_EQ(p.motionC[1], -1.0f);
    EXPECT_FLOAT_EQ(p.motionA[1], 0.0f);
}

TEST_F(EffectPools, SparkVelocitiesComeFromTheirDrawsInOrder) {
    srand(11);
    const int32_t r1 = rand() & 0x7fff, r2 = rand() & 0x7fff, r3 = rand() & 0x7fff;
    // Seeding again replays the three draws taken above, so the spawner must draw x, y and z in
    // that order with no other draw before them.
    srand(11);
    const int32_t at[3] = {0, -100, 0}, velocity[3] = {4096 * 3, 4096, -4096};
    SpawnSparks(at, velocity, 1, 0);
    const SMOKE_PARTICLE& p = *Alive()[0];
    // Velocities are in 1/4096 units. The term r1 * 5 - 81920 runs from -81920 to 81915, a spread
    // of about 20 either way: a draw of 16384 cancels it and leaves 3. The vertical term only
    // adds, and its sign is turned so that sparks fly up.
    EXPECT_EQ(p.motionB[0], float((4096 * 3 + r1 * 5 - 81920) >> 12));
    EXPECT_EQ(p.motionB[1], float(-((4096 + r2 * 4) >> 12)));
    EXPECT_EQ(p.motionB[2], float((-4096 + r3 * 5 - 81920) >> 12));
    EXPECT_EQ(p.life, 10);
    EXPECT_EQ(p.intensity, 30);
}

TEST_F(EffectPools, DebrisGoesTheStepAfterItsThirdBounce) {
    const int32_t at[3] = {0, 0, 0}, velocity[3] = {0, 0, 0};
    SpawnDebris(at, velocity, 1, 5, 3);
    DEBRIS_PIECE& d = DebrisPieces[0];
    ASSERT_TRUE(d.flags & PARTICLE_ALIVE);
    EXPECT_EQ(d.spin, 2);
    EXPECT_EQ(d.colour[0], 60);
    // The piece is lifted 1000 above the ground and stopped, so its fall does not depend on the
    // values it was spawned with.
    d.position[1] = -1000;
    d.velocity[1] = 0;
    int steps = 0;
    while (d.bounces < 3 && steps < 100) {
        UpdateDebris();
        steps++;
    }
    ASSERT_EQ(d.bounces, 3);
    EXPECT_EQ(d.position[1], 0);
    // The third bounce leaves one step of life instead of freeing the piece at once, so it is
    // still drawn lying on the ground before the next step removes it.
    EXPECT_EQ(d.life, 1);
    EXPECT_TRUE(d.flags & PARTICLE_ALIVE);
    UpdateDebris();
    EXPECT_FALSE(d.flags & PARTICLE_ALIVE);
    EXPECT_EQ(DebrisInUse, 0);
}

TEST_F(EffectPools, DebrisBouncesBackAtSevenTenths) {
    const int32_t at[3] = {0, 10, 0}, velocity[3] = {0, 0, 0};
    SpawnDebris(at, velocity, 1, 5, 3);
    DEBRIS_PIECE& d = DebrisPieces[0];
    d.velocity[1] = 50;
    // This step raises the speed from 50 to 56 and takes the piece from 10 above the ground to
    // below it. It is put back at 0, and 39.2 loses its fraction.
    UpdateDebris();
    EXPECT_EQ(d.position[1], 0);
    EXPECT_EQ(d.velocity[1], -39);  // -(56 x 0.7)
    EXPECT_EQ(d.bounces, 1);
}

TEST_F(EffectPools, FlungDebrisTakesThePaintOfThePlayersCar) {
    struct CASE {
        int32_t carType, model;
        uint8_t r, g, b;
    };
    const CASE cases[] = {{16, 0, 208, 40, 10}, {3, 0, 60, 50, 44}, {99, 0, 111, 115, 145}};
    for (const CASE& c : cases) {
        ResetDebrisPool();
        PlayerCarType = c.carType;
        const int32_t at[3] = {0, 100, 0}, velocity[3] = {0, 0, 0};
        SpawnDebris(at, velocity, 2, 0, c.model);
        // Red and green are read from the first piece and blue from the second, which shows that
        // both pieces get the paint.
        EXPECT_EQ(DebrisPieces[0].colour[0], c.r);
        EXPECT_EQ(DebrisPieces[0].colour[1], c.g);
        EXPECT_EQ(DebrisPieces[1].colour[2], c.b);
        EXPECT_EQ(DebrisPieces[0].position[1], -100);
    }
    // The fixture does not touch PlayerCarType, so the test puts it back itself.
    PlayerCarType = 0;
}

TEST_F(EffectPools, AColumnWhoseSizesAreCloserThanAStepLivesOneStep) {
    TickCounter = 11;
    const float at[3] = {0, -100, 0}, still[3] = {0, 0, 0};
    // The sizes differ by 5 and a step is 10, so the division gives 0 steps and the life is raised
    // to 1. Intensity is faded in sixteenths, hence 160 << 4 all lost in that single step.
    SpawnSmokeColumn(at, still, 100, 105, 10, 160, 1, -1.0f, 0);
    ASSERT_EQ(Alive().size(), 1u);
    const SMOKE_PARTICLE& p = *Alive()[0];
    EXPECT_EQ(p.life, 1);
    EXPECT_EQ(p.fade, 160 << 4);
    EXPECT_EQ(p.link.flags, 0x80006u);
}

TEST_F(EffectPools, AColumnShrinksOrGrowsToItsEndSize) {
    TickCounter = 11;
    const float at[3] = {0, -100, 0}, still[3] = {0, 0, 0};
    // From 300 to 100 at 20 a step takes 10 steps, and the growth gets its minus sign from the
    // order of the sizes. The fade is 2048 / 10 = 204, so after one step 1844 sixteenths are left,
    // shown as 115.
    SpawnSmokeColumn(at, still, 300, 100, 20, 128, 0, -2.0f, 0);
    SMOKE_PARTICLE& p = *Alive()[0];
    EXPECT_EQ(p.growth, -20);
    EXPECT_EQ(p.life, 10);
    EXPECT_EQ(p.halfLife, 5);
    EXPECT_EQ(p.fade, (128 << 4) / 10);
    EXPECT_EQ(p.link.flags, 0x100006u);
    const float y0 = p.position[1];
    UpdateSmoke();
    EXPECT_FLOAT_EQ(p.position[1], y0 - 2.0f);
    EXPECT_FLOAT_EQ(p.motionB[1], -1.98f);
    EXPECT_EQ(p.size, 280);
    EXPECT_EQ(p.intensity, (128 * 16 - 204) >> 4);
    for (int i = 1; i < 10; i++) UpdateSmoke();
    EXPECT_FALSE(p.link.flags & PARTICLE_ALIVE);
}

TEST_F(EffectPools, TheWindTurnsOnlyWhenAdvanced) {
    float a[3], b[3], c[3];
    GetWindDrift(a, 0);
    GetWindDrift(b, 0);
    EXPECT_EQ(a[0], b[0]);
    EXPECT_EQ(a[2], b[2]);
    EXPECT_EQ(a[1], 0.0f);
    // With 0 the drift is only read, as the two equal readings show; with 1 the wind moves on
    // first.
    GetWindDrift(c, 1);
    EXPECT_NE(c[0], a[0]);
    EXPECT_LE(std::abs(c[0]), 2.0f * std::abs(WindAmplitude) + 1e-4f);
    EXPECT_LE(std::abs(WindAmplitude), 10.0f);
}

TEST_F(EffectPools, EffectTexturesAreAdjustedCopiesAndTheLevelTableIsLeftAlone) {
    TEXTURE_DETAIL table[2] = {};
    std::memcpy(table[0].name, "SMOKE", 5);
    table[0].page = 3;
    table[0].u = 16;
    table[0].v = 32;
    table[0].width = 64;
    table[0].height = 8;
    std::memcpy(table[1].name, "CARLIGHT", 8);
    table[1].u = 255;
    table[1].v = 0;
    table[1].width = 1;
    table[1].height = 255;
    const TEXTURE_DETAIL* keptTable = TextureDetails;
    const int32_t keptCount = TextureDetailCount;
    TextureDetails = table;
    TextureDetailCount = 2;
    // The second load must give the same numbers as the first. Adjusting the level's own table in
    // place would make u 18 the second time.
    for (int load = 0; load < 2; load++) {
        LoadEffectTextures();
        ASSERT_NE(SmokeTexture, nullptr);
        EXPECT_EQ(SmokeTexture->page, 3);
        EXPECT_EQ(SmokeTexture->u, 17.0f);
        EXPECT_EQ(SmokeTexture->v, 33.0f);
        // The fields w and h hold the far edges, not the extents: 16 + 64 = 80 and 32 + 8 = 40.
        // For the car light 255 + 1 = 256, which no longer fits a byte.
        EXPECT_EQ(SmokeTexture->w, 80.0f);
        EXPECT_EQ(SmokeTexture->h, 40.0f);
        ASSERT_NE(CarLightTexture, nullptr);
        EXPECT_EQ(CarLightTexture, GlowTexture);
        EXPECT_EQ(CarLightTexture->u, 256.0f);
        EXPECT_EQ(CarLightTexture->w, 256.0f);
        EXPECT_EQ(CarLightTexture->h, 255.0f);
        // The table has no row for sparks, so the pointer set by the fixture must be cleared, not
        // kept.
        EXPECT_EQ(SparkTexture, nullptr);
        EXPECT_EQ(table[0].u, 16);
        EXPECT_EQ(table[0].width, 64);
    }
    // The table is a local array, so the globals must stop pointing at it before the test returns.
    TextureDetails = keptTable;
    TextureDetailCount = keptCount;
    SmokeTexture = nullptr;
}

TEST_F(EffectPools, ShapeTablesTurnTheirTriangles) {
    BuildShapeTables();
    EXPECT_NEAR(SmallDebrisShapes[0][0].x, -7.0f, 1e-4f);
    EXPECT_NEAR(SmallDebrisShapes[0][1].y, -7.0f, 1e-4f);
    EXPECT_NEAR(LitterShapes[0][1].z, 35.0f, 1e-4f);
    // Every orientation keeps the triangle's size.
    for (int k = 0; k < SHAPE_ORIENTATIONS; k += 37) {
        const SHAPE_VERTEX& a = LargeDebrisShapes[k][0];
        const SHAPE_VERTEX& c = LargeDebrisShapes[k][2];
        const float dx = a.x - c.x, dy = a.y - c.y, dz = a.z - c.z;
        EXPECT_NEAR(dx * dx + dy * dy + dz * dz, 400.0f, 0.1f) << k;
    }
    EXPECT_GT(std::abs(LargeDebrisShapes[5][0].z), 0.5f);
}

}  // namespace
