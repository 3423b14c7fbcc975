/*
 * Checks how the game's settings are packed into config.dat, read back and limited to usable
 * values, and how defaults, detail presets and the per-game reset change them. The settings are
 * globals: PackConfig gathers them into a CONFIG_DAT, WriteConfig stores that behind a header with
 * magic and byte sum, and ReadConfig verifies the file before the values reach the globals again.
 * Tests compare whole bodies or raw snapshots of the globals, so an unexpected change in a field
 * they did not name is also found. Since the state is shared, the fixture sets the conditions for
 * file access and then installs the defaults before each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "datakit/config_writer.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "platform/debug.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "support/testdir.h"

namespace {

// Sound device numbers 0 and 1 are valid in these tests. The fixed count keeps the range checks
// independent of the machine's hardware.
constexpr int32_t TEST_SOUND_DEVICES = 2;
constexpr size_t CONFIG_FILE_SIZE = sizeof(SAVE_HEADER) + sizeof(CONFIG_DAT);

std::string AsBytes(const void* data, size_t size) { return std::string(static_cast<const char*>(data), size); }

// Builds the expected file image apart from WriteConfig. The sum is taken over the body passed in,
// so an edited body or a foreign magic still comes with a matching sum.
std::string MakeConfigFile(const CONFIG_DAT& body, uint32_t magic = CONFIG_MAGIC) {
    const SAVE_HEADER header = {magic, ByteSum(&body, sizeof body)};
    return AsBytes(&header, sizeof header) + AsBytes(&body, sizeof body);
}

// The body is not initialised here. Comparing two results byte by byte therefore relies on
// PackConfig filling the structure completely, any padding included.
CONFIG_DAT PackedSettings() {
    CONFIG_DAT body;
    PackConfig(&body);
    return body;
}

// The storage of every setting that "config.dat" carries, to clear and compare them without going
// through the code under test.
struct SETTING {
    // The address of the global itself, so that clearing writes to the live setting and a snapshot
    // reads its current value.
    void* at;
    size_t size;
};

template <class T>
SETTING Setting(T& value) {
    // Because the parameter is a reference, an array arrives as an array and not as a pointer, and
    // sizeof covers all its elements, as the key bindings and secret unlocks need.
    return {&value, sizeof value};
}

// The display width and height, the live KEY_BINDINGS and CdVolume are left out because reading
// the file derives them from other settings; the round-trip test checks those by hand. A new
// setting in the file belongs both here and in ApplyDistinctSettings, or its loss would go
// unnoticed.
const SETTING Settings[] = {
    Setting(RenderDeviceIndex), Setting(DisplayModeIndex), Setting(DisplayDepth), Setting(InputDevice),
    Setting(SavedKeyBindings), Setting(JoystickButtonMap), Setting(ShadowsEnabled), Setting(SmokeEnabled),
    Setting(DebrisEnabled), Setting(MirrorEnabled), Setting(SkidTextures), Setting(SkidMarksEnabled),
    Setting(CarShineEnabled), Setting(LensFlareEnabled), Setting(LampsOn), Setting(TranslucencyEnabled),
    Setting(RadarEnabled), Setting(SoundEffectsEnabled), Setting(CdMusicEnabled), Setting(DopplerEnabled),
    Setting(EffectsVolume), Setting(MusicVolume), Setting(CitiesUnlocked), Setting(AnalogueSteeringOption),
    Setting(JoystickDeadZone), Setting(NightBrightness), Setting(DrawDistance), Setting(MirrorDistance),
    Setting(ViewWindowScale), Setting(MaxPedestrians), Setting(ForceFeedbackEnabled), Setting(LampLights),
    Setting(FogEnabled), Setting(DetailedShadows), Setting(TrafficColours), Setting(MoviesEnabled),
    Setting(HandlingAssist), Setting(CopDifficulty), Setting(FrameRateLock), Setting(FrameRateSync),
    Setting(FrameRateDivisor), Setting(DetailPreset), Setting(LampLightsFar), Setting(SampleBits),
    Setting(SampleRate), Setting(SpeakerConfig), Setting(SecretUnlocks), Setting(MaxTrafficCars),
    Setting(SoundDevice), Setting(SoundBufferMode), Setting(EaxEnabled), Setting(TripleBufferOption),
    Setting(No8BitTexturesOption),
};

void ClearSettings() {
    // Zero bytes give zero for the integers and for the floats, so one loop serves the different
    // types.
    for (const SETTING& setting : Settings) std::memset(setting.at, 0, setting.size);
}

std::string SnapshotSettings() {
    std::string bytes;
    // The table's fixed order makes two snapshots comparable as plain strings. Floats are compared
    // by their bits, so even a small rounding change on the way through the file would count.
    for (const SETTING& setting : Settings) bytes += AsBytes(setting.at, setting.size);
    return bytes;
}

// Every setting non-zero (so that one left out of the file cannot pass for a cleared one), in
// its range and, where it has one, away from its default; the keyboard, because no joystick can
// be selected here.
void ApplyDistinctSettings() {
    RenderDeviceIndex = 1;
    // Mode 4 is 1024 x 768, which lets the round-trip test check the derived size.
    DisplayModeIndex = 4;
    DisplayDepth = 32;
    InputDevice = 0;
    // The bindings rise and the joystick map falls, so elements that are shifted, or the two
    // arrays exchanged, give a different snapshot.
    for (int i = 0; i < KEY_BINDING_COUNT; ++i) SavedKeyBindings[i] = uint8_t(0x10 + i);
    for (int i = 0; i < JOYSTICK_MAP_COUNT; ++i) JoystickButtonMap[i] = uint8_t(20 - i);
    ShadowsEnabled = SmokeEnabled = DebrisEnabled = MirrorEnabled = SkidTextures = SkidMarksEnabled = 1;
    CarShineEnabled = LensFlareEnabled = LampsOn = TranslucencyEnabled = RadarEnabled = 1;
    SoundEffectsEnabled = CdMusicEnabled = DopplerEnabled = 1;
    // Quarters are exact in binary, so the volumes come back bit for bit.
    EffectsVolume = 0.25f, MusicVolume = 0.75f;
    CitiesUnlocked = 3, AnalogueSteeringOption = 1, JoystickDeadZone = 3, NightBrightness = 2;
    // The distances lie inside the limits applied on reading; a value outside them would be
    // changed and the round trip would fail for the wrong reason.
    DrawDistance = 20000.0f, MirrorDistance = 25000.0f, ViewWindowScale = 0.6f;
    MaxPedestrians = 40, MaxTrafficCars = 50;
    ForceFeedbackEnabled = LampLights = FogEnabled = DetailedShadows = TrafficColours = MoviesEnabled = 1;
    HandlingAssist = 1, CopDifficulty = 2, FrameRateLock = FrameRateSync = 1;
    FrameRateDivisor = 3, DetailPreset = 2, LampLightsFar = 1, SampleBits = 16, SampleRate = 44100;
    SpeakerConfig = 3;
    for (int i = 0; i < SECRET_UNLOCK_COUNT; ++i) SecretUnlocks[i] = uint32_t(i + 1);
    SoundDevice = 1, SoundBufferMode = 2, EaxEnabled = 1, TripleBufferOption = 1, No8BitTexturesOption = 1;
}

class ConfigTest : public testing::Test {
protected:
    // ReadConfig and WriteConfig leave the file alone unless the front end is in use and no replay
    // is being watched, so both flags are set first. The defaults do not touch the pedestrian and
    // traffic counts, DetailPreset or RenderDeviceIndex, which may still hold values from an
    // earlier test; tests that depend on those set them.
    void SetUp() override {
        UseFrontEnd = 1;
        WatchingReplay = 0;
        SoundDeviceCount = TEST_SOUND_DEVICES;
        SetDefaultConfig();
    }
    TestDirectory dir;
};

TEST(ConfigByteSum, AddsEveryByteAsUnsigned) {
    // 255 + 255 + 128 = 638. If the bytes were added as signed char, the total would be -1 - 1 -
    // 128 = -130.
    const uint8_t high[] = {0xff, 0xff, 0x80};
    const uint8_t small[] = {1, 2, 3};
    // 268 * 255 = 68340, just over the 65535 that a 16-bit sum could hold.
    const std::vector<uint8_t> wide(268, 0xff);
    EXPECT_EQ(ByteSum(high, 0), 0u);
    EXPECT_EQ(ByteSum(small, sizeof small), 6u);
    EXPECT_EQ(ByteSum(high, sizeof high), 638u) << "bytes above 0x7f must not count as negative";
    EXPECT_EQ(ByteSum(wide.data(), wide.size()), 268u * 255u) << "the sum is wider than 16 bits";
}

TEST_F(ConfigTest, EverySettingSurvivesTheFile) {
    ApplyDistinctSettings();
    // Packed before the settings are cleared, so it stays a record of what the file should
    // contain.
    const CONFIG_DAT written = PackedSettings();
    ASSERT_EQ(WriteConfig(), 1);
    const std::string file = ReadBytes("config.dat");
    ASSERT_EQ(file.size(), CONFIG_FILE_SIZE);
    // Compares header and body with an image built independently, so a wrong sum or magic is
    // caught at the writing end too.
    EXPECT_EQ(file, MakeConfigFile(written));

    const std::string settings = SnapshotSettings();
    // All stored settings and the live key bindings are wiped, so whatever is found afterwards
    // must have come from the file.
    ClearSettings();
    std::memset(KEY_BINDINGS, 0, sizeof KEY_BINDINGS);

    ASSERT_EQ(ReadConfig(), 1);
    EXPECT_EQ(SnapshotSettings(), settings);
    // The size is not in the snapshot: it follows from display mode 4.
    EXPECT_EQ(DisplayWidth, 1024);
    EXPECT_EQ(DisplayHeight, 768);
    EXPECT_EQ(AsBytes(KEY_BINDINGS, sizeof KEY_BINDINGS), AsBytes(SavedKeyBindings, sizeof SavedKeyBindings));
    EXPECT_EQ(AsBytes(&ConfigBody, sizeof ConfigBody), AsBytes(&written, sizeof written));
    // The product is 49151.25, which gives 49151.
    EXPECT_EQ(CdVolume, 49151) << "0.75 x 65535 rounded to the nearest";
}

TEST_F(ConfigTest, AJoystickIsStoredInTheLowByteOfTheInputWord) {
    // The word holds 2 in its low byte and 3 in the byte above. Just the 2 may reach the
    // inputDevice field.
    InputDevice = 0x302;
    EXPECT_EQ(PackedSettings().inputDevice, 2u);
}

TEST_F(ConfigTest, TheDataKitConfigReadsBackOnTheGlideDevice) {
    // Starting away from the defaults shows that the writer puts in its own values and does not
    // store whatever happens to be set.
    ApplyDistinctSettings();
    ASSERT_EQ(WriteDefaultConfig(dir.path.c_str()), 1);
    // Packed after the call because the writer leaves the settings it stored in the globals, which
    // makes them the right reference for the file.
    const CONFIG_DAT written = PackedSettings();
    EXPECT_EQ(ReadBytes("config.dat"), MakeConfigFile(written));

    // Set to 0 so that the 1 expected below has to come from the file.
    RenderDeviceIndex = 0;
    ASSERT_EQ(ReadConfig(), 1);
    EXPECT_EQ(RenderDeviceIndex, 1u);
    EXPECT_EQ(DisplayModeIndex, uint32_t(DEFAULT_DISPLAY_MODE));
    EXPECT_EQ(AsBytes(SavedKeyBindings, KEY_BINDING_COUNT), AsBytes(DefaultKeyBindings, KEY_BINDING_COUNT));
}

TEST_F(ConfigTest, TheDefaultsAreTheTablesAndPresetOneWithTheCountsKept) {
    // Everything is zeroed first, so a default that was not installed reads as 0.
    ClearSettings();
    // These four get odd values because SetDefaultConfig must leave them alone, although it
    // applies preset 1 for the other detail settings.
    MaxPedestrians = 5, MaxTrafficCars = 7, DetailPreset = 4, RenderDeviceIndex = 1;
    SetDefaultConfig();
    // The values are turned into doubles so that integers and floats fit one table. The conversion
    // is exact for these types, so the comparison can be exact as well.
    const struct {
        const char* name;
        double value;
        double expected;
    } cases[] = {
        {"DisplayModeIndex", double(DisplayModeIndex), DEFAULT_DISPLAY_MODE},
        {"InputDevice", double(InputDevice), 0},
        {"SoundEffectsEnabled", double(SoundEffectsEnabled), 1},
        {"CdMusicEnabled", double(CdMusicEnabled), 1},
        {"DopplerEnabled", double(DopplerEnabled), 1},
        {"EffectsVolume", double(EffectsVolume), 1.0},
        {"MusicVolume", double(MusicVolume), 1.0},
        {"CitiesUnlocked", double(CitiesUnlocked), 2},
        {"ViewWindowScale", double(ViewWindowScale), 1.0},
        {"ForceFeedbackEnabled", double(ForceFeedbackEnabled), 0},
        {"MoviesEnabled", double(MoviesEnabled), 1},
        {"HandlingAssist", double(HandlingAssist), 1},
        {"CopDifficulty", double(CopDifficulty), 1},
        {"FrameRateLock", double(FrameRateLock), 1},
        {"FrameRateSync", double(FrameRateSync), 1},
        {"FrameRateDivisor", double(FrameRateDivisor), 1},
        {"SampleBits", double(SampleBits), 8},
        {"SampleRate", double(SampleRate), 22050},
        {"SpeakerConfig", double(SpeakerConfig), 0},
        {"DrawDistance (preset 1)", double(DrawDistance), 30000},
        {"SkidMarksEnabled (preset 1)", double(SkidMarksEnabled), 1},
        {"FogEnabled (preset 1)", double(FogEnabled), 0},
        {"MaxPedestrians (kept)", double(MaxPedestrians), 5},
        {"MaxTrafficCars (kept)", double(MaxTrafficCars), 7},
        {"DetailPreset (left)", double(DetailPreset), 4},
        {"RenderDeviceIndex (left)", double(RenderDeviceIndex), 1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value, c.expected) << c.name;
    EXPECT_EQ(AsBytes(SavedKeyBindings, KEY_BINDING_COUNT), AsBytes(DefaultKeyBindings, KEY_BINDING_COUNT));
    EXPECT_EQ(AsBytes(JoystickButtonMap, JOYSTICK_MAP_COUNT), AsBytes(DefaultJoystickMap, JOYSTICK_MAP_COUNT));
}

TEST_F(ConfigTest, DamagedFilesInstallTheDefaults) {
    const CONFIG_DAT stored = PackedSettings();
    const std::string good = MakeConfigFile(stored);
    // One field differs from the good body, and MakeConfigFile gives it a matching sum. Such a
    // file is accepted: the sum detects damage, not deliberate edits.
    CONFIG_DAT changed = stored;
    changed.copDifficulty = 2;
    const std::string sumOffByOne = [&] {
        std::string bytes = good;
        // Byte 4 is the lowest byte of the stored sum, right after the magic. The body stays good.
        bytes[4] = char(bytes[4] + 1);
        return bytes;
    }();
    const struct {
        const char* name;
        bool present;
        std::string bytes;
        int accepted;
    } cases[] = {
        {"missing", false, "", 0},
        {"empty", true, "", 0},
        {"header only", true, good.substr(0, sizeof(SAVE_HEADER)), 0},
        {"short by one byte", true, good.substr(0, good.size() - 1), 0},
        {"bad magic", true, MakeConfigFile(stored, CONFIG_MAGIC ^ 1u), 0},
        {"a career save's magic", true, MakeConfigFile(stored, SAVE_GAME_MAGIC), 0},
        {"sum off by one", true, sumOffByOne, 0},
        {"body byte changed, sum adjusted", true, MakeConfigFile(changed), 1},
    };

    // The reference is made by the same steps as in the cases below: distinct settings, then
    // defaults. What the defaults leave alone therefore matches too, such as 40 pedestrians, 50
    // traffic cars and DetailPreset 2. Taken from any other starting state, the snapshot would
    // differ in those fields.
    ApplyDistinctSettings();
    SetDefaultConfig();
    const std::string defaults = SnapshotSettings();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's file must not survive into a case that expects none.
        std::remove("config.dat");
        if (c.present) WriteBytes("config.dat", c.bytes);
        // Puts non-default values back, so a refused file has something to replace with the
        // defaults.
        ApplyDistinctSettings();
        EXPECT_EQ(ReadConfig(), c.accepted);
        if (c.accepted) {
            const CONFIG_DAT after = PackedSettings();
            EXPECT_EQ(CopDifficulty, 2u);
            // The whole body is compared, so the accepted file has to bring in all its fields and
            // not just the changed one.
            EXPECT_EQ(AsBytes(&after, sizeof after), AsBytes(&changed, sizeof changed));
        } else {
            EXPECT_EQ(SnapshotSettings(), defaults);
        }
    }
}

TEST_F(ConfigTest, NeitherReadNorWrittenOutsideTheFrontEndOrDuringAReplay) {
    const struct {
        int32_t useFrontEnd;
        int32_t watchingReplay;
    } cases[] = {{0, 0}, {1, 1}, {0, 1}};
    // The content would normally be refused and replaced by the defaults. That makes it a probe:
    // if ReadConfig opened the file at all, the settings would change.
    WriteBytes("config.dat", "damaged");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "UseFrontEnd " << c.useFrontEnd << " WatchingReplay " << c.watchingReplay);
        UseFrontEnd = c.useFrontEnd;
        WatchingReplay = c.watchingReplay;
        ApplyDistinctSettings();
        // Reading reports success though nothing is read, so a caller goes on with the settings in
        // memory. Writing reports 0 and leaves the old bytes in place.
        EXPECT_EQ(ReadConfig(), 1);
        EXPECT_EQ(CopDifficulty, 2u) << "a damaged file must not bring in the defaults";
        EXPECT_EQ(WriteConfig(), 0);
        EXPECT_EQ(ReadBytes("config.dat"), "damaged");
    }
}

// --- Checks on reading --------------------------------------------------------------------------

constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();

// One edit to a good body and the live value it should lead to. The members are plain function
// pointers, which the lambdas convert to because they capture nothing.
struct CLAMP_CASE {
    const char* name;
    void (*edit)(CONFIG_DAT&);
    // Reads the global after unpacking, not the body, since the correction is made on the way into
    // the live settings.
    double (*read)();
    double expected;
};

// There are two kinds of correction. Counts and ranges move to the nearest limit: 1000 traffic
// cars become 64, view scale 0 becomes 0.2. Where a nearby value would mean nothing, or the value
// is NaN, a fixed replacement is used: mode 9 becomes mode 2, 12 bits become 8, and a bad volume
// becomes 0.5, not the 1.0 of the defaults. NaN has its own cases because it compares false with
// both limits. The music volume reaches the CD as 0.25 * 65535 = 16383.75, rounded to 16384.
const CLAMP_CASE ClampCases[] = {
    {"effects volume NaN", [](CONFIG_DAT& b) { b.effectsVolume = NOT_A_NUMBER; },
     [] { return double(EffectsVolume); }, 0.5},
    {"effects volume 1.0", [](CONFIG_DAT& b) { b.effectsVolume = 1.0f; }, [] { return double(EffectsVolume); }, 1.0},
    {"effects volume 0.0", [](CONFIG_DAT& b) { b.effectsVolume = 0.0f; }, [] { return double(EffectsVolume); }, 0.0},
    {"effects volume 1.5", [](CONFIG_DAT& b) { b.effectsVolume = 1.5f; }, [] { return double(EffectsVolume); }, 0.5},
    {"effects volume below 0", [](CONFIG_DAT& b) { b.effectsVolume = -0.1f; },
     [] { return double(EffectsVolume); }, 0.5},
    {"music volume NaN", [](CONFIG_DAT& b) { b.musicVolume = NOT_A_NUMBER; }, [] { return double(MusicVolume); }, 0.5},
    {"music volume to the CD", [](CONFIG_DAT& b) { b.musicVolume = 0.25f; }, [] { return double(CdVolume); }, 16384},
    {"rate 11025", [](CONFIG_DAT& b) { b.sampleRate = 11025; }, [] { return double(SampleRate); }, 22050},
    {"rate 44100", [](CONFIG_DAT& b) { b.sampleRate = 44100; }, [] { return double(SampleRate); }, 44100},
    {"bits 16", [](CONFIG_DAT& b) { b.sampleBits = 16; }, [] { return double(SampleBits); }, 16},
    {"bits 12", [](CONFIG_DAT& b) { b.sampleBits = 12; }, [] { return double(SampleBits); }, 8},
    {"sound device == count", [](CONFIG_DAT& b) { b.soundDevice = TEST_SOUND_DEVICES; },
     [] { return double(SoundDevice); }, 0},
    {"last sound device", [](CONFIG_DAT& b) { b.soundDevice = TEST_SOUND_DEVICES - 1; },
     [] { return double(SoundDevice); }, 1},
    {"joystick that can't be selected",
     [](CONFIG_DAT& b) {
         // Value 2 asks for a joystick, and the index names one that cannot be selected, so the
         // input falls back to device 0, the keyboard.
         b.inputDevice = 2;
         b.joystickIndex = 7;
     },
     [] { return double(InputDevice); }, 0},
    {"input device 5", [](CONFIG_DAT& b) { b.inputDevice = 5; }, [] { return double(InputDevice); }, 0},
    {"display mode 9", [](CONFIG_DAT& b) { b.displayModeIndex = 9; }, [] { return double(DisplayModeIndex); }, 2},
    {"display mode 9 width", [](CONFIG_DAT& b) { b.displayModeIndex = 9; }, [] { return double(DisplayWidth); }, 640},
    {"display mode 9 height", [](CONFIG_DAT& b) { b.displayModeIndex = 9; }, [] { return double(DisplayHeight); }, 480},
    {"display mode 7", [](CONFIG_DAT& b) { b.displayModeIndex = 7; }, [] { return double(DisplayWidth); }, 640},
    {"display mode 6", [](CONFIG_DAT& b) { b.displayModeIndex = 6; }, [] { return double(DisplayHeight); }, 1200},
    {"traffic 1000", [](CONFIG_DAT& b) { b.maxTrafficCars = 1000; }, [] { return double(MaxTrafficCars); }, 64},
    {"traffic -5", [](CONFIG_DAT& b) { b.maxTrafficCars = -5; }, [] { return double(MaxTrafficCars); }, 0},
    {"pedestrians 65", [](CONFIG_DAT& b) { b.maxPedestrians = 65; }, [] { return double(MaxPedestrians); }, 64},
    {"pedestrians -1", [](CONFIG_DAT& b) { b.maxPedestrians = -1; }, [] { return double(MaxPedestrians); }, 0},
    {"frame divisor 0", [](CONFIG_DAT& b) { b.frameRateDivisor = 0; }, [] { return double(FrameRateDivisor); }, 1},
    {"frame divisor 9", [](CONFIG_DAT& b) { b.frameRateDivisor = 9; }, [] { return double(FrameRateDivisor); }, 5},
    {"frame divisor 3", [](CONFIG_DAT& b) { b.frameRateDivisor = 3; }, [] { return double(FrameRateDivisor); }, 3},
    {"cities 9", [](CONFIG_DAT& b) { b.citiesUnlocked = 9; }, [] { return double(CitiesUnlocked); }, 4},
    {"cities 0", [](CONFIG_DAT& b) { b.citiesUnlocked = 0; }, [] { return double(CitiesUnlocked); }, 1},
    {"analogue 7", [](CONFIG_DAT& b) { b.analogueSteeringOption = 7; },
     [] { return double(AnalogueSteeringOption); }, 1},
    {"dead zone 200", [](CONFIG_DAT& b) { b.joystickDeadZone = 200; }, [] { return double(JoystickDeadZone); }, 4},
    {"night brightness 4", [](CONFIG_DAT& b) { b.nightBrightness = 4; }, [] { return double(NightBrightness); }, 3},
    {"speakers 5", [](CONFIG_DAT& b) { b.speakerConfig = 5; }, [] { return double(SpeakerConfig); }, 4},
    {"buffer mode 3", [](CONFIG_DAT& b) { b.soundBufferMode = 3; }, [] { return double(SoundBufferMode); }, 2},
    {"cop difficulty 3", [](CONFIG_DAT& b) { b.copDifficulty = 3; }, [] { return double(CopDifficulty); }, 2},
    {"detail preset 5", [](CONFIG_DAT& b) { b.detailPreset = 5; }, [] { return double(DetailPreset); }, 4},
    {"view scale NaN", [](CONFIG_DAT& b) { b.viewWindowScale = NOT_A_NUMBER; },
     [] { return double(ViewWindowScale); }, 1.0},
    {"view scale 0", [](CONFIG_DAT& b) { b.viewWindowScale = 0.0f; }, [] { return double(ViewWindowScale); }, 0.2f},
    {"view scale 3", [](CONFIG_DAT& b) { b.viewWindowScale = 3.0f; }, [] { return double(ViewWindowScale); }, 1.0},
    {"view scale 0.5", [](CONFIG_DAT& b) { b.viewWindowScale = 0.5f; }, [] { return double(ViewWindowScale); }, 0.5},
    {"draw distance NaN", [](CONFIG_DAT& b) { b.drawDistance = NOT_A_NUMBER; },
     [] { return double(DrawDistance); }, 30000},
    {"draw distance 100", [](CONFIG_DAT& b) { b.drawDistance = 100.0f; }, [] { return double(DrawDistance); }, 15000},
    {"draw distance 1e9", [](CONFIG_DAT& b) { b.drawDistance = 1e9f; }, [] { return double(DrawDistance); }, 45000},
    {"mirror distance NaN", [](CONFIG_DAT& b) { b.mirrorDistance = NOT_A_NUMBER; },
     [] { return double(MirrorDistance); }, 15000},
    {"mirror distance 50000", [](CONFIG_DAT& b) { b.mirrorDistance = 50000.0f; },
     [] { return double(MirrorDistance); }, 42000},
    {"key to the live bindings", [](CONFIG_DAT& b) { b.keyBindings[6] = 0x1e; },
     [] { return double(KEY_BINDINGS[6]); }, 0x1e},
};

TEST_F(ConfigTest, ReadingChecksEveryFieldThatIsAnIndexOrARange) {
    const CONFIG_DAT base = PackedSettings();
    for (const CLAMP_CASE& c : ClampCases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so edits do not add up and a failure points to one field.
        CONFIG_DAT body = base;
        c.edit(body);
        // Unpacks directly, without a file or a sum, because the limits are what is being tested.
        UnpackConfig(&body);
        // Values that began as floats must be expected as floats: the table uses 0.2f because the
        // double 0.2 is too far from the widened float to count as equal.
        EXPECT_DOUBLE_EQ(c.read(), c.expected);
    }
}

TEST_F(ConfigTest, TheClampsKeepTheRestOfTheBody) {
    CONFIG_DAT body = PackedSettings();
    body.maxTrafficCars = 1000;
    body.displayModeIndex = 9;
    UnpackConfig(&body);
    // The raw body keeps the out-of-range 1000 while the live setting is limited. Code that needs
    // a usable value has to take the global, not ConfigBody.
    EXPECT_EQ(ConfigBody.maxTrafficCars, 1000) << "ConfigBody is the body as read";
    // The expected body is the input with just the two corrected fields replaced. Packing the
    // globals again and comparing all bytes shows that correcting one field disturbs no other.
    CONFIG_DAT expected = body;
    expected.maxTrafficCars = MAX_TRAFFIC_CARS;
    expected.displayModeIndex = DEFAULT_DISPLAY_MODE;
    const CONFIG_DAT after = PackedSettings();
    EXPECT_EQ(AsBytes(&after, sizeof after), AsBytes(&expected, sizeof expected));
}

// --- Detail presets and the per-game reset --------------------------------------------------------

TEST_F(ConfigTest, DetailPresetsSetTheirTable) {
    // The first switch column covers the group that comes on from preset 1, the second the group
    // from preset 2, and LampLightsFar waits for preset 3. The draw distance reaches its 45000
    // limit at preset 2, so preset 3 adds mirror distance, people and traffic instead.
    const struct {
        int preset;
        uint32_t textured, scenic, lampLightsFar;
        float mirrorDistance, drawDistance;
        int32_t pedestrians, traffic;
    } cases[] = {
        {0, 0, 0, 0, 15000.0f, 15000.0f, 8, 16},
        {1, 1, 0, 0, 15000.0f, 30000.0f, 16, 32},
        {2, 1, 1, 0, 30000.0f, 45000.0f, 32, 48},
        {3, 1, 1, 1, 42000.0f, 45000.0f, 64, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "preset " << c.preset);
        // Turns all the switches on first, so a lower preset has to switch them off actively. It
        // also sets DetailPreset to 2, which the last check expects to find unchanged.
        ApplyDistinctSettings();
        SetDetailPreset(c.preset, 0);
        // Shadows and radar stay on even in the lowest preset; what varies is the detail of the
        // shadows.
        EXPECT_EQ(ShadowsEnabled, 1u);
        EXPECT_EQ(RadarEnabled, 1u);
        for (uint32_t value : {DetailedShadows, SmokeEnabled, DebrisEnabled, CarShineEnabled, TrafficColours,
                               SkidTextures, SkidMarksEnabled})
            EXPECT_EQ(value, c.textured);
        for (uint32_t value : {LensFlareEnabled, LampsOn, MirrorEnabled, LampLights, FogEnabled, TranslucencyEnabled})
            EXPECT_EQ(value, c.scenic);
        EXPECT_EQ(LampLightsFar, c.lampLightsFar);
        EXPECT_EQ(MirrorDistance, c.mirrorDistance);
        EXPECT_EQ(DrawDistance, c.drawDistance);
        EXPECT_EQ(MaxPedestrians, c.pedestrians);
        EXPECT_EQ(MaxTrafficCars, c.traffic);
        EXPECT_EQ(DetailPreset, 2u) << "the caller stores the preset";
    }
}

TEST_F(ConfigTest, KeepCountsLeavesTheTrafficAndPedestrianLimits) {
    MaxPedestrians = 5, MaxTrafficCars = 7;
    // A second argument of 1 keeps the counts, as SetDefaultConfig needs. LampLightsFar is checked
    // to show that the rest of the preset was still applied.
    SetDetailPreset(3, 1);
    EXPECT_EQ(MaxPedestrians, 5);
    EXPECT_EQ(MaxTrafficCars, 7);
    EXPECT_EQ(LampLightsFar, 1u);
    // The same call with 0 does replace the counts, so the earlier result was due to the argument.
    SetDetailPreset(0, 0);
    EXPECT_EQ(MaxPedestrians, 8);
    EXPECT_EQ(MaxTrafficCars, 16);
}

TEST_F(ConfigTest, APresetOutsideTheTableChangesNothing) {
    ApplyDistinctSettings();
    const CONFIG_DAT before = PackedSettings();
    // 4 is a value that DetailPreset itself may hold, as the limits on reading show, but the table
    // ends at 3. Both this and -1 must be turned away before they are used as an index.
    SetDetailPreset(4, 0);
    SetDetailPreset(-1, 0);
    const CONFIG_DAT after = PackedSettings();
    EXPECT_EQ(AsBytes(&after, sizeof after), AsBytes(&before, sizeof before));
}

// Pointers to the globals let one loop dirty them and another check them. A new per-game flag that
// must start at zero belongs in this list.
int32_t* const ResetToZero[] = {
    &LeadCarModel, &LeadCarPalette, &CarCollisionsOff, &HelicopterOn, &LoadedCity, &CopRespawn,
    &DarkNight, &TrainingGame, &ChasePlayback, &TrailRecording, &UseBadGuyModel, &ChaseHqMode,
    &CratesOn, &HeavyImpactCount, &PlayerDamage, &StartCarDamage, &ChaseModeHits, &PlayerCarSunk,
    &Dawn, &Dusk, &CarLightsOn,
};
// Kept apart from the list above because these four survive the reset in game mode 4.
int32_t* const Weather[] = {&Night, &Raining, &Lightning, &FogOn};

TEST_F(ConfigTest, TheGameResetKeepsAReplaysWeather) {
    // The weather is set to 7 beforehand: mode 0 clears it, and mode 4 has to leave the 7 in
    // place.
    const struct {
        int32_t gameMode;
        int32_t weatherAfter;
    } cases[] = {{0, 0}, {4, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "GameMode " << c.gameMode);
        for (int32_t* value : ResetToZero) *value = 7;
        for (int32_t* value : Weather) *value = 7;
        // The first three start at the opposite of their reset values, so a reset that skipped
        // them would show. UseCopModel and DebugTextOff go to 1, not 0, and LampsOn is a stored
        // setting that the reset turns off as well.
        UseCopModel = 0, DebugTextOff = 0, LampsOn = 1, MissionNumber = 7;
        GameMode = c.gameMode;
        ResetGameState();
        for (int32_t* value : ResetToZero) EXPECT_EQ(*value, 0);
        for (int32_t* value : Weather) EXPECT_EQ(*value, c.weatherAfter);
        EXPECT_EQ(UseCopModel, 1);
        EXPECT_EQ(DebugTextOff, 1);
        EXPECT_EQ(LampsOn, 0u);
        EXPECT_EQ(MissionNumber, 7) << "not part of the reset";
    }
    // The loop ends in mode 4, and later tests share this global.
    GameMode = 0;
}

}  // namespace
