// The pause menu's sound and display pages: a label per option that changes it at once, its value
// beside it, and two sliders per page drawn as textured bars.
#include <cmath>
#include <cstdio>
#include <iterator>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "frontend/config.h"
#include "interface/pause.h"
#include "interface/pause_tables.h"
#include "platform/cdaudio.h"
#include "platform/draw2d.h"
#include "platform/gamesounds.h"
#include "platform/sound.h"
#include "world/textures.h"

// Each page is a table in which labels and values alternate, and the handlers stored with the
// labels change a setting, then have the page's refresh rewrite the values from the settings. The
// pause engine calls those handlers and finds the slider steps in the last four records. Row
// numbers tie the parts together: the table, the refresh and the slider drawing use the same ones,
// so a row that moves must move in each. Values start blank, which is why opening a page ends in a
// refresh.
constexpr float VOLUME_STEP = 1.0f / 64.0f;
// The range holds nine steps of 3000, so a slider has ten positions when it starts from either
// end.
constexpr float DISTANCE_LOW = 15000.0f;
constexpr float DISTANCE_HIGH = 42000.0f;
constexpr float DISTANCE_STEP = 3000.0f;
constexpr uint32_t DIVISOR_LOW = 1;
// Clamping accepts divisors up to 10 though cycling stops at 5. A stored 7 is kept and shown as
// 7fps, and the next press goes on to synchronised.
constexpr uint32_t DIVISOR_HIGH = 10;
constexpr uint32_t DIVISOR_LAST_STEP = 5;
// The last entry of PresetTexts. Cycling does not reach it; changing a single display setting
// does.
constexpr uint32_t CUSTOM_PRESET = 4;
constexpr uint32_t LAST_PRESET = 3;
constexpr uint32_t LAST_SPEAKER_MODE = 4;
constexpr int32_t TEXT_OFF = 2;
constexpr int32_t TEXT_ON = 1;
constexpr int32_t TEXT_FRAME_SYNC = 213;
constexpr int FRAME_RATE_TEXT_SIZE = 12;

// ---- Building the pages ---------------------------------------------------------------------

// Row k's label is item 1 + 2k and its value item 2 + 2k; up and down run round the labels.
struct OPTION_PAGE_FORM {
    int16_t labelX, valueX;
    int rows;
};

static constexpr int16_t SoundRowY(int k) { return int16_t(200 + 25 * k); }
// The preset row stands apart: row 0 is at 70, row 1 at 98, then every 23 down to 443 for row 16.
static constexpr int16_t DisplayRowY(int k) { return int16_t(k == 0 ? 70 : 98 + 23 * (k - 1)); }

static constexpr PAUSE_MENU_ITEM OptionLabel(OPTION_PAGE_FORM form, int k, int16_t y, int32_t text,
                                             PauseHandler handler) {
    // With 8 rows, row 3 is item 7 and links up to 5 and down to 9; row 0 goes up to 15, the last
    // label, and row 7 goes down to 1. Left and right lead back to the item itself, so they do
    // nothing.
    const uint8_t self = uint8_t(1 + 2 * k);
    return MakePauseItem(form.labelX, y, PAUSE_ALIGN_LEFT, PAUSE_TEXT_NUMBER | PAUSE_SELECTABLE, text, handler, self,
                         self, uint8_t(k == 0 ? 2 * form.rows - 1 : 2 * k - 1),
                         uint8_t(k == form.rows - 1 ? 1 : 2 * k + 3));
}

// A slider's label steps its value with Left and Right through the records after the end.
static constexpr PAUSE_MENU_ITEM OptionSlider(OPTION_PAGE_FORM form, int k, int16_t y, int32_t text, int lowerStep) {
    // The null handler means Return does nothing on a slider. The raising record must directly
    // follow the lowering one, since just the first index is passed in.
    PAUSE_MENU_ITEM item = OptionLabel(form, k, y, text, nullptr);
    item.flags |= PAUSE_SLIDER;
    item.left = uint8_t(lowerStep);
    item.right = uint8_t(lowerStep + 1);
    return item;
}

