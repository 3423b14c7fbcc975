// The words of the kit's missions come from the language files: every script the kit writes,
// compiled by the game's own compiler, shows the player no text of its own (no INFORMPLAYER or
// ADDDASHMESSAGE with a quoted text, no assignment of a message or bar label), sets the words of
// every failure it can end in, and every line its text ids name is real wording in each of the
// six languages' mission files.
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "datakit/missions.h"
#include "datakit/missions_career.h"
#include "frontend/gvars.h"
#include "missions/mission_fixture.h"
#include "platform/text.h"
#include "support/program.h"

namespace {

// A text shown to the player that an instruction carries itself.
struct LITERAL_TEXT {
    int instruction;
    std::string text;
};

// Word 1 of an assignment is the variable; a string variable that names no file is a message or
// a bar label the player reads.
bool AssignsShownText(const SCRIPT_INSTRUCTION* instruction) {
    if (instruction->opcode != OP_SET) return false;
    const int32_t variable = GetInstructionWord(instruction, 1);
    if (variable < 0 || variable >= MISSION_VARIABLE_COUNT) return false;
    const MISSION_VARIABLE& row = MissionVariables[variable];
    return row.type == VARIABLE_STRING && !row.file_name;
}

std::vector<LITERAL_TEXT> FindLiteralTexts() {
    std::vector<LITERAL_TEXT> found;
    for (int i = 0; i < MissionProgramSize; i++) {
        const SCRIPT_INSTRUCTION* instruction = MissionProgram[i];
        if (instruction->opcode == OP_INFORMPLAYER || instruction->opcode == OP_ADDDASHMESSAGE)
            found.push_back({i, GetInstructionText(instruction, 3)});
        else if (AssignsShownText(instruction))
            found.push_back({i, GetInstructionText(instruction, 2)});
    }
    return found;
}

// The text id of a by-id instruction; NO_TEXT_ID for any other instruction.
int32_t GetTextId(const SCRIPT_INSTRUCTION* instruction) {
    switch (instruction->opcode) {
    case OP_INFORMPLAYERBYID: case OP_ADDDASHMESSAGEBYID: return GetInstructionWord(instruction, 2);
    case OP_FAILEDMESSAGEID: case OP_WINDOWMESSAGEID: case OP_LOSETAILMESSAGEID: case OP_SMASHEDMESSAGEID:
    case OP_OUTOFRANGEMESSAGEID: case OP_CARGOTAWAYMESSAGEID: case OP_OPPONENTBARID: case OP_DAMAGEBARID:
    case OP_FELONYBARID: case OP_MAXSPEEDMESSAGEID: return GetInstructionWord(instruction, 1);
    default: return NO_TEXT_ID;
    }
}

// The mission lines the program's text ids name; -1 names none.
std::set<int32_t> FindTextIds() {
    std::set<int32_t> ids;
    for (int i = 0; i < MissionProgramSize; i++)
        if (GetTextId(MissionProgram[i]) != NO_TEXT_ID) ids.insert(GetTextId(MissionProgram[i]));
    return ids;
}

bool HasInstruction(int32_t opcode) {
    for (int i = 0; i < MissionProgramSize; i++)
        if (MissionProgram[i]->opcode == opcode) return true;
    return false;
}

bool SetsText(int32_t opcode) {
    for (int i = 0; i < MissionProgramSize; i++)
        if (MissionProgram[i]->opcode == opcode && GetTextId(MissionProgram[i]) != NO_TEXT_ID) return true;
    return false;
}

// An assignment of the value (any non-zero one for -1) to the named integer or boolean variable.
bool SetsVariable(const char* name, int32_t value = -1) {
    const int variable = FindMissionVariable(name);
    for (int i = 0; i < MissionProgramSize; i++) {
        const SCRIPT_INSTRUCTION* instruction = MissionProgram[i];
        if (instruction->opcode != OP_SET || GetInstructionWord(instruction, 1) != variable) continue;
        const int32_t set = GetInstructionWord(instruction, 2);
        if (value == -1 ? set != 0 : set == value) return true;
    }
    return false;
}

// The ends the loaded mission can fail in whose text it must set, or the player reads the
// variable's default ("SMASHEDMESSAGE command missing"): a car left on its roof fails any game;
// a count-down, the dash's last band and the bomb run out of time; a script car or gang car gets
// away; a recorded chase car is lost. The window, the tail and the speed limit have messages of
// their own once a script turns them on, and a bar shown has its name.
std::vector<std::string> FindMissingWords() {
    std::vector<std::string> missing;
    if (!SetsText(OP_SMASHEDMESSAGEID)) missing.push_back("the car on its roof");
    if ((HasInstruction(OP_COUNTDOWN) || HasInstruction(OP_ADDDASHMESSAGEBYID) || CratesOn) && !SetsText(OP_FAILEDMESSAGEID))
        missing.push_back("the time running out");
    if ((HasInstruction(OP_MODELTARGETRANGE) || HasInstruction(OP_CREATEGANGCAR)) && !SetsText(OP_CARGOTAWAYMESSAGEID))
        missing.push_back("the car getting away");
    if (ChaseBaseName[0] && !SetsText(OP_OUTOFRANGEMESSAGEID)) missing.push_back("the chase car lost");
    // And the target messages of the checks it turns on.
    if (HasInstruction(OP_ENABLEWINDOW) && !SetsText(OP_WINDOWMESSAGEID)) missing.push_back("the missed window");
    if ((SetsVariable("NEEDTOLOSETAIL") || SetsVariable("MUSTBEHIDDEN")) && !SetsText(OP_LOSETAILMESSAGEID))
        missing.push_back("the tail to lose");
    if (SetsVariable("MAXSPEEDENABLE") && !SetsText(OP_MAXSPEEDMESSAGEID)) missing.push_back("the speed limit");
    // The bars: the damage bar in every game, the opponent bar with the crates, the rammed car
    // and the scare.
    if (!SetsText(OP_DAMAGEBARID)) missing.push_back("the damage bar");
    if ((CratesOn || SetsVariable("CHASEHQMODE") || SetsVariable("OBJECTIVE", 4)) && !SetsText(OP_OPPONENTBARID))
        missing.push_back("the opponent bar");
    return missing;
}

// Every script in the kit's mission directory, by mission number.
std::set<int32_t> ListKitScripts() {
    std::set<int32_t> numbers;
    for (const auto& entry : std::filesystem::directory_iterator("Scripts/Missions")) {
        int number = 0;
        char end = 0;
        if (std::sscanf(entry.path().filename().string().c_str(), "Mission%d.dm%c", &number, &end) == 2 && end == 's')
            numbers.insert(number);
    }
    return numbers;
}

using LiteralTextTest = MissionTest;

// The check finds each form a script could show a text of its own in, and passes the by-id forms
// and the texts that name files or models.
TEST_F(LiteralTextTest, EachFormOfAWrittenOutTextIsFoundAndTheIdFormsAreNot) {
    struct CASE {
        const char* line;
        const char* literal;  // null: nothing the player reads
    };
    const CASE cases[] = {
        {"INFORMPLAYER 4 \"Take the car to the docks.\"", "Take the car to the docks."},
        {"ADDDASHMESSAGE 5 \"Three markers - go!\"", "Three markers - go!"},
        {"SET DAMAGEBAR \"Damage\"", "Damage"},
        {"SET OPPONENTBAR \"Getaway car\"", "Getaway car"},
        {"FAILEDMESSAGE \"Out of time.\"", "Out of time."},
        {"SET CARGOTAWAYMESSAGE \"They got away.\"", "They got away."},
        {"SET MAXSPEEDMESSAGE \"Slow down!\"", "Slow down!"},
        {"INFORMPLAYERBYID 4 61", nullptr},
        {"ADDDASHMESSAGEBYID 5 82", nullptr},
        {"DAMAGEBARID 26", nullptr},
        {"SET CHASEFILENAME \"no_chase\"", nullptr},
        {"EVENTSCRIPT \"MIAMI_01.DES\"", nullptr},
        {"LOADTRAIL \"TRAIL59.DAT\"", nullptr},
        {"MODELBONUS 400 \"BIN1\"", nullptr},
        {"LOG \"Career: the crew is at the safe house\"", nullptr},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.line);
        ResetGame();
        ASSERT_EQ(Load(std::string("LOADMAP \"MIAMI_01.LEV\"\n") + c.line + "\nMISSIONEND\n"), 1) << ReadLog();
        const std::vector<LITERAL_TEXT> found = FindLiteralTexts();
        if (!c.literal) {
            EXPECT_TRUE(found.empty()) << found[0].text;
        } else {
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0].text, c.literal);
        }
        FreeMissionScript();
    }
}

