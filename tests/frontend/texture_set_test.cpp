// The texture-set reader on sets the kit builds and on damaged ones, and the frame buffer's
// copies from the pages it installs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/3dfx/texture_cache.h"
#include "datakit/frontend_data.h"
#include "frontend/framebuffer.h"
#include "frontend/texturesets.h"
#include "support/testdir.h"
#include "world/textures.h"

namespace {

// One page: the names, rectangles (x, y, w, h) and every texel at the value of its row.
TSD_PAGE_IMAGE MakePage(const std::vector<std::string>& names, const std::vector<TSD_RECT>& rects) {
    // The pixel vector is sized for a whole page at once, and the loop then gives each texel its
    // row number: index 200 * 256 + 3 holds 200. A copied pixel therefore tells which v it came
    // from, but nothing about its u.
    TSD_PAGE_IMAGE page{names, rects, std::vector<uint8_t>(TSD_PAGE_BYTES)};
    for (int i = 0; i < TSD_PAGE_BYTES; i++) page.pixels[size_t(i)] = uint8_t(i / TSD_PAGE_SIZE);
    return page;
}

// Narrows plain ints to the record's field sizes. A side of 256 does not fit in a byte and is
// written as 0, and nameIndex counts within the names of the rectangle's own page.
TSD_RECT Rect(int x, int y, int w, int h, int nameIndex) {
    TSD_RECT rect{};
    rect.x = uint8_t(x);
    rect.y = uint8_t(y);
    rect.w = uint8_t(w);
    rect.h = uint8_t(h);
    rect.nameIndex = int16_t(nameIndex);
    return rect;
}

TSD_PALETTE_IMAGE Palette(int16_t slot, uint32_t base) {
    TSD_PALETTE_IMAGE palette{slot, {}};
    // Each colour carries its own index in the low byte, so entry 7 of the palette based at
    // 0x200000 must read back as 0x200007.
    for (int i = 0; i < 256; i++) palette.colours[i] = base + uint32_t(i);
    return palette;
}

// The set most tests share: palettes in slots 2 and 3, a first page with a full-page rectangle and
// a small one, and a second page whose only rectangle runs past the page edge from 250 to 259. The
// damage offsets further down depend on this layout and on the lengths of the first page's names.
std::string TwoPageSet() {
    return BuildTextureSetImage(
        {Palette(2, 0x100000), Palette(3, 0x200000)},
        {MakePage({"bkgrnd1a.tga", "ICON"}, {Rect(0, 0, 0, 0, 0), Rect(16, 32, 8, 4, 1)}),
         MakePage({"F1_65"}, {Rect(250, 250, 10, 10, 0)})});
}

class TextureSetTest : public testing::Test {
protected:
    // Palettes, pages and names are installed in globals, so they are released here to keep the
    // next test from finding them.
    void TearDown() override { FreeTextureSet(); }
    bool Load(const std::string& bytes) {
        WriteBytes("SET.TSD", bytes);
        return LoadTextureSet("SET.TSD") == 1;
    }
    // A missing log reads as empty text, so the log can be used in failure messages even when
    // nothing was logged.
    std::string Log() { return PathExists("debug.log") ? ReadBytes("debug.log") : ""; }
    TestDirectory dir;
};

TEST_F(TextureSetTest, AKitSetInstallsItsPalettesPagesAndNames) {
    ASSERT_TRUE(Load(TwoPageSet()));
    EXPECT_TRUE(PalettePresent[2] && PalettePresent[3]);
    EXPECT_FALSE(PalettePresent[0] || PalettePresent[1]);
    EXPECT_EQ(PaletteTable[3][7], 0x200007u);
    // The count runs over all pages: two rectangles on the first and one on the second.
    ASSERT_EQ(TextureDetailCount, 3);
    const TEXTURE_DETAIL* background = FindTexture("BKGRND1A");
    ASSERT_NE(background, nullptr) << "a lower-case name with an extension is found upper-case without it";
    EXPECT_EQ(background->width, 0);
    const TEXTURE_DETAIL* glyph = FindTexture("F1_65");
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->page, 1);
    EXPECT_EQ(glyph->u, 250);
    const auto* pixels = static_cast<const uint8_t*>(TexturePages[1].pixels);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pixels) % 65536, 0u) << "pages start on 64 KB boundaries";
    EXPECT_EQ(pixels[200 * 256 + 3], 200);
}

