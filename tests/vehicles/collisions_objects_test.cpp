// A car driven into the street's objects through the real tick: a small map whose every cell
// lists the same objects, each with the collision boxes of its model.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/model.h"
#include "Engine/3dfx/screen.h"
#include "car_harness.h"
#include "frontend/gvars.h"
#include "vehicles/collisions.h"
#include "vehicles/controls.h"
#include "vehicles/cosmetics.h"
#include "vehicles/dynamics.h"
#include "vehicles/roadusers.h"
#include "vehicles/skids.h"
#include "world/map.h"

namespace {

constexpr int32_t REGION_SIDE = 4;
constexpr int32_t CELLS_ACROSS = 16;

struct BOX_RECORD {
    int16_t type, x, y, z, unused1, angle, unused2, size1, size2, size3;
};
static_assert(sizeof(BOX_RECORD) == COLLISION_BOX_BYTES);

class StreetObjectTest : public ::testing::Test {
protected:
    std::vector<int32_t> cells;
    std::vector<CELL_OBJECT> objects;
    std::vector<CELL_LINK> links;
    std::vector<uint8_t> boxBytes[2];
    MODEL models[2]{};
    MODEL* savedModels[2]{};

    void SetUp() override {
        ResetCarWorld();
        DamageScale = 100;
        MissionNumber = 0;
        FreeRotationTable();
        MapRegionSize = REGION_SIDE;
        MapCellsAcross = MapCellsDown = CELLS_ACROSS;
        MapHalfWidth = MapHalfDepth = CELLS_ACROSS * MAP_CELL_SIZE / 2;
        InvCellSize = 1.0f / MAP_CELL_SIZE;
        StaticObjectCount = 0;
        cells.assign(REGION_SLOTS * REGION_SIDE * REGION_SIDE, -1);
        objects.assign(REGION_OBJECT_LIMIT * REGION_SLOTS, CELL_OBJECT{});
        links.assign(REGION_LINK_LIMIT * REGION_SLOTS, CELL_LINK{-1, -1});
        RegionCells = cells.data();
        CellObjects = objects.data();
        CellObjectLinks = links.data();
        for (int i = 0; i < 2; i++) savedModels[i] = ModelTable[i];
    }
    void TearDown() override {
        RegionCells = nullptr;
        CellObjects = nullptr;
        CellObjectLinks = nullptr;
        for (int i = 0; i < 2; i++) ModelTable[i] = savedModels[i];
        CarCollisionsOff = 0;
        ChasePlayback = 0;
    }

    void SetModel(int number, const std::vector<BOX_RECORD>& boxes, uint32_t worldFlags) {
        std::vector<uint8_t>& bytes = boxBytes[number];
        const int32_t count = int32_t(boxes.size());
        bytes.resize(4 + boxes.size() * sizeof(BOX_RECORD));
        std::memcpy(bytes.data(), &count, 4);
        std::memcpy(bytes.data() + 4, boxes.data(), boxes.size() * sizeof(BOX_RECORD));
        models[number] = MODEL{};
        models[number].worldFlags = worldFlags;
        models[number].radius = 4000.0f;
        models[number].boxes = bytes.data();
        ModelTable[number] = &models[number];
    }