// Each check of the failures: a script that turns the end on without its words is found, and
// the same script with them is not.
TEST_F(LiteralTextTest, EachEndOrBarTurnedOnWithoutItsWordsIsFound) {
    struct CASE {
        const char* lines;
        const char* words;
        const char* failure;
    };
    const CASE cases[] = {
        {"", "", "the car on its roof"},
        {"COUNTDOWN 30\n", "FAILEDMESSAGEID 63\n", "the time running out"},
        {"ADDDASHMESSAGEBYID 5 82\n", "FAILEDMESSAGEID 81\n", "the time running out"},
        {"MODELTARGETRANGE 101, 30000\n", "CARGOTAWAYMESSAGEID 73\n", "the car getting away"},
        {"CREATEGANGCAR 6000\n", "CARGOTAWAYMESSAGEID 73\n", "the car getting away"},
        {"RANDOMCHASE \"CHASE\"\n", "OUTOFRANGEMESSAGEID 65\n", "the chase car lost"},
        {"ENABLEWINDOW\n", "WINDOWMESSAGEID 24\n", "the missed window"},
        {"SET NEEDTOLOSETAIL 1\n", "LOSETAILMESSAGEID 20\n", "the tail to lose"},
        {"SET MUSTBEHIDDEN 1\n", "LOSETAILMESSAGEID 20\n", "the tail to lose"},
        {"SET MAXSPEEDENABLE 1\n", "MAXSPEEDMESSAGEID 25\n", "the speed limit"},
        {"", "", "the damage bar"},
        {"CRATES\nFAILEDMESSAGEID 70\n", "OPPONENTBARID 69\n", "the opponent bar"},
        {"SET CHASEHQMODE 1\n", "OPPONENTBARID 64\n", "the opponent bar"},
        {"SET OBJECTIVE 4\n", "OPPONENTBARID 77\n", "the opponent bar"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.lines);
        for (bool worded : {false, true}) {
            ResetGame();
            ChaseBaseName[0] = 0;
            std::string prefix;
            if (c.failure != std::string("the car on its roof") || worded) prefix += "SMASHEDMESSAGEID 15\n";
            if (c.failure != std::string("the damage bar") || worded) prefix += "DAMAGEBARID 26\n";
            ASSERT_EQ(Load(std::string("LOADMAP \"MIAMI_01.LEV\"\n") + prefix + c.lines + (worded ? c.words : "") +
                           "MISSIONEND\n"),
                      1)
                << ReadLog();
            const std::vector<std::string> missing = FindMissingWords();
            if (worded) EXPECT_TRUE(missing.empty()) << missing[0];
            else EXPECT_EQ(missing, std::vector<std::string>{c.failure});
            FreeMissionScript();
        }
    }
    ChaseBaseName[0] = 0;
}

