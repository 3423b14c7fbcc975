// The sample city's texture pages, painted procedurally: 8-bit pairs drawn with the city's
// palettes (ground, walls and props), 16-bit pages (effects and HUD, the cars, the sky) and the
// player's car pages with their damage stages; the level's two fonts, rendered from DejaVu; and
// the named rectangles of the texture table.
#pragma once

#include <cstdint>
#include <vector>

#include "world/textures.h"

constexpr int CITY_PAGE_SIDE = 256;

// Page numbers. Pages 24..27 are left empty so that the sky sits on the page the game expects
// for Miami.
enum CITY_PAGE : uint8_t {
    CITY_PAGE_GROUND = 0,  // 8-bit pair 0, 1: resident
    CITY_PAGE_WALLS = 1,
    CITY_PAGE_PROPS = 2,  // 8-bit pair 2, 3: kept in RAM, loaded on demand
    CITY_PAGE_WALLS_B = 3,
    CITY_PAGE_EFFECTS = 4,       // 16-bit, resident
    CITY_PAGE_CARS = 5,          // 16-bit, resident: police, bad guy, civilians, wheels
    CITY_PAGE_PLAYER_FIRST = 6,  // 16-bit, one per player car type 0..17, kept for that type only
    CITY_PAGE_UNUSED_FIRST = 24,
    CITY_PAGE_SKY = 28,  // 16-bit, resident, with a RAM copy for the weather skies
    CITY_PAGE_COUNT = 29
};
constexpr int CITY_PLAYER_CAR_TYPES = 18;

// Lump 0's entry flags.
constexpr uint16_t PAGE_ENTRY_PAIR = 0x10;
constexpr uint16_t PAGE_ENTRY_RESIDENT = 0x01;
constexpr uint16_t PAGE_ENTRY_PLAYER_CAR = 0x04;
constexpr uint16_t PAGE_ENTRY_RAM = 0x02;

// One entry of lump 0: an 8-bit pair (two pages of 65536 bytes) or one 16-bit page (65536
// ARGB 1555 texels).
struct CITY_PAGE_ENTRY {
    uint16_t flags;
    uint16_t id;  // the player car type of a car page
    uint8_t page;
    std::vector<uint8_t> pixels8[2];
    std::vector<uint16_t> pixels16;
};

constexpr int CITY_PALETTE_SLOTS[] = {0, 1, 2, 19, 20, 21, 22, 24};

struct CITY_PALETTE {
    int16_t slot;
    uint32_t colours[256];  // 0x00RRGGBB
};

// The rectangles that the city's meshes use, by name.
enum CITY_TEXTURE : uint8_t {
    TEX_LANE, TEX_JUNCTION, TEX_PAVEMENT, TEX_GRASS, TEX_PLAZA, TEX_FIELD, TEX_QUAY, TEX_SEA,
    TEX_ROOF0, TEX_ROOF1, TEX_ROOF2, TEX_ROOF3,
    TEX_WALL0, TEX_WALL1, TEX_WALL2, TEX_WALL3, TEX_WALL4, TEX_WALL5, TEX_WALL6, TEX_WALL7,
    TEX_BARK, TEX_LEAVES, TEX_STONE, TEX_WATER, TEX_WOOD,
    TEX_CAR_BODY0,  // twelve: player, police, bad guy, civilians 1..9 (the player's own pages
                    // carry its real body textures)
    TEX_CAR_GLASS = TEX_CAR_BODY0 + 12, TEX_TYRE, TEX_HUB, TEX_CAR_LAMP,
    TEX_CAR_TAIL, TEX_CAR_GRILLE, TEX_COP_BAR, TEX_HUB_FAST, TEX_TYRE_WALL, TEX_RIM,
    TEX_CAR_DAMAGED0,  // twelve, as the bodies: the damaged models' panels
    TEX_CAR_DAMAGED_LAST = TEX_CAR_DAMAGED0 + 11,
    TEX_BILLBOARD0, TEX_BILLBOARD1,  // adverts with cut-out edges, on a 16-bit page
    TEX_NEON,                        // an 8-bit sign drawn with palette 19, whose colours cycle
    TEX_WALL_STONE,                  // the city's boundary wall
    TEX_SKY_DAY, TEX_SKY_NIGHT, TEX_SKY_RAIN, TEX_SKY_DAWN,
    CITY_TEXTURE_COUNT
};
constexpr int CITY_WALL_STYLES = 8;

struct CITY_RECT {
    uint8_t page, u, v, w, h;
};

// The fonts fill the lower half of the walls page and then the ground page's last 64 rows: the
// pair is resident, and its texels are drawn with the fonts' palette slot. The small font has
// every printable ASCII code ("FONT32".."FONT126"); the big one the digits, named by their value
// ("BIG0".."BIG9"), and the few other characters of the HUD's counters and clock, named by code.
struct CITY_FONT_AREA {
    uint8_t page;
    int top;  // the area runs from this row to the page's foot, across the page
};
constexpr CITY_FONT_AREA CITY_FONT_AREAS[] = {{CITY_PAGE_WALLS, 128}, {CITY_PAGE_GROUND, 192}};
constexpr int CITY_FONT_PALETTE = 24;
constexpr int CITY_SMALL_FONT_PIXELS = 14;
constexpr int CITY_BIG_FONT_PIXELS = 30;
constexpr const char* CITY_BIG_FONT_EXTRAS = ":.-/";
// "MAP_X": the radar window, rewritten in the page's RAM image, so on the RAM-kept 8-bit pair.
constexpr CITY_RECT CITY_MAP_RECT = {CITY_PAGE_PROPS, 0, 128, 128, 128};

// The damage textures of a player car: 11 groups by 6 stages on the car type's page.
constexpr int CAR_TEXTURE_GROUPS = 11;
constexpr int CAR_DAMAGE_STAGES = 6;
CITY_RECT PlayerCarTextureRect(int carType, int group, int stage);
// The strip beside the damage textures: glass, lamps and the roof bar.
enum CAR_STRIP { CAR_STRIP_GLASS, CAR_STRIP_HEADLAMP, CAR_STRIP_TAIL_LAMP, CAR_STRIP_ROOF_BAR };
CITY_RECT PlayerCarStripRect(int carType, CAR_STRIP strip);
// The name format of each player car type's damage textures ("%iBD%i" ...).
extern const char* const CityDamageFamilies[CITY_PLAYER_CAR_TYPES];

extern std::vector<CITY_PAGE_ENTRY> CityPages;
extern std::vector<CITY_PALETTE> CityPalettes;
extern std::vector<TEXTURE_DETAIL> CityTextureNames;

// Paints every page and fills the three tables; the same bytes every time. Without the glyph
// font the city has no font textures and a line on standard error says so.
void BuildCityTextures();
CITY_RECT CityTextureRect(CITY_TEXTURE texture);
// The page of the sky for the city being built.
int CitySkyPage();
