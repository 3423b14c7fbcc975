// The level's car models and the cars' own copies of them. A car's copy is the only thing the
// drawing and the denting touch, so a model that does not fit a copy is refused at level start
// instead of being copied past the end of one.
#include "vehicles/car_models.h"

#include "vehicles/car_draw.h"

#include "vehicles/car_body.h"

#include <cstdio>
#include <cstring>

#include "frontend/config.h"
#include "frontend/gvars.h"
#include "Engine/polygon/shine.h"
#include "host/win32.h"
#include "platform/general.h"
#include "platform/startup.h"
#include "vehicles/cosmetics.h"
#include "world/level.h"
#include "interface/pause.h"
#include "vehicles/ground.h"
#include "world/models.h"

// Loads the level's car models, gives each car a private copy that can be dented, copies texture
// rectangles and runs the hubcaps that fly off the player's car. InitCarModels clears the old
// state, finds the models, drops those that do not fit, works out the dent deltas and copies the
// player's car. SetCarModel later fills a traffic car's copy when its model changes. The hubcaps
// are a small state machine: TickHubcap waits out a delay, releases one on a hard spin and moves
// it until its life runs out.
CAR_MATRIX CarMatrix[CAR_COUNT];
MODEL* CleanModels[CAR_MODEL_COUNT];
MODEL* DamagedModels[CAR_MODEL_COUNT];
MODEL* LowModels[CAR_MODEL_COUNT];
// One 4096th of the way from the clean vertex to the damaged one; zero where a model has no
// damaged partner.
DELTA VertexDeltas[CAR_MODEL_COUNT][CAR_VERTEX_LIMIT];
int32_t PolygonBytes[CAR_MODEL_COUNT];
// The model each car's copy was made from, or CAR_MODEL_RELOAD to force a fresh copy.
uint8_t CurrentCarModel[CAR_COUNT];
VECTOR CarVertices[CAR_BUFFER_COUNT][CAR_VERTEX_LIMIT];
PLANE CarPlanes[CAR_BUFFER_COUNT][CAR_POLYGON_LIMIT];
alignas(8) uint8_t CarPolygons[CAR_BUFFER_COUNT][CAR_POLYGON_BYTES];
int32_t CarHealth[CAR_BUFFER_COUNT];
float DentAccumulator[CAR_VERTEX_LIMIT];

// The player's car types' own dent lists and shine codes. Every type is built on the shared body
// layout, so its dent lists come from it; every panel of the body shines.
uint8_t PlayerDentLists[PLAYER_CAR_TYPE_COUNT][DENT_ZONE_COUNT][DENT_ZONE_VERTICES];
uint8_t PlayerShineCodes[PLAYER_CAR_TYPE_COUNT][CAR_POLYGON_CODES];

// Runs before main, in no guaranteed order with the start-up code of other source files, so it
// must not depend on objects built there.
[[gnu::constructor]] static void FillPlayerCarData() {
    for (auto& lists : PlayerDentLists) FillBodyDentLists(lists);
    std::memset(PlayerShineCodes, 1, sizeof PlayerShineCodes);
}

void CopyPlayerCarCosmetics() {
    const int type = PlayerCarType >= 0 && PlayerCarType < PLAYER_CAR_TYPE_COUNT ? PlayerCarType : 0;
    CarCosmetics[0] = PlayerCarCosmetics[size_t(type)];
}

// Model 0 is the player's. It is also the fallback for a car number or model out of range, so the
// result can index the model tables without a check.
int CarModelOf(int car) {
    if (car <= 0 || car >= CAR_COUNT) return 0;
    return Cars[car].model < CAR_MODEL_COUNT ? Cars[car].model : 0;
}

// ---- Level start -------------------------------------------------------------------------

// The byte size of a model's polygon list, or -1 when it runs past a car's polygon buffer.
static int32_t MeasurePolygons(const MODEL* model) {
    const uint8_t* p = model->polygons;
    int32_t bytes = 0;
    for (int i = 0; i < model->polygonCount; i++) {
        // The first byte of a record gives its type and so its length, which leads to the next
        // record: lengths of 20 and 28 would put the second at offset 20 and return 48. A size of
        // zero or less would stall or reverse the walk, so it is refused.
        const int32_t size = PolygonSizeTable[p[bytes] % MODEL_TYPE_COUNT];
        if (size <= 0 || bytes + size > CAR_POLYGON_BYTES) return -1;
        bytes += size;
    }
    return bytes;
}

