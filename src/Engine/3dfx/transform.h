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
