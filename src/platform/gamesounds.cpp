// The game's own sounds on top of the sound layer. The engine model writes the gear-change flag
// that the car controls read, so it runs every tick whether sound is heard or not; everything
// else here only changes voices.
#include "interface/recording.h"
#include "platform/gamesounds.h"

#include <algorithm>
#include <cstdlib>

#include "frontend/gvars.h"
#include "missions/MScript.h"
#include "missions/modes.h"
#include "platform/maths.h"
#include "platform/sound.h"
#include "platform/speech.h"
#include "vehicles/cars.h"
#include "vehicles/cops.h"
#include "vehicles/traffic.h"
#include "world/roadbits.h"
#include "world/weather.h"

// Each row's down-shift speeds lie below the previous row's up-shift speed, so a car near a limit
// doesn't hunt between gears: with throttle, gear 0 changes up above 245 but gear 1 drops back
// only below 200. The revolutions fall at each change up, from 245 * 96 = 23520 to 246 * 60 =
// 14760.
const GEAR_ROW GearTable[GEAR_COUNT] = {
    {0, 0, 245, 96, 90},
    {130, 200, 390, 60, 57},
    {130, 350, 540, 40, 38},
    {130, 490, 9999, 32, 30},
};
const int32_t HornFrequencies[4] = {8000, 10000, 11025, 14000};

int32_t NearestCops[2] = {-1, -1};
int32_t HornCar = -1;
int32_t ThunderCountdown = -1;
int32_t CameraSheltered;

constexpr int32_t NO_COP_DISTANCE = 10000;
constexpr float SIREN_LIGHT_RATE = 0.01f;
constexpr int32_t SIREN_VOLUME = -100;
constexpr int32_t SIREN_PITCH = 11025;
// Must be a power of two less one, since it masks TickCounter; 63 means a search every 64 ticks,
// 1.28 seconds of 20 ms ticks.
constexpr uint32_t SIREN_SEARCH_MASK = 63;
// Parked out of hearing until a police car is found for it.
constexpr float FAR_AWAY_Z = -20000.0f;

constexpr int32_t BURNOUT_RPM = 20000;
constexpr int32_t BURNOUT_LEAST_RPM = 8000;
// The fall and rise are limits for one UpdateEngine call, so a car's model must be advanced just
// once a tick or its revolutions change too fast.
constexpr int32_t RPM_FALL = 720;
constexpr int32_t RPM_RISE = 800;
constexpr int32_t MAX_RPM = 0xffff;
// Also the span of the idle voice's volume: SetEngineSound subtracts it from the level, so a full
// level gives volume 0 and level 0 gives -10000.
constexpr int32_t IDLE_FULL = 10000;
constexpr int32_t IDLE_FALL = 2000;
constexpr int32_t IDLE_RISE = 100;
constexpr int32_t IDLE_FLOOR_COASTING = 2000;
constexpr int32_t MOVING_SPEED = 30;
constexpr int32_t ENGINE_PITCH = 22050;

constexpr int32_t THUNDER_LEAD_TICKS = 15;
constexpr int32_t THUNDER_PITCH = 11904;
constexpr int32_t THUNDER_PITCH_SPREAD = 0x1fff;

// ---- What the sounds read of the road users and the world ----

static bool IsTrafficSlot(int slot) { return slot >= 0 && slot < TRAFFIC_SLOT_COUNT; }

// Under police control and not the bad guy.
static int ReadPoliceCar(int slot) {
    if (!IsTrafficSlot(slot)) return 0;
    const TRAFFIC_SLOT& s = TrafficSlots[slot];
    return s.control == CONTROL_COP && s.carClass != CLASS_BAD_GUY ? 1 : 0;
}

static void ReadTrafficCell(int slot, int32_t* x, int32_t* z) {
    *x = *z = 0;
    // The outputs are already zero here, so a caller gets a defined cell even for a slot out of
    // range.
    if (!IsTrafficSlot(slot)) return;
    *x = TrafficSlots[slot].cellX;
    *z = TrafficSlots[slot].cellZ;
}