static bool FitsCarBuffers(const MODEL* model) {
    return model->vertexCount <= CAR_VERTEX_LIMIT && model->polygonCount <= CAR_POLYGON_LIMIT &&
           MeasurePolygons(model) >= 0;
}

static MODEL* FindCarModel(const char* name, const char* missing, const char* caption) {
    MODEL* model = FindModel(name);
    // A missing model is reported and left null, and level start carries on; users of the tables
    // must test for null.
    if (!model) {
        MessageBoxA(MainWindow, missing, caption, MB_OK);
        return nullptr;
    }
    return model;
}

static void FindModelsOf(int m, const char* clean, const char* damaged, const char* low, const char* const texts[3],
                         bool captionIsName, bool lowNeeded) {
    CleanModels[m] = FindCarModel(clean, texts[0], captionIsName ? clean : LEVEL_DATA_CAPTION);
    DamagedModels[m] = FindCarModel(damaged, texts[1], captionIsName ? damaged : LEVEL_DATA_CAPTION);
    // The player has no low model, so the clean one stands in. The two entries then share a
    // pointer, which RefuseMisfitModels has to take into account.
    if (!low) {
        LowModels[m] = CleanModels[m];
        return;
    }
    // A low model that is not needed may be missing without a message.
    LowModels[m] = lowNeeded ? FindCarModel(low, texts[2], captionIsName ? low : LEVEL_DATA_CAPTION) : FindModel(low);
}

static void FindAllCarModels() {
    char clean[32], damaged[32], low[32];
    // A car type from outside (a script, a save) is one of the player's cars, as elsewhere.
    const int number = (PlayerCarType >= 0 && PlayerCarType < PLAYER_CAR_TYPE_COUNT ? PlayerCarType : 0) + 1;
    std::snprintf(clean, sizeof clean, PLAYER_CLEAN_MODEL_FORMAT, number);
    std::snprintf(damaged, sizeof damaged, PLAYER_DAMAGED_MODEL_FORMAT, number);
    static const char* const player[3] = {"Could not find clean player car model.\n Change name in LEV file.",
                                          "Could not find damaged player car model.\n Change name in LEV file.", ""};
    FindModelsOf(0, clean, damaged, nullptr, player, false, false);
    static const char* const cop[3] = {"Could not find clean cop car model.\n Change name in LEV file.",
                                       "Could not find damaged cop car model.\n Change name in LEV file.",
                                       "Could not find low cop car model.\n Change name in LEV file."};
    FindModelsOf(1, COP_CLEAN_MODEL_NAME, COP_DAMAGED_MODEL_NAME, COP_LOW_MODEL_NAME, cop, false, true);
    static const char* const badGuy[3] = {"Could not find clean bad guy car model.\n Change name in LEV file.",
                                          "Could not find damaged bad guy model.\n Change name in LEV file.",
                                          "Could not find low bad guy model.\n Change name in LEV file."};
    // Uses the same names as model 3, which the loop below fills when n is 1.
    FindModelsOf(2, "CIVCAR1CLEAN", "CIVCAR1DAM", "CIVCAR1LOW", badGuy, false, UseBadGuyModel == 1);
    static const char* const civilian[3] = {"Could not find clean civ car model.\n Change name in LEV file.",
                                            "Could not find damaged civ car model.\n  Change name in LEV file.",
                                            "Could not find low civ car model.\n  Change name in LEV file."};
    for (int n = 1; n <= 9; n++) {
        std::snprintf(clean, sizeof clean, "CIVCAR%dCLEAN", n);
        std::snprintf(damaged, sizeof damaged, "CIVCAR%dDAM", n);
        std::snprintf(low, sizeof low, "CIVCAR%dLOW", n);
        // Models 3 to 11 take CIVCAR1 to CIVCAR9.
        FindModelsOf(2 + n, clean, damaged, low, civilian, true, true);
    }
}

