// Damaged level files: each is refused with its reason in the log, nothing is read past what the
// file holds, and nothing of it or of the level before stays loaded.
#include <cstring>

#include "Engine/3dfx/model.h"
#include "Engine/3dfx/texture_cache.h"
#include "datakit/model_writer.h"
#include "level_test_fixture.h"
#include "world/level_pages.h"
#include "world/textures.h"

namespace {

// Builds damaged level files byte by byte and expects LoadLevel to return 0, log a reason and
// leave the tables empty. Small helpers append raw words and bytes, so that a count or size can
// promise more than follows, and BadLevels pairs each file with the log text it should cause. The
// refusal test loads a good level before each bad one, so leftovers of either would show. The last
// two tests cover input that is skipped while the load goes on.
template <typename T>
void Put(LUMP_BYTES& out, T value) {
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof value);
}

LUMP_BYTES Words(std::initializer_list<int32_t> words) {
    LUMP_BYTES out;
    for (int32_t w : words) Put(out, w);
    return out;
}

LUMP_BYTES Joined(LUMP_BYTES a, const LUMP_BYTES& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A model lump of count records of the given sizes, each packed record of junk bytes.
LUMP_BYTES JunkModelLump(int32_t count, int32_t recordBytes) {
    // Each record is a size word and that many zero bytes, so JunkModelLump(1, 100) is 4 + 4 + 100
    // bytes. With size 0 only the size words remain, which keeps the lumps that exceed a table's
    // count small.
    LUMP_BYTES out = Words({count});
    for (int32_t i = 0; i < count; i++) out = Joined(Joined(out, Words({recordBytes})), LUMP_BYTES(size_t(recordBytes), 0));
    return out;
}

// A model near the vertex and normal limits: unpacked it fills a good part of the arena.
LUMP_BYTES BigModel() {
    PackedModelSpec m;
    m.vertices.assign(MODEL_VERTEX_LIMIT, {1, 2, 3});
    m.normals.assign(MODEL_NORMAL_LIMIT, {0, 1, 0});
    return WritePackedModel(m);
}

// Each record passes the limits for a single model, so with 48 of them it is their sum that fails.
LUMP_BYTES ModelLumpOf(const LUMP_BYTES& record, int count) {
    return WriteModelLump(std::vector<std::vector<uint8_t>>(size_t(count), record));
}

// The layout is a 16-bit palette count, the slot, then 1024 bytes for 256 entries of four bytes.
// Every byte is the low byte of the slot, which makes the stored palette easy to recognise.
LUMP_BYTES OnePalette(int16_t slot) {
    LUMP_BYTES out;
    Put(out, int16_t(1));
    Put(out, slot);
    out.resize(out.size() + 1024, uint8_t(slot));
    return out;
}

// The logged text is only a fragment, searched for anywhere in the log, so it must be particular
// to its refusal.
struct BAD_LEVEL {
    const char* what;
    LUMP_BYTES file;
    const char* logged;
};

// The writer supplies the file's head here, so the fault lies in the lump's id or content; cases
// with a false count or size spell out the head with Words.
LUMP_BYTES FileOf(int32_t id, const LUMP_BYTES& lump) { return EncodeLevelFile([&] {
    LEVEL_WRITER level;
    AddLump(&level, id, lump);
    return level;
}()); }

// In the files made from Words the first value is the lump count, followed by an id and a size:
// {1, 4, 440} claims 440 bytes where 44 follow. In {2, 6, 2} the first lump leaves at most six
// bytes, too few for the eight of a second head.
std::vector<BAD_LEVEL> BadLevels() {
    std::vector<BAD_LEVEL> cases = {
        {"lump id 3", FileOf(3, LUMP_BYTES(8, 0)), "unknown id 3"},
        {"lump id 21", FileOf(21, LUMP_BYTES(8, 0)), "unknown id 21"},
        {"a negative lump id", FileOf(-1, {}), "unknown id -1"},
        {"a lump past the end", Joined(Words({1, 4, 440}), LUMP_BYTES(44, 0)), "runs past the end"},
        {"a negative lump size", Words({1, 4, -44}), "runs past the end"},
        {"a skipped lump past the end", Joined(Words({1, 18, 4000}), LUMP_BYTES(4, 0)), "runs past the end"},
        {"a missing second head", Joined(Words({2, 6, 2}), LUMP_BYTES(8, 0)), "before the head of lump 1"},
        {"a lump count over the file", Words({1000000, 6, 0}), "lump count"},
        {"a negative lump count", Words({-1}), "lump count"},
        {"lump 4 of a partial record", FileOf(4, LUMP_BYTES(45, 0)), "not whole records"},
        {"lump 5 without a count", FileOf(5, LUMP_BYTES(2, 0)), "has no count"},
        {"lump 5 with more records than bytes", FileOf(5, Joined(Words({5}), LUMP_BYTES(16, 0))), "do not fit"},
        {"lump 5 with a negative count", FileOf(5, Words({-1})), "do not fit"},
        {"lump 12 with an unended name", FileOf(12, LUMP_BYTES{'H', 'U', 'B', 0, 'X'}), "do not end"},
        {"lump 12 empty", FileOf(12, {}), "do not end"},
        {"lump 15 short", FileOf(15, LUMP_BYTES(70, 255)), "not 71680"},
        {"lump 1 over the model table", FileOf(1, JunkModelLump(MODEL_TABLE_SIZE + 1, 0)), "too many models"},
        {"lump 1 with a record over 128 KB", FileOf(1, JunkModelLump(1, PACKED_MODEL_LIMIT + 1)), "too large"},
        {"lump 1 with a record past the lump", FileOf(1, Words({1, 100})), "runs past the lump"},
        {"lump 1 over the arena", FileOf(1, ModelLumpOf(BigModel(), 48)), "overflow the arena"},
        {"lump 13 with a record over 512 KB", FileOf(13, JunkModelLump(1, EVENT_MODEL_LIMIT + 1)), "too large"},
        {"lump 13 over the event table", FileOf(13, JunkModelLump(EVENT_MODEL_TABLE_SIZE + 1, 0)), "too many models"},
        {"lump 0 with palettes past the lump", FileOf(0, LUMP_BYTES{5, 0, 1, 0}), "palettes do not fit"},
        {"lump 0 with 257 pages", FileOf(0, Joined(LUMP_BYTES{0, 0}, Words({257}))), "page table"},
        {"lump 0 with a page entry past the lump", FileOf(0, Joined(LUMP_BYTES{0, 0}, Words({1, 0x10001}))), "does not fit"},
        {"lump 0 with bytes after its pages", FileOf(0, Joined(EncodeTexturePages({}, {}), LUMP_BYTES(3, 0))),
         "do not fill the lump"},
    };
    // A pair that starts at page 255 would write page 256.
    std::vector<PAGE_ENTRY_SPEC> pages(127, Page16Entry(0, 0, 0));
    // A 16-bit entry takes one page, so 255 of them cover pages 0 to 254 and the pair starts at
    // 255. That makes 256 entries, one below the refused 257, so it is the pair that trips the
    // check.
    pages.resize(255, Page16Entry(0, 0, 0));
    pages.push_back(PairEntry(PAGE_ENTRY_RESIDENT, 0, 1, 2));
    cases.push_back({"lump 0 with a pair past the last page", FileOf(0, EncodeTexturePages({}, pages)), "page table"});
    return cases;
}

TEST_F(LevelTest, DamagedLevelFilesAreRefusedAndLeaveNothingLoaded) {
    WriteLevel(BuildFixtureLevel());
    for (const BAD_LEVEL& c : BadLevels()) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(LoadLevel(), 1) << Log();
        // The log is emptied so that a message from an earlier pass cannot satisfy the search
        // below.
        WriteBytes("debug.log", "");
        WriteBytes("Levels/MIAMI_01.LEV", std::string(c.file.begin(), c.file.end()));
        EXPECT_EQ(LoadLevel(), 0);
        EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
        EXPECT_EQ(ModelCount, 0);
        EXPECT_EQ(ModelArena, nullptr);
        EXPECT_EQ(EventModelCount, 0);
        EXPECT_EQ(FindModel("HUBCAP"), nullptr);
        EXPECT_EQ(TextureDetails, nullptr);
        EXPECT_EQ(RamPageBuffer, nullptr);
        EXPECT_EQ(Lump4Records.first, nullptr);
        EXPECT_EQ(TexturePages[3].pixels, nullptr);
        // Restores the good file that the next pass loads before its damaged one.
        WriteLevel(BuildFixtureLevel());
    }
}

