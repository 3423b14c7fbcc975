// The sample city's street furniture and bench seats as the game finds them in the kit's level:
// the smash table resolves every furniture model, each planned object stands in the map at
// the ground, a car running into one knocks it flying, and every bench carries a chair that
// the chair lump delivers and that a knocked bench claims.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <tuple>

#include "datakit/city_chairs.h"
#include "datakit/city_level.h"
#include "datakit/city_meshes.h"
#include "datakit/city_plan.h"
#include "datakit/city_street_objects.h"
#include "level_test_fixture.h"
#include "vehicles/chairs.h"
#include "vehicles/collisions.h"
#include "vehicles/cosmetics.h"
#include "Engine/3dfx/model.h"
#include "Engine/3dfx/screen.h"
#include "vehicles/roadusers.h"
#include "world/regions.h"
#include "world/roadbits.h"
#include "world/smashables.h"

namespace {

// Miami's smashable street kinds: every row of the smash table that suits the city. The car-park
// barriers belong to the interview level, the red phone box to Newcastle and the training cones
// to the training ground. The tar drums stand fast: their smoke rises from where they stand.
const char* const FurnitureNames[] = {
    "BIN1",   "FIREH",  "CONE",   "PAPERBOX", "BENCH",    "CONE1",    "CONE2",  "CONE3",   "BIGCONE",   "BALLARD",
    "BALLARD2", "SKIP", "BIN2",   "BOX1",     "BOX2",     "BARR1",    "FENCE",  "PHONE",   "PHONE1",    "EBOX",
    "SIGN1",  "SIGN2",  "SIGN3",  "SIGN4",    "SIGN5",    "SIGN6",    "TABLE",  "TABLE2",  "PARK_M",    "PARASOL",
    "UMBRELLA", "CHAIR", "CHAIR2", "BOARD1",  "BOARD2",   "BOARD3",   "PAPERBOX2", "DRUM",  "HOTDOGS"};
const char* const OtherCitiesNames[] = {"CP_BARRIER", "CP_BARR2", "PHONE2", "TRAININGCONES1"};
constexpr size_t PLACED_STREET_KINDS = std::size(FurnitureNames) - 1;  // the bench is a park prop

class CityStreetObjectsTest : public LevelTest {
  protected:
    void SetUp() override {
        LevelTest::SetUp();
        ASSERT_EQ(WriteCityLevel("."), 1);
        AllocRegionData();
        AllocRoadTiles();
        InitChairSlots();
        ASSERT_EQ(LoadLevel(), 1) << Log();
        ResolveSmashObjects();
        ResetFlyingObjects();
    }
    void TearDown() override {
        ResetFlyingObjects();
        FreeChairs();
        FreeMapRegions();
        FreeRegionData();
        FreeRoadTiles();
        LevelTest::TearDown();
    }

    static const SMASH_OBJECT* SmashRowOf(const CELL_OBJECT& o) {
        if (o.model < 0 || o.model >= ModelCount) return nullptr;
        for (const SMASH_OBJECT* row = SmashObjects; row->name; row++)
            if (row->model && row->model == ModelTable[o.model]) return row;
        return nullptr;
    }