// A clean model too big for a car's copy cannot be drawn from one, and a damaged model must have
// the clean one's vertices for the dents to bend toward it.
static void RefuseMisfitModels(int m) {
    // References into the tables, so that setting them to null below removes the model for the
    // whole level.
    MODEL*& clean = CleanModels[m];
    if (clean && !FitsCarBuffers(clean)) {
        ReportLevelDataError("InitCarModels: car model %d has %d vertices and %d polygons, more than a car holds", m,
                             int(clean->vertexCount), int(clean->polygonCount));
        // Must come before clean is set to null, or the shared pointer would no longer be
        // recognised.
        if (LowModels[m] == clean) LowModels[m] = nullptr;
        clean = nullptr;
    }
    MODEL*& damaged = DamagedModels[m];
    // Checked after the clean model, whose refusal takes the damaged one with it. That case is not
    // reported again.
    if (damaged && (!clean || damaged->vertexCount != clean->vertexCount || !FitsCarBuffers(damaged))) {
        if (clean)
            ReportLevelDataError("InitCarModels: damaged car model %d does not match its clean model", m);
        damaged = nullptr;
    }
}

static void ComputeVertexDeltas(int m) {
    const MODEL* clean = CleanModels[m];
    const MODEL* damaged = DamagedModels[m];
    if (!clean || !damaged) return;
    // The counts match because RefuseMisfitModels has run before this.
    for (int k = 0; k < clean->vertexCount; k++) {
        const VECTOR& a = clean->vertices[k];
        const VECTOR& b = damaged->vertices[k];
        // A damaged vertex 2048 further along x gives a delta of 0.5, so adding it 4096 times
        // covers the full distance.
        VertexDeltas[m][k] = {(b.x - a.x) / 4096.0f, (b.y - a.y) / 4096.0f, (b.z - a.z) / 4096.0f};
    }
}

void ResetCarDamage() {
    for (int m = 0; m < CAR_MODEL_COUNT; m++) CleanModels[m] = DamagedModels[m] = LowModels[m] = nullptr;
    std::memset(VertexDeltas, 0, sizeof VertexDeltas);
    std::memset(PolygonBytes, 0, sizeof PolygonBytes);
    // The entries are single bytes, so memset stores the marker whole in each one.
    std::memset(CurrentCarModel, CAR_MODEL_RELOAD, sizeof CurrentCarModel);
    std::memset(CarVertices, 0, sizeof CarVertices);
    std::memset(CarPlanes, 0, sizeof CarPlanes);
    std::memset(CarPolygons, 0, sizeof CarPolygons);
    std::memset(CarHealth, 0, sizeof CarHealth);
    std::memset(DentAccumulator, 0, sizeof DentAccumulator);
    std::memset(DentQueue, 0, sizeof DentQueue);
    DentQueueCount = 0;
    ResetHubcaps();
    HubcapLife = HubcapDelay = HubcapDelayIndex = 0;
}

void InitCarModels() {
    // Has to come first, because it clears the tables that the steps below fill.
    ResetCarDamage();
    CarShineTexture = FindTexture("CARSHINE");
    if (!CarShineTexture) CarShineEnabled = 0;
    const int type = PlayerCarType >= 0 && PlayerCarType < PLAYER_CAR_TYPE_COUNT ? PlayerCarType : 0;
    // Row 0 of the dent and shine tables belongs to model 0, so it is filled again for the chosen
    // car type.
    std::memcpy(DentVertexTable[0], PlayerDentLists[type], sizeof DentVertexTable[0]);
    std::memcpy(ShineCodes[0], PlayerShineCodes[type], sizeof ShineCodes[0]);
    FindAllCarModels();
    for (int m = 0; m < CAR_MODEL_COUNT; m++) {
        RefuseMisfitModels(m);
        ComputeVertexDeltas(m);
        // Cannot be -1 here, since a model that fails the measurement has just been refused.
        if (CleanModels[m]) PolygonBytes[m] = MeasurePolygons(CleanModels[m]);
    }
    InitDamageTextures();
    // Slot -1 is car 0. This comes after the models are checked and the damage textures set up, as
    // the player's polygons are pointed at those textures during the copy.
    SetCarModel(-1);
}

// ---- A car's copy ------------------------------------------------------------------------

