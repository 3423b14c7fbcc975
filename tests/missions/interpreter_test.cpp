// The interpreter: jumps and subroutines, conditionals, waits, the bound on a tick's run, and
// the instructions that check their indices at run time.
#include <string>

#include "missions/mission_fixture.h"
#include "platform/text.h"
#include "vehicles/felony.h"

namespace {

using InterpreterTest = MissionTest;

// The search goes on one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa". The tests use it to show that a message was logged once and not on each
// tick.
int CountOccurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
    return count;
}

TEST_F(InterpreterTest, EveryInstructionTheCompilerEmitsHasAHandler) {
    // The table ends with a row whose name is empty. Rows with OP_NONE stand for keywords without
    // an instruction of their own, so they need no handler.
    for (const MISSION_COMMAND* row = MissionCommands; row->name[0]; row++) {
        if (row->opcode == OP_NONE) continue;
        EXPECT_NE(FindOpcodeHandler(row->opcode), nullptr) << row->name;
    }
    // This opcode is asked for by itself, so it is checked whether or not a row of the table
    // carries it.
    EXPECT_NE(FindOpcodeHandler(OP_MCS_REPLAYCAROFFSET), nullptr);
}

// Start already runs the first tick, so all of this happens without a call of Tick. The forward
// jump passes over the SET of USERVAR2, and SKIP finds "skip" because labels ignore case. The loop
// then counts to 3, where the condition fails and skips the GOTO that would go back.
TEST_F(InterpreterTest, JumpsGoForwardAndBackWithinOneTick) {
    Start("GOTO SKIP\n"
          "SET USERVAR2 99\n"
          "LABEL skip\n"
          "LABEL LOOP\n"
          "INC USERVAR1\n"
          "IFLESSTHAN USERVAR1 3\n"
          "GOTO LOOP\n"
          "MISSIONEND\n");
    EXPECT_EQ(MissionState.UserVar[0], 3);
    EXPECT_EQ(MissionState.UserVar[1], 0);
    EXPECT_NE(MissionState.Objective & OBJECTIVE_ENDED, 0);
}

// The two jumps fail differently. A GOTO to an unknown label ends the run of this tick, so the
// first INC waits until the next one; a GOSUB only logs and goes straight on. The second tick
// therefore takes USERVAR1 from 0 to 2.
TEST_F(InterpreterTest, AnUnknownLabelIsLoggedAndEndsTheTick) {
    Start("GOTO NOWHERE\nINC USERVAR1\nGOSUB NOWHERE\nINC USERVAR1\nWAIT 10\n");
    EXPECT_TRUE(IsLogged("Script error in GOTO: Unknown label."));
    EXPECT_EQ(MissionState.UserVar[0], 0);
    Tick();
    EXPECT_TRUE(IsLogged("Script error, GoSub: Unknown label."));
    EXPECT_EQ(MissionState.UserVar[0], 2) << "a failed GOSUB goes on with the next instruction";
}

// The return stack holds 100 entries. The counter equals the depth, so at 100 the condition still
// holds and one more GOSUB is tried, refused and logged. The run then falls through to RETURN,
// unwinds all 100 levels and reaches MISSIONEND.
TEST_F(InterpreterTest, SubroutinesNestAHundredDeep) {
    Start("GOSUB DEEP\n"
          "MISSIONEND\n"
          "LABEL DEEP\n"
          "INC USERVAR1\n"
          "IFLESSTHAN USERVAR1 101\n"
          "GOSUB DEEP\n"
          "RETURN\n");
    EXPECT_EQ(MissionState.UserVar[0], 100);
    EXPECT_EQ(CountOccurrences(ReadLog(), "Script error, GoSub: Out of Stack space."), 1);
    EXPECT_EQ(GosubDepth, 0);
    EXPECT_NE(MissionState.Objective & OBJECTIVE_ENDED, 0) << "every RETURN found its way back";
}

TEST_F(InterpreterTest, AReturnWithoutASubroutineGoesOn) {
    Start("RETURN\nINC USERVAR1\nWAIT 1\n");
    EXPECT_TRUE(IsLogged("Script error, Return without GoSub!"));
    EXPECT_EQ(MissionState.UserVar[0], 1);
}

// The value goes into USERVAR1 and is compared with the number in the script; holds says whether
// the next instruction should run.
struct CONDITION_CASE {
    const char* keyword;
    int32_t value;
    int32_t compared;
    bool holds;
};

