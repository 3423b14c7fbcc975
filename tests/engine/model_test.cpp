// Model records: packed models written byte by byte, unpacked, fixed up and preprocessed, and
// damaged ones refused before anything is read past them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Engine/3dfx/model.h"
#include "packed_model.h"
#include "support/testdir.h"
#include "world/models.h"

namespace {

// Builds packed model records and lumps in memory, unpacks them and checks the run-time bytes, the
// pointer fix-up and the values worked out at loading. Single records go through measuring and
// then unpacking into a local buffer, where block fields are still byte offsets. Lumps go through
// UnpackModels into the shared ModelTable, ModelBounds and ModelCount, which the fixture empties
// after each test. Damaged input is made by changing bytes of a good record, and must give -1. The
// helper here returns an empty vector when measuring fails, so a caller must not read a model out
// of it unchecked.
std::vector<uint8_t> Unpacked(const std::vector<uint8_t>& packed, MODEL_ERROR* error = nullptr) {
    MODEL_ERROR local{};
    const int32_t size = MeasurePackedModel(packed.data(), packed.size(), error ? error : &local);
    if (size < 0) return {};
    std::vector<uint8_t> out(size_t(size) + 16, 0xcd);
    EXPECT_EQ(UnpackModel(packed.data(), packed.size(), out.data(), out.size(), nullptr), size);
    out.resize(size_t(size));
    return out;
}

// The result points into the vector's own storage, so it is valid only until the vector is resized
// or destroyed.
MODEL* AsModel(std::vector<uint8_t>& bytes) { return reinterpret_cast<MODEL*>(bytes.data()); }

// Until FixupModel has run, the pointer fields of a model hold byte distances from its start. This
// reads such a field as a number; on a fixed-up model it would give an address instead.
uintptr_t Offset(const void* field) { return reinterpret_cast<uintptr_t>(field); }

// Despite the single triangle, it carries four vertices, normals, texels and colours, so the same
// spec also serves the quad types. The values count upwards, texels 1 to 8 and colours 10 to 120,
// so a value read back tells which place it came from.
PackedModelSpec OneTriangle(uint8_t type) {
    PackedModelSpec m;
    m.vertices = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}};
    m.planes = {{0, 0, -1, 0}};
    m.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    PackedPolygon p;
    p.type = type;
    p.page = 7;
    p.plane = 0;
    p.normals = {0, 1, 2, 3};
    p.texels = {{{1, 2}, {3, 4}, {5, 6}, {7, 8}}};
    p.colours = {{{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}}};
    m.polygons = {p};
    return m;
}

// The model tables and their memory are global, so every test must give them back here or the next
// one would start with this one's models.
class ModelTest : public testing::Test {
protected:
    void TearDown() override {
        FreeEventModels();
        FreeModelArena();
    }
    TestDirectory directory;  // damaged lumps are reported in the debug log
};

// Runs through every type number and skips the unknown ones, so a newly added polygon type is
// covered without a change here. LayoutOfType says which blocks a type has, and a block is checked
// only where its offset is not zero.
TEST_F(ModelTest, EveryTypeUnpacksItsFieldsToTheRunTimeLayout) {
    for (int type = 0; type < MODEL_TYPE_COUNT; type++) {
        if (!IsPolygonType(type)) continue;
        std::vector<uint8_t> bytes = Unpacked(WritePackedModel(OneTriangle(uint8_t(type))));
        ASSERT_FALSE(bytes.empty()) << type;
        const MODEL* m = AsModel(bytes);
        const uint8_t* p = bytes.data() + Offset(m->polygons);
        const POLYGON_LAYOUT layout = LayoutOfType(type);
        // The polygon list is the last block and holds one polygon, so all bytes from its offset
        // to the end must be exactly one polygon of this type.
        EXPECT_EQ(bytes.size() - Offset(m->polygons), size_t(PolygonSizeTable[type])) << type;
        EXPECT_EQ(p[0], type);
        // The spec asks for page 7 whatever the type; untextured types must come out with 0.
        EXPECT_EQ(p[2], (type & POLY_TEXTURED) ? 7 : 0) << "page of type " << type;
        for (int k = 0; k < layout.vertexCount; k++) EXPECT_EQ(PolygonInts(p, 8)[k], k) << type;
        if (layout.normals) {
            for (int k = 0; k < layout.vertexCount; k++) EXPECT_EQ(PolygonInts(p, layout.normals)[k], k) << type;
        }
        if (layout.texels) {
            EXPECT_EQ(PolygonFloats(p, layout.texels)[0], 1.0f) << type;
            // The last float is the v of the last corner: 6 for a triangle, 8 for a quad. Together
            // with the first one it shows that neither too few nor shifted pairs were copied.
            EXPECT_EQ(PolygonFloats(p, layout.texels)[2 * layout.vertexCount - 1], 2.0f * layout.vertexCount) << type;
        }
        const float* colour = PolygonFloats(p, layout.colour);
        EXPECT_EQ(colour[0], 10.0f) << type;
        if (layout.colours > 1) {
            // The last blue value follows the corner count: three colours end at 90, four at 120.
            // Types with one colour for the whole face stop at the check above.
            EXPECT_EQ(colour[3 * layout.colours - 1], 30.0f * layout.colours) << type;
        }
    }
}

