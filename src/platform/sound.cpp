// The sound layer: opening the device, the volume table and master volume with its fade, the
// listener, and the once-per-tick hand-over of every voice's changes.
#include "platform/sound.h"

#include <cmath>

#include "eax/directsound.h"
#include "frontend/config.h"
#include "platform/general.h"
#include "platform/maths.h"
#include "platform/startup.h"

static_assert(SAMPLE_SLOT_COUNT == BACKEND_SAMPLE_SLOTS && VOICE_COUNT == BACKEND_VOICE_SLOTS,
              "the back-end's slots are the layer's samples and voices");

int32_t VolumeTable[VOLUME_TABLE_ENTRIES];
float MasterVolume = 1.0f;
SOUND_LAYER_STATE SoundLayer;

// ---- Set-up ----

int EnumerateSoundDevices() {
    if (!SoundLayer.initialised && SoundDeviceCount == 0) EnumSoundDevices();
    return SoundDeviceCount;
}

// Entry i: the linear level i / 10000 in hundredths of a decibel.
static void BuildVolumeTable() {
    VolumeTable[0] = VOLUME_SILENT;
    for (int i = 1; i < VOLUME_TABLE_ENTRIES; i++) {
        double level = 2000.0 * std::log10(double(i) / 10000.0);
        VolumeTable[i] = int32_t(std::fmax(double(VOLUME_SILENT), std::fmin(0.0, std::trunc(level))));
    }
}

static void ResetLayer(uint32_t eax) {
    MasterVolume = 1.0f;
    SoundLayer = SOUND_LAYER_STATE{};
    SoundLayer.eaxAllowed = eax ? 1 : 0;
    for (SAMPLE_SLOT& sample : Samples) sample = SAMPLE_SLOT{};
    for (int32_t& base : SampleBankBase) base = 0;
    for (SOUND_VOICE& voice : Voices) {
        voice = SOUND_VOICE{};
        voice.sample = NO_SAMPLE;
    }
}

int InitSound(uint32_t device, uint32_t bufferMode, uint32_t eax) {
    if (SoundLayer.initialised) ShutdownSound();
    if (int64_t(device) >= SoundDeviceCount) return 0;
    ResetLayer(eax);
    BuildVolumeTable();
    if (!InitSoundBackend(int(device), int(bufferMode), MainWindow)) {
        WriteDebugLog("=> Error allocating sound hardware <=");
        return 0;
    }
    SoundBackendTable.SndSetListenerParams(0.005f, 1000.0f, 20000.0f, 1.0f, 1.0f);
    SoundLayer.initialised = 1;
    return 1;
}

void ShutdownSound() {
    if (!SoundLayer.initialised) return;
    StopAllVoices();
    FreeAllSamples();
    SoundBackendTable.SndShutdown();
    SoundLayer.initialised = 0;
}

void SetOutputFormat(uint32_t bits, uint32_t rate) {
    if (SoundLayer.initialised) SoundBackendTable.SndSetPrimaryFormat(int(bits), int(rate));
}

void SetSpeakerConfig(uint32_t config) {
    if (SoundLayer.initialised) SoundBackendTable.SndSetSpeakers(int(config));
}

void SetReverbPreset(int32_t preset) {
    if (SoundLayer.initialised) SoundBackendTable.SndSetReverb(preset);
}

void SetDoppler(int32_t on) {
    if (on || !SoundLayer.initialised) return;
    SoundBackendTable.SndSetListenerVel(0, 0, 0);
    for (int voice = 0; voice < VOICE_COUNT; voice++)
        if (Voices[voice].flags & VOICE_PLAYING) SoundBackendTable.SndSetVoiceVel(voice, 0, 0, 0);
    SoundBackendTable.SndCommit();
}

// ---- Volume ----

// The requested volume + 10000 is read as a linear level out of 10000 and scaled by the master.
int16_t ComputeOutputVolume(int32_t volume) {
    int index = int(float(volume - VOLUME_SILENT) * MasterVolume);
    index = index < 0 ? 0 : index >= VOLUME_TABLE_ENTRIES ? VOLUME_TABLE_ENTRIES - 1 : index;
    return int16_t(VolumeTable[index]);
}

void SetMasterVolume(float volume) {
    MasterVolume = std::isnan(volume) ? 0.0f : std::fmax(0.0f, std::fmin(1.0f, volume));
    for (SOUND_VOICE& voice : Voices) {
        if (!(voice.flags & VOICE_BUSY)) continue;
        voice.outputVolume = ComputeOutputVolume(voice.volume);
        voice.flags |= VOICE_VOLUME_CHANGED;
    }
}

void FadeOutSound() {
    if (!SoundLayer.initialised || SoundLayer.fading) return;
    SoundLayer.fadeVolume = MasterVolume;
    SoundLayer.fadeTarget = 0.0f;
    SoundLayer.fadeStep = MasterVolume / float(FADE_STEPS);
    SoundLayer.fadeSteps = FADE_STEPS;
    SoundLayer.fading = 1;
}

