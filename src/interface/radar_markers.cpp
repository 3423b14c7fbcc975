// What the radar draws over its map window: the player, the mission targets (or the lead car
// of a chase), the marker toward the nearest target and the north arrow with its letter.
#include <cmath>
#include <cstdlib>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/hud.h"
#include "interface/overlay.h"
#include "interface/overmap.h"
#include "interface/radar_draw.h"
#include "missions/MScript.h"
#include "platform/draw2d.h"
#include "world/textures.h"

// Turns world positions into radar pixels around the radar's car and draws the dots, a tapering
// marker and the north arrow there. DrawRadarMarkers runs the steps in a fixed order, so later
// ones lie over earlier ones. World points take one of three ways to the screen: WorldToRadar
// keeps fractions, while WorldToRadarPoints and the target dots work in whole map cells. These
// three turn by the car's heading through TurnedByHeading, then scale by RadarScale about
// RadarCentre, so both must be set before drawing.
constexpr int32_t RADAR_TARGET_REACH = 61;  // map cells either way
// From this length on the marker's tip is cut off. 174001 / 1500 gives 116, equal to
// MARKER_TIP_CUT, so the cut can't fall beyond the target.
constexpr int32_t MARKER_FULL_LENGTH = 174001;
constexpr int32_t MARKER_BASE_LENGTH = 15 * 1500;
constexpr int32_t MARKER_TIP_CUT = 116;

// City north vectors in radar pixels.
static const int32_t CityNorth[OVERHEAD_MAP_CITY_COUNT][2] = {{-20, 0}, {3, 20}, {6, -19}, {-6, -19},
                                                               {20, 0},  {9, 18}, {9, 18}};

// ---- Shared drawing ----------------------------------------------------------------------

GrVertex MakeRadarVertex(float x, float y, RADAR_RGB colour) {
    GrVertex v{};
    v.x = x;
    v.y = y;
    v.r = colour.r;
    v.g = colour.g;
    v.b = colour.b;
    v.a = 255.0f;
    v.oow = Get2DVertexW();
    return v;
}

void SetRadarTexels(GrVertex* v, float u, float w) {
    // The vertex must already carry its oow, as MakeRadarVertex sets it; with oow still zero both
    // texel coordinates would come out zero.
    v->tmuvtx[0].sow = u * v->oow;
    v->tmuvtx[0].tow = w * v->oow;
}

// Size is a scale on the texture's width and height, not a pixel count. For red (255, 0, 0) the
// first pass darkens by (0, 255, 255), taking out the green and blue behind the dot, so the second
// pass gives red on a bright map as well as a dark one.
void DrawDotPair(float x, float y, float size, int r, int g, int b) {
    if (!DotTexture) return;
    const float left = x - float(DotTexture->width) * size / 2.0f, top = y - float(DotTexture->height) * size / 2.0f;
    DrawSprite(left, top, size, size, DotTexture, 255 - r, 255 - g, 255 - b, BLEND_DARKEN_COLOUR);
    DrawSprite(left, top, size, size, DotTexture, r, g, b, BLEND_ADDITIVE);
}

bool CanDarkenByColour() { return !IsD3DDevice() || (RenderCaps.blendCaps & 2); }

void DrawOpaqueLine(FLOAT_POINT a, FLOAT_POINT b, float grey) {
    UseColourCombine(COMBINE_VERTEX_COLOUR);
    UseBlendMode(BLEND_OPAQUE);
    const GrVertex va = MakeRadarVertex(a.x, a.y, {grey, grey, grey});
    const GrVertex vb = MakeRadarVertex(b.x, b.y, {grey, grey, grey});
    RenderInterface.grDrawLine(&va, &vb);
    CurrentColorCombine = -1;
}

