// Walking: choosing the next pavement cell, keeping to a lane of it, turning toward the target,
// and the animation that carries the figure forward by its root motion.
#include <cmath>
#include <cstdint>

#include "interface/pause.h"
#include "platform/general.h"
#include "vehicles/cars.h"
#include "vehicles/ground.h"
#include "vehicles/mocap.h"
#include "vehicles/pedestrians.h"
#include "world/roadbits.h"

// Takes walkers from one pavement cell to the next and advances a figure's animation.
// StartOnPavement sets up a fresh record, WalkStep looks ahead and picks the next target, and
// AdvanceAnimation moves the position by the root motion of the frames it passes, so a walker
// nears its target through its yaw alone. Directions come from PedRoadProbe, which must hold the
// values for the pedestrian being handled before a target is chosen.
constexpr int32_t BLEND_TICKS_MAX = 5;
constexpr int32_t HEAD_TURN_LIMIT = 840;

// The result runs from -2048 to 2047, so a difference goes the shorter way round: -3900 becomes
// 196.
static int32_t WrapAngle(int32_t a) { return ((a + 2048) & ANGLE_MASK) - 2048; }

// This is half a turn from the plain bearing: a target along +x gives -1024, masked to 3072.
// MakePedestrianFlee and HeadTurn count on that offset.
static int32_t YawToward(float dx, float dz) { return (-1024 - ArcTan2(int32_t(dz), int32_t(dx))) & ANGLE_MASK; }

static bool IsRoad(float x, float z) { return GetRoadAtPosition(int32_t(x), int32_t(z)) < PED_PAVEMENT; }

// The open pavement neighbours as direction bits.
static int32_t OpenNeighbours() {
    int32_t open = 0;
    // Only the exact value is open; a higher one is not road to IsRoad, yet is not walkable here.
    if (PedRoadProbe[1] == PED_PAVEMENT) open |= PED_TOWARD_MINUS_Z;
    if (PedRoadProbe[2] == PED_PAVEMENT) open |= PED_TOWARD_PLUS_Z;
    if (PedRoadProbe[3] == PED_PAVEMENT) open |= PED_TOWARD_PLUS_X;
    if (PedRoadProbe[4] == PED_PAVEMENT) open |= PED_TOWARD_MINUS_X;
    return open;
}

// One of the set bits, the k-th counting from 8 down, k chosen at random.
static int32_t PickDirection(int32_t open) {
    int32_t count = 0;
    for (int32_t bit = 8; bit; bit >>= 1) count += (open & bit) != 0;
    if (count <= 1) return open;
    // The unsigned casts keep the remainder from going negative. With bits 8 and 2 open, k = 1
    // picks 8 and k = 2 picks 2.
    int32_t k = int32_t(uint32_t(GetRandom()) % uint32_t(count)) + 1;
    for (int32_t bit = 8; bit; bit >>= 1)
        if ((open & bit) && --k == 0) return bit;
    return open;
}

static int32_t Opposite(int32_t direction) {
    switch (direction) {
        case PED_TOWARD_MINUS_X: return PED_TOWARD_PLUS_X;
        case PED_TOWARD_PLUS_X: return PED_TOWARD_MINUS_X;
        case PED_TOWARD_MINUS_Z: return PED_TOWARD_PLUS_Z;
        case PED_TOWARD_PLUS_Z: return PED_TOWARD_MINUS_Z;
        default: return 0;
    }
}

// Cells are centred on multiples of 1500, and floor keeps that true below zero: 800 gives 1500 and
// -800 gives -1500.
static float CellCentre(float v) { return std::floor((v + 750.0f) / 1500.0f) * 1500.0f; }

// Road is looked for on the same hand of each heading. If it is there, the walker keeps 550 from
// the centre on that side, otherwise 350 on the other. Both are under 750, so the walker stays in
// its cell.
void PlaceInLane(PEDESTRIAN* p) {
    const float cx = CellCentre(p->position[0]), cz = CellCentre(p->position[2]);
    float* x = &p->position[0];
    float* z = &p->position[2];
    bool road = false;
    switch (p->direction) {
        case PED_TOWARD_MINUS_X: road = IsRoad(*x, *z - 1500), *z = cz + (road ? -550.0f : 350.0f); break;
        case PED_TOWARD_PLUS_X: road = IsRoad(*x, *z + 1500), *z = cz + (road ? 550.0f : -350.0f); break;
        case PED_TOWARD_MINUS_Z: road = IsRoad(*x + 1500, *z), *x = cx + (road ? 550.0f : -350.0f); break;
        case PED_TOWARD_PLUS_Z: road = IsRoad(*x - 1500, *z), *x = cx + (road ? -550.0f : 350.0f); break;
        default: return;
    }
    if (road) p->flags |= PED_KERB_SIDE;
    else p->flags &= ~PED_KERB_SIDE;
}

