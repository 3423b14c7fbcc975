// The real varnix binary walked through every front-end screen, a career mission's HUD and its
// pause pages in each of the six languages, with the drawn-text log on: no line it draws is a
// placeholder or a missing text, and none runs off the 640 x 480 screen. The game starts in
// French and reads "LANG.FRE", "MISSION.FRE" and "KEYS.FRE"; a run in another language puts that
// language's files in their place, so the words come through the same loading as at start-up.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "datakit/languages.h"
#include "platform/text.h"
#include "support/picture.h"
#include "support/program.h"
#include "support/testdir.h"

namespace {

// A key pressed gap frames after the previous one; a null key takes a picture instead.
struct WALK_STEP {
    int gap;
    const char* key;
    const char* picture = nullptr;
};

constexpr int SCREEN = 20;  // a screen fading out and the next fading in: twelve frames
constexpr int ITEM = 8;     // a step within a screen

const WALK_STEP Walk[] = {
    // Round the main ring: every icon's caption; the quit question and back.
    {ITEM, "LEFT"}, {ITEM, "LEFT"}, {ITEM, "LEFT"}, {ITEM, "LEFT"},
    {ITEM, "LEFT"}, {ITEM, "LEFT"}, {ITEM, "LEFT"}, {ITEM, "LEFT"},
    {20, "ESCAPE"}, {ITEM, nullptr, "main_menu_quit_question"}, {8, "ESCAPE"},
    // The career menu and the career load screen.
    {SCREEN, "RETURN"}, {SCREEN, "DOWN"}, {ITEM, "RETURN"}, {SCREEN, "ESCAPE"}, {SCREEN, "ESCAPE"},
    // Options: the graphics detail screen through its presets.
    {SCREEN, "LEFT"}, {ITEM, "LEFT"}, {ITEM, "RETURN"}, {SCREEN, "RETURN"},
    {SCREEN, nullptr, "detail_screen"},
    {2, "RETURN"}, {ITEM, "RETURN"}, {ITEM, "RETURN"}, {ITEM, "RETURN"}, {ITEM, "DOWN"}, {ITEM, "RETURN"},
    {ITEM, "ESCAPE"},
    // The sound screen, the controls screen and its keyboard keys, the game options.
    {SCREEN, "DOWN"}, {ITEM, "RETURN"}, {SCREEN, nullptr, "sound_screen"}, {2, "ESCAPE"},
    {SCREEN, "DOWN"}, {ITEM, "RETURN"},
    {SCREEN, nullptr, "controls_screen"},
    {2, "DOWN"}, {ITEM, "RETURN"}, {SCREEN, nullptr, "keyboard_keys"}, {2, "ESCAPE"}, {SCREEN, "ESCAPE"},
    {SCREEN, "DOWN"}, {ITEM, "RETURN"},
    {SCREEN, "RETURN"}, {8, "RETURN"}, {8, "RETURN"}, {8, "DOWN"}, {8, "DOWN"},
    {8, "RETURN"}, {8, "RETURN"}, {8, "RETURN"}, {8, "RETURN"}, {8, "RETURN"}, {8, "RETURN"}, {8, "RETURN"},
    {ITEM, "ESCAPE"}, {SCREEN, "ESCAPE"},
    // The records: each of the five tables and its next level.
    {SCREEN, "RIGHT"}, {ITEM, "RETURN"},
    {SCREEN, "RETURN"}, {SCREEN, "RETURN"}, {ITEM, "ESCAPE"}, {SCREEN, "DOWN"},
    {ITEM, "RETURN"}, {SCREEN, "RETURN"}, {ITEM, "ESCAPE"}, {SCREEN, "DOWN"},
    {ITEM, "RETURN"}, {SCREEN, "RETURN"}, {ITEM, "ESCAPE"}, {SCREEN, "DOWN"},
    {ITEM, "RETURN"}, {SCREEN, "RETURN"}, {ITEM, "ESCAPE"}, {SCREEN, "DOWN"},
    {ITEM, "RETURN"}, {SCREEN, "RETURN"}, {ITEM, "ESCAPE"}, {SCREEN, "ESCAPE"},
    // Take a ride and its two routes.
    {SCREEN, "LEFT"}, {ITEM, "LEFT"}, {ITEM, "RETURN"}, {SCREEN, "RETURN"}, {SCREEN, "ESCAPE"}, {SCREEN, "ESCAPE"},
    // Driving games: a level select of each layout and the lap games.
    {SCREEN, "LEFT"}, {ITEM, "RETURN"},
    {SCREEN, "RETURN"}, {SCREEN, "ESCAPE"},
    {SCREEN, "DOWN"}, {8, "DOWN"}, {8, "DOWN"}, {8, "DOWN"}, {ITEM, "RETURN"}, {SCREEN, "ESCAPE"},
    {SCREEN, "DOWN"}, {ITEM, "RETURN"}, {SCREEN, "RETURN"}, {SCREEN, "ESCAPE"}, {SCREEN, "ESCAPE"},
    {SCREEN, "ESCAPE"},
    // The secret options, training, the replays and the replay load screen.
    {SCREEN, "LEFT"}, {ITEM, "RETURN"}, {SCREEN, "ESCAPE"},
    {SCREEN, "LEFT"}, {ITEM, "RETURN"}, {SCREEN, "DOWN"}, {ITEM, "ESCAPE"},
    {SCREEN, "LEFT"}, {ITEM, "RETURN"}, {SCREEN, "RETURN"}, {SCREEN, "ESCAPE"}, {SCREEN, "ESCAPE"},
    // A new career: its first mission's HUD, the pause menu, its sound and display pages, the
    // confirmation of quitting; then back to the main menu and out through the quit question.
    {SCREEN, "LEFT"}, {ITEM, "RETURN"}, {SCREEN, "RETURN"},
    {70, "ESCAPE"}, {15, "DOWN"}, {6, "DOWN"}, {6, "RETURN"},
    {15, "ESCAPE"}, {6, "DOWN"}, {6, "RETURN"}, {15, "ESCAPE"},
    {6, "UP"}, {6, "UP"}, {6, "UP"}, {6, "UP"}, {6, "RETURN"}, {10, "LEFT"}, {10, "RETURN"},
    {60, "ESCAPE"}, {SCREEN, "ESCAPE"}, {SCREEN, "ESCAPE"}, {SCREEN, "RIGHT"}, {ITEM, "RETURN"},
};

constexpr int FIRST_KEY_FRAME = 200;

struct WALK {
    std::vector<KEY_PRESS> presses;
    std::vector<std::pair<std::string, int>> pictures;
    int lastFrame = FIRST_KEY_FRAME;
};

WALK BuildWalk() {
    WALK walk;
    for (const WALK_STEP& step : Walk) {
        walk.lastFrame += step.gap;
        if (step.key)
            walk.presses.push_back({walk.lastFrame, step.key});
        else
            walk.pictures.push_back({step.picture, walk.lastFrame});
    }
    return walk;
}

// "DrawText: x0,y0-x1,y1 text" lines of the log.
struct DRAWN_LINE {
    int x0, y0, x1, y1;
    std::string text;
};

std::vector<DRAWN_LINE> ReadDrawnLines(const std::string& log) {
    std::vector<DRAWN_LINE> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        DRAWN_LINE drawn{};
        int used = 0;
        if (std::sscanf(line.c_str(), "DrawText: %d,%d-%d,%d %n", &drawn.x0, &drawn.y0, &drawn.x1, &drawn.y1, &used) != 4)
            continue;
        drawn.text = line.substr(size_t(used));
        lines.push_back(drawn);
    }
    return lines;
}

