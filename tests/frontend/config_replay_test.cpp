/*
 * Checks how a recorded drive is packed into one replay file per slot and unpacked again. The
 * fixture leaves three temporary files on disk, and the tests call the save, name, extract and
 * load functions on them. Expected files are built byte by byte by the helpers: a head with magic,
 * sum and name block, then the tagged chunks CFG!, CAMS and PADS in that order. Many tests delete
 * the temporary files after saving or before extracting, so that a file found afterwards can only
 * have come from the container.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/DirectorStorage.h"
#include "platform/general.h"
#include "support/testdir.h"

namespace {

const char TEMP_CFG[] = "REPLAYDATA/USER/$TEMP$.CFG";
const char TEMP_CAMS[] = "REPLAYDATA/USER/$TEMP$.CAMS";
const char TEMP_PADS[] = "REPLAYDATA/USER/$TEMP$.PADS";
// Offset of the first chunk's tag, just past the header and the fixed-size name block.
constexpr size_t FIRST_CHUNK = sizeof(SAVE_HEADER) + REPLAY_NAME_LENGTH;

// Copies by size and not up to a terminator, so zero bytes inside the data survive.
std::string AsBytes(const void* data, size_t size) { return std::string(static_cast<const char*>(data), size); }

std::string Word(uint32_t value) { return AsBytes(&value, sizeof value); }

// The length word counts only the payload, not the tag or itself: 10 bytes of data make an 18-byte
// chunk. Only the first four characters of the tag are taken, without a terminator.
std::string Chunk(const char* tag, const std::string& bytes) {
    return std::string(tag, 4) + Word(uint32_t(bytes.size())) + bytes;
}

// The name must fit in the block, as a longer one would make the block grow and shift the chunks
// behind it. The rest stays zero.
std::string NameBlock(const std::string& name) {
    std::string block(REPLAY_NAME_LENGTH, '\0');
    block.replace(0, name.size(), name);
    return block;
}

// The sum covers the name block alone, so the chunks can be changed without making the head
// invalid. Passing another magic leaves the sum right, which lets a test spoil one field at a
// time.
std::string ReplayHead(const std::string& block, uint32_t magic = REPLAY_MAGIC) {
    return Word(magic) + Word(ByteSum(block.data(), block.size())) + block;
}

// Takes the number in the file name, which is one more than the slot: slot 2 is ReplayFile(3).
std::string ReplayFile(int number) { return "SAVES/REPLAY" + std::to_string(number) + ".BIN"; }

std::vector<std::string> FilesIn(const char* directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    return names;
}

// The three temporary files of a finished drive: a set-up of kind 0 in city 1, the director
// file the director writes for a drive without cameras, and a pad stream.
class ConfigReplayTest : public testing::Test {
protected:
    void SetUp() override {
        InitMemoryTracking();
        std::filesystem::create_directories("REPLAYDATA/USER");
        setup = std::string(136, '\0');
        setup[4] = 1;
        setup[130] = char(0xfe);
        WriteBytes(TEMP_CFG, setup);
        TickCounter = 300;
        // The path has backslashes here, yet the file is read back through TEMP_CAMS with forward
        // slashes.
        ASSERT_EQ(FinishDirector("REPLAYDATA\\USER\\$TEMP$.CAMS"), 1);
        cameras = ReadBytes(TEMP_CAMS);
        FreeDirectorCameras();  // the director keeps its cameras until the game's end
        // The explicit length of 9 keeps the zero byte at the front, where a plain C string would
        // end at once. With the 1000 bytes that follow, the stream is 1009 bytes long.
        pads = std::string("\x00\xff\x10\x20pads\x00", 9) + std::string(1000, '\x08');
        WriteBytes(TEMP_PADS, pads);
    }

    void RemoveTemporaryFiles() {
        for (const char* path : {TEMP_CFG, TEMP_CAMS, TEMP_PADS}) std::remove(path);
    }

    // The chunk part of a well-formed container, built from the strings in memory, so it can be
    // used after the files are gone.
    std::string Chunks() { return Chunk("CFG!", setup) + Chunk("CAMS", cameras) + Chunk("PADS", pads); }

    TestDirectory dir;
    // The contents of the three temporary files as SetUp left them, used as the expected bytes.
    std::string setup, cameras, pads;
};

TEST_F(ConfigReplayTest, ASavedReplayLoadsBackTheThreeFiles) {
    ASSERT_EQ(SaveReplay(2, "Harbour chase"), 1) << "SAVES is created when missing";
    EXPECT_EQ(ReadBytes(ReplayFile(3)), ReplayHead(NameBlock("Harbour chase")) + Chunks());

    RemoveTemporaryFiles();
    ASSERT_EQ(LoadReplay(2), 1);
    EXPECT_EQ(ReadBytes(TEMP_CFG), setup);
    EXPECT_EQ(ReadBytes(TEMP_CAMS), cameras);
    EXPECT_EQ(ReadBytes(TEMP_PADS), pads);
    char name[REPLAY_NAME_LENGTH];
    ASSERT_EQ(ReadReplayName(2, name), 1);
    EXPECT_STREQ(name, "Harbour chase");
    EXPECT_EQ(GetCameraCount(), 1) << "the replay's cameras are loaded with it";
    // LoadReplay leaves the cameras loaded, so they have to be freed before memory in use can be
    // expected to be zero.
    FreeDirectorCameras();
    EXPECT_EQ(MemoryInUse, 0) << "every chunk block is freed";
}

TEST_F(ConfigReplayTest, AMissingCameraFileIsWrittenBeforeItIsCopied) {
    std::remove(TEMP_CAMS);
    TickCounter = 777;
    ASSERT_EQ(SaveReplay(0, "no cameras"), 1);
    ASSERT_TRUE(PathExists(TEMP_CAMS));
    const std::string produced = ReadBytes(TEMP_CAMS);
    const std::string file = ReadBytes(ReplayFile(1));
    // The CAMS tag follows the whole CFG! chunk: 8 bytes of tag and length plus the 136 bytes of
    // set-up, so 144 bytes after the first chunk begins.
    const size_t cams = FIRST_CHUNK + 8 + setup.size();
    ASSERT_GE(file.size(), cams + 8);
    EXPECT_EQ(file.substr(cams, 8), "CAMS" + Word(uint32_t(produced.size())));
    EXPECT_EQ(file.substr(cams + 8, produced.size()), produced);
}

TEST_F(ConfigReplayTest, SlotsZeroToEightAreFilesOneToNine) {
    for (int slot = 0; slot < REPLAY_SLOT_COUNT; ++slot) {
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        const std::string saved = "replay " + std::to_string(slot);
        ASSERT_EQ(SaveReplay(slot, saved.c_str()), 1);
        EXPECT_TRUE(PathExists(ReplayFile(slot + 1)));
        char name[REPLAY_NAME_LENGTH];
        ASSERT_EQ(ReadReplayName(slot, name), 1);
        EXPECT_EQ(std::string(name), saved);
    }
}

TEST_F(ConfigReplayTest, SlotsOutsideTheRangeTouchNoFile) {
    // The two values just outside the valid range, one on each side.
    for (int slot : {-1, REPLAY_SLOT_COUNT}) {
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        EXPECT_EQ(SaveReplay(slot, "out"), 0);
        EXPECT_EQ(WriteReplaySlot(slot), 0);
        EXPECT_EQ(ReadReplayName(slot, nullptr), 0);
        EXPECT_EQ(ExtractReplayChunks(slot), 0);
        EXPECT_EQ(LoadReplay(slot), 0);
    }
    EXPECT_FALSE(PathExists("SAVES"));
}

TEST_F(ConfigReplayTest, AFailedSaveKeepsThePreviousReplayOfTheSlot) {
    ASSERT_EQ(SaveReplay(0, "Good"), 1);
    const std::string previous = ReadBytes(ReplayFile(1));
    // One file is taken away per pass. Slot 0 already holds a replay that must survive byte for
    // byte, while slot 1 is empty and must stay so.
    for (const char* missing : {TEMP_CFG, TEMP_PADS}) {
        SCOPED_TRACE(missing);
        const std::string kept = ReadBytes(missing);
        std::remove(missing);
        EXPECT_EQ(SaveReplay(0, "Bad"), 0);
        EXPECT_EQ(ReadBytes(ReplayFile(1)), previous);
        EXPECT_EQ(SaveReplay(1, "Bad"), 0);
        EXPECT_FALSE(PathExists(ReplayFile(2))) << "no partial file is left";
        // The whole directory is compared, so a leftover under another name would fail too.
        EXPECT_EQ(FilesIn("SAVES"), std::vector<std::string>{"REPLAY1.BIN"});
        // Put back so that the next pass lacks only its own file.
        WriteBytes(missing, kept);
    }
    char name[REPLAY_NAME_LENGTH];
    ASSERT_EQ(ReadReplayName(0, name), 1);
    EXPECT_STREQ(name, "Good");
}

TEST_F(ConfigReplayTest, NamesAreCutToFiftyFiveCharactersAndComeOutTerminated) {
    ASSERT_EQ(SaveReplay(0, std::string(60, 'n').c_str()), 1);
    const std::string file = ReadBytes(ReplayFile(1));
    EXPECT_EQ(file.substr(sizeof(SAVE_HEADER), REPLAY_NAME_LENGTH), NameBlock(std::string(55, 'n')));

    // This name block is full to its last byte and has no terminator, but its sum is right, so the
    // reader accepts it and has to end the name itself by giving up the last character.
    WriteBytes(ReplayFile(1), ReplayHead(std::string(REPLAY_NAME_LENGTH, 'A')) + Chunks());
    char name[REPLAY_NAME_LENGTH + 8];
    // The filler makes a missing terminator show, as the name would then run on into the x bytes.
    std::memset(name, 'x', sizeof name);
    ASSERT_EQ(ReadReplayName(0, name), 1);
    EXPECT_EQ(std::string(name), std::string(REPLAY_NAME_LENGTH - 1, 'A'));
    EXPECT_EQ(ReadReplayName(0, nullptr), 1);
}

TEST_F(ConfigReplayTest, ADamagedHeaderIsAnEmptySlotAndLoadsNothing) {
    const std::string block = NameBlock("header");
    std::string sumOffByOne = ReplayHead(block) + Chunks();
    // Byte 4 is the first byte of the sum, right after the four bytes of magic.
    sumOffByOne[4] = char(sumOffByOne[4] + 1);
    const struct {
        const char* name;
        bool present;
        std::string bytes;
    } cases[] = {
        {"missing", false, ""},
        {"short name block", true, ReplayHead(block).substr(0, FIRST_CHUNK - 1)},
        {"bad magic", true, ReplayHead(block, REPLAY_MAGIC ^ 0x100u) + Chunks()},
        {"a career save's magic", true, ReplayHead(block, SAVE_GAME_MAGIC) + Chunks()},
        {"sum off by one", true, sumOffByOne},
    };
    std::filesystem::create_directory("SAVES");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what SetUp or the last pass left, or the check for an extracted set-up would
        // prove nothing.
        RemoveTemporaryFiles();
        std::remove(ReplayFile(1).c_str());
        if (c.present) WriteBytes(ReplayFile(1), c.bytes);
        char name[REPLAY_NAME_LENGTH] = "unchanged";
        EXPECT_EQ(ReadReplayName(0, name), 0);
        EXPECT_STREQ(name, "unchanged");
        EXPECT_EQ(LoadReplay(0), 0);
        EXPECT_FALSE(PathExists(TEMP_CFG)) << "nothing is extracted from a refused file";
    }
}

TEST_F(ConfigReplayTest, ChunksOutOfOrderStopAtTheFirstWrongTag) {
    // Extraction expects CFG!, CAMS, PADS in turn. With the cameras first, nothing is written; in
    // the other two cases the set-up is written before PADS turns up where CAMS should be.
    const struct {
        const char* name;
        std::string chunks;
        bool setupExtracted;
    } cases[] = {
        {"cameras first", Chunk("CAMS", cameras) + Chunk("CFG!", setup) + Chunk("PADS", pads), false},
        {"pads before cameras", Chunk("CFG!", setup) + Chunk("PADS", pads) + Chunk("CAMS", cameras), true},
        {"cameras missing", Chunk("CFG!", setup) + Chunk("PADS", pads), true},
    };
    std::filesystem::create_directory("SAVES");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveTemporaryFiles();
        WriteBytes(ReplayFile(1), ReplayHead(NameBlock("order")) + c.chunks);
        EXPECT_EQ(ExtractReplayChunks(0), 0);
        EXPECT_EQ(PathExists(TEMP_CFG), c.setupExtracted) << "files already extracted stay";
        EXPECT_FALSE(PathExists(TEMP_CAMS));
        EXPECT_FALSE(PathExists(TEMP_PADS));
        // Removed again so that LoadReplay cannot find a set-up extracted by the call above.
        RemoveTemporaryFiles();
        EXPECT_EQ(LoadReplay(0), 0);
    }
}

TEST_F(ConfigReplayTest, AChunkLongerThanTheFileIsRefusedBeforeAnythingIsAllocated) {
    const std::string data(10, 'd');
    const struct {
        const char* name;
        std::string chunk;
    } cases[] = {
        {"one byte more than is left", "CFG!" + Word(uint32_t(data.size() + 1)) + data},
        {"two gigabytes", "CFG!" + Word(0x7fffff00u) + data},
        {"four gigabytes", "CFG!" + Word(0xffffffffu) + data},
        {"no length", std::string("CFG!")},
        {"half a length", std::string("CFG!\x0a\x00", 6)},
    };
    std::filesystem::create_directory("SAVES");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveTemporaryFiles();
        WriteBytes(ReplayFile(1), ReplayHead(NameBlock("long")) + c.chunk);
        // The running total is compared, not the memory in use, so a block allocated and freed
        // again would still be noticed.
        const int64_t allocated = MemoryAllocatedTotal;
        EXPECT_EQ(ExtractReplayChunks(0), 0);
        EXPECT_EQ(MemoryAllocatedTotal, allocated);
        EXPECT_FALSE(PathExists(TEMP_CFG));
    }
}

TEST_F(ConfigReplayTest, AChunkEndingExactlyAtTheEndOfTheFileIsExtracted) {
    std::filesystem::create_directory("SAVES");
    RemoveTemporaryFiles();
    WriteBytes(ReplayFile(1), ReplayHead(NameBlock("exact")) + Chunk("CFG!", setup));
    // A length equal to the bytes left is valid, so the set-up is written. The call still returns
    // 0 because the file ends where the next tag should be.
    EXPECT_EQ(ExtractReplayChunks(0), 0) << "the cameras chunk is missing";
    EXPECT_EQ(ReadBytes(TEMP_CFG), setup);
    EXPECT_EQ(MemoryInUse, 0);
}

// Two directories whose names differ only in case: the chunks go to the one named as the
// container names it, and the replay loader, looking in the other, finds no set-up file.
TEST_F(ConfigReplayTest, ASetUpTheReplayLoaderCannotLoadFailsTheLoad) {
    ASSERT_EQ(SaveReplay(0, "unloadable"), 1);
    RemoveTemporaryFiles();
    std::filesystem::create_directories("ReplayData/User");
    EXPECT_EQ(LoadReplay(0), 0);
    EXPECT_EQ(ReadBytes(TEMP_CFG), setup) << "the chunks were extracted";
}

}  // namespace
