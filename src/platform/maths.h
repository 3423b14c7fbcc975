// The maths library: angles, tables, vectors, matrices, quaternions, fixed point, geometry.
//
// Angles are 12-bit: 4096 to a full turn, 1024 a right angle. World space has x and z
// horizontal and y growing downward. Matrices are row-major and act on column vectors.
// Everything here runs on the main thread; several routines keep their operands in globals.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// ---- Records -------------------------------------------------------------------------------

struct ANGLES {
    int16_t x, y, z;  // for the camera: pitch, yaw, roll
};

struct VECTOR {
    float x, y, z;
    float pad;  // carried along; no routine reads it, and what one leaves there means nothing
};

struct MATRIX {
    float m[3][3];  // m[row][column]
};

struct QUATERNION {
    float x, y, z;
    float pad;
    float w;
};

struct FIXED_MATRIX {
    int16_t m[3][3];  // 4.12 fixed point, 4096 = 1.0
};

// A point of the 2-D tests; the ground queries pass world x and z.
struct INT_POINT {
    int32_t x, y;
};

struct FLOAT_POINT {
    float x, y;
};

// A closed rectangle: both edges belong to it.
struct CLIP_RECT {
    int32_t xmin, ymin, xmax, ymax;
};

static_assert(sizeof(ANGLES) == 6);
static_assert(sizeof(VECTOR) == 16);
static_assert(sizeof(MATRIX) == 36);
static_assert(sizeof(QUATERNION) == 20 && offsetof(QUATERNION, w) == 16);
static_assert(sizeof(FIXED_MATRIX) == 18);

// ---- Tables and angles ---------------------------------------------------------------------

constexpr int ANGLE_FULL_TURN = 4096;
constexpr int ANGLE_MASK = 4095;
constexpr int ANGLE_RIGHT = 1024;

constexpr int SINE_FILE_ENTRIES = 4096;
constexpr int SINE_FILE_BYTES = SINE_FILE_ENTRIES * 4;
// The first quarter turn repeats behind the full turn so that the cosine of any angle in
// 0..4095 is entry angle + 1024, without a wrap.
constexpr int SINE_TABLE_ENTRIES = SINE_FILE_ENTRIES + ANGLE_RIGHT;
constexpr const char* SINE_FILE_NAME = "FSIN.DAT";

extern float SineTable[SINE_TABLE_ENTRIES];
// 1 once the table holds a full turn of sines, read from the file or computed after a failed
// first read; a later failed read then leaves it as it is.
extern int SineTableReady;

constexpr int ARCTAN_TABLE_ENTRIES = 1025;
// Entry i: the angle of atan(i / 1024) in 12-bit units, rounded; 0 at 0, 512 at 1024.
extern const std::array<int16_t, ARCTAN_TABLE_ENTRIES> ArcTanTable;

// The angle is wrapped first: for 0..4095 that changes nothing, and a stray angle reads the
// same direction instead of memory outside the table.
inline float GetSine(int angle) { return SineTable[angle & ANGLE_MASK]; }
inline float GetCosine(int angle) { return SineTable[(angle & ANGLE_MASK) + ANGLE_RIGHT]; }

// Reads FSIN.DAT into entries 0..4095 and repeats the first quarter behind them. Returns the
// bytes read, or 0 (logged) when the file is missing or is not exactly 16384 bytes.
int32_t LoadSineTable();
// sin(2·pi·index/4096) worked in double and rounded to float, as FSIN.DAT holds it.
float ComputeSineEntry(int index);
// The direction of (x, z) in 0..4095: 0 along +z, 1024 along +x; 0 for (0, 0). Any 32-bit x
// and z: the ratios are formed in 64 bits.
int32_t ArcTan2(int32_t x, int32_t z);

// ---- Vectors -------------------------------------------------------------------------------

float DotProduct(const VECTOR* a, const VECTOR* b);
// out may be a or b.
VECTOR* CrossProduct(VECTOR* out, const VECTOR* a, const VECTOR* b);
// v must not be zero.
void Normalise(VECTOR* v);
// A zero source gives a zero vector.
VECTOR* NormalisedVector(const VECTOR* source, VECTOR* destination);
// 0 when the squared length is not above 0.0001.
float VectorLength(const VECTOR* v);
VECTOR* AddVector(VECTOR* a, const VECTOR* b);
void NegateVector(VECTOR* v);
void NegatedVector(VECTOR* destination, const VECTOR* source);

// ---- Matrices ------------------------------------------------------------------------------

// The matrix ApplyMatrix and ApplyMatrixTransposed use; callers point it before use.
extern const MATRIX* CurrentMatrix;
// The translation the transform-and-project family adds after rotating.
extern float TransformTranslation[3];
void SetTransformTranslation(const float* translation);

void IdentityMatrix(MATRIX* m);
void TransposeMatrix(const MATRIX* source, MATRIX* destination);
// out = a·b; out must be neither a nor b.
void MultiplyMatrix(const MATRIX* a, const MATRIX* b, MATRIX* out);
// out = (a·b) transposed; out must be neither a nor b.
void MultiplyMatrixTransposed(const MATRIX* a, const MATRIX* b, MATRIX* out);
// m = m·R(angle) about one axis, in place.
void RotateMatrixX(MATRIX* m, int angle);
void RotateMatrixY(MATRIX* m, int angle);
void RotateMatrixZ(MATRIX* m, int angle);
// m = Rx·Ry·Rz, written out directly.
void MatrixFromAngles(MATRIX* m, const ANGLES* angles);
// The same product as MatrixFromAngles, built by the rotations.
void MatrixFromAnglesXYZ(MATRIX* m, const ANGLES* angles);
// m = Ry·Rx·Rz.
void MatrixFromAnglesYXZ(MATRIX* m, const ANGLES* angles);
void OrthonormaliseMatrix(MATRIX* m);
// The rotation about a unit axis. About +y it turns the other way from RotateMatrixY.
void AxisAngleMatrix(int angle, const VECTOR* axis, MATRIX* out);
// v = M·v and v = Mᵀ·v in place, M being *CurrentMatrix.
void ApplyMatrix(VECTOR* v);
void ApplyMatrixTransposed(VECTOR* v);

