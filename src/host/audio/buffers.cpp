// Secondary buffers: sample memory in an OpenAL buffer, shared by duplicates, each buffer
// playing through a source of its own.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio_internal.h"

namespace host::audio {
namespace {

bool IsPcmFormat(const WAVEFORMATEX& format) {
    return format.formatTag == WAVE_FORMAT_PCM && (format.channels == 1 || format.channels == 2) &&
           (format.bitsPerSample == 8 || format.bitsPerSample == 16) && format.samplesPerSecond >= DSBFREQUENCY_MIN &&
           format.samplesPerSecond <= DSBFREQUENCY_MAX &&
           format.blockAlign == format.channels * format.bitsPerSample / 8;
}

ALenum AlFormatOf(const WAVEFORMATEX& format) {
    if (format.channels == 1) return format.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return format.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

// OpenAL takes whole frames only; a ragged tail is left out.
void Upload(SampleMemory& memory) {
    size_t bytes = memory.bytes.size() - memory.bytes.size() % memory.format.blockAlign;
    alBufferData(memory.buffer, AlFormatOf(memory.format), memory.bytes.data(), ALsizei(bytes),
                 ALsizei(memory.format.samplesPerSecond));
}

ALint SourceState(ALuint source) {
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

}  // namespace

std::vector<SecondaryBuffer*>& LiveBuffers() {
    static std::vector<SecondaryBuffer*> buffers;
    return buffers;
}

SampleMemory::~SampleMemory() {
    if (buffer) alDeleteBuffers(1, &buffer);
}

SecondaryBuffer* SecondaryBuffer::Create(const DSBUFFERDESC& description, HRESULT* result) {
    *result = DSERR_INVALIDPARAM;
    if (!description.format || !IsPcmFormat(*description.format)) return nullptr;
    if (description.bufferBytes < DSBSIZE_MIN || description.bufferBytes > DSBSIZE_MAX) return nullptr;
    // Only a single channel has a place in space.
    if ((description.flags & DSBCAPS_CTRL3D) && description.format->channels != 1) return nullptr;
    *result = DSERR_OUTOFMEMORY;
    if (!AcquireOutput()) return nullptr;
    auto memory = std::make_shared<SampleMemory>();
    memory->format = *description.format;
    memory->format.extraBytes = 0;
    memory->bytes.assign(description.bufferBytes, description.format->bitsPerSample == 8 ? 0x80 : 0);
    alGetError();
    alGenBuffers(1, &memory->buffer);
    if (alGetError() != AL_NO_ERROR) {
        memory->buffer = 0;
        ReleaseOutput();
        return nullptr;
    }
    Upload(*memory);
    auto* buffer = new SecondaryBuffer(description.flags, std::move(memory));
    ReleaseOutput();  // the buffer holds its own reference now
    if (!buffer->HasSource()) {
        buffer->Release();
        return nullptr;
    }
    HostSoundCounters& counters = Counters();
    (description.flags & DSBCAPS_LOCSOFTWARE ? counters.softwareBuffers : counters.hardwareBuffers)++;
    *result = DS_OK;
    return buffer;
}

SecondaryBuffer::SecondaryBuffer(DWORD flags, std::shared_ptr<SampleMemory> memory)
    : flags(flags), memory(std::move(memory)) {
    AcquireOutput();
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        source = 0;
        return;
    }
    if (flags & DSBCAPS_CTRL3D) {
        ApplySpatial();
    } else {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    }
    LiveBuffers().push_back(this);
}

SecondaryBuffer::~SecondaryBuffer() {
    auto& live = LiveBuffers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (source) alDeleteSources(1, &source);
    if (sendFilter) alDeleteFilters(1, &sendFilter);
    memory.reset();
    ReleaseOutput();
}

// A duplicate starts at the beginning, at full volume and the data's rate; only the share of
// the reverb is inherited, since that is a property of the sample rather than of a playing.
HRESULT SecondaryBuffer::Duplicate(IDirectSoundBuffer** out) {
    if (memory->lost) return DSERR_BUFFERLOST;
    auto* copy = new SecondaryBuffer(flags, memory);
    if (!copy->HasSource()) {
        copy->Release();
        return DSERR_OUTOFMEMORY;
    }
    if (hasReverbMix) copy->SetReverbMix(reverbMix);
    *out = copy;
    return DS_OK;
}

HRESULT SecondaryBuffer::QueryInterface(const DSGUID& interfaceId, void** out) {
    if (!out) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (interfaceId == IID_IDirectSound3DBuffer && (flags & DSBCAPS_CTRL3D)) *out = NewBuffer3D(this);
    if (interfaceId == IID_IKsPropertySet && OutputHasEffects()) *out = NewPropertySet(this);
    return *out ? DS_OK : DSERR_NOINTERFACE;
}

uint32_t SecondaryBuffer::Release() {
    if (--references > 0) return uint32_t(references);
    delete this;
    return 0;
}

HRESULT SecondaryBuffer::GetStatus(DWORD* status) {
    if (!status) return DSERR_INVALIDPARAM;
    if (memory->lost) {
        *status = DSBSTATUS_BUFFERLOST;
        return DS_OK;
    }
    ALint looping = AL_FALSE;
    alGetSourcei(source, AL_LOOPING, &looping);
    *status = SourceState(source) == AL_PLAYING ? DSBSTATUS_PLAYING | (looping ? DSBSTATUS_LOOPING : 0) : 0;
    return DS_OK;
}

HRESULT SecondaryBuffer::Lock(DWORD offset, DWORD bytes, void** first, DWORD* firstBytes, void** second,
                              DWORD* secondBytes, DWORD) {
    if (memory->lost) return DSERR_BUFFERLOST;
    DWORD size = DWORD(memory->bytes.size());
    if (!first || !firstBytes || offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
    *first = memory->bytes.data() + offset;
    *firstBytes = std::min(bytes, size - offset);
    DWORD wrapped = bytes - *firstBytes;
    if (second) *second = wrapped ? memory->bytes.data() : nullptr;
    if (secondBytes) *secondBytes = wrapped;
    return wrapped && (!second || !secondBytes) ? DSERR_INVALIDPARAM : DS_OK;
}

// OpenAL refuses new data for a buffer a source holds, so every source on this memory lets go
// of it first; they take it again when they next play.
HRESULT SecondaryBuffer::Unlock(void*, DWORD, void*, DWORD) {
    if (memory->lost) return DSERR_BUFFERLOST;
    for (SecondaryBuffer* buffer : LiveBuffers()) {
        if (buffer->memory != memory) continue;
        alSourceStop(buffer->source);
        alSourcei(buffer->source, AL_BUFFER, 0);
    }
    Upload(*memory);
    return DS_OK;
}

HRESULT SecondaryBuffer::Play(DWORD, DWORD, DWORD playFlags) {
    if (memory->lost) return DSERR_BUFFERLOST;
    alSourcei(source, AL_LOOPING, playFlags & DSBPLAY_LOOPING ? AL_TRUE : AL_FALSE);
    ALint state = SourceState(source);
    if (state == AL_PLAYING) return DS_OK;
    ALint attached = 0;
    alGetSourcei(source, AL_BUFFER, &attached);
    if (ALuint(attached) != memory->buffer) alSourcei(source, AL_BUFFER, ALint(memory->buffer));
    if (pendingOffset >= 0) alSourcei(source, AL_BYTE_OFFSET, pendingOffset);
    pendingOffset = -1;
    alSourcePlay(source);
    return SourceState(source) == AL_PLAYING ? DS_OK : DSERR_GENERIC;
}

HRESULT SecondaryBuffer::Stop() {
    if (SourceState(source) == AL_PLAYING) alSourcePause(source);
    return DS_OK;
}

// A paused source moves at once; a stopped one takes the position when it plays.
HRESULT SecondaryBuffer::SetCurrentPosition(DWORD byteOffset) {
    if (memory->lost) return DSERR_BUFFERLOST;
    if (byteOffset >= memory->bytes.size()) return DSERR_INVALIDPARAM;
    ALint offset = ALint(byteOffset - byteOffset % memory->format.blockAlign);
    ALint state = SourceState(source);
    if (state == AL_PLAYING || state == AL_PAUSED)
        alSourcei(source, AL_BYTE_OFFSET, offset);
    else
        pendingOffset = offset;
    return DS_OK;
}

HRESULT SecondaryBuffer::SetFormat(const WAVEFORMATEX*) { return DSERR_INVALIDCALL; }

HRESULT SecondaryBuffer::SetVolume(int32_t level) {
    if (!(flags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (level < DSBVOLUME_MIN || level > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    volume = level;
    ApplyGain();
    return DS_OK;
}

HRESULT SecondaryBuffer::SetFrequency(DWORD frequency) {
    if (!(flags & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
    if (frequency == DSBFREQUENCY_ORIGINAL) frequency = memory->format.samplesPerSecond;
    if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
    alSourcef(source, AL_PITCH, float(frequency) / float(memory->format.samplesPerSecond));
    return DS_OK;
}

// The memory comes back for every buffer that shares it, its bytes cleared.
HRESULT SecondaryBuffer::Restore() {
    if (!memory->lost) return DS_OK;
    memory->lost = false;
    std::fill(memory->bytes.begin(), memory->bytes.end(), uint8_t(memory->format.bitsPerSample == 8 ? 0x80 : 0));
    return Unlock(nullptr, 0, nullptr, 0);
}

void SecondaryBuffer::Lose() {
    memory->lost = true;
    alSourceStop(source);
}

// Hundredths of a decibel: -600 is about half the amplitude; the bottom of the range is silence.
void SecondaryBuffer::ApplyGain() {
    float gain = volume <= DSBVOLUME_MIN || mutedByDistance ? 0.0f : std::pow(10.0f, float(volume) / 2000.0f);
    alSourcef(source, AL_GAIN, gain);
}

void SecondaryBuffer::SetReverbMix(float mix) {
    reverbMix = mix;
    hasReverbMix = true;
    ApplyReverbSend();
}

// Mixing by distance is OpenAL's own send attenuation; a fixed share goes through a filter
// that scales the send.
void SecondaryBuffer::ApplyReverbSend() {
    if (!OutputHasEffects()) return;
    ALuint filter = AL_FILTER_NULL;
    if (reverbMix >= 0.0f) {
        if (!sendFilter) {
            alGenFilters(1, &sendFilter);
            alFilteri(sendFilter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
            alFilterf(sendFilter, AL_LOWPASS_GAINHF, 1.0f);
        }
        alFilterf(sendFilter, AL_LOWPASS_GAIN, std::min(reverbMix, 1.0f));
        filter = sendFilter;
    }
    alSource3i(source, AL_AUXILIARY_SEND_FILTER, ALint(ReverbSlot()), 0, ALint(filter));
}

}  // namespace host::audio
