// Model records: the run-time MODEL the drawing reads, the packed form of the level file it is
// unpacked from, the polygon layouts both share, and the preprocessing run once per model.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/maths.h"

// A point p lies on the plane when n·p = d; the plane faces a point e when n·e - d < 0.
struct PLANE {
    float nx, ny, nz, d;
};
static_assert(sizeof(PLANE) == 16);

// Model flags.
constexpr uint16_t MODEL_LIT = 0x0001;
constexpr uint16_t MODEL_SOME_AXIS_PLANES = 0x0010;
constexpr uint16_t MODEL_ALL_AXIS_PLANES = 0x0030;
constexpr uint16_t MODEL_SEA = 0x0080;
constexpr uint16_t MODEL_FACES_CAMERA = 0x4000;
constexpr uint16_t MODEL_FIXED_UP = 0x8000;

constexpr int32_t OWN_GEOMETRY = -1;  // sharedModel of a model with its own vertices and planes

// The run-time model: the header followed, in the same allocation, by its blocks. The header
// keeps the packed header's fields in order; the seven block fields are real pointers here, so
// it is longer than the packed 56 bytes. Until FixupModel they hold byte offsets from the start
// of the record (stored in the pointer fields), as the packed form does.
struct MODEL {
    uint16_t reserved;
    uint16_t flags;
    int32_t sharedModel;  // OWN_GEOMETRY, or the ModelTable number whose geometry it uses
    uint32_t worldFlags;
    float radius;
    float horizontalRadius;
    uint16_t vertexCount;
    uint16_t polygonCount;  // also the number of planes: plane i belongs to polygon i
    uint16_t normalCount;
    uint16_t byteBlockSize;
    uint8_t* byteBlock;
    VECTOR* vertices;  // x, y, z, 1
    PLANE* planes;
    VECTOR* normals;  // x, y, z, 1
    uint8_t* polygons;
    uint8_t* polygonIndex;  // never present: the packed form carries none
    uint8_t* boxes;         // i32 n, then n records of 20 bytes; null when none
};
static_assert(offsetof(MODEL, vertexCount) == 20 && offsetof(MODEL, byteBlockSize) == 26);
constexpr int32_t MODEL_HEADER_BYTES = int32_t(sizeof(MODEL));

// The packed header: the same fields with 32-bit offsets from the start of the packed record.
constexpr int32_t PACKED_MODEL_HEADER_BYTES = 56;
constexpr int PACKED_VERTEX_BYTES = 12;
constexpr int PACKED_PLANE_BYTES = 16;
constexpr int COLLISION_BOX_BYTES = 20;

// The limits the drawing's per-model arrays set; a model beyond them is refused at load.
constexpr int MODEL_VERTEX_LIMIT = 4096;
constexpr int MODEL_PLANE_LIMIT = 4096;
constexpr int MODEL_NORMAL_LIMIT = 2048;
constexpr int MODEL_TYPE_COUNT = 56;

// ---- Polygons ------------------------------------------------------------------------------

// Polygon type bits.
constexpr uint8_t POLY_QUAD = 0x01;
constexpr uint8_t POLY_GOURAUD = 0x02;
constexpr uint8_t POLY_TEXTURED = 0x04;
constexpr uint8_t POLY_LIT = 0x10;
constexpr uint8_t POLY_TRANSLUCENT = 0x20;

// The head every polygon starts with; the fields that follow depend on the type (below).
struct MODEL_POLYGON {
    uint8_t type;
    uint8_t flags;  // bits 0-2 the plane's axis class, bit 3 the polygon owns its plane
    uint8_t page;   // textured types
    uint8_t unused;
    int32_t plane;
};
static_assert(sizeof(MODEL_POLYGON) == 8);
constexpr uint8_t POLYGON_AXIS_MASK = 0x07;
constexpr uint8_t POLYGON_OWNS_PLANE = 0x08;

