// 3-D buffers and the listener. Deferred settings wait in a pending copy until the listener's
// commit, so a tick's positions and velocities all reach the mixer at the same moment.
#include <cmath>

#include "audio_internal.h"

namespace host::audio {
namespace {

// DirectSound's speed of sound in metres per second; the distance factor turns it into units.
constexpr float SPEED_OF_SOUND = 343.3f;

// These bits belong to the listener alone and share PendingBits with the position and velocity
// bits that buffers use too. Each must stay a separate bit, because CommitAll tests them one by
// one.
constexpr unsigned PENDING_ORIENTATION = 4;
constexpr unsigned PENDING_FACTORS = 8;

// The starting listener faces along +z with +y up, at one metre per unit.
struct ListenerSettings {
    Vector3 position{0, 0, 0};
    Vector3 velocity{0, 0, 0};
    Vector3 front{0, 0, 1};
    Vector3 top{0, 1, 0};
    float distanceFactor = 1.0f;
    float rolloff = 1.0f;
    float doppler = 1.0f;
};

// Committed holds what is handed to OpenAL, and Pending collects new values until they are
// settled. Both belong to the whole output, not to a Listener object, so all Listener objects
// share them.
ListenerSettings Committed;
ListenerSettings Pending;
unsigned PendingBits;

float Length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

bool IsFinite(float x, float y, float z) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

// DirectSound's axes are left-handed and OpenAL's right-handed, so every z is negated: the default
// front (0, 0, 1) goes out as (0, 0, -1). Missing one of them would mirror front and back for that
// value alone.
void ApplyListener() {
    const ListenerSettings& l = Committed;
    alListener3f(AL_POSITION, l.position.x, l.position.y, -l.position.z);
    alListener3f(AL_VELOCITY, l.velocity.x, l.velocity.y, -l.velocity.z);
    const ALfloat orientation[6] = {l.front.x, l.front.y, -l.front.z, l.top.x, l.top.y, -l.top.z};
    alListenerfv(AL_ORIENTATION, orientation);
    // OpenAL wants the speed in world units: at 0.5 metres per unit it becomes 686.6.
    // SetDistanceFactor refuses zero and negative factors, so the division holds.
    alSpeedOfSound(SPEED_OF_SOUND / l.distanceFactor);
    // This parameter belongs to the effects extension, and setting it without that extension would
    // raise an OpenAL error.
    if (OutputHasEffects()) alListenerf(AL_METERS_PER_UNIT, l.distanceFactor);
    alDopplerFactor(l.doppler);
}

// The listener moved or its factors changed: every 3-D source follows.
void ApplyAll() {
    // The rolloff is missing from this call because OpenAL keeps it per source; it reaches the
    // mixer through ApplySpatial below.
    ApplyListener();
    for (SecondaryBuffer* buffer : LiveBuffers())
        if (buffer->flags & DSBCAPS_CTRL3D) buffer->ApplySpatial();
}

// Copies every flagged value first and calls OpenAL only at the end, since ApplySpatial measures
// from the committed listener position and must not see half a commit. With nothing pending it
// still counts a commit and applies the current values again.
void CommitAll() {
    Counters().commits++;
    for (SecondaryBuffer* buffer : LiveBuffers()) {
        if (buffer->pendingMask & PENDING_POSITION) buffer->committed.position = buffer->pending.position;
        if (buffer->pendingMask & PENDING_VELOCITY) buffer->committed.velocity = buffer->pending.velocity;
        buffer->pendingMask = 0;
    }
    if (PendingBits & PENDING_POSITION) Committed.position = Pending.position;
    if (PendingBits & PENDING_VELOCITY) Committed.velocity = Pending.velocity;
    if (PendingBits & PENDING_ORIENTATION) Committed.front = Pending.front, Committed.top = Pending.top;
    if (PendingBits & PENDING_FACTORS) {
        Committed.distanceFactor = Pending.distanceFactor;
        Committed.rolloff = Pending.rolloff;
        Committed.doppler = Pending.doppler;
    }
    PendingBits = 0;
    ApplyAll();
}

class Buffer3D final : public IDirectSound3DBuffer {
public:
    explicit Buffer3D(SecondaryBuffer* buffer) : buffer(buffer) { buffer->AddRef(); }
    ~Buffer3D() { buffer->Release(); }
    Buffer3D(const Buffer3D&) = delete;
    Buffer3D& operator=(const Buffer3D&) = delete;

    uint32_t Release() override {
        delete this;
        return 0;
    }

