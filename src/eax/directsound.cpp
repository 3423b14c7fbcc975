// The DirectSound back-end.
#include "eax/directsound.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/file.h"
#include "platform/general.h"
#include "platform/sound.h"

// Filled from index 0 up to SoundDeviceCount. An entry's guidPointer may point at the guid inside
// the same entry, so a copy made elsewhere still refers to this array.
SOUND_DEVICE SoundDevices[MAX_SOUND_DEVICES];
int32_t SoundDeviceCount;
// Filled by InitSoundBackend as its last step, so a failed opening leaves the contents as they
// were.
SOUND_BACKEND SoundBackendTable;
SOUND_SAMPLE_BUFFER SampleBuffers[BACKEND_SAMPLE_SLOTS];
// A voice holds a duplicate of a sample's buffer: it shares the sound data but has its own play
// position, volume and frequency.
SOUND_VOICE_BUFFER VoiceBuffers[BACKEND_VOICE_SLOTS];
// A null interface marks something that is not open. The two distances are what a voice receives
// when it is bound, until SndSetListenerParams replaces them.
SOUND_BACKEND_STATE SoundBackend = {
    .directSound = nullptr,
    .primary = nullptr,
    .listener = nullptr,
    .probeBuffer = nullptr,
    .probeProperties = nullptr,
    .softwareOnly = 0,
    .voiceManager = 0,
    .minDistance = 100.0f,
    .maxDistance = 10000.0f,
    .reverbMix = EAX_REVERBMIX_USEDISTANCE,
    .voiceManagerMode = 2,
    .waveOutLevel = 0,
};

// The published EAX 1.0 presets of the environments the game chooses between.
const EAX_REVERBPROPERTIES ReverbPresetTable[REVERB_PRESET_COUNT] = {
    {6, 0.403f, 4.279f, 0.5f},    // auditorium: the front end
    {16, 0.111f, 2.767f, 0.224f},  // city: the street
    {14, 0.25f, 1.752f, 0.776f},  // alley
    {20, 0.208f, 1.652f, 1.5f},   // parking lot
    {22, 1.0f, 1.499f, 0.0f},     // underwater
    {2, 0.417f, 0.4f, 0.666f},    // room: the motel
    {21, 0.652f, 2.886f, 0.25f},  // sewer pipe: under shelter
};

// ---- Device list ----

static void CopyDescription(char* out, const char* description) {
    size_t length = std::strlen(description);
    // A text exactly SOUND_DESCRIPTION_LENGTH long is already too long, because the terminator
    // needs a byte too. Such a text keeps its first SOUND_DESCRIPTION_LENGTH - 4 characters, and
    // the last four bytes take three dots and the terminator.
    if (length < SOUND_DESCRIPTION_LENGTH) {
        std::memcpy(out, description, length + 1);
        return;
    }
    std::memcpy(out, description, SOUND_DESCRIPTION_LENGTH - 4);
    std::memcpy(out + SOUND_DESCRIPTION_LENGTH - 4, "...", 4);
}

// Emulated devices that have a GUID are left out; the primary device is listed whatever it is.
BOOL EnumSoundDeviceCallback(const DSGUID* guid, const char* description, const char*, void*) {
    // Returning 0 ends the enumeration and 1 goes on to the next device, so a device that cannot
    // be opened or queried is passed over without cutting the list short.
    if (SoundDeviceCount >= MAX_SOUND_DEVICES) return 0;
    IDirectSound* directSound = nullptr;
    if (DirectSoundCreate(guid, &directSound, nullptr) < 0) return 1;
    DSCAPS caps{};
    caps.size = sizeof caps;
    HRESULT result = directSound->GetCaps(&caps);
    directSound->Release();
    // The count rises only at the end, so a rejected device takes up no entry.
    if (result < 0 || (guid && (caps.flags & DSCAPS_EMULDRIVER))) return 1;
    SOUND_DEVICE& device = SoundDevices[SoundDeviceCount];
    device.guid = guid ? *guid : DSGUID{};
    // DirectSoundCreate takes a null pointer for the primary device, so null is kept instead of
    // the address of the zeroed guid. For other devices the pointer refers to the stored copy,
    // which outlasts the callback's argument.
    device.guidPointer = guid ? &device.guid : nullptr;
    CopyDescription(device.description, description ? description : "");
    SoundDeviceCount++;
    return 1;
}

