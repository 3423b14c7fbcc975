// Drawing one car: culling, the distance fade, the low-detail body far off, the drawing matrix,
// the wheels and the body from the car's own dented copy. Nothing here changes a car's record:
// sinking in the sea and the hubcaps are decided in the tick.
#include <cstdlib>

#include "Engine/3dfx/draw_model.h"
#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/pause.h"
#include "missions/MScript.h"
#include "platform/gamestart.h"
#include "vehicles/traffic.h"
#include "vehicles/car_draw.h"
#include "vehicles/car_lamps.h"
#include "vehicles/car_models.h"
#include "vehicles/cosmetics.h"
#include "vehicles/roadusers.h"
#include "world/car_lights.h"
#include "world/lighting.h"
#include "world/view_cells.h"

// Puts the traffic, the player's car and a loose hubcap on screen from the state the tick leaves
// behind. DrawTrafficCars gathers the slots in range and draws them grouped by livery, so that the
// palette changes seldom. Each goes through DrawCar, which rejects what is out of sight, works out
// rotation and camera-space position, then draws shadow, lights, wheels, emitters and body in that
// order. ApplyMatrix works with whatever CurrentMatrix points at, so that pointer is set before a
// point is transformed.
int32_t FrontWheelSpin[CAR_COUNT], RearWheelSpin[CAR_COUNT];

constexpr float FULL_STRENGTH_DEPTH = 1000.0f;
constexpr float LOW_DETAIL_DEPTH = 15000.0f;
constexpr int32_t FAST_WHEEL_SPIN = 500;
constexpr float RIM_HALF = 72.0f;

// The early return relies on CurrentAlphaMode matching the card, so code that changes the alpha
// combine or test by other means must update it too, or the next call here may do nothing.
void SetCarAlphaMode(int32_t mode) {
    if (CurrentAlphaMode == mode) return;
    RenderInterface.grAlphaCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE, GR_COMBINE_LOCAL_ITERATED,
                                   mode ? GR_COMBINE_OTHER_TEXTURE : GR_COMBINE_OTHER_CONSTANT, FXTRUE);
    RenderInterface.grAlphaTestFunction(mode ? GR_CMP_GREATER : GR_CMP_ALWAYS);
    CurrentAlphaMode = mode;
}

// ---- Wheels ------------------------------------------------------------------------------

static void SpinWheels(int car, int32_t* front, int32_t* rear) {
    const CAR_STATE& c = Cars[car];
    *front = *rear = c.forwardSpeed / 256;
    // Steps are in 4096ths of a turn: a forwardSpeed of 25600 gives 100. The lock tests come after
    // the burnout, so a locked rear axle stands still even then.
    if (c.burnout) *rear = -700;
    if (c.wheelState[0][WHEEL_LOCKED]) *front = 0;
    if (c.wheelState[3][WHEEL_LOCKED]) *rear = 0;
    // The steps are already set when a pause returns here, because DrawCarWheels still picks the
    // wheel models by them.
    if (GamePaused) return;
    FrontWheelSpin[car] = (FrontWheelSpin[car] + *front) & 0xfff;
    // The mask wraps negative steps as well: from 0, a step of -700 gives 3396.
    RearWheelSpin[car] = (RearWheelSpin[car] + *rear) & 0xfff;
}

struct RIM {
    float y[4], z[4];
};

// The square (+-72, +-72) turned by the axle's spin angle.
static RIM RimOf(int32_t angle) {
    // The cosine is read 1024 entries past the sine, so the table must reach index 5119. At angle
    // 0 the corners are y 72, -72, -72, 72 and z 72, 72, -72, -72.
    const float s = RIM_HALF * SineTable[angle & 0xfff], c = RIM_HALF * SineTable[(angle & 0xfff) + 1024];
    return {{c - s, -c - s, s - c, c + s}, {c + s, c - s, -c - s, s - c}};
}

