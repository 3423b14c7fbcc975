// Tyres and skid marks. The marks are rings of quads in world coordinates (y down, the
// drawing's frame), laid in the tick and drawn in the frame.
#include "vehicles/skids.h"

#include <cstdlib>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "Engine/3dfx/transform.h"
#include "Engine/polygon/polygons.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/chases.h"
#include "interface/pause.h"
#include "platform/sound.h"
#include "platform/startup.h"
#include "vehicles/cars.h"
#include "vehicles/cosmetics.h"
#include "vehicles/dynamics.h"
#include "vehicles/ground.h"
#include "vehicles/roadusers.h"
#include "world/lighting.h"
#include "world/textures.h"
#include "world/weather.h"

// Turns tyre slip into skid marks and smoke for the player's car and the lead car, and into a
// screech for the player's. In the tick, the update methods compare slip with SKID_SLIP, find the
// ground points at the wheels and append quads from the previous points to the present ones; in
// the frame, the drawing walks each ring from its oldest quad to its newest. Wheel points hold
// heights upwards, quads hold y downwards. The skid flags carry decisions between methods within a
// tick, so the order of calls in the updates matters.
int32_t SkidRingSize = SKID_RING_CAPACITY;
SKID_RING PlayerSkidRings[SKID_RINGS];
SKID_RING LeadSkidRings[SKID_RINGS];
// The player's points are cut to whole units; the lead car's stay floats.
int32_t PlayerWheelPoints[SKID_RINGS][3], PlayerPreviousWheelPoints[SKID_RINGS][3];
float LeadWheelPoints[SKID_RINGS][3], LeadPreviousWheelPoints[SKID_RINGS][3];
uint8_t SkidActive, RearSkidOnly, SkidContinues, LeadSkidContinues;
int32_t SkidTextureFound;
SKID_RECT SkidTexture;
int32_t TyreScreechLevel;

// Slip beyond this in either direction marks the road; for the rear wheels the excess also sets
// the screech level.
constexpr int32_t SKID_SLIP = 15000;
constexpr int TYRE_VOICE = 4;

void ResetSkidStates() {
    // State -1 means the wheel has no mark running, so its next quad starts a new one. Quads
    // already laid stay in the rings.
    for (int i = 0; i < SKID_RINGS; i++) PlayerSkidRings[i].state = LeadSkidRings[i].state = -1;
    SkidActive = RearSkidOnly = SkidContinues = LeadSkidContinues = 0;
}

// The texture record stays as the level has it; the drawing reads the rectangle worked out
// here, whose right and bottom edges may lie past 255.
void InitSkids() {
    // Changed together with emptying the rings, because places in a ring are taken modulo this
    // size.
    SkidRingSize = GlideActive ? SKID_RING_CAPACITY : SKID_RING_CAPACITY / 2;
    for (int i = 0; i < SKID_RINGS; i++) {
        PlayerSkidRings[i].count = PlayerSkidRings[i].start = 0;
        LeadSkidRings[i].count = LeadSkidRings[i].start = 0;
    }
    const TEXTURE_DETAIL* texture = FindTexture("SKID");
    // Without the texture the marks are drawn plain; the player's option is left as it is, so
    // a level without it does not turn textured marks off in the saved configuration.
    SkidTextureFound = texture != nullptr;
    if (!texture) return;
    // The rectangle leaves out the texture's first row: v 10 and height 32 give a top of 11 and a
    // bottom of 42.
    const int32_t v = texture->v + 1, h = texture->height - 1;
    SkidTexture = {texture->page, float(texture->u), float(v), float(texture->u + texture->width), float(v + h)};
}

// ---- Wheel points --------------------------------------------------------------------------

static MATRIX WheelMatrix;

// The drawing's matrix of the car: rows 0 and 2 negated, since the light frame is the body
// frame turned about.
static void LoadCarDrawingMatrix(const CAR_STATE* car) {
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) {
            const float value = float(car->rotation[3 * r + c]) / 4096.0f;
            WheelMatrix.m[r][c] = r == 1 ? value : -value;
        }
    // WheelPoint and SpawnSkidSmoke turn their vectors by whatever CurrentMatrix holds, so this
    // has to come before them.
    CurrentMatrix = &WheelMatrix;
}

