// The full-screen map of the pause menu: the overhead map streamed tile by tile through the
// page of "MAP_X", turned to the city's orientation and stretched so that the city's visible
// area fills the screen, with the player, the targets and an arrow toward the nearest target.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/hud.h"
#include "interface/overlay.h"
#include "interface/overmap.h"
#include "interface/radar_draw.h"
#include "missions/MScript.h"
#include "platform/draw2d.h"
#include "platform/general.h"
#include "world/textures.h"

// Draws the whole overhead map through a single texture page and marks the player and the mission
// targets on it. DrawFullscreenMap checks that the page, the map and the renderer are there, then
// DrawMapTiles copies, uploads and draws one tile after another. Tiles, dots and the arrow all get
// their positions from MapToScreen, which keeps the markers on the map at any city orientation or
// window scale. The page is shared with the radar, so its contents are put back before the targets
// are drawn.
constexpr int32_t ARROW_LENGTH_CAP = 50;

// ---- Coordinates -------------------------------------------------------------------------

FLOAT_POINT MapToScreen(float mapX, float mapY) {
    // Cities 0 and 3 are turned a quarter clockwise and city 1 by half a turn; others stay as
    // stored. With a map height of 1000, (100, 200) becomes (800, 100) in cities 0 and 3. The map
    // area is measured in these turned coordinates.
    float a = mapX, b = mapY;
    if (CurrentCity == 0 || CurrentCity == 3) {
        a = float(OverheadMapHeight) - mapY;
        b = mapX;
    } else if (CurrentCity == 1) {
        a = float(OverheadMapWidth) - mapX;
        b = float(OverheadMapHeight) - mapY;
    }
    // An unset area size counts as 1 to avoid dividing by zero.
    const float w = MapAreaWidth > 0 ? float(MapAreaWidth) : 1.0f, h = MapAreaHeight > 0 ? float(MapAreaHeight) : 1.0f;
    // Gives the share of the area, scaled about the screen's centre. With the area at 100 and 400
    // wide, a = 200 gives 0.25; a window scale of 0.5 pulls that to 0.375, or 240 on a 640-pixel
    // screen.
    const float x = ((640.0f / w * (a - float(MapAreaX))) / 640.0f - 0.5f) * ViewWindowScale + 0.5f;
    const float y = ((480.0f / h * (b - float(MapAreaY))) / 480.0f - 0.5f) * ViewWindowScale + 0.5f;
    return {x * float(ScreenWidth), y * float(ScreenHeight)};
}

FLOAT_POINT WorldToMapScreen(float x, float z) {
    // A map pixel covers 1500 world units, the world's origin lies at the map's middle, and z runs
    // against map y. On a 1000 x 1000 map, x = 3000 and z = 3000 fall at (502, 498).
    return MapToScreen(x / 1500.0f + float(OverheadMapWidth / 2), z / -1500.0f + float(OverheadMapHeight / 2));
}

// Turns the points about their own origin, then moves them to the centre. Both coordinates are
// read before the result is stored, so out may be the same array as points.
void RotatePoints(const FLOAT_POINT* points, FLOAT_POINT* out, int n, FLOAT_POINT centre, int32_t angle) {
    float s, c;
    GetRadarTurn(angle, &s, &c);
    for (int k = 0; k < n; k++) {
        const float x = points[k].x, y = points[k].y;
        out[k] = {x * c - y * s + centre.x, x * s + y * c + centre.y};
    }
}

// ---- Tiles ---------------------------------------------------------------------------------

// The tile at (x, y), w x h map pixels, into the top-left of the page image, then to the board.
static void DownloadPageFromBmp(int page, const uint8_t* pixels, int32_t x, int32_t y, int32_t w, int32_t h,
                                int32_t mapWidth) {
    uint8_t* image = reinterpret_cast<uint8_t*>(MapPageBuffer);
    // Source rows are mapWidth apart and page rows MAP_PAGE_SIDE apart. A narrower edge tile
    // leaves old texels beside it, which DrawMapTile does not draw.
    for (int32_t row = 0; row < h; row++) std::memcpy(image + row * MAP_PAGE_SIDE, pixels + (y + row) * mapWidth + x, size_t(w));
    RefreshTexturePage(page, image);
}