void DrawMarkerTriangle(const FLOAT_POINT* p, const RADAR_RGB* colours, bool filled) {
    GrVertex v[3];
    for (int k = 0; k < 3; k++) v[k] = MakeRadarVertex(p[k].x, p[k].y, colours[k]);
    UseColourCombine(COMBINE_VERTEX_COLOUR);
    if (filled) {
        UseBlendMode(BLEND_DARKEN_COLOUR);
        RenderInterface.guDrawTriangleWithClip(&v[0], &v[1], &v[2]);
    } else {
        UseBlendMode(BLEND_OPAQUE);
        // The modulo closes the outline: corners 0-1, 1-2, then 2-0.
        for (int k = 0; k < 3; k++) RenderInterface.grDrawLine(&v[k], &v[(k + 1) % 3]);
    }
    CurrentColorCombine = -1;
}

// ---- Points ------------------------------------------------------------------------------

static MAP_CELL GetMapCellOf(int32_t x, int32_t z) {
    return GetOverheadMapCell(x, z, OverheadMapWidth, OverheadMapHeight);
}

// Rotates an offset from the car so that the map turns with it. With s = 0 and c = 1 the offset is
// unchanged; with s = 1 and c = 0, (1, 0) becomes (0, -1).
static FLOAT_POINT TurnedByHeading(float x, float y) {
    float s, c;
    GetRadarTurn(Cars[RADAR_CAR].heading, &s, &c);
    return {x * c + y * s, y * c - x * s};
}

FLOAT_POINT WorldToRadar(float x, float z) {
    const CAR_STATE& car = Cars[RADAR_CAR];
    // The z difference is taken the other way round, so a greater z gives a smaller y on the
    // radar.
    const float o = x - float(car.position[0]), r = float(car.position[2]) - z;
    const FLOAT_POINT t = TurnedByHeading(o, r);
    return {t.x / 1500.0f * RadarScale + RadarCentre.x, t.y / 1500.0f * RadarScale + RadarCentre.y};
}

void WorldToRadarPoints(const int32_t (*offsets)[2], FLOAT_POINT* out, int n) {
    for (int k = 0; k < n; k++) {
        // Offsets are relative to the car already. The integer division drops part cells toward
        // zero, so 2999 counts as 1 cell; the turned point is then rounded to a cell and, once
        // scaled, to a pixel.
        const FLOAT_POINT t = TurnedByHeading(float(offsets[k][0] / 1500), float(-offsets[k][1] / 1500));
        out[k] = {std::nearbyint(std::nearbyint(t.x) * RadarScale + RadarCentre.x),
                  std::nearbyint(std::nearbyint(t.y) * RadarScale + RadarCentre.y)};
    }
}

// ---- The player and the targets ------------------------------------------------------------

static void DrawRadarPlayer() {
    if (!DotTexture) return;
    // One texel per pixel at a width of 1280, before the window's scale; the targets' dots use
    // twice this factor.
    const float s = float(ScreenWidth) * 0.00078125f * ViewWindowScale;
    const float x = RadarCentre.x - float(DotTexture->width) * s / 2.0f;
    const float y = RadarCentre.y - float(DotTexture->height) * s / 2.0f;
    // Only the darkening pass is drawn, with full white as its colour, which leaves a black dot.
    DrawSprite(x, y, s, s, DotTexture, 255, 255, 255, BLEND_DARKEN_COLOUR);
}

static void DrawRadarTarget(int32_t x, int32_t z, int r, int g, int b, float pulse) {
    const CAR_STATE& car = Cars[RADAR_CAR];
    const MAP_CELL target = GetMapCellOf(x, z), player = GetMapCellOf(car.position[0], car.position[2]);
    const int32_t dc = target.column - player.column, dr = target.row - player.row;
    // The test comes before the turn, so the reach is a square along the map's axes: a target 61
    // cells away is drawn, one 62 away is not.
    if (std::abs(dc) > RADAR_TARGET_REACH || std::abs(dr) > RADAR_TARGET_REACH) return;
    const FLOAT_POINT t = TurnedByHeading(float(dc), float(dr));
    const float px = RadarCentre.x + std::nearbyint(t.x) * RadarScale;
    const float py = RadarCentre.y + std::nearbyint(t.y) * RadarScale;
    DrawDotPair(px, py, float(ScreenWidth) * 0.0015625f * ViewWindowScale * pulse, r, g, b);
}