// Pointed at its text by the page's refresh.
static constexpr PAUSE_MENU_ITEM OptionValue(OPTION_PAGE_FORM form, int k, int16_t y) {
    // No label links to a value, and its own links stay on it, so the focus passes values by. Text
    // -1 keeps it blank until a refresh.
    const uint8_t self = uint8_t(2 + 2 * k);
    return MakePauseItem(form.valueX, y, PAUSE_ALIGN_RIGHT, PAUSE_TEXT_NUMBER, -1, nullptr, self, self, self, self);
}

constexpr OPTION_PAGE_FORM SOUND_FORM = {122, 528, 8};
// Index of the end record: the title plus two items for each of 8 rows gives 17. It must change
// with the row count in SOUND_FORM.
constexpr int SOUND_END = 1 + 2 * 8;
constexpr int SOUND_EFFECTS_SLIDER_ROW = 6, SOUND_MUSIC_SLIDER_ROW = 7;

// Expands to two array elements, a label and its value, which keeps the pairs that ValueItem
// counts on.
#define L(k, text, handler) OptionLabel(SOUND_FORM, k, SoundRowY(k), text, handler), OptionValue(SOUND_FORM, k, SoundRowY(k))

// Not constant, because the refresh writes into the value items. The end record doubles as the
// first slider step: effects volume uses records 17 and 18, music 19 and 20.
PAUSE_MENU_ITEM PausePageSound[] = {
    MakePauseTitle(320, 150, 156),
    L(0, 80, ToggleSoundEffects),
    L(1, 81, ToggleCDMusic),
    L(2, 210, ToggleDoppler),
    L(3, 233, ToggleSampleBits),
    L(4, 234, ToggleSampleRate),
    L(5, 235, CycleSpeakerMode),
    OptionSlider(SOUND_FORM, 6, SoundRowY(6), 82, SOUND_END), OptionValue(SOUND_FORM, 6, SoundRowY(6)),
    OptionSlider(SOUND_FORM, 7, SoundRowY(7), 83, SOUND_END + 2), OptionValue(SOUND_FORM, 7, SoundRowY(7)),
    MakePauseEnd(LowerEffectsVolume),
    MakePauseStep(RaiseEffectsVolume),
    MakePauseStep(LowerMusicVolume),
    MakePauseStep(RaiseMusicVolume),
};
// Catches a row added or removed without its count, which would send the slider links to the wrong
// records.
static_assert(std::size(PausePageSound) == SOUND_END + 4);
const int32_t SoundPageRecords = int32_t(std::size(PausePageSound));

#undef L

// The display page's own toggles and three-state cycles; each makes the detail preset custom.
template <uint32_t* Setting>
static void ToggleDisplaySetting() {
    *Setting ^= 1;
    DetailPreset = CUSTOM_PRESET;
    RefreshDisplayMenu();
}

// off -> on -> on with the second flag -> off.
template <uint32_t* First, uint32_t* Second>
static void CycleDisplaySetting() {
    // The second flag is cleared whenever the first changes, so a leftover value cannot skip the
    // middle state.
    if (!*First) {
        *First = 1;
        *Second = 0;
    } else if (!*Second) {
        *Second = 1;
    } else {
        *First = 0;
        *Second = 0;
    }
    DetailPreset = CUSTOM_PRESET;
    RefreshDisplayMenu();
}

