// The debug-text queue and its cursor, the text plotted into the back buffer of the host's Glide
// library, the watch list's formats, the frame-rate counter, and screenshots read back from disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "frontend/frontend.h"
#include "platform/debug.h"
#include "platform/debugtext.h"
#include "platform/general.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "support/testdir.h"

namespace {

// The pool holds the bytes of the queued texts, so the two are emptied together.
void ResetDebugText() {
    DebugTextCount = 0;
    DebugTextPoolUsed = 0;
    SetDebugTextPos(0, 0);
    SetDebugTextColour(255, 255, 255);
}

class DebugQueueTest : public testing::Test {
protected:
    void SetUp() override {
        // At 640 x 480 the 8 x 8 cells form 80 columns and 60 rows; the edges in the tests below
        // count on that.
        ScreenWidth = 640;
        ScreenHeight = 480;
        ResetDebugText();
    }
    void TearDown() override { ResetDebugText(); }
};

// The queued text keeps the position it started at while the cursor moves on. 85 characters fill
// the 80 columns of row 0 and leave 5 on row 1. After the last cell, column 80 becomes 0 and row
// 60 becomes 0.
TEST_F(DebugQueueTest, TheCursorWrapsAtTheScreensEdges) {
    const struct {
        const char* what;
        int column, row;
        std::string text;
        int endColumn, endRow;
    } cases[] = {
        {"85 characters wrap after 80", 0, 0, std::string(85, 'x'), 5, 1},
        {"a line end", 3, 4, "ab\n", 0, 5},
        {"past the last row", 0, 59, "\n", 0, 0},
        {"the last cell", 79, 59, "z", 0, 0},
    };
    for (const auto& c : cases) {
        ResetDebugText();
        SetDebugTextPos(c.column, c.row);
        PrintDebugText(c.text.c_str());
        EXPECT_EQ(DebugCursor.column, c.endColumn) << c.what;
        EXPECT_EQ(DebugCursor.row, c.endRow) << c.what;
        EXPECT_EQ(DebugTextQueue[0].column, c.column) << c.what;
        EXPECT_EQ(DebugTextQueue[0].row, c.row) << c.what;
    }
    NewDebugTextLine();
    EXPECT_EQ(DebugCursor.row, 1);
}

TEST_F(DebugQueueTest, AFullQueueOrPoolDropsWhatDoesNotFit) {
    // A text takes its letters plus a closing zero from the pool, so "t" costs 2 bytes; the one
    // beyond the queue's end costs none.
    for (int i = 0; i < DEBUG_TEXT_QUEUE_SIZE + 1; i++) PrintDebugText("t");
    EXPECT_EQ(DebugTextCount, DEBUG_TEXT_QUEUE_SIZE);
    EXPECT_EQ(DebugTextPoolUsed, DEBUG_TEXT_QUEUE_SIZE * 2);

    ResetDebugText();
    // The first text takes 3001 bytes. The second gets what is left, cut so that its closing zero
    // still fits, and fills the pool to the last byte.
    const std::string big(3000, 'q');
    PrintDebugText(big.c_str());
    PrintDebugText(big.c_str());
    EXPECT_EQ(DebugTextPoolUsed, DEBUG_TEXT_POOL_SIZE);
    EXPECT_EQ(std::string(DebugTextQueue[1].text).size(), size_t(DEBUG_TEXT_POOL_SIZE - 3001 - 1));
    PrintDebugText("more");
    EXPECT_EQ(DebugTextCount, 2) << "no room for a single byte";
}

TEST_F(DebugQueueTest, ColoursAreRgb565) {
    // Red and blue keep their top 5 bits and green its top 6. {8, 4, 8} are the smallest values
    // that survive: 1 << 11, 1 << 5 and 1 add up to 0x0821.
    const struct {
        int r, g, b;
        uint16_t colour;
    } cases[] = {{255, 255, 255, 0xffff}, {255, 0, 0, 0xf800}, {0, 255, 0, 0x07e0}, {0, 0, 255, 0x001f},
                 {8, 4, 8, 0x0821}};
    for (const auto& c : cases) {
        SetDebugTextColour(c.r, c.g, c.b);
        EXPECT_EQ(DebugColour, c.colour);
    }
    SetDebugColour(0x1ff, 0x100, 0x2ff);
    EXPECT_EQ(DebugColour, 0xf81f) << "only the low 8 bits count";
}

TEST_F(DebugQueueTest, DebugPrintAndTheClockKeepQuietWhileTheInformationIsOff) {
    const int32_t saved = DebugInfoOff;
    DebugInfoOff = 1;
    DebugPrint("hidden");
    ShowClock();
    EXPECT_EQ(DebugTextCount, 0);
    DebugInfoOff = 0;
    ShowClock();
    ASSERT_EQ(DebugTextCount, 1);
    EXPECT_EQ(std::string(DebugTextQueue[0].text).size(), 8u);
    EXPECT_EQ(DebugTextQueue[0].column, 80 - 8) << "ends at the right edge";
    EXPECT_EQ(DebugTextQueue[0].row, 59);
    DebugInfoOff = saved;
}

// A size of 2 stands for 32 bits. The word -2 reads 65534 as unsigned but is sign-extended for
// hex. Binary puts a 0 before the eight bits of 0xab and a b after them. The float is shown
// whatever the size, here 9, and a string's value points at the characters themselves.
TEST(WatchList, ValuesAreFormattedByTypeAndSize) {
    const uint8_t byte = 0xab;
    const int16_t word = -2;
    const int32_t wide = 0x1234;
    const int8_t small = -5;
    const float number = 1.5f;
    const char* text = "hello";
    const struct {
        const void* value;
        uint8_t type, size;
        const char* shown;
    } cases[] = {
        {&byte, WATCH_HEX, WATCH_BYTE, "0xab"},        {&wide, WATCH_HEX, 2, "0x00001234"},
        {&word, WATCH_HEX, WATCH_WORD, "0xfffffffe"},  // the 16-bit value is sign-extended
        {&byte, WATCH_BINARY, WATCH_BYTE, "010101011b"}, {&byte, WATCH_UNSIGNED, WATCH_BYTE, "171"},
        {&small, WATCH_SIGNED, WATCH_BYTE, "-5"},      {&word, WATCH_SIGNED, WATCH_WORD, "-2"},
        {&word, WATCH_UNSIGNED, WATCH_WORD, "65534"},  {&number, WATCH_FLOAT, 9, "1.500000"},
        {text, WATCH_STRING, 0, "hello"},
    };
    for (const auto& c : cases) {
        char shown[64];
        FormatWatchValue({"name", c.value, c.type, c.size}, shown, sizeof shown);
        EXPECT_STREQ(shown, c.shown);
    }
}

TEST(WatchList, EntriesAreTakenAndFreedInTableOrder) {
    // One value more than the table has entries, so the last AddWatch finds no room and is
    // dropped.
    int32_t values[WATCH_LIST_SIZE + 1] = {};
    for (int32_t& value : values) AddWatch("v", &value, WATCH_SIGNED, 2);
    EXPECT_EQ(WatchList[WATCH_LIST_SIZE - 1].value, &values[WATCH_LIST_SIZE - 1]);
    RemoveWatch(&values[WATCH_LIST_SIZE]);  // never added: nothing changes
    for (const WATCH_ENTRY& entry : WatchList) EXPECT_NE(entry.name, nullptr);
    // Removal goes by the value's address and leaves a hole at 3; the next AddWatch takes this
    // first free entry.
    RemoveWatch(&values[3]);
    EXPECT_EQ(WatchList[3].name, nullptr);
    AddWatch("again", &values[WATCH_LIST_SIZE], WATCH_HEX, 0);
    EXPECT_STREQ(WatchList[3].name, "again");
    // The table is global and holds pointers into this local array, so the entries must be gone
    // before the test returns.
    for (int32_t& value : values) RemoveWatch(&value);

    ScreenWidth = 640;
    ScreenHeight = 480;
    ResetDebugText();
    values[0] = -7;
    AddWatch("speed", &values[0], WATCH_SIGNED, 2);
    PrintWatchList();
    ASSERT_EQ(DebugTextCount, 3);
    EXPECT_STREQ(DebugTextQueue[2].text, "-7");
    EXPECT_EQ(DebugCursor.row, 1);
    RemoveWatch(&values[0]);
    ResetDebugText();
}

TEST(FrameRate, TheFigureChangesOnlyAfterMoreThanASecond) {
    // The fields are the start of the period, the frames counted in it and the figure shown. At
    // 11000 exactly 1000 ms have passed, which is not yet enough. At 11001 the fourth frame gives
    // 4 x 1000 / 1001, rounded down to 3, and a new period starts.
    FrameRateCounter = {10000, 0, 42};
    const struct {
        uint32_t now;
        int32_t shown;
    } frames[] = {
        // Four frames in 1001 ms show 3, then two frames in 2000 ms show 1.
        {10100, 42}, {10500, 42}, {11000, 42}, {11001, 3}, {11500, 3}, {13001, 1},
    };
    for (const auto& frame : frames) EXPECT_EQ(CountFrameRate(frame.now), frame.shown) << frame.now;
}

TEST(FrameRate, TheCounterIsDrawnIntoTheFrontEndsBuffer) {
    std::fill(std::begin(FrameBuffer8), std::end(FrameBuffer8), uint8_t(9));
    // The figure is 0 whatever the clock says: one frame over more than a second rounds down to 0,
    // and before that the stored 0 is shown.
    FrameRateCounter = {0, 0, 0};
    DrawFrameRate(FrameBuffer8, 255, 0);
    // "0fps    ": the '0' cell's top row is ..####.., the next cells' background off.
    EXPECT_EQ(FrameBuffer8[0], 0);
    EXPECT_EQ(FrameBuffer8[2], 255);
    // Eight cells of 8 pixels make 64 columns and 8 rows in a buffer 640 wide: column 63 of row 7
    // is the last pixel drawn, and the two checks below lie just outside.
    EXPECT_EQ(FrameBuffer8[7 * 640 + 63], 0) << "the last of eight cells";
    EXPECT_EQ(FrameBuffer8[64], 9) << "nothing past them";
    EXPECT_EQ(FrameBuffer8[8 * 640], 9);
}

TEST(AnyKey, KeyCodeZeroIsNotAKey) {
    const int32_t savedActive = AppActive;
    AppActive = 0;  // the poll leaves the key states as the test sets them
    std::fill(std::begin(KeyState), std::end(KeyState), uint8_t(0));
    KeyState[0] = 0x80;
    EXPECT_EQ(IsAnyKeyDown(), 0);
    KeyState[255] = 0x80;
    EXPECT_EQ(IsAnyKeyDown(), 1);
    std::fill(std::begin(KeyState), std::end(KeyState), uint8_t(0));
    AppActive = savedActive;
}

// ---- On the screen ---------------------------------------------------------------------------

class DebugScreenTest : public testing::Test {
protected:
    // Tracking starts first, so that the zero checked in TearDown covers what the screen
    // allocates. A device left by an earlier test is shut down before the new one is selected,
    // started and opened, in that order.
    void SetUp() override {
        InitMemoryTracking();
        ShutdownRenderDevices();
        ScreenWidth = 320;
        ScreenHeight = 240;
        ASSERT_EQ(SelectRenderDevice(0, 0, 0), 1);
        ASSERT_EQ(InitRenderHardware(), 1);
        ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
        ResetDebugText();
        savedTextOff = DebugTextOff;
        DebugTextOff = 0;
    }
    void TearDown() override {
        DebugTextOff = savedTextOff;
        CloseScreen();
        ShutdownRenderDevices();
        ResetDebugText();
        // With -1 the next screenshot looks for a free number on disk again instead of counting on
        // from this test.
        ScreenshotNumber = -1;
        EXPECT_EQ(MemoryInUse, 0);
    }

