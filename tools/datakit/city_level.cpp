// Writing the city's level file and side files through the kit's level and model writers.
#include "datakit/city_level.h"

#include <algorithm>
#include <string>

#include "Engine/3dfx/model.h"
#include "datakit/city_chairs.h"
#include "datakit/city_flyby.h"
#include "datakit/city_lamps.h"
#include "datakit/city_lumps.h"
#include "datakit/city_plan.h"
#include "datakit/city_styles.h"
#include "datakit/city_events.h"
#include "datakit/city_visibility.h"
#include "datakit/city_textures.h"
#include "datakit/model_writer.h"

// ---- Models ----------------------------------------------------------------------------------

static PackedModelSpec ModelSpec(const CITY_MESH& mesh, uint16_t padding) {
    PackedModelSpec spec;
    spec.flags = mesh.flags;
    spec.worldFlags = mesh.worldFlags;
    spec.vertices = mesh.vertices;
    spec.normals = mesh.normals;
    // Zero bytes that only pad the run-time size; PackCityMesh chooses how many.
    spec.byteBlock.assign(padding, 0);
    for (size_t i = 0; i < mesh.polygons.size(); i++) {
        const CITY_POLYGON& p = mesh.polygons[i];
        // Each polygon gets a plane of its own, pushed in polygon order, so the polygon's index
        // serves as its plane index below. Sharing or skipping planes here would break that match.
        spec.planes.push_back({p.plane[0], p.plane[1], p.plane[2], p.plane[3]});
        PackedPolygon packed;
        packed.type = p.type;
        packed.page = p.page;
        packed.vertices = p.vertices;
        packed.plane = uint16_t(i);
        packed.texels = p.texels;
        packed.normals = p.normals;
        packed.colours = p.colours;
        // Must follow the copy of the whole array, since it overwrites slot 0: a type whose layout
        // has at most one colour takes the polygon's single colour, the others keep their own
        // first colour.
        packed.colours[0] = LayoutOfType(p.type).colours > 1 ? p.colours[0] : p.colour;
        spec.polygons.push_back(packed);
    }
    spec.hasBoxes = !mesh.boxes.empty();
    for (const CITY_BOX& b : mesh.boxes) {
        LUMP_BYTES bytes;
        // Ten 16-bit values, 20 bytes a box, in the order the record holds them, with zeros in the
        // fifth and seventh places. The casts on the zeros are needed because a braced list in a
        // loop must have one element type.
        for (int16_t v : {b.type, b.x, b.y, b.z, int16_t(0), b.angle, int16_t(0), b.size1, b.size2, b.size3})
            AppendUint16(bytes, uint16_t(v));
        // Starts zeroed and has a fixed size; the copy below does not check its bounds, so
        // COLLISION_BOX_BYTES must not be less than the bytes appended above.
        std::array<uint8_t, COLLISION_BOX_BYTES> box{};
        std::copy(bytes.begin(), bytes.end(), box.begin());
        spec.boxes.push_back(box);
    }
    return spec;
}

// The game unpacks the level's models back to back into one arena, each at the end of the one
// before; a run-time size that is a multiple of 8 keeps every MODEL that follows aligned for
// its pointers. Bytes of byte block make up the difference where needed.
LUMP_BYTES PackCityMesh(const CITY_MESH& mesh) {
    // Packed once without padding just to learn the run-time size, which is not the length of the
    // packed record.
    LUMP_BYTES out = WritePackedModel(ModelSpec(mesh, 0));
    const int32_t size = MeasurePackedModel(out.data(), out.size(), nullptr);
    // A size of 1236 leaves 4 by 8, so the mesh is packed again with 4 bytes of padding. A size of
    // zero or less gives nothing to align, and the first packing is returned as it is.
    if (size > 0 && size % 8 != 0) out = WritePackedModel(ModelSpec(mesh, uint16_t(8 - size % 8)));
    return out;
}

LUMP_BYTES EncodeCityModels() {
    std::vector<LUMP_BYTES> records;
    // Records keep the order of CityModels, the same order EncodeCityModelNames follows, so that a
    // name and its model share a position. Change both loops together.
    for (const CITY_MESH& mesh : CityModels) records.push_back(PackCityMesh(mesh));
    return WriteModelLump(records);
}

LUMP_BYTES EncodeCityModelNames() {
    std::vector<std::string> names;
    for (const CITY_MESH& mesh : CityModels) names.push_back(mesh.name);
    return EncodeModelNames(names);
}

// ---- Textures -------------------------------------------------------------------------------

LUMP_BYTES EncodeCityTexturePages() {
    std::vector<PALETTE_SPEC> palettes;
    for (const CITY_PALETTE& palette : CityPalettes) {
        PALETTE_SPEC spec{palette.slot, {}};
        // The copy fills elements that are already there and does not grow the target, so
        // spec.colours must have room for the whole palette.
        std::copy(std::begin(palette.colours), std::end(palette.colours), spec.colours.begin());
        palettes.push_back(spec);
    }
    std::vector<PAGE_ENTRY_SPEC> pages;
    for (const CITY_PAGE_ENTRY& entry : CityPages) {
        PAGE_ENTRY_SPEC spec{int16_t(entry.flags), int16_t(entry.id), {}};
        // A pair entry carries two 8-bit pages in one run of pixels, the first page's before the
        // second's; the other entries hold a single page of 16-bit texels.
        if (entry.flags & PAGE_ENTRY_PAIR) {
            spec.pixels = entry.pixels8[0];
            spec.pixels.insert(spec.pixels.end(), entry.pixels8[1].begin(), entry.pixels8[1].end());
        } else {
            for (uint16_t texel : entry.pixels16) AppendUint16(spec.pixels, texel);
        }
        pages.push_back(std::move(spec));
    }
    return EncodeTexturePages(palettes, pages);
}

