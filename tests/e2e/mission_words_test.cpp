// A driving game's HUD through the real program in the language it starts in, French, with the
// drawn-text log on: the bars carry their French names and the message line and the dash speak
// French, and no mission line is drawn in its English wording.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "datakit/languages.h"
#include "datakit/text_lines.h"
#include "support/program.h"
#include "support/testdir.h"

namespace {

struct HUD_RUN {
    const char* name;
    int downs;  // presses of Down on the driving-games screen
    int lastFrame;
    std::vector<int> lines;  // the mission lines the HUD shows by then
};

// The getaway starts with both bars and its order on the message line; the checkpoint run's
// dash names the markers once its 3-2-1-GO is over.
const HUD_RUN Runs[] = {
    {"getaway", 0, 480, {26, 27, 18}},
    {"checkpoint_run", 2, 720, {26, 82}},
};

// Past the boot pictures, round the ring to the driving games, down to the type, Miami 1.
std::string BuildInput(int downs) {
    std::vector<KEY_PRESS> presses = {{200, "LEFT"}, {210, "LEFT"}, {220, "LEFT"}, {230, "LEFT"}, {250, "RETURN"}};
    int frame = 300;
    for (int i = 0; i < downs; i++, frame += 10) presses.push_back({frame, "DOWN"});
    presses.push_back({frame + 10, "RETURN"});
    presses.push_back({frame + 70, "RETURN"});
    return BuildKeyScript(presses);
}

std::vector<std::string> ReadDrawnTexts(const std::string& log) {
    std::vector<std::string> texts;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0, used = 0;
        if (std::sscanf(line.c_str(), "DrawText: %d,%d-%d,%d %n", &x0, &y0, &x1, &y1, &used) == 4)
            texts.push_back(line.substr(size_t(used)));
    }
    return texts;
}

bool WasDrawn(const std::vector<std::string>& texts, const std::string& text) {
    for (const std::string& drawn : texts)
        if (drawn == text) return true;
    return false;
}

class MissionWordsTest : public testing::TestWithParam<HUD_RUN> {};

TEST_P(MissionWordsTest, TheHudOfAFrenchGameSpeaksFrench) {
    const HUD_RUN& run = GetParam();
#if defined(__SANITIZE_ADDRESS__)
    // The sanitized program runs ten times slower; the getaway meets the same by-id texts.
    if (run.downs != 0) GTEST_SKIP() << "the sanitizer build plays the getaway only";
#endif
    TestDirectory dir;
    ASSERT_EQ(RunDataKit(), 0);
    WriteBytes("input.txt", BuildInput(run.downs));
    const RUN_RESULT result = RunProgram(VARNIX_BINARY, {},
                                         {"VARNIX_HEADLESS=1", "VARNIX_TICK_PER_FRAME=1", "VARNIX_TEXT_LOG=1",
                                          "VARNIX_INPUT=input.txt", "VARNIX_EXIT_AFTER=" + std::to_string(run.lastFrame)});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    const std::string log = ReadBytes("debug.log");
    ASSERT_NE(log.find(">> LoadMission Complete - Routine Terminated <<"), std::string::npos) << log;
    const std::vector<std::string> texts = ReadDrawnTexts(log);
    for (int line : run.lines) EXPECT_TRUE(WasDrawn(texts, GetMissionLine("FRE", line))) << GetMissionLine("FRE", line);
    // Any mission line the French words differ from, drawn in English, is a text the kit left
    // untranslated.
    for (size_t i = 0; i < MissionLineCount; i++) {
        const std::string english = GetMissionLine("ENG", MissionLines[i].line);
        if (english == GetMissionLine("FRE", MissionLines[i].line)) continue;
        EXPECT_FALSE(WasDrawn(texts, english)) << english;
    }
}

INSTANTIATE_TEST_SUITE_P(Miami, MissionWordsTest, testing::ValuesIn(Runs),
                         [](const testing::TestParamInfo<HUD_RUN>& info) { return std::string(info.param.name); });

}  // namespace
