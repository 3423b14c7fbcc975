// The felony rating: offences seen by a cop raise it, being seen while wanted makes it grow,
// and below the wanted mark it decays. The police speech lives here too.
#include "vehicles/felony.h"

#include "frontend/gvars.h"
#include "interface/pause.h"
#include "platform/maths.h"
#include "platform/speech.h"
#include "vehicles/cops.h"
#include "vehicles/traffic.h"
#include "world/roadbits.h"

// Keeps FelonyRating and turns the player's driving into police attention. CheckPlayerOffences
// passes what it finds to ReportOffence, which charges a penalty only when a cop sees the player
// and that offence's timer has run out. UpdateFelony then moves the rating tick by tick: below
// FELONY_WANTED it sinks, from there up it climbs while the player is seen. SetCopView picks how
// far the cops see, CanCopSeePlayer tests one cop against that view, and speech passes through two
// calls gated by AllowCopSpeech.
int32_t FelonyRating;
int32_t AllowCopSpeech = 1;
COP_VIEW CopView = COP_VIEW_CALM;
int32_t FelonyDecayTicks, FelonyDecayInterval = 62, FelonyGrowthTicks, FelonyGrowthInterval = 62;
int32_t LastOffence = -1;
int32_t LastFelonySpeech;
int32_t LastRadioHeading = -1;

const int32_t CopHeadingWords[4] = {0x8005, 0x8007, 0x8006, 0x8008};

const char* const OffenceNames[OFFENCE_KINDS] = {
    "Driving on the sidewalk",
    "Terrorising pedestrians",
    "Speeding",
    "Shooting a red light",
    "Collision with another vehicle",
    "Collision with a police vehicle",
    "Destruction of property",
    "FEDERAL OFFENCE",
    "Driving the wrong way",
    "Driving without lights",
    "Driving recklessly",
};

// reset is in ticks, the penalties in rating points at full scale. The calm penalty of 682 equals
// FELONY_WANTED, so one full offence takes a rating of 0 straight to wanted.
struct OFFENCE_ROW {
    int32_t reset;
    int32_t calmPenalty;
    int32_t wantedPenalty;
};
// In the order of OFFENCE.
static constexpr OFFENCE_ROW OffenceRows[OFFENCE_KINDS] = {
    {128, 682, 0},    // sidewalk
    {0, 682, 75},     // pedestrians
    {128, 682, 0},    // speeding
    {64, 682, 0},     // red light
    {64, 682, 682},   // hit vehicle
    {32, 682, 682},   // hit police
    {32, 682, 682},   // property
    {64, 682, 25},    // federal
    {128, 682, 0},    // wrong way
    {256, 682, 0},    // no lights
    {64, 682, 0},     // reckless
};

constexpr int32_t FELONY_INTERVAL = 62;
constexpr int32_t SPEEDING_SPEED = 200;
constexpr int32_t LIGHTS_BROKEN_DAMAGE = 1000;
constexpr int32_t RADIO_QUIET_TICKS = 240;
constexpr int32_t RADIO_MIN_SPEED = 20;

void ResetFelony(OFFENCE_TABLE* offences) {
    FelonyDecayTicks = FelonyGrowthTicks = 0;
    FelonyDecayInterval = FelonyGrowthInterval = FELONY_INTERVAL;
    FelonyRating = 0;
    CopRespawnTimer = 0;
    LastFelonySpeech = 0;
    LastOffence = -1;
    for (int n = 0; n < OFFENCE_KINDS; n++) {
        // Slot 0 is the running timer, slot 1 the value it restarts from.
        offences->timers[n][0] = 0;
        offences->timers[n][1] = OffenceRows[n].reset;
        offences->penalties[n][0] = OffenceRows[n].calmPenalty;
        offences->penalties[n][1] = OffenceRows[n].wantedPenalty;
    }
}

void IncreaseFelony(int32_t amount) {
    // Added in 64 bits so that a large amount meets the cap instead of overflowing.
    const int64_t rating = int64_t(FelonyRating) + amount;
    FelonyRating = int32_t(rating > FELONY_MAX ? FELONY_MAX : rating);
}

