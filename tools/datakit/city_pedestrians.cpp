// The city's pedestrians. The figures are built upright along +y and facing +z, the way the
// game turns them (pitched half a turn into the drawing frame's y-down); every body part hangs
// from its joint, so a part's origin is the joint it turns about.
#include "datakit/city_pedestrians.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "Engine/3dfx/model.h"
#include "datakit/city_textures.h"
#include "platform/file.h"

using POINT3 = std::array<float, 3>;

// ---- Texels and palettes ---------------------------------------------------------------------

// Columns of 8 x 32 texels in the block, each one colour of the palettes' figure entries.
enum PED_COLOUR { PED_SKIN, PED_SHIRT, PED_TROUSERS, PED_HAIR, PED_SHOES, PED_FACE, PED_COLOURS };
constexpr int PED_BLOCK_U = 0, PED_BLOCK_V = 128;
constexpr int PED_FIRST_INDEX = 240;
constexpr int PED_EYE_INDEX = PED_FIRST_INDEX + PED_COLOURS;

static constexpr uint32_t Rgb(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

// skin, shirt, trousers, hair, shoes per texture set.
static constexpr uint32_t SetColours[5][5] = {
    {Rgb(230, 190, 150), Rgb(200, 40, 40), Rgb(40, 50, 120), Rgb(80, 50, 20), Rgb(30, 30, 30)},
    {Rgb(160, 110, 70), Rgb(230, 200, 40), Rgb(60, 60, 60), Rgb(20, 20, 20), Rgb(90, 50, 30)},
    {Rgb(240, 200, 170), Rgb(40, 150, 60), Rgb(170, 150, 100), Rgb(220, 190, 90), Rgb(40, 30, 20)},
    {Rgb(110, 70, 40), Rgb(235, 235, 235), Rgb(30, 30, 90), Rgb(30, 20, 10), Rgb(20, 20, 20)},
    {Rgb(220, 170, 130), Rgb(130, 50, 150), Rgb(90, 60, 40), Rgb(150, 150, 150), Rgb(60, 40, 30)},
};

static CITY_PAGE_ENTRY* PedestrianPage() {
    for (CITY_PAGE_ENTRY& entry : CityPages)
        if ((entry.flags & PAGE_ENTRY_PAIR) && (entry.page == PED_TEXTURE_PAGE || entry.page + 1 == PED_TEXTURE_PAGE))
            return &entry;
    return nullptr;
}

void AddPedestrianTextures() {
    CITY_PAGE_ENTRY* entry = PedestrianPage();
    if (!entry) return;
    std::vector<uint8_t>& pixels = entry->pixels8[PED_TEXTURE_PAGE - entry->page];
    for (int column = 0; column < PED_COLOURS; column++)
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 8; x++) {
                // The face column is skin with two eyes in its top square.
                const bool eye = column == PED_FACE && y >= 2 && y <= 3 && (x == 1 || x == 2 || x == 5 || x == 6);
                const int index = column == PED_FACE ? (eye ? PED_EYE_INDEX : PED_FIRST_INDEX + PED_SKIN)
                                                     : PED_FIRST_INDEX + column;
                pixels[size_t(PED_BLOCK_V + y) * CITY_PAGE_SIDE + size_t(PED_BLOCK_U + 8 * column + x)] = uint8_t(index);
            }
    // A copy: the list grows below.
    CITY_PALETTE base{};
    for (const CITY_PALETTE& p : CityPalettes)
        if (p.slot == 1) base = p;
    for (int set = 0; set < 5; set++) {
        CITY_PALETTE palette = base;
        palette.slot = int16_t(PED_PALETTE_SLOTS[set]);
        for (int c = 0; c < 5; c++) palette.colours[PED_FIRST_INDEX + c] = SetColours[set][c];
        palette.colours[PED_EYE_INDEX] = Rgb(15, 15, 20);
        CityPalettes.push_back(palette);
    }
}

// ---- Figures ---------------------------------------------------------------------------------

