// Building and placing the city's furniture. Lamp heads are flat polygons, which the game
// recolours for day and night; billboards are cut-outs of textured gouraud quads, which it
// shades; the bus shelters use the polygon kinds nothing else in the city needs, their panes
// every translucent kind.
#include "datakit/city_furniture.h"

#include <cmath>
#include <string>

#include "Engine/3dfx/model.h"
#include "datakit/city_plan.h"
#include "datakit/city_street_objects.h"
#include "datakit/city_styles.h"
#include "datakit/city_textures.h"
#include "missions/interview.h"

namespace {

using COLOUR = std::array<uint8_t, 3>;
using POINT = std::array<float, 3>;

constexpr uint16_t FLAG_ALPHA_CUTOUT = 0x1000;
constexpr uint32_t ATTRIBUTE_PALETTE_19 = 0x02;
constexpr uint32_t ATTRIBUTE_NIGHT_ONLY = 0x800;
constexpr COLOUR GREY = {200, 200, 200};
// Posts and arms take the silver of a car body.
constexpr CITY_TEXTURE METAL = CITY_TEXTURE(TEX_CAR_BODY0 + 6);

uint16_t V(CITY_MESH& m, float x, float y, float z) { return AddMeshVertex(m, x, y, z); }

// A face from explicit corners, seen from the side `from` points to.
void Face(CITY_MESH& m, std::vector<uint16_t> corners, POINT from, uint8_t quadType, const CITY_RECT& r, COLOUR colour = GREY,
          std::array<COLOUR, 4> colours = {}) {
    std::vector<std::array<uint8_t, 2>> texels = RectTexels(r);
    if (corners.size() == 3) texels = {texels[0], texels[1], texels[2]};
    CITY_FACE f{corners, texels, from, r.page, colour, quadType};
    f.colours = colours;
    AddMeshFace(m, f);
}

// A vertical panel from (x0, z0) to (x1, z1), y0 (bottom) to y1.
std::vector<uint16_t> Panel(CITY_MESH& m, float x0, float z0, float x1, float z1, float y0, float y1) {
    return {V(m, x0, y1, z0), V(m, x1, y1, z1), V(m, x1, y0, z1), V(m, x0, y0, z0)};
}

// A lamp head: a flat box whose faces are lit flat polygons, so the game can recolour them.
void LampHead(CITY_MESH& m, float x, float y, float halfX, float halfZ, float depth) {
    const CITY_RECT none{0, 0, 0, 1, 1};
    uint16_t v[8];
    for (int i = 0; i < 8; i++) v[i] = V(m, x + ((i & 1) ? halfX : -halfX), y + ((i & 4) ? -depth : 0.0f), (i & 2) ? halfZ : -halfZ);
    Face(m, {v[0], v[1], v[3], v[2]}, {0, 1, 0}, 17, none, {255, 255, 240});  // the glass underneath
    Face(m, {v[4], v[6], v[7], v[5]}, {0, -1, 0}, 17, none, {60, 60, 60});
    Face(m, {v[0], v[4], v[5], v[1]}, {0, 0, -1}, 17, none, {80, 80, 80});
    Face(m, {v[2], v[3], v[7], v[6]}, {0, 0, 1}, 17, none, {80, 80, 80});
    Face(m, {v[0], v[2], v[6]}, {-1, 0, 0}, 17, none, {80, 80, 80});
    Face(m, {v[1], v[7], v[3]}, {1, 0, 0}, 17, none, {80, 80, 80});
}

// A post and an arm reaching toward -x to the head (or the heads, for a double lamp).
CITY_MESH StreetLamp(const char* name, float height, std::vector<float> heads) {
    CITY_MESH m = NewMesh(name);
    m.boxes.push_back({1, 0, int16_t(-height / 2), 0, 0, 80, int16_t(height), 80});
    const CITY_RECT metal = CityTextureRect(METAL);
    AddBox(m, -30, 30, 0, -height, -30, 30, metal, metal, {90, 95, 100});
    for (float hx : heads) {
        const float x0 = hx < 0 ? hx : 0.0f, x1 = hx < 0 ? 0.0f : hx;
        AddBox(m, x0, x1, -height + 60, -height + 20, -20, 20, metal, metal, {90, 95, 100});
        LampHead(m, hx, -height + 110, 90, 60, 50);
    }
    return m;
}

CITY_MESH OldLantern() {
    CITY_MESH m = NewMesh("OLDLIGHT");
    m.boxes.push_back({1, 0, -400, 0, 0, 90, 800, 90});
    const CITY_RECT metal = CityTextureRect(METAL);
    AddBox(m, -25, 25, 0, -650, -25, 25, metal, metal, {40, 50, 40});
    LampHead(m, 0, -640, 60, 60, 150);
    return m;
}

// Miami's lights hang their heads side by side on an arm over the road, the other cities' hang
// one head of three lamps one above another.
CITY_MESH TrafficLight(const char* name, float secondHead) {
    CITY_MESH m = NewMesh(name);
    const CITY_RECT metal = CityTextureRect(METAL), lens = CityTextureRect(TEX_CAR_GRILLE);
    const bool miami = CurrentCityStyle->city == 0;
    const float top = miami ? 1050.0f : 1600.0f;
    m.boxes.push_back({1, 0, int16_t(-top / 2), 0, 0, 100, int16_t(top), 100});
    AddBox(m, -35, 35, 0, -top, -35, 35, metal, metal, {60, 60, 65});
    if (miami) {
        AddBox(m, -700, secondHead + 60, -top + 60, -top + 10, -20, 20, metal, metal, {60, 60, 65});
        for (float x0 : {-700.0f, secondHead - 240.0f}) AddBox(m, x0, x0 + 290, -880, -1010, -100, 0, lens, lens, {40, 40, 40});
    } else {
        AddBox(m, -760, 0, -top + 60, -top + 10, -20, 20, metal, metal, {60, 60, 65});
        AddBox(m, -780, -655, -1180, -1540, -140, -20, lens, lens, {40, 40, 40});
    }
    return m;
}

CITY_MESH TarDrum() {
    CITY_MESH m = NewMesh("TAR_DRUM");
    m.boxes.push_back({1, 0, -150, 0, 0, 260, 300, 260});
    const CITY_RECT metal = CityTextureRect(METAL);
    AddBox(m, -120, 120, 0, -300, -120, 120, metal, CityTextureRect(TEX_TYRE), {70, 60, 50});
    return m;
}

// A hull along z with a cabin and, for the named lamp positions, a mast under the lamp.
CITY_MESH Boat(const char* name, float length, COLOUR hull, float mastX, float mastHeight) {
    CITY_MESH m = NewMesh(name);
    const CITY_RECT body = CityTextureRect(CITY_TEXTURE(TEX_CAR_BODY0 + 11)), wood = CityTextureRect(TEX_WOOD);
    AddBox(m, -320, 320, 120, -260, -length / 2, length / 2, body, wood, hull);
    AddBox(m, -220, 220, -260, -620, -length / 6, length / 8, CityTextureRect(TEX_WALL4), wood, {235, 235, 235});
    if (mastHeight > 0) AddBox(m, mastX - 20, mastX + 20, -620, -mastHeight, -20, 20, wood, wood, {200, 200, 200});
    return m;
}

// Two posts and a board; the board's texels cut its top edge and two holes.
CITY_MESH Billboard(const char* name, CITY_TEXTURE texture) {
    CITY_MESH m = NewMesh(name, FLAG_ALPHA_CUTOUT);
    m.boxes.push_back({0, 0, -1200, 0, 0, 3000, 2400, 200});
    const CITY_RECT wood = CityTextureRect(TEX_WOOD), board = CityTextureRect(texture);
    for (float x : {-1100.0f, 1100.0f}) AddBox(m, x - 50, x + 50, 0, -1500, -50, 50, wood, wood, {120, 90, 60});
    for (float side : {-1.0f, 1.0f}) {
        Face(m, Panel(m, -1500, side * 60, 1500, side * 60, -1400, -3200), {0, 0, side}, 7, board, {255, 255, 255},
             {{{255, 255, 255}, {255, 255, 255}, {200, 200, 200}, {200, 200, 200}}});
        // A small notice under the board, its two halves textured gouraud triangles.
        const std::vector<uint16_t> q = Panel(m, -500, side * 70, 500, side * 70, -1000, -1300);
        Face(m, {q[0], q[1], q[2]}, {0, 0, side}, 7, board, {255, 255, 255}, {{{255, 240, 200}, {255, 255, 255}, {220, 220, 220}}});
        Face(m, {q[0], q[2], q[3]}, {0, 0, side}, 7, board, {255, 255, 255}, {{{255, 240, 200}, {220, 220, 220}, {200, 200, 200}}});
    }
    return m;
}

// A sign whose letters are indices of palette 19's cycling ranges.
CITY_MESH NeonSign() {
    CITY_MESH m = NewMesh("NEONSIGN", 0, ATTRIBUTE_PALETTE_19);
    m.boxes.push_back({1, 0, -1000, 0, 0, 120, 2000, 120});
    const CITY_RECT neon = CityTextureRect(TEX_NEON);
    AddBox(m, -40, 40, 0, -2200, -40, 40, neon, neon, {255, 255, 255});
    for (float side : {-1.0f, 1.0f}) Face(m, Panel(m, -800, side * 45, 800, side * 45, -2200, -3000), {0, 0, side}, 5, neon, {255, 255, 255});
    return m;
}

// A kiosk whose lights show only at night: the level drops it from the daytime map.
CITY_MESH NightKiosk() {
    CITY_MESH m = NewMesh("NIGHTKSK", 0, ATTRIBUTE_NIGHT_ONLY);
    const CITY_RECT none{0, 0, 0, 1, 1};
    for (float side : {-1.0f, 1.0f}) {
        Face(m, Panel(m, -400, side * 300, 400, side * 300, 0, -1200), {0, 0, side}, 1, none, {250, 220, 140});
        Face(m, Panel(m, side * 400, -300, side * 400, 300, 0, -1200), {side, 0, 0}, 1, none, {240, 200, 120});
    }
    const uint16_t a = V(m, -450, -1200, -350), b = V(m, 450, -1200, -350), c = V(m, 0, -1500, 0), d = V(m, 450, -1200, 350),
                   e = V(m, -450, -1200, 350);
    Face(m, {a, b, c}, {0, -0.5f, -1}, 1, none, {200, 60, 60});
    Face(m, {b, d, c}, {1, -0.5f, 0}, 1, none, {200, 60, 60});
    Face(m, {d, e, c}, {0, -0.5f, 1}, 1, none, {200, 60, 60});
    Face(m, {e, a, c}, {-1, -0.5f, 0}, 1, none, {200, 60, 60});
    return m;
}

constexpr float SHELTER_SCALE = 0.32f;  // drawn at a tenth of a storey's scale, then shrunk to a person's

// A bus shelter: a lit flat roof, lit gouraud posts and seat, an advert on gouraud and plain
// textured triangles, and a row of panes in each translucent polygon kind.
CITY_MESH Shelter() {
    CITY_MESH m = NewMesh("SHELTER");
    m.boxes.push_back({0, 0, -1100, 0, 0, 2600, 2200, 900});
    const CITY_RECT none{0, 0, 0, 1, 1}, glass = CityTextureRect(TEX_CAR_GLASS), advert = CityTextureRect(TEX_BILLBOARD1);
    const std::vector<uint16_t> roof = {V(m, -1300, -2200, -450), V(m, 1300, -2200, -450), V(m, 1300, -2200, 450), V(m, -1300, -2200, 450)};
    Face(m, roof, {0, -1, 0}, 17, none, {150, 160, 170});
    Face(m, {roof[3], roof[2], roof[1], roof[0]}, {0, 1, 0}, 17, none, {110, 110, 120});
    for (float x : {-1250.0f, 1250.0f}) {
        // An end wall: a lit flat quad over two lit flat triangles.
        Face(m, Panel(m, x, -420, x, 420, -1100, -2200), {x, 0, 0}, 17, none, {120, 120, 130});
        const std::vector<uint16_t> p = Panel(m, x, -420, x, 420, 0, -1100);
        Face(m, {p[0], p[1], p[2]}, {x, 0, 0}, 17, none, {120, 120, 130});
        Face(m, {p[0], p[2], p[3]}, {x, 0, 0}, 17, none, {120, 120, 130});
        // The front posts: lit gouraud triangles toward the street.
        const std::vector<uint16_t> q = Panel(m, x - 40, -450, x + 40, -450, 0, -2200);
        Face(m, {q[0], q[1], q[2]}, {0, 0, -1}, 19, none, {90, 90, 95});
        Face(m, {q[0], q[2], q[3]}, {0, 0, -1}, 19, none, {90, 90, 95});
    }
    // The stop's flag on the first post: two plain gouraud triangles toward the street.
    const std::vector<uint16_t> flag = Panel(m, -1250, -460, -850, -460, -2300, -2700);
    Face(m, {flag[0], flag[1], flag[2]}, {0, 0, -1}, 3, none, {230, 40, 40}, {{{230, 40, 40}, {250, 250, 250}, {230, 40, 40}}});
    Face(m, {flag[0], flag[2], flag[3]}, {0, 0, -1}, 3, none, {230, 40, 40}, {{{230, 40, 40}, {230, 40, 40}, {250, 250, 250}}});
    Face(m, {V(m, -1000, -450, 300), V(m, 1000, -450, 300), V(m, 1000, -450, -100), V(m, -1000, -450, -100)}, {0, -1, 0}, 19, none,
         {150, 100, 60});  // the seat
    const std::vector<uint16_t> back = Panel(m, -1200, 440, 1200, 440, -300, -2100);
    Face(m, {back[0], back[1], back[2]}, {0, 0, -1}, 7, advert, {255, 255, 255}, {{{255, 255, 255}, {230, 230, 230}, {200, 200, 200}}});
    Face(m, {back[0], back[2], back[3]}, {0, 0, -1}, 5, advert, {230, 230, 230});
    Face(m, {back[0], back[2], back[1]}, {0, 0, 1}, 3, none, {80, 80, 90}, {{{80, 80, 90}, {60, 60, 70}, {90, 90, 100}}});  // its back
    // Sixteen panes along the front, from the plain translucent kinds to the lit textured ones.
    static const uint8_t panes[16] = {33, 35, 37, 39, 49, 51, 53, 55, 33, 35, 37, 39, 49, 51, 53, 55};
    for (int i = 0; i < 16; i++) {
        const float x0 = -1200 + 150.0f * float(i), x1 = x0 + 145;
        const bool triangles = i >= 8;
        const std::vector<uint16_t> p = Panel(m, x0, -440, x1, -440, -300, -2000);
        const std::array<COLOUR, 4> tints = {{{160, 200, 230}, {140, 190, 230}, {200, 230, 255}, {180, 210, 240}}};
        if (triangles) {
            Face(m, {p[0], p[1], p[2]}, {0, 0, -1}, panes[i], glass, {170, 200, 230}, tints);
            Face(m, {p[0], p[2], p[3]}, {0, 0, -1}, panes[i], glass, {170, 200, 230}, {tints[0], tints[2], tints[3]});
        } else {
            Face(m, p, {0, 0, -1}, panes[i], glass, {170, 200, 230}, tints);
        }
    }
    for (auto& v : m.vertices)
        for (float& c : v) c *= SHELTER_SCALE;
    for (CITY_POLYGON& poly : m.polygons) poly.plane[3] *= SHELTER_SCALE;
    for (CITY_BOX& b : m.boxes)
        b.y = int16_t(b.y * SHELTER_SCALE), b.size1 = int16_t(b.size1 * SHELTER_SCALE), b.size2 = int16_t(b.size2 * SHELTER_SCALE),
        b.size3 = int16_t(b.size3 * SHELTER_SCALE);
    return m;
}

// A crate for the crate missions: it rides in the back of the player's car.
CITY_MESH Crate() {
    CITY_MESH m = NewMesh("BOX");
    m.boxes.push_back({0, 0, -110, 0, 0, 220, 220, 220});
    const CITY_RECT wood = CityTextureRect(TEX_WOOD);
    AddBox(m, -110, 110, 0, -220, -110, 110, wood, wood, {200, 160, 110});
    return m;
}

// A box closed underneath too: the helicopter is seen from below.
void AddClosedBox(CITY_MESH& m, float x0, float x1, float y0, float y1, float z0, float z1, const CITY_RECT& side,
                  COLOUR colour) {
    AddBox(m, x0, x1, y0, y1, z0, z1, side, side, colour);
    Face(m, {V(m, x0, y0, z0), V(m, x1, y0, z0), V(m, x1, y0, z1), V(m, x0, y0, z1)}, {0, 1, 0}, 21, side, colour);
}

// San Francisco's helicopter, nose toward +z: a cabin under the rotor's hub (the game spins the
// rotor, a model of its own, 290 above the origin and 340 toward the nose), a glazed nose, a
// tail boom with its fin, and skids below the origin.
CITY_MESH Chopper() {
    CITY_MESH m = NewMesh("CHOP");
    const CITY_RECT body = CityTextureRect(CITY_TEXTURE(TEX_CAR_BODY0 + 1)), glass = CityTextureRect(TEX_CAR_GLASS);
    const CITY_RECT metal = CityTextureRect(METAL);
    const COLOUR livery = {60, 90, 160}, stripe = {230, 230, 230};
    AddClosedBox(m, -250, 250, 0, -260, -80, 760, body, livery);
    AddClosedBox(m, -230, 230, -30, -240, 760, 1000, glass, {200, 200, 210});
    AddClosedBox(m, -45, 45, -260, -290, 300, 380, metal, {60, 60, 60});
    AddClosedBox(m, -60, 60, -120, -230, -1500, -80, body, livery);
    AddClosedBox(m, -15, 15, -120, -560, -1500, -1340, body, stripe);
    for (float x : {-290.0f, 250.0f}) {
        AddClosedBox(m, x, x + 40, 140, 100, -150, 900, metal, {60, 60, 60});
        for (float z : {80.0f, 620.0f}) AddClosedBox(m, x + 10, x + 30, 100, 0, z, z + 30, metal, {60, 60, 60});
    }
    return m;
}

// Two blades crossed at the hub.
CITY_MESH Rotor() {
    CITY_MESH m = NewMesh("ROT");
    const CITY_RECT metal = CityTextureRect(METAL);
    AddClosedBox(m, -1500, 1500, 0, -20, -70, 70, metal, {40, 40, 40});
    AddClosedBox(m, -70, 70, 0, -20, -1500, 1500, metal, {40, 40, 40});
    return m;
}

// The wall round the city.

constexpr float WALL_HEIGHT = 2600.0f;

CITY_MESH CityWall() {
    CITY_MESH m = NewMesh("CITYWALL");
    m.boxes.push_back({0, 0, int16_t(-WALL_HEIGHT / 2), 0, 0, 1500, int16_t(WALL_HEIGHT), 600});
    const CITY_RECT stone = CityTextureRect(TEX_WALL_STONE);
    AddBox(m, -750, 750, 400, -WALL_HEIGHT, -300, 300, stone, stone, {210, 200, 190});
    return m;
}

// ---- Placing --------------------------------------------------------------------------------

uint32_t Mix(int column, int row, uint32_t salt) {
    uint32_t h = CityPlan.seed ^ salt ^ (uint32_t(column) * 0x9e3779b1u) ^ (uint32_t(row) * 0x85ebca77u);
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    return h ^ (h >> 13);
}

uint8_t Ground(int column, int row) {
    return CityCellOnGrid(column, row) ? CityPlan.cells[row][column].ground : uint8_t(CITY_GROUND_KINDS);
}

int LaneSideOf(int column, int row) {
    static const int steps[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};  // +z, +x, -z, -x
    for (int d = 0; d < 4; d++)
        if (Ground(column + steps[d][0], row + steps[d][1]) == CITY_GROUND_LANE) return d;
    return -1;
}

// The heading that turns a model's -x side toward the lane on side d.
int16_t FacingLane(int d) {
    static const int16_t headings[4] = {1024, 2048, 3072, 0};
    return headings[d];
}

struct PLACER {
    std::vector<CITY_FURNITURE> out;
    void Put(int model, int32_t x, int32_t z, int rotation, bool afloat = false) {
        if (model >= 0) out.push_back({uint16_t(model), x, z, int16_t(rotation & 4095), afloat});
    }
    void PutInCell(int model, int column, int row, int rotation) {
        Put(model, CityCellCentreX(column), CityCellCentreZ(row), rotation);
    }
};

// Four lights at a junction with lights, one at the near right corner of each approach.
void PlaceTrafficLights(PLACER& p) {
    const int light = FindCityModel("TLIGHT01"), wide = FindCityModel("TLIGHT02");
    for (int i = 0; i < CityPlan.junctionCount; i++) {
        const CITY_JUNCTION& j = CityPlan.junctions[i];
        if (!j.lights) continue;
        const bool boulevard = CityPlan.zStreets[j.zStreet].lanes > 2 && CityPlan.xStreets[j.xStreet].lanes > 2;
        const int model = boulevard && wide >= 0 ? wide : light;
        const struct {
            int arm, column, row, heading;
        } corners[4] = {{2, j.col1 + 1, j.row1 + 1, 0},     // from the south, heading north
                        {0, j.col0 - 1, j.row0 - 1, 2048},  // from the north
                        {3, j.col0 - 1, j.row1 + 1, 3072},  // from the west
                        {1, j.col1 + 1, j.row0 - 1, 1024}};  // from the east
        for (const auto& c : corners)
            if (j.arms[c.arm] >= 0 && Ground(c.column, c.row) == CITY_GROUND_PAVEMENT) p.PutInCell(model, c.column, c.row, c.heading);
    }
}

bool IsNearStart(int32_t x, int32_t z) {
    const int64_t dx = int64_t(x) - CityPlan.start.x, dz = int64_t(z) - CityPlan.start.z;
    return dx * dx + dz * dz < int64_t(CITY_START_CLEARANCE) * CITY_START_CLEARANCE;
}

void PlaceLamps(PLACER& p) {
    const int lamps[2] = {FindCityModel("LAMP"), FindCityModel("LAMP2")};
    const int lantern = FindCityModel("OLDLIGHT"), doubleLamp = FindCityModel("DLAMP"), neon = FindCityModel("NEONSIGN");
    const int kiosk = FindCityModel("NIGHTKSK"), shelter = FindCityModel("SHELTER"), drum = FindCityModel("TAR_DRUM");
    for (int r = 0; r < CITY_GRID_HEIGHT; r++)
        for (int c = 0; c < CITY_GRID_WIDTH; c++) {
            const uint8_t ground = Ground(c, r);
            const uint32_t h = Mix(c, r, 0x1a3b);
            if (ground == CITY_GROUND_PAVEMENT && (r + 2 * c) % 7 == 3) {
                const int d = LaneSideOf(c, r);
                if (d < 0) continue;
                const int32_t dx[4] = {0, 1, 0, -1}, dz[4] = {1, 0, -1, 0};
                const int32_t x = CityCellCentreX(c) + dx[d] * 500, z = CityCellCentreZ(r) + dz[d] * 500;
                // The first streets of the free drive stay clear of anything to hit.
                if (IsNearStart(x, z)) continue;
                if (h % 29 == 0) p.Put(shelter, x - dx[d] * 200, z - dz[d] * 200, FacingLane(d) + 1024);
                else p.Put(lamps[h % 2], x, z, FacingLane(d));
            } else if (ground == CITY_GROUND_PARK && h % 23 == 0) {
                p.PutInCell(lantern, c, r, 0);
            } else if (ground == CITY_GROUND_SQUARE && h % 17 == 0 && CurrentCityStyle->city != CITY_INTERVIEW_LEVEL) {
                p.PutInCell(h % 3 == 0 ? neon : h % 3 == 1 ? kiosk : doubleLamp, c, r, (int(h >> 8) & 3) * 1024);
            } else if (ground == CITY_GROUND_QUAY && r == CITY_QUAY_ROW + 2 && c % 19 == 5) {
                p.PutInCell(drum, c, r, 0);
            }
        }
}

// The city's boats lie off the quay, each with the lamp the city's table gives it.
void PlaceBoats(PLACER& p) {
    static const char* const names[] = {"YACHT", "WHITE", "RED2", "YELLOW", "BOAT1", "BOAT2", "SPEEDBT", "TUGBOAT"};
    std::vector<int> boats;
    for (const char* name : names)
        if (FindCityModel(name) >= 0) boats.push_back(FindCityModel(name));
    if (boats.empty()) return;
    int k = 0;
    for (int c = 10; c < CITY_GRID_WIDTH - 10; c += 9) {
        const int row = CITY_SEA_ROW + 2 + (k % 3) * 2;
        p.Put(boats[size_t(k) % boats.size()], CityCellCentreX(c), CityCellCentreZ(row), (k * 700) & 4095, true);
        k++;
    }
}

// Billboards on the open ground inside the wall, facing the town, and one in every few parks.
void PlaceBillboards(PLACER& p) {
    const int boards[3] = {FindCityModel("BILBRD1"), FindCityModel("BILBRD2"), FindCityModel("BILBRD3")};
    int k = 0;
    for (int c = 12; c < CITY_GRID_WIDTH - 12; c += 16) p.PutInCell(boards[k++ % 3], c, 2, 0);
    for (int r = 12; r < CITY_QUAY_ROW - 8; r += 16) {
        p.PutInCell(boards[k++ % 3], 2, r, 1024);
        p.PutInCell(boards[k++ % 3], CITY_GRID_WIDTH - 3, r, 1024);
    }
}

// The wall closes the land on three sides and stands in the water on the fourth.
void PlaceWall(PLACER& p) {
    const int wall = FindCityModel("CITYWALL");
    for (int c = 0; c < CITY_GRID_WIDTH; c++) {
        p.PutInCell(wall, c, 0, 0);
        p.Put(wall, CityCellCentreX(c), CityCellCentreZ(CITY_GRID_HEIGHT - 1), 0, true);
    }
    for (int r = 1; r < CITY_GRID_HEIGHT - 1; r++) {
        const bool water = Ground(0, r) == CITY_GROUND_SEA;
        p.Put(wall, CityCellCentreX(0), CityCellCentreZ(r), 1024, water);
        p.Put(wall, CityCellCentreX(CITY_GRID_WIDTH - 1), CityCellCentreZ(r), 1024, water);
    }
}

// A stack of crates on the quay for the crate missions.
// The training ground's cones: a slalom down the start lane, the four kinds in turn.
CITY_MESH TrainingCone(int n) {
    CITY_MESH m = NewMesh("TRAININGCONES" + std::to_string(n), 0, CITY_WORLD_SMASHABLE);
    m.boxes.push_back({1, 0, -130, 0, 0, 200, 260, 200});
    const CITY_RECT stone = CityTextureRect(TEX_STONE);
    const COLOUR colours[4] = {{240, 110, 20}, {240, 200, 30}, {230, 40, 40}, {40, 160, 240}};
    AddBox(m, -100, 100, 0, -30, -100, 100, stone, stone, {60, 60, 60});
    AddBox(m, -60, 60, -30, -150, -60, 60, stone, stone, colours[n - 1]);
    AddBox(m, -35, 35, -150, -260, -35, 35, stone, stone, {245, 245, 245});
    return m;
}

void PlaceTrainingCones(PLACER& p) {
    if (CurrentCityStyle->city != CITY_TRAINING_LEVEL) return;
    const CITY_START& s = CityPlan.start;
    for (int k = 0; k < 12; k++)
        p.Put(FindCityModel(("TRAININGCONES" + std::to_string(k % 4 + 1)).c_str()), s.x + ((k & 1) ? 500 : -500),
              s.z + 6000 + 2500 * k, 0);
}

// A parking bay's white lines, lying on the ground: its two sides along the car and its back.
CITY_MESH BayLines() {
    CITY_MESH m = NewMesh("BAYLINES");
    const CITY_RECT none{0, 0, 0, 1, 1};
    auto stripe = [&](float x0, float x1, float z0, float z1) {
        Face(m, {V(m, x0, -3, z1), V(m, x1, -3, z1), V(m, x1, -3, z0), V(m, x0, -3, z0)}, {0, -1, 0}, 1, none, {235, 235, 225});
    };
    for (float x : {-330.0f, 300.0f}) stripe(x, x + 30, -560, 560);
    stripe(-330, 330, -560, -530);
    return m;
}

// The interview's parked cars stand in marked bays.
void PlaceCarParkBays(PLACER& p) {
    if (CurrentCityStyle->city != CITY_INTERVIEW_LEVEL) return;
    const int bay = FindCityModel("BAYLINES");
    for (const PARKED_CAR& car : InterviewParkedCars) p.Put(bay, car.x, car.z, car.heading);
}

// The interview's car park is lit by lamps round its edge.
void PlaceCarParkLamps(PLACER& p) {
    if (CurrentCityStyle->city != CITY_INTERVIEW_LEVEL) return;
    const int lamp = FindCityModel("LAMP");
    for (int32_t x = -23000; x <= 7000; x += 6000) p.Put(lamp, x, 7000, 1024), p.Put(lamp, x, -26000, 3072);
    for (int32_t z = -20000; z <= 1000; z += 7000) p.Put(lamp, -23500, z, 2048), p.Put(lamp, 7500, z, 0);
}

void PlaceCrates(PLACER& p) {
    const int crate = FindCityModel("BOX");
    for (int c = 30; c < CITY_GRID_WIDTH - 30; c += 40) p.PutInCell(crate, c, CITY_QUAY_ROW + 1, 0);
}

// A bus shelter and a billboard on the pavements of the start street, a little ahead of the
// start, so the first seconds of every free drive pass them.
void PlaceShowcase(PLACER& p) {
    const CITY_ROAD& road = CityPlan.roads[CityPlan.start.road];
    const int startRow = CityRowAt(CityPlan.start.z);
    bool shelter = false, board = false;
    for (int row = startRow - 2; row > startRow - 12 && row > 0; row--) {
        if (!shelter && Ground(road.col1 + 1, row) == CITY_GROUND_PAVEMENT) {
            p.Put(FindCityModel("SHELTER"), CityCellCentreX(road.col1 + 1) + 100, CityCellCentreZ(row), 1024);
            shelter = true;
        }
        if (!board && row < startRow - 4 && Ground(road.col0 - 1, row) == CITY_GROUND_PAVEMENT) {
            p.PutInCell(FindCityModel("BILBRD2"), road.col0 - 1, row, 1024);
            board = true;
        }
    }
}

}  // namespace