// The expected offsets are added up block by block: four vertices of 16 bytes, one plane of 16,
// four normals of 16, then the byte block rounded up to a multiple of four. With 5 bytes in it the
// boxes start 8 bytes further on, not 5. Four bytes stand before the first box, and the polygons
// follow the last.
TEST_F(ModelTest, BlocksFollowTheHeaderInOrderWithTheByteBlockPaddedToFourBytes) {
    const struct {
        size_t byteBlock;
        size_t padded;
    } cases[] = {{0, 0}, {4, 4}, {5, 8}, {7, 8}};
    for (const auto& c : cases) {
        PackedModelSpec spec = OneTriangle(0);
        spec.byteBlock.assign(c.byteBlock, 0x5a);
        spec.hasBoxes = true;
        spec.boxes.resize(2);
        std::vector<uint8_t> bytes = Unpacked(WritePackedModel(spec));
        const MODEL* m = AsModel(bytes);
        const uintptr_t vertices = MODEL_HEADER_BYTES, planes = vertices + 4 * 16, normals = planes + 16;
        EXPECT_EQ(Offset(m->vertices), vertices);
        EXPECT_EQ(Offset(m->planes), planes);
        EXPECT_EQ(Offset(m->normals), normals);
        EXPECT_EQ(Offset(m->byteBlock), normals + 4 * 16);
        EXPECT_EQ(Offset(m->boxes), normals + 4 * 16 + c.padded) << c.byteBlock;
        EXPECT_EQ(Offset(m->polygons), Offset(m->boxes) + 4 + 2 * COLLISION_BOX_BYTES) << c.byteBlock;
        float w;
        // The fourth float of the first vertex. It is copied out because the buffer is only bytes,
        // and it must be 1 although the spec gives just x, y and z.
        std::memcpy(&w, bytes.data() + vertices + 12, 4);
        EXPECT_EQ(w, 1.0f) << "vertices gain w";
    }
}

// An empty model is the bare header. Its vertex offset still points just past the header, at the
// very end of the buffer, while absent boxes are null instead of an offset.
TEST_F(ModelTest, AModelWithoutVerticesStillHasItsVertexBlockRightAfterTheHeader) {
    PackedModelSpec spec;
    std::vector<uint8_t> bytes = Unpacked(WritePackedModel(spec));
    ASSERT_EQ(bytes.size(), size_t(MODEL_HEADER_BYTES));
    EXPECT_EQ(Offset(AsModel(bytes)->vertices), uintptr_t(MODEL_HEADER_BYTES));
    EXPECT_EQ(AsModel(bytes)->boxes, nullptr);
}

// The packed place of the plane index differs between these types, 10 bytes into type 16 and 8
// into type 20, so one fixed offset would read a wrong field for some of them. The two bytes of
// 0x1234 differ, which also shows up a swapped order.
TEST_F(ModelTest, ThePlaneOfLitFlatAndLitTexturedTypesIsReadFromItsOwnPlace) {
    for (uint8_t type : {16, 17, 20, 21}) {
        PackedModelSpec spec = OneTriangle(type);
        spec.polygons[0].plane = 0x1234;
        spec.vertices.resize(4);
        std::vector<uint8_t> packed = WritePackedModel(spec);
        std::vector<uint8_t> bytes = Unpacked(packed);
        const MODEL_POLYGON* p = reinterpret_cast<const MODEL_POLYGON*>(bytes.data() + Offset(AsModel(bytes)->polygons));
        EXPECT_EQ(p->plane, 0x1234) << int(type);
    }
    EXPECT_EQ(PackedLayoutOfType(16).plane, 10);
    EXPECT_EQ(PackedLayoutOfType(20).plane, 8);
}