class KitTextsTest : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        ASSERT_EQ(RunDataKit(), 0);
    }
    void TearDown() override {
        MissionTest::TearDown();
        // As a fresh process has them: no language loaded and no line left pointing into it.
        FreeLanguage();
        for (const char*& line : InterfaceText) line = nullptr;
        for (const char*& line : MissionText) line = nullptr;
        LanguageIndex = 0;
    }
};

TEST_F(KitTextsTest, EveryKitScriptTakesItsWordsFromTheLanguageFiles) {
    const std::set<int32_t> scripts = ListKitScripts();
    // The writers: the kit's missions, the career and the other cities' games, the free drives,
    // the demos and the secret ride.
    for (int32_t mission : {KIT_DRIVE_MISSION, KIT_CHASE_MISSION, KIT_FRIGHTENERS_MISSION, KIT_SF_JOB_MISSION, 62,
                            146, 200, KIT_SECRET_MISSION})
        EXPECT_EQ(scripts.count(mission), 1u) << "mission " << mission << " is written";
    std::set<int32_t> ids;
    for (int32_t mission : scripts) {
        SCOPED_TRACE("mission " + std::to_string(mission));
        ResetGame();
        MNext.x = -10500.0f;
        MNext.z = 39750.0f;
        ChaseBaseName[0] = 0;  // only RANDOMCHASE names one
        ASSERT_EQ(LoadMission(mission), 1) << ReadLog();
        for (const LITERAL_TEXT& literal : FindLiteralTexts())
            ADD_FAILURE() << "instruction " << literal.instruction << " shows \"" << literal.text << "\" in every language";
        // The training ground's recorded demos show no failure.
        if (!TrainingGame)
            for (const std::string& failure : FindMissingWords())
                ADD_FAILURE() << "no words of its own for " << failure;
        for (int32_t id : FindTextIds()) {
            EXPECT_TRUE(id >= 0 && id < TEXT_LINE_COUNT) << id;
            ids.insert(id);
        }
        FreeMissionScript();
    }
    // The lines the scripts name, as the game reads them from each language's file.
    const std::regex placeholder("MISSION TEXT [0-9]{3}|Mission\\.\\? missing!");
    for (int language = 0; language < LANGUAGE_COUNT; language++) {
        LanguageIndex = language;
        ASSERT_EQ(LoadLanguage(), 1) << LanguageCodes[language];
        for (int32_t id : ids) {
            if (id < 0 || id >= TEXT_LINE_COUNT) continue;
            const std::string text = MissionText[id];
            EXPECT_FALSE(text.empty()) << LanguageCodes[language] << " line " << id;
            EXPECT_FALSE(std::regex_search(text, placeholder)) << LanguageCodes[language] << " line " << id << ": " << text;
        }
    }
}

}  // namespace
