// Dents on a small box car: an impact at a zone moves exactly the vertices that zone lists, by
// the zone's damage / 4096 of the way to the damaged shape, and the planes, the damaged polygons
// and the health follow.
#include <gtest/gtest.h>

#include <cstring>

#include "car_harness.h"
#include "car_models_fixture.h"
#include "vehicles/car_models.h"

namespace {

// Checks car dents by giving a box car a clean and a damaged shape that differ by one fixed
// offset, so a vertex's displacement tells directly how far it was moved. The fixture loads the
// models, empties the civilian dent lists and damage codes, and binds a civilian model to car 1. A
// test then fills lists or codes, writes damage into the car's zones, calls DentCar or the dent
// queue, and compares the car's own vertices, planes, polygons and health with the clean model.
constexpr float MOVE_X = 512.0f, MOVE_Y = 256.0f, MOVE_Z = -1024.0f;  // damaged - clean, every vertex
constexpr int CIVILIAN = 3;                                           // "CIVCAR1..."
// Slot n stands for car n + 1, so slot 0 is car 1 and slot -1 is the player's car 0.
constexpr int CAR = 1, SLOT = 0;

PackedModelSpec DamagedBox() {
    PackedModelSpec m = BoxCar();
    for (auto& v : m.vertices) v = {v[0] + MOVE_X, v[1] + MOVE_Y, v[2] + MOVE_Z};
    // A colour of its own lets a test tell a damaged polygon from a clean one after the swap.
    for (auto& p : m.polygons) p.colours[0] = {10, 20, 30};
    return m;
}

class Denting : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCarWorld();
        shelf.Fill({{"PLAYER1CLEAN", BoxCar()}, {"PLAYER1DAM", DamagedBox()}, {"CIVCAR1CLEAN", BoxCar()},
                    {"CIVCAR1DAM", DamagedBox()}, {"CIVCAR1LOW", BoxCar()}});
        std::memset(PlayerDentLists, DENT_LIST_END, sizeof PlayerDentLists);
        testing::internal::CaptureStderr();  // the boxes of the models this level leaves out
        InitCarModels();
        boxes = testing::internal::GetCapturedStderr();
        // Cleared after InitCarModels, so nothing the load put there can move a vertex or swap a
        // polygon that a test did not ask for.
        std::memset(DentVertexTable[CIVILIAN], DENT_LIST_END, sizeof DentVertexTable[CIVILIAN]);
        std::memset(DamageCodes[CIVILIAN], 0, sizeof DamageCodes[CIVILIAN]);
        Cars[CAR].model = CIVILIAN;
        SetCarModel(SLOT);
    }
    void TearDown() override { FreeDamageTexturePage(); }
    // Writes no end marker: the list ends because SetUp filled the row with DENT_LIST_END. A
    // shorter list written over a longer one would keep the old tail.
    static void List(int zone, std::initializer_list<uint8_t> vertices) {
        int k = 0;
        for (uint8_t v : vertices) DentVertexTable[CIVILIAN][zone][k++] = v;
    }
    static void ExpectMoved(int vertex, float amount) {
        // The expected place is measured from the clean model, not from the last dent. The offsets
        // divide evenly for the amounts used, so exact comparison holds: 400 gives 50, 25 and
        // -100.
        const VECTOR& clean = CleanModels[CIVILIAN]->vertices[vertex];
        const VECTOR& now = CarVertices[CAR][vertex];
        EXPECT_EQ(now.x, clean.x + amount * MOVE_X / 4096.0f) << "vertex " << vertex;
        EXPECT_EQ(now.y, clean.y + amount * MOVE_Y / 4096.0f) << "vertex " << vertex;
        EXPECT_EQ(now.z, clean.z + amount * MOVE_Z / 4096.0f) << "vertex " << vertex;
    }
    ModelShelf shelf;
    std::string boxes;
};

TEST_F(Denting, AZoneMovesItsListedVerticesByItsDamageAndAVertexOfTwoZonesByTheirAverage) {
    List(0, {0, 1});
    List(1, {1, 2});
    List(3, {4});
    Cars[CAR].damageZones[0] = 2048;
    Cars[CAR].damageZones[1] = 1024;
    Cars[CAR].damageZones[3] = 5000;  // beyond the whole way: capped
    DentCar(SLOT);
    // Vertex 1 is in zones 0 and 1, so it gets (2048 + 1024) / 2 = 1536. Vertex 4 gets 4096 from
    // the capped 5000, and vertices in no list stay at 0.
    const float expected[8] = {2048, 1536, 1024, 0, 4096, 0, 0, 0};
    for (int v = 0; v < 8; v++) ExpectMoved(v, expected[v]);
}

TEST_F(Denting, EveryDentStartsAgainFromTheCleanShape) {
    List(2, {5, 6});
    Cars[CAR].damageZones[2] = 4000;
    DentCar(SLOT);
    // Less damage than before must pull the vertices back: 400 counts from the clean shape, not on
    // top of the earlier 4000.
    Cars[CAR].damageZones[2] = 400;
    DentCar(SLOT);
    ExpectMoved(5, 400);
    ExpectMoved(6, 400);
    Cars[CAR].damageZones[2] = 0;
    DentCar(SLOT);
    for (int v = 0; v < 8; v++) ExpectMoved(v, 0);
}

