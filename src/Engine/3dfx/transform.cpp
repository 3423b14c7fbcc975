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

void TransformVertex(TRANSFORMED_VERTEX* vertex) {
    const CAMERA_POINT camera = ToCamera(vertex);
    vertex->x = camera.x;
    vertex->y = camera.y;
    vertex->z = camera.z;
    vertex->stamp = TransformStamp;
}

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

void TransformProjectSnapped(TRANSFORMED_VERTEX* vertex) {
    const CAMERA_POINT camera = ToCamera(vertex);
    const float f = ProjectDepth(vertex, camera);
    vertex->x = (f * camera.x + SnapScreenCentre.x) - SNAP_BIAS;
    vertex->y = (f * camera.y + SnapScreenCentre.y) - SNAP_BIAS;
}

void TransformProject(TRANSFORMED_VERTEX* vertex) {
    const CAMERA_POINT camera = ToCamera(vertex);
    const float f = ProjectDepth(vertex, camera);
    vertex->x = f * camera.x + ScreenCentre.x;
    vertex->y = f * camera.y + ScreenCentre.y;
}
