// The level's car models and each car's own deformable copy of its model: the clean, damaged
// and low-detail models of the twelve car models, the dents that bend a car's copy toward the
// damaged shape, the player's damage textures and hubcaps.
#pragma once

#include <cstdint>

#include "Engine/3dfx/model.h"
#include "platform/maths.h"
#include "vehicles/cameras.h"
#include "vehicles/car_model_names.h"
#include "vehicles/cars.h"
#include "vehicles/denting.h"
#include "world/textures.h"

// A car's rotation as its drawing passes it to the body, in a slot of 64 bytes.
struct CAR_MATRIX {
    MATRIX matrix;
    uint8_t pad[28];
};
static_assert(sizeof(CAR_MATRIX) == 64);

constexpr int CAR_MODEL_COUNT = DENT_MODEL_COUNT;  // 0 player, 1 cop, 2 bad guy, 3..11 civilian cars 1..9
constexpr int CAR_VERTEX_LIMIT = 260;
constexpr int CAR_POLYGON_LIMIT = CAR_POLYGON_CODES;
constexpr int32_t CAR_POLYGON_BYTES = 38272;
constexpr int CAR_BUFFER_COUNT = 68;
constexpr int32_t CAR_HEALTH_WHOLE = 50;
constexpr uint8_t CAR_MODEL_RELOAD = 255;


struct DELTA {
    float dx, dy, dz;
};

extern CAR_MATRIX CarMatrix[CAR_COUNT];

// ---- The car model set ----
// A car model winds each polygon so that (C - B) x (A - B) of its first three corners A, B, C is
// its plane's normal: the dents rebuild the planes that way.
extern MODEL* CleanModels[CAR_MODEL_COUNT];
extern MODEL* DamagedModels[CAR_MODEL_COUNT];
extern MODEL* LowModels[CAR_MODEL_COUNT];
// (damaged vertex - clean vertex) / 4096.
extern DELTA VertexDeltas[CAR_MODEL_COUNT][CAR_VERTEX_LIMIT];
extern int32_t PolygonBytes[CAR_MODEL_COUNT];
extern uint8_t CurrentCarModel[CAR_COUNT];
extern VECTOR CarVertices[CAR_BUFFER_COUNT][CAR_VERTEX_LIMIT];
extern PLANE CarPlanes[CAR_BUFFER_COUNT][CAR_POLYGON_LIMIT];
extern uint8_t CarPolygons[CAR_BUFFER_COUNT][CAR_POLYGON_BYTES];
extern int32_t CarHealth[CAR_BUFFER_COUNT];
extern float DentAccumulator[CAR_VERTEX_LIMIT];

// The player's car types' dent lists and shine codes, copied over model 0's rows at level start.
extern uint8_t PlayerDentLists[18][DENT_ZONE_COUNT][DENT_ZONE_VERTICES];
extern uint8_t PlayerShineCodes[18][CAR_POLYGON_CODES];

// ---- The player's damage textures ----
constexpr int DAMAGE_GROUP_COUNT = 11;
constexpr int DAMAGE_STAGE_COUNT = 6;
constexpr int32_t DAMAGE_PAGE_BYTES = 0x20000;
extern const TEXTURE_DETAIL* DamageTextures[DAMAGE_GROUP_COUNT][DAMAGE_STAGE_COUNT];
extern uint8_t* DamagePage;
extern int32_t DamageStage[DENT_ZONE_COUNT];
// The level page the damage textures come from, and the page of its own the player's copy of the
// model draws instead; -1 while the damage textures are off.
extern int32_t DamageSourcePage, DamageOwnPage;

// ---- Hubcaps ----
constexpr int HUBCAP_COUNT = 4;
extern int32_t HubcapFitted[HUBCAP_COUNT];
extern int32_t HubcapDelays[HUBCAP_COUNT];
extern int32_t HubcapDelayIndex, HubcapDelay, HubcapLife, HubcapGround;
extern MATRIX HubcapMatrix, HubcapSpin;
extern float HubcapPosition[3], HubcapVelocity[3];

// ---- Level start and end ----
void CopyPlayerCarCosmetics();
void InitCarModels();
void ResetCarDamage();
void InitDamageTextures();
void FreeDamageTexturePage();
// The player's copy of the polygons on the damage textures' page draws its own page instead.
void RetargetPlayerPolygons();
// Loads car slot + 1's copy from its model; slot -1 is the player.
void SetCarModel(int slot);

// ---- Dents ----
// Rebuilds car slot + 1's shape, planes, damage look and health from its zones; the health.
int32_t DentCar(int slot);
void ProcessCarDents();
// The model of car c: 0 for the player, else its record's model.
int CarModelOf(int car);

// ---- Hubcaps ----
void InitHubcaps();
void ResetHubcaps();
// 0: one tick of the flying hubcap and the release of new ones; 1: draws it.
void HandleHubcap(int draw);

// ---- Texture copies between 256-texel-wide pages ----
void CopyTexPage(const void* source, void* destination);
void CopyTexRect16(const void* sourcePage, int u, int v, int w, int h, void* destinationPage, int du, int dv);
void CopyTexRect8(const void* sourcePage, int u, int v, int w, int h, void* destinationPage, int du, int dv);
