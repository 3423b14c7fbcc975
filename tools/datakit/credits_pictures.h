// The credits roll's pictures, added to the texture pages of the city the credits play in: the
// product logo "VLOGO" and the two logos "BRIMVA" and "VQ" on a 16-bit page, the three photo
// slots "PERSON1".."PERSON3" on resident 8-bit pages, and one card per role of the team
// ("CRED00".."CRED07") on 8-bit pages kept in RAM, drawn with palette 31.
#pragma once

constexpr int CREDITS_CARD_COUNT = 8;
// The credits play in Miami, whose pages these follow: two pairs of slots, the logos' page and
// the cards' pairs.
constexpr int CREDITS_CITY = 0;
constexpr int CREDITS_PAGE_COUNT = 4 + 1 + CREDITS_CARD_COUNT;
constexpr int CREDITS_PALETTE_SLOT = 31;

// Appends the pages, the palette and the names to the city's tables (BuildCityTextures).
void AddCreditsPictures();
