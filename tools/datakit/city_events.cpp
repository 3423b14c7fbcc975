// Building the event models and writing the event script that drives them.
#include "datakit/city_events.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "Engine/3dfx/model.h"
#include "datakit/city_level.h"
#include "datakit/city_plan.h"
#include "datakit/city_styles.h"
#include "datakit/city_textures.h"
#include "datakit/model_writer.h"

namespace {

constexpr uint8_t TYPE_GOURAUD_QUAD = 3;
constexpr uint8_t TYPE_LIT_TEXTURED_QUAD = 21;
constexpr uint8_t TYPE_TRANSLUCENT_GOURAUD_TEXTURED_QUAD = 32 + 7;

// A column with four sign boards round its top; the boards glow from bottom to top.
CITY_MESH SignTower() {
    // Heights are negative, as y runs downward: the column stands on 0 and ends at -3600, the
    // boards hang from -4900 to -3500 and so overlap its top by 100, and the beacon starts above
    // them at -5000.
    CITY_MESH m = NewMesh("SIGNTOWER");
    AddBox(m, -120, 120, 0, -3600, -120, 120, CityTextureRect(TEX_STONE), CityTextureRect(TEX_STONE), {170, 170, 180});
    const CITY_RECT board = CityTextureRect(TEX_BILLBOARD0);
    for (int side = 0; side < 4; side++) {
        // (dx, dz) is the way a board faces, and (ax, az) is half its width, at right angles to
        // that. Side 0 faces +z: its centre is (0, 130), 10 clear of the column's face at 120, and
        // it runs from x -700 to 700. The other sides are the same board turned, so the corner
        // order holds for all four.
        const float dx[4] = {0, 1, 0, -1}, dz[4] = {1, 0, -1, 0};
        const float cx = dx[side] * 130, cz = dz[side] * 130, ax = dz[side] * 700, az = -dx[side] * 700;
        const uint16_t a = AddMeshVertex(m, cx - ax, -4900, cz - az), b = AddMeshVertex(m, cx + ax, -4900, cz + az),
                       c = AddMeshVertex(m, cx + ax, -3500, cz + az), d = AddMeshVertex(m, cx - ax, -3500, cz - az);
        AddMeshFace(m, {{a, b, c, d}, RectTexels(board), {dx[side], 0, dz[side]}, board.page, {255, 255, 255},
                        TYPE_LIT_TEXTURED_QUAD});
    }
    // A beacon on top, its faces tinted corner by corner, and a halo of glass round it.
    const uint16_t top[4] = {AddMeshVertex(m, -150, -5000, -150), AddMeshVertex(m, 150, -5000, -150),
                             AddMeshVertex(m, 150, -5000, 150), AddMeshVertex(m, -150, -5000, 150)};
    const uint16_t peak[4] = {AddMeshVertex(m, -60, -5300, -60), AddMeshVertex(m, 60, -5300, -60),
                              AddMeshVertex(m, 60, -5300, 60), AddMeshVertex(m, -60, -5300, 60)};
    for (int k = 0; k < 4; k++) {
        const int n = (k + 1) % 4;
        // The outward side must follow the order of the top corners: edge 0 joins the two corners
        // at z -150 and so faces -z, edge 1 faces +x, edge 2 +z and edge 3 -x. The -0.4 tips the
        // normal upward, since the faces lean in towards the peak.
        const float ox = (k == 1) ? 1.0f : (k == 3) ? -1.0f : 0.0f, oz = (k == 2) ? 1.0f : (k == 0) ? -1.0f : 0.0f;
        // An untextured face, hence no texels and page 0. Its colours go in corner order, the two
        // foot corners first and then the two at the peak.
        CITY_FACE face{{top[k], top[n], peak[n], peak[k]}, {}, {ox, -0.4f, oz}, 0, {255, 255, 255}, TYPE_GOURAUD_QUAD};
        face.colours = {{{255, 60, 40}, {255, 200, 40}, {255, 255, 200}, {255, 120, 40}}};
        AddMeshFace(m, face);
    }
    const CITY_RECT glass = CityTextureRect(TEX_CAR_GLASS);
    for (int k = 0; k < 4; k++) {
        const int n = (k + 1) % 4;
        const float ox = (k == 1) ? 1.0f : (k == 3) ? -1.0f : 0.0f, oz = (k == 2) ? 1.0f : (k == 0) ? -1.0f : 0.0f;
        // This refers to the vertex list itself and not to one vertex, because AddMeshVertex makes
        // the list grow; each corner is looked up again by its index.
        const auto& p = m.vertices;
        // The halo is the beacon's foot widened from 150 to 240, upright from -4950 to -5150. Each
        // face adds four corners of its own.
        const uint16_t a = AddMeshVertex(m, p[top[k]][0] * 1.6f, -4950, p[top[k]][2] * 1.6f);
        const uint16_t b = AddMeshVertex(m, p[top[n]][0] * 1.6f, -4950, p[top[n]][2] * 1.6f);
        const uint16_t c = AddMeshVertex(m, p[top[n]][0] * 1.6f, -5150, p[top[n]][2] * 1.6f);
        const uint16_t d = AddMeshVertex(m, p[top[k]][0] * 1.6f, -5150, p[top[k]][2] * 1.6f);
        CITY_FACE face{{a, b, c, d}, RectTexels(glass), {ox, 0, oz}, glass.page, {255, 255, 255},
                       TYPE_TRANSLUCENT_GOURAUD_TEXTURED_QUAD};
        face.colours = {{{120, 200, 255}, {120, 200, 255}, {255, 255, 255}, {255, 255, 255}}};
        AddMeshFace(m, face);
    }
    return m;
}

// A long low hull with a deckhouse, lying along x.
CITY_MESH Ferry() {
    CITY_MESH m = NewMesh("FERRY");
    // The three boxes are stacked: the deckhouse starts at -350 where the hull ends, and the
    // funnel at -1100 where the deckhouse ends. The hull reaches 150 below the model's origin,
    // which the script's height for the ferry has to allow for.
    AddBox(m, -2400, 2400, 150, -350, -650, 650, CityTextureRect(CITY_TEXTURE(TEX_CAR_BODY0 + 11)), CityTextureRect(TEX_WOOD), {230, 230, 235});
    AddBox(m, -1200, 900, -350, -1100, -500, 500, CityTextureRect(TEX_WALL4), CityTextureRect(TEX_ROOF0), {240, 240, 240});
    AddBox(m, 300, 650, -1100, -1700, -180, 180, CityTextureRect(CITY_TEXTURE(TEX_CAR_BODY0 + 3)), CityTextureRect(CITY_TEXTURE(TEX_CAR_BODY0 + 3)),
           {200, 60, 40});
    return m;
}

// The grid test comes first and guards the array lookup: the tower search asks about rows and
// columns next to its own, which may be off the grid, such as row -1.
bool IsPavement(int column, int row) {
    return CityCellOnGrid(column, row) && CityPlan.cells[row][column].ground == CITY_GROUND_PAVEMENT;
}

}  // namespace

