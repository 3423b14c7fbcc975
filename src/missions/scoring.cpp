// The smash game's score. The model numbers of each category's names are looked up in the
// level once, each list sorted, so a knocked object's kind is found by a short search.
#include "missions/scoring.h"

#include <algorithm>
#include <cstdio>

#include "frontend/gameselect.h"
#include "vehicles/collisions.h"
#include "world/models.h"

// Turns the model numbers of smashed objects into points. InitSmashScoring has to run first with
// the smash game type selected: it zeroes the score and has BuildSmashCategories look up the
// models into one shared array, SmashModels, divided by SmashListStart. AddSmashScore then finds
// the category through GetSmashCategory, adds its points and copies the total to
// GameSelection.score. Until the lists are built they are empty and no object scores.
int32_t CarnageScore;
int32_t SmashScoringOn;

// Same order as CategoryNames: cones at 0 give 100, glass at 16 gives 95, umbrellas at 17 give
// 175. Categories 11 and 15 have no names, so no model earns their points.
const int32_t SmashCategoryPoints[SMASH_CATEGORY_COUNT] = {100, 150, 200, 50,  250, 300, 200, 250, 150,
                                                           500, 400, 0,   300, 700, 1000, 200, 95, 175};

static const char* const ConeNames[] = {"CONE",           "CONE1",          "CONE2",
                                        "CONE3",          "TRAININGCONES1", "TRAININGCONES2",
                                        "TRAININGCONES3", "TRAININGCONES4", "BIGCONE"};
static const char* const BollardNames[] = {"BALLARD", "BALLARD2"};
static const char* const BinNames[] = {"BIN1", "BIN2"};
static const char* const BoxNames[] = {"BOX", "BOX1", "BOX2", "BOX3", "PAPERBOX", "PAPERBOX2"};
static const char* const BarrierNames[] = {"BARR1", "CP-BARRIER", "FENCE"};
static const char* const PhoneNames[] = {"PHONE", "PHONE1", "PHONE2"};
static const char* const SignNames[] = {"SIGN1", "SIGN2", "SIGN3", "SIGN4", "SIGN5", "SIGN6"};
static const char* const TableNames[] = {"TABLE", "TABLE2"};
static const char* const ChairNames[] = {"CHAIR", "CHAIR2"};
static const char* const MeterNames[] = {"PARK_M"};
static const char* const BoardNames[] = {"BOARD1", "BOARD2", "BOARD3"};
static const char* const DrumNames[] = {"TAR_DRUM", "DRUM"};
static const char* const BenchNames[] = {"BENCH"};
static const char* const HotDogNames[] = {"HOTDOGS"};
static const char* const UmbrellaNames[] = {"UMBRELLA", "PARASOL"};
constexpr int GLASS_CATEGORY = 16;
constexpr int GLASS_COUNT = 34;

struct SMASH_NAMES {
    const char* const* names;
    int count;
};

// N is deduced from the array, so a list's count follows its names.
template <int N>
constexpr SMASH_NAMES Names(const char* const (&names)[N]) {
    return {names, N};
}

// Category 16, the glass, is numbered and made at build time.
static const SMASH_NAMES CategoryNames[SMASH_CATEGORY_COUNT] = {
    Names(ConeNames),  Names(BollardNames), Names(BinNames),   Names(BoxNames),    Names(BarrierNames),
    Names(PhoneNames), Names(SignNames),    Names(TableNames), Names(ChairNames),  Names(MeterNames),
    Names(BoardNames), {nullptr, 0},        Names(DrumNames),  Names(BenchNames),  Names(HotDogNames),
    {nullptr, 0},      {nullptr, 0},        Names(UmbrellaNames)};

// The lengths of the lists in category order, 79 in all. A name added to a list needs its term
// raised too, or BuildSmashCategories writes past the end of SmashModels.
constexpr int SMASH_LIST_CAPACITY = 9 + 2 + 2 + 6 + 3 + 3 + 6 + 2 + 2 + 1 + 3 + 2 + 1 + 1 + GLASS_COUNT + 2;
static int32_t SmashModels[SMASH_LIST_CAPACITY];
// Category c occupies SmashListStart[c] up to, but not including, SmashListStart[c + 1]; the nine
// cones fill 0 to 8, so entry 1 is 9. The extra last entry closes category 17.
static int32_t SmashListStart[SMASH_CATEGORY_COUNT + 1];

void BuildSmashCategories() {
    int32_t used = 0;
    for (int category = 0; category < SMASH_CATEGORY_COUNT; category++) {
        SmashListStart[category] = used;
        if (category == GLASS_CATEGORY) {
            for (int i = 1; i <= GLASS_COUNT; i++) {
                char name[16];
                // Two digits with a leading zero: GLASS01 to GLASS34.
                std::snprintf(name, sizeof name, "GLASS%02d", i);
                SmashModels[used++] = FindModelIndex(name);
            }
        } else {
            for (int i = 0; i < CategoryNames[category].count; i++)
                SmashModels[used++] = FindModelIndex(CategoryNames[category].names[i]);
        }
        // As unsigned numbers, so the names the level lacks (-1) go last.
        std::sort(SmashModels + SmashListStart[category], SmashModels + used,
                  [](int32_t a, int32_t b) { return uint32_t(a) < uint32_t(b); });
    }
    SmashListStart[SMASH_CATEGORY_COUNT] = used;
}

// The names a level lacks are -1 in the lists; no model number matches them.
int32_t GetSmashCategory(int32_t model) {
    // Without this, -1 would match the entries of names the level lacks.
    if (model < 0) return SMASH_NO_CATEGORY;
    for (int category = 0; category < SMASH_CATEGORY_COUNT; category++) {
        for (int32_t i = SmashListStart[category]; i < SmashListStart[category + 1]; i++) {
            // The sorted order allows an early stop: for model 30 in a list of 12, 40, -1 the
            // search ends at 40. A model in two lists counts for the lower category.
            if (uint32_t(SmashModels[i]) > uint32_t(model)) break;
            if (SmashModels[i] == model) return category;
        }
    }
    return SMASH_NO_CATEGORY;
}

void InitSmashScoring() {
    SmashScoringOn = 0;
    if (GameSelection.type != SMASH_GAME_TYPE) return;
    SmashScoringOn = 1;
    CarnageScore = 0;
    BuildSmashCategories();
}

void AddSmashScore(int32_t model) {
    if (model == SMASH_CAR_DAMAGE) {
        // Whole steps of 120 score 100 each: 359 gives 2 steps and 200 points, and the other 119
        // are dropped by the reset below.
        CarnageScore += (AccumulatedDamage / 120) * 100;
        AccumulatedDamage = 0;
    } else {
        const int32_t category = GetSmashCategory(model);
        if (category != SMASH_NO_CATEGORY) CarnageScore += SmashCategoryPoints[category];
    }
    CarnageScore = std::min(CarnageScore, CARNAGE_SCORE_LIMIT);
    GameSelection.score = CarnageScore;
}
