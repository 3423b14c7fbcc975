// The pad recorder and player: the records a run of control words makes, the file the game's end
// writes, and the words the file plays back tick by tick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/gvars.h"
#include "interface/recording.h"
#include "interface/replays.h"
#include "platform/debugtext.h"
#include "platform/general.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "support/testdir.h"
#include "vehicles/controls.h"
#include "vehicles/roadusers.h"

namespace {

// Plays the part of the game loop: it sets the pad and stick globals, records tick by tick and
// saves, then parses the saved bytes itself and also loads them back through the player. The
// format and the playback are thus checked apart, so a mistake made alike in both directions still
// shows. The recorder's state is global, so the order matters: reset, start, set the tick counter
// to the start tick, record, save, and reset again before a load. The full buffer, the analogue
// mark, damaged files and the on-screen mark use the same fixture.
constexpr const char* TEMP_PADS = "ReplayData/User/$TEMP$.PADS";

struct INPUT_RUN {
    uint32_t word;
    int ticks;
    int32_t x = 0, y = 0;
};

// One five-byte record of the file, unpacked. The repeats are the ticks after the first, so 43
// stands for 44 ticks, and the stick bytes are signed.
struct RECORD {
    int repeats;
    uint16_t word;
    int8_t x, y;
    bool operator==(const RECORD&) const = default;
};

class ReplayPadsTest : public testing::Test {
protected:
    void SetUp() override {
        InitMemoryTracking();
        MissionNumber = 0;
        TrainingGame = ChasePlayback = 0;
        AnalogueSteering = 0;
        ReplayMode = REPLAY_RECORDING;
        ResetReplays();
        TickCounter = 0;
        ASSERT_EQ(StartRecording(), 1);
        // Record counts up from the recorder's own start tick, so the first RecordPad falls on the
        // first tick of the recording.
        TickCounter = uint32_t(RecordStartTick);
    }
    void TearDown() override {
        // Ends a recording that is still running while dir exists: the fixture's members are
        // destroyed after TearDown.
        SaveReplayTemp();
        ResetReplays();
        ReplayMode = REPLAY_NONE;
        JoystickX = JoystickY = 0;
        AnalogueSteering = 0;
        ReplayAnalogInput = 0;
    }
    // Each tick's word as the car received it during recording.
    std::vector<uint32_t> Record(const std::vector<INPUT_RUN>& runs) {
        std::vector<uint32_t> ticks;
        for (const INPUT_RUN& run : runs)
            for (int t = 0; t < run.ticks; t++) {
                // RecordPad is given the stream alone, so the word and the stick reach it through
                // these globals and must be set before the call.
                PlayerPad = run.word;
                JoystickX = run.x;
                JoystickY = run.y;
                RecordPad(PLAYER_STREAM);
                TickCounter++;
                ticks.push_back(run.word);
            }
        return ticks;
    }
    static std::vector<RECORD> ReadRecords(const std::string& file) {
        std::vector<RECORD> records;
        // The bound drops a short tail instead of reading past the end. The bytes pass through
        // uint8_t because a negative char would spread its sign over the high byte of the word.
        // Bytes 43, 2, 0, 0, 0 give {43, 0x02, 0, 0}.
        for (size_t at = PAD_FILE_HEADER_BYTES; at + 5 <= file.size(); at += 5)
            records.push_back({uint8_t(file[at]), uint16_t(uint8_t(file[at + 1]) | uint8_t(file[at + 2]) << 8),
                               int8_t(file[at + 3]), int8_t(file[at + 4])});
        return records;
    }
    // Bytes 4 to 7, low byte first; the file must hold at least eight. The analogue mark shares
    // this word with the record count.
    static uint32_t CountWord(const std::string& file) {
        return uint32_t(uint8_t(file[4])) | uint32_t(uint8_t(file[5])) << 8 | uint32_t(uint8_t(file[6])) << 16 |
               uint32_t(uint8_t(file[7])) << 24;
    }
    TestDirectory dir;
};

struct PAD_CASE {
    const char* name;
    std::vector<INPUT_RUN> runs;
    std::vector<RECORD> records;  // the terminator included
};

// In the first case 300 ticks split into 256 and 44, stored as 255 and 43, and the single
// handbrake tick is stored as 0. With the terminator that is 4 records, 20 bytes after the header.
// The terminator's word is 0 but it keeps the last stick position, as -127, -3 in the third case
// shows.
TEST_F(ReplayPadsTest, RunsOfInputBecomeRecordsAndPlayBackTickForTick) {
    const std::vector<PAD_CASE> cases = {
        {"a record covers at most 256 ticks",
         {{PAD_ACCELERATE, 300}, {PAD_HANDBRAKE, 1}},
         {{255, 0x02, 0, 0}, {43, 0x02, 0, 0}, {0, 0x20, 0, 0}, {0, 0, 0, 0}}},
        {"a first tick without input gets its own record",
         {{0, 3}, {PAD_ACCELERATE, 2}},
         {{2, 0, 0, 0}, {1, 0x02, 0, 0}, {0, 0, 0, 0}}},
        {"a moved stick starts a record",
         {{PAD_ACCELERATE, 2, 10, -3}, {PAD_ACCELERATE, 2, -127, -3}},
         {{1, 0x02, 10, -3}, {1, 0x02, -127, -3}, {0, 0, -127, -3}}},
    };
    for (const PAD_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        ReplayMode = REPLAY_RECORDING;
        ResetReplays();
        ASSERT_EQ(StartRecording(), 1);
        TickCounter = uint32_t(RecordStartTick);
        const std::vector<uint32_t> driven = Record(c.runs);
        SaveReplayTemp();
        const std::string file = ReadBytes(TEMP_PADS);
        EXPECT_EQ(ReadRecords(file), c.records);
        EXPECT_EQ(CountWord(file), uint32_t(c.records.size())) << "the terminator is counted";
        EXPECT_EQ(file.size(), PAD_FILE_HEADER_BYTES + 5 * c.records.size());

        ResetReplays();
        ReplayMode = REPLAY_PLAYING;
        // The game's backslash path has to reach the same file as TEMP_PADS.
        ASSERT_EQ(LoadPadStream(PLAYER_STREAM, "ReplayData\\User\\$TEMP$.PADS", 0), 1);
        for (size_t t = 0; t < driven.size(); t++) ASSERT_EQ(uint32_t(ReadPad(PLAYER_STREAM)), driven[t]) << "tick " << t;
        EXPECT_EQ(ReadPad(PLAYER_STREAM), 0) << "one tick of the terminator";
        EXPECT_EQ(ReadPad(PLAYER_STREAM), int32_t(PAD_HANDBRAKE)) << "then the handbrake";
        EXPECT_EQ(ReadPad(PLAYER_STREAM), int32_t(PAD_HANDBRAKE));
    }
}

TEST_F(ReplayPadsTest, AFullBufferStillLeavesThisGamesReplayWithItsTerminator) {
    WriteBytes(TEMP_PADS, "an earlier game's pads");
    std::vector<INPUT_RUN> runs;
    // The word changes every tick, so no two ticks share a record: 53000 ticks ask for 265000
    // bytes, more than the buffer takes.
    for (int k = 0; k < 53000; k++) runs.push_back({k % 2 ? PAD_ACCELERATE : PAD_BRAKE, 1});
    Record(runs);
    EXPECT_EQ(RecordingActive, 0) << "recording stopped when the buffer filled";
    SaveReplayTemp();
    const std::string file = ReadBytes(TEMP_PADS);
    ASSERT_EQ(file.size(), PAD_FILE_HEADER_BYTES + PAD_RECORD_LIMIT);
    const std::vector<RECORD> records = ReadRecords(file);
    EXPECT_EQ(CountWord(file), uint32_t(records.size()));
    EXPECT_EQ(records.back(), (RECORD{0, 0, 0, 0}));
    // Record k holds tick k, so the one before the terminator must be the word of tick size - 2:
    // with 7 records that is tick 5, odd, an accelerate. A tick lost or overwritten at the end
    // would break the pattern.
    EXPECT_EQ(records[records.size() - 2].word, records.size() % 2 ? 0x02 : 0x01);
    EXPECT_NE(ReadBytes("debug.log").find("the pad buffer filled"), std::string::npos);
    EXPECT_EQ(MemoryInUse, 0) << "the buffer is released";
}

TEST_F(ReplayPadsTest, AnalogueSteeringIsMarkedInTheCountAndComesBackOnPlayback) {
    AnalogueSteering = 1;
    Record({{PAD_ACCELERATE, 5, 40, 0}});
    SaveReplayTemp();
    const std::string file = ReadBytes(TEMP_PADS);
    // Five equal ticks make one record, and the terminator makes two; the mark is set on top of
    // that count.
    EXPECT_EQ(CountWord(file), PAD_COUNT_ANALOGUE | 2u);
    // Cleared so that a 1 after the load can come from the file alone.
    AnalogueSteering = 0;
    ReplayAnalogInput = 0;
    ResetReplays();
    ASSERT_EQ(LoadPadStream(PLAYER_STREAM, "ReplayData\\User\\$TEMP$.PADS", 0), 1);
    EXPECT_EQ(ReplayAnalogInput, 1);
    EXPECT_EQ(PadStreams[PLAYER_STREAM].recordCount, 2u);
    EXPECT_EQ(ReadPad(PLAYER_STREAM), int32_t(PAD_ACCELERATE));
    EXPECT_EQ(JoystickX, 40) << "the stick is played back too";
}

struct BAD_PADS {
    const char* name;
    std::string bytes;
};

TEST_F(ReplayPadsTest, ADamagedPadFileIsRefusedAndTheCarStaysOnTheHandbrake) {
    // Ends the recording begun in SetUp, so its save cannot replace the damaged files and its
    // buffer does not count in MemoryInUse.
    SaveReplayTemp();
    // The lengths are given because the bytes contain zeros, which would end a plain literal. The
    // second file counts 3 records but has ten bytes for them, enough for 2; the third counts
    // 0x7fffffff, which times five does not fit in 32 bits.
    const std::vector<BAD_PADS> cases = {
        {"shorter than its header", std::string("\0\0\0\0\1\0", 6)},
        {"more records counted than held", std::string("\0\0\0\0\3\0\0\0", 8) + std::string(10, '\x01')},
        {"a huge count", std::string("\0\0\0\0\xff\xff\xff\x7f", 8) + std::string(5, '\x01')},
    };
    for (const BAD_PADS& c : cases) {
        SCOPED_TRACE(c.name);
        // A message left by the case before would satisfy the log check below.
        std::remove("debug.log");
        WriteBytes(TEMP_PADS, c.bytes);
        ResetReplays();
        EXPECT_EQ(LoadPadStream(PLAYER_STREAM, "ReplayData\\User\\$TEMP$.PADS", 0), 0);
        EXPECT_EQ(PadStreams[PLAYER_STREAM].buffer, nullptr);
        EXPECT_EQ(ReadPad(PLAYER_STREAM), int32_t(PAD_HANDBRAKE));
        EXPECT_NE(ReadBytes("debug.log").find("it is not played"), std::string::npos);
        EXPECT_EQ(ReadBytes(TEMP_PADS), c.bytes) << "the file is left as it was";
        EXPECT_EQ(MemoryInUse, 0);
    }
}

}  // namespace

