// The level's car models at level start: missing ones are reported and play goes on, and models
// that do not fit a car's copy, or damaged models shaped unlike their clean ones, are refused
// before anything is copied.
#include <gtest/gtest.h>

#include <cstring>

#include "car_harness.h"
#include "car_models_fixture.h"
#include "vehicles/car_models.h"
#include "vehicles/cosmetics.h"

namespace {

// Appends vertices that no polygon uses, so only the vertex count changes: the box's 8 plus
// `extra`.
PackedModelSpec WithExtraVertices(int extra) {
    PackedModelSpec m = BoxCar();
    for (int i = 0; i < extra; i++) m.vertices.push_back({0.0f, 0.0f, float(i)});
    return m;
}

// Replaces the box's faces with `count` copies of one polygon, each with a plane of its own. The
// vertex count stays at 8, so only the polygon limit can be hit.
PackedModelSpec WithPolygons(int count) {
    PackedModelSpec m = BoxCar();
    m.polygons.clear();
    m.planes.clear();
    for (int i = 0; i < count; i++) {
        PackedPolygon p;
        p.type = 0;
        p.vertices = {0, 1, 3, 0};
        m.polygons.push_back(p);
        m.planes.push_back({0.0f, 0.0f, -1.0f, 100.0f});
    }
    return m;
}

// Runs InitCarModels over a model table the test chooses and hands back what it wrote to stderr.
// The shelf has to be filled first, since the car models are looked up there by name.
class CarModelLoad : public ::testing::Test {
protected:
    void SetUp() override { ResetCarWorld(); }
    void TearDown() override { FreeDamageTexturePage(); }
    std::string Load(const std::vector<std::pair<std::string, PackedModelSpec>>& models) {
        shelf.Fill(models);
        testing::internal::CaptureStderr();
        InitCarModels();
        return testing::internal::GetCapturedStderr();
    }
    // CleanModels, DamagedModels and LowModels point straight into the shelf's memory, so it must
    // live as long as the checks. Another Load replaces that memory, and pointers taken before it
    // are stale.
    ModelShelf shelf;
};

TEST_F(CarModelLoad, EveryMissingModelIsReportedWithItsTextAndPlayGoesOn) {
    const std::string boxes = Load({{"CIVCAR2CLEAN", BoxCar()}, {"CIVCAR2DAM", BoxCar()}, {"CIVCAR2LOW", BoxCar()}});
    for (const char* text : {"ERROR IN _LEVEL_ DATA: Could not find clean player car model.\n Change name in LEV file.",
                             "ERROR IN _LEVEL_ DATA: Could not find damaged player car model.\n Change name in LEV file.",
                             "ERROR IN _LEVEL_ DATA: Could not find low cop car model.\n Change name in LEV file.",
                             "ERROR IN _LEVEL_ DATA: Could not find damaged bad guy model.\n Change name in LEV file.",
                             "CIVCAR1CLEAN: Could not find clean civ car model.\n Change name in LEV file.",
                             "CIVCAR9LOW: Could not find low civ car model.\n  Change name in LEV file."})
        EXPECT_NE(boxes.find(text), std::string::npos) << text << "\n" << boxes;
    EXPECT_EQ(boxes.find("CIVCAR2"), std::string::npos) << "the models that are there are not reported";
    EXPECT_EQ(boxes.find("low bad guy"), std::string::npos) << "the bad guy's low model is needed only when used";
    EXPECT_EQ(CleanModels[0], nullptr);
    // The CIVCAR number plus two is the model index: CIVCAR2 fills entry 4 and CIVCAR1 entry 3,
    // while entry 0 is the player's.
    EXPECT_EQ(CleanModels[4], shelf.Get(0));
    EXPECT_EQ(DamagedModels[4], shelf.Get(1));
    EXPECT_EQ(LowModels[4], shelf.Get(2));
    EXPECT_EQ(CarHealth[0], CAR_HEALTH_WHOLE);
    EXPECT_EQ(DentCar(-1), CAR_HEALTH_WHOLE) << "a car without a model still has its health";
}

TEST_F(CarModelLoad, ThePlayersLowModelIsItsCleanOneAndItsCopyIsLoaded) {
    Load({{"PLAYER1CLEAN", BoxCar()}, {"PLAYER1DAM", BoxCar()}});
    EXPECT_EQ(LowModels[0], CleanModels[0]);
    EXPECT_EQ(std::memcmp(CarVertices[0], CleanModels[0]->vertices, 8 * sizeof(VECTOR)), 0);
    EXPECT_EQ(PolygonBytes[0], 6 * LayoutOfType(1).size);
}

TEST_F(CarModelLoad, ModelsBeyondACarsBuffersAreRefused) {
    // Each limit is tried at its last accepted count and one past it. With the box's 8 corners,
    // 252 extra vertices make 260, which is accepted, and 253 make 261, which is refused.
    const struct {
        const char* what;
        PackedModelSpec model;
        bool refused;
    } cases[] = {
        {"260 vertices", WithExtraVertices(CAR_VERTEX_LIMIT - 8), false},
        {"261 vertices", WithExtraVertices(CAR_VERTEX_LIMIT - 7), true},
        {"368 polygons", WithPolygons(CAR_POLYGON_LIMIT), false},
        {"369 polygons", WithPolygons(CAR_POLYGON_LIMIT + 1), true},
    };
    for (const auto& c : cases) {
        // Fills the car's copy with one repeated byte, so its first two vertices have equal x.
        // Corners 0 and 1 of the box lie on opposite sides in x, so a copied model would break
        // that equality.
        std::memset(CarVertices[1], 0x7f, sizeof CarVertices[1]);
        const std::string boxes = Load({{"CIVCAR1CLEAN", c.model}, {"CIVCAR1DAM", c.model}, {"CIVCAR1LOW", BoxCar()}});
        const bool reported = boxes.find("InitCarModels: car model 3 has") != std::string::npos;
        EXPECT_EQ(reported, c.refused) << c.what << "\n" << boxes;
        EXPECT_EQ(CleanModels[3] == nullptr, c.refused) << c.what;
        EXPECT_EQ(DamagedModels[3] == nullptr, c.refused) << c.what;
        Cars[1].model = 3;
        // SetCarModel and DentCar take a slot one below the index in Cars: slot 0 is Cars[1], and
        // slot -1 is the player's car.
        SetCarModel(0);
        EXPECT_EQ(CarHealth[1], CAR_HEALTH_WHOLE);
        if (c.refused) {
            EXPECT_EQ(CarVertices[1][0].x, CarVertices[1][1].x) << "nothing copied for " << c.what;
        }
    }
}

TEST_F(CarModelLoad, ADamagedModelShapedUnlikeItsCleanOneIsRefusedAndDentsNothing) {
    const std::string boxes =
        Load({{"CIVCAR1CLEAN", BoxCar()}, {"CIVCAR1DAM", WithExtraVertices(1)}, {"CIVCAR1LOW", BoxCar()}});
    // The damaged model has 9 vertices against the clean model's 8. Only the damaged one is
    // dropped; the clean one stays usable.
    EXPECT_NE(boxes.find("InitCarModels: damaged car model 3 does not match its clean model"), std::string::npos)
        << boxes;
    EXPECT_NE(CleanModels[3], nullptr);
    EXPECT_EQ(DamagedModels[3], nullptr);
    for (int v = 0; v < 8; v++) EXPECT_EQ(VertexDeltas[3][v].dx, 0.0f);
    std::memset(DentVertexTable[3], 0, sizeof DentVertexTable[3]);  // every zone lists vertex 0
    Cars[1].model = 3;
    // Zone 0 is damaged and lists vertex 0, so that is the vertex a dent would move. Its x staying
    // at the clean value shows that DentCar changes nothing when the damaged model was refused.
    Cars[1].damageZones[0] = 4096;
    SetCarModel(0);
    DentCar(0);
    EXPECT_EQ(CarVertices[1][0].x, CleanModels[3]->vertices[0].x);
}

TEST_F(CarModelLoad, ThePlayersCosmeticsAreThoseOfItsCarType) {
    PlayerCarType = 5;
    // Cleared first, so a match can only come from the copy and not from the record ResetCarWorld
    // put there.
    std::memset(&CarCosmetics[0], 0, sizeof CarCosmetics[0]);
    CopyPlayerCarCosmetics();
    EXPECT_EQ(std::memcmp(&CarCosmetics[0], &PlayerCarCosmetics[5], sizeof(CAR_COSMETICS)), 0);
    PlayerCarType = 99;  // out of range: the first type
    CopyPlayerCarCosmetics();
    EXPECT_EQ(std::memcmp(&CarCosmetics[0], &PlayerCarCosmetics[0], sizeof(CAR_COSMETICS)), 0);
}

}  // namespace
