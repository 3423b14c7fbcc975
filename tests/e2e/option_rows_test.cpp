// Every row of every option screen, played through the real binary: Left, Right and Return on
// each row, then out through the options menu, which writes "config.dat". Each row must have
// changed its own setting and nothing else, so the file must equal the one it started from
// with exactly the rows' changes made. The same screens run inside the motel of a career,
// opened from its options menu, and must change the same settings there.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "frontend/config.h"
#include "support/program.h"
#include "support/testdir.h"

namespace {

// A row's key list: no key while one screen gives way to the next.
constexpr const char* WAIT = "WAIT";

struct FIELD {
    const char* name;
    size_t offset, size;
};
#define CONFIG_FIELD(member) {#member, offsetof(CONFIG_DAT, member), sizeof(CONFIG_DAT::member)}
const FIELD ConfigFields[] = {
    CONFIG_FIELD(renderDeviceIndex),    CONFIG_FIELD(displayModeIndex),     CONFIG_FIELD(displayDepth),
    CONFIG_FIELD(inputDevice),          CONFIG_FIELD(keyBindings),          CONFIG_FIELD(joystickButtonMap),
    CONFIG_FIELD(joystickIndex),        CONFIG_FIELD(shadowsEnabled),       CONFIG_FIELD(smokeEnabled),
    CONFIG_FIELD(debrisEnabled),        CONFIG_FIELD(mirrorEnabled),        CONFIG_FIELD(skidTextures),
    CONFIG_FIELD(skidMarksEnabled),     CONFIG_FIELD(carShineEnabled),      CONFIG_FIELD(lensFlareEnabled),
    CONFIG_FIELD(lampsOn),              CONFIG_FIELD(translucencyEnabled),  CONFIG_FIELD(radarEnabled),
    CONFIG_FIELD(soundEffectsEnabled),  CONFIG_FIELD(cdMusicEnabled),       CONFIG_FIELD(dopplerEnabled),
    CONFIG_FIELD(effectsVolume),        CONFIG_FIELD(musicVolume),          CONFIG_FIELD(citiesUnlocked),
    CONFIG_FIELD(analogueSteeringOption), CONFIG_FIELD(joystickDeadZone),   CONFIG_FIELD(nightBrightness),
    CONFIG_FIELD(drawDistance),         CONFIG_FIELD(mirrorDistance),       CONFIG_FIELD(viewWindowScale),
    CONFIG_FIELD(maxPedestrians),       CONFIG_FIELD(forceFeedbackEnabled), CONFIG_FIELD(lampLights),
    CONFIG_FIELD(fogEnabled),           CONFIG_FIELD(detailedShadows),      CONFIG_FIELD(trafficColours),
    CONFIG_FIELD(moviesEnabled),        CONFIG_FIELD(handlingAssist),       CONFIG_FIELD(copDifficulty),
    CONFIG_FIELD(frameRateLock),        CONFIG_FIELD(frameRateSync),        CONFIG_FIELD(frameRateDivisor),
    CONFIG_FIELD(detailPreset),         CONFIG_FIELD(lampLightsFar),        CONFIG_FIELD(sampleBits),
    CONFIG_FIELD(sampleRate),           CONFIG_FIELD(speakerConfig),        CONFIG_FIELD(secretUnlocks),
    CONFIG_FIELD(maxTrafficCars),       CONFIG_FIELD(soundDevice),          CONFIG_FIELD(soundBufferMode),
    CONFIG_FIELD(eaxEnabled),           CONFIG_FIELD(tripleBufferOption),   CONFIG_FIELD(no8BitTexturesOption),
};
#undef CONFIG_FIELD

// One row of a screen: the keys pressed on it (the last one moves on to the next row) and what
// they must have done to the file.
struct ROW {
    const char* what;
    std::vector<const char*> keys;
    std::function<void(CONFIG_DAT&)> change;
};

struct SCREEN {
    const char* name;
    int optionsLine;  // the options menu's line that opens it
    std::function<void(CONFIG_DAT&)> start;  // what the file holds before the run
    std::vector<ROW> rows;
};

std::string DescribeDifferences(const CONFIG_DAT& expected, const CONFIG_DAT& got) {
    std::string text;
    const auto* a = reinterpret_cast<const unsigned char*>(&expected);
    const auto* b = reinterpret_cast<const unsigned char*>(&got);
    for (const FIELD& field : ConfigFields)
        if (std::memcmp(a + field.offset, b + field.offset, field.size) != 0) text += std::string(" ") + field.name;
    return text;
}

// The way a run reaches the options menu, walks it and leaves the game after the screen.
struct ROUTE {
    const char* name;
    std::vector<KEY_PRESS> toOptions;  // the last press opens the options menu
    int menuFrame;                     // the options menu takes keys from here
    int keyGap;                        // between keys on a menu or a screen
    int screenOpenFrames;              // from the options line's Return to the screen's first key
    int waitFrames;                    // a row's WAIT
    std::vector<KEY_PRESS> leaving;    // after the rows, counted from the frame after their last key
    std::vector<std::string> environment;
    const char* logLine;  // a line the run must write on the way, or none
};

// The main menu's options icon and the screen's line; after the rows Escape twice, back to the
// options menu and to the main menu, which writes the file; then the quit question.
const ROUTE FrontEnd = {
    "the front end", {{200, "LEFT"}, {210, "LEFT"}, {230, "RETURN"}}, 260, 10, 50, 40,
    {{30, "ESCAPE"}, {60, "ESCAPE"}, {90, "ESCAPE"}, {120, "RIGHT"}, {150, "RETURN"}}, {}, nullptr,
};

// A new career over a ladder whose first step is a room: the hub starts at the answering
// machine, four steps right is the options spot, and Return opens its menu after the camera's
// close-up. The screens open at once, without fades. After the rows Escape back to the motel's
// options menu and out of it, which writes the file; once the camera is back at the spot the
// motel's quit question, then the main menu's. One tick to a frame keeps the camera's moves
// and the keys in step.
const ROUTE Motel = {
    "the motel",
    {{200, "RETURN"}, {230, "RETURN"}, {330, "RIGHT"}, {340, "RIGHT"}, {350, "RIGHT"}, {360, "RIGHT"}, {380, "RETURN"}},
    440, 4, 10, 10,
    {{10, "ESCAPE"}, {20, "ESCAPE"}, {80, "ESCAPE"}, {90, "DOWN"}, {100, "RETURN"},
     {240, "ESCAPE"}, {270, "RIGHT"}, {290, "RETURN"}},
    {"VARNIX_TICK_PER_FRAME=1"}, "RunMotel: the motel opens in city 0",
};

// A room that is the career's first step and offers a mission that is never taken.
constexpr char ROOM_FIRST[] = "SETCITY [MIAMI]\nROOM\nMISSION 90\nENDROOM\nEND\n";

std::vector<KEY_PRESS> BuildScreenKeys(const SCREEN& screen, const ROUTE& route) {
    std::vector<KEY_PRESS> presses = route.toOptions;
    int frame = route.menuFrame;
    for (int line = 0; line < screen.optionsLine; line++, frame += route.keyGap) presses.push_back({frame, "DOWN"});
    presses.push_back({frame, "RETURN"});
    frame += route.screenOpenFrames;
    for (const ROW& row : screen.rows)
        for (const char* key : row.keys) {
            if (std::string(key) == WAIT) {
                frame += route.waitFrames;
                continue;
            }
            presses.push_back({frame, key});
            frame += route.keyGap;
        }
    for (const KEY_PRESS& press : route.leaving) presses.push_back({frame + press.frame, press.key});
    return presses;
}

// The frame of the first press of the key.
int FindKeyFrame(const std::vector<KEY_PRESS>& presses, const std::string& key) {
    for (const KEY_PRESS& press : presses)
        if (key == press.key) return press.frame;
    return -1;
}

// Shots: VARNIX_SHOTS frames the caller looks at after the run.
void CheckScreen(const SCREEN& screen, const ROUTE& route, const std::string& shots = "") {
    SCOPED_TRACE(std::string(screen.name) + " from " + route.name);
    CONFIG_DAT before = ReadConfigBody();
    screen.start(before);
    WriteConfigBody(before);
    CONFIG_DAT expected = before;
    for (const ROW& row : screen.rows) row.change(expected);

    const std::vector<KEY_PRESS> presses = BuildScreenKeys(screen, route);
    WriteBytes("input.txt", BuildKeyScript(presses));
    const int lastFrame = presses.back().frame + 120;
    // The frame before the window would be closed is asked for: it is written only when the
    // game is still running then.
    const std::string lateShot = "frame_" + std::to_string(lastFrame - 1) + ".bmp";
    const std::string allShots = (shots.empty() ? "" : shots + ",") + std::to_string(lastFrame - 1);
    std::vector<std::string> environment = {"VARNIX_HEADLESS=1", "VARNIX_INPUT=input.txt",
                                            "VARNIX_EXIT_AFTER=" + std::to_string(lastFrame), "VARNIX_SHOTS=" + allShots};
    environment.insert(environment.end(), route.environment.begin(), route.environment.end());
    RUN_RESULT run = RunProgram(VARNIX_BINARY, {}, environment);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_FALSE(PathExists(lateShot)) << "the game was left through its quit question";
    if (route.logLine) {
        EXPECT_NE(ReadBytes("debug.log").find(route.logLine), std::string::npos) << ReadBytes("debug.log");
    }
    const CONFIG_DAT got = ReadConfigBody();
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
        << "fields not as the rows left them:" << DescribeDifferences(expected, got);
}

class OptionRowsTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(RunDataKit(), 0); }
    TestDirectory dir;
};