TEST_F(InterpreterTest, AFalseConditionSkipsTheNextInstruction) {
    const CONDITION_CASE cases[] = {
        {"IFEQUAL", 3, 3, true},         {"IFEQUAL", 3, 4, false},        {"IFNOTEQUAL", 3, 4, true},
        {"IFNOTEQUAL", 3, 3, false},     {"IFLESSTHAN", -5, -4, true},    {"IFLESSTHAN", 4, 4, false},
        {"IFGREATERTHAN", 5, 4, true},   {"IFGREATERTHAN", 4, 4, false},  {"IFLESSOREQUAL", 4, 4, true},
        {"IFLESSOREQUAL", 5, 4, false},  {"IFGREATEROREQUAL", 4, 4, true}, {"IFGREATEROREQUAL", 3, 4, false},
    };
    for (const CONDITION_CASE& c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + " " + std::to_string(c.value) + " " + std::to_string(c.compared));
        // USERVAR2 shows whether the instruction after the condition ran. USERVAR3 must be 1
        // either way, because a false condition skips exactly one instruction.
        Start("SET USERVAR1 " + std::to_string(c.value) + "\n" + c.keyword + " USERVAR1 " +
              std::to_string(c.compared) + "\nINC USERVAR2\nINC USERVAR3\nWAIT 9\n");
        EXPECT_EQ(MissionState.UserVar[1], c.holds ? 1 : 0);
        EXPECT_EQ(MissionState.UserVar[2], 1);
    }
}

// When the types do not fit, the condition logs and the next instruction runs as if it held; both
// mismatches here add to USERVAR1. The last IFEQUAL is a real test: USECOPMODEL is true at this
// point, so comparing it with 0 fails and skips the INC.
TEST_F(InterpreterTest, AVariableThatCannotBeComparedNeverSkips) {
    Start("IFEQUAL FAILEDMESSAGE 0\nINC USERVAR1\n"
          "IFGREATERTHAN USECOPMODEL 2\nINC USERVAR1\n"
          "IFEQUAL USECOPMODEL 0\nINC USERVAR2\nWAIT 9\n");
    EXPECT_EQ(MissionState.UserVar[0], 2);
    EXPECT_EQ(MissionState.UserVar[1], 0) << "a boolean compared with 0 or 1 is tested";
    EXPECT_TRUE(IsLogged("IfEqual: Type mismatch, cannot convert string variable for integer comparison."));
    EXPECT_TRUE(IsLogged("IfGreaterThan: Type mismatch, cannot convert boolean variable for integer comparison."));
}

// A second is 50 ticks, counted from the tick in which WAIT first ran, here the one inside Start.
// WAIT 0 still costs one tick, so two in a row hold the last INC back for two ticks.
TEST_F(InterpreterTest, WaitGoesOnTheGivenSecondsAfterItFirstRan) {
    Start("WAIT 1\nINC USERVAR1\nWAIT 0\nINC USERVAR1\nWAIT 0\nWAIT 0\nINC USERVAR1\nWAIT 9\n");
    Tick(49);
    EXPECT_EQ(MissionState.UserVar[0], 0);
    Tick();
    EXPECT_EQ(MissionState.UserVar[0], 1) << "50 ticks after the first";
    Tick();
    EXPECT_EQ(MissionState.UserVar[0], 2) << "WAIT 0 goes on in the next tick";
    Tick();
    EXPECT_EQ(MissionState.UserVar[0], 2);
    Tick();
    EXPECT_EQ(MissionState.UserVar[0], 3);
}

// One script with its clock and the USERVAR1 expected after the given number of ticks. The tick
// that Start runs is not counted in ticks.
struct WAIT_UNTIL_CASE {
    const char* script;
    int32_t setFrames;  // -1: the clock is left alone
    int ticks;
    int32_t expected;
};

