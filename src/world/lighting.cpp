/*
 * Holds the world's directional light with its ambient level, and gathers the point lights of the
 * night. SetLevelLight derives a day and a night pair from the level's values and picks the
 * starting one; later switches and fades change LightDirection and AmbientLight. AxisFaceLight is
 * computed from those two, so UpdateLightDirection has to run after a change to either. For the
 * point lights, UpdateNightLights settles the siren phase and the flicker once per tick, and
 * AddDynamicLights turns that state into lights in each drawn frame.
 */
#include "world/lighting.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/model.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "missions/modes.h"
#include "platform/gamesounds.h"
#include "platform/general.h"
#include "vehicles/cars.h"
#include "vehicles/controls.h"
#include "vehicles/cops.h"
#include "vehicles/traffic.h"
#include "world/daynight.h"
#include "world/lightning.h"
#include "world/map.h"
#include "world/models.h"

float AmbientLight = 0.5f;
float AxisFaceLight[AXIS_FACE_COUNT];
int32_t NightLightLevel = 255;
uint8_t MirrorPass;

VECTOR DayLight, NightLight;
float DayAmbient, NightAmbient;
float LightFadeStep[4];
float LightFadeFraction;

int32_t SirenLightPhase;
int32_t InterviewFlickerRadius;

constexpr float FADE_RATE = 0.002f;
constexpr float RAIN_AMBIENT_SCALE = 0.5f;
constexpr float RAIN_LIGHT_SCALE = 0.45f;

// ---- The world light -----------------------------------------------------------------------

static void SetAxisPair(int plus, float component) {
    const float lit = std::fmin(1.0f, std::fabs(component) + AmbientLight);
    const bool positive = !(component < 0.0f);
    AxisFaceLight[plus] = positive ? lit : AmbientLight;
    AxisFaceLight[plus + 1] = positive ? AmbientLight : lit;
}

void UpdateLightDirection() {
    SetAxisPair(AXIS_FACE_PLUS_X, LightDirection.x);
    SetAxisPair(AXIS_FACE_PLUS_Y, LightDirection.y);
    SetAxisPair(AXIS_FACE_PLUS_Z, LightDirection.z);
}

// Takes the stored day light undimmed, even in rain; StartWithLevelLight is where the rain scales
// are applied.
void UseDayLight() {
    LightDirection = DayLight;
    AmbientLight = DayAmbient;
    UpdateLightDirection();
}

void UseNightLight() {
    LightDirection = NightLight;
    AmbientLight = NightAmbient;
    UpdateLightDirection();
}

// 0.2 at the darkest option, 0.3333 at the brightest.
static float NightFactor() { return float(2 * NightBrightness) / 45.0f + 0.2f; }

// Scales the light in use and leaves DayLight and DayAmbient as loaded. A second call would dim
// again, and the caller has to refresh the face levels.
static void DimRainyDay() {
    AmbientLight *= RAIN_AMBIENT_SCALE;
    LightDirection.x *= RAIN_LIGHT_SCALE;
    LightDirection.y *= RAIN_LIGHT_SCALE;
    LightDirection.z *= RAIN_LIGHT_SCALE;
}

// Dawn and Dusk are tested before Night because they start in the light they are about to leave:
// dawn in the night's, dusk in the day's. The counter at 0 puts their transition at its beginning.
static void StartWithLevelLight() {
    if (Dawn) {
        UseNightLight();
        DayNightFadeCounter = 0;
    } else if (Dusk) {
        UseDayLight();
        DayNightFadeCounter = 0;
    } else if (Night) {
        UseNightLight();
    } else {
        LightDirection = DayLight;
        AmbientLight = DayAmbient;
        if (Raining) DimRainyDay();
        UpdateLightDirection();
    }
}

void SetLevelLight(float x, float y, float z, float ambient) {
    // The level file decides these, so a direction of no length (which cannot be normalised) or
    // an ambient level past the engine's range must not reach the drawing.
    if (!(std::fabs(x) + std::fabs(y) + std::fabs(z) > 0.0f) || !std::isfinite(x + y + z)) {
        WriteDebugLog("The level's light has no direction: it shines straight down.\n");
        x = 0.0f, y = 1.0f, z = 0.0f;
    }
    // The negated range also catches an ambient that is not a number, which then becomes 0.
    if (!(ambient >= 0.0f && ambient <= 1.0f)) {
        WriteDebugLog("The level's ambient light is outside 0..1: it is held at the nearer end.\n");
        ambient = ambient > 1.0f ? 1.0f : 0.0f;
    }
    AmbientLight = ambient;
    SetLightVector(x, y, z);
    // The day light is copied back from LightDirection, so SetLightVector has to run first.
    DayLight = LightDirection;
    DayAmbient = AmbientLight;
    const float k = NightFactor();
    // The direction's length carries its strength, so scaling the vector dims the light. A later
    // change of NightBrightness does not by itself alter these stored values.
    NightLight = {DayLight.x * k, DayLight.y * k, DayLight.z * k, DayLight.pad};
    NightAmbient = DayAmbient * k;
    StartWithLevelLight();
}

