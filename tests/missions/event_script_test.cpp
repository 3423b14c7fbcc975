// The event-script compiler: good scripts give the exact byte code, bad lines are refused and
// compiling goes on, bad files leave the level without events.
#include "event_fixture.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "missions/variables.h"

using EventScriptTest = EventTest;

// One script uses most kinds of operand, and its whole output is compared byte for byte, so a
// changed width, order or encoding of an operand shows up here. Opcodes and integers take two
// bytes and floats four, which makes SET_MODEL 2 + 2 + 3 * 4 = 16 bytes long.
TEST_F(EventScriptTest, CommandsCompileToPackedByteCode) {
    ASSERT_EQ(CompileEvents("EVENT_START\n"
                            "TRIGGER_VALUE 7\n"
                            "SET_MODEL 1, 10.5, -2, 3\n"
                            "SET_ROTATION 0, 1024, -5\n"
                            "MODEL_MOVE 2, 3, 0, 4\n"
                            "DO\n"
                            "  MODEL_WAIT 5\n"
                            "  STOPBOX 1, 2\n"
                            "  MOVEFORWARD\n"
                            "  MODEL_VELOCITY 1.5 # faster\n"
                            "LOOP 3\n"
                            "MODEL_SPEEDCURVE 3, 100, -200, 1, 8\n"
                            "MODEL_TURN 500, 5\n"
                            "TRIGNEXT 0\n"
                            "EVENT_END\n"),
              1);
    const std::vector<SCRIPT_EVENT*> events = GetEvents();
    ASSERT_EQ(events.size(), 1u);
    const SCRIPT_EVENT& event = *events[0];
    EXPECT_EQ(event.flags, EVENT_VALUE_TRIGGER);
    EXPECT_EQ(event.triggerValue, 7);
    // SET_MODEL adds the model to the event. It gives the number and the start position but no
    // palette, which therefore stays -1.
    EXPECT_EQ(event.modelCount, 1);
    ASSERT_NE(event.firstModel, nullptr);
    EXPECT_EQ(event.firstModel->modelNumber, 1);
    EXPECT_EQ(event.firstModel->palette, -1);
    EXPECT_EQ(event.firstModel->next, nullptr);
    // The loop jumps back over its body (wait 6 + velocity 6 bytes) and its own opcode.
    const std::vector<uint8_t> expected = CodeBuilder{}
                                              .I(EV_SET_MODEL).I(1).F(10.5f).F(-2.0f).F(3.0f)
                                              .I(EV_SET_ROTATION).I(0).I(1024).I(-5)
                                              .I(EV_MODEL_MOVE).F(2.0f).F(0.6f).F(0.0f).F(0.8f)
                                              .I(EV_MODEL_WAIT).I(5).I(5)
                                              .I(EV_MODEL_VELOCITY).F(1.5f)
                                              .I(EV_LOOP).I(14)
                                              .I(EV_MODEL_SPEEDCURVE).I(3).F(100.0f).F(-200.0f).F(1.0f).F(8.0f)
                                              .I(EV_MODEL_TURN).F(500.0f).I(5)
                                              .I(EV_TRIGNEXT).I(0)
                                              .End();
    // Three commands do not simply copy their operands. MODEL_MOVE stores its direction at unit
    // length: 3, 0, 4 has length 5 and becomes 0.6, 0, 0.8. MODEL_WAIT writes its count twice,
    // because the second copy is the counter that runs down in the code. STOPBOX and MOVEFORWARD
    // are accepted but add no bytes, so the jump of LOOP is 6 + 6 + 2 = 14.
    EXPECT_EQ(GetCode(event.firstModel), expected);
    EXPECT_EQ(EventScriptErrors, 0);
}

