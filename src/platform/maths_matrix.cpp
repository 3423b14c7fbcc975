// The maths library: vectors, matrices, quaternions, the camera matrix and the light.
#include <cmath>

#include "platform/maths.h"

// Borrowed, not copied: ApplyMatrix and ApplyMatrixTransposed read through it, so it must be set
// before either runs and the matrix must outlive its use.
const MATRIX* CurrentMatrix;
// Held apart from the matrix: ApplyMatrix and ApplyMatrixTransposed only rotate and do not add it.
float TransformTranslation[3];

// The rows are the camera's right, down and forward axes in world space. Code that rewrites it
// must refresh CameraMatrixTransposed too, as the sound listener takes its axes from there.
MATRIX CameraMatrix;
MATRIX CameraMatrixTransposed;
// Read by UpdateCameraMatrix but not written by SetCameraLookAt, so an update after a look-at
// replaces the aimed matrix with the one these angles give.
ANGLES CameraAngles;
VECTOR CameraPosition;
VECTOR LightDirection;

// ---- Vectors -------------------------------------------------------------------------------

float DotProduct(const VECTOR* a, const VECTOR* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

// The locals let out be a or b. Returning out lets SetCameraLookAt nest the call.
VECTOR* CrossProduct(VECTOR* out, const VECTOR* a, const VECTOR* b) {
    const float x = a->y * b->z - a->z * b->y;
    const float y = a->z * b->x - a->x * b->z;
    const float z = a->x * b->y - a->y * b->x;
    out->x = x;
    out->y = y;
    out->z = z;
    return out;
}

// The vector must have some length, since the scale is its reciprocal; NormalisedVector is the
// variant that accepts zero.
void Normalise(VECTOR* v) {
    const float scale = 1.0f / std::sqrt(DotProduct(v, v));
    v->x *= scale;
    v->y *= scale;
    v->z *= scale;
}

// (3, 0, 4) has length 5 and gives (0.6, 0, 0.8); a zero vector gives zero instead of a division
// by zero. The length is taken before any write, so source and destination may be the same.
VECTOR* NormalisedVector(const VECTOR* source, VECTOR* destination) {
    const float length = std::sqrt(DotProduct(source, source));
    if (length == 0.0f) {
        destination->x = destination->y = destination->z = 0.0f;
        return destination;
    }
    destination->x = source->x / length;
    destination->y = source->y / length;
    destination->z = source->z / length;
    return destination;
}

float VectorLength(const VECTOR* v) {
    const float square = DotProduct(v, v);
    // Lengths up to about 0.01 count as exactly zero: a length of 0.005 has the square 0.000025
    // and returns 0.
    return square > 0.0001f ? std::sqrt(square) : 0.0f;
}

VECTOR* AddVector(VECTOR* a, const VECTOR* b) {
    a->x += b->x;
    a->y += b->y;
    a->z += b->z;
    return a;
}

void NegateVector(VECTOR* v) { NegatedVector(v, v); }

void NegatedVector(VECTOR* destination, const VECTOR* source) {
    destination->x = -source->x;
    destination->y = -source->y;
    destination->z = -source->z;
}

// ---- Matrices ------------------------------------------------------------------------------

void SetTransformTranslation(const float* translation) {
    for (int i = 0; i < 3; i++) TransformTranslation[i] = translation[i];
}

void IdentityMatrix(MATRIX* m) { *m = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

// The two matrices must differ: in place, cell [1][0] would be overwritten by [0][1] before it was
// read.
void TransposeMatrix(const MATRIX* source, MATRIX* destination) {
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) destination->m[c][r] = source->m[r][c];
}

static float MultiplyCell(const MATRIX* a, const MATRIX* b, int r, int c) {
    return a->m[r][0] * b->m[0][c] + a->m[r][1] * b->m[1][c] + a->m[r][2] * b->m[2][c];
}

// out must be neither a nor b, because later cells still read both. On a column vector the product
// applies b first, then a.
void MultiplyMatrix(const MATRIX* a, const MATRIX* b, MATRIX* out) {
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) out->m[r][c] = MultiplyCell(a, b, r, c);
}

// Stores a·b with its rows and columns swapped, which for rotations is the inverse of the product.
// Here too out must be a separate matrix.
void MultiplyMatrixTransposed(const MATRIX* a, const MATRIX* b, MATRIX* out) {
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) out->m[c][r] = MultiplyCell(a, b, r, c);
}

