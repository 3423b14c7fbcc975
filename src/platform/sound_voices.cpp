// Voices: choosing one, starting a sample on it, and the setters that mark what changed for the
// next UpdateSound. Every voice number a caller gives is checked before it indexes a table.
#include <algorithm>

#include "eax/directsound.h"
#include "frontend/config.h"
#include "platform/sound.h"

// Keeps the voice table and turns play, stop and change requests into fields and flags in it.
// PlaySampleAt resolves the sample id, settles on a voice and lets StartVoice fill it. Binding,
// restarting, releasing and the 3-D mode reach the back-end at once, while position, frequency and
// volume wait behind their flags. The setters go through SettableVoice, so a change asked of an
// idle voice is dropped and must follow the play call.
SOUND_VOICE Voices[VOICE_COUNT];

bool IsVoiceNumber(int32_t voice) { return voice >= 0 && voice < VOICE_COUNT; }

static bool IsBusy(const SOUND_VOICE& voice) { return (voice.flags & VOICE_BUSY) != 0; }

// The voice a setter may change, or none.
static SOUND_VOICE* SettableVoice(int32_t voice) {
    if (!SoundLayer.initialised || !SoundEffectsEnabled || !IsVoiceNumber(voice) || !IsBusy(Voices[voice]))
        return nullptr;
    return &Voices[voice];
}

// The highest-numbered free voice, else the lowest-numbered busy one no more important than
// the sample; reserved voices are never taken.
static int ChooseVoice(uint8_t priority) {
    // Smaller numbers matter more, so a sample of priority 8 may take a voice of 8 or 12 but not
    // one of 3. If voices 7 (priority 12) and 3 (priority 8) both qualify, the downward scan ends
    // with 3. The result stays -1 when no voice qualifies.
    int candidate = -1;
    for (int voice = VOICE_COUNT - 1; voice >= 0; voice--) {
        const SOUND_VOICE& v = Voices[voice];
        if (v.reserved) continue;
        if (!IsBusy(v)) return voice;
        if (v.priority >= priority) candidate = voice;
    }
    return candidate;
}

static void BindVoice(int voice, int sample) {
    SOUND_VOICE& v = Voices[voice];
    // StopVoice writes NO_SAMPLE, so this matches only a voice still bound since its last start;
    // it is rewound without a second bind.
    if (v.sample == sample) {
        v.flags = 0;
        SoundBackendTable.SndRestartVoice(voice);
        return;
    }
    StopVoice(voice);
    SoundBackendTable.BindSampleToVoice(sample, voice);
}

static void StartVoice(int voice, int sample, float x, float y, float z) {
    // Binding comes first because it compares the voice's old sample with the new one, and
    // StopVoice would wipe fields set earlier.
    BindVoice(voice, sample);
    SOUND_VOICE& v = Voices[voice];
    const SAMPLE_SLOT& s = Samples[sample];
    v.baseVolume = int16_t(std::clamp<int32_t>(s.baseVolume, VOLUME_SILENT, 0));
    v.volume = v.baseVolume;
    v.outputVolume = ComputeOutputVolume(v.volume);
    v.baseFrequency = v.frequency = s.baseFrequency;
    // Equal positions give the new sound no Doppler velocity left over from the voice's last use.
    v.position[0] = v.previous[0] = x;
    v.position[1] = v.previous[1] = y;
    v.position[2] = v.previous[2] = z;
    // The restart path in BindVoice skips StopVoice, so an old object pointer is dropped here.
    v.object = nullptr;
    v.playFlags = s.flags & SAMPLE_LOOP ? 1 : 0;
    v.sampleFlags = s.flags;
    v.priority = s.priority;
    SoundBackendTable.SndSetVoice3DMode(voice, s.flags & SAMPLE_2D ? 2 : 0);
    v.sample = uint16_t(sample);
    // Assigned, not or-ed, so following ends. The pending flag already makes the voice busy, which
    // lets setters work before the next UpdateSound.
    v.flags = VOICE_START_PENDING | VOICE_POSITION_CHANGED | VOICE_FREQUENCY_CHANGED | VOICE_VOLUME_CHANGED;
}

// Nothing starts, and no voice is given, while the layer is closed or sound effects are off.
int PlaySampleAt(int32_t sample, int32_t voice, float x, float y, float z) {
    if (!SoundLayer.initialised || !SoundEffectsEnabled) return -1;
    int index = ResolveSampleId(sample);
    // A voice named by number is taken even if it is reserved or busy; only automatic choice
    // respects those.
    if (index < 0 || (voice != -1 && !IsVoiceNumber(voice))) return -1;
    if (voice == -1) voice = ChooseVoice(Samples[index].priority);
    if (voice < 0) return -1;
    StartVoice(voice, index, x, y, z);
    return voice;
}

