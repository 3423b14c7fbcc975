// The sound and display pages of the pause menu, driven by key hits: each label changes its
// setting at once and the value beside it follows; the sliders step by held keys.
#include <string>
#include <vector>

#include "interface/pause_fixture.h"

namespace {

// The options pages write straight to the game's settings, so the ones listed in kept are saved
// before each test and put back after it. Tests open a page through OpenOptions, change a row with
// Choose or a slider key, and read the shown text with Value.
class PauseOptionsTest : public PauseTest {
protected:
    void SetUp() override {
        PauseTest::SetUp();
        // The order must match the fields of kept: four distances and volumes, then seven whole
        // numbers. Two of the same type swapped here would compile and restore each other's value.
        kept = {DrawDistance, MirrorDistance, EffectsVolume, MusicVolume, FrameRateLock, FrameRateSync,
                FrameRateDivisor, DetailPreset, SampleBits, SampleRate, SpeakerConfig};
        CdMusicEnabled = 0;
    }
    void TearDown() override {
        DrawDistance = kept.draw;
        MirrorDistance = kept.mirror;
        EffectsVolume = kept.effects;
        MusicVolume = kept.music;
        FrameRateLock = kept.lock;
        FrameRateSync = kept.sync;
        FrameRateDivisor = kept.divisor;
        DetailPreset = kept.preset;
        SampleBits = kept.bits;
        SampleRate = kept.rate;
        SpeakerConfig = kept.speakers;
        PauseTest::TearDown();
    }
    // Opens the game page's sound (item 3) or display (item 4) options.
    static void OpenOptions(int32_t item) {
        OpenAndWait();
        PauseMenuIndex = item;
        Hit(KEY_RETURN);
    }
    // "#n" for an interface line, else the string.
    static std::string Value(const PAUSE_MENU_ITEM* page, int row) {
        // A row takes two records, the label at 1 + 2 * row and its value just after. Row 13 has
        // its label at 27 and its value at 28.
        const PAUSE_MENU_ITEM& item = page[2 + 2 * row];
        if (item.flags & PAUSE_TEXT_STRING) return item.string ? item.string : "(null)";
        return "#" + std::to_string(item.text);
    }
    static void Choose(int row) {
        PauseMenuIndex = 1 + 2 * row;
        Hit(KEY_RETURN);
    }
    struct {
        float draw, mirror, effects, music;
        uint32_t lock, sync, divisor, preset, bits, rate, speakers;
    } kept{};
};

// Rows are counted from 0. Draw distance, row 16, has its label at record 33, the last label of
// the display page.
constexpr int DISPLAY_FRAME_RATE_ROW = 13;
constexpr int DISPLAY_MIRROR_ROW = 15, DISPLAY_DRAW_ROW = 16;
constexpr int SOUND_EFFECTS_ROW = 6;

TEST_F(PauseOptionsTest, ThePagesOpenAtTheirFirstLabelAndUpAndDownRunRoundTheLabels) {
    const struct {
        int32_t gameItem;
        PAUSE_MENU_ITEM* page;
        int32_t last;
    } cases[] = {{3, PausePageSound, 15}, {4, PausePageDisplay, 33}};
    // Up from the first label goes to the last: 15 on the sound page, which is 1 + 2 * 7, and 33
    // on the display page, 1 + 2 * 16.
    for (const auto& c : cases) {
        ResetPause();
        OpenOptions(c.gameItem);
        ASSERT_EQ(PauseMenu, c.page);
        EXPECT_EQ(PauseMenuIndex, 1);
        Hit(KEY_UP);
        EXPECT_EQ(PauseMenuIndex, c.last);
        Hit(KEY_DOWN);
        EXPECT_EQ(PauseMenuIndex, 1);
        Hit(KEY_DOWN);
        EXPECT_EQ(PauseMenuIndex, 3) << "the value beside a label is passed over";
    }
}

TEST_F(PauseOptionsTest, TheFrameRateCyclesOffThroughTheLockedRatesToSynchronisedAndOff) {
    FrameRateLock = 0;
    FrameRateSync = 0;
    // A divisor left over while the frame rate is off must not matter: the first choice still
    // starts the cycle at 50fps.
    FrameRateDivisor = 3;
    OpenOptions(4);
    std::vector<std::string> shown = {Value(PausePageDisplay, DISPLAY_FRAME_RATE_ROW)};
    for (int step = 0; step < 7; step++) {
        Choose(DISPLAY_FRAME_RATE_ROW);
        shown.push_back(Value(PausePageDisplay, DISPLAY_FRAME_RATE_ROW));
    }
    // The locked rates are 50 divided by 1 to 5 with the fraction dropped, so 50 / 3 shows as 16
    // and 50 / 4 as 12.
    EXPECT_EQ(shown, (std::vector<std::string>{"#2", "50fps", "25fps", "16fps", "12fps", "10fps", "#213", "#2"}));
    EXPECT_EQ(FrameRateLock, 0u);
    EXPECT_EQ(FrameRateSync, 0u);
}

TEST_F(PauseOptionsTest, TheDetailPresetCyclesAndAnyOtherChangeMakesItCustom) {
    DetailPreset = 0;
    OpenOptions(4);
    std::vector<std::string> shown;
    for (int step = 0; step < 4; step++) {
        Choose(0);
        shown.push_back(Value(PausePageDisplay, 0));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"#10", "#226", "#232", "#5"}));
    // Changing a single setting moves the preset to 4, which stands for custom. Choosing the
    // preset row from there goes to 0, not to 5.
    Choose(2);  // smoke
    EXPECT_EQ(DetailPreset, 4u);
    EXPECT_EQ(Value(PausePageDisplay, 0), "#227");
    Choose(0);
    EXPECT_EQ(DetailPreset, 0u) << "custom goes on to the first preset";
}