    // Streams in the regions round (x, z) and returns the map object of that model standing
    // exactly there, linked from the map cell that holds the point; null when there is none.
    static CELL_OBJECT* FindObjectAt(int32_t model, int32_t x, int32_t z) {
        Cars[PLAYER_CAR] = CAR_STATE{};
        Cars[PLAYER_CAR].position[0] = x;
        Cars[PLAYER_CAR].position[2] = z;
        InitMapRegions();
        const int column = int((float(x) + float(MapHalfWidth)) * InvCellSize);
        const int row = int((float(z) + float(MapHalfDepth)) * InvCellSize);
        const int rx = column / MapRegionSize, rz = row / MapRegionSize;
        const int slot = (rx & 1) | ((rz & 1) << 1);
        if (ResidentRegions[slot] != rx + rz * MapRegionsAcross) return nullptr;
        const int index = slot * MapRegionSize * MapRegionSize + (column - rx * MapRegionSize) +
                          (row - rz * MapRegionSize) * MapRegionSize;
        for (int link = RegionCells[index]; link >= 0; link = CellObjectLinks[link].next) {
            CELL_OBJECT& o = CellObjects[CellObjectLinks[link].object];
            if (o.model == model && o.x == float(x) && o.z == float(z)) return &o;
        }
        return nullptr;
    }
};

TEST_F(CityStreetObjectsTest, EveryFurnitureModelIsASmashableTheGameResolves) {
    for (const char* name : FurnitureNames) {
        const SMASH_OBJECT* row = SmashObjects;
        while (row->name && std::string(row->name) != name) row++;
        ASSERT_NE(row->name, nullptr) << name;
        ASSERT_NE(row->model, nullptr) << name << " is not in the level";
        EXPECT_EQ(row->model, FindModel(name));
        EXPECT_NE(row->model->worldFlags & CITY_WORLD_SMASHABLE, 0u) << name;
        EXPECT_NE(row->model->boxes, nullptr) << name << " has nothing for a car to hit";
    }
    for (const char* name : OtherCitiesNames) EXPECT_EQ(FindModel(name), nullptr) << name << " does not suit Miami";
}

// Every planned object is in the map where the plan puts it, on the ground of a pavement cell
// beside a lane, or of a square, a park's edge or the quay; every kind is used, and the start's
// streets are clear.
TEST_F(CityStreetObjectsTest, ThePlannedFurnitureStandsOnThePavementsInTheMap) {
    const std::vector<CITY_STREET_OBJECT> planned = CityStreetObjects();
    ASSERT_GT(planned.size(), 100u);
    std::map<std::string, int> kinds;
    for (const CITY_STREET_OBJECT& p : planned) {
        const int c = CityColumnAt(p.x), r = CityRowAt(p.z);
        ASSERT_TRUE(CityCellOnGrid(c, r));
        const uint8_t ground = CityPlan.cells[r][c].ground;
        EXPECT_TRUE(ground == CITY_GROUND_PAVEMENT || ground == CITY_GROUND_SQUARE || ground == CITY_GROUND_PARK ||
                    ground == CITY_GROUND_QUAY)
            << CityModels[p.model].name << " at " << p.x << "," << p.z << " on ground " << int(ground);
        const int64_t dx = p.x - CityPlan.start.x, dz = p.z - CityPlan.start.z;
        EXPECT_GE(dx * dx + dz * dz, int64_t(CITY_START_CLEARANCE) * CITY_START_CLEARANCE);
        kinds[CityModels[p.model].name]++;
    }
    EXPECT_EQ(kinds.size(), PLACED_STREET_KINDS);
    // Streaming a region per object is slow: check a spread of them.
    for (size_t i = 0; i < planned.size(); i += planned.size() / 23) {
        const CITY_STREET_OBJECT& p = planned[i];
        const CELL_OBJECT* o = FindObjectAt(p.model, p.x, p.z);
        ASSERT_NE(o, nullptr) << "object " << i << " at " << p.x << "," << p.z;
        ASSERT_NE(SmashRowOf(*o), nullptr) << CityModels[p.model].name;
        EXPECT_NEAR(-o->y, CityGroundHeightAt(float(p.x), float(p.z)), 0.5f);
    }
}

// A car running at the object through the game's box collision knocks it flying and drives on.
TEST_F(CityStreetObjectsTest, ACarRunningIntoFurnitureKnocksItFlying) {
    CarCosmetics[0] = CityCosmetics[0];
    const std::vector<CITY_STREET_OBJECT> planned = CityStreetObjects();
    std::map<uint16_t, CITY_STREET_OBJECT> firstOfKind;
    for (const CITY_STREET_OBJECT& p : planned) firstOfKind.emplace(p.model, p);
    ASSERT_EQ(firstOfKind.size(), PLACED_STREET_KINDS);
    for (const auto& [model, p] : firstOfKind) {
        const std::string name = CityModels[model].name;
        CELL_OBJECT* o = FindObjectAt(model, p.x, p.z);
        ASSERT_NE(o, nullptr) << name;
        const int32_t ground = int32_t(-o->y);
        CAR_STATE& car = Cars[PLAYER_CAR];
        car = CAR_STATE{};
        car.id = uint8_t(PlayerCarIndex);
        // 700 units short of the object along +x, closing at 300 units a tick.
        car.physicsPosition[0] = p.x - 700;
        car.physicsPosition[1] = ground;
        car.physicsPosition[2] = p.z;
        car.heading = 1024;
        car.body.vel[0] = 300 * 4096;
        car.speed = 300;
        const float point[3] = {float(car.physicsPosition[0]), float(ground), float(p.z)};
        CollideModelBoxes(o, point, &car, 1, ModelTable[model], model, 0);
        EXPECT_EQ(o->x, KNOCKED_AWAY_X) << name;
        EXPECT_GE(GetFlyingAge(o), 0) << name;
        EXPECT_EQ(car.body.vel[0], 300 * 4096) << name << ": the car should drive through";
    }
    EXPECT_EQ(SmashCount, int32_t(PLACED_STREET_KINDS));
}

TEST_F(CityStreetObjectsTest, EveryBenchHasAChairTheLumpDelivers) {
    int benches = 0;
    for (int i = 0; i < CityPlan.propCount; i++) benches += CityPlan.props[i].kind == CITY_PROP_BENCH;
    ASSERT_GT(benches, 0);
    EXPECT_EQ(ChairCount, benches);
    const std::string log = Log();
    EXPECT_NE(log.find("ProcessChairLump completed successfully (" + std::to_string(benches) + " chairs retrieved)"),
              std::string::npos)
        << log;
    for (const char* fault : {"incompatible version", "no chairs", "Unable to allocate", "Failed to Add"})
        EXPECT_EQ(log.find(fault), std::string::npos) << fault;
    MapCellSize = CITY_MAP_CELL_SIZE;
    for (int i = 0; i < CityPlan.propCount; i++) {
        const CITY_PROP& p = CityPlan.props[i];
        if (p.kind != CITY_PROP_BENCH) continue;
        const int32_t cell = GetChairCellOf(p.x, p.z);
        ASSERT_GE(cell, 0);
        const CHAIR_CELL* record = ChairCells[cell];
        ASSERT_NE(record, nullptr) << "bench " << i;
        bool found = false;
        for (int32_t k = 0; k < record->count && !found; k++) {
            const CHAIR& chair = record->chairs[k];
            found = chair.x == p.x && chair.z == p.z;
            if (found) {
                // A sitter's pitch (first angle less 2048) is level; the seat faces along the bench's turn.
                EXPECT_EQ((chair.pitch - 2048) & 0xfff, 0);
                EXPECT_EQ(chair.yaw, p.rotation & 0xfff);
            }
        }
        EXPECT_TRUE(found) << "no chair at bench " << i;
    }
}

// Knocking a bench over takes its seat: the chair at its exact spot is claimed.
TEST_F(CityStreetObjectsTest, AKnockedBenchTakesItsChair) {
    const CITY_PROP* bench = nullptr;
    for (int i = 0; i < CityPlan.propCount && !bench; i++)
        if (CityPlan.props[i].kind == CITY_PROP_BENCH) bench = &CityPlan.props[i];
    ASSERT_NE(bench, nullptr);
    CELL_OBJECT* o = FindObjectAt(CITY_MODEL_BENCH, bench->x, bench->z);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(IsChairTaken(bench->x, bench->z), 0);
    const int32_t impact[3] = {200, -17, 0};
    EXPECT_EQ(KnockObject(o, impact), 0);
    EXPECT_EQ(IsChairTaken(bench->x, bench->z), 1);
}

// The lump round-trips the chair records byte for byte through the game's reader, in any cell.
TEST(CityChairLumpTest, TheEncoderWritesWhatTheReaderReads) {
    const CHAIR a{-1234, 5678, 0, 2048, 1024, 0, 0}, b{99, -3, 1, 2000, 3000, 12, 0};
    const std::vector<CHAIR_LIST_SPEC> lists = {{7, {a, b}}, {0, {}}, {15, {b}}};
    const LUMP_BYTES bytes = EncodeChairLump(4, 4, lists);
    ASSERT_EQ(bytes.size(), 20u + 3 * 12 + 3 * sizeof(CHAIR));
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    InitChairSlots();
    EXPECT_EQ(ProcessChairLump(file, int32_t(bytes.size())), 1);
    EXPECT_EQ(std::ftell(file), long(bytes.size()));
    std::fclose(file);
    ASSERT_EQ(ChairCellsAcross, 4);
    ASSERT_EQ(ChairCellsDown, 4);
    EXPECT_EQ(ChairCount, 3);
    ASSERT_NE(ChairCells[7], nullptr);
    ASSERT_EQ(ChairCells[7]->count, 2);
    EXPECT_EQ(std::memcmp(&ChairCells[7]->chairs[0], &a, sizeof a), 0);
    CHAIR readB = ChairCells[7]->chairs[1];
    EXPECT_EQ(readB.flags, 0);  // occupancy never comes from the file
    readB.flags = b.flags;
    EXPECT_EQ(std::memcmp(&readB, &b, sizeof b), 0);
    ASSERT_NE(ChairCells[15], nullptr);
    EXPECT_EQ(ChairCells[15]->chairs[0].roll, 12);
    FreeChairs();
}

}  // namespace