TEST_F(TextureSetTest, AVersionOneSetFillsSlotsOneAndZeroWithoutSpareBytes) {
    // Builds the older layout by hand: the magic, a float version and four 16-bit fields, then the
    // palettes, with no palette count and no slot numbers before them.
    std::string set(TSD_MAGIC, 4);
    const float version = 1.0f;
    set.append(reinterpret_cast<const char*>(&version), 4);
    const int16_t header[4] = {0, 0, TSD_PAGE_SIZE, 1};
    set.append(reinterpret_cast<const char*>(header), sizeof header);
    // Each palette is 256 colours of 4 bytes. The first goes to slot 1 and the second to slot 0,
    // and only the low three bytes of a colour are kept, so four bytes of 0x11 read back as
    // 0x111111.
    set += std::string(1024, '\x11') + std::string(1024, '\x22');
    // The page record of the 1.1 image, without its two spare bytes.
    const std::string kit = BuildTextureSetImage({}, {MakePage({"ONE"}, {Rect(1, 2, 3, 4, 0)})});
    // Cuts off the kit image's file header, its two-byte palette count and the page's spare bytes,
    // which leaves the page record alone.
    set += kit.substr(TSD_FILE_HEADER_BYTES + 2 + TSD_PAGE_SPARE_BYTES);
    ASSERT_TRUE(Load(set)) << Log();
    EXPECT_EQ(PaletteTable[1][0], 0x111111u);
    EXPECT_EQ(PaletteTable[0][0], 0x222222u);
    ASSERT_NE(FindTexture("ONE"), nullptr);
    EXPECT_EQ(FindTexture("ONE")->height, 4);
}

// Byte offsets in the two-page set: its file header, palette count, two palettes, and the
// first page record's spare bytes and header.
constexpr size_t PALETTES_AT = TSD_FILE_HEADER_BYTES;
// Skips the palette count and the first two bytes of the palette's own four-byte header, whose
// second half is the slot.
constexpr size_t FIRST_PALETTE_SLOT = PALETTES_AT + 2 + 2;
constexpr size_t FIRST_PAGE = PALETTES_AT + 2 + 2 * (4 + TSD_PALETTE_BYTES) + TSD_PAGE_SPARE_BYTES;

// One way to spoil the good set: the bytes written over it from offset at, and the beginning of
// the reason the log must then give.
struct DAMAGE {
    const char* what;
    size_t at;
    std::vector<uint8_t> bytes;
    const char* reason;
};

TEST_F(TextureSetTest, DamagedSetsAreRefusedWholeWithAReason) {
    const std::string good = TwoPageSet();
    // The rectangle table follows the page header and the names, each with its closing zero; the
    // last 5 bytes are "ICON" and its zero. A rectangle's name index lies 10 bytes into its
    // record.
    const size_t rectTable = FIRST_PAGE + sizeof(TSD_PAGE_HEADER) + std::strlen("bkgrnd1a.tga") + 1 + 5;
    // Multi-byte values are written low byte first, so {0x01, 0x01} is 257 pages and {0xff, 0xff}
    // in a signed 16-bit field is -1. Several values sit just past a limit: three pages where the
    // file holds two, and name index 2 where the names are 0 and 1.
    const DAMAGE damages[] = {
        {"magic", 0, {'X'}, "not a TSD file"},
        {"page size", 12, {128, 0}, "the page size is not 256"},
        {"page count above the table", 14, {0x01, 0x01}, "the page count is out of range"},
        {"negative page count", 14, {0xff, 0xff}, "the page count is out of range"},
        {"page count beyond the file", 14, {3, 0}, "a page "},
        {"palette count beyond the file", PALETTES_AT, {0x00, 0x40}, "a palette"},
        {"palette slot 50", FIRST_PALETTE_SLOT, {50, 0}, "a palette slot is out of range"},
        {"negative palette slot", FIRST_PALETTE_SLOT, {0xff, 0xff}, "a palette slot is out of range"},
        {"page size beyond the file", FIRST_PAGE, {0xff, 0xff, 0xff, 0x7f}, "a page size is out of range"},
        {"rectangle table beyond the page", FIRST_PAGE + 4, {0xff, 0xff, 0x01, 0x00},
         "a rectangle table lies outside its page"},
        {"pixels beyond the page", FIRST_PAGE + 8, {0xff, 0xff, 0x00, 0x00}, "the pixels lie outside their page"},
        {"negative rectangle count", FIRST_PAGE + 12, {0xff, 0xff}, "a rectangle count is negative"},
        {"rectangle count beyond the table", FIRST_PAGE + 12, {0xff, 0x7f}, "a rectangle table lies outside its page"},
        {"name index past the names", rectTable + 10, {2, 0}, "a rectangle's name index is out of range"},
        {"negative name index", rectTable + 10, {0xff, 0xff}, "a rectangle's name index is out of range"},
    };
    for (const DAMAGE& damage : damages) {
        std::string bad = good;
        for (size_t i = 0; i < damage.bytes.size(); i++) bad[damage.at + i] = char(damage.bytes[i]);
        // The log is removed before each load so that a reason left by an earlier case cannot
        // satisfy the check.
        std::remove("debug.log");
        EXPECT_FALSE(Load(bad)) << damage.what;
        EXPECT_NE(Log().find(std::string("LoadTextureSet: SET.TSD refused: ") + damage.reason), std::string::npos)
            << damage.what << ": " << Log();
        EXPECT_EQ(TextureDetails, nullptr) << damage.what;
        EXPECT_EQ(TextureDetailCount, 0) << damage.what;
        EXPECT_EQ(TexturePages[0].pixels, nullptr) << damage.what;
        EXPECT_FALSE(PalettePresent[2]) << damage.what << ": nothing of a refused set stays";
    }
}

