// Writing the city's level file and side files, field by field in their little-endian layouts.
#include "datakit/city_level.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

#include "Engine/3dfx/model.h"
#include "datakit/city_lumps.h"
#include "datakit/city_plan.h"
#include "datakit/city_textures.h"
#include "platform/file.h"
#include "world/regions.h"

// ---- Models ---------------------------------------------------------------------------------

static void PutUint16At(LUMP_BYTES& out, size_t at, uint32_t v) {
    out[at] = uint8_t(v), out[at + 1] = uint8_t(v >> 8);
}
static void PutUint32At(LUMP_BYTES& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

static void AppendPackedPolygon(LUMP_BYTES& out, const CITY_POLYGON& p, uint16_t number) {
    const PACKED_LAYOUT packed = PackedLayoutOfType(p.type);
    const POLYGON_LAYOUT layout = LayoutOfType(p.type);
    const size_t at = out.size();
    out.resize(at + size_t(packed.size), 0);
    out[at] = p.type;
    out[at + 1] = p.page;
    for (int i = 0; i < layout.vertexCount; i++) {
        PutUint16At(out, at + 2 + 2 * size_t(i), p.vertices[size_t(i)]);
        if (packed.texels) {
            out[at + size_t(packed.texels) + 2 * size_t(i)] = p.texels[size_t(i)][0];
            out[at + size_t(packed.texels) + 2 * size_t(i) + 1] = p.texels[size_t(i)][1];
        }
    }
    if (packed.plane) PutUint16At(out, at + size_t(packed.plane), number);
    for (int k = 0; k < 3; k++) out[at + size_t(packed.colour) + size_t(k)] = p.colour[size_t(k)];
}

// Header, vertices, planes (one per polygon), a byte block of padding bytes, the collision
// boxes, polygons; no normals.
static LUMP_BYTES PackWithPadding(const CITY_MESH& mesh, uint16_t padding) {
    LUMP_BYTES out(PACKED_MODEL_HEADER_BYTES, 0);
    const uint32_t vertices = uint32_t(out.size());
    for (const auto& v : mesh.vertices)
        for (float f : v) AppendFloat(out, f);
    const uint32_t planes = uint32_t(out.size());
    for (const CITY_POLYGON& p : mesh.polygons)
        for (float f : p.plane) AppendFloat(out, f);
    const uint32_t byteBlock = uint32_t(out.size());
    out.resize(out.size() + padding, 0);
    uint32_t boxes = 0;
    if (!mesh.boxes.empty()) {
        boxes = uint32_t(out.size());
        AppendInt32(out, int32_t(mesh.boxes.size()));
        for (const CITY_BOX& b : mesh.boxes)
            for (int16_t v : {b.type, b.x, b.y, b.z, int16_t(0), b.angle, int16_t(0), b.size1, b.size2, b.size3})
                AppendUint16(out, uint16_t(v));
    }
    const uint32_t polygons = uint32_t(out.size());
    for (size_t i = 0; i < mesh.polygons.size(); i++) AppendPackedPolygon(out, mesh.polygons[i], uint16_t(i));
    PutUint16At(out, 2, mesh.flags);
    PutUint32At(out, 4, uint32_t(OWN_GEOMETRY));
    PutUint32At(out, 8, mesh.worldFlags);
    PutUint16At(out, 20, uint32_t(mesh.vertices.size()));
    PutUint16At(out, 22, uint32_t(mesh.polygons.size()));
    PutUint16At(out, 26, padding);
    const uint32_t offsets[7] = {byteBlock, vertices, planes, planes, polygons, 0, boxes};
    for (int i = 0; i < 7; i++) PutUint32At(out, 28 + 4 * size_t(i), offsets[i]);
    return out;
}

// The game unpacks the level's models back to back into one arena, each at the end of the one
// before; a run-time size that is a multiple of 8 keeps every MODEL that follows aligned for
// its pointers. Four bytes of byte block make up the difference where needed.
LUMP_BYTES PackCityMesh(const CITY_MESH& mesh) {
    LUMP_BYTES out = PackWithPadding(mesh, 0);
    const int32_t size = MeasurePackedModel(out.data(), out.size(), nullptr);
    if (size > 0 && size % 8 != 0) out = PackWithPadding(mesh, uint16_t(8 - size % 8));
    return out;
}

LUMP_BYTES EncodeCityModels() {
    LUMP_BYTES out;
    AppendInt32(out, int32_t(CityModels.size()));
    for (const CITY_MESH& mesh : CityModels) {
        const LUMP_BYTES packed = PackCityMesh(mesh);
        AppendInt32(out, int32_t(packed.size()));
        AppendBytes(out, packed);
    }
    return out;
}

LUMP_BYTES EncodeCityModelNames() {
    LUMP_BYTES out;
    for (const CITY_MESH& mesh : CityModels) {
        out.insert(out.end(), mesh.name.begin(), mesh.name.end());
        out.push_back(0);
    }
    return out;
}

// ---- Textures -------------------------------------------------------------------------------

LUMP_BYTES EncodeCityTexturePages() {
    LUMP_BYTES out;
    AppendUint16(out, uint16_t(CityPalettes.size()));
    for (const CITY_PALETTE& palette : CityPalettes) {
        AppendUint16(out, uint16_t(palette.slot));
        for (uint32_t colour : palette.colours) AppendUint32(out, colour);
    }
    int32_t pages = 0;
    for (const CITY_PAGE_ENTRY& entry : CityPages) pages += (entry.flags & PAGE_ENTRY_PAIR) ? 2 : 1;
    AppendInt32(out, pages);
    for (const CITY_PAGE_ENTRY& entry : CityPages) {
        AppendUint16(out, entry.flags);
        AppendUint16(out, entry.id);
        if (entry.flags & PAGE_ENTRY_PAIR) {
            AppendBytes(out, entry.pixels8[0]);
            AppendUint16(out, entry.flags);
            AppendUint16(out, entry.id);
            AppendBytes(out, entry.pixels8[1]);
        } else {
            for (uint16_t texel : entry.pixels16) AppendUint16(out, texel);
        }
    }
    return out;
}

LUMP_BYTES EncodeCityTextureNames() {
    LUMP_BYTES out;
    AppendInt32(out, int32_t(CityTextureNames.size()));
    for (const TEXTURE_DETAIL& t : CityTextureNames) {
        out.insert(out.end(), t.name, t.name + TEXTURE_NAME_LENGTH);
        for (uint8_t b : {t.page, t.u, t.v, t.width, t.height, uint8_t(0), uint8_t(0), uint8_t(0)}) out.push_back(b);
    }
    return out;
}

// Every region lists the level's pages but the player's car pages (the texture cache keeps those
// by the car type).
LUMP_BYTES EncodeCityPageLists() {
    LUMP_BYTES list(REGION_PAGE_LIST_BYTES, 255);
    size_t n = 0;
    for (const CITY_PAGE_ENTRY& entry : CityPages)
        if (entry.flags & (PAGE_ENTRY_RESIDENT | PAGE_ENTRY_RAM)) list[n++] = entry.page;
    LUMP_BYTES out;
    for (int region = 0; region < MAP_REGION_LIMIT; region++) AppendBytes(out, list);
    return out;
}

// ---- The level file -------------------------------------------------------------------------

std::vector<CITY_LUMP> EncodeCityLumps() {
    CITY_ROAD_LUMPS roads = EncodeCityRoadLumps();
    LUMP_BYTES noEventModels;
    AppendInt32(noEventModels, 0);
    std::vector<CITY_LUMP> lumps;
    lumps.push_back({0, EncodeCityTexturePages()});
    lumps.push_back({1, EncodeCityModels()});
    lumps.push_back({2, EncodeCityMapLump()});
    lumps.push_back({5, EncodeCityTextureNames()});
    lumps.push_back({7, std::move(roads.roadIds)});
    lumps.push_back({8, std::move(roads.roads)});
    lumps.push_back({9, std::move(roads.junctions)});
    lumps.push_back({10, std::move(roads.groundPatches)});
    lumps.push_back({11, std::move(roads.cellInfo)});
    lumps.push_back({12, EncodeCityModelNames()});
    lumps.push_back({13, std::move(noEventModels)});
    lumps.push_back({15, EncodeCityPageLists()});
    lumps.push_back({16, std::move(roads.roadBounds)});
    lumps.push_back({17, std::move(roads.junctionPositions)});
    return lumps;
}

LUMP_BYTES EncodeCityLevelFile() {
    const std::vector<CITY_LUMP> lumps = EncodeCityLumps();
    LUMP_BYTES out;
    AppendInt32(out, int32_t(lumps.size()));
    for (const CITY_LUMP& lump : lumps) {
        AppendInt32(out, lump.id);
        AppendInt32(out, int32_t(lump.data.size()));
        AppendBytes(out, lump.data);
    }
    return out;
}

// ---- Side files -----------------------------------------------------------------------------

static void AppendBodyPoint(LUMP_BYTES& out, const BODY_POINT& p) {
    AppendUint16(out, uint16_t(p.x));
    AppendUint16(out, uint16_t(p.y));
    AppendUint16(out, uint16_t(p.z));
    AppendUint16(out, 0);
}

LUMP_BYTES EncodeCityCosmetics() {
    LUMP_BYTES out;
    for (const CAR_COSMETICS& c : CityCosmetics) {
        for (const LIGHT_POINT& p : c.lightPoints) {
            AppendFloat(out, p.x), AppendFloat(out, p.y), AppendFloat(out, p.z);
            AppendUint32(out, 0);
        }
        for (const BODY_POINT& p : c.wheels) AppendBodyPoint(out, p);
        AppendUint16(out, uint16_t(c.driveForce));
        AppendUint16(out, c.lightFlags);
        for (const BODY_POINT& p : c.hullPoints) AppendBodyPoint(out, p);
        for (int16_t v : {c.halfWidth, c.halfHeight, c.halfLength, int16_t(0)}) AppendUint16(out, uint16_t(v));
    }
    return out;
}

LUMP_BYTES EncodeCityDenting() {
    LUMP_BYTES out;
    const auto append = [&out](const void* table, size_t bytes) {
        const auto* b = static_cast<const uint8_t*>(table);
        out.insert(out.end(), b, b + bytes);
    };
    append(CityDentVertices, sizeof CityDentVertices);
    append(CityShineCodes, sizeof CityShineCodes);
    append(CityDamageCodes, sizeof CityDamageCodes);
    return out;
}

// The 8-bit pages are drawn with the default palette.
LUMP_BYTES EncodeCityPagePalettes() {
    LUMP_BYTES out;
    int32_t count = 0;
    for (const CITY_PAGE_ENTRY& entry : CityPages) count += (entry.flags & PAGE_ENTRY_PAIR) ? 2 : 0;
    AppendInt32(out, count);
    for (const CITY_PAGE_ENTRY& entry : CityPages) {
        if (!(entry.flags & PAGE_ENTRY_PAIR)) continue;
        for (int page = entry.page; page <= entry.page + 1; page++) {
            AppendInt32(out, page);
            AppendInt32(out, 1);
            AppendInt32(out, 1);
        }
    }
    return out;
}

// Per 16 headings, the cells of the 31 x 31 window around the camera that a 130-degree cone
// along the heading can reach, and the cells right round the camera. Heading 0 looks along +z,
// 1024 along +x; window column j is x offset j - 15, row k z offset k - 15.
constexpr int FRUSTUM_RECORDS = 256, WINDOW_SIDE = 31, WINDOW_RADIUS = 15;
constexpr float FRUSTUM_HALF_ANGLE = 65.0f * 3.14159265f / 180.0f;

static bool CellInView(int dx, int dz, float heading) {
    if (dx >= -1 && dx <= 1 && dz >= -1 && dz <= 1) return true;
    // Test the cell's corner nearest the view axis, so cells the cone just touches count.
    float best = 10.0f;
    for (float cx : {float(dx) - 0.5f, float(dx) + 0.5f})
        for (float cz : {float(dz) - 0.5f, float(dz) + 0.5f}) {
            float a = std::atan2(cx, cz) - heading;
            while (a > 3.14159265f) a -= 6.2831853f;
            while (a < -3.14159265f) a += 6.2831853f;
            best = std::fmin(best, std::fabs(a));
        }
    return best <= FRUSTUM_HALF_ANGLE;
}

LUMP_BYTES EncodeFrustumTable() {
    LUMP_BYTES out;
    AppendInt32(out, 0);
    for (int d = 0; d < FRUSTUM_RECORDS; d++) {
        int16_t first[WINDOW_SIDE], count[WINDOW_SIDE];
        int16_t firstRow = -1, rows = 0;
        for (int k = 0; k < WINDOW_SIDE; k++) {
            first[k] = -1, count[k] = 0;
            for (int j = 0; j < WINDOW_SIDE; j++) {
                bool seen = false;
                // A record serves headings 16d .. 16d + 15: a cell seen from any of them.
                for (int h = 0; h < 16 && !seen; h += 5)
                    seen = CellInView(j - WINDOW_RADIUS, k - WINDOW_RADIUS, float(16 * d + h) * 6.2831853f / 4096.0f);
                if (!seen) continue;
                if (first[k] < 0) first[k] = int16_t(j);
                count[k] = int16_t(j - first[k] + 1);
            }
            if (count[k] && firstRow < 0) firstRow = int16_t(k);
            if (count[k]) rows = int16_t(k - firstRow + 1);
        }
        AppendUint16(out, uint16_t(firstRow));
        AppendUint16(out, uint16_t(rows));
        for (int k = 0; k < WINDOW_SIDE; k++) {
            AppendUint16(out, uint16_t(first[k]));
            AppendUint16(out, uint16_t(count[k]));
        }
    }
    return out;
}

// ---- Files ----------------------------------------------------------------------------------

static int SaveBytes(const std::filesystem::path& path, const LUMP_BYTES& bytes) {
    return SaveFile(path.string().c_str(), bytes.data(), int32_t(bytes.size()));
}

int WriteCityLevel(const char* outDir) {
    const std::filesystem::path out(outDir), levels = out / "Levels";
    std::error_code error;
    std::filesystem::create_directories(levels, error);
    if (error) return 0;
    BuildCityPlan(CITY_DEFAULT_SEED);
    BuildCityTextures();
    BuildCityModels();
    return SaveBytes(levels / "MIAMI_01.LEV", EncodeCityLevelFile()) &&
           SaveBytes(levels / "MIAMI_01.COS", EncodeCityCosmetics()) &&
           SaveBytes(levels / "miami_01.DEN", EncodeCityDenting()) &&
           SaveBytes(levels / "MIAMI.D3D", EncodeCityPagePalettes()) && SaveBytes(out / "FRUSTRUM.DAT", EncodeFrustumTable());
}
