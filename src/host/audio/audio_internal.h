// What the DirectSound stand-in's files share: the OpenAL output, the secondary buffers with
// their sources, and the 3-D state that the listener commits.
#pragma once

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/dsound.h"

namespace host::audio {

// The recording's format; the loopback device mixes in floats and we round them ourselves, so
// silence is exact zeros and nothing is dithered.
constexpr int RECORD_RATE = 44100;
constexpr int RECORD_CHANNELS = 2;

// ---- The output (output.cpp) ----

// The one OpenAL device and context that every DirectSound object and buffer holds a reference
// on; it opens with the first and closes with the last.
bool AcquireOutput();
void ReleaseOutput();
bool OutputHasEffects();
ALuint ReverbSlot();  // the auxiliary effect slot the reverb sends go to; 0 without effects
void SetReverb(const EAX_REVERBPROPERTIES& properties);
// The name the enumeration lists.
std::string DescribeOutput();
HostSoundCounters& Counters();
void AllowEffects(bool allowed);  // for outputs opened later

// ---- The recording (recorder.cpp) ----

// Starts or goes on recording into path (16-bit stereo 44100 Hz).
bool BeginRecording(const std::string& path);
void RecordFrames(const float* frames, int count);
// Writes the sizes into the header so the file is complete as it stands.
void FinishRecording();

// ---- Secondary buffers (buffers.cpp, spatial.cpp) ----

struct Vector3 {
    float x, y, z;
};

// The memory of a buffer, shared with its duplicates.
struct SampleMemory {
    std::vector<uint8_t> bytes;
    WAVEFORMATEX format;
    ALuint buffer = 0;
    bool lost = false;
    ~SampleMemory();
};

struct Spatial {
    Vector3 position{0, 0, 0};
    Vector3 velocity{0, 0, 0};
    float minDistance = 1.0f;
    float maxDistance = 1.0e9f;
    DWORD mode = DS3DMODE_NORMAL;
};

// Bits of Spatial waiting for the commit.
constexpr unsigned PENDING_POSITION = 1;
constexpr unsigned PENDING_VELOCITY = 2;

class SecondaryBuffer final : public IDirectSoundBuffer {
public:
    // A new buffer with memory of its own; null and the reason when the description is refused.
    static SecondaryBuffer* Create(const DSBUFFERDESC& description, HRESULT* result);
    SecondaryBuffer(DWORD flags, std::shared_ptr<SampleMemory> memory);
    ~SecondaryBuffer();
    SecondaryBuffer(const SecondaryBuffer&) = delete;
    SecondaryBuffer& operator=(const SecondaryBuffer&) = delete;

    HRESULT Duplicate(IDirectSoundBuffer** out);
    void AddRef() { references++; }
    bool HasSource() const { return source != 0; }

    HRESULT QueryInterface(const DSGUID& interfaceId, void** out) override;
    uint32_t Release() override;
    HRESULT GetStatus(DWORD* status) override;
    HRESULT Lock(DWORD offset, DWORD bytes, void** first, DWORD* firstBytes, void** second, DWORD* secondBytes,
                 DWORD flags) override;
    HRESULT Unlock(void* first, DWORD firstBytes, void* second, DWORD secondBytes) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT Stop() override;
    HRESULT SetCurrentPosition(DWORD byteOffset) override;
    HRESULT SetFormat(const WAVEFORMATEX* format) override;
    HRESULT SetVolume(int32_t volume) override;
    HRESULT SetFrequency(DWORD frequency) override;
    HRESULT Restore() override;

    // The memory is gone: the source stops and may not start again.
    void Lose();
    // Pushes the committed 3-D settings, the gain and the reverb send to the source.
    void ApplySpatial();
    void ApplyGain();
    void SetReverbMix(float mix);

    DWORD flags;
    std::shared_ptr<SampleMemory> memory;
    Spatial committed;
    Spatial pending;
    unsigned pendingMask = 0;

private:
    void ApplyReverbSend();

    int references = 1;
    ALuint source = 0;
    ALuint sendFilter = 0;
    ALint pendingOffset = -1;  // byte position for the next start, -1 none
    int32_t volume = 0;
    float reverbMix = 0.0f;
    bool hasReverbMix = false;
    bool mutedByDistance = false;
};

// Every secondary buffer alive, for the commit and the listener's factors.
std::vector<SecondaryBuffer*>& LiveBuffers();

// 3-D buffer and property-set interfaces of a buffer (spatial.cpp, properties.cpp).
IDirectSound3DBuffer* NewBuffer3D(SecondaryBuffer* buffer);
IKsPropertySet* NewPropertySet(SecondaryBuffer* buffer);

// ---- The listener (spatial.cpp) ----

IDirectSound3DListener* NewListener();
// A new output starts with DirectSound's listener: at the origin, looking along z.
void ResetSpatialState();
// The rolloff factor the listener last committed; sources made later take it too.
float CurrentRolloff();
// 1 when the buffer is beyond its maximum distance from the committed listener.
bool IsBeyondMaxDistance(const SecondaryBuffer& buffer);

// DirectSound's z runs forward, OpenAL's backward.
inline void SetAlVector(ALuint source, ALenum parameter, const Vector3& v) {
    alSource3f(source, parameter, v.x, v.y, -v.z);
}

}  // namespace host::audio