    HRESULT SetPosition(float x, float y, float z, DWORD apply) override {
        return SetVector(&Spatial::position, PENDING_POSITION, x, y, z, apply);
    }

    HRESULT SetVelocity(float x, float y, float z, DWORD apply) override {
        return SetVector(&Spatial::velocity, PENDING_VELOCITY, x, y, z, apply);
    }

    // Distances and the mode take effect at once even when asked to wait: the game never defers
    // them, and a 3-D buffer's fall-off must be right from its first commit.
    HRESULT SetMinDistance(float distance, DWORD) override {
        if (!(distance > 0.0f) || !std::isfinite(distance)) return DSERR_INVALIDPARAM;
        // Both copies are written because CommitAll carries over only position and velocity; a
        // distance left in pending alone would never reach the source.
        buffer->committed.minDistance = buffer->pending.minDistance = distance;
        buffer->ApplySpatial();
        return DS_OK;
    }

    HRESULT SetMaxDistance(float distance, DWORD) override {
        if (!(distance > 0.0f) || !std::isfinite(distance)) return DSERR_INVALIDPARAM;
        buffer->committed.maxDistance = buffer->pending.maxDistance = distance;
        buffer->ApplySpatial();
        return DS_OK;
    }

    HRESULT SetMode(DWORD mode, DWORD) override {
        // Head-relative mode is refused, since ApplySpatial knows only world placement and
        // disabled.
        if (mode != DS3DMODE_NORMAL && mode != DS3DMODE_DISABLE) return DSERR_INVALIDPARAM;
        buffer->committed.mode = buffer->pending.mode = mode;
        buffer->ApplySpatial();
        return DS_OK;
    }

private:
    // Serves position and velocity through a member pointer. An immediate call also clears the
    // field's bit, so it replaces an earlier deferred value: position (1, 0, 0) deferred, then (5,
    // 0, 0) at once, stays at 5 after the next commit.
    HRESULT SetVector(Vector3 Spatial::*field, unsigned bit, float x, float y, float z, DWORD apply) {
        if (!IsFinite(x, y, z)) return DSERR_INVALIDPARAM;
        buffer->pending.*field = {x, y, z};
        if (apply == DS3D_DEFERRED) {
            buffer->pendingMask |= bit;
            return DS_OK;
        }
        buffer->committed.*field = {x, y, z};
        buffer->pendingMask &= ~bit;
        buffer->ApplySpatial();
        return DS_OK;
    }

