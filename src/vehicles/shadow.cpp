// The cars' shadows: one darkening quad under a car on flat ground, a grid that follows the
// ground under the player's car, police cars and cars on uneven ground.
#include <cstdlib>

#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/transform.h"
#include "Engine/polygon/polygons.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "vehicles/car_draw.h"
#include "vehicles/cars.h"
#include "vehicles/ground.h"
#include "world/lighting.h"
#include "world/models.h"
#include "world/roadbits.h"
#include "world/textures.h"

// Draws a darkening texture on the ground under a car. DrawCarShadow decides whether there is a
// shadow, sets ShadowColour and the view, and picks the single quad or the grid. Both take ground
// points into camera space with ViewPoint, give up when a point is too far away, and draw their
// quads between BeginShadow and EndShadow. InitCarShadow has to run first, since nothing is drawn
// while the texture pointer is null.
const TEXTURE_DETAIL* CarShadowTexture;

constexpr float SHADOW_NEAR = 50.0f;
constexpr float SHADOW_FAR = 45000.0f;
constexpr float SHADOW_LIFT = 10.0f;
// The least height step between two successive ground points that counts as uneven.
constexpr int32_t UNEVEN_GROUND = 10;
// Room for the larger grid: 10 rows and 8 columns of cells have 11 x 9 = 99 points. A finer grid
// needs this raised.
constexpr int SHADOW_GRID_POINTS = 11 * 9;

// The inset texel rectangle of the shadow texture: its first corner and its spans.
static float ShadowU, ShadowV, ShadowSpanU, ShadowSpanV;
// Set by DrawCarShadow before the vertices are built, as Project copies it into each one.
static float ShadowColour;

void InitCarShadow() {
    CarShadowTexture = FindTexture("CARSHAD");
    if (!CarShadowTexture) return;
    // With u at 0 and a width of 64, u runs from 1.5 to 1.5 + 62 = 63.5, which stays inside the
    // texture's edges.
    ShadowU = float(CarShadowTexture->u) + 1.5f;
    ShadowV = float(CarShadowTexture->v) + 1.5f;
    ShadowSpanU = float(CarShadowTexture->width) - 2.0f;
    ShadowSpanV = float(CarShadowTexture->height) - 2.0f;
}

struct SHADOW_POINT {
    float x, y, z;  // camera space
};

// Ground heights run upwards and the drawing's y downwards, hence the signs: height 200 with the
// lift lies at y -210 before the camera's y is taken off. CurrentMatrix is left on the view.
static SHADOW_POINT ViewPoint(float x, float groundHeight, float z, const MATRIX* view) {
    VECTOR v = {x - CameraPosition.x, -SHADOW_LIFT - CameraPosition.y - groundHeight, z - CameraPosition.z, 0.0f};
    CurrentMatrix = view;
    ApplyMatrix(&v);
    return {v.x, v.y, v.z};
}

static GrVertex Project(const SHADOW_POINT& p, float u, float v) {
    GrVertex out{};
    // The depth rounded to the nearest table entry.
    const TRANSFORMED_VERTEX point = ProjectViewPoint(p.x, p.y, p.z + 0.5f);
    const float w = point.oow;
    out.x = point.x;
    out.y = point.y;
    out.oow = w;
    out.r = out.g = out.b = ShadowColour;
    out.a = 255.0f;
    // Glide interpolates linearly across the screen, so u and v go in multiplied by 1/w to keep
    // the texture in perspective.
    out.tmuvtx[0].sow = u * w;
    out.tmuvtx[0].tow = v * w;
    out.tmuvtx[0].oow = w;
    return out;
}

// Corners in order around the quad; a quad with a corner nearer than the near depth is left out.
static void DrawShadowQuad(const SHADOW_POINT* corners[4], const float uv[4][2]) {
    for (int k = 0; k < 4; k++)
        if (corners[k]->z < SHADOW_NEAR) return;
    GrVertex v[4];
    for (int k = 0; k < 4; k++) v[k] = Project(*corners[k], uv[k][0], uv[k][1]);
    // The two triangles share the diagonal from 0 to 2, which covers the quad only when the
    // corners run round it.
    RenderInterface.guDrawTriangleWithClip(&v[0], &v[1], &v[2]);
    RenderInterface.guDrawTriangleWithClip(&v[0], &v[2], &v[3]);
}

static bool OnSea(const CAR_STATE& c) {
    const int cell = DecodeCellInfo(c.position[0], c.position[2]);
    // A cell outside the table or without a model counts as land, so the shadow is still drawn.
    if (cell < 0 || cell >= MODEL_TABLE_SIZE || !ModelTable[cell]) return false;
    return ModelTable[cell]->flags & MODEL_SEA;
}

// Compares each point with the next one only: heights 0, 9, 18 and 27 count as even, because each
// step is 9.
static bool UnevenGround(const CAR_STATE& c) {
    for (int k = 0; k < 3; k++)
        if (std::abs(c.groundPoints[k][1] - c.groundPoints[k + 1][1]) >= UNEVEN_GROUND) return true;
    return false;
}

