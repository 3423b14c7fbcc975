// The radar: a 128 x 128 window of the overhead map around the player, copied into the page of
// "MAP_X" whenever the player enters another map cell, drawn as a quad turning with the car,
// with the player, the mission targets, the nearest target's marker and a north arrow over it.
#include <cmath>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/hud.h"
#include "interface/overlay.h"
#include "interface/overmap.h"
#include "interface/pause.h"
#include "interface/radar_draw.h"
#include "missions/MScript.h"
#include "platform/draw2d.h"
#include "platform/general.h"
#include "vehicles/cars.h"
#include "vehicles/cops.h"
#include "vehicles/felony.h"
#include "world/textures.h"

// Refreshes and draws the radar, with DrawRadar as the entry point. It has UpdateRadarTexture
// refill the map window if needed, draws the frame, narrows the clip window to the radar square,
// draws the turned map and the markers, and then gives the view its clip window back.
// RadarLastCellX and RadarLastCellZ remember which cell the texture was filled for, and RadarFlash
// carries the pursuit flash from one draw to the next.
constexpr int32_t PURSUIT_FELONY = 682;

// The map quad and the cop squares both take their turn from here, so they stay aligned. With the
// overhead cheat on, the result is that of angle 0 and the radar doesn't turn.
void GetRadarTurn(int32_t angle, float* s, float* c) {
    if (OptionToggles.CheatOverheadView) {
        *s = 0.0f;
        *c = 1.0f;
        return;
    }
    *s = GetSine(angle);
    *c = GetCosine(angle);
}

// ---- The map window ---------------------------------------------------------------------

template <typename PIXEL>
static void CopyRadarWindow(PIXEL* to, const PIXEL* map, int32_t left, int32_t top) {
    for (int32_t y = 0; y < RADAR_WINDOW_SIDE; y++) {
        const int32_t row = top + y;
        for (int32_t x = 0; x < RADAR_WINDOW_SIDE; x++) {
            const int32_t column = left + x;
            const bool inside = row >= 0 && row < OverheadMapHeight && column >= 0 && column < OverheadMapWidth;
            // Cells off the map are written as 0, not skipped, or the previous window would show
            // through at the map's edge. With left at -10, the first ten columns are 0 and the
            // eleventh reads map column 0. The two row strides differ: page width for the target,
            // map width for the source.
            to[y * MAP_PAGE_SIDE + x] = inside ? map[row * OverheadMapWidth + column] : PIXEL(0);
        }
    }
}

void CopyRadarWindow8(uint8_t* to, int32_t left, int32_t top) {
    CopyRadarWindow<uint8_t>(to, OverheadMapPixels, left, top);
}

void CopyRadarWindow16(uint16_t* to, int32_t left, int32_t top) {
    CopyRadarWindow<uint16_t>(to, reinterpret_cast<const uint16_t*>(OverheadMapPixels), left, top);
}

// The window must fit its page from the texture's corner.
static bool MapRectFits() {
    // Keeps the message to one log line, although the check runs on every update.
    static bool warned;
    const bool fits = MapTexture->u + RADAR_WINDOW_SIDE <= MAP_PAGE_SIDE && MapTexture->v + RADAR_WINDOW_SIDE <= MAP_PAGE_SIDE;
    if (!fits && !warned) WriteDebugLog("UpdateRadarTexture: MAP_X leaves no room for the radar window on its page");
    warned = warned || !fits;
    return fits;
}

void UpdateRadarTexture(int force) {
    if (!MapTexture || !OverheadMapPixels || !MapRectFits()) return;
    const CAR_STATE& car = Cars[RADAR_CAR];
    const MAP_CELL cell = GetOverheadMapCell(car.position[0], car.position[2], OverheadMapWidth, OverheadMapHeight);
    // Within the same cell the window would come out identical, so the copy is skipped unless
    // forced.
    if (!force && cell.column == RadarLastCellX && cell.row == RadarLastCellZ) return;
    RadarLastCellX = cell.column;
    RadarLastCellZ = cell.row;
    const int page = MapTexture->page;
    // Puts the player's cell in the middle: column 200 gives left 136, so the cell lands on window
    // column 64. Near the map's edge these go negative, which the copy allows for.
    const int32_t left = cell.column - RADAR_WINDOW_SIDE / 2, top = cell.row - RADAR_WINDOW_SIDE / 2;
    const int32_t at = MapTexture->v * MAP_PAGE_SIDE + MapTexture->u;
    // Two-byte maps are built in MapPageBuffer, where the offset counts pixels; one-byte maps go
    // straight into the page's own image.
    if (OverheadMapPixelBytes == 2) {
        CopyRadarWindow16(MapPageBuffer + at, left, top);
        RefreshEmulatedTexture(page, MapPageBuffer);
        return;
    }
    uint8_t* image = static_cast<uint8_t*>(TexturePages[page].pixels);
    if (!image) return;
    CopyRadarWindow8(image + at, left, top);
    RefreshTexturePage(page, image);
}

