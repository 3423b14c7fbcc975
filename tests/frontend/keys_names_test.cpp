// Key names from the language's file and the typing tables, read through the keyboard state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "datakit/keynames.h"
#include "frontend/keytables.h"
#include "frontend/secrets.h"
#include "frontend/config.h"
#include "platform/input.h"
#include "platform/text.h"
#include "support/testdir.h"

namespace {

// Runs the key tables against a keyboard state set by hand. The language index, both key states
// and the loaded names are globals, so the fixture puts them back after each test.
class KeyTablesTest : public testing::Test {
protected:
    void SetUp() override {
        saved = LanguageIndex;
        std::memset(KeyState, 0, sizeof KeyState);
        std::memset(PrevKeyState, 0, sizeof PrevKeyState);
    }
    void TearDown() override {
        // The index goes back before LoadKeyNames below, which picks the names by it.
        LanguageIndex = saved;
        std::memset(KeyState, 0, sizeof KeyState);
        std::memset(PrevKeyState, 0, sizeof PrevKeyState);
        LoadKeyNames();
    }
    // The key goes down in this poll; held keys stay down from the last.
    int Type(uint8_t code, std::vector<uint8_t> held = {}) {
        std::memset(KeyState, 0, sizeof KeyState);
        std::memset(PrevKeyState, 0, sizeof PrevKeyState);
        // A held key is down in both the current and the previous state, while the typed key is
        // down in the current one only. That difference is what makes it a new press, so a held
        // Shift changes the character without being typed itself.
        for (uint8_t h : held) KeyState[h] = PrevKeyState[h] = 0x80;
        KeyState[code] = 0x80;
        return GetTypedChar();
    }
    int32_t saved;
    TestDirectory dir;
};

TEST_F(KeyTablesTest, TheKitsFileRenamesEveryNamedKey) {
    ASSERT_EQ(WriteKeyNameFiles("."), 1);
    LanguageIndex = 0;
    ASSERT_EQ(LoadKeyNames(), 1);
    EXPECT_STREQ(GetKeyName(0x1c), "Enter");
    EXPECT_STREQ(GetKeyName(0xd0), "Down");
    EXPECT_STREQ(GetKeyName(0x53), "Pad .");
    EXPECT_STREQ(GetKeyName(0x1e), "A");
    EXPECT_EQ(GetKeyName(0x01), nullptr) << "Escape cannot be bound";
    EXPECT_EQ(GetKeyName(0x0f), nullptr) << "nor Tab";
    EXPECT_STREQ(GetJoyControlName(JOY_CONTROL_NONE), "None");
    EXPECT_STREQ(GetJoyControlName(0), "B1");
    // Joystick buttons count from 0 but are named from 1, so 31 is "B32". An index that names no
    // control, such as 35, gives the text "Error" and not null.
    EXPECT_STREQ(GetJoyControlName(31), "B32");
    EXPECT_STREQ(GetJoyControlName(35), "Error");
}

TEST_F(KeyTablesTest, EveryLanguagesFileNamesEveryKeyInItsLanguage) {
    ASSERT_EQ(WriteKeyNameFiles("."), 1);
    struct CASE {
        int language;
        const char *enter, *space, *none;
    };
    // Language 0 is covered by the test before this one. Language 5 has English words too, but
    // with its own "Spacebar".
    const CASE cases[] = {{1, "Entree", "Espace", "Aucune"}, {2, "Eingabe", "Leertaste", "Keine"},
                          {3, "Intro", "Espacio", "Ninguna"}, {4, "Invio", "Spazio", "Nessuno"},
                          {5, "Enter", "Spacebar", "None"}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.language);
        LanguageIndex = c.language;
        ASSERT_EQ(LoadKeyNames(), 1);
        EXPECT_STREQ(GetKeyName(0x1c), c.enter);
        EXPECT_STREQ(GetKeyName(0x39), c.space);
        EXPECT_STREQ(GetJoyControlName(JOY_CONTROL_NONE), c.none);
        // Loading cuts a name that is too long for its slot, so comparing each slot with the kit's
        // own text shows that all of them fit.
        for (int slot = 0; slot < KEY_NAME_SLOTS; slot++)
            EXPECT_STREQ(KeyNameBlock[slot], KitKeyNames[c.language][slot]) << "slot " << slot << " fits, uncut";
    }
}

TEST_F(KeyTablesTest, AShortFileRenamesItsLinesOnlyAndLongNamesAreCut) {
    std::string text;
    for (int i = 0; i < 20; i++) text += "Name" + std::to_string(i) + (i == 1 ? "ABCDEFGHIJKLMNOP" : "") + "\r\n";
    WriteBytes("KEYS.ITA", text);
    LanguageIndex = 4;
    ASSERT_EQ(LoadKeyNames(), 1);
    EXPECT_STREQ(GetKeyName(0x1c), "Name0") << "the CR goes with the line end";
    EXPECT_STREQ(GetKeyName(0x1d), "Name1ABCDEFGHIJ") << "cut to 15 characters";
    EXPECT_STREQ(KeyNameBlock[19], "Name19");
    EXPECT_STREQ(KeyNameBlock[20], "Num .") << "slots past the file keep their names";
    EXPECT_STREQ(GetJoyControlName(JOY_CONTROL_STICK_UP), "Up");
}

TEST_F(KeyTablesTest, WithoutAFileTheBuiltInNamesStay) {
    // There is no language 9. Loading sets the index back to 0 and returns 0 because no names were
    // read.
    LanguageIndex = 9;
    EXPECT_EQ(LoadKeyNames(), 0);
    EXPECT_EQ(LanguageIndex, 0) << "an unknown language is English";
    EXPECT_STREQ(GetKeyName(0x39), "Space");
}

