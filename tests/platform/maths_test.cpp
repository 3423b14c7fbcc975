// The angle tables, fixed point, the integer root, block copies and the floating-point mode.
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "datakit/sine_table.h"
#include "platform/general.h"
#include "platform/maths.h"
#include "support/testdir.h"

namespace {

// The bytes are taken from the bit pattern by shifting, lowest first, so the result is
// little-endian on any host. 1.0f is 0x3F800000 and gives 00 00 80 3F.
std::string EncodeFloats(const std::vector<float>& values) {
    std::string bytes;
    for (float value : values) {
        const uint32_t bits = std::bit_cast<uint32_t>(value);
        for (int b = 0; b < 4; b++) bytes.push_back(char(uint8_t(bits >> (8 * b))));
    }
    return bytes;
}

// ---- The sine table ------------------------------------------------------------------------

class SineTableTest : public testing::Test {
protected:
    // The log position lives outside the fixture, so it is put back to 0 instead of starting from
    // what an earlier test left.
    void SetUp() override { LogFilePosition = 0; }

    // A table no computation would give, so that "unchanged" cannot be confused with a refill;
    // its values lie within -1..1 as a sine's do.
    static float Mark(int i) { return (float(i) + 0.25f) / 4096.0f; }
    // The marks go in through a real file and a normal load, so the table is also flagged as ready
    // and a later failed load has something to keep. Each mark is (4i + 1) / 16384, which a float
    // holds exactly, so the tests can compare for equality.
    void LoadMarkedTable() {
        std::vector<float> marks;
        for (int i = 0; i < SINE_FILE_ENTRIES; i++) marks.push_back(Mark(i));
        WriteBytes("FSIN.DAT", EncodeFloats(marks));
        ASSERT_EQ(LoadSineTable(), SINE_FILE_BYTES);
        ASSERT_EQ(SineTable[4095], Mark(4095));
        // Removes what an earlier case logged, so that a later read shows just the load being
        // tested.
        std::remove("debug.log");
    }

    // A log that does not exist reads as an empty string, so tests can expect "" when nothing was
    // logged.
    static std::string ReadLog() { return PathExists("debug.log") ? ReadBytes("debug.log") : std::string(); }

