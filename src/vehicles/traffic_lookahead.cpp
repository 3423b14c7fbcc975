// What a traffic car sees around it: the car ahead in its lane, the box ahead of it, and the
// cars approaching the junction it wants to enter.
#include <cstdlib>

#include "frontend/config.h"
#include "platform/maths.h"
#include "vehicles/traffic_internal.h"

// Answers whether a car may go on: is its lane clear, is the box ahead empty, and may it enter the
// junction. The first two feed the braking, the third the clearance. Junction tests list the cars
// that matter in the two shared arrays here and then judge each by a rule for the turn. Every
// FindCarsApproaching call overwrites the arrays, so one list must be used up before the next is
// made.
static int32_t ApproachDistances[TRAFFIC_SLOT_COUNT];
static int32_t ApproachSlots[TRAFFIC_SLOT_COUNT];

constexpr int32_t APPROACH_LIMIT = 15000;
// Added to a slot number to tell cars already cleared into the junction from those still
// approaching; slot numbers must therefore stay below 128.
constexpr int32_t MARKED = 0x80;

// ---- The car ahead ---------------------------------------------------------------------------

static int32_t CellsAhead(const TRAFFIC_SLOT& own, const TRAFFIC_SLOT& other) {
    // Positive means in front of the car, whichever way it drives.
    switch (own.direction & 3) {
        case 0: return other.cellZ - own.cellZ;
        case 1: return other.cellX - own.cellX;
        case 2: return own.cellZ - other.cellZ;
        default: return own.cellX - other.cellX;
    }
}

// Returns the first match in slot order, not the nearest one, or -1. Callers here only ask whether
// there is one.
int32_t FindCarAhead(int32_t slot, int32_t cells) {
    TRAFFIC_SLOT& own = TrafficSlots[slot];
    if (own.turnStarted) return -1;
    RefreshSlotCell(slot);
    for (int32_t i = 0; i < TRAFFIC_SLOT_COUNT; i++) {
        if (i == slot || !IsSlotInUse(i)) continue;
        const TRAFFIC_SLOT& other = TrafficSlots[i];
        if (other.control == CONTROL_PARKED || other.road != own.road || other.direction != own.direction ||
            other.lane != own.lane)
            continue;
        // The other car's cell may be stale, so it is refreshed before measuring.
        RefreshSlotCell(i);
        const int32_t ahead = CellsAhead(own, other);
        // A car in the same cell gives 0 and does not count as ahead.
        if (ahead > 0 && ahead <= cells) return i;
    }
    return -1;
}

// ---- The box ahead ---------------------------------------------------------------------------

static bool IsNearAxis(int32_t h) {
    // Within 31 units of one of the four axes: 993..1055 is 1024 plus or minus 31, and 4065 is
    // 4096 less 31.
    return h >= 4065 || h <= 31 || (h >= 993 && h <= 1055) || (h >= 2017 && h <= 2079) || (h >= 3041 && h <= 3103);
}

static void GetFootprint(const CAR_STATE& car, float corners[4][2]) {
    // One table entry covers four heading units: heading 1030 uses entry 257.
    const CAR_CORNER* k = CarCornerTable[(car.heading & 0xfff) / 4];
    for (int i = 0; i < 4; i++) {
        corners[i][0] = float(car.position[0] + k[i].x);
        corners[i][1] = float(car.position[2] + k[i].z);
    }
}

// Holds one of two forms, chosen by `aligned`. In the oriented form a point is inside when n .
// point is at most d on all four lines.
struct LOOK_BOX {
    bool aligned;
    float x0, z0, x1, z1;  // the aligned box
    float n[4][2];         // the oriented box's outward normals
    float d[4];            // and n . point on each line
};

