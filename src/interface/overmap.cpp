// The overhead map's file: which one a city or a mission names, its reading into 8-bit or
// 16-bit pixels with palette 23, and the area the full-screen view shows.
#include "interface/overmap.h"

#include <cstring>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/texture_cache.h"
#include "frontend/gvars.h"
#include "host/files.h"
#include "interface/overlay.h"
#include "platform/file.h"
#include "platform/general.h"

// Reads an overhead map from an 8-bit bitmap file and records its size, bytes per pixel and the
// rectangle to show. LoadOverheadMap releases the old map first, then picks a file name and reads
// the headers, palette and pixels in that order, since a 16-bit conversion looks its colours up in
// the palette just taken. The visible area is set last because the whole-map case copies the new
// size. A failed read puts the size and the loaded flag back to zero.
char OverheadMapName[OVERHEAD_MAP_NAME_LENGTH];
int32_t OverheadMapWidth, OverheadMapHeight, OverheadMapLoaded, OverheadMapPixelBytes;
int32_t MapAreaX, MapAreaY, MapAreaWidth, MapAreaHeight;
int32_t RadarLastCellX = -1, RadarLastCellZ = -1;
int32_t RadarFlash;
uint16_t MapPageBuffer[MAP_PAGE_SIDE * MAP_PAGE_SIDE];

static const char* const CityMapNames[OVERHEAD_MAP_CITY_COUNT] = {
    "MIAMI_00.MAP", "FRISCO_00.MAP", "LA_00.MAP", "NY_00.MAP", "LEVEL4.MAP", "LEVEL5.MAP", "LEVEL6.MAP"};

struct MAP_AREA {
    int32_t x0, y0, x1, y1;  // x0 -1: the whole map
};

static const MAP_AREA CityMapAreas[OVERHEAD_MAP_CITY_COUNT] = {
    {163, 172, 957, 661}, {134, 288, 1066, 994}, {175, 401, 784, 734}, {142, 190, 831, 645},
    {-1, -1, -1, -1},     {-1, -1, -1, -1},      {-1, -1, -1, -1}};

const char* GetCityMapName(int city) {
    return city >= 0 && city < OVERHEAD_MAP_CITY_COUNT ? CityMapNames[city] : nullptr;
}

MAP_CELL GetOverheadMapCell(int32_t x, int32_t z, int32_t width, int32_t height) {
    // One map pixel spans 1500 world units and the world's origin lies at the map's middle. On a
    // 1000 x 1000 map, x 3000 and z 3000 give 3750 / 1500 + 500 = 502 and -2250 / 1500 + 500 =
    // 499: rows run against z.
    return {(x + 750) / 1500 + width / 2, (750 - z) / 1500 + height / 2};
}

// Resets the description only; the pixels are released by FreeOverheadMap.
static void ClearMapState() {
    OverheadMapWidth = OverheadMapHeight = 0;
    OverheadMapLoaded = 0;
    OverheadMapPixelBytes = 0;
    RadarLastCellX = RadarLastCellZ = -1;
}

void FreeOverheadMap() {
    if (OverheadMapPixels) FreeMemory(OverheadMapPixels);
    OverheadMapPixels = nullptr;
    ClearMapState();
}

static int32_t PeekInt32(const uint8_t* at) {
    // Built byte by byte, so neither the alignment of the address nor the host's byte order
    // matters.
    return int32_t(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24);
}

// Blue, green, red, unused: the little-endian word is the palette's 0x00RRGGBB.
static void TakeMapPalette(const uint8_t* entries) {
    for (int i = 0; i < PALETTE_ENTRIES; i++)
        PaletteTable[OVERHEAD_MAP_PALETTE][i] = uint32_t(PeekInt32(entries + 4 * i)) & 0xffffff;
    // Entry 0 is forced to zero whatever the file holds.
    PaletteTable[OVERHEAD_MAP_PALETTE][0] = 0;
    PalettePresent[OVERHEAD_MAP_PALETTE] = 1;
}

// Each channel loses its low bits, then moves to its place in the word. With 5-6-5 shifts,
// 0xFF8040 gives 31 << 11 | 32 << 5 | 8 = 0xFC08.
static uint16_t ConvertMapColour(uint32_t c) {
    const RENDER_CAPS& k = RenderCaps;
    const uint32_t r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
    return uint16_t(((r >> k.redRight) << k.redLeft) | ((g >> k.greenRight) << k.greenLeft) |
                    ((b >> k.blueRight) << k.blueLeft));
}

