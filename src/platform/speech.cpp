// The speech voice, its queue and the remarks. The remarks run in the tick and draw the game's
// random numbers, so they run whether sound is heard or not; only the voice they play on
// depends on the sound settings.
#include "platform/speech.h"

#include <cstdlib>

#include "frontend/gvars.h"
#include "interface/hud.h"
#include "interface/pause.h"
#include "missions/MScript.h"
#include "platform/gamesounds.h"
#include "platform/general.h"
#include "platform/sound.h"
#include "vehicles/cars.h"
#include "vehicles/controls.h"
#include "vehicles/cops.h"
#include "vehicles/felony.h"

constexpr int32_t SPEECH_BANK = 0xF000;
constexpr int QUEUE_LAST_SLOT = SPEECH_QUEUE_SLOTS - 2;  // the last slot a sample may take

int32_t SpeechQueue[SPEECH_QUEUE_SLOTS] = {-1, -1, -1, -1, -1};
int32_t SpeechReadIndex;
int32_t TicksSinceSpeech;
SPEECH_CUE SpeechCues[SPEECH_CUE_COUNT] = {
    {0, 0, 10}, {0, 0, 10}, {1, 0, 200}, {1, 0, 200}, {2, 0, 500},
    {3, 0, 50}, {3, 0, 10}, {4, 0, 10},  {5, 0, 500},
};
int32_t LastSpeechCue = -1;
int32_t InterviewCrashes;

// ---- The queue ----

static bool IsSpeechVoiceFree() { return !IsVoiceActive(VOICE_SPEECH); }

void PlaySpeech(int32_t sample) {
    if (!IsSpeechVoiceFree()) return;
    PlaySample(sample, VOICE_SPEECH, SAMPLE_FREQUENCY_OWN);
    TicksSinceSpeech = 0;
}

void ClearSpeechQueue() {
    for (int32_t& slot : SpeechQueue) slot = -1;
    SpeechReadIndex = 0;
}

void PlaySpeechSequence(int32_t a, int32_t b, int32_t c, int32_t d) {
    if (!IsSpeechVoiceFree()) return;
    const int32_t lines[] = {a, b, c, d, -1};
    for (int i = 0; i < SPEECH_QUEUE_SLOTS; i++) SpeechQueue[i] = lines[i];
    SpeechReadIndex = 0;
    PlayNextSpeech();
}

// Once the read index has passed every slot, all of them have been taken: the queue starts
// again rather than dropping a line because its last one is still being heard.
int QueueSpeech(int32_t sample) {
    if (SpeechReadIndex > QUEUE_LAST_SLOT) ClearSpeechQueue();
    for (int slot = SpeechReadIndex; slot <= QUEUE_LAST_SLOT; slot++) {
        if (SpeechQueue[slot] != -1) continue;
        SpeechQueue[slot] = sample;
        return slot;
    }
    return SpeechReadIndex;
}

int IsSpeechBusy() { return !IsSpeechVoiceFree() || SpeechQueue[SpeechReadIndex] != -1 ? 1 : 0; }

void PlayNextSpeech() {
    if (!IsSpeechVoiceFree()) return;
    const int32_t sample = SpeechQueue[SpeechReadIndex];
    if (sample == -1) {
        ClearSpeechQueue();
        TicksSinceSpeech++;
        return;
    }
    SpeechReadIndex++;
    PlaySpeech(sample);
}

// ---- The remarks ----

// One countdown is shared by the chatter, the damage remarks and the lose-tail lines.
struct REMARK_STATE {
    int32_t countdown;
    int32_t chatterStarted;
    int32_t loseTailStarted;
    int32_t damageCounter;
    int32_t lastDamageLevel;
};

// The driving remarks' timers and states.
struct CUE_STATE {
    int32_t spinning, spinTimer;
    int32_t sliding, slideTimer;
    int32_t speeding, speedingTimer;
    int32_t topSpeedTicks;
    int32_t damageMark;
};

static REMARK_STATE Remarks;
static CUE_STATE Cues;
static REMARK_ROW ChatterRows[4] = {{4, 0}, {6, 0}, {7, 0}, {8, 0}};
static REMARK_ROW DamageRows[2] = {{1, 0}, {2, 0}};
static REMARK_ROW LoseTailRows[LOSE_TAIL_SOUND_LIMIT];
static int32_t LoseTailRowCount;