TEST_F(Denting, PlanesAreRebuiltFromTheDentedCorners) {
    DentCar(SLOT);
    for (int i = 0; i < 6; i++) {
        const PLANE& want = CleanModels[CIVILIAN]->planes[i];
        const PLANE& got = CarPlanes[CAR][i];
        EXPECT_FLOAT_EQ(got.nx, want.nx) << i;
        EXPECT_FLOAT_EQ(got.ny, want.ny) << i;
        EXPECT_FLOAT_EQ(got.nz, want.nz) << i;
        EXPECT_FLOAT_EQ(got.d, want.d) << i;
    }
    // The face also slides in y and z, but that keeps it in its own plane, so the normal stays and
    // only d changes, to -(100 + 512) = -612.
    List(0, {1, 3, 5, 7});  // the whole +x face slides the whole way
    Cars[CAR].damageZones[0] = 4096;
    DentCar(SLOT);
    EXPECT_FLOAT_EQ(CarPlanes[CAR][0].nx, -1.0f);
    EXPECT_FLOAT_EQ(CarPlanes[CAR][0].d, -(100.0f + MOVE_X));
}

TEST_F(Denting, HealthFollowsTheWorstZone) {
    const struct {
        int32_t damage, health;
    } cases[] = {{0, 50}, {63, 50}, {64, 49}, {2048, 18}, {3263, 0}, {3264, 0}, {4095, 0}};
    // The cases fit 50 less one for each full 64 of damage, held at zero: 2048 / 64 = 32 leaves
    // 18, and 3264 / 64 = 51 would give -1.
    for (const auto& c : cases) {
        Cars[CAR].damageZones[4] = c.damage;
        EXPECT_EQ(DentCar(SLOT), c.health) << c.damage;
        EXPECT_EQ(CarHealth[CAR], c.health) << c.damage;
    }
}

TEST_F(Denting, DamagedPolygonsReplaceCleanOnesOnlyPastTheirZonesThreshold) {
    DamageCodes[CIVILIAN][0] = 1;  // front
    DamageCodes[CIVILIAN][2] = 3;  // side, zone 2
    const POLYGON_LAYOUT layout = LayoutOfType(1);
    auto colour = [&](int polygon) { return PolygonFloats(CarPolygons[CAR] + polygon * layout.size, layout.colour)[0]; };
    // Taken before any dent, as the reference for the comparisons below.
    const float clean = colour(0);
    const struct {
        int zone;
        int32_t damage;
        int polygon;
        bool swapped;
    } cases[] = {{0, 1323, 0, false}, {1, 1324, 0, true}, {2, 1000, 2, false}, {2, 1001, 2, true}, {5, 4000, 2, false}};
    for (const auto& c : cases) {
        // Starts from a fresh clean copy: the reload mark stops SetCarModel from keeping the old
        // one. Otherwise polygon 2, swapped at damage 1001, could still be swapped in the zone 5
        // case.
        SetCarModel(-1);
        Cars[CAR].model = CIVILIAN;
        CurrentCarModel[CAR] = CAR_MODEL_RELOAD;
        SetCarModel(SLOT);
        std::memset(Cars[CAR].damageZones, 0, sizeof Cars[CAR].damageZones);
        Cars[CAR].damageZones[c.zone] = c.damage;
        DentCar(SLOT);
        EXPECT_EQ(colour(c.polygon) != clean, c.swapped) << "zone " << c.zone << " damage " << c.damage;
        EXPECT_EQ(colour(1), clean) << "a polygon without a damage code stays clean";
    }
}

TEST_F(Denting, QueuedDentsAreAllProcessedAfterTheStep) {
    List(0, {0});
    Cars[CAR].damageZones[0] = 4096;
    Cars[0].damageZones[0] = 4096;
    // The same slot is queued twice with the player's car between, and the repeat must not move
    // the vertex further than 4096.
    QueueCarDent(SLOT);
    QueueCarDent(-1);
    QueueCarDent(SLOT);
    ProcessCarDents();
    EXPECT_EQ(DentQueueCount, 0);
    ExpectMoved(0, 4096);
    EXPECT_EQ(CarHealth[0], 0);
}

TEST_F(Denting, ATrafficCarKeepsItsCopyWhenRecreatedWithTheSameModelButThePlayersAlwaysReloads) {
    List(0, {0});
    Cars[CAR].damageZones[0] = 4096;
    DentCar(SLOT);
    SetCarModel(SLOT);  // the dent marked the copy for a reload
    ExpectMoved(0, 0);
    // A value no model holds serves as a marker: it survives if the copy is kept and vanishes if
    // the model is loaded again.
    CarVertices[CAR][0].x = 12345.0f;
    SetCarModel(SLOT);
    EXPECT_EQ(CarVertices[CAR][0].x, 12345.0f);
    CarVertices[0][0].x = 12345.0f;
    SetCarModel(-1);
    EXPECT_EQ(CarVertices[0][0].x, CleanModels[0]->vertices[0].x);
}

}  // namespace