// A trigger is stored in the event's own fields. The radius is kept squared, 30 * 30 = 900, and
// leaves the flags at 0. The cell becomes one index counted row by row, so column 3 of row 2 is
// two full rows of the map plus 3. Both events end up with 18 bytes of code: 16 for SET_MODEL and
// 2 for the end mark.
TEST_F(EventScriptTest, TriggersSetTheEventAndEmitNothing) {
    ASSERT_EQ(CompileEvents("EVENT_START\nTRIGGER_RADIUS 30, 100, -50\nSET_MODEL 0, 0, 0, 0\nEVENT_END\n"
                            "EVENT_START\nTRIGGER_CELL 3, 2\nSET_MODEL 2, 0, 0, 0\nEVENT_END\n"),
              1);
    const std::vector<SCRIPT_EVENT*> events = GetEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]->flags, 0);
    EXPECT_FLOAT_EQ(events[0]->radiusSquared, 900.0f);
    EXPECT_FLOAT_EQ(events[0]->x, 100.0f);
    EXPECT_FLOAT_EQ(events[0]->z, -50.0f);
    EXPECT_EQ(events[1]->flags, EVENT_CELL_TRIGGER);
    EXPECT_EQ(events[1]->triggerCell, 2 * MapCellsAcross + 3);
    for (const SCRIPT_EVENT* event : events) EXPECT_EQ(event->firstModel->codeLength, 16 + 2);
}

// Each line is refused on its own; the event's code keeps only its SET_MODEL.
TEST_F(EventScriptTest, MalformedCommandsAreRefusedAndCompilingGoesOn) {
    const char* const lines[] = {
        "MODEL_VELOCITY5",            // no blank after the keyword
        "MODEL_VELOCITY\t5",          // a tab is not the blank it needs
        "MODEL_VELOCITY",             // the operand is missing
        "MODEL_TARGET 1 2 3",         // commas missing
        "MODEL_TARGET 1, 2,",         // the last operand missing
        "MODEL_VELOCITY 5 x",         // junk after the operand
        "MODEL_VELOCITY 5,",          // a comma too many
        "MODEL_WAIT 1.5",             // an integer operand written as a float
        "MODEL_VELOCITY abc",         // not a number
        "MODEL_VELOCITY 1e5",         // no exponent in the language
        "SET_ROTATION 1, 2, 3, 4",    // one operand too many
        "MODEL_VELOCITY 99999999999999999999999999999999999999999999",  // not a finite float
        "model_velocity 5",           // keywords are upper case
        "WOBBLE 1",                   // unknown
        "// MODEL_VELOCITY 5 x",      // "//" does not start a comment line
        "LOOP",                       // no DO before it
    };
    for (const char* line : lines) {
        // Each line starts from an empty event list, and the level's model count is set again so
        // that SET_MODEL 0 names a model the level has. Without this, the events of the line
        // before could answer for this one.
        FreeEvents();
        EventModelCount = FIXTURE_EVENT_MODELS;
        // The result is 1 although a line is bad: a refused command counts as an error but does
        // not fail the compile. Success alone therefore does not mean that a script had no
        // mistakes.
        ASSERT_EQ(CompileEvents(std::string("EVENT_START\nSET_MODEL 0, 0, 0, 0\n") + line +
                                "\nMODEL_STOP\nEVENT_END\n"),
                  1)
            << line;
        const std::vector<SCRIPT_EVENT*> events = GetEvents();
        ASSERT_EQ(events.size(), 1u) << line;
        // MODEL_STOP stands right behind the bad line. Finding it directly after SET_MODEL shows
        // both that the refused line left no half-written bytes and that reading went on at the
        // very next line.
        EXPECT_EQ(GetCode(events[0]->firstModel),
                  CodeBuilder{}.I(EV_SET_MODEL).I(0).F(0).F(0).F(0).I(EV_MODEL_STOP).End())
            << line;
        EXPECT_GT(EventScriptErrors, 0) << line;
    }
}