    // The caller must unlock the buffer. The stride is halved from bytes to 16-bit pixels and may
    // exceed the width. EXPECT is used because gtest's ASSERT macros cannot stand in a function
    // that returns a value.
    uint16_t* Lock(int buffer, int* stride) {
        FRAME_BUFFER_INFO info{};
        info.lfb.size = sizeof info.lfb;
        EXPECT_EQ(LockFrameBuffer(buffer, &info), 1);
        *stride = int(info.lfb.strideInBytes / 2);
        return static_cast<uint16_t*>(info.lfb.lfbPtr);
    }

    int32_t savedTextOff = 0;
};

// Both texts start in cell 0. The results fit a queue drawn from its last entry to its first: the
// red text is painted last, and DebugColour is left at its colour.
TEST_F(DebugScreenTest, TheFirstQueuedTextShowsWhereTextsOverlap) {
    SetDebugTextColour(255, 0, 0);
    PrintDebugText("I");
    SetDebugTextPos(0, 0);
    SetDebugTextColour(0, 0, 255);
    PrintDebugText("-a");
    FlushDebugText();
    int stride = 0;
    const uint16_t* pixels = Lock(GR_BUFFER_BACKBUFFER, &stride);
    // 'I' row 3 is ...##..., '-' row 3 is .######.: the red stem stays on top of the blue bar.
    EXPECT_EQ(pixels[3 * stride + 3], 0xf800);
    EXPECT_EQ(pixels[3 * stride + 1], 0x001f);
    EXPECT_EQ(pixels[3 * stride + 0], 0x0000) << "clear font bits are left untouched";
    // 'a' (code 1) in the second cell: row 2 is ..####..
    EXPECT_EQ(pixels[2 * stride + 8 + 2], 0x001f);
    UnlockFrameBuffer(GR_BUFFER_BACKBUFFER);
    EXPECT_EQ(DebugTextCount, 0);
    EXPECT_EQ(DebugColour, 0xf800) << "the colour of the first text queued";
    EXPECT_EQ(DebugCursor.column, 0);
}

TEST_F(DebugScreenTest, TextOffDiscardsTheQueue) {
    DebugTextOff = 1;
    PrintDebugText("####");
    FlushDebugText();
    int stride = 0;
    const uint16_t* pixels = Lock(GR_BUFFER_BACKBUFFER, &stride);
    for (int x = 0; x < 32; x++) EXPECT_EQ(pixels[2 * stride + x], 0) << x;
    UnlockFrameBuffer(GR_BUFFER_BACKBUFFER);
    EXPECT_EQ(DebugTextCount, 0);
}

// The bytes are little-endian. They go through uint8_t because a signed char such as 0xf8 would be
// sign-extended and fill the upper bits.
uint32_t Read32(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

uint16_t Read16(const std::string& bytes, size_t at) { return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8); }

TEST_F(DebugScreenTest, ScreenshotsHoldTheFrontBufferAndNumberPastExistingFiles) {
    TestDirectory dir;
    // Upper and lower case both count as taken, so the first screenshot gets 3, the second 4, and
    // 5 is next.
    WriteBytes("PIC_0001.BMP", "old");
    WriteBytes("pic_0002.bmp", "old");
    int stride = 0;
    uint16_t* front = Lock(GR_BUFFER_FRONTBUFFER, &stride);
    // The sum reaches 319 x 199 + 239 x 37 = 72324 and wraps at 65536, so the pattern uses the
    // full 16 bits.
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) front[y * stride + x] = uint16_t(x * 199 + y * 37);
    front[0] = 0xf800;             // top-left red
    front[239 * stride] = 0x07e0;  // bottom-left green
    UnlockFrameBuffer(GR_BUFFER_FRONTBUFFER);