// The order is the models' numbering in the lump, so it must agree with CITY_EVENT_SIGN_TOWER and
// CITY_EVENT_FERRY, which the script writes as the model numbers.
std::vector<CITY_MESH> CityEventModels() { return {SignTower(), Ferry()}; }

LUMP_BYTES EncodeCityEventModels() {
    std::vector<LUMP_BYTES> records;
    for (const CITY_MESH& mesh : CityEventModels()) records.push_back(PackCityMesh(mesh));
    return WriteModelLump(records);
}

// Needs the built plan. The fallback place is stored first and stays if the search finds nothing.
// The search takes the rows from 6 to 29 before the start, nearest first, and in each the three
// columns just past the road's col1; from start row 100 that is rows 94 down to 71. A cell counts
// only if the cells before and after it in its column are pavement too.
void CitySignTowerPlace(int32_t* x, int32_t* z) {
    const CITY_ROAD& road = CityPlan.roads[CityPlan.start.road];
    const int startRow = CityRowAt(CityPlan.start.z);
    *x = CityPlan.start.x + 2 * CITY_ROAD_CELL_SIZE;
    *z = CityPlan.start.z + 12000;
    for (int row = startRow - 6; row > startRow - 30 && row >= 0; row--)
        for (int column = road.col1 + 1; column <= road.col1 + 3; column++)
            if (IsPavement(column, row) && IsPavement(column, row - 1) && IsPavement(column, row + 1)) {
                *x = CityCellCentreX(column), *z = CityCellCentreZ(row);
                return;
            }
}