// Each case damages one thing of a good record; every one must be refused without a read past it.
TEST_F(ModelTest, DamagedRecordsAreRefusedWithTheirReason) {
    // The writer reports where it put the polygon list, so the cases can aim at single fields
    // inside it. Type 22 has both vertex and normal indexes, which lets one good record serve both
    // index cases.
    PackedOffsets o{};
    const std::vector<uint8_t> good = WritePackedModel(OneTriangle(22), &o);
    ASSERT_GT(MeasurePackedModel(good.data(), good.size(), nullptr), 0);
    // Each case writes value over width bytes at the offset at, and leaves the rest of the record
    // good, so a refusal can only come from that field. The index cases use 4 because the record
    // has four vertices and four normals, numbered 0 to 3: the first number out of range.
    const struct {
        const char* what;
        size_t at;
        uint32_t value;
        int width;
    } cases[] = {
        {"a non-zero polygon index", 48, 64, 4},
        {"vertices past the end", 32, uint32_t(good.size() - 8), 4},
        {"planes before the header ends", 36, 12, 4},
        {"normals past the end", 40, 0xfffffff0u, 4},
        {"a byte block past the end", 26, 0xffff, 2},
        {"polygons past the end", 44, uint32_t(good.size()), 4},
        {"an unknown polygon type", o.polygons, 8, 1},
        {"a vertex index out of range", o.polygons + 2, 4, 2},
        {"a normal index out of range", o.polygons + 8, 4, 2},
        {"too many vertices", 20, MODEL_VERTEX_LIMIT + 1, 2},
        {"too many normals", 24, MODEL_NORMAL_LIMIT + 1, 2},
        {"a polygon count past the list", 22, 2, 2},
        {"the fixed-up flag", 2, MODEL_FIXED_UP, 2},
        {"a negative shared model", 4, uint32_t(-2), 4},
        {"collision boxes past the end", 52, uint32_t(good.size() - 2), 4},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bad = good;
        if (c.width == 1) bad[c.at] = uint8_t(c.value);
        else if (c.width == 2) Put16(bad, c.at, c.value);
        else Put32(bad, c.at, c.value);
        // Cleared for each case, so a reason found afterwards was set by this call and not left
        // over from an earlier one.
        MODEL_ERROR error{};
        // An exact-size copy, so that a read past the record is a read past the allocation.
        std::vector<uint8_t> exact(bad);
        EXPECT_EQ(MeasurePackedModel(exact.data(), exact.size(), &error), -1) << c.what;
        EXPECT_NE(error.text, nullptr) << c.what;
        // UnpackModel is called directly, without regard to the failed measuring, because it has
        // to refuse a bad record on its own. The null argument shows that a caller need not ask
        // for the reason.
        uint8_t out[512];
        EXPECT_EQ(UnpackModel(exact.data(), exact.size(), out, sizeof out, nullptr), -1) << c.what;
    }
    // Every shorter length is tried, from nothing to one byte less than the whole, so a cut in the
    // header, in any block or in the last polygon must be noticed.
    for (size_t length = 0; length < good.size(); length++) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(length));
        EXPECT_EQ(MeasurePackedModel(cut.data(), cut.size(), nullptr), -1) << "cut at " << length;
    }
}

// The buffer is one byte short. The size must be checked before the first write, or the first byte
// would no longer be 0xee.
TEST_F(ModelTest, AnOutputBufferTooSmallIsNotWritten) {
    const std::vector<uint8_t> packed = WritePackedModel(OneTriangle(0));
    const int32_t size = MeasurePackedModel(packed.data(), packed.size(), nullptr);
    std::vector<uint8_t> out(size_t(size) - 1, 0xee);
    EXPECT_EQ(UnpackModel(packed.data(), packed.size(), out.data(), out.size(), nullptr), -1);
    EXPECT_EQ(out[0], 0xee);
}

