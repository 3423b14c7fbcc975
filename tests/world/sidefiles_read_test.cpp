// The side files of a level written by the kit and read back; missing and damaged ones logged
// with the tables left as they were.
#include <cstring>

#include "datakit/level_fixture.h"
#include "level_test_fixture.h"
#include "vehicles/cosmetics.h"
#include "vehicles/denting.h"
#include "world/map.h"

namespace {

// Exercises the loaders of a level's side files against a level written to the current directory
// before each test. A test loads a file, or overwrites, cuts or removes it first, then compares
// the global tables and debug.log with what the loader should leave. The loaders differ on
// failure: page palettes end with no table, while cosmetics, denting and the frustum table keep
// their earlier contents. The tables are globals, so a test that needs a known starting value sets
// it or loads good files first.
class SideFileTest : public LevelTest {
protected:
    // The base set-up runs before the level is written. A failed write is fatal here, so the test
    // body does not run against missing files.
    void SetUp() override {
        LevelTest::SetUp();
        ASSERT_TRUE(WriteFixtureLevel("."));
    }
    // Keeps the first keep bytes of the file. A keep larger than the file would lengthen it with
    // zero bytes instead, so callers pass less than its size.
    static void Damage(const char* path, size_t keep) {
        std::string bytes = ReadBytes(path);
        bytes.resize(keep);
        WriteBytes(path, bytes);
    }
};

TEST_F(SideFileTest, PagePalettesListTheFirstEntryOfAPage) {
    LoadPagePalettes("LEVELS\\MIAMI.D3D");
    ASSERT_EQ(PagePaletteCount, 3);
    EXPECT_EQ(PagePalettes[0].page, 0);
    ASSERT_EQ(PagePalettes[0].count, 2);
    EXPECT_EQ(PagePalettes[0].slots[1], 19);
    const struct {
        int page, registered;
    } cases[] = {{0, 2}, {3, 1}, {7, 1}};  // page 0's second entry is not used; page 7 gets palette 1
    // The upload answers how many palettes it registered, which need not equal the entry's slot
    // count: page 0 lists two slots and registers two.
    for (const auto& c : cases) EXPECT_EQ(UploadPagePalettes(c.page, nullptr), c.registered) << c.page;
    // Freeing resets both the pointer and the count, so later code can't walk a freed table by its
    // old count.
    FreePagePalettes();
    EXPECT_EQ(PagePalettes, nullptr);
    EXPECT_EQ(PagePaletteCount, 0);
}

TEST_F(SideFileTest, APageWithoutPalettesRegistersNothing) {
    // The length is given because the bytes contain zeros; without it the string would end at the
    // first one. The entry for page 5 is valid but lists no slots, so the table has one entry and
    // the upload registers none.
    WriteBytes("Levels/MIAMI.D3D", std::string("\x01\0\0\0\x05\0\0\0\0\0\0\0", 12));
    LoadPagePalettes("LEVELS\\MIAMI.D3D");
    ASSERT_EQ(PagePaletteCount, 1);
    EXPECT_EQ(UploadPagePalettes(5, nullptr), 0);
}

TEST_F(SideFileTest, DamagedPagePaletteFilesLeaveNoTable) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"truncated", std::string("\x01\0\0\0\x05\0\0\0\x02\0\0\0\x01\0\0\0", 16)},
        {"a count past the file", std::string("\xff\xff\xff\x0f", 4)},
        {"a negative count", std::string("\xff\xff\xff\xff", 4)},
        {"a slot outside the palettes", std::string("\x01\0\0\0\x05\0\0\0\x01\0\0\0\x32\0\0\0", 16)},
        {"a page outside the pages", std::string("\x01\0\0\0\x00\x01\0\0\x00\0\0\0", 12)},
        {"bytes after the entries", std::string("\x00\0\0\0\x07", 5)},
    };
    for (const auto& c : cases) {
        // The log is emptied for each case, so the message found below can't be one left by the
        // case before.
        WriteBytes("debug.log", "");
        WriteBytes("Levels/MIAMI.D3D", c.bytes);
        LoadPagePalettes("LEVELS\\MIAMI.D3D");
        EXPECT_EQ(PagePaletteCount, 0) << c.what;
        EXPECT_EQ(PagePalettes, nullptr) << c.what;
        EXPECT_NE(Log().find("LoadPagePalettes: LEVELS\\MIAMI.D3D is damaged"), std::string::npos) << c.what;
    }
    LoadPagePalettes("LEVELS\\NOWHERE.D3D");
    EXPECT_EQ(PagePaletteCount, 0);
    // With no table loaded, page 5 still registers one palette. That differs from a page which is
    // listed without slots, where the answer is 0.
    EXPECT_EQ(UploadPagePalettes(5, nullptr), 1);
}

