// The road users at level start, in every tick and in every frame: the cars and their models,
// skids and shadows, the traffic, the police, the pedestrians, the helicopter and the bomb box.
#pragma once

#include <cstdint>

#include "vehicles/ground.h"

constexpr int OFFENCE_KINDS = 11;

struct OFFENCE_TABLE {
    int32_t timers[OFFENCE_KINDS][2];     // running timer, its reset value
    int32_t penalties[OFFENCE_KINDS][2];  // when not wanted, when wanted
};
static_assert(sizeof(OFFENCE_TABLE) == 176);

extern OFFENCE_TABLE Offences;
extern int32_t PlayerCarIndex;
extern int32_t EndOrbitTicks;
extern int32_t PedestrianCounter;
extern int32_t DynamicsQueueCount;
extern int32_t BombTriggered;

// ---- Level start and end ----
void CopyPlayerCarCosmetics();
void BuildSpawnRing();
void InitSkids();
void InitCarShadow();
void PlaceStartCars();
void InitCops();
void InitCarModels();
void InitHubcaps();
void InitMotionCapture();
void InitPedestrians();
void InitTraffic();
void InitCars();
void InitHelicopter();
// Car slot, -1 for the player's car.
void DentCar(int slot);
void FreeDamageTexturePage();
void FreeMotionCapture();

// ---- Every tick ----
void HandleHelicopter(int draw);
void UpdateBombBox();
void UpdateChairs();
void UpdatePedestrians();
void ScatterPedestriansNearCops();
void UpdateTraffic();
void CollideCarsWithObjects();
void UpdateCops();
void CheckPlayerOffences(OFFENCE_TABLE* offences);
void UpdatePlayerTyres(int car);
void UpdateLeadCarTyres(int car);
void StepCarPhysics();
void CheckCarUpright();
void ProcessCarDents();
void UpdatePlayerDamage();

// ---- Every frame ----
void AddExplosionLight();
void DrawCar(int car, int trafficSlot);
void DrawBombBox();
void DrawPlayerSkids();
void DrawLeadCarSkids();
void DrawTrafficCars();
void DrawPedestrians();
void DrawExplosion();