TEST_F(ModelTest, FixupIsIdempotentAndUndoneExactly) {
    PackedModelSpec spec = OneTriangle(0);
    spec.hasBoxes = true;
    std::vector<uint8_t> bytes = Unpacked(WritePackedModel(spec));
    MODEL* m = AsModel(bytes);
    // A copy of the header by value, taken while its fields are still offsets; the blocks
    // themselves are not copied. Comparing whole headers later covers the flags as well as the
    // pointers.
    const MODEL offsets = *m;
    FixupModel(m);
    const MODEL fixed = *m;
    EXPECT_EQ(reinterpret_cast<uint8_t*>(m->vertices), bytes.data() + Offset(offsets.vertices));
    // A second run must notice the fixed-up flag, or it would add the model's address to fields
    // that are already addresses.
    FixupModel(m);
    EXPECT_EQ(std::memcmp(m, &fixed, sizeof fixed), 0) << "a second fix-up changes nothing";
    UnfixModel(m);
    EXPECT_EQ(std::memcmp(m, &offsets, sizeof offsets), 0);
    FixupModel(m);
    EXPECT_EQ(std::memcmp(m, &fixed, sizeof fixed), 0);
}

// Source is the index, counted from 0, of the model whose geometry is used. The vertex count may
// not exceed the source's: 3 or 4 fit the four of OneTriangle, and 5 is refused. All vertices are
// zero here, so any size measured later must have come from the source.
std::vector<uint8_t> SharingModel(int32_t source, uint16_t vertices = 3) {
    PackedModelSpec spec = OneTriangle(0);
    spec.sharedModel = source;
    spec.vertices.assign(vertices, {0, 0, 0});
    std::vector<uint8_t> packed = WritePackedModel(spec);
    // The writer put vertices and planes in; a sharing record names counts only.
    return packed;
}

// The first record shares the second, which stands later in the lump, so fixing up strictly in
// file order would meet a source that is not ready.
TEST_F(ModelTest, ALumpFixesUpOwnGeometryFirstAndSharersPointAtTheirSource) {
    const std::vector<uint8_t> lump =
        WriteModelLump({SharingModel(1, 4), WritePackedModel(OneTriangle(0)), SharingModel(1)});
    ASSERT_EQ(UnpackModels(lump.data(), lump.size()), 3);
    for (int i = 0; i < 3; i++) EXPECT_TRUE(ModelTable[i]->flags & MODEL_FIXED_UP) << i;
    EXPECT_EQ(ModelTable[0]->vertices, ModelTable[1]->vertices);
    EXPECT_EQ(ModelTable[0]->planes, ModelTable[1]->planes);
    EXPECT_NE(ModelTable[0]->polygons, ModelTable[1]->polygons);
    // The farthest source vertex is (10, 10, 0), at the root of 100 + 100. The sharer's own zero
    // vertices would have given 0.
    EXPECT_FLOAT_EQ(ModelTable[0]->radius, std::sqrt(200.0f)) << "measured on the source's vertices";
    EXPECT_FLOAT_EQ(ModelBounds[1].maxX, 10.0f);
    EXPECT_FLOAT_EQ(ModelBounds[1].height, 10.0f);
}

TEST_F(ModelTest, FixingUpASharerLeavesAnUnfixedSourceUnfixed) {
    const std::vector<uint8_t> lump = WriteModelLump({WritePackedModel(OneTriangle(0)), SharingModel(0)});
    ASSERT_EQ(UnpackModels(lump.data(), lump.size()), 2);
    UnfixModel(ModelTable[0]);
    UnfixModel(ModelTable[1]);
    // The source is unfixed again, so this is a byte offset in a pointer's type and must not be
    // followed.
    VECTOR* const offset = ModelTable[0]->vertices;
    // The sharer has to work out its address from the source's start and offset, without fixing
    // the source up on the way.
    FixupModel(ModelTable[1]);
    EXPECT_FALSE(ModelTable[0]->flags & MODEL_FIXED_UP);
    EXPECT_EQ(ModelTable[0]->vertices, offset);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(ModelTable[1]->vertices),
              reinterpret_cast<uint8_t*>(ModelTable[0]) + Offset(offset));
}