// Where the fields of a run-time polygon of one type lie: vertex indices (i32), normal indices
// (i32, lit gouraud types), u, v per vertex (f32), then one colour triple (f32) for the face or
// one per vertex for the unlit gouraud types. The translucent types use the layout of the type
// 32 lower.
struct POLYGON_LAYOUT {
    int vertexCount;
    int normals;    // offset, 0 when none
    int texels;     // offset, 0 when none
    int colour;     // offset
    int colours;    // triples
    int size;
};

constexpr POLYGON_LAYOUT LayoutOfType(int type) {
    const int base = type & ~int(POLY_TRANSLUCENT);
    const int n = (base & POLY_QUAD) ? 4 : 3;
    const bool lit = base & POLY_LIT, gouraud = base & POLY_GOURAUD, textured = base & POLY_TEXTURED;
    int at = 8 + 4 * n;
    POLYGON_LAYOUT layout{n, 0, 0, 0, 1, 0};
    if (lit && gouraud) layout.normals = at, at += 4 * n;
    if (textured) layout.texels = at, at += 8 * n;
    layout.colour = at;
    if (gouraud && !lit) layout.colours = n;
    layout.size = at + 12 * layout.colours;
    return layout;
}

constexpr bool IsPolygonType(int type) {
    return type >= 0 && type < MODEL_TYPE_COUNT && (type & 0x08) == 0 && (type & 0xc0) == 0;
}

// The packed layout of a polygon type: the vertex indices (u16) always lie at 2, 4, 6 and 8.
struct PACKED_LAYOUT {
    int size;
    int normals;  // u16 each, 0 when none
    int texels;   // u8 u, v per vertex, 0 when none
    int colour;   // u8 r, g, b; per-vertex colours follow 4 bytes apart
    int plane;    // u16, 0 when none
};

constexpr PACKED_LAYOUT PackedLayoutOfType(int type) {
    switch (type & ~int(POLY_TRANSLUCENT)) {
        case 0: return {12, 0, 0, 8, 0};
        case 1: return {16, 0, 0, 12, 0};
        case 2: return {20, 0, 0, 8, 0};
        case 3: return {28, 0, 0, 12, 0};
        case 4: return {20, 0, 10, 16, 0};
        case 5: return {24, 0, 12, 20, 0};
        case 6: return {28, 0, 10, 16, 0};
        case 7: return {36, 0, 12, 20, 0};
        case 16: return {16, 0, 0, 12, 10};
        case 17: return {16, 0, 0, 12, 10};
        case 18: return {20, 10, 0, 16, 0};
        case 19: return {24, 12, 0, 20, 0};
        case 20: return {20, 0, 10, 16, 8};
        case 21: return {24, 0, 12, 20, 10};
        case 22: return {24, 8, 14, 20, 0};
        case 23: return {32, 12, 20, 28, 0};
        default: return {0, 0, 0, 0, 0};
    }
}

// Indexed by type; 0 for the types that do not exist.
extern const std::array<int32_t, MODEL_TYPE_COUNT> PolygonSizeTable;
extern const std::array<int32_t, MODEL_TYPE_COUNT> PackedPolygonSizeTable;
extern const std::array<uint8_t, MODEL_TYPE_COUNT> PolygonLitTable;
extern const std::array<uint8_t, MODEL_TYPE_COUNT> PolygonBlendTable;

static_assert(LayoutOfType(0).size == 32 && LayoutOfType(1).size == 36 && LayoutOfType(2).size == 56);
static_assert(LayoutOfType(3).size == 72 && LayoutOfType(4).size == 56 && LayoutOfType(5).size == 68);
static_assert(LayoutOfType(6).size == 80 && LayoutOfType(7).size == 104 && LayoutOfType(16).size == 32);
static_assert(LayoutOfType(17).size == 36 && LayoutOfType(18).size == 44 && LayoutOfType(19).size == 52);
static_assert(LayoutOfType(20).size == 56 && LayoutOfType(21).size == 68 && LayoutOfType(22).size == 68);
static_assert(LayoutOfType(23).size == 84 && LayoutOfType(55).size == 84);
static_assert(LayoutOfType(2).colour == 20 && LayoutOfType(3).colour == 24 && LayoutOfType(7).colour == 56);
static_assert(LayoutOfType(18).normals == 20 && LayoutOfType(18).colour == 32 && LayoutOfType(19).colour == 40);
static_assert(LayoutOfType(22).normals == 20 && LayoutOfType(22).texels == 32 && LayoutOfType(22).colour == 56);
static_assert(LayoutOfType(23).normals == 24 && LayoutOfType(23).texels == 40 && LayoutOfType(23).colour == 72);
static_assert(LayoutOfType(4).texels == 20 && LayoutOfType(4).colour == 44 && LayoutOfType(5).texels == 24);