TEST_F(TextureSetTest, ASetCutShortAnywhereIsRefused) {
    const std::string good = TwoPageSet();
    // The cuts fall before any data, inside the magic, the file header, the first palette and the
    // first page's header, and one byte before the end.
    for (size_t length : {size_t(0), size_t(3), size_t(15), FIRST_PALETTE_SLOT + 10, FIRST_PAGE + 10, good.size() - 1}) {
        EXPECT_FALSE(Load(good.substr(0, length))) << length;
        EXPECT_EQ(TextureDetails, nullptr);
    }
    EXPECT_FALSE(LoadTextureSet("MISSING.TSD"));
    EXPECT_NE(Log().find("LoadTextureSet: MISSING.TSD refused: the file cannot be read"), std::string::npos);
}

TEST_F(TextureSetTest, TheKitsFrontEndSetHasEveryTextureTheMenusDraw) {
    std::vector<TSD_PAGE_IMAGE> pages;
    ASSERT_TRUE(BuildFrontEndPages(&pages));
    // Both slots get the same colours; only the slot numbers differ.
    TSD_PALETTE_IMAGE menu = FrontEndPalette(), overlay = FrontEndPalette();
    menu.slot = 2;
    overlay.slot = 3;
    ASSERT_TRUE(Load(BuildTextureSetImage({menu, overlay}, pages))) << Log();
    std::vector<std::string> names = {"BKGRND1A", "BKGRND1F", "MCARICO3", "MIAMI", "SF", "LA", "NY", "GARAGE",
                                      "DESERT",   "PCAR1",    "PCAR18",   "F1_65", "F2_97", "F3_48", "F4_126"};
    // Adds fourteen names, each of the seven icons in both of its states, such as FLAGICO1 and
    // FLAGICO2.
    for (const char* icon : {"FLAG", "TANR", "RUSH", "CONE", "TYRE", "PCAR", "MCAR"})
        for (const char* state : {"ICO1", "ICO2"}) names.push_back(std::string(icon) + state);
    for (const std::string& name : names) EXPECT_NE(FindTexture(name.c_str()), nullptr) << name;
    EXPECT_EQ(FindTexture("F1_32"), nullptr) << "the space is drawn as the font's missing width";
    EXPECT_EQ(FrontEndPalette().colours[113], 0xff00ffu) << "the key colour is no colour the pictures use";
}

// ---- The frame buffer's copies ---------------------------------------------------------------

class FrameBufferTest : public TextureSetTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(Load(TwoPageSet()));
        // Key and fill colours are fixed here because the checks count on row 113 being left out
        // and on a fill being nonzero. The buffer is cleared so that a pixel nobody wrote reads as
        // 0.
        FrameKeyColour = 113;
        FrameFillColour = 255;
        std::memset(FrameBuffer8, 0, sizeof FrameBuffer8);
    }
    static uint8_t At(int x, int y) { return FrameBuffer8[y * FRAME_BUFFER_WIDTH + x]; }
};

TEST_F(FrameBufferTest, CopiesWrapInThePageLeaveTheKeyOutAndAZeroWidthIsAWholePage) {
    // The arguments are the place in the buffer, the page, u and v, then the size. Row 9 of the
    // copy takes v 250 + 9 = 259, which wraps to 3.
    BlitTextureRect(10, 20, 1, 250, 250, 10, 10);
    EXPECT_EQ(At(10, 20), 250);
    EXPECT_EQ(At(10, 29), 3) << "v wraps at 256";
    EXPECT_EQ(At(19, 25), 255);
    EXPECT_EQ(At(10, 19), 0);
    EXPECT_EQ(At(20, 20), 0);

    // Row 113 of the pages is the key colour.
    BlitTextureRect(0, 100, 0, 0, 110, 4, 6);
    EXPECT_EQ(At(0, 102), 112);
    EXPECT_EQ(At(0, 103), 0) << "a key texel leaves the pixel";

    std::memset(FrameBuffer8, 0, sizeof FrameBuffer8);
    DrawFrontTexture(0, 0, "BKGRND1A");
    EXPECT_EQ(At(255, 255), 255) << "width and height 0 are 256";
    EXPECT_EQ(At(256, 0), 0);
}

