// Joysticks as the devices read them: SDL's joysticks with their haptic side, and the fakes the
// tests attach; the axis scaling and the hat-to-POV mapping both share.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "dinput_internal.h"
#include "host/host.h"

namespace host::input {
namespace {

// Puts SDL's joysticks and the tests' fakes behind one interface, JoystickSource, so that a device
// reads both alike. Listing hands out a DIGUID whose kind tells the two apart and whose instance
// is SDL's instance id or a fake's index; OpenJoystickSource takes that pair back and returns a
// source. SDL's subsystems run under one use count, of which an open SdlJoystick holds a share.
// The fakes sit in a list that the test setters write and FakeSource reads through shared records.
constexpr int64_t FULL_TRAVEL = 10000;

// SDL is started when this count leaves zero and stopped when it returns there. A failed start
// still counts, so callers pair their calls regardless of the outcome, and a new attempt is made
// only after the count has dropped to zero.
int sdlJoystickUsers = 0;
bool sdlJoysticksStarted = false;
bool sdlHapticStarted = false;

// ---- SDL's joysticks ----

int32_t ClampToInt32(int64_t value) {
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

SDL_HapticEffect ToSdlEffect(const EffectParameters& effect) {
    SDL_HapticEffect sdl{};
    sdl.type = SDL_HAPTIC_CONSTANT;
    sdl.constant.direction.type = SDL_HAPTIC_CARTESIAN;
    sdl.constant.direction.dir[0] = effect.direction[0];
    sdl.constant.direction.dir[1] = effect.direction[1];
    const DWORD milliseconds = effect.duration / 1000;
    // A nonzero duration below 1000 is raised to 1 so that it does not turn into the 0 kept for a
    // duration of zero: 500 gives 1, 2500 gives 2.
    sdl.constant.length = effect.duration > 0 ? std::max<DWORD>(milliseconds, 1) : 0;
    // Magnitude and gain are both in units of DI_FFNOMINALMAX; SDL's level runs to 32767.
    const int64_t magnitude = std::clamp<int64_t>(effect.magnitude, -FULL_TRAVEL, FULL_TRAVEL);
    const int64_t gain = std::min<int64_t>(effect.gain, FULL_TRAVEL);
    // The product can pass 3 * 10^12, hence the 64-bit factors. Magnitude 5000 at gain 5000 gives
    // 25,000,000 * 32767 / 100,000,000 = 8191, a quarter of full level.
    sdl.constant.level = Sint16(magnitude * gain * 32767 / (FULL_TRAVEL * FULL_TRAVEL));
    return sdl;
}

// Owns the SDL handle it is given and closes it on destruction. Haptic may be null throughout its
// life; the effect methods then report failure or do nothing.
class SdlJoystick final : public JoystickSource {
public:
    explicit SdlJoystick(SDL_Joystick* joystick) : joystick(joystick) {
        // A use of its own keeps the subsystems running until the destructor has closed both
        // handles, even if the other users have released theirs.
        UseSdlJoysticks();
        if (sdlHapticStarted && SDL_JoystickIsHaptic(joystick) == SDL_TRUE) haptic = SDL_HapticOpenFromJoystick(joystick);
        // ToSdlEffect builds constant forces only, so a device that cannot play them is treated as
        // having no force feedback.
        if (haptic && !(SDL_HapticQuery(haptic) & SDL_HAPTIC_CONSTANT)) {
            SDL_HapticClose(haptic);
            haptic = nullptr;
        }
    }
    ~SdlJoystick() override {
        // The haptic handle was opened from the joystick, so it closes first; the release comes
        // last because it may shut SDL's subsystems down.
        if (haptic) SDL_HapticClose(haptic);
        SDL_JoystickClose(joystick);
        ReleaseSdlJoysticks();
    }
    SdlJoystick(const SdlJoystick&) = delete;
    SdlJoystick& operator=(const SdlJoystick&) = delete;

    bool IsAttached() override { return SDL_JoystickGetAttached(joystick) == SDL_TRUE; }
    void Update() override { SDL_JoystickUpdate(); }
    void Read(JoystickReading* reading) override {
        *reading = {};
        // SDL reports a failed count as a negative number, which the clamp turns into 0; the upper
        // bounds keep the loops below inside the reading's arrays. The values are those SDL
        // gathered at its last update, so Update comes before Read.
        reading->axisCount = std::clamp(SDL_JoystickNumAxes(joystick), 0, AXIS_COUNT);
        reading->buttonCount = std::clamp(SDL_JoystickNumButtons(joystick), 0, BUTTON_COUNT);
        reading->hatCount = std::clamp(SDL_JoystickNumHats(joystick), 0, POV_COUNT);
        for (int i = 0; i < reading->axisCount; ++i) reading->axes[i] = SDL_JoystickGetAxis(joystick, i);
        for (int i = 0; i < reading->buttonCount; ++i) reading->buttons[i] = SDL_JoystickGetButton(joystick, i);
        for (int i = 0; i < reading->hatCount; ++i) reading->hats[i] = SDL_JoystickGetHat(joystick, i);
    }
    bool HasForceFeedback() override { return haptic != nullptr; }
    int NewEffect(const EffectParameters& effect) override {
        if (!haptic) return -1;
        SDL_HapticEffect sdl = ToSdlEffect(effect);
        return SDL_HapticNewEffect(haptic, &sdl);
    }
    bool UpdateEffect(int id, const EffectParameters& effect) override {
        SDL_HapticEffect sdl = ToSdlEffect(effect);
        return haptic && SDL_HapticUpdateEffect(haptic, id, &sdl) == 0;
    }
    bool RunEffect(int id) override { return haptic && SDL_HapticRunEffect(haptic, id, 1) == 0; }
    void StopEffect(int id) override {
        if (haptic) SDL_HapticStopEffect(haptic, id);
    }
    void DestroyEffect(int id) override {
        if (haptic) SDL_HapticDestroyEffect(haptic, id);
    }

private:
    SDL_Joystick* joystick;
    SDL_Haptic* haptic = nullptr;
};

// SDL opens by device index, which shifts as joysticks come and go, while the instance id stays
// with one connection. The index is therefore looked up at the moment of opening.
int FindSdlDeviceIndex(uint32_t instanceId) {
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index)
        if (SDL_JoystickGetDeviceInstanceID(index) == SDL_JoystickID(instanceId)) return index;
    return -1;
}

void ListSdlJoysticks(std::vector<AttachedJoystick>* list) {
    if (!sdlJoysticksStarted) return;
    SDL_JoystickUpdate();  // notices joysticks plugged in since
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        const char* name = SDL_JoystickNameForIndex(index);
        // A negative id means the index no longer names a joystick, so the entry is left out.
        if (id >= 0) list->push_back({DIGUID{KIND_JOYSTICK, uint32_t(id)}, name ? name : "Joystick"});
    }
}

std::shared_ptr<JoystickSource> OpenSdlJoystick(uint32_t instanceId) {
    if (!sdlJoysticksStarted) return nullptr;
    const int index = FindSdlDeviceIndex(instanceId);
    SDL_Joystick* joystick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (!joystick) return nullptr;
    return std::make_shared<SdlJoystick>(joystick);
}

// ---- The fakes ----

struct FakeJoystick {
    std::string name;
    bool forceFeedback = false;
    bool lost = false;
    bool removed = false;
    JoystickReading reading{};
    // An effect's id is its index here. Entries are never erased, so ids stay valid and a test can
    // inspect an effect after its release.
    std::vector<FakeEffectRecord> effects;
};

std::vector<std::shared_ptr<FakeJoystick>> fakes;

FakeJoystick* FindFake(int index) {
    return index >= 0 && size_t(index) < fakes.size() ? fakes[size_t(index)].get() : nullptr;
}

// Leaves starts and released alone, so updating an effect does not reset its history.
void Record(FakeEffectRecord* record, const EffectParameters& effect) {
    record->duration = effect.duration;
    record->gain = effect.gain;
    record->axisCount = effect.axisCount;
    record->direction[0] = effect.direction[0];
    record->direction[1] = effect.direction[1];
    record->magnitude = effect.magnitude;
}

// Shares the record with the list, so what a test sets shows at the next Read and Update has
// nothing to fetch.
class FakeSource final : public JoystickSource {
public:
    explicit FakeSource(std::shared_ptr<FakeJoystick> fake) : fake(std::move(fake)) {}