// The target is put in the lane of the cell it lies in, judged from that cell.
void PlaceTargetInLane(PEDESTRIAN* p) {
    const float tx = p->target[0], tz = p->target[2];
    const float cx = CellCentre(tx), cz = CellCentre(tz);
    float* x = &p->target[0];
    float* z = &p->target[2];
    switch (p->direction) {
        case PED_TOWARD_MINUS_X:
            if (IsRoad(tx, tz - 1500)) *x = cx - 550, *z = cz - 550;
            else *x = cx - 350, *z = cz + 350;
            break;
        case PED_TOWARD_PLUS_X:
            if (IsRoad(tx, tz + 1500)) *x = cx + 550, *z = cz + 550;
            else *x = cx + 350, *z = cz - 350;
            break;
        case PED_TOWARD_MINUS_Z:
            // The z headings probe the side opposite to the one PlaceInLane probes, so the
            // branches carry swapped lanes; with road on exactly one side both methods choose the
            // same lane.
            if (IsRoad(tx - 1500, tz)) *x = cx - 350, *z = cz - 350;
            else *x = cx + 550, *z = cz - 550;
            break;
        case PED_TOWARD_PLUS_Z:
            if (IsRoad(tx + 1500, tz)) *x = cx + 350, *z = cz + 350;
            else *x = cx - 550, *z = cz + 550;
            break;
        default: break;
    }
}

void FaceTarget(PEDESTRIAN* p) {
    p->angles[0] = 2048;
    p->angles[2] = 0;
    p->heading[0] = p->target[0] - p->position[0];
    p->heading[1] = p->target[1] - p->position[1];
    p->heading[2] = p->target[2] - p->position[2];
    p->angles[1] = int16_t(YawToward(p->heading[0], p->heading[2]));
}

void SetPedestrianState(PEDESTRIAN* p, int32_t state) {
    p->state = state;
    // States count from 1 and the table from 0. A state outside the table gets no frames, and
    // AdvanceAnimation then holds frame 0.
    p->frameCount = state >= 1 && state <= MOCAP_ANIMATIONS ? MocapFrameCounts[state - 1] : 0;
    p->frame = 0;
    p->frameStep = 1;
    p->nextState = 0;
    p->flags &= ~PED_BLENDING;
}

// The target is the centre of the neighbouring cell in the pedestrian's direction.
static void SetTargetCell(PEDESTRIAN* p) {
    const float cx = CellCentre(p->position[0]), cz = CellCentre(p->position[2]);
    float tx = cx, tz = cz;
    switch (p->direction) {
        case PED_TOWARD_MINUS_X: tx -= 1500; break;
        case PED_TOWARD_PLUS_X: tx += 1500; break;
        case PED_TOWARD_MINUS_Z: tz -= 1500; break;
        case PED_TOWARD_PLUS_Z: tz += 1500; break;
        default: break;
    }
    const int32_t point[3] = {int32_t(tx), 0, int32_t(tz)};
    p->target[0] = tx;
    p->target[1] = -float(GetGroundHeightInt(point));
    p->target[2] = tz;
    p->target[3] = 1.0f;
}

static void StartOnPavement(PEDESTRIAN* p, int32_t state) {
    const int32_t open = OpenNeighbours();
    if (!open) {
        FreePedestrian(p);
        return;
    }
    p->direction = PickDirection(open);
    // The order matters: the lane and target need the direction, and FaceTarget needs the final
    // position and target.
    PlaceInLane(p);
    SetTargetCell(p);
    PlaceTargetInLane(p);
    FaceTarget(p);
    SetPedestrianState(p, state);
}

void StartWalking(PEDESTRIAN* p) { StartOnPavement(p, PED_WALKING); }
void StartIdle(PEDESTRIAN* p) { StartOnPavement(p, PED_SITTING); }

void ChooseNextTarget(PEDESTRIAN* p) {
    int32_t open = OpenNeighbours();
    if (!open) {
        FreePedestrian(p);
        return;
    }
    const int32_t back = Opposite(p->direction);
    // Straight on wins whenever it is open, and turning back is left for a dead end. Heading +x
    // (2) with 1 and 8 open drops 1 and takes 8.
    if (open & p->direction) open = p->direction;
    else if (open != back) open &= ~back;
    p->direction = PickDirection(open);
    SetTargetCell(p);
    PlaceTargetInLane(p);
    FaceTarget(p);
}

void TurnTowardTarget(PEDESTRIAN* p) {
    // Uses the heading stored by FaceTarget, not one remeasured on the way. The yaw itself is left
    // alone; only the turn's side, goal and size are recorded.
    const int32_t desired = YawToward(p->heading[0], p->heading[2]);
    const int32_t difference = WrapAngle(desired - p->angles[1]);
    p->flags &= ~(PED_TURN_LEFT | PED_TURN_RIGHT);
    if (difference == 0) return;
    p->flags |= difference < 0 ? PED_TURN_LEFT : PED_TURN_RIGHT;
    p->targetYaw = desired;
    p->turnRemaining = std::abs(difference);
}