    SaveScreenshot();
    SaveScreenshot();
    ASSERT_TRUE(PathExists("PIC_0003.BMP"));
    ASSERT_TRUE(PathExists("PIC_0004.BMP"));
    EXPECT_EQ(ScreenshotNumber, 5);
    EXPECT_EQ(ReadBytes("PIC_0001.BMP"), "old");

    const std::string bmp = ReadBytes("PIC_0003.BMP");
    // A row of 320 x 3 = 960 bytes is a multiple of 4, so it needs no padding.
    ASSERT_EQ(bmp.size(), 54u + 320 * 240 * 3);
    const struct {
        size_t at;
        uint32_t value;
        bool wide;
    } fields[] = {{2, 54 + 320 * 240 * 3, true}, {6, 0, false},  {8, 0, false},     {10, 54, true},
                  {14, 40, true},               {18, 320, true}, {22, 240, true},   {26, 1, false},
                  {28, 24, false},              {30, 0, true},   {34, 320 * 240 * 3, true},
                  {38, 0, true},                {42, 0, true},   {46, 0, true},     {50, 0, true}};
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    for (const auto& f : fields) EXPECT_EQ(f.wide ? Read32(bmp, f.at) : Read16(bmp, f.at), f.value) << f.at;
    // Pixels are stored as blue, green, red: the 6 bits of green become 63 << 2 = 0xfc, the 5 of
    // red 31 << 3 = 0xf8. The length is given because the strings contain zero bytes.
    EXPECT_EQ(bmp.substr(54, 3), std::string("\0\xfc\0", 3)) << "the bottom row comes first: green";
    EXPECT_EQ(bmp.substr(54 + 239 * 320 * 3, 3), std::string("\0\0\xf8", 3)) << "the top row last: red";
    front = Lock(GR_BUFFER_FRONTBUFFER, &stride);
    for (int y = 1; y < 239; y += 17)
        for (int x = 1; x < 320; x += 13) {
            const uint16_t p = front[y * stride + x];
            // The file runs from the bottom up: screen row 1 is row 238 of the file.
            const size_t at = 54 + size_t((239 - y) * 320 + x) * 3;
            ASSERT_EQ(uint8_t(bmp[at]), uint8_t((p & 31) << 3)) << x << "," << y;
            ASSERT_EQ(uint8_t(bmp[at + 1]), uint8_t(((p >> 5) & 63) << 2)) << x << "," << y;
            ASSERT_EQ(uint8_t(bmp[at + 2]), uint8_t((p >> 11) << 3)) << x << "," << y;
        }
    UnlockFrameBuffer(GR_BUFFER_FRONTBUFFER);

    // A decoder other than ours reads it as a 320 x 240 picture.
    if (std::system("command -v identify >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system("identify -format '%w %h' PIC_0003.BMP > identified.txt 2>/dev/null"), 0);
        EXPECT_EQ(ReadBytes("identified.txt"), "320 240");
    }
}

TEST_F(DebugScreenTest, AScreenshotThatCannotBeCreatedKeepsItsNumber) {
    TestDirectory dir;
    ScreenshotNumber = 7;
    std::filesystem::create_directories("PIC_0007.BMP.tmp/held");  // the file beside it cannot be made
    SaveScreenshot();
    EXPECT_EQ(ScreenshotNumber, 7);
    EXPECT_FALSE(PathExists("PIC_0007.BMP"));
}

}  // namespace