// The counterpart of the refused lines: a comment may follow the operands after "#" or "//",
// blanks, tabs and dots before the keyword are skipped, and a carriage return at the end does no
// harm. A number may lack the digits on one side of its point, so ".5" is 0.5 and "7." is 7.
TEST_F(EventScriptTest, AcceptedSpellings) {
    struct Case {
        const char* line;
        float speed;
    } const cases[] = {
        {"MODEL_VELOCITY 5 # comment", 5.0f},
        {"MODEL_VELOCITY 5 // comment", 5.0f},
        {"   MODEL_VELOCITY   -5.25\r", -5.25f},
        {"\t..MODEL_VELOCITY .5", 0.5f},
        {"MODEL_VELOCITY 7.", 7.0f},
    };
    for (const Case& c : cases) {
        FreeEvents();
        EventModelCount = FIXTURE_EVENT_MODELS;
        ASSERT_EQ(CompileEvents(std::string("EVENT_START\nSET_MODEL 0, 0, 0, 0\n") + c.line + "\nEVENT_END\n"), 1);
        EXPECT_EQ(GetCode(GetEvents()[0]->firstModel),
                  CodeBuilder{}.I(EV_SET_MODEL).I(0).F(0).F(0).F(0).I(EV_MODEL_VELOCITY).F(c.speed).End())
            << c.line;
        // The code could be right even if the rest of the line had been complained about, so the
        // error count must be zero as well.
        EXPECT_EQ(EventScriptErrors, 0) << c.line;
    }
}

// The second argument of CompileEvents lists the names. Upper and lower case are the same, as
// Crane_2 finds crane_2, and the blanks around "=" and before the name are optional.
TEST_F(EventScriptTest, ModelNamesStandForTheirNumbers) {
    ASSERT_EQ(CompileEvents("EVENT_START\nSET_MODEL Crane_2, 0, 0, 0\nEVENT_END\n"
                            "EVENT_START\nSET_MODEL DOOR, 0, 0, 0\nMODEL_STOP\nEVENT_END\n",
                            "crane_2 = 3\n  door=2\n"),
              1);
    const std::vector<SCRIPT_EVENT*> events = GetEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]->firstModel->modelNumber, 3);
    EXPECT_EQ(events[1]->firstModel->modelNumber, 2);
    EXPECT_EQ(EventScriptErrors, 0);

    FreeEvents();
    EventModelCount = FIXTURE_EVENT_MODELS;
    // A name that is not in the list makes SET_MODEL fail, and the MODEL_STOP after it then has no
    // model to write to. The event itself stays in the list with no models, so code that walks the
    // events must allow for a null firstModel.
    ASSERT_EQ(CompileEvents("EVENT_START\nSET_MODEL LIFT, 0, 0, 0\nMODEL_STOP\nEVENT_END\n", "door = 2\n"), 1);
    ASSERT_EQ(GetEvents().size(), 1u);
    EXPECT_EQ(GetEvents()[0]->firstModel, nullptr);
    EXPECT_GT(EventScriptErrors, 0);
}

// Numbers past the level's event models and commands without a model have nowhere to go.
TEST_F(EventScriptTest, CommandsNeedAModelOfTheLevel) {
    ASSERT_EQ(CompileEvents("EVENT_START\nMODEL_STOP\nSET_MODEL 4, 0, 0, 0\nMODEL_STOP\nSET_MODEL -1, 0, 0, 0\n"
                            "SET_MODEL 3, 1, 2, 3\nMODEL_STOP\nEVENT_END\n"),
              1);
    const std::vector<SCRIPT_EVENT*> events = GetEvents();
    ASSERT_EQ(events.size(), 1u);
    // Only the accepted SET_MODEL counts. The refused numbers 4 and -1 must not leave empty models
    // in the event's list.
    EXPECT_EQ(events[0]->modelCount, 1);
    EXPECT_EQ(GetCode(events[0]->firstModel),
              CodeBuilder{}.I(EV_SET_MODEL).I(3).F(1).F(2).F(3).I(EV_MODEL_STOP).End());
    // The four errors are the MODEL_STOP before any model, SET_MODEL 4, the MODEL_STOP after it,
    // and SET_MODEL -1. A refused SET_MODEL thus makes the command behind it an error too.
    EXPECT_EQ(EventScriptErrors, 4);
}