// Right-multiplying by a rotation about one axis mixes only the other two columns, p and q:
// column p becomes c·p + s·q and column q becomes c·q - s·p.
static void RotateColumns(MATRIX* m, int p, int q, int angle) {
    const float s = GetSine(angle);
    const float c = GetCosine(angle);
    for (int r = 0; r < 3; r++) {
        // Both old values are kept because each new column needs both. With s = 1 and c = 0,
        // column p takes the old q and column q takes minus the old p.
        const float a = m->m[r][p];
        const float b = m->m[r][q];
        m->m[r][p] = c * a + s * b;
        m->m[r][q] = c * b - s * a;
    }
}

void RotateMatrixX(MATRIX* m, int angle) { RotateColumns(m, 1, 2, angle); }
// Ry has +s above the diagonal, so the pair runs from column 2 to column 0.
void RotateMatrixY(MATRIX* m, int angle) { RotateColumns(m, 2, 0, angle); }
void RotateMatrixZ(MATRIX* m, int angle) { RotateColumns(m, 0, 1, angle); }

// The product Rx·Ry·Rz written out, the same rotation MatrixFromAnglesXYZ builds step by step: a
// vector turns about z first, then y, then x.
void MatrixFromAngles(MATRIX* m, const ANGLES* angles) {
    const float sx = GetSine(angles->x), cx = GetCosine(angles->x);
    const float sy = GetSine(angles->y), cy = GetCosine(angles->y);
    const float sz = GetSine(angles->z), cz = GetCosine(angles->z);
    m->m[0][0] = cy * cz;
    m->m[0][1] = -sz * cy;
    m->m[0][2] = sy;
    m->m[1][0] = sx * sy * cz + cx * sz;
    m->m[1][1] = -sx * sy * sz + cx * cz;
    m->m[1][2] = -sx * cy;
    m->m[2][0] = -sy * cx * cz + sx * sz;
    m->m[2][1] = sy * cx * sz + sx * cz;
    m->m[2][2] = cx * cy;
}

void MatrixFromAnglesXYZ(MATRIX* m, const ANGLES* angles) {
    IdentityMatrix(m);
    RotateMatrixX(m, angles->x);
    RotateMatrixY(m, angles->y);
    RotateMatrixZ(m, angles->z);
}

// Each step multiplies on the right, so this is Ry·Rx·Rz and a vector turns about z, then x, then
// y. Swapping the calls gives a different rotation.
void MatrixFromAnglesYXZ(MATRIX* m, const ANGLES* angles) {
    IdentityMatrix(m);
    RotateMatrixY(m, angles->y);
    RotateMatrixX(m, angles->x);
    RotateMatrixZ(m, angles->z);
}

static VECTOR GetColumn(const MATRIX* m, int c) { return {m->m[0][c], m->m[1][c], m->m[2][c], 0.0f}; }

static void SetColumn(MATRIX* m, int c, const VECTOR* v) {
    m->m[0][c] = v->x;
    m->m[1][c] = v->y;
    m->m[2][c] = v->z;
}

// Removes drift from a rotation. Column 2 keeps its direction, column 1 is bent square to it, and
// column 0 is rebuilt without being read. Columns 1 and 2 must be neither zero nor parallel, or
// the cross product has no length to normalise.
void OrthonormaliseMatrix(MATRIX* m) {
    VECTOR forward = GetColumn(m, 2);
    Normalise(&forward);
    VECTOR up = GetColumn(m, 1);
    VECTOR side;
    CrossProduct(&side, &up, &forward);
    Normalise(&side);
    CrossProduct(&up, &forward, &side);
    Normalise(&up);
    SetColumn(m, 0, &side);
    SetColumn(m, 1, &up);
    SetColumn(m, 2, &forward);
}

// The axis must be of unit length. The turn runs opposite to the RotateMatrix functions: for the
// axis (0, 0, 1), cell [0][1] is +s, where RotateMatrixZ on an identity gives -s.
void AxisAngleMatrix(int angle, const VECTOR* axis, MATRIX* out) {
    const float s = GetSine(angle), c = GetCosine(angle), k = 1.0f - c;
    const float x = axis->x, y = axis->y, z = axis->z;
    out->m[0][0] = 1.0f - k * (y * y + z * z);
    out->m[0][1] = k * x * y + z * s;
    out->m[0][2] = k * x * z - y * s;
    out->m[1][0] = k * x * y - z * s;
    out->m[1][1] = 1.0f - k * (z * z + x * x);
    out->m[1][2] = k * y * z + x * s;
    out->m[2][0] = k * x * z + y * s;
    out->m[2][1] = k * y * z - x * s;
    out->m[2][2] = 1.0f - k * (x * x + y * y);
}

