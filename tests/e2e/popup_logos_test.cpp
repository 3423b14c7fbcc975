// The race pop-ups in the real program: the career's street race (its script put in place of
// the driving games' first Miami checkpoint run, so the menus reach it in a few seconds) counts
// down 3-2-1, shows GO, CHECKPOINT at its second gate and FINISHED at the line. The logos are
// chosen by the game's language index, which start-up sets to French whatever words the text
// files hold; a run in another language puts that language's files in place of the French ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"
#include "support/picture.h"
#include "support/program.h"
#include "support/testdir.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

// The frames of the drive (the race's first frame is 435) where each logo stands face on, and
// one between them with none.
struct LOGO_SHOT {
    const char* name;
    int frame;
};
constexpr LOGO_SHOT LogoShots[] = {{"3", 443}, {"GO", 500}, {"CHECKPOINT", 805}, {"FINISHED", 905}};
constexpr int PLAIN_FRAME = 520;
constexpr int LAST_FRAME = 910;

// The menus to the checkpoint run on Miami's first level, then the throttle held; the car moves
// from the GO.
std::string BuildRaceInput() {
    std::string input = BuildKeyScript({{200, "LEFT"},
                                        {210, "LEFT"},
                                        {220, "LEFT"},
                                        {230, "LEFT"},
                                        {250, "RETURN"},
                                        {300, "DOWN"},
                                        {310, "DOWN"},
                                        {330, "RETURN"},
                                        {390, "RETURN"}});
    return input + "450 APOSTROPHE down\n";
}

// Near-white pixels in the middle of a quarter shot, where the logos stand: the road, the car
// and the HUD have next to none there.
int CountLogoPixels(const Picture& picture) {
    int count = 0;
    for (int y = picture.height * 30 / 100; y < picture.height * 62 / 100; y++)
        for (int x = picture.width * 15 / 100; x < picture.width * 85 / 100; x++) {
            const uint16_t p = picture.At(x, y);
            if ((p >> 11) >= 25 && ((p >> 5) & 63) >= 50 && (p & 31) >= 25) count++;
        }
    return count;
}

struct RACE_RUN {
    std::vector<Picture> logos;  // LogoShots' frames, in order
    Picture plain;
    std::string log;
};

RACE_RUN RunRace(const char* languageCode) {
    RACE_RUN run;
    EXPECT_EQ(RunDataKit(), 0);
    for (const char* kind : {"LANG.", "MISSION.", "KEYS."})
        WriteBytes(std::string(kind) + "FRE", ReadBytes(std::string(kind) + languageCode));
    WriteBytes("Scripts/Missions/Mission71.dms", ReadBytes("Scripts/Missions/Mission7.dms"));
    WriteBytes("input.txt", BuildRaceInput());
    std::string shots = "VARNIX_SHOTS=" + std::to_string(PLAIN_FRAME);
    for (const LOGO_SHOT& shot : LogoShots) shots += "," + std::to_string(shot.frame);
    const RUN_RESULT result = RunProgram(VARNIX_BINARY, {},
                                         {"VARNIX_HEADLESS=1", "VARNIX_TICK_PER_FRAME=1", "VARNIX_INPUT=input.txt",
                                          "VARNIX_EXIT_AFTER=" + std::to_string(LAST_FRAME), shots});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    for (const LOGO_SHOT& shot : LogoShots) run.logos.push_back(ReadQuarterShot(shot.frame));
    run.plain = ReadQuarterShot(PLAIN_FRAME);
    run.log = ReadBytes("debug.log");
    return run;
}

// The four logo shots side by side in pairs, for the picture file.
Picture BuildSheet(const std::vector<Picture>& shots) {
    const int w = shots[0].width, h = shots[0].height;
    Picture sheet{2 * w, 2 * h, std::vector<uint16_t>(size_t(4 * w * h), 0)};
    for (size_t i = 0; i < shots.size() && i < 4; i++)
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                sheet.pixels[size_t((int(i / 2) * h + y) * sheet.width + int(i % 2) * w + x)] = shots[i].At(x, y);
    return sheet;
}

class PopupRaceTest : public testing::TestWithParam<int> {};

TEST_P(PopupRaceTest, TheRaceCountsDownAndShowsGoCheckpointAndFinished) {
    const int language = GetParam();
    // The world tests draw the same logos of the kit's levels through the sanitized drawer.
    if (SANITIZED) GTEST_SKIP() << "a race of the sanitized program takes two minutes";
    TestDirectory dir;
    const RACE_RUN run = RunRace(LanguageCodes[language]);
    EXPECT_EQ(run.log.find("FAILED"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("Attempting to load: Scripts\\Missions\\Mission71.dms"), std::string::npos) << run.log;
    ASSERT_EQ(run.plain.width, 160);
    const int plain = CountLogoPixels(run.plain);
    EXPECT_LT(plain, 20) << "no logo between GO and the first gate";
    for (size_t i = 0; i < run.logos.size(); i++) {
        ASSERT_EQ(run.logos[i].width, 160) << LogoShots[i].name;
        EXPECT_GT(CountLogoPixels(run.logos[i]), 40) << LogoShots[i].name << " is drawn";
    }
    EXPECT_TRUE(MatchesPicture(std::string("popup_race_") + (language == 0 ? "english" : "german"), BuildSheet(run.logos)));
}

INSTANTIATE_TEST_SUITE_P(Languages, PopupRaceTest, testing::Values(0, 2), [](const auto& info) {
    return std::string(LanguageCodes[info.param]);
});

}  // namespace