// Point i runs 25 units inboard of its wheel: 0 under wheel 3, 1 under 2, 2 under 1, 3 under 0.
static VECTOR WheelPoint(const CAR_STATE* car, int i) {
    const CAR_COSMETICS& cos = CarCosmetics[car->model % COSMETICS_COUNT];
    const float inboard = i < 2 ? -25.0f : 25.0f;
    // The x comes from wheel i but the z from the next wheel round, so point 3 takes its z from
    // wheel 0.
    VECTOR v = {float(cos.wheels[i].x) + inboard, 0.0f, float(-cos.wheels[(i + 1) & 3].z), 0.0f};
    ApplyMatrix(&v);
    v.x += float(car->position[0]);
    v.z += float(car->position[2]);
    // Replaces the turned y, so the point lies on the ground even when the car is pitched or in
    // the air.
    v.y = float(GetGroundHeight(&v));
    return v;
}

// Leaves CurrentMatrix on the car's matrix for the smoke of the marks laid afterwards.
void GetCarWheelPoints(const CAR_STATE* car, float points[SKID_RINGS][3]) {
    LoadCarDrawingMatrix(car);
    for (int i = 0; i < SKID_RINGS; i++) {
        const VECTOR v = WheelPoint(car, i);
        points[i][0] = v.x, points[i][1] = v.y, points[i][2] = v.z;
    }
}

void GetPlayerWheelPoints() {
    float points[SKID_RINGS][3];
    GetCarWheelPoints(&Cars[PLAYER_CAR], points);
    for (int i = 0; i < SKID_RINGS; i++)
        for (int a = 0; a < 3; a++) PlayerWheelPoints[i][a] = int32_t(points[i][a]);
}

// Runs after the laying even when no mark was laid, so a new mark starts where the wheel was one
// update ago and not where the last mark ended.
void ShiftWheelHistory() {
    for (int i = 0; i < SKID_RINGS; i++)
        for (int a = 0; a < 3; a++) PlayerPreviousWheelPoints[i][a] = PlayerWheelPoints[i][a];
}

// Does for the lead car what ShiftWheelHistory does for the player's. Called before the laying, it
// would leave quads without length.
void SetWheelHistory(const float points[SKID_RINGS][3]) {
    for (int i = 0; i < SKID_RINGS; i++)
        for (int a = 0; a < 3; a++) LeadPreviousWheelPoints[i][a] = points[i][a];
}

// ---- Laying marks --------------------------------------------------------------------------

static bool SkidsOnSurfaceAt(int32_t x, int32_t z) {
    int32_t base;
    const int surface = GetRoadSurface(x, z, &base);
    return surface != SURFACE_NONE && surface != SURFACE_WATER;
}

static void SpawnSkidSmoke(const float cur[3], bool rough) {
    // Bit 1 of the tick counter lets smoke through on two ticks out of every four.
    if (!SmokeEnabled || Raining == 1 || !(TickCounter & 2)) return;
    float drift[3];
    GetWindDrift(drift, 0);
    VECTOR turned = {drift[0], drift[1], drift[2], 0.0f};
    ApplyMatrix(&turned);
    const float at[3] = {cur[0], -cur[1], cur[2]};
    const float velocity[3] = {turned.x, turned.y, turned.z};
    SpawnSmoke(at, 100, 500, rough ? 3 : 2, 0, velocity, 0);
}

// Adds the quad between two wheel points and links it to the quad before when the mark goes on.
// The mark's smoke starts here too, so it depends on the skid mark option that both callers test.
static void AppendSkidQuad(SKID_RING* ring, const float prev[3], const float cur[3], uint8_t continues) {
    const int32_t theta = ArcTan2(int32_t(prev[2] - cur[2]), int32_t(prev[0] - cur[0]));
    // The width of the mark: 50 units at right angles to the travel, to one side of the wheel
    // point.
    const float sideX = 50.0f * GetSine(-theta), sideZ = 50.0f * GetCosine(-theta);
    const int32_t size = SkidRingSize < 1 || SkidRingSize > SKID_RING_CAPACITY ? SKID_RING_CAPACITY : SkidRingSize;
    // The place after the newest quad. In a full ring that is the oldest one, which is overwritten
    // while start moves on: size 4, start 1 and count 4 give k = 1 and a new start of 2.
    const int k = (ring->start + ring->count) % size;
    if (ring->count >= size) ring->start = (ring->start + 1) % size;
    else ring->count++;
    SKID_QUAD& quad = ring->quads[k];
    // The added test guards last, which means nothing before the first quad. The newest quad of a
    // mark has runPosition 2 and drops to 1 when another joins, while the first keeps 0: a growing
    // mark reads 0, then 0 2, then 0 1 2.
    if (ring->added == 1 && continues == 1) {
        quad.connected = 1;
        quad.runPosition = 2;
        if (ring->quads[ring->last].runPosition == 2) ring->quads[ring->last].runPosition = 1;
    } else {
        quad.connected = 0;
        quad.runPosition = 0;
    }
    // The sign turns height into y downwards, and the 20 units lift the mark off the road.
    const float yPrev = -prev[1] - 20.0f, yCur = -cur[1] - 20.0f;
    quad.corners[0] = {prev[0] + sideX, yPrev, prev[2] + sideZ, 0.0f};
    quad.corners[1] = {prev[0], yPrev, prev[2], 0.0f};
    quad.corners[2] = {cur[0] + sideX, yCur, cur[2] + sideZ, 0.0f};
    quad.corners[3] = {cur[0], yCur, cur[2], 0.0f};
    int32_t base;
    // The surface at the newer end decides for the whole quad.
    quad.rough = GetRoadSurface(int32_t(cur[0]), int32_t(cur[2]), &base) == SURFACE_ROUGH;
    SpawnSkidSmoke(cur, quad.rough);
    ring->added = 1;
    ring->last = k;
}