// off -> 50fps -> 25 -> 16 -> 12 -> 10 -> synchronised -> off.
static void CycleFrameRate() {
    if (!FrameRateLock) {
        FrameRateLock = 1;
        FrameRateSync = 0;
        // Starting again from off always begins at 50fps, whatever divisor was left from before.
        FrameRateDivisor = DIVISOR_LOW;
    } else if (FrameRateSync) {
        // Tested before the divisor, which still holds its last value while synchronised; the
        // other way round the cycle would stick here.
        FrameRateLock = 0;
        FrameRateSync = 0;
    } else if (FrameRateDivisor >= DIVISOR_LAST_STEP) {
        FrameRateSync = 1;
    } else {
        FrameRateDivisor++;
    }
    // Changing one setting by hand means the values no longer stand for a numbered preset.
    DetailPreset = CUSTOM_PRESET;
    RefreshDisplayMenu();
}

constexpr OPTION_PAGE_FORM DISPLAY_FORM = {92, 548, 17};
constexpr int DISPLAY_END = 1 + 2 * 17;
constexpr int DISPLAY_MIRROR_SLIDER_ROW = 15, DISPLAY_DRAW_SLIDER_ROW = 16;

#define L(k, text, handler) \
    OptionLabel(DISPLAY_FORM, k, DisplayRowY(k), text, handler), OptionValue(DISPLAY_FORM, k, DisplayRowY(k))

PAUSE_MENU_ITEM PausePageDisplay[] = {
    MakePauseTitle(320, 40, 157),
    L(0, 228, CycleDetailPreset),
    L(1, 43, (CycleDisplaySetting<&ShadowsEnabled, &DetailedShadows>)),
    L(2, 44, ToggleDisplaySetting<&SmokeEnabled>),
    L(3, 45, ToggleDisplaySetting<&DebrisEnabled>),
    L(4, 49, ToggleDisplaySetting<&LensFlareEnabled>),
    L(5, 229, ToggleDisplaySetting<&LampsOn>),
    L(6, 48, ToggleDisplaySetting<&CarShineEnabled>),
    L(7, 57, ToggleDisplaySetting<&TrafficColours>),
    L(8, 47, (CycleDisplaySetting<&SkidMarksEnabled, &SkidTextures>)),
    L(9, 52, (CycleDisplaySetting<&LampLights, &LampLightsFar>)),
    L(10, 51, ToggleDisplaySetting<&RadarEnabled>),
    L(11, 55, ToggleDisplaySetting<&FogEnabled>),
    L(12, 50, ToggleDisplaySetting<&TranslucencyEnabled>),
    L(13, 87, CycleFrameRate),
    L(14, 46, ToggleDisplaySetting<&MirrorEnabled>),
    OptionSlider(DISPLAY_FORM, 15, DisplayRowY(15), 56, DISPLAY_END), OptionValue(DISPLAY_FORM, 15, DisplayRowY(15)),
    OptionSlider(DISPLAY_FORM, 16, DisplayRowY(16), 54, DISPLAY_END + 2),
    OptionValue(DISPLAY_FORM, 16, DisplayRowY(16)),
    MakePauseEnd(LowerMirrorDistance),
    MakePauseStep(RaiseMirrorDistance),
    MakePauseStep(LowerDrawDistance),
    MakePauseStep(RaiseDrawDistance),
};
// The title, 17 pairs and four step records make 39, with the end record at 35.
static_assert(std::size(PausePageDisplay) == DISPLAY_END + 4);
const int32_t DisplayPageRecords = int32_t(std::size(PausePageDisplay));

#undef L

// ---- Values ---------------------------------------------------------------------------------

static PAUSE_MENU_ITEM& ValueItem(PAUSE_MENU_ITEM* page, int row) { return page[2 + 2 * row]; }

static void ShowText(PAUSE_MENU_ITEM& item, int32_t text) {
    // Flags, text and string are replaced together, as GetItemText goes by the flags. Leaving out
    // PAUSE_SELECTABLE also lets the value take the colour of its focused label.
    item.flags = PAUSE_TEXT_NUMBER;
    item.text = text;
    item.string = nullptr;
}

static void ShowString(PAUSE_MENU_ITEM& item, const char* string) {
    item.flags = PAUSE_TEXT_STRING;
    item.text = -1;
    // The pointer is kept, not the characters, so the string has to outlive the call: a literal or
    // a static buffer.
    item.string = string;
}