namespace {

// Keeps the top 5, 6 and 5 bits: red 240 becomes 30 << 11, or 0xf000, and green 240 becomes 60 <<
// 5, or 0x0780.
uint16_t Rgb565(int r, int g, int b) { return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); }

TEST_F(ReplayPadsTest, TheRecordMarkIsRedWhileRecordingGreenForAReplayedChasePlayerAndAbsentOtherwise) {
    const struct {
        const char* name;
        uint8_t recording, playerLoaded;
        bool shown;
        uint16_t colour;
    } cases[] = {
        {"recording", 1, 0, true, Rgb565(240, 0, 0)},
        {"chase player played back", 0, 1, true, Rgb565(0, 240, 0)},
        {"neither", 0, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlushDebugText();
        DebugTextCount = 0;
        DebugTextPoolUsed = 0;
        // Differs from both mark colours and from 240, 240, 160, so the last check passes only if
        // drawing sets the colour afterwards.
        SetDebugColour(1, 2, 3);
        RecordingActive = c.recording;
        PlayerStreamLoaded = c.playerLoaded;
        DrawRecordIndicator();
        ASSERT_EQ(DebugTextCount, c.shown ? 1 : 0);
        if (!c.shown) continue;
        EXPECT_STREQ(DebugTextQueue[0].text, "R");
        EXPECT_EQ(DebugTextQueue[0].colour, c.colour);
        EXPECT_EQ(DebugTextQueue[0].column, 0);
        EXPECT_EQ(DebugTextQueue[0].row, 0);
        EXPECT_EQ(DebugColour, Rgb565(240, 240, 160)) << "the debug colour is put back";
    }
    PlayerStreamLoaded = 0;
    DebugTextCount = 0;
    DebugTextPoolUsed = 0;
}

}  // namespace