// One bad record refuses the whole lump: even when a good model comes first, the count must be 0
// and the table empty.
TEST_F(ModelTest, DamagedLumpsAreRefusedWholeAndLeaveNoModel) {
    const std::vector<uint8_t> good = WritePackedModel(OneTriangle(0));
    std::vector<uint8_t> bigCount = WriteModelLump({good});
    // A lump begins with its model count, and the length of the first record follows at byte 4.
    // Both cases alter only these numbers and keep the record good.
    Put32(bigCount, 0, MODEL_TABLE_SIZE + 1);
    std::vector<uint8_t> longRecord = WriteModelLump({good});
    Put32(longRecord, 4, uint32_t(good.size() + 1));
    std::vector<uint8_t> badType = good;
    // The only polygon closes the record, and its type byte stands 12 bytes before the end.
    badType[badType.size() - 12] = 9;
    const struct {
        const char* what;
        std::vector<uint8_t> lump;
    } cases[] = {
        {"an empty lump", {}},
        {"more models than the table holds", bigCount},
        {"a record longer than the lump", longRecord},
        {"a damaged record", WriteModelLump({good, badType})},
        {"a shared model out of range", WriteModelLump({good, SharingModel(5)})},
        {"a model sharing itself", WriteModelLump({good, SharingModel(1)})},
        {"a source that shares itself", WriteModelLump({good, SharingModel(0), SharingModel(1)})},
        {"more vertices than the source", WriteModelLump({good, SharingModel(0, 5)})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnpackModels(c.lump.data(), c.lump.size()), -1) << c.what;
        EXPECT_EQ(ModelCount, 0) << c.what;
        EXPECT_EQ(ModelTable[0], nullptr) << c.what;
    }
}

// The source index of an event model counts in the level's table, not its own. Event model 0
// naming 0 is therefore no self-sharing, and naming 1 fails because the level has one model. Level
// models must be loaded first.
TEST_F(ModelTest, EventModelsMayShareTheGeometryOfLevelModels) {
    const std::vector<uint8_t> level = WriteModelLump({WritePackedModel(OneTriangle(0))});
    ASSERT_EQ(UnpackModels(level.data(), level.size()), 1);
    const std::vector<uint8_t> events = WriteModelLump({SharingModel(0), WritePackedModel(OneTriangle(4))});
    ASSERT_EQ(UnpackEventModels(events.data(), events.size()), 2);
    EXPECT_EQ(EventModelTable[0]->vertices, ModelTable[0]->vertices);
    const std::vector<uint8_t> bad = WriteModelLump({SharingModel(1)});
    EXPECT_EQ(UnpackEventModels(bad.data(), bad.size()), -1);
    EXPECT_EQ(EventModelCount, 0);
}