void EnumSoundDevices() { DirectSoundEnumerateA(EnumSoundDeviceCallback, nullptr); }

// ---- Releasing ----

template <typename T>
static void ReleaseInterface(T*& object) {
    // Clearing the caller's own pointer makes a second release do nothing, so the shutdown can run
    // over slots that were freed before or never filled.
    if (object) object->Release();
    object = nullptr;
}

static bool IsSampleSlot(int slot) { return slot >= 0 && slot < BACKEND_SAMPLE_SLOTS; }

static bool IsVoiceSlot(int voice) { return voice >= 0 && voice < BACKEND_VOICE_SLOTS; }

static void ReleaseEax() {
    ReleaseInterface(SoundBackend.probeProperties);
    ReleaseInterface(SoundBackend.probeBuffer);
}

static void SndReleaseVoice(int voice) {
    if (!IsVoiceSlot(voice)) return;
    SOUND_VOICE_BUFFER& slot = VoiceBuffers[voice];
    // The buffer is stopped while a reference is still held, and the 3-D interface goes before the
    // buffer it was queried from. An empty voice passes through unchanged, so BindSampleToVoice
    // can call this both before and after its attempt.
    if (slot.buffer) slot.buffer->Stop();
    ReleaseInterface(slot.buffer3D);
    ReleaseInterface(slot.buffer);
}

static void SndFreeSample(int slot) {
    if (!IsSampleSlot(slot)) return;
    // Only the interfaces are dropped. The path stays in the slot until the next successful load
    // overwrites it.
    ReleaseInterface(SampleBuffers[slot].eaxProperties);
    ReleaseInterface(SampleBuffers[slot].buffer);
}

// The sound layer frees its voices and samples first; whatever it left goes too, so the device
// never outlives its shutdown.
static void SndShutdown() {
    // Everything created from the device goes before the device itself. Null interfaces are
    // skipped, so InitSoundBackend can also call this after an opening that stopped halfway.
    for (int voice = 0; voice < BACKEND_VOICE_SLOTS; voice++) SndReleaseVoice(voice);
    for (int slot = 0; slot < BACKEND_SAMPLE_SLOTS; slot++) SndFreeSample(slot);
    ReleaseEax();
    ReleaseInterface(SoundBackend.listener);
    ReleaseInterface(SoundBackend.primary);
    ReleaseInterface(SoundBackend.directSound);
}

// ---- Device settings ----

// The tick is 20 ms: the recorded mix follows game time, not the clock on the wall.
static void SndEndFrame() { AdvanceAudioClock(20); }

static void SndCommit() {
    // One commit on the listener applies the deferred settings of the listener and of all voices
    // together, so the sounds of a frame move at the same moment. Until then the positions,
    // velocities and orientation set with DS3D_DEFERRED are not heard.
    if (SoundBackend.listener) SoundBackend.listener->CommitDeferredSettings();
}

// The wave-out volume belongs to the multimedia layer; the level is kept for it.
static void SndSetMasterVolume(int level) { SoundBackend.waveOutLevel = std::clamp(level, 0, 65535); }

static void SndSetPrimaryFormat(int bits, int rate) {
    if (!SoundBackend.primary) return;
    // The output is stereo whatever the arguments: 16 bits at 22050 Hz give a frame of 2 * 16 / 8
    // = 4 bytes and 22050 * 2 * 2 = 88200 bytes a second. DirectSound allows a format change only
    // from the priority level upwards, which the exclusive level set in OpenDevice covers.
    WAVEFORMATEX format{};
    format.formatTag = WAVE_FORMAT_PCM;
    format.channels = 2;
    format.samplesPerSecond = uint32_t(rate);
    format.blockAlign = uint16_t(2 * bits / 8);
    format.averageBytesPerSecond = uint32_t(rate * 2 * (bits / 8));
    format.bitsPerSample = uint16_t(bits);
    SoundBackend.primary->SetFormat(&format);
}

static void SndSetSpeakers(int config) {
    if (!SoundBackend.directSound) return;
    // The argument is an index into this table, not a DSSPEAKER value: 1 selects quad and 2 mono.
    // A number outside 0..4 selects stereo.
    static const DWORD Speakers[] = {DSSPEAKER_STEREO, DSSPEAKER_QUAD, DSSPEAKER_MONO, DSSPEAKER_HEADPHONE,
                                     DSSPEAKER_SURROUND};
    DWORD speakers = config >= 0 && config < 5 ? Speakers[config] : DSSPEAKER_STEREO;
    SoundBackend.directSound->SetSpeakerConfig(speakers);
}