// A value outside its table shows nothing.
template <size_t N>
static void ShowChoice(PAUSE_MENU_ITEM& item, const int32_t (&texts)[N], uint32_t value) {
    // An unknown value gives text -1, which DrawMenu skips, instead of an index past the table.
    ShowText(item, value < N ? texts[value] : -1);
}

static void ShowOnOff(PAUSE_MENU_ITEM* page, int row, uint32_t on) { ShowText(ValueItem(page, row), on ? TEXT_ON : TEXT_OFF); }

// Gives 0, 1 or 2 in the order CycleDisplaySetting walks through; a second flag without the first
// still counts as off.
static uint32_t ThreeState(uint32_t first, uint32_t second) { return !first ? 0 : second ? 2 : 1; }

// Entries follow ThreeState for the first three tables, the preset number and the speaker mode for
// the other two.
static const int32_t ShadowTexts[] = {2, 5, 7};
static const int32_t SkidTexts[] = {2, 6, 7};
static const int32_t LampLightTexts[] = {8, 7, 232};
static const int32_t PresetTexts[] = {5, 10, 226, 232, 227};
static const int32_t SpeakerTexts[] = {236, 237, 238, 239, 240};

// Static because the value item points at it until the page is next refreshed.
static char FrameRateText[FRAME_RATE_TEXT_SIZE];
static float DistanceSliderValues[2];  // mirror, draw

void RefreshSoundMenu() {
    // The refresh applies both volumes as well as showing the page, so the slider handlers need no
    // call of their own.
    SetMasterVolume(EffectsVolume);
    // Music volume 0 to 1 becomes 0 to 65535, rounded: 0.5 gives 32767.5 and so 32768.
    SetCDVolume(int32_t(std::lround(MusicVolume * 65535.0f)));
    PAUSE_MENU_ITEM* page = PausePageSound;
    ShowOnOff(page, 0, SoundEffectsEnabled);
    ShowOnOff(page, 1, CdMusicEnabled);
    ShowOnOff(page, 2, DopplerEnabled);
    // Anything but 8 reads as 16 bits, matching ToggleSampleBits, which turns anything but 8 into
    // 8.
    ShowString(ValueItem(page, 3), SampleBits == 8 ? "8bit" : "16bit");
    ShowString(ValueItem(page, 4), SampleRate == 22050 ? "22050KHz" : "44100KHz");
    ShowChoice(ValueItem(page, 5), SpeakerTexts, SpeakerConfig);
}

// 15000 gives 0, 24000 a third and 42000 gives 1; the distance should be clamped first for the
// result to stay in that range.
static float SliderFraction(float distance) { return (distance - DISTANCE_LOW) / (DISTANCE_HIGH - DISTANCE_LOW); }

static void ShowFrameRate(PAUSE_MENU_ITEM& item) {
    if (!FrameRateLock) return ShowText(item, TEXT_OFF);
    if (FrameRateSync) return ShowText(item, TEXT_FRAME_SYNC);
    // A divisor of 0 counts as 1, which prevents a division by zero. Integer division gives the
    // odd rates: 50 / 3 is 16 and 50 / 4 is 12.
    const uint32_t divisor = FrameRateDivisor < DIVISOR_LOW ? DIVISOR_LOW : FrameRateDivisor;
    std::snprintf(FrameRateText, sizeof FrameRateText, "%dfps", int(50 / divisor));
    ShowString(item, FrameRateText);
}