TEST_F(KeyTablesTest, KeysTypeByLayoutAndShift) {
    struct CASE {
        int language;
        uint8_t code;
        std::vector<uint8_t> held;
        int typed;
    };
    // Codes 0x2a and 0x36 are the Shift keys and 0x3a is Caps Lock. Negative results are editing
    // keys: -1 Backspace, -2 Return and -3 Escape; 0 means nothing was typed. The same code 0x10
    // types 'q' in language 0 and 'a' in language 1, since the layout follows the language.
    const std::vector<CASE> cases = {
        {0, 0x10, {}, 'q'},         {0, 0x10, {0x2a}, 'Q'},   {0, 0x10, {0x3a}, 'Q'},
        {0, 0x02, {0x36}, '!'},     {0, 0x03, {0x36}, '2'},   {0, 0x0c, {0x2a}, '_'},
        {0, 0x28, {0x2a}, '"'},     {0, 0x39, {}, ' '},       {0, 0x52, {}, '0'},
        {0, 0x01, {}, -3},          {0, 0x1c, {}, -2},        {0, 0x0e, {}, -1},
        {0, 0x0f, {}, 0},           {1, 0x10, {}, 'a'},       {1, 0x27, {0x2a}, 'M'},
        {1, 0x2c, {}, 'w'},         {2, 0x15, {}, 'z'},       {2, 0x2c, {0x2a}, 'Y'},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.language) + " " + std::to_string(c.code));
        LanguageIndex = c.language;
        LoadKeyNames();
        EXPECT_EQ(Type(c.code, c.held), c.typed);
    }
    // The names shown for binding follow the layout as well: 0x10, which typed 'a' above, is
    // called "A". This test writes no names file, so these names are built in.
    LanguageIndex = 1;
    LoadKeyNames();
    EXPECT_STREQ(GetKeyName(0x10), "A");
    EXPECT_STREQ(GetKeyName(0x11), "Z");
}

// ApplyNameKey edits the name in place and returns 1 when the entry is over. Its key codes are
// those that GetTypedChar returns.
TEST(NameEntryTest, KeysEditTheName) {
    struct CASE {
        const char* what;
        const char* start;
        int key;
        const char* name;
        int ends;
    };
    const std::vector<CASE> cases = {
        {"a character is added", "AB", 'c', "ABc", 0},
        {"not past the longest name", "ABCDEFGHIJ", 'K', "ABCDEFGHIJ", 0},
        {"Backspace takes the last", "AB", -1, "A", 0},
        {"Backspace on nothing", "", -1, "", 0},
        {"Return with a name ends", "AB", -2, "AB", 1},
        {"Return without a name does nothing", "", -2, "", 0},
        {"Escape always ends", "", -3, "", 1},
        {"no key", "AB", 0, "AB", 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // The limit of ten characters passed below leaves room here for the terminator. A start of
        // ten letters is already full, so 'K' is dropped.
        char name[12];
        std::snprintf(name, sizeof name, "%s", c.start);
        EXPECT_EQ(ApplyNameKey(name, 10, c.key), c.ends);
        EXPECT_STREQ(name, c.name);
    }
}

TEST(SecretCodeTest, OnlyTheExactCodeUnlocks) {
    TestDirectory dir;
    // The unlocks are globals and are cleared here and at the end, so no other test starts with
    // options unlocked.
    for (uint32_t& unlock : SecretUnlocks) unlock = 0;
    // Lower case and a trailing space are both refused: the match is exact, with no trimming or
    // folding.
    CheckSecretCodes("ket7m");
    CheckSecretCodes("KET7M ");
    for (uint32_t unlock : SecretUnlocks) EXPECT_EQ(unlock, 0u);
    CheckSecretCodes("Go7ttkbn");
    EXPECT_EQ(SecretUnlocks[5], 1u);
    CheckSecretCodes("PEXF82547");
    EXPECT_EQ(SecretUnlocks[10], 1u);
    // The list leaves out 5 and 10, which the two codes above set. A code must not unlock anything
    // beyond its own entry.
    for (int i : {0, 1, 2, 3, 4, 6, 7, 8, 9}) EXPECT_EQ(SecretUnlocks[i], 0u) << i;
    for (uint32_t& unlock : SecretUnlocks) unlock = 0;
}

TEST(SecretCodeTest, TheRowsFollowTheirScreenOrder) {
    int rows[SECRET_ROW_COUNT];
    for (uint32_t& unlock : SecretUnlocks) unlock = 0;
    // Entry 5 stays set for the second list too, which must still have four rows and not five.
    SecretUnlocks[5] = 1;
    EXPECT_EQ(ListSecretRows(rows), 0) << "the car select has no row";
    // Unlock entries and row positions are numbered differently: entries 0, 6, 7 and 10 are set
    // here, and rows 0, 5, 6 and 7 come out in rising order.
    SecretUnlocks[10] = SecretUnlocks[7] = SecretUnlocks[6] = SecretUnlocks[0] = 1;
    ASSERT_EQ(ListSecretRows(rows), 4);
    // Rows by table position: fast car 0, interview 5, max felony 6, all cities 7.
    EXPECT_EQ(std::vector<int>(rows, rows + 4), (std::vector<int>{0, 5, 6, 7}));
    for (uint32_t& unlock : SecretUnlocks) unlock = 0;
}

}  // namespace