TEST_F(InterpreterTest, WaitUntilGoesOnOnceTheClockHasReachedOrPassedTheTime) {
    // A clock counting up passes at or above the time, a countdown at or below it. Two seconds are
    // 100 frames, so 99 ticks are too few and 100 enough. COUNTDOWN 10 less 6 leaves 200 frames,
    // already under the 250 of WAITUNTIL 5, and passes at once. After KILLTIMER the wait does not
    // end, although a running countdown would have got there within the 400 ticks.
    const WAIT_UNTIL_CASE cases[] = {
        {"TIMEPLAYER\nWAITUNTIL 2\n", -1, 99, 0},
        {"TIMEPLAYER\nWAITUNTIL 2\n", -1, 100, 1},
        {"TIMEPLAYER\nWAITUNTIL 2\n", 4000, 1, 1},
        {"TIMEPLAYER\nADDTOTIMER 10\nWAITUNTIL 2\n", -1, 0, 1},
        {"COUNTDOWN 1\nWAITUNTIL 2\n", -1, 0, 1},
        {"COUNTDOWN 10\nWAITUNTIL 5\n", -1, 10, 0},
        {"COUNTDOWN 10\nWAITUNTIL 5\n", 40, 1, 1},
        {"COUNTDOWN 10\nSUBFROMTIMER 6\nWAITUNTIL 5\n", -1, 0, 1},
        {"COUNTDOWN 10\nKILLTIMER\nWAITUNTIL 5\n", -1, 400, 0},
    };
    for (const WAIT_UNTIL_CASE& c : cases) {
        SCOPED_TRACE(c.script);
        Start(std::string(c.script) + "INC USERVAR1\nWAIT 99\n");
        // The clock is set after Start, since the script's own TIMEPLAYER or COUNTDOWN runs there
        // and would overwrite it.
        if (c.setFrames >= 0) MissionTimer.Frames = c.setFrames;
        Tick(c.ticks);
        EXPECT_EQ(MissionState.UserVar[0], c.expected);
    }
}

TEST_F(InterpreterTest, MissionEndStaysTheCurrentInstruction) {
    Start("MISSIONEND\nINC USERVAR1\n");
    Tick(20);
    EXPECT_EQ(MissionPc, 0);
    EXPECT_EQ(MissionState.UserVar[0], 0);
    EXPECT_EQ(GameSelection.resultValid, 1u);
}

// A loop without a wait would hang the game, so a run is cut off after 10000 instructions. Moving
// the program counter to the end of the program keeps the script stopped on later ticks, which is
// why the count stands still and the message appears once.
TEST_F(InterpreterTest, AScriptThatNeverWaitsIsStoppedOnce) {
    Start("TIMEPLAYER\nLABEL SPIN\nINC USERVAR1\nGOTO SPIN\n");
    EXPECT_EQ(MissionPc, MissionProgramSize);
    EXPECT_GT(MissionState.UserVar[0], 0);
    const int32_t count = MissionState.UserVar[0];
    Tick(5);
    EXPECT_EQ(MissionState.UserVar[0], count);
    EXPECT_EQ(CountOccurrences(ReadLog(), "UpdateMission: Script stopped after 10000 instructions without a wait."), 1);
    // One frame from the tick in Start and five from Tick.
    EXPECT_EQ(MissionTimer.Frames, 6) << "the mission itself goes on";
}

struct TARGET_CASE {
    const char* line;
    const char* name;
};

// Indices below 0 and from 10 up are refused, and the script goes on in the same tick. The name in
// the log is not always the keyword: both tail message commands report as ToggleTailMessage.
TEST_F(InterpreterTest, BadTargetIndicesAreLoggedAndChangeNothing) {
    const TARGET_CASE cases[] = {
        {"SETTARGET -1 500 0 0", "SetTarget"},          {"SETTARGET 10 500 0 0", "SetTarget"},
        {"ENABLETARGET 10", "EnableTarget"},            {"DISABLETARGET -1", "DisableTarget"},
        {"TARGETEVENT 11 3", "TargetEvent"},            {"TARGETARROW 10 1 2 3", "TargetArrow"},
        {"ENABLETARGETPULSE 10", "EnablePulse"},        {"DISABLETARGETARROW 10", "DisableArrow"},
        {"ENABLETARGETTRACER -7", "EnableTrace"},       {"DISABLEDETECTION 12", "DisableDetection"},
        {"DISABLETAILMESSAGE 10", "ToggleTailMessage"}, {"ENABLETAILMESSAGE 10", "ToggleTailMessage"},
    };
    for (const TARGET_CASE& c : cases) {
        SCOPED_TRACE(c.line);
        Start(std::string(c.line) + "\nINC USERVAR1\nWAIT 9\n");
        EXPECT_TRUE(IsLogged(std::string(c.name) + ": Illegal target index in mission script."));
        EXPECT_EQ(MissionState.UserVar[0], 1);
    }
    // The two commands that add a civilian car have messages of their own, so they are checked
    // apart from the table.
    Start("ADDCIVCAR 10 1 0 0 0 0 0\nADDCIVCARATREPLAY -1 1 0 0 0\nINC USERVAR1\nWAIT 9\n");
    EXPECT_TRUE(IsLogged("Script Error: AddCivCar - Illegal index value supplied.\n"));
    EXPECT_TRUE(IsLogged("Script Error: AddCivCarAtReplay - Illegal index value supplied."));
    EXPECT_EQ(MissionState.UserVar[0], 1);
    for (const MISSION_TARGET& target : MissionTargets) EXPECT_EQ(target.Flags, 0u);
}

