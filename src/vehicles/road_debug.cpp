// The lane arrow and the cops' grid and route views.
#include "vehicles/road_debug.h"

#include <cmath>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/transform.h"
#include "frontend/gvars.h"
#include "platform/draw2d.h"
#include "vehicles/cop_routes.h"
#include "vehicles/ground.h"
#include "world/roadbits.h"

// Draws debugging aids: an arrow for the lane at a point, the cops' cost grid as flat squares on
// the screen, and their routes as squares on the ground joined by lines. World points go through
// ProjectWorldPoint, and a shape with a corner behind the near plane is dropped whole. A route
// takes two passes, because DrawNodeSquare leaves the screen position in the node and
// DrawRouteDebugLine reads it from both ends.
constexpr float DEBUG_NEAR_DEPTH = 50.0f;
constexpr float DEBUG_LIFT = 20.0f;  // above the ground, so the ground does not hide it
constexpr int16_t NOT_DRAWN = -1;

struct DEBUG_COLOUR {
    float r, g, b;
};

// A world point on the screen, with its depth; false behind the near plane.
static bool ProjectWorldPoint(float x, float y, float z, const DEBUG_COLOUR& colour, GrVertex* out) {
    VECTOR v{x - CameraPosition.x, y - CameraPosition.y, z - CameraPosition.z, 0.0f};
    // The camera matrix is handed over through this global, which stays set to it afterwards.
    CurrentMatrix = &CameraMatrix;
    ApplyMatrixTransposed(&v);
    // Written as a negation so that a depth that is not a number is rejected too. The output
    // vertex is left untouched in that case.
    if (!(v.z >= DEBUG_NEAR_DEPTH)) return false;
    const TRANSFORMED_VERTEX point = ProjectViewPoint(v.x, v.y, v.z);
    *out = GrVertex{};
    out->x = point.x;
    out->y = point.y;
    out->oow = point.oow;
    out->r = colour.r;
    out->g = colour.g;
    out->b = colour.b;
    out->a = 255.0f;
    return true;
}

static float GroundLevel(float x, float z) {
    VECTOR at{x, 0.0f, z, 0.0f};
    // World y is negative upward, so subtracting raises the point: ground 100 high gives -120.
    return -float(GetGroundHeight(&at)) - DEBUG_LIFT;
}

static void UseDebugDrawing() {
    UseColourCombine(COMBINE_VERTEX_COLOUR);
    UseBlendMode(BLEND_OPAQUE);
}

// ---- The lane arrow --------------------------------------------------------------------------