class MotelOptionRowsTest : public OptionRowsTest {
protected:
    void SetUp() override {
        OptionRowsTest::SetUp();
        WriteBytes("DATA/MLADDER.DML", ROOM_FIRST);
    }
};

TEST(OptionRowsFields, TheFieldListCoversTheWholeFile) {
    size_t covered = 0;
    for (const FIELD& field : ConfigFields) {
        EXPECT_EQ(field.offset, covered) << field.name;
        covered = field.offset + field.size;
    }
    EXPECT_EQ(covered, sizeof(CONFIG_DAT));
}

// From preset 3 the preset row gives preset 0 (every detail setting off but shadows and radar,
// the distances at 15000, 8 pedestrians, 16 cars); each row then changes its own setting. Left
// and Right on a column row go to the row beside it and back; on a slider they step it.
SCREEN DetailScreen() {
    return {
        "detail", 0,
        [](CONFIG_DAT& c) {
            c.detailPreset = 3;
            c.shadowsEnabled = c.detailedShadows = c.smokeEnabled = c.debrisEnabled = c.carShineEnabled = 1;
            c.trafficColours = c.skidTextures = c.skidMarksEnabled = c.lensFlareEnabled = c.lampsOn = 1;
            c.mirrorEnabled = c.lampLights = c.fogEnabled = c.translucencyEnabled = c.lampLightsFar = c.radarEnabled = 1;
            c.mirrorDistance = 42000.0f;
            c.drawDistance = 45000.0f;
            c.maxPedestrians = 64;
            c.maxTrafficCars = 64;
            c.nightBrightness = 1;
        },
        {
            {"preset 3 to 0", {"RETURN"},
             [](CONFIG_DAT& c) {
                 c.shadowsEnabled = c.radarEnabled = 1;
                 c.detailedShadows = c.smokeEnabled = c.debrisEnabled = c.carShineEnabled = c.trafficColours = 0;
                 c.skidTextures = c.skidMarksEnabled = c.lensFlareEnabled = c.lampsOn = c.mirrorEnabled = 0;
                 c.lampLights = c.fogEnabled = c.translucencyEnabled = c.lampLightsFar = 0;
                 c.mirrorDistance = c.drawDistance = 15000.0f;
                 c.maxPedestrians = 8;
                 c.maxTrafficCars = 16;
                 c.detailPreset = 4;  // what the later rows make it
             }},
            {"and beside it car shine", {"RIGHT", "RETURN", "LEFT", "DOWN"}, [](CONFIG_DAT& c) { c.carShineEnabled = 1; }},
            {"shadows simple to detailed", {"RETURN"}, [](CONFIG_DAT& c) { c.detailedShadows = 1; }},
            {"and traffic colours", {"RIGHT", "RETURN", "LEFT", "DOWN"}, [](CONFIG_DAT& c) { c.trafficColours = 1; }},
            {"smoke", {"RETURN"}, [](CONFIG_DAT& c) { c.smokeEnabled = 1; }},
            {"and skid marks off to plain", {"RIGHT", "RETURN", "LEFT", "DOWN"},
             [](CONFIG_DAT& c) { c.skidMarksEnabled = 1; }},
            {"debris", {"RETURN"}, [](CONFIG_DAT& c) { c.debrisEnabled = 1; }},
            {"and lamp lights off to near", {"RIGHT", "RETURN", "LEFT", "DOWN"}, [](CONFIG_DAT& c) { c.lampLights = 1; }},
            {"lens flare", {"RETURN"}, [](CONFIG_DAT& c) { c.lensFlareEnabled = 1; }},
            {"and radar", {"RIGHT", "RETURN", "LEFT", "DOWN"}, [](CONFIG_DAT& c) { c.radarEnabled = 0; }},
            {"lamps", {"RETURN"}, [](CONFIG_DAT& c) { c.lampsOn = 1; }},
            {"and fog", {"RIGHT", "RETURN", "LEFT", "DOWN"}, [](CONFIG_DAT& c) { c.fogEnabled = 1; }},
            {"mirror", {"RETURN"}, [](CONFIG_DAT& c) { c.mirrorEnabled = 1; }},
            {"and translucency", {"RIGHT", "RETURN", "LEFT", "DOWN"}, [](CONFIG_DAT& c) { c.translucencyEnabled = 1; }},
            {"down the right column to the sliders", {"DOWN", "DOWN", "DOWN", "DOWN", "DOWN", "DOWN", "DOWN"},
             [](CONFIG_DAT&) {}},
            {"mirror distance", {"RIGHT", "RIGHT", "LEFT", "DOWN"}, [](CONFIG_DAT& c) { c.mirrorDistance = 18000.0f; }},
            {"draw distance", {"LEFT", "RIGHT", "DOWN"}, [](CONFIG_DAT& c) { c.drawDistance = 18000.0f; }},
            {"pedestrians", {"RIGHT", "RIGHT", "LEFT", "DOWN"}, [](CONFIG_DAT& c) { c.maxPedestrians = 9; }},
            {"traffic", {"LEFT", "RIGHT", "RIGHT", "DOWN"}, [](CONFIG_DAT& c) { c.maxTrafficCars = 48; }},
            {"night brightness", {"RIGHT", "RIGHT", "RIGHT", "LEFT"}, [](CONFIG_DAT& c) { c.nightBrightness = 2; }},
        }};
}