TEST_F(PauseOptionsTest, ThreeStateSettingsCycleOffOnSecondAndOff) {
    const struct {
        int row;
        uint32_t* first;
        uint32_t* second;
        const char* texts[4];
    } cases[] = {
        {1, &ShadowsEnabled, &DetailedShadows, {"#5", "#7", "#2", "#5"}},
        {8, &SkidMarksEnabled, &SkidTextures, {"#6", "#7", "#2", "#6"}},
        {9, &LampLights, &LampLightsFar, {"#7", "#232", "#8", "#7"}},
    };
    OpenOptions(4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // These pairs are not among the settings the fixture keeps, so the test saves them and
        // puts them back itself.
        const uint32_t keptFirst = *c.first, keptSecond = *c.second;
        *c.first = 0;
        *c.second = 1;
        // Starts with the first setting off and the second left on. Four choices go through on, on
        // with the second, off and on again, so the leftover second value must not make the first
        // choice skip a step.
        for (const char* text : c.texts) {
            Choose(c.row);
            EXPECT_EQ(Value(PausePageDisplay, c.row), text);
        }
        EXPECT_EQ(*c.first, 1u);
        EXPECT_EQ(*c.second, 0u);
        *c.first = keptFirst;
        *c.second = keptSecond;
    }
}

TEST_F(PauseOptionsTest, OpeningTheDisplayPageBringsTheSettingsIntoRange) {
    // Set before the page opens and checked with no slider key in between, so it is the opening
    // that limits the distances to 15000 and 42000 and raises a divisor of 0 to 1.
    DrawDistance = 45000;
    MirrorDistance = 1000;
    FrameRateDivisor = 0;
    OpenOptions(4);
    EXPECT_EQ(DrawDistance, 42000.0f);
    EXPECT_EQ(MirrorDistance, 15000.0f);
    EXPECT_EQ(FrameRateDivisor, 1u);
}

TEST_F(PauseOptionsTest, DistanceSlidersStepWithinTheirRange) {
    // A step is 3000, cut off at the ends of the range: 30000 goes to 33000, but 40000 stops at
    // 42000.
    const struct {
        int row;
        float* distance;
        float from;
        uint8_t key;
        float to;
    } cases[] = {
        {DISPLAY_DRAW_ROW, &DrawDistance, 42000, KEY_RIGHT, 42000},
        {DISPLAY_DRAW_ROW, &DrawDistance, 15000, KEY_LEFT, 15000},
        {DISPLAY_DRAW_ROW, &DrawDistance, 30000, KEY_RIGHT, 33000},
        {DISPLAY_MIRROR_ROW, &MirrorDistance, 30000, KEY_LEFT, 27000},
        {DISPLAY_MIRROR_ROW, &MirrorDistance, 40000, KEY_RIGHT, 42000},
    };
    OpenOptions(4);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " from " + std::to_string(c.from));
        *c.distance = c.from;
        DetailPreset = 1;
        PauseMenuIndex = 1 + 2 * c.row;
        Hit(c.key);
        EXPECT_EQ(*c.distance, c.to);
        // The preset turns custom even where the distance was already at its limit and did not
        // move.
        EXPECT_EQ(DetailPreset, 4u);
        EXPECT_EQ(PauseMenuIndex, 1 + 2 * c.row) << "the slider keeps the focus";
    }
}

