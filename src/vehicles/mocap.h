// Motion capture: the four animations the pedestrians play, read from .MCD files, the skeleton of
// the last file that carried one, and the drawing of a jointed figure from one frame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/maths.h"

constexpr int MOCAP_ANIMATIONS = 4;
constexpr int MOCAP_BUFFER_BYTES = 524290;
constexpr int MOCAP_MAX_BONES = 32;
constexpr int MOCAP_HIERARCHY_ENTRIES = 48;
constexpr int MOCAP_CHILD_SLOTS = 6;
constexpr uint8_t MOCAP_LEAF = 255;
// The animations by number: a pedestrian in state s plays animation s - 1.
enum MOCAP_ANIMATION { MOCAP_WALK, MOCAP_RUN, MOCAP_DIVE, MOCAP_SITTING };

// In the file and in memory alike.
struct MOCAP_ENTRY {
    uint8_t part;        // bone number, or body-part number of a leaf
    uint8_t childCount;  // MOCAP_LEAF for a drawn body part
    uint8_t children[MOCAP_CHILD_SLOTS];
};
static_assert(sizeof(MOCAP_ENTRY) == 8);

struct MOCAP_SKELETON {
    int32_t MocapBoneCount;
    VECTOR offsets[MOCAP_MAX_BONES];  // x, y, z and 1.0; bone 0's is 0
    MOCAP_ENTRY hierarchy[MOCAP_HIERARCHY_ENTRIES];
};

// One frame in memory: the root point (its pad 1.0), then a rotation per bone (pad 1.0).
struct MOCAP_FRAME {
    VECTOR root;
    QUATERNION bones[1];  // MocapBoneCount of them
};
static_assert(sizeof(VECTOR) == 16 && sizeof(QUATERNION) == 20);
static_assert(offsetof(MOCAP_FRAME, bones) == 16);

constexpr size_t MocapFrameBytes(int32_t bones) { return 16 + 20 * size_t(bones); }

extern MOCAP_SKELETON MocapSkeleton;
extern uint8_t* MocapBuffers[MOCAP_ANIMATIONS];
extern int32_t MocapFrameCounts[MOCAP_ANIMATIONS];
// The bone count of the frames in each buffer: a later file's skeleton does not change how an
// earlier buffer's frames are laid out.
extern int32_t MocapFrameBones[MOCAP_ANIMATIONS];
extern int32_t PedestriansEnabled;
// The model number of each figure's first body part, and its head part as an offset from it.
extern int32_t PedBaseModels[4];
extern int32_t PedHeadOffsets[4];

// Frames kept (all but the dropped ones), or 0: the file cannot be opened, is shorter than its
// counts say, or does not fit the skeleton's room or the buffer (logged; nothing is kept).
int32_t LoadMCD(const char* path, uint8_t* buffer, int32_t dropStart, int32_t dropEnd);
// The bone count of the frames LoadMCD last wrote.
extern int32_t LastMCDBones;
int InitMotionCapture();
void FreeMotionCapture();

// Frame `frame` of animation `animation`, or null.
MOCAP_FRAME* GetMocapFrame(int animation, int32_t frame);
// Each bone rotation of a moved toward b by factor: out = a + factor (b - a).
void BlendMocapFrames(const MOCAP_FRAME* a, const MOCAP_FRAME* b, float factor, MOCAP_FRAME* out, int32_t bones);

// What the skeleton drawer needs besides the frame: the root in world space, whether to clip,
// the model base and head turn.
struct SKELETON_DRAW {
    float root[3];
    int32_t clipMode;
    int32_t modelBase;
    int32_t headOffset;
    int32_t headYaw;
};
// Records every leaf's model number, rotation and world position when set (tests).
struct SKELETON_PART_SEEN {
    int32_t model;
    MATRIX rotation;
    float position[3];
};
extern SKELETON_PART_SEEN* SkeletonPartsSeen;
extern int32_t SkeletonPartsSeenCount, SkeletonPartsSeenLimit;
void DrawSkeleton(const SKELETON_DRAW* figure, const MOCAP_FRAME* frame, int entry, const QUATERNION* q,
                  const VECTOR* offset);
