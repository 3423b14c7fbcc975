// The smash game's score: every street object the player knocks over scores by its kind, and
// damage dealt to cars scores too.
#pragma once

#include <cstdint>

constexpr int SMASH_CATEGORY_COUNT = 18;
constexpr int32_t SMASH_NO_CATEGORY = SMASH_CATEGORY_COUNT;
// AddSmashScore's model for damage dealt to cars.
constexpr int32_t SMASH_CAR_DAMAGE = 0xff00;
constexpr int32_t CARNAGE_SCORE_LIMIT = 999999;
// The game type whose mode panel shows the carnage score.
constexpr uint32_t SMASH_GAME_TYPE = 7;

extern int32_t CarnageScore;
extern int32_t SmashScoringOn;
extern const int32_t SmashCategoryPoints[SMASH_CATEGORY_COUNT];

void InitSmashScoring();
void BuildSmashCategories();
// 0..17, or SMASH_NO_CATEGORY.
int32_t GetSmashCategory(int32_t model);
void AddSmashScore(int32_t model);