    // Every cell of the map lists the objects placed so far.
    void PlaceObject(int index, int model, float x, float y, float z, int32_t rotation) {
        objects[index] = CELL_OBJECT{0, model, x, y, z, 1.0f, rotation, 0};
        links[index] = CELL_LINK{index, index > 0 ? index - 1 : -1};
        for (int32_t& first : cells) first = index;
    }
};

// A wall 4000 wide and 400 deep, 2000 high, across the model's z axis.
const BOX_RECORD WALL = {0, 0, 0, 0, 0, 0, 0, 4000, 2000, 400};
const BOX_RECORD POST = {1, 0, 0, 0, 0, 0, 0, 200, 2000, 0};

void ObjectTick(uint32_t pad) {
    DynamicsQueueCount = 0;
    ApplyCarControls(PLAYER_CAR, pad);
    QueueCarDynamics(&Cars[PLAYER_CAR], 1);
    CollideCarsWithObjects();
    UpdatePlayerTyres(PLAYER_CAR);
    StepCarPhysics();
    CheckCarUpright();
    TickCounter++;
}

// Along the heading, how far the car's centre is past the object's centre.
int64_t Along(const CAR_STATE& car, int32_t heading, int32_t x, int32_t z) {
    return (int64_t(car.position[0] - x) * FixedSine(heading) + int64_t(car.position[2] - z) * FixedCosine(heading)) >> 12;
}

struct APPROACH {
    const char* name;
    BOX_RECORD box;
    int32_t heading;
    int32_t faceDistance;  // from the object's centre to its face toward the car
};

class ObjectApproachTest : public StreetObjectTest, public ::testing::WithParamInterface<APPROACH> {};

TEST_P(ObjectApproachTest, TheCarStopsAtTheObjectAndItsFrontIsDamaged) {
    const APPROACH& a = GetParam();
    SetModel(0, {a.box}, 0);
    const int32_t ox = 20000 * FixedSine(a.heading) / 4096, oz = 20000 * FixedCosine(a.heading) / 4096;
    PlaceObject(0, 0, float(ox), 0.0f, float(oz), a.heading);
    PlaceCar(PLAYER_CAR, 0, 0, a.heading);
    int64_t farthest = INT64_MIN;
    bool queued = false;
    for (int t = 0; t < 300; t++) {
        ObjectTick(PAD_ACCELERATE);
        farthest = std::max(farthest, Along(Cars[PLAYER_CAR], a.heading, ox, oz));
        for (int i = 0; i < DentQueueCount; i++) queued |= DentQueue[i] == -1;
    }
    const CAR_STATE& car = Cars[PLAYER_CAR];
    const int32_t halfLength = CarCosmetics[0].halfLength;
    // The nose never goes far into the object, let alone through it.
    EXPECT_LT(farthest, -(a.faceDistance + halfLength) + 150) << a.name;
    EXPECT_GT(farthest, -(a.faceDistance + halfLength) - 600) << a.name;
    EXPECT_GT(car.totalDamage, 0) << a.name;
    EXPECT_GT(car.damageZones[ZONE_FRONT_LEFT] + car.damageZones[ZONE_FRONT_RIGHT], 0) << a.name;
    EXPECT_EQ(car.damageZones[ZONE_REAR_LEFT] + car.damageZones[ZONE_REAR_RIGHT], 0) << a.name;
    EXPECT_TRUE(queued) << a.name;
}

INSTANTIATE_TEST_SUITE_P(Approaches, ObjectApproachTest,
                         ::testing::Values(APPROACH{"wall_ahead", WALL, 0, 200}, APPROACH{"wall_to_the_east", WALL, 1024, 200},
                                           APPROACH{"wall_behind", WALL, 2048, 200}, APPROACH{"wall_to_the_west", WALL, 3072, 200},
                                           APPROACH{"post_ahead", POST, 0, 100}, APPROACH{"post_turned", POST, 512, 100}),
                         [](const ::testing::TestParamInfo<APPROACH>& info) { return std::string(info.param.name); });

TEST_F(StreetObjectTest, ACoastingCarLosesItsSpeedAgainstAWall) {
    SetModel(0, {WALL}, 0);
    PlaceObject(0, 0, 0.0f, 0.0f, 4000.0f, 0);
    CAR_STATE* car = PlaceCar(PLAYER_CAR, 0, 0, 0);
    const int32_t start = 200 * 4096;  // 200 units a tick toward the wall
    car->body.vel[2] = start;
    car->speed = 1;
    int hitTick = -1;
    int32_t before = 0;
    for (int t = 0; t < 40; t++) {
        before = car->body.vel[2];
        ObjectTick(0);
        if (hitTick < 0 && car->totalDamage > 0) {
            hitTick = t;
            // One blow takes away a little under half of the closing speed and more.
            EXPECT_LT(car->body.vel[2], before * 6 / 10);
        }
        EXPECT_LT(car->position[2], 4000 - 200 - CarCosmetics[0].halfLength + 150) << t;
    }
    ASSERT_GE(hitTick, 0);
    EXPECT_LT(car->body.vel[2], start / 8);
}

TEST_F(StreetObjectTest, ASmashableObjectIsDrivenThroughUntouched) {
    // The tick on which the nose reaches the object's face, driving on an empty street.
    PlaceCar(PLAYER_CAR, 0, 0, 0);
    const int32_t face = 5000 - 200 - CarCosmetics[0].halfLength;
    int contact = 0;
    while (Cars[PLAYER_CAR].position[2] < face + 100 && contact < 300) {
        ObjectTick(PAD_ACCELERATE);
        contact++;
    }
    ASSERT_LT(contact, 300);
    std::vector<uint8_t> withoutObject(sizeof Cars);
    std::memcpy(withoutObject.data(), Cars, sizeof Cars);

    // The same drive with a smashable wall there: the car keeps its place and its velocity.
    ResetCarWorld();
    SetModel(0, {WALL}, 0x400);
    PlaceObject(0, 0, 0.0f, 0.0f, 5000.0f, 0);
    PlaceCar(PLAYER_CAR, 0, 0, 0);
    for (int t = 0; t < contact; t++) ObjectTick(PAD_ACCELERATE);
    EXPECT_EQ(std::memcmp(withoutObject.data(), Cars, sizeof Cars), 0);
}

TEST_F(StreetObjectTest, ObjectsAboveOrBelowTheCarAreMissed) {
    SetModel(0, {WALL}, 0);
    // The map's y grows downward: -5000 is high above the road.
    PlaceObject(0, 0, 0.0f, -5000.0f, 5000.0f, 0);
    PlaceCar(PLAYER_CAR, 0, 0, 0);
    for (int t = 0; t < 200; t++) ObjectTick(PAD_ACCELERATE);
    EXPECT_GT(Cars[PLAYER_CAR].position[2], 8000);
    EXPECT_EQ(Cars[PLAYER_CAR].totalDamage, 0);
}

TEST_F(StreetObjectTest, NothingCollidesWhileCollisionsAreOff) {
    SetModel(0, {WALL}, 0);
    PlaceObject(0, 0, 0.0f, 0.0f, 5000.0f, 0);
    PlaceCar(PLAYER_CAR, 0, 0, 0);
    CarCollisionsOff = 1;
    for (int t = 0; t < 200; t++) ObjectTick(PAD_ACCELERATE);
    EXPECT_GT(Cars[PLAYER_CAR].position[2], 8000);
}

TEST_F(StreetObjectTest, WallsInALineAreMergedIntoOneForThePlayer) {
    // Two walls side by side along x, their faces toward the car in line.
    SetModel(0, {WALL, {0, 4000, 0, 0, 0, 0, 0, 4000, 2000, 400}}, 0);
    PlaceObject(0, 0, 0.0f, 0.0f, 1500.0f, 0);
    PlaceCar(PLAYER_CAR, 0, 0, 0);
    CollideCarWithObjects(PLAYER_CAR);
    ASSERT_EQ(BoxCount, 2);
    // The first box went into the second: the union runs from x -2000 to 6000, A along x.
    EXPECT_EQ(CollisionBoxes[0].a, 0);
    EXPECT_EQ(CollisionBoxes[1].x, 2000);
    EXPECT_EQ(CollisionBoxes[1].a, 4000);
    EXPECT_EQ(CollisionBoxes[1].b, 200);
    EXPECT_EQ(CollisionBoxes[1].z, 1500);
    EXPECT_EQ(CollisionBoxes[1].angle, 1024);

    // A traffic car gets the boxes unmerged.
    PlaceCar(5, 0, 0, 0);
    CollideCarWithObjects(5);
    ASSERT_EQ(BoxCount, 2);
    EXPECT_NE(CollisionBoxes[0].a, 0);
    EXPECT_NE(CollisionBoxes[1].a, 0);
}

TEST_F(StreetObjectTest, ChaseTrafficFarFromThePlayerIsLeftAloneWhereverTheCameraIs) {
    SetModel(0, {WALL}, 0);
    PlaceObject(0, 0, 0.0f, 0.0f, 1000.0f, 0);
    ChasePlayback = 1;
    struct REACH_CASE {
        int32_t playerX;
        bool collides;
    } cases[] = {{40000, true}, {44999, true}, {45000, false}, {90000, false}};
    for (const REACH_CASE& c : cases) {
        CAR_STATE* car = PlaceCar(30, 0, 0, 0);
        car->body.vel[2] = 300 * 4096;
        car->speed = 1;
        PlaceCar(PLAYER_CAR, c.playerX, 0, 0);
        CollideCarWithObjects(30);
        EXPECT_EQ(car->body.vel[2] != 300 * 4096, c.collides) << c.playerX;
    }
}

TEST_F(StreetObjectTest, BadCellsAndLinksAreRefused) {
    SetModel(0, {WALL}, 0);
    PlaceObject(0, 0, 0.0f, 0.0f, 1000.0f, 0);
    // Off the map on every side.
    for (int32_t x : {-30000, 30000})
        for (int32_t z : {-30000, 30000}) {
            PlaceCar(PLAYER_CAR, x, z, 0);
            CollideCarWithObjects(PLAYER_CAR);
            EXPECT_EQ(BoxCount, 0) << x << "," << z;
        }
    PlaceCar(PLAYER_CAR, 0, 0, 0);
    // A chain that loops, an object past the table and a model past the table.
    links[0].next = 0;
    CollideCarWithObjects(PLAYER_CAR);
    links[0] = CELL_LINK{int32_t(objects.size()) + 5, -1};
    CollideCarWithObjects(PLAYER_CAR);
    EXPECT_EQ(BoxCount, 0);
    links[0] = CELL_LINK{0, -1};
    objects[0].model = MODEL_TABLE_SIZE;
    CollideCarWithObjects(PLAYER_CAR);
    EXPECT_EQ(BoxCount, 0);
    // A car number past the table does nothing.
    CollideCarWithObjects(CAR_COUNT);
    CollideCarWithObjects(-1);
}

}  // namespace
