/*
 * Draws the logos that tumble in front of the camera and the marker that spins at a checkpoint. A
 * logo's whole animation follows from its kind and its time count: the pose functions turn them
 * into distance, grey and pitch, the grey is written into the model's own polygons, and the model
 * is then drawn. The marker instead takes its place from the checkpoint record and keeps its angle
 * between calls. Both are blended additively, so a logo's grey is its brightness and a black one
 * would add nothing to the picture.
 */
#include "world/popups.h"

#include "Engine/3dfx/draw_model.h"
#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/model.h"
#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "missions/checkpoint.h"
#include "platform/draw2d.h"
#include "platform/maths.h"
#include "world/daynight.h"
#include "world/models.h"

MODEL* ThreeLogoModel;
MODEL* TwoLogoModel;
MODEL* OneLogoModel;
MODEL* GoLogoModel;
MODEL* CheckpointLogoModel;
MODEL* FinishLogoModel;
int32_t MarkerSpinAngle;

// The order must match POPUP_KIND, whose values index this table. It holds the addresses of the
// pointers, so models assigned later are seen here.
constexpr MODEL** PopupModels[POPUP_KIND_COUNT] = {&ThreeLogoModel, &TwoLogoModel,        &OneLogoModel,
                                                   &GoLogoModel,    &CheckpointLogoModel, &FinishLogoModel};

constexpr uint8_t POLY_TRANSLUCENT_LIT_TRIANGLE = 50;
constexpr uint8_t POLY_TRANSLUCENT_LIT_QUAD = 51;
constexpr int32_t MARKER_SPIN_STEP = 30;
// FINISHED is dark from here on.
constexpr int32_t FINISHED_DARK_AFTER = 93;

struct POPUP_POSE {
    float z;
    int32_t grey;
    int32_t pitch;
};

// The level climbs 0, 50, 100, 150, 200, holds 255 from t = 5 to 20, then falls from 230 at t = 21
// to 5 at t = 30.
static int32_t LogoGrey(int32_t t) {
    if (t <= 4) return 50 * t;
    if (t <= 20) return 255;
    // Past t = 30 the fade would wrap round to bright again; the logo stays dark instead.
    return t <= 30 ? 755 - 25 * t : 0;
}

// The level reaches 120 at t = 24, jumps to 255 for t = 25 to 30, then falls by 4 a step from 251.
// At t = 93 it is 3; one step later the formula would go negative, hence the limit.
static int32_t FinishedGrey(int32_t t) {
    if (t > FINISHED_DARK_AFTER) return 0;
    if (t < 25) return 5 * t;
    if (t > 30) return 375 - 4 * t;
    return 255;
}

int32_t PopupGrey(int kind, int32_t t) { return kind == POPUP_FINISHED ? FinishedGrey(t) : LogoGrey(t); }

static POPUP_POSE PopupPose(int kind, int32_t t) {
    // A dark logo is not drawn, so nothing is worked out from a long-running count, whose
    // products would overflow.
    if (PopupGrey(kind, t) == 0) return {0.0f, 0, 0};
    // The logo comes nearer, from 984 at t = 1 to 536 at t = 29, and then rests at 520. Its pitch
    // passes through zero at t = 16; the mask wraps the negative angles before that.
    if (kind != POPUP_FINISHED)
        return {t <= 29 ? float(1000 - 16 * t) : 520.0f, LogoGrey(t), (64 * t - 1024) & ANGLE_MASK};
    const int32_t square = t * t;
    // This logo recedes with the square of the time. At t = 25 the pitch is 625 + 3471 = 4096, a
    // full 12-bit turn, so the tumble starts from the zero pitch held until then.
    return {float(square + 520), FinishedGrey(t), t < 25 ? 0 : (square + 3471) & ANGLE_MASK};
}

// Polygon records differ in length, so the walk steps by the size listed for each type. The grey
// stays in the model after the draw; DrawPopupModel therefore sets it anew before drawing.
static void ColourPopup(MODEL* model, float grey) {
    uint8_t* polygon = model->polygons;
    if (!polygon) return;
    for (int i = 0; i < model->polygonCount; i++) {
        const uint8_t type = polygon[0];
        if (type == POLY_TRANSLUCENT_LIT_TRIANGLE || type == POLY_TRANSLUCENT_LIT_QUAD) {
            float* colour = PolygonFloats(polygon, LayoutOfType(type).colour);
            colour[0] = colour[1] = colour[2] = grey;
        }
        polygon += PolygonSizeTable[type];
    }
}

// The translucent polygons ask for blend mode 1, which finds the additive state already set.
static void UseAdditiveBlend() {
    if (CurrentBlendMode != BLEND_ADDITIVE) {
        RenderInterface.grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO);
        CurrentBlendMode = BLEND_ADDITIVE;
    }
    // CurrentBlendMode now differs from the blend function really set, so the next call here sets
    // the additive function again.
    CurrentBlendMode = BLEND_DARKEN_ALPHA;
}

void DrawPopupModel(int kind, int32_t t) {
    if (kind < 0 || kind >= POPUP_KIND_COUNT || t < 0) return;
    MODEL* model = *PopupModels[kind];
    if (!model) return;
    const POPUP_POSE pose = PopupPose(kind, t);
    // A dark logo leaves before the model's colours or the render state are touched.
    if (pose.grey == 0) return;
    MATRIX rotation = CameraMatrixTransposed;
    RotateMatrixX(&rotation, pose.pitch);
    const float position[3] = {0.0f, 0.0f, pose.z};
    ColourPopup(model, float(pose.grey & 255));
    UseAdditiveBlend();
    // Without the depth test the logo covers nearer scenery too. The W-buffer mode is put back
    // right after the draw for whatever follows.
    RenderInterface.grDepthBufferMode(GR_DEPTHBUFFER_DISABLE);
    DrawModel(model, &rotation, position, 1);
    RenderInterface.grDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
}

void DrawCountdown() {
    // A zero timer means no countdown is running. CountdownStep is used as the pop-up kind, and
    // DrawPopupModel ignores a value outside the table.
    if (CountdownTimer != 0) DrawPopupModel(CountdownStep, CountdownTimer);
}

void DrawCheckpointMarker(const CHECKPOINT_STATE* record) {
    const int32_t number = record->MarkerModel;
    if (number < 0 || number >= ModelCount || number >= MODEL_TABLE_SIZE || !ModelTable[number]) return;
    MODEL* model = ModelTable[number];
    const float world[3] = {float(record->X), float(record->Y), float(record->Z)};
    const int visible = SphereVisible(world, model->radius);
    // Zero means out of view. Other results, less one, become the last argument of DrawModel
    // below.
    if (!visible) return;
    VECTOR p = {world[0] - CameraPosition.x, world[1] - CameraPosition.y, world[2] - CameraPosition.z, 0.0f};
    // ApplyMatrixTransposed is handed just the vector, so the camera matrix has to be selected
    // first. The camera's position is already subtracted, leaving the rotation to do.
    CurrentMatrix = &CameraMatrixTransposed;
    ApplyMatrixTransposed(&p);
    // The angle advances after the visibility test, so the marker stands still while out of view.
    // All markers share this angle.
    MarkerSpinAngle = (MarkerSpinAngle + MARKER_SPIN_STEP) & ANGLE_MASK;
    MATRIX rotation;
    IdentityMatrix(&rotation);
    RotateMatrixY(&rotation, MarkerSpinAngle);
    UseAdditiveBlend();
    const float position[3] = {p.x, p.y, p.z};
    DrawModel(model, &rotation, position, visible - 1);
}