static void SetRim(MODEL* wheel, const RIM& rim) {
    for (int k = 0; k < 4; k++) {
        // Both rings of four get the same corners and keep their x. Cars share the wheel models,
        // so this must run again before each wheel is drawn.
        wheel->vertices[8 + k].y = wheel->vertices[12 + k].y = rim.y[k];
        wheel->vertices[8 + k].z = wheel->vertices[12 + k].z = rim.z[k];
    }
}

// Exactly 500 either way still takes the clean wheel. The burnout step of -700 is past the limit,
// whatever the car's speed.
static MODEL* AxleModel(int32_t spin) { return spin > FAST_WHEEL_SPIN || spin < -FAST_WHEEL_SPIN ? FastWheelModel : CleanWheelModel; }

// The hub in camera space, from the cosmetics wheel point in the car's drawing frame.
static VECTOR HubPoint(int car, int w, const MATRIX* m) {
    const CAR_STATE& c = Cars[car];
    const BODY_POINT& p = CarCosmetics[c.model < COSMETICS_COUNT ? c.model : 0].wheels[w];
    // Drawing y grows downward, so heights are negated. Compression 0 puts the hub at -p.y - 50
    // and compression 20 at -p.y - 70, which is higher up.
    VECTOR hub = {float(-p.x + (w < 2 ? 25 : -25)), float(-p.y - 70 + (20 - c.wheelState[w][WHEEL_COMPRESSION])),
                  float(-p.z), 0.0f};
    // The car's rotation comes first, then the offset from the camera, then the camera's rotation.
    // CurrentMatrix is left on CameraMatrix.
    CurrentMatrix = m;
    ApplyMatrix(&hub);
    hub.x += float(c.position[0]) - CameraPosition.x;
    hub.y += float(-c.position[1]) - CameraPosition.y;
    hub.z += float(c.position[2]) - CameraPosition.z;
    CurrentMatrix = &CameraMatrix;
    ApplyMatrix(&hub);
    return hub;
}

void DrawCarWheels(int car, const MATRIX* m, int visibility) {
    int32_t front, rear;
    // Must come before RimOf below, which reads the advanced angles.
    SpinWheels(car, &front, &rear);
    MATRIX steer, frontMatrix;
    IdentityMatrix(&steer);
    RotateMatrixY(&steer, Cars[car].steering & 0xfff);
    MultiplyMatrix(&steer, m, &frontMatrix);
    const RIM rims[2] = {RimOf(FrontWheelSpin[car]), RimOf(RearWheelSpin[car])};
    MODEL* axles[2] = {AxleModel(front), AxleModel(rear)};
    SetCarAlphaMode(1);
    for (int w = 0; w < 4; w++) {
        const int rearWheel = w & 1;
        MODEL* wheel = axles[rearWheel];
        // Hubcaps are numbered in the opposite order to wheels: wheel 0 looks at hubcap 3 and
        // wheel 1 at hubcap 2, so front still goes with front.
        if (car == 0 && !HubcapFitted[3 - w]) wheel = DamagedWheelModel;
        // SetRim writes up to vertex 15, so a smaller model would be overrun.
        if (!wheel || wheel->vertexCount < 16) continue;
        const VECTOR hub = HubPoint(car, w, m);
        SetRim(wheel, rims[rearWheel]);
        const float at[3] = {hub.x, hub.y, hub.z};
        // The training ghost's wheels are see-through like its body.
        const bool ghost = car == LEAD_CAR && TrainingGame;
        (ghost ? DrawModelTranslucent : DrawModel)(wheel, rearWheel ? m : &frontMatrix, at, visibility - 1);
    }
    SetCarAlphaMode(0);
}

// ---- The car -----------------------------------------------------------------------------

void BuildCarMatrix(int car, MATRIX* out) {
    const int16_t* r = Cars[car].rotation;
    // The record holds fixed point with 4096 as 1.0. Negating two rows, not one, keeps the sign of
    // the determinant, so the model is turned and not mirrored.
    for (int k = 0; k < 9; k++) out->m[k / 3][k % 3] = float(r[k]) * (1.0f / 4096.0f);
    for (int k = 0; k < 3; k++) out->m[0][k] = -out->m[0][k], out->m[2][k] = -out->m[2][k];
}

