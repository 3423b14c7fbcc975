// The game and sound option screens' rows.
#include "frontend/gameoptions.h"

#include <cmath>
#include <cstdio>

#include "eax/directsound.h"
#include "frontend/config.h"
#include "frontend/screens.h"
#include "platform/cdaudio.h"
#include "platform/sound.h"
#include "world/level.h"

// ---- Game options ----------------------------------------------------------------------------

namespace {

// Turns each setting into a caption through a text function, changes it through a paired step or
// toggle function, and gathers the pairs into two row tables that RunOptionScreen is given. Buffer
// mode and EAX need the whole sound layer reopened, so their toggles end in RestartSound; Doppler,
// output format and speakers are handed straight to the running layer. The volume steps only move
// two floats, and ApplyVolumes is what sends them on. The frame-rate pair is also exported, so two
// screens share one cycle.
constexpr uint32_t LAST_DIVISOR = 5;

const char* CopText() {
    static const int captions[3] = {9, 10, 11};
    // A stored value of 3 or more shows the first caption instead of reading past the table.
    return Caption(captions[CopDifficulty < 3 ? CopDifficulty : 0]);
}
void NextCopDifficulty() { CopDifficulty = CopDifficulty >= 2 ? 0 : CopDifficulty + 1; }

const char* HandlingText() { return OnOffText(HandlingAssist); }
void ToggleHandling() { HandlingAssist = !HandlingAssist; }

const char* FrameRateText() {
    // The returned pointer refers to this one buffer, so it outlives the call but the next call
    // overwrites the text.
    static char text[16];
    if (!FrameRateLock) return Caption(2);
    if (FrameRateSync) return Caption(213);
    // Integer division gives the odd rates: divisor 3 shows 16fps and 4 shows 12fps. A divisor of
    // 0 counts as 1, which avoids dividing by zero.
    std::snprintf(text, sizeof text, "%ufps", 50u / (FrameRateDivisor ? FrameRateDivisor : 1));
    return text;
}

// off -> 50fps -> 25 -> 16 -> 12 -> 10 -> synchronised -> off
void NextFrameRate() {
    // Three variables hold one state. Lock stays 1 through the synchronised step, so FrameRateText
    // has to test lock first and sync second; switching on again restarts the divisor at 1.
    if (!FrameRateLock) {
        FrameRateLock = 1;
        FrameRateSync = 0;
        FrameRateDivisor = 1;
    } else if (FrameRateSync) {
        FrameRateLock = FrameRateSync = 0;
    } else if (FrameRateDivisor >= LAST_DIVISOR) {
        FrameRateSync = 1;
    } else {
        FrameRateDivisor = FrameRateDivisor < 1 ? 1 : FrameRateDivisor + 1;
    }
}

const char* MoviesText() { return OnOffText(MoviesEnabled); }
void ToggleMovies() { MoviesEnabled = !MoviesEnabled; }

constexpr int16_t Game(int n) { return int16_t(200 + 25 * n); }

const OPTION_ROW GameRows[4] = {
    {120, 520, Game(0), 85, CopText, NextCopDifficulty, nullptr, nullptr, 0, 0},
    {120, 520, Game(1), 86, HandlingText, ToggleHandling, nullptr, nullptr, 0, 0},
    {120, 520, Game(2), 87, FrameRateText, NextFrameRate, nullptr, nullptr, 0, 0},
    {120, 520, Game(3), 88, MoviesText, ToggleMovies, nullptr, nullptr, 0, 0},
};

}  // namespace

// The 4 is the length of GameRows and has to follow it when a row is added or removed.
const OPTION_SCREEN GameOptionsScreen = {84, GameRows, 4, nullptr, nullptr, 0, 0, 0};

int RunGameOptions() { return RunOptionScreen(&GameOptionsScreen); }

const char* GameFrameRateText() { return FrameRateText(); }
void StepGameFrameRate() { NextFrameRate(); }

// ---- Sound options ---------------------------------------------------------------------------

static void ReloadSamples() {
    // Sound can be restarted from the motel as well as from the title menus, so the sample list
    // and the reverb preset both follow MotelActive.
    if (MotelActive) {
        LoadSampleList("MOTEL.DSS", 0);
        SetReverbPreset(5);
    } else {
        LoadSampleList("TITLE.DSS", 0);
        SetReverbPreset(0);
    }
}

void RestartSound() {
    // The order matters: samples are released while the old device is still open and loaded again
    // only after InitSound has run with the new settings.
    FreeAllSamples();
    ShutdownSound();
    InitSound(SoundDevice, SoundBufferMode, EaxEnabled);
    ReloadSamples();
}

void SelectNextSoundDevice() {
    const int count = SoundDeviceCount;
    if (count <= 0) return;
    if (count == 1) {
        SoundDevice = 0;
        RestartSound();
        return;
    }
    FreeAllSamples();
    const uint32_t current = SoundDevice < uint32_t(count) ? SoundDevice : 0;
    // Walks the other devices as a ring and stops before coming back to the current one. With
    // three devices and device 1 current it tries 2, then 0.
    for (uint32_t device = (current + 1) % uint32_t(count); device != current; device = (device + 1) % uint32_t(count)) {
        ShutdownSound();
        if (InitSound(device, SoundBufferMode, EaxEnabled)) {
            // Stored only after the device has opened, so a failed try leaves the setting as it
            // was.
            SoundDevice = device;
            break;
        }
    }
    if (SoundLayer.initialised) ReloadSamples();
}