static void SndSetListenerParams(float distanceFactor, float minimum, float maximum, float rolloff, float doppler) {
    IDirectSound3DListener* listener = SoundBackend.listener;
    if (!listener) return;
    // The distances are only stored here. BindSampleToVoice hands them to a voice, so a voice
    // already bound keeps its old ones until it is bound again. Without a listener nothing is
    // stored either.
    SoundBackend.minDistance = minimum;
    SoundBackend.maxDistance = maximum;
    listener->SetDistanceFactor(distanceFactor, DS3D_IMMEDIATE);
    listener->SetDopplerFactor(doppler, DS3D_IMMEDIATE);
    listener->SetRolloffFactor(rolloff, DS3D_IMMEDIATE);
}

static void SndSetReverb(int preset) {
    // In EAX 1.0 the environment belongs to the listener and not to a single buffer, so setting it
    // through the probe buffer, which is never played, is enough for all sounds.
    if (!SoundLayer.eaxAllowed || !SoundBackend.probeProperties) return;
    if (preset < 0 || preset >= REVERB_PRESET_COUNT) return;
    // Set takes a pointer to writable data, so it is given a copy and the preset table stays
    // constant.
    EAX_REVERBPROPERTIES properties = ReverbPresetTable[preset];
    SoundBackend.probeProperties->Set(DSPROPSETID_EAX_ReverbProperties, DSPROPERTY_EAX_ALL, nullptr, 0, &properties,
                                      sizeof properties);
}

// ---- Wave files ----

static uint32_t ReadLittle(const uint8_t* at, int bytes) {
    uint32_t value = 0;
    // Works from the highest byte down: the bytes 0x22 0x56 give 0x56, then 0x5622, which is
    // 22050. The result holds at most 4 bytes, and the caller must have checked that they exist.
    for (int i = bytes - 1; i >= 0; i--) value = value << 8 | at[i];
    return value;
}

static WAVE_RESULT ReadWaveFormat(const uint8_t* chunk, uint32_t size, WAVEFORMATEX* format) {
    // A longer format chunk is accepted and its additional bytes are ignored, which is why
    // extraBytes is set to 0.
    if (size < WAVE_FORMAT_CHUNK_BYTES) return WAVE_SHORT_FORMAT;
    format->formatTag = uint16_t(ReadLittle(chunk, 2));
    format->channels = uint16_t(ReadLittle(chunk + 2, 2));
    format->samplesPerSecond = ReadLittle(chunk + 4, 4);
    // Bytes 8 to 13, the byte rate and the frame size, are skipped because both are computed
    // below.
    format->bitsPerSample = uint16_t(ReadLittle(chunk + 14, 2));
    format->extraBytes = 0;
    // With these limits the frame size can only be 1, 2 or 4 bytes, so the division in FinishWave
    // never meets a zero.
    bool pcm = format->formatTag == WAVE_FORMAT_PCM && (format->channels == 1 || format->channels == 2) &&
               (format->bitsPerSample == 8 || format->bitsPerSample == 16) &&
               format->samplesPerSecond >= DSBFREQUENCY_MIN && format->samplesPerSecond <= DSBFREQUENCY_MAX;
    if (!pcm) return WAVE_UNSUPPORTED_FORMAT;
    // The frame size and byte rate follow from the rest; the file's own values are not trusted.
    format->blockAlign = uint16_t(format->channels * format->bitsPerSample / 8);
    // For 16-bit stereo at 22050 Hz the frame is 4 bytes and the rate 88200 bytes a second.
    format->averageBytesPerSecond = format->samplesPerSecond * format->blockAlign;
    return WAVE_OK;
}

static WAVE_RESULT FinishWave(WAVE_IMAGE* wave) {
    // An incomplete last frame is cut off: 1003 bytes of 16-bit stereo become 1000. What remains
    // must still reach the smallest size DirectSound accepts for a buffer.
    wave->length -= wave->length % wave->format.blockAlign;
    return wave->length >= DSBSIZE_MIN ? WAVE_OK : WAVE_NO_DATA;
}