TEST_F(SideFileTest, CosmeticsAndDentingOfTheCityAreRead) {
    // Cleared first, so the cosmetics values checked below must come from the file and not from an
    // earlier load.
    std::memset(CarCosmetics, 0, sizeof CarCosmetics);
    LoadCosmeticsAndDenting();
    EXPECT_EQ(CarCosmetics[11].driveForce, 1011);
    EXPECT_EQ(CarCosmetics[3].halfLength, 203);
    EXPECT_EQ(DentVertexTable[5][2][3], 11);
    // A dent list ends with a marker: entry 3 holds the last vertex, 11, and entry 4 holds
    // DENT_LIST_END.
    EXPECT_EQ(DentVertexTable[5][2][4], DENT_LIST_END);
    // The fixture fills the code tables with a pattern by index, so a shifted read shows: 367 % 3
    // is 1 here, and 300 % 7 is 6 below.
    EXPECT_EQ(ShineCodes[1][367], 367 % 3);
    EXPECT_EQ(DamageCodes[11][300], 300 % 7);
    const std::string log = Log();
    // One search over all four lines checks that they are adjacent and that cosmetics are loaded
    // before denting.
    EXPECT_NE(log.find("*** Loading cosmetics data ***\n*** Cosmetics data loaded ***\n"
                       "*** Loading denting data ***\n*** Dentings data loaded ***"),
              std::string::npos)
        << log;
}

TEST_F(SideFileTest, EachCityReadsItsOwnFiles) {
    const struct {
        int32_t city;
        const char* cosmetics;
        const char* denting;
    } cases[] = {{0, "LEVELS\\MIAMI_01.COS", "LEVELS\\miami_01.DEN"}, {4, "LEVELS\\IVIEW.COS", "LEVELS\\miami_01.DEN"},
                 {5, "LEVELS\\TRAIN.COS", "LEVELS\\miami_01.DEN"},   {6, "LEVELS\\NC_01.COS", "LEVELS\\NC_01.DEN"}};
    // Cities 4 and 5 have their own cosmetics but share Miami's denting file; city 6 has its own
    // of both.
    for (const auto& c : cases) {
        EXPECT_STREQ(CosmeticsFileNames[c.city], c.cosmetics);
        EXPECT_STREQ(DentingFileName(c.city), c.denting);
    }
}

// A short or missing file is logged and the tables keep every byte they had.
TEST_F(SideFileTest, ShortOrMissingCosmeticsAndDentingKeepTheTables) {
    LoadCosmeticsAndDenting();
    // One byte short is enough to refuse the file: the log reports 4367 bytes where 4368 are
    // needed.
    Damage("Levels/MIAMI_01.COS", COSMETICS_FILE_BYTES - 1);
    Damage("Levels/miami_01.DEN", 100);
    // Marks the last car's row after the good load. A reload would put 1011 back in driveForce, so
    // reading 0x1111 afterwards shows that nothing was copied from the short file.
    std::memset(&CarCosmetics[11], 0x11, sizeof CarCosmetics[11]);
    DentVertexTable[11][5][79] = 42;
    WriteBytes("debug.log", "");
    LoadCosmeticsAndDenting();
    EXPECT_EQ(CarCosmetics[11].driveForce, 0x1111);
    // Row 0 still holds the value of the first load, so a failed load doesn't clear the table
    // either.
    EXPECT_EQ(CarCosmetics[0].driveForce, 1000);
    EXPECT_EQ(DentVertexTable[11][5][79], 42);
    EXPECT_EQ(DentVertexTable[0][0][0], 0);
    EXPECT_NE(Log().find("XXX Cosmetics data failed to load!"), std::string::npos);
    EXPECT_NE(Log().find("XXX Dentings data failed to load!"), std::string::npos);
    EXPECT_NE(Log().find("holds 4367 bytes, not 4368"), std::string::npos);
    std::remove("Levels/MIAMI_01.COS");
    // The file names follow CurrentCity, so the same call now looks for the NC_01 files and names
    // the missing one in the log.
    CurrentCity = 6;
    WriteBytes("debug.log", "");
    LoadCosmeticsAndDenting();
    EXPECT_NE(Log().find("LEVELS\\NC_01.DEN is missing"), std::string::npos);
    EXPECT_EQ(CarCosmetics[11].driveForce, 0x1111);
}

