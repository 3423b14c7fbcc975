// The view-span tables: records decoded into a cell mask and encoded back, the mirror's cut to
// a circle, damaged records refused without a byte written outside the mask, and the main and
// mirror tables built from the data kit's "FRUSTRUM.DAT".
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "datakit/level_fixture.h"
#include "datakit/level_writer.h"
#include "frontend/config.h"
#include "platform/general.h"
#include "support/testdir.h"
#include "world/sidefiles.h"
#include "world/spans.h"

namespace {

using Mask = std::vector<uint8_t>;

VIEW_SPANS EmptyRecord() {
    VIEW_SPANS record{-1, 0, {}};
    for (VIEW_SPAN_RUN& run : record.rows) run = {-1, 0};
    return record;
}

// Rows first .. last, each the run [from, from + count).
VIEW_SPANS Band(int first, int last, int from, int count) {
    VIEW_SPANS record = EmptyRecord();
    record.firstRow = int16_t(first);
    record.rowCount = int16_t(last - first + 1);
    for (int k = first; k <= last; k++) record.rows[k] = {int16_t(from), int16_t(count)};
    return record;
}

int CellCount(const Mask& mask) {
    int n = 0;
    for (uint8_t cell : mask) n += cell;
    return n;
}

bool SameRecord(const VIEW_SPANS& a, const VIEW_SPANS& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct RoundTrip {
    const char* what;
    VIEW_SPANS record;
    int cells;
};

TEST(ViewSpans, RecordsComeBackFromTheirMasks) {
    const RoundTrip cases[] = {
        {"the whole window", Band(0, 30, 0, 31), 31 * 31},
        {"no row at all", EmptyRecord(), 0},
        {"one cell in the far corner", Band(30, 30, 30, 1), 1},
        {"a band ahead", Band(15, 30, 10, 11), 16 * 11},
        {"the first row only", Band(0, 0, 0, 31), 31},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.what);
        Mask mask(SPAN_MASK_CELLS, 7);
        ASSERT_EQ(DecodeViewSpans(&c.record, mask.data()), 1);
        EXPECT_EQ(CellCount(mask), c.cells);
        VIEW_SPANS encoded;
        std::memset(&encoded, 0x5a, sizeof encoded);
        EncodeViewSpans(&encoded, mask.data());
        EXPECT_TRUE(SameRecord(encoded, c.record));
    }
}

// The frustum file's first row may be -1 while rows below it hold runs: they all count.
TEST(ViewSpans, AFirstRowOfMinusOneReadsEveryRow) {
    VIEW_SPANS record = Band(3, 5, 2, 4);
    record.firstRow = -1;
    Mask mask(SPAN_MASK_CELLS);
    ASSERT_EQ(DecodeViewSpans(&record, mask.data()), 1);
    EXPECT_EQ(CellCount(mask), 12);
    VIEW_SPANS encoded;
    EncodeViewSpans(&encoded, mask.data());
    EXPECT_EQ(encoded.firstRow, 3);
    EXPECT_EQ(encoded.rowCount, 3);
    EXPECT_EQ(encoded.rows[4].first, 2);
    EXPECT_EQ(encoded.rows[4].count, 4);
}

// A mask row's run starts at its first cell and counts its cells to the row's end.
TEST(ViewSpans, EncodingCountsTheCellsFromTheFirstOfEachRow) {
    Mask mask(SPAN_MASK_CELLS);
    mask[7 * 31 + 4] = mask[7 * 31 + 5] = mask[7 * 31 + 6] = 1;
    mask[9 * 31 + 30] = 1;
    VIEW_SPANS encoded;
    EncodeViewSpans(&encoded, mask.data());
    EXPECT_EQ(encoded.firstRow, 7);
    EXPECT_EQ(encoded.rowCount, 2);
    EXPECT_EQ(encoded.rows[7].first, 4);
    EXPECT_EQ(encoded.rows[7].count, 3);
    EXPECT_EQ(encoded.rows[8].first, -1);
    EXPECT_EQ(encoded.rows[8].count, 0);
    EXPECT_EQ(encoded.rows[9].first, 30);
    EXPECT_EQ(encoded.rows[9].count, 1);
}

struct Damage {
    const char* what;
    int row;
    int16_t first, count, firstRow;
};

// A damaged record gives an empty mask, and nothing beyond the mask's 961 bytes is written.
TEST(ViewSpans, DamagedRecordsAreRefusedInsideTheMask) {
    const Damage cases[] = {
        {"a run past the row's end", 12, 20, 12, 0},
        {"a run past the window's last cell", 30, 30, 2, 0},
        {"a run of negative length", 3, 4, -2, 0},
        {"a column below -1", 5, -2, 3, 0},
        {"a first row past the window", 0, 0, 1, 31},
        {"a first row below -1", 0, 0, 1, -7},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        VIEW_SPANS record = Band(0, 30, 0, 31);
        record.rows[c.row] = {c.first, c.count};
        record.firstRow = c.firstRow;
        Mask guarded(SPAN_MASK_CELLS + 64, 0xee);
        EXPECT_EQ(DecodeViewSpans(&record, guarded.data() + 32), 0);
        for (int i = 0; i < 32; i++) {
            ASSERT_EQ(guarded[size_t(i)], 0xee);
            ASSERT_EQ(guarded[guarded.size() - 1 - size_t(i)], 0xee);
        }
        EXPECT_EQ(CellCount(Mask(guarded.begin() + 32, guarded.end() - 32)), 0);
    }
}

// Radius 15 keeps the cells with dx² + dz² <= 225: the four corner regions go.
TEST(ViewSpans, TheMirrorsCircleCutsTheCorners) {
    Mask mask(SPAN_MASK_CELLS, 1);
    CutSpanMaskToCircle(mask.data(), 15.0f);
    for (int dz = -15; dz <= 15; dz++)
        for (int dx = -15; dx <= 15; dx++)
            ASSERT_EQ(mask[size_t((dz + 15) * 31 + dx + 15)], dx * dx + dz * dz <= 225 ? 1 : 0) << dx << ", " << dz;
    VIEW_SPANS encoded;
    EncodeViewSpans(&encoded, mask.data());
    EXPECT_EQ(encoded.rowCount, 31);
    EXPECT_EQ(encoded.rows[0].first, 15);  // (0, -15) alone on the first row
    EXPECT_EQ(encoded.rows[0].count, 1);
    EXPECT_EQ(encoded.rows[15].first, 0);
    EXPECT_EQ(encoded.rows[15].count, 31);
}

class SpanTableTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(WriteFixtureLevel("."));
        ASSERT_EQ(LoadFrustumTable(), 0);
        MirrorEnabled = 1;
    }
    void TearDown() override {
        FreeMirror();
        FreeMemory(MainSpanTable);
        MainSpanTable = nullptr;
        ActiveSpanTable = nullptr;
    }
    TestDirectory directory;
};

