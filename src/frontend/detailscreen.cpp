// The graphics detail screen's rows.
#include "frontend/detailscreen.h"

#include "frontend/config.h"
#include "frontend/screens.h"

namespace {

// Supplies the option screen with a table of rows, each tying a caption number to a function that
// words a setting and one that changes it, or for a slider to a step and a fraction function. The
// rows hold no state: their functions read and write the configuration's globals directly.
// RunDetailScreen first brings distances and pedestrians into range, then hands the table to
// RunOptionScreen together with SwitchColumn for sideways moves and MarkCustom for changed rows.
constexpr float DRAW_NEAR = 15000.0f, DRAW_FAR = 45000.0f, MIRROR_FAR = 42000.0f, DISTANCE_STEP = 3000.0f;
constexpr int32_t MOST_PEDESTRIANS = 64, TRAFFIC_LEAST = 16, TRAFFIC_MOST = 64;
constexpr uint32_t BRIGHTEST_NIGHT = 3;

// ---- Values ----

const char* PresetText() {
    // Indexed by preset, with 4 as custom; a larger number is worded as custom too, so the index
    // stays inside the table.
    static const int captions[5] = {5, 10, 226, 232, 227};
    return Caption(captions[DetailPreset <= CUSTOM_DETAIL_PRESET ? DetailPreset : CUSTOM_DETAIL_PRESET]);
}

// A three-state option is two settings: the first off is off, else the second decides.
int ThreeState(uint32_t first, uint32_t second) { return first ? (second ? 2 : 1) : 0; }
// The inverse of ThreeState: 0 writes 0 and 0, 1 writes 1 and 0, 2 writes 1 and 1.
void SetThreeState(int state, uint32_t* first, uint32_t* second) {
    *first = state > 0;
    *second = state > 1;
}

const char* ShadowsText() {
    static const int captions[3] = {2, 5, 7};
    return Caption(captions[ThreeState(ShadowsEnabled, DetailedShadows)]);
}
const char* SkidText() {
    static const int captions[3] = {2, 6, 7};
    return Caption(captions[ThreeState(SkidMarksEnabled, SkidTextures)]);
}
const char* LampLightText() {
    static const int captions[3] = {8, 7, 232};
    return Caption(captions[ThreeState(LampLights, LampLightsFar)]);
}

// The setting's address is a template argument, so each instance is a function without parameters
// and fits the row table's pointers.
template <uint32_t* SETTING>
const char* OnOff() {
    return OnOffText(*SETTING);
}
template <uint32_t* SETTING>
void Toggle() {
    *SETTING = !*SETTING;
}

// ---- Changes ----

void NextPreset() {
    // Cycles 0, 1, 2, 3 and back to 0; from custom (4) it also goes to 0, so custom is never
    // reached by cycling.
    const uint32_t next = DetailPreset >= 3 ? 0 : DetailPreset + 1;
    SetDetailPreset(int(next), 0);
    DetailPreset = next;
    ClampDetailSettings();
}
// Goes from 2 back to 0, since (2 + 1) % 3 is 0. A pair with the first off and the second on
// counts as 0, so its next state is 1.
void NextShadows() { SetThreeState((ThreeState(ShadowsEnabled, DetailedShadows) + 1) % 3, &ShadowsEnabled, &DetailedShadows); }
void NextSkids() { SetThreeState((ThreeState(SkidMarksEnabled, SkidTextures) + 1) % 3, &SkidMarksEnabled, &SkidTextures); }
void NextLampLights() { SetThreeState((ThreeState(LampLights, LampLightsFar) + 1) % 3, &LampLights, &LampLightsFar); }

// A step at or past the end of its range does nothing.
void StepDistance(float* value, float far, int direction) {
    if (direction > 0 && *value < far) *value += DISTANCE_STEP;
    if (direction < 0 && *value > DRAW_NEAR) *value -= DISTANCE_STEP;
    // A step can overshoot when the value is off the grid: 44000 plus 3000 gives 47000, cut here
    // to 45000 for the draw distance.
    if (*value > far) *value = far;
    if (*value < DRAW_NEAR) *value = DRAW_NEAR;
}
void StepMirror(int direction) { StepDistance(&MirrorDistance, MIRROR_FAR, direction); }
void StepDraw(int direction) { StepDistance(&DrawDistance, DRAW_FAR, direction); }
void StepPedestrians(int direction) {
    if (direction > 0 && MaxPedestrians < MOST_PEDESTRIANS) MaxPedestrians++;
    if (direction < 0 && MaxPedestrians > 0) MaxPedestrians--;
}
void StepTraffic(int direction) {
    // Steps by 16 and clamps afterwards: 56 going up becomes 72, then 64.
    MaxTrafficCars += 16 * direction;
    if (MaxTrafficCars < TRAFFIC_LEAST) MaxTrafficCars = TRAFFIC_LEAST;
    if (MaxTrafficCars > TRAFFIC_MOST) MaxTrafficCars = TRAFFIC_MOST;
}
void StepBrightness(int direction) {
    if (direction > 0 && NightBrightness < BRIGHTEST_NIGHT) NightBrightness++;
    if (direction < 0 && NightBrightness > 0) NightBrightness--;
}
// Fills the activate place of the slider rows, whose values change through their step functions
// instead.
void LeaveSlider() {}

float MirrorFraction() { return (MirrorDistance - DRAW_NEAR) / (MIRROR_FAR - DRAW_NEAR); }
float DrawFraction() { return (DrawDistance - DRAW_NEAR) / (DRAW_FAR - DRAW_NEAR); }
float PedestrianFraction() { return float(MaxPedestrians) / float(MOST_PEDESTRIANS); }
// The least value is taken off first so that the slider starts at 0: 16 gives 0, 32 gives 16 / 48,
// 64 gives 1.
float TrafficFraction() { return float(MaxTrafficCars - TRAFFIC_LEAST) / float(TRAFFIC_MOST - TRAFFIC_LEAST); }
float BrightnessFraction() { return float(NightBrightness) / float(BRIGHTEST_NIGHT); }

// Every single setting changed makes the preset custom.
void MarkCustom(int row) {
    // Row 0 is the preset itself, whose choice must survive its own change.
    if (row != 0) DetailPreset = CUSTOM_DETAIL_PRESET;
}

// Left and Right switch between the columns' rows at the same height.
int SwitchColumn(int row, int) {
    // Rows 0 to 6 are the left column, 7 to 13 the right: row 3 goes to 10 and back. Slider rows
    // stay put.
    if (row < 7) return row + 7;
    if (row < 14) return row - 7;
    return row;
}

constexpr int16_t LEFT_LABEL = 45, LEFT_VALUE = 295, RIGHT_LABEL = 330, RIGHT_VALUE = 595;

constexpr int16_t Left(int n) { return int16_t(138 + 24 * n); }
// Carries on the left column's spacing: Left(6) is 282 and SliderY(0) is 306.
constexpr int16_t SliderY(int n) { return int16_t(306 + 24 * n); }

#define LEFT_ROW(n, caption, value, activate) {LEFT_LABEL, LEFT_VALUE, Left(n), caption, value, activate, nullptr, nullptr, 0, 0}
#define RIGHT_ROW(n, caption, value, activate) \
    {RIGHT_LABEL, RIGHT_VALUE, Left(n), caption, value, activate, nullptr, nullptr, 0, 0}
#define SLIDER_ROW(n, caption, step, fraction) \
    {LEFT_LABEL, LEFT_VALUE, SliderY(n), caption, nullptr, LeaveSlider, step, fraction, 467, int16_t(311 + 24 * n)}

// The order is fixed by other code: MarkCustom expects the preset first, and SwitchColumn expects
// seven left rows, then seven right rows, then the sliders.
const OPTION_ROW DetailRows[19] = {
    LEFT_ROW(0, 228, PresetText, NextPreset),
    LEFT_ROW(1, 43, ShadowsText, NextShadows),
    LEFT_ROW(2, 44, OnOff<&SmokeEnabled>, Toggle<&SmokeEnabled>),
    LEFT_ROW(3, 45, OnOff<&DebrisEnabled>, Toggle<&DebrisEnabled>),
    LEFT_ROW(4, 49, OnOff<&LensFlareEnabled>, Toggle<&LensFlareEnabled>),
    LEFT_ROW(5, 229, OnOff<&LampsOn>, Toggle<&LampsOn>),
    LEFT_ROW(6, 46, OnOff<&MirrorEnabled>, Toggle<&MirrorEnabled>),
    RIGHT_ROW(0, 48, OnOff<&CarShineEnabled>, Toggle<&CarShineEnabled>),
    RIGHT_ROW(1, 57, OnOff<&TrafficColours>, Toggle<&TrafficColours>),
    RIGHT_ROW(2, 47, SkidText, NextSkids),
    RIGHT_ROW(3, 52, LampLightText, NextLampLights),
    RIGHT_ROW(4, 51, OnOff<&RadarEnabled>, Toggle<&RadarEnabled>),
    RIGHT_ROW(5, 55, OnOff<&FogEnabled>, Toggle<&FogEnabled>),
    RIGHT_ROW(6, 50, OnOff<&TranslucencyEnabled>, Toggle<&TranslucencyEnabled>),
    SLIDER_ROW(0, 56, StepMirror, MirrorFraction),
    SLIDER_ROW(1, 54, StepDraw, DrawFraction),
    SLIDER_ROW(2, 53, StepPedestrians, PedestrianFraction),
    SLIDER_ROW(3, 247, StepTraffic, TrafficFraction),
    SLIDER_ROW(4, 231, StepBrightness, BrightnessFraction),
};

#undef LEFT_ROW
#undef RIGHT_ROW
#undef SLIDER_ROW

}  // namespace

const OPTION_SCREEN DetailScreen = {-1, DetailRows, 19, SwitchColumn, MarkCustom, 0, 0, 0};

void ClampDetailSettings() {
    if (MaxPedestrians < 0) MaxPedestrians = 0;
    if (MaxPedestrians > MOST_PEDESTRIANS) MaxPedestrians = MOST_PEDESTRIANS;
    // Written as a negated test so that a NaN, which fails every comparison, also becomes the
    // nearest distance.
    if (!(DrawDistance >= DRAW_NEAR)) DrawDistance = DRAW_NEAR;
    if (DrawDistance > DRAW_FAR) DrawDistance = DRAW_FAR;
    if (!(MirrorDistance >= DRAW_NEAR)) MirrorDistance = DRAW_NEAR;
    if (MirrorDistance > MIRROR_FAR) MirrorDistance = MIRROR_FAR;
}

int RunDetailScreen() {
    ClampDetailSettings();
    return RunOptionScreen(&DetailScreen);
}