// Left and Right do nothing on the sound screen's rows but the two volume sliders; Return steps
// each of the others.
SCREEN SoundScreen() {
    return {
        "sound", 1,
        [](CONFIG_DAT& c) {
            c.soundBufferMode = 0;
            c.eaxEnabled = 0;
            c.soundEffectsEnabled = c.cdMusicEnabled = c.dopplerEnabled = 1;
            c.sampleBits = 8;
            c.sampleRate = 22050;
            c.speakerConfig = 0;
            c.effectsVolume = 1.0f;
            c.musicVolume = 0.5f;
        },
        {
            {"the one device stays", {"LEFT", "RIGHT", "RETURN", "DOWN"}, [](CONFIG_DAT&) {}},
            {"buffer mode", {"LEFT", "RIGHT", "RETURN", "DOWN"}, [](CONFIG_DAT& c) { c.soundBufferMode = 1; }},
            {"EAX", {"LEFT", "RIGHT", "RETURN", "DOWN"}, [](CONFIG_DAT& c) { c.eaxEnabled = 1; }},
            {"effects", {"LEFT", "RIGHT", "RETURN", "DOWN"}, [](CONFIG_DAT& c) { c.soundEffectsEnabled = 0; }},
            {"CD music", {"LEFT", "RIGHT", "RETURN", "DOWN"}, [](CONFIG_DAT& c) { c.cdMusicEnabled = 0; }},
            {"Doppler", {"LEFT", "RIGHT", "RETURN", "DOWN"}, [](CONFIG_DAT& c) { c.dopplerEnabled = 0; }},
            {"sample bits", {"LEFT", "RIGHT", "RETURN", "DOWN"}, [](CONFIG_DAT& c) { c.sampleBits = 16; }},
            {"sample rate", {"LEFT", "RIGHT", "RETURN", "DOWN"}, [](CONFIG_DAT& c) { c.sampleRate = 44100; }},
            {"speakers", {"LEFT", "RIGHT", "RETURN", "DOWN"}, [](CONFIG_DAT& c) { c.speakerConfig = 1; }},
            {"effects volume, at its top", {"RIGHT", "LEFT", "LEFT", "RIGHT", "RETURN", "DOWN"},
             [](CONFIG_DAT& c) { c.effectsVolume = 63.0f / 64.0f; }},
            {"music volume", {"RIGHT", "RIGHT", "LEFT", "RETURN"}, [](CONFIG_DAT& c) { c.musicVolume = 33.0f / 64.0f; }},
        }};
}