// ---- Quaternions ---------------------------------------------------------------------------

void QuatIdentity(QUATERNION* q);
float QuatDot(const QUATERNION* a, const QUATERNION* b);
void QuatNegate(QUATERNION* q);
// The conjugate.
void QuatNegateVector(QUATERNION* q);
// Both return a, not out.
QUATERNION* QuatAdd(QUATERNION* a, const QUATERNION* b, QUATERNION* out);
QUATERNION* QuatSubtract(QUATERNION* a, const QUATERNION* b, QUATERNION* out);
// 0 when the squared length is not above 0.0001.
float QuatLength(const QUATERNION* q);
// A zero quaternion becomes the identity.
QUATERNION* QuatNormalise(QUATERNION* q);
// The Hamilton product a⊗b; out may be a or b.
void QuatMultiply(const QUATERNION* a, const QUATERNION* b, QUATERNION* out);
// Not normalised.
void QuatLerp(const QUATERNION* a, const QUATERNION* b, float t, QUATERNION* out);
// The unit quaternion of Rz·Ry·Rx, the opposite order to MatrixFromAngles.
void QuatFromAngles(const ANGLES* angles, QUATERNION* out);
// For a unit quaternion.
void FloatQuatToMatrix(const QUATERNION* q, MATRIX* out);
// Only for rotations whose trace is well above -1.
void MatrixToQuat(const MATRIX* m, QUATERNION* q);

// ---- Fixed point (4.12) --------------------------------------------------------------------

extern FIXED_MATRIX FixedMatrix;
extern int32_t FixedVector[3];
extern int32_t FixedTranslation[3];

void SetFixedMatrix(int16_t m00, int16_t m01, int16_t m02, int16_t m10, int16_t m11, int16_t m12, int16_t m20,
                    int16_t m21, int16_t m22);
void SetFixedVector(int16_t x, int16_t y, int16_t z);
void SetFixedTranslation(int32_t x, int32_t y, int32_t z);
// out = FixedMatrix·FixedVector, rounded half up, + FixedTranslation; the row sums are 64-bit.
void FixedRotateTranslate(int32_t* out);

// The floor of the square root; 0 for n <= 0.
int32_t IntSqrt(int32_t n);

// ---- Camera and lighting -------------------------------------------------------------------

extern MATRIX CameraMatrix;
extern MATRIX CameraMatrixTransposed;
extern ANGLES CameraAngles;
extern VECTOR CameraPosition;
extern VECTOR LightDirection;

// CameraMatrix from CameraAngles.
void UpdateCameraMatrix();
// Points the camera from CameraPosition at target with up giving the roll.
void SetCameraLookAt(const VECTOR* target, const VECTOR* up);
// The vector must not be zero.
void SetLightVector(float x, float y, float z);
// Lights along the view direction; points CurrentMatrix at CameraMatrix.
void SetViewLight();

// ---- 2-D geometry --------------------------------------------------------------------------

// 1 inside or on an edge. The corners must be wound so that the interior gives non-negative
// edge values, as (0, 0), (0, 10), (10, 0) is.
int PointInTriangle(int32_t x, int32_t y, const INT_POINT* corners);
int PointInQuad(int32_t x, int32_t y, const INT_POINT* corners);
// A convex polygon of either winding; 1 inside or on an edge.
int PointInPolygon(int count, const FLOAT_POINT* points, float x, float y);
// 0 when the segments do not meet (parallel lines apart among them), 2 when they lie on one
// line, else 1 with the crossing rounded to the nearest integer (halves away from zero).
int IntersectSegments(INT_POINT p1, INT_POINT p2, INT_POINT p3, INT_POINT p4, int32_t* outX, int32_t* outY);
// Clips p0p1 to the rectangle. Writes start and/or end only where the segment crosses the
// border and returns 1 then; 0, writing nothing, when it is empty, misses or lies inside.
int ClipSegmentToRect(const CLIP_RECT* rect, INT_POINT p0, INT_POINT p1, INT_POINT* start, INT_POINT* end);
// One edge of the clip: narrows [*enter, *leave] by t = numerator / denominator; 0 rejects.
int ClipSegmentEdge(int64_t denominator, int64_t numerator, float* enter, float* leave);

// ---- Memory, timing and the floating-point mode --------------------------------------------

// Copies n bytes forward, whole words first; the regions must not overlap.
void CopyBytes(void* destination, const void* source, uint32_t count);

extern int32_t CycleCount;
extern int32_t CycleCountStart;
void StartCycleCount();
void StopCycleCount();

// The fast mode rounds toward zero, so float-to-integer conversions in the current mode truncate.
void SetFastFPU();
// At the start of every tick: clears the exception flags and loads the fast mode again.
void ReapplyFastFPU();
// Back to rounding to nearest, for leaving play.
void RestoreFPU();
// A float to an integer in the current rounding mode (truncating in the fast mode).
int32_t ConvertInCurrentMode(float value);
