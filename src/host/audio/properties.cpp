// A buffer's property sets: the EAX 1.0 listener reverb (one environment for the whole
// output, through the OpenAL reverb), the EAX 1.0 buffer reverb share, and the voice manager,
// which has nothing to manage in a software mixer and only takes the setting.
#include <cmath>
#include <cstring>

#include "audio_internal.h"

namespace host::audio {
namespace {

// These three pairs are the whole list, and QuerySupport and Set both ask here, so what one
// reports the other accepts. A new pair also needs its own branch in Set, where anything outside
// the two EAX sets is handled as the voice manager's.
bool IsKnownProperty(const DSGUID& set, DWORD id) {
    return (set == DSPROPSETID_EAX_ReverbProperties && id == DSPROPERTY_EAX_ALL) ||
           (set == DSPROPSETID_EAXBUFFER_ReverbProperties && id == DSPROPERTY_EAXBUFFER_REVERBMIX) ||
           (set == DSPROPSETID_VoiceManager && id == DSPROPERTY_VMANAGER_MODE);
}

// It has no reference count: the first Release destroys it, and the destructor gives back the
// buffer reference taken at construction. A copy would give back a reference it never took, so
// copying is deleted.
class PropertySet final : public IKsPropertySet {
public:
    explicit PropertySet(SecondaryBuffer* buffer) : buffer(buffer) { buffer->AddRef(); }
    ~PropertySet() { buffer->Release(); }
    PropertySet(const PropertySet&) = delete;
    PropertySet& operator=(const PropertySet&) = delete;

    uint32_t Release() override {
        delete this;
        return 0;
    }

    HRESULT QuerySupport(const DSGUID& set, DWORD id, DWORD* support) override {
        if (!support) return DSERR_INVALIDPARAM;
        *support = IsKnownProperty(set, id) ? KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET : 0;
        return *support ? DS_OK : DSERR_UNSUPPORTED;
    }

    HRESULT Set(const DSGUID& set, DWORD id, void*, DWORD, void* data, DWORD dataBytes) override {
        if (!IsKnownProperty(set, id)) return DSERR_UNSUPPORTED;
        if (!data) return DSERR_INVALIDPARAM;
        if (set == DSPROPSETID_EAX_ReverbProperties) return SetListenerReverb(data, dataBytes);
        if (set == DSPROPSETID_EAXBUFFER_ReverbProperties) return SetReverbMix(data, dataBytes);
        if (dataBytes < sizeof(DWORD)) return DSERR_INVALIDPARAM;
        // The value is not read; only the number of accepted sets is counted.
        Counters().voiceManagerSets++;
        return DS_OK;
    }

private:
    static HRESULT SetListenerReverb(const void* data, DWORD bytes) {
        EAX_REVERBPROPERTIES properties;
        // A longer block is accepted and its tail ignored. The bytes are copied out, so the
        // caller's pointer needs no alignment.
        if (bytes < sizeof properties) return DSERR_INVALIDPARAM;
        std::memcpy(&properties, data, sizeof properties);
        SetReverb(properties);
        return DS_OK;
    }

    HRESULT SetReverbMix(const void* data, DWORD bytes) {
        float mix;
        if (bytes < sizeof mix) return DSERR_INVALIDPARAM;
        std::memcpy(&mix, data, sizeof mix);
        // The use-distance marker is let through by equality, before the range test. The range is
        // written as a negation so that NaN, which fails both comparisons, is refused.
        if (mix != EAX_REVERBMIX_USEDISTANCE && !(mix >= 0.0f && mix <= 1.0f)) return DSERR_INVALIDPARAM;
        buffer->SetReverbMix(mix);
        return DS_OK;
    }

    SecondaryBuffer* buffer;
};

}  // namespace

IKsPropertySet* NewPropertySet(SecondaryBuffer* buffer) { return new PropertySet(buffer); }

}  // namespace host::audio