inline const int32_t* PolygonInts(const uint8_t* polygon, int offset) {
    return reinterpret_cast<const int32_t*>(polygon + offset);
}
inline float* PolygonFloats(uint8_t* polygon, int offset) { return reinterpret_cast<float*>(polygon + offset); }
inline const float* PolygonFloats(const uint8_t* polygon, int offset) {
    return reinterpret_cast<const float*>(polygon + offset);
}

// ---- Bounds --------------------------------------------------------------------------------

struct MODEL_BOUNDS {
    float minX, minY, minZ, maxX, maxY, maxZ;
    float height;         // maxY - minY
    int32_t heightWhole;  // height truncated
};
static_assert(sizeof(MODEL_BOUNDS) == 32);

// ---- Unpacking -----------------------------------------------------------------------------

// Why a packed record was refused; null text when it was not.
struct MODEL_ERROR {
    const char* text;
};

// The size of the run-time record a packed record of length bytes unpacks to, or -1 with the
// reason when any offset, count, index or polygon type does not fit the record and the limits.
// Shared geometry is checked later against its source (CheckSharedGeometry).
int32_t MeasurePackedModel(const uint8_t* packed, size_t length, MODEL_ERROR* error);
// Builds the run-time record in out (outSize bytes) and returns its size, or -1 with nothing
// written when the record is refused or does not fit.
int32_t UnpackModel(const uint8_t* packed, size_t length, uint8_t* out, size_t outSize, MODEL_ERROR* error);
// A shared model may name only another model with its own geometry, at least as many vertices
// and planes as it reads; number is the sharer's own ModelTable number (-1 for event models).
bool CheckSharedGeometry(const MODEL* model, int32_t number, MODEL* const* table, int32_t count,
                         MODEL_ERROR* error);

// Offsets become pointers and shared geometry is resolved; nothing when already fixed up.
void FixupModel(MODEL* model);
// The exact inverse; nothing when not fixed up.
void UnfixModel(MODEL* model);
void BuildPolygonIndex(const MODEL* model, uint8_t** table);
void ComputeModelRadius(MODEL* model, int32_t horizontal);
MODEL_BOUNDS* ComputeModelBounds(MODEL_BOUNDS* out, int32_t number);
void ScaleModelVertices(MODEL* model, float sx, float sy, float sz);
void ScaleModelPlanes(MODEL* model, float s);
int32_t ClassifyPlaneAxis(const PLANE* plane);
void ClassifyPolygonPlanes(MODEL* model);
int32_t MarkSharedPlanes(MODEL* model);
// Everything after the fix-up, in the fixed order; bounds into the world's table when
// number is a level model's.
void PrepareModel(MODEL* model, int32_t number);

// ---- The level file's model lumps ----------------------------------------------------------

// Lump 1: a u32 count, then per model a u32 length and the packed record. The models go into
// the model arena in file order and into ModelTable; those with their own geometry are fixed
// up before those that share. A damaged lump, or one over the table, a packed record over
// PACKED_MODEL_LIMIT or models over the arena, is refused whole with the level-data message box
// and leaves no model: returns the count, or -1.
int32_t UnpackModels(const uint8_t* bytes, size_t length);
// Lump 13 the same way, each model (at most EVENT_MODEL_LIMIT bytes packed and unpacked) in a
// tracked allocation of its own size, into EventModelTable; event models may share the geometry
// of level models. When an allocation fails every event model is freed and 0 returned.
int32_t UnpackEventModels(const uint8_t* bytes, size_t length);
