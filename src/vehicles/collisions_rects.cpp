// Rectangles in the ground plane: the car's and a street object's, their overlap, the moment
// in the tick they met and the face they met on.
#include "vehicles/collisions.h"

// Separating-axis tests between two turned rectangles, with directions scaled so that 4096 is one.
// RectsOverlap stores in each rectangle the centre offset m and the combined reach o for both its
// axes, and RectContact works from those numbers. RectTimeOfImpact expects an overlapping
// end-of-tick pose, moves the rectangles to the contact pose and refreshes m and o there, so it
// belongs between the other two.
static void RectAxis(const GROUND_RECT* r, int axis, int64_t out[2]) {
    const int64_t s = FixedSine(r->angle), c = FixedCosine(r->angle);
    if (axis == 0) {
        out[0] = s;
        out[1] = c;
    } else {
        out[0] = c;
        out[1] = -s;
    }
}

int RectsOverlap(GROUND_RECT* car, GROUND_RECT* object) {
    const int32_t e = car->angle - object->angle;
    // Folding the angle to a half circle makes both table values non-negative, so they serve as
    // the absolute cosine and sine. A difference of -100 folds to 1948 for the sine and back to
    // -100 for the cosine.
    const int32_t folded = e & 0x7ff;
    const int32_t signedFolded = folded >= 1024 ? folded - 2048 : folded;
    const int64_t c = FixedSineTable[signedFolded + 1024], s = FixedSineTable[folded];
    const int64_t dx = int64_t(car->centre[0]) - object->centre[0], dz = int64_t(car->centre[1]) - object->centre[1];
    GROUND_RECT* rects[2] = {object, car};
    for (int r = 0; r < 2; r++) {
        GROUND_RECT* own = rects[r];
        const GROUND_RECT* other = rects[1 - r];
        for (int l = 1; l >= 0; l--) {
            int64_t axis[2];
            RectAxis(own, l, axis);
            const int32_t m = Round12(dx * axis[0] + dz * axis[1]);
            const int32_t o = SaturateInt32(own->half[l] + int64_t(Round12(c * other->half[l] + s * other->half[1 - l])));
            own->m[l] = m;
            own->o[l] = o;
            // Exact touching counts as overlap. This early return leaves the remaining m and o
            // unwritten, so they are valid only after a result of 1.
            if (m > o || m < -o) return 0;
        }
    }
    return 1;
}

void RectContact(const GROUND_RECT* car, const GROUND_RECT* object, int32_t point[2], int32_t normal[3], int32_t* depth) {
    const GROUND_RECT* rects[2] = {car, object};
    // One more than the car's own axis can need: the smaller of o - m and o + m is at most o, so
    // some face is chosen. On a tie the first one tried stays, and the object's axes come first.
    int64_t best = int64_t(car->o[0]) + 1;
    int chosenRect = 0, chosenAxis = 0, sigma = -1;
    for (int r = 1; r >= 0; r--)
        for (int l = 1; l >= 0; l--)
            for (int side = 0; side < 2; side++) {
                const int64_t value = side == 0 ? int64_t(rects[r]->o[l]) - rects[r]->m[l] : int64_t(rects[r]->o[l]) + rects[r]->m[l];
                if (value >= best) continue;
                best = value;
                chosenRect = r;
                chosenAxis = l;
                sigma = side == 0 ? -1 : 1;
            }
    *depth = SaturateInt32(best);
    // The offsets are measured from the object to the car, so on the object's own axes the
    // side is the opposite one: without the turn the car would be pushed into the object.
    if (chosenRect == 1) sigma = -sigma;
    int64_t axis[2];
    RectAxis(rects[chosenRect], chosenAxis, axis);
    const GROUND_RECT* other = rects[1 - chosenRect];
    int64_t corner[2] = {other->centre[0], other->centre[1]};
    // Walks from the other rectangle's centre to its corner deepest inside the chosen face. A
    // parallel side has dot 0 and still moves out to a corner, not to the middle.
    for (int l = 0; l < 2; l++) {
        int64_t otherAxis[2];
        RectAxis(other, l, otherAxis);
        const int64_t dot = otherAxis[0] * axis[0] + otherAxis[1] * axis[1];
        const int64_t sign = dot < 0 ? sigma : -sigma;
        for (int k = 0; k < 2; k++) corner[k] += Round12(sign * otherAxis[k] * other->half[l]);
    }
    point[0] = SaturateInt32(corner[0]);
    point[1] = SaturateInt32(corner[1]);
    // Undoes the turn above, so the normal points from the car toward the object whichever
    // rectangle was chosen.
    const int32_t flip = chosenRect == 1 ? -sigma : sigma;
    normal[0] = int32_t(flip * axis[0]);
    normal[1] = 0;
    normal[2] = int32_t(flip * axis[1]);
}

static void MoveRect(GROUND_RECT* r, int direction) {
    r->centre[0] += direction * r->velocity[0];
    r->centre[1] += direction * r->velocity[1];
    r->angle = (r->angle + direction * r->turn) & 0xfff;
}

static void HalveMotion(GROUND_RECT* r) {
    r->velocity[0] /= 2;
    r->velocity[1] /= 2;
    r->turn /= 2;
}

// Bisects the tick in eight steps of 2048 down to 16, going back while the rectangles overlap and
// forward while they do not. Overlap at 2048 but not at 1024 leads to 1536 next. The result is the
// moment of contact, with 4096 as the tick's end.
int32_t RectTimeOfImpact(GROUND_RECT* car, GROUND_RECT* object) {
    const GROUND_RECT startCar = *car, startObject = *object;
    int32_t t = 4096, step = 2048;
    bool overlapped = true, alwaysOverlapped = true;
    for (int round = 0; round < 8; round++) {
        HalveMotion(car);
        HalveMotion(object);
        const int direction = overlapped ? -1 : 1;
        MoveRect(car, direction);
        MoveRect(object, direction);
        t += direction * step;
        if (!overlapped) alwaysOverlapped = false;
        overlapped = RectsOverlap(car, object);
        if (round < 7) step /= 2;
    }
    // The search must end on an overlapping pose, so one more smallest step is taken. The repeated
    // RectsOverlap refreshes m and o for RectContact.
    if (!overlapped) {
        alwaysOverlapped = false;
        MoveRect(car, 1);
        MoveRect(object, 1);
        t += step;
        RectsOverlap(car, object);
    }
    // They overlapped at every step back, so no moment of contact was found. The end pose is
    // restored, and t = 4096 leaves Bounce no rest of the tick to replay.
    if (alwaysOverlapped) {
        *car = startCar;
        *object = startObject;
        RectsOverlap(car, object);
        t = 4096;
    }
    return t;
}