    bool IsAttached() override { return !fake->lost && !fake->removed; }
    void Update() override {}
    void Read(JoystickReading* reading) override { *reading = fake->reading; }
    bool HasForceFeedback() override { return fake->forceFeedback; }
    int NewEffect(const EffectParameters& effect) override {
        if (!fake->forceFeedback) return -1;
        fake->effects.push_back({});
        Record(&fake->effects.back(), effect);
        return int(fake->effects.size() - 1);
    }
    bool UpdateEffect(int id, const EffectParameters& effect) override {
        if (FakeEffectRecord* record = Find(id)) Record(record, effect);
        return Find(id) != nullptr;
    }
    bool RunEffect(int id) override {
        FakeEffectRecord* record = Find(id);
        if (record) ++record->starts;
        return record != nullptr;
    }
    void StopEffect(int) override {}
    void DestroyEffect(int id) override {
        if (FakeEffectRecord* record = Find(id)) record->released = 1;
    }

private:
    // The pointer is good only until the next NewEffect, which may move the vector's storage.
    FakeEffectRecord* Find(int id) {
        return id >= 0 && size_t(id) < fake->effects.size() ? &fake->effects[size_t(id)] : nullptr;
    }
    std::shared_ptr<FakeJoystick> fake;
};

}  // namespace

