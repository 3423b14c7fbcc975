// The training ground's ghost: the lead car's recorded drive down the cone course, written as
// the chase files the training games load ("ReplayData\Chase\TRAINGHOST0.*").
#pragma once

#include <cstdint>
#include <string>

#include "datakit/map_lumps.h"

// The base name the training scripts give RANDOMCHASE.
constexpr const char* TRAINING_GHOST_NAME = "TRAINGHOST";

// The training game the ghost's demonstration offers to try: the player follows the ghost.
constexpr int TRAINING_TRY_IT_MISSION = 210;
std::string TrainingTryItScript();
// The lines the garage training's demonstration adds to the demo missions' script.
std::string TrainingDemoGhostLines();

// Where the ghost's drive ends, for the current city plan: the ghost's x, the z it stops at.
struct TRAINING_GHOST_ROUTE {
    int32_t x, startZ, stopZ;
};
TRAINING_GHOST_ROUTE PlanTrainingGhostRoute();

// The pad stream (".PADS") of the drive, found by driving the lead car with the game's own car
// code on the level ground of the course; its start record goes to `leader`, 328 bytes.
LUMP_BYTES DriveTrainingGhost(const TRAINING_GHOST_ROUTE& route, LUMP_BYTES* leader, LUMP_BYTES* player,
                              int32_t* endX, int32_t* endZ);

// Writes the ghost's ".PADS", ".LEADER" and ".PLAYER" files for the training level and the
// try-it mission's script.
int WriteTrainingGhost(const char* outDir);