// SkidContinues must already be set for this ring, and both sets of wheel points must be those of
// this update.
void AddPlayerSkid(int ring) {
    if (!SkidMarksEnabled || ring < 0 || ring >= SKID_RINGS) return;
    float prev[3], cur[3];
    for (int a = 0; a < 3; a++) {
        prev[a] = float(PlayerPreviousWheelPoints[ring][a]);
        cur[a] = float(PlayerWheelPoints[ring][a]);
    }
    AppendSkidQuad(&PlayerSkidRings[ring], prev, cur, SkidContinues);
}

void AddLeadCarSkid(int ring, const float point[3]) {
    if (!SkidMarksEnabled || ring < 0 || ring >= SKID_RINGS) return;
    AppendSkidQuad(&LeadSkidRings[ring], LeadPreviousWheelPoints[ring], point, LeadSkidContinues);
}

// UpdatePlayerTyres calls this before it works out new wheel points, so the sparks start from the
// points of the update before.
void SpawnTyreSmoke() {
    const CAR_STATE& car = Cars[PLAYER_CAR];
    if (!car.burnout) return;
    static constexpr int POINTS[2] = {0, 2}, WHEELS[2] = {3, 1};
    for (int k = 0; k < 2; k++) {
        if (!car.wheelState[WHEELS[k]][WHEEL_ROUGH]) continue;
        const int32_t* p = PlayerWheelPoints[POINTS[k]];
        const int32_t at[3] = {p[0], p[1] - 50, p[2]};
        const int32_t velocity[3] = {car.body.vel[0] / 4096, -10144, car.body.vel[2] / 4096};
        SpawnSparks(at, velocity, 16, 2);
    }
}

// Returns the screech level, 0 for none, and turns on rear marks with it. A slip of 25000 gives
// 10000 / 2 + 1 = 5001; the added 1 keeps a slip just past the limit from reading as no screech.
static int32_t RearScreech(const CAR_STATE& car) {
    if (car.wheelsDown == 0 || (!car.burnout && std::abs(car.rearSlip) <= SKID_SLIP)) return 0;
    RearSkidOnly = 1;
    SkidActive = 1;
    return car.burnout ? 10000 : (std::abs(car.rearSlip) - SKID_SLIP) / 2 + 1;
}

static void PlayScreech(const CAR_STATE& car, int32_t level) {
    // Stored before the mute test, so it holds the level even when the voice is silenced.
    TyreScreechLevel = level;
    const bool rearRough = car.wheelState[1][WHEEL_ROUGH] && car.wheelState[3][WHEEL_ROUGH];
    if (level == 0 || rearRough || Raining == 1 || Snowing == 1) {
        SetVoiceVolume(TYRE_VOICE, -10000);
        return;
    }
    SetVoicePosition(TYRE_VOICE, float(car.position[0]), float(-car.position[1]), float(car.position[2]));
    SetVoiceFrequency(TYRE_VOICE, -1);
    // Volume runs from -10000, silent, up to 0: level 5001 gives -4999, and levels above 10000 are
    // held at 0.
    SetVoiceVolume(TYRE_VOICE, (level < 10000 ? level : 10000) - 10000);
}