void StartLightFade(const VECTOR& target, float targetAmbient) {
    LightFadeFraction = 0.0f;
    LightFadeStep[0] = (target.x - LightDirection.x) * FADE_RATE;
    LightFadeStep[1] = (target.y - LightDirection.y) * FADE_RATE;
    LightFadeStep[2] = (target.z - LightDirection.z) * FADE_RATE;
    LightFadeStep[3] = (targetAmbient - AmbientLight) * FADE_RATE;
}

void EaseLight() {
    // 500 additions of 0.002 fall just short of 1 in floats; half a step's margin keeps a fade at
    // its 500 steps instead of overshooting the target by one.
    if (LightFadeFraction < 1.0f - FADE_RATE / 2) {
        // The vector moves in a straight line and is not normalised on the way, so its strength
        // fades along with its direction.
        LightDirection.x += LightFadeStep[0];
        LightDirection.y += LightFadeStep[1];
        LightDirection.z += LightFadeStep[2];
        AmbientLight += LightFadeStep[3];
        LightFadeFraction += FADE_RATE;
    }
    UpdateLightDirection();
}

// ---- The sky -------------------------------------------------------------------------------

constexpr int SKY_MODEL_COUNT = 4;
constexpr uint8_t POLY_FLAT_TEXTURED_TRIANGLE = 4;
constexpr uint8_t POLY_FLAT_TEXTURED_QUAD = 5;

// The records are packed and differ in size by type. The pointer has to advance by the table's
// size for uncoloured types too, or the next type byte would be read from the middle of a record.
static void ColourSkyModel(MODEL* model, float r, float g, float b) {
    uint8_t* polygon = model->polygons;
    if (!polygon) return;
    for (int i = 0; i < model->polygonCount; i++) {
        const uint8_t type = polygon[0];
        if (type == POLY_FLAT_TEXTURED_TRIANGLE || type == POLY_FLAT_TEXTURED_QUAD) {
            float* colour = PolygonFloats(polygon, LayoutOfType(type).colour);
            colour[0] = r, colour[1] = g, colour[2] = b;
        }
        polygon += PolygonSizeTable[type];
    }
}

// The sky is the first four entries of ModelTable, fewer if the table is shorter. Only the low
// eight bits of a channel count: 300 becomes 44.
void SetSkyColour(int r, int g, int b) {
    const int count = ModelCount < SKY_MODEL_COUNT ? ModelCount : SKY_MODEL_COUNT;
    for (int i = 0; i < count; i++)
        if (ModelTable[i]) ColourSkyModel(ModelTable[i], float(r & 255), float(g & 255), float(b & 255));
}

// ---- Point lights of the night -------------------------------------------------------------

constexpr int32_t HEADLIGHT_REACH = 3500;
constexpr int32_t HEADLIGHT_RADIUS = 3000;
constexpr int32_t HEADLIGHT_WHOLE_ZONE = 1000;
constexpr int32_t UPRIGHT_M11 = 100;
constexpr int32_t POLICE_CAR_TYPE = 10;
constexpr float COP_LIGHTS_TURNING = 0.01f;

struct FIXED_LIGHT {
    float x, y, z;
};
// The interview level's lamps, in camera convention; the first one flickers.
constexpr FIXED_LIGHT InterviewLights[] = {{-15360, -700, -8192},  {-15360, -700, -15360}, {-15360, -700, -21504},
                                           {-6144, -700, -8192},   {-6144, -700, -15360},  {-6144, -700, -21504}};
constexpr int32_t INTERVIEW_LIGHT_RADIUS = 3000;
constexpr int32_t INTERVIEW_LIGHT_R = 255, INTERVIEW_LIGHT_G = 220, INTERVIEW_LIGHT_B = 15;

// While a chase is recorded the lead car carries the light, with its lamps taken as whole.
static void AddHeadlights() {
    const bool lead = ChaseRecording != 0;
    const CAR_STATE& car = lead ? Cars[LEAD_CAR] : Cars[PLAYER_CAR];
    // Each of the first two damage zones below 1000 counts as one whole lamp.
    const int whole = lead ? 2 : (car.damageZones[0] < HEADLIGHT_WHOLE_ZONE) + (car.damageZones[1] < HEADLIGHT_WHOLE_ZONE);
    if (whole == 0) return;
    // One lamp gives 127 and two give 255; with none, the method has already returned.
    const int32_t b = 128 * whole - 1;
    const int32_t h = car.heading & ANGLE_MASK;
    // A single light stands for both lamps, 3500 units ahead of the car. The sine table is scaled
    // by 4096, and 1024 further on it gives the cosine. Car heights have the opposite sign to the
    // light's, hence the minus.
    const float at[3] = {float(car.position[0] + FixedSineTable[h] * HEADLIGHT_REACH / 4096), -float(car.position[1]),
                         float(car.position[2] + FixedSineTable[(h + 1024) & ANGLE_MASK] * HEADLIGHT_REACH / 4096)};
    AddDynamicLight(at, HEADLIGHT_RADIUS, b, b, b);
}