// A loop's jump is a distance back within one model's code, so a DO may not reach into the next
// model. The LOOP after SET_MODEL 1 finds no open DO and adds nothing, which leaves the second
// model with SET_MODEL and MODEL_STOP alone.
TEST_F(EventScriptTest, SetModelClosesAnOpenLoop) {
    ASSERT_EQ(CompileEvents("EVENT_START\nSET_MODEL 0, 0, 0, 0\nDO\nMODEL_STOP\nSET_MODEL 1, 0, 0, 0\n"
                            "MODEL_STOP\nLOOP\nEVENT_END\n"),
              1);
    const EVENT_MODEL* second = GetEvents()[0]->firstModel->next;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetCode(second), CodeBuilder{}.I(EV_SET_MODEL).I(1).F(0).F(0).F(0).I(EV_MODEL_STOP).End());
    EXPECT_EQ(EventScriptErrors, 2);  // DO without LOOP, then LOOP without DO
}

// MULTIEVENT_START 3 gives three events from one block: the first as written and two clones. The
// trigger value goes up by one for each clone, here 6 and 7, while groupValue keeps the 5 of the
// first. With no MODELS or PALETTES line the clones get number 0 and palette 0, not the 2 and -1
// of the first event.
TEST_F(EventScriptTest, MultiEventWithoutListsClonesTheCode) {
    ASSERT_EQ(CompileEvents("MULTIEVENT_START 3\nTRIGGER_VALUE 5\nSET_MODEL 2, 0, 0, 0\nMODEL_STOP\nEVENT_END\n"), 1);
    const std::vector<SCRIPT_EVENT*> events = GetEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]->flags, EVENT_VALUE_TRIGGER | EVENT_HAS_CLONES);
    EXPECT_EQ(events[0]->firstModel->modelNumber, 2);
    EXPECT_EQ(events[0]->firstModel->palette, -1);
    for (int i = 1; i < 3; i++) {
        EXPECT_EQ(events[i]->flags, EVENT_VALUE_TRIGGER | EVENT_IS_CLONE);
        EXPECT_EQ(events[i]->triggerValue, 5 + i);
        EXPECT_EQ(events[i]->groupValue, 5);
        EXPECT_EQ(events[i]->modelCount, 1);
        EXPECT_EQ(events[i]->firstModel->modelNumber, 0);
        EXPECT_EQ(events[i]->firstModel->palette, 0);
        // This compares pointers, not bytes: the clones share the one code buffer of the first
        // event. Whoever frees or writes the code must allow for several models that point to it.
        EXPECT_EQ(events[i]->firstModel->code, events[0]->firstModel->code);
    }
}

// The lists are read by position, one entry for each event, the first included: its model number
// is 1 from MODELS, not the 0 that SET_MODEL gives. Blanks on either side of a comma are allowed.
TEST_F(EventScriptTest, MultiEventListsGiveEachCloneItsModel) {
    ASSERT_EQ(CompileEvents("MULTIEVENT_START 3\nMODELS 1, 2 ,3\nPALETTES 4,5,6\nVELOCITIES 10, 20, 65535\n"
                            "TRIGGER_VALUE 20\nSET_MODEL 0, 0, 0, 0\nEVENT_END\n"),
              1);
    const std::vector<SCRIPT_EVENT*> events = GetEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]->firstModel->modelNumber, 1);
    EXPECT_EQ(events[1]->firstModel->modelNumber, 2);
    EXPECT_EQ(events[2]->firstModel->modelNumber, 3);
    EXPECT_EQ(events[1]->firstModel->palette, 5);
    EXPECT_FLOAT_EQ(events[1]->firstModel->speed, 20.0f);
    // 65535 must arrive as a positive float. Read as a signed 16-bit number it would turn into -1.
    EXPECT_FLOAT_EQ(events[2]->firstModel->speed, 65535.0f);
}