TEST_F(SideFileTest, TheFrustumTableIsReadWhole) {
    // Cleared first, so the check below proves that the loader itself points FrustumSpans at the
    // table.
    FrustumSpans = nullptr;
    ASSERT_EQ(LoadFrustumTable(), 0);
    ASSERT_EQ(FrustumSpans, &FrustumSpanTable);
    const VIEW_SPAN_TABLE expected = BuildFrustumTable();
    EXPECT_EQ(std::memcmp(&FrustumSpanTable, &expected, sizeof expected), 0);
    // Heading 0 looks along +z: the rows ahead have cells, the rows far behind none.
    const VIEW_SPANS& ahead = FrustumSpanTable.headings[0];
    // First row 14 and a count of 17 cover rows 14 to 30. Row 0, far behind, is marked empty by a
    // first column of -1, and the run in row 30 is centred on column 15.
    EXPECT_EQ(ahead.firstRow, 14);
    EXPECT_EQ(ahead.rowCount, 17);
    EXPECT_EQ(ahead.rows[0].first, -1);
    EXPECT_EQ(ahead.rows[30].first + ahead.rows[30].count / 2, 15);
}

TEST_F(SideFileTest, AMissingOrDamagedFrustumTableIsAnErrorAndKeepsTheTable) {
    ASSERT_EQ(LoadFrustumTable(), 0);
    // A copy by value of a good table, compared byte for byte after each failed load.
    const VIEW_SPAN_TABLE kept = FrustumSpanTable;
    std::string good = ReadBytes("FRUSTRUM.DAT");
    // The size stays right in this case, so only a check of the runs themselves can refuse it.
    std::string badRun = good;
    badRun[4 + 4] = 30;  // heading 0, row 0 starts at column 30 ...
    badRun[4 + 6] = 5;   // ... and runs five cells past the window
    const struct {
        const char* what;
        std::string bytes;
        const char* logged;
    } cases[] = {
        {"short", good.substr(0, 1000), "FRUSTRUM.DAT is damaged"},
        {"long", good + "x", "FRUSTRUM.DAT is damaged"},
        {"a run outside the window", badRun, "FRUSTRUM.DAT is damaged"},
    };
    for (const auto& c : cases) {
        WriteBytes("debug.log", "");
        WriteBytes("FRUSTRUM.DAT", c.bytes);
        EXPECT_EQ(LoadFrustumTable(), -1) << c.what;
        EXPECT_NE(Log().find(std::string("LoadFrustumTable: ERROR: ") + c.logged), std::string::npos) << c.what;
        EXPECT_EQ(std::memcmp(&FrustumSpanTable, &kept, sizeof kept), 0) << c.what;
    }
    std::remove("FRUSTRUM.DAT");
    EXPECT_EQ(LoadFrustumTable(), -1);
    // The log needs no emptying here: the last case logged "is damaged", so "is missing" can only
    // come from this load.
    EXPECT_NE(Log().find("LoadFrustumTable: ERROR: FRUSTRUM.DAT is missing"), std::string::npos);
}

}  // namespace
