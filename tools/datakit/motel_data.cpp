// The motel: a room of a cheap roadside motel built as a level in the city's lump format, lit by
// a palette of its own in four tints (one a city), its camera flights, a car park for the car
// offers, the answering machine's messages and the motel's free drives.
#include "datakit/motel_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <system_error>

#include "datakit/city_level.h"
#include "datakit/city_meshes.h"
#include "datakit/city_plan.h"
#include "datakit/city_textures.h"
#include "datakit/ladder.h"
#include "datakit/level_writer.h"
#include "datakit/map_lumps.h"
#include "datakit/model_writer.h"
#include "datakit/sounds.h"
#include "platform/file.h"
#include "vehicles/car_model_names.h"

namespace {

using POINT3 = std::array<float, 3>;

// ---- The room's pages ----------------------------------------------------------------------

constexpr uint8_t ROOM_PAGE = 24;     // an 8-bit pair, 24 and 25, drawn with the room's palette
constexpr uint8_t OVERLAY_PAGE = 26;  // 16-bit: the hub's buttons and the car park's asphalt
constexpr int16_t ROOM_PALETTE_SLOTS[] = {4, 5, 6, 7};
// San Francisco's fog, New York's grey, Los Angeles' dusk, Miami's warm evening.
constexpr float SlotTints[4][3] = {{0.82f, 0.92f, 1.05f}, {0.86f, 0.86f, 0.9f}, {1.08f, 0.88f, 0.72f}, {1.05f, 0.96f, 0.84f}};

// Sixteen hues of sixteen shades; index 0 stays black, the colour key.
enum ROOM_HUE : uint8_t {
    HUE_GREY, HUE_CREAM, HUE_STRIPE, HUE_CARPET, HUE_WOOD, HUE_BLUE, HUE_RED, HUE_SCREEN,
    HUE_PLASTIC, HUE_LED, HUE_DOOR, HUE_NIGHT, HUE_LIGHT, HUE_PAPER, HUE_SHADE, HUE_CHROME,
};
constexpr uint32_t HueColours[16] = {0x808080, 0xe8dcb8, 0x7f9468, 0x7a2030, 0x8a5a30, 0x2c4c8c, 0xa83028, 0x5878a0,
                                     0x262626, 0xff3020, 0x6a4024, 0x101c3c, 0xffd860, 0xf4f0e4, 0xe08840, 0xc8ccd0};

uint8_t Shade(ROOM_HUE hue, int shade) { return uint8_t(hue * 16 + std::clamp(shade, 1, 15)); }

uint32_t ScaleColour(uint32_t colour, float scale, const float* tint) {
    uint32_t out = 0;
    for (int channel = 0; channel < 3; channel++) {
        const float value = float((colour >> (16 - 8 * channel)) & 0xff) * scale * (tint ? tint[channel] : 1.0f);
        out |= uint32_t(std::clamp(int(value), 0, 255)) << (16 - 8 * channel);
    }
    return out;
}

PALETTE_SPEC RoomPalette(int16_t slot, const float* tint) {
    PALETTE_SPEC palette{slot, {}};
    for (int i = 1; i < 256; i++)
        palette.colours[size_t(i)] = ScaleColour(HueColours[i / 16], 0.25f + 0.75f * float(i % 16) / 15.0f, tint);
    return palette;
}

uint32_t NextNoise(uint32_t* state) {
    *state = *state * 1664525u + 1013904223u;
    return *state >> 24;
}

struct PAINTER {
    std::vector<uint8_t> page = std::vector<uint8_t>(size_t(CITY_PAGE_SIDE * CITY_PAGE_SIDE), Shade(HUE_GREY, 8));
    uint32_t noise = 0x6d07e1;
    void Put(int u, int v, uint8_t index) { page[size_t(v * CITY_PAGE_SIDE + u)] = index; }
};

using TEXEL_RULE = uint8_t (*)(int x, int y, int noise);

uint8_t Wallpaper(int x, int, int noise) {
    return (x % 16) < 3 ? Shade(HUE_STRIPE, 9 + noise % 2) : Shade(HUE_CREAM, 11 + noise % 2);
}
uint8_t Carpet(int, int, int noise) { return Shade(HUE_CARPET, 6 + noise % 4); }
uint8_t Wood(int x, int y, int noise) { return Shade(HUE_WOOD, 7 + (x * 3 + y / 8 + noise % 3) % 4); }
uint8_t Bedspread(int x, int y, int) { return ((x / 8) + (y / 8)) % 2 ? Shade(HUE_BLUE, 10) : Shade(HUE_RED, 9); }
uint8_t Ceiling(int, int, int noise) { return Shade(HUE_PAPER, 12 + noise % 2); }
uint8_t Screen(int, int y, int) { return Shade(HUE_SCREEN, 6 + (y % 4 == 0 ? 0 : 4) + y / 8); }
uint8_t Machine(int x, int y, int) {
    if (x > 50 && x < 56 && y > 4 && y < 10) return Shade(HUE_LED, 15);
    if (y > 16 && y < 26 && x % 14 > 3 && x % 14 < 12) return Shade(HUE_CHROME, 11);
    return Shade(HUE_PLASTIC, 6);
}
uint8_t Door(int x, int y, int noise) {
    const bool panel = (x > 8 && x < 56) && ((y > 6 && y < 28) || (y > 34 && y < 58));
    if (x > 48 && x < 54 && y > 30 && y < 34) return Shade(HUE_CHROME, 14);
    return Shade(HUE_DOOR, (panel ? 9 : 6) + noise % 2);
}
uint8_t Window(int x, int y, int noise) {
    if (x < 3 || x > 60 || y < 3 || y > 60 || (x > 30 && x < 34)) return Shade(HUE_PAPER, 13);
    if (y > 40 && noise % 11 == 0) return Shade(HUE_LIGHT, 15);
    return Shade(HUE_NIGHT, 4 + y / 16);
}
uint8_t Paper(int x, int y, int) { return y % 6 == 0 && x > 6 && x < 58 ? Shade(HUE_BLUE, 9) : Shade(HUE_PAPER, 14); }
uint8_t Plastic(int, int, int noise) { return Shade(HUE_PLASTIC, 4 + noise % 2); }
uint8_t Lampshade(int, int y, int) { return Shade(HUE_SHADE, 10 + y / 8); }

struct ROOM_TEXTURE {
    const char* name;
    CITY_RECT rect;
    TEXEL_RULE rule;
};
const ROOM_TEXTURE RoomTextures[] = {
    {"MWALL", {ROOM_PAGE, 0, 0, 64, 64}, Wallpaper},     {"MCARPET", {ROOM_PAGE, 64, 0, 64, 64}, Carpet},
    {"MWOOD", {ROOM_PAGE, 128, 0, 64, 64}, Wood},        {"MBED", {ROOM_PAGE, 192, 0, 64, 64}, Bedspread},
    {"MCEIL", {ROOM_PAGE, 0, 64, 64, 64}, Ceiling},      {"MTV", {ROOM_PAGE, 64, 64, 64, 32}, Screen},
    {"MANSWER", {ROOM_PAGE, 64, 96, 64, 32}, Machine},   {"MDOOR", {ROOM_PAGE, 128, 64, 64, 64}, Door},
    {"MWINDOW", {ROOM_PAGE, 192, 64, 64, 64}, Window},   {"MPAPER", {ROOM_PAGE, 0, 128, 64, 64}, Paper},
    {"MPLASTIC", {ROOM_PAGE, 64, 128, 32, 32}, Plastic}, {"MSHADE", {ROOM_PAGE, 96, 128, 32, 32}, Lampshade},
};
enum ROOM_TEXTURE_ID { T_WALL, T_CARPET, T_WOOD, T_BED, T_CEILING, T_TV, T_MACHINE, T_DOOR, T_WINDOW, T_PAPER, T_PLASTIC, T_SHADE };

const CITY_RECT& Rect(ROOM_TEXTURE_ID id) { return RoomTextures[id].rect; }

CITY_PAGE_ENTRY PaintRoomPages() {
    PAINTER painter;
    for (const ROOM_TEXTURE& t : RoomTextures)
        for (int y = 0; y < t.rect.h; y++)
            for (int x = 0; x < t.rect.w; x++)
                painter.Put(t.rect.u + x, t.rect.v + y, t.rule(x, y, int(NextNoise(&painter.noise))));
    CITY_PAGE_ENTRY entry{};
    entry.flags = PAGE_ENTRY_PAIR | PAGE_ENTRY_RESIDENT;
    entry.page = ROOM_PAGE;
    entry.pixels8[0] = painter.page;
    entry.pixels8[1].assign(painter.page.size(), Shade(HUE_GREY, 8));
    return entry;
}

// ---- The hub's buttons ---------------------------------------------------------------------

// Opaque texels carry the alpha bit clear, as the game's alpha test reads them.
uint16_t Rgb1555(int r, int g, int b) { return uint16_t(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)); }

