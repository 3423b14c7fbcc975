// The motel's camera: paths planned over the room's ring of key frames and its close-ups, flown
// on the fly-by spline one tick at a time.
#include <cstdio>

#include "Engine/3dfx/screen.h"
#include "frontend/motel.h"
#include "platform/maths.h"

// Plans and flies the camera's trips between the points below. MoveMotelCamera accepts a trip if
// the link table joins the two points. It copies keys from FlyByKeys into MotelPath, so a fly-by
// file must be read first. StepMotelCamera then moves through the segments until the last counted
// key, where SetMotelCamera settles the view on the target's key A.
const MOTEL_CAMERA_POINT MotelCameraPoints[MOTEL_CAMERA_POINTS] = {
    {0, 5, 6},  {0, 10, 11}, {0, 15, 16}, {0, 20, 21}, {0, 25, 1}, {1, 27, 0}, {1, 28, 1}, {1, 29, 2}, {1, 30, 3},
    {1, 26, 4}, {0, 5, 6},   {0, 10, 1},  {0, 5, 6},   {0, 10, 1}, {0, 5, 6},  {0, 10, 11}, {0, 15, 1},
};

// A listed pair flies up the key numbers, and its reverse flies down. 10 and 11 are listed both
// ways, as are 12 and 13, so those trips run forwards in both directions.
const MOTEL_CAMERA_LINK MotelCameraLinks[MOTEL_CAMERA_LINKS] = {
    {0, 1},   {1, 2},   {2, 3},   {3, 4},   {4, 0},   {0, 5},   {1, 6},   {2, 7},   {3, 8},
    {4, 9},   {10, 11}, {11, 10}, {12, 13}, {13, 12}, {14, 15}, {15, 16}, {16, 14},
};

MOTEL_PATH MotelPath;

constexpr int32_t REPLAN_FRAMES = 30;
constexpr int32_t CLOSE_UP_FRAMES = 50;
constexpr int32_t WRAP_FRAMES = 30;

static int RingSize(int point) { return point < 10 ? 25 : point < 14 ? 10 : 15; }

static bool IsLinked(int from, int to) {
    for (const MOTEL_CAMERA_LINK& link : MotelCameraLinks)
        if (link.from == from && link.to == to) return true;
    return false;
}

static float Dot(const QUATERNION& a, const QUATERNION& b) { return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z; }

// The shorter of the two turns from the key before.
static void TurnTheShortWay(FLYBY_KEY* key, const FLYBY_KEY& before) {
    // A quaternion and its negative give the same orientation, but blending across a negative dot
    // product would swing the long way round.
    if (Dot(key->rotation, before.rotation) >= 0.0f) return;
    key->rotation.x = -key->rotation.x;
    key->rotation.y = -key->rotation.y;
    key->rotation.z = -key->rotation.z;
    key->rotation.w = -key->rotation.w;
}

static const FLYBY_KEY& RingKey(int index) {
    // Static, so the reference handed back for an index out of range stays valid.
    static const FLYBY_KEY none{};
    return index >= 0 && index < FLYBY_KEY_COUNT ? FlyByKeys[index] : none;
}

static void AddPathKey(const FLYBY_KEY& key, int32_t frame) {
    if (MotelPath.stored >= MOTEL_PATH_KEYS) return;
    FLYBY_KEY& added = MotelPath.keys[MotelPath.stored];
    added = key;
    added.frame = frame;
    // Compares with the stored key, which may itself have been negated, so the signs agree along
    // the whole path.
    if (MotelPath.stored > 0) TurnTheShortWay(&added, MotelPath.keys[MotelPath.stored - 1]);
    MotelPath.stored++;
}

void SetMotelCamera(int point) {
    if (point < 0 || point >= MOTEL_CAMERA_POINTS) return;
    const FLYBY_KEY& key = RingKey(MotelCameraPoints[point].keyA);
    SetCameraFromQuaternion(&key.rotation);
    CameraQuaternion = key.rotation;
    FocalLength = FlyByZoom = key.zoom;
    CameraPosition = {key.position[0], key.position[1], key.position[2], 0.0f};
    MotelPath.point = point;
}

// From the segment the camera is on to the target, without going back to a point first.
static void ReplanFromMovingCamera(int target) {
    // While moving, segment is at least 1, so a key before it exists. The old frames are kept,
    // which leaves ticks valid: with next at frame 120, the goal lands at 150 and its lead-out at
    // 180.
    FLYBY_KEY previous = MotelPath.keys[MotelPath.segment - 1], current = MotelPath.keys[MotelPath.segment],
              next = MotelPath.keys[MotelPath.segment + 1];
    MotelPath.stored = 0;
    AddPathKey(previous, previous.frame);
    AddPathKey(current, current.frame);
    AddPathKey(next, next.frame);
    const FLYBY_KEY& goal = RingKey(MotelCameraPoints[target].keyA);
    AddPathKey(goal, next.frame + REPLAN_FRAMES);
    AddPathKey(goal, next.frame + 2 * REPLAN_FRAMES);
    MotelPath.count = 4;
    MotelPath.segment = 1;
}