void HeadTurn(PEDESTRIAN* p) {
    if (!(p->kind == PED_SITTER || (p->kind == PED_WALKER && p->state == PED_WALKING))) return;
    const CAR_STATE& player = Cars[PLAYER_CAR];
    const int32_t dx = int32_t(p->position[0]) - player.position[0], dz = int32_t(p->position[2]) - player.position[2];
    // With yaws half a turn off, the bearing from the player to the pedestrian is the yaw that
    // faces the player, so 0 means looking straight at the car.
    const int32_t turn = WrapAngle(p->angles[1] - ArcTan2(dx, dz));
    p->headYaw = std::abs(turn) <= HEAD_TURN_LIMIT ? turn : 0;
}

// The root step of one frame turned by the yaw, scaled by k.
static void RootStep(const PEDESTRIAN* p, const MOCAP_FRAME* frame, float k, float* x, float* z) {
    const float s = GetSine(p->angles[1]), c = GetCosine(p->angles[1]);
    *x += (s * frame->root.z + c * frame->root.x) * k;
    *z += (c * frame->root.z - s * frame->root.x) * k;
}

int PassesTargetSoon(const PEDESTRIAN* p, int32_t steps) {
    const int animation = p->state - 1;
    float x = p->position[0], z = p->position[2];
    int32_t frame = p->frame;
    // Runs the animation on at full scale, whereas AdvanceAnimation walks at 0.4, so this looks
    // further ahead than the given steps really carry.
    for (int32_t i = 0; i < steps * p->frameStep && p->frameCount > 0; i++) {
        frame = (frame + 1) % p->frameCount;
        if (const MOCAP_FRAME* f = GetMocapFrame(animation, frame)) RootStep(p, f, 1.0f, &x, &z);
    }
    // Negative once the predicted point lies beyond the line through the target square to the
    // heading; drift to the side does not count.
    return (p->target[0] - x) * p->heading[0] + (p->target[2] - z) * p->heading[2] < 0.0f;
}

void WalkStep(PEDESTRIAN* p) {
    HeadTurn(p);
    if (PassesTargetSoon(p, 5)) {
        const int32_t direction = p->direction;
        const int16_t yaw = p->angles[1];
        ChooseNextTarget(p);
        // ChooseNextTarget may have freed the record, which must then not be written to.
        if (!(p->flags & PED_IN_USE) || p->direction == direction) return;
        // FaceTarget has just snapped the yaw to the new heading; the old yaw is put back so that
        // the turn is measured from it.
        p->angles[1] = yaw;
        TurnTowardTarget(p);
    } else if (!(p->flags & (PED_BLENDING | PED_HEADING_BACK))) {
        TurnTowardTarget(p);
    }
}

void DiveStep(PEDESTRIAN* p) {
    p->flags &= ~(PED_TURN_LEFT | PED_TURN_RIGHT);
    // The switch comes on the last frame, 29 of 30, because AdvanceAnimation would wrap to 0 and
    // the dive would start again.
    if (p->frame + p->frameStep < p->frameCount) return;
    SetPedestrianState(p, PED_WALKING);
    p->headYaw = 0;
}

static float MotionScale(const PEDESTRIAN* p) {
    if (p->state != PED_DIVING) return 0.4f;
    const CAR_STATE& player = Cars[PLAYER_CAR];
    const float distance = float(OctagonalDistance(p->position[0] - float(player.position[0]),
                                                   p->position[2] - float(player.position[2])));
    // The scale is 4 at the player's car and drops by 1 per 275 units, reaching 1 at 825 and
    // staying there.
    return 4.0f - std::fmin(distance / 275.0f, 3.0f);
}

static void CompleteBlend(PEDESTRIAN* p) {
    SetPedestrianState(p, p->nextState);
    p->headYaw = 0;
}

void AdvanceAnimation(PEDESTRIAN* p) {
    const bool blending = (p->flags & PED_BLENDING) != 0;
    if (blending) p->blendTicks = p->blendTicks < 0 ? 0 : p->blendTicks > BLEND_TICKS_MAX ? BLEND_TICKS_MAX : p->blendTicks;
    const int32_t from = p->frame;
    if (!GamePaused) p->frame += p->frameStep;
    if (p->frameCount <= 0) {
        p->frame = 0;
    } else {
        if (!blending) {
            const float k = MotionScale(p);
            // Each frame stepped over adds its root motion, so a larger frameStep loses no ground.
            // While blending, the frame runs on but the figure stays put.
            for (int32_t f = from + 1; f <= p->frame; f++)
                if (const MOCAP_FRAME* frame = GetMocapFrame(p->state - 1, f % p->frameCount))
                    RootStep(p, frame, k, &p->position[0], &p->position[2]);
        }
        p->frame %= p->frameCount;
    }
    if (!blending) return;
    // The test comes before the decrement, so a start of 1 completes on the second call and 5 on
    // the sixth.
    if (p->blendTicks-- == 0) CompleteBlend(p);
}