void SetCarModel(int slot) {
    const int c = slot + 1;
    if (c < 0 || c >= CAR_COUNT) return;
    const int m = CarModelOf(c);
    // A traffic car that keeps its model keeps its dents and health too. Model 0 is copied again
    // on each call, so calling this for the player also repairs the car.
    if (CurrentCarModel[c] == m && m != 0) return;
    CurrentCarModel[c] = uint8_t(m);
    CarHealth[c] = CAR_HEALTH_WHOLE;
    const MODEL* clean = CleanModels[m];
    if (!clean) return;
    // The counts were checked against the buffer limits at level start, so the copies stay inside
    // them.
    std::memcpy(CarVertices[c], clean->vertices, sizeof(VECTOR) * clean->vertexCount);
    std::memcpy(CarPlanes[c], clean->planes, sizeof(PLANE) * clean->polygonCount);
    // The player's copy of the polygons carries the page of its own damage textures.
    std::memcpy(CarPolygons[c], clean->polygons, size_t(PolygonBytes[m]));
    // Must follow the copy, which would otherwise overwrite the changed polygons.
    if (c == 0) RetargetPlayerPolygons();
}

// ---- Texture copies ----------------------------------------------------------------------

constexpr int PAGE_TEXELS = 256;

void CopyTexPage(const void* source, void* destination) { std::memcpy(destination, source, DAMAGE_PAGE_BYTES); }

// Rectangles are cut to the page, so that no row runs into the next or off the end.
static void CopyTexRect(const uint8_t* source, int u, int v, int w, int h, uint8_t* destination, int du, int dv,
                        int texelBytes) {
    // A negative origin is refused outright, while too great a width or height is cut. With u 250,
    // du 253 and w 10, the width shrinks to 6 and then to 3.
    if (u < 0 || v < 0 || du < 0 || dv < 0) return;
    if (u + w > PAGE_TEXELS) w = PAGE_TEXELS - u;
    if (du + w > PAGE_TEXELS) w = PAGE_TEXELS - du;
    if (v + h > PAGE_TEXELS) h = PAGE_TEXELS - v;
    if (dv + h > PAGE_TEXELS) h = PAGE_TEXELS - dv;
    if (w <= 0 || h <= 0) return;
    const int pitch = PAGE_TEXELS * texelBytes;
    // Source and destination may be the same page, and memmove copes with a row that overlaps
    // itself.
    for (int row = 0; row < h; row++)
        std::memmove(destination + (dv + row) * pitch + du * texelBytes, source + (v + row) * pitch + u * texelBytes,
                     size_t(w * texelBytes));
}

void CopyTexRect16(const void* sourcePage, int u, int v, int w, int h, void* destinationPage, int du, int dv) {
    CopyTexRect(static_cast<const uint8_t*>(sourcePage), u, v, w, h, static_cast<uint8_t*>(destinationPage), du, dv, 2);
}

void CopyTexRect8(const void* sourcePage, int u, int v, int w, int h, void* destinationPage, int du, int dv) {
    CopyTexRect(static_cast<const uint8_t*>(sourcePage), u, v, w, h, static_cast<uint8_t*>(destinationPage), du, dv, 1);
}

// ---- Hubcaps -----------------------------------------------------------------------------

int32_t HubcapFitted[HUBCAP_COUNT];
// Waits between releases, used up in order through HubcapDelayIndex.
int32_t HubcapDelays[HUBCAP_COUNT];
// HubcapDelay and HubcapLife count down in ticks; HubcapGround is the drawing height at which the
// cap bounces.
int32_t HubcapDelayIndex, HubcapDelay, HubcapLife, HubcapGround;
MATRIX HubcapMatrix, HubcapSpin;
float HubcapPosition[3], HubcapVelocity[3];

// In the car's drawing frame: 0 rear -x wheel, 1 front -x, 2 rear +x, 3 front +x.
static const float HubcapStart[HUBCAP_COUNT][4] = {
    {205, 20, 290, 0}, {205, 20, -275, 0}, {-205, 20, 290, 0}, {-205, 20, -275, 0}};
constexpr int32_t HUBCAP_LIFE = 100;
constexpr int64_t HUBCAP_SPIN_RELEASE = 1000000;

void ResetHubcaps() {
    for (int32_t& fitted : HubcapFitted) fitted = 1;
}

void InitHubcaps() {
    // The mask gives waits of 0 to 2047 ticks.
    HubcapDelay = GetRandom() & 0x7ff;
    HubcapDelayIndex = 0;
    for (int32_t& delay : HubcapDelays) delay = GetRandom() & 0x7ff;
    ResetHubcaps();
    HubcapLife = 0;
}