WAVE_RESULT ParseWaveImage(const uint8_t* image, size_t length, WAVE_IMAGE* wave) {
    if (!image || length < 12 || std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "WAVE", 4) != 0)
        return WAVE_NOT_RIFF;
    // The RIFF size does not count its own 8-byte header. The sum is made in 64 bits because a
    // size of 0xFFFFFFFF would wrap to 7 in 32 bits and pass the next test. Bytes beyond end are
    // ignored.
    uint64_t end = uint64_t(ReadLittle(image + 4, 4)) + 8;
    if (end > length) return WAVE_NOT_RIFF;
    bool haveFormat = false, haveData = false;
    // The chunks may stand in either order. The first format chunk and the first data chunk count,
    // others are stepped over, and the walk stops once both are found, so later chunks are not
    // checked.
    for (uint64_t at = 12; at < end;) {
        if (end - at < 8) return WAVE_BAD_CHUNK;
        const uint8_t* chunk = image + at;
        uint32_t size = ReadLittle(chunk + 4, 4);
        // At least 8 bytes are known to remain here, so the subtraction cannot wrap below zero.
        if (size > end - at - 8) return WAVE_BAD_CHUNK;
        if (!haveFormat && std::memcmp(chunk, "fmt ", 4) == 0) {
            WAVE_RESULT format = ReadWaveFormat(chunk + 8, size, &wave->format);
            if (format != WAVE_OK) return format;
            haveFormat = true;
        } else if (!haveData && std::memcmp(chunk, "data", 4) == 0) {
            // Nothing is copied: wave points into the image, which must stay in memory until the
            // buffer has been filled.
            wave->data = chunk + 8;
            wave->length = size;
            haveData = true;
        }
        if (haveFormat && haveData) return FinishWave(wave);
        // Chunks are padded to an even length, so a size of 5 moves on by 8 + 5 + 1 = 14 bytes. If
        // the last chunk lacks its pad byte, the position ends one past end, which the loop
        // condition also takes as finished.
        at += 8 + uint64_t(size) + (size & 1);
    }
    // A file with a data chunk but no format chunk ends here as WAVE_NO_FORMAT.
    return haveFormat ? WAVE_NO_DATA : WAVE_NO_FORMAT;
}

const char* DescribeWaveResult(WAVE_RESULT result) {
    switch (result) {
        case WAVE_OK: return "a wave file";
        case WAVE_NOT_RIFF: return "not a RIFF WAVE file of this length";
        case WAVE_BAD_CHUNK: return "a chunk runs past the end of the file";
        case WAVE_SHORT_FORMAT: return "the format chunk is too short";
        case WAVE_UNSUPPORTED_FORMAT: return "not 8- or 16-bit PCM, mono or stereo";
        case WAVE_NO_FORMAT: return "no format chunk";
        case WAVE_NO_DATA: return "no sound data";
    }
    return "unknown";
}

int FillWaveBuffer(IDirectSoundBuffer* buffer, const uint8_t* data, uint32_t length) {
    if (!buffer || !data || length == 0) return 0;
    void *first = nullptr, *second = nullptr;
    DWORD firstBytes = 0, secondBytes = 0;
    // DirectSound may return the locked range in two parts when it wraps round the end of the
    // buffer. The second part then takes the data from where the first stopped.
    if (buffer->Lock(0, length, &first, &firstBytes, &second, &secondBytes, 0) < 0) return 0;
    std::memcpy(first, data, firstBytes);
    if (second && secondBytes) std::memcpy(second, data + firstBytes, secondBytes);
    buffer->Unlock(first, firstBytes, second, secondBytes);
    return 1;
}

int RestoreWaveBuffer(IDirectSoundBuffer* buffer, const uint8_t* image, size_t length) {
    // Restore gives a lost buffer its memory back but not its contents, so the samples must be
    // copied in again. The image should be the one the buffer was made from, because size and
    // format do not change here.
    if (!buffer || buffer->Restore() < 0) return 0;
    WAVE_IMAGE wave{};
    if (ParseWaveImage(image, length, &wave) != WAVE_OK) return 0;
    return FillWaveBuffer(buffer, wave.data, wave.length);
}

static IDirectSoundBuffer* CreateFilledBuffer(IDirectSound* directSound, const DSBUFFERDESC& description,
                                              const WAVE_IMAGE& wave) {
    IDirectSoundBuffer* buffer = nullptr;
    if (directSound->CreateSoundBuffer(&description, &buffer, nullptr) < 0) return nullptr;
    // The caller receives a filled buffer or null, so a buffer that could not be filled is
    // released here.
    if (FillWaveBuffer(buffer, wave.data, wave.length)) return buffer;
    buffer->Release();
    return nullptr;
}

