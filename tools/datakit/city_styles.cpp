// The cities the kit writes. Miami: terraces climbing from the quay, a mixed grid. San Francisco:
// steep streets in short blocks above the bay. Los Angeles: a wide grid of low, long blocks.
// New York: dense blocks of tall towers. The interview car park, the training ground and
// Newcastle are small levels of their own.
#include "datakit/city_styles.h"

// minBlock, maxBlock, storeys (centre, round it, edges), ramp percent and rows, parks, squares,
// boulevards.
static constexpr CITY_CHARACTER FriscoCharacter = {12, 16, {{4, 12}, {3, 7}, {2, 4}}, 100, 4, 12, 4, 20};
static constexpr CITY_CHARACTER LosAngelesCharacter = {20, 28, {{3, 9}, {2, 4}, {1, 3}}, 20, 2, 14, 10, 45};
static constexpr CITY_CHARACTER NewYorkCharacter = {10, 14, {{14, 34}, {8, 18}, {4, 8}}, 15, 2, 6, 4, 30};
static constexpr CITY_CHARACTER SmallTownCharacter = {16, 22, {{3, 6}, {2, 4}, {2, 3}}, 40, 2, 18, 8, 25};
static constexpr CITY_CHARACTER FlatTownCharacter = {16, 22, {{3, 6}, {2, 4}, {2, 3}}, 0, 2, 18, 8, 25};

const CITY_STYLE CityStyles[CITY_STYLE_COUNT] = {
    {0, "MIAMI_01.LEV", "MIAMI_01.COS", "miami_01.DEN", "MIAMI.D3D", "MIAMI_00.MAP", "MIAMI_01.DES", CITY_DEFAULT_SEED,
     MiamiCharacter, 28,
     {"PCSKY", nullptr, "MIANIGHT", nullptr, "MIAMRAIN", nullptr, "MIANIGHT", nullptr, "MIAMDAWN", nullptr},
     {0x286ed2, 0xbed7f0}, 0, 0},
    {1, "FRISCO_01.LEV", "FRISCO_01.COS", "miami_01.DEN", "FRISCO.D3D", "FRISCO_00.MAP", "FRISCO_01.DES", 0x5f2a11c0u,
     FriscoCharacter, 25,
     {"SFRANSKY", "SFRANSK+", "NIGHTSKY", "NIGHTSK+", "SF_RAIN", "SF_RAIN+", "NIGHTSKY", "NIGHTSK+", "SF_DAWN", "SF_DAWN+"},
     {0x5a82b4, 0xd2d7dc}, 30, 0xd8c8b0},
    {2, "LA_01.LEV", "LA_01.COS", "miami_01.DEN", "LA.D3D", "LA_00.MAP", "LA_01.DES", 0x1a0b5e77u, LosAngelesCharacter, 29,
     {"LASKY", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
     {0x4690dc, 0xf0dcb4}, 35, 0xf0d890},
    {3, "NY_01.LEV", "NY_01.COS", "miami_01.DEN", "NEWYORK.D3D", "NY_00.MAP", "NY_01.DES", 0x0b16a99eu, NewYorkCharacter, 121,
     {"NY_SKY", nullptr, "NY_NIGHT", nullptr, "NY_RAIN", nullptr, "NY_NIGHT", nullptr, "NY_DUSK", nullptr},
     {0x6e8caa, 0xc8cdd2}, 40, 0x9090a0},
    {4, "IVIEW.LEV", "IVIEW.COS", "miami_01.DEN", "IVIEW.D3D", "LEVEL4.MAP", "LEVEL4.DES", 0x17e3a001u, FlatTownCharacter, 28,
     {"IVSKY", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
     {0x3c78c8, 0xc8dcf0}, 20, 0xc0c0c0},
    {5, "TRAIN.LEV", "TRAIN.COS", "miami_01.DEN", "TRAIN.D3D", "LEVEL5.MAP", "LEVEL5.DES", 0x7a1e5005u, FlatTownCharacter, 28,
     {"TRSKY", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
     {0x508cd2, 0xdce6f0}, 25, 0xb0c8a0},
    {6, "NC_01.LEV", "NC_01.COS", "NC_01.DEN", "NC_01.D3D", "LEVEL6.MAP", "NEWCASTLE.DES", 0x4e0c0606u, SmallTownCharacter, 25,
     {"NCSKY", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
     {0x6478a0, 0xbcc4cc}, 45, 0x8c6450},
};

const CITY_STYLE* CurrentCityStyle = &CityStyles[0];

// The interview's car park takes in the zones the interview counts (x -22000..6000, z
// -25000..6000) with the player's start at the middle of the map in its north-east corner.
void BuildCityPlanOfStyle() {
    BuildCityPlan(CurrentCityStyle->seed, CurrentCityStyle->character);
    if (CurrentCityStyle->city == CITY_INTERVIEW_LEVEL) {
        ClearCityArea(-24000, -27000, 8000, 8000, CITY_GROUND_SQUARE);
        CityPlan.start = {0, 0, 1024, CityPlan.start.road};
    }
}

CITY_START GetCityStartOfStyle(int city) {
    const CITY_STYLE* kept = CurrentCityStyle;
    CurrentCityStyle = &CityStyles[city];
    BuildCityPlanOfStyle();
    const CITY_START start = CityPlan.start;
    CurrentCityStyle = kept;
    BuildCityPlanOfStyle();
    return start;
}
