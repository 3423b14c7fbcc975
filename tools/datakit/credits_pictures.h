// The credits roll's pictures, on the four pages Miami's level keeps free below its sky (they
// are already in the file, so the level reads no more bytes): the three photo slots
// "PERSON1".."PERSON3" share page 24, which takes the page of the card being shown; the logos
// "VLOGO", "BRIMVA" and "VQ" lie on page 25 beside it; and one card per role of the team,
// "CRED00".."CRED07", four to a page, on pages 26 and 27 kept in RAM. All are drawn with
// palette 31.
#pragma once

constexpr int CREDITS_CARD_COUNT = 8;
constexpr int CREDITS_CARDS_PER_PAGE = 4;
constexpr int CREDITS_PALETTE_SLOT = 31;
constexpr int CREDITS_CITY = 0;

// Fills the free pages, adds the palette and the names to the city's tables (BuildCityTextures).
void AddCreditsPictures();