namespace {

const char* DeviceText() {
    if (SoundDeviceCount <= 0 || SoundDevice >= uint32_t(SoundDeviceCount)) return Caption(12);
    return SoundDevices[SoundDevice].description;
}

const char* BufferText() { return Caption(301 + int(SoundBufferMode < 3 ? SoundBufferMode : 0)); }
void NextBufferMode() {
    SoundBufferMode = SoundBufferMode >= 2 ? 0 : SoundBufferMode + 1;
    RestartSound();
}

const char* EaxText() { return OnOffText(EaxEnabled); }
void ToggleEax() {
    EaxEnabled = !EaxEnabled;
    RestartSound();
}

const char* EffectsText() { return OnOffText(SoundEffectsEnabled); }
void ToggleEffects() { SoundEffectsEnabled = !SoundEffectsEnabled; }

const char* MusicText() { return OnOffText(CdMusicEnabled); }
void ToggleMusic() {
    CdMusicEnabled = !CdMusicEnabled;
    // Switching music off silences the track at once; switching it on starts nothing here.
    if (!CdMusicEnabled) StopCDTrack();
}

const char* DopplerText() { return OnOffText(DopplerEnabled); }
void ToggleDoppler() {
    DopplerEnabled = !DopplerEnabled;
    SetDoppler(int32_t(DopplerEnabled));
}

const char* BitsText() { return SampleBits == 8 ? "8bit" : "16bit"; }
void ToggleBits() {
    // Any depth other than 8 is shown as 16bit and steps to 8, so an odd stored value joins the
    // cycle at the next press.
    SampleBits = SampleBits == 8 ? 16 : 8;
    SetOutputFormat(SampleBits, SampleRate);
}

const char* RateText() { return SampleRate == 22050 ? "22050Hz" : "44100Hz"; }
void ToggleRate() {
    SampleRate = SampleRate == 22050 ? 44100 : 22050;
    SetOutputFormat(SampleBits, SampleRate);
}

const char* SpeakerText() { return Caption(236 + int(SpeakerConfig <= 4 ? SpeakerConfig : 0)); }
void NextSpeakers() {
    SpeakerConfig = SpeakerConfig >= 4 ? 0 : SpeakerConfig + 1;
    SetSpeakerConfig(SpeakerConfig);
}

constexpr float VOLUME_STEP = 1.0f / 64.0f;

void StepVolume(float* volume, int direction) {
    // Clamped so that a volume between steps still ends exactly on the limit: 0.99 goes to 1.0.
    // Direction 0 changes nothing.
    if (direction > 0 && *volume < 1.0f) *volume = std::fmin(1.0f, *volume + VOLUME_STEP);
    if (direction < 0 && *volume > 0.0f) *volume = std::fmax(0.0f, *volume - VOLUME_STEP);
}
void StepEffects(int direction) { StepVolume(&EffectsVolume, direction); }
void StepMusic(int direction) { StepVolume(&MusicVolume, direction); }
float EffectsFraction() { return EffectsVolume; }
float MusicFraction() { return MusicVolume; }
void NothingOnReturn() {}

// The sliders are heard at once.
void ApplyVolumes(int) {
    SetMasterVolume(EffectsVolume);
    // The CD volume is an integer scale, so 0.5 becomes 32768 after rounding, while the effects
    // volume is passed as the fraction itself.
    SetCDVolume(int32_t(std::lround(MusicVolume * 65535.0f)));
}

// Rows are 25 apart from 152. The two slider rows write out 377 and 402, which are Sound(9) and
// Sound(10), so a change of spacing has to reach them too.
constexpr int16_t Sound(int n) { return int16_t(152 + 25 * n); }
#define SOUND_ROW(n, caption, value, activate) {45, 595, Sound(n), caption, value, activate, nullptr, nullptr, 0, 0}

const OPTION_ROW SoundRows[11] = {
    SOUND_ROW(0, 272, DeviceText, SelectNextSoundDevice),
    SOUND_ROW(1, 300, BufferText, NextBufferMode),
    SOUND_ROW(2, 293, EaxText, ToggleEax),
    SOUND_ROW(3, 80, EffectsText, ToggleEffects),
    SOUND_ROW(4, 81, MusicText, ToggleMusic),
    SOUND_ROW(5, 210, DopplerText, ToggleDoppler),
    SOUND_ROW(6, 233, BitsText, ToggleBits),
    SOUND_ROW(7, 234, RateText, ToggleRate),
    SOUND_ROW(8, 235, SpeakerText, NextSpeakers),
    {45, 595, 377, 82, nullptr, NothingOnReturn, StepEffects, EffectsFraction, 467, 380},
    {45, 595, 402, 83, nullptr, NothingOnReturn, StepMusic, MusicFraction, 467, 405},
};
#undef SOUND_ROW

}  // namespace

const OPTION_SCREEN SoundOptionsScreen = {-1, SoundRows, 11, nullptr, ApplyVolumes, 0, 0, 0};

int RunSoundOptions() {
    ApplyVolumes(0);
    return RunOptionScreen(&SoundOptionsScreen);
}