// Shapes in a unit square, inside when the rule says so; drawn white on black, so that the
// additive pass lights only the shape and the darkening pass shadows only it.
using SHAPE_RULE = bool (*)(float x, float y);
bool LeftArrowShape(float x, float y) { return x > 0.15f + std::fabs(y - 0.5f) * 1.3f && x < 0.85f; }
bool RightArrowShape(float x, float y) { return LeftArrowShape(1.0f - x, y); }
bool PlayShape(float x, float y) { return x > 0.3f && x < 0.3f + (0.5f - std::fabs(y - 0.5f)) * 1.1f; }
bool ForwardShape(float x, float y) { return PlayShape(x * 1.6f - 0.25f, y) || PlayShape(x * 1.6f - 0.85f, y); }
bool AcceptShape(float x, float y) {
    const bool down = std::fabs(y - (0.55f + (x - 0.2f))) < 0.12f && x > 0.2f && x < 0.45f;
    const bool up = std::fabs(y - (0.8f - (x - 0.45f) * 1.4f)) < 0.12f && x >= 0.4f && x < 0.85f;
    return down || up;
}
bool BarShape(float x, float y) { return x < 0.02f || x > 0.98f || y < 0.15f || y > 0.85f; }
bool FillShape(float, float y) { return y > 0.25f && y < 0.75f; }