// A broken list line drops the whole block; the next block still compiles.
TEST_F(EventScriptTest, BadMultiEventBlocksAreDropped) {
    // In order: a list with two entries for three events, a list without its comma, a model number
    // the level does not have, a count of zero, a count that is far too large, and no count at
    // all.
    const char* const blocks[] = {
        "MULTIEVENT_START 3\nMODELS 1, 2\nSET_MODEL 0, 0, 0, 0\nEVENT_END\n",
        "MULTIEVENT_START 2\nMODELS 1 2\nSET_MODEL 0, 0, 0, 0\nEVENT_END\n",
        "MULTIEVENT_START 2\nMODELS 1, 9\nSET_MODEL 0, 0, 0, 0\nEVENT_END\n",
        "MULTIEVENT_START 0\nSET_MODEL 0, 0, 0, 0\nEVENT_END\n",
        "MULTIEVENT_START 100000\nSET_MODEL 0, 0, 0, 0\nEVENT_END\n",
        "MULTIEVENT_START\nSET_MODEL 0, 0, 0, 0\nEVENT_END\n",
    };
    for (const char* block : blocks) {
        FreeEvents();
        EventModelCount = FIXTURE_EVENT_MODELS;
        // The block that follows uses model 3, a number none of the bad blocks contains. The one
        // event left can therefore be told from a remnant of the dropped block, and it shows that
        // skipping stopped at the right EVENT_END.
        ASSERT_EQ(CompileEvents(std::string(block) + "EVENT_START\nSET_MODEL 3, 0, 0, 0\nEVENT_END\n"), 1);
        const std::vector<SCRIPT_EVENT*> events = GetEvents();
        ASSERT_EQ(events.size(), 1u) << block;
        EXPECT_EQ(events[0]->firstModel->modelNumber, 3) << block;
        EXPECT_GT(EventScriptErrors, 0) << block;
    }
}

// Scripts cut short anywhere compile what they hold and never read past their bytes.
TEST_F(EventScriptTest, TruncatedScriptsEndCleanly) {
    const std::string full = MakeScript("EVENT_START\nSET_MODEL 1, 0, 0, 0\nMODEL_STOP\nEVENT_END\n");
    // Both ends are included: length 0 is an empty text and full.size() the whole script. The cuts
    // between them fall inside the header, keywords, operands and line ends.
    for (size_t length = 0; length <= full.size(); length++) {
        FreeEvents();
        EventModelCount = FIXTURE_EVENT_MODELS;
        const std::string cut = full.substr(0, length);
        // A string keeps a 0 behind its text, which would hide a read past the end. The vector
        // holds just the bytes of the cut, so a memory checker can catch such a read.
        std::vector<char> exact(cut.begin(), cut.end());  // no closing 0 behind the bytes
        // The result is not checked, since a cut inside the header is refused while later ones
        // compile. What holds for all lengths is the check below: a model that exists has number
        // 1.
        CompileEventScriptText(exact.data(), int32_t(exact.size()));
        for (const SCRIPT_EVENT* event : GetEvents())
            for (const EVENT_MODEL* model = event->firstModel; model; model = model->next)
                EXPECT_EQ(model->modelNumber, 1) << length;
    }
    FreeEvents();
    EventModelCount = FIXTURE_EVENT_MODELS;
    // The 10 is the length of "MODEL_STOP", so the text ends on its last letter, with neither a
    // line feed nor EVENT_END. The last command must still be compiled and its event kept.
    std::string noLineFeed = full.substr(0, full.find("MODEL_STOP") + 10);
    ASSERT_EQ(Compile(noLineFeed), 1);
    EXPECT_EQ(GetCode(GetEvents()[0]->firstModel),
              CodeBuilder{}.I(EV_SET_MODEL).I(1).F(0).F(0).F(0).I(EV_MODEL_STOP).End());
}

