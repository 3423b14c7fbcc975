// Drawing the pedestrians, grouped by texture set so that each set's palette is chosen once.
#include <cstdint>

#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/texture_cache.h"
#include "vehicles/ground.h"
#include "vehicles/mocap.h"
#include "vehicles/pedestrians.h"
#include "world/view_cells.h"
#include "world/effects_ground.h"

// Draws the pedestrians in use with one pass over the pool per texture set, so that a set's
// palette is selected at most once per call and an empty set selects none. DrawPedestrians first
// rests the record on the ground; DrawPedestrian then picks or blends the motion capture frame,
// culls the figure and submits its skeleton and shadow. The height written to the record stays
// there even when the figure is culled.
constexpr int PED_TEXTURE_SETS = 5;
constexpr int PedPalettes[PED_TEXTURE_SETS] = {14, 26, 28, 29, 30};
constexpr int32_t PED_DRAW_DISTANCE = 15000;
constexpr float PED_VIEW_RADIUS = 800.0f;
constexpr int32_t BLEND_TICKS = 5;

// The figure's head part: the head offset of the figure whose base it uses.
static int32_t HeadOffsetOf(int32_t modelBase) {
    for (int i = 0; i < 4; i++)
        if (PedBaseModels[i] == modelBase) return PedHeadOffsets[i];
    return -1;
}

// Room for one frame of the largest skeleton.
struct BLENDED_FRAME {
    VECTOR root;
    QUATERNION bones[MOCAP_MAX_BONES];
};

static void DrawPedestrian(PEDESTRIAN* p) {
    const MOCAP_FRAME* frame = GetMocapFrame(p->state - 1, p->frame);
    if (!frame) return;
    const int32_t bones = MocapSkeleton.MocapBoneCount;
    BLENDED_FRAME blended;
    float rootHeight = frame->root.y;
    if (p->flags & PED_BLENDING) {
        if (const MOCAP_FRAME* next = GetMocapFrame(p->nextState - 1, 0)) {
            // blendTicks counts down, so the weight of the next pose rises: 5 gives 0, 1 gives 0.8
            // and 0 gives 1.
            const float f = float(BLEND_TICKS - p->blendTicks) / float(BLEND_TICKS);
            // The cast needs BLENDED_FRAME to lay out root and bones as MOCAP_FRAME does. The
            // storage is declared outside this block because frame points into it until
            // DrawSkeleton.
            MOCAP_FRAME* out = reinterpret_cast<MOCAP_FRAME*>(&blended);
            BlendMocapFrames(frame, next, f, out, bones);
            // Both root heights must be read before frame is redirected to the blended result.
            rootHeight += f * (next->root.y - frame->root.y);
            frame = out;
        }
    }
    SKELETON_DRAW figure{{p->position[0], rootHeight + p->position[1], p->position[2]}, 0, p->modelBase,
                         HeadOffsetOf(p->modelBase), p->headYaw};
    const float dx = figure.root[0] - CameraPosition.x, dz = figure.root[2] - CameraPosition.z;
    if (OctagonalDistance(dx, dz) > PED_DRAW_DISTANCE) return;
    const int visibility = SphereVisible(figure.root, PED_VIEW_RADIUS);
    if (!visibility || !IsPositionVisible(figure.root, CameraPVS, CameraCellX, CameraCellZ)) return;
    // Zero has already returned, so a result of 1 becomes clip mode 0.
    figure.clipMode = visibility - 1;
    const ANGLES angles = {p->angles[0], p->angles[1], p->angles[2]};
    QUATERNION q;
    QuatFromAngles(&angles, &q);
    const VECTOR offset = {0.0f, 0.0f, 0.0f, 1.0f};
    DrawSkeleton(&figure, frame, 0, &q, &offset);
    QueuePedestrianShadow(p->position);
}

void DrawPedestrians() {
    if (!PedestriansEnabled || MocapSkeleton.MocapBoneCount <= 0) return;
    for (int set = 0; set < PED_TEXTURE_SETS; set++) {
        bool selected = false;
        for (PEDESTRIAN& p : Pedestrians) {
            if (!(p.flags & PED_IN_USE) || p.textureSet != set) continue;
            if (!selected) SelectPalette(PedPalettes[set]), selected = true;
            const int32_t point[3] = {int32_t(p.position[0]), 0, int32_t(p.position[2])};
            p.position[1] = -float(GetGroundHeightInt(point)) - PED_HEIGHT_ABOVE_GROUND;
            DrawPedestrian(&p);
        }
    }
}