static bool IsRadarTarget(const MISSION_TARGET& t) { return (t.Flags & TARGET_ON) && !(t.Flags & TARGET_NO_PULSE); }

static void DrawRadarTargets() {
    // During a chase the lead car's green dot replaces the mission targets' red ones.
    if (ChasePlayback) {
        DrawRadarTarget(Cars[LEAD_CAR].position[0], Cars[LEAD_CAR].position[2], 0, 255, 0, RadarPulse);
        return;
    }
    for (const MISSION_TARGET& t : MissionTargets)
        if (IsRadarTarget(t)) DrawRadarTarget(t.X, t.Z, 255, 0, 0, RadarPulse);
}

// Returns an index into MissionTargets, or -1 when none qualifies; on a tie the lower index stays.
// It tests TARGET_NO_TRACER, not the TARGET_NO_PULSE of the dots, so a target may have a marker
// without a dot, or a dot without a marker.
int FindNearestRadarTarget() {
    const CAR_STATE& car = Cars[RADAR_CAR];
    int nearest = -1;
    float best = 0.0f;
    for (int i = 0; i < MISSION_TARGET_COUNT; i++) {
        const MISSION_TARGET& t = MissionTargets[i];
        if (!(t.Flags & TARGET_ON) || (t.Flags & TARGET_NO_TRACER)) continue;
        const float dx = float(t.X - car.position[0]), dz = float(t.Z - car.position[2]);
        // Squared in float because int32_t would overflow: 50000 squared is already 2.5 billion.
        const float d = dx * dx + dz * dz;
        if (nearest < 0 || d < best) nearest = i, best = d;
    }
    return nearest;
}

// ---- The nearest target's marker ----------------------------------------------------------

static void DrawMarkerPoints(const int32_t (*offsets)[2], const int (*triangles)[3], int count) {
    // When filled, these colours say how much is taken away, so the marker darkens from about an
    // eighth at the base to about a half at the tip.
    constexpr RADAR_RGB BASE = {32, 32, 32}, TIP = {128, 128, 128};
    FLOAT_POINT points[4];
    WorldToRadarPoints(offsets, points, 4);
    // Points 0 and 3 are the base, 1 and 2 the tip.
    for (int t = 0; t < count; t++) {
        FLOAT_POINT p[3];
        RADAR_RGB c[3];
        for (int k = 0; k < 3; k++) {
            const int i = triangles[t][k];
            p[k] = points[i];
            c[k] = i == 0 || i == 3 ? BASE : TIP;
        }
        DrawMarkerTriangle(p, c, CanDarkenByColour());
    }
}