// A valid header with no events is a success, not a failure. EventList is null in both cases, so
// only the result and the log line tell them apart.
TEST_F(EventScriptTest, EmptyEventListCompiles) {
    ASSERT_EQ(CompileEvents(""), 1);
    EXPECT_EQ(EventList, nullptr);
    EXPECT_NE(ReadBytes("debug.log").find("Script file compiled successfully.  Operation complete.\n"),
              std::string::npos);
}

// The first line is checked in two steps, each with its own message: a well-formed header with
// another version, older or newer, gets the version message, and anything else is not an event
// script at all. Upper case matters, and the version may not be left out.
TEST_F(EventScriptTest, ForeignHeadersAreRefused) {
    struct Case {
        const char* header;
        const char* log;
    } const cases[] = {
        {"VARNIX EVENT SCRIPT 1.0\n", "Script file is not version 2.0!  Operation failed."},
        {"VARNIX EVENT SCRIPT 2.5\n", "Script file is not version 2.0!  Operation failed."},
        {"varnix event script 2.0\n", "This is not a legal Varnix Event Script.  Operation failed."},
        {"VARNIX EVENT SCRIPT\n", "This is not a legal Varnix Event Script.  Operation failed."},
        {"", "This is not a legal Varnix Event Script.  Operation failed."},
    };
    for (const Case& c : cases) {
        std::string text = MakeScript("EVENT_START\nSET_MODEL 1, 0, 0, 0\nEVENT_END\n");
        // This replaces the first line together with its line feed. The empty header therefore
        // removes the line completely, and the text begins with what came after it.
        text.replace(0, text.find('\n') + 1, c.header);
        EXPECT_EQ(Compile(text), 0) << c.header;
        EXPECT_EQ(EventList, nullptr) << c.header;
        EXPECT_NE(ReadBytes("debug.log").find(c.log), std::string::npos) << c.header;
    }
}

// Fixture for CompileEventScript, which takes its text from a file and not from memory. The tests
// write scripts to disk, name one through the mission variables and then compile.
class EventScriptFileTest : public EventTest {
protected:
    // The path is relative, so the folder is made in whatever directory is current once the base
    // class has been set up. That is why the base call comes first.
    void SetUp() override {
        EventTest::SetUp();
        std::filesystem::create_directories("Scripts/Events");
    }
    // The mission variables are reset first, so nothing from an earlier name or test remains
    // beside the new one.
    static void SetScriptName(const char* name) {
        ResetMissionVariables();
        SetStringVariable(VARIABLE_EVENTSCRIPT, name);
    }
};

TEST_F(EventScriptFileTest, ReadsTheNamedScript) {
    WriteBytes("Scripts/Events/TEST.DES", MakeScript("EVENT_START\nSET_MODEL 1, 0, 0, 0\nEVENT_END\n"));
    SetScriptName("TEST.DES");
    ASSERT_EQ(CompileEventScript(), 1);
    ASSERT_EQ(GetEvents().size(), 1u);
    const std::string log = ReadBytes("debug.log");
    // The log gives the path with backslashes, although the test wrote the file with forward
    // slashes.
    EXPECT_NE(log.find("Attempting to compile event script \"Scripts\\Events\\TEST.DES\"."), std::string::npos);
}