struct OVERLAY_TEXTURE {
    const char* name;
    uint8_t u, v, w, h;
    SHAPE_RULE shape;
};
const OVERLAY_TEXTURE OverlayTextures[] = {
    {"LEFTARRO", 0, 0, 32, 32, LeftArrowShape}, {"RIGHTARR", 32, 0, 32, 32, RightArrowShape},
    {"FFWD", 64, 0, 48, 32, ForwardShape},      {"PLAY", 112, 0, 48, 32, PlayShape},
    {"ACCEPT8B", 160, 0, 48, 32, AcceptShape},  {"SLIDER", 0, 40, 120, 10, BarShape},
    {"SLIDERBA", 0, 56, 120, 10, FillShape},
};

CITY_PAGE_ENTRY PaintOverlayPage() {
    CITY_PAGE_ENTRY entry{};
    entry.flags = PAGE_ENTRY_RESIDENT;
    entry.page = OVERLAY_PAGE;
    entry.pixels16.assign(size_t(CITY_PAGE_SIDE * CITY_PAGE_SIDE), Rgb1555(0, 0, 0));
    for (const OVERLAY_TEXTURE& t : OverlayTextures)
        for (int y = 0; y < t.h; y++)
            for (int x = 0; x < t.w; x++)
                if (t.shape((float(x) + 0.5f) / t.w, (float(y) + 0.5f) / t.h))
                    entry.pixels16[size_t((t.v + y) * CITY_PAGE_SIDE + t.u + x)] = Rgb1555(255, 255, 255);
    return entry;
}

// ---- The room ------------------------------------------------------------------------------

constexpr float ROOM_HALF = 1100.0f;
constexpr float ROOM_HEIGHT = 800.0f;  // the ceiling at y -800; the floor at 0
constexpr float EYE_HEIGHT = 430.0f;

