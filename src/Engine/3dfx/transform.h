// The camera transform and the two projections of a vertex-cache record.
#pragma once

#include <cstdint>

// One model vertex on its way to the screen. On entry to a transform x, y, z hold the model
// position; TransformVertex leaves the camera position there, the projections leave the
// screen position in x and y and the camera depth in z.
struct TRANSFORMED_VERTEX {
    int32_t stamp;  // TransformStamp when the record belongs to the model being drawn
    float oow;      // reciprocal-table entry of the depth; written by the projections only
    float x, y;
    float z;
    float cameraX, cameraY;  // written by the projections only
};
static_assert(sizeof(TRANSFORMED_VERTEX) == 28);

// camera = Mᵀ·position + TransformTranslation, M being *CurrentMatrix.
void TransformVertex(TRANSFORMED_VERTEX* vertex);
// Glide: the screen position truncated to 1/8 pixel, which needs the screen's rounding mode.
void TransformProjectSnapped(TRANSFORMED_VERTEX* vertex);
// Direct3D: the screen position unrounded.
void TransformProject(TRANSFORMED_VERTEX* vertex);

// Twins of TransformVertex and TransformProjectSnapped for a matrix that already turns model
// space into view space: camera = M·position + TransformTranslation.
void TransformVertexDirect(TRANSFORMED_VERTEX* vertex);
void TransformProjectDirect(TRANSFORMED_VERTEX* vertex);

// A point already in view space (x, y, z on entry) onto the screen as TransformProjectSnapped
// puts it: x and y go to cameraX and cameraY, oow is the reciprocal-table entry of the depth
// (the nearest entry for a depth outside the table), x and y become the screen position. The
// stamp is left alone. Ground decals, sprites and other view-space points use it.
void ProjectPoint(TRANSFORMED_VERTEX* vertex);
// ProjectPoint on a view-space point given by its coordinates.
inline TRANSFORMED_VERTEX ProjectViewPoint(float x, float y, float z) {
    TRANSFORMED_VERTEX vertex{0, 0.0f, x, y, z, 0.0f, 0.0f};
    ProjectPoint(&vertex);
    return vertex;
}
