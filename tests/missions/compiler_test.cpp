// The compiler: argument counts, instruction forms, errors with their line numbers, and
// limits on lines, words and file names.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "missions/compiler_rules.h"
#include "missions/mission_fixture.h"

namespace {


// Each number gets a leading blank, so the result can be put straight after a keyword: a count of
// 3 gives " 1 2 3", and 0 gives an empty string. The values differ from each other, so parameters
// stored in the wrong order would show in a comparison.
std::string MakeNumbers(int count) {
    std::string text;
    for (int i = 1; i <= count; i++) text += " " + std::to_string(i);
    return text;
}

// Two good lines first, so that the line number of a failure is seen to count.
const char Preamble[] = "// header\nMISSIONEND\n";

struct LINE_CASE {
    const char* line;
    const char* error;  // none: compiles
};

class CompilerTest : public MissionTest {
protected:
    // Each line after the preamble either compiles or fails with its error on line 2.
    template <size_t N>
    static void ExpectLineResults(const LINE_CASE (&cases)[N]) {
        for (const LINE_CASE& c : cases) {
            SCOPED_TRACE(c.line);
            const int loaded = Load(std::string(Preamble) + c.line + "\n");
            if (!c.error) {
                EXPECT_EQ(loaded, 1) << ReadLog();
                continue;
            }
            EXPECT_EQ(loaded, 0);
            EXPECT_TRUE(IsLogged(MakeFailedLine(c.error, 2))) << ReadLog();
        }
    }
};

TEST_F(CompilerTest, EveryGeneralKeywordTakesExactlyItsParameters) {
    // The table ends with a row whose name is empty.
    for (const MISSION_COMMAND* row = MissionCommands; row->name[0]; row++) {
        // Rows with a compile function of their own don't follow the plain count of num_params;
        // the next test covers such forms by hand.
        if (row->compile != CompileGeneralCommand) continue;
        SCOPED_TRACE(row->name);
        const std::string keyword = row->name;

        ASSERT_EQ(Load(Preamble + keyword + MakeNumbers(row->num_params) + "\n"), 1) << ReadLog();
        // MISSIONEND is instruction 0 and the keyword instruction 1. The comment line of the
        // preamble adds none.
        ASSERT_EQ(MissionProgramSize, 2);
        std::vector<int32_t> expected = {row->opcode};
        for (int i = 1; i <= row->num_params; i++) expected.push_back(i);
        EXPECT_EQ(GetWords(1, 1 + row->num_params), expected);

        // A keyword without parameters has no shorter form to try.
        if (row->num_params > 0) {
            EXPECT_EQ(Load(Preamble + keyword + MakeNumbers(row->num_params - 1) + "\n"), 0);
            EXPECT_TRUE(IsLogged(MakeFailedLine("Unexpected end of line", 2))) << ReadLog();
            EXPECT_EQ(MissionState.MissionLoaded, 0);
        }
        // A line may hold several commands, so the surplus number is taken as the start of the
        // next one. That is why the error is an unrecognised command and not one about the count.
        EXPECT_EQ(Load(Preamble + keyword + MakeNumbers(row->num_params + 1) + "\n"), 0);
        EXPECT_TRUE(IsLogged(MakeFailedLine("Unrecognised command", 2))) << ReadLog();
        EXPECT_EQ(MissionState.MissionLoaded, 0);
    }
}


TEST_F(CompilerTest, KeywordsWithRulesOfTheirOwnNeedTheirWholeForm) {
    // Too few words end in "Unexpected end of line", while surplus ones are mostly read as a
    // further command. Where the first number is a count, it decides how many follow:
    // LOSETAILSOUNDS 2 needs two more, and LOSETAILSOUNDS 0 is whole by itself. The second number
    // of QUICKRENDER can be left out, but a word in its place is still read as that number, so "1
    // X" is an illegal parameter.
    const LINE_CASE cases[] = {
        {"SET", "Unexpected end of line"},
        {"SET USERVAR1", "Unexpected end of line"},
        {"SET FAILEDMESSAGE", "Unexpected end of line"},
        {"USERVAR1", "Unexpected end of line"},
        {"INC", "Unexpected end of line"},
        {"ADD USERVAR1", "Unexpected end of line"},
        {"ADD USERVAR1 2 3", "Unrecognised command"},
        {"IFEQUAL USERVAR1", "Unexpected end of line"},
        {"IFEQUAL USERVAR1 1 2", "Unrecognised command"},
        {"SPAWNCOPS 1 0 0", "Unexpected end of line"},
        {"SPAWNCOPS 1 0 0 0 9", "Unrecognised command"},
        {"INFORMPLAYER 3", "Unexpected end of line"},
        {"INFORMPLAYER \"x\"", "Illegal parameter"},
        {"LOG", "Unexpected end of line"},
        {"LOG \"x\" 5", "Unrecognised command"},
        {"GOTO", "Unexpected end of line"},
        {"LABEL", "Unexpected end of line"},
        {"LOADMAP", "Unexpected end of line"},
        {"SETPLAYERPOSITION 5", "Unexpected end of line"},
        {"SETPLAYERPOSITION 5 6 7", "Unrecognised command"},
        {"QUICKRENDER", "Unexpected end of line"},
        {"QUICKRENDER 1 2 3", "Unrecognised command"},
        {"QUICKRENDER 1 X", "Illegal parameter"},
        {"LOSETAILSOUNDS 2 7", "Unexpected end of line"},
        {"LOSETAILSOUNDS 2 7 8 9", "Unrecognised command"},
        {"NIGHT 1", "Unrecognised command"},
        // The rest of a SET or INC line is not compiled.
        {"SET USERVAR1 1 2", nullptr},
        {"INC USERVAR1 5", nullptr},
        {"QUICKRENDER 1", nullptr},
        {"QUICKRENDER 1 2", nullptr},
        {"LOSETAILSOUNDS 0", nullptr},
        {"LABEL HERE", nullptr},
    };
    ExpectLineResults(cases);
}

TEST_F(CompilerTest, BadWordsStringsAndNumbersAreReportedWithTheirLine) {
    // Numbers have to fit 32 bits: both ends of the range compile, 99999999999 does not. Digits
    // followed by letters, as in 12abc, are accepted, but a word with no digit in front is not.
    // Strings have to be closed and may hold neither control characters nor bytes above ASCII,
    // though they may be empty.
    const LINE_CASE cases[] = {
        {"FLYAWAY 3", "Unrecognised command"},
        {"INC USECOPMODEL", "Illegal parameter"},
        {"INC NOSUCHVARIABLE", "Illegal parameter"},
        {"ADD FAILEDMESSAGE 3", "Illegal parameter"},
        {"SET USERVAR1 \"text\"", "Illegal parameter"},
        {"SET FAILEDMESSAGE 5", "Illegal parameter"},
        {"LOG \"not closed", "Illegal parameter"},
        {"LOG \"caf\xc3\xa9\"", "Illegal parameter"},
        {"LOG \"tab\there\"", "Illegal parameter"},
        {"WAIT X", "Illegal parameter"},
        {"WAIT 99999999999", "Illegal parameter"},
        {"WAIT 1 , STOPPLAYER", "Unexpected comma"},
        {"IFEQUAL NOSUCHVARIABLE 1", "Illegal parameter"},
        {"LOG \"\"", nullptr},
        {"WAIT 12abc", nullptr},
        {"WAIT -0", nullptr},
        {"SETTARGET 0 0 -2147483648 2147483647", nullptr},
    };
    ExpectLineResults(cases);
    // This message comes in addition to the error with the line number. It is looked for after the
    // whole table has run, so it relies on the log keeping messages over the later loads.
    EXPECT_TRUE(IsLogged("IfEqual: Variable not found."));
}

TEST_F(CompilerTest, CountsTextIdsAndTimesOutOfRangeAreRefused) {
    // The refused counts that are too high come with all the numbers they ask for, such as
    // SPAWNCOPS 4 with twelve, so the count itself is at fault and not the length of the line.
    // Text ids run from -1 to 349, with -2 and 350 just outside.
    const LINE_CASE cases[] = {
        {"SPAWNCOPS -1", "Illegal parameter"},
        {"SPAWNCOPS 4 0 0 0 0 0 0 0 0 0 0 0 0", "Illegal parameter"},
        {"SPAWNCOPS 3 0 0 0 0 0 0 0 0 0", nullptr},
        {"LOSETAILSOUNDS -1", "Illegal parameter"},
        {"LOSETAILSOUNDS 5 1 2 3 4 5", "Illegal parameter"},
        {"MCS_SETNUMBADGUYS 5", "Illegal parameter"},
        {"MCS_SETNUMBADGUYS 4", nullptr},
        {"FAILEDMESSAGEID 350", "Illegal parameter"},
        {"FELONYBARID -2", "Illegal parameter"},
        {"MAXSPEEDMESSAGEID 349", nullptr},
        {"OPPONENTBARID -1", nullptr},
        {"INFORMPLAYERBYID 3 350", "Illegal parameter"},
        {"ADDDASHMESSAGEBYID 3 -5", "Illegal parameter"},
        {"WAIT -1", "Illegal parameter"},
        {"WAITUNTIL -1", "Illegal parameter"},
        {"COUNTDOWN -3", "Illegal parameter"},
        {"MISSIONWINDOW -1", "Illegal parameter"},
    };
    ExpectLineResults(cases);
}

struct FORM_CASE {
    const char* script;
    // Only as many words as are listed get compared, so words after them, such as the characters
    // of a text, are not checked here.
    std::vector<std::vector<int32_t>> instructions;  // the leading words of each
};

TEST_F(CompilerTest, LinesCompileToTheirInstructionForms) {
    // Variable numbers are looked up, so the expectations hold if the variables are put in another
    // order.
    const int32_t v1 = FindMissionVariable("USERVAR1");
    const int32_t v2 = FindMissionVariable("USERVAR2");
    // A text is preceded by its size with the terminator: "Hi" gives 3, "DONE" 5 and an empty one
    // 1. INFORMPLAYER stores its 3 as 150, whereas ADDDASHMESSAGE keeps 30 as written. After SET
    // or INC the rest of the line is dropped, but "USERVAR1 1 WAIT 5" goes on to the WAIT. LABEL,
    // NIGHT and RAINING add no instruction. GOTO DONE compiles although no such label exists.
    const FORM_CASE cases[] = {
        {"SETTARGET 0, 500, 12000, -3000", {{OP_SETTARGET, 0, 500, 12000, -3000}}},
        {"SETTARGET 0 500\t12000 -3000", {{OP_SETTARGET, 0, 500, 12000, -3000}}},
        {"wait 5 stopplayer", {{OP_WAIT, 5}, {OP_STOPPLAYER}}},
        {"WAIT 5; STOPPLAYER", {{OP_WAIT, 5}, {OP_STOPPLAYER}}},
        {"WAIT 5 ; STOPPLAYER", {{OP_WAIT, 5}, {OP_STOPPLAYER}}},
        {"WAIT 5 // STOPPLAYER", {{OP_WAIT, 5}}},
        {"WAIT 5 # STOPPLAYER", {{OP_WAIT, 5}}},
        {"WAIT 5//STOPPLAYER\nMISSIONEND", {{OP_WAIT, 5}, {OP_MISSIONEND}}},
        {"WAIT 5\r\nSTOPPLAYER\r\n", {{OP_WAIT, 5}, {OP_STOPPLAYER}}},
        {"SET USERVAR1 1 WAIT 5", {{OP_SET, v1, 1}}},
        {"USERVAR1 1 WAIT 5", {{OP_SET, v1, 1}, {OP_WAIT, 5}}},
        {"INC USERVAR1 WAIT 5", {{OP_INCREASE, v1}}},
        {"DEC USERVAR1", {{OP_DECREASE, v1}}},
        {"ADD USERVAR1 5 SUB USERVAR2 2", {{OP_ADD, v1, 5}, {OP_SUB, v2, 2}}},
        {"IFEQUAL USERVAR1 3 GOTO DONE", {{OP_IFEQUAL, v1, 3}, {OP_GOTO, 5}}},
        {"SPAWNCOPS 2 100 1000 2000 200 3000 4000", {{OP_SPAWNCOPS, 2, 100, 1000, 2000, 200, 3000, 4000}}},
        {"INFORMPLAYER 3 \"Hi\"", {{OP_INFORMPLAYER, 150, 3}}},
        {"ADDDASHMESSAGE 30 \"Go\"", {{OP_ADDDASHMESSAGE, 30, 3}}},
        {"MODELBONUS 7 \"BIN1\"", {{OP_MODELBONUS, 7, 5}}},
        {"LOG \"\"", {{OP_LOG, 1}}},
        {"LABEL A\nMISSIONEND\nLABEL B", {{OP_MISSIONEND}}},
        {"NIGHT RAINING WAIT 1", {{OP_WAIT, 1}}},
    };
    for (const FORM_CASE& c : cases) {
        SCOPED_TRACE(c.script);
        ASSERT_EQ(Load(c.script), 1) << ReadLog();
        // The size has to match before the loop reads instructions by index, so a mismatch ends
        // the test here.
        ASSERT_EQ(MissionProgramSize, int32_t(c.instructions.size()));
        for (size_t i = 0; i < c.instructions.size(); i++)
            EXPECT_EQ(GetWords(int(i), int(c.instructions[i].size())), c.instructions[i]) << "instruction " << i;
    }
}

TEST_F(CompilerTest, TextsAreKeptAsWrittenAndLabelsNameTheNextInstruction) {
    // WAIT, INFORMPLAYER and GOTO become instructions 0, 1 and 2. Top therefore names 1, and End,
    // with nothing after it, names 3, one past the last instruction.
    ASSERT_EQ(Load("WAIT 1\nLABEL Top\nINFORMPLAYER 2 \"Mixed Case, Text\"\nGOTO top\nLABEL End\n"), 1);
    ASSERT_EQ(MissionProgramSize, 3);
    // The text starts after the opcode, the time and the size, hence word 3. GOTO has no time, so
    // its text starts at word 2.
    EXPECT_STREQ(GetInstructionText(MissionProgram[1], 3), "Mixed Case, Text");
    EXPECT_STREQ(GetInstructionText(MissionProgram[2], 2), "top");
    EXPECT_EQ(FindLabel("TOP", &MissionLabels), 1);
    EXPECT_EQ(FindLabel("end", &MissionLabels), 3);
    EXPECT_EQ(FindLabel("NOWHERE", &MissionLabels), -1);
}

TEST_F(CompilerTest, TheFirstOfTwoEqualLabelsWins) {
    // The labels stand for instructions 0 and 1 and differ only in case, which makes them equal.
    ASSERT_EQ(Load("LABEL TWICE\nWAIT 1\nLABEL twice\n"), 1);
    EXPECT_EQ(FindLabel("Twice", &MissionLabels), 0);
}

TEST_F(CompilerTest, AMissingScriptIsReportedAndLeavesNoMission) {
    EXPECT_EQ(LoadMission(99), 0);
    EXPECT_TRUE(IsLogged("* LoadMission *"));
    EXPECT_TRUE(IsLogged("Attempting to load: Scripts\\Missions\\Mission99.dms"));
    EXPECT_TRUE(IsLogged(MakeFailedLine("Specified file was not found", 0)));
    EXPECT_EQ(MissionState.MissionLoaded, 0);
}

TEST_F(CompilerTest, AFailedScriptRunsNothing) {
    // The first two lines are good and the third fails. Neither the variable nor the timer may
    // change, even when the mission is ticked afterwards.
    ASSERT_EQ(Load("SET USERVAR1 4\nTIMEPLAYER\nBOGUS\n"), 0);
    Tick(3);
    EXPECT_EQ(GetVariable("USERVAR1"), 0);
    EXPECT_EQ(MissionTimer.Flags, 0u);
}

TEST_F(CompilerTest, LongLinesAndWordsAreRefusedNotCut) {
    // "WAIT 1" is 6 characters, so the blanks fill the line to exactly 1023, the longest that is
    // accepted.
    const std::string fullLine = "WAIT 1" + std::string(1023 - 6, ' ');
    ASSERT_EQ(Load(fullLine + "\nMISSIONEND\n"), 1) << ReadLog();
    EXPECT_EQ(MissionProgramSize, 2);

    // One more blank makes 1024 characters. Trailing blanks count towards the limit although they
    // mean nothing to the command.
    EXPECT_EQ(Load("MISSIONEND\n" + fullLine + " \nMISSIONEND\n"), 0);
    EXPECT_TRUE(IsLogged(MakeFailedLine("Line too long", 1)));
    // The last line has no line end here and is refused all the same.
    EXPECT_EQ(Load("MISSIONEND\n" + std::string(5000, 'W')), 0);
    EXPECT_TRUE(IsLogged(MakeFailedLine("Line too long", 1)));

    // A word of 255 characters still fits and gets as far as the keyword search, which doesn't
    // know it. With 256 it is refused for its length before that.
    EXPECT_EQ(Load(std::string(255, 'Q') + "\n"), 0);
    EXPECT_TRUE(IsLogged(MakeFailedLine("Unrecognised command", 0)));
    EXPECT_EQ(Load(std::string(256, 'Q') + "\n"), 0);
    EXPECT_TRUE(IsLogged(MakeFailedLine("Word too long", 0)));

    // The quotes don't count: 255 characters between them are accepted.
    EXPECT_EQ(Load("LOG \"" + std::string(255, 'a') + "\"\n"), 1);
    EXPECT_EQ(Load("LOG \"" + std::string(256, 'a') + "\"\n"), 0);
    EXPECT_TRUE(IsLogged(MakeFailedLine("Word too long", 0)));
    EXPECT_EQ(Load("WAIT 1 " + std::string(300, '7') + "\n"), 0);
    EXPECT_TRUE(IsLogged(MakeFailedLine("Word too long", 0)));
    // This file name has a tighter limit than other texts: 63 characters pass and 64 do not.
    EXPECT_EQ(Load("RANDOMCHASE \"" + std::string(63, 'c') + "\"\n"), 1);
    EXPECT_EQ(Load("RANDOMCHASE \"" + std::string(64, 'c') + "\"\n"), 0);
    EXPECT_TRUE(IsLogged(MakeFailedLine("Word too long", 0)));
}

TEST_F(CompilerTest, FileNamesFromAScriptStayInTheirDirectory) {
    const char* keywords[] = {"LOADMAP", "OVERHEADMAP", "RANDOMCHASE", "LOADTRAIL", "EVENTSCRIPT",
                              "SET EVENTSCRIPT", "SET CHASEFILENAME", "CHASEFILENAME"};
    // Two dots in a row are refused even inside a name, as are slashes, backslashes, colons and an
    // empty name.
    const char* unsafe[] = {"..\\\\MISSION1.DMS", "..", "a..b", "Levels/x.lev", "a\\\\b", "C:x.lev", "/etc/passwd", ""};
    for (const char* keyword : keywords) {
        for (const char* name : unsafe) {
            SCOPED_TRACE(std::string(keyword) + " " + name);
            EXPECT_EQ(Load(std::string(keyword) + " \"" + name + "\"\n"), 0);
            EXPECT_TRUE(IsLogged(MakeFailedLine("Illegal parameter", 0))) << ReadLog();
        }
        SCOPED_TRACE(keyword);
        // A plain name with a single dot loads with the same keyword, so the refusals above are
        // due to the names.
        EXPECT_EQ(Load(std::string(keyword) + " \"PLAIN_NAME.V2\"\n"), 1) << ReadLog();
    }
    // LOADMAP succeeded earlier in this test, so these checks also show that a failed load leaves
    // no name from a previous script behind.
    EXPECT_EQ(Load("LOADMAP \"../x\"\n"), 0);
    EXPECT_STREQ(LevelName, "");
    EXPECT_EQ(MissionState.LevelName, nullptr);
    EXPECT_STREQ(GetText("EVENTSCRIPT").c_str(), "default.des");
}

// An item runs to a blank, a comma, a control character or a byte above ASCII; the end leaves the
// line with it, and an empty or overlong item is refused.
TEST(ScriptItemTest, ItemsEndAtBlanksCommasControlsAndHighBytes) {
    // The character that ends an item is taken off with it, but no more than that: after the high
    // byte in "CAF\xe9 X" the blank stays in the rest. Blanks in front are skipped, while a comma
    // in front makes the item empty. On a refusal the line stays whole, its leading blanks
    // included.
    struct CASE {
        const char* line;
        int32_t result;
        const char* item;
        const char* rest;
    } cases[] = {
        {"  FIRST SECOND", SCRIPT_OK, "FIRST", "SECOND"},
        {"A,B", SCRIPT_OK, "A", "B"},
        {"\tTAB\tNEXT", SCRIPT_OK, "TAB", "NEXT"},
        {"LAST", SCRIPT_OK, "LAST", ""},
        {"LINE\nNEXT", SCRIPT_OK, "LINE", "NEXT"},
        {"CAF\xe9 X", SCRIPT_OK, "CAF", " X"},
        {"\"QUOTED\" X", SCRIPT_OK, "\"QUOTED\"", "X"},
        {"", SCRIPT_ILLEGAL_PARAMETER, "", ""},
        {"   ", SCRIPT_ILLEGAL_PARAMETER, "", "   "},
        {", A", SCRIPT_ILLEGAL_PARAMETER, "", ", A"},
        {"\n", SCRIPT_ILLEGAL_PARAMETER, "", "\n"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.line);
        char line[64], item[SCRIPT_WORD_LENGTH] = "";
        // GetScriptItem shortens the line in place, so it needs a writable copy and not the
        // literal.
        std::snprintf(line, sizeof line, "%s", c.line);
        EXPECT_EQ(GetScriptItem(line, item), c.result);
        EXPECT_STREQ(item, c.item);
        EXPECT_STREQ(line, c.rest);
    }
    // An item of SCRIPT_WORD_LENGTH characters would need one more byte for its terminator than
    // the buffer has.
    std::string longLine(SCRIPT_WORD_LENGTH, 'X');
    std::vector<char> line(longLine.begin(), longLine.end());
    // The vector is filled from the characters alone, so the terminator has to be added by hand.
    line.push_back(0);
    char item[SCRIPT_WORD_LENGTH] = "";
    EXPECT_EQ(GetScriptItem(line.data(), item), SCRIPT_ILLEGAL_PARAMETER) << "no room for it";
    EXPECT_EQ(std::strlen(line.data()), size_t(SCRIPT_WORD_LENGTH)) << "and the line is left as it was";
}

TEST(ScriptCommandTest, TheFirstRowOfAnOpcodeIsFound) {
    int rows = 0;
    for (const MISSION_COMMAND* row = MissionCommands; row->name[0]; row++, rows++) {
        SCOPED_TRACE(row->name);
        const MISSION_COMMAND* found = FindScriptCommandByOpcode(row->opcode);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->opcode, row->opcode);
        // Several keywords may share an opcode, so the row found may lie before the current one
        // but not after it. The inner loop then shows that no row ahead of it has the opcode.
        EXPECT_LE(found, row) << "the first row with it";
        for (const MISSION_COMMAND* earlier = MissionCommands; earlier < found; earlier++)
            EXPECT_NE(earlier->opcode, row->opcode);
    }
    // The closing row with the empty name is not part of the count.
    EXPECT_EQ(rows, MISSION_COMMAND_COUNT);
    EXPECT_EQ(FindScriptCommandByOpcode(-12345), nullptr);
    const MISSION_COMMAND* named = nullptr;
    ASSERT_EQ(FindScriptCommand("MISSIONEND", &named), SCRIPT_OK);
    // Opcodes are compared and not rows, as the search by opcode may return an earlier row than
    // the search by name.
    EXPECT_EQ(FindScriptCommandByOpcode(named->opcode)->opcode, named->opcode);
}

}  // namespace