static LOOK_BOX MakeLookBox(const TRAFFIC_SLOT& s, const CAR_STATE& car, bool turning) {
    const float halfWidth = turning ? 180.0f : 450.0f;
    // The look-ahead grows with speed: 3880 units at 130 when driving, 960 at 60 when turning,
    // where a long box would catch cars the turn never meets.
    const float length = float(turning ? s.speed + 900 : 16 * s.speed + 1800);
    const float px = float(car.position[0]), pz = float(car.position[2]);
    // With the negated heading, (c, sn) points to the car's right and (-sn, c) ahead.
    const int32_t h = -car.heading & 0xfff;
    LOOK_BOX box{};
    box.aligned = !turning && IsNearAxis(h);
    if (box.aligned) {
        // Starts as a point at the car's centre, then grows forwards by the length and sideways by
        // half the width.
        box.x0 = box.x1 = px;
        box.z0 = box.z1 = pz;
        switch (s.direction & 3) {
            case 0: box.z1 += length; box.x0 -= halfWidth; box.x1 += halfWidth; break;
            case 1: box.x1 += length; box.z0 -= halfWidth; box.z1 += halfWidth; break;
            case 2: box.z0 -= length; box.x0 -= halfWidth; box.x1 += halfWidth; break;
            default: box.x0 -= length; box.z0 -= halfWidth; box.z1 += halfWidth; break;
        }
        return box;
    }
    const float c = GetCosine(h), sn = GetSine(h);
    const float normals[4][2] = {{-c, -sn}, {c, sn}, {-sn, c}, {sn, -c}};
    // One point on each edge, in the order of the normals: left, right, far end, and the car's own
    // centre for the rear.
    const float points[4][2] = {{px - halfWidth * c, pz - halfWidth * sn},
                                {px + halfWidth * c, pz + halfWidth * sn},
                                {px - sn * length, pz + c * length},
                                {px, pz}};
    for (int i = 0; i < 4; i++) {
        box.n[i][0] = normals[i][0];
        box.n[i][1] = normals[i][1];
        box.d[i] = normals[i][0] * points[i][0] + normals[i][1] * points[i][1];
    }
    return box;
}

static bool Overlaps(const LOOK_BOX& box, const float k[4][2]) {
    if (box.aligned) {
        // The ranges overlap on an axis when some corner is past the low edge and some corner is
        // short of the high one. Corners at x 900..1300 against a box of 0..850 fail highX.
        bool lowX = false, highX = false, lowZ = false, highZ = false;
        for (int i = 0; i < 4; i++) {
            lowX |= k[i][0] >= box.x0;
            highX |= k[i][0] <= box.x1;
            lowZ |= k[i][1] >= box.z0;
            highZ |= k[i][1] <= box.z1;
        }
        return lowX && highX && lowZ && highZ;
    }
    // The car is clear only if all its corners lie beyond one and the same edge. The car's own
    // edges are not tried, so one standing diagonally off a corner of the box can still count as
    // in the way.
    for (int line = 0; line < 4; line++) {
        bool allBeyond = true;
        for (int i = 0; i < 4 && allBeyond; i++)
            allBeyond = box.n[line][0] * k[i][0] + box.n[line][1] * k[i][1] > box.d[line];
        if (allBeyond) return false;
    }
    return true;
}

static bool IsWithinReach(const CAR_STATE& a, const CAR_STATE& b, int32_t length) {
    return std::abs(a.position[0] - b.position[0]) < length && std::abs(a.position[2] - b.position[2]) < length;
}