    SecondaryBuffer* buffer;
};

class Listener final : public IDirectSound3DListener {
public:
    Listener() { AcquireOutput(); }
    ~Listener() { ReleaseOutput(); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    uint32_t Release() override {
        delete this;
        return 0;
    }

    HRESULT SetPosition(float x, float y, float z, DWORD apply) override {
        if (!IsFinite(x, y, z)) return DSERR_INVALIDPARAM;
        Pending.position = {x, y, z};
        return Settle(PENDING_POSITION, apply);
    }

    HRESULT SetVelocity(float x, float y, float z, DWORD apply) override {
        if (!IsFinite(x, y, z)) return DSERR_INVALIDPARAM;
        Pending.velocity = {x, y, z};
        return Settle(PENDING_VELOCITY, apply);
    }

    HRESULT SetOrientation(float fx, float fy, float fz, float tx, float ty, float tz, DWORD apply) override {
        Vector3 front{fx, fy, fz}, top{tx, ty, tz};
        if (!IsFinite(fx, fy, fz) || !IsFinite(tx, ty, tz)) return DSERR_INVALIDPARAM;
        float lengths = Length(front) * Length(top);
        // The cross product's length is both lengths times the sine of the angle, so comparing it
        // with their product makes the test independent of scale. Front (0, 0, 2) with top (0, 3,
        // 0) gives 6 against 6 and passes; top (0, 0, 5) gives 0 and is refused. The first test
        // catches zero vectors.
        if (!(lengths > 0.0f) || Length(Cross(front, top)) <= 1e-4f * lengths) return DSERR_INVALIDPARAM;
        Pending.front = front;
        Pending.top = top;
        return Settle(PENDING_ORIENTATION, apply);
    }

    HRESULT SetDistanceFactor(float metresPerUnit, DWORD apply) override {
        if (!(metresPerUnit > 0.0f) || !std::isfinite(metresPerUnit)) return DSERR_INVALIDPARAM;
        // Must come before the assignment: while no factor is pending it overwrites all three
        // pending factors, the new one included.
        TakeFactors();
        Pending.distanceFactor = metresPerUnit;
        return Settle(PENDING_FACTORS, apply);
    }

    HRESULT SetRolloffFactor(float factor, DWORD apply) override {
        // Zero is allowed and switches the distance fall-off off. NaN fails both comparisons and
        // is refused.
        if (!(factor >= 0.0f && factor <= 10.0f)) return DSERR_INVALIDPARAM;
        TakeFactors();
        Pending.rolloff = factor;
        return Settle(PENDING_FACTORS, apply);
    }

    HRESULT SetDopplerFactor(float factor, DWORD apply) override {
        if (!(factor >= 0.0f && factor <= 10.0f)) return DSERR_INVALIDPARAM;
        TakeFactors();
        Pending.doppler = factor;
        return Settle(PENDING_FACTORS, apply);
    }

    HRESULT CommitDeferredSettings() override {
        CommitAll();
        return DS_OK;
    }

private:
    // The three factors travel together; a first pending one starts from the committed values.
    static void TakeFactors() {
        if (PendingBits & PENDING_FACTORS) return;
        Pending.distanceFactor = Committed.distanceFactor;
        Pending.rolloff = Committed.rolloff;
        Pending.doppler = Committed.doppler;
    }

    // The caller must already have written Pending. An immediate factor call settles all three
    // factors: with a rolloff of 2 deferred, setting the Doppler factor at once puts both into
    // effect.
    static HRESULT Settle(unsigned bit, DWORD apply) {
        PendingBits |= bit;
        if (apply != DS3D_DEFERRED) CommitListenerOnly(bit);
        return DS_OK;
    }

    // Unlike CommitAll, this leaves the buffers' deferred settings and the listener's other bits
    // waiting. All 3-D sources are still applied again, because their rolloff and distance muting
    // depend on the listener.
    static void CommitListenerOnly(unsigned bit) {
        if (bit == PENDING_POSITION) Committed.position = Pending.position;
        if (bit == PENDING_VELOCITY) Committed.velocity = Pending.velocity;
        if (bit == PENDING_ORIENTATION) Committed.front = Pending.front, Committed.top = Pending.top;
        if (bit == PENDING_FACTORS) {
            Committed.distanceFactor = Pending.distanceFactor;
            Committed.rolloff = Pending.rolloff;
            Committed.doppler = Pending.doppler;
        }
        PendingBits &= ~bit;
        ApplyAll();
    }
};

}  // namespace

IDirectSound3DBuffer* NewBuffer3D(SecondaryBuffer* buffer) { return new Buffer3D(buffer); }

IDirectSound3DListener* NewListener() { return new Listener(); }

// Needs a current OpenAL context, which is why OpenOutput calls it only after the device is open.
// Settings from an earlier opening of the output end here.
void ResetSpatialState() {
    Committed = Pending = ListenerSettings{};
    PendingBits = 0;
    ApplyListener();
}

float CurrentRolloff() { return Committed.rolloff; }

// Measures between committed positions, so a deferred move does not count yet. A source exactly at
// the limit is not beyond it: (3, 4, 0) from a listener at the origin is 5 away, and a maximum of
// 5 gives false.
bool IsBeyondMaxDistance(const SecondaryBuffer& buffer) {
    const Vector3& p = buffer.committed.position;
    const Vector3& l = Committed.position;
    return Length({p.x - l.x, p.y - l.y, p.z - l.z}) > buffer.committed.maxDistance;
}

// A disabled buffer is placed on the listener itself, relative, at zero and without rolloff, so
// neither direction nor distance changes its sound. Any change to the committed settings must be
// followed by this call to be heard.
void SecondaryBuffer::ApplySpatial() {
    bool disabled = committed.mode == DS3DMODE_DISABLE;
    alSourcei(source, AL_SOURCE_RELATIVE, disabled ? AL_TRUE : AL_FALSE);
    SetAlVector(source, AL_POSITION, disabled ? Vector3{0, 0, 0} : committed.position);
    SetAlVector(source, AL_VELOCITY, disabled ? Vector3{0, 0, 0} : committed.velocity);
    alSourcef(source, AL_REFERENCE_DISTANCE, committed.minDistance);
    alSourcef(source, AL_MAX_DISTANCE, committed.maxDistance);
    alSourcef(source, AL_ROLLOFF_FACTOR, disabled ? 0.0f : CurrentRolloff());
    // Worked out again on every call, so a moving listener can mute or unmute a source that stands
    // still. A disabled buffer is never muted by distance.
    mutedByDistance = !disabled && (flags & DSBCAPS_MUTE3DATMAXDISTANCE) && IsBeyondMaxDistance(*this);
    ApplyGain();
}

}  // namespace host::audio
