// The credits roll's layout, where it starts to show, and the three photo slots that the
// photographs take in turn.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frontend/credits.h"
#include "world/textures.h"

namespace {

TEXTURE_DETAIL Texture(const char* name, uint8_t page) {
    TEXTURE_DETAIL t = {};
    std::strncpy(t.name, name, sizeof t.name);
    t.page = page;
    t.width = 64;
    t.height = 80;
    return t;
}

// Puts a small texture table in place of the global one for each test and restores it afterwards.
// The table has three PERSON textures on pages 40 to 42 and photographs CRED00 to CRED03, so photo
// 4 has no texture.
class CreditsTest : public testing::Test {
protected:
    void SetUp() override {
        textures = {Texture("PERSON1", 40), Texture("PERSON2", 41), Texture("PERSON3", 42), Texture("CRED00", 3),
                    Texture("CRED01", 4),   Texture("CRED02", 5),   Texture("CRED03", 6)};
        savedTable = TextureDetails;
        savedCount = TextureDetailCount;
        TextureDetails = textures.data();
        TextureDetailCount = int32_t(textures.size());
        // Has to follow the table swap, since the slots are expected to take their pages from
        // these textures.
        InitCredits();
    }
    void TearDown() override {
        TextureDetails = savedTable;
        TextureDetailCount = savedCount;
    }
    // The global table points into this vector until TearDown, so it must not be resized during a
    // test.
    std::vector<TEXTURE_DETAIL> textures;
    const TEXTURE_DETAIL* savedTable;
    int32_t savedCount;
};

TEST_F(CreditsTest, LinesAreLaidOutFromTheFootOfTheScreenByTheirHeights) {
    // The first line starts at 480, and each later one sits at the previous line's y plus that
    // line's height.
    int32_t y = 480;
    int lines = 0;
    for (const CREDITS_LINE* line = CreditsLines; line->kind != CREDIT_END; line++, lines++) {
        EXPECT_EQ(line->y, y) << "line " << lines;
        y += CreditsLineHeight(line->kind);
    }
    EXPECT_GT(lines, 10);
    EXPECT_EQ(CreditsScroll, 0);
    EXPECT_EQ(CreditsLineHeight(CREDIT_PHOTO), 140);
    EXPECT_EQ(CreditsLineHeight(CREDIT_LINE_SMALL), 27) << "a line with nothing to print keeps its height";
    for (int s = 0; s < CREDITS_PHOTO_SLOTS; s++) {
        EXPECT_EQ(CreditsPhotoSlots[s].photo, -1);
        EXPECT_EQ(CreditsPhotoSlots[s].page, 40 + s);
    }
    AdvanceCredits();
    EXPECT_EQ(CreditsScroll, 1);
}

// Slots are handed out in the order 1, 2, 0, 1, 2. Asking for a photo that is still in its slot
// does not use up a turn, which is why photo 2 gets slot 0. Photo 0's return to slot 2 pushes out
// photo 1.
TEST_F(CreditsTest, PhotographsTakeTheSlotsInTurnAndComeBackWhenTheirSlotWasRetaken) {
    CREDITS_LINE photos[5] = {};
    for (int i = 0; i < 5; i++) photos[i] = {CREDIT_PHOTO, uint8_t(i), 0, 0, nullptr, -1};
    EXPECT_EQ(LoadCreditsPhoto(&photos[0]), 1);
    EXPECT_EQ(LoadCreditsPhoto(&photos[1]), 2);
    EXPECT_EQ(LoadCreditsPhoto(&photos[0]), 1) << "a photo in a slot stays there";
    EXPECT_EQ(LoadCreditsPhoto(&photos[2]), 0);
    EXPECT_EQ(LoadCreditsPhoto(&photos[3]), 1) << "the fourth photo takes the first one's slot";
    EXPECT_EQ(CreditsPhotoSlots[1].photo, 3);
    EXPECT_EQ(LoadCreditsPhoto(&photos[0]), 2) << "and the first comes back into the next slot";
    EXPECT_EQ(photos[0].slot, 2);
    EXPECT_EQ(LoadCreditsPhoto(&photos[4]), -1) << "a photo without its texture is not drawn";
}

// The first photograph of the roll is loaded on the tick it is first drawn.
TEST_F(CreditsTest, ALineIsDrawnOnceItRisesToTheFootOfTheRoll) {
    const CREDITS_LINE* photo = CreditsLines;
    while (photo->kind != CREDIT_PHOTO) photo++;
    // Leaves the photograph's y minus the scroll at 456, where it is not yet drawn. One advance
    // makes it 455, and the draw then loads it into slot 1, the first slot handed out.
    CreditsScroll = photo->y - 456;
    DrawCredits();
    EXPECT_EQ(CreditsPhotoSlots[1].photo, -1) << "still below the roll";
    AdvanceCredits();
    DrawCredits();
    EXPECT_EQ(CreditsPhotoSlots[1].photo, photo->param);
}

}  // namespace