TEST_F(SpanTableTest, TheMainTableKeepsEveryCellOfTheFrustumFile) {
    BuildDrawSpans();
    ASSERT_NE(MainSpanTable, nullptr);
    const VIEW_SPAN_TABLE expected = BuildFrustumTable();
    EXPECT_EQ(std::memcmp(MainSpanTable, &expected, sizeof expected), 0);
    // Rebuilt when the draw distance changes, in the same table.
    VIEW_SPAN_TABLE* first = MainSpanTable;
    BuildDrawSpans();
    EXPECT_EQ(MainSpanTable, first);
}

TEST_F(SpanTableTest, TheMirrorNeverSeesBeyondItsRadius) {
    ASSERT_EQ(InitMirror(15.0f), 1);
    ASSERT_NE(MirrorSpanTable, nullptr);
    int kept = 0;
    for (int heading = 0; heading < VIEW_HEADING_COUNT; heading++) {
        const VIEW_SPANS& mirror = MirrorSpanTable->headings[heading];
        Mask full(SPAN_MASK_CELLS), cut(SPAN_MASK_CELLS);
        ASSERT_EQ(DecodeViewSpans(&FrustumSpans->headings[heading], full.data()), 1);
        ASSERT_EQ(DecodeViewSpans(&mirror, cut.data()), 1);
        for (int i = 0; i < SPAN_MASK_CELLS; i++) {
            const int dx = i % 31 - 15, dz = i / 31 - 15;
            ASSERT_EQ(cut[size_t(i)], dx * dx + dz * dz <= 225 ? full[size_t(i)] : 0) << heading << ": " << dx << ", " << dz;
        }
        kept += CellCount(cut);
    }
    EXPECT_GT(kept, 0);
    // Rebuilt for another distance: the old table is released first, the mirror stays on.
    ASSERT_EQ(InitMirror(5.0f), 1);
    EXPECT_EQ(MirrorEnabled, 1u);
}

TEST_F(SpanTableTest, ADamagedFrustumRecordSeesNothingAndIsLogged) {
    VIEW_SPAN_TABLE damaged = BuildFrustumTable();
    damaged.headings[40].rows[20] = {25, 9};
    VIEW_SPAN_TABLE out;
    EXPECT_EQ(BuildSpanTable(&out, &damaged, -1.0f), 1);
    EXPECT_EQ(out.headings[40].firstRow, -1);
    EXPECT_EQ(out.headings[40].rowCount, 0);
    EXPECT_TRUE(SameRecord(out.headings[41], damaged.headings[41]));
    EXPECT_NE(ReadBytes("debug.log").find("BuildSpanTable: 1 view-span records leave the window"), std::string::npos);
}

TEST_F(SpanTableTest, WithoutAFrustumFileThereAreNoTables) {
    FrustumSpans = nullptr;
    BuildDrawSpans();
    EXPECT_EQ(MainSpanTable, nullptr);
    EXPECT_EQ(InitMirror(15.0f), 0);
    EXPECT_EQ(MirrorSpanTable, nullptr);
    FrustumSpans = &FrustumSpanTable;
}

}  // namespace
