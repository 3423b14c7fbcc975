// The OpenAL output behind every DirectSound object: a playback device, or the loopback device
// that mixes only when the game's clock advances, and the reverb effect the EAX sets drive.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "audio_internal.h"
#include "host/host.h"
#include "host/winmm.h"

namespace host::audio {
namespace {

struct OutputState {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool rendered = false;   // loopback: mixed by AdvanceAudioClock
    bool recording = false;  // and written to VARNIX_AUDIO_OUT
    bool effects = false;
    ALuint effect = 0;
    ALuint slot = 0;
    int references = 0;
    int64_t millisecondRemainder = 0;  // frames * 1000 not yet rendered
};

OutputState Output;
bool EffectsAllowed = true;
HostSoundCounters CounterRecord;

const char* RecordingPath() {
    const char* path = std::getenv("VARNIX_AUDIO_OUT");
    return path && *path ? path : nullptr;
}

// OpenAL Soft chooses its drivers once, at its first call: a headless run must never reach a
// person's sound card, so it gets the null driver before anything else happens.
void PrepareOpenAl() {
    static bool prepared;
    if (prepared) return;
    prepared = true;
    if (IsHostHeadless() && !std::getenv("ALSOFT_DRIVERS")) setenv("ALSOFT_DRIVERS", "null", 1);
}

bool CreateContext(const ALCint* attributes) {
    Output.context = alcCreateContext(Output.device, attributes);
    if (!Output.context || !alcMakeContextCurrent(Output.context)) {
        if (Output.context) alcDestroyContext(Output.context);
        alcCloseDevice(Output.device);
        Output = OutputState{};
        return false;
    }
    return true;
}

bool OpenLoopback() {
    Output.device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!Output.device) return false;
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, RECORD_RATE, ALC_HRTF_SOFT, ALC_FALSE, ALC_MAX_AUXILIARY_SENDS, 1,
                                 0};
    if (!CreateContext(attributes)) return false;
    Output.rendered = true;
    return true;
}

bool OpenPlayback() {
    Output.device = alcOpenDevice(nullptr);
    if (!Output.device) return false;
    const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 1, 0};
    return CreateContext(attributes);
}

// The reverb slot starts empty, so sends are silent until the game chooses an environment.
void SetUpEffects() {
    if (!EffectsAllowed || !alcIsExtensionPresent(Output.device, "ALC_EXT_EFX")) return;
    alGetError();
    alGenEffects(1, &Output.effect);
    alEffecti(Output.effect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
    alGenAuxiliaryEffectSlots(1, &Output.slot);
    if (alGetError() != AL_NO_ERROR) {
        if (Output.slot) alDeleteAuxiliaryEffectSlots(1, &Output.slot);
        if (Output.effect) alDeleteEffects(1, &Output.effect);
        Output.slot = Output.effect = 0;
        return;
    }
    Output.effects = true;
}

bool OpenOutput() {
    PrepareOpenAl();
    if (const char* path = RecordingPath()) {
        if (!OpenLoopback()) return false;
        Output.recording = BeginRecording(path);
        if (!Output.recording) std::fprintf(stderr, "varnix: cannot write the audio recording %s\n", path);
    } else if (!OpenPlayback() && !(IsHostHeadless() && OpenLoopback())) {
        return false;
    }
    SetUpEffects();
    ResetSpatialState();
    return true;
}

void CloseOutput() {
    if (Output.slot) alDeleteAuxiliaryEffectSlots(1, &Output.slot);
    if (Output.effect) alDeleteEffects(1, &Output.effect);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(Output.context);
    alcCloseDevice(Output.device);
    if (Output.recording) FinishRecording();
    Output = OutputState{};
}

void RenderInto(std::vector<float>& mix, int frames) {
    mix.resize(size_t(frames) * RECORD_CHANNELS);
    alcRenderSamplesSOFT(Output.device, mix.data(), frames);
    if (Output.recording) RecordFrames(mix.data(), frames);
}

}  // namespace

bool AcquireOutput() {
    if (Output.references == 0 && !OpenOutput()) return false;
    Output.references++;
    return true;
}

void ReleaseOutput() {
    if (Output.references > 0 && --Output.references == 0) CloseOutput();
}

bool OutputHasEffects() { return Output.effects; }

ALuint ReverbSlot() { return Output.slot; }

void SetReverb(const EAX_REVERBPROPERTIES& properties) {
    CounterRecord.listenerReverbSets++;
    CounterRecord.environment = properties.environment;
    if (!Output.effects) return;
    alEffectf(Output.effect, AL_REVERB_GAIN, std::clamp(properties.volume, 0.0f, 1.0f));
    alEffectf(Output.effect, AL_REVERB_DECAY_TIME, std::clamp(properties.decayTime, 0.1f, 20.0f));
    alEffectf(Output.effect, AL_REVERB_DECAY_HFRATIO, std::clamp(properties.damping, 0.1f, 2.0f));
    // A slot copies its effect when it is loaded, so a changed effect is loaded again.
    alAuxiliaryEffectSloti(Output.slot, AL_EFFECTSLOT_EFFECT, ALint(Output.effect));
}

std::string DescribeOutput() {
    PrepareOpenAl();
    if (IsHostHeadless() || RecordingPath()) return "OpenAL Soft";
    const ALCchar* name = alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
    return name && *name ? name : "OpenAL Soft";
}

HostSoundCounters& Counters() { return CounterRecord; }

void AllowEffects(bool allowed) { EffectsAllowed = allowed; }

}  // namespace host::audio

void AdvanceAudioClock(int milliseconds) {
    using namespace host::audio;
    if (!Output.rendered || milliseconds <= 0) return;
    int64_t scaled = int64_t(milliseconds) * RECORD_RATE + Output.millisecondRemainder;
    int64_t frames = scaled / 1000;
    Output.millisecondRemainder = scaled % 1000;
    static std::vector<float> mix;
    constexpr int64_t CHUNK_FRAMES = RECORD_RATE / 10;
    for (int64_t done = 0; done < frames; done += CHUNK_FRAMES)
        RenderInto(mix, int(std::min(CHUNK_FRAMES, frames - done)));
    // What the timers see (a CD track that played to its end) is what was just mixed.
    AdvanceTimerClock(milliseconds);
}