void UseSdlJoysticks() {
    if (sdlJoystickUsers++ > 0) return;
    sdlJoysticksStarted = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    if (!sdlJoysticksStarted) return;
    // The devices poll SDL themselves, so its joystick events would only pile up.
    SDL_JoystickEventState(SDL_IGNORE);
    // Haptics are optional: if they fail to start, the joysticks still work and SdlJoystick opens
    // no haptic handle.
    sdlHapticStarted = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
}

void ReleaseSdlJoysticks() {
    // A release without a matching use is ignored, which keeps the count from going negative.
    if (sdlJoystickUsers == 0 || --sdlJoystickUsers > 0) return;
    if (sdlHapticStarted) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    if (sdlJoysticksStarted) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    sdlHapticStarted = sdlJoysticksStarted = false;
}

// While fakes are attached they stand in for SDL's joysticks, so that a test sees only its own.
std::vector<AttachedJoystick> ListAttachedJoysticks() {
    std::vector<AttachedJoystick> list;
    if (fakes.empty()) ListSdlJoysticks(&list);
    for (size_t index = 0; index < fakes.size(); ++index)
        if (!fakes[index]->removed) list.push_back({DIGUID{KIND_FAKE_JOYSTICK, uint32_t(index)}, fakes[index]->name});
    return list;
}

std::shared_ptr<JoystickSource> OpenJoystickSource(const DIGUID& guid) {
    if (guid.kind == KIND_JOYSTICK) return OpenSdlJoystick(guid.instance);
    // The bound is tested before the index is used, as a DIGUID may outlast the list it came from.
    if (guid.kind != KIND_FAKE_JOYSTICK || guid.instance >= fakes.size() || fakes[guid.instance]->removed) return nullptr;
    return std::make_shared<FakeSource>(fakes[guid.instance]);
}

}  // namespace host::input

using namespace host::input;