static void LayPlayerSkids(const CAR_STATE& car) {
    // One surface test at the car's own position decides for its four wheels.
    const bool onRoad = SkidActive && SkidsOnSurfaceAt(car.position[0], car.position[2]);
    for (int i : {0, 2, 1, 3}) {
        SKID_RING& ring = PlayerSkidRings[i];
        const bool front = i == 1 || i == 3;
        if (!onRoad || (front && RearSkidOnly) || car.wheelState[i][WHEEL_COMPRESSION] == 0) {
            // Ends the mark, so the wheel's next quad does not join up across the gap.
            ring.state = -1;
            continue;
        }
        // Read before state becomes 1 below; the other way round, the first quad of a mark would
        // count as a continuation.
        SkidContinues = ring.state != -1;
        AddPlayerSkid(i);
        ring.state = 1;
    }
}

// SkidActive is cleared before RearScreech may set it, and the front test follows because front
// slip undoes the rear-only choice. The wheel history shifts last, since laying a quad needs the
// old point and the new one.
void UpdatePlayerTyres(int carIndex) {
    if (GamePaused == 1 || carIndex < 0 || carIndex >= CAR_COUNT) return;
    CAR_STATE& car = Cars[carIndex];
    SkidActive = 0;
    const int32_t level = RearScreech(car);
    if (TrainingGame != 1) {
        UpdateAirborneDebris(&car);
        SpawnTyreSmoke();
    }
    // Front slip lays marks but makes no sound, as the level comes from RearScreech alone.
    if (std::abs(car.frontSlip) > SKID_SLIP) {
        RearSkidOnly = 0;
        SkidActive = 1;
    }
    PlayScreech(car, level);
    GetPlayerWheelPoints();
    LayPlayerSkids(car);
    ShiftWheelHistory();
}

void UpdateLeadCarTyres(int carIndex) {
    // The lead car leaves no marks in rain, or while a stored ghost lap is not running.
    if (GamePaused == 1 || Raining == 1 || (GhostActive && !GhostRunning)) return;
    if (carIndex < 0 || carIndex >= CAR_COUNT) return;
    const CAR_STATE& car = Cars[carIndex];
    const bool rear = car.wheelsDown != 0 && (car.burnout || std::abs(car.rearSlip) > SKID_SLIP);
    const bool front = std::abs(car.frontSlip) > SKID_SLIP;
    GetCarWheelPoints(&car, LeadWheelPoints);
    for (int w = 0; w < SKID_RINGS; w++) {
        SKID_RING& ring = LeadSkidRings[w];
        const bool laid = (w & 1) ? rear : front;
        if (!(front || rear) || !laid || car.wheelState[w][WHEEL_COMPRESSION] == 0) {
            ring.state = -1;
            continue;
        }
        LeadSkidContinues = ring.state != -1;
        AddLeadCarSkid(w, LeadWheelPoints[w]);
        ring.state = 1;
    }
    SetWheelHistory(LeadWheelPoints);
}

// ---- Drawing -------------------------------------------------------------------------------

constexpr float SKID_REACH = 6000.0f;
constexpr float SKID_NEAR = 50.0f;
constexpr float SKID_FAR = 45000.0f;

// The mirrored matrix is used in the mirror pass only; textured tells DrawSkidRing whether the
// corners need texture coordinates.
struct SKID_VIEW {
    MATRIX mirrored;
    bool textured;
};

// Camera-relative and turned into the view; false when the corner is out of the marks' reach.
static bool ProjectSkidCorner(const VECTOR& corner, bool reachTest, bool farTest, GrVertex* out) {
    // The reach is a box along the world's axes around the camera, so it is tested before the turn
    // into the view. The near test has no switch, because projection divides by depth.
    VECTOR v = {corner.x - CameraPosition.x, corner.y - CameraPosition.y, corner.z - CameraPosition.z, 0.0f};
    if (reachTest && (v.x < -SKID_REACH || v.x > SKID_REACH || v.z < -SKID_REACH || v.z > SKID_REACH)) return false;
    ApplyMatrixTransposed(&v);
    if (v.z <= SKID_NEAR || (farTest && v.z > SKID_FAR)) return false;
    // The depth rounded to the nearest table entry.
    const TRANSFORMED_VERTEX point = ProjectViewPoint(v.x, v.y, v.z + 0.5f);
    out->x = point.x;
    out->y = point.y;
    out->oow = point.oow;
    out->ooz = 0.0f;
    out->z = 0.0f;
    out->a = 255.0f;
    return true;
}