// A stereo sample has no place in space, so it gets no 3-D control and plays as it is.
IDirectSoundBuffer* CreateWaveBuffer(IDirectSound* directSound, const WAVE_IMAGE& wave, int softwareOnly) {
    if (!directSound) return nullptr;
    DSBUFFERDESC description{};
    description.size = sizeof description;
    description.flags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLVOLUME;
    if (wave.format.channels == 1) description.flags |= DSBCAPS_CTRL3D | DSBCAPS_MUTE3DATMAXDISTANCE;
    description.bufferBytes = wave.length;
    description.format = &wave.format;
    // Without a location flag DirectSound chooses between hardware and software mixing. If
    // creating or filling fails, the second attempt asks for software explicitly; softwareOnly
    // goes straight to it.
    if (!softwareOnly) {
        if (IDirectSoundBuffer* buffer = CreateFilledBuffer(directSound, description, wave)) return buffer;
    }
    description.flags |= DSBCAPS_LOCSOFTWARE;
    return CreateFilledBuffer(directSound, description, wave);
}

// ---- EAX ----

static bool SupportsGetAndSet(IKsPropertySet* properties, const DSGUID& set, DWORD id) {
    DWORD support = 0;
    // Both bits must be present, so a property that can only be read or only be written counts as
    // unsupported.
    return properties->QuerySupport(set, id, &support) >= 0 &&
           (support & (KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET)) ==
               (KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET);
}

static IKsPropertySet* QueryEaxBufferProps(IDirectSoundBuffer* buffer) {
    IKsPropertySet* properties = nullptr;
    if (buffer->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&properties)) < 0) return nullptr;
    // Having the property-set interface does not yet mean EAX, so both EAX sets are queried. On
    // success the reference passes to the caller, who must release it; otherwise it is dropped
    // here.
    if (SupportsGetAndSet(properties, DSPROPSETID_EAX_ReverbProperties, DSPROPERTY_EAX_ALL) &&
        SupportsGetAndSet(properties, DSPROPSETID_EAXBUFFER_ReverbProperties, DSPROPERTY_EAXBUFFER_REVERBMIX))
        return properties;
    properties->Release();
    return nullptr;
}

static void SetReverbMix(IKsPropertySet* properties) {
    // The starting value, EAX_REVERBMIX_USEDISTANCE, leaves it to EAX to work out the mix from the
    // distance of the sound.
    float mix = SoundBackend.reverbMix;
    properties->Set(DSPROPSETID_EAXBUFFER_ReverbProperties, DSPROPERTY_EAXBUFFER_REVERBMIX, nullptr, 0, &mix,
                    sizeof mix);
}

// ---- Samples ----

static IDirectSoundBuffer* BufferFromImage(const uint8_t* image, int32_t length, const char* path, int* frequency) {
    WAVE_IMAGE wave{};
    WAVE_RESULT result = ParseWaveImage(image, size_t(length), &wave);
    if (result != WAVE_OK) {
        char line[256];
        std::snprintf(line, sizeof line, "Wave file %s refused: %s", path, DescribeWaveResult(result));
        WriteDebugLog(line);
        return nullptr;
    }
    *frequency = int(wave.format.samplesPerSecond);
    // The new buffer holds its own copy of the samples, so the caller can free the image as soon
    // as this returns.
    return CreateWaveBuffer(SoundBackend.directSound, wave, SoundBackend.softwareOnly);
}

// The base frequency is the rate of the parsed format, wherever the format chunk stands.
static int LoadBackendSample(int slot, const char* path) {
    if (!SoundBackend.directSound || !IsSampleSlot(slot) || !path) return -1;
    // The old sample goes first, so a load that fails with -1 leaves the slot without a buffer and
    // not with the earlier sound.
    SndFreeSample(slot);
    int32_t length = 0;
    auto* image = static_cast<uint8_t*>(LoadFileWithLength(path, &length));
    if (!image) return -1;
    int frequency = -1;
    IDirectSoundBuffer* buffer = BufferFromImage(image, length, path, &frequency);
    FreeMemory(image);
    if (!buffer) return -1;
    SOUND_SAMPLE_BUFFER& sample = SampleBuffers[slot];
    sample.buffer = buffer;
    // A path that does not fit is stored as empty, which tells BindSampleToVoice that this sample
    // cannot be loaded again.
    if (std::strlen(path) < SAMPLE_PATH_LENGTH)
        std::strcpy(sample.path, path);
    else
        sample.path[0] = '\0';
    if (SoundLayer.eaxAllowed) {
        sample.eaxProperties = QueryEaxBufferProps(buffer);
        if (sample.eaxProperties) SetReverbMix(sample.eaxProperties);
    }
    return frequency;
}

