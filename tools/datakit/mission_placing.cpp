// Placing Miami's mission designs on the roads of another city's plan.
#include "datakit/mission_placing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "datakit/city_plan.h"
#include "datakit/city_styles.h"
#include "datakit/missions.h"

namespace {

// Miami's two start lanes: the first avenue's (level 0 of each game) and the second's.
constexpr int32_t MIAMI_FIRST_X = -10500, MIAMI_SECOND_X = 24000, MIAMI_START_Z = -7500;
constexpr int SNAP_RADIUS = 60;  // road cells searched round a point

enum SNAP_KIND { SNAP_ROAD, SNAP_JUNCTION, SNAP_NORTH_LANE };

uint8_t MiamiGround[CITY_GRID_HEIGHT][CITY_GRID_WIDTH];
int32_t StartShiftX[2], StartShiftZ[2];  // Miami's start lane to the city's, by avenue

bool IsNorthLane(int column, int row) {
    const CITY_CELL& cell = CityPlan.cells[row][column];
    if (cell.ground != CITY_GROUND_LANE || cell.road >= CITY_JUNCTION_CELL) return false;
    const CITY_ROAD& road = CityPlan.roads[cell.road];
    return road.axis == 0 && (road.laneBits >> (column - road.col0) & 1);
}

bool FitsKind(int column, int row, SNAP_KIND kind) {
    const uint8_t ground = CityPlan.cells[row][column].ground;
    if (kind == SNAP_NORTH_LANE) return IsNorthLane(column, row);
    if (kind == SNAP_JUNCTION) return ground == CITY_GROUND_JUNCTION;
    return ground == CITY_GROUND_LANE || ground == CITY_GROUND_JUNCTION;
}

// The point itself when its cell fits, else the centre of the nearest cell that does.
void SnapPoint(int32_t* x, int32_t* z, SNAP_KIND kind) {
    const int column = CityColumnAt(*x), row = CityRowAt(*z);
    if (CityCellOnGrid(column, row) && FitsKind(column, row, kind)) return;
    int64_t best = INT64_MAX;
    int32_t bestX = *x, bestZ = *z;
    for (int r = row - SNAP_RADIUS; r <= row + SNAP_RADIUS; r++)
        for (int c = column - SNAP_RADIUS; c <= column + SNAP_RADIUS; c++) {
            if (!CityCellOnGrid(c, r) || !FitsKind(c, r, kind)) continue;
            const int64_t dx = CityCellCentreX(c) - *x, dz = CityCellCentreZ(r) - *z;
            if (dx * dx + dz * dz >= best) continue;
            best = dx * dx + dz * dz;
            bestX = CityCellCentreX(c), bestZ = CityCellCentreZ(r);
        }
    *x = bestX, *z = bestZ;
}

bool WasMiamiJunction(int32_t x, int32_t z) {
    const int column = CityColumnAt(x), row = CityRowAt(z);
    return CityCellOnGrid(column, row) && MiamiGround[row][column] == CITY_GROUND_JUNCTION;
}

// How far a script's points move: as far as its start does, so that a course laid round the
// start (the lap games') stays round it.
struct SHIFT {
    int32_t x, z;
};

// Where a Miami point of a script lies in the city.
void PlacePoint(int32_t* x, int32_t* z, const SHIFT& shift, SNAP_KIND kind) {
    if (kind == SNAP_ROAD && WasMiamiJunction(*x, *z)) kind = SNAP_JUNCTION;
    *x += shift.x;
    *z += shift.z;
    SnapPoint(x, z, kind);
}

// The parameters of a command that are points: the index of each x (its z follows, or comes
// two on where a height lies between).
struct POINT_COMMAND {
    const char* keyword;
    int firstX, step, count, zOffset;
};

const POINT_COMMAND PointCommands[] = {
    {"SETPLAYERPOSITION", 0, 2, 1, 1}, {"SETTARGET", 2, 2, 1, 1},   {"CHECKPOINT", 1, 2, 1, 1},
    {"SPAWNCOPS", 2, 3, 8, 1},         {"LAMPPOSITION", 1, 3, 1, 2}, {"ADDCIVCAR", 5, 2, 1, 1},
    {"PLAY3DSOUND", 1, 3, 1, 2},       {"CHOPPER", 0, 4, 1, 2},
};

const POINT_COMMAND* FindPointCommand(const std::string& keyword) {
    for (const POINT_COMMAND& command : PointCommands)
        if (keyword == command.keyword) return &command;
    return nullptr;
}

// The numbers of a line after its keyword, and whether commas separate them; false when
// something else stands among them.
bool ReadNumbers(const std::string& rest, bool* commas, std::vector<long>* numbers) {
    *commas = rest.find(',') != std::string::npos;
    const char* at = rest.c_str();
    for (char* end = nullptr;; at = end) {
        while (*at == ' ' || *at == ',') at++;
        if (!*at) return true;
        numbers->push_back(std::strtol(at, &end, 10));
        if (end == at) return false;
    }
}

std::string PlaceLine(const std::string& line, const SHIFT& shift) {
    const size_t space = line.find(' ');
    const POINT_COMMAND* command = FindPointCommand(line.substr(0, space));
    if (!command || space == std::string::npos) return line;
    bool commas = false;
    std::vector<long> numbers;
    if (!ReadNumbers(line.substr(space + 1), &commas, &numbers)) return line;
    const SNAP_KIND kind = command->firstX == 0 && command->step == 2 ? SNAP_NORTH_LANE : SNAP_ROAD;
    for (int i = 0, at = command->firstX; i < command->count && at + command->zOffset < int(numbers.size());
         i++, at += command->step) {
        int32_t x = int32_t(numbers[at]), z = int32_t(numbers[at + command->zOffset]);
        PlacePoint(&x, &z, shift, kind);
        numbers[at] = x, numbers[at + command->zOffset] = z;
    }
    std::string placed = line.substr(0, space);
    for (size_t i = 0; i < numbers.size(); i++)
        placed += (i && commas ? ", " : " ") + std::to_string(numbers[i]);
    return placed;
}

// The script's start moved with its avenue (the second when it starts on Miami's second
// avenue) onto the nearest lane running north, and the shift that takes it there.
SHIFT FindScriptShift(const std::string& script) {
    int x = MIAMI_FIRST_X, z = MIAMI_START_Z;
    const size_t at = script.find("SETPLAYERPOSITION ");
    if (at != std::string::npos && std::sscanf(script.c_str() + at, "SETPLAYERPOSITION %d %d", &x, &z) != 2)
        x = MIAMI_FIRST_X, z = MIAMI_START_Z;
    const int avenue = x == MIAMI_SECOND_X ? 1 : 0;
    int32_t placedX = x + StartShiftX[avenue], placedZ = z + StartShiftZ[avenue];
    SnapPoint(&placedX, &placedZ, SNAP_NORTH_LANE);
    return {placedX - x, placedZ - z};
}

std::string PlaceTrail(const std::string& line, const SHIFT& shift, int mission, std::string* name, std::string* bytes) {
    for (const KIT_TRAIL& trail : KitTrails) {
        if (line.find(trail.name) == std::string::npos) continue;
        // The cones keep their line up the avenue: the start lane's column, the same distances.
        const KIT_TRAIL placed = {nullptr, trail.x + shift.x, trail.z0 + shift.z, trail.z1 + shift.z};
        *name = "TRAIL" + std::to_string(mission) + ".DAT";
        *bytes = EncodeTrail(placed);
        return "LOADTRAIL \"" + *name + "\"";
    }
    return line;
}

}  // namespace