int PlaySample(int32_t sample, int32_t voice, int32_t frequency) {
    int used = PlaySampleAt(sample, voice, 0.0f, 0.0f, 0.0f);
    if (used >= 0) SetVoiceFrequency(used, frequency);
    return used;
}

void StopVoice(int32_t voice) {
    if (!IsVoiceNumber(voice)) return;
    SOUND_VOICE& v = Voices[voice];
    // Flags of 0 mean nothing was started since the last stop, so there is nothing to release; the
    // table entry is reset even with the layer closed.
    if (SoundLayer.initialised && v.flags) SoundBackendTable.SndReleaseVoice(voice);
    v.flags = 0;
    v.sample = NO_SAMPLE;
    v.object = nullptr;
}

void StopAllVoices() {
    for (int voice = 0; voice < VOICE_COUNT; voice++) StopVoice(voice);
    // Stopping everything also ends a fade and puts the master volume back to EffectsVolume.
    SoundLayer.fading = 0;
    SetMasterVolume(EffectsVolume);
    SoundLayer.fadeSteps = 0;
    SoundLayer.fadeVolume = SoundLayer.fadeTarget = SoundLayer.fadeStep = 0.0f;
}

void SetVoicePosition(int32_t voice, float x, float y, float z) {
    SOUND_VOICE* v = SettableVoice(voice);
    if (!v) return;
    // An explicit position ends following, so AttachVoice has to come after this call.
    v->flags &= uint8_t(~VOICE_FOLLOWS_OBJECT);
    v->object = nullptr;
    for (int i = 0; i < 3; i++) v->previous[i] = v->position[i];
    v->position[0] = x;
    v->position[1] = y;
    v->position[2] = z;
    v->flags |= VOICE_POSITION_CHANGED;
}

void SetVoiceFrequency(int32_t voice, int32_t hz) {
    SOUND_VOICE* v = SettableVoice(voice);
    if (!v) return;
    v->frequency = hz == SAMPLE_FREQUENCY_OWN ? v->baseFrequency : hz;
    v->flags |= VOICE_FREQUENCY_CHANGED;
}

void SetVoiceVolume(int32_t voice, int32_t volume) {
    SOUND_VOICE* v = SettableVoice(voice);
    if (!v) return;
    // Replaced before the clamp, which would otherwise turn 0x7fff into 0, full volume.
    if (volume == SAMPLE_VOLUME_OWN) volume = v->baseVolume;
    v->volume = int16_t(std::clamp<int32_t>(volume, VOLUME_SILENT, 0));
    v->outputVolume = ComputeOutputVolume(v->volume);
    v->flags |= VOICE_VOLUME_CHANGED;
}

void SetVoicePosFreqVol(int32_t voice, const int32_t* object, int32_t hz, int32_t volume) {
    if (!object) return;
    SetVoicePosition(voice, float(object[0]), -float(object[1]), float(object[2]));
    SetVoiceFrequency(voice, hz);
    SetVoiceVolume(voice, volume);
}

// A voice still waiting to start does not count, so both getters give 0 for it, though
// IsVoiceActive gives 1.
static bool IsPlaying(int32_t voice) { return IsVoiceNumber(voice) && (Voices[voice].flags & VOICE_PLAYING); }

int GetVoiceFrequency(int32_t voice) { return IsPlaying(voice) ? Voices[voice].frequency : 0; }

int GetVoiceVolume(int32_t voice) { return IsPlaying(voice) ? Voices[voice].volume : 0; }

void AttachVoice(int32_t voice, const int32_t* object) {
    SOUND_VOICE* v = SettableVoice(voice);
    if (!v) return;
    // The pointer itself is kept, so the coordinates must stay valid until the voice is detached,
    // repositioned, restarted or stopped.
    v->object = object;
    if (object)
        v->flags |= VOICE_FOLLOWS_OBJECT;
    else
        v->flags &= uint8_t(~VOICE_FOLLOWS_OBJECT);
}

int IsVoiceActive(int32_t voice) { return IsVoiceNumber(voice) && IsBusy(Voices[voice]) ? 1 : 0; }

void ReserveVoice(int32_t voice) {
    if (IsVoiceNumber(voice)) Voices[voice].reserved = 1;
}

void UnreserveVoice(int32_t voice) {
    if (IsVoiceNumber(voice)) Voices[voice].reserved = 0;
}

void ReleaseAllVoices() {
    for (SOUND_VOICE& voice : Voices) voice.reserved = 0;
}
