// The interview, a driving test on its own level: a one-minute stopwatch, nine manoeuvres
// ticked off on a checklist, four crashes fail it. The training mode's ghost ribbon follows the
// lead car along its recorded route.
#pragma once

#include <cstdint>

struct CAR_STATE;
struct TEXTURE_DETAIL;

// InterviewState.
constexpr int32_t INTERVIEW_INTRO = 0;
constexpr int32_t INTERVIEW_RUNNING = 1;
constexpr int32_t INTERVIEW_PASSED = 2;
constexpr int32_t INTERVIEW_FAILED = 3;

constexpr int MANOEUVRE_COUNT = 9;
constexpr int32_t MAX_INTERVIEW_CRASHES = 4;
constexpr int ZONE_HISTORY_LENGTH = 21;
constexpr int GHOST_SEGMENT_COUNT = 40;
// One turn of the stopwatch's hand.
constexpr float STOPWATCH_TURN = 4096.0f;
constexpr float STOPWATCH_RATE = 1.365f;

// The pad bits the manoeuvres look at.
constexpr uint32_t INTERVIEW_PAD_BRAKE = 0x01;
constexpr uint32_t INTERVIEW_PAD_HANDBRAKE = 0x20;
constexpr uint32_t INTERVIEW_PAD_BURNOUT = 0x40;

// A parked car's place in the interview's car park.
struct PARKED_CAR {
    int32_t x, z, heading;
    int32_t jitter;  // x moved this way by a fresh random amount, 0 not moved
};
constexpr int INTERVIEW_PARKED_CARS = 13;
extern const PARKED_CAR InterviewParkedCars[INTERVIEW_PARKED_CARS];

struct GHOST_SEGMENT {
    float left[4], right[4];  // world, y growing downward
    float leftView[4], rightView[4];
    uint8_t r, g, b;
    uint8_t valid;
};

// Everything ResetInterview clears, but the state word.
struct INTERVIEW_STATE {
    int32_t endHandled;
    int32_t clock;  // ticks since the state began
    const char* message;
    int32_t messageTicks;
    float stopwatch;
    float stopwatchRate;
    int32_t flashLevel, flashStep;
    uint8_t done[MANOEUVRE_COUNT];
    int32_t doneCount;
    int32_t wipe[MANOEUVRE_COUNT];
    int32_t crashCount;
    int32_t crashCooldown;
    int32_t lastDamage;
    int32_t spinCountdown, spinFlag;
    int32_t handbrakeCountdown, handbrakeFlag;
    int32_t reverseCountdown, reverseFlag;
    int32_t brakeCountdown, fastFlag;
    int32_t fastTicks;
    int32_t zones[ZONE_HISTORY_LENGTH];  // newest first
    GHOST_SEGMENT ghost[GHOST_SEGMENT_COUNT];
    int32_t ghostWrite;
    int32_t ghostWrapped;
    int32_t nearestSegment;
    int32_t offTrailCount;
    int32_t offTrailCooldown;
};

extern INTERVIEW_STATE Interview;
extern int32_t InterviewState;
extern const TEXTURE_DETAIL* StopwatchSprite;
extern const TEXTURE_DETAIL* PaperSprite;
extern const TEXTURE_DETAIL* TickSprite;
extern const TEXTURE_DETAIL* CrossSprite;
extern TEXTURE_DETAIL GhostSprite;
extern int32_t GhostSpriteFound;

// The interface text and speech sample (-1 none) of each manoeuvre, and its tick box on the
// paper (x0, x1, y0, y1).
extern const int32_t ManoeuvreText[MANOEUVRE_COUNT];
extern const int32_t ManoeuvreSample[MANOEUVRE_COUNT];
extern const int16_t ChecklistBoxes[MANOEUVRE_COUNT][4];

void ResetInterview();
// The parked cars of the interview's car park.
void ParkInterviewCars();
void InitInterview();
void UpdateInterview(uint32_t pad);
void UpdateInterviewState(uint32_t pad);
void UpdateStopwatch();
void TrackManoeuvres(uint32_t pad, CAR_STATE* car);
int32_t GetCarParkZone(int32_t x, int32_t z);
void PushZoneHistory(int32_t zone);
// The car-park zone sequences the slaloms follow.
enum ZONE_SEQUENCE { ZONE_SEQUENCE_A, ZONE_SEQUENCE_B, ZONE_SEQUENCE_C };
int MatchZoneSequence(int sequence);
int CompleteManoeuvre(int index);
void ShowInterviewMessage(int32_t textId, int32_t ticks, int onlyIfFree);
void PassInterview();
int32_t GetCarDamage(const CAR_STATE* car);
void UpdateChecklistTicks();
// The clock as if the current state had run for 180 ticks. The game does not call it.
void SetInterviewClock();
// One manoeuvre's tick drawn 19 pixels further, up to the width of its box on the paper. The
// game does not call it.
void AdvanceWipe(int index);

void LoadInterviewSprites();
void CopyLanguagePaper(const TEXTURE_DETAIL* paper, const char* name);
void LoadGhostSprite();
void RecordGhostTrail();
void CheckGhostTrail();

// The HUD pass.
void DrawInterviewHud();
void DrawStopwatch();
void DrawChecklist();
void DrawChecklistTick(int index);
void DrawGhostTrail();
// 2D sprites on the 640 x 480 virtual screen.
void DrawVirtualSprite(float x, float y, const TEXTURE_DETAIL* sprite, int r, int g, int b);
void DrawSpriteScaled(float x, float y, float scaleX, float scaleY, const TEXTURE_DETAIL* sprite, uint32_t rgb);
void DrawSpritePart(const TEXTURE_DETAIL* sprite, float x, float y, float widthShown, float fullWidth);
void DrawChecklistSprite(const TEXTURE_DETAIL* sprite, float x, float y, float scaleX, float scaleY);
