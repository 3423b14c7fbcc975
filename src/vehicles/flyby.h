// The mission fly-by: a camera flight over the level read from a text file of key frames,
// flown on a spline while the world stands still, letterboxed and fading in from black. The
// front end flies its own files through the same reader and interpolation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/maths.h"

constexpr int FLYBY_KEY_COUNT = 32;
constexpr uint32_t FLYBY_KEY_PRESENT = 1;
// A flight opens its letterbox over this many frames before the closing key.
constexpr int32_t FLYBY_OPENING_FRAMES = 128;

struct FLYBY_KEY {
    float position[4];     // x, y, z; the fourth is not in the file
    QUATERNION rotation;   // the file gives w, x, y, z
    float zoom;            // the focal length
    int32_t flags;         // FLYBY_KEY_PRESENT
    int32_t frame;         // the tick at which the camera passes the key
};
static_assert(sizeof(FLYBY_KEY) == 48);
static_assert(offsetof(FLYBY_KEY, rotation) == 16 && offsetof(FLYBY_KEY, zoom) == 36 && offsetof(FLYBY_KEY, frame) == 44);

extern FLYBY_KEY FlyByKeys[FLYBY_KEY_COUNT];
extern int32_t FlyByDone, FlyByRunning, FlyByKeyIndex, FlyByFrame, FlyByLastKey;
extern uint8_t FlyByCut;
extern int32_t LetterboxHeight, LetterboxStep;  // rows x 4096
extern int32_t FullScreenHeight;                // rows
extern int32_t FadeStart, FadeLevel;            // 0..255
extern float FlyByZoom;
extern QUATERNION CameraQuaternion;

// 1 when read; 0 when missing or refused (keys already filled stay filled).
int ReadFlyByFile(const char* path);
void StartMissionFlyBy();
void UpdateFlyBy();
void InterpolateFlyByCamera(int32_t frame, int32_t key);
// The same flight over a path's own keys (0..count-1; the keys either side of the segment are
// clamped to the path).
void InterpolateFlyByKeys(const FLYBY_KEY* keys, int32_t count, int32_t frame, int32_t key);
float FlyByTimeToSpline(float x, float f0, float f1, float f2, float f3);
float SplineScalar(float t, float p0, float p1, float p2, float p3);
void SplineVector(float t, const float* p0, const float* p1, const float* p2, const float* p3, float* out);
QUATERNION SplineQuaternion(float t, const QUATERNION& q0, const QUATERNION& q1, const QUATERNION& q2,
                            const QUATERNION& q3);
void SetCameraFromQuaternion(const QUATERNION* q);
// v' = q v q*.
VECTOR RotateVectorByQuaternion(const VECTOR& v, const QUATERNION& q);
// Draws the fly-by's letterbox and fade and presents the frame.
void DrawCinematicOverlay();