void AnnounceFelonyBand(int32_t speech) {
    if (speech == LastFelonySpeech) return;
    PlayCopSpeech(speech);
    LastFelonySpeech = speech;
}

void AddFelony(int32_t amount) {
    IncreaseFelony(amount);
    // Tested from the highest band down: a rating of 2000 falls through to COP_SPEECH_BAND + 1,
    // and one below FELONY_WANTED announces nothing.
    if (FelonyRating >= FELONY_BAND_4) AnnounceFelonyBand(COP_SPEECH_BAND + 3);
    else if (FelonyRating >= FELONY_BAND_3) AnnounceFelonyBand(COP_SPEECH_BAND + 2);
    else if (FelonyRating >= FELONY_BAND_2) AnnounceFelonyBand(COP_SPEECH_BAND + 1);
    else if (FelonyRating >= FELONY_WANTED) AnnounceFelonyBand(COP_SPEECH_BAND);
}

void ReportOffence(OFFENCE_TABLE* offences, int32_t offence, int32_t scale) {
    if (offence < 0 || offence >= OFFENCE_KINDS) return;
    if (OptionToggles.CheatNoFelony || UseCopModel == 0) return;
    // The timer keeps a lasting offence, such as a held handbrake, from being charged on every
    // call. It counts down only in UpdateFelony, while the player is both wanted and seen.
    if (offences->timers[offence][0] != 0 || CopsSeePlayer == 0) return;
    LastOffence = offence;
    offences->timers[offence][0] = offences->timers[offence][1];
    // The inner radius tells the two views apart, so the penalty follows the view last stored in
    // CopView, not the rating itself.
    const int wanted = CopView.innerRadius == COP_VIEW_WANTED.innerRadius ? 1 : 0;
    // Scale is a fraction in 4096ths: a penalty of 682 at scale 2048 adds 341.
    IncreaseFelony(int32_t((int64_t(offences->penalties[offence][wanted]) * scale) >> 12));
    if (offence == OFFENCE_HIT_VEHICLE) PlayCopSpeech(COP_SPEECH_HIT_VEHICLE);
    if (offence == OFFENCE_RED_LIGHT) PlayCopSpeech(COP_SPEECH_RED_LIGHT);
}

// The road the player enters is asked about once; the pavement and junctions keep the road
// remembered, leaving the roads forgets it.
static void CheckRedLight(OFFENCE_TABLE* offences, const CAR_STATE& car) {
    const uint16_t road = GetRoadAtPosition(car.position[0], car.position[2]);
    if (road == ROAD_ID_NONE) {
        RedLightRoad = -1;
        return;
    }
    if (!IsRoadNumberId(road) || int16_t(road) == RedLightRoad) return;
    if (CopTraffic.PlayerRanRedLight(road)) ReportOffence(offences, OFFENCE_RED_LIGHT, 4096);
    // Stored whatever the answer was, so a road entered without an offence is not asked about
    // again while it stays remembered.
    RedLightRoad = int16_t(road);
}

void CheckPlayerOffences(OFFENCE_TABLE* offences) {
    const CAR_STATE& car = Cars[PLAYER_CAR];
    CheckRedLight(offences, car);
    if (Night && car.damageZones[0] > LIGHTS_BROKEN_DAMAGE && car.damageZones[1] > LIGHTS_BROKEN_DAMAGE)
        ReportOffence(offences, OFFENCE_NO_LIGHTS, 4096);
    if (car.handbrake || car.burnout) ReportOffence(offences, OFFENCE_RECKLESS, 4096);
    if (car.speed > SPEEDING_SPEED) ReportOffence(offences, OFFENCE_SPEEDING, 4096);
}

// ---- Every tick ----

// A step every interval + 1 ticks.
static bool CountToInterval(int32_t* ticks, int32_t interval) {
    // With an interval of 62 the count climbs from 0 to 62 and the 63rd call returns true.
    if (*ticks == interval) {
        *ticks = 0;
        return true;
    }
    (*ticks)++;
    return false;
}

static int32_t GetCityHeadingShift() {
    if (CurrentCity == 0) return 1;
    if (CurrentCity == 1) return 2;
    return 0;
}

