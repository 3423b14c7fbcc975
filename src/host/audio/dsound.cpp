// The DirectSound object, the primary buffer and the device list, and the host's controls.
#include <string>
#include <vector>

#include "audio_internal.h"

namespace host::audio {
namespace {

// An entry of the list that, once it isn't empty, replaces the OpenAL output in enumeration and in
// FindDevice. An entry with refuses set is still listed, but opening it fails with DSERR_NODRIVER.
struct FakeDevice {
    std::string description;
    // A primary entry is listed with a null GUID and matches only a null GUID, so its own guid is
    // never compared.
    bool primary;
    bool emulated;
    bool refuses;
    DSGUID guid;
};

std::vector<FakeDevice>& FakeDevices() {
    static std::vector<FakeDevice> devices;
    return devices;
}

// The list index goes into the third field, so entries 0, 1 and 2 differ only there; the cast to
// 16 bits would repeat GUIDs from index 65536 on.
DSGUID FakeGuid(size_t index) {
    return DSGUID{0x766e7802u, 0x0001, uint16_t(index), {0, 0, 0, 0, 0, 0, 0, 0}};
}

// The primary buffer stands for the output itself: its format is recorded and its listener is
// the one the mixer hears with. It needs no playing to keep the mixer going.
class PrimaryBuffer final : public IDirectSoundBuffer {
public:
    // Holding a reference of its own keeps the output open even if the DirectSound object is
    // released first.
    PrimaryBuffer() { AcquireOutput(); }
    ~PrimaryBuffer() { ReleaseOutput(); }
    PrimaryBuffer(const PrimaryBuffer&) = delete;
    PrimaryBuffer& operator=(const PrimaryBuffer&) = delete;

    HRESULT QueryInterface(const DSGUID& interfaceId, void** out) override {
        if (!out) return DSERR_INVALIDPARAM;
        *out = interfaceId == IID_IDirectSound3DListener ? NewListener() : nullptr;
        return *out ? DS_OK : DSERR_NOINTERFACE;
    }
    // There is no reference count: the first Release destroys the object, and the pointer is dead
    // afterwards.
    uint32_t Release() override {
        delete this;
        return 0;
    }
    HRESULT GetStatus(DWORD* status) override {
        if (!status) return DSERR_INVALIDPARAM;
        *status = playing ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : 0;
        return DS_OK;
    }
    HRESULT Lock(DWORD, DWORD, void**, DWORD*, void**, DWORD*, DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT Unlock(void*, DWORD, void*, DWORD) override { return DSERR_INVALIDCALL; }
    // Starts nothing in OpenAL; the flag only feeds GetStatus, which is why that can report
    // looping whenever it reports playing.
    HRESULT Play(DWORD, DWORD, DWORD flags) override {
        if (!(flags & DSBPLAY_LOOPING)) return DSERR_INVALIDPARAM;
        playing = true;
        return DS_OK;
    }
    HRESULT Stop() override {
        playing = false;
        return DS_OK;
    }
    HRESULT SetCurrentPosition(DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT SetFormat(const WAVEFORMATEX* format) override {
        if (!format || format->formatTag != WAVE_FORMAT_PCM || format->channels < 1 || format->channels > 2 ||
            (format->bitsPerSample != 8 && format->bitsPerSample != 16))
            return DSERR_INVALIDPARAM;
        // Only recorded for the counters; the output's own format is left as it is.
        Counters().primaryFormat = *format;
        return DS_OK;
    }
    HRESULT SetVolume(int32_t) override { return DSERR_CONTROLUNAVAIL; }
    HRESULT SetFrequency(DWORD) override { return DSERR_CONTROLUNAVAIL; }
    HRESULT Restore() override { return DS_OK; }

private:
    bool playing = false;
};

class DirectSound final : public IDirectSound {
public:
    // Takes over the output reference that DirectSoundCreate acquired, which the destructor gives
    // back; constructing one without that call would unbalance the count.
    explicit DirectSound(bool emulated) : emulated(emulated) {}
    ~DirectSound() { ReleaseOutput(); }
    DirectSound(const DirectSound&) = delete;
    DirectSound& operator=(const DirectSound&) = delete;

    uint32_t Release() override {
        delete this;
        return 0;
    }

    HRESULT CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** out, void*) override {
        if (!description || !out || description->size != sizeof(DSBUFFERDESC)) return DSERR_INVALIDPARAM;
        *out = nullptr;
        // SetCooperativeLevel must come first, for primary and secondary buffers alike.
        if (!levelSet) return DSERR_PRIOLEVELNEEDED;
        if (description->flags & DSBCAPS_PRIMARYBUFFER) {
            if (description->bufferBytes != 0 || description->format) return DSERR_INVALIDPARAM;
            *out = new PrimaryBuffer();
            return DS_OK;
        }
        // Left unset because Create writes it on every path; on failure Create also returns null,
        // so out stays null.
        HRESULT result;
        *out = SecondaryBuffer::Create(*description, &result);
        return result;
    }

    HRESULT GetCaps(DSCAPS* caps) override {
        if (!caps || caps->size != sizeof(DSCAPS)) return DSERR_INVALIDPARAM;
        *caps = DSCAPS{};
        // The reset above also cleared the size the caller filled in, so it is written again.
        caps->size = sizeof(DSCAPS);
        caps->flags = emulated ? DSCAPS_EMULDRIVER : 0;
        return DS_OK;
    }

    HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** out) override {
        // The cast yields null for a null pointer and for the primary buffer, so both are refused.
        auto* secondary = dynamic_cast<SecondaryBuffer*>(original);
        if (!secondary || !out) return DSERR_INVALIDPARAM;
        *out = nullptr;
        return secondary->Duplicate(out);
    }

