// Pedestrians on a hand-made town: one region of 16 x 16 road cells, every cell empty ground
// unless the test paves it or makes it road, the kit's motion files loaded as the game loads
// them, and helpers that put a pedestrian in a cell.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "car_harness.h"
#include "datakit/city_pedestrians.h"
#include "frontend/config.h"
#include "platform/general.h"
#include "vehicles/chairs.h"
#include "vehicles/roadusers.h"
#include "support/testdir.h"
#include "vehicles/mocap.h"
#include "vehicles/pedestrians.h"
#include "vehicles/traffic.h"
#include "world/roads_fixture.h"

namespace peds {

using town::CentreX;
using town::CentreZ;
using town::GRID;

// A grid of empty ground; paint marks cells.
inline ROAD_GRID_SPEC EmptyGrid() {
    return ROAD_GRID_SPEC{GRID, GRID, GRID, 1, 1, std::vector<uint16_t>(GRID * GRID, ROAD_ID_NONE),
                          std::vector<uint32_t>(GRID * GRID, town::Info(town::ROAD_MODEL, 0))};
}
inline void Pave(ROAD_GRID_SPEC& grid, int32_t c0, int32_t c1, int32_t r0, int32_t r1) {
    town::Fill(grid, c0, c1, r0, r1, ROAD_ID_PAVEMENT);
}
inline void MakeRoad(ROAD_GRID_SPEC& grid, int32_t c0, int32_t c1, int32_t r0, int32_t r1) {
    town::Fill(grid, c0, c1, r0, r1, 0);
}

class PedestrianTest : public testing::Test {
protected:
    void SetUp() override {
        ResetCarWorld();
        std::memset(&Offences, 0, sizeof Offences);
        MaxPedestrians = 32;
        OffRoadCellCount = 0;
        SeedRandom(0x2468ace, 0x1357);
        ASSERT_EQ(WritePedestrianMotion("."), 1);
        MocapSkeleton = MOCAP_SKELETON{};
        const char* files[MOCAP_ANIMATIONS] = {"WALK.MCD", "RUN.MCD", "DIVE.MCD", "SITTING.MCD"};
        for (int i = 0; i < MOCAP_ANIMATIONS; i++) {
            MocapBuffers[i] = static_cast<uint8_t*>(AllocateMemory(MOCAP_BUFFER_BYTES, __FILE__, __LINE__));
            MocapFrameCounts[i] = LoadMCD(files[i], MocapBuffers[i], 0, 0);
            MocapFrameBones[i] = LastMCDBones;
            ASSERT_GT(MocapFrameCounts[i], 0);
        }
        PedestriansEnabled = 1;
    }
    void TearDown() override {
        FreeMotionCapture();
        PedestriansEnabled = 0;
        town::UnloadTown();
        FreeChairCells();
        InitChairSlots();
    }

    void Load(const ROAD_GRID_SPEC& grid) {
        town::LoadTown(grid);
        InitPedestrians();
    }

    // A pedestrian standing at (x, z) on the ground, facing nowhere yet.
    static PEDESTRIAN* Place(float x, float z, int16_t kind = PED_WALKER) {
        const int32_t index = AllocPedestrian();
        EXPECT_GE(index, 0);
        if (index < 0) return nullptr;
        PEDESTRIAN* p = &Pedestrians[index];
        p->kind = kind;
        p->position[0] = x, p->position[2] = z, p->position[3] = 1.0f;
        std::memcpy(p->lastPavement, p->position, sizeof p->position);
        return p;
    }
    // A walker in the centre of a cell, heading for a neighbour.
    static PEDESTRIAN* Walker(int32_t column, int32_t row, int32_t direction) {
        PEDESTRIAN* p = Place(float(CentreX(column)), float(CentreZ(row)));
        p->direction = direction;
        SetPedestrianState(p, PED_WALKING);
        return p;
    }
    static int32_t ColumnOf(float x) { return int32_t(std::floor((x + 750.0f + 12000.0f) / 1500.0f)); }
    static int32_t RowOf(float z) { return int32_t(std::floor((12000.0f - z + 750.0f) / 1500.0f)); }

    TestDirectory directory;
};

}  // namespace peds