static void ReleaseHubcap(int w) {
    const CAR_STATE& car = Cars[0];
    // Nothing comes off while the car rolls backward, or from a wheel that has already lost its
    // hubcap.
    if (car.forwardSpeed < 0 || !HubcapFitted[w]) return;
    HubcapFitted[w] = 0;
    MATRIX m;
    // Built afresh because CarMatrix dates from the last time the car was drawn, and the player's
    // car is skipped in some views.
    BuildCarMatrix(0, &m);
    VECTOR start = {HubcapStart[w][0], HubcapStart[w][1], HubcapStart[w][2], 0.0f};
    CurrentMatrix = &m;
    ApplyMatrix(&start);
    HubcapPosition[0] = start.x + float(car.position[0]);
    // The record's height grows upward and drawing y downward, hence the minus.
    HubcapPosition[1] = start.y - float(car.position[1]);
    HubcapPosition[2] = start.z + float(car.position[2]);
    HubcapMatrix = m;
    if (w >= 2)
        for (auto& row : HubcapMatrix.m) row[0] = -row[0], row[2] = -row[2];
    const ANGLES spin = {0, 10, 0};
    MatrixFromAngles(&HubcapSpin, &spin);
    const float omega = float(car.body.angVel[1] >> 12);
    HubcapVelocity[0] = omega * HubcapStart[w][2] / 4096.0f + float(car.body.vel[0] >> 12);
    HubcapVelocity[1] = float(car.body.vel[1] >> 12);
    HubcapVelocity[2] = -omega * HubcapStart[w][0] / 4096.0f + float(car.body.vel[2] >> 12);
    HubcapLife = HUBCAP_LIFE;
}

static void MoveHubcap() {
    // Half the velocity is added per tick, before gravity adds 5 to the downward speed.
    for (int k = 0; k < 3; k++) HubcapPosition[k] += HubcapVelocity[k] / 2.0f;
    RotateMatrixX(&HubcapSpin, 110);
    HubcapVelocity[1] += 5.0f;
    const VECTOR at = {HubcapPosition[0], -HubcapPosition[1], HubcapPosition[2], 0.0f};
    // Height is negated into drawing y, and the 60 keeps the cap's centre that far above the
    // ground.
    HubcapGround = -GetGroundHeight(&at) - 60;
    if (HubcapPosition[1] >= float(HubcapGround)) {
        // The bounce keeps seven tenths of the speed: 50 downward becomes 35 upward. Setting the
        // position back to the ground stops the cap from sinking in.
        HubcapVelocity[1] = -0.7f * HubcapVelocity[1];
        HubcapPosition[1] = float(HubcapGround);
    }
}

static void TickHubcap() {
    if (!GamePaused && HubcapDelay > 0) HubcapDelay--;
    // Life also counts down during a plain delay and can go below zero, which reads the same as no
    // hubcap in flight. From 100, the cap moves on 99 ticks.
    if (HubcapLife > 0 || HubcapDelay > 0) {
        if (!GamePaused) HubcapLife--;
        if (HubcapLife >= 1 && !GamePaused) MoveHubcap();
        return;
    }
    // Once the delays are used up nothing more comes off until InitHubcaps or ResetCarDamage sets
    // the index back.
    if (HubcapDelayIndex >= HUBCAP_COUNT) return;
    const int32_t* w = Cars[0].body.angVel;
    // Summed in 64 bits, as three 32-bit values could overflow.
    const int64_t s = int64_t(w[0]) + w[1] + w[2];
    if (s > HUBCAP_SPIN_RELEASE) ReleaseHubcap(0);
    if (s < -HUBCAP_SPIN_RELEASE) ReleaseHubcap(2);
    // The next delay is spent even when ReleaseHubcap refused, so a hard spin with the cap already
    // gone still uses one up.
    if (s > HUBCAP_SPIN_RELEASE || s < -HUBCAP_SPIN_RELEASE) HubcapDelay = HubcapDelays[HubcapDelayIndex++];
}

// The draw call changes no hubcap state, so drawing more often than ticking does not speed up the
// flight.
void HandleHubcap(int draw) {
    if (draw)
        DrawFlyingHubcap();
    else
        TickHubcap();
}