void BeginMissionPlacing(int city) {
    BuildCityPlan(CITY_DEFAULT_SEED);
    for (int row = 0; row < CITY_GRID_HEIGHT; row++)
        for (int column = 0; column < CITY_GRID_WIDTH; column++) MiamiGround[row][column] = CityPlan.cells[row][column].ground;
    CurrentCityStyle = &CityStyles[city];
    BuildCityPlanOfStyle();
    // The first avenue's lane is the city's free-drive start; the second lies as far east of it
    // as Miami's does, on the nearest lane running north.
    StartShiftX[0] = CityPlan.start.x - MIAMI_FIRST_X;
    StartShiftZ[0] = CityPlan.start.z - MIAMI_START_Z;
    int32_t x = CityPlan.start.x + (MIAMI_SECOND_X - MIAMI_FIRST_X), z = CityPlan.start.z;
    SnapPoint(&x, &z, SNAP_NORTH_LANE);
    StartShiftX[1] = x - MIAMI_SECOND_X;
    StartShiftZ[1] = z - MIAMI_START_Z;
}

std::string PlaceMissionScript(const std::string& script, int mission, std::string* trailName,
                               std::string* trailBytes) {
    trailName->clear();
    trailBytes->clear();
    const SHIFT shift = FindScriptShift(script);
    std::istringstream lines(script);
    std::string placed;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("LOADTRAIL ", 0) == 0) placed += PlaceTrail(line, shift, mission, trailName, trailBytes);
        else placed += PlaceLine(line, shift);
        placed += '\n';
    }
    return placed;
}

void EndMissionPlacing() {
    CurrentCityStyle = &CityStyles[0];
    BuildCityPlanOfStyle();
}
