// Building the cars. A body is drawn in the model frame (the body frame with all three axes
// negated) from its cosmetics record: the lamps sit where the car lights put their glows, the
// wheel arches over the wheel hubs, the cabin between the axles. Every body has the vertex
// layout of vehicles/car_body.h, so the dent lists of every car follow from it.
#include "datakit/city_cars.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Engine/3dfx/model.h"
#include "datakit/city_textures.h"
#include "vehicles/car_body.h"
#include "vehicles/car_model_names.h"
#include "vehicles/cosmetics.h"

using TEXEL = std::array<uint8_t, 2>;
using COLOUR = std::array<uint8_t, 3>;

constexpr uint8_t TYPE_FLAT_QUAD = 1;
constexpr uint8_t TYPE_LIT_FLAT_QUAD = 17;
constexpr uint8_t TYPE_TEXTURED_QUAD = 5;
constexpr uint8_t TYPE_LIT_TEXTURED_QUAD = 21;
constexpr uint8_t TYPE_LIT_GOURAUD_TEXTURED_QUAD = 23;  // the body: vertex light and the car shine
constexpr COLOUR WHITE = {255, 255, 255};
constexpr COLOUR NEUTRAL = {200, 200, 200};

// ---- Wheels ---------------------------------------------------------------------------------

constexpr int TYRE_SIDES = 8;
constexpr float WHEEL_RADIUS = 110.0f;
constexpr float RIM_HALF = 72.0f;  // the hub squares the car drawing turns with the wheel's spin

