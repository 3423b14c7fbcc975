// The model writer: packed model records and the model lumps (1 and 13) byte by byte in the level
// file's layout. Polygons are laid out by the same tables the reader uses.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Engine/3dfx/model.h"

// Holds room for four corners; the type decides how many of them, and which other fields, reach
// the packed bytes.
struct PackedPolygon {
    uint8_t type = 0;
    uint8_t page = 0;
    std::array<uint16_t, 4> vertices{0, 1, 2, 3};
    std::array<uint16_t, 4> normals{0, 0, 0, 0};
    uint16_t plane = 0;
    std::array<std::array<uint8_t, 2>, 4> texels{};
    std::array<std::array<uint8_t, 3>, 4> colours{};  // the face colour is colours[0]
};

// The lists stay unpacked until WritePackedModel lays them out. Their counts go into 16-bit header
// fields, so a list must stay below 65536 entries.
struct PackedModelSpec {
    uint16_t flags = 0;
    int32_t sharedModel = OWN_GEOMETRY;
    uint32_t worldFlags = 0;  // the attribute word: rough surface, lamp, smashable ...
    std::vector<std::array<float, 3>> vertices;
    std::vector<PLANE> planes;  // one per polygon
    std::vector<std::array<float, 3>> normals;
    std::vector<uint8_t> byteBlock;
    // Separate from boxes because a box block may be present yet empty: it then holds just a zero
    // count.
    bool hasBoxes = false;
    std::vector<std::array<uint8_t, COLLISION_BOX_BYTES>> boxes;
    std::vector<PackedPolygon> polygons;
};

// Where the writer put each block, so that tests can damage one.
struct PackedOffsets {
    // Byte offsets from the record's start. An empty list still gets the offset where it would
    // have begun; only boxes uses 0, for a block left out.
    uint32_t vertices, planes, normals, byteBlock, boxes, polygons;
};

// Low byte first, whatever the host's order: 0x1234 becomes 34 12. Higher bits are dropped, and
// the caller must have sized out beforehand.
inline void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}
inline void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) out[at + i] = uint8_t(v >> (8 * i));
}
// Copies the float's bits unchanged, so 1.0f is stored as 00 00 80 3f.
inline void PutFloat(std::vector<uint8_t>& out, size_t at, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    Put32(out, at, bits);
}

inline void WritePackedPolygon(std::vector<uint8_t>& out, const PackedPolygon& p) {
    const PACKED_LAYOUT packed = PackedLayoutOfType(p.type);
    const POLYGON_LAYOUT layout = LayoutOfType(p.type);
    const size_t at = out.size();
    // Growing by the type's full size zero-fills the record, so bytes that no field below covers
    // stay zero.
    out.resize(at + size_t(packed.size));
    out[at] = p.type;
    out[at + 1] = p.page;
    for (int i = 0; i < layout.vertexCount; i++) {
        Put16(out, at + 2 + 2 * i, p.vertices[i]);
        // An offset of 0 in the packed layout means the type lacks that field; byte 0 holds the
        // type, so no real field can sit there.
        if (packed.normals) Put16(out, at + packed.normals + 2 * i, p.normals[i]);
        if (packed.texels) {
            out[at + packed.texels + 2 * i] = p.texels[i][0];
            out[at + packed.texels + 2 * i + 1] = p.texels[i][1];
        }
    }
    if (packed.plane) Put16(out, at + packed.plane, p.plane);
    // Colours are four bytes apart but only three are written; the fourth stays zero.
    for (int c = 0; c < layout.colours; c++)
        for (int k = 0; k < 3; k++) out[at + packed.colour + 4 * c + k] = p.colours[c][k];
}