static POINT3 Sub(const POINT3& a, const POINT3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
static POINT3 Cross(const POINT3& a, const POINT3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
static float Dot(const POINT3& a, const POINT3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

constexpr uint8_t TYPE_LIT_TEXTURED_QUAD = 21;

// A quad seen from viewSide, its texels a square inside the colour's column.
static void AddPartQuad(CITY_MESH& m, std::array<uint16_t, 4> c, POINT3 viewSide, int colour, bool wholeFace = false) {
    auto normal = [&m](const std::array<uint16_t, 4>& k) {
        POINT3 n = Cross(Sub(m.vertices[k[2]], m.vertices[k[1]]), Sub(m.vertices[k[0]], m.vertices[k[1]]));
        const float length = std::sqrt(Dot(n, n));
        for (float& v : n) v /= length > 0.0f ? length : 1.0f;
        return n;
    };
    const uint8_t u0 = uint8_t(PED_BLOCK_U + 8 * colour + (wholeFace ? 0 : 1)), v0 = uint8_t(PED_BLOCK_V + (wholeFace ? 0 : 8));
    const uint8_t u1 = uint8_t(u0 + (wholeFace ? 7 : 5)), v1 = uint8_t(v0 + (wholeFace ? 7 : 5));
    std::array<std::array<uint8_t, 2>, 4> texels = {{{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}}};
    if (Dot(normal(c), viewSide) > 0.0f) {
        std::reverse(c.begin(), c.end());
        std::reverse(texels.begin(), texels.end());
    }
    const POINT3 n = normal(c);
    CITY_POLYGON p{};
    p.type = TYPE_LIT_TEXTURED_QUAD;
    p.page = PED_TEXTURE_PAGE;
    for (int i = 0; i < 4; i++) p.vertices[i] = c[i], p.texels[i] = texels[i];
    p.colour = {200, 200, 200};
    p.plane = {n[0], n[1], n[2], Dot(n, m.vertices[c[1]])};
    m.polygons.push_back(p);
    m.flags |= MODEL_LIT;
}

struct PART_BOX {
    float x0, x1, y0, y1, z0, z1;
    int colour;
    int frontColour = -1;  // the +z face's colour when it differs
};

static void AddPartBox(CITY_MESH& m, const PART_BOX& b) {
    const float xs[2] = {b.x0, b.x1}, ys[2] = {b.y0, b.y1}, zs[2] = {b.z0, b.z1};
    const uint16_t first = uint16_t(m.vertices.size());
    for (int i = 0; i < 8; i++) m.vertices.push_back({xs[i & 1], ys[(i >> 2) & 1], zs[(i >> 1) & 1]});
    auto v = [first](int i) { return uint16_t(first + i); };
    // Corners: bit 0 x1, bit 1 z1, bit 2 y1 (the top).
    AddPartQuad(m, {v(0), v(1), v(5), v(4)}, {0, 0, -1}, b.colour);
    AddPartQuad(m, {v(6), v(7), v(3), v(2)}, {0, 0, 1}, b.frontColour >= 0 ? b.frontColour : b.colour, b.frontColour >= 0);
    AddPartQuad(m, {v(0), v(2), v(6), v(4)}, {-1, 0, 0}, b.colour);
    AddPartQuad(m, {v(1), v(3), v(7), v(5)}, {1, 0, 0}, b.colour);
    AddPartQuad(m, {v(4), v(5), v(7), v(6)}, {0, 1, 0}, b.colour);
    AddPartQuad(m, {v(0), v(1), v(3), v(2)}, {0, -1, 0}, b.colour);
}

static const char* const PartNames[PED_PARTS] = {"BASE", "BODY", "HEAD", "LUA", "LFA", "RUA", "RFA", "LTH", "LSH", "RTH", "RSH"};

// The boxes of each part about its joint; w widens the figure.
static std::vector<PART_BOX> PartBoxes(int part, float w) {
    switch (part) {
        case 0: return {{-40 * w, 40 * w, -12, 25, -22, 22, PED_TROUSERS}};
        case 1: return {{-45 * w, 45 * w, 0, 125, -25, 25, PED_SHIRT}};
        case 2: return {{-22, 22, 5, 58, -24, 24, PED_SKIN, PED_FACE}, {-24, 24, 50, 66, -26, 22, PED_HAIR}};
        case 3: case 5: return {{-13 * w, 13 * w, -72, 5, -13, 13, PED_SHIRT}};
        case 4: case 6: return {{-11, 11, -70, 0, -11, 11, PED_SKIN}};
        case 7: case 9: return {{-17 * w, 17 * w, -90, 5, -17, 17, PED_TROUSERS}};
        case 8: case 10: return {{-14, 14, -88, 0, -14, 14, PED_TROUSERS}, {-15, 15, -100, -88, -16, 32, PED_SHOES}};
        default: return {};
    }
}

void AddPedestrianModels(std::vector<CITY_MESH>& models) {
    static const float widths[PED_FIGURES] = {1.0f, 0.9f, 1.12f, 0.95f};
    for (int figure = 0; figure < PED_FIGURES; figure++)
        for (int part = 0; part < PED_PARTS; part++) {
            CITY_MESH m;
            char name[16];
            std::snprintf(name, sizeof name, "PED%d%s", figure + 1, PartNames[part]);
            m.name = name;
            m.flags = 0;
            m.worldFlags = 0;
            for (const PART_BOX& box : PartBoxes(part, widths[figure])) AddPartBox(m, box);
            models.push_back(std::move(m));
        }
}

// ---- The skeleton ----------------------------------------------------------------------------

// Bones: 0 pelvis, 1 spine, 2 neck, 3/4 left shoulder and elbow, 5/6 right, 7/8 left hip and
// knee, 9/10 right. Each offset is from the parent's joint, y up.
static const std::array<float, 3> BoneOffsets[PED_BONES] = {
    {0, 0, 0},  {0, 22, 0},  {0, 122, 0},  {58, 112, 0}, {0, -72, 0}, {-58, 112, 0},
    {0, -72, 0}, {25, -5, 0}, {0, -92, 0}, {-25, -5, 0}, {0, -92, 0}};
static const int BoneParents[PED_BONES] = {-1, 0, 1, 1, 3, 1, 5, 0, 7, 0, 9};

// Entries in pre-order, so every child comes after its parent: a bone's entry lists its own
// part's leaf first, then the bones below it.
static int AddBoneEntries(std::vector<MOCAP_ENTRY>& table, int bone) {
    const int at = int(table.size());
    table.push_back({uint8_t(bone), 0, {}});
    std::vector<uint8_t> children;
    children.push_back(uint8_t(table.size()));
    table.push_back({uint8_t(bone), MOCAP_LEAF, {}});  // bone b carries body part b
    for (int child = 0; child < PED_BONES; child++)
        if (BoneParents[child] == bone) children.push_back(uint8_t(AddBoneEntries(table, child)));
    // The tree above gives no bone more children than an entry has slots.
    const size_t count = std::min(children.size(), size_t(MOCAP_CHILD_SLOTS));
    table[size_t(at)].childCount = uint8_t(count);
    std::copy_n(children.begin(), count, table[size_t(at)].children);
    return at;
}

static std::vector<MOCAP_ENTRY> BuildHierarchy() {
    std::vector<MOCAP_ENTRY> table;
    AddBoneEntries(table, 0);
    table.resize(MOCAP_HIERARCHY_ENTRIES, MOCAP_ENTRY{0, MOCAP_LEAF, {}});
    return table;
}

// ---- Motion ----------------------------------------------------------------------------------

// The stored rotation that turns a part by angle about its x axis (positive swings a hanging
// limb's end toward -z, backward).
static std::array<float, 4> TurnX(float angle) { return {-std::sin(angle / 2), 0.0f, 0.0f, std::cos(angle / 2)}; }

struct POSE {
    float bones[PED_BONES];  // turn about x of each bone
    float rootY;             // drawing frame: larger is lower
};

static MCD_SPEC::FRAME MakeFrame(const POSE& pose, float rootZ) {
    MCD_SPEC::FRAME frame;
    frame.root = {3.0f, pose.rootY, rootZ};  // x is thrown away by the loader
    for (float angle : pose.bones) frame.rotations.push_back(TurnX(angle));
    return frame;
}

static POSE Gait(float phase, float legSwing, float kneeBend, float armSwing, float lean, float rootY, float bob) {
    const float s = std::sin(phase);
    POSE pose{};
    pose.bones[0] = lean;
    pose.bones[3] = armSwing * s, pose.bones[5] = -armSwing * s;
    pose.bones[4] = pose.bones[6] = -0.3f - armSwing * 0.5f;
    pose.bones[7] = -legSwing * s, pose.bones[9] = legSwing * s;
    pose.bones[8] = kneeBend * std::max(0.0f, std::sin(phase + 1.2f));
    pose.bones[10] = kneeBend * std::max(0.0f, -std::sin(phase + 1.2f));
    pose.rootY = rootY - bob * std::fabs(std::cos(phase));
    return pose;
}

static constexpr float PI = 3.14159265f;

MCD_SPEC BuildPedestrianMotion(PED_MOTION motion) {
    MCD_SPEC spec;
    for (const auto& offset : BoneOffsets) spec.offsets.push_back(offset);
    spec.hierarchy = BuildHierarchy();
    struct SHAPE {
        int frames;
        float stride;  // forward per frame, toward -z
    };
    static const SHAPE shapes[] = {{32, 14}, {20, 32}, {30, 22}, {8, 0}, {24, 12}};
    const SHAPE shape = shapes[motion];
    for (int f = 0; f < shape.frames; f++) {
        const float t = float(f) / float(shape.frames);
        const float phase = 2 * PI * t;
        POSE pose{};
        switch (motion) {
            case PED_MOTION_WALK: pose = Gait(phase, 0.45f, 0.6f, 0.35f, 0.0f, 34.0f, 5.0f); break;
            case PED_MOTION_RUN: pose = Gait(phase, 0.8f, 1.2f, 0.7f, 0.25f, 44.0f, 10.0f); break;
            case PED_MOTION_JUMP: pose = Gait(phase, 0.3f, 0.4f, 1.2f, 0.0f, 34.0f, 60.0f); break;
            case PED_MOTION_DIVE: {
                // Tipping forward onto the ground, arms thrown ahead.
                const float k = std::min(1.0f, t * 1.6f);
                pose.bones[0] = 1.35f * k;
                pose.bones[3] = pose.bones[5] = -2.6f * k;
                pose.bones[7] = pose.bones[9] = 0.2f * k;
                pose.rootY = 34.0f + 150.0f * k;
                break;
            }
            case PED_MOTION_SIT:
                pose.bones[7] = pose.bones[9] = -PI / 2;
                pose.bones[8] = pose.bones[10] = PI / 2;
                pose.bones[3] = pose.bones[5] = -0.3f;
                pose.bones[4] = pose.bones[6] = -0.6f;
                pose.bones[2] = 0.05f * std::sin(phase);
                pose.rootY = -20.0f;
                break;
        }
        spec.frames.push_back(MakeFrame(pose, -shape.stride * float(f)));
    }
    return spec;
}

// ---- Encoding --------------------------------------------------------------------------------

static void PutInt(std::vector<uint8_t>& out, int32_t v) {
    for (int i = 0; i < 4; i++) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}
static void PutReal(std::vector<uint8_t>& out, float f) {
    int32_t bits;
    std::memcpy(&bits, &f, 4);
    PutInt(out, bits);
}

std::vector<uint8_t> EncodeMCD(const MCD_SPEC& spec) {
    std::vector<uint8_t> out;
    PutInt(out, spec.hasSkeleton ? 1 : 0);
    PutInt(out, spec.bones);
    PutInt(out, int32_t(spec.frames.size()));
    if (spec.hasSkeleton) {
        for (const auto& o : spec.offsets)
            for (float v : o) PutReal(out, v);
        for (const MOCAP_ENTRY& e : spec.hierarchy) {
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&e);
            out.insert(out.end(), bytes, bytes + sizeof e);
        }
    }
    for (const MCD_SPEC::FRAME& frame : spec.frames) {
        for (float v : frame.root) PutReal(out, v);
        for (const auto& r : frame.rotations)
            for (float v : r) PutReal(out, v);
    }
    return out;
}

int WritePedestrianMotion(const char* outDir) {
    static const std::pair<PED_MOTION, const char*> files[] = {{PED_MOTION_WALK, "WALK.MCD"},
                                                               {PED_MOTION_RUN, "RUN.MCD"},
                                                               {PED_MOTION_DIVE, "DIVE.MCD"},
                                                               {PED_MOTION_SIT, "SITTING.MCD"},
                                                               {PED_MOTION_JUMP, "KORBJUMP.MCD"}};
    for (const auto& [motion, name] : files) {
        const std::vector<uint8_t> bytes = EncodeMCD(BuildPedestrianMotion(motion));
        const std::string path = std::string(outDir) + "/" + name;
        if (!SaveFile(path.c_str(), bytes.data(), int32_t(bytes.size()))) return 0;
    }
    return 1;
}