void AddFurnitureModels(std::vector<CITY_MESH>& models) {
    const int city = CurrentCityStyle->city;
    models.push_back(TrafficLight("TLIGHT01", 324));
    if (city == 0 || city == 3) models.push_back(TrafficLight("TLIGHT02", 536));
    models.push_back(StreetLamp("LAMP", 2300, {-370}));
    models.push_back(StreetLamp("LAMP2", 1880, {-300}));
    models.push_back(StreetLamp("DLAMP", 2500, {-890, 1020}));
    models.push_back(OldLantern());
    models.push_back(TarDrum());
    if (city == 0) {
        models.push_back(Boat("YACHT", 2400, {245, 245, 250}, -120, 2900));
        models.push_back(Boat("WHITE", 1800, {250, 250, 250}, 300, 2700));
        models.push_back(Boat("RED2", 1600, {200, 40, 40}, 0, 0));
        models.push_back(Boat("YELLOW", 1500, {230, 200, 40}, 0, 0));
    } else if (city == 1) {
        models.push_back(Boat("BOAT1", 1500, {40, 90, 160}, 0, 0));
        models.push_back(Boat("BOAT2", 2000, {240, 240, 240}, 300, 2700));
    } else if (city == 3) {
        models.push_back(Boat("SPEEDBT", 1400, {200, 30, 30}, 0, 0));
        models.push_back(Boat("YACHT", 2400, {245, 245, 250}, 300, 2700));
        models.push_back(Boat("TUGBOAT", 2600, {40, 40, 45}, 275, 1200));
    }
    models.push_back(Billboard("BILBRD1", TEX_BILLBOARD0));
    models.push_back(Billboard("BILBRD2", TEX_BILLBOARD1));
    models.push_back(Billboard("BILBRD3", TEX_BILLBOARD0));
    models.push_back(NeonSign());
    models.push_back(NightKiosk());
    models.push_back(Shelter());
    models.push_back(Crate());
    if (city == 1) {
        models.push_back(Chopper());
        models.push_back(Rotor());
    }
    if (city == CITY_TRAINING_LEVEL)
        for (int n = 1; n <= 4; n++) models.push_back(TrainingCone(n));
    if (city == CITY_INTERVIEW_LEVEL) models.push_back(BayLines());
    models.push_back(CityWall());
}

std::vector<CITY_FURNITURE> CityFurniture() {
    PLACER p;
    PlaceTrafficLights(p);
    PlaceLamps(p);
    PlaceBoats(p);
    PlaceBillboards(p);
    PlaceWall(p);
    PlaceCrates(p);
    PlaceShowcase(p);
    PlaceCarParkLamps(p);
    PlaceCarParkBays(p);
    PlaceTrainingCones(p);
    return p.out;
}