// ADDCIVCAR and SETTARGET fill the same slot, number 3. The second may write only the radius and
// place; if it cleared the slot, the link to script car 7 and the civilian flag would be lost.
TEST_F(InterpreterTest, SetTargetKeepsTheFlagsOfACivilianCarTarget) {
    Start("SET TARGETDAMAGE 3000\nADDCIVCAR 3 7 2 1 0 100 100\nSETTARGET 3 500 1000 -1000\nWAIT 9\n");
    const MISSION_TARGET& target = MissionTargets[3];
    EXPECT_EQ(target.Flags, TARGET_CIVILIAN_CAR) << "still off until enabled";
    EXPECT_EQ(target.ScriptCar, 7);
    EXPECT_EQ(target.DamageLimit, 3000);
    EXPECT_EQ(target.Radius, 500);
    EXPECT_EQ(target.X, 1000);
    EXPECT_EQ(target.Z, -1000);
}

TEST_F(InterpreterTest, MessagesByTextIdTakeTheMissionTextLine) {
    const std::string longLine(400, 'L');
    // MissionText holds plain pointers, and the one to longLine is valid only while this test
    // runs.
    MissionText[5] = "Meet me at the pier.";
    MissionText[6] = longLine.c_str();
    Start("INFORMPLAYERBYID 3 -1\nINC USERVAR1\nINFORMPLAYERBYID 3 5\nWAIT 9\n");
    EXPECT_EQ(MissionState.UserVar[0], 0) << "id -1 ends the tick's run";
    EXPECT_EQ(MissionState.MessageFrames, 0);
    Tick();
    EXPECT_STREQ(MissionState.MessageText, "Meet me at the pier.");
    EXPECT_EQ(MissionState.MessageFrames, 149) << "three seconds, less this tick";

    Start("INFORMPLAYERBYID 1 6\nFAILEDMESSAGEID 5\nSMASHEDMESSAGEID -1\nWAIT 9\n");
    // A text that is too long is cut to leave room for the closing 0 in the buffer.
    EXPECT_EQ(std::string(MissionState.MessageText), longLine.substr(0, MESSAGE_TEXT_LENGTH - 1));
    EXPECT_EQ(GetText("FAILEDMESSAGE"), "Meet me at the pier.");
    EXPECT_EQ(GetText("SMASHEDMESSAGE"), "SMASHEDMESSAGE command missing");
    // The entries go back to null before longLine is destroyed, or later tests could read a dead
    // pointer.
    MissionText[5] = MissionText[6] = nullptr;
}

// A level sets the rating to level * 853 - 171, so level 2 gives 1535, while level 0 gives 5. The
// result only ever raises the rating: level 1 would be 682, which does not lower the 3000 set
// before. Level 9 would be 7506 and is held at FELONY_MAX. With the cheat on, level 3 leaves the
// rating at 5.
TEST_F(InterpreterTest, CopsRaiseTheFelonyRatingToTheirLevel) {
    Start("SPAWNCOPS 0\nWAIT 9\n");
    EXPECT_EQ(FelonyRating, 5);
    Start("SPAWNCOPS 2 0 100 100 1024 200 200\nWAIT 9\n");
    EXPECT_EQ(FelonyRating, 2 * 853 - 171);
    Start("SET COP_AGGRESSION 3000\nFORCEFELONYRATING 1\nWAIT 9\n");
    EXPECT_EQ(FelonyRating, 3000) << "a floor, never lower";
    Start("FORCEFELONYRATING 9\nWAIT 9\n");
    EXPECT_EQ(FelonyRating, FELONY_MAX);
    OptionToggles.CheatNoFelony = 1;
    Start("SPAWNCOPS 3 0 0 0 0 0 0 0 0 0\nWAIT 9\n");
    EXPECT_EQ(FelonyRating, 5);
}

}  // namespace
