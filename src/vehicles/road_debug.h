// Debug views of the road users, drawn over the scene: the lane arrow of a road cell, and the
// cops' search window and routes, shown while ShowCopRoutes is on (a debug key switches it).
#pragma once

#include <cstdint>

#include "platform/maths.h"
#include "vehicles/cops.h"

// A triangle on the ground at the point pointing the way the lane under it runs; nothing off
// a lane or behind the camera. The game does not call it.
void DrawLaneArrow(const VECTOR* point);
// The last search window built, 4 x 4 pixels a cell from the screen's top-left corner,
// coloured by step cost; a cell with a car in it shows which of its quarters the car takes.
void DrawCopGridDebug();
// A route's nodes as squares of 500 units on the ground, kept nodes blue, corner nodes yellow
// and the others green (white when highlighted), joined by lines. Each node keeps where it was
// drawn; a node behind the camera keeps -1.
void DrawCopRouteDebug(COP_ROUTE_NODE* route, int highlight);
// The line between two drawn nodes; nothing when either was not drawn.
void DrawRouteDebugLine(const COP_ROUTE_NODE* from, const COP_ROUTE_NODE* to, int highlight);
// The grid and every valid route, those of cops in close pursuit highlighted, while
// ShowCopRoutes is on and the overhead view is not.
void DrawCopDebugViews();