static float ReadCopLightRate(int slot) {
    // copSlot counts from 1 with 0 for no cop record, hence the subtraction below: copSlot 3 reads
    // record 2.
    if (!IsTrafficSlot(slot) || TrafficSlots[slot].copSlot == 0) return 0.0f;
    return GetCopLightRate(TrafficSlots[slot].copSlot - 1);
}

static int ReadTrafficCarHit(int slot) { return IsTrafficSlot(slot) && TrafficSlots[slot].hit ? 1 : 0; }

// Constant, so that both tables are filled before any other file's globals are made.
static constexpr GAME_SOUND_READS DefaultReads = {
    .IsPoliceCar = ReadPoliceCar,
    .GetTrafficCell = ReadTrafficCell,
    .GetCopLightRate = ReadCopLightRate,
    .IsTrafficCarHit = ReadTrafficCarHit,
    .IsSheltered = IsSheltered,
};
constinit const GAME_SOUND_READS DefaultGameSoundReads = DefaultReads;
// The sounds call through this writable table, while the const one above stays available for
// putting the defaults back. Entries are called without a null check, so a replacement must fill
// every one that is used.
constinit GAME_SOUND_READS GameSoundReads = DefaultReads;

// ---- Set-up ----

static void PlayAtCar(int32_t sample, int32_t voice, const CAR_STATE& car) {
    // The height changes sign between a car's record and the sound layer; SetEngineSound and
    // UpdateCarHorn negate it in the same way.
    PlaySampleAt(sample, voice, float(car.position[0]), -float(car.position[1]), float(car.position[2]));
}

static void StartSilent(int32_t sample, int32_t voice, float x, float y, float z) {
    ReserveVoice(voice);
    PlaySampleAt(sample, voice, x, y, z);
    SetVoiceVolume(voice, VOLUME_SILENT);
}

// Starts the continuous voices once, so that the tick functions only have to move them and change
// their volume and frequency. They never start these samples again, so a voice left out here stays
// without its sound.
static void StartVoicePlan() {
    const CAR_STATE& player = Cars[PLAYER_CAR];
    ReserveVoice(VOICE_ENGINE);
    PlayAtCar(SAMPLE_ENGINE, VOICE_ENGINE, player);
    SetVoiceVolume(VOICE_ENGINE, VOLUME_SILENT);
    ReserveVoice(VOICE_ENGINE_IDLE);
    PlayAtCar(SAMPLE_ENGINE_IDLE, VOICE_ENGINE_IDLE, player);
    SetVoiceVolume(VOICE_ENGINE_IDLE, VOLUME_SILENT);
    StartSilent(SAMPLE_ENGINE, VOICE_COP_ENGINE, 0, 0, FAR_AWAY_Z);
    StartSilent(SAMPLE_ENGINE, VOICE_COP_ENGINE + 1, 0, 0, FAR_AWAY_Z);
    StartSilent(SAMPLE_TYRES, VOICE_TYRES, 0, 0, 0);
    // Interviews and training games start no sirens and don't reserve their two voices.
    if (!InterviewActive && !TrainingGame) {
        StartSilent(SAMPLE_SIREN, VOICE_COP_SIREN, 0, 0, 0);
        StartSilent(SAMPLE_SECOND_SIREN, VOICE_COP_SIREN + 1, 0, 0, 0);
    }
    if (Raining) {
        ReserveVoice(VOICE_RAIN);
        PlaySample(SAMPLE_RAIN, VOICE_RAIN, SAMPLE_FREQUENCY_OWN);
    }
    PlaySampleAt(PlayerCarType == SIREN_CAR_TYPE ? SAMPLE_SIREN : SAMPLE_HORN, VOICE_HORN, 0, 0, 0);
    SetVoiceVolume(VOICE_HORN, VOLUME_SILENT);
    AttachVoice(VOICE_HORN, player.position);
    ReserveVoice(VOICE_HORN);
    // Nothing plays on these two yet; the reservation just holds them for the sounds that come
    // later.
    ReserveVoice(VOICE_IMPACTS);
    ReserveVoice(VOICE_SPEECH);
}