void RefreshDisplayMenu() {
    PAUSE_MENU_ITEM* page = PausePageDisplay;
    ShowChoice(ValueItem(page, 0), PresetTexts, DetailPreset);
    ShowChoice(ValueItem(page, 1), ShadowTexts, ThreeState(ShadowsEnabled, DetailedShadows));
    ShowOnOff(page, 2, SmokeEnabled);
    ShowOnOff(page, 3, DebrisEnabled);
    ShowOnOff(page, 4, LensFlareEnabled);
    ShowOnOff(page, 5, LampsOn);
    ShowOnOff(page, 6, CarShineEnabled);
    ShowOnOff(page, 7, TrafficColours);
    ShowChoice(ValueItem(page, 8), SkidTexts, ThreeState(SkidMarksEnabled, SkidTextures));
    ShowChoice(ValueItem(page, 9), LampLightTexts, ThreeState(LampLights, LampLightsFar));
    ShowOnOff(page, 10, RadarEnabled);
    ShowOnOff(page, 11, FogEnabled);
    ShowOnOff(page, 12, TranslucencyEnabled);
    ShowFrameRate(ValueItem(page, 13));
    ShowOnOff(page, 14, MirrorEnabled);
    // Rows 15 and 16 get no text; their values are the fractions DrawPauseSliders uses for the
    // bars.
    DistanceSliderValues[0] = SliderFraction(MirrorDistance);
    DistanceSliderValues[1] = SliderFraction(DrawDistance);
}

// ---- Opening the pages ----------------------------------------------------------------------

void OpenSoundOptions() {
    OpenPausePage(PausePageSound);
    RefreshSoundMenu();
}

void OpenDisplayOptions() {
    OpenPausePage(PausePageDisplay);
    // Stored settings may lie outside the sliders' range; clamping brings them in and ends with
    // the refresh the page needs.
    ClampDisplaySettings();
}

// ---- Sound handlers -------------------------------------------------------------------------

// Sounds started again stay faded: the game is paused.
void ToggleSoundEffects() {
    SoundEffectsEnabled ^= 1;
    if (SoundEffectsEnabled) {
        InitGameSounds();
        FadeOutSound();
    } else {
        StopGameSounds();
    }
    RefreshSoundMenu();
}

void ToggleCDMusic() {
    CdMusicEnabled ^= 1;
    // Turning the music off stops the track at once. Turning it on starts nothing here, as Unpause
    // resumes the track when the setting is on.
    if (!CdMusicEnabled) StopCDTrack();
    RefreshSoundMenu();
}

void ToggleDoppler() {
    DopplerEnabled ^= 1;
    SetDoppler(int32_t(DopplerEnabled));
    RefreshSoundMenu();
}

void ToggleSampleBits() {
    SampleBits = SampleBits == 8 ? 16 : 8;
    // Bits and rate are passed together, so changing one hands over the current value of the
    // other.
    SetOutputFormat(SampleBits, SampleRate);
    RefreshSoundMenu();
}

void ToggleSampleRate() {
    SampleRate = SampleRate == 22050 ? 44100 : 22050;
    SetOutputFormat(SampleBits, SampleRate);
    RefreshSoundMenu();
}

void CycleSpeakerMode() {
    // Five modes, 0 to 4; a stored value above 4 also returns to 0.
    SpeakerConfig = SpeakerConfig >= LAST_SPEAKER_MODE ? 0 : SpeakerConfig + 1;
    SetSpeakerConfig(SpeakerConfig);
    RefreshSoundMenu();
}

static void RaiseVolume(float* volume) {
    // A step of 1/64 is exact in a float, so 64 steps lead from 0 to exactly 1; from a value
    // between steps the limit cuts the last one short.
    if (*volume < 1.0f) *volume = std::fmin(*volume + VOLUME_STEP, 1.0f);
    RefreshSoundMenu();
}

static void LowerVolume(float* volume) {
    if (*volume > 0.0f) *volume = std::fmax(*volume - VOLUME_STEP, 0.0f);
    RefreshSoundMenu();
}

void RaiseEffectsVolume() { RaiseVolume(&EffectsVolume); }
void LowerEffectsVolume() { LowerVolume(&EffectsVolume); }
void RaiseMusicVolume() { RaiseVolume(&MusicVolume); }
void LowerMusicVolume() { LowerVolume(&MusicVolume); }