// ---- Voices ----

static HRESULT DuplicateSample(int sample, int voice) {
    // The new pointer is written straight into the voice slot, so the voice must have been
    // released before or its old buffer would be lost without a release.
    return SoundBackend.directSound->DuplicateSoundBuffer(SampleBuffers[sample].buffer, &VoiceBuffers[voice].buffer);
}

// A buffer lost to another program is loaded again from its file, once.
static int BindSampleToVoice(int sample, int voice) {
    if (!IsSampleSlot(sample) || !IsVoiceSlot(voice) || !SampleBuffers[sample].buffer) return 0;
    SndReleaseVoice(voice);
    HRESULT result = DuplicateSample(sample, voice);
    if (result == DSERR_BUFFERLOST && SampleBuffers[sample].path[0]) {
        // The path is copied out because LoadBackendSample writes to the slot's path. Given the
        // slot's own string, its strcpy would have the same memory as source and target.
        char path[SAMPLE_PATH_LENGTH];
        std::strcpy(path, SampleBuffers[sample].path);
        SndFreeSample(sample);
        result = LoadBackendSample(sample, path) >= 0 ? DuplicateSample(sample, voice) : DSERR_BUFFERLOST;
    }
    SOUND_VOICE_BUFFER& slot = VoiceBuffers[voice];
    // A failed binding leaves the voice empty, so later calls on it do nothing.
    if (result < 0 || !slot.buffer) {
        SndReleaseVoice(voice);
        return 0;
    }
    slot.buffer->SetCurrentPosition(0);
    // Stereo samples have no 3-D interface; the 3-D operations pass them by.
    if (slot.buffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&slot.buffer3D)) >= 0) {
        slot.buffer3D->SetMinDistance(SoundBackend.minDistance, DS3D_IMMEDIATE);
        slot.buffer3D->SetMaxDistance(SoundBackend.maxDistance, DS3D_IMMEDIATE);
    }
    return 1;
}

// Gives null for an index out of range and for a voice with nothing bound. The voice operations
// below rely on this to ignore such voices.
static IDirectSoundBuffer* VoiceBuffer(int voice) { return IsVoiceSlot(voice) ? VoiceBuffers[voice].buffer : nullptr; }

// Also null for a voice bound to a stereo sample.
static IDirectSound3DBuffer* Voice3D(int voice) { return IsVoiceSlot(voice) ? VoiceBuffers[voice].buffer3D : nullptr; }

static int SndPlayVoice(int voice, int flags) {
    IDirectSoundBuffer* buffer = VoiceBuffer(voice);
    // Only bit 0 of flags counts: 1 and 3 loop, 0 and 2 play once. The result is 1 only when
    // DirectSound accepted the call.
    return buffer && buffer->Play(0, 0, flags & 1 ? DSBPLAY_LOOPING : 0) >= 0 ? 1 : 0;
}

static void SndRestartVoice(int voice) {
    IDirectSoundBuffer* buffer = VoiceBuffer(voice);
    if (!buffer) return;
    // This stops and rewinds the voice but does not start it; SndPlayVoice has to follow. Full
    // volume and zero velocity clear what the last use left, while frequency, position and 3-D
    // mode stay as they were.
    buffer->Stop();
    buffer->SetCurrentPosition(0);
    buffer->SetVolume(DSBVOLUME_MAX);
    if (IDirectSound3DBuffer* buffer3D = Voice3D(voice)) buffer3D->SetVelocity(0, 0, 0, DS3D_IMMEDIATE);
}

static void SndSetVoiceVolume(int voice, int volume) {
    // The volume is passed on unclamped in DirectSound's hundredths of a decibel: 0 is full, -600
    // is 6 dB quieter and -10000 is silence.
    if (IDirectSoundBuffer* buffer = VoiceBuffer(voice)) buffer->SetVolume(volume);
}