static void DrawRadarTargetMarker(int target) {
    const CAR_STATE& car = Cars[RADAR_CAR];
    const MISSION_TARGET& t = MissionTargets[target];
    const int64_t dx = int64_t(t.X) - car.position[0], dz = int64_t(t.Z) - car.position[2];
    // The base lies square to the target's direction, each half a quarter of the distance,
    // rounded. For dx = 40000, dz = 0 this gives (0, -10000), and the other end is its negative.
    int64_t bx = (dz + 2) >> 2, bz = (2 - dx) >> 2;
    const int64_t baseLength = OctagonalLength(int32_t(bx), int32_t(bz));
    if (baseLength > MARKER_BASE_LENGTH) bx = bx * MARKER_BASE_LENGTH / baseLength, bz = bz * MARKER_BASE_LENGTH / baseLength;
    const int32_t length = OctagonalLength(int32_t(dx), int32_t(dz));
    if (length < MARKER_FULL_LENGTH) {
        // Points 1 and 2 are both the target itself, so one triangle with a sharp tip is enough.
        const int32_t offsets[4][2] = {{int32_t(bx), int32_t(bz)}, {int32_t(dx), int32_t(dz)}, {int32_t(dx), int32_t(dz)},
                                       {int32_t(-bx), int32_t(-bz)}};
        static const int triangle[1][3] = {{0, 3, 1}};
        DrawMarkerPoints(offsets, triangle, 1);
        return;
    }
    // Each long side is cut at 116 / a of its length. For dx = 300000, dz = 0 the base is held to
    // 22500 either way and a is 200, so the tip ends at x = 174000, 9450 either way. The products
    // need 64 bits for far targets.
    const int64_t a = length / 1500;
    const int32_t offsets[4][2] = {{int32_t(bx), int32_t(bz)},
                                   {int32_t(bx + (dx - bx) * MARKER_TIP_CUT / a), int32_t(bz + (dz - bz) * MARKER_TIP_CUT / a)},
                                   {int32_t(-bx + (dx + bx) * MARKER_TIP_CUT / a), int32_t(-bz + (dz + bz) * MARKER_TIP_CUT / a)},
                                   {int32_t(-bx), int32_t(-bz)}};
    // The two triangles share the edge 0-2 and don't overlap; an overlap would be darkened twice.
    static const int triangles[2][3] = {{0, 1, 2}, {2, 3, 0}};
    DrawMarkerPoints(offsets, triangles, 2);
}

// ---- North ---------------------------------------------------------------------------------

static FLOAT_POINT Offset(FLOAT_POINT p, float x, float y) { return {p.x + x, p.y + y}; }

// Three joined strokes: left side, diagonal, right side. The letter moves with the arrow but stays
// upright.
static void DrawNorthLetter(FLOAT_POINT at, float grey) {
    const float z = ViewWindowScale;
    const FLOAT_POINT p[4] = {Offset(at, -2 * z, 3 * z), Offset(at, -2 * z, -3 * z), Offset(at, 2 * z, 3 * z),
                              Offset(at, 2 * z, -3 * z)};
    for (int k = 0; k < 3; k++) DrawOpaqueLine(p[k], p[k + 1], grey);
}

static void DrawRadarNorthMarker() {
    // CurrentCity indexes CityNorth directly, so a city outside the table gets no arrow.
    if (CurrentCity < 0 || CurrentCity >= OVERHEAD_MAP_CITY_COUNT) return;
    const float nx = float(CityNorth[CurrentCity][0]), ny = float(CityNorth[CurrentCity][1]);
    const FLOAT_POINT t = TurnedByHeading(nx, ny);
    const float vx = t.x * ViewWindowScale, vy = t.y * ViewWindowScale;
    const float grey = Night ? 220.0f : 255.0f;
    const FLOAT_POINT tip = Offset(RadarCentre, vx, vy);
    DrawOpaqueLine(tip, Offset(RadarCentre, (vx + 2) / 4, (vy + 2) / 4), grey);
    // The barbs run back from the tip at 45 degrees to the shaft, 171 / 1024 being about a sixth.
    // For v = (0, -20) they are about (-3.3, 3.3) and (3.3, 3.3).
    const float m = (vy - vx) * 171.0f / 1024.0f, o = (-vx - vy) * 171.0f / 1024.0f;
    DrawOpaqueLine(tip, Offset(tip, m, o), grey);
    DrawOpaqueLine(tip, Offset(tip, o, -m), grey);
    // The letter sits a quarter of the arrow's length beyond its tip; the 8 adds half a pixel.
    DrawNorthLetter(Offset(RadarCentre, (20 * vx + 8) / 16, (20 * vy + 8) / 16), grey);
}

void DrawRadarMarkers() {
    DrawRadarPlayer();
    DrawRadarTargets();
    DrawRadarCops();
    const int nearest = FindNearestRadarTarget();
    // With no target the index is -1 and must not reach the marker, which uses it unchecked.
    if (nearest >= 0) DrawRadarTargetMarker(nearest);
    DrawRadarNorthMarker();
}
