// The police's view of the player: the felony rating, the offences that raise it, the cops'
// field of view and the police speech.
#pragma once

#include <cstdint>

#include "vehicles/roadusers.h"

constexpr int32_t FELONY_WANTED = 682;
constexpr int32_t FELONY_MAX = 4095;
// Where the wanted bands of the announcements begin.
constexpr int32_t FELONY_BAND_2 = 1535, FELONY_BAND_3 = 2388, FELONY_BAND_4 = 3241;

enum OFFENCE {
    OFFENCE_SIDEWALK,
    OFFENCE_PEDESTRIANS,
    OFFENCE_SPEEDING,
    OFFENCE_RED_LIGHT,
    OFFENCE_HIT_VEHICLE,
    OFFENCE_HIT_POLICE,
    OFFENCE_PROPERTY,
    OFFENCE_FEDERAL,
    OFFENCE_WRONG_WAY,
    OFFENCE_NO_LIGHTS,
    OFFENCE_RECKLESS,
};
static_assert(OFFENCE_RECKLESS + 1 == OFFENCE_KINDS);

// The police speech of the cop sample bank.
constexpr int32_t COP_SPEECH_BAND = 0x8000;   // + 0..3, the four wanted bands
constexpr int32_t COP_SPEECH_RADIO = 0x8004;  // opens a heading report
constexpr int32_t COP_SPEECH_HIT_VEHICLE = 0x8009;
constexpr int32_t COP_SPEECH_LOST = 0x800a;
constexpr int32_t COP_SPEECH_RED_LIGHT = 0x800b;
extern const int32_t CopHeadingWords[4];

// Three int16: seen from every side within the inner radius; else within the view distance and
// a cone of the given width (4096ths of a turn) about the cop's heading.
struct COP_VIEW {
    int16_t innerRadius;
    int16_t viewDistance;
    int16_t coneWidth;
};
static_assert(sizeof(COP_VIEW) == 6);
constexpr COP_VIEW COP_VIEW_CALM = {4000, 12500, 512};
constexpr COP_VIEW COP_VIEW_WANTED = {8000, 25000, 1024};

extern int32_t FelonyRating;
// Police speech is heard only while this is 1.
extern int32_t AllowCopSpeech;
extern COP_VIEW CopView;
extern int32_t FelonyDecayTicks, FelonyDecayInterval, FelonyGrowthTicks, FelonyGrowthInterval;
extern int32_t LastOffence;       // -1 none since the reset
extern int32_t LastFelonySpeech;  // 0 none since the reset
extern int32_t LastRadioHeading;  // -1 none since level start
// The name each offence has on the felony debug line.
extern const char* const OffenceNames[OFFENCE_KINDS];

void ResetFelony(OFFENCE_TABLE* offences);
void IncreaseFelony(int32_t amount);
// IncreaseFelony, then the band of the new rating is announced.
void AddFelony(int32_t amount);
void AnnounceFelonyBand(int32_t speech);
// scale 4096 = the full penalty.
void ReportOffence(OFFENCE_TABLE* offences, int32_t offence, int32_t scale);
void CheckPlayerOffences(OFFENCE_TABLE* offences);
void UpdateFelony(OFFENCE_TABLE* offences);

void SetCopView(COP_VIEW* view);
// 0 or 1: whether the cop of the slot (0..7) sees the player's car.
int CanCopSeePlayer(const COP_VIEW* view, int32_t copSlot);

void PlayCopSpeech(int32_t speech);
// -1 for no line.
void PlayCopSpeechSequence(int32_t a, int32_t b, int32_t c, int32_t d);
