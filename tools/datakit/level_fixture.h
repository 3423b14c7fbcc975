// A small level with its side files: a few named models (the wheels the game looks for among
// them), texture pages of each flag kind with palettes, a texture table and region page lists.
#pragma once

#include "datakit/level_writer.h"

// The fixture's models by number; model 0 shares the geometry of model 1.
extern const char* const FixtureModelNames[6];
constexpr int FIXTURE_EVENT_MODELS = 2;
// Stand-in car bodies named after the car models, after the six above.
constexpr int FIXTURE_CAR_MODELS = 32;

LEVEL_WRITER BuildFixtureLevel();
// Writes "Levels\MIAMI_01.LEV" (the fixture without its event models), its page palettes,
// cosmetics, denting and "FRUSTRUM.DAT" into outDir; 1 on success.
int WriteFixtureLevel(const char* outDir);