LUMP_BYTES EncodeCityTextureNames() { return EncodeTextureTable(CityTextureNames); }

// Every region lists the level's pages but the player's car pages (the texture cache keeps those
// by the car type).
LUMP_BYTES EncodeCityPageLists() {
    // One list is built and then repeated for each region. Either flag is enough to put an entry
    // in it, and a pair is listed by its first page number alone.
    std::vector<uint8_t> list;
    for (const CITY_PAGE_ENTRY& entry : CityPages)
        if (entry.flags & (PAGE_ENTRY_RESIDENT | PAGE_ENTRY_RAM)) list.push_back(entry.page);
    return EncodePageLists(std::vector<std::vector<uint8_t>>(size_t(CITY_REGIONS_ACROSS * CITY_REGIONS_DOWN), list));
}

// ---- The level file -------------------------------------------------------------------------

LEVEL_WRITER BuildCityLevel() {
    // The road lumps are encoded together from one road grid and then moved out one by one, so
    // each member of roads can be used only once below. The other encoders read the current plan,
    // textures and models, which must be built by now.
    CITY_ROAD_LUMPS roads = EncodeCityRoadLumps();
    LEVEL_WRITER level;
    AddLump(&level, 0, EncodeCityTexturePages());
    AddLump(&level, 1, EncodeCityModels());
    AddLump(&level, 2, EncodeCityMapLump());
    AddLump(&level, 5, EncodeCityTextureNames());
    AddLump(&level, 7, std::move(roads.roadIds));
    AddLump(&level, 8, std::move(roads.roads));
    AddLump(&level, 9, std::move(roads.junctions));
    AddLump(&level, 10, std::move(roads.groundPatches));
    AddLump(&level, 11, std::move(roads.cellInfo));
    AddLump(&level, 12, EncodeCityModelNames());
    AddLump(&level, 13, EncodeCityEventModels());
    AddLump(&level, 14, EncodeCityVisibility());
    AddLump(&level, 15, EncodeCityPageLists());
    AddLump(&level, 16, std::move(roads.roadBounds));
    AddLump(&level, 17, std::move(roads.junctionPositions));
    AddLump(&level, 19, EncodeCityLamps());
    AddLump(&level, 20, EncodeCityChairs());
    return level;
}

// ---- Side files -----------------------------------------------------------------------------

LUMP_BYTES EncodeCityCosmetics() { return EncodeCosmetics(CityCosmetics); }

LUMP_BYTES EncodeCityDenting() {
    // Only the address of each table's first element is passed, with no sizes, so the dimensions
    // of the three tables must agree with what EncodeDenting reads.
    return EncodeDenting(&CityDentVertices[0][0][0], &CityShineCodes[0][0], &CityDamageCodes[0][0]);
}

// The 8-bit pages the level keeps are drawn with the default palette; the props' pages also
// with palette 19, for the neon sign.
LUMP_BYTES EncodeCityPagePalettes() {
    std::vector<PAGE_PALETTE_SPEC> entries;
    for (const CITY_PAGE_ENTRY& entry : CityPages)
        if ((entry.flags & PAGE_ENTRY_PAIR) && (entry.flags & (PAGE_ENTRY_RESIDENT | PAGE_ENTRY_RAM)))
            for (int page = entry.page; page <= entry.page + 1; page++) {
                // Tested for each page and not for each entry, since the props' page may be either
                // half of a pair: an entry at page 4 gives entries for 4 and 5, and just the
                // matching one gets the second palette.
                if (page == CITY_PAGE_PROPS) entries.push_back({page, {1, 19}});
                else entries.push_back({page, {1}});
            }
    return EncodePagePalettes(entries);
}

// ---- Files ----------------------------------------------------------------------------------

// The level and side files of the current style's city.
static int WriteStyleFiles(const char* outDir) {
    const std::string dir = std::string(outDir) + "/", levels = dir + "Levels/";
    const CITY_STYLE& style = *CurrentCityStyle;
    // All three builds refill shared tables for the current style, so they must run before any
    // encoder below; otherwise the files would hold the previous city's data.
    BuildCityPlanOfStyle();
    BuildCityTextures();
    BuildCityModels();
    // The chain stops at the first failure and returns 0; files written before it stay on disk.
    return WriteLevelFile(BuildCityLevel(), (levels + style.level).c_str()) &&
           WriteBytesFile((levels + style.cosmetics).c_str(), EncodeCityCosmetics()) &&
           WriteBytesFile((levels + style.denting).c_str(), EncodeCityDenting()) &&
           WriteBytesFile((levels + style.pagePalettes).c_str(), EncodeCityPagePalettes()) &&
           WriteCityEventScript(outDir);
}

int WriteCityLevel(const char* outDir) {
    // The style must be chosen before anything is built, and it stays chosen after the return. The
    // frustum table and the opening flight are written here alone, not once for each city.
    CurrentCityStyle = &CityStyles[0];
    return WriteStyleFiles(outDir) &&
           WriteBytesFile((std::string(outDir) + "/FRUSTRUM.DAT").c_str(), EncodeFrustumTable(BuildFrustumTable())) &&
           WriteCityFlyBy(outDir);
}

int WriteCityLevels(const char* outDir) {
    // Starts at 1 because WriteCityLevel writes style 0 at the end.
    for (int city = 1; city < CITY_STYLE_COUNT; city++) {
        CurrentCityStyle = &CityStyles[city];
        // A failure leaves the later cities and Miami unwritten, and CurrentCityStyle on the city
        // that failed.
        if (!WriteStyleFiles(outDir)) return 0;
    }
    // Miami last, so that what the other writers build from the current city is Miami's.
    return WriteDefaultEventScript(outDir) && WriteCityLevel(outDir);
}
