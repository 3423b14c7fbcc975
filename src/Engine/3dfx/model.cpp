// Model records: the packed form checked and unpacked, offsets turned into pointers and back,
// and the preprocessing of radius, bounds, plane axes and shared planes.
#include "Engine/3dfx/model.h"

#include <cmath>
#include <cstring>

#include "world/models.h"

// Asks entry only about known types and leaves 0 for the rest. A size of 0 would hold a walk over
// the polygons in place, so types are checked before the sizes are used.
template <typename T, typename F>
static constexpr std::array<T, MODEL_TYPE_COUNT> TypeTable(F entry) {
    std::array<T, MODEL_TYPE_COUNT> table{};
    for (int t = 0; t < MODEL_TYPE_COUNT; t++) table[t] = IsPolygonType(t) ? T(entry(t)) : T(0);
    return table;
}

// Steps through run-time polygons; the packed list has its own table below, and a walk with the
// wrong one loses its place after the first polygon.
const std::array<int32_t, MODEL_TYPE_COUNT> PolygonSizeTable =
    TypeTable<int32_t>([](int t) { return LayoutOfType(t).size; });
const std::array<int32_t, MODEL_TYPE_COUNT> PackedPolygonSizeTable =
    TypeTable<int32_t>([](int t) { return PackedLayoutOfType(t).size; });
const std::array<uint8_t, MODEL_TYPE_COUNT> PolygonLitTable =
    TypeTable<uint8_t>([](int t) { return (t & POLY_LIT) ? 1 : 0; });
const std::array<uint8_t, MODEL_TYPE_COUNT> PolygonBlendTable =
    TypeTable<uint8_t>([](int t) { return (t & POLY_TRANSLUCENT) ? 1 : 0; });

// ---- Reading the packed form ---------------------------------------------------------------

static uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// Reads low byte first from any alignment. The top byte is made unsigned before the shift, so a
// value of 128 or more does not run into the sign bit.
static uint32_t Read32(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); }
static float ReadFloat(const uint8_t* p) {
    const uint32_t bits = Read32(p);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// The packed header's fields, read field by field.
struct PACKED_HEADER {
    // Not laid over the bytes: ReadPackedHeader fills it by position, so the order here must match
    // the order of its reads. The block fields are offsets from the start of the record.
    uint16_t reserved, flags;
    int32_t sharedModel;
    uint32_t worldFlags;
    float radius, horizontalRadius;
    uint16_t vertexCount, polygonCount, normalCount, byteBlockSize;
    uint32_t byteBlock, vertices, planes, normals, polygons, polygonIndex, boxes;
};

static PACKED_HEADER ReadPackedHeader(const uint8_t* p) {
    // Reads 56 bytes unchecked; the caller must have compared the length with the header size.
    return {Read16(p),          Read16(p + 2),      int32_t(Read32(p + 4)), Read32(p + 8),  ReadFloat(p + 12),
            ReadFloat(p + 16),  Read16(p + 20),     Read16(p + 22),         Read16(p + 24), Read16(p + 26),
            Read32(p + 28),     Read32(p + 32),     Read32(p + 36),         Read32(p + 40), Read32(p + 44),
            Read32(p + 48),     Read32(p + 52)};
}

// 5 becomes 8, and 8 stays 8.
static int32_t RoundUp4(int32_t n) { return (n + 3) & ~3; }

struct PACKED_CHECK {
    const uint8_t* packed;
    size_t length;
    MODEL_ERROR* error;
};

// Returns false so that a check can refuse in one statement. Only the pointer is kept, so the text
// must outlive the call, as a literal does.
static bool Refuse(const PACKED_CHECK& check, const char* text) {
    if (check.error) check.error->text = text;
    return false;
}

// The sum is made in 64 bits, so a large offset cannot wrap round to a small one. In a record of
// 100 bytes, 4 bytes at offset 96 fit and 8 do not. Even an empty block must start after the
// header.
static bool BlockFits(const PACKED_CHECK& check, uint32_t offset, int64_t bytes) {
    return offset >= uint32_t(PACKED_MODEL_HEADER_BYTES) && int64_t(offset) + bytes <= int64_t(check.length);
}

// Gives -1 for no box block and -2 for a bad one. A count of 0 is valid, and its block still holds
// the count word.
static int32_t BoxCount(const PACKED_CHECK& check, const PACKED_HEADER& h) {
    if (h.sharedModel != OWN_GEOMETRY || h.boxes == 0) return -1;
    // The count itself must lie inside the record before it is read.
    if (!BlockFits(check, h.boxes, 4)) return -2;
    const int32_t n = int32_t(Read32(check.packed + h.boxes));
    if (n < 0 || !BlockFits(check, h.boxes, 4 + int64_t(n) * COLLISION_BOX_BYTES)) return -2;
    return n;
}

static bool CheckHeader(const PACKED_CHECK& check, const PACKED_HEADER& h) {
    // FixupModel would skip such a record and leave its offsets to be used as pointers.
    if (h.flags & MODEL_FIXED_UP) return Refuse(check, "the record is marked as fixed up");
    if (h.polygonIndex != 0) return Refuse(check, "the record names a polygon index block");
    if (h.sharedModel < OWN_GEOMETRY) return Refuse(check, "the shared model number is negative");
    if (h.vertexCount > MODEL_VERTEX_LIMIT) return Refuse(check, "too many vertices");
    if (h.polygonCount > MODEL_PLANE_LIMIT) return Refuse(check, "too many polygons");
    if (h.normalCount > MODEL_NORMAL_LIMIT) return Refuse(check, "too many normals");
    const bool own = h.sharedModel == OWN_GEOMETRY;
    // A model with shared geometry takes its vertices and planes from the source, so these offsets
    // are not checked for it.
    if (own && !BlockFits(check, h.vertices, int64_t(h.vertexCount) * PACKED_VERTEX_BYTES))
        return Refuse(check, "the vertices lie outside the record");
    if (own && !BlockFits(check, h.planes, int64_t(h.polygonCount) * PACKED_PLANE_BYTES))
        return Refuse(check, "the planes lie outside the record");
    if (!BlockFits(check, h.normals, int64_t(h.normalCount) * PACKED_VERTEX_BYTES))
        return Refuse(check, "the normals lie outside the record");
    if (!BlockFits(check, h.byteBlock, h.byteBlockSize)) return Refuse(check, "the byte block lies outside the record");
    if (BoxCount(check, h) == -2) return Refuse(check, "the collision boxes lie outside the record");
    return true;
}

// Needs a known type and a polygon lying wholly inside the record, both established by the caller.
// The 16-bit vertex indexes start at byte 2; with 8 vertices, 0 to 7 pass. A normals offset of 0
// means the type has none.
static bool CheckPackedPolygon(const PACKED_CHECK& check, const PACKED_HEADER& h, const uint8_t* p) {
    const PACKED_LAYOUT packed = PackedLayoutOfType(*p);
    const POLYGON_LAYOUT layout = LayoutOfType(*p);
    for (int i = 0; i < layout.vertexCount; i++)
        if (Read16(p + 2 + 2 * i) >= h.vertexCount) return Refuse(check, "a vertex index is out of range");
    if (packed.normals)
        for (int i = 0; i < layout.vertexCount; i++)
            if (Read16(p + packed.normals + 2 * i) >= h.normalCount)
                return Refuse(check, "a normal index is out of range");
    return true;
}

// The run-time bytes of the polygon list, or -1.
static int64_t CheckPackedPolygons(const PACKED_CHECK& check, const PACKED_HEADER& h) {
    // An empty list may carry any offset, since nothing is read from it.
    if (h.polygons < uint32_t(PACKED_MODEL_HEADER_BYTES) && h.polygonCount) {
        Refuse(check, "the polygons lie outside the record");
        return -1;
    }
    int64_t at = h.polygons, bytes = 0;
    for (int i = 0; i < h.polygonCount; i++) {
        // The position is tested before the type byte is read, and the type before its size is
        // looked up.
        if (at >= int64_t(check.length) || !IsPolygonType(check.packed[at])) {
            Refuse(check, at >= int64_t(check.length) ? "the polygons run past the record" : "a polygon type is unknown");
            return -1;
        }
        const uint8_t type = check.packed[at];
        if (at + PackedPolygonSizeTable[type] > int64_t(check.length)) {
            Refuse(check, "the polygons run past the record");
            return -1;
        }
        if (!CheckPackedPolygon(check, h, check.packed + at)) return -1;
        // The position advances by the packed size while the total grows by the run-time size.
        at += PackedPolygonSizeTable[type];
        bytes += PolygonSizeTable[type];
    }
    return bytes;
}

// Returns the exact size UnpackModel will write, or -1 with the reason in error, which may be
// null. The text is cleared first, so a null text afterwards means success.
int32_t MeasurePackedModel(const uint8_t* packed, size_t length, MODEL_ERROR* error) {
    const PACKED_CHECK check{packed, length, error};
    if (error) error->text = nullptr;
    if (!packed || length < size_t(PACKED_MODEL_HEADER_BYTES)) return Refuse(check, "the record is too short"), -1;
    const PACKED_HEADER h = ReadPackedHeader(packed);
    if (!CheckHeader(check, h)) return -1;
    const int64_t polygonBytes = CheckPackedPolygons(check, h);
    if (polygonBytes < 0) return -1;
    // Points grow from 12 to 16 bytes. With own geometry, 8 vertices, 6 polygons, 6 normals and a
    // byte block of 5 take 128 + 96 + 96 + 8 = 328 bytes besides the header and the polygon list.
    int64_t size = MODEL_HEADER_BYTES + 16 * int64_t(h.normalCount) + RoundUp4(h.byteBlockSize) + polygonBytes;
    if (h.sharedModel == OWN_GEOMETRY) size += 16 * int64_t(h.vertexCount) + 16 * int64_t(h.polygonCount);
    const int32_t boxes = BoxCount(check, h);
    if (boxes >= 0) size += 4 + int64_t(boxes) * COLLISION_BOX_BYTES;
    // The comma drops the false from Refuse and returns -1 in its place.
    if (size > INT32_MAX) return Refuse(check, "the record is too large"), -1;
    return int32_t(size);
}

// ---- Writing the run-time form -------------------------------------------------------------

template <typename T>
static T* AsOffset(int64_t offset) {
    // Stores a record offset in a pointer field. It must not be followed until FixupModel has
    // added the record's address.
    return reinterpret_cast<T*>(uintptr_t(offset));
}

// Widens each point to four floats, the fourth being 1.
static void WritePoints(uint8_t* out, const uint8_t* packed, int count) {
    for (int i = 0; i < count; i++) {
        const float point[4] = {ReadFloat(packed + 12 * i), ReadFloat(packed + 12 * i + 4),
                                ReadFloat(packed + 12 * i + 8), 1.0f};
        std::memcpy(out + 16 * i, point, 16);
    }
}

// Expects out to be zeroed, since bytes the type does not use are not written. In the packed
// layout an offset of 0 marks an absent part. Indexes widen from 16 to 32 bits: vertex 2 moves
// from byte 6 of the packed polygon to byte 16.
static void WritePolygon(uint8_t* out, const uint8_t* p) {
    const uint8_t type = p[0];
    const PACKED_LAYOUT packed = PackedLayoutOfType(type);
    const POLYGON_LAYOUT layout = LayoutOfType(type);
    out[0] = type;
    // Byte 1 moves to byte 2 because the run-time byte 1 holds the plane's axis class and
    // ownership flag.
    if (type & POLY_TEXTURED) out[2] = p[1];
    if (packed.plane) {
        const int32_t plane = Read16(p + packed.plane);
        std::memcpy(out + 4, &plane, 4);
    }
    for (int i = 0; i < layout.vertexCount; i++) {
        const int32_t vertex = Read16(p + 2 + 2 * i);
        std::memcpy(out + 8 + 4 * i, &vertex, 4);
        if (packed.normals) {
            const int32_t normal = Read16(p + packed.normals + 2 * i);
            std::memcpy(out + layout.normals + 4 * i, &normal, 4);
        }
        if (packed.texels) {
            const float uv[2] = {float(p[packed.texels + 2 * i]), float(p[packed.texels + 2 * i + 1])};
            std::memcpy(out + layout.texels + 8 * i, uv, 8);
        }
    }
    for (int c = 0; c < layout.colours; c++) {
        // Each packed colour takes four bytes, of which the first three are used, and becomes
        // three floats.
        const uint8_t* rgb = p + packed.colour + 4 * c;
        const float colour[3] = {float(rgb[0]), float(rgb[1]), float(rgb[2])};
        std::memcpy(out + layout.colour + 12 * c, colour, 12);
    }
}

static void WriteHeader(MODEL* m, const PACKED_HEADER& h) {
    // Clears the fields that are not assigned below, so none carries over what the buffer held.
    std::memset(m, 0, sizeof *m);
    m->reserved = h.reserved;
    m->flags = h.flags;
    m->sharedModel = h.sharedModel;
    m->worldFlags = h.worldFlags;
    m->radius = h.radius;
    m->horizontalRadius = h.horizontalRadius;
    m->vertexCount = h.vertexCount;
    m->polygonCount = h.polygonCount;
    m->normalCount = h.normalCount;
    m->byteBlockSize = h.byteBlockSize;
    // Shared geometry keeps the header's values until the fix-up replaces them.
    m->vertices = AsOffset<VECTOR>(h.vertices);
    m->planes = AsOffset<PLANE>(h.planes);
    m->boxes = AsOffset<uint8_t>(h.boxes);
}

// Measures first, which also validates, so the copying below needs no checks of its own. The
// blocks follow the header as vertices, planes, normals, byte block, boxes and polygons, each
// placed at the running offset s. Shared geometry omits the vertices, planes and boxes. The two
// buffers must not overlap, and out must be aligned for a MODEL.
int32_t UnpackModel(const uint8_t* packed, size_t length, uint8_t* out, size_t outSize, MODEL_ERROR* error) {
    const int32_t size = MeasurePackedModel(packed, length, error);
    if (size < 0) return -1;
    if (!out || size_t(size) > outSize) {
        if (error) error->text = "the unpacked record does not fit its buffer";
        return -1;
    }
    const PACKED_HEADER h = ReadPackedHeader(packed);
    MODEL* m = reinterpret_cast<MODEL*>(out);
    WriteHeader(m, h);
    int32_t s = MODEL_HEADER_BYTES;
    const bool own = h.sharedModel == OWN_GEOMETRY;
    if (own) {
        WritePoints(out + s, packed + h.vertices, h.vertexCount);
        m->vertices = AsOffset<VECTOR>(s);
        s += 16 * h.vertexCount;
        // Planes have the same 16 bytes in both forms and are copied as they are.
        std::memcpy(out + s, packed + h.planes, 16 * size_t(h.polygonCount));
        m->planes = AsOffset<PLANE>(s);
        s += 16 * h.polygonCount;
    }
    WritePoints(out + s, packed + h.normals, h.normalCount);
    m->normals = AsOffset<VECTOR>(s);
    s += 16 * h.normalCount;
    std::memcpy(out + s, packed + h.byteBlock, h.byteBlockSize);
    // Zeroes the padding, so a block of 5 bytes gets 3 zeros and the next one starts on a multiple
    // of 4.
    std::memset(out + s + h.byteBlockSize, 0, size_t(RoundUp4(h.byteBlockSize) - h.byteBlockSize));
    m->byteBlock = AsOffset<uint8_t>(s);
    s += RoundUp4(h.byteBlockSize);
    if (own) {
        m->boxes = nullptr;
        if (h.boxes) {
            // BoxCount has already accepted this count, so the product stays inside the record.
            const int32_t bytes = 4 + int32_t(Read32(packed + h.boxes)) * COLLISION_BOX_BYTES;
            std::memcpy(out + s, packed + h.boxes, size_t(bytes));
            m->boxes = AsOffset<uint8_t>(s);
            s += bytes;
        }
    }
    m->polygons = AsOffset<uint8_t>(s);
    const uint8_t* p = packed + h.polygons;
    for (int i = 0; i < h.polygonCount; i++) {
        // The zeros are what WritePolygon relies on, and they also leave byte 1 clear for the
        // later preprocessing.
        std::memset(out + s, 0, size_t(PolygonSizeTable[*p]));
        WritePolygon(out + s, p);
        // Each side advances by its own size; p moves last because its type byte selects both.
        s += PolygonSizeTable[*p];
        p += PackedPolygonSizeTable[*p];
    }
    return s;
}

// Needs the table filled, since it looks the source up there; number is the model's own place in
// it. The source must own its geometry, so sharing is one level deep. Polygon indexes were checked
// against the model's own counts, so counts no larger than the source's keep them in range there.
// For a model with its own geometry, error is left untouched.
bool CheckSharedGeometry(const MODEL* model, int32_t number, MODEL* const* table, int32_t count,
                         MODEL_ERROR* error) {
    if (model->sharedModel == OWN_GEOMETRY) return true;
    const char* text = nullptr;
    const MODEL* source = model->sharedModel < count ? table[model->sharedModel] : nullptr;
    if (!source) text = "the shared model does not exist";
    else if (model->sharedModel == number) text = "the model shares its own geometry";
    else if (source->sharedModel != OWN_GEOMETRY) text = "the shared model shares geometry itself";
    else if (model->vertexCount > source->vertexCount || model->polygonCount > source->polygonCount)
        text = "the model uses more vertices or planes than its source has";
    if (error) error->text = text;
    return text == nullptr;
}

// ---- Fix-up --------------------------------------------------------------------------------

template <typename T>
static void Relocate(T*& field, intptr_t by) {
    // Unsigned arithmetic wraps, so a negative distance moves the field back by the same amount.
    field = reinterpret_cast<T*>(uintptr_t(field) + uintptr_t(by));
}

// Skips the vertices, planes and boxes of a model sharing geometry, since those belong to another
// record. A null box pointer stays null, as it stands for no boxes.
static void RelocateOwnBlocks(MODEL* m, intptr_t by) {
    Relocate(m->byteBlock, by);
    Relocate(m->normals, by);
    Relocate(m->polygons, by);
    if (m->sharedModel != OWN_GEOMETRY) return;
    Relocate(m->vertices, by);
    Relocate(m->planes, by);
    if (m->boxes) Relocate(m->boxes, by);
}

// Null when the number lies outside the table or its slot is empty.
static MODEL* SharedSource(const MODEL* m) {
    if (m->sharedModel < 0 || m->sharedModel >= MODEL_TABLE_SIZE) return nullptr;
    return ModelTable[m->sharedModel];
}

void FixupModel(MODEL* m) {
    if (m->flags & MODEL_FIXED_UP) return;
    // Set before the source is visited, so two models naming each other cannot recurse without
    // end.
    m->flags |= MODEL_FIXED_UP;
    // The distance is the record's own address: offset 64 in a record at 0x10000 becomes 0x10040.
    // A fixed-up record must therefore stay where it is until UnfixModel has run.
    RelocateOwnBlocks(m, intptr_t(m));
    if (m->sharedModel == OWN_GEOMETRY) return;
    MODEL* source = SharedSource(m);
    if (!source || source == m) {
        m->vertices = nullptr, m->planes = nullptr, m->boxes = nullptr;
        return;
    }
    // The source may still hold offsets. It is fixed up just long enough to copy real pointers and
    // then put back as it was. The copies point into the source's memory, so it must neither move
    // nor be freed while this model is in use.
    const bool wasFixed = source->flags & MODEL_FIXED_UP;
    FixupModel(source);
    m->vertices = source->vertices;
    m->planes = source->planes;
    m->boxes = source->boxes;
    if (!wasFixed) UnfixModel(source);
}

// Makes the record's own blocks offsets again, so that it can be moved. Pointers to shared
// geometry stay as they are; the next fix-up replaces them.
void UnfixModel(MODEL* m) {
    if (!(m->flags & MODEL_FIXED_UP)) return;
    m->flags &= uint16_t(~MODEL_FIXED_UP);
    RelocateOwnBlocks(m, -intptr_t(m));
}

// The table needs polygonCount slots and the model must be fixed up. The entries are addresses and
// go stale when the record moves.
void BuildPolygonIndex(const MODEL* m, uint8_t** table) {
    uint8_t* p = m->polygons;
    for (int i = 0; i < m->polygonCount; i++, p += PolygonSizeTable[*p]) table[i] = p;
}

// ---- Preprocessing -------------------------------------------------------------------------

void ComputeModelRadius(MODEL* m, int32_t horizontal) {
    // Doubles keep the squares of large floats from overflowing.
    double r = 0;
    for (int i = 0; i < m->vertexCount; i++) {
        const VECTOR& v = m->vertices[i];
        const double y = horizontal == 1 ? 0.0 : double(v.y);
        const double length = std::sqrt(double(v.x) * v.x + y * y + double(v.z) * v.z);
        if (r < length) r = length;
    }
    (horizontal == 0 ? m->radius : m->horizontalRadius) = float(r);
}

// Goes through the polygons, so a vertex none of them uses does not widen the box. With no model
// or no polygons the starting values remain: low 1000000, high -1000000 and a height of -2000000.
MODEL_BOUNDS* ComputeModelBounds(MODEL_BOUNDS* out, int32_t number) {
    float low[3] = {1000000.0f, 1000000.0f, 1000000.0f}, high[3] = {-1000000.0f, -1000000.0f, -1000000.0f};
    const MODEL* m = number >= 0 && number < MODEL_TABLE_SIZE ? ModelTable[number] : nullptr;
    const uint8_t* p = m ? m->polygons : nullptr;
    for (int i = 0; m && i < m->polygonCount; i++, p += PolygonSizeTable[*p]) {
        const int32_t* index = PolygonInts(p, 8);
        // The vertex indexes start at byte 8 of a run-time polygon, and the type tells how many
        // there are.
        for (int k = 0; k < LayoutOfType(*p).vertexCount; k++) {
            const float v[3] = {m->vertices[index[k]].x, m->vertices[index[k]].y, m->vertices[index[k]].z};
            for (int a = 0; a < 3; a++) {
                if (v[a] < low[a]) low[a] = v[a];
                if (v[a] > high[a]) high[a] = v[a];
            }
        }
    }
    *out = {low[0], low[1], low[2], high[0], high[1], high[2], high[1] - low[1], 0};
    // Vertices from a file may be anything: a height no int holds (or NaN) counts as none.
    const bool fits = out->height >= -2147483648.0f && out->height < 2147483648.0f;
    // The conversion cuts towards zero, so 12.9 becomes 12.
    out->heightWhole = fits ? int32_t(out->height) : 0;
    return out;
}

// The radius, bounds and plane distances keep their old values and must be brought up to date
// separately. For shared geometry this scales the source's vertices, and so each model using them.
void ScaleModelVertices(MODEL* m, float sx, float sy, float sz) {
    for (int i = 0; i < m->vertexCount; i++) {
        m->vertices[i].x *= sx;
        m->vertices[i].y *= sy;
        m->vertices[i].z *= sz;
    }
}

// Under one common factor the normals hold and only the distance changes: the plane y = 10 scaled
// by 2 becomes y = 20.
void ScaleModelPlanes(MODEL* m, float s) {
    for (int i = 0; i < m->polygonCount; i++) m->planes[i].d *= s;
}

// The tolerance lets a slightly rounded normal still count as lying along an axis.
static bool IsUnit(float c) {
    const float magnitude = std::fabs(c);
    return magnitude > 0.999f && magnitude < 1.001f;
}

// The codes are 1 for -x, 2 for +x, 3 for +z, 4 for -z, 5 for -y and 6 for +y; for z the positive
// side comes first. A slanted plane gives 0. A unit normal can pass only one of the tests.
int32_t ClassifyPlaneAxis(const PLANE* plane) {
    if (IsUnit(plane->nx)) return plane->nx < 0.0f ? 1 : 2;
    if (IsUnit(plane->ny)) return plane->ny < 0.0f ? 5 : 6;
    if (IsUnit(plane->nz)) return plane->nz < 0.0f ? 4 : 3;
    return 0;
}

void ClassifyPolygonPlanes(MODEL* m) {
    int classified = 0;
    uint8_t* p = m->polygons;
    for (int i = 0; i < m->polygonCount; i++, p += PolygonSizeTable[*p]) {
        // Overwrites the whole byte, including POLYGON_OWNS_PLANE, so this has to run before
        // MarkSharedPlanes. Before sharing is marked, plane i belongs to polygon i.
        p[1] = uint8_t(ClassifyPlaneAxis(&m->planes[i]));
        if (p[1]) classified++;
    }
    // The two flags exclude each other within one run, and a model with no polygon on an axis gets
    // neither.
    if (classified && classified == m->polygonCount) m->flags |= MODEL_ALL_AXIS_PLANES;
    else if (classified) m->flags |= MODEL_SOME_AXIS_PLANES;
}

// Compares exactly, so planes that differ only by rounding are not shared.
static bool SamePlane(const PLANE& a, const PLANE& b) {
    return a.nx == b.nx && a.ny == b.ny && a.nz == b.nz && a.d == b.d;
}

// Points each polygon at the first equal plane. Planes A, B, A, C, B give the numbers 0, 1, 0, 3,
// 1 and a result of 2. The owner comes before its sharers in the list, so a drawer going in order
// has its PlaneFacing entry written before they read it. The plane array is not compacted.
int32_t MarkSharedPlanes(MODEL* m) {
    int32_t shared = 0;
    uint8_t* p = m->polygons;
    for (int i = 0; i < m->polygonCount; i++, p += PolygonSizeTable[*p]) {
        int j = 0;
        while (j < i && !SamePlane(m->planes[j], m->planes[i])) j++;
        reinterpret_cast<MODEL_POLYGON*>(p)->plane = j;
        // Added with or, so the axis class in the low bits survives.
        if (j == i) p[1] |= POLYGON_OWNS_PLANE;
        else shared++;
    }
    return shared;
}

// The fix-up comes first because the other steps follow pointers, and a shared source must already
// be in ModelTable for its vertices to be found. The bounds are taken from ModelTable[number], not
// from m, so the model must be entered there beforehand. A number outside the table skips only the
// bounds.
void PrepareModel(MODEL* m, int32_t number) {
    FixupModel(m);
    ComputeModelRadius(m, 0);
    ComputeModelRadius(m, 1);
    if (number >= 0 && number < MODEL_TABLE_SIZE) ComputeModelBounds(&ModelBounds[number], number);
    ClassifyPolygonPlanes(m);
    MarkSharedPlanes(m);
}
