// Building the city's models. Faces are given with the side they are seen from; the plane is
// worked out from the first three corners the way the car denting recomputes it, and the corner
// order is turned round when it points the wrong way.
#include "datakit/city_meshes.h"

#include "datakit/city_cars.h"
#include "datakit/city_furniture.h"
#include "datakit/city_pedestrians.h"
#include "datakit/city_street_objects.h"
#include "datakit/popup_models.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>

#include "Engine/3dfx/model.h"
#include "vehicles/car_model_names.h"

// A model's index here is its model number, so the order of adding has to follow the CITY_MODEL
// values.
std::vector<CITY_MESH> CityModels;
std::vector<uint16_t> CityBuildingModels;
// Parallel to CityBuildingModels, both indexed by the building's number in the plan.
std::vector<int16_t> CityBuildingRotations;
CAR_COSMETICS CityCosmetics[CITY_CAR_MODELS];
uint8_t CityDentVertices[CITY_CAR_MODELS][DENT_ZONES][DENT_ZONE_VERTICES];
uint8_t CityShineCodes[CITY_CAR_MODELS][DENT_POLYGONS];
uint8_t CityDamageCodes[CITY_CAR_MODELS][DENT_POLYGONS];

using POINT3 = std::array<float, 3>;
using TEXEL = std::array<uint8_t, 2>;

constexpr uint8_t TYPE_FLAT_TEXTURED_QUAD = 5;
// Quad types; AddMeshFace takes one off for a triangle, so 21 becomes 20 and 5 becomes 4.
constexpr uint8_t TYPE_LIT_TEXTURED_QUAD = 21;
constexpr uint16_t FLAG_ALPHA_CUTOUT = 0x1000;
constexpr uint16_t FLAG_LITTER_SOURCE = 0x4000;
constexpr uint32_t ATTRIBUTE_LEAVES = 0x2000;
constexpr uint32_t WORLD_ROUGH = 0x4000;
constexpr std::array<uint8_t, 3> NEUTRAL = {200, 200, 200};

// ---- Faces ----------------------------------------------------------------------------------