// ---- Display handlers -----------------------------------------------------------------------

void CycleDetailPreset() {
    // From 3, and equally from custom at 4, the cycle returns to 0.
    DetailPreset = DetailPreset >= LAST_PRESET ? 0 : DetailPreset + 1;
    SetDetailPreset(int(DetailPreset), 1);
    // Runs after the preset is applied, so distances and divisor are within range before they are
    // shown.
    ClampDisplaySettings();
}

static void StepDistance(float* distance, float step) {
    // A step that would overshoot ends on the limit: 40500 raised by 3000 becomes 42000. At the
    // limit the value stays, yet the preset still becomes custom.
    if ((step > 0 && *distance < DISTANCE_HIGH) || (step < 0 && *distance > DISTANCE_LOW))
        *distance = std::fmin(std::fmax(*distance + step, DISTANCE_LOW), DISTANCE_HIGH);
    DetailPreset = CUSTOM_PRESET;
    RefreshDisplayMenu();
}

void RaiseDrawDistance() { StepDistance(&DrawDistance, DISTANCE_STEP); }
void LowerDrawDistance() { StepDistance(&DrawDistance, -DISTANCE_STEP); }
void RaiseMirrorDistance() { StepDistance(&MirrorDistance, DISTANCE_STEP); }
void LowerMirrorDistance() { StepDistance(&MirrorDistance, -DISTANCE_STEP); }

void ClampDisplaySettings() {
    DrawDistance = std::fmin(std::fmax(DrawDistance, DISTANCE_LOW), DISTANCE_HIGH);
    MirrorDistance = std::fmin(std::fmax(MirrorDistance, DISTANCE_LOW), DISTANCE_HIGH);
    if (FrameRateDivisor < DIVISOR_LOW) FrameRateDivisor = DIVISOR_LOW;
    if (FrameRateDivisor > DIVISOR_HIGH) FrameRateDivisor = DIVISOR_HIGH;
    RefreshDisplayMenu();
}

// ---- Sliders --------------------------------------------------------------------------------

struct TEXEL_QUAD {
    float x, y, width, height;  // screen
    float u0, v0, u1, v1;       // texels
};

static GrVertex MakeSliderVertex(float x, float y, float u, float v, uint8_t r, uint8_t g, uint8_t b) {
    GrVertex vertex{};
    vertex.x = x;
    vertex.y = y;
    vertex.r = r;
    vertex.g = g;
    vertex.b = b;
    vertex.a = 255.0f;
    // Glide interpolates texture coordinates already divided by w, so u and v are multiplied by
    // 1/w here and must use the same oow as the vertex.
    vertex.oow = Get2DVertexW();
    vertex.tmuvtx[0].sow = u * vertex.oow;
    vertex.tmuvtx[0].tow = v * vertex.oow;
    return vertex;
}

static void DrawTexelQuad(const TEXTURE_DETAIL* texture, const TEXEL_QUAD& q, uint8_t r, uint8_t g, uint8_t b,
                          uint8_t blend) {
    if (!RenderInterfaceReady || !texture) return;
    UseColourCombine(COMBINE_TEXTURE_TIMES_VERTEX);
    UseBlendMode(blend);
    // A page that cannot be selected draws nothing, rather than a quad with whatever texture was
    // in use.
    if (!UseTexturePage(texture->page)) return;
    const GrVertex tl = MakeSliderVertex(q.x, q.y, q.u0, q.v0, r, g, b);
    const GrVertex tr = MakeSliderVertex(q.x + q.width, q.y, q.u1, q.v0, r, g, b);
    const GrVertex br = MakeSliderVertex(q.x + q.width, q.y + q.height, q.u1, q.v1, r, g, b);
    const GrVertex bl = MakeSliderVertex(q.x, q.y + q.height, q.u0, q.v1, r, g, b);
    // Two triangles share the diagonal from top left to bottom right.
    RenderInterface.guDrawTriangleWithClip(&tl, &tr, &br);
    RenderInterface.guDrawTriangleWithClip(&br, &bl, &tl);
}