static bool PlayerCarHidden() {
    if (CameraMode == CAMERA_BUMPER || MirrorPass) return true;
    return CameraMode == CAMERA_IN_CAR && std::abs(CameraLookAngle >> 16) > 1024;
}

static float FadeAt(float depth) {
    // Without fog, depth 3250 gives 1 - 2250 / 4500 = 0.5. Zero does not drop the car: DrawCar
    // goes on drawing it until the draw distance ends it.
    const float end = FogOn ? 1500.0f : 5500.0f;
    if (depth > end) return 0.0f;
    if (depth < FULL_STRENGTH_DEPTH) return 1.0f;
    return 1.0f - (depth - FULL_STRENGTH_DEPTH) / (end - FULL_STRENGTH_DEPTH);
}

// The body from the car's own copy: the model's pointers are lent for the one draw.
static void DrawCarBody(int car, int m, const float* at, int visibility, float fade) {
    // Cars of one model share this MODEL, so its pointers must be put back before another use. The
    // counts still come from the model, so the car's copy must have been made from model m.
    MODEL* model = CleanModels[m];
    VECTOR* vertices = model->vertices;
    PLANE* planes = model->planes;
    uint8_t* polygons = model->polygons;
    model->vertices = CarVertices[car];
    model->planes = CarPlanes[car];
    model->polygons = CarPolygons[car];
    DrawCarModel(model, &CarMatrix[car].matrix, at, visibility - 1, car, m, fade);
    model->vertices = vertices;
    model->planes = planes;
    model->polygons = polygons;
}

void DrawCar(int car, int slot) {
    if (car < 0 || car >= CAR_COUNT) return;
    if (slot == -1 && PlayerCarHidden()) return;
    const CAR_STATE& c = Cars[car];
    float world[3] = {float(c.position[0]), float(-c.position[1]), float(c.position[2])};
    if (CameraMode != CAMERA_FREE && !IsPositionVisible(world, CameraPVS, CameraCellX, CameraCellZ)) return;
    const int m = slot == -1 ? 0 : CarModelOf(car);
    MODEL* clean = CleanModels[m];
    if (!clean) return;
    // Queued before the car's own visibility test, since the pool is tested with a larger sphere:
    // a car just off screen can still light road that is on it.
    QueueCarHeadlightPool(car, slot, world, clean->radius);
    const int visibility = SphereVisible(world, clean->radius);
    if (!visibility) return;
    BuildCarMatrix(car, &CarMatrix[car].matrix);
    VECTOR p = {world[0] - CameraPosition.x, world[1] - CameraPosition.y, world[2] - CameraPosition.z, 0.0f};
    CurrentMatrix = &CameraMatrix;
    ApplyMatrix(&p);
    const float at[3] = {p.x, p.y, p.z};
    const float fade = FadeAt(p.z);
    if (p.z > DrawDistance - 1000.0f) return;
    if (p.z > LOW_DETAIL_DEPTH && !CameraZoomEnabled) {
        // The level's arrays are used here, so dents do not show at this range. Without a low
        // model the car is not drawn.
        if (LowModels[m]) DrawCarModel(LowModels[m], &CarMatrix[car].matrix, at, 0, car, m, fade);
        return;
    }
    if (!(car == 0 && PlayerCarSunk)) {
        // Held across the shadow, so that whatever DrawCarShadow leaves in the flag does not reach
        // the wheels and body.
        const uint8_t clip = NeedsScreenClip;
        DrawCarShadow(car);
        NeedsScreenClip = clip;
        DrawHeadlights(car);
    }
    DrawCarWheels(car, &CarMatrix[car].matrix, visibility);
    if (car == PlayerCarIndex && !PlayerCarSunk) DrawPlayerCarLamps(car);
    DrawCarEmitters(car, slot);
    DrawCarBody(car, m, at, visibility, fade);
}

