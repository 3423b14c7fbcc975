// Every row of every option screen, played through the real binary: Left, Right and Return on
// each row, then out through the options menu, which writes "config.dat". Each row must have
// changed its own setting and nothing else, so the file must equal the one it started from
// with exactly the rows' changes made.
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

constexpr int FIRST_KEY_FRAME = 200, KEY_GAP = 6, SCREEN_CHANGE_FRAMES = 30;
// A row's key list: no key while a screen fades out and the next one in.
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

CONFIG_DAT ReadConfigBody() {
    CONFIG_DAT body{};
    const std::string bytes = ReadBytes("config.dat");
    if (bytes.size() == sizeof(SAVE_HEADER) + sizeof body) std::memcpy(&body, bytes.data() + sizeof(SAVE_HEADER), sizeof body);
    return body;
}

void WriteConfigBody(const CONFIG_DAT& body) {
    const SAVE_HEADER header = {CONFIG_MAGIC, ByteSum(&body, sizeof body)};
    WriteBytes("config.dat", std::string(reinterpret_cast<const char*>(&header), sizeof header) +
                                 std::string(reinterpret_cast<const char*>(&body), sizeof body));
}

std::string DescribeDifferences(const CONFIG_DAT& expected, const CONFIG_DAT& got) {
    std::string text;
    const auto* a = reinterpret_cast<const unsigned char*>(&expected);
    const auto* b = reinterpret_cast<const unsigned char*>(&got);
    for (const FIELD& field : ConfigFields)
        if (std::memcmp(a + field.offset, b + field.offset, field.size) != 0) text += std::string(" ") + field.name;
    return text;
}

// The main menu's options icon, the screen's line of the options menu, the rows, then Escape
// twice: back to the options menu and to the main menu, which writes the file; then quit.
std::vector<KEY_PRESS> BuildScreenKeys(const SCREEN& screen) {
    std::vector<KEY_PRESS> presses = {{FIRST_KEY_FRAME, "LEFT"}, {FIRST_KEY_FRAME + 10, "LEFT"}, {FIRST_KEY_FRAME + 30, "RETURN"}};
    int frame = FIRST_KEY_FRAME + 60;
    for (int line = 0; line < screen.optionsLine; line++, frame += 10) presses.push_back({frame, "DOWN"});
    presses.push_back({frame, "RETURN"});
    frame += 50;
    for (const ROW& row : screen.rows)
        for (const char* key : row.keys) {
            if (std::string(key) == WAIT) {
                frame += SCREEN_CHANGE_FRAMES;
                continue;
            }
            presses.push_back({frame, key});
            frame += KEY_GAP;
        }
    for (const char* key : {"ESCAPE", "ESCAPE", "ESCAPE", "RIGHT", "RETURN"}) {
        frame += 24;
        presses.push_back({frame, key});
    }
    return presses;
}

void CheckScreen(const SCREEN& screen) {
    SCOPED_TRACE(screen.name);
    CONFIG_DAT before = ReadConfigBody();
    screen.start(before);
    WriteConfigBody(before);
    CONFIG_DAT expected = before;
    for (const ROW& row : screen.rows) row.change(expected);

    const std::vector<KEY_PRESS> presses = BuildScreenKeys(screen);
    WriteBytes("input.txt", BuildKeyScript(presses));
    const int lastFrame = presses.back().frame + 80;
    RUN_RESULT run = RunProgram(VARNIX_BINARY, {}, {"VARNIX_HEADLESS=1", "VARNIX_INPUT=input.txt",
                                "VARNIX_EXIT_AFTER=" + std::to_string(lastFrame)});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_FALSE(PathExists("frame_" + std::to_string(lastFrame - 1) + ".bmp"));
    const CONFIG_DAT got = ReadConfigBody();
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
        << "fields not as the rows left them:" << DescribeDifferences(expected, got);
}

class OptionRowsTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(RunDataKit(), 0); }
    TestDirectory dir;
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
TEST_F(OptionRowsTest, EveryDetailRowChangesItsOwnSetting) {
    const SCREEN detail = {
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
    CheckScreen(detail);
}

// Left and Right do nothing on the sound screen's rows but the two volume sliders; Return steps
// each of the others.
TEST_F(OptionRowsTest, EverySoundRowChangesItsOwnSetting) {
    const SCREEN sound = {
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
    CheckScreen(sound);
}

TEST_F(OptionRowsTest, EveryGameOptionRowChangesItsOwnSetting) {
    const SCREEN game = {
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
    CheckScreen(game);
}

// Without a joystick the joystick rows change nothing; the keyboard row's binding screen takes a
// new key for its first binding.
TEST_F(OptionRowsTest, EveryControlsRowChangesItsOwnSetting) {
    const SCREEN controls = {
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
    CheckScreen(controls);
}

}  // namespace