// The texels taken start half a texel in and span the fraction of the record, less half a texel.
static TEXEL_QUAD PlaceSlider(float x, float y, const TEXTURE_DETAIL* texture, float across, float down) {
    // Positions and sizes are given for a 640 x 480 screen; at 800 x 600 both factors are 1.25
    // times the window scale.
    const float scaleX = float(ScreenWidth) / 640.0f * ViewWindowScale;
    const float scaleY = float(ScreenHeight) / 480.0f * ViewWindowScale;
    MapVirtualCoords(&x, &y);
    // The screen size follows the texels taken, so a partial fill is cut off and not squeezed: a
    // record 64 wide at 0.5 spans 31.5 texels, from u + 0.5 to u + 32.
    const float spanU = float(texture->width) * across - 0.5f;
    const float spanV = float(texture->height) * down - 0.5f;
    const float u0 = float(texture->u) + 0.5f, v0 = float(texture->v) + 0.5f;
    return {x, y, spanU * scaleX, spanV * scaleY, u0, v0, u0 + spanU, v0 + spanV};
}

void DrawSliderBar(float x, float y, const TEXTURE_DETAIL* texture, uint8_t r, uint8_t g, uint8_t b, uint8_t mirrored,
                   uint8_t blend) {
    if (!texture) return;
    TEXEL_QUAD q = PlaceSlider(x, y, texture, 1.0f, 1.0f);
    // Swapping the texel columns mirrors the picture while the quad stays in place.
    if (mirrored) std::swap(q.u0, q.u1);
    DrawTexelQuad(texture, q, r, g, b, blend);
}

void DrawSliderFill(float x, float y, float across, float down, const TEXTURE_DETAIL* texture, uint8_t r, uint8_t g,
                    uint8_t b, uint8_t blend) {
    // An empty fill has to stop here: PlaceSlider would give it a span of -0.5. The cap at 1 below
    // keeps the texels inside the record.
    if (!texture || across <= 0.0f || down <= 0.0f) return;
    DrawTexelQuad(texture, PlaceSlider(x, y, texture, std::fmin(across, 1.0f), std::fmin(down, 1.0f)), r, g, b, blend);
}

struct SLIDER_ROW {
    int row;
    float x, y;
};

static void DrawSliderRow(const SLIDER_ROW& slider, float fraction, int32_t current) {
    // Clearing green and blue turns the focused slider red like its label; row 6 is focused when
    // current is 13.
    const uint8_t c = current == 1 + 2 * slider.row ? 0 : 255;
    // The bar goes first, as both are opaque and the fill lies over it.
    DrawSliderBar(slider.x, slider.y, SliderBarTexture, 255, c, c, 0, BLEND_OPAQUE);
    DrawSliderFill(slider.x, slider.y, fraction, 1.0f, SliderFillTexture, 255, c, c, BLEND_OPAQUE);
}

void DrawPauseSliders(const PAUSE_MENU_ITEM* table, int32_t current) {
    if (table == PausePageSound) {
        // Each y is one below its row's text: sound row 6 is at 350, display row 15 at 420. Moving
        // the rows means moving these numbers too.
        DrawSliderRow({SOUND_EFFECTS_SLIDER_ROW, 401, 351}, EffectsVolume, current);
        DrawSliderRow({SOUND_MUSIC_SLIDER_ROW, 401, 376}, MusicVolume, current);
    } else if (table == PausePageDisplay) {
        DrawSliderRow({DISPLAY_MIRROR_SLIDER_ROW, 421, 421}, DistanceSliderValues[0], current);
        DrawSliderRow({DISPLAY_DRAW_SLIDER_ROW, 421, 444}, DistanceSliderValues[1], current);
    }
}