int IsWayAheadBlocked(int32_t slot) {
    const TRAFFIC_SLOT& s = TrafficSlots[slot];
    const CAR_STATE& car = TrafficCars[slot];
    const bool turning = s.control == CONTROL_TURNING;
    if (!turning && FindCarAhead(slot, 1) >= 0) return 1;
    // The same formula as in MakeLookBox; both must change together, or the reach test would drop
    // cars the box still covers.
    const int32_t length = turning ? s.speed + 900 : 16 * s.speed + 1800;
    const LOOK_BOX box = MakeLookBox(s, car, turning);
    float k[4][2];
    if (IsWithinReach(car, Cars[PLAYER_CAR], length)) {
        GetFootprint(Cars[PLAYER_CAR], k);
        if (Overlaps(box, k)) return 1;
    }
    // The player is tested first, outside the pool, since Cars and TrafficCars are separate
    // arrays.
    for (int32_t i = 0; i < GetUsedSlotCount(); i++) {
        if (i == slot || !IsSlotInUse(i) || !IsWithinReach(car, TrafficCars[i], length)) continue;
        GetFootprint(TrafficCars[i], k);
        if (!Overlaps(box, k)) continue;
        const TRAFFIC_SLOT& o = TrafficSlots[i];
        // A car parked along the kerb beside the lane does not stop the traffic.
        if (box.aligned && o.control == CONTROL_PARKED && o.direction == s.direction && !o.hit) continue;
        return 1;
    }
    return 0;
}

// ---- Junction admission ----------------------------------------------------------------------

static int32_t FindCarsApproaching(int32_t own, int32_t road, int32_t direction, int32_t junction) {
    int32_t n = 0;
    for (int32_t i = 0; i < GetUsedSlotCount(); i++) {
        if (i == own || !IsSlotInUse(i)) continue;
        const TRAFFIC_SLOT& o = TrafficSlots[i];
        if (road >= 0 && o.road == road) {
            // On the watched road a car counts when it drives in the given direction or has that
            // direction as its exit.
            if (int32_t(o.direction) != direction && o.exit != direction) continue;
            ApproachSlots[n] = i;
            ApproachDistances[n++] = o.junctionDistance;
        } else if (o.road != road && o.cleared && o.junctionAhead == junction) {
            ApproachSlots[n] = i + MARKED;
            ApproachDistances[n++] = -1;
        }
    }
    return n;
}

// A listed car stops us: marked ones always, the others as the rule says.
using STOP_RULE = bool (*)(const TRAFFIC_SLOT& listed, const TRAFFIC_SLOT& own, int32_t distance);

static bool AnyStops(int32_t slot, int32_t road, int32_t direction, STOP_RULE rule) {
    const TRAFFIC_SLOT& own = TrafficSlots[slot];
    const int32_t n = FindCarsApproaching(slot, road, direction, own.junctionAhead);
    for (int32_t i = 0; i < n; i++) {
        if (ApproachDistances[i] >= APPROACH_LIMIT) continue;
        // Tested before the rule, since a marked number is not a valid index into TrafficSlots.
        if (ApproachSlots[i] >= MARKED) return true;
        if (rule(TrafficSlots[ApproachSlots[i]], own, ApproachDistances[i])) return true;
    }
    return false;
}

static const JUNCTION* JunctionAhead(const TRAFFIC_SLOT& s) {
    return s.junctionAhead >= 0 && s.junctionAhead < JunctionCount ? &Junctions[s.junctionAhead] : nullptr;
}

