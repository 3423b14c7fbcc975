/*
 * Tests how language files become the two line tables, InterfaceText and MissionText, and how
 * lines without text get a placeholder. The first tests write small files and load them with
 * LoadTextFile, whose second argument picks the table (0 interface, 1 mission); later ones go
 * through LanguageIndex and LoadLanguage. The fixture brackets each test with memory tracking, so
 * a leaked buffer fails it as well. The last tests check the kit's own texts.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "datakit/languages.h"
#include "datakit/text_lines.h"
#include "platform/general.h"
#include "platform/text.h"
#include "support/testdir.h"

namespace {

class TextTest : public testing::Test {
protected:
    void SetUp() override { InitMemoryTracking(); }
    // Frees the texts before counting, so a test may end with files still loaded; what remains
    // then is a leak.
    void TearDown() override {
        FreeLanguage();
        EXPECT_EQ(MemoryInUse, 0);
    }
    TestDirectory dir;
};

TEST_F(TextTest, LinesAreSplitAtLineEndsWithTrailingControlBytesCut) {
    // The length is the whole file's size: Hello and World with two bytes of line end each make
    // 14.
    const struct {
        const char* bytes;
        size_t length;
        const char* first;
        const char* second;
    } cases[] = {
        {"Hello\r\nWorld\r\n", 14, "Hello", "World"},
        {"Hello\r\nWorld", 12, "Hello", "World"},  // a last line without a line end is whole
        {"\nSecond\n", 8, "", "Second"},          // an empty line is empty, not missing
        {"Tab\t\r\n\x01\x02\n", 9, "Tab", ""},    // an all-control line becomes empty
        {"Caf\xe9 cr\xe8me\n", 11, "Caf\xe9 cr\xe8me", "Lang.? missing!"},
    };
    for (const auto& c : cases) {
        WriteBytes("LANG.ENG", std::string(c.bytes, c.length));
        // The next case loads over this one without a free between, so a reload that kept the old
        // buffer would show in TearDown.
        LoadTextFile("LANG.ENG", 0);
        EXPECT_STREQ(InterfaceText[0], c.first) << c.bytes;
        EXPECT_STREQ(InterfaceText[1], c.second) << c.bytes;
        EXPECT_STREQ(InterfaceText[TEXT_LINE_COUNT - 1], "Lang.? missing!");
    }
}

TEST_F(TextTest, FreedTextsLeaveNoLinePointingIntoTheirBuffers) {
    WriteBytes("LANG.ENG", "Quit\nYes\n");
    WriteBytes("MISSION.ENG", "Delivered.\n");
    LoadTextFile("LANG.ENG", 0);
    LoadTextFile("MISSION.ENG", 1);
    FreeLanguage();
    // Checked here as well, because TearDown frees a second time and must find nothing left to do.
    EXPECT_EQ(MemoryInUse, 0);
    EXPECT_STREQ(InterfaceText[0], "Lang.? missing!");
    EXPECT_STREQ(MissionText[0], "Mission.? missing!");
}

TEST_F(TextTest, OnlyTheFirstLinesAreUsedAndMissingFilesFillEveryLine) {
    std::string many;
    for (int i = 0; i < 400; i++) many += "line " + std::to_string(i) + "\n";
    WriteBytes("MISSION.GER", many);
    LoadTextFile("MISSION.GER", 1);
    EXPECT_STREQ(MissionText[0], "line 0");
    EXPECT_STREQ(MissionText[TEXT_LINE_COUNT - 1], "line 349");

    // No such file was written. The table is still full from the load before, so a stale line
    // would be caught.
    LoadTextFile("MISSION.XXX", 1);
    for (const char* line : MissionText) EXPECT_STREQ(line, "Mission.? missing!");
    WriteBytes("LANG.SPA", "");
    LoadTextFile("LANG.SPA", 0);
    EXPECT_STREQ(InterfaceText[0], "Lang.? missing!");
}

TEST_F(TextTest, LanguageIndexChoosesTheFilesAndIsResetWhenOutOfRange) {
    WriteBytes("LANG.ENG", "english\n");
    WriteBytes("MISSION.ENG", "mission\n");
    WriteBytes("LANG.ITA", "italiano\n");
    LanguageIndex = 9;
    LoadLanguage();
    EXPECT_EQ(LanguageIndex, 0);
    EXPECT_STREQ(InterfaceText[0], "english");
    EXPECT_STREQ(MissionText[0], "mission");
    // Index 4 has an interface file but no mission file, so the mission table must show the
    // placeholder and not keep the English text.
    LanguageIndex = 4;
    LoadLanguage();
    EXPECT_STREQ(InterfaceText[0], "italiano");
    EXPECT_STREQ(MissionText[0], "Mission.? missing!");
}

TEST_F(TextTest, TheKitsLanguageFilesGiveEveryLine) {
    ASSERT_EQ(WriteLanguageFiles("."), 1);
    for (int index = 0; index < LANGUAGE_COUNT; index++) {
        LanguageIndex = index;
        LoadLanguage();
        for (int line = 0; line < TEXT_LINE_COUNT; line++) {
            EXPECT_EQ(InterfaceText[line], GetInterfaceLine(LanguageCodes[index], line));
            EXPECT_EQ(MissionText[line], GetMissionLine(LanguageCodes[index], line));
        }
    }
    LanguageIndex = 1;
    LoadLanguage();
    EXPECT_NE(std::string(InterfaceText[TEXT_CANT_START]).find("config.dat"), std::string::npos);
}

// A line missing in one language would quietly show the English; a byte outside the printable
// ASCII range has no glyph in the kit's fonts and would be drawn as a gap.
TEST_F(TextTest, TheKitWritesEveryLineInEachLanguageWithCharactersItsFontsDraw) {
    for (const auto& [lines, count] : {std::pair<const TEXT_LINE*, size_t>{InterfaceLines, InterfaceLineCount}, {MissionLines, MissionLineCount}}) {
        std::set<int> numbers;
        for (size_t i = 0; i < count; i++) {
            const TEXT_LINE& line = lines[i];
            SCOPED_TRACE(line.line);
            EXPECT_TRUE(numbers.insert(line.line).second) << "given twice";
            EXPECT_GE(line.line, 0);
            EXPECT_LT(line.line, TEXT_LINE_COUNT);
            for (int language = 0; language < LANGUAGE_COUNT; language++) {
                const char* text = line.text[language];
                // Null marks a line without text in that language, accepted for index 5 alone; the
                // continue keeps the null from being read below.
                if (!text) {
                    EXPECT_EQ(language, 5) << LanguageCodes[language] << " is missing";
                    continue;
                }
                EXPECT_NE(*text, 0) << LanguageCodes[language];
                // A byte such as 0xe9 fails whether char is signed (-23) or unsigned (233).
                for (const char* c = text; *c; c++) EXPECT_TRUE(*c >= 32 && *c <= 126) << LanguageCodes[language] << ": " << text;
            }
        }
    }
}

}  // namespace