TEST_F(PauseOptionsTest, AHeldKeyStepsASliderAtOnceThenAfterTheFirstDelayThenQuickly) {
    EffectsVolume = 0.0f;
    OpenOptions(3);
    PauseMenuIndex = 1 + 2 * SOUND_EFFECTS_ROW;
    std::vector<int> steps;
    float last = EffectsVolume;
    for (int tick = 0; tick < 50; tick++) {
        Tick({KEY_RIGHT});
        if (EffectsVolume != last) steps.push_back(tick);
        last = EffectsVolume;
    }
    // The first step comes with the hit itself, the next after the long delay at tick 41, and then
    // one each four ticks. Four steps of 1/64 add up to the volume below.
    EXPECT_EQ(steps, (std::vector<int>{0, 41, 45, 49}));
    EXPECT_FLOAT_EQ(EffectsVolume, 4.0f / 64.0f);
    // One empty tick ends the repeat, so Left steps at once instead of waiting out a delay.
    Tick();
    Tick({KEY_LEFT});
    EXPECT_FLOAT_EQ(EffectsVolume, 3.0f / 64.0f) << "letting go starts the repeat afresh";
}

TEST_F(PauseOptionsTest, VolumesStayWithinZeroAndOne) {
    OpenOptions(3);
    // A step is 1/64, or 0.015625. From 0.995 it would reach 1.010625 and is held at 1; from 0.005
    // it would fall below zero and is held at 0; 0.5 has room for the full step.
    const struct {
        int row;
        float* volume;
        float from;
        uint8_t key;
        float to;
    } cases[] = {
        {SOUND_EFFECTS_ROW, &EffectsVolume, 1.0f, KEY_RIGHT, 1.0f},
        {SOUND_EFFECTS_ROW, &EffectsVolume, 0.0f, KEY_LEFT, 0.0f},
        {SOUND_EFFECTS_ROW, &EffectsVolume, 0.995f, KEY_RIGHT, 1.0f},
        {SOUND_EFFECTS_ROW + 1, &MusicVolume, 0.005f, KEY_LEFT, 0.0f},
        {SOUND_EFFECTS_ROW + 1, &MusicVolume, 0.5f, KEY_RIGHT, 0.515625f},
    };
    for (const auto& c : cases) {
        *c.volume = c.from;
        PauseMenuIndex = 1 + 2 * c.row;
        Hit(c.key);
        EXPECT_FLOAT_EQ(*c.volume, c.to) << c.row << " from " << c.from;
    }
}

TEST_F(PauseOptionsTest, SoundLabelsSwitchTheOutputAndShowTheirValues) {
    SampleBits = 16;
    SampleRate = 44100;
    SpeakerConfig = 3;
    OpenOptions(3);
    EXPECT_EQ(Value(PausePageSound, 3), "16bit");
    EXPECT_EQ(Value(PausePageSound, 4), "44100KHz");
    EXPECT_EQ(Value(PausePageSound, 5), "#239");
    Choose(3);
    Choose(4);
    EXPECT_EQ(SampleBits, 8u);
    EXPECT_EQ(SampleRate, 22050u);
    EXPECT_EQ(Value(PausePageSound, 3), "8bit");
    EXPECT_EQ(Value(PausePageSound, 4), "22050KHz");
    std::vector<std::string> speakers;
    for (int step = 0; step < 3; step++) {
        Choose(5);
        speakers.push_back(Value(PausePageSound, 5));
    }
    // From setting 3, shown as #239, the choices go on to #240 and then start the table over at
    // #236.
    EXPECT_EQ(speakers, (std::vector<std::string>{"#240", "#236", "#237"}));
    const uint32_t doppler = DopplerEnabled;
    Choose(2);
    EXPECT_EQ(DopplerEnabled, doppler ^ 1);
    EXPECT_EQ(Value(PausePageSound, 2), DopplerEnabled ? "#1" : "#2");
    // The fixture does not keep this setting, so it is put back here.
    DopplerEnabled = doppler;
    CdMusicEnabled = 1;
    Choose(1);
    EXPECT_EQ(CdMusicEnabled, 0u);
    EXPECT_EQ(Value(PausePageSound, 1), "#2");
}

TEST_F(PauseOptionsTest, ASpeakerSettingOutsideTheTableShowsNothingAndCyclesBackToTheFirst) {
    SpeakerConfig = 9;
    OpenOptions(3);
    // Unlike the display distances, this setting is not corrected when its page opens. Text -1
    // stands for no text, and the next choice starts again at 0 rather than counting on from 9.
    EXPECT_EQ(Value(PausePageSound, 5), "#-1");
    Choose(5);
    EXPECT_EQ(SpeakerConfig, 0u);
}

}  // namespace