static void DownloadPageFromBmp16(int page, const uint16_t* pixels, int32_t x, int32_t y, int32_t w, int32_t h,
                                  int32_t mapWidth) {
    // Pointers count 16-bit pixels here, so only the copy length is doubled into bytes.
    for (int32_t row = 0; row < h; row++)
        std::memcpy(MapPageBuffer + row * MAP_PAGE_SIDE, pixels + (y + row) * mapWidth + x, size_t(w) * 2);
    RefreshEmulatedTexture(page, MapPageBuffer);
}

static void DrawMapTile(float x, float y, float w, float h, float left, float top, float right, float bottom, int page) {
    const FLOAT_POINT p[4] = {MapToScreen(x, y), MapToScreen(x + w, y), MapToScreen(x + w, y + h), MapToScreen(x, y + h)};
    // Half a texel is kept from the tile's edges so that filtering does not reach the texels
    // beyond them. The cap at 255 matters for a full tile: 256 - 0.5 = 255.5 becomes 255.
    const float u0 = left + 0.5f, v0 = top + 0.5f;
    const float u1 = std::min(right - 0.5f, 255.0f), v1 = std::min(bottom - 0.5f, 255.0f);
    const float texels[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    GrVertex v[4];
    for (int k = 0; k < 4; k++) {
        v[k] = MakeRadarVertex(p[k].x, p[k].y, {255, 255, 255});
        SetRadarTexels(&v[k], texels[k][0], texels[k][1]);
    }
    UseColourCombine(COMBINE_TEXTURE_TIMES_VERTEX);
    UseBlendMode(BLEND_OPAQUE);
    if (!UseTexturePage(page)) return;
    // The two triangles share the diagonal from corner 0 to corner 2. They are clipped because a
    // tile can reach past the screen's edge.
    RenderInterface.guDrawTriangleWithClip(&v[0], &v[1], &v[2]);
    RenderInterface.guDrawTriangleWithClip(&v[2], &v[3], &v[0]);
    CurrentColorCombine = -1;
}

static void DrawMapTiles(int page) {
    // Subtracting 1 before the division avoids an empty tile when the map is an exact multiple of
    // the page: two pages wide gives indices 0 and 1.
    for (int32_t i = 0; i <= (OverheadMapHeight - 1) / MAP_PAGE_SIDE; i++) {
        for (int32_t j = 0; j <= (OverheadMapWidth - 1) / MAP_PAGE_SIDE; j++) {
            const int32_t x = MAP_PAGE_SIDE * j, y = MAP_PAGE_SIDE * i;
            // The last row and column may be smaller than a page.
            const int32_t w = std::min(MAP_PAGE_SIDE, OverheadMapWidth - x), h = std::min(MAP_PAGE_SIDE, OverheadMapHeight - y);
            if (OverheadMapPixelBytes == 2)
                DownloadPageFromBmp16(page, reinterpret_cast<const uint16_t*>(OverheadMapPixels), x, y, w, h, OverheadMapWidth);
            else
                DownloadPageFromBmp(page, OverheadMapPixels, x, y, w, h, OverheadMapWidth);
            // All tiles use the same page, so a tile must be drawn before the next one is
            // uploaded.
            DrawMapTile(float(x), float(y), float(w), float(h), 0, 0, float(w), float(h), page);
        }
    }
}

// ---- Targets -----------------------------------------------------------------------------

static void DrawMapDot(float x, float z, int r, int g, int b, float scale) {
    const FLOAT_POINT at = WorldToMapScreen(x, z);
    // 0.0015625 is 1/640, so a scale of 1 is one pixel on a 640-wide screen at full window scale.
    DrawDotPair(at.x, at.y, float(ScreenWidth) * 0.0015625f * ViewWindowScale * scale, r, g, b);
}

// Draws a triangle from the player's car whose tip lies at the target. Its base narrows for near
// targets: at a length of 20 each half is 15 * 20 / 50 = 6 wide, and from 50 on it stays at 15.
static void DrawMapTargetArrow(int target) {
    const CAR_STATE& car = Cars[RADAR_CAR];
    const MISSION_TARGET& t = MissionTargets[target];
    const FLOAT_POINT p = WorldToMapScreen(float(car.position[0]), float(car.position[2]));
    const FLOAT_POINT q = WorldToMapScreen(float(t.X), float(t.Z));
    // The window scale is divided out here and multiplied back in the shape, so the cap of 50
    // means the same at any window size.
    const float length = std::hypot(q.x - p.x, q.y - p.y) / ViewWindowScale;
    int32_t angle = ArcTan2(int32_t(q.x - p.x), int32_t(q.y - p.y)) & 0xfff;
    // The shape points along +y, so the angle is turned back by 1024, a quarter of the 4096 steps
    // in a circle. The mask wraps a negative result.
    if (CurrentCity >= 0 && CurrentCity <= 3) angle = (angle - 1024) & 0xfff;
    const float capped = std::min(length, float(ARROW_LENGTH_CAP)), z = ViewWindowScale;
    const FLOAT_POINT shape[3] = {{-15 * capped / ARROW_LENGTH_CAP * z, 0},
                                  {15 * capped / ARROW_LENGTH_CAP * z, 0},
                                  {0, std::nearbyint(length) * z}};
    FLOAT_POINT points[3];
    RotatePoints(shape, points, 3, p, angle);
    const bool filled = CanDarkenByColour();
    const float base = filled ? 48.0f : 32.0f, tip = filled ? 192.0f : 128.0f;
    const RADAR_RGB colours[3] = {{base, base, base}, {base, base, base}, {tip, tip, tip}};
    DrawMarkerTriangle(points, colours, filled);
}

static void DrawMapTargets() {
    SelectPalette(0);
    const CAR_STATE& car = Cars[RADAR_CAR];
    // The dots' size follows the magnitude of the pulse, whatever its sign.
    const float scale = std::fabs(MapPulse);
    DrawMapDot(float(car.position[0]), float(car.position[2]), 255, 255, 255, scale);
    for (const MISSION_TARGET& t : MissionTargets)
        if ((t.Flags & TARGET_ON) && !(t.Flags & TARGET_NO_PULSE)) DrawMapDot(float(t.X), float(t.Z), 255, 0, 0, scale);
    const int nearest = FindNearestRadarTarget();
    if (nearest >= 0) DrawMapTargetArrow(nearest);
}

void DrawFullscreenMap() {
    if (!MapTexture) return WriteDebugLog("DrawFullscreenMap: No target texture set for map data.  Procedure aborted.");
    if (!OverheadMapPixels)
        return WriteDebugLog("DrawFullscreenMap: No source map data to display.  Procedure aborted.");
    if (!RenderInterfaceReady) return;
    const int page = MapTexture->page;
    void* kept = TexturePages[page].pixels;
    // For 8-bit maps the page's pixel pointer is lent to the tile buffer during the upload; the
    // old pointer is kept for restoring below.
    if (OverheadMapPixelBytes == 1) TexturePages[page].pixels = MapPageBuffer;
    SelectPalette(OVERHEAD_MAP_PALETTE);
    DrawMapTiles(page);
    // The page now holds the last tile. A 16-bit map has the radar's texture rebuilt, while an
    // 8-bit one gets its old pixels back and uploaded again.
    if (OverheadMapPixelBytes == 2) {
        UpdateRadarTexture(1);
    } else {
        TexturePages[page].pixels = kept;
        RefreshTexturePage(page, kept);
    }
    DrawMapTargets();
}
