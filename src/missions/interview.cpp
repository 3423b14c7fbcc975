// The interview's tick: its state machine, the stopwatch, and the detectors that tick off the
// manoeuvres from the player's pad and car.
#include "missions/interview.h"

#include <cstdlib>
#include <iterator>

#include "frontend/gvars.h"
#include "interface/pause.h"
#include "missions/MScript.h"
#include "platform/gamestart.h"
#include "platform/general.h"
#include "platform/sound.h"
#include "platform/speech.h"
#include "platform/text.h"
#include "vehicles/cameras.h"
#include "vehicles/cars.h"
#include "vehicles/roadusers.h"
#include "vehicles/traffic.h"

// Runs the driving interview: a tick advances the clock, the message, the stopwatch and the state
// machine, then lets the detectors watch the player's pad and car. Detectors keep their flags and
// countdowns in Interview and report to CompleteManoeuvre, which passes the interview once all are
// done. Running out the stopwatch or crashing too often fails it. After either verdict the state
// machine waits for the mission's end countdown, then gives the message and speech once.
// InitInterview must run first, since it sets the countdowns and the stopwatch's rate.
INTERVIEW_STATE Interview;
// Kept outside the struct, so clearing Interview does not reset it; ResetInterview sets both.
int32_t InterviewState;

// This array and the next share the manoeuvre index used by CompleteManoeuvre, so their order must
// match the detectors' numbers.
const int32_t ManoeuvreText[MANOEUVRE_COUNT] = {273, 274, 275, 276, 277, 278, 279, 280, 281};
// An offset into the interview's speech bank, with -1 for no speech: manoeuvre 4 queues 0xF004.
const int32_t ManoeuvreSample[MANOEUVRE_COUNT] = {-1, -1, -1, -1, 4, -1, -1, 3, -1};

constexpr int32_t INTERVIEW_BANK = 0xF000;
constexpr int32_t MESSAGE_WELCOME = 282, MESSAGE_PASSED = 283, MESSAGE_CRASHED_OUT = 284;
constexpr int32_t MESSAGE_FAILED = 285, MESSAGE_CRASH = 286, MESSAGE_DAMAGE = 287, MESSAGE_DEMO = 289;
constexpr int32_t SPEECH_CRASH = 0xF000, SPEECH_CRASHED_OUT = 0xF005, SPEECH_PASSED = 0xF00A;
constexpr int32_t SPIN_TICKS = 70, TURN_TICKS = 40, CRASH_COOLDOWN = 40;
// Compared with the yaw after it is shifted right by 12, unlike the speeds on the next line.
constexpr int32_t SPIN_YAW = 300, HANDBRAKE_YAW = 250, REVERSE_YAW = 200;
// Compared with the unshifted forward speed. Shifted right by 12 they are 170, 180 and 20.
constexpr int32_t EMERGENCY_SPEED = 0xAA000, QUICK_STOP_SPEED = 0xB4000, STOPPED_SPEED = 81920;
constexpr int32_t CAMERA_ORBIT_STEP = 11;

static bool IsInterviewLevel() { return CurrentCity == CITY_INTERVIEW; }

void ResetInterview() {
    Interview = INTERVIEW_STATE{};
    InterviewState = INTERVIEW_INTRO;
}

int32_t GetCarDamage(const CAR_STATE* car) { return car->totalDamage; }

void ShowInterviewMessage(int32_t textId, int32_t ticks, int onlyIfFree) {
    // With onlyIfFree set, a message still on show wins and the new one is dropped; without it the
    // new one replaces the old.
    if (onlyIfFree && Interview.messageTicks > 0) return;
    // A text number outside the table gives a null message, yet the ticks are still set.
    Interview.message = textId >= 0 && textId < TEXT_LINE_COUNT ? InterfaceText[textId] : nullptr;
    Interview.messageTicks = ticks;
}

// The cars parked around the interview's car park, the first column and the third nudged by a
// random few units each. The data kit marks their places as the car park's bays.
const PARKED_CAR InterviewParkedCars[INTERVIEW_PARKED_CARS] = {
    {-16000, -10000, 1024, -1}, {-16000, -11000, 1024, -1}, {-16000, -14000, 1024, -1},
    {-16000, -17000, 1024, -1}, {-16000, -18500, 1024, -1}, {-12800, -10200, 1024, 0},
    {-4700, -9000, 3072, 1},    {-4700, -11000, 3072, 1},   {-4700, -12000, 3072, 1},
    {-4700, -14000, 3072, 1},   {-8200, -18000, 3072, 0},   {-8200, -20000, 3072, 0},
    {-8200, -21000, 3072, 0},
};