// ---- Traffic -----------------------------------------------------------------------------

constexpr int TRAFFIC_DRAW_LIMIT = 65;
constexpr int32_t POLICE_LIVERY = 25;
constexpr int32_t CIVILIAN_PALETTE = 4;

static int CollectTraffic(uint8_t list[TRAFFIC_DRAW_LIMIT]) {
    // The lead car is drawn with the traffic while a chase plays back or is recorded.
    const int slots = (ChasePlayback || ChaseRecording) ? 65 : 64;
    const int32_t cx = int32_t(CameraPosition.x), cz = int32_t(CameraPosition.z);
    int n = 0;
    for (int s = 0; s < slots; s++) {
        if (!IsTrafficSlotActive(s + 1)) continue;
        const int32_t dx = std::abs(cx - Cars[s + 1].position[0]), dz = std::abs(cz - Cars[s + 1].position[2]);
        // Longer side plus half the shorter avoids a square root: 4000 and 3000 give 5500 where
        // the true distance is 5000. It errs on the far side, so diagonal cars drop out a little
        // early.
        const int32_t d = (dx > dz ? dx : dz) + (dx > dz ? dz : dx) / 2;
        if (float(d) < DrawDistance) list[n++] = uint8_t(s);
    }
    return n;
}

static void DrawTrafficOfLivery(const uint8_t* list, int n, bool (*wanted)(int32_t livery, int32_t p), int32_t p,
                                int32_t palette) {
    bool selected = false;
    for (int i = 0; i < n; i++) {
        if (!wanted(GetTrafficSlotLivery(list[i]), p)) continue;
        // The palette is selected at the first match, so a livery with no cars in range costs no
        // change.
        if (!selected) SelectPalette(palette);
        selected = true;
        DrawCar(list[i] + 1, list[i]);
        DrawTrafficCarLights(list[i] + 1, list[i]);
    }
}

void DrawTrafficCars() {
    if (TrainingGame && TrainingMode == 2 && !(GhostActive && GhostRunning)) return;
    uint8_t list[TRAFFIC_DRAW_LIMIT];
    const int n = CollectTraffic(list);
    if (n == 0) return;
    if (TrafficColours) {
        // Here the livery number is also the palette number, and liveries from PALETTE_COUNT up
        // are not drawn.
        for (int32_t p = 0; p < PALETTE_COUNT; p++)
            DrawTrafficOfLivery(list, n, [](int32_t livery, int32_t q) { return livery == q; }, p, p);
        return;
    }
    DrawTrafficOfLivery(list, n, [](int32_t livery, int32_t) { return livery != POLICE_LIVERY && livery < 50; }, 0,
                        CIVILIAN_PALETTE);
    DrawTrafficOfLivery(list, n, [](int32_t livery, int32_t) { return livery == POLICE_LIVERY; }, 0, POLICE_LIVERY);
}

// ---- The flying hubcap -------------------------------------------------------------------

void DrawFlyingHubcap() {
    if (HubcapLife < 1 || !HubcapModel || !FindTexture("LIGHT")) return;
    MATRIX m;
    // HubcapMatrix stays as it was at release, while HubcapSpin is turned by MoveHubcap.
    MultiplyMatrix(&HubcapMatrix, &HubcapSpin, &m);
    const int visibility = SphereVisible(HubcapPosition, HubcapModel->radius);
    if (!visibility) return;
    VECTOR p = {HubcapPosition[0] - CameraPosition.x, HubcapPosition[1] - CameraPosition.y,
                HubcapPosition[2] - CameraPosition.z, 0.0f};
    CurrentMatrix = &CameraMatrix;
    ApplyMatrix(&p);
    const float at[3] = {p.x, p.y, p.z};
    SetCarAlphaMode(1);
    DrawModel(HubcapModel, &m, at, visibility - 1);
    SetCarAlphaMode(0);
}