// Vertices 0..7 the tyre's -x rim, 8..11 and 12..15 the hub squares on the -x and +x faces
// (the car drawing rewrites their y and z every frame), 16..23 the tyre's +x rim, 24 and 25 the
// sidewalls' centres. The hub texture is round with clear corners: the wheels are drawn with
// the alpha test, so the tyre shows past the hubcap's rim.
static CITY_MESH Wheel(const char* name, float halfWidth, CITY_TEXTURE hub) {
    CITY_MESH m = NewMesh(name, MODEL_LIT);
    uint16_t rim[2][TYRE_SIDES];
    for (int k = 0; k < TYRE_SIDES; k++) {
        const float a = (float(k) + 0.5f) * 6.2831853f / TYRE_SIDES;
        rim[0][k] = AddMeshVertex(m, -halfWidth, WHEEL_RADIUS * std::cos(a), WHEEL_RADIUS * std::sin(a));
    }
    uint16_t square[2][4];
    const float corners[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (int s = 0; s < 2; s++)
        for (int k = 0; k < 4; k++)
            square[s][k] = AddMeshVertex(m, s ? halfWidth + 2 : -halfWidth - 2, RIM_HALF * corners[k][0], RIM_HALF * corners[k][1]);
    for (int k = 0; k < TYRE_SIDES; k++) rim[1][k] = AddMeshVertex(m, halfWidth, m.vertices[rim[0][k]][1], m.vertices[rim[0][k]][2]);
    const uint16_t centre[2] = {AddMeshVertex(m, -halfWidth, 0, 0), AddMeshVertex(m, halfWidth, 0, 0)};
    const CITY_RECT tyre = CityTextureRect(TEX_TYRE), wall = CityTextureRect(TEX_TYRE_WALL), face = CityTextureRect(hub);
    const TEXEL mid{uint8_t(wall.u + wall.w / 2), uint8_t(wall.v + wall.h / 2)};
    for (int k = 0; k < TYRE_SIDES; k++) {
        const int n = (k + 1) % TYRE_SIDES;
        const float a = float(k + 1) * 6.2831853f / TYRE_SIDES;
        AddMeshFace(m, {{rim[0][k], rim[1][k], rim[1][n], rim[0][n]}, RectTexels(tyre), {0, std::cos(a), std::sin(a)}, tyre.page,
                        NEUTRAL, TYPE_LIT_TEXTURED_QUAD});
        for (int s = 0; s < 2; s++) {
            const TEXEL edge{uint8_t(wall.u + wall.w - 1), mid[1]};
            AddMeshFace(m, {{centre[s], rim[s][k], rim[s][n]}, {mid, edge, edge}, {s ? 1.0f : -1.0f, 0, 0}, wall.page, NEUTRAL,
                            TYPE_LIT_TEXTURED_QUAD});
        }
    }
    for (int s = 0; s < 2; s++)
        AddMeshFace(m, {{square[s][0], square[s][1], square[s][2], square[s][3]}, RectTexels(face), {s ? 1.0f : -1.0f, 0, 0},
                        face.page, WHITE, TYPE_TEXTURED_QUAD});
    return m;
}

// The hubcap that flies off: a disc, both faces.
static CITY_MESH Hubcap() {
    CITY_MESH m = NewMesh("HUBCAP", 0);
    const CITY_RECT face = CityTextureRect(TEX_HUB);
    const float corners[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (int s = 0; s < 2; s++) {
        uint16_t v[4];
        for (int k = 0; k < 4; k++) v[k] = AddMeshVertex(m, s ? 4.0f : -4.0f, 80 * corners[k][0], 80 * corners[k][1]);
        AddMeshFace(m, {{v[0], v[1], v[2], v[3]}, RectTexels(face), {s ? 1.0f : -1.0f, 0, 0}, face.page, WHITE, TYPE_TEXTURED_QUAD});
    }
    return m;
}

void AddWheelModels(std::vector<CITY_MESH>& models) {
    models.push_back(Hubcap());
    models.push_back(Wheel("CLEANWHEEL", 45, TEX_HUB));
    models.push_back(Wheel("FASTWHEEL", 45, TEX_HUB_FAST));
    models.push_back(Wheel("DAMWHEEL", 45, TEX_RIM));
}

// ---- Bodies ---------------------------------------------------------------------------------

// The panels. Each shows one of the player's damage-texture groups, chosen so that the groups
// the game shows for a damage zone lie where that zone is; traffic cars swap in their damaged
// panels by the code beside each.
enum CAR_PANEL { PANEL_BONNET, PANEL_BOOT, PANEL_FRONT, PANEL_REAR, PANEL_SIDE_FRONT_MX, PANEL_SIDE_MIDDLE_MX,
                 PANEL_SIDE_REAR_MX, PANEL_SIDE_FRONT_PX, PANEL_SIDE_MIDDLE_PX, PANEL_SIDE_REAR_PX, PANEL_ROOF,
                 PANEL_GLASS, PANEL_HEADLAMP, PANEL_TAIL_LAMP, PANEL_ROOF_BAR, PANEL_DASH, PANEL_COUNT };
static const uint8_t PanelGroups[PANEL_COUNT] = {0, 1, 7, 2, 4, 9, 6, 10, 5, 8, 5, 255, 255, 255, 255, 255};
static const uint8_t PanelDamageCodes[PANEL_COUNT] = {1, 4, 2, 5, 1, 3, 4, 2, 6, 5, 3, 0, 1, 4, 0, 0};

// How a body looks: the car type's pages for the player's car, else the level's body texture
// of its model; its proportions.
struct CAR_LOOK {
    int playerType;  // -1 for the level's own cars
    int carModel;    // 0..11
    bool damaged;
    float roofLift;   // roof height over the waist, body units
    float cabinBack;  // 0..1: how far back the cabin sits between the arches
    bool roofBar;
};

static CITY_RECT PanelRect(const CAR_LOOK& look, int panel) {
    if (look.playerType >= 0) {
        switch (panel) {
            case PANEL_GLASS: return PlayerCarStripRect(look.playerType, CAR_STRIP_GLASS);
            case PANEL_HEADLAMP: return PlayerCarStripRect(look.playerType, CAR_STRIP_HEADLAMP);
            case PANEL_TAIL_LAMP: return PlayerCarStripRect(look.playerType, CAR_STRIP_TAIL_LAMP);
            case PANEL_ROOF_BAR: return PlayerCarStripRect(look.playerType, CAR_STRIP_ROOF_BAR);
            default: break;
        }
        int group = PanelGroups[panel];
        if (panel == PANEL_REAR && look.playerType == 0) group = 3;  // car type 0 shows its rear panel as group 3
        return PlayerCarTextureRect(look.playerType, group, 0);
    }
    switch (panel) {
        case PANEL_GLASS: return CityTextureRect(TEX_CAR_GLASS);
        case PANEL_HEADLAMP: return CityTextureRect(TEX_CAR_LAMP);
        case PANEL_TAIL_LAMP: return CityTextureRect(TEX_CAR_TAIL);
        case PANEL_ROOF_BAR: return CityTextureRect(TEX_COP_BAR);
        case PANEL_FRONT: return CityTextureRect(TEX_CAR_GRILLE);
        default: break;
    }
    return CityTextureRect(CITY_TEXTURE((look.damaged ? TEX_CAR_DAMAGED0 : TEX_CAR_BODY0) + look.carModel));
}

struct BODY_BUILD {
    CITY_MESH mesh;
    std::vector<uint8_t> panels;  // per polygon
};

// Body frame (y up, front +z) in, model frame out.
static void PlaceBodyVertex(CITY_MESH& m, int v, float x, float y, float z) { m.vertices[size_t(v)] = {-x, -y, -z}; }

// A face of the body from body-frame corners, seen from outside along outward (body frame),
// its texels spread over the rectangle by the corners' place in the panel's (z, y) box.
static void BodyFace(BODY_BUILD& b, const CAR_LOOK& look, int panel, std::vector<uint16_t> corners, std::array<float, 3> outward,
                     const float box[4] = nullptr, uint8_t quadType = TYPE_LIT_GOURAUD_TEXTURED_QUAD) {
    const CITY_RECT r = PanelRect(look, panel);
    std::vector<TEXEL> texels = RectTexels(r);
    if (box) {
        texels.clear();
        for (uint16_t c : corners) {
            const auto& p = b.mesh.vertices[c];
            const float fu = std::clamp((-p[2] - box[0]) / (box[1] - box[0]), 0.0f, 1.0f);  // body z
            const float fv = std::clamp((-p[1] - box[2]) / (box[3] - box[2]), 0.0f, 1.0f);  // body y
            texels.push_back({uint8_t(r.u + int(fu * float(r.w - 1))), uint8_t(r.v + int(fv * float(r.h - 1)))});
        }
    }
    texels.resize(corners.size());
    const COLOUR colour = quadType == TYPE_FLAT_QUAD || quadType == TYPE_LIT_FLAT_QUAD
                              ? (panel == PANEL_ROOF_BAR ? COLOUR{40, 60, 230} : COLOUR{45, 42, 40})
                                                     : (quadType == TYPE_TEXTURED_QUAD ? WHITE : NEUTRAL);
    AddMeshFace(b.mesh, {corners, texels, {-outward[0], -outward[1], -outward[2]}, r.page, colour, quadType});
    b.panels.push_back(uint8_t(panel));
}

struct STATIONS {
    float z[BODY_STATIONS], bottom[BODY_STATIONS], top[BODY_STATIONS];
};

// The stations along the car from its cosmetics: front face, the front arch's foot, shoulder,
// crown, shoulder and foot, the same over the rear wheel, the boot and the rear face.
static STATIONS MakeStations(const CAR_COSMETICS& c, const CAR_LOOK& look) {
    STATIONS s{};
    const float front = -c.lightPoints[0].z + 3.0f, rear = -(c.lightPoints[6].z + 3.0f);
    const float frontAxle = c.wheels[0].z, rearAxle = c.wheels[1].z;
    const float hub = float(c.wheels[0].y) + 50.0f, sill = hub + 22.0f, crown = hub + WHEEL_RADIUS + 18.0f;
    const float reach = WHEEL_RADIUS + 14.0f, shoulder = hub + 0.75f * (WHEEL_RADIUS + 18.0f);
    const float waist = sill + 170.0f, nose = waist - 42.0f, tail = waist - 6.0f;
    const float zs[BODY_STATIONS] = {front, frontAxle + reach, frontAxle + 0.6f * reach, frontAxle, frontAxle - 0.6f * reach,
                                     frontAxle - reach, rearAxle + reach, rearAxle + 0.6f * reach, rearAxle,
                                     rearAxle - 0.6f * reach, rearAxle - reach, (rearAxle - reach + rear) / 2, rear};
    const float bottoms[BODY_STATIONS] = {sill + 10, sill, shoulder, crown, shoulder, sill, sill, shoulder, crown, shoulder, sill, sill, sill + 10};
    for (int i = 0; i < BODY_STATIONS; i++) {
        s.z[i] = zs[i];
        s.bottom[i] = bottoms[i];
        s.top[i] = i <= 5 ? nose + (waist - nose) * float(i) / 5.0f : (i <= 10 ? waist : tail);
    }
    if (look.damaged) {
        // The nose and the tail pushed in and down, the waist dented, the sills bent.
        const float push[BODY_STATIONS] = {-95, -60, -30, -10, 0, 0, 0, 0, 0, 10, 25, 50, 85};
        for (int i = 0; i < BODY_STATIONS; i++) {
            s.z[i] += push[i];
            if (push[i] != 0.0f) s.top[i] -= std::abs(push[i]) * 0.4f;
        }
        s.top[5] -= 12, s.top[6] -= 12;
    }
    return s;
}

static BODY_BUILD BuildBody(const std::string& name, const CAR_COSMETICS& c, const CAR_LOOK& look) {
    BODY_BUILD b;
    b.mesh = NewMesh(name, MODEL_LIT);
    b.mesh.vertices.assign(BODY_VERTEX_COUNT, {0, 0, 0});
    CITY_MESH& m = b.mesh;
    const STATIONS s = MakeStations(c, look);
    const float half = float(c.halfWidth), inset = look.damaged ? 0.92f : 1.0f;
    for (int i = 0; i < BODY_STATIONS; i++)
        for (int side = 0; side < 2; side++) {
            const float x = (side ? half : -half) * (BodyStationRegions[i] == BODY_MIDDLE ? inset : 1.0f);
            PlaceBodyVertex(m, BodySideVertex(i, side, 0), x, s.bottom[i], s.z[i]);
            PlaceBodyVertex(m, BodySideVertex(i, side, 1), x, s.top[i], s.z[i]);
        }
    // The cabin between the windscreen's foot (station 5) and the rear window's (station 10).
    const float span = s.z[5] - s.z[10], waist = s.top[6];
    const float roofY = waist + look.roofLift - (look.damaged ? 40.0f : 0.0f);
    const float roofFront = s.z[5] - span * (0.28f + 0.1f * look.cabinBack), roofRear = s.z[10] + span * (0.22f - 0.1f * look.cabinBack);
    const float roofHalf = half - 36.0f;
    for (int k = 0; k < 4; k++)
        PlaceBodyVertex(m, BODY_ROOF_FIRST + k, (k & 1) ? roofHalf : -roofHalf, roofY, (k & 2) ? roofRear : roofFront);
    // Lamps a little proud of the faces, where the cosmetics put their lights.
    for (int lamp = 0; lamp < 2; lamp++) {
        const float hx = std::abs(c.lightPoints[0].x) * (lamp ? 1.0f : -1.0f), hy = -c.lightPoints[0].y;
        const float tx = std::abs(c.lightPoints[6].x) * (lamp ? 1.0f : -1.0f), ty = -c.lightPoints[6].y;
        for (int k = 0; k < 4; k++) {
            const float dx = (k == 1 || k == 2) ? 36.0f : -36.0f, dy = k < 2 ? 18.0f : -18.0f;
            PlaceBodyVertex(m, BODY_HEADLAMP_FIRST + lamp * 4 + k, hx + dx, hy + dy, s.z[0] + 2.0f);
            PlaceBodyVertex(m, BODY_TAIL_LAMP_FIRST + lamp * 4 + k, tx + dx, ty + dy, s.z[12] - 2.0f);
        }
    }
    // The police roof bar; on other cars its corners sit unused on the roof.
    const float barTop = -c.lightPoints[10].y;
    for (int k = 0; k < 8; k++) {
        const float x = look.roofBar ? ((k & 1) ? 125.0f : -125.0f) : 0.0f, z = (roofFront + roofRear) / 2 + (look.roofBar ? ((k & 2) ? -28.0f : 28.0f) : 0.0f);
        PlaceBodyVertex(m, BODY_ROOF_BAR_FIRST + k, x, look.roofBar && (k & 4) ? barTop : roofY, z);
    }

    // The dashboard inside the windscreen's foot, which the in-car eye looks over.
    for (int k = 0; k < 4; k++)
        PlaceBodyVertex(m, BODY_DASH_FIRST + k, (k & 1) ? half - 12 : -(half - 12), waist - 4, (k & 2) ? s.z[5] - 220 : s.z[5] + 2);

    auto side = [](int i, int sd, int top) { return uint16_t(BodySideVertex(i, sd, top)); };
    auto roof = [](int k) { return uint16_t(BODY_ROOF_FIRST + k); };
    // Each side panel's texture spans its own stretch of the side, down from the waist.
    const float panelBoxes[3][4] = {{s.z[0], s.z[5], waist, s.bottom[0] - 10.0f},
                                    {s.z[5], s.z[6], waist, s.bottom[0] - 10.0f},
                                    {s.z[6], s.z[12], waist, s.bottom[0] - 10.0f}};
    // Sides: the front panel ahead of the windscreen's foot, the door panel, the rear panel.
    for (int sd = 0; sd < 2; sd++)
        for (int i = 0; i + 1 < BODY_STATIONS; i++) {
            const int panel = i < 5 ? (sd ? PANEL_SIDE_FRONT_PX : PANEL_SIDE_FRONT_MX)
                                    : i == 5 ? (sd ? PANEL_SIDE_MIDDLE_PX : PANEL_SIDE_MIDDLE_MX)
                                             : (sd ? PANEL_SIDE_REAR_PX : PANEL_SIDE_REAR_MX);
            BodyFace(b, look, panel, {side(i, sd, 1), side(i + 1, sd, 1), side(i + 1, sd, 0), side(i, sd, 0)},
                     {sd ? 1.0f : -1.0f, 0, 0}, panelBoxes[i < 5 ? 0 : i == 5 ? 1 : 2]);
        }
    // The top: bonnet, windscreen, roof, rear window and boot.
    // The bonnet is one panel from the windscreen's foot to the nose (the stations' tops between
    // lie on its edges): the in-car eye sits close behind it, nearer than the near plane to
    // its first stretch, and a panel that reaches past the plane is clipped, not dropped.
    BodyFace(b, look, PANEL_BONNET, {side(0, 0, 1), side(0, 1, 1), side(5, 1, 1), side(5, 0, 1)}, {0, 1, 0.15f});
    BodyFace(b, look, PANEL_GLASS, {side(5, 0, 1), side(5, 1, 1), roof(1), roof(0)}, {0, 0.6f, 0.8f});
    BodyFace(b, look, PANEL_ROOF, {roof(0), roof(1), roof(3), roof(2)}, {0, 1, 0});
    // The rear window in two triangles, the one glass a chase camera always sees.
    BodyFace(b, look, PANEL_GLASS, {roof(2), roof(3), side(10, 1, 1)}, {0, 0.6f, -0.8f});
    BodyFace(b, look, PANEL_GLASS, {roof(2), side(10, 1, 1), side(10, 0, 1)}, {0, 0.6f, -0.8f});
    for (int i = 10; i < 12; i++)
        BodyFace(b, look, PANEL_BOOT, {side(i, 0, 1), side(i, 1, 1), side(i + 1, 1, 1), side(i + 1, 0, 1)}, {0, 1, -0.1f});
    // The side windows, each two triangles over the waist's straight run.
    for (int sd = 0; sd < 2; sd++) {
        const float out = sd ? 1.0f : -1.0f;
        BodyFace(b, look, PANEL_GLASS, {side(5, sd, 1), roof(sd), side(10, sd, 1)}, {out, 0.3f, 0});
        BodyFace(b, look, PANEL_GLASS, {roof(sd), roof(2 + sd), side(10, sd, 1)}, {out, 0.3f, 0});
    }
    auto dash = [](int k) { return uint16_t(BODY_DASH_FIRST + k); };
    BodyFace(b, look, PANEL_DASH, {dash(0), dash(1), dash(3), dash(2)}, {0, 1, 0}, nullptr, TYPE_LIT_FLAT_QUAD);
    // Nose and tail, then the lamps on them.
    BodyFace(b, look, PANEL_FRONT, {side(0, 0, 1), side(0, 1, 1), side(0, 1, 0), side(0, 0, 0)}, {0, 0, 1});
    BodyFace(b, look, PANEL_REAR, {side(12, 1, 1), side(12, 0, 1), side(12, 0, 0), side(12, 1, 0)}, {0, 0, -1});
    for (int lamp = 0; lamp < 2; lamp++) {
        const uint16_t h = uint16_t(BODY_HEADLAMP_FIRST + lamp * 4), t = uint16_t(BODY_TAIL_LAMP_FIRST + lamp * 4);
        BodyFace(b, look, PANEL_HEADLAMP, {h, uint16_t(h + 1), uint16_t(h + 2), uint16_t(h + 3)}, {0, 0, 1}, nullptr, TYPE_TEXTURED_QUAD);
        BodyFace(b, look, PANEL_TAIL_LAMP, {t, uint16_t(t + 1), uint16_t(t + 2), uint16_t(t + 3)}, {0, 0, -1}, nullptr, TYPE_TEXTURED_QUAD);
    }
    if (look.roofBar) {
        auto bar = [](int k) { return uint16_t(BODY_ROOF_BAR_FIRST + k); };
        BodyFace(b, look, PANEL_ROOF_BAR, {bar(4), bar(5), bar(7), bar(6)}, {0, 1, 0}, nullptr, TYPE_FLAT_QUAD);
        BodyFace(b, look, PANEL_ROOF_BAR, {bar(4), bar(5), bar(1), bar(0)}, {0, 0, 1}, nullptr, TYPE_TEXTURED_QUAD);
        BodyFace(b, look, PANEL_ROOF_BAR, {bar(7), bar(6), bar(2), bar(3)}, {0, 0, -1}, nullptr, TYPE_TEXTURED_QUAD);
        BodyFace(b, look, PANEL_ROOF_BAR, {bar(6), bar(4), bar(0), bar(2)}, {-1, 0, 0}, nullptr, TYPE_TEXTURED_QUAD);
        BodyFace(b, look, PANEL_ROOF_BAR, {bar(5), bar(7), bar(3), bar(1)}, {1, 0, 0}, nullptr, TYPE_TEXTURED_QUAD);
    }
    return b;
}

// The low-detail body: a wedge of five faces in the body's colour.
static CITY_MESH CarLow(const std::string& name, const CAR_COSMETICS& c, const CAR_LOOK& look) {
    BODY_BUILD b;
    b.mesh = NewMesh(name, MODEL_LIT);
    const STATIONS s = MakeStations(c, look);
    const float half = float(c.halfWidth);
    uint16_t v[8];
    for (int i = 0; i < 8; i++)
        v[i] = AddMeshVertex(b.mesh, (i & 1) ? -half : half, -((i & 4) ? s.top[6] + look.roofLift * 0.6f : s.bottom[0]),
                             -((i & 2) ? s.z[0] : s.z[12]));
    // Corners: bit 0 +x, bit 1 front, bit 2 top.
    BodyFace(b, look, PANEL_FRONT, {v[6], v[7], v[3], v[2]}, {0, 0, 1}, nullptr, TYPE_LIT_TEXTURED_QUAD);
    BodyFace(b, look, PANEL_REAR, {v[5], v[4], v[0], v[1]}, {0, 0, -1}, nullptr, TYPE_LIT_TEXTURED_QUAD);
    BodyFace(b, look, PANEL_SIDE_MIDDLE_MX, {v[4], v[6], v[2], v[0]}, {-1, 0, 0}, nullptr, TYPE_LIT_TEXTURED_QUAD);
    BodyFace(b, look, PANEL_SIDE_MIDDLE_PX, {v[7], v[5], v[1], v[3]}, {1, 0, 0}, nullptr, TYPE_LIT_TEXTURED_QUAD);
    BodyFace(b, look, PANEL_ROOF, {v[4], v[5], v[7], v[6]}, {0, 1, 0}, nullptr, TYPE_LIT_TEXTURED_QUAD);
    return b.mesh;
}

// Lights, wheels and hull of the level's own cars, in the player's type 0 measures; the siren
// bar's point is the top of the police car's roof bar.
static CAR_COSMETICS CarCosmeticsRecord() {
    CAR_COSMETICS c = PlayerCarCosmetics[0];
    c.lightPoints[10] = {0, -232, 0, {}};
    c.hullPoints[4].y = c.hullPoints[5].y = c.hullPoints[6].y = c.hullPoints[7].y = 200;
    return c;
}

// Each civilian class its own outline: roof height and where the cabin sits.
static const struct {
    float roofLift, cabinBack;
} CivilianStyles[CITY_CAR_MODELS] = {
    {140, 0.5f}, {135, 0.5f}, {130, 0.6f}, {140, 0.5f}, {185, 0.2f}, {120, 0.8f},
    {145, 0.3f}, {125, 0.7f}, {200, 0.1f}, {135, 0.4f}, {150, 0.5f}, {130, 0.9f}};

void AddCarModels(std::vector<CITY_MESH>& models) {
    char name[32];
    for (int type = 0; type < CITY_PLAYER_CAR_TYPES; type++) {
        const CAR_COSMETICS& c = PlayerCarCosmetics[size_t(type)];
        CAR_LOOK look{type, 0, false, 140, 0.5f, type == 10};
        std::snprintf(name, sizeof name, PLAYER_CLEAN_MODEL_FORMAT, type + 1);
        models.push_back(BuildBody(name, c, look).mesh);
        look.damaged = true;
        std::snprintf(name, sizeof name, PLAYER_DAMAGED_MODEL_FORMAT, type + 1);
        models.push_back(BuildBody(name, c, look).mesh);
    }
    const CAR_COSMETICS record = CarCosmeticsRecord();
    // Car models 1..11: the police car, then CIVCAR1 (also the bad guy's) .. CIVCAR9.
    for (int model = 1; model < CITY_CAR_MODELS; model++) {
        if (model == 2) continue;  // the bad guy drives CIVCAR1
        std::string clean = COP_CLEAN_MODEL_NAME, damaged = COP_DAMAGED_MODEL_NAME, low = COP_LOW_MODEL_NAME;
        if (model != 1) {
            const std::string civilian = "CIVCAR" + std::to_string(model - 2);
            clean = civilian + "CLEAN", damaged = civilian + "DAM", low = civilian + "LOW";
        }
        CAR_LOOK look{-1, model, false, CivilianStyles[model].roofLift, CivilianStyles[model].cabinBack, model == 1};
        const BODY_BUILD body = BuildBody(clean, record, look);
        models.push_back(body.mesh);
        look.damaged = true;
        models.push_back(BuildBody(damaged, record, look).mesh);
        look.damaged = false;
        models.push_back(CarLow(low, record, look));
        for (int row : {model, model == 3 ? 2 : -1}) {
            if (row < 0) continue;
            FillBodyDentLists(CityDentVertices[row]);
            for (size_t i = 0; i < body.panels.size(); i++) CityDamageCodes[row][i] = PanelDamageCodes[body.panels[i]];
        }
    }
    // Row 0 is the player's: the game replaces it by the car type's own, the same layout.
    FillBodyDentLists(CityDentVertices[0]);
    for (int row = 0; row < CITY_CAR_MODELS; row++) std::memset(CityShineCodes[row], 1, sizeof CityShineCodes[row]);
    for (CAR_COSMETICS& c : CityCosmetics) c = record;
}