void ParkInterviewCars() {
    if (!IsInterviewLevel() || DemoMission || MissionNumber == 201 || ChaseRecording) return;
    for (const PARKED_CAR& car : InterviewParkedCars) {
        // The mask leaves an even number from 0 to 254 and jitter gives its sign, so the first
        // column lies between -16254 and -16000 and the third between -4700 and -4446. Cars with
        // no jitter draw no random number.
        const int32_t x = car.jitter ? car.x + car.jitter * (GetRandom() & 0xfe) : car.x;
        CreateCarAt(x, car.z, car.heading, 0);
    }
}

void InitInterview() {
    ResetInterview();
    // These values must follow ResetInterview, which zeroes the struct. A countdown left at zero
    // would not run, as the detectors test for more than zero.
    Interview.handbrakeCountdown = TURN_TICKS;
    Interview.spinCountdown = SPIN_TICKS;
    Interview.offTrailCooldown = 30;
    Interview.stopwatchRate = STOPWATCH_RATE;
    ChaseCameraYawOffset = 2048;
    ParkInterviewCars();
    PlayerFrozen = 1;
    CameraMode = CAMERA_CHASE;
    LoadInterviewSprites();
    LoadGhostSprite();
    LoadSampleList("BANK0.DSS", INTERVIEW_BANK);
}

int CompleteManoeuvre(int index) {
    // Detectors may report the same manoeuvre tick after tick. The done mark makes it count once,
    // so doneCount cannot pass MANOEUVRE_COUNT.
    if (index < 0 || index >= MANOEUVRE_COUNT || Interview.done[index]) return 0;
    Interview.done[index] = 1;
    Interview.doneCount++;
    ShowInterviewMessage(ManoeuvreText[index], 150, 0);
    if (ManoeuvreSample[index] >= 0) QueueSpeech(INTERVIEW_BANK + ManoeuvreSample[index]);
    if (Interview.doneCount == MANOEUVRE_COUNT) InterviewState = INTERVIEW_PASSED;
    return 1;
}

void PassInterview() {
    // A repeated call must not set the clock back to zero.
    if (InterviewState == INTERVIEW_PASSED) return;
    InterviewState = INTERVIEW_PASSED;
    CameraMode = CAMERA_CHASE;
    Interview.clock = 0;
    PlayerFrozen = 1;
}

static void FailInterview() {
    InterviewState = INTERVIEW_FAILED;
    PlayerFrozen = 1;
    Interview.clock = 0;
}

// ---- Zones -------------------------------------------------------------------------------------

int32_t GetCarParkZone(int32_t x, int32_t z) {
    // Rows add 3 and columns 1, giving zones 0 to 14. At x -8000, z -12000 the row gives 3 and the
    // column 1, so zone 4.
    const int32_t row = z >= -10459 ? 0 : z >= -13459 ? 3 : z >= -16459 ? 6 : z >= -19459 ? 9 : 12;
    const int32_t column = x >= -7452 ? 0 : x >= -13525 ? 1 : 2;
    return row + column;
}

void PushZoneHistory(int32_t zone) {
    // Staying in a zone adds nothing, so the history holds changes of zone, newest first, however
    // long the car lingers.
    if (zone == Interview.zones[0]) return;
    // Shifts from the old end, since going the other way would copy the newest entry over all the
    // rest.
    for (int i = ZONE_HISTORY_LENGTH - 1; i > 0; i--) Interview.zones[i] = Interview.zones[i - 1];
    Interview.zones[0] = zone;
}

// The length is written by hand beside the array and has to match its number of entries.
struct ZONE_PATH {
    const int32_t* zones;
    int32_t length;
};

// The paths are closed loops through neighbouring zones: the last entry leads back to the first. A
// zone may come up twice, as 4 does here.
static const int32_t SequenceA[] = {0, 1, 4, 3, 6, 7, 10, 9, 12, 13, 10, 9, 6, 7, 4, 3};
static const int32_t SequenceB[] = {1, 2, 5, 4, 7, 8, 11, 10, 13, 14, 11, 10, 7, 8, 5, 4};
static const int32_t SequenceC[] = {0, 1, 2, 5, 8, 11, 14, 13, 12, 9, 6, 3};
static const ZONE_PATH ZonePaths[] = {{SequenceA, 16}, {SequenceB, 16}, {SequenceC, 12}};

