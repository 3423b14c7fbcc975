/*
 * Saves, names and reloads careers through real files in a test directory and checks what reaches
 * the disk and what comes back. A career travels from the global settings into SaveGameBuffer and
 * on to a numbered file, which holds a header with a magic number and a byte sum, followed by the
 * body. Reading goes back as far as SaveGameBuffer, so the tests clear or mark that shared buffer
 * before a read to tell loaded data from left-over data. Damaged files are built by hand from the
 * same header and body layout.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "frontend/config.h"
#include "support/testdir.h"

namespace {

constexpr size_t SAVE_FILE_SIZE = sizeof(SAVE_HEADER) + sizeof(SAVE_GAME);

std::string AsBytes(const void* data, size_t size) { return std::string(static_cast<const char*>(data), size); }

// Builds a file image without going through SaveGame. The sum is worked out from the body given,
// so a caller that passes another magic gets a file whose sum is still right and whose magic alone
// is wrong.
std::string MakeSaveFile(const SAVE_GAME& body, uint32_t magic = SAVE_GAME_MAGIC) {
    const SAVE_HEADER header = {magic, ByteSum(&body, sizeof body)};
    return AsBytes(&header, sizeof header) + AsBytes(&body, sizeof body);
}

// Takes the file number, which is one more than the slot number passed to the functions under
// test.
std::string CareerFile(int number) { return "SAVES/GAME" + std::to_string(number) + ".BIN"; }

class ConfigCareerTest : public testing::Test {
protected:
    // The career values differ from one another, so two fields exchanged in the file would show.
    // The buffer is cleared because it is a global that outlives each test.
    void SetUp() override {
        CitiesUnlocked = 3;
        LadderRecordIndex = 17;
        LadderCity = 2;
        LadderTriggerBits = 0xa5a5u;
        CareerCar = 6;
        SaveGameBuffer = SAVE_GAME{};
    }
    TestDirectory dir;
};

TEST_F(ConfigCareerTest, ASaveReadsBackTheCareer) {
    ASSERT_EQ(SaveGame(3, "Sunday drive"), 1) << "SAVES is created when missing";
    const std::string file = ReadBytes(CareerFile(4));
    ASSERT_EQ(file.size(), SAVE_FILE_SIZE);
    // The magic is spelled out as bytes in file order, so that a change to the constant or to the
    // byte order fails here instead of agreeing with itself. The explicit length makes the
    // comparison cover exactly four bytes.
    EXPECT_EQ(file.substr(0, 4), std::string("\x56\x13\x23\x57", 4));
    // The end of the body has to be written as zeros, not as whatever memory held.
    EXPECT_EQ(file.substr(SAVE_FILE_SIZE - 20), std::string(20, '\0'));

    // Without this the values left by SaveGame would satisfy the checks even if CheckSaveGame
    // loaded nothing.
    SaveGameBuffer = SAVE_GAME{};
    ASSERT_EQ(CheckSaveGame(3), 1);
    EXPECT_STREQ(SaveGameBuffer.name, "Sunday drive");
    EXPECT_EQ(SaveGameBuffer.citiesUnlocked, 3u);
    EXPECT_EQ(SaveGameBuffer.ladderRecord, 17u);
    EXPECT_EQ(SaveGameBuffer.ladderCity, 2u);
    EXPECT_EQ(SaveGameBuffer.ladderTriggerBits, 0xa5a5u);
    EXPECT_EQ(SaveGameBuffer.careerCar, 6u);

    char name[16];
    ASSERT_EQ(ReadSaveGameName(3, name), 1);
    EXPECT_STREQ(name, "Sunday drive");
}

TEST_F(ConfigCareerTest, LongNamesAreCutToFifteenCharacters) {
    ASSERT_EQ(SaveGame(0, "ABCDEFGHIJKLMNOPQRST"), 1);
    const std::string file = ReadBytes(CareerFile(1));
    ASSERT_EQ(file.size(), SAVE_FILE_SIZE);
    // Fifteen letters and a terminator fill the sixteen-byte name field. The length is given
    // because a std::string made from the literal alone would stop at the zero.
    EXPECT_EQ(file.substr(sizeof(SAVE_HEADER), 16), std::string("ABCDEFGHIJKLMNO\0", 16));
    char name[16];
    ASSERT_EQ(ReadSaveGameName(0, name), 1);
    EXPECT_STREQ(name, "ABCDEFGHIJKLMNO");
}

TEST_F(ConfigCareerTest, AnUnterminatedNameInTheFileComesOutTerminated) {
    SAVE_GAME body{};
    // Fills the whole name field, leaving no terminator, which SaveGame itself would not produce.
    std::memset(body.name, 'Q', sizeof body.name);
    std::filesystem::create_directory("SAVES");
    WriteBytes(CareerFile(2), MakeSaveFile(body));
    // The buffer is larger than a name and filled with x, so a missing terminator would show up as
    // extra characters after the fifteen Qs.
    char name[20];
    std::memset(name, 'x', sizeof name);
    ASSERT_EQ(ReadSaveGameName(1, name), 1);
    EXPECT_EQ(std::string(name), std::string(15, 'Q'));
    EXPECT_EQ(SaveGameBuffer.name[15], '\0');
}

TEST_F(ConfigCareerTest, SlotsZeroToSevenAreFilesOneToEight) {
    for (int slot = 0; slot < CAREER_SLOT_COUNT; ++slot) {
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        // Each slot gets its own car number. The slots are read back in a second loop, once all
        // are written, so two slots sharing a file would be noticed.
        CareerCar = uint32_t(slot);
        ASSERT_EQ(SaveGame(slot, "career"), 1);
        EXPECT_TRUE(PathExists(CareerFile(slot + 1)));
    }
    for (int slot = 0; slot < CAREER_SLOT_COUNT; ++slot) {
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        ASSERT_EQ(CheckSaveGame(slot), 1);
        EXPECT_EQ(SaveGameBuffer.careerCar, uint32_t(slot));
    }
}

TEST_F(ConfigCareerTest, SlotsOutsideTheRangeTouchNoFile) {
    // These are the values just outside either end and one far away. Slot -1 would become file 0
    // by the usual numbering, hence the check on that name below.
    for (int slot : {-1, CAREER_SLOT_COUNT, 1000}) {
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        char name[16] = "unchanged";
        EXPECT_EQ(SaveGame(slot, "career"), 0);
        EXPECT_EQ(CheckSaveGame(slot), 0);
        EXPECT_EQ(ReadSaveGameName(slot, name), 0);
        EXPECT_STREQ(name, "unchanged");
    }
    // SaveGame creates the directory when it is missing, so its absence shows that the slot was
    // checked before anything was done on disk.
    EXPECT_FALSE(PathExists("SAVES"));
    EXPECT_FALSE(PathExists(CareerFile(0)));
}

TEST_F(ConfigCareerTest, DamagedSavesReadAsEmptySlots) {
    ASSERT_EQ(SaveGame(0, "good"), 1);
    const std::string good = ReadBytes(CareerFile(1));
    // The body comes from an accepted file and is wrapped again with a fresh sum, so the two magic
    // cases differ from a good save in nothing but the magic.
    SAVE_GAME body{};
    std::memcpy(&body, good.data() + sizeof(SAVE_HEADER), sizeof body);
    std::string sumOffByOne = good;
    // Byte 4 is the first byte of the sum, which follows the four-byte magic.
    sumOffByOne[4] = char(sumOffByOne[4] + 1);
    const struct {
        const char* name;
        bool present;
        std::string bytes;
    } cases[] = {
        {"missing", false, ""},
        {"empty", true, ""},
        {"short by one byte", true, good.substr(0, good.size() - 1)},
        {"bad magic", true, MakeSaveFile(body, SAVE_GAME_MAGIC + 1)},
        {"a replay's magic", true, MakeSaveFile(body, REPLAY_MAGIC)},
        {"sum off by one", true, sumOffByOne},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears away the previous case's file, without which the missing case would find one.
        std::remove(CareerFile(1).c_str());
        if (c.present) WriteBytes(CareerFile(1), c.bytes);
        SaveGameBuffer = SAVE_GAME{};
        // A mark that a refused file must leave alone: the contents have to be checked before they
        // are copied into the shared buffer.
        SaveGameBuffer.careerCar = 99;
        char name[16] = "unchanged";
        EXPECT_EQ(CheckSaveGame(0), 0);
        EXPECT_EQ(ReadSaveGameName(0, name), 0);
        EXPECT_STREQ(name, "unchanged");
        EXPECT_EQ(SaveGameBuffer.careerCar, 99u) << "nothing of a refused file is taken";
    }
}

}  // namespace