// Reserves the header, appends the blocks while noting where each starts, then fills the header
// in, since the offsets are known only by then.
inline std::vector<uint8_t> WritePackedModel(const PackedModelSpec& m, PackedOffsets* where = nullptr) {
    std::vector<uint8_t> out(PACKED_MODEL_HEADER_BYTES);
    PackedOffsets o{};
    // Appends 12 bytes a point and returns the block's start, taken before out grows.
    auto points = [&out](const std::vector<std::array<float, 3>>& list) {
        const uint32_t at = uint32_t(out.size());
        for (const auto& p : list) {
            out.resize(out.size() + 12);
            for (int k = 0; k < 3; k++) PutFloat(out, out.size() - 12 + 4 * k, p[k]);
        }
        return at;
    };
    o.vertices = points(m.vertices);
    o.planes = uint32_t(out.size());
    for (const PLANE& p : m.planes) {
        out.resize(out.size() + 16);
        const float f[4] = {p.nx, p.ny, p.nz, p.d};
        for (int k = 0; k < 4; k++) PutFloat(out, out.size() - 16 + 4 * k, f[k]);
    }
    o.normals = points(m.normals);
    o.byteBlock = uint32_t(out.size());
    out.insert(out.end(), m.byteBlock.begin(), m.byteBlock.end());
    // The header comes first, so no block can start at 0 and that value is free to mean no boxes.
    o.boxes = m.hasBoxes ? uint32_t(out.size()) : 0;
    if (m.hasBoxes) {
        out.resize(out.size() + 4);
        Put32(out, out.size() - 4, uint32_t(m.boxes.size()));
        for (const auto& box : m.boxes) out.insert(out.end(), box.begin(), box.end());
    }
    o.polygons = uint32_t(out.size());
    for (const PackedPolygon& p : m.polygons) WritePackedPolygon(out, p);
    Put16(out, 2, m.flags);
    Put32(out, 4, uint32_t(m.sharedModel));
    Put32(out, 8, m.worldFlags);
    Put16(out, 20, uint32_t(m.vertices.size()));
    Put16(out, 22, uint32_t(m.polygons.size()));
    Put16(out, 24, uint32_t(m.normals.size()));
    Put16(out, 26, uint32_t(m.byteBlock.size()));
    // This order is the header's, from byte 28, and differs from the order in which the blocks
    // were appended.
    const uint32_t fields[7] = {o.byteBlock, o.vertices, o.planes, o.normals, o.polygons, 0, o.boxes};
    for (int i = 0; i < 7; i++) Put32(out, 28 + 4 * i, fields[i]);
    if (where) *where = o;
    return out;
}

// Each length excludes its own four bytes: records of 10 and 6 bytes make a lump of 4 + 14 + 10 =
// 28.
inline std::vector<uint8_t> WriteModelLump(const std::vector<std::vector<uint8_t>>& records) {
    std::vector<uint8_t> out(4);
    Put32(out, 0, uint32_t(records.size()));
    for (const auto& r : records) {
        out.resize(out.size() + 4);
        Put32(out, out.size() - 4, uint32_t(r.size()));
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

// A cube around the origin: 8 corners, six faces of one type. Plane and vertex normals point
// into the cube, so that a face is seen from outside (the eye on the side opposite its normal).
inline PackedModelSpec CubeModel(uint8_t type, float half = 100.0f) {
    PackedModelSpec m;
    // The bits of i pick the signs of x, y and z: corner 5 (binary 101) is (half, -half, half).
    for (int i = 0; i < 8; i++)
        m.vertices.push_back({(i & 1) ? half : -half, (i & 2) ? half : -half, (i & 4) ? half : -half});
    // Corners of each face in order around it, with its outward normal.
    const struct {
        std::array<uint16_t, 4> corners;
        float nx, ny, nz;
    } faces[6] = {{{1, 3, 7, 5}, 1, 0, 0},  {{0, 4, 6, 2}, -1, 0, 0}, {{2, 6, 7, 3}, 0, 1, 0},
                  {{0, 1, 5, 4}, 0, -1, 0}, {{4, 5, 7, 6}, 0, 0, 1},  {{0, 2, 3, 1}, 0, 0, -1}};
    for (int f = 0; f < 6; f++) {
        // Points of a face satisfy normal · point = d: on the +x face with half 100, -1 * 100 =
        // -100.
        m.planes.push_back({-faces[f].nx, -faces[f].ny, -faces[f].nz, -half});
        m.normals.push_back({-faces[f].nx, -faces[f].ny, -faces[f].nz});
        PackedPolygon p;
        p.type = type;
        p.vertices = faces[f].corners;
        // All four corners share normal f, which was pushed for this face just above.
        p.normals = {uint16_t(f), uint16_t(f), uint16_t(f), uint16_t(f)};
        p.texels = {{{0, 0}, {255, 0}, {255, 255}, {0, 255}}};
        p.colours = {{{200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {200, 200, 40}}};
        m.polygons.push_back(p);
    }
    return m;
}
