// The texture-page cache and the palettes on the fake Glide library, with region page lists
// written by the tests.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "fake_glide.h"
#include "world/regions.h"

namespace {

// Stand-ins for the pages' RAM copies: only their addresses travel.
uint8_t Texels[TEXTURE_PAGE_COUNT][4];

// The cache lives in globals, so each test starts from empty slots, empty region lists and no
// region entered.
class TextureCacheTest : public FakeGlideTest {
protected:
    // The base set-up comes first because ResetTextureCache asks the library for its range of
    // texture memory. Filling the lists with the end mark makes each one empty, and it also
    // terminates the lists that tests write later. The calls made by the reset are dropped last.
    void SetUp() override {
        FakeGlideTest::SetUp();
        ResetTextureCache();
        std::memset(TexturePageLists, REGION_PAGE_LIST_END, sizeof TexturePageLists);
        MapRegionCount = 8;
        FocusMapPosition.region = -1;
        FakeCalls.clear();
    }

    // The second page carries PAGE_PAIR_SECOND, so that a request naming either page leads to the
    // whole pair. The flags are assigned and not merged, which also drops a queued mark left from
    // before.
    static void DefinePair(int first, bool pinned) {
        TexturePages[first].flags = PAGE_PAIRED | (pinned ? PAGE_PINNED : 0);
        TexturePages[first + 1].flags = PAGE_PAIRED | PAGE_PAIR_SECOND | (pinned ? PAGE_PINNED : 0);
        TexturePages[first].pixels = Texels[first];
        TexturePages[first + 1].pixels = Texels[first + 1];
    }
    // Without PAGE_PAIRED the page counts as a 16-bit one, which takes two slots by itself.
    static void DefinePage16(int page, bool pinned) {
        TexturePages[page].flags = pinned ? PAGE_PINNED : 0;
        TexturePages[page].pixels = Texels[page];
    }
    // Writes no end mark and relies on the fill in SetUp, so a shorter list written over a longer
    // one would keep the longer one's tail.
    static void SetRegionPages(int region, std::initializer_list<int> pages) {
        int i = 0;
        for (int page : pages) TexturePageLists[region][i++] = uint8_t(page);
    }
    // Moves the focus and lets the residency update notice the change, so marking, eviction and
    // loading run together.
    static void EnterRegion(int region) {
        FocusMapPosition.region = region;
        UpdateTextureResidency();
    }
    static int SlotOf(int page) { return TexturePages[page].slot; }
};

// Every page either sits in the slot its record names, at that slot's address and texture
// description, or holds no address at all.
void ExpectAddressesConsistent() {
    for (int p = 0; p < TEXTURE_PAGE_COUNT; p++) {
        const TEXTURE_PAGE& page = TexturePages[p];
        if (page.slot == NO_TEXTURE_SLOT) {
            EXPECT_EQ(page.address, NO_TEXTURE_ADDRESS) << p;
            EXPECT_EQ(page.info, nullptr) << p;
            continue;
        }
        const TEXTURE_SLOT& slot = TextureSlots[page.slot];
        // The link must hold in both directions. For a 16-bit page only the first of its two slots
        // is looked at here, since that is the one its record names.
        EXPECT_EQ(slot.page, p);
        EXPECT_EQ(page.address, slot.address) << p;
        EXPECT_EQ(page.info, &slot.info) << p;
    }
}

// Slots are 0x10000 bytes apart, starting at the lowest address. In these rows a slot is usable
// when its start lies below the highest address: with 0x1ffff8, slot 31 starts at 0x1f0000 and
// counts, while slot 32 starts at 0x200000 and does not.
TEST_F(TextureCacheTest, ResetCutsTheTextureMemoryIntoSlotsBelowItsTop) {
    const struct {
        FxU32 lowest, highest;
        int usable;
    } cases[] = {
        {0, 0x400000, 64},
        {0, 0x1ffff8, 32},
        {0x100000, 0x300000, 32},
        {0, 0x10000, 1},
    };
    for (const auto& c : cases) {
        FakeAnswers[FAKE_grTexMinAddress] = c.lowest;
        FakeAnswers[FAKE_grTexMaxAddress] = c.highest;
        // A stale link, to show that the reset clears the page records as well as the slots.
        TexturePages[9].slot = 3;
        ResetTextureCache();
        for (int s = 0; s < TEXTURE_SLOT_COUNT; s++) {
            const TEXTURE_SLOT& slot = TextureSlots[s];
            EXPECT_EQ(slot.address, c.lowest + FxU32(s) * 0x10000) << s;
            // Slots beyond the memory still get an address, so the flag is what keeps them out of
            // use.
            EXPECT_EQ(slot.flags, s < c.usable ? 0 : SLOT_UNUSABLE) << c.highest << " slot " << s;
            EXPECT_EQ(slot.page, NO_TEXTURE_PAGE);
            EXPECT_EQ(slot.info.aspectRatio, GR_ASPECT_1x1);
            EXPECT_EQ(slot.info.format, GR_TEXFMT_P_8);
        }
        EXPECT_EQ(TexturePages[9].slot, NO_TEXTURE_SLOT);
        EXPECT_EQ(LastPageList, -1);
        ExpectAddressesConsistent();
    }
}

// An 8-bit page of 256 by 256 texels fills one slot of 0x10000 bytes, so pair 10 and 11 takes
// slots 0 and 1. A 16-bit page needs 0x20000 bytes and so takes slots 2 and 3, with one download
// at the address of the even slot.
TEST_F(TextureCacheTest, PairsAndSixteenBitPagesAreDownloadedThroughTheirSlots) {
    DefinePair(10, false);
    DefinePage16(20, false);
    LoadTexturePage8(10, nullptr, nullptr);
    LoadTexturePage16(20, nullptr);
    ASSERT_EQ(FakeDownloads.size(), 3u);
    EXPECT_EQ(FakeDownloads[0].address, 0x00000u);
    EXPECT_EQ(FakeDownloads[0].format, GR_TEXFMT_P_8);
    EXPECT_EQ(FakeDownloads[0].data, Texels[10]);
    EXPECT_EQ(FakeDownloads[1].address, 0x10000u);
    EXPECT_EQ(FakeDownloads[1].data, Texels[11]);
    EXPECT_EQ(FakeDownloads[2].address, 0x20000u);
    EXPECT_EQ(FakeDownloads[2].format, GR_TEXFMT_ARGB_1555);
    EXPECT_EQ(FakeDownloads[2].data, Texels[20]);
    // The library is handed the slot's own description, so format and data must be written there
    // before the download.
    EXPECT_EQ(ArgsOf(FAKE_grTexDownloadMipMap)[2], FormatArgs(0, 0x20000, 3, &TextureSlots[2].info));
    EXPECT_EQ(TextureSlots[3].page, 20) << "the odd slot is taken too";
    EXPECT_EQ(TextureSlots[3].info.format, GR_TEXFMT_ARGB_1555);
    EXPECT_EQ(SlotOf(20), 2);
    ExpectAddressesConsistent();

    uint8_t given[4];
    DefinePage16(30, false);
    LoadTexturePage16(30, given);
    EXPECT_EQ(FakeDownloads.back().data, given) << "given pixels go instead of the page's own";
}

// Naming page 1 loads pages 0 and 1 into slots 0 and 1, and the 16-bit page 2 takes slots 2 and 3.
// Each region's page then has to go to slot 4, which means it replaces the page of the region
// before it while the pinned slots stay put.
TEST_F(TextureCacheTest, PinnedPagesSurviveEveryRegionChange) {
    DefinePair(0, true);
    DefinePage16(2, true);
    LoadTexturePage8(1, nullptr, nullptr);
    LoadTexturePage16(2, nullptr);
    EXPECT_EQ(TextureSlots[0].flags, SLOT_PINNED | SLOT_USED);
    EXPECT_EQ(TextureSlots[3].flags, SLOT_PINNED | SLOT_USED);
    for (int region : {0, 1, 2}) {
        DefinePage16(40 + region, false);
        SetRegionPages(region, {40 + region});
        EnterRegion(region);
        EXPECT_EQ(SlotOf(0), 0);
        EXPECT_EQ(SlotOf(1), 1);
        EXPECT_EQ(SlotOf(2), 2);
        EXPECT_EQ(SlotOf(40 + region), 4) << "the first pair that is not pinned";
    }
    ExpectAddressesConsistent();
}

// The 16-bit page takes both slots of the pair, so both old pages must lose slot and address;
// otherwise they would be drawn with the texels of page 20.
TEST_F(TextureCacheTest, AnEvictedPageKeepsNoAddressOfTheSlotThatTookOtherTexels) {
    DefinePair(10, false);
    DefinePage16(20, false);
    SetRegionPages(1, {10});
    SetRegionPages(2, {20});
    EnterRegion(1);
    EXPECT_EQ(SlotOf(10), 0);
    EXPECT_EQ(SlotOf(11), 1);
    EnterRegion(2);
    EXPECT_EQ(SlotOf(20), 0) << "the 16-bit page takes the pair";
    EXPECT_EQ(SlotOf(10), NO_TEXTURE_SLOT);
    EXPECT_EQ(SlotOf(11), NO_TEXTURE_SLOT) << "both pages of the pair go";
    // The flags say what kind of page it is, not where it sits, and are needed to load it again.
    EXPECT_EQ(TexturePages[10].flags, PAGE_PAIRED) << "flags stay";
    ExpectAddressesConsistent();
}

// Region 1 puts page 10 into slot 0 and page 20 into slot 2. List 2 names the new page first, yet
// 20 has to keep its slot, and 30 takes the pair that 10 no longer needs.
TEST_F(TextureCacheTest, PagesOfTheNewListThatAreResidentStayAndTheRestTakeTheFirstFreePairs) {
    for (int page : {10, 20, 30}) DefinePage16(page, false);
    SetRegionPages(1, {10, 20});
    SetRegionPages(2, {30, 20});
    EnterRegion(1);
    FakeDownloads.clear();
    EnterRegion(2);
    EXPECT_EQ(SlotOf(20), 2) << "kept without a download";
    EXPECT_EQ(SlotOf(30), 0) << "took the pair of page 10";
    EXPECT_EQ(SlotOf(10), NO_TEXTURE_SLOT);
    ASSERT_EQ(FakeDownloads.size(), 1u);
    EXPECT_EQ(FakeDownloads[0].data, Texels[30]);

    // Dropping the recorded calls makes even a repeated download of a resident page show up.
    FakeCalls.clear();
    EnterRegion(2);
    EXPECT_TRUE(FakeCalls.empty()) << "the same region again changes nothing";
}

// List 2 names 11 alone, but the mark has to cover slots 0 and 1 together. Otherwise page 20 would
// take that pair as the first free one and push out a page the region needs.
TEST_F(TextureCacheTest, AResidentPairNamedByItsSecondPageIsProtected) {
    DefinePair(10, false);
    DefinePage16(20, false);
    SetRegionPages(1, {10});
    SetRegionPages(2, {11, 20});
    EnterRegion(1);
    EnterRegion(2);
    EXPECT_EQ(SlotOf(10), 0);
    EXPECT_EQ(SlotOf(11), 1);
    EXPECT_EQ(SlotOf(20), 2);
}

TEST_F(TextureCacheTest, RequestingTheSecondPageOfAPairLoadsTheWholePair) {
    DefinePair(10, false);
    SetRegionPages(1, {11});
    EnterRegion(1);
    EXPECT_EQ(SlotOf(10), 0);
    EXPECT_EQ(SlotOf(11), 1);
    EXPECT_EQ(FakeDownloads.size(), 2u);
}

// 255 is the end mark, so the 10 behind it is not read. Losing the used mark does not evict a
// page; it only allows a later load to take the pair. The list is still remembered as the last one
// handled.
TEST_F(TextureCacheTest, AListStartingWith255OnlyDropsTheUsedMarks) {
    DefinePage16(10, false);
    SetRegionPages(1, {10});
    EnterRegion(1);
    FakeCalls.clear();
    SetRegionPages(2, {255, 10});
    EnterRegion(2);
    EXPECT_TRUE(FakeCalls.empty());
    EXPECT_EQ(TextureSlots[0].flags, 0);
    EXPECT_EQ(SlotOf(10), 0) << "still resident until its pair is taken";
    EXPECT_EQ(LastPageList, 2);
}

// Two megabytes give 32 slots, or 16 pairs, and all of them are pinned here, so neither request
// finds room.
TEST_F(TextureCacheTest, WithSixteenPinnedPairsInTwoMegabytesARegionChangeLoadsNothing) {
    FakeAnswers[FAKE_grTexMaxAddress] = 0x1ffff8;
    ResetTextureCache();
    for (int pair = 0; pair < 16; pair++) {
        DefinePair(2 * pair, true);
        LoadTexturePage8(2 * pair, nullptr, nullptr);
    }
    DefinePage16(100, false);
    DefinePair(110, false);
    SetRegionPages(1, {100, 110});
    FakeCalls.clear();
    EnterRegion(1);
    EXPECT_TRUE(FakeCalls.empty());
    EXPECT_EQ(SlotOf(100), NO_TEXTURE_SLOT);
    EXPECT_EQ(SlotOf(110), NO_TEXTURE_SLOT);
    // Queued pages are not queued twice, so a page that found no room must lose the mark or later
    // requests would pass it over.
    EXPECT_EQ(TexturePages[100].flags & PAGE_QUEUED, 0) << "it waits for the next region change";
}

// Page 30 landing in slot 0 shows that the two refused requests before it did not use up a pair.
// For a pair, one half without texels is enough to refuse both.
TEST_F(TextureCacheTest, APageWithoutTexelsIsNeverDownloadedAndTakesNoPair) {
    DefinePage16(10, false);
    TexturePages[10].pixels = nullptr;
    DefinePair(20, false);
    TexturePages[21].pixels = nullptr;
    DefinePage16(30, false);
    SetRegionPages(1, {10, 20, 30});
    EnterRegion(1);
    EXPECT_EQ(SlotOf(10), NO_TEXTURE_SLOT);
    EXPECT_EQ(SlotOf(20), NO_TEXTURE_SLOT);
    EXPECT_EQ(SlotOf(30), 0);
    ASSERT_EQ(FakeDownloads.size(), 1u);
    EXPECT_EQ(FakeDownloads[0].data, Texels[30]);
}

// 255 ends a page list, so no list could name that page. Pair 254 is refused as a whole because
// its second page is 255.
TEST_F(TextureCacheTest, Page255NamesNoPageAndCannotBeLoaded) {
    DefinePage16(255, false);
    DefinePair(254, false);
    LoadTexturePage16(255, nullptr);
    LoadTexturePage8(254, nullptr, nullptr);
    LoadQueuedTexturePage(255);
    EXPECT_TRUE(FakeCalls.empty());
}

// Two lists of 40 make 80 requests, and the queue stops at 64, so page 63 is the last one in. Page
// 64 must not be flagged: it would look queued without being in the queue, and later requests
// would skip it.
TEST_F(TextureCacheTest, TheQueueHoldsSixtyFourPagesAndListsOutsideTheLevelAreIgnored) {
    for (int p = 0; p < 80; p++) DefinePage16(p, false);
    for (int i = 0; i < 40; i++) {
        TexturePageLists[1][i] = uint8_t(i);
        TexturePageLists[2][i] = uint8_t(40 + i);
    }
    RequestTexturePages(1);
    RequestTexturePages(2);
    EXPECT_EQ(TextureLoadCount, TEXTURE_QUEUE_LIMIT);
    EXPECT_NE(TexturePages[63].flags & PAGE_QUEUED, 0);
    EXPECT_EQ(TexturePages[64].flags & PAGE_QUEUED, 0) << "a full queue flags nothing more";
    RequestTexturePages(1);
    EXPECT_EQ(TextureLoadCount, TEXTURE_QUEUE_LIMIT) << "queued pages are not queued twice";

    // The count is set back by hand to empty the queue. 8 is the first index past the
    // MapRegionCount that SetUp chose.
    TextureLoadCount = 0;
    for (int list : {-1, 8, MAP_REGION_LIMIT, 5000}) {
        RequestTexturePages(list);
        EXPECT_EQ(TextureLoadCount, 0) << list;
    }
}

// For a resident page the new pointer has to reach the page record, the slot's description and the
// library, at the address the page already has. A null pointer changes nothing, so the page keeps
// the texels it last had.
TEST_F(TextureCacheTest, RefreshingSendsNewTexelsOfAResidentPageOnly) {
    DefinePage16(10, false);
    DefinePage16(20, false);
    LoadTexturePage16(10, nullptr);
    uint8_t drawn[4];
    FakeCalls.clear();
    RefreshTexturePage(20, drawn);
    EXPECT_TRUE(FakeCalls.empty());
    EXPECT_EQ(TexturePages[20].pixels, Texels[20]) << "not even the pixels pointer changes";

    RefreshTexturePage(10, drawn);
    EXPECT_EQ(TexturePages[10].pixels, drawn);
    EXPECT_EQ(TextureSlots[0].info.data, drawn);
    ASSERT_EQ(FakeDownloads.size(), 2u);
    EXPECT_EQ(FakeDownloads[1].data, drawn);
    EXPECT_EQ(FakeDownloads[1].address, 0u);

    RefreshTexturePage(10, nullptr);
    EXPECT_EQ(FakeDownloads.size(), 2u) << "nothing to send";
    EXPECT_EQ(TexturePages[10].pixels, drawn);
}

// The steps run in order, and each one's previous value is the current value of the step before.
// -1 selects no palette and sends nothing, after which 7 has to be sent again. 5, 50, -2 and 1000
// are refused and leave the current palette as it was.
TEST_F(TextureCacheTest, OnlyAPresentPaletteThatIsNotCurrentIsDownloaded) {
    for (int slot : {3, 7}) PalettePresent[slot] = 1;
    CurrentPalette = 0;
    const struct {
        int slot;
        int previous;
        bool downloads;
        int current;
    } steps[] = {
        {3, 0, true, 3},   {3, 3, false, 3},  {7, 3, true, 7},  {5, 7, false, 7},  {-1, 7, false, -1},
        {7, -1, true, 7},  {50, 7, false, 7}, {-2, 7, false, 7}, {1000, 7, false, 7}, {3, 7, true, 3},
    };
    for (const auto& step : steps) {
        FakeCalls.clear();
        EXPECT_EQ(SelectPalette(step.slot), step.previous) << step.slot;
        EXPECT_EQ(CurrentPalette, step.current) << step.slot;
        // The table is indexed only for steps that download, so -2 and 1000 are not used as an
        // index here.
        const std::vector<std::string> expected =
            step.downloads ? std::vector<std::string>{FormatArgs(0, 2, PaletteTable[step.slot])}
                           : std::vector<std::string>{};
        EXPECT_EQ(ArgsOf(FAKE_grTexDownloadTable), expected) << step.slot;
    }
    // The fixture's SetUp does not clear these marks, so they are taken back for the tests that
    // follow.
    for (int slot : {3, 7}) PalettePresent[slot] = 0;
}

// The view defaults come with a new screen whose board holds no palette yet: the first
// selection of palette 0 must reach it.
TEST_F(TextureCacheTest, TheFirstPaletteAfterTheViewDefaultsIsDownloadedEvenWhenItIsPaletteZero) {
    PalettePresent[0] = 1;
    SelectPalette(0);
    // This has to make the cache forget that palette 0 is current; otherwise the second selection
    // would find it already selected and send nothing.
    ResetViewDefaults();
    FakeCalls.clear();
    SelectPalette(0);
    EXPECT_EQ(ArgsOf(FAKE_grTexDownloadTable), std::vector<std::string>{FormatArgs(0, 2, PaletteTable[0])});
    PalettePresent[0] = 0;
}

}  // namespace