// Classes run -x 1, +x 2, +z 3, -z 4, -y 5, +y 6, and 0 for none. A component may miss 1 by a
// little: 1.0005 passes, while 1.001 and 0.999 do not. The other components are not looked at, so
// (0.5, 1, 0) still counts as +y.
TEST_F(ModelTest, PlaneAxesAreClassifiedByTheFirstUnitComponent) {
    const struct {
        PLANE plane;
        int32_t axisClass;
    } cases[] = {
        {{-1, 0, 0, 0}, 1},      {{1, 0, 0, 0}, 2},    {{0, 0, 1, 0}, 3},          {{0, 0, -1, 0}, 4},
        {{0, -1.0005f, 0, 0}, 5}, {{0, 1, 0, 0}, 6},    {{0, 1.001f, 0, 0}, 0},     {{0.7071f, 0.7071f, 0, 0}, 0},
        {{0, 0.999f, 0, 0}, 0},  {{0.5f, 1, 0, 0}, 6}, {{-0.0f, 0, -1.0f, 0}, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyPlaneAxis(&c.plane), c.axisClass) << c.plane.nx << "," << c.plane.ny << "," << c.plane.nz;
}

TEST_F(ModelTest, AxisFlagsAndSharedPlanesAreMarkedAfterLoading) {
    PackedModelSpec cube = CubeModel(1);
    PackedModelSpec mixed = CubeModel(1);
    // The normal (0.6, 0.8, 0) has length 1 but lies along no axis, which takes the all-axis mark
    // from this model. Copying it to plane 3 makes two planes with equal values under different
    // indexes.
    mixed.planes[0] = {0.6f, 0.8f, 0, 10};
    mixed.planes[3] = mixed.planes[0];  // a twin plane
    const std::vector<uint8_t> lump = WriteModelLump({WritePackedModel(cube), WritePackedModel(mixed)});
    ASSERT_EQ(UnpackModels(lump.data(), lump.size()), 2);
    EXPECT_EQ(ModelTable[0]->flags & MODEL_ALL_AXIS_PLANES, MODEL_ALL_AXIS_PLANES);
    EXPECT_EQ(ModelTable[1]->flags & MODEL_ALL_AXIS_PLANES, MODEL_SOME_AXIS_PLANES);
    const uint8_t* p = ModelTable[1]->polygons;
    const MODEL_POLYGON* first = reinterpret_cast<const MODEL_POLYGON*>(p);
    // All polygons of the cube have type 1, so the fourth is found by a fixed step; with mixed
    // types the list would have to be walked.
    const MODEL_POLYGON* twin = reinterpret_cast<const MODEL_POLYGON*>(p + 3 * PolygonSizeTable[1]);
    EXPECT_EQ(first->flags, POLYGON_OWNS_PLANE);
    // The twin is redirected to the first of the equal planes, and only that plane's first user
    // keeps the owner flag.
    EXPECT_EQ(twin->plane, 0);
    EXPECT_EQ(twin->flags & POLYGON_OWNS_PLANE, 0);
    UnfixModel(ModelTable[1]);
    FixupModel(ModelTable[1]);
    EXPECT_EQ(MarkSharedPlanes(ModelTable[1]), 1);
}

// With nothing to measure, the bounds keep their starting values, lowest at 1000000 and highest at
// -1000000. The height is their difference, -2000000, so code using it must expect a negative
// number.
TEST_F(ModelTest, ModelsWithoutPolygonsOrVerticesGetTheStartBoundsAndNoRadius) {
    const std::vector<uint8_t> lump = WriteModelLump({WritePackedModel(PackedModelSpec{})});
    ASSERT_EQ(UnpackModels(lump.data(), lump.size()), 1);
    EXPECT_EQ(ModelTable[0]->radius, 0.0f);
    EXPECT_EQ(ModelBounds[0].minX, 1000000.0f);
    EXPECT_EQ(ModelBounds[0].height, -2000000.0f);
    EXPECT_EQ(ModelBounds[0].heightWhole, -2000000);
}

// The level file's vertices are any floats: a height that no int holds keeps its float and gets
// no whole height rather than an undefined one.
TEST_F(ModelTest, AHeightNoIntHoldsGivesNoWholeHeight) {
    // The whole height drops the fraction: 20.5 - (-5) = 25.5 gives 25. In the last case both ends
    // fit an int, but their difference of 3000000000 does not, so the test has to be made on the
    // difference.
    const struct {
        const char* what;
        float low, high;
        int32_t whole;
    } cases[] = {
        {"ordinary", -5.0f, 20.5f, 25},
        {"3.4e38 high", 0.0f, 3.4e38f, 0},
        {"infinite", -std::numeric_limits<float>::infinity(), 0.0f, 0},
        {"NaN", 0.0f, std::numeric_limits<float>::quiet_NaN(), 0},
        {"just past the int range", -1.5e9f, 1.5e9f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PackedModelSpec spec = OneTriangle(0);
        spec.vertices = {{0, c.low, 0}, {10, c.high, 0}, {0, 0, 10}};
        const std::vector<uint8_t> lump = WriteModelLump({WritePackedModel(spec)});
        ASSERT_EQ(UnpackModels(lump.data(), lump.size()), 1);
        EXPECT_EQ(ModelBounds[0].heightWhole, c.whole);
        FreeModelArena();
    }
}

TEST_F(ModelTest, TheHorizontalRadiusIgnoresHeight) {
    PackedModelSpec spec = OneTriangle(0);
    // Vertex (3, -100, 4) gives 5 from x and z alone, and the root of 9 + 10000 + 16 = 10025 with
    // the height included.
    spec.vertices = {{3, -100, 4}, {0, 0, 0}, {0, 0, 0}};
    const std::vector<uint8_t> lump = WriteModelLump({WritePackedModel(spec)});
    ASSERT_EQ(UnpackModels(lump.data(), lump.size()), 1);
    EXPECT_FLOAT_EQ(ModelTable[0]->horizontalRadius, 5.0f);
    EXPECT_FLOAT_EQ(ModelTable[0]->radius, std::sqrt(10025.0f));
    ScaleModelVertices(ModelTable[0], 2, 1, 1);
    ScaleModelPlanes(ModelTable[0], 1.7f);
    EXPECT_EQ(ModelTable[0]->vertices[0].x, 6.0f);
}

}  // namespace