// The quads do not write depth, and the bias sets them apart from the road just beneath. Each call
// needs its EndShadow, or these settings carry over into later drawing.
static void BeginShadow(int* oldMask) {
    SelectPolygonTexture(CarShadowTexture->page);
    SetColorCombine(COMBINE_TEXTURE_TIMES_COLOUR);
    SetPolygonBlend(BLEND_DARKEN_BY_COLOUR);
    if (FogOn) RenderInterface.grFogMode(0);
    RenderInterface.grDepthBiasLevel(-768);
    *oldMask = SetDepthMask(0);
}

static void EndShadow(int oldMask) {
    RenderInterface.grDepthBiasLevel(0);
    SetDepthMask(oldMask);
    if (FogOn) RenderInterface.grFogMode(2);
}

// Spans the grid from ground point 0 towards point 1 along the columns and towards point 2 along
// the rows, and looks up the ground height at each grid point. One point past the far depth drops
// the whole shadow, before any drawing state has changed.
static void DrawGridShadow(const CAR_STATE& c, int columns, int rows, const MATRIX* view) {
    static SHADOW_POINT grid[SHADOW_GRID_POINTS];
    // Marks the cache empty, so the first lookup does not use a column left by an earlier caller.
    GroundCache.column = GROUND_CACHE_NONE;
    const float ax = float(c.groundPoints[0][0]), az = float(c.groundPoints[0][2]);
    const float bx = float(c.groundPoints[1][0]), bz = float(c.groundPoints[1][2]);
    const float dx = float(c.groundPoints[2][0]), dz = float(c.groundPoints[2][2]);
    for (int i = 0; i <= rows; i++)
        for (int j = 0; j <= columns; j++) {
            // In the 8 by 10 grid, row 5 and column 4 give 0.5 and 0.5, the middle of the shadow,
            // stored at 5 x 9 + 4 = 49.
            const float fj = float(j) / float(columns), fi = float(i) / float(rows);
            const float x = ax + (bx - ax) * fj + (dx - ax) * fi, z = az + (bz - az) * fj + (dz - az) * fi;
            const VECTOR q = {x, 0.0f, z, 0.0f};
            SHADOW_POINT& p = grid[i * (columns + 1) + j];
            p = ViewPoint(x, GetGroundHeightCached(&q), z, view);
            if (p.z > SHADOW_FAR) return;
        }
    int oldMask;
    BeginShadow(&oldMask);
    const float du = ShadowSpanU / float(columns), dv = ShadowSpanV / float(rows);
    for (int i = 0; i < rows; i++)
        for (int j = 0; j < columns; j++) {
            const int k = i * (columns + 1) + j;
            // Runs round the cell: with 8 columns the first cell has points 0, 1, 10 and 9.
            const SHADOW_POINT* corners[4] = {&grid[k], &grid[k + 1], &grid[k + columns + 2], &grid[k + columns + 1]};
            const float u0 = ShadowU + float(j) * du, v0 = ShadowV + float(i) * dv;
            const float uv[4][2] = {{u0, v0}, {u0 + du, v0}, {u0 + du, v0 + dv}, {u0, v0 + dv}};
            DrawShadowQuad(corners, uv);
        }
    EndShadow(oldMask);
}

static void DrawSimpleShadow(const CAR_STATE& c, const MATRIX* view) {
    SHADOW_POINT points[4];
    // Ground point 2 lies beside 0 and point 3 beside 1, so the last two are swapped to run round
    // the quad.
    static const int corner[4] = {0, 1, 3, 2};
    for (int k = 0; k < 4; k++) {
        const int32_t* g = c.groundPoints[corner[k]];
        points[k] = ViewPoint(float(g[0]), float(g[1]), float(g[2]), view);
        if (points[k].z > SHADOW_FAR) return;
    }
    int oldMask;
    BeginShadow(&oldMask);
    const SHADOW_POINT* corners[4] = {&points[0], &points[1], &points[2], &points[3]};
    const float uv[4][2] = {{ShadowU, ShadowV},
                            {ShadowU + ShadowSpanU, ShadowV},
                            {ShadowU + ShadowSpanU, ShadowV + ShadowSpanV},
                            {ShadowU, ShadowV + ShadowSpanV}};
    DrawShadowQuad(corners, uv);
    EndShadow(oldMask);
}

void DrawCarShadow(int car) {
    if (car < 0 || car >= CAR_COUNT || !ShadowsEnabled || !CarShadowTexture) return;
    const CAR_STATE& c = Cars[car];
    if (OnSea(c)) return;
    if (TrainingGame && car == 1) return;
    ShadowColour = FogOn ? 128.0f : 255.0f;
    // The mirror's view is the camera's with its x turned over.
    MATRIX mirrored = CameraMatrix;
    if (MirrorPass)
        for (float& e : mirrored.m[0]) e = -e;
    const MATRIX* view = MirrorPass ? &mirrored : &CameraMatrix;
    SetCarAlphaMode(0);
    NeedsScreenClip = 1;
    // Without the detail option every car gets the single quad; with it, one of the other
    // conditions is enough for the grid.
    const bool grid = DetailedShadows && (car == 0 || TrainingGame || c.model == 1 || UnevenGround(c));
    if (!grid) return DrawSimpleShadow(c, view);
    // Car 0 and the cars of a training game get 80 cells, the others 30.
    if (car == 0 || TrainingGame)
        DrawGridShadow(c, 8, 10, view);
    else
        DrawGridShadow(c, 5, 6, view);
}
