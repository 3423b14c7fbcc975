// Litter and leaves: the ambient spawner's gates over the map's litter sources, the flutter,
// resting and kicking of leaves, and the flock of birds. The ground is flat at height 0.
#include <gtest/gtest.h>

#include <cstdlib>

#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/chases.h"
#include "interface/pause.h"
#include "missions/modes.h"
#include "platform/maths.h"
#include "vehicles/cars.h"
#include "world/effects.h"
#include "world/effects_pools.h"
#include "world/lighting.h"
#include "world/litter.h"
#include "world/mapdraw.h"
#include "world/regions.h"

namespace {

// Checks the litter and bird code by setting the shared globals directly, calling one spawn,
// update or kick function, and reading the pools back. The fixture empties the pools and gives the
// player's car and camera known positions before each test, so offsets from the origin serve as
// distances. Spawning goes through random numbers, so the tests check ranges or overwrite a
// piece's position where an exact value matters. Heights grow downwards: a smaller y is higher,
// and a leaf at rest lies at -10.
const EFFECT_TEXTURE kTexture = {2, 1, 1, 16, 16};

class EffectLitter : public testing::Test {
protected:
    void SetUp() override {
        // The index is masked because the table is filled by entry number while the sine function
        // takes an angle within one turn.
        for (int i = 0; i < SINE_TABLE_ENTRIES; i++) SineTable[i] = ComputeSineEntry(i & ANGLE_MASK);
        ResetLitterPool();
        ClearLitterSources();
        ClearBirds();
        DebrisEnabled = 1;
        GamePaused = 0;
        AmbientLight = 1.0f;
        DebrisTexture = BirdTextures[0] = BirdTextures[1] = &kTexture;
        CameraPosition = {0, -300, 0, 0};
        keptCar_ = Cars[PLAYER_CAR];
        Cars[PLAYER_CAR] = CAR_STATE{};
        // A fixed seed makes the random spawns the same on each run.
        srand(3);
    }
    void TearDown() override {
        // The car and the texture pointers are process-wide, so they are put back or cleared for
        // the tests that follow.
        Cars[PLAYER_CAR] = keptCar_;
        DebrisTexture = BirdTextures[0] = BirdTextures[1] = nullptr;
        ClearLitterSources();
        ResetLitterPool();
    }
    // Counts by the flag over the whole pool, independently of the LitterInUse counter.
    static int32_t Alive() {
        int32_t n = 0;
        for (const LITTER_PIECE& p : LitterPieces) n += (p.flags & PARTICLE_ALIVE) ? 1 : 0;
        return n;
    }
    CAR_STATE keptCar_;
};

TEST_F(EffectLitter, AmbientLitterNeedsSpeedAndSourcesInTheBand) {
    struct CASE {
        const char* what;
        int32_t speed;
        // With the camera at x = z = 0 these offsets are also the world coordinates. The pair {0,
        // 0} stands for an empty slot, so a source exactly at the camera cannot be listed.
        std::vector<std::pair<float, float>> sources;  // dx, dz from the camera
        int32_t walked;  // sources that spawned before the walk stopped
    };
    const CASE cases[] = {
        {"too slow", 99999, {{11000, 13000}}, 0},
        {"fast enough", 100000, {{11000, 13000}}, 1},
        {"fast backwards", -100000, {{13000, 11000}}, 1},
        {"near on both axes ends the walk", 100000, {{11000, 11000}, {11000, 13000}}, 0},
        {"too far on one axis ends the walk", 100000, {{11000, 13000}, {16000, 13000}, {13000, 0}}, 1},
        {"an empty slot ends the walk", 100000, {{13000, 0}, {}, {13000, 0}}, 1},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        ResetLitterPool();
        ClearLitterSources();
        // Sized once up front: LitterSources keeps pointers into this vector, so it must not grow
        // while they are in use.
        std::vector<CELL_OBJECT> objects(c.sources.size());
        for (size_t i = 0; i < c.sources.size(); i++) {
            objects[i] = CELL_OBJECT{};
            objects[i].model = -1;
            objects[i].x = c.sources[i].first;
            objects[i].z = c.sources[i].second;
            const bool empty = c.sources[i].first == 0 && c.sources[i].second == 0;
            LitterSources[i] = empty ? nullptr : &objects[i];
        }
        Cars[PLAYER_CAR].forwardSpeed = c.speed;
        SpawnAmbientLitter();
        if (c.walked == 0) {
            EXPECT_EQ(Alive(), 0);
        }
        // The count shows where the walk stopped. In the "too far" case the first source spawns,
        // 16000 on x ends the walk, and the valid third source is never reached, giving 1.
        EXPECT_EQ(LitterSourceCount, c.speed > -100000 && c.speed < 100000 ? 0 : c.walked);
        if (c.walked != 0) {
            EXPECT_GE(Alive(), 1);
            // A source gives at most four pieces.
            EXPECT_LE(Alive(), 4 * c.walked);
            EXPECT_GE(LitterPieces[0].kind, 2);  // paper: the source's model is not a tree
        }
    }
}

TEST_F(EffectLitter, NoAmbientLitterOnceEightyOneArePresent) {
    CELL_OBJECT source{};
    source.model = -1;
    source.x = 13000;
    LitterSources[0] = &source;
    // Speed and source both pass their gates here, so only the 81 pieces already present can hold
    // the spawner back.
    Cars[PLAYER_CAR].forwardSpeed = 200000;
    const int32_t at[3] = {0, 0, 0};
    SpawnLitter(at, 81, 2);
    ASSERT_EQ(Alive(), 81);
    SpawnAmbientLitter();
    EXPECT_EQ(Alive(), 81);
}

TEST_F(EffectLitter, TheInterviewHasNoAmbientLitter) {
    CELL_OBJECT source{};
    source.model = -1;
    source.x = 13000;
    LitterSources[0] = &source;
    Cars[PLAYER_CAR].forwardSpeed = 200000;
    InterviewActive = 1;
    SpawnAmbientLitter();
    // Cleared before the checks so that a failure cannot leave the flag set for later tests.
    InterviewActive = 0;
    EXPECT_EQ(Alive(), 0);
    SpawnAmbientLitter();
    EXPECT_GE(Alive(), 1) << "the same drive outside the interview";
}

TEST_F(EffectLitter, ARestingLeafStaysAndAKickedOneRisesAndFallsBack) {
    const int32_t at[3] = {100, -10, 100};
    SpawnLitter(at, 1, 1);
    ASSERT_EQ(Alive(), 1);
    LITTER_PIECE& leaf = LitterPieces[0];
    leaf.position[1] = -10.0f;  // ground - 10
    const float x = leaf.position[0], z = leaf.position[2];
    for (int i = 0; i < 10; i++) UpdateLitter();
    EXPECT_EQ(leaf.position[0], x);
    EXPECT_EQ(leaf.position[2], z);
    EXPECT_EQ(leaf.position[1], -10.0f);
    // A car 200 units away passes by; one within 179 kicks it.
    const int32_t far[3] = {int32_t(x) + 180, 0, int32_t(z)};
    // 180 units off on x alone is out of reach, while 179 on both axes below is within it although
    // the straight distance is about 253: the reach is judged per axis.
    KickLeaves(far);
    EXPECT_EQ(leaf.position[1], -10.0f);
    const int32_t car[3] = {int32_t(x) + 179, 0, int32_t(z) - 179};
    KickLeaves(car);
    // The kick itself lifts the leaf by 1, off its resting height, and gives it an upward, hence
    // negative, speed.
    EXPECT_EQ(leaf.position[1], -11.0f);
    EXPECT_LE(leaf.velocity[1], -20.0f);
    EXPECT_GE(leaf.velocity[1], -83.0f);
    float highest = leaf.position[1];
    int steps = 0;
    UpdateLitter();
    highest = std::min(highest, leaf.position[1]);
    // The step limit turns a leaf that never lands into a failed check instead of an endless loop.
    while (leaf.position[1] != -10.0f && steps < 500) {
        UpdateLitter();
        highest = std::min(highest, leaf.position[1]);
        steps++;
    }
    EXPECT_LT(highest, -11.0f - 15.0f);
    EXPECT_EQ(leaf.position[1], -10.0f) << "it came down again";
}

TEST_F(EffectLitter, LitterFarFromThePlayerIsFreed) {
    const int32_t at[3] = {0, -10, 0};
    SpawnLitter(at, 2, 3);
    // The player's car is at the origin, so these are the distances; 4 units more on z decide
    // between kept and freed.
    LitterPieces[0].position[0] = 9000;
    LitterPieces[0].position[2] = 9000;  // 9000 + 4500
    LitterPieces[1].position[0] = 9000;
    LitterPieces[1].position[2] = 9004;  // 13502
    UpdateLitter();
    EXPECT_TRUE(LitterPieces[0].flags & PARTICLE_ALIVE);
    EXPECT_FALSE(LitterPieces[1].flags & PARTICLE_ALIVE);
    EXPECT_EQ(LitterInUse, 1);
}

TEST_F(EffectLitter, LitterIsDimmedInLowLight) {
    AmbientLight = 0.5f;
    const int32_t at[3] = {0, 0, 0};
    SpawnLitter(at, 1, 4);
    EXPECT_EQ(LitterPieces[0].colour[0], 204);
    EXPECT_EQ(LitterPieces[0].kind, 4);
    // With debris switched off the second spawn adds nothing, so the count stays at 1.
    DebrisEnabled = 0;
    SpawnLitter(at, 1, 4);
    EXPECT_EQ(Alive(), 1);
}

TEST_F(EffectLitter, OneFlockFliesAtATime) {
    const int32_t at[3] = {0, -500, 3000};
    SpawnBirds(at, 5);
    EXPECT_EQ(BirdCount, 5);
    EXPECT_EQ(Birds[4].life, 60);
    // Refused while the first flock lives: the count stays 5, not 2 or 7.
    SpawnBirds(at, 2);
    EXPECT_EQ(BirdCount, 5);
    const float y = Birds[0].position[1];
    UpdateBirds();
    EXPECT_EQ(Birds[0].life, 59);
    EXPECT_EQ(Birds[0].flap, 9);
    EXPECT_LT(Birds[0].position[1], y);
    // One update above and 59 here use up the life of 60, after which a new flock is accepted.
    for (int i = 0; i < 59; i++) UpdateBirds();
    EXPECT_EQ(Birds[0].life, 0);
    SpawnBirds(at, 2);
    EXPECT_EQ(BirdCount, 2);
}

// A level starts without birds: no member of the last flock flies on.
TEST_F(EffectLitter, ClearingTheBirdsEndsTheWholeFlock) {
    const int32_t at[3] = {0, -500, 3000};
    SpawnBirds(at, 4);
    ClearBirds();
    for (const BIRD& b : Birds) EXPECT_EQ(b.life, 0);
    // A bird other than the first is watched, since each member must stop, not just the one at the
    // head.
    const float y = Birds[2].position[1];
    UpdateBirds();
    EXPECT_EQ(Birds[2].position[1], y);
    // Accepted at once, without the 60 updates a living flock would need to run out.
    SpawnBirds(at, 3);
    EXPECT_EQ(BirdCount, 3);
}

// A level start forgets the camera key frame the last game's recording stored.
TEST(EffectsStartTest, ALevelStartClearsTheStoredKeyFrames) {
    // Any non-zero count will do; it stands for frames left over from an earlier game.
    KeyFrameCount = 3;
    InitEffects();
    EXPECT_EQ(KeyFrameCount, 0);
}

}  // namespace