int MayEnterJunction(int32_t slot) {
    const TRAFFIC_SLOT& s = TrafficSlots[slot];
    const JUNCTION* j = JunctionAhead(s);
    if (!j) return 0;
    // Cars coming from the left arm drive in direction R, those from the right arm in direction L;
    // hence the crossed pairs below.
    const int32_t d = int32_t(s.direction), L = LeftOf(d), R = RightOf(d);
    const int32_t roadL = j->arms[L].road, roadR = j->arms[R].road;
    if (s.turn == 0) {
        if (AnyStops(slot, roadL, R, [](const TRAFFIC_SLOT& o, const TRAFFIC_SLOT& own, int32_t) {
                // A standing car does not count, so cars waiting at several arms do not hold each
                // other up through this rule.
                return o.speed != 0 && o.nextRoad != own.nextRoad;
            }))
            return 0;
        if (AnyStops(slot, roadR, L, [](const TRAFFIC_SLOT& o, const TRAFFIC_SLOT&, int32_t) { return o.speed != 0; }))
            return 0;
    } else if (s.turn == 1) {
        const int32_t keep = roadR;
        for (int32_t i = 0, n = FindCarsApproaching(slot, roadL, R, s.junctionAhead); i < n; i++) {
            if (ApproachDistances[i] >= APPROACH_LIMIT) continue;
            if (ApproachSlots[i] >= MARKED) return 0;
            const TRAFFIC_SLOT& o = TrafficSlots[ApproachSlots[i]];
            if (o.speed != 0 && o.nextRoad == keep) return 0;
        }
    } else {
        if (AnyStops(slot, roadL, R, [](const TRAFFIC_SLOT& o, const TRAFFIC_SLOT& own, int32_t) {
                return o.speed != 0 && o.nextRoad != own.nextRoad;
            }))
            return 0;
        // A car from the right that turns right leaves by the arm straight ahead of us and never
        // crosses a left turn, so it may be ignored.
        const int32_t across = j->arms[d].road;
        for (int32_t i = 0, n = FindCarsApproaching(slot, roadR, L, s.junctionAhead); i < n; i++) {
            if (ApproachDistances[i] >= APPROACH_LIMIT) continue;
            if (ApproachSlots[i] >= MARKED) return 0;
            const TRAFFIC_SLOT& o = TrafficSlots[ApproachSlots[i]];
            if (o.speed != 0 && o.nextRoad != across) return 0;
        }
    }
    return !IsExitBlocked(slot);
}

int MayTurnLeft(int32_t slot) {
    const TRAFFIC_SLOT& s = TrafficSlots[slot];
    const JUNCTION* j = JunctionAhead(s);
    if (!j) return 0;
    if (j->twoArms) return 1;
    const int32_t d = int32_t(s.direction);
    if (AnyStops(slot, j->arms[d].road, Opposite(d), [](const TRAFFIC_SLOT& o, const TRAFFIC_SLOT&, int32_t distance) {
            // Oncoming cars going straight stop the turn up to the 15000 limit, even when
            // standing; those turning right only when nearer than 9000, and those turning left not
            // at all.
            return o.turn == 0 || (o.turn == 1 && distance < 9000);
        }))
        return 0;
    return !IsExitBlocked(slot);
}

static bool IsEnteringRoad(const TRAFFIC_SLOT& s, int32_t slot) {
    for (int32_t i = 0; i < GetUsedSlotCount(); i++) {
        if (i == slot || !IsSlotInUse(i)) continue;
        const TRAFFIC_SLOT& o = TrafficSlots[i];
        // One car already on the road in that direction is enough, whatever its speed or distance.
        if (o.road == s.nextRoad && o.direction == uint32_t(s.exit)) return true;
        if (o.road != s.nextRoad && o.cleared && o.junctionAhead == s.junctionAhead && o.nextRoad == s.nextRoad)
            return true;
    }
    return false;
}

static bool IsExitCongested(const TRAFFIC_SLOT& s, int32_t slot) {
    // A turning car needs twice the free room behind a slow car that one going straight on does.
    const int32_t room = s.turn == 0 ? 3000 : 6000;
    for (int32_t i = 0; i < GetUsedSlotCount(); i++) {
        if (i == slot) continue;
        const TRAFFIC_SLOT& o = TrafficSlots[i];
        if (o.control == CONTROL_FREE || o.control == CONTROL_PARKED) continue;
        if (o.road == s.nextRoad && o.direction == uint32_t(s.exit) && o.behindDistance < room && o.speed < 30)
            return true;
    }
    return false;
}

int IsExitBlocked(int32_t slot) {
    const TRAFFIC_SLOT& s = TrafficSlots[slot];
    if (!IsRoadNumber(s.nextRoad)) return 0;
    // A road of at most three cells takes one car at a time in a direction, so a queue on it
    // cannot reach back into the junction.
    if (Roads[s.nextRoad].length <= 3 && IsEnteringRoad(s, slot)) return 1;
    return IsExitCongested(s, slot);
}
