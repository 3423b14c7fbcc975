// The street furniture's own models beyond the bins, hydrants, cones and newspaper boxes: every
// kind the game's smash table names, built of boxes standing on y = 0 (y grows downward), each
// with one collision box round its body and the smashable world flag.
#include "datakit/city_street_models.h"

#include <iterator>
#include <string>

#include "datakit/city_styles.h"
#include "datakit/city_textures.h"

namespace {

using COLOUR = std::array<uint8_t, 3>;

constexpr CITY_TEXTURE METAL = CITY_TEXTURE(TEX_CAR_BODY0 + 6);

CITY_RECT Rect(CITY_TEXTURE t) { return CityTextureRect(t); }

// A model with a collision box of the given half sizes and height; its parts are added after.
CITY_MESH Smashable(const char* name, float halfX, float halfZ, float height) {
    CITY_MESH m = NewMesh(name, 0, CITY_WORLD_SMASHABLE);
    m.boxes.push_back({0, 0, int16_t(-height / 2), 0, 0, int16_t(2 * halfX), int16_t(height), int16_t(2 * halfZ)});
    return m;
}

void Block(CITY_MESH& m, float halfX, float halfZ, float y0, float y1, CITY_TEXTURE t, COLOUR c, float x = 0, float z = 0) {
    AddBox(m, x - halfX, x + halfX, -y0, -y1, z - halfZ, z + halfZ, Rect(t), Rect(t), c);
}

// Road cones in three colours and a tall one for road works.
CITY_MESH RoadCone(const char* name, float scale, COLOUR body) {
    CITY_MESH m = Smashable(name, 90 * scale, 90 * scale, 220 * scale);
    Block(m, 90 * scale, 90 * scale, 0, 25 * scale, TEX_STONE, {50, 50, 50});
    Block(m, 60 * scale, 60 * scale, 25 * scale, 120 * scale, TEX_STONE, body);
    Block(m, 45 * scale, 45 * scale, 120 * scale, 160 * scale, TEX_STONE, {240, 240, 240});
    Block(m, 30 * scale, 30 * scale, 160 * scale, 220 * scale, TEX_STONE, body);
    return m;
}

CITY_MESH Bollard(const char* name, COLOUR body, COLOUR band) {
    CITY_MESH m = Smashable(name, 45, 45, 300);
    Block(m, 40, 40, 0, 250, METAL, body);
    Block(m, 45, 45, 250, 300, METAL, band);
    return m;
}

// A builder's skip: an open steel box, wider at the top.
CITY_MESH Skip() {
    CITY_MESH m = Smashable("SKIP", 330, 180, 260);
    Block(m, 280, 170, 0, 60, METAL, {210, 150, 30});
    Block(m, 330, 180, 60, 240, METAL, {230, 170, 30});
    Block(m, 300, 150, 240, 260, TEX_WOOD, {120, 90, 60});  // the rubble in it
    return m;
}

// A round bin on a post.
CITY_MESH PostBin() {
    CITY_MESH m = Smashable("BIN2", 80, 80, 260);
    Block(m, 20, 20, 0, 120, METAL, {60, 60, 60});
    Block(m, 80, 80, 120, 260, METAL, {40, 60, 130});
    return m;
}

CITY_MESH Carton(const char* name, float half, COLOUR c) {
    CITY_MESH m = Smashable(name, half, half, 2 * half);
    Block(m, half, half, 0, 2 * half, TEX_WOOD, c);
    return m;
}

// A road-works barrier: two feet and a striped board.
CITY_MESH WorksBarrier() {
    CITY_MESH m = Smashable("BARR1", 300, 40, 220);
    for (float x : {-260.0f, 260.0f}) Block(m, 20, 40, 0, 220, METAL, {200, 200, 200}, x);
    Block(m, 300, 10, 140, 210, TEX_STONE, {230, 40, 30});
    Block(m, 200, 12, 150, 200, TEX_STONE, {245, 245, 245});
    return m;
}

// A car-park barrier: a post with a pole across the way, red and white.
CITY_MESH CarParkBarrier(const char* name, float length) {
    CITY_MESH m = Smashable(name, length / 2, 40, 240);
    Block(m, 40, 40, 0, 240, METAL, {230, 200, 30}, -length / 2 + 40);
    for (int k = 0; k < 4; k++) {
        const float x0 = -length / 2 + 80 + k * (length - 80) / 4;
        AddBox(m, x0, x0 + (length - 80) / 4, -190, -220, -15, 15, Rect(TEX_STONE), Rect(TEX_STONE),
               k % 2 ? COLOUR{245, 245, 245} : COLOUR{220, 30, 30});
    }
    return m;
}

CITY_MESH Fence() {
    CITY_MESH m = Smashable("FENCE", 500, 20, 220);
    for (float x : {-480.0f, 0.0f, 480.0f}) Block(m, 20, 20, 0, 220, TEX_WOOD, {150, 110, 70}, x);
    for (float y : {60.0f, 170.0f}) Block(m, 500, 8, y, y + 30, TEX_WOOD, {170, 130, 80});
    return m;
}

// A phone box with glass sides, a kiosk hood on a post, or the red box of an English town.
CITY_MESH PhoneBox(const char* name, COLOUR frame) {
    CITY_MESH m = Smashable(name, 110, 110, 480);
    Block(m, 110, 110, 0, 20, TEX_STONE, frame);
    Block(m, 100, 100, 20, 400, TEX_CAR_GLASS, {200, 220, 240});
    for (float x : {-100.0f, 100.0f})
        for (float z : {-100.0f, 100.0f}) Block(m, 12, 12, 20, 400, METAL, frame, x, z);
    Block(m, 110, 110, 400, 480, TEX_STONE, frame);
    return m;
}

CITY_MESH PhoneKiosk() {
    CITY_MESH m = Smashable("PHONE1", 90, 70, 420);
    Block(m, 20, 20, 0, 300, METAL, {120, 120, 130});
    Block(m, 90, 70, 250, 420, METAL, {40, 80, 160});
    Block(m, 40, 10, 280, 360, TEX_CAR_GRILLE, {60, 60, 60}, 0, -72);  // the handset panel
    return m;
}

CITY_MESH ElectricBox() {
    CITY_MESH m = Smashable("EBOX", 120, 60, 260);
    Block(m, 120, 60, 0, 250, METAL, {110, 130, 110});
    Block(m, 125, 65, 250, 265, METAL, {90, 105, 90});
    return m;
}

// A road sign on a pole; the six differ in the plate's shape and colours.
CITY_MESH RoadSign(int n) {
    static const COLOUR plates[6] = {{220, 30, 30}, {40, 80, 200}, {240, 200, 30}, {245, 245, 245}, {30, 140, 60}, {230, 120, 20}};
    static const float widths[6] = {70, 80, 75, 60, 110, 70};
    const std::string name = "SIGN" + std::to_string(n);
    CITY_MESH m = Smashable(name.c_str(), widths[n - 1], 30, 460);
    Block(m, 12, 12, 0, 460, METAL, {150, 150, 150});
    Block(m, widths[n - 1], 8, 300, 300 + 2 * widths[n - 1] * (n == 5 ? 0.6f : 1.0f), TEX_STONE, plates[n - 1], 0, -18);
    return m;
}

CITY_MESH CafeTable(const char* name, float half) {
    CITY_MESH m = Smashable(name, half, half, 150);
    Block(m, 15, 15, 0, 140, METAL, {80, 80, 80});
    Block(m, half, half, 140, 150, TEX_WOOD, {220, 210, 190});
    return m;
}

CITY_MESH CafeChair(const char* name, COLOUR c) {
    CITY_MESH m = Smashable(name, 50, 50, 200);
    for (float x : {-40.0f, 40.0f})
        for (float z : {-40.0f, 40.0f}) Block(m, 6, 6, 0, 90, METAL, {90, 90, 90}, x, z);
    Block(m, 50, 50, 90, 100, TEX_WOOD, c);
    Block(m, 50, 6, 100, 200, TEX_WOOD, c, 0, 44);  // the back
    return m;
}

// A parasol over a café table, or a striped beach umbrella.
CITY_MESH Shade(const char* name, COLOUR cloth, float half) {
    CITY_MESH m = Smashable(name, half, half, 420);
    Block(m, 10, 10, 0, 380, METAL, {200, 200, 200});
    Block(m, half, half, 360, 380, TEX_STONE, cloth);
    Block(m, half * 0.6f, half * 0.6f, 380, 420, TEX_STONE, cloth);
    return m;
}

CITY_MESH ParkingMeter() {
    CITY_MESH m = Smashable("PARK_M", 30, 30, 260);
    Block(m, 10, 10, 0, 200, METAL, {100, 100, 100});
    Block(m, 30, 25, 200, 260, METAL, {160, 160, 170});
    return m;
}

// A sandwich board on the pavement outside a shop.
CITY_MESH SandwichBoard(int n) {
    static const COLOUR faces[3] = {{240, 230, 200}, {40, 40, 40}, {200, 60, 40}};
    const std::string name = "BOARD" + std::to_string(n);
    CITY_MESH m = Smashable(name.c_str(), 80, 50, 200);
    Block(m, 80, 12, 0, 200, n == 2 ? TEX_STONE : TEX_BILLBOARD1, faces[n - 1], 0, -35);
    Block(m, 80, 12, 0, 200, TEX_WOOD, faces[n - 1], 0, 35);
    return m;
}

CITY_MESH PaperBox2() {
    CITY_MESH m = Smashable("PAPERBOX2", 80, 70, 240);
    Block(m, 15, 15, 0, 90, METAL, {60, 60, 60});
    Block(m, 80, 70, 90, 240, TEX_STONE, {200, 40, 40});
    return m;
}

CITY_MESH OilDrum() {
    CITY_MESH m = Smashable("DRUM", 110, 110, 280);
    Block(m, 110, 110, 0, 280, METAL, {40, 90, 160});
    Block(m, 112, 112, 130, 150, METAL, {30, 70, 130});
    return m;
}

// A hot-dog cart: a steel box on wheels under a striped awning.
CITY_MESH HotDogCart() {
    CITY_MESH m = Smashable("HOTDOGS", 260, 140, 480);
    for (float x : {-200.0f, 200.0f}) Block(m, 50, 150, 0, 100, TEX_TYRE, {40, 40, 40}, x);
    Block(m, 260, 130, 60, 280, METAL, {210, 210, 220});
    for (float x : {-240.0f, 240.0f}) Block(m, 8, 8, 280, 440, METAL, {180, 180, 180}, x);
    Block(m, 270, 150, 440, 480, TEX_STONE, {230, 60, 40});
    return m;
}

// Which cities a kind suits, by CurrentCity bit: all the towns, the towns by the water, and so on.
constexpr uint32_t TOWNS = 0x4f;  // cities 0-3 and Newcastle
constexpr uint32_t AMERICAN = 0x0f;
constexpr uint32_t SUNNY = 0x05;  // Miami and Los Angeles

struct MODEL_KIND {
    uint32_t cities;
    CITY_MESH (*build)();
};

CITY_MESH Cone1() { return RoadCone("CONE1", 1.0f, {240, 110, 20}); }
CITY_MESH Cone2() { return RoadCone("CONE2", 1.0f, {240, 200, 30}); }
CITY_MESH Cone3() { return RoadCone("CONE3", 1.0f, {230, 40, 40}); }
CITY_MESH BigCone() { return RoadCone("BIGCONE", 1.6f, {240, 110, 20}); }
CITY_MESH Ballard() { return Bollard("BALLARD", {60, 60, 60}, {230, 230, 230}); }
CITY_MESH Ballard2() { return Bollard("BALLARD2", {30, 70, 40}, {200, 170, 60}); }
CITY_MESH Box1() { return Carton("BOX1", 110, {190, 150, 100}); }
CITY_MESH Box2() { return Carton("BOX2", 80, {170, 130, 90}); }
CITY_MESH CpBarrier() { return CarParkBarrier("CP_BARRIER", 1400); }
CITY_MESH CpBarr2() { return CarParkBarrier("CP_BARR2", 900); }
CITY_MESH Phone() { return PhoneBox("PHONE", {150, 150, 160}); }
CITY_MESH Phone2() { return PhoneBox("PHONE2", {200, 20, 20}); }
CITY_MESH Sign1() { return RoadSign(1); }
CITY_MESH Sign2() { return RoadSign(2); }
CITY_MESH Sign3() { return RoadSign(3); }
CITY_MESH Sign4() { return RoadSign(4); }
CITY_MESH Sign5() { return RoadSign(5); }
CITY_MESH Sign6() { return RoadSign(6); }
CITY_MESH Table() { return CafeTable("TABLE", 90); }
CITY_MESH Table2() { return CafeTable("TABLE2", 120); }
CITY_MESH Chair() { return CafeChair("CHAIR", {170, 120, 70}); }
CITY_MESH Chair2() { return CafeChair("CHAIR2", {40, 120, 170}); }
CITY_MESH Parasol() { return Shade("PARASOL", {240, 240, 230}, 220); }
CITY_MESH Umbrella() { return Shade("UMBRELLA", {40, 150, 220}, 260); }
CITY_MESH Board1() { return SandwichBoard(1); }
CITY_MESH Board2() { return SandwichBoard(2); }
CITY_MESH Board3() { return SandwichBoard(3); }

const MODEL_KIND Kinds[] = {
    {TOWNS | 0x20, Cone1}, {TOWNS | 0x20, Cone2}, {TOWNS | 0x20, Cone3}, {TOWNS | 0x20, BigCone},
    {TOWNS, Ballard},      {TOWNS, Ballard2},     {TOWNS, Skip},         {TOWNS, PostBin},
    {TOWNS, Box1},         {TOWNS, Box2},         {TOWNS, WorksBarrier}, {0x10, CpBarrier},
    {0x10, CpBarr2},       {TOWNS, Fence},        {AMERICAN, Phone},     {AMERICAN, PhoneKiosk},
    {0x40, Phone2},        {TOWNS, ElectricBox},  {TOWNS, Sign1},        {TOWNS, Sign2},
    {TOWNS, Sign3},        {TOWNS, Sign4},        {TOWNS, Sign5},        {TOWNS, Sign6},
    {TOWNS, Table},        {TOWNS, Table2},       {TOWNS, Chair},        {TOWNS, Chair2},
    {TOWNS, Parasol},      {SUNNY, Umbrella},     {TOWNS, ParkingMeter}, {TOWNS, Board1},
    {TOWNS, Board2},       {TOWNS, Board3},       {TOWNS, PaperBox2},    {TOWNS, OilDrum},
    {AMERICAN, HotDogCart},
};

}  // namespace

void AddStreetKindModels(std::vector<CITY_MESH>& models) {
    const uint32_t city = 1u << CurrentCityStyle->city;
    for (const MODEL_KIND& kind : Kinds)
        if (kind.cities & city) models.push_back(kind.build());
}