constexpr int32_t CHATTER_GAP = 2250;
constexpr int32_t DAMAGE_LINE_TICKS = 1000;
constexpr int32_t MOVING_SPEED = 30;
constexpr int32_t CUE_GAP = 500;
constexpr int32_t SPIN_RATE = 300, SPIN_TICKS = 70;
constexpr int32_t SLIDE_RATE = 250, SLIDE_TICKS = 40;
constexpr int32_t SPEEDING_SPEED = 0xaa000, SPEEDING_TICKS = 40;
constexpr int32_t TOP_SPEED = 270, TOP_SPEED_TICKS = 5;
constexpr int32_t HIT_DAMAGE = 30;
constexpr int32_t REMARK_SPEED = 50;

static int32_t Ticks() { return int32_t(TickCounter); }

static int32_t TicksSince(int32_t tick) { return int32_t(TickCounter - uint32_t(tick)); }

void ResetRandomChatter() {
    for (REMARK_ROW& row : ChatterRows) row.lastTick = 0;
    Remarks.chatterStarted = 0;
    Remarks.countdown = 0;
}

void ResetDamageRemarks() {
    for (REMARK_ROW& row : DamageRows) row.lastTick = 0;
    Remarks.damageCounter = 0;
    Remarks.lastDamageLevel = 0;
}

void ResetLoseTailSpeech() {
    LoseTailRowCount = LoseTailSoundCount < 0 ? 0 : LoseTailSoundCount > LOSE_TAIL_SOUND_LIMIT ? LOSE_TAIL_SOUND_LIMIT
                                                                                              : LoseTailSoundCount;
    for (int i = 0; i < LoseTailRowCount; i++) LoseTailRows[i] = {LoseTailSounds[i], 0};
    Remarks.loseTailStarted = 0;
}

void ResetSpeechCues() {
    Cues = CUE_STATE{};
    InterviewCrashes = 0;
    LastSpeechCue = -1;
    for (SPEECH_CUE& cue : SpeechCues) cue.lastTick = 0;
}

// Style 1: a line of chatter now and then, cut in on the speech voice.
static void UpdateRandomChatter() {
    if (!Remarks.chatterStarted) {
        const int32_t r = GetRandom();
        Remarks.chatterStarted = 1;
        Remarks.countdown = (r & 7) * 50 + (r & 15) + 500;
        return;
    }
    if (--Remarks.countdown > 0) return;
    REMARK_ROW& row = ChatterRows[TickCounter & 3];
    const bool played = TicksSince(row.lastTick) > CHATTER_GAP;
    if (played) {
        PlaySample(SPEECH_BANK + row.sample, VOICE_SPEECH, SAMPLE_FREQUENCY_OWN);
        row.lastTick = Ticks();
    }
    const int32_t r = GetRandom();
    Remarks.countdown = played ? (r & 15) * 50 + (r & 31) + 500 : (r & 7) * 50 + (r & 15);
}

// Style 2: a remark when the damage changes, and one now and then while the car keeps going.
static void UpdateDamageRemarks() {
    const CAR_STATE& car = Cars[PLAYER_CAR];
    const int32_t level = car.totalDamage >> 3;
    if (level != Remarks.lastDamageLevel) {
        Remarks.damageCounter = 0;
        REMARK_ROW& row = DamageRows[(TickCounter >> 2) & 1];
        if (TicksSince(row.lastTick) > Remarks.countdown) {
            PlaySpeech(SPEECH_BANK + row.sample);
            row.lastTick = Ticks();
        }
        const int32_t r = GetRandom();
        Remarks.countdown = (r & 3) * 50 + (r & 31) + 350;
    } else if (car.speed > MOVING_SPEED && ++Remarks.damageCounter >= DAMAGE_LINE_TICKS) {
        PlaySpeech(SPEECH_BANK);
        Remarks.damageCounter = 0;
    }
    Remarks.lastDamageLevel = level;
}

void PlaySpeechCue(int32_t cue) {
    if (cue < 0 || cue >= SPEECH_CUE_COUNT || cue == LastSpeechCue) return;
    SPEECH_CUE& row = SpeechCues[cue];
    if (TicksSince(row.lastTick) <= CUE_GAP) return;
    QueueSpeech(SPEECH_BANK + row.sample);
    row.lastTick = Ticks();
    OpponentBar.value += float(row.points);
    LastSpeechCue = cue;
}