// The player's siren switch and horn ramp belong to the car controls, which set voice 2's
// volume every tick; it starts silent here.
void InitGameSounds() {
    // Must come before StartVoicePlan, because it releases every reservation and would undo the
    // plan's own.
    StopGameSounds();
    ClearSpeechQueue();
    TicksSinceSpeech = 0;
    NearestCops[0] = NearestCops[1] = -1;
    StartVoicePlan();
    ResetRandomChatter();
    ResetDamageRemarks();
    ResetSpeechCues();
    ResetLoseTailSpeech();
    CameraSheltered = 0;
    UpdateSound();
    SetVoiceVolume(VOICE_ENGINE, 0);
}

void StopGameSounds() {
    StopAllVoices();
    ReleaseAllVoices();
    HornCar = -1;
}

// Thunder still due at the end of a game would otherwise roll over the next level.
void EndGameSounds() {
    // The voices stop first, so that none is still playing a sample when the samples are freed.
    StopGameSounds();
    FreeAllSamples();
    LoseTailSoundCount = 0;
    EnableLoseTailSounds = 0;
    ThunderCountdown = -1;
}

// ---- The engine ----

static bool IsCarIndex(int32_t car) { return car >= 0 && car < CAR_COUNT; }

// Down a gear while below the row's down-shift speed, up while above its up-shift speed. The
// rows' speeds overlap, so the search settles; the bound only guards the table.
static int32_t ChooseGear(int32_t gear, int32_t v, bool throttle) {
    // Each step moves at most one gear down and one up, and the loop ends when a step changes
    // nothing. With throttle at speed 150, gear 3 goes to 2, 1 and 0 as 490, 350 and 200 are all
    // above 150; coasting, it stays in gear 3 because 130 is not.
    for (int step = 0; step < 2 * GEAR_COUNT; step++) {
        const int32_t before = gear;
        const GEAR_ROW& row = GearTable[gear];
        if ((throttle ? row.throttleDown : row.coastDown) > v && gear > 0) gear--;
        if (GearTable[gear].up < v && gear < GEAR_COUNT - 1) gear++;
        if (gear == before) break;
    }
    return gear;
}

// Besides returning the target it stores the chosen gear in engineState, where the next call
// starts its search. Standing still or reversing always gives gear 0. A forwardSpeed of 614400 is
// 300, which in gear 1 gives 300 * 60 = 18000 under power and 300 * 57 = 17100 coasting.
int32_t GetEngineTargetRpm(int32_t car) {
    CAR_STATE& state = Cars[car];
    const int64_t speed = state.forwardSpeed;
    int32_t v, gear = 0;
    if (speed > 0) {
        v = int32_t(speed / 2048);
        gear = ChooseGear(std::clamp<int32_t>(state.engineState, 0, GEAR_COUNT - 1), v, state.driveForce > 0);
    } else {
        v = int32_t(-speed / 2048);
    }
    state.engineState = uint8_t(gear);
    const GEAR_ROW& row = GearTable[gear];
    const int64_t rpm = int64_t(v) * (state.driveForce != 0 ? row.throttleRatio : row.coastRatio);
    // The limit keeps the target within the 16 bits of engineRevs, to which UpdateEngine casts it.
    return int32_t(std::min<int64_t>(rpm, MAX_RPM));
}

static void UpdateIdleLevel(CAR_STATE& state, bool throttle) {
    int32_t level = state.engineLevel;
    if (throttle || state.speed > MOVING_SPEED) {
        const int32_t floor = throttle ? 0 : IDLE_FLOOR_COASTING;
        // A level already under the floor is left alone: after throttle has brought it to 0,
        // coasting doesn't lift it to 2000. Only a slow car without throttle regains its idle, in
        // 100 calls from 0 to 10000.
        if (level > floor) level = std::max(level - IDLE_FALL, floor);
    } else {
        level = std::min(level + IDLE_RISE, IDLE_FULL);
    }
    state.engineLevel = int16_t(level);
}