void DrawLaneArrow(const VECTOR* point) {
    const int direction = GetLaneDirectionAt(point->x, point->z);
    // A negative direction means no arrow, and it must return before it can index the table below.
    if (direction < 0) return;
    // Along the lane (dx, dz) and across it (dz, -dx).
    static const float along[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    const float dx = along[direction][0], dz = along[direction][1];
    const float tip[2] = {point->x + 500.0f * dx, point->z + 500.0f * dz};
    // For direction 0, along +z, the tip is 500 ahead and the two back corners are 250 behind and
    // 250 to either side. All three share the height found under the point, so the arrow stays
    // level on a slope.
    const float left[2] = {point->x - 250.0f * dx + 250.0f * dz, point->z - 250.0f * dz - 250.0f * dx};
    const float right[2] = {point->x - 250.0f * dx - 250.0f * dz, point->z - 250.0f * dz + 250.0f * dx};
    const float y = GroundLevel(point->x, point->z);
    const DEBUG_COLOUR yellow = {255.0f, 255.0f, 0.0f};
    GrVertex corners[3];
    if (!ProjectWorldPoint(tip[0], y, tip[1], yellow, &corners[0]) ||
        !ProjectWorldPoint(left[0], y, left[1], yellow, &corners[1]) ||
        !ProjectWorldPoint(right[0], y, right[1], yellow, &corners[2]))
        return;
    UseDebugDrawing();
    RenderInterface.guDrawTriangleWithClip(&corners[0], &corners[1], &corners[2]);
}

// ---- The search window -----------------------------------------------------------------------

constexpr uint32_t GRID_CHEAP = 0x000040, GRID_ROAD = 0x007f00, GRID_BLOCKED = 0x7f0000, GRID_CENTRE = 0x7f7f7f;
constexpr uint32_t GRID_CAR = 0x7f0000, GRID_CAR_ON_ROAD = 0x7f7f00;
constexpr float GRID_CELL_PIXELS = 4.0f;

static uint32_t GetPlainCellColour(int32_t cell) {
    // The centre is tested first, so it keeps its own colour whatever its cost.
    if (cell == COP_GRID_CENTRE) return GRID_CENTRE;
    const int32_t cost = CopCostGrid[cell];
    if (cost >= COP_COST_BLOCKED) return GRID_BLOCKED;
    return cost == 3 ? GRID_CHEAP : GRID_ROAD;
}

void DrawCopGridDebug() {
    // The order must match the offsets below: bit 0 of q moves half a cell in x and bit 1 half a
    // cell in y. So q = 3, the far right quarter, lands 2 pixels along both axes of a 4 pixel
    // cell.
    static const int32_t quarters[4] = {COP_QUARTER_NEAR_LEFT, COP_QUARTER_NEAR_RIGHT, COP_QUARTER_FAR_LEFT,
                                        COP_QUARTER_FAR_RIGHT};
    for (int32_t row = 0; row < COP_GRID_SIDE; row++)
        for (int32_t column = 0; column < COP_GRID_SIDE; column++) {
            const int32_t cell = row * COP_GRID_SIDE + column;
            const float x = GRID_CELL_PIXELS * float(column), y = GRID_CELL_PIXELS * float(row);
            const int32_t cost = CopCostGrid[cell];
            // Costs 8 and 9 mark cells with a car in them, which are drawn by quarters. The bits
            // in CopRawGrid tell which quarters are taken, and the others show as road.
            if (cell == COP_GRID_CENTRE || (cost != 8 && cost != 9)) {
                DrawSolidRect(x, y, GRID_CELL_PIXELS, GRID_CELL_PIXELS, GetPlainCellColour(cell));
                continue;
            }
            const uint32_t taken = cost == 8 ? GRID_CAR : GRID_CAR_ON_ROAD;
            for (int q = 0; q < 4; q++) {
                const float half = GRID_CELL_PIXELS / 2;
                const uint32_t colour = (CopRawGrid[cell] & quarters[q]) ? taken : GRID_ROAD;
                DrawSolidRect(x + half * float(q & 1), y + half * float(q >> 1), half, half, colour);
            }
        }
}

// ---- Routes ----------------------------------------------------------------------------------

static DEBUG_COLOUR GetNodeColour(const COP_ROUTE_NODE& node, int highlight) {
    // The order sets the precedence: highlight hides the kept colour, and kept hides the corner
    // colour.
    if (highlight) return {255.0f, 255.0f, 255.0f};
    if (node.kept) return {0.0f, 0.0f, 255.0f};
    if (node.corner) return {255.0f, 255.0f, 0.0f};
    return {0.0f, 255.0f, 0.0f};
}

static void DrawNodeSquare(COP_ROUTE_NODE* node, int highlight) {
    // The mark goes in first, so that an early return leaves it standing and lines to this node
    // are skipped instead of using a position from an earlier call.
    node->screenX = node->screenY = NOT_DRAWN;
    const float x = float(node->x), z = float(node->z), y = GroundLevel(x, z);
    const DEBUG_COLOUR colour = GetNodeColour(*node, highlight);
    GrVertex centre, corners[4];
    static const float offsets[4][2] = {{-250, -250}, {250, -250}, {250, 250}, {-250, 250}};
    if (!ProjectWorldPoint(x, y, z, colour, &centre)) return;
    for (int k = 0; k < 4; k++)
        if (!ProjectWorldPoint(x + offsets[k][0], y, z + offsets[k][1], colour, &corners[k])) return;
    // The corners run round the square, so the two triangles share the diagonal from 0 to 2.
    RenderInterface.guDrawTriangleWithClip(&corners[0], &corners[1], &corners[2]);
    RenderInterface.guDrawTriangleWithClip(&corners[0], &corners[2], &corners[3]);
    node->screenX = int16_t(std::lround(centre.x));
    node->screenY = int16_t(std::lround(centre.y));
}

void DrawRouteDebugLine(const COP_ROUTE_NODE* from, const COP_ROUTE_NODE* to, int highlight) {
    // Testing screenX alone is enough, since DrawNodeSquare sets both coordinates together.
    if (!from || !to || from->screenX == NOT_DRAWN || to->screenX == NOT_DRAWN) return;
    const float shade = highlight ? 255.0f : 160.0f;
    GrVertex a{}, b{};
    a.x = float(from->screenX);
    a.y = float(from->screenY);
    b.x = float(to->screenX);
    b.y = float(to->screenY);
    for (GrVertex* v : {&a, &b}) {
        v->r = v->g = v->b = shade;
        v->a = 255.0f;
        v->oow = Get2DVertexW();
    }
    UseDebugDrawing();
    RenderInterface.grDrawLine(&a, &b);
}

void DrawCopRouteDebug(COP_ROUTE_NODE* route, int highlight) {
    UseDebugDrawing();
    // The guard ends each pass after COP_ROUTE_NODES nodes, so a list that links back on itself
    // cannot loop forever.
    int guard = 0;
    for (COP_ROUTE_NODE* node = route; node && guard < COP_ROUTE_NODES; node = node->next, guard++)
        DrawNodeSquare(node, highlight);
    guard = 0;
    for (COP_ROUTE_NODE* node = route; node && node->next && guard < COP_ROUTE_NODES; node = node->next, guard++)
        DrawRouteDebugLine(node, node->next, highlight);
}

void DrawCopDebugViews() {
    if (!ShowCopRoutes || OptionToggles.CheatOverheadView) return;
    // The grid is shared by the cops and drawn once, while routes are drawn per cop and
    // highlighted for one in close pursuit.
    DrawCopGridDebug();
    for (COP_STATE& cop : CopSlots)
        if (cop.inUse && cop.routeValid) DrawCopRouteDebug(&cop.nodes[0], cop.closePursuit);
}