// Maps SDL's signed 16-bit value onto the device's range, with the dead zone in units of
// FULL_TRAVEL. What lies beyond the dead zone is stretched over the whole half range, so there is
// no jump at its edge. For 16384 in 0..10000 with dead zone 2000: centre 5000, dead 6553, offset
// 9831 * 5000 / 26214 = 1875, result 6875.
int32_t ScaleJoystickAxis(int value, int32_t minimum, int32_t maximum, DWORD deadZone) {
    const int64_t centre = minimum + (int64_t(maximum) - minimum) / 2;
    // The negative side has one step more, so each side is measured against its own end and both
    // reach their limit exactly.
    const int64_t full = value < 0 ? 32768 : 32767;
    const int64_t travel = std::min<int64_t>(std::abs(int64_t(value)), full);
    const int64_t dead = full * std::min<int64_t>(deadZone, FULL_TRAVEL) / FULL_TRAVEL;
    // A dead zone of FULL_TRAVEL or more swallows the whole axis; returning here also keeps the
    // division below from having a zero divisor.
    if (travel <= dead || dead >= full) return int32_t(centre);
    // The halves can differ by one: 0..65535 has its centre at 32767, with 32767 below and 32768
    // above.
    const int64_t half = value < 0 ? centre - minimum : maximum - centre;
    const int64_t offset = ((travel - dead) * half * 2 + (full - dead)) / (2 * (full - dead));  // rounded
    return ClampToInt32(value < 0 ? centre - offset : centre + offset);
}

// Angles are hundredths of a degree clockwise from up. The bits must match an entry exactly, so no
// direction, or opposite directions together, reads as centred.
DWORD HatToPov(int directions) {
    struct Direction {
        int bits;
        DWORD pov;
    };
    static constexpr Direction kDirections[] = {
        {HOST_HAT_UP, 0},
        {HOST_HAT_UP | HOST_HAT_RIGHT, 4500},
        {HOST_HAT_RIGHT, 9000},
        {HOST_HAT_DOWN | HOST_HAT_RIGHT, 13500},
        {HOST_HAT_DOWN, 18000},
        {HOST_HAT_DOWN | HOST_HAT_LEFT, 22500},
        {HOST_HAT_LEFT, 27000},
        {HOST_HAT_UP | HOST_HAT_LEFT, 31500},
    };
    for (const Direction& direction : kDirections)
        if (direction.bits == directions) return direction.pov;
    return DI_POV_CENTRED;
}

int AddFakeJoystick(const char* name, int forceFeedback) {
    auto fake = std::make_shared<FakeJoystick>();
    fake->name = name ? name : "";
    fake->forceFeedback = forceFeedback != 0;
    fake->reading.axisCount = AXIS_COUNT;
    fake->reading.buttonCount = BUTTON_COUNT;
    fake->reading.hatCount = POV_COUNT;
    fakes.push_back(std::move(fake));
    // The index is the handle the setters take and the instance the listing reports.
    return int(fakes.size() - 1);
}

// Devices still open on a fake keep its record and find it gone.
void RemoveFakeJoysticks() {
    // The flag has to be set before the list lets go, since an open FakeSource keeps the record
    // alive and learns of the removal only through it. Later fakes count from index 0 again.
    for (const auto& fake : fakes) fake->removed = true;
    fakes.clear();
}

void SetFakeJoystickAxis(int joystick, int axis, int value) {
    FakeJoystick* fake = FindFake(joystick);
    if (fake && axis >= 0 && axis < AXIS_COUNT) fake->reading.axes[axis] = int16_t(std::clamp(value, -32768, 32767));
}

void SetFakeJoystickButton(int joystick, int button, int down) {
    FakeJoystick* fake = FindFake(joystick);
    if (fake && button >= 0 && button < BUTTON_COUNT) fake->reading.buttons[button] = down ? 1 : 0;
}

void SetFakeJoystickHat(int joystick, int hat, int directions) {
    FakeJoystick* fake = FindFake(joystick);
    if (fake && hat >= 0 && hat < POV_COUNT) fake->reading.hats[hat] = uint8_t(directions);
}

void SetFakeJoystickLost(int joystick, int lost) {
    if (FakeJoystick* fake = FindFake(joystick)) fake->lost = lost != 0;
}

// Returns 1 if the effect exists, even when no record is asked for, so a test can count effects by
// trying rising indexes until it gets 0.
int GetFakeJoystickEffect(int joystick, int effect, FakeEffectRecord* record) {
    FakeJoystick* fake = FindFake(joystick);
    if (!fake || effect < 0 || size_t(effect) >= fake->effects.size()) return 0;
    if (record) *record = fake->effects[size_t(effect)];
    return 1;
}
