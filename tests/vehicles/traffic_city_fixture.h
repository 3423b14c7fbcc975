// The sample city's road grid, streamed in around the player's car as the game does, with the
// traffic set up on it and a tick that runs the traffic and the car physics.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "car_harness.h"
#include "datakit/city_lumps.h"
#include "datakit/city_meshes.h"
#include "datakit/city_plan.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "platform/general.h"
#include "vehicles/cops.h"
#include "vehicles/traffic.h"
#include "world/roads_fixture.h"

class TrafficCityTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        BuildCityPlan(CITY_DEFAULT_SEED);
        BuildCityTextures();
        BuildCityModels();
        Roads_ = new CITY_ROAD_LUMPS(EncodeCityRoadLumps());
        Map_ = new LUMP_BYTES(EncodeCityMapLump());
    }
    static void TearDownTestSuite() {
        delete Roads_;
        delete Map_;
    }

    void SetUp() override {
        ResetCarWorld();
        InvCellSize = 1.0f / 3000.0f;
        AllocRegionData();
        AllocRoadTiles();
        ASSERT_EQ(FeedLump(LoadMapCells, *Map_).result, 1);
        ASSERT_EQ(FeedLump(LoadRoadIds, Roads_->roadIds).result, 1);
        ASSERT_EQ(FeedLump(LoadCellInfo, Roads_->cellInfo).result, 1);
        ASSERT_EQ(FeedLump(LoadRoads, Roads_->roads).result, 1);
        ASSERT_EQ(FeedLump(LoadJunctions, Roads_->junctions).result, 1);
        ASSERT_EQ(FeedLump(LoadRoadBounds, Roads_->roadBounds).result, 1);
        ASSERT_EQ(FeedLump(LoadJunctionPositions, Roads_->junctionPositions).result, 1);
        ASSERT_EQ(FeedLump(LoadGroundPatches, Roads_->groundPatches).result, 1);
        MaxTrafficCars = 32;
        MaxCops = 0;
        CurrentCity = 0;
        UseBadGuyModel = UseCopModel = 0;
        SeedRandom(0x1234567, 0x89);
        ResetTrafficLights();
        MovePlayer(CityPlan.start.x, CityPlan.start.z);
        BuildSpawnRing();
        InitTraffic();
    }
    void TearDown() override {
        FreeMapRegions();
        FreeRegionData();
        FreeRoadTiles();
    }

    // The player's car stands at (x, z); the regions around it stream in.
    static void MovePlayer(int32_t x, int32_t z) {
        PlaceCar(PLAYER_CAR, x, z, 0);
        InitMapRegions();
    }

    // One game tick of the road users: traffic control, then the bodies.
    static void Tick() {
        DynamicsQueueCount = 0;
        UpdateTraffic();
        StepCarPhysics();
        TickCounter++;
    }

    static int32_t CellDistanceSquared(const CAR_STATE& a, const CAR_STATE& b) {
        const int32_t dx = int32_t(float(std::abs(a.position[0] - b.position[0])) * (1.0f / 1500.0f));
        const int32_t dz = int32_t(float(std::abs(a.position[2] - b.position[2])) * (1.0f / 1500.0f));
        return dx * dx + dz * dz;
    }

    static CITY_ROAD_LUMPS* Roads_;
    static LUMP_BYTES* Map_;
    TestDirectory directory;
};

inline CITY_ROAD_LUMPS* TrafficCityTest::Roads_;
inline LUMP_BYTES* TrafficCityTest::Map_;