// ---- The window on the screen -----------------------------------------------------------

static void DrawRadarFrame(float cx, float cy, float r, float e) {
    constexpr uint32_t FRAME = 0x111111;
    // The top and bottom strips include the corners, so the side strips span only 2r and nothing
    // overlaps.
    DrawSolidRect(cx - r - e, cy - r - e, 2 * r + 2 * e, e, FRAME);
    DrawSolidRect(cx - r - e, cy + r, 2 * r + 2 * e, e, FRAME);
    DrawSolidRect(cx - r - e, cy - r, e, 2 * r, FRAME);
    DrawSolidRect(cx + r, cy - r, e, 2 * r, FRAME);
}

static bool InPursuit() { return FelonyRating >= PURSUIT_FELONY && PursuitState >= 1; }

// White, dimmed at night; during a pursuit a flash between blue and red tints.
static RADAR_RGB GetRadarTint() {
    const float base = Night ? 155.0f : 255.0f;
    if (!InPursuit()) return {base, base, base};
    const int32_t p = RadarFlash;
    if (p < 65) {
        // At 64 the factor is 1, which is plain white; at 0 it is 0.5, the strongest blue.
        const float k = float(p / 2 + 32) / 64.0f * base;
        return {k, k, base};
    }
    // The same ramp for red, from 0.5 at 65 up to about 0.98 at 127.
    const float k = float((p - 64) / 2 + 32) / 64.0f * base;
    return {base, k, k};
}

static void DrawRadarMapQuad(float cx, float cy, float q) {
    const TEXTURE_DETAIL& t = *MapTexture;
    float s, c;
    // The map turns against the car's heading, so the car's direction stays fixed on the radar.
    GetRadarTurn(-Cars[RADAR_CAR].heading, &s, &c);
    const RADAR_RGB tint = GetRadarTint();
    const float corners[4][2] = {{-q, -q}, {q, -q}, {q, q}, {-q, q}};
    const float texels[4][2] = {{float(t.u), float(t.v)},
                                {float(t.u + t.width), float(t.v)},
                                {float(t.u + t.width), float(t.v + t.height)},
                                {float(t.u), float(t.v + t.height)}};
    GrVertex v[4];
    for (int k = 0; k < 4; k++) {
        const float x = corners[k][0], y = corners[k][1];
        v[k] = MakeRadarVertex(x * c - y * s + cx, x * s + y * c + cy, tint);
        SetRadarTexels(&v[k], texels[k][0], texels[k][1]);
    }
    UseColourCombine(COMBINE_TEXTURE_TIMES_VERTEX);
    UseBlendMode(BLEND_OPAQUE);
    if (!UseTexturePage(t.page)) return;
    // Corners and texels run round the square in the same order, so the two triangles share the
    // diagonal from 0 to 2.
    RenderInterface.guDrawTriangleWithClip(&v[0], &v[1], &v[2]);
    RenderInterface.guDrawTriangleWithClip(&v[2], &v[3], &v[0]);
}

// Without this, later drawing would stay cut to the radar's square.
static void RestoreViewClip() {
    RenderInterface.grClipWindow(FxU32(ViewWindow.left), FxU32(ViewWindow.top), FxU32(ViewWindow.right),
                                 FxU32(ViewWindow.bottom));
}

void DrawRadar() {
    if (!RenderInterfaceReady) return;
    SelectPalette(OVERHEAD_MAP_PALETTE);
    if (!MapTexture || !OverheadMapPixels) return;
    UpdateRadarTexture(0);
    const float width = float(ScreenWidth);
    const float r = std::nearbyint(width * 0.1f * ViewWindowScale);
    const float cx = std::trunc(RadarCentre.x), cy = std::trunc(RadarCentre.y);
    // Half the quad's side, about 1.42 times r. That is just over the square root of 2, so the
    // turned quad still fills the square at 45 degrees: at width 640 and scale 1, r is 64 and
    // needs 90.5, and q is 91.
    const float q = width * 0.1421875f * ViewWindowScale;
    const float e = ViewWindowScale >= 0.5f ? 2.0f : 1.0f;
    DrawRadarFrame(cx, cy, r, e);
    RenderInterface.grClipWindow(FxU32(cx - r), FxU32(cy - r), FxU32(cx + r), FxU32(cy + r));
    DrawRadarMapQuad(cx, cy, q);
    // Counts down and wraps from 0 to 120, a cycle of 16 draws. It stands still while the game is
    // paused.
    if (!GamePaused) RadarFlash = (RadarFlash - 8) & 0x7f;
    SelectPalette(0);
    DrawRadarMarkers();
    RestoreViewClip();
    CurrentColorCombine = -1;
}