// How many history entries, newest first, follow the sequence from position start in steps of
// direction (+1 forwards, -1 backwards).
static int32_t CountFollowing(const ZONE_PATH& path, int32_t start, int32_t direction) {
    int32_t count = 0, at = start;
    for (int i = 0; i < ZONE_HISTORY_LENGTH && Interview.zones[i] == path.zones[at]; i++) {
        count++;
        // Adding the length keeps the remainder from going negative: stepping back from 0 in a
        // path of 16 gives 15.
        at = (at + direction + path.length) % path.length;
    }
    return count;
}

int MatchZoneSequence(int sequence) {
    if (sequence < 0 || sequence >= int(std::size(ZonePaths))) return 0;
    // The loop may be driven either way and begun anywhere, so each position holding the current
    // zone is tried in both directions. More entries than the path's length must match, which
    // means a full loop and a return to its first zone: 17 entries for the first two paths, 13 for
    // the third.
    const ZONE_PATH& path = ZonePaths[sequence];
    for (int32_t direction : {1, -1})
        for (int32_t start = 0; start < path.length; start++)
            if (path.zones[start] == Interview.zones[0] && CountFollowing(path, start, direction) > path.length)
                return 1;
    return 0;
}

// ---- The state machine -------------------------------------------------------------------------

static void StartInterview() {
    Interview.doneCount = 0;
    ChaseCameraYawOffset = 2048;
    Interview.clock = 0;
    PlayerFrozen = 0;
    // Cleared before the welcome is shown; doing it afterwards would remove the welcome. A
    // training game that is neither a demo nor on the interview level shows none.
    Interview.messageTicks = 0;
    MissionState.Objective = 0;
    InterviewState = INTERVIEW_RUNNING;
    if (!TrainingGame) ShowInterviewMessage(MESSAGE_WELCOME, 250, 0);
    else if (DemoMission) ShowInterviewMessage(MESSAGE_DEMO, 250, 0);
    else if (IsInterviewLevel()) ShowInterviewMessage(MESSAGE_WELCOME, 250, 0);
}

// Picks the speech by how much was done: 0 to 1, 2 to 4, 5 to 6, or 7 and more.
static int32_t FailedSpeech(int32_t done) {
    if (done <= 1) return 0xF007;
    if (done <= 4) return 0xF006;
    if (done <= 6) return 0xF008;
    return 0xF009;
}

// Once the end delay has run out: the verdict, its speech and the end of the game.
static void FinishInterview() {
    if (InterviewState == INTERVIEW_PASSED) {
        // Training mode 1 gets no verdict message or speech, but the countdown and objective are
        // still set so that the game ends.
        if (TrainingMode != 1) {
            ShowInterviewMessage(MESSAGE_PASSED, 150, 0);
            // The unsigned cast keeps the remainder within 0 to 2 even for a negative counter,
            // choosing one of three samples from 0xF00A to 0xF00C.
            QueueSpeech(SPEECH_PASSED + int32_t(uint32_t(TickCounter) % 3));
        }
        MissionState.EndCountdown = 150;
        MissionState.Objective = OBJECTIVE_ENDED;
        return;
    }
    if (TrainingMode != 1) {
        if (Interview.crashCount >= MAX_INTERVIEW_CRASHES) {
            ShowInterviewMessage(MESSAGE_CRASHED_OUT, 300, 0);
            QueueSpeech(SPEECH_CRASHED_OUT);
        } else {
            ShowInterviewMessage(MESSAGE_FAILED, 150, 0);
            QueueSpeech(FailedSpeech(Interview.doneCount));
        }
    }
    CameraMode = CAMERA_CHASE;
    MissionState.EndCountdown = 300;
    MissionState.Objective = OBJECTIVE_FAILED;
}

void UpdateInterviewState(uint32_t) {
    switch (InterviewState) {
    case INTERVIEW_INTRO: StartInterview(); break;
    case INTERVIEW_RUNNING:
        if (TrainingGame) {
            RecordGhostTrail();
            CheckGhostTrail();
        }
        break;
    default:
        // Reached once the interview is passed or failed. The camera orbits while the countdown
        // runs; then FinishInterview is called, which starts a new countdown and with it the orbit
        // again.
        if (MissionState.EndCountdown > 0) {
            // The mask wraps the angle at 4096: an offset of 5 becomes -6 and then 4090.
            ChaseCameraYawOffset = (ChaseCameraYawOffset - CAMERA_ORBIT_STEP) & 0xFFF;
        } else if (!Interview.endHandled) {
            // Set before the call so that the verdict is given once, though this branch is reached
            // again when the new countdown runs out.
            Interview.endHandled = 1;
            FinishInterview();
        }
        break;
    }
}

