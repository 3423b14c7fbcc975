// The option screens' rows change the settings of "config.dat" they name, in the steps and
// ranges their values show; the controls' bindings refuse clashes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "frontend/config.h"
#include "frontend/controls.h"
#include "frontend/detailscreen.h"
#include "frontend/gameoptions.h"
#include "frontend/optionscreens.h"
#include "platform/input.h"
#include "support/testdir.h"

namespace {

// Presses rows of the option screens through ChangeOptionRow and checks the global settings behind
// them, along with the texts and slider knobs drawn from them. A test writes a starting value
// straight into a global, sends a row number with Return, left or right, and reads the global
// back. The settings outlive a test, so the fixture puts the defaults in place before and after
// each one. The binding tests at the end need no screen and work on local copies of the default
// tables.
constexpr int RETURN = 0, LEFT = -1, RIGHT = 1;

// Row y of the screen's value line, as the screen shows it now.
std::string ValueOf(const OPTION_SCREEN& screen, int row) {
    // The text has to be refreshed first, because a test may have written the setting directly
    // since the screen last built its texts.
    ChangeOptionRow(&screen, row, 2);  // no Return, no slider step: refreshes only
    // A row takes two texts and its value sits at 2 + 2 * row, so row 2 is read from text 6 and
    // row 7 from text 16.
    return OptionTexts[2 + 2 * row].text;
}

class OptionScreenTest : public testing::Test {
protected:
    void SetUp() override {
        SetDefaultConfig();
        SetDetailPreset(2, 0);
        DetailPreset = 2;
    }
    void TearDown() override { SetDefaultConfig(); }
    TestDirectory dir;
};

// Runs a table of cases, each with a starting state, a number of presses on one row and the value
// wanted afterwards. Any change to a single setting must also turn the preset into the custom one.
TEST_F(OptionScreenTest, DetailRowsChangeTheirSettingsAndMakeThePresetCustom) {
    struct CASE {
        const char* what;
        int row, direction, times;
        std::function<void()> before;
        // Returning double lets integer and float settings share one column. A setting kept in two
        // flags is read as first * 10 + second, so shadows give 0 for off, 10 for simple and 11
        // for detailed.
        std::function<double()> setting;
        double expected;
    };
    // The starting values lie near the ends on purpose. Draw distance moves by 3000, so 42000
    // reaches 45000 in one press and two more presses must leave it there; traffic moves by 16, so
    // 56 would pass 64 and is held at it.
    const std::vector<CASE> cases = {
        {"smoke toggles", 2, RETURN, 1, [] { SmokeEnabled = 1; }, [] { return double(SmokeEnabled); }, 0},
        {"shadows off to simple", 1, RETURN, 1, [] { ShadowsEnabled = DetailedShadows = 0; },
         [] { return double(ShadowsEnabled * 10 + DetailedShadows); }, 10},
        {"shadows simple to detailed", 1, RETURN, 2, [] { ShadowsEnabled = DetailedShadows = 0; },
         [] { return double(ShadowsEnabled * 10 + DetailedShadows); }, 11},
        {"shadows back to off", 1, RETURN, 3, [] { ShadowsEnabled = DetailedShadows = 0; },
         [] { return double(ShadowsEnabled * 10 + DetailedShadows); }, 0},
        {"skid marks plain", 9, RETURN, 1, [] { SkidMarksEnabled = SkidTextures = 0; },
         [] { return double(SkidMarksEnabled * 10 + SkidTextures); }, 10},
        {"lamp lights far", 10, RETURN, 2, [] { LampLights = LampLightsFar = 0; },
         [] { return double(LampLights * 10 + LampLightsFar); }, 11},
        {"fog toggles", 12, RETURN, 1, [] { FogEnabled = 0; }, [] { return double(FogEnabled); }, 1},
        {"draw distance up to its end", 15, RIGHT, 1, [] { DrawDistance = 42000; }, [] { return double(DrawDistance); },
         45000},
        {"and no further", 15, RIGHT, 3, [] { DrawDistance = 42000; }, [] { return double(DrawDistance); }, 45000},
        {"draw distance down", 15, LEFT, 2, [] { DrawDistance = 30000; }, [] { return double(DrawDistance); }, 24000},
        {"mirror distance stops at 42000", 14, RIGHT, 5, [] { MirrorDistance = 36000; },
         [] { return double(MirrorDistance); }, 42000},
        {"mirror distance stops at 15000", 14, LEFT, 5, [] { MirrorDistance = 18000; },
         [] { return double(MirrorDistance); }, 15000},
        {"pedestrians up", 16, RIGHT, 3, [] { MaxPedestrians = 62; }, [] { return double(MaxPedestrians); }, 64},
        {"pedestrians down", 16, LEFT, 2, [] { MaxPedestrians = 1; }, [] { return double(MaxPedestrians); }, 0},
        {"traffic right", 17, RIGHT, 1, [] { MaxTrafficCars = 40; }, [] { return double(MaxTrafficCars); }, 56},
        {"traffic left", 17, LEFT, 1, [] { MaxTrafficCars = 40; }, [] { return double(MaxTrafficCars); }, 24},
        {"traffic at most 64", 17, RIGHT, 2, [] { MaxTrafficCars = 56; }, [] { return double(MaxTrafficCars); }, 64},
        {"night brightness at most 3", 18, RIGHT, 5, [] { NightBrightness = 1; },
         [] { return double(NightBrightness); }, 3},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // The preset is set again for every case, since the case before has left it custom and the
        // check below would then pass without any change.
        DetailPreset = 2;
        c.before();
        for (int i = 0; i < c.times; i++) ChangeOptionRow(&DetailScreen, c.row, c.direction);
        EXPECT_EQ(c.setting(), c.expected);
        EXPECT_EQ(DetailPreset, CUSTOM_DETAIL_PRESET);
    }
}

TEST_F(OptionScreenTest, APresetReplacesEverySetting) {
    DetailPreset = 3;
    SmokeEnabled = 0;
    // Preset 3 is the last, so Return wraps to 0 and loads that preset's values over the ones in
    // force.
    ChangeOptionRow(&DetailScreen, 0, RETURN);
    EXPECT_EQ(DetailPreset, 0u);
    EXPECT_EQ(DrawDistance, 15000.0f);
    EXPECT_EQ(MaxPedestrians, 8);
    EXPECT_EQ(MaxTrafficCars, 16);
    ChangeOptionRow(&DetailScreen, 0, RETURN);
    EXPECT_EQ(DetailPreset, 1u);
    DetailPreset = CUSTOM_DETAIL_PRESET;
    ChangeOptionRow(&DetailScreen, 0, RETURN);
    EXPECT_EQ(DetailPreset, 0u) << "from custom the presets start again";
}

TEST_F(OptionScreenTest, KnobsSitAtTheSettingsFraction) {
    MaxTrafficCars = 40;
    // Written past the end of the range to stand for a stored value, then clamped before the
    // screen is refreshed, so one refresh serves both knob checks below.
    DrawDistance = 50000;
    ClampDetailSettings();
    EXPECT_EQ(DrawDistance, 45000.0f) << "a stored distance past the end is kept at the end";
    ChangeOptionRow(&DetailScreen, 17, 2);
    // The fourth slider's knob: (40 - 16) / 48 of the travel past the bar's start.
    EXPECT_STREQ(OptionStatics[7].name, "SLIDEBOX");
    // (40 - 16) / 48 is 0.5, and half of the travel of 116 is 58, which puts the knob at x 527.
    EXPECT_EQ(OptionStatics[7].x, 467 + 2 + 58);
    // Slider rows are 24 apart, so the fourth one lies three steps below the first, at y 383.
    EXPECT_EQ(OptionStatics[7].y, 311 + 24 * 3);
    EXPECT_EQ(OptionStatics[3].x, 467 + 2 + 116) << "the draw distance at its end";
    EXPECT_EQ(KnobOffset(0.5f), 58);
}

TEST_F(OptionScreenTest, GameOptionsStepThroughTheirStates) {
    CopDifficulty = 2;
    ChangeOptionRow(&GameOptionsScreen, 0, RETURN);
    EXPECT_EQ(CopDifficulty, 0u);
    HandlingAssist = 0;
    ChangeOptionRow(&GameOptionsScreen, 1, RETURN);
    EXPECT_EQ(HandlingAssist, 1u);
    MoviesEnabled = 1;
    ChangeOptionRow(&GameOptionsScreen, 3, RETURN);
    EXPECT_EQ(MoviesEnabled, 0u);

    FrameRateLock = 0;
    FrameRateSync = 0;
    // A divisor left over from earlier must not matter: the first Return from the unlocked state
    // has to start at 50fps, not at the third rate.
    FrameRateDivisor = 3;
    // The rates are 50 divided by 1 to 5 with the fraction dropped, so 50 / 3 shows as 16 and 50 /
    // 4 as 12.
    const std::vector<std::string> shown = {"50fps", "25fps", "16fps", "12fps", "10fps"};
    for (const std::string& text : shown) {
        ChangeOptionRow(&GameOptionsScreen, 2, RETURN);
        EXPECT_EQ(ValueOf(GameOptionsScreen, 2), text);
        EXPECT_EQ(FrameRateLock, 1u);
        EXPECT_EQ(FrameRateSync, 0u);
    }
    // After the fifth divisor comes the synchronised state, then off, then 50fps again, which
    // makes a cycle of seven states.
    ChangeOptionRow(&GameOptionsScreen, 2, RETURN);
    EXPECT_EQ(FrameRateSync, 1u);
    ChangeOptionRow(&GameOptionsScreen, 2, RETURN);
    EXPECT_EQ(FrameRateLock, 0u) << "from the synchronised state: off";
    EXPECT_EQ(FrameRateSync, 0u);
    ChangeOptionRow(&GameOptionsScreen, 2, RETURN);
    EXPECT_EQ(ValueOf(GameOptionsScreen, 2), "50fps");
    EXPECT_EQ(FrameRateDivisor, 1u);
}

TEST_F(OptionScreenTest, SoundOptionsChangeTheirSettings) {
    SampleBits = 16;
    // The rate and the bits are separate settings on separate rows, so both are given known values
    // before either row is pressed.
    SampleRate = 44100;
    ChangeOptionRow(&SoundOptionsScreen, 7, RETURN);
    EXPECT_EQ(SampleRate, 22050u);
    EXPECT_EQ(SampleBits, 16u) << "the rate keeps the bits";
    EXPECT_EQ(ValueOf(SoundOptionsScreen, 7), "22050Hz");
    ChangeOptionRow(&SoundOptionsScreen, 6, RETURN);
    EXPECT_EQ(SampleBits, 8u);
    EXPECT_EQ(ValueOf(SoundOptionsScreen, 6), "8bit");
    SpeakerConfig = 4;
    ChangeOptionRow(&SoundOptionsScreen, 8, RETURN);
    EXPECT_EQ(SpeakerConfig, 0u);
    DopplerEnabled = 1;
    ChangeOptionRow(&SoundOptionsScreen, 5, RETURN);
    EXPECT_EQ(DopplerEnabled, 0u);
    SoundEffectsEnabled = 1;
    ChangeOptionRow(&SoundOptionsScreen, 3, RETURN);
    EXPECT_EQ(SoundEffectsEnabled, 0u);

    EffectsVolume = 1.0f;
    // Volume moves in steps of 1/64 between 0 and 1, so a press to the right at 1 changes nothing
    // and one to the left gives 63/64.
    ChangeOptionRow(&SoundOptionsScreen, 9, RIGHT);
    EXPECT_EQ(EffectsVolume, 1.0f);
    ChangeOptionRow(&SoundOptionsScreen, 9, LEFT);
    EXPECT_FLOAT_EQ(EffectsVolume, 63.0f / 64.0f);
    MusicVolume = 0.0f;
    ChangeOptionRow(&SoundOptionsScreen, 10, LEFT);
    EXPECT_EQ(MusicVolume, 0.0f);
    ChangeOptionRow(&SoundOptionsScreen, 10, RETURN);
    EXPECT_EQ(MusicVolume, 0.0f) << "Return on a slider changes nothing";
}

TEST_F(OptionScreenTest, ControlsStayOnTheKeyboardWithoutAJoystick) {
    InputDevice = INPUT_DEVICE_KEYBOARD;
    // The count belongs to the machine the test runs on, so it is kept and put back at the end;
    // the checks between are EXPECTs, which do not leave the test when they fail.
    const int32_t sticks = JoystickCount;
    JoystickCount = 0;
    ChangeOptionRow(&ControlsScreen, 0, RETURN);
    EXPECT_EQ(InputDevice, uint32_t(INPUT_DEVICE_KEYBOARD));
    AnalogueSteeringOption = 0;
    JoystickDeadZone = 2;
    ChangeOptionRow(&ControlsScreen, 3, RETURN);
    ChangeOptionRow(&ControlsScreen, 4, RETURN);
    EXPECT_EQ(AnalogueSteeringOption, 0u) << "the joystick rows do nothing with the keyboard";
    EXPECT_EQ(JoystickDeadZone, 2u);
    JoystickCount = sticks;
}

TEST(BindingTest, ClashesAreFoundAmongTheBoundSlotsOnly) {
    uint8_t keys[KEY_BINDING_COUNT];
    std::memcpy(keys, DefaultKeyBindings, sizeof keys);
    EXPECT_EQ(KeyBindingsClash(keys), 0);
    keys[0] = keys[5];  // a view-distance key is not bound here
    EXPECT_EQ(KeyBindingsClash(keys), 0);
    // Slots 0 and 5 still hold the same key here, so it is the pair 17 and 4 that turns the answer
    // to 1.
    keys[17] = keys[4];
    EXPECT_EQ(KeyBindingsClash(keys), 1);

    uint8_t map[JOYSTICK_MAP_COUNT];
    std::memcpy(map, DefaultJoystickMap, sizeof map);
    EXPECT_EQ(JoystickMapClashes(map), 0);
    map[3] = map[7] = JOY_CONTROL_NONE;
    EXPECT_EQ(JoystickMapClashes(map), 0) << "two actions may both be none";
    // Slot 7 stays at none, so the clash found is the real control shared by slots 3 and 0.
    map[3] = map[0];
    EXPECT_EQ(JoystickMapClashes(map), 1);
}

}  // namespace
