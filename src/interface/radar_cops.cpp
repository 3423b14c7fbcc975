// The police on the radar: a blue square for every cop car near the player with its view cone,
// and the red markers at the bottom of the view toward cops chasing from behind.
#include <cmath>
#include <cstdlib>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/hud.h"
#include "interface/overmap.h"
#include "interface/radar_draw.h"
#include "platform/draw2d.h"
#include "vehicles/cops.h"
#include "vehicles/felony.h"
#include "vehicles/traffic.h"

// Draws cops in two ways that share DrawAdditiveTriangle. DrawRadarCops puts a square and a view
// cone on the radar for cops within reach, while DrawCopIndicators works out which cops are behind
// the player and passes a bearing and brightness to DrawCopIndicator for the screen's lower edge.
constexpr int32_t RADAR_COP_REACH = 45000;
constexpr int32_t ALERT_FELONY = 681;

static bool IsRadarCop(int slot) {
    const TRAFFIC_SLOT& s = TrafficSlots[slot];
    return s.control != CONTROL_FREE && s.control != CONTROL_PARKED && s.copSlot != 0;
}

// The first point takes the apex colour and the other two the far colour. Blending adds to the
// picture, so darker colours look fainter and black would not show.
static void DrawAdditiveTriangle(const FLOAT_POINT* p, RADAR_RGB far, RADAR_RGB apex) {
    GrVertex v[3] = {MakeRadarVertex(p[0].x, p[0].y, apex), MakeRadarVertex(p[1].x, p[1].y, far),
                     MakeRadarVertex(p[2].x, p[2].y, far)};
    UseColourCombine(COMBINE_VERTEX_COLOUR);
    UseBlendMode(BLEND_ADDITIVE);
    RenderInterface.guDrawTriangleWithClip(&v[0], &v[1], &v[2]);
    CurrentColorCombine = -1;
}

// The cone reaches the cops' view distance at their view angle either side of the heading.
static void DrawCopViewCone(int32_t x, int32_t z, int slot) {
    const bool alert = FelonyRating > ALERT_FELONY && (CopsSeePlayer || PursuitState > 0);
    const int32_t heading = TrafficCars[slot].heading, width = CopView.coneWidth;
    const float distance = float(CopView.viewDistance);
    const int32_t angles[2] = {-heading - width / 2 + 1024, width / 2 - heading + 1024};
    // The first point is the cop itself; the loop fills in the two far corners.
    FLOAT_POINT p[3] = {WorldToRadar(float(x), float(z))};
    for (int k = 0; k < 2; k++)
        p[k + 1] = WorldToRadar(float(x) + distance * GetCosine(angles[k]), float(z) + distance * GetSine(angles[k]));
    const RADAR_RGB colour = alert ? RADAR_RGB{80, 0, 0} : RADAR_RGB{80, 80, 80};
    DrawAdditiveTriangle(p, colour, colour);
}

void DrawRadarCops() {
    const float f = float(ScreenWidth) * 0.003125f * ViewWindowScale;
    // The square's side is 2 pixels at width 640 and full scale. Below one pixel, neither squares
    // nor cones are drawn.
    if (f < 1.0f) return;
    const CAR_STATE& player = Cars[RADAR_CAR];
    float s, c;
    GetRadarTurn(player.heading, &s, &c);
    for (int i = 0; i < TRAFFIC_SLOT_COUNT; i++) {
        if (!IsRadarCop(i)) continue;
        const CAR_STATE& cop = TrafficCars[i];
        // The z difference is taken the other way round, because screen y grows downwards.
        const int32_t dx = cop.position[0] - player.position[0], dz = player.position[2] - cop.position[2];
        if (OctagonalLength(dx, dz) >= RADAR_COP_REACH) continue;
        DrawCopViewCone(cop.position[0], cop.position[2], i);
        // The same rotation as the map quad's, which uses the negated heading.
        const float rx = float(dx) * c + float(dz) * s, ry = float(dz) * c - float(dx) * s;
        DrawSolidRect(RadarCentre.x + rx / 1500.0f * RadarScale - f / 2, RadarCentre.y + ry / 1500.0f * RadarScale - f / 2,
                      f, f, 0x0000ff);
    }
}

void DrawCopIndicator(int32_t bearing, int32_t intensity) {
    if (!RenderInterfaceReady) return;
    const float w = float(ScreenWidth), h = float(ScreenHeight), z = ViewWindowScale;
    // Bearing 0 is mid-screen. At width 640 and scale 1, a bearing of 128 gives 480.
    const float x = (float(bearing) * w / 512.0f) * z + w / 2.0f;
    const float base = h / 2.0f * (1.0f + z);
    const float half = w / 640.0f * 22.5f * z, height = h / 480.0f * 45.0f * z;
    const float red = float(intensity < 255 ? intensity : 255);
    const FLOAT_POINT p[3] = {{x, base - height}, {x - half, base}, {x + half, base}};
    DrawAdditiveTriangle(p, {red, 0, 0}, {red, 0, 0});
}

void DrawCopIndicators() {
    const CAR_STATE& player = Cars[RADAR_CAR];
    const int64_t s = FixedSine(player.heading), c = FixedCosine(player.heading);
    for (int i = 0; i < TRAFFIC_SLOT_COUNT; i++) {
        if (TrafficSlots[i].control != CONTROL_COP || TrafficSlots[i].copSlot == 0) continue;
        const int64_t dx = int64_t(TrafficCars[i].physicsPosition[0]) - player.physicsPosition[0];
        const int64_t dz = int64_t(TrafficCars[i].physicsPosition[2]) - player.physicsPosition[2];
        const int64_t lateral = ((c * dx - s * dz + 2048) >> 12) * 3 / 4;
        // Negated, so it is positive for a cop behind the player.
        const int64_t ahead = -((s * dx + c * dz + 2048) >> 12);
        // Keeps a wedge behind the player. It also drops every value of zero or less, so the
        // divisions below can't meet a zero.
        if (std::llabs(lateral) >= ahead) continue;
        // The bearing stays within 265 either way: lateral 100 at 200 gives 133. Brightness falls
        // with distance: 800 gives 374, capped at 255 when drawn, and 8000 gives 163.
        DrawCopIndicator(int32_t(lateral * 266 / ahead), int32_t(262128 / (ahead / 8 + 600)));
    }
}