// 8-bit pixels as they are, or converted through the palette for an emulating back-end.
static int ReadMapPixels(FILE* file, int32_t count) {
    const bool emulated = RenderCaps.eightBitEmulated != 0;
    uint8_t* bytes = static_cast<uint8_t*>(AllocateMemory(count, __FILE__, __LINE__));
    if (!bytes) return 0;
    if (!ReadWithProgress(bytes, 1, size_t(count), file)) {
        FreeMemory(bytes);
        return 0;
    }
    if (!emulated) {
        // Ownership passes to OverheadMapPixels here; on the other paths the byte buffer is freed
        // before returning.
        OverheadMapPixels = bytes;
        OverheadMapPixelBytes = 1;
        return 1;
    }
    uint16_t* wide = static_cast<uint16_t*>(AllocateMemory(count * 2, __FILE__, __LINE__));
    if (wide) {
        // Converting the palette once makes each pixel a table lookup.
        uint16_t table[PALETTE_ENTRIES];
        for (int i = 0; i < PALETTE_ENTRIES; i++) table[i] = ConvertMapColour(PaletteTable[OVERHEAD_MAP_PALETTE][i]);
        for (int32_t i = 0; i < count; i++) wide[i] = table[bytes[i]];
        OverheadMapPixels = reinterpret_cast<uint8_t*>(wide);
        OverheadMapPixelBytes = 2;
    }
    FreeMemory(bytes);
    return wide != nullptr;
}

// The headers and palette, then the pixels; any short read, bit count but 8 or size out of
// range leaves no map.
static void ReadOverheadMap(FILE* file) {
    uint8_t head[OVERHEAD_MAP_PIXELS_AT];
    if (!ReadWithProgress(head, 1, sizeof head, file)) {
        WriteDebugLog("LoadOverheadMap: the map file is too short for its headers: no overhead map");
        return;
    }
    // In a Windows bitmap's headers the width is at byte 18, the height at 22 and the bit count at
    // 28.
    const int32_t width = PeekInt32(head + 18), height = PeekInt32(head + 22);
    const int bits = head[28] | head[29] << 8;
    // Taken before the checks, so palette 23 is replaced even when the map is then refused.
    TakeMapPalette(head + OVERHEAD_MAP_HEADER_BYTES);
    OverheadMapLoaded = 1;
    // A negative height, which marks a top-down bitmap, is refused too.
    const bool sized = width > 0 && height > 0 && width <= OVERHEAD_MAP_SIDE_LIMIT && height <= OVERHEAD_MAP_SIDE_LIMIT;
    if (bits != 8 || !sized) {
        WriteDebugLog("LoadOverheadMap: the map is not an 8-bit bitmap of a usable size: no overhead map");
        ClearMapState();
        return;
    }
    OverheadMapWidth = width;
    OverheadMapHeight = height;
    if (!ReadMapPixels(file, width * height)) {
        WriteDebugLog("LoadOverheadMap: the map's pixels cannot be read: no overhead map");
        ClearMapState();
    }
}

static void SetMapArea(int city) {
    const MAP_AREA area = city >= 0 && city < OVERHEAD_MAP_CITY_COUNT ? CityMapAreas[city] : MAP_AREA{-1, -1, -1, -1};
    if (area.x0 == -1) {
        MapAreaX = MapAreaY = 0;
        MapAreaWidth = OverheadMapWidth;
        MapAreaHeight = OverheadMapHeight;
        return;
    }
    // The second corner is exclusive: the first city's area is 957 - 163 = 794 wide and 661 - 172
    // = 489 high.
    MapAreaX = area.x0;
    MapAreaY = area.y0;
    MapAreaWidth = area.x1 - area.x0;
    MapAreaHeight = area.y1 - area.y0;
}

void LoadOverheadMap() {
    FreeOverheadMap();
    // A name set in OverheadMapName takes precedence over the city's own map, though the area
    // below still follows the city.
    const char* name = OverheadMapName[0] ? OverheadMapName : GetCityMapName(CurrentCity);
    if (!name) return;
    FILE* file = OpenGameFile(name, "rb");
    if (file) {
        ReadOverheadMap(file);
        std::fclose(file);
    }
    SetMapArea(CurrentCity);
}
