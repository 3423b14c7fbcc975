// The vertex layout every car body of our levels shares, player's and traffic cars alike. The
// player's car types carry no denting file rows of their own: their built-in dent lists are
// made from this layout, and the level writers build the bodies on it, so a zone's list always
// names the corners that lie in that zone.
#pragma once

#include <cstdint>

#include "vehicles/denting.h"

// Stations across the car, front to rear; at each, a bottom and a top vertex on both sides.
constexpr int BODY_STATIONS = 13;
enum BODY_REGION : uint8_t { BODY_FRONT, BODY_MIDDLE, BODY_REAR };
constexpr BODY_REGION BodyStationRegions[BODY_STATIONS] = {BODY_FRONT,  BODY_FRONT, BODY_FRONT, BODY_FRONT, BODY_FRONT,
                                                           BODY_MIDDLE, BODY_MIDDLE, BODY_REAR, BODY_REAR,  BODY_REAR,
                                                           BODY_REAR,   BODY_REAR,   BODY_REAR};

// Side 0 is the body's -x side, side 1 its +x side.
constexpr int BodySideVertex(int station, int side, int top) { return (station * 2 + side) * 2 + top; }
constexpr int BODY_ROOF_FIRST = BODY_STATIONS * 4;       // front -x, front +x, rear -x, rear +x
constexpr int BODY_HEADLAMP_FIRST = BODY_ROOF_FIRST + 4;  // two lamps of four corners, -x lamp first
constexpr int BODY_TAIL_LAMP_FIRST = BODY_HEADLAMP_FIRST + 8;
constexpr int BODY_ROOF_BAR_FIRST = BODY_TAIL_LAMP_FIRST + 8;  // eight corners; bit 0 +x, bit 1 rear, bit 2 top
constexpr int BODY_DASH_FIRST = BODY_ROOF_BAR_FIRST + 8;  // front -x, front +x, rear -x, rear +x
constexpr int BODY_VERTEX_COUNT = BODY_DASH_FIRST + 4;

// The region and side of a vertex of the layout; the roof counts as the middle.
constexpr BODY_REGION BodyVertexRegion(int v) {
    if (v < BODY_ROOF_FIRST) return BodyStationRegions[v / 4];
    if (v < BODY_HEADLAMP_FIRST) return BODY_MIDDLE;
    if (v < BODY_TAIL_LAMP_FIRST) return BODY_FRONT;
    if (v < BODY_ROOF_BAR_FIRST) return BODY_REAR;
    return BODY_MIDDLE;  // the roof bar and the dashboard
}
constexpr int BodyVertexSide(int v) {
    if (v < BODY_ROOF_FIRST) return (v / 2) & 1;
    if (v < BODY_HEADLAMP_FIRST) return (v - BODY_ROOF_FIRST) & 1;
    if (v < BODY_ROOF_BAR_FIRST) return ((v - BODY_HEADLAMP_FIRST) / 4) & 1;
    if (v < BODY_DASH_FIRST) return (v - BODY_ROOF_BAR_FIRST) & 1;
    return (v - BODY_DASH_FIRST) & 1;
}

// The damage zone that dents a vertex: 0 front -x, 1 front +x, 2 side -x, 3 rear +x, 4 rear -x,
// 5 side +x.
constexpr int BodyVertexZone(int v) {
    const int side = BodyVertexSide(v);
    switch (BodyVertexRegion(v)) {
        case BODY_FRONT: return side ? 1 : 0;
        case BODY_REAR: return side ? 3 : 4;
        default: return side ? 5 : 2;
    }
}

// Fills one model's six dent lists from the layout.
inline void FillBodyDentLists(uint8_t lists[DENT_ZONE_COUNT][DENT_ZONE_VERTICES]) {
    int counts[DENT_ZONE_COUNT] = {};
    for (int z = 0; z < DENT_ZONE_COUNT; z++)
        for (int k = 0; k < DENT_ZONE_VERTICES; k++) lists[z][k] = DENT_LIST_END;
    for (int v = 0; v < BODY_VERTEX_COUNT; v++) {
        const int z = BodyVertexZone(v);
        if (counts[z] < DENT_ZONE_VERTICES - 1) lists[z][counts[z]++] = uint8_t(v);
    }
}