SCREEN GameOptionsScreen() {
    return {
        "game", 3,
        [](CONFIG_DAT& c) {
            c.copDifficulty = 1;
            c.handlingAssist = 1;
            c.frameRateLock = c.frameRateSync = 1;
            c.frameRateDivisor = 3;
            c.moviesEnabled = 1;
        },
        {
            {"police", {"LEFT", "RIGHT", "RETURN", "DOWN"}, [](CONFIG_DAT& c) { c.copDifficulty = 2; }},
            {"handling assist", {"LEFT", "RIGHT", "RETURN", "DOWN"}, [](CONFIG_DAT& c) { c.handlingAssist = 0; }},
            {"frame rate: synchronised to off, divisor kept", {"LEFT", "RIGHT", "RETURN", "DOWN"},
             [](CONFIG_DAT& c) { c.frameRateLock = c.frameRateSync = 0; }},
            {"movies", {"LEFT", "RIGHT", "RETURN"}, [](CONFIG_DAT& c) { c.moviesEnabled = 0; }},
        }};
}

// The motel's own game options: the police difficulty is shown but is no row, so the rows start
// at handling assist and the difficulty must stay as it was.
SCREEN MotelGameOptionsScreen() {
    SCREEN screen = GameOptionsScreen();
    screen.rows.erase(screen.rows.begin());
    return screen;
}