void UpdateStopwatch() {
    if (InterviewState != INTERVIEW_RUNNING || !IsInterviewLevel() || GamePaused) return;
    if (Interview.flashStep != 0) {
        Interview.flashLevel += Interview.flashStep;
        // The flash swings between 0 and 255 by turning its step round at both ends. At the low
        // end it stops instead if the stopwatch is past 4095.
        if (Interview.flashLevel < 0) {
            Interview.flashLevel = 0;
            Interview.flashStep = Interview.stopwatch > 4095.0f ? 0 : -Interview.flashStep;
        } else if (Interview.flashLevel >= 256) {
            Interview.flashLevel = 255;
            Interview.flashStep = -Interview.flashStep;
        }
    } else if (Interview.stopwatch > 3072.0f && Interview.stopwatch < STOPWATCH_TURN) {
        // Rising by 12 from zero, the level passes 255 on the 22nd step.
        Interview.flashStep = 12;
        Interview.flashLevel = 0;
    }
    if (Interview.stopwatch >= STOPWATCH_TURN) {
        FailInterview();
        CameraMode = CAMERA_CHASE;
    } else {
        Interview.stopwatch += Interview.stopwatchRate;
    }
}

void UpdateInterview(uint32_t pad) {
    if (!IsInterviewLevel() && !TrainingGame) return;
    // The clock stops during a pause, but message ticks still run down.
    if (!GamePaused) Interview.clock++;
    if (Interview.messageTicks > 0) Interview.messageTicks--;
    // The order has an effect on the first tick: the stopwatch sees the intro state and does not
    // move, then the state machine starts the interview, and the manoeuvres are tracked at once.
    UpdateStopwatch();
    UpdateInterviewState(pad);
    TrackManoeuvres(pad, &Cars[PlayerCarIndex]);
}

// ---- The manoeuvres ----------------------------------------------------------------------------

static void TrackSpin(int32_t yaw) {
    // Falling to 300 or below even for one tick starts the count afresh. The first tick above it
    // arms the detector and the next 70 run it down. At zero it stays there, so one long spin
    // reports once.
    if (yaw <= SPIN_YAW) {
        Interview.spinFlag = 0;
        return;
    }
    if (!Interview.spinFlag) {
        Interview.spinFlag = 1;
        Interview.spinCountdown = SPIN_TICKS;
    } else if (Interview.spinCountdown > 0 && --Interview.spinCountdown == 0) {
        CompleteManoeuvre(4);
    }
}

static void TrackHandbrakeTurn(int32_t yaw, uint32_t pad) {
    if (yaw <= HANDBRAKE_YAW) {
        Interview.handbrakeFlag = 0;
        return;
    }
    // The handbrake is needed just to arm the detector, while the car already turns faster than
    // 250. After that the yaw must stay above it for 40 more ticks, with or without the button.
    if (Interview.handbrakeFlag) {
        if (Interview.handbrakeCountdown > 0 && --Interview.handbrakeCountdown == 0) CompleteManoeuvre(3);
    } else if (pad & INTERVIEW_PAD_HANDBRAKE) {
        Interview.handbrakeFlag = 1;
        Interview.handbrakeCountdown = TURN_TICKS;
    }
}

static void CountCrash(int32_t messageId) {
    Interview.crashCooldown = CRASH_COOLDOWN;
    // A message already showing is left alone, and the speech below is skipped while another is
    // playing; the crash still counts.
    ShowInterviewMessage(messageId, 150, 1);
    if (!IsSpeechBusy()) QueueSpeech(SPEECH_CRASH + int32_t(uint32_t(TickCounter) % 3));
    if (Interview.crashCount < MAX_INTERVIEW_CRASHES) Interview.crashCount++;
}

// A reported contact or a jump in damage counts once per 40 ticks. 1 when one counted.
static int TrackCrashes(const CAR_STATE* car) {
    if (Interview.crashCooldown > 0) Interview.crashCooldown--;
    const int32_t damage = GetCarDamage(car) / 8;
    int crashed = 0;
    if (InterviewCrashes && Interview.crashCooldown == 0) {
        Interview.lastDamage = damage;
        CountCrash(MESSAGE_CRASH);
        crashed = 1;
    }
    // Contacts reported during the cooldown are thrown away, or the first free tick would count
    // them as a new crash.
    if (Interview.crashCooldown > 0) InterviewCrashes = 0;
    // Both values are in eighths of the car's total damage. From 10, a reading of 41 counts and 40
    // does not.
    if (damage - Interview.lastDamage > 30 && Interview.crashCooldown == 0) {
        CountCrash(MESSAGE_DAMAGE);
        crashed = 1;
    }
    // The baseline follows the damage during the cooldown, so what one crash adds is not counted
    // again when it ends.
    if (Interview.crashCooldown > 0) Interview.lastDamage = damage;
    return crashed;
}

