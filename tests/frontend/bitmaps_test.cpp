// The 640 x 480 picture reader on the kit's bitmaps and on forms it refuses; the attract-demo
// rotation without its replay files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "datakit/frontend_data.h"
#include "frontend/bitmaps.h"
#include "frontend/frontend.h"
#include "frontend/rungame.h"
#include "support/testdir.h"

namespace {

// Every pixel's colour names its place: red the column's low byte, green the row's low byte,
// blue the column's high bits.
std::string PatternBitmap() {
    // The rows are filled from the top down, and BuildBitmapImage turns them into the bottom-up
    // order of the file. The reader has to undo that order to pass.
    std::vector<uint8_t> rgb(640 * 480 * 3);
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            uint8_t* p = &rgb[(size_t(y) * 640 + size_t(x)) * 3];
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t(x >> 8);
        }
    return BuildBitmapImage(rgb);
}

// Overwrites a header field with its low byte first, as bitmap headers are stored, whatever the
// byte order of the machine. The caller keeps at + width within the string.
void PutWord(std::string& bytes, size_t at, uint32_t value, int width) {
    for (int i = 0; i < width; i++) bytes[at + size_t(i)] = char(value >> (8 * i));
}

class BitmapTest : public testing::Test {
protected:
    // The 0xee filling makes an untouched buffer recognisable, which the refusal test relies on.
    std::vector<uint8_t> buffer = std::vector<uint8_t>(BITMAP_BUFFER_BYTES, 0xee);
    TestDirectory dir;
};

TEST_F(BitmapTest, APictureIsReadTopRowFirstAsRedGreenBlueAndZero) {
    WriteBytes("PIC.BMP", PatternBitmap());
    ASSERT_EQ(ReadBitmap640("PIC.BMP", buffer.data()), 1);
    const uint8_t* topLeft = &buffer[0];
    EXPECT_EQ(topLeft[0], 0);
    EXPECT_EQ(topLeft[1], 0);
    // The corner pixel is zero in all channels and proves little. Column 300 of the last row gives
    // 300 mod 256 = 44, 479 mod 256 = 223 and 300 >> 8 = 1, three different values, so flipped
    // rows or swapped red and blue would show.
    const uint8_t* p = &buffer[(size_t(479) * 640 + 300) * 4];
    EXPECT_EQ(p[0], uint8_t(300));
    EXPECT_EQ(p[1], uint8_t(479));
    EXPECT_EQ(p[2], 1);
    EXPECT_EQ(p[3], 0);
}

TEST_F(BitmapTest, OtherFormsAreRefusedAndTheBufferKept) {
    const std::string good = PatternBitmap();
    // Each entry spoils one header field of a good picture: width at byte 18, height at 22, bits
    // per pixel at 28, compression at 30. A negative height is how the format marks rows stored
    // from the top down. The expected reason shows that the intended check did the refusing.
    struct DAMAGE {
        const char* what;
        size_t at;
        uint32_t value;
        int width;
        const char* reason;
    } damages[] = {
        {"8 bits a pixel", 28, 8, 2, "not 24-bit uncompressed"},
        {"stored top-down", 22, uint32_t(-480), 4, "not 640 x 480 stored bottom-up"},
        {"another width", 18, 320, 4, "not 640 x 480 stored bottom-up"},
        {"compressed", 30, 1, 4, "not 24-bit uncompressed"},
        {"not BM", 0, 'X', 1, "not a BM file"},
    };
    for (const DAMAGE& damage : damages) {
        std::string bad = good;
        PutWord(bad, damage.at, damage.value, damage.width);
        WriteBytes("BAD.BMP", bad);
        EXPECT_EQ(ReadBitmap640("BAD.BMP", buffer.data()), 0) << damage.what;
        EXPECT_NE(ReadBytes("debug.log").find(std::string("ReadBitmap640: BAD.BMP refused: ") + damage.reason),
                  std::string::npos)
            << damage.what;
    }
    // The header is intact here and the last pixel byte is missing, so the refusal has to come
    // from the amount of data.
    WriteBytes("SHORT.BMP", good.substr(0, good.size() - 1));
    EXPECT_EQ(ReadBitmap640("SHORT.BMP", buffer.data()), 0);
    EXPECT_EQ(ReadBitmap640("MISSING.BMP", buffer.data()), 0);
    // Checked after all the refusals, including the short file, so a reader that copied rows
    // before finding the end missing would be caught.
    EXPECT_EQ(buffer[0], 0xee) << "a refused picture writes nothing";
}

// The boot logo and the loading picture are chosen by language: the USA has its own, the other
// five languages share the plain one, which carries their words.
TEST_F(BitmapTest, TheKitsPicturesExistForEveryLanguageThatChoosesThem) {
    ASSERT_EQ(WriteFrontEndData("."), 1);
    struct CHOICE {
        const char *plain, *us;
    };
    for (const CHOICE& choice : {CHOICE{"DATA/COPYRIGHT.BMP", "DATA/USCOPYRIGHT.BMP"}, CHOICE{"DATA/LOADING.BMP", "DATA/USLOADING.BMP"}}) {
        // A second buffer is needed because the two pictures of a pair are compared as whole
        // buffers after both have been read.
        std::vector<uint8_t> us(BITMAP_BUFFER_BYTES, 0);
        EXPECT_EQ(ReadBitmap640(choice.plain, buffer.data()), 1) << choice.plain;
        EXPECT_EQ(ReadBitmap640(choice.us, us.data()), 1) << choice.us;
        EXPECT_NE(buffer, us) << choice.us << " is a picture of its own";
    }
    for (const char* logo : {"DATA/VQ.BMP", "DATA/BRIMVAL.BMP"}) EXPECT_EQ(ReadBitmap640(logo, buffer.data()), 1) << logo;
}

TEST(AttractDemoTest, DemosWithoutTheirFilesAreSkippedInTurn) {
    TestDirectory dir;
    // The rotation starts at a known place. The five calls then take 0, 1, 2, 3 and 0 again, which
    // shows the wrap and leaves NextDemo at 1.
    NextDemo = 0;
    for (const char* demo : {"DEMO0", "DEMO1", "DEMO2", "DEMO3", "DEMO0"}) {
        // The log is removed before each call, so the message found belongs to this demo and not
        // to an earlier turn.
        std::remove("debug.log");
        // A negative number asks for the next demo in the rotation; 2, further down, names one
        // directly.
        PlayDemo(-1);
        EXPECT_NE(ReadBytes("debug.log").find(std::string("PlayDemo: the replay ") + demo +
                                              " cannot be loaded; the demo is skipped"),
                  std::string::npos)
            << demo;
        // A skipped demo must leave both flags clear, or the game would go on as though a replay
        // were running.
        EXPECT_EQ(DemoReplay, 0);
        EXPECT_EQ(DemoPlaying, 0);
    }
    EXPECT_EQ(NextDemo, 1);
    PlayDemo(2);
    EXPECT_EQ(NextDemo, 1) << "a demo chosen from the replays menu leaves the rotation alone";
}

}  // namespace