static void CallPoliceRadio() {
    const CAR_STATE& car = Cars[PLAYER_CAR];
    // Leaving before LastRadioHeading is updated means a turn made during the quiet time can still
    // be reported afterwards.
    if (TicksSinceSpeech <= RADIO_QUIET_TICKS || car.speed <= RADIO_MIN_SPEED) return;
    // The shift turns the compass by quarter turns to suit the city. Only the low two bits pick
    // the word: direction 3 with shift 2 makes 5, which reads word 1.
    const int32_t heading = GetCarCompassDirection(&car) + GetCityHeadingShift();
    if (heading != LastRadioHeading) PlayCopSpeechSequence(COP_SPEECH_RADIO, CopHeadingWords[heading & 3], -1, -1);
    LastRadioHeading = heading;
}

void UpdateFelony(OFFENCE_TABLE* offences) {
    if (GamePaused) return;
    if (FelonyRating > 0 && FelonyRating < FELONY_WANTED) {
        if (CountToInterval(&FelonyDecayTicks, FelonyDecayInterval)) FelonyRating--;
        return;
    }
    if (!CopsSeePlayer || FelonyRating < FELONY_WANTED) return;
    CallPoliceRadio();
    if (CountToInterval(&FelonyGrowthTicks, FelonyGrowthInterval)) IncreaseFelony(1);
    if (FelonyRating >= RoadblockTrigger) CopTraffic.RequestRoadblock(GetCarCompassDirection(&Cars[PLAYER_CAR]));
    for (auto& timer : offences->timers)
        if (timer[0] != 0) timer[0]--;
}

// ---- The cops' view ----

void SetCopView(COP_VIEW* view) { *view = FelonyRating < FELONY_WANTED ? COP_VIEW_CALM : COP_VIEW_WANTED; }

static bool IsExactViewMission() {
    return MissionNumber == 346 || MissionNumber == 347 || MissionNumber == 446 || MissionNumber == 447;
}

static int32_t GetAngleOff(int32_t heading, int32_t direction) {
    // Wraps the difference into -2048..2047 so that headings on either side of zero compare as
    // close: 4000 against 100 gives -196, hence 196, not 3900.
    const int32_t wrapped = ((heading - direction + 2048) & ANGLE_MASK) - 2048;
    return wrapped < 0 ? -wrapped : wrapped;
}

// Offsets from the cop to the player; with coarse, everything in sixteenths.
static int SeesWithin(const COP_VIEW* view, const COP_STATE& cop, int64_t dx, int64_t dz, int shift) {
    // With shift 4 the calm radius of 4000 becomes 250 and the distance of 12500 becomes 781, to
    // match offsets already divided by 16.
    const int64_t inner = view->innerRadius >> shift, reach = view->viewDistance >> shift;
    const int64_t square = dx * dx + dz * dz;
    if (square < inner * inner) return 1;
    const int32_t direction = ArcTan2(int32_t(dx), int32_t(dz));
    // coneWidth spans the whole cone, so the calm 512 allows less than 256, or 22.5 degrees, on
    // either side of the heading.
    return GetAngleOff(cop.heading, direction) < view->coneWidth / 2 && square < reach * reach ? 1 : 0;
}

int CanCopSeePlayer(const COP_VIEW* view, int32_t copSlot) {
    if (copSlot < 0 || copSlot >= COP_SLOT_COUNT || CopSlots[copSlot].car == nullptr) return 0;
    const COP_STATE& cop = CopSlots[copSlot];
    const CAR_STATE& player = Cars[PLAYER_CAR];
    const int64_t dx = int64_t(player.position[0]) - cop.car->position[0];
    const int64_t dz = int64_t(player.position[2]) - cop.car->position[2];
    if (IsExactViewMission()) return SeesWithin(view, cop, dx, dz, 0);
    // The shifts round down: 3999 gives 249, inside the calm radius of 250, while -3999 gives
    // -250, which is not.
    return SeesWithin(view, cop, dx >> 4, dz >> 4, 4);
}

// ---- Speech ----

void PlayCopSpeech(int32_t speech) {
    if (AllowCopSpeech == 1) PlaySpeech(speech);
}

void PlayCopSpeechSequence(int32_t a, int32_t b, int32_t c, int32_t d) {
    if (AllowCopSpeech == 1) PlaySpeechSequence(a, b, c, d);
}