TEST_F(FrameBufferTest, ABlendedCopyGoesThroughTheTableAndLeavesTheKeyAlone) {
    // A table made up for the test, with rows for the colour already in the buffer and columns for
    // the texel. The exclusive or makes the result depend on both, and the key's column gives the
    // old colour back.
    for (int d = 0; d < 256; d++)
        for (int s = 0; s < 256; s++) BlendTable[d * 256 + s] = s == 113 ? uint8_t(d) : uint8_t(d ^ s);
    std::memset(FrameBuffer8, 7, sizeof FrameBuffer8);
    BlitTextureRectBlended(0, 0, 0, 0, 112, 1, 2);
    EXPECT_EQ(At(0, 0), 7 ^ 112);
    EXPECT_EQ(At(0, 1), 7);
}

TEST_F(FrameBufferTest, NothingIsWrittenOutsideTheBuffer) {
    struct CASE {
        int x, y, w, h;
    } cases[] = {{-100, -100, 256, 256}, {600, 440, 256, 256}, {-300, 0, 10, 10}, {0, 470, 640, 256}, {639, 479, 256, 256}};
    for (const CASE& c : cases) {
        std::memset(FrameBuffer8, 0, sizeof FrameBuffer8);
        BlitTextureRect(c.x, c.y, 0, 0, 0, c.w, c.h);
        BlitTextureRectBlended(c.x, c.y, 0, 0, 0, c.w, c.h);
        // The fill comes last and writes a nonzero colour, so every pixel inside must count as
        // touched, although the copies' first row is 0. A nonzero write outside would raise the
        // count above the expected area.
        FillFrameRect(c.x, c.y, c.w, c.h);
        size_t touched = 0;
        for (uint8_t pixel : FrameBuffer8) touched += pixel != 0;
        // The expected area is the rectangle clipped to the buffer: for x and y -100 and a size of
        // 256, columns and rows 0 to 155 remain, 24336 pixels in all.
        const int left = std::max(c.x, 0), right = std::min(c.x + c.w, FRAME_BUFFER_WIDTH);
        const int top = std::max(c.y, 0), bottom = std::min(c.y + c.h, FRAME_BUFFER_HEIGHT);
        const size_t inside = right > left && bottom > top ? size_t(right - left) * size_t(bottom - top) : 0;
        EXPECT_EQ(touched, inside) << c.x << "," << c.y;
    }
    std::memset(FrameBuffer8, 0, sizeof FrameBuffer8);
    for (int page : {2, 7, -1, 300}) {
        BlitTextureRect(0, 0, page, 0, 0, 10, 10);
        BlitTextureRectBlended(0, 0, page, 0, 0, 10, 10);
    }
    // Pixel (1, 1) is read rather than (0, 0) because row 0 of a test page is 0 and would not show
    // a copy.
    EXPECT_EQ(At(1, 1), 0) << "a page the set did not fill, or none at all, copies nothing";
}

TEST_F(FrameBufferTest, AFillIsRoundedDownToFourPixels) {
    EXPECT_EQ(FillFrameRect(0, 0, 642, 1), 640);
    EXPECT_EQ(At(639, 0), 255);
    // The returned value is the width actually filled, so 7 gives 4 and the pixels from x 4 on
    // stay as they were.
    EXPECT_EQ(FillFrameRect(0, 1, 7, 1), 4);
    EXPECT_EQ(At(3, 1), 255);
    EXPECT_EQ(At(4, 1), 0);
}

TEST(BlendTableTest, TheNearestColourIsSearchedUpwardsStopsEarlyAndTiesKeepTheLowerIndex) {
    uint32_t palette[256];
    // White fills the entries the test does not name, so they lie far from the dark greys asked
    // for and cannot win a search.
    for (uint32_t& colour : palette) colour = 0xffffff;
    palette[0] = 0x000000;
    palette[1] = 0x202020;
    palette[2] = 0x414141;  // 48 from a grey of 40: close enough to end the search
    palette[3] = 0x404040;  // exact, but never reached
    palette[4] = 0x808080;
    uint32_t words[256];
    BuildPaletteTables(palette, words, 113, 255);
    EXPECT_EQ(BlendTable[0 * 256 + 4], 2) << "half of 80 is 40: entry 2 ends the search before entry 3";
    EXPECT_EQ(BlendTable[0 * 256 + 1], 0) << "10 lies as far from 00 as from 20: the lower index";
    // A colour blended with itself is unchanged, so the search has to go past the darker greys to
    // entry 4, the exact match.
    EXPECT_EQ(BlendTable[4 * 256 + 4], 4);
    EXPECT_EQ(BlendTable[9 * 256 + 113], 9) << "the key colour leaves the destination";
    EXPECT_EQ(FrameBuffer8[12345], 255) << "the buffer starts filled";
}

}  // namespace