void ApplyMatrix(VECTOR* v) {
    const MATRIX* m = CurrentMatrix;
    // The copy keeps the old x and y for the later rows, since v is overwritten in place.
    const VECTOR in = *v;
    v->x = m->m[0][0] * in.x + m->m[0][1] * in.y + m->m[0][2] * in.z;
    v->y = m->m[1][0] * in.x + m->m[1][1] * in.y + m->m[1][2] * in.z;
    v->z = m->m[2][0] * in.x + m->m[2][1] * in.y + m->m[2][2] * in.z;
}

// Multiplies by the transpose without building it. For a pure rotation this undoes ApplyMatrix, so
// with CameraMatrix it takes a view direction back to world space.
void ApplyMatrixTransposed(VECTOR* v) {
    const MATRIX* m = CurrentMatrix;
    const VECTOR in = *v;
    v->x = m->m[0][0] * in.x + m->m[1][0] * in.y + m->m[2][0] * in.z;
    v->y = m->m[0][1] * in.x + m->m[1][1] * in.y + m->m[2][1] * in.z;
    v->z = m->m[0][2] * in.x + m->m[1][2] * in.y + m->m[2][2] * in.z;
}

// ---- Quaternions ---------------------------------------------------------------------------

void QuatIdentity(QUATERNION* q) {
    q->x = q->y = q->z = 0.0f;
    q->w = 1.0f;
}

float QuatDot(const QUATERNION* a, const QUATERNION* b) {
    return a->w * b->w + a->x * b->x + a->y * b->y + a->z * b->z;
}

// The negated quaternion stands for the same rotation, because each term in FloatQuatToMatrix is a
// product of two components.
void QuatNegate(QUATERNION* q) {
    QuatNegateVector(q);
    q->w = -q->w;
}

// Leaves w alone, which gives the conjugate: for a unit quaternion, the reverse rotation.
void QuatNegateVector(QUATERNION* q) {
    q->x = -q->x;
    q->y = -q->y;
    q->z = -q->z;
}

QUATERNION* QuatAdd(QUATERNION* a, const QUATERNION* b, QUATERNION* out) {
    out->x = a->x + b->x;
    out->y = a->y + b->y;
    out->z = a->z + b->z;
    out->w = a->w + b->w;
    // The sum is in out, but the pointer returned is a; QuatSubtract does the same.
    return a;
}

QUATERNION* QuatSubtract(QUATERNION* a, const QUATERNION* b, QUATERNION* out) {
    out->x = a->x - b->x;
    out->y = a->y - b->y;
    out->z = a->z - b->z;
    out->w = a->w - b->w;
    return a;
}

float QuatLength(const QUATERNION* q) {
    const float square = QuatDot(q, q);
    return square > 0.0001f ? std::sqrt(square) : 0.0f;
}

QUATERNION* QuatNormalise(QUATERNION* q) {
    // Tested against exact zero rather than through QuatLength, whose cut-off would turn a short
    // but usable quaternion into the identity.
    const float length = std::sqrt(QuatDot(q, q));
    if (length == 0.0f) {
        QuatIdentity(q);
        return q;
    }
    q->x /= length;
    q->y /= length;
    q->z /= length;
    q->w /= length;
    return q;
}

// Order matters: as rotations, b acts first and then a. The locals let out be either operand.
void QuatMultiply(const QUATERNION* a, const QUATERNION* b, QUATERNION* out) {
    const float w = a->w * b->w - a->x * b->x - a->y * b->y - a->z * b->z;
    const float x = a->w * b->x + b->w * a->x + a->y * b->z - a->z * b->y;
    const float y = a->w * b->y + b->w * a->y + a->z * b->x - a->x * b->z;
    const float z = a->w * b->z + b->w * a->z + a->x * b->y - a->y * b->x;
    out->x = x;
    out->y = y;
    out->z = z;
    out->w = w;
}

// A straight blend of components, so the result is generally shorter than unit length: halfway
// between w = 1 and x = 1 the length is about 0.707. Normalise it before FloatQuatToMatrix.
void QuatLerp(const QUATERNION* a, const QUATERNION* b, float t, QUATERNION* out) {
    out->x = a->x + (b->x - a->x) * t;
    out->y = a->y + (b->y - a->y) * t;
    out->z = a->z + (b->z - a->z) * t;
    out->w = a->w + (b->w - a->w) * t;
}