static void PlanCloseUp(int from, int target) {
    const FLYBY_KEY& start = RingKey(MotelCameraPoints[from].keyA);
    const FLYBY_KEY& goal = RingKey(MotelCameraPoints[target].keyA);
    MotelPath.stored = 0;
    // The doubled keys lead in and out, leaving segment 1 as the one flown, from frame 0 to 50.
    AddPathKey(start, 0);
    AddPathKey(start, 0);
    AddPathKey(goal, CLOSE_UP_FRAMES);
    AddPathKey(goal, CLOSE_UP_FRAMES);
    MotelPath.count = 3;
}

// Round the ring key by key, the frames spaced as the ring's own and 30 across its wrap.
static void PlanAlongRing(int from, int target, bool forwards) {
    const MOTEL_CAMERA_POINT &a = MotelCameraPoints[from], &b = MotelCameraPoints[target];
    const int ring = RingSize(from);
    // From point 4 (25, 1) forwards to 0 (5, 6), key 25 leads in and keys 1 to 6 follow. Backwards
    // from 0 to 4, key 6 leads in, then come 5 down to 1 and, across the wrap, 25.
    int index = forwards ? a.keyB : a.keyA;
    const int last = forwards ? b.keyB : b.keyA;
    int previous = forwards ? a.keyA : a.keyB;
    MotelPath.stored = 0;
    AddPathKey(RingKey(previous), RingKey(previous).frame);
    for (int step = 0; step < MOTEL_PATH_KEYS - 2; step++) {
        const bool wraps = forwards ? (previous == ring && index == 1) : (previous == 1 && index == ring);
        const int32_t gap = forwards ? RingKey(index).frame - RingKey(previous).frame
                                     : RingKey(previous).frame - RingKey(index).frame;
        AddPathKey(RingKey(index), MotelPath.keys[MotelPath.stored - 1].frame + (wraps ? WRAP_FRAMES : gap));
        if (index == last) break;
        previous = index;
        index = forwards ? (index >= ring ? 1 : index + 1) : (index <= 1 ? ring : index - 1);
    }
    MotelPath.count = MotelPath.stored;
    AddPathKey(MotelPath.keys[MotelPath.stored - 1], MotelPath.keys[MotelPath.stored - 1].frame);
}

void MoveMotelCamera(int target) {
    if (target < 0 || target >= MOTEL_CAMERA_POINTS) return;
    const int current = MotelPath.point;
    // The point changes when a trip starts, so asking again for the same target in flight cuts
    // straight to it.
    if (target == current) {
        SetMotelCamera(target);
        MotelPath.moving = 0;
        return;
    }
    const bool forwards = IsLinked(current, target);
    if (!forwards && !IsLinked(target, current)) return;
    if (MotelPath.moving) {
        // The camera goes on from where it is in its segment.
        ReplanFromMovingCamera(target);
    } else {
        if (MotelCameraPoints[current].kind == 1 || MotelCameraPoints[target].kind == 1) PlanCloseUp(current, target);
        else PlanAlongRing(current, target, forwards);
        MotelPath.segment = 1;
        MotelPath.ticks = MotelPath.keys[1].frame;
    }
    MotelPath.moving = 1;
    MotelPath.point = target;
}

void StepMotelCamera() {
    if (!MotelPath.moving) return;
    if (MotelPath.ticks >= MotelPath.keys[MotelPath.segment + 1].frame) {
        MotelPath.segment++;
        // Segment count - 1 would start at the last counted key, so reaching it means arrival.
        if (MotelPath.segment >= MotelPath.count - 1) {
            SetMotelCamera(MotelPath.point);
            MotelCaptionSteady = 1;
            MotelPath.moving = 0;
            return;
        }
    }
    InterpolateFlyByKeys(MotelPath.keys, MotelPath.stored, MotelPath.ticks, MotelPath.segment);
}

int ReadMotelFlyBy(const char* format, int number) {
    // Clears what the last file left, since a car offer's ring is shorter than the room's.
    for (FLYBY_KEY& key : FlyByKeys) key = FLYBY_KEY{};
    char path[64];
    std::snprintf(path, sizeof path, format, number);
    return ReadFlyByFile(path);
}

void GetFlybyStartPosition(int32_t out[3]) {
    for (int axis = 0; axis < 3; axis++) out[axis] = int32_t(FlyByKeys[1].position[axis]);
}