std::string CityEventScript() {
    int32_t towerX, towerZ;
    CitySignTowerPlace(&towerX, &towerZ);
    const float towerY = -CityGroundHeightAt(float(towerX), float(towerZ));
    // The ferry's origin lies 60 below CITY_SEA_DEPTH, so its hull spans from 210 below that level
    // to 290 above it.
    const float ferryZ = float(CityCellCentreZ(CITY_SEA_ROW + 8)), ferryY = float(CITY_SEA_DEPTH) + 60.0f;
    // The crossing covers the middle half of the city's width: a half width of 100000 would give
    // -50000 to 50000.
    const float west = float(-CITY_HALF_WIDTH / 2), east = float(CITY_HALF_WIDTH / 2);
    char text[2048];
    // The values must keep the order of the format: the two model numbers, the tower's place, the
    // ferry's start in the west, then its eastern and western goals. Text past 2047 characters
    // would be cut off, so a longer script needs a larger buffer.
    std::snprintf(text, sizeof text,
                  "VARNIX EVENT SCRIPT 2.0\n"
                  "# The city's moving scenery; the radius of each event takes in the whole city.\n"
                  "MODEL_NAMES\n"
                  "# name = event model\n"
                  "SIGNTOWER = %d\n"
                  "FERRY = %d\n"
                  "CHUNK_END\n"
                  "EVENT_LIST\n"
                  "EVENT_START\n"
                  "TRIGGER_RADIUS 400000.0, 0.0, 0.0\n"
                  "SET_MODEL SIGNTOWER, %.1f, %.1f, %.1f\n"
                  "DO\n"
                  "MODEL_ROTATE 1, 8, 2048\n"
                  "MODEL_ROTATE 1, 8, 0\n"
                  "LOOP\n"
                  "EVENT_END\n"
                  "EVENT_START\n"
                  "TRIGGER_RADIUS 400000.0, 0.0, 0.0\n"
                  "SET_MODEL FERRY, %.1f, %.1f, %.1f\n"
                  "MODEL_VELOCITY 40.0\n"
                  "DO\n"
                  "SET_ROTATION 0, 0, 0\n"
                  "MODEL_MOVETO %.1f, %.1f, %.1f\n"
                  "MODEL_WAIT 200\n"
                  "SET_ROTATION 0, 2048, 0\n"
                  "MODEL_MOVETO %.1f, %.1f, %.1f\n"
                  "MODEL_WAIT 200\n"
                  "LOOP\n"
                  "EVENT_END\n"
                  "CHUNK_END\n",
                  int(CITY_EVENT_SIGN_TOWER), int(CITY_EVENT_FERRY), float(towerX), towerY, float(towerZ), west, ferryY,
                  ferryZ, east, ferryY, ferryZ, west, ferryY, ferryZ);
    return text;
}

// The file's name comes from CurrentCityStyle, so the style must be set, and the plan built,
// before this call. Directories that already exist are no error.
int WriteCityEventScript(const char* outDir) {
    const std::filesystem::path directory = std::filesystem::path(outDir) / "Scripts" / "Events";
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) return 0;
    const std::string text = CityEventScript();
    return WriteBytesFile((directory / CurrentCityStyle->events).string().c_str(), LUMP_BYTES(text.begin(), text.end()));
}

// The script of games without a mission of their own (the demos): no events.
int WriteDefaultEventScript(const char* outDir) {
    const std::filesystem::path directory = std::filesystem::path(outDir) / "Scripts" / "Events";
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) return 0;
    // Both chunks are kept, each with its CHUNK_END, though they hold no entries. The name is
    // fixed, so this script depends on neither the plan nor the city style.
    const std::string text = "VARNIX EVENT SCRIPT 2.0\nMODEL_NAMES\n# none\nCHUNK_END\nEVENT_LIST\nCHUNK_END\n";
    return WriteBytesFile((directory / "default.des").string().c_str(), LUMP_BYTES(text.begin(), text.end()));
}