// The half angles come straight from the table, so an odd angle loses half a unit.
void QuatFromAngles(const ANGLES* angles, QUATERNION* out) {
    // Division truncates toward zero: 5 gives 2 and -5 gives -2.
    const int hx = angles->x / 2, hy = angles->y / 2, hz = angles->z / 2;
    const float sx = GetSine(hx), cx = GetCosine(hx);
    const float sy = GetSine(hy), cy = GetCosine(hy);
    const float sz = GetSine(hz), cz = GetCosine(hz);
    // This is the product z·y·x, so a vector turns about x first, the reverse of the order in
    // MatrixFromAngles.
    out->x = cy * (sx * cz) - sy * (cx * sz);
    out->y = cy * (sx * sz) + sy * (cx * cz);
    out->z = cy * (cx * sz) - sy * (sx * cz);
    out->w = cy * (cx * cz) + sy * (sx * sz);
    QuatNormalise(out);
}

// Expects a unit quaternion, as nothing here divides by the length. With x = w = 0.7071, a quarter
// turn about x, cell [1][1] is 0, [1][2] is -1 and [2][1] is 1.
void FloatQuatToMatrix(const QUATERNION* q, MATRIX* out) {
    const float x = q->x, y = q->y, z = q->z, w = q->w;
    out->m[0][0] = 1.0f - 2.0f * y * y - 2.0f * z * z;
    out->m[0][1] = 2.0f * x * y - 2.0f * z * w;
    out->m[0][2] = 2.0f * x * z + 2.0f * y * w;
    out->m[1][0] = 2.0f * x * y + 2.0f * z * w;
    out->m[1][1] = 1.0f - 2.0f * z * z - 2.0f * x * x;
    out->m[1][2] = 2.0f * y * z - 2.0f * x * w;
    out->m[2][0] = 2.0f * x * z - 2.0f * y * w;
    out->m[2][1] = 2.0f * y * z + 2.0f * x * w;
    out->m[2][2] = 1.0f - 2.0f * x * x - 2.0f * y * y;
}

// For a rotation the diagonal sum plus 1 is 4w², and the differences across the diagonal are 4xw,
// 4yw and 4zw. The identity gives sqrt(4 / 4) = 1 for w. The turn must stay short of a half turn,
// where w reaches zero and is the divisor.
void MatrixToQuat(const MATRIX* m, QUATERNION* q) {
    q->w = std::sqrt((m->m[0][0] + m->m[1][1] + m->m[2][2] + 1.0f) / 4.0f);
    const float quarter = 4.0f * q->w;
    q->x = (m->m[2][1] - m->m[1][2]) / quarter;
    q->y = (m->m[0][2] - m->m[2][0]) / quarter;
    q->z = (m->m[1][0] - m->m[0][1]) / quarter;
}

// ---- Camera and lighting -------------------------------------------------------------------

void UpdateCameraMatrix() {
    MatrixFromAngles(&CameraMatrix, &CameraAngles);
    TransposeMatrix(&CameraMatrix, &CameraMatrixTransposed);
}

static void SetRow(MATRIX* m, int r, const VECTOR* v) {
    m->m[r][0] = v->x;
    m->m[r][1] = v->y;
    m->m[r][2] = v->z;
}

// Uses CameraPosition, so set that first. World y grows downward: looking along (0, 0, 1) with up
// (0, -1, 0) gives right (1, 0, 0) and down (0, 1, 0), the identity matrix.
void SetCameraLookAt(const VECTOR* target, const VECTOR* up) {
    const VECTOR toward = {target->x - CameraPosition.x, target->y - CameraPosition.y,
                           target->z - CameraPosition.z, 0.0f};
    VECTOR forward, across, right, down;
    NormalisedVector(&toward, &forward);
    // If the target is at the camera, or up is parallel to the view, the cross product is zero and
    // the right and down rows become zero.
    NormalisedVector(CrossProduct(&across, &forward, up), &right);
    // Needs no normalising, since forward and right are already perpendicular unit vectors.
    CrossProduct(&down, &forward, &right);
    SetRow(&CameraMatrix, 0, &right);
    SetRow(&CameraMatrix, 1, &down);
    SetRow(&CameraMatrix, 2, &forward);
    TransposeMatrix(&CameraMatrix, &CameraMatrixTransposed);
}

// Only the direction of the arguments counts, and they must not all be zero because Normalise
// divides by the length.
void SetLightVector(float x, float y, float z) {
    LightDirection.x = x;
    LightDirection.y = y;
    LightDirection.z = z;
    Normalise(&LightDirection);
}

// Turns the view's own forward axis into world space, which yields row 2 of CameraMatrix. The
// result is a snapshot, so call it again after the camera turns.
void SetViewLight() {
    LightDirection.x = 0.0f;
    LightDirection.y = 0.0f;
    LightDirection.z = 1.0f;
    // CurrentMatrix is left on the camera matrix, so a caller with its own matrix in use must set
    // it again afterwards.
    CurrentMatrix = &CameraMatrix;
    ApplyMatrixTransposed(&LightDirection);
}