TEST_F(EventScriptFileTest, BadFilesLeaveNoEvents) {
    WriteBytes("Scripts/Events/TEST.DES", MakeScript("EVENT_START\nSET_MODEL 1, 0, 0, 0\nEVENT_END\n"));
    // This is a good script that does exist, one folder above the events. The two "OUT.DES" cases
    // are therefore refused for their path, with either kind of slash, and not because the file is
    // missing.
    WriteBytes("Scripts/OUT.DES", MakeScript("EVENT_START\nSET_MODEL 1, 0, 0, 0\nEVENT_END\n"));
    struct Case {
        const char* name;
        int eventModels;
        const char* log;
    } const cases[] = {
        {"MISSING.DES", 4, "Unable to open script file!  Operation failed."},
        {"..\\OUT.DES", 4, "Event script name leaves the events folder!  Operation failed."},
        {"../OUT.DES", 4, "Event script name leaves the events folder!  Operation failed."},
        {"TEST.DES", 0, nullptr},  // a level without event models does not read its script
    };
    for (const Case& c : cases) {
        FreeEvents();
        // The log is removed before each case so that the searches below see only the messages of
        // this one.
        std::filesystem::remove("debug.log");
        EventModelCount = c.eventModels;
        SetScriptName(c.name);
        EXPECT_EQ(CompileEventScript(), 0) << c.name;
        EXPECT_EQ(EventList, nullptr) << c.name;
        const std::string log = ReadBytes("debug.log");
        // The level without event models names no message to look for. For it only the result, the
        // empty list and the missing success line are checked.
        if (c.log) {
            EXPECT_NE(log.find(c.log), std::string::npos) << c.name;
        }
        EXPECT_EQ(log.find("compiled successfully"), std::string::npos) << c.name;
    }
}

// Every keyword that emits, written with operands of its signature, compiles to its opcode
// and exactly its table size.
TEST_F(EventScriptTest, EveryEmittedCommandHasItsTableSize) {
    // These are left out because a line of theirs, written alone, adds no code. LOOP does emit
    // when a DO is open, but here it would have none and be refused; its bytes are covered by the
    // packed code test.
    const int nothingEmitted[] = {EV_TRIGGER_RADIUS, EV_TRIGGER_CELL, EV_TRIGGER_VALUE, EV_DO,
                                  EV_LOOP,           EV_COUNTED_LOOP, EV_STOPBOX,       EV_MOVEFORWARD};
    // The loop begins after SET_MODEL because each script below already opens with one. Opcodes
    // count from 1 and the tables from 0, hence the opcode - 1 in each lookup.
    for (int opcode = EV_SET_MODEL + 1; opcode < EVENT_OPCODE_COUNT; opcode++) {
        if (std::find(std::begin(nothingEmitted), std::end(nothingEmitted), opcode) != std::end(nothingEmitted))
            continue;
        std::string line = EventCommandNames[opcode - 1];
        const char* signature = EventCommandSignatures[opcode - 1];
        // Each letter of the signature becomes one operand, 1.5 for 'f' and 1 for the others. A
        // blank goes before the first and a comma before the rest, so "fi" would give " 1.5, 1";
        // an empty signature leaves the bare keyword.
        for (const char* letter = signature; *letter; letter++)
            line += std::string(letter == signature ? " " : ", ") + (*letter == 'f' ? "1.5" : "1");
        FreeEvents();
        EventModelCount = FIXTURE_EVENT_MODELS;
        ASSERT_EQ(CompileEvents("EVENT_START\nSET_MODEL 0, 0, 0, 0\n" + line + "\nEVENT_END\n"), 1);
        const std::vector<uint8_t> code = GetCode(GetEvents()[0]->firstModel);
        // 16 bytes of SET_MODEL come before the command and 2 bytes of end mark after it. The
        // table size includes the opcode: MODEL_VELOCITY counts 2 + 4 = 6, which makes 24 in all.
        // A new command needs matching entries in all three tables to pass.
        ASSERT_EQ(code.size(), 16u + EventCommandSizes[opcode - 1] + 2) << line;
        // The command's opcode starts at byte 16, low byte first.
        EXPECT_EQ(code[16] | code[17] << 8, opcode) << line;
        EXPECT_EQ(EventScriptErrors, 0) << line;
    }
}