// A face split into tiles, each taking the whole texture, so that the pattern keeps its size.
void AddTiledQuad(CITY_MESH& m, const std::array<POINT3, 4>& c, int across, int down, const CITY_RECT& r, POINT3 viewSide) {
    const auto lerp = [](const POINT3& a, const POINT3& b, float t) {
        return POINT3{a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
    };
    for (int j = 0; j < down; j++)
        for (int i = 0; i < across; i++) {
            const float u0 = float(i) / across, u1 = float(i + 1) / across, v0 = float(j) / down, v1 = float(j + 1) / down;
            const auto at = [&](float u, float v) { return lerp(lerp(c[0], c[1], u), lerp(c[3], c[2], u), v); };
            AddMeshQuad(m, {{at(u0, v0), at(u1, v0), at(u1, v1), at(u0, v1)}}, r, viewSide);
        }
}

// Faces seen from inside the room.
CITY_MESH RoomShell() {
    CITY_MESH m = NewMesh("MROOM");
    const float h = ROOM_HALF, top = -ROOM_HEIGHT;
    AddTiledQuad(m, {{{-h, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h}}}, 6, 6, Rect(T_CARPET), {0, -1, 0});
    AddTiledQuad(m, {{{-h, top, -h}, {h, top, -h}, {h, top, h}, {-h, top, h}}}, 3, 3, Rect(T_CEILING), {0, 1, 0});
    AddTiledQuad(m, {{{-h, top, h}, {h, top, h}, {h, 0, h}, {-h, 0, h}}}, 5, 2, Rect(T_WALL), {0, 0, -1});
    AddTiledQuad(m, {{{h, top, -h}, {-h, top, -h}, {-h, 0, -h}, {h, 0, -h}}}, 5, 2, Rect(T_WALL), {0, 0, 1});
    AddTiledQuad(m, {{{h, top, h}, {h, top, -h}, {h, 0, -h}, {h, 0, h}}}, 5, 2, Rect(T_WALL), {-1, 0, 0});
    AddTiledQuad(m, {{{-h, top, -h}, {-h, top, h}, {-h, 0, h}, {-h, 0, -h}}}, 5, 2, Rect(T_WALL), {1, 0, 0});
    return m;
}

// The direction the camera faces at a ring key: key 1 faces +z, the keys turning toward +x.
constexpr int RING_KEYS = 25;
float RingAngle(int key, int keys) { return float(key - 1) * 6.2831853f / float(keys); }
POINT3 Facing(float angle) { return {std::sin(angle), 0.0f, std::cos(angle)}; }

// Where the ray from the room's middle along the angle meets a wall, pulled in by inset.
POINT3 WallPoint(float angle, float inset) {
    const POINT3 d = Facing(angle);
    const float t = (ROOM_HALF - inset) / std::max(std::fabs(d[0]), std::fabs(d[2]));
    return {d[0] * t, 0.0f, d[2] * t};
}

// A thing against a wall or free-standing, turned to face the room's middle.
struct PLACED_MESH {
    CITY_MESH mesh;
    POINT3 at;
    int16_t rotation;    // 4096 a turn
    uint16_t model = 0;  // its number in the level, once the models are gathered
};

int16_t RotationFacingMiddle(float angle) { return int16_t(int(std::lround(angle / 6.2831853f * 4096.0f)) & 0xfff); }

// In the model's frame the room's middle lies toward -z.
CITY_MESH Desk() {
    CITY_MESH m = NewMesh("MDESK");
    AddBox(m, -300, 300, 0, -300, -150, 150, Rect(T_WOOD), Rect(T_WOOD));
    AddBox(m, -110, 110, -300, -306, -80, 80, Rect(T_PAPER), Rect(T_PAPER));  // the notebook
    AddBox(m, 160, 240, -300, -340, -40, 40, Rect(T_PLASTIC), Rect(T_SHADE));  // a lamp's base
    AddBox(m, 130, 270, -420, -520, -70, 70, Rect(T_SHADE), Rect(T_SHADE));
    return m;
}

CITY_MESH DoorMesh() {
    CITY_MESH m = NewMesh("MDOORWAY");
    AddBox(m, -250, 250, 0, -640, 0, 20, Rect(T_DOOR), Rect(T_WOOD));
    return m;
}

CITY_MESH WindowMesh() {
    CITY_MESH m = NewMesh("MWINDOWS");
    AddBox(m, -350, 350, -250, -650, 0, 12, Rect(T_WINDOW), Rect(T_PAPER));
    AddBox(m, -120, -60, -140, -200, -10, 12, Rect(T_PLASTIC), Rect(T_PLASTIC));  // the key hook and keys
    return m;
}

CITY_MESH Television() {
    CITY_MESH m = NewMesh("MTELLY");
    AddBox(m, -300, 300, 0, -260, -180, 180, Rect(T_WOOD), Rect(T_WOOD));
    AddBox(m, -190, 190, -260, -560, -130, 150, Rect(T_PLASTIC), Rect(T_PLASTIC));
    AddMeshQuad(m, {{{-160, -530, -131}, {160, -530, -131}, {160, -290, -131}, {-160, -290, -131}}}, Rect(T_TV), {0, 0, -1});
    return m;
}

CITY_MESH BedsideAndBed() {
    CITY_MESH m = NewMesh("MBEDSIDE");
    AddBox(m, -160, 160, 0, -280, -160, 160, Rect(T_WOOD), Rect(T_WOOD));
    AddBox(m, -110, 110, -280, -330, -80, 60, Rect(T_PLASTIC), Rect(T_MACHINE));  // the answering machine
    AddBox(m, 220, 1120, 0, -260, -700, 160, Rect(T_WOOD), Rect(T_BED));             // the bed
    AddBox(m, 220, 1120, -260, -520, 120, 160, Rect(T_WOOD), Rect(T_WOOD));         // its headboard
    return m;
}

std::vector<PLACED_MESH> RoomFurniture() {
    struct THING {
        CITY_MESH (*make)();
        int key;
        float inset;
    };
    const THING things[] = {{Desk, 5, 200}, {DoorMesh, 10, 0}, {WindowMesh, 15, 0}, {Television, 20, 220},
                            {BedsideAndBed, 25, 190}};
    std::vector<PLACED_MESH> placed;
    placed.push_back({RoomShell(), {0, 0, 0}, 0});
    for (const THING& t : things) {
        const float angle = RingAngle(t.key, RING_KEYS);
        placed.push_back({t.make(), WallPoint(angle, t.inset), RotationFacingMiddle(angle)});
    }
    return placed;
}

// ---- The car park --------------------------------------------------------------------------

constexpr float PARK_Z = 6000.0f;  // the car park's middle, north of the room
constexpr float PARK_HALF = 2400.0f;
constexpr float PARK_EYE_RADIUS = 1500.0f;
constexpr float CAR_RADIUS = 650.0f;

int OfferRingKeys(int offer) { return offer == 2 ? 15 : 10; }
// The keys each offer's cars are looked at from (the key A of their camera points).
std::vector<int> OfferCarKeys(int offer) { return offer == 2 ? std::vector<int>{5, 10, 15} : std::vector<int>{5, 10}; }

// The motel's covered car park, seen from inside: its floor, its roof and the building's walls.
CITY_MESH ParkGround() {
    CITY_MESH m = NewMesh("MPARK");
    const float h = PARK_HALF, top = -1100.0f;
    AddTiledQuad(m, {{{-h, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h}}}, 4, 4, CityTextureRect(TEX_PLAZA), {0, -1, 0});
    AddTiledQuad(m, {{{-h, top, -h}, {h, top, -h}, {h, top, h}, {-h, top, h}}}, 4, 4, CityTextureRect(TEX_STONE), {0, 1, 0});
    const CITY_RECT wall = CityTextureRect(TEX_WALL2);
    AddTiledQuad(m, {{{-h, top, h}, {h, top, h}, {h, 0, h}, {-h, 0, h}}}, 4, 1, wall, {0, 0, -1});
    AddTiledQuad(m, {{{h, top, -h}, {-h, top, -h}, {-h, 0, -h}, {h, 0, -h}}}, 4, 1, wall, {0, 0, 1});
    AddTiledQuad(m, {{{h, top, h}, {h, top, -h}, {h, 0, -h}, {h, 0, h}}}, 4, 1, wall, {-1, 0, 0});
    AddTiledQuad(m, {{{-h, top, -h}, {-h, top, h}, {-h, 0, h}, {-h, 0, -h}}}, 4, 1, wall, {1, 0, 0});
    return m;
}

// The offered cars stand between each camera and the park's middle, facing it.
std::vector<PLACED_MESH> ParkedOffers(const CITY_MESH& car) {
    std::vector<PLACED_MESH> placed;
    placed.push_back({ParkGround(), {0, 0, PARK_Z}, 0});
    for (int offer = 1; offer <= 2; offer++)
        for (int key : OfferCarKeys(offer)) {
            const float angle = RingAngle(key, OfferRingKeys(offer)) + (offer == 2 ? 0.35f : 0.0f);
            const POINT3 d = Facing(angle);
            placed.push_back({car, {-d[0] * CAR_RADIUS, 0, PARK_Z - d[2] * CAR_RADIUS}, RotationFacingMiddle(angle + 1.2f)});
        }
    return placed;
}

// ---- The level -----------------------------------------------------------------------------

constexpr int MOTEL_MAP_CELLS = 8;

struct MOTEL_MODELS {
    std::vector<CITY_MESH> meshes;
    std::vector<PLACED_MESH> placed;
};

uint16_t AddModel(MOTEL_MODELS& models, const CITY_MESH& mesh) {
    for (size_t i = 0; i < models.meshes.size(); i++)
        if (models.meshes[i].name == mesh.name) return uint16_t(i);
    models.meshes.push_back(mesh);
    return uint16_t(models.meshes.size() - 1);
}

MOTEL_MODELS BuildMotelModels() {
    MOTEL_MODELS models;
    // The wheels the game looks for in every level.
    for (const char* wheel : {"HUBCAP", "CLEANWHEEL", "FASTWHEEL", "DAMWHEEL"})
        AddModel(models, CityModels[size_t(FindCityModel(wheel))]);
    char carName[32];
    std::snprintf(carName, sizeof carName, PLAYER_CLEAN_MODEL_FORMAT, 1);
    const int car = FindCityModel(carName);
    for (PLACED_MESH& p : RoomFurniture()) models.placed.push_back(std::move(p));
    if (car >= 0)
        for (PLACED_MESH& p : ParkedOffers(CityModels[size_t(car)])) models.placed.push_back(std::move(p));
    for (PLACED_MESH& p : models.placed) p.model = AddModel(models, p.mesh);
    return models;
}

LUMP_BYTES EncodeMotelMap(const MOTEL_MODELS& models) {
    MAP_LUMP_SPEC map{MakeMapHeader(MOTEL_MAP_CELLS, MOTEL_MAP_CELLS, MOTEL_MAP_CELLS), {}, {}};
    map.header.ambient = 0.8f;
    map.regions.resize(1);
    MAP_REGION_SPEC& region = map.regions[0];
    region.firstLinks.assign(size_t(MOTEL_MAP_CELLS * MOTEL_MAP_CELLS), CELL_LINK_END);
    const float half = float(MOTEL_MAP_CELLS * CITY_MAP_CELL_SIZE) / 2;
    for (const PLACED_MESH& p : models.placed) {
        const int cx = std::clamp(int((p.at[0] + half) / CITY_MAP_CELL_SIZE), 0, MOTEL_MAP_CELLS - 1);
        const int cz = std::clamp(int((p.at[2] + half) / CITY_MAP_CELL_SIZE), 0, MOTEL_MAP_CELLS - 1);
        const uint16_t object = uint16_t(region.objects.size());
        region.objects.push_back({p.model, false, p.at[0], p.at[1], p.at[2], p.rotation});
        const size_t cell = size_t(cz * MOTEL_MAP_CELLS + cx);
        region.links.push_back({object, region.firstLinks[cell]});
        region.firstLinks[cell] = uint16_t(region.links.size() - 1);
    }
    return EncodeMapLump(map);
}

// The city's pages and fonts, with the room's pair and the buttons' page in the places the
// city leaves empty (pages are numbered by their order in the lump), and the room's palette in
// its four tints.
LUMP_BYTES EncodeMotelPages() {
    const std::vector<CITY_PAGE_ENTRY> cityPages = CityPages;
    const size_t palettes = CityPalettes.size();
    CityPages.clear();
    for (const CITY_PAGE_ENTRY& entry : cityPages) {
        if (entry.page == ROOM_PAGE) {
            CityPages.push_back(PaintRoomPages());
        } else if (entry.page == OVERLAY_PAGE) {
            CityPages.push_back(PaintOverlayPage());
            CITY_PAGE_ENTRY unused{};
            unused.page = OVERLAY_PAGE + 1;
            unused.pixels16.assign(size_t(CITY_PAGE_SIDE * CITY_PAGE_SIDE), 0);
            CityPages.push_back(std::move(unused));
        } else {
            CityPages.push_back(entry);
        }
    }
    for (int i = 0; i < 4; i++) {
        const PALETTE_SPEC room = RoomPalette(ROOM_PALETTE_SLOTS[i], SlotTints[i]);
        CITY_PALETTE palette{room.slot, {}};
        std::copy(room.colours.begin(), room.colours.end(), palette.colours);
        CityPalettes.push_back(palette);
    }
    LUMP_BYTES bytes = EncodeCityTexturePages();
    CityPages = cityPages;
    CityPalettes.resize(palettes);
    return bytes;
}

LUMP_BYTES EncodeMotelTextureNames() {
    // The room's own come first: where the city has a texture of the same name, the room's is found.
    std::vector<TEXTURE_DETAIL> names;
    for (const ROOM_TEXTURE& t : RoomTextures)
        names.push_back(TextureRecord(t.name, t.rect.page, t.rect.u, t.rect.v, t.rect.w, t.rect.h));
    for (const OVERLAY_TEXTURE& t : OverlayTextures) names.push_back(TextureRecord(t.name, OVERLAY_PAGE, t.u, t.v, t.w, t.h));
    names.insert(names.end(), CityTextureNames.begin(), CityTextureNames.end());
    return EncodeTextureTable(names);
}

LUMP_BYTES EncodeMotelModels(const MOTEL_MODELS& models, LUMP_BYTES* names) {
    std::vector<LUMP_BYTES> records;
    std::vector<std::string> modelNames;
    for (const CITY_MESH& mesh : models.meshes) {
        records.push_back(PackCityMesh(mesh));
        modelNames.push_back(mesh.name);
    }
    *names = EncodeModelNames(modelNames);
    return WriteModelLump(records);
}

// Every page the level keeps, in the one region.
LUMP_BYTES EncodeMotelPageLists() {
    std::vector<uint8_t> list;
    for (const CITY_PAGE_ENTRY& entry : CityPages)
        if (entry.flags & (PAGE_ENTRY_RESIDENT | PAGE_ENTRY_RAM)) list.push_back(entry.page);
    list.push_back(ROOM_PAGE);
    list.push_back(OVERLAY_PAGE);
    return EncodePageLists({list});
}

LEVEL_WRITER BuildMotelLevel() {
    const MOTEL_MODELS models = BuildMotelModels();
    LUMP_BYTES names;
    LEVEL_WRITER level;
    AddLump(&level, 0, EncodeMotelPages());
    AddLump(&level, 1, EncodeMotelModels(models, &names));
    AddLump(&level, 2, EncodeMotelMap(models));
    AddLump(&level, 5, EncodeMotelTextureNames());
    AddLump(&level, 12, std::move(names));
    AddLump(&level, 15, EncodeMotelPageLists());
    return level;
}

// The room's pair takes the room's palettes; the city's pairs keep theirs.
LUMP_BYTES EncodeMotelPagePalettes() {
    std::vector<PAGE_PALETTE_SPEC> entries;
    for (const CITY_PAGE_ENTRY& entry : CityPages)
        if ((entry.flags & PAGE_ENTRY_PAIR) && (entry.flags & (PAGE_ENTRY_RESIDENT | PAGE_ENTRY_RAM)))
            for (int page = entry.page; page <= entry.page + 1; page++) entries.push_back({page, {1, 24}});
    for (int page = ROOM_PAGE; page <= ROOM_PAGE + 1; page++) entries.push_back({page, {4, 5, 6, 7}});
    return EncodePagePalettes(entries);
}

// ---- The flights ---------------------------------------------------------------------------

struct FLIGHT_KEY {
    POINT3 at;
    float yaw, pitch;  // radians; yaw 0 faces +z, pitch above 0 looks down
    int frame;
};

// The rotation that turns the camera to face along yaw (0 +z, a quarter turn +x), then tips it
// down by pitch. The camera's own turn runs the other way round.
std::array<float, 4> KeyRotation(float yaw, float pitch) {
    yaw = -yaw;
    const float cy = std::cos(yaw / 2), sy = std::sin(yaw / 2), cp = std::cos(pitch / 2), sp = std::sin(pitch / 2);
    return {cy * cp, cy * sp, sy * cp, -sy * sp};  // w, x, y, z
}

void AppendKey(std::string& text, int index, const FLIGHT_KEY& key) {
    const std::array<float, 4> q = KeyRotation(key.yaw, key.pitch);
    char block[256];
    std::snprintf(block, sizeof block,
                  "Key frame    %d\n  Position: %.1f, %.1f, %.1f\n  Rotation: %.6f, %.6f, %.6f, %.6f\n"
                  "  Zoom:     %.1f\n  Frame:    %d\n\n",
                  index, key.at[0], key.at[1], key.at[2], q[0], q[1], q[2], q[3], 384.0f, key.frame);
    text += block;
}

constexpr int RING_KEY_FRAMES = 20;
constexpr float RING_RADIUS = 260.0f;
constexpr float RING_PITCH = 0.22f;

// The close-ups, 26..30: the machine, the notebook, the door, the window, the television.
struct CLOSE_UP {
    int key;         // the ring key whose direction it looks along
    float distance;  // from the room's middle
    float height, pitch;
};
const CLOSE_UP CloseUps[5] = {{25, 560, 520, 0.62f}, {5, 560, 640, 0.7f}, {10, 520, 420, 0.05f}, {15, 560, 440, 0.0f},
                              {20, 480, 420, 0.12f}};

}  // namespace