// A timer that starts when its condition begins and raises its cue every tick once it has run
// out, until the condition ends.
static void RunCueTimer(bool holds, bool starts, int32_t& active, int32_t& timer, int32_t ticks, int32_t cue) {
    if (!holds) {
        active = 0;
        return;
    }
    if (!active && starts) {
        active = 1;
        timer = ticks;
    }
    if (!active) return;
    if (timer > 0) timer--;
    if (timer == 0) PlaySpeechCue(cue);
}

static bool CheckDamageCues(int32_t level) {
    if (InterviewCrashes) {
        InterviewCrashes = 0;
        Cues.damageMark = level;
        PlaySpeechCue(CUE_INTERVIEW_CRASH);
    }
    if (level - Cues.damageMark <= HIT_DAMAGE) return false;
    Cues.damageMark = level;
    PlaySpeechCue(CUE_DAMAGE);
    return true;
}

// Braking hard from speed: the state lasts while the player brakes after being that fast.
static void CheckSpeedCues(const CAR_STATE& car, uint32_t pad, bool hit) {
    if (car.forwardSpeed > SPEEDING_SPEED) {
        Cues.speeding = 1;
        Cues.speedingTimer = SPEEDING_TICKS;
    } else if (!(pad & PAD_BRAKE) || hit) {
        Cues.speeding = 0;
    }
    if (Cues.speeding) {
        if (Cues.speedingTimer > 0) Cues.speedingTimer--;
        if (Cues.speedingTimer == 0) PlaySpeechCue(CUE_BRAKED_FROM_SPEED);
    }
    if (car.speed > TOP_SPEED) Cues.topSpeedTicks++;
    if (hit || car.speed < TOP_SPEED) Cues.topSpeedTicks = 0;
    if (Cues.topSpeedTicks > TOP_SPEED_TICKS) {
        PlaySpeechCue(CUE_TOP_SPEED);
        Cues.topSpeedTicks = 0;
    }
}

// Style 3: remarks on the driving, which also fill the opponent bar.
void UpdateSpeechCues(uint32_t pad) {
    const CAR_STATE& car = Cars[PLAYER_CAR];
    const int64_t s = std::llabs(int64_t(car.forwardSpeed >> 12));
    const int64_t w = std::llabs(int64_t(car.body.angVel[1] >> 12));
    RunCueTimer(w > SPIN_RATE, true, Cues.spinning, Cues.spinTimer, SPIN_TICKS, CUE_SPIN);
    RunCueTimer(w > SLIDE_RATE, (pad & PAD_HANDBRAKE) != 0, Cues.sliding, Cues.slideTimer, SLIDE_TICKS, CUE_SLIDE);
    const bool hit = CheckDamageCues(car.totalDamage >> 3);
    CheckSpeedCues(car, pad, hit);
    if ((pad & PAD_BURNOUT) && s > REMARK_SPEED) PlaySpeechCue(CUE_BURNOUT);
    if ((pad & PAD_HANDBRAKE) && s > REMARK_SPEED) PlaySpeechCue(CUE_HANDBRAKE);
}

// While the police chase a wanted player, a line now and then to lose them.
static void UpdateLoseTailSpeech() {
    if (FelonyRating < FELONY_WANTED || PursuitState <= 0 || LoseTailRowCount <= 0) {
        Remarks.loseTailStarted = 0;
        return;
    }
    if (!Remarks.loseTailStarted) {
        const int32_t r = GetRandom();
        Remarks.loseTailStarted = 1;
        Remarks.countdown = (r & 3) * 50 + (r & 7) + 200;
        return;
    }
    if (--Remarks.countdown > 0) return;
    REMARK_ROW& row = LoseTailRows[TickCounter % uint32_t(LoseTailRowCount)];
    PlaySpeech(SPEECH_BANK + row.sample);
    row.lastTick = Ticks();
    const int32_t r = GetRandom();
    Remarks.countdown = (r & 7) * 50 + (r & 31) + 750;
}

void UpdateRadioChatter(uint32_t pad) {
    if (GamePaused || PlayerFrozen) return;
    switch (BitchingMode) {
    case 1: UpdateRandomChatter(); break;
    case 2: UpdateDamageRemarks(); break;
    case 3: UpdateSpeechCues(pad); break;
    default: break;
    }
    if (EnableLoseTailSounds) UpdateLoseTailSpeech();
}