bool WasDrawn(const std::vector<DRAWN_LINE>& lines, const std::string& text) {
    for (const DRAWN_LINE& line : lines)
        if (line.text == text) return true;
    return false;
}

class LanguageWalkTest : public testing::TestWithParam<int> {
protected:
    void SetUp() override { ASSERT_EQ(RunDataKit(), 0); }
    TestDirectory dir;
};

TEST_P(LanguageWalkTest, EveryScreenPageAndHudLineIsRealWordsOnTheScreen) {
    const int language = GetParam();
#if defined(__SANITIZE_ADDRESS__)
    // Under the sanitizers one walk is enough to catch a line drawn past the frame buffer: the
    // German one, whose words are the longest.
    if (language != 2) GTEST_SKIP() << "the sanitizer build walks the German screens only";
#endif
    const char* code = LanguageCodes[language];
    for (const char* kind : {"LANG.", "MISSION.", "KEYS."})
        WriteBytes(std::string(kind) + "FRE", ReadBytes(std::string(kind) + code));
    const WALK walk = BuildWalk();
    WriteBytes("input.txt", BuildKeyScript(walk.presses));
    std::string shots = "VARNIX_SHOTS=";
    for (const auto& [name, frame] : walk.pictures) shots += std::to_string(frame) + ",";
    const int exitAfter = walk.lastFrame + 200;
    RUN_RESULT run = RunProgram(VARNIX_BINARY, {},
                                {"VARNIX_HEADLESS=1", "VARNIX_TICK_PER_FRAME=1", "VARNIX_TEXT_LOG=1", "VARNIX_INPUT=input.txt",
                                 "VARNIX_EXIT_AFTER=" + std::to_string(exitAfter), shots});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_FALSE(PathExists("frame_" + std::to_string(exitAfter - 1) + ".bmp"))
        << "the walk ended through the quit question";

    const std::vector<DRAWN_LINE> lines = ReadDrawnLines(ReadBytes("debug.log"));
    const std::regex placeholder("(MISSION )?TEXT [0-9]{3}|Lang\\.\\? missing!|Mission\\.\\? missing!");
    for (const DRAWN_LINE& line : lines) {
        EXPECT_FALSE(std::regex_search(line.text, placeholder)) << code << ": " << line.text;
        EXPECT_TRUE(line.x0 >= 0 && line.x1 <= 640 && line.y0 >= 0 && line.y1 <= 480)
            << code << ": " << line.text << " at " << line.x0 << "," << line.y0 << "-" << line.x1 << "," << line.y1;
    }
    // The walk reached every screen: each one's title or first label was drawn in the language.
    const int reached[] = {3, 23, 118, 37, 228, 272, 58, 66, 84, 25, 33, 34, 35, 110, 97, 89, 111, 121,
                           99, 101, 104, 119, 150, 156, 157, 170};
    for (int line : reached) EXPECT_TRUE(WasDrawn(lines, GetInterfaceLine(code, line))) << code << " line " << line;

    if (language != 1 && language != 2) return;
    for (const auto& [name, frame] : walk.pictures) {
        // The key names follow the keyboard layout of the language index, which start-up fixes
        // at French: only the French picture shows the keys a player of that language has.
        if (name == "keyboard_keys" && language != 1) continue;
        EXPECT_TRUE(MatchesPicture(std::string("words_") + name + "_" + code, ReadShot(frame, 1))) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageWalkTest, testing::Range(0, LANGUAGE_COUNT),
                         [](const testing::TestParamInfo<int>& info) { return std::string(LanguageCodes[info.param]); });

}  // namespace
