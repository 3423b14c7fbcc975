// The models of the running events, drawn in the main and the mirror pass.
#include <cmath>
#include <cstdlib>

#include "Engine/3dfx/draw_model.h"
#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/model.h"
#include "Engine/3dfx/texture_cache.h"
#include "missions/eventscript.h"
#include "frontend/gvars.h"
#include "platform/maths.h"
#include "vehicles/ground.h"
#include "world/effects.h"
#include "world/models.h"

// Draws the models of the events that are running. DrawEventModels walks the event list and each
// event's model chain, and DrawOneEventModel culls a model by its sphere, builds its rotation,
// selects its palette and passes it to DrawModel with a camera-space position. The walk carries
// the last palette selected, so neighbours sharing one do not select it twice. Event state is only
// read here.
const MODEL* GetEventModelRecord(const EVENT_MODEL* model);

// The conversion to int32_t is undefined for a float that does not fit, so a non-finite or very
// distant coordinate gives height 0 instead.
static int32_t GroundHeightAt(float x, float z) {
    if (!std::isfinite(x) || !std::isfinite(z) || std::fabs(x) > 1.0e9f || std::fabs(z) > 1.0e9f) return 0;
    const int32_t point[3] = {int32_t(x), 0, int32_t(z)};
    return GetGroundHeightInt(point);
}

// The model lies on the ground's slope along its own x axis.
static void TiltOntoSlope(MATRIX* rotation, const EVENT_MODEL* model, float radius) {
    // Samples the ground one radius to either side along the horizontal part of the local x axis;
    // the rise between the two points over their distance gives the roll.
    const float ax = rotation->m[0][0], az = rotation->m[2][0];
    const float x1 = model->x - radius * ax, z1 = model->z - radius * az;
    const float x2 = model->x + radius * ax, z2 = model->z + radius * az;
    const int32_t h1 = GroundHeightAt(x1, z1), h2 = GroundHeightAt(x2, z2);
    const float run = std::sqrt((x2 - x1) * (x2 - x1) + (z2 - z1) * (z2 - z1));
    RotateMatrixZ(rotation, ArcTan2(h2 - h1, int32_t(run)));
}

static int32_t ClipModeOf(int visible) { return visible == 1 ? 0 : visible == 2 ? 1 : 2; }

// Miami's event model 3 smokes from two funnels, placed in the model's own yaw frame.
constexpr int16_t MIAMI_SMOKING_MODEL = 3;
constexpr float FunnelPoints[2][3] = {{-1400.0f, 140.0f, 20.0f}, {-1340.0f, 140.0f, -20.0f}};

static void EmitFunnelSmoke(const EVENT_MODEL* model, const MATRIX& yaw) {
    if (CurrentCity != 0 || model->modelNumber != MIAMI_SMOKING_MODEL) return;
    const float still[3] = {0.0f, 0.0f, 0.0f};
    for (const float* p : FunnelPoints) {
        const float at[3] = {model->x + yaw.m[0][0] * p[0] + yaw.m[0][2] * p[2], model->y + p[1],
                             model->z + yaw.m[2][0] * p[0] + yaw.m[2][2] * p[2]};
        SpawnSmokeColumn(at, still, 5 * (70 + (std::rand() & 31)), 120, 8, 120, 2, 0.2f, 0);
    }
}

static void DrawOneEventModel(const EVENT_MODEL* model, int32_t* lastPalette) {
    MODEL* record = const_cast<MODEL*>(GetEventModelRecord(model));
    if (!record) return;
    const float world[3] = {model->x, model->y, model->z};
    const int visible = SphereVisibleMap(world, record->radius);
    if (!visible) return;
    const ANGLES angles = {model->angles[0], int16_t(-model->angles[1]), model->angles[2]};
    MATRIX rotation;
    MatrixFromAngles(&rotation, &angles);
    // The smoke takes the rotation before the slope tilt is added. A culled model has already
    // returned and emits none.
    EmitFunnelSmoke(model, rotation);
    if (model->flags & MODEL_FOLLOWS_SLOPE) TiltOntoSlope(&rotation, model, record->radius);
    // A palette of -1 selects nothing, so such a model is drawn with whichever palette is current.
    if (model->palette != -1 && model->palette != *lastPalette) {
        SelectPalette(model->palette);
        *lastPalette = model->palette;
    }
    VECTOR p = {world[0] - CameraPosition.x, world[1] - CameraPosition.y, world[2] - CameraPosition.z, 0.0f};
    CurrentMatrix = &CameraMatrixTransposed;
    ApplyMatrixTransposed(&p);
    const float position[3] = {p.x, p.y, p.z};
    DrawModel(record, &rotation, position, ClipModeOf(visible));
}

void DrawEventModels() {
    int32_t lastPalette = -1;
    for (const SCRIPT_EVENT* event = EventList; event; event = event->next) {
        if (!(event->flags & EVENT_RUNNING)) continue;
        for (const EVENT_MODEL* model = event->firstModel; model; model = model->next)
            if (!(model->flags & MODEL_DESTROYED)) DrawOneEventModel(model, &lastPalette);
    }
}