    TestDirectory dir;
};

TEST_F(SineTableTest, TheKitsFileLoadsAsAFullTurnWithTheQuarterRepeated) {
    ASSERT_EQ(WriteSineTable("."), 1);
    const std::string bytes = ReadBytes("FSIN.DAT");
    ASSERT_EQ(bytes.size(), size_t(SINE_FILE_BYTES));
    // Entry 1024 is the sine of a right angle and starts at byte 4096, with four bytes to an
    // entry.
    EXPECT_EQ(bytes.substr(1024 * 4, 4), EncodeFloats({1.0f})) << "entries are little-endian floats";

    ASSERT_EQ(LoadSineTable(), SINE_FILE_BYTES);
    EXPECT_EQ(SineTable[0], 0.0f);
    EXPECT_EQ(SineTable[1024], 1.0f);
    // The computed sine of pi is a tiny number and not exactly 0, so this entry needs a tolerance
    // where the others are compared for equality.
    EXPECT_NEAR(SineTable[2048], 0.0f, 1e-7);
    EXPECT_EQ(SineTable[3072], -1.0f);
    EXPECT_EQ(SineTable[0 + 1024], 1.0f) << "cosine of 0";
    EXPECT_EQ(SineTable[2048 + 1024], -1.0f) << "cosine of a half turn";
    EXPECT_EQ(SineTable[4095 + 1024], SineTable[1023]) << "cosine of 4095 reads the repeated quarter";
    // Cosine is read at angle + 1024, which runs up to 5119. The first quarter is repeated after
    // entry 4095 so that this index needs no wrapping.
    for (int i = 0; i < ANGLE_RIGHT; i++) ASSERT_EQ(SineTable[SINE_FILE_ENTRIES + i], SineTable[i]) << i;
    // The tolerance of 6e-8 is about one float step just below 1.
    for (int i = 0; i < SINE_FILE_ENTRIES; i++)
        ASSERT_NEAR(SineTable[i], std::sin(2 * std::numbers::pi * i / 4096), 6e-8) << i;
    EXPECT_EQ(ReadLog(), "") << "a good load logs nothing";
}

TEST_F(SineTableTest, AFileOfTheWrongSizeIsLoggedAndLeavesTheTableAsItWas) {
    const struct {
        const char* what;
        bool present;
        size_t bytes;
    } cases[] = {
        {"missing", false, 0},
        {"empty", true, 0},
        {"one float short", true, SINE_FILE_BYTES - 4},
        {"one byte short", true, SINE_FILE_BYTES - 1},
        {"one float long", true, SINE_FILE_BYTES + 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoadMarkedTable();
        // Four bytes of 0x7f make a float near 3.4e38, so if any part of the bad file reached the
        // table it would differ from the marks.
        if (c.present) WriteBytes("FSIN.DAT", std::string(c.bytes, '\x7f'));
        else std::remove("FSIN.DAT");

        EXPECT_EQ(LoadSineTable(), 0);
        // rfind with position 0 can match only at the start, so this asks whether the log begins
        // with the function's name.
        EXPECT_EQ(ReadLog().rfind("LoadSineTable: ", 0), 0u) << ReadLog();
        for (int i = 0; i < SINE_FILE_ENTRIES; i++) ASSERT_EQ(SineTable[i], Mark(i)) << i;
        // The repeated quarter is checked as well, since a refused load must leave both parts of
        // the table agreeing.
        for (int i = 0; i < ANGLE_RIGHT; i++) ASSERT_EQ(SineTable[SINE_FILE_ENTRIES + i], SineTable[i]) << i;
    }
}

// A table whose values no sine has would overflow the angles and positions built on it; one bad
// value anywhere refuses the whole file, with a line naming it.
TEST_F(SineTableTest, AFileWithValuesNoSineHasIsLoggedAndLeavesTheTableAsItWas) {
    // The limits are exact: nextafter gives the closest float beyond 1 and -1, and these must be
    // refused while 1 and -1 themselves are in every good table. The positions include the first
    // and the last entry, so the check has to cover the whole file.
    const struct {
        const char* what;
        int index;
        float value;
    } cases[] = {
        {"NaN", 17, std::numeric_limits<float>::quiet_NaN()},
        {"infinity", 4095, std::numeric_limits<float>::infinity()},
        {"minus infinity", 0, -std::numeric_limits<float>::infinity()},
        {"3.4e38", 1024, 3.4e38f},
        {"just above one", 1024, std::nextafter(1.0f, 2.0f)},
        {"just below minus one", 3072, std::nextafter(-1.0f, -2.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoadMarkedTable();
        // The case starts from a good file and overwrites four bytes, for entry 17 those from byte
        // 68. The size stays right, so the value alone decides the outcome.
        ASSERT_EQ(WriteSineTable("."), 1);
        std::string bytes = ReadBytes("FSIN.DAT");
        bytes.replace(size_t(c.index) * 4, 4, EncodeFloats({c.value}));
        WriteBytes("FSIN.DAT", bytes);

        EXPECT_EQ(LoadSineTable(), 0);
        EXPECT_EQ(ReadLog(), "LoadSineTable: FSIN.DAT holds values outside -1..1; it is not used\n");
        for (int i = 0; i < SINE_FILE_ENTRIES; i++) ASSERT_EQ(SineTable[i], Mark(i)) << i;
    }
    // On the first load a bad file gives the computed table, so the game still plays.
    SineTableReady = 0;
    // FSIN.DAT still holds the last bad value of the loop. The load returns 0 although the table
    // gets filled, so a return of 0 does not mean that the table is unusable.
    ASSERT_EQ(LoadSineTable(), 0);
    EXPECT_EQ(SineTable[1024], 1.0f);
    EXPECT_NEAR(SineTable[512], std::sin(std::numbers::pi / 4), 1e-7);
}

TEST_F(SineTableTest, AFirstLoadThatFailsComputesTheSameTableTheKitWrites) {
    SineTableReady = 0;
    // Clearing the table makes sure that the values checked below were computed by this load and
    // not left by an earlier test.
    std::memset(SineTable, 0, sizeof SineTable);

    EXPECT_EQ(LoadSineTable(), 0);
    EXPECT_EQ(ReadLog().rfind("LoadSineTable: ", 0), 0u) << "the table is computed, but the failure is still logged";
    EXPECT_EQ(SineTable[1024], 1.0f);
    EXPECT_EQ(SineTable[4096 + 1023], SineTable[1023]);
    // The computed table is copied first because the next load overwrites it. The comparison then
    // covers the repeated quarter too, and it is exact.
    const std::vector<float> computed(SineTable, SineTable + SINE_TABLE_ENTRIES);

    ASSERT_EQ(WriteSineTable("."), 1);
    ASSERT_EQ(LoadSineTable(), SINE_FILE_BYTES);
    for (int i = 0; i < SINE_TABLE_ENTRIES; i++) ASSERT_EQ(computed[size_t(i)], SineTable[i]) << i;
}

// ---- The arctangent ------------------------------------------------------------------------

TEST(MathsArcTanTest, TheTableHoldsRoundedArcTangentsInTwelveBitUnits) {
    EXPECT_EQ(ArcTanTable[0], 0);
    // Index i stands for the ratio i/1024, so the last entry is the ratio 1, an angle of 45
    // degrees or 512 units.
    EXPECT_EQ(ArcTanTable[1024], 512);
    for (int i = 0; i < ARCTAN_TABLE_ENTRIES; i++) {
        const double expected = std::round(std::atan(i / 1024.0) * 4096 / (2 * std::numbers::pi));
        ASSERT_EQ(ArcTanTable[size_t(i)], int(expected)) << i;
        // The first entry has none before it. Elsewhere the table must not fall, so a larger ratio
        // cannot give a smaller angle.
        if (i > 0) {
            ASSERT_GE(ArcTanTable[size_t(i)], ArcTanTable[size_t(i - 1)]) << i;
        }
    }
}

TEST(MathsArcTanTest, DirectionsGiveTheirAngles) {
    // Angles run from +z towards +x, so (0, 5) is 0 and (5, 0) is 1024. The origin gives 0. (-1,
    // 1000000) lies just short of a full turn and must give 0, not 4096.
    const struct {
        int32_t x, z, angle;
    } cases[] = {
        {0, 0, 0},          {0, 5, 0},          {5, 0, 1024},        {0, -5, 2048},      {-5, 0, 3072},
        {5, 5, 512},        {5, -5, 1536},      {-5, -5, 2560},      {-5, 5, 3584},      {1, 3, 210},
        {3, 1, 814},        {1000, 1732, 341},  {-1, 1000000, 0},    {100, -1, 1030},    {1, -100, 2042},
        // Beyond 2^21, where ratio numerators no longer fit in 32 bits.
        {3000000, 1000000, 814}, {-3000000, 3000000, 3584}, {INT32_MAX, INT32_MAX, 512},
        {INT32_MIN, 0, 3072},    {0, INT32_MIN, 2048},      {INT32_MIN, INT32_MIN, 2560},
        {1, INT32_MAX, 0},       {INT32_MAX, -1, 1024},
    };
    // The cases with INT32_MIN matter because its absolute value does not fit in an int32_t;
    // taking it in 32 bits would overflow.
    for (const auto& c : cases) EXPECT_EQ(ArcTan2(c.x, c.z), c.angle) << "(" << c.x << ", " << c.z << ")";
}

TEST(MathsArcTanTest, EveryAngleComesBackWithinOneUnitAtAnyScale) {
    // The small radius tests coarse coordinates. The large one comes near the int32_t limit of
    // about 2.147e9 without passing it.
    for (double radius : {1000.0, 1.5e9}) {
        for (int angle = 0; angle < ANGLE_FULL_TURN; angle++) {
            const double radians = 2 * std::numbers::pi * angle / 4096;
            const auto x = int32_t(std::lround(std::sin(radians) * radius));
            const auto z = int32_t(std::lround(std::cos(radians) * radius));
            const int32_t result = ArcTan2(x, z);
            ASSERT_GE(result, 0);
            ASSERT_LT(result, 4096);
            // Brings the difference into -2048..2047, so that neighbours across the end of the
            // turn count as close. For angle 4095 and result 0 it is (-2047 & 4095) - 2048 = 1,
            // not -4095.
            const int error = ((result - angle + 2048) & 4095) - 2048;
            ASSERT_LE(std::abs(error), 1) << "angle " << angle << " radius " << radius;
        }
    }
}

// ---- The integer square root ---------------------------------------------------------------

TEST(MathsIntSqrtTest, GivesTheFloorOfTheRootAndZeroBelowOne) {
    // 46340 is the largest root possible: its square is 2147395600, while 46341 squared is
    // 2147488281 and exceeds INT32_MAX. Negative input gives 0.
    const struct {
        int32_t n, root;
    } cases[] = {
        {INT32_MIN, 0}, {-1, 0},      {0, 0},         {1, 1},         {2, 1},          {3, 1},
        {4, 2},         {15, 3},      {16, 4},        {17, 4},        {1073741823, 32767},
        {1073741824, 32768},          {2147395599, 46339},            {2147395600, 46340},
        {INT32_MAX, 46340},
    };
    for (const auto& c : cases) EXPECT_EQ(IntSqrt(c.n), c.root) << c.n;
}

TEST(MathsIntSqrtTest, MatchesTheFloorOfTheRootEverywhere) {
    for (int32_t n = 0; n <= (1 << 20); n++) ASSERT_EQ(IntSqrt(n), int32_t(std::sqrt(double(n)))) << n;
    // Above 2^20 only the squares and the numbers just below them are tried, because those are
    // where the floor changes. Stopping at 46340 keeps k * k within int32_t.
    for (int32_t k = 2; k <= 46340; k++) {
        ASSERT_EQ(IntSqrt(k * k), k) << k;
        ASSERT_EQ(IntSqrt(k * k - 1), k - 1) << k;
    }
}

// ---- Fixed point ---------------------------------------------------------------------------

TEST(MathsFixedPointTest, RowSumsRoundHalfUpBeforeTheTranslation) {
    // 4096 stands for 1, so half is 2048. Rounding adds 2048 and floors: 2047 gives 0 and 2048
    // gives 1, while -2048 gives 0 and -2049 gives -1. Halves go up for negative sums too.
    const struct {
        int16_t sum;
        int32_t added;
    } cases[] = {{2047, 0}, {2048, 1}, {-2048, 0}, {-2049, -1}, {6143, 1}, {6144, 2}, {-6145, -2}};
    // A single raw 1 in the matrix makes the first row sum equal to the vector's x, so the sums in
    // the table can be set directly.
    SetFixedMatrix(1, 0, 0, 0, 0, 0, 0, 0, 0);
    SetFixedTranslation(100, -7, 0);
    for (const auto& c : cases) {
        SetFixedVector(c.sum, 0, 0);
        int32_t out[3];
        FixedRotateTranslate(out);
        EXPECT_EQ(out[0], 100 + c.added) << c.sum;
        // This row's sum is 0, so the translation must come through unchanged; it is in whole
        // units and is not scaled by 4096.
        EXPECT_EQ(out[1], -7) << c.sum;
    }
}

TEST(MathsFixedPointTest, RotatesAPointAndAddsTheTranslation) {
    // A quarter turn about y: x takes z, z takes -x.
    SetFixedMatrix(0, 0, 4096, 0, 4096, 0, -4096, 0, 0);
    SetFixedTranslation(1000, 2000, 3000);
    SetFixedVector(100, -200, 300);
    int32_t out[3];
    FixedRotateTranslate(out);
    // The first row is 4096 · 300 / 4096 + 1000. The third takes the negative of x: -100 + 3000.
    EXPECT_EQ(out[0], 1300);
    EXPECT_EQ(out[1], 1800);
    EXPECT_EQ(out[2], 2900);
    EXPECT_EQ(FixedVector[1], -200) << "the vector is sign-extended";
}

TEST(MathsFixedPointTest, ExtremeOperandsDoNotOverflowTheRowSums) {
    // The first row sum is 3 · 2^30 = 3221225472, beyond INT32_MAX, so the sums need more than 32
    // bits until they are divided by 4096. The second is the same case on the negative side.
    SetFixedMatrix(-32768, -32768, -32768, 32767, 32767, 32767, -32768, -32768, -32768);
    SetFixedVector(-32768, -32768, -32768);
    SetFixedTranslation(0, 0, -5);
    int32_t out[3];
    FixedRotateTranslate(out);
    EXPECT_EQ(out[0], 786432) << "3·2^30 / 4096";
    EXPECT_EQ(out[1], -786408);
    EXPECT_EQ(out[2], 786427);
}

// ---- Block copies --------------------------------------------------------------------------

TEST(MathsMemoryTest, CopyBytesCopiesExactlyTheCountAtAnyAlignment) {
    // The counts lie below, on and just past multiples of four, and include zero, so a copy that
    // moves words must also get the leftover bytes right.
    for (uint32_t count : {0u, 1u, 3u, 4u, 7u, 8u, 13u}) {
        for (int offset : {0, 1, 3}) {
            uint8_t source[32], destination[32];
            // The source bytes are 1 to 32, so they cannot be mistaken for the 0xee filler.
            for (int i = 0; i < 32; i++) source[i] = uint8_t(i + 1);
            std::memset(destination, 0xee, sizeof destination);
            CopyBytes(destination + offset, source + 2, count);
            for (int i = 0; i < 32; i++) {
                // Bytes before and after the copied range must still hold the filler, which
                // catches a copy that writes past its count.
                const bool copied = i >= offset && i < offset + int(count);
                ASSERT_EQ(destination[i], copied ? source[2 + i - offset] : 0xee)
                    << "count " << count << " offset " << offset << " byte " << i;
            }
        }
    }
}

// ---- The floating-point mode ---------------------------------------------------------------

class MathsFpuTest : public testing::Test {
protected:
    // The rounding mode belongs to the thread and not to the test, so it is put back even when a
    // test fails; otherwise later tests would round differently.
    void TearDown() override { RestoreFPU(); }
};

TEST_F(MathsFpuTest, TheFastModeTruncatesConversionsAndRestoreRoundsAgain) {
    SetFastFPU();
    EXPECT_EQ(std::fegetround(), FE_TOWARDZERO);
    // A plain C++ cast truncates in every mode, so it could not show the difference; this
    // conversion follows the current mode. 2.7 gives 2 here and 3 after the restore.
    EXPECT_EQ(ConvertInCurrentMode(2.7f), 2);
    EXPECT_EQ(ConvertInCurrentMode(-2.7f), -2);
    RestoreFPU();
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    EXPECT_EQ(ConvertInCurrentMode(2.7f), 3);
    EXPECT_EQ(ConvertInCurrentMode(-2.7f), -3);
}

TEST_F(MathsFpuTest, ReapplyingClearsTheFlagsAndRearmsTheFastMode) {
    SetFastFPU();
    // Disturbs both the rounding mode and the exception flags, so that the call below has
    // something to put right in each.
    std::fesetround(FE_UPWARD);
    std::feraiseexcept(FE_DIVBYZERO | FE_INEXACT);
    ReapplyFastFPU();
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
    EXPECT_EQ(std::fegetround(), FE_TOWARDZERO);
    // Truncation takes -0.9 to 0, where rounding to nearest would give -1.
    EXPECT_EQ(ConvertInCurrentMode(-0.9f), 0);
}

}  // namespace