static void TrackReverseTurn(int32_t speed, int32_t b, int32_t yaw) {
    // Arms when reversing with b above 100, but the flag survives the call just if the yaw is
    // above 200 too. From then on the yaw alone keeps it, even if the car starts to roll forwards.
    if (speed < 0 && b > 100) Interview.reverseFlag = 1;
    if (yaw > REVERSE_YAW && Interview.reverseFlag) {
        // The arming tick counts as the first, so the turn completes on the 40th tick in a row.
        if (Interview.reverseCountdown > 0 && --Interview.reverseCountdown == 0) CompleteManoeuvre(5);
    } else {
        Interview.reverseFlag = 0;
        Interview.reverseCountdown = TURN_TICKS;
    }
}

static void TrackEmergencyStop(int32_t speed, uint32_t pad, int crashed) {
    // While the car is fast the countdown is refilled. Once it slows, the brake must stay pressed
    // without a crash, or the flag drops; 39 such ticks after the last fast one complete the
    // manoeuvre.
    if (speed > EMERGENCY_SPEED) {
        Interview.fastFlag = 1;
        Interview.brakeCountdown = TURN_TICKS;
    } else if (!((pad & INTERVIEW_PAD_BRAKE) && !crashed)) {
        Interview.fastFlag = 0;
    }
    if (Interview.fastFlag && Interview.brakeCountdown > 0 && --Interview.brakeCountdown == 0) CompleteManoeuvre(7);
}

static void TrackQuickStop(int32_t speed, int crashed) {
    // Fast ticks add up and need not be consecutive, but a crash or reversing clears them. Six are
    // enough; the manoeuvre completes when the speed then falls below 81920.
    if (speed > QUICK_STOP_SPEED) Interview.fastTicks++;
    if (crashed || speed < 0) Interview.fastTicks = 0;
    if (Interview.fastTicks > 5 && speed < STOPPED_SPEED) {
        CompleteManoeuvre(6);
        Interview.fastTicks = 0;
    }
}

void TrackManoeuvres(uint32_t pad, CAR_STATE* car) {
    if (!IsInterviewLevel() || InterviewState != INTERVIEW_RUNNING) return;
    const int32_t speed = car->forwardSpeed;
    // Taking the absolute value before the shift rounds both directions towards zero alike.
    const int32_t b = std::abs(speed) >> 12;
    const int32_t yaw = std::abs(car->body.angVel[1]) >> 12;
    // Tests the count left by earlier ticks, so the last crash still shows its own message before
    // the interview fails on the next tick.
    if (Interview.crashCount >= MAX_INTERVIEW_CRASHES) {
        FailInterview();
        return;
    }
    PushZoneHistory(GetCarParkZone(car->position[0], car->position[2]));
    if (MatchZoneSequence(ZONE_SEQUENCE_A) || MatchZoneSequence(ZONE_SEQUENCE_B)) CompleteManoeuvre(2);
    if (MatchZoneSequence(ZONE_SEQUENCE_C)) CompleteManoeuvre(8);
    TrackSpin(yaw);
    TrackHandbrakeTurn(yaw, pad);
    // Must run before the two stop detectors, which need to know whether this tick counted a
    // crash.
    const int crashed = TrackCrashes(car);
    TrackReverseTurn(speed, b, yaw);
    TrackEmergencyStop(speed, pad, crashed);
    TrackQuickStop(speed, crashed);
    if ((pad & INTERVIEW_PAD_BURNOUT) && b > 50) CompleteManoeuvre(0);
    if ((pad & INTERVIEW_PAD_HANDBRAKE) && b > 50) CompleteManoeuvre(1);
}

constexpr int32_t SET_CLOCK_TICKS = 180;
constexpr int32_t WIPE_STEP = 19;

void SetInterviewClock() { Interview.clock = SET_CLOCK_TICKS; }

// Moves a checklist box's wipe on by 19 and holds it at the box's width: 100 wide gives 19, 38,
// 57, 76, 95 and then 100. Further calls change nothing.
void AdvanceWipe(int index) {
    if (index < 0 || index >= MANOEUVRE_COUNT) return;
    const int32_t limit = ChecklistBoxes[index][1] - ChecklistBoxes[index][0];
    Interview.wipe[index] = Interview.wipe[index] + WIPE_STEP > limit ? limit : Interview.wipe[index] + WIPE_STEP;
}
