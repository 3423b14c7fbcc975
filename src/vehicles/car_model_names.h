// The names under which the level file holds the car models that are not named by a fixed
// rule of the game: the player's two models, formed from PlayerCarType + 1, and the police
// car's three. The level writers use the same names.
#pragma once

// With PlayerCarType + 1 for %d.
constexpr const char PLAYER_CLEAN_MODEL_FORMAT[] = "PLAYER%dCLEAN";
constexpr const char PLAYER_DAMAGED_MODEL_FORMAT[] = "PLAYER%dDAM";

constexpr const char COP_CLEAN_MODEL_NAME[] = "COPCARCLEAN";
constexpr const char COP_DAMAGED_MODEL_NAME[] = "COPCARDAM";
constexpr const char COP_LOW_MODEL_NAME[] = "COPCARLOW";