static void SndSetVoiceFreq(int voice, int hz) {
    // Converted directly, -1 would become 4294967295, so negative values are raised to 0, which
    // DirectSound takes as the buffer's original rate.
    if (IDirectSoundBuffer* buffer = VoiceBuffer(voice)) buffer->SetFrequency(DWORD(std::max(hz, 0)));
}

static void SndSetVoicePos(int voice, float x, float y, float z) {
    // Deferred, so the new position is heard only after SndCommit.
    if (IDirectSound3DBuffer* buffer3D = Voice3D(voice)) buffer3D->SetPosition(x, y, z, DS3D_DEFERRED);
}

static void SndSetVoiceVel(int voice, float vx, float vy, float vz) {
    // Velocity is scaled by the same factor as the listener's in SndSetListenerVel. The two must
    // stay equal, since the Doppler shift comes from the difference between them.
    if (IDirectSound3DBuffer* buffer3D = Voice3D(voice))
        buffer3D->SetVelocity(vx * SOUND_VELOCITY_SCALE, vy * SOUND_VELOCITY_SCALE, vz * SOUND_VELOCITY_SCALE,
                              DS3D_DEFERRED);
}

static void SndSetVoice3DMode(int voice, int mode) {
    // The number goes to DirectSound unchanged: 0 is normal, 1 relative to the listener's head and
    // 2 without 3-D processing. Unlike position and velocity it takes effect without a commit.
    if (IDirectSound3DBuffer* buffer3D = Voice3D(voice)) buffer3D->SetMode(DWORD(mode), DS3D_IMMEDIATE);
}

static void SndGetVoiceStatus(int voice, uint32_t* status) {
    IDirectSoundBuffer* buffer = VoiceBuffer(voice);
    DWORD value = 0;
    // On failure the caller's value is left untouched, so it should be set before the call.
    if (buffer && status && buffer->GetStatus(&value) >= 0) *status = value;
}

// ---- Listener ----

static void SndSetListenerPos(float x, float y, float z) {
    if (SoundBackend.listener) SoundBackend.listener->SetPosition(x, y, z, DS3D_DEFERRED);
}

static void SndSetListenerOrient(float frontX, float frontY, float frontZ, float topX, float topY, float topZ) {
    if (SoundBackend.listener)
        SoundBackend.listener->SetOrientation(frontX, frontY, frontZ, topX, topY, topZ, DS3D_DEFERRED);
}

static void SndSetListenerVel(float vx, float vy, float vz) {
    if (SoundBackend.listener)
        SoundBackend.listener->SetVelocity(vx * SOUND_VELOCITY_SCALE, vy * SOUND_VELOCITY_SCALE,
                                           vz * SOUND_VELOCITY_SCALE, DS3D_DEFERRED);
}

// ---- Opening ----

static constexpr SOUND_BACKEND DirectSoundBackend = {
    .SndShutdown = SndShutdown,
    .unused = nullptr,
    .SndEndFrame = SndEndFrame,
    .SndCommit = SndCommit,
    .SndSetMasterVolume = SndSetMasterVolume,
    .SndSetPrimaryFormat = SndSetPrimaryFormat,
    .SndSetSpeakers = SndSetSpeakers,
    .SndSetListenerParams = SndSetListenerParams,
    .SndSetReverb = SndSetReverb,
    .LoadBackendSample = LoadBackendSample,
    .BindSampleToVoice = BindSampleToVoice,
    .SndFreeSample = SndFreeSample,
    .SndSetListenerPos = SndSetListenerPos,
    .SndSetListenerOrient = SndSetListenerOrient,
    .SndSetListenerVel = SndSetListenerVel,
    .SndPlayVoice = SndPlayVoice,
    .SndReleaseVoice = SndReleaseVoice,
    .SndRestartVoice = SndRestartVoice,
    .SndSetVoiceVolume = SndSetVoiceVolume,
    .SndSetVoiceFreq = SndSetVoiceFreq,
    .SndSetVoicePos = SndSetVoicePos,
    .SndSetVoiceVel = SndSetVoiceVel,
    .SndSetVoice3DMode = SndSetVoice3DMode,
    .SndGetVoiceStatus = SndGetVoiceStatus,
};