// The first quad of a mark runs from black to the mark's colour, middle ones hold that colour and
// the newest runs back to black, which tapers the mark at both ends.
static void ColourSkidCorners(const SKID_QUAD& quad, GrVertex corners[4]) {
    const float mark[3] = {quad.rough ? 54.0f : 25.0f, quad.rough ? 76.0f : 25.0f, quad.rough ? 93.0f : 25.0f};
    const float black[3] = {0.0f, 0.0f, 0.0f};
    for (int c = 0; c < 4; c++) {
        const bool older = c < 2;
        const float* colour = quad.runPosition == 1 ? mark
                              : quad.runPosition == 2 ? (older ? mark : black)
                                                      : (older ? black : mark);
        corners[c].r = colour[0], corners[c].g = colour[1], corners[c].b = colour[2];
    }
}

static void TextureSkidCorners(GrVertex corners[4]) {
    const SKID_RECT& t = SkidTexture;
    const float uv[4][2] = {{t.right, t.bottom}, {t.left, t.bottom}, {t.right, t.top}, {t.left, t.top}};
    for (int c = 0; c < 4; c++) {
        corners[c].tmuvtx[0].sow = uv[c][0] * corners[c].oow;
        corners[c].tmuvtx[0].tow = uv[c][1] * corners[c].oow;
        corners[c].tmuvtx[0].oow = corners[c].oow;
    }
}

// A connected quad after a drawn one shares that quad's newer edge and projects only its own.
static bool ProjectSkidQuad(const SKID_QUAD& quad, bool follows, GrVertex corners[4]) {
    if (quad.connected && follows) {
        // Copied before the projection overwrites corners 2 and 3. Sharing the edge also keeps the
        // mark closed at a bend, where two quads with different side vectors would not meet.
        corners[0] = corners[2];
        corners[1] = corners[3];
        return ProjectSkidCorner(quad.corners[2], true, false, &corners[2]) &&
               ProjectSkidCorner(quad.corners[3], false, false, &corners[3]);
    }
    for (int c : {0, 2, 1, 3})
        if (!ProjectSkidCorner(quad.corners[c], c == 0 || c == 2, true, &corners[c])) return false;
    return true;
}

static void DrawSkidRing(const SKID_RING& ring, const SKID_VIEW& view) {
    // Has to be the same limit as in AppendSkidQuad, or the walk would wrap at a different place
    // from the laying.
    const int32_t size = SkidRingSize < 1 || SkidRingSize > SKID_RING_CAPACITY ? SKID_RING_CAPACITY : SkidRingSize;
    const int32_t count = ring.count < size ? ring.count : size;
    GrVertex corners[4] = {};
    bool drawn = false;
    for (int n = 0; n < count; n++) {
        const SKID_QUAD& quad = ring.quads[(ring.start + n) % size];
        // The corners carry over from one quad to the next, and drawn tells whether they hold an
        // edge to share. After a quad is dropped, the next one projects its own four corners even
        // if it is connected.
        drawn = ProjectSkidQuad(quad, drawn, corners);
        if (!drawn) continue;
        ColourSkidCorners(quad, corners);
        if (view.textured) TextureSkidCorners(corners);
        // Corners 0 and 1 are the older edge, 2 and 3 the newer, so they do not run round the quad
        // and the triangles share the edge from 1 to 2.
        RenderInterface.guDrawTriangleWithClip(&corners[0], &corners[1], &corners[2]);
        RenderInterface.guDrawTriangleWithClip(&corners[1], &corners[2], &corners[3]);
    }
}

static void DrawSkidRings(const SKID_RING rings[SKID_RINGS]) {
    if (!SkidMarksEnabled || !RenderInterfaceReady) return;
    SelectPalette(0);
    // Static because CurrentMatrix may go on pointing at its matrix after the return.
    static SKID_VIEW view;
    view.mirrored = CameraMatrix;
    if (MirrorPass)
        for (auto& row : view.mirrored.m) row[0] = -row[0];
    CurrentMatrix = MirrorPass ? &view.mirrored : &CameraMatrix;
    const int oldMask = SetDepthMask(0);
    // The marks are drawn in plain colour when the option is off, the texture was not found or its
    // page could not be selected.
    view.textured = SkidTextures && SkidTextureFound && SelectPolygonTexture(SkidTexture.page);
    if (!view.textured) SetColorCombine(COMBINE_VERTEX_COLOUR);
    SetPolygonBlend(BLEND_DARKEN_BY_COLOUR);
    for (int i = 0; i < SKID_RINGS; i++)
        if (rings[i].count > 0) DrawSkidRing(rings[i], view);
    // Only the depth mask is put back here; the blend, the palette and CurrentMatrix stay as set
    // above.
    SetDepthMask(oldMask);
}

void DrawPlayerSkids() { DrawSkidRings(PlayerSkidRings); }
void DrawLeadCarSkids() { DrawSkidRings(LeadSkidRings); }