// Without a joystick the joystick rows change nothing; the keyboard row's binding screen takes a
// new key for its first binding.
SCREEN ControlsScreen() {
    return {
        "controls", 2, [](CONFIG_DAT&) {},
        {
            {"the keyboard stays the device", {"LEFT", "RIGHT", "RETURN", "DOWN"}, [](CONFIG_DAT&) {}},
            {"keyboard keys: the first binding becomes Q", {"LEFT", "RIGHT", "RETURN", WAIT, "RETURN", "Q", "ESCAPE", WAIT, "DOWN"},
             [](CONFIG_DAT& c) { c.keyBindings[4] = 0x10; }},
            {"joystick buttons", {"LEFT", "RIGHT", "RETURN", "DOWN"}, [](CONFIG_DAT&) {}},
            {"analogue steering", {"LEFT", "RIGHT", "RETURN", "DOWN"}, [](CONFIG_DAT&) {}},
            {"dead zone", {"LEFT", "RIGHT", "RETURN", "DOWN"}, [](CONFIG_DAT&) {}},
            {"force feedback", {"LEFT", "RIGHT", "RETURN"}, [](CONFIG_DAT&) {}},
        }};
}

TEST_F(OptionRowsTest, EveryDetailRowChangesItsOwnSetting) { CheckScreen(DetailScreen(), FrontEnd); }
TEST_F(OptionRowsTest, EverySoundRowChangesItsOwnSetting) { CheckScreen(SoundScreen(), FrontEnd); }
TEST_F(OptionRowsTest, EveryGameOptionRowChangesItsOwnSetting) { CheckScreen(GameOptionsScreen(), FrontEnd); }
TEST_F(OptionRowsTest, EveryControlsRowChangesItsOwnSetting) { CheckScreen(ControlsScreen(), FrontEnd); }

TEST_F(MotelOptionRowsTest, EveryDetailRowChangesItsOwnSetting) { CheckScreen(DetailScreen(), Motel); }
TEST_F(MotelOptionRowsTest, EverySoundRowChangesItsOwnSetting) { CheckScreen(SoundScreen(), Motel); }
TEST_F(MotelOptionRowsTest, EveryGameOptionRowChangesItsOwnSetting) { CheckScreen(MotelGameOptionsScreen(), Motel); }
// The binding screen runs in the room too: its rows in the level's font, the focused one red,
// the room drawn while it waits for the key, and the controls screen's own rows back after it.
TEST_F(MotelOptionRowsTest, EveryControlsRowChangesItsOwnSetting) {
    const SCREEN controls = ControlsScreen();
    const int q = FindKeyFrame(BuildScreenKeys(controls, Motel), "Q");
    ASSERT_GT(q, 0);
    const int waiting = q - 2, back = q + 12;
    CheckScreen(controls, Motel, std::to_string(waiting) + "," + std::to_string(back));
    EXPECT_TRUE(MatchesPicture("motel_key_binding", ReadQuarterShot(waiting))) << "the binding screen waits for a key";
    EXPECT_TRUE(MatchesPicture("motel_controls_after_binding", ReadQuarterShot(back)))
        << "the controls screen, its keyboard row focused";
}

}  // namespace
