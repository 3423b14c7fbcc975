// The replay save slots of the pause menu: the slot list read from the save files, a name typed
// key by key, and the replay stored through the front end's replay container.
#include <cstring>
#include <filesystem>
#include <string>

#include "datakit/languages.h"
#include "frontend/keytables.h"
#include "interface/pause_fixture.h"
#include "platform/general.h"
#include "platform/text.h"
#include "support/testdir.h"

namespace {

constexpr uint8_t KEY_A = 0x1e;
constexpr uint8_t KEY_R = 0x13;
constexpr uint8_t KEY_U = 0x16;
constexpr uint8_t KEY_N = 0x31;
constexpr uint8_t KEY_1 = 0x02;

// Works with real files in the current directory: the language files, the temporary replay and the
// saves. The game is an ended career mission, whose passed page has the save-replay item, so tests
// go from there to the slots, type a name and look at both the table and the files.
class PauseSlotsTest : public PauseTest {
protected:
    void SetUp() override {
        PauseTest::SetUp();
        InitMemoryTracking();
        ASSERT_EQ(WriteLanguageFiles("."), 1);
        // The index is set before loading because it selects the language. The tests compare
        // English texts such as "Empty".
        LanguageIndex = 0;
        LoadLanguage();
        SetResult(OBJECTIVE_ENDED, GAME_TYPE_CAREER);
        GameMode = 1;  // not a live game: the temporary replay is the one the test writes
    }
    void TearDown() override {
        // The layout test leaves another language's keys loaded. The index has to be back at 0
        // before LoadKeyNames, or the next test would type in that layout.
        LanguageIndex = 0;
        LoadKeyNames();
        FreeLanguage();
        PauseTest::TearDown();
    }
    // The passed page's save-replay item.
    static void OpenSlots() {
        OpenAndWait();
        PauseMenuIndex = 3;
        Hit(KEY_RETURN);
    }
    // Slots are counted from 0 and use every second record, so slot 2 is at index 5. Its file
    // counts from 1 and is REPLAY3.BIN.
    static void ChooseSlot(int slot) {
        PauseMenuIndex = 1 + 2 * slot;
        Hit(KEY_RETURN);
    }
    // Each character is a full hit with its release, so the same key typed twice gives two
    // characters.
    static void Type(uint8_t key, int times = 1) {
        for (int i = 0; i < times; i++) Hit(key);
    }
    static void WriteTemporaryReplay() {
        std::filesystem::create_directories("REPLAYDATA/USER");
        // The contents are filler. Both files need to be there for a save to go through.
        WriteBytes("REPLAYDATA/USER/$TEMP$.CFG", std::string(64, 'c'));
        WriteBytes("REPLAYDATA/USER/$TEMP$.PADS", std::string(32, 'p'));
    }
};

TEST_F(PauseSlotsTest, SaveReplayListsTheEightSlotsAsEmpty) {
    OpenSlots();
    ASSERT_EQ(PauseMenu, PausePageSlots);
    EXPECT_EQ(PauseMenuIndex, 1);
    for (int slot = 0; slot < REPLAY_SLOT_NAMES; slot++) {
        EXPECT_STREQ(ReplaySlotNames[slot], "Empty");
        // The shown name is a text like any other; this flag is what tells an empty slot from one
        // that holds a replay.
        EXPECT_EQ(ReplaySlotUsed[slot], 0);
    }
    Hit(KEY_UP);
    EXPECT_EQ(PauseMenuIndex, 15) << "round to the eighth slot";
    Hit(KEY_ESCAPE);
    EXPECT_EQ(PauseMenu, PausePagePassed);
    EXPECT_EQ(PauseMenuIndex, 3);
}

TEST_F(PauseSlotsTest, ANameIsTypedUpToFifteenCharactersAndBackspaceTakesTheLastAway) {
    OpenSlots();
    ChooseSlot(2);
    ASSERT_EQ(SlotNameEntry, 1);
    EXPECT_EQ(SlotNameEntrySlot, 2);
    EXPECT_STREQ(ReplaySlotNames[2], "") << "an empty slot starts from no name";
    Type(KEY_A, 20);
    // Twenty keys were hit, but the last five found the name full.
    EXPECT_EQ(std::string(ReplaySlotNames[2]), std::string(15, 'a'));
    EXPECT_EQ(SlotNameLength, 15);
    Type(KEY_BACKSPACE, 14);
    // Uses Tick and not Hit, because Hit would let go of Shift between the characters. Shift stays
    // down through all three ticks while 1 and then R are pressed.
    Tick({KEY_LSHIFT});
    Tick({KEY_LSHIFT, KEY_1});
    Tick({KEY_LSHIFT, KEY_R});
    Tick();
    EXPECT_STREQ(ReplaySlotNames[2], "a!R") << "Shift types the shifted characters";
    // Two more than the name has characters, to show that Backspace on an empty name does nothing.
    Type(KEY_BACKSPACE, 5);
    EXPECT_STREQ(ReplaySlotNames[2], "");
    EXPECT_EQ(SlotNameLength, 0);
    Hit(KEY_RETURN);
    EXPECT_EQ(SlotNameEntry, 1) << "an empty name is not saved";
    EXPECT_FALSE(PathExists("SAVES/REPLAY3.BIN"));
    Type(KEY_R);
    Hit(KEY_ESCAPE);
    EXPECT_EQ(SlotNameEntry, 0);
    EXPECT_STREQ(ReplaySlotNames[2], "Empty") << "Escape drops the edit";
    EXPECT_EQ(PauseMenu, PausePageSlots) << "and stays on the slots";
}

// The keys type the characters of the language's layout: on a German keyboard Y and Z swap
// places, on a French one A and Q, W and Z.
TEST_F(PauseSlotsTest, ANameIsTypedInTheLanguagesKeyboardLayout) {
    constexpr uint8_t KEY_Q = 0x10, KEY_W = 0x11, KEY_Y = 0x15, KEY_Z = 0x2c;
    struct CASE {
        int language;
        const char* typed;
    };
    for (const CASE& c : {CASE{0, "qwyza"}, CASE{1, "azywq"}, CASE{2, "qwzya"}}) {
        SCOPED_TRACE(c.language);
        LanguageIndex = c.language;
        LoadKeyNames();
        OpenSlots();
        ChooseSlot(0);
        // The same five keys by position are hit in each language, so the difference in the text
        // comes from the loaded layout alone.
        for (uint8_t key : {KEY_Q, KEY_W, KEY_Y, KEY_Z, KEY_A}) Type(key);
        EXPECT_STREQ(ReplaySlotNames[0], c.typed);
        // The first Escape drops the name and the second leaves the slots for the passed page.
        // That is an end page, so the pause stays open and the next case opens the slots from
        // there.
        Hit(KEY_ESCAPE);
        Hit(KEY_ESCAPE);
        Hit(KEY_ESCAPE);
    }
}

TEST_F(PauseSlotsTest, ReturnStoresTheReplayUnderTheNameInItsSlot) {
    WriteTemporaryReplay();
    OpenSlots();
    ChooseSlot(2);
    Type(KEY_R);
    Type(KEY_U);
    Type(KEY_N);
    Hit(KEY_RETURN);
    EXPECT_EQ(SlotNameEntry, 0);
    EXPECT_EQ(PauseMenu, PausePageSlots);
    ASSERT_TRUE(PathExists("SAVES/REPLAY3.BIN"));
    EXPECT_STREQ(ReplaySlotNames[2], "run");
    EXPECT_EQ(ReplaySlotUsed[2], 1);
    char stored[REPLAY_NAME_LENGTH] = {};
    // Reads the name back from the save file, since the table in memory could be right without
    // anything having been stored.
    ASSERT_EQ(ReadReplayName(2, stored), 1);
    EXPECT_STREQ(stored, "run");

    ChooseSlot(2);
    EXPECT_STREQ(ReplaySlotNames[2], "run") << "a used slot keeps its name for editing";
    EXPECT_EQ(SlotNameLength, 3);
}

TEST_F(PauseSlotsTest, AReplayThatCannotBeStoredShowsTheMessageAndReturnsToTheSlots) {
    OpenSlots();  // no temporary replay to store
    ChooseSlot(0);
    Type(KEY_A);
    Hit(KEY_RETURN);
    EXPECT_EQ(PauseMenu, PausePageMessage);
    EXPECT_EQ(PauseMessageShown, 1);
    EXPECT_STREQ(InterfaceText[PausePageMessage[1].text], "The replay was not saved.");
    EXPECT_FALSE(PathExists("SAVES/REPLAY1.BIN"));
    EXPECT_STREQ(ReplaySlotNames[0], "Empty");
    Hit(KEY_RETURN);
    EXPECT_EQ(PauseMenu, PausePageSlots);
    // Back on the label of slot 0, the one whose save failed.
    EXPECT_EQ(PauseMenuIndex, 1);
    EXPECT_EQ(PauseMessageShown, 0);
    Hit(KEY_ESCAPE);
    // The message has its own way back and must not overwrite the one from the slots to the passed
    // page.
    EXPECT_EQ(PauseMenu, PausePagePassed) << "the slots still go back to their page";
}

// The slot's file cannot be written (here its temporary name is taken by a directory, which no
// user may replace): the player is told, the log and standard error say which file and why, and
// the replay saved before stays as it was.
TEST_F(PauseSlotsTest, AFailedWriteTellsThePlayerAndKeepsTheReplaySavedBefore) {
    WriteTemporaryReplay();
    OpenSlots();
    ChooseSlot(1);
    Type(KEY_R);
    Hit(KEY_RETURN);
    ASSERT_EQ(PauseMenu, PausePageSlots);
    const std::string saved = ReadBytes("SAVES/REPLAY2.BIN");

    // The folder inside keeps the directory from being empty, so it cannot simply be removed to
    // make room for the temporary file.
    std::filesystem::create_directories("SAVES/REPLAY2.BIN.tmp/held");
    // The log starts afresh here, so the message found below belongs to the second save and not to
    // the first.
    std::remove("debug.log");
    LogFilePosition = 0;
    ChooseSlot(1);
    // The name being edited is now "ru". After the failed save the row must go back to "r", the
    // name in the file.
    Type(KEY_U);
    testing::internal::CaptureStderr();
    Hit(KEY_RETURN);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(PauseMenu, PausePageMessage);
    EXPECT_STREQ(InterfaceText[PausePageMessage[1].text], "The replay was not saved.");
    EXPECT_EQ(ReadBytes("SAVES/REPLAY2.BIN"), saved);
    EXPECT_STREQ(ReplaySlotNames[1], "r") << "the slot shows the name it still holds";
    EXPECT_NE(ReadBytes("debug.log").find("SaveFile: SAVES\\REPLAY2.BIN was not saved (Is a directory); the old file is kept"),
              std::string::npos)
        << ReadBytes("debug.log");
    EXPECT_NE(errors.find("SAVES\\REPLAY2.BIN was not saved: Is a directory"), std::string::npos) << errors;
}

TEST_F(PauseSlotsTest, ALongNameInASaveFileIsCutToWhatARowHolds) {
    WriteTemporaryReplay();
    const std::string longName(40, 'x');
    // Saves directly, since a name this long could not be typed in the menu.
    ASSERT_EQ(SaveReplay(0, longName.c_str()), 1);
    ASSERT_EQ(SaveReplay(1, "next"), 1);
    ReadReplaySlotNames();
    EXPECT_EQ(std::string(ReplaySlotNames[0]), std::string(16, 'x'));
    EXPECT_STREQ(ReplaySlotNames[1], "next") << "the neighbouring row is untouched";
    OpenSlots();
    ChooseSlot(0);
    EXPECT_EQ(SlotNameLength, 16);
    Type(KEY_A);
    // A name read from a file can hold 16 characters, one more than typing allows. It is already
    // over the limit, so the key adds nothing, and one Backspace brings it down to 15.
    EXPECT_EQ(SlotNameLength, 16) << "nothing is added past fifteen";
    Type(KEY_BACKSPACE);
    EXPECT_EQ(std::string(ReplaySlotNames[0]), std::string(15, 'x'));
    EXPECT_STREQ(ReplaySlotNames[1], "next");
}

TEST_F(PauseSlotsTest, SlotNumbersOutsideTheEightAreRefused) {
    OpenSlots();
    // The slots' labels lie between 1 and 15. Index 17 is where a ninth slot would be; the others
    // are before the first label or far past the last.
    for (int32_t index : {0, 17, 40, -3}) {
        PauseMenuIndex = index;
        StartNameEntry();
        EXPECT_EQ(SlotNameEntry, 0) << index;
    }
    // Puts the entry state in place by hand, as choosing a slot would not lead to slot 9.
    SlotNameEntry = 1;
    SlotNameEntrySlot = 9;
    Type(KEY_A);
    EXPECT_EQ(SlotNameEntry, 0) << "an entry for no slot ends at once";
    SlotNameEntrySlot = -1;
    SaveReplayToSlot();
    // Saving to slot -1 stops before the saves directory is even made.
    EXPECT_FALSE(PathExists("SAVES"));
}

}  // namespace
