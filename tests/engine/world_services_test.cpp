// What the engine reads of the world: the texture table lookup.
#include <gtest/gtest.h>

#include <cstring>

#include "world/textures.h"

namespace {

// The entry starts zeroed and takes at most TEXTURE_NAME_LENGTH characters. A name of that length
// or more is therefore copied without a terminator, while a shorter one stays zero-padded.
TEXTURE_DETAIL Detail(const char* name, uint8_t page) {
    TEXTURE_DETAIL detail{};
    std::memcpy(detail.name, name, std::min<size_t>(std::strlen(name), TEXTURE_NAME_LENGTH));
    detail.page = page;
    return detail;
}

TEST(FindTextureTest, NamesMatchOnTheirFirstEightCharactersInTableOrder) {
    // SEA is present twice so that the result shows which one wins: page 2, the earlier. SEAWEED
    // must not find SEAWEED1, because the end of a short name counts in the comparison, while
    // ROADTILES finds ROADTILE because its ninth character is ignored.
    const TEXTURE_DETAIL table[] = {Detail("SEAWEED1", 1), Detail("SEA", 2), Detail("ROADTILE", 3),
                                    Detail("SEA", 4)};
    TextureDetails = table;
    TextureDetailCount = 4;
    const struct {
        const char* name;
        int page;  // 0: none
    } cases[] = {
        {"SEA", 2},       {"SEAWEED1", 1}, {"SEAWEED", 0}, {"ROADTILE", 3}, {"ROADTILES", 3},
        {"sea", 0},       {"", 0},         {"SE", 0},      {"MISSING", 0},
    };
    for (const auto& c : cases) {
        const TEXTURE_DETAIL* found = FindTexture(c.name);
        EXPECT_EQ(found ? found->page : 0, c.page) << c.name;
    }
    TextureDetailCount = 0;
    EXPECT_EQ(FindTexture("SEA"), nullptr) << "an empty table";
    // A null table with a non-zero count must be refused before any entry is read. This also drops
    // the pointer to the local array before the test returns.
    TextureDetails = nullptr;
    TextureDetailCount = 4;
    EXPECT_EQ(FindTexture("SEA"), nullptr) << "no table";
    TextureDetailCount = 0;
}

}  // namespace