// Key 0 leads into the flight: a copy of key 1, so that every key of the file is there.
std::string MotelRingFlyByText() {
    std::string text = "VARNIX Fly-By Text-file\n\n";
    for (int key = 0; key <= RING_KEYS; key++) {
        const int ring = key == 0 ? 1 : key;
        const float angle = RingAngle(ring, RING_KEYS);
        const POINT3 d = Facing(angle);
        AppendKey(text, key, {{d[0] * RING_RADIUS, -EYE_HEIGHT, d[2] * RING_RADIUS}, angle, RING_PITCH, RING_KEY_FRAMES * (ring - 1)});
    }
    for (int c = 0; c < 5; c++) {
        const float angle = RingAngle(CloseUps[c].key, RING_KEYS);
        const POINT3 d = Facing(angle);
        AppendKey(text, RING_KEYS + 1 + c,
                  {{d[0] * CloseUps[c].distance, -CloseUps[c].height, d[2] * CloseUps[c].distance}, angle,
                   CloseUps[c].pitch, RING_KEY_FRAMES * (RING_KEYS + c)});
    }
    return text + "End of Fly-By\n";
}

std::string CarOfferFlyByText(int offer) {
    std::string text = "VARNIX Fly-By Text-file\n\n";
    const int keys = OfferRingKeys(offer);
    for (int key = 0; key <= keys; key++) {
        const int ring = key == 0 ? 1 : key;
        const float angle = RingAngle(ring, keys) + (offer == 2 ? 0.35f : 0.0f);
        const POINT3 d = Facing(angle);
        // Round the park's edge, looking in at the cars.
        AppendKey(text, key, {{-d[0] * PARK_EYE_RADIUS, -EYE_HEIGHT, PARK_Z - d[2] * PARK_EYE_RADIUS}, angle, 0.18f,
                              RING_KEY_FRAMES * (ring - 1)});
    }
    return text + "End of Fly-By\n";
}

