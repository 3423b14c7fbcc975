/*
 * Takes a vertex record from model space to camera space and, in the projecting variants, on to
 * the screen, overwriting the record in place. One of two matrix layouts yields a CAMERA_POINT,
 * and the store or projection step then writes it back. The record's inputs are gone afterwards,
 * so a second transform would read camera or screen coordinates as a model position. The matrix,
 * translation, stamp, focal length, screen centres and reciprocal table are shared state that must
 * be current before a call.
 */
#include "Engine/3dfx/transform.h"

#include "Engine/3dfx/screen.h"
#include "platform/maths.h"

struct CAMERA_POINT {
    float x, y, z;
};

static CAMERA_POINT ToCamera(const TRANSFORMED_VERTEX* vertex) {
    const auto& m = CurrentMatrix->m;
    const float x = vertex->x, y = vertex->y, z = vertex->z;
    return {x * m[0][0] + y * m[1][0] + z * m[2][0] + TransformTranslation[0],
            x * m[0][1] + y * m[1][1] + z * m[2][1] + TransformTranslation[1],
            x * m[0][2] + y * m[1][2] + z * m[2][2] + TransformTranslation[2]};
}

static CAMERA_POINT ToCameraDirect(const TRANSFORMED_VERTEX* vertex) {
    const auto& m = CurrentMatrix->m;
    const float x = vertex->x, y = vertex->y, z = vertex->z;
    return {x * m[0][0] + y * m[0][1] + z * m[0][2] + TransformTranslation[0],
            x * m[1][0] + y * m[1][1] + z * m[1][2] + TransformTranslation[1],
            x * m[2][0] + y * m[2][1] + z * m[2][2] + TransformTranslation[2]};
}

static void StoreCamera(TRANSFORMED_VERTEX* vertex, const CAMERA_POINT& camera) {
    vertex->x = camera.x;
    vertex->y = camera.y;
    vertex->z = camera.z;
    vertex->stamp = TransformStamp;
}

void TransformVertex(TRANSFORMED_VERTEX* vertex) { StoreCamera(vertex, ToCamera(vertex)); }

void TransformVertexDirect(TRANSFORMED_VERTEX* vertex) { StoreCamera(vertex, ToCameraDirect(vertex)); }

// Returns oow x FocalLength, the factor from camera to screen offsets. A depth outside the
// table, which the visibility tests keep away, reads the nearest entry.
static float ProjectDepth(TRANSFORMED_VERTEX* vertex, const CAMERA_POINT& camera) {
    vertex->cameraX = camera.x;
    vertex->cameraY = camera.y;
    vertex->z = camera.z;
    vertex->oow = ReciprocalTable[ReciprocalIndex(camera.z)];
    vertex->stamp = TransformStamp;
    return vertex->oow * FocalLength;
}

// The 2^20 bias leaves the sum with three bits below the point: the position snaps to 1/8 pixel.
static void ProjectSnapped(TRANSFORMED_VERTEX* vertex, const CAMERA_POINT& camera) {
    const float f = ProjectDepth(vertex, camera);
    // The biased sum has to be formed before the bias comes off; regrouping the terms would lose
    // the snap. With truncation, an offset sum of 100.2 comes out as 100.125.
    vertex->x = (f * camera.x + SnapScreenCentre.x) - SNAP_BIAS;
    vertex->y = (f * camera.y + SnapScreenCentre.y) - SNAP_BIAS;
}

void TransformProjectSnapped(TRANSFORMED_VERTEX* vertex) { ProjectSnapped(vertex, ToCamera(vertex)); }

void TransformProjectDirect(TRANSFORMED_VERTEX* vertex) { ProjectSnapped(vertex, ToCameraDirect(vertex)); }

void ProjectPoint(TRANSFORMED_VERTEX* vertex) {
    // ProjectDepth writes the current stamp, so the caller's own is kept here and put back after
    // the projection.
    const int32_t stamp = vertex->stamp;
    ProjectSnapped(vertex, {vertex->x, vertex->y, vertex->z});
    vertex->stamp = stamp;
}

void TransformProject(TRANSFORMED_VERTEX* vertex) {
    const CAMERA_POINT camera = ToCamera(vertex);
    const float f = ProjectDepth(vertex, camera);
    vertex->x = f * camera.x + ScreenCentre.x;
    vertex->y = f * camera.y + ScreenCentre.y;
}