    HRESULT SetCooperativeLevel(HWND, DWORD level) override {
        levelSet = true;
        Counters().cooperativeLevel = level;
        return DS_OK;
    }

    HRESULT SetSpeakerConfig(DWORD config) override {
        Counters().speakerConfig = config;
        return DS_OK;
    }

private:
    bool emulated;
    bool levelSet = false;
};

// DS_OK when the GUID names a device that can be opened; its emulation flag in emulated.
HRESULT FindDevice(const DSGUID* guid, bool* emulated) {
    *emulated = false;
    auto& fakes = FakeDevices();
    // Without listed entries only the default device exists, and it is asked for by a null GUID.
    if (fakes.empty()) return guid ? DSERR_NODRIVER : DS_OK;
    for (const FakeDevice& fake : fakes) {
        // A null GUID passes over entries that aren't primary, and any other GUID passes over
        // primary ones and those whose guid differs. The first match decides, so a second primary
        // entry is never reached.
        if (fake.primary ? guid != nullptr : !guid || !(*guid == fake.guid)) continue;
        *emulated = fake.emulated;
        return fake.refuses ? DSERR_NODRIVER : DS_OK;
    }
    return DSERR_NODRIVER;
}

}  // namespace
}  // namespace host::audio

using namespace host::audio;

HRESULT DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, void* context) {
    if (!callback) return DSERR_INVALIDPARAM;
    auto& fakes = FakeDevices();
    if (fakes.empty()) {
        callback(nullptr, DescribeOutput().c_str(), "openal", context);
        return DS_OK;
    }
    // The list is copied first: a callback may open devices, and nothing may move under it.
    std::vector<FakeDevice> listed = fakes;
    for (const FakeDevice& fake : listed)
        if (!callback(fake.primary ? nullptr : &fake.guid, fake.description.c_str(), "fake", context)) break;
    return DS_OK;
}

// The device is looked up before the output is acquired, so a refused device leaves no reference
// to give back.
HRESULT DirectSoundCreate(const DSGUID* device, IDirectSound** out, void*) {
    if (!out) return DSERR_INVALIDPARAM;
    *out = nullptr;
    bool emulated;
    HRESULT found = FindDevice(device, &emulated);
    if (found != DS_OK) return found;
    if (!AcquireOutput()) return DSERR_NODRIVER;
    *out = new DirectSound(emulated);
    return DS_OK;
}

void AddFakeSoundDevice(const FakeSoundDevice& device) {
    auto& fakes = FakeDevices();
    // The size is read before the entry is added, so the first one gets index 0. A null
    // description becomes an empty string, since std::string can't be built from null.
    fakes.push_back(FakeDevice{device.description ? device.description : "", device.primary != 0,
                               device.emulated != 0, device.refuses != 0, FakeGuid(fakes.size())});
}

// DirectSound objects already created keep their own copy of the emulation flag and aren't
// affected. Indexes, and so GUIDs, start again from 0.
void RemoveFakeSoundDevices() { FakeDevices().clear(); }

void SetHostSoundEffectsAllowed(int allowed) { AllowEffects(allowed != 0); }

// Duplicates share one SampleMemory, so its lost mark may be set several times, but each buffer
// must be visited to stop its own source. Play, Lock and Unlock then return DSERR_BUFFERLOST until
// Restore is called on one of the sharers.
void LoseHostSoundBuffers() {
    for (SecondaryBuffer* buffer : LiveBuffers()) buffer->Lose();
}

void GetHostSoundCounters(HostSoundCounters* counters) {
    if (counters) *counters = Counters();
}

// This also clears the recorded primary format, cooperative level and speaker configuration, which
// live in the same structure. A DirectSound object still remembers that its level was set.
void ResetHostSoundCounters() { Counters() = HostSoundCounters{}; }