namespace {

int WriteText(const std::filesystem::path& path, const std::string& text) {
    return WriteBytesFile(path.string().c_str(), LUMP_BYTES(text.begin(), text.end()));
}

int WriteFlights(const std::filesystem::path& out) {
    const std::filesystem::path directory = out / "Scripts" / "FLYBY";
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) return 0;
    const std::string ring = MotelRingFlyByText();
    // Every city the ladder can set has its room (the palette gives each its light).
    for (int city = 0; city <= 6; city++)
        if (!WriteText(directory / ("FLAT" + std::to_string(city) + ".FBD"), ring)) return 0;
    for (int offer = 0; offer <= 2; offer++)
        if (!WriteText(directory / ("CARSEL" + std::to_string(offer) + ".FBD"), CarOfferFlyByText(offer))) return 0;
    return 1;
}

// ---- The answering machine's tapes ---------------------------------------------------------

constexpr int TAPE_RATE = 22050;

// A tape: a beep, then a pattern of tones of its own, like a voice's rise and fall.
std::vector<float> TapeSound(int seed, int syllables) {
    std::vector<float> samples;
    const auto tone = [&samples](float hz, float seconds, float level) {
        const int count = int(seconds * TAPE_RATE);
        for (int i = 0; i < count; i++) {
            const float t = float(i) / TAPE_RATE, envelope = std::min(1.0f, std::min(t, seconds - t) * 40.0f);
            samples.push_back(level * envelope * std::sin(6.2831853f * hz * t));
        }
    };
    tone(1000.0f, 0.25f, 0.5f);
    tone(0.0f, 0.15f, 0.0f);
    uint32_t noise = uint32_t(seed) * 2654435761u;
    for (int s = 0; s < syllables; s++) {
        tone(160.0f + float(NextNoise(&noise) % 120), 0.12f + float(NextNoise(&noise) % 8) / 100.0f, 0.35f);
        tone(0.0f, 0.04f, 0.0f);
    }
    return samples;
}