// The palette is skipped with its report and the level goes on loading.
TEST_F(LevelTest, APaletteOutsideTheSlotsIsSkipped) {
    // Both values lie just outside the slots, as 49 below is still accepted.
    for (int16_t slot : {int16_t(-1), int16_t(50)}) {
        WriteLevel(LevelOf(0, Joined(OnePalette(slot), Words({0}))));
        ASSERT_EQ(LoadLevel(), 1) << Log();
        EXPECT_NE(Log().find("Illegal palette slot load access (" + std::to_string(slot) + ")."), std::string::npos);
        for (int32_t present : PalettePresent) EXPECT_EQ(present, 0);
    }
    WriteLevel(LevelOf(0, Joined(OnePalette(49), Words({0}))));
    ASSERT_EQ(LoadLevel(), 1) << Log();
    EXPECT_EQ(PalettePresent[49], 1);
    // Slot 49 is 0x31, and the palette's bytes all hold it, so each entry reads 0x31313131.
    EXPECT_EQ(PaletteTable[49][7], 0x31313131u);
}

// Lump 18 is passed over whole, and the lump after it is read from the right place.
TEST_F(LevelTest, LumpsAfterASkippedLumpAreReadFromTheirHeads) {
    LEVEL_WRITER level;
    // If these bytes were taken for the next head, its id would be -1 and the load would be
    // refused.
    AddLump(&level, 18, LUMP_BYTES(1000, 0xff));
    AddLump(&level, 6, LUMP_BYTES(3, 0));
    AddLump(&level, 5, EncodeTextureTable({TextureRecord("AFTER", 1, 2, 3, 4, 5)}));
    AddLump(&level, 18, {});
    WriteLevel(level);
    ASSERT_EQ(LoadLevel(), 1) << Log();
    ASSERT_NE(FindTexture("AFTER"), nullptr);
    EXPECT_EQ(FindTexture("AFTER")->height, 5);
}

}  // namespace