static void AddSirenLight(const CAR_STATE& car) {
    const int32_t dx = std::abs(int32_t(CameraPosition.x) - car.position[0]);
    const int32_t dz = std::abs(int32_t(CameraPosition.z) - car.position[2]);
    // An estimate of the distance without a square root: 3000 and 4000 give 5500, where the true
    // value is 5000.
    const int32_t distance = std::max(dx, dz) + std::min(dx, dz) / 2;
    if (!(float(distance) < DrawDistance)) return;
    const float at[3] = {float(car.position[0]), -float(car.position[1]), float(car.position[2])};
    // Red climbs through 0, 64, 128 and 192 over phases 0 to 48; from 64 on the light is blue with
    // a smaller radius.
    if (SirenLightPhase <= 63) AddDynamicLight(at, 2000, 4 * SirenLightPhase, 0, 0);
    else AddDynamicLight(at, 1500, 0, 0, 4 * SirenLightPhase);
}

// rotation[4] is the middle element of the car's matrix; a car that has rolled over falls below
// the limit and shows no siren light.
static bool IsUpright(const CAR_STATE& car, int32_t above) { return car.rotation[4] > above; }

static void AddPlayerSiren() {
    const CAR_STATE& car = Cars[PLAYER_CAR];
    if (PlayerCarType == POLICE_CAR_TYPE && SirenOn == 1 && IsUpright(car, UPRIGHT_M11)) AddSirenLight(car);
}

// A cop car lights its siren under cop control: the slot holds a cop number, the police class
// and the cop control state.
static void AddCopSirens() {
    for (int slot = 0; slot < TRAFFIC_SLOT_COUNT; slot++) {
        const TRAFFIC_SLOT& s = TrafficSlots[slot];
        if (s.copSlot == 0 || s.carClass != CLASS_COP || s.control != CONTROL_COP) continue;
        // Traffic slot n drives Cars[n + 1].
        const CAR_STATE& car = Cars[slot + 1];
        // copSlot is stored one higher than the cop's number so that 0 can mean none. The rate
        // test leaves out a cop whose lights are hardly turning.
        if (IsUpright(car, UPRIGHT_M11 - 1) && GetCopLightRate(s.copSlot - 1) >= COP_LIGHTS_TURNING)
            AddSirenLight(car);
    }
}

static void AddInterviewLights() {
    for (const FIXED_LIGHT& lamp : InterviewLights) {
        int32_t radius = INTERVIEW_LIGHT_RADIUS;
        // The flickering lamp is recognised by its address, so the loop has to go by reference; a
        // copy would never match.
        if (&lamp == &InterviewLights[0]) {
            if (InterviewFlickerRadius == 0) continue;
            radius = InterviewFlickerRadius;
        }
        const float at[3] = {lamp.x, lamp.y, lamp.z};
        AddDynamicLight(at, radius, INTERVIEW_LIGHT_R, INTERVIEW_LIGHT_G, INTERVIEW_LIGHT_B);
    }
}

static void AddQueuedLights() {
    // The limit keeps the loop inside the array if more lights were counted than it holds.
    const int count = QueuedLightCount < DYNAMIC_LIGHT_LIMIT ? QueuedLightCount : DYNAMIC_LIGHT_LIMIT;
    for (int i = 0; i < count; i++) {
        const QUEUED_LIGHT& q = QueuedLights[i];
        const float at[3] = {q.x, q.y, q.z};
        AddDynamicLight(at, q.radius, int32_t(q.r), int32_t(q.g), int32_t(q.b));
    }
    // Emptied after use, so a lamp has to be queued again to be lit in the next frame.
    QueuedLightCount = 0;
}

// Only reads what the tick decided: the frame rate must not change what is lit.
void AddDynamicLights() {
    if (CarLightsOn) AddHeadlights();
    AddPlayerSiren();
    // With LampLights at 0, only the headlights and the player's own siren remain.
    if (LampLights == 0) return;
    AddCopSirens();
    if (InterviewActive) AddInterviewLights();
    AddQueuedLights();
}

constexpr int32_t FLICKER_BASE_RADIUS = 3000;

void UpdateNightLights() {
    if (Lightning) UpdateLightning();
    // Eight ticks make a full cycle, four red and four blue: after 112 the sum is 128, which the
    // mask turns into 0.
    SirenLightPhase = (SirenLightPhase + 16) & 127;
    // On average one tick in four lights the lamp, with a radius of 3000 to 3511.
    if (InterviewActive) InterviewFlickerRadius = (std::rand() & 3) == 0 ? FLICKER_BASE_RADIUS + (std::rand() & 511) : 0;
}