void UpdateEngine(int32_t car) {
    if (!IsCarIndex(car)) return;
    CAR_STATE& state = Cars[car];
    state.gearChange = 0;
    int32_t target;
    if (state.burnout) {
        target = BURNOUT_RPM;
        state.engineState = 0;
        // The revolutions jump to 8000 before they are read below, so a burnout from rest ends its
        // first call at 8800 and reaches 20000 on the fifteenth.
        if (state.engineRevs < BURNOUT_LEAST_RPM) state.engineRevs = BURNOUT_LEAST_RPM;
    } else {
        target = GetEngineTargetRpm(car);
    }
    bool throttle = state.driveForce != 0;
    const int32_t rpm = state.engineRevs;
    // Falling revolutions raise the gear-change flag for this call and count as coasting for the
    // idle level, even with the throttle down. The flag is cleared at the top of each call, so it
    // lasts only while the gap to the target exceeds 720.
    if (rpm - target > RPM_FALL) {
        state.engineRevs = uint16_t(rpm - RPM_FALL);
        state.gearChange = 1;
        throttle = false;
    } else if (target - rpm > RPM_RISE) {
        state.engineRevs = uint16_t(rpm + RPM_RISE);
    } else {
        state.engineRevs = uint16_t(target);
    }
    UpdateIdleLevel(state, throttle);
}

void SetEngineSound(int32_t car, int32_t frequencyVoice, int32_t volumeVoice) {
    if (!IsCarIndex(car)) return;
    const CAR_STATE& state = Cars[car];
    // Here f is in 4096ths of the engine pitch. Revolutions of 12384 with no idle level give 3096
    // + 1000 = 4096, exactly 22050; a full idle level takes 78 off f.
    const int32_t f = (state.engineRevs >> 2) + 1000 - (state.engineLevel >> 7);
    const float x = float(state.position[0]), y = -float(state.position[1]), z = float(state.position[2]);
    SetVoicePosition(frequencyVoice, x, y, z);
    SetVoiceFrequency(frequencyVoice, int32_t(int64_t(f) * ENGINE_PITCH / 4096));
    if (volumeVoice == -1) return;
    SetVoicePosition(volumeVoice, x, y, z);
    SetVoiceVolume(volumeVoice, state.engineLevel - IDLE_FULL);
}

// ---- Police cars ----

// By road cells from the camera's cell, the distance along x plus the distance along z.
void FindNearestCops() {
    NearestCops[0] = NearestCops[1] = -1;
    int32_t best = NO_COP_DISTANCE, second = NO_COP_DISTANCE;
    const int32_t cameraX = int32_t(CameraPosition.x) / ROAD_CELL_SIZE;
    const int32_t cameraZ = int32_t(CameraPosition.z) / ROAD_CELL_SIZE;
    for (int slot = 0; slot < TRAFFIC_SLOT_COUNT; slot++) {
        if (!GameSoundReads.IsPoliceCar(slot)) continue;
        int32_t x = 0, z = 0;
        GameSoundReads.GetTrafficCell(slot, &x, &z);
        const int64_t distance = std::llabs(int64_t(x) - cameraX) + std::llabs(int64_t(z) - cameraZ);
        // When a nearer car turns up, the old best moves down to second place. Distances 7, 3 and
        // 5 in slots 2, 4 and 9 end as cars 5 and 10. Equal distances keep the lower slot first,
        // and a car 10000 or more cells away is never chosen.
        if (distance < best) {
            second = best;
            NearestCops[1] = NearestCops[0];
            best = int32_t(distance);
            NearestCops[0] = slot + 1;
        } else if (distance < second) {
            second = int32_t(distance);
            NearestCops[1] = slot + 1;
        }
    }
}

static void UpdateSiren(int32_t voice, int32_t car) {
    const float rate = car > 0 ? GameSoundReads.GetCopLightRate(car - 1) : 0.0f;
    // The siren sounds only while the roof lights turn, and its pitch follows their rate: 1.0
    // plays at 11025 and 0.5 at 5512.
    if (car > 0 && rate > SIREN_LIGHT_RATE) {
        AttachVoice(voice, Cars[car].position);
        SetVoiceVolume(voice, SIREN_VOLUME);
        SetVoiceFrequency(voice, int32_t(rate * float(SIREN_PITCH)));
        return;
    }
    AttachVoice(voice, nullptr);
    SetVoiceVolume(voice, VOLUME_SILENT);
}

static void UpdateCopEngine(int32_t voice, int32_t car) {
    if (car <= 0) {
        SetVoiceVolume(voice, VOLUME_SILENT);
        return;
    }
    // The engine model must advance before SetEngineSound reads it. The -1 there is needed because
    // police cars have no idle voice.
    UpdateEngine(car);
    SetEngineSound(car, voice, -1);
    SetVoiceVolume(voice, 0);
}