static constexpr bool IsBackendComplete(const SOUND_BACKEND& t) {
    // An operation omitted from the table's initialiser would silently be null, and this check
    // turns that into a compile error. A new operation is covered only once it is added to this
    // list.
    return t.SndShutdown && !t.unused && t.SndEndFrame && t.SndCommit && t.SndSetMasterVolume &&
           t.SndSetPrimaryFormat && t.SndSetSpeakers && t.SndSetListenerParams && t.SndSetReverb &&
           t.LoadBackendSample && t.BindSampleToVoice && t.SndFreeSample && t.SndSetListenerPos &&
           t.SndSetListenerOrient && t.SndSetListenerVel && t.SndPlayVoice && t.SndReleaseVoice &&
           t.SndRestartVoice && t.SndSetVoiceVolume && t.SndSetVoiceFreq && t.SndSetVoicePos && t.SndSetVoiceVel &&
           t.SndSetVoice3DMode && t.SndGetVoiceStatus;
}
static_assert(IsBackendComplete(DirectSoundBackend), "every slot but slot 1 has its operation");

// 16-bit mono at 11050 Hz, as small as a buffer with a property set can be.
static void ProbeEax() {
    // A frame is 2 bytes, so the rate is 11050 * 2 = 22100 bytes a second, and the 32-byte buffer
    // below holds 16 frames.
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 11050, 22100, 2, 16, 0};
    DSBUFFERDESC description{sizeof(DSBUFFERDESC), DSBCAPS_STATIC | DSBCAPS_CTRL3D, 32, 0, &format};
    IDirectSound* directSound = SoundBackend.directSound;
    // A failure here does not stop the opening. ReleaseEax leaves both probe pointers null, and
    // SndSetReverb and EnableVoiceManager then return at once.
    if (directSound->CreateSoundBuffer(&description, &SoundBackend.probeBuffer, nullptr) < 0 ||
        SoundBackend.probeBuffer->QueryInterface(IID_IKsPropertySet,
                                                 reinterpret_cast<void**>(&SoundBackend.probeProperties)) < 0)
        ReleaseEax();
}

static void EnableVoiceManager() {
    IKsPropertySet* properties = SoundBackend.probeProperties;
    if (!properties || !SupportsGetAndSet(properties, DSPROPSETID_VoiceManager, DSPROPERTY_VMANAGER_MODE)) return;
    DWORD mode = DWORD(SoundBackend.voiceManagerMode);
    properties->Set(DSPROPSETID_VoiceManager, DSPROPERTY_VMANAGER_MODE, nullptr, 0, &mode, sizeof mode);
}

static bool OpenDevice(int device, HWND window) {
    // A device object that already exists is used again. On a later failure the objects made so
    // far stay in SoundBackend, and InitSoundBackend releases them through SndShutdown.
    if (!SoundBackend.directSound && DirectSoundCreate(SoundDevices[device].guidPointer, &SoundBackend.directSound,
                                                       nullptr) < 0)
        return false;
    IDirectSound* directSound = SoundBackend.directSound;
    if (directSound->SetCooperativeLevel(window, DSSCL_EXCLUSIVE) < 0) return false;
    // DirectSound wants a size of 0 and no format for the primary buffer. The 3-D flag is needed
    // because the listener is queried from this buffer.
    DSBUFFERDESC description{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr};
    if (directSound->CreateSoundBuffer(&description, &SoundBackend.primary, nullptr) < 0) return false;
    if (SoundBackend.primary->QueryInterface(IID_IDirectSound3DListener,
                                             reinterpret_cast<void**>(&SoundBackend.listener)) < 0)
        return false;
    // Looping the primary buffer keeps the mixer running while no voice sounds, so it need not
    // stop and start between short sounds.
    return SoundBackend.primary->Play(0, 0, DSBPLAY_LOOPING) >= 0;
}

int InitSoundBackend(int device, int bufferMode, HWND window) {
    if (device < 0 || device >= SoundDeviceCount) return 0;
    // Mode 1 uses software buffers with the voice manager and mode 2 software buffers without it.
    // Any other value tries DirectSound's own choice of location first and uses the voice manager.
    SoundBackend.softwareOnly = bufferMode == 1 || bufferMode == 2;
    SoundBackend.voiceManager = bufferMode != 2;
    if (!OpenDevice(device, window)) {
        // Releases whatever OpenDevice had obtained before it failed, so another device can be
        // tried afterwards.
        SndShutdown();
        return 0;
    }
    ProbeEax();
    if (SoundBackend.voiceManager) EnableVoiceManager();
    SoundBackendTable = DirectSoundBackend;
    return 1;
}