static POINT3 Sub(const POINT3& a, const POINT3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
static POINT3 Cross(const POINT3& a, const POINT3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
static float Dot(const POINT3& a, const POINT3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Returns the new vertex's index. Equal positions are not merged, and the 16-bit index limits a
// mesh to 65536 vertices.
uint16_t AddMeshVertex(CITY_MESH& m, float x, float y, float z) {
    m.vertices.push_back({x, y, z});
    return uint16_t(m.vertices.size() - 1);
}
static uint16_t AddVertex(CITY_MESH& m, float x, float y, float z) { return AddMeshVertex(m, x, y, z); }

// Takes the face by value because it may reverse its lists. The normal of the first three corners
// is compared with viewSide, the winding is turned if the two point the same way, and the finished
// polygon is appended with its plane. Callers may therefore give either winding, but the corners
// must already be in m.vertices.
void AddMeshFace(CITY_MESH& m, CITY_FACE f) {
    auto plane = [&m](const std::vector<uint16_t>& c) {
        POINT3 n = Cross(Sub(m.vertices[c[2]], m.vertices[c[1]]), Sub(m.vertices[c[0]], m.vertices[c[1]]));
        const float length = std::sqrt(Dot(n, n));
        // Corners in one line give a zero normal; dividing by 1 then keeps it zero instead of
        // making it NaN.
        for (float& v : n) v /= length > 0.0f ? length : 1.0f;
        return n;
    };
    // The plane must point away from the viewer: a face is drawn when the eye is behind it.
    if (Dot(plane(f.corners), f.viewSide) > 0.0f) {
        // Corners, texels and colours turn together so that each corner keeps its own texel and
        // colour. The colour array has four slots, so only as many as there are corners are
        // reversed; a triangle's spare slot must not move to the front.
        std::reverse(f.corners.begin(), f.corners.end());
        std::reverse(f.texels.begin(), f.texels.end());
        std::reverse(f.colours.begin(), f.colours.begin() + long(f.corners.size()));
    }
    // Worked out afresh, since after a reversal the first three corners are different ones.
    const POINT3 n = plane(f.corners);
    CITY_POLYGON p{};
    const bool quad = f.corners.size() == 4;
    p.type = uint8_t(quad ? f.quadType : f.quadType - 1);
    p.page = f.page;
    // The translucency bit is left out so that the tests below see only the shading kind.
    const uint8_t base = p.type & ~POLY_TRANSLUCENT;
    const bool gouraudLit = (base & POLY_GOURAUD) && (base & POLY_LIT);
    // One normal is added per face and shared by its corners, so neighbouring faces do not shade
    // smoothly into each other.
    if (gouraudLit) m.normals.push_back(n);
    for (size_t i = 0; i < f.corners.size(); i++) {
        p.vertices[i] = f.corners[i];
        if (i < f.texels.size()) p.texels[i] = f.texels[i];
        p.colours[i] = f.colours[i];
        if (gouraudLit) p.normals[i] = uint16_t(m.normals.size() - 1);
    }
    p.colour = f.colour;
    // The last number is the normal's dot product with a corner, so points on the face satisfy n .
    // p = d. A flat roof at y = -2600 seen from above gets the normal (0, 1, 0) and d = -2600.
    p.plane = {n[0], n[1], n[2], Dot(n, m.vertices[f.corners[1]])};
    m.polygons.push_back(p);
    // The engine works out face light only for a model flagged lit; a lit face in any other
    // model would take the light of whatever model was drawn before it.
    if (base & POLY_LIT) m.flags |= MODEL_LIT;
}

// The short form for textured faces, lit or unlit; AddFace turns it into a CITY_FACE whose corner
// colours stay zero.
struct FACE {
    std::vector<uint16_t> corners;  // 3 or 4
    std::vector<TEXEL> texels;
    POINT3 viewSide;  // a direction from the face toward where it is seen from
    uint8_t page;
    std::array<uint8_t, 3> colour;
    bool lit;
};

static void AddFace(CITY_MESH& m, FACE f) {
    AddMeshFace(m, {f.corners, f.texels, f.viewSide, f.page, f.colour, f.lit ? TYPE_LIT_TEXTURED_QUAD : TYPE_FLAT_TEXTURED_QUAD});
}

std::vector<TEXEL> RectTexels(const CITY_RECT& r) {
    // The last texel is inside the rectangle, hence the -1: u = 192 with w = 64 ends at 255, which
    // still fits the byte.
    const uint8_t u1 = uint8_t(r.u + r.w - 1), v1 = uint8_t(r.v + r.h - 1);
    return {TEXEL{r.u, r.v}, TEXEL{u1, r.v}, TEXEL{u1, v1}, TEXEL{r.u, v1}};
}

// The corners pair up with RectTexels, so they must start at the picture's top-left and go round
// by way of the top-right. Another starting corner would turn the texture.
static void AddQuad(CITY_MESH& m, std::array<uint16_t, 4> corners, const CITY_RECT& r, POINT3 viewSide,
                    std::array<uint8_t, 3> colour = NEUTRAL, bool lit = true) {
    AddFace(m, {{corners.begin(), corners.end()}, RectTexels(r), viewSide, r.page, colour, lit});
}

CITY_MESH NewMesh(std::string name, uint16_t flags, uint32_t worldFlags) {
    CITY_MESH m;
    m.name = std::move(name);
    m.flags = flags;
    m.worldFlags = worldFlags;
    return m;
}

void AddMeshQuad(CITY_MESH& m, const std::array<POINT3, 4>& corners, const CITY_RECT& r, POINT3 viewSide, bool lit) {
    std::array<uint16_t, 4> v{};
    // Each call adds four vertices of its own, so quads made this way share none, even along a
    // common edge.
    for (int i = 0; i < 4; i++) v[size_t(i)] = AddVertex(m, corners[size_t(i)][0], corners[size_t(i)][1], corners[size_t(i)][2]);
    AddQuad(m, v, r, viewSide, NEUTRAL, lit);
}

// A box's four sides and top, from y0 (bottom, the larger y) to y1; each side one texture.
void AddBox(CITY_MESH& m, float x0, float x1, float y0, float y1, float z0, float z1, const CITY_RECT& side,
            const CITY_RECT& top, std::array<uint8_t, 3> colour) {
    const float xs[2] = {x0, x1}, zs[2] = {z0, z1};
    uint16_t v[8];
    for (int i = 0; i < 8; i++) v[i] = AddVertex(m, xs[i & 1], (i & 4) ? y1 : y0, zs[(i >> 1) & 1]);
    // Corners: bit 0 x1, bit 1 z1, bit 2 top.
    AddQuad(m, {v[4], v[5], v[1], v[0]}, side, {0, 0, -1}, colour);
    AddQuad(m, {v[7], v[6], v[2], v[3]}, side, {0, 0, 1}, colour);
    AddQuad(m, {v[6], v[4], v[0], v[2]}, side, {-1, 0, 0}, colour);
    AddQuad(m, {v[5], v[7], v[3], v[1]}, side, {1, 0, 0}, colour);
    // The five faces share the eight vertices. There is no bottom face, so a box seen from below
    // is open.
    AddQuad(m, {v[6], v[7], v[5], v[4]}, top, {0, -1, 0}, colour);
}

// ---- Sky ------------------------------------------------------------------------------------

constexpr float SKY_RADIUS = 10000.0f;
// Steps round one quarter, 22.5 degrees each.
constexpr int SKY_STEPS = 4;

// Quarter q of a dome seen from inside, with the day sky's texture across it: u runs round the
// quarter, v from the zenith (top of the texture) to the horizon, and a skirt below the
// horizon hides the ground's far edge.
static CITY_MESH SkyQuarter(int q) {
    CITY_MESH m = NewMesh("SKY" + std::to_string(q));
    const CITY_RECT r = CityTextureRect(TEX_SKY_DAY);
    const float elevations[] = {-0.35f, 0.0f, 0.45f, 0.9f, 1.35f};  // radians; the first is the skirt
    constexpr int RINGS = 5;
    uint16_t v[RINGS][SKY_STEPS + 1];
    TEXEL t[RINGS][SKY_STEPS + 1];
    for (int e = 0; e < RINGS; e++)
        for (int s = 0; s <= SKY_STEPS; s++) {
            // The last step of quarter q has the same angle as the first step of quarter q + 1, so
            // the four models meet without a gap.
            const float a = (float(q) + float(s) / SKY_STEPS) * 1.5707963f;
            const float c = std::cos(elevations[e]), h = std::sin(elevations[e]);
            v[e][s] = AddVertex(m, SKY_RADIUS * c * std::sin(a), -SKY_RADIUS * h, SKY_RADIUS * c * std::cos(a));
            // The skirt is held at 0 and so repeats the horizon's texel row. The top ring, 1.35
            // radians up, gives about 0.86 and lands on row 8 of the texture, the horizon on row
            // 63.
            const float up = elevations[e] < 0.0f ? 0.0f : elevations[e] / 1.5707963f;
            // Each quarter takes 64 texel columns, with steps at 0, 15, 31, 47 and 63, so quarter
            // 3 ends at 255. The columns count from the page's left edge and not from r.u, so the
            // sky texture has to start there.
            t[e][s] = {uint8_t(q * 64 + s * 63 / SKY_STEPS), uint8_t(r.v + int((1.0f - up) * 63.0f))};
        }
    for (int e = 0; e + 1 < RINGS; e++)
        for (int s = 0; s < SKY_STEPS; s++) {
            // The dome is centred on the origin, so the negated position points inward, to where
            // the viewer is.
            const POINT3& p = m.vertices[v[e][s]];
            AddFace(m, {{v[e + 1][s], v[e + 1][s + 1], v[e][s + 1], v[e][s]},
                        {t[e + 1][s], t[e + 1][s + 1], t[e][s + 1], t[e][s]},
                        {-p[0], -p[1], -p[2]},
                        r.page,
                        {255, 255, 255},
                        false});
        }
    return m;
}

// ---- Surfaces -------------------------------------------------------------------------------

// A road cell's tile, rising by rise toward +z (y grows downward).
static CITY_MESH SurfaceTile(const char* name, CITY_TEXTURE texture, int rise, uint32_t worldFlags = 0) {
    CITY_MESH m = NewMesh(name, 0, worldFlags);
    // The origin lies at half the rise: a rise of 100 puts the -z edge at y = 50 and the +z edge
    // at y = -50. With rise 0 the tile is flat at y = 0.
    const float h = float(CITY_ROAD_CELL_SIZE / 2), dy = float(rise) / 2.0f;
    const uint16_t a = AddVertex(m, -h, dy, -h), b = AddVertex(m, h, dy, -h), c = AddVertex(m, h, -dy, h),
                   d = AddVertex(m, -h, -dy, h);
    AddQuad(m, {d, c, b, a}, CityTextureRect(texture), {0, -1, 0});
    return m;
}

static CITY_MESH SeaTile() {
    CITY_MESH m = NewMesh("SEATILE", MODEL_SEA);
    // Half the side of the whole 4 x 4 block, so the tile's origin is the block's centre and not
    // that of a single cell.
    const float h = float(CITY_SEA_TILE_CELLS * CITY_ROAD_CELL_SIZE / 2);
    const uint16_t a = AddVertex(m, -h, 0, -h), b = AddVertex(m, h, 0, -h), c = AddVertex(m, h, 0, h),
                   d = AddVertex(m, -h, 0, h);
    AddQuad(m, {d, c, b, a}, CityTextureRect(TEX_SEA), {0, -1, 0}, {255, 255, 255}, false);
    return m;
}

// ---- Props ----------------------------------------------------------------------------------

// Both sides of a vertical cut-out, so the crown shows from every side.
static void AddCutOut(CITY_MESH& m, float dx, float dz, float y0, float y1, const CITY_RECT& r) {
    // A face is drawn from one side only, so the same upright quad is added twice with opposite
    // view directions.
    for (int side = 0; side < 2; side++) {
        const uint16_t a = AddVertex(m, -dx, y1, -dz), b = AddVertex(m, dx, y1, dz), c = AddVertex(m, dx, y0, dz),
                       d = AddVertex(m, -dx, y0, -dz);
        const float s = side ? 1.0f : -1.0f;
        // (dz, -dx) is at right angles to the quad's run (dx, dz). With dx = 600 and dz = 0 the
        // first pass faces +z and the second -z.
        AddQuad(m, {a, b, c, d}, r, {s * dz, 0, -s * dx}, NEUTRAL, false);
    }
}

static CITY_MESH Tree() {
    // Leaves blow from trees: the flag and attribute of the litter sources.
    CITY_MESH m = NewMesh("TREE", FLAG_ALPHA_CUTOUT | FLAG_LITTER_SOURCE, ATTRIBUTE_LEAVES);
    // A round box of diameter 90 and height 900, centred half way up: it covers the trunk alone,
    // and the crown has no collision.
    m.boxes.push_back({1, 0, -450, 0, 0, 90, 900, 90});
    AddBox(m, -45, 45, 0, -900, -45, 45, CityTextureRect(TEX_BARK), CityTextureRect(TEX_BARK));
    // Two crossed planes, one along x and one along z, make the crown. They start at 500 above the
    // ground, below the trunk's top at 900, so the trunk runs up into the leaves.
    AddCutOut(m, 600, 0, -500, -1900, CityTextureRect(TEX_LEAVES));
    AddCutOut(m, 0, 600, -500, -1900, CityTextureRect(TEX_LEAVES));
    return m;
}

static CITY_MESH Fountain() {
    CITY_MESH m = NewMesh("FOUNTAIN");
    // Only the basin is solid, 300 high; the column stands within its outline but rises above this
    // box.
    m.boxes.push_back({0, 0, -150, 0, 0, 1800, 300, 1800});
    AddBox(m, -900, 900, 0, -300, -900, 900, CityTextureRect(TEX_STONE), CityTextureRect(TEX_WATER));
    AddBox(m, -120, 120, -300, -1100, -120, 120, CityTextureRect(TEX_STONE), CityTextureRect(TEX_STONE));
    return m;
}

// Smashable, so a car knocks it over and frees its seat for nobody.
static CITY_MESH Bench() {
    CITY_MESH m = NewMesh("BENCH", 0, CITY_WORLD_SMASHABLE);
    m.boxes.push_back({0, 0, -110, 0, 0, 900, 220, 240});
    AddBox(m, -450, 450, 0, -220, -120, 120, CityTextureRect(TEX_WOOD), CityTextureRect(TEX_WOOD));
    return m;
}

// ---- Buildings ------------------------------------------------------------------------------

constexpr float STOREY_PAIR = 2600.0f;  // two storeys: the height of one wall texture
constexpr float BUILDING_FOOTING = 400.0f;  // walls reach this far below the ground level
static const int16_t HeightClasses[] = {2600, 3900, 5200, 7800, 10400, 14300, 18200, 20800};

// Index of the nearest height class. A tie keeps the earlier, lower one: 3250 is 650 from both
// 2600 and 3900 and gives class 0. Heights beyond either end take the end class.
static int HeightClass(int16_t height) {
    int best = 0;
    for (int i = 0; i < int(std::size(HeightClasses)); i++)
        if (std::abs(HeightClasses[i] - height) < std::abs(HeightClasses[best] - height)) best = i;
    return best;
}

// One side of a building, from corner a to corner b (x, z), in panels of the wall texture.
static void AddWall(CITY_MESH& m, float ax, float az, float bx, float bz, float height, const CITY_RECT& r,
                    POINT3 outward) {
    const float length = std::hypot(bx - ax, bz - az);
    // Panels are about 3000 wide, rounded to the nearest whole number and at least one: a wall of
    // 7000 gets two panels of 3500.
    const int across = std::max(1, int(length / 3000.0f + 0.5f));
    const float total = height + BUILDING_FOOTING;
    const int up = int(std::ceil(total / STOREY_PAIR));
    for (int i = 0; i < across; i++)
        for (int j = 0; j < up; j++) {
            const float t0 = float(i) / across, t1 = float(i + 1) / across;
            // Panels stack upward from the footing at y = 400. For height 3900 the first runs from
            // 400 to -2200; the second would reach -4800 but is cut off at the roof line, -3900.
            const float y0 = BUILDING_FOOTING - j * STOREY_PAIR, y1 = std::max(-height, y0 - STOREY_PAIR);
            const uint16_t p = AddVertex(m, ax + (bx - ax) * t0, y1, az + (bz - az) * t0);
            const uint16_t q = AddVertex(m, ax + (bx - ax) * t1, y1, az + (bz - az) * t1);
            const uint16_t s = AddVertex(m, ax + (bx - ax) * t1, y0, az + (bz - az) * t1);
            const uint16_t t = AddVertex(m, ax + (bx - ax) * t0, y0, az + (bz - az) * t0);
            // A short top panel shows the top of the texture.
            const int rows = int((y0 - y1) / STOREY_PAIR * float(r.h - 1));
            // A full panel uses all the texture's rows. In the example above the top panel is 1700
            // of 2600 high, so it uses about 65 percent of them and the windows keep their size.
            const uint8_t u1 = uint8_t(r.u + r.w - 1), vBottom = uint8_t(r.v + rows);
            AddFace(m, {{p, q, s, t}, {TEXEL{r.u, r.v}, TEXEL{u1, r.v}, TEXEL{u1, vBottom}, TEXEL{r.u, vBottom}},
                        outward, r.page, NEUTRAL, true});
        }
}

// Builds one shared model centred on its footprint, with y = 0 at ground level and the roof at
// -height. It uses the class's height, not the height the plan gives the building.
static CITY_MESH BuildingMesh(int w, int d, int heightClass, int style) {
    char name[32];
    std::snprintf(name, sizeof name, "BLD%dX%dH%dS%d", w, d, heightClass, style);
    CITY_MESH m = NewMesh(name, MODEL_LIT);
    const float hx = float(w * CITY_ROAD_CELL_SIZE) / 2, hz = float(d * CITY_ROAD_CELL_SIZE) / 2;
    const float height = HeightClasses[heightClass];
    // The box runs from the ground to the roof, without the footing. Its sizes are 16-bit, so
    // footprint and height must stay within 32767.
    m.boxes.push_back({0, 0, int16_t(-height / 2), 0, 0, int16_t(2 * hx), int16_t(height), int16_t(2 * hz)});
    const CITY_RECT wall = CityTextureRect(CITY_TEXTURE(TEX_WALL0 + style));
    // The walls go round the footprint, each starting at the corner where the one before ended,
    // with its outward direction given separately.
    AddWall(m, -hx, -hz, hx, -hz, height, wall, {0, 0, -1});
    AddWall(m, hx, -hz, hx, hz, height, wall, {1, 0, 0});
    AddWall(m, hx, hz, -hx, hz, height, wall, {0, 0, 1});
    AddWall(m, -hx, hz, -hx, -hz, height, wall, {-1, 0, 0});
    const uint16_t a = AddVertex(m, -hx, -height, -hz), b = AddVertex(m, hx, -height, -hz),
                   c = AddVertex(m, hx, -height, hz), e = AddVertex(m, -hx, -height, hz);
    // Four roofs serve all the wall styles, repeating every fourth style.
    AddQuad(m, {e, c, b, a}, CityTextureRect(CITY_TEXTURE(TEX_ROOF0 + style % 4)), {0, -1, 0});
    return m;
}

// Buildings share a model when footprint (turned so that w <= d), height class and style agree.
static void AddBuildings() {
    std::map<std::tuple<int, int, int, int>, uint16_t> models;
    CityBuildingModels.assign(size_t(CityPlan.buildingCount), 0);
    CityBuildingRotations.assign(size_t(CityPlan.buildingCount), 0);
    for (int i = 0; i < CityPlan.buildingCount; i++) {
        const CITY_BUILDING& b = CityPlan.buildings[i];
        // Rows and columns are inclusive at both ends, so columns 4 to 6 make a width of 3.
        int w = b.col1 - b.col0 + 1, d = b.row1 - b.row0 + 1;
        const bool turned = w > d;
        if (turned) std::swap(w, d);
        // The key holds the height class, so buildings of slightly different height can share a
        // model. The remainder keeps the style within the wall textures.
        const auto key = std::make_tuple(w, d, HeightClass(b.height), int(b.style % CITY_WALL_STYLES));
        auto found = models.find(key);
        if (found == models.end()) {
            // The number is taken before the mesh is pushed, when the list's size is exactly the
            // index the new model will get.
            found = models.emplace(key, uint16_t(CityModels.size())).first;
            CityModels.push_back(BuildingMesh(w, d, std::get<2>(key), std::get<3>(key)));
        }
        CityBuildingModels[size_t(i)] = found->second;
        // 1024 is a quarter turn: a building 5 wide and 3 deep uses the 3 x 5 model turned to lie
        // along x.
        CityBuildingRotations[size_t(i)] = turned ? 1024 : 0;
    }
}

// ---- The catalogue --------------------------------------------------------------------------

void BuildCityModels() {
    // Starts from an empty list, so it can run again for another plan. The order of the calls
    // below fixes the model numbers; adding or moving one means changing CITY_MODEL to match.
    CityModels.clear();
    // The car tables are reset before AddCarModels runs, so nothing from an earlier build stays in
    // them.
    std::memset(CityDentVertices, 255, sizeof CityDentVertices);
    std::memset(CityShineCodes, 0, sizeof CityShineCodes);
    std::memset(CityDamageCodes, 0, sizeof CityDamageCodes);
    for (int q = 0; q < 4; q++) CityModels.push_back(SkyQuarter(q));
    // Each ramp follows directly after its flat tile, because CitySurfaceModel adds 1 to the flat
    // number to reach it. Junction and quay have no ramp form.
    CityModels.push_back(SurfaceTile("LANE", TEX_LANE, 0));
    CityModels.push_back(SurfaceTile("LANERAMP", TEX_LANE, CITY_RAMP_RISE));
    CityModels.push_back(SurfaceTile("JUNCTION", TEX_JUNCTION, 0));
    CityModels.push_back(SurfaceTile("PAVEMENT", TEX_PAVEMENT, 0));
    CityModels.push_back(SurfaceTile("PAVERAMP", TEX_PAVEMENT, CITY_RAMP_RISE));
    CityModels.push_back(SurfaceTile("PARK", TEX_GRASS, 0, WORLD_ROUGH));
    CityModels.push_back(SurfaceTile("PARKRAMP", TEX_GRASS, CITY_RAMP_RISE, WORLD_ROUGH));
    CityModels.push_back(SurfaceTile("SQUARE", TEX_PLAZA, 0));
    CityModels.push_back(SurfaceTile("SQUARAMP", TEX_PLAZA, CITY_RAMP_RISE));
    CityModels.push_back(SurfaceTile("OPEN", TEX_FIELD, 0, WORLD_ROUGH));
    CityModels.push_back(SurfaceTile("OPENRAMP", TEX_FIELD, CITY_RAMP_RISE, WORLD_ROUGH));
    CityModels.push_back(SurfaceTile("QUAY", TEX_QUAY, 0));
    CityModels.push_back(SeaTile());
    CityModels.push_back(Tree());
    CityModels.push_back(Fountain());
    CityModels.push_back(Bench());
    // The wheel models take numbers 20 to 23, so this call has to add exactly four for the cars to
    // start at CITY_MODEL_CARS.
    AddWheelModels(CityModels);
    AddCarModels(CityModels);
    // How many models this adds depends on the plan, so the models added after it have no fixed
    // numbers.
    AddBuildings();
    AddPedestrianModels(CityModels);
    AddStreetObjectModels(CityModels);
    AddFurnitureModels(CityModels);
    AddPopupModels(CityModels);
}

// Returns the first model of that name, or -1 when there is none; test for that before narrowing
// to a 16-bit model number, where it would become 65535.
int FindCityModel(const char* name) {
    for (size_t i = 0; i < CityModels.size(); i++)
        if (CityModels[i].name == name) return int(i);
    return -1;
}

// The column comes first here, but the plan is indexed by row first. Neither is checked against
// the grid.
uint16_t CitySurfaceModel(int column, int row) {
    const CITY_CELL& cell = CityPlan.cells[row][column];
    // Any ramp value counts as 1: the model is the same whichever way the slope faces.
    const int ramp = cell.ramp ? 1 : 0;
    switch (cell.ground) {
        case CITY_GROUND_LANE: return uint16_t(CITY_MODEL_LANE + ramp);
        case CITY_GROUND_JUNCTION: return CITY_MODEL_JUNCTION;
        case CITY_GROUND_PAVEMENT:
        // The ground of a building lot is paved like the pavement.
        case CITY_GROUND_LOT: return uint16_t(CITY_MODEL_PAVEMENT + ramp);
        case CITY_GROUND_PARK: return uint16_t(CITY_MODEL_PARK + ramp);
        case CITY_GROUND_SQUARE: return uint16_t(CITY_MODEL_SQUARE + ramp);
        // Quay, like junction and sea, ignores the ramp; adding 1 here would name the sea model.
        case CITY_GROUND_QUAY: return CITY_MODEL_QUAY;
        case CITY_GROUND_SEA: return CITY_MODEL_SEA;
        // Open ground and any kind without a case of its own.
        default: return uint16_t(CITY_MODEL_OPEN + ramp);
    }
}