// The missions that rooms of the kit's ladder offer.
std::set<int> OfferedMissions() {
    std::set<int> missions;
    std::istringstream lines(KitLadderText);
    bool inRoom = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("ROOM", 0) == 0) inRoom = true;
        else if (line.rfind("ENDROOM", 0) == 0) inRoom = false;
        else if (inRoom && line.rfind("MISSION ", 0) == 0) missions.insert(std::atoi(line.c_str() + 8));
    }
    return missions;
}

int WriteTapes(const std::filesystem::path& out) {
    const std::filesystem::path directory = out / "AUDIO" / "MOTEL";
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) return 0;
    char name[32];
    for (int mission : OfferedMissions()) {
        std::snprintf(name, sizeof name, "ANS%03d.WAV", mission);
        if (!WriteWaveFile((directory / name).string().c_str(), TAPE_RATE, 16, TapeSound(mission, 18))) return 0;
    }
    for (int n = 0; n <= 3; n++) {
        std::snprintf(name, sizeof name, "JOKE%03d.WAV", n);
        if (!WriteWaveFile((directory / name).string().c_str(), TAPE_RATE, 16, TapeSound(100 + n, 12))) return 0;
        std::snprintf(name, sizeof name, "CAR%03d.WAV", n);
        if (!WriteWaveFile((directory / name).string().c_str(), TAPE_RATE, 16, TapeSound(200 + n, 10))) return 0;
    }
    return 1;
}

}  // namespace

int WriteMotelData(const char* outDir) {
    const std::filesystem::path out = outDir;
    BuildCityPlan(CITY_DEFAULT_SEED);
    BuildCityTextures();
    BuildCityModels();
    return WriteLevelFile(BuildMotelLevel(), (out / "Levels" / "flat.lev").string().c_str()) &&
           WriteBytesFile((out / "Levels" / "FLAT.D3D").string().c_str(), EncodeMotelPagePalettes()) &&
           WriteFlights(out) && WriteTapes(out);
}
