// Drawing a jointed figure: the hierarchy walked from an entry, each bone turning the parts below
// it and each leaf drawn as a model of the figure.
#include "Engine/3dfx/draw_model.h"
#include "vehicles/mocap.h"
#include "world/models.h"

// Draws a figure by walking MocapSkeleton's hierarchy recursively, carrying the rotation and
// offset gathered so far. An inner entry adds its bone's rotation and offset and passes them to
// its children; a leaf adds the figure's root, moves into camera space and draws one model. The
// frame must be laid out for the skeleton now in place, since the bone numbers index straight into
// it.
SKELETON_PART_SEEN* SkeletonPartsSeen;
int32_t SkeletonPartsSeenCount, SkeletonPartsSeenLimit;

static void TransposedMatrix(const QUATERNION* q, MATRIX* out) {
    MATRIX m;
    FloatQuatToMatrix(q, &m);
    TransposeMatrix(&m, out);
}

static void DrawSkeletonPart(const SKELETON_DRAW* figure, int part, const QUATERNION* q, const VECTOR* offset) {
    MATRIX rotation;
    TransposedMatrix(q, &rotation);
    // A headOffset of -1 matches no part, so a figure without a head model is never turned here.
    if (part == figure->headOffset && figure->headYaw) RotateMatrixY(&rotation, figure->headYaw);
    const int32_t model = figure->modelBase + part;
    const float world[3] = {figure->root[0] + offset->x, figure->root[1] + offset->y, figure->root[2] + offset->z};
    // Recorded ahead of the model check, so leaves without a loaded model are seen too.
    if (SkeletonPartsSeen && SkeletonPartsSeenCount < SkeletonPartsSeenLimit)
        SkeletonPartsSeen[SkeletonPartsSeenCount++] = {model, rotation, {world[0], world[1], world[2]}};
    if (model < 0 || model >= MODEL_TABLE_SIZE || !ModelTable[model]) return;
    VECTOR p = {world[0] - CameraPosition.x, world[1] - CameraPosition.y, world[2] - CameraPosition.z, 0.0f};
    // ApplyMatrix is given only the vector, so the matrix has to be selected just before it.
    CurrentMatrix = &CameraMatrix;
    ApplyMatrix(&p);
    const float at[3] = {p.x, p.y, p.z};
    DrawModel(ModelTable[model], &rotation, at, figure->clipMode);
}

void DrawSkeleton(const SKELETON_DRAW* figure, const MOCAP_FRAME* frame, int entry, const QUATERNION* q,
                  const VECTOR* offset) {
    if (entry < 0 || entry >= MOCAP_HIERARCHY_ENTRIES) return;
    const MOCAP_ENTRY& e = MocapSkeleton.hierarchy[entry];
    if (e.childCount == MOCAP_LEAF) {
        DrawSkeletonPart(figure, e.part, q, offset);
        return;
    }
    // The loader keeps only hierarchies whose children come after their parents, so this ends.
    if (e.part >= MocapSkeleton.MocapBoneCount) return;
    QUATERNION turned;
    // The bone's own rotation goes only to what hangs below it; its joint is placed below with q,
    // the rotation of its parent.
    QuatMultiply(&frame->bones[e.part], q, &turned);
    MATRIX m;
    TransposedMatrix(q, &m);
    const VECTOR& bone = MocapSkeleton.offsets[e.part];
    VECTOR moved = {offset->x + m.m[0][0] * bone.x + m.m[0][1] * bone.y + m.m[0][2] * bone.z,
                    offset->y + m.m[1][0] * bone.x + m.m[1][1] * bone.y + m.m[1][2] * bone.z,
                    offset->z + m.m[2][0] * bone.x + m.m[2][1] * bone.y + m.m[2][2] * bone.z, 1.0f};
    // Child numbers rise along every path, so the recursion cannot revisit an entry.
    for (int c = 0; c < e.childCount && c < MOCAP_CHILD_SLOTS; c++)
        if (e.children[c] > entry) DrawSkeleton(figure, frame, e.children[c], &turned, &moved);
}