// SetMasterVolume gives every playing voice its requested volume again.
void RestoreSound() {
    if (!SoundLayer.initialised || !SoundLayer.fading) return;
    SetMasterVolume(EffectsVolume);
    SoundLayer.fading = 0;
}

// false once a fade has run its ten steps: the layer stays frozen until RestoreSound.
static bool StepFade() {
    if (!SoundLayer.fading) return true;
    if (SoundLayer.fadeSteps == 0) return false;
    SoundLayer.fadeSteps--;
    float& fade = SoundLayer.fadeVolume;
    if (SoundLayer.fadeSteps == 0)
        fade = SoundLayer.fadeTarget;
    else
        fade += fade > SoundLayer.fadeTarget ? -SoundLayer.fadeStep : SoundLayer.fadeStep;
    SetMasterVolume(fade);
    return true;
}

// ---- Listener ----

void SetListenerPosition(float x, float y, float z) {
    for (int i = 0; i < 3; i++) SoundLayer.previousListener[i] = SoundLayer.listener[i];
    SoundLayer.listener[0] = x;
    SoundLayer.listener[1] = y;
    SoundLayer.listener[2] = z;
}

// The camera is in world space, where y grows downward; the voices are in sound space with
// height upward. So the camera's position and axes turn over into sound space like every voice
// position does, (x, -y, z): otherwise a listener above the street would hear from below it.
// The camera's y axis points down, so the top vector is its negation.
static void UpdateListener() {
    SetListenerPosition(CameraPosition.x, -CameraPosition.y, CameraPosition.z);
    const MATRIX& axes = CameraMatrixTransposed;
    SoundBackendTable.SndSetListenerOrient(axes.m[0][2], -axes.m[1][2], axes.m[2][2], -axes.m[0][1], axes.m[1][1],
                                           -axes.m[2][1]);
    const float* now = SoundLayer.listener;
    const float* before = SoundLayer.previousListener;
    SoundBackendTable.SndSetListenerPos(now[0], now[1], now[2]);
    if (DopplerEnabled)
        SoundBackendTable.SndSetListenerVel(now[0] - before[0], now[1] - before[1], now[2] - before[2]);
}

// ---- The tick ----

static void FollowObject(SOUND_VOICE& voice) {
    for (int i = 0; i < 3; i++) voice.previous[i] = voice.position[i];
    voice.position[0] = float(voice.object[0]);
    voice.position[1] = -float(voice.object[1]);
    voice.position[2] = float(voice.object[2]);
    voice.flags |= VOICE_POSITION_CHANGED;
}

static void SendPosition(int number, SOUND_VOICE& voice) {
    const float* p = voice.position;
    const float* q = voice.previous;
    SoundBackendTable.SndSetVoicePos(number, p[0], p[1], p[2]);
    if (DopplerEnabled) SoundBackendTable.SndSetVoiceVel(number, p[0] - q[0], p[1] - q[1], p[2] - q[2]);
    voice.flags &= uint8_t(~VOICE_POSITION_CHANGED);
}

static void StartPendingVoice(int number, SOUND_VOICE& voice) {
    if (!SoundBackendTable.SndPlayVoice(number, voice.playFlags)) {
        StopVoice(number);
        return;
    }
    voice.flags = uint8_t((voice.flags & ~VOICE_START_PENDING) | VOICE_PLAYING);
}

// Only the last values a caller set this tick reach the device, in a fixed order.
static void UpdateVoice(int number) {
    SOUND_VOICE& voice = Voices[number];
    if (voice.flags & VOICE_PLAYING) {
        uint32_t status = 0;
        SoundBackendTable.SndGetVoiceStatus(number, &status);
        if (!(status & DSBSTATUS_PLAYING)) {
            StopVoice(number);
            return;
        }
    }
    if ((voice.flags & VOICE_FOLLOWS_OBJECT) && voice.object) FollowObject(voice);
    if (voice.flags & VOICE_FREQUENCY_CHANGED) {
        SoundBackendTable.SndSetVoiceFreq(number, voice.frequency);
        voice.flags &= uint8_t(~VOICE_FREQUENCY_CHANGED);
    }
    if (voice.flags & VOICE_VOLUME_CHANGED) {
        SoundBackendTable.SndSetVoiceVolume(number, voice.outputVolume);
        voice.flags &= uint8_t(~VOICE_VOLUME_CHANGED);
    }
    if (voice.flags & VOICE_POSITION_CHANGED) SendPosition(number, voice);
    if (voice.flags & VOICE_START_PENDING) StartPendingVoice(number, voice);
}

// The end-of-tick hook runs on every tick of an open layer, frozen or not, so the recorded mix
// keeps step with game time.
void UpdateSound() {
    if (!SoundLayer.initialised) return;
    if (SoundEffectsEnabled && StepFade()) {
        UpdateListener();
        for (int voice = 0; voice < VOICE_COUNT; voice++) UpdateVoice(voice);
        SoundBackendTable.SndCommit();
    }
    SoundBackendTable.SndEndFrame();
}

void SilenceVoices() {
    if (SoundLayer.initialised && SoundEffectsEnabled) return;
    for (SOUND_VOICE& voice : Voices) voice.outputVolume = VOLUME_SILENT;
}