// The sirens follow the cars chosen every 64 ticks; the engines are heard every tick.
void UpdateCopSirens() {
    // Between searches the chosen cars and their siren settings stand, so a change in the roof
    // lights is heard only at the next search. InitGameSounds empties NearestCops, which keeps
    // both engines silent until the first one.
    if ((TickCounter & SIREN_SEARCH_MASK) == 0) {
        FindNearestCops();
        for (int i = 0; i < 2; i++) UpdateSiren(VOICE_COP_SIREN + i, NearestCops[i]);
    }
    for (int i = 0; i < 2; i++) UpdateCopEngine(VOICE_COP_ENGINE + i, NearestCops[i]);
}

// ---- Horns and thunder ----

static bool IsTrafficCar(int32_t car) { return IsTrafficSlot(car - 1); }

void StartCarHorn(int32_t car) {
    // The hit mark must not be set yet when this is called, but must be set before the next
    // UpdateCarHorn, which otherwise stops the horn at once. There is one horn voice, so a later
    // car takes it over from an earlier one.
    if (!IsTrafficCar(car) || GameSoundReads.IsTrafficCarHit(car - 1)) return;
    PlayAtCar(SAMPLE_TRAFFIC_HORN, VOICE_TRAFFIC_HORN, Cars[car]);
    // The low two bits of the tick choose the horn: tick 102 gives entry 2, 11025.
    SetVoiceFrequency(VOICE_TRAFFIC_HORN, HornFrequencies[TickCounter & 3]);
    HornCar = car;
}

void UpdateCarHorn() {
    if (!IsTrafficCar(HornCar)) return;
    const CAR_STATE& car = Cars[HornCar];
    SetVoicePosition(VOICE_TRAFFIC_HORN, float(car.position[0]), -float(car.position[1]), float(car.position[2]));
    if (GameSoundReads.IsTrafficCarHit(HornCar - 1)) return;
    StopVoice(VOICE_TRAFFIC_HORN);
    HornCar = -1;
}

// A new call replaces any countdown still running. A delay of 5 sets 20, so twenty UpdateThunder
// calls bring it to 0 and the next one plays.
void ScheduleThunder(int32_t delay) { ThunderCountdown = delay + THUNDER_LEAD_TICKS; }

// The pitch comes from the library's generator, not the game's, so thunder never moves the
// game's random numbers.
void UpdateThunder() {
    if (ThunderCountdown < 0) return;
    if (ThunderCountdown == 0) PlaySample(SAMPLE_THUNDER, -1, THUNDER_PITCH + (std::rand() & THUNDER_PITCH_SPREAD));
    // The step after playing takes the countdown from 0 to -1, which ends it, so each schedule
    // thunders once.
    ThunderCountdown--;
}

// ---- The tick ----

static void UpdateReverb() {
    const int sheltered = GameSoundReads.IsSheltered(CameraPosition.x, CameraPosition.y, CameraPosition.z) ? 1 : 0;
    // The preset is sent only when the camera passes into or out of cover, not every tick.
    if (sheltered != CameraSheltered) SetReverbPreset(sheltered ? REVERB_SHELTER : REVERB_CITY);
    CameraSheltered = sheltered;
}

void UpdateGameSounds() {
    UpdateReverb();
    if (ChasePlayback || ChaseRecording) UpdateEngine(LEAD_CAR);
    // In this training mode the engine voices follow the lead car, whose model was advanced just
    // above if a chase is played or recorded, and the player's own model stands still.
    if (TrainingGame && TrainingMode == 0) {
        SetEngineSound(LEAD_CAR, VOICE_ENGINE, VOICE_ENGINE_IDLE);
    } else {
        UpdateEngine(PLAYER_CAR);
        SetEngineSound(PLAYER_CAR, VOICE_ENGINE, VOICE_ENGINE_IDLE);
    }
    UpdateCopSirens();
    PlayNextSpeech();
    UpdateCarHorn();
    // A paused tick calls UpdateSound but not this function, so the thunder countdown and the
    // engine models wait until the game resumes.
    UpdateThunder();
}
