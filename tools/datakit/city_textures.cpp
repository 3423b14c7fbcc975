// Painting the city's pages. Every texel comes from a small painter function of its position in
// its rectangle and a hash of it, so the pages are the same bytes on every machine.
#include "datakit/city_textures.h"

#include "datakit/credits_pictures.h"

#include "datakit/city_pedestrians.h"
#include "datakit/city_styles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "datakit/frontend_data.h"
#include "datakit/glyphs.h"

// Paints the city's texture pages, their palettes and the name table in memory. BuildCityTextures
// empties the three vectors below, makes the palettes and adds the page entries, and only then
// paints, because PaintRect, PaintNeon, PaintPlayerPage and PutGlyph write straight into the entry
// that FindEntry returns. A painter gives one 0xAARRGGBB colour per texel, stored as a palette
// index on paired 8-bit pages or as a 1555 word on the 16-bit ones. AddName records where each
// rectangle lies under the name it is looked up by. Sky and wall colours and the sky page's number
// come from CurrentCityStyle, so the style must be chosen before the build.
std::vector<CITY_PAGE_ENTRY> CityPages;
std::vector<CITY_PALETTE> CityPalettes;
// The order of the names matters where two share a name: the interview's large STOPWATCH and
// ELPAPEL are pushed before the effects page's small ones.
std::vector<TEXTURE_DETAIL> CityTextureNames;

// ---- Colours --------------------------------------------------------------------------------

constexpr uint32_t CLEAR = 0;  // alpha 0: a hole in a sprite or cut-out

// Clamping lets callers overshoot: Shade at 106 percent turns 250 into 265, which is stored as 255
// and does not spill into the next channel. The alpha byte is set to 255, so any colour made here
// is opaque.
static constexpr uint32_t Rgb(int r, int g, int b) {
    auto clamp = [](int v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
    return 0xff000000u | clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}
static int Red(uint32_t c) { return int(c >> 16 & 255); }
static int Green(uint32_t c) { return int(c >> 8 & 255); }
static int Blue(uint32_t c) { return int(c & 255); }

// Percentages over 100 brighten. The result comes from Rgb and is opaque, so a painter must return
// CLEAR itself; shading CLEAR would give solid black.
static uint32_t Shade(uint32_t c, int percent) {
    return Rgb(Red(c) * percent / 100, Green(c) * percent / 100, Blue(c) * percent / 100);
}

// The two weights add up to 100 and the division truncates. Red 40 mixed with 40 percent of 255 is
// (40 * 60 + 255 * 40) / 100 = 126. The alpha of both inputs is ignored and the result is opaque.
static uint32_t Mix(uint32_t a, uint32_t b, int percentB) {
    const int p = percentB, q = 100 - percentB;
    return Rgb((Red(a) * q + Red(b) * p) / 100, (Green(a) * q + Green(b) * p) / 100, (Blue(a) * q + Blue(b) * p) / 100);
}

// Unsigned arithmetic wraps in a defined way, which keeps the result the same on every machine.
// The salt gives each painter its own pattern at the same coordinates; changing a salt or a
// multiplier changes the bytes of the pages.
static uint32_t Hash(int x, int y, uint32_t salt) {
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ salt * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

// Noise of +-amount percent around the colour.
static uint32_t Grain(uint32_t c, int x, int y, uint32_t salt, int amount) {
    // The remainder runs from 0 to 2 * amount, so amount 8 gives 92 to 108 percent. Callers that
    // divide x and y first get one tone for a whole patch instead of noise on each texel.
    return Shade(c, 100 - amount + int(Hash(x, y, salt) % uint32_t(2 * amount + 1)));
}

// The 8-bit pages' palette: a 6 x 6 x 6 colour cube, then 40 greys; index 0 stays black.
static uint32_t CubeColour(int index) {
    // The index is a three-digit number in base 6, red first. 187 is 5 * 36 + 1 * 6 + 1, which
    // gives (255, 51, 51).
    if (index < 216) return Rgb(index / 36 * 51, index / 6 % 6 * 51, index % 6 * 51);
    return Rgb((index - 216) * 255 / 39, (index - 216) * 255 / 39, (index - 216) * 255 / 39);
}

// Inverse of CubeColour. Colours with three equal channels go to the finer grey ramp, the others
// to the cube with each channel rounded to a multiple of 51: (30, 90, 140) gives the steps 1, 2, 3
// and so index 51, which is (51, 102, 153).
static uint8_t NearestIndex(uint32_t c) {
    const int r = Red(c), g = Green(c), b = Blue(c);
    // Grey 128 gives 216 + 5119 / 255 = 236. Opaque black gives 216 and not 0, so index 0 stays
    // free for clear texels.
    if (r == g && g == b) return uint8_t(216 + (r * 39 + 127) / 255);
    return uint8_t((r + 25) / 51 * 36 + (g + 25) / 51 * 6 + (b + 25) / 51);
}

// The game marks opaque texels with the alpha bit clear: its alpha test inverts the texture's
// alpha, so the bit set is a hole.
static uint16_t To1555(uint32_t c) {
    // Each channel keeps its top five bits. (200, 30, 30) becomes 25, 3, 3 and is stored as
    // 0x6463, while CLEAR is stored as 0x8000.
    const uint16_t alpha = (c >> 24) >= 128 ? 0 : 0x8000;
    return uint16_t(alpha | (Red(c) >> 3) << 10 | (Green(c) >> 3) << 5 | Blue(c) >> 3);
}

// ---- Painters -------------------------------------------------------------------------------

// A texel of a rectangle w x h at (x, y), with the entry's colour argument.
using PAINTER = uint32_t (*)(int x, int y, int w, int h, uint32_t colour);

static uint32_t PaintAsphalt(int x, int y, int, int, uint32_t colour) { return Grain(colour, x, y, 1, 8); }

// Lane cells meet edge to edge, so each draws half of a dashed line along both long sides.
static uint32_t PaintLane(int x, int y, int w, int h, uint32_t colour) {
    // In a 64 x 64 cell the line covers columns 0, 1, 62 and 63, in rows 0 to 15 and 32 to 47.
    // Dash and gap are both 16 texels, so the pattern carries on unbroken when cells repeat along
    // the road.
    const bool edge = x < 2 || x >= w - 2;
    if (edge && (y % (h / 2)) < h / 4) return Rgb(235, 235, 225);
    return PaintAsphalt(x, y, w, h, colour);
}

static uint32_t PaintSlabs(int x, int y, int, int, uint32_t colour) {
    // Joints are drawn only on the first row and column of each 16-texel slab, so repeated tiles
    // meet in a single joint. Dividing the coordinates by 16 below gives each slab one tone.
    if (x % 16 == 0 || y % 16 == 0) return Shade(colour, 80);
    return Grain(colour, x / 16, y / 16, 2, 6);
}

static uint32_t PaintGrass(int x, int y, int, int, uint32_t colour) { return Grain(colour, x, y, 3, 18); }

static uint32_t PaintPlaza(int x, int y, int, int, uint32_t colour) {
    // Two sets of diagonals, 32 texels apart, which repeats evenly in a 64-texel tile. The 256
    // keeps x - y positive, since the remainder of a negative number would be negative and pass
    // the test for a line.
    const int d = (x + y) % 32, e = (x - y + 256) % 32;
    return (d < 2 || e < 2) ? Shade(colour, 75) : Grain(colour, x, y, 4, 5);
}

static uint32_t PaintStoneBlocks(int x, int y, int, int, uint32_t colour) {
    // Odd courses move by 12 texels, half of a 24-texel block, so the upright joints are
    // staggered. The same shift goes into the grain so that a block keeps one tone across its
    // width.
    const int row = y / 12, shift = (row & 1) * 12;
    if (y % 12 == 0 || (x + shift) % 24 == 0) return Shade(colour, 70);
    return Grain(colour, (x + shift) / 24, row, 5, 8);
}

static uint32_t PaintWaves(int x, int y, int, int, uint32_t colour) {
    // Crests are slanted bands, 3 steps out of every 23. The hash moves each 8 x 8 patch by 0 to 6
    // steps, which breaks the bands up into ripples.
    const int wave = (x * 3 + y * 5 + int(Hash(x / 8, y / 8, 6) % 7)) % 23;
    return wave < 3 ? Mix(colour, Rgb(220, 235, 255), 45) : Grain(colour, x, y, 7, 6);
}

static uint32_t PaintRoof(int x, int y, int w, int h, uint32_t colour) {
    if (x < 3 || y < 3 || x >= w - 3 || y >= h - 3) return Shade(colour, 65);  // parapet
    return Grain(colour, x / 2, y / 2, 8, 10);
}

// Four bays by two storeys of windows; the colour is the wall's, the windows glass.
static uint32_t PaintWall(int x, int y, int w, int h, uint32_t colour) {
    // In a 128 x 64 wall both bay and storey are 32 texels, and the window takes columns 6 to 25
    // and rows 8 to 26 of each.
    const int bay = w / 4, storey = h / 2;
    const int bx = x % bay, sy = y % storey;
    const bool window = bx >= bay / 5 && bx < bay - bay / 5 && sy >= storey / 4 && sy < storey - storey / 6;
    if (!window) return Grain(colour, x, y, 9, 6);
    // Hashing the bay and storey numbers, not the texel, lights a window as a whole. About one in
    // five is lit.
    const bool lit = Hash(x / bay, y / storey, 10) % 5 == 0;
    const uint32_t glass = lit ? Rgb(200, 190, 120) : Rgb(60, 80, 105);
    // Only the window's topmost rows pass this test, rows 8 and 9 of a 32-texel storey, and they
    // get a paler band.
    return sy < storey / 3 ? Mix(glass, Rgb(255, 255, 255), 20) : glass;
}

static uint32_t PaintBark(int x, int y, int, int, uint32_t colour) { return Grain(colour, x / 2, y, 11, 20); }

// A round crown with a clear background, for alpha-tested cut-outs.
static uint32_t PaintCrown(int x, int y, int w, int h, uint32_t colour) {
    // Coordinates are doubled so that the centre of an even-sized rectangle falls between two
    // texels: for w = 64, dx runs from -63 to 63. Distances are therefore compared with the full
    // width, not half of it. The round painters below use the same scheme.
    const int dx = 2 * x - w + 1, dy = 2 * y - h + 1;
    // The radius shrinks by 0 to 5 doubled units for each 6 x 6 patch, which makes the crown's
    // outline ragged. For w = 64 it lies between 57 and 62, inside the rectangle's edge.
    const int r = w - 2 - int(Hash(x / 6, y / 6, 12) % 6);
    if (dx * dx + dy * dy > r * r) return CLEAR;
    return Grain(colour, x / 3, y / 3, 13, 25);
}

static uint32_t PaintSolid(int x, int y, int, int, uint32_t colour) { return Grain(colour, x, y, 14, 3); }

static uint32_t PaintGlass(int x, int y, int w, int, uint32_t colour) {
    // The streak returns every w rows, so the narrow, tall glass strip on a player car's page
    // shows a row of them.
    return (x + y) % w < 4 ? Mix(colour, Rgb(255, 255, 255), 40) : colour;
}

static uint32_t PaintTyre(int x, int y, int, int, uint32_t colour) {
    // A checkerboard of blocks 8 texels wide and 4 high stands for the tread.
    return (y / 4 + x / 8) % 2 ? colour : Shade(colour, 70);
}

// Hubcaps and rims are round with clear corners: the wheels are drawn alpha-tested, so the tyre
// shows round them.
static uint32_t PaintHub(int x, int y, int w, int h, uint32_t colour) {
    // The tests run from the outside inwards, so each may assume the texel lies within the
    // previous ring. The limits are fractions of the squared width: 3/4 is about 87 percent of the
    // radius and 1/9 is a third of it.
    const int dx = 2 * x - w + 1, dy = 2 * y - h + 1, d = dx * dx + dy * dy;
    if (d > w * w) return CLEAR;
    if (d > w * w * 3 / 4) return Shade(colour, 55);  // the rim's edge
    if (d < w * w / 9) return Shade(colour, 60);
    const bool spoke = (dx > -3 && dx < 3) || (dy > -3 && dy < 3);  // the hubcap's cross shows the wheel turn
    return spoke ? Shade(colour, 45) : Grain(colour, x, y, 15, 8);
}

static uint32_t PaintHubBlur(int x, int y, int w, int h, uint32_t colour) {
    const int dx = 2 * x - w + 1, dy = 2 * y - h + 1, d = dx * dx + dy * dy;
    if (d > w * w) return CLEAR;
    // Brightness rises from 60 percent at the middle to 90 at the edge. It depends on the distance
    // alone, with no cross, so the hub looks the same at any angle.
    return Shade(colour, 60 + d * 30 / (w * w));
}

static uint32_t PaintRim(int x, int y, int w, int h, uint32_t colour) {
    const int dx = 2 * x - w + 1, dy = 2 * y - h + 1, d = dx * dx + dy * dy;
    if (d > w * w * 2 / 3) return CLEAR;
    // For w = 32 the band runs from d = 86 to 203, and the remainder test passes there only at 98,
    // 194 and 202. These lie at mirrored places round the centre and show as small bright dots.
    const bool nut = ((dx * dx + dy * dy) % 97) < 9 && d > w * w / 12 && d < w * w / 5;
    return nut ? Rgb(200, 200, 205) : Grain(colour, x, y, 18, 10);
}

// A lamp lens: bright in the middle, a darker rim.
static uint32_t PaintLamp(int x, int y, int w, int h, uint32_t colour) {
    if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) return Shade(colour, 45);
    const int dx = 2 * x - w + 1, dy = 2 * y - h + 1;
    // In a rectangle taller than wide, d can exceed w * w, so the percentage needs its floor at 0.
    // In the 14 x 30 strip, texel (7, 25) has d = 442 and would otherwise mix in -75 percent
    // white.
    return Mix(colour, Rgb(255, 255, 255), std::max(0, 60 - (dx * dx + dy * dy) * 60 / (w * w)));
}

// The nose: a grille of bars over the bumper, a plate under it.
static uint32_t PaintGrille(int x, int y, int w, int h, uint32_t colour) {
    if (y >= h * 3 / 4) return (x > w / 3 && x < w * 2 / 3) ? Rgb(235, 235, 220) : Shade(colour, 70);
    if (y < h / 4) return Rgb(150, 150, 155);  // the bumper's chrome line
    return (y % 4 < 2) ? Shade(colour, 60) : Grain(colour, x, y, 19, 10);
}

// The police roof bar: blue and red halves, a white middle.
static uint32_t PaintRoofBar(int x, int, int w, int, uint32_t) {
    // A width of 14 gives blue in columns 0 to 4, white in 5 to 7 and red from 8 on.
    if (x < w * 2 / 5) return Rgb(30, 60, 240);
    if (x >= w * 3 / 5) return Rgb(230, 30, 30);
    return Rgb(235, 235, 235);
}

// An advert: a coloured panel with a white band of "lettering", its top edge cut in a wave and
// two holes through it, so the alpha test shows the sky through them.
static uint32_t PaintAdvert(int x, int y, int w, int h, uint32_t colour) {
    const int edge = 4 + int(3.0f * std::sin(float(x) * 0.35f));
    if (y < edge) return CLEAR;
    // hx is measured from the middle of each half and hy from three quarters of the way down, so a
    // 64 x 64 panel has its holes at (16, 48) and (48, 48), a little over four texels in radius.
    const int hx = x % (w / 2) - w / 4, hy = y - h * 3 / 4;
    if (hx * hx + hy * hy < 20) return CLEAR;
    if (y > h / 3 && y < h / 2 && (x / 3) % 3 != 0) return Rgb(250, 250, 245);
    return Grain(colour, x, y, 23, 6);
}

// A damaged panel: the body's colour creased and scraped down to primer and rust.
static uint32_t PaintScratched(int x, int y, int, int, uint32_t colour) {
    // One roll of 0 to 99 for each 3 x 2 patch: 12 percent become rust and the next 10 percent
    // primer. Only the remaining patches can show the slanted creases, since those tests come
    // first.
    const uint32_t h = Hash(x / 3, y / 2, 21) % 100;
    if (h < 12) return Rgb(110, 70, 45);
    if (h < 22) return Rgb(150, 150, 145);
    if ((x + 2 * y) % 11 == 0) return Shade(colour, 45);
    return Grain(Shade(colour, 85), x, y, 22, 12);
}

// Sprites: a soft round blob, full at the centre.
static uint32_t PaintBlob(int x, int y, int w, int h, uint32_t colour) {
    const int dx = 2 * x - w + 1, dy = 2 * y - h + 1, d = dx * dx + dy * dy, r = w * w;
    if (d >= r) return CLEAR;
    // Only the brightness fades, from 100 percent at the centre towards 1 at the rim. Inside the
    // circle alpha stays full, because a 16-bit texel has a single alpha bit and cannot hold a
    // soft edge.
    const int percent = 100 - d * 100 / r;
    return Shade(colour, percent);
}

static uint32_t PaintRing(int x, int y, int w, int h, uint32_t colour) {
    const int dx = 2 * x - w + 1, dy = 2 * y - h + 1, d = dx * dx + dy * dy;
    return (d < w * w && d > w * w / 2) ? colour : CLEAR;
}

static uint32_t PaintCross(int x, int y, int w, int, uint32_t colour) {
    // a is 0 on one diagonal and b on the other; the w - 1 makes the second run exactly from
    // corner to corner.
    const int a = x - y, b = x + y - (w - 1);
    return (a > -3 && a < 3) || (b > -3 && b < 3) ? colour : CLEAR;
}

static uint32_t PaintDot(int x, int y, int w, int h, uint32_t colour) {
    const int dx = 2 * x - w + 1, dy = 2 * y - h + 1;
    return dx * dx + dy * dy < w * w / 2 ? colour : CLEAR;
}

static uint32_t PaintArrow(int x, int y, int w, int h, uint32_t colour) {
    // The left half is the shaft, the right half a head that narrows to a point at the right edge.
    // In a 32 x 32 cell the shaft spans dy -3 to 3, and the head goes from the full height at x =
    // 16 to one texel at x = 31.
    const int dy = y - h / 2;
    return (x < w / 2 ? (dy > -h / 8 && dy < h / 8) : (dy < 0 ? -dy : dy) < w - x) ? colour : CLEAR;
}

static uint32_t PaintStripes(int x, int, int, int, uint32_t colour) { return x % 8 < 5 ? colour : Shade(colour, 50); }

static uint32_t PaintFrame(int x, int y, int w, int h, uint32_t colour) {
    return (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) ? colour : Shade(colour, 35);
}

// Sky: a gradient from the zenith colour at the top to the horizon colour, with wisps of cloud.
static uint32_t SkyTexel(int x, int y, int h, uint32_t top, uint32_t horizon, int cloud) {
    // Dividing by h - 1 makes the first row exactly the zenith colour and the last exactly the
    // horizon colour. The height must be more than 1.
    uint32_t c = Mix(top, horizon, y * 100 / (h - 1));
    // cloud is the chance in percent that a 16 x 4 patch is a wisp; 0 gives a cloudless sky.
    if (int(Hash(x / 16, y / 4, 16) % 100) < cloud) c = Mix(c, Rgb(245, 245, 250), 40);
    return c;
}
static uint32_t PaintSkyDay(int x, int y, int, int h, uint32_t) {
    // The style's colours are stored as 0x00RRGGBB, so the alpha byte is added to make them opaque
    // texel colours like those Rgb returns.
    const uint32_t* c = CurrentCityStyle->skyDay;
    return SkyTexel(x, y, h, c[0] | 0xff000000u, c[1] | 0xff000000u, 12);
}
static uint32_t PaintSkyNight(int x, int y, int, int h, uint32_t) {
    const uint32_t c = SkyTexel(x, y, h, Rgb(3, 5, 20), Rgb(30, 30, 60), 0);
    // Each texel is rolled on its own, so stars are single points, about one texel in 97.
    return Hash(x, y, 17) % 97 == 0 ? Rgb(230, 230, 255) : c;
}
static uint32_t PaintSkyRain(int x, int y, int, int h, uint32_t) { return SkyTexel(x, y, h, Rgb(80, 85, 95), Rgb(150, 150, 155), 45); }
static uint32_t PaintSkyDawn(int x, int y, int, int h, uint32_t) { return SkyTexel(x, y, h, Rgb(60, 70, 150), Rgb(250, 160, 90), 15); }

// ---- The rectangles -------------------------------------------------------------------------

struct CITY_TEXTURE_SPEC {
    int id;  // CITY_TEXTURE, to check the table's order
    const char* name;
    CITY_RECT rect;
    PAINTER paint;
    // For the wall textures this is the colour before the city's tint is mixed in. Painters that
    // choose their own colours, such as the skies and the roof bar, ignore it and have 0.
    uint32_t colour;
};


// CityTextureRect indexes this table by CITY_TEXTURE, so a row's position is its identity.
// Textures whose painter can return CLEAR lie on CITY_PAGE_CARS, a 16-bit page, where the alpha
// bit can mark a hole; a paired page would store index 0 for them.
static constexpr CITY_TEXTURE_SPEC MeshTextures[] = {
    {TEX_LANE, "LANE", {CITY_PAGE_GROUND, 0, 0, 64, 64}, PaintLane, Rgb(70, 70, 74)},
    {TEX_JUNCTION, "JUNCTN", {CITY_PAGE_GROUND, 64, 0, 64, 64}, PaintAsphalt, Rgb(66, 66, 70)},
    {TEX_PAVEMENT, "PAVEMENT", {CITY_PAGE_GROUND, 128, 0, 64, 64}, PaintSlabs, Rgb(165, 160, 150)},
    {TEX_GRASS, "GRASS", {CITY_PAGE_GROUND, 192, 0, 64, 64}, PaintGrass, Rgb(70, 140, 55)},
    {TEX_PLAZA, "PLAZA", {CITY_PAGE_GROUND, 0, 64, 64, 64}, PaintPlaza, Rgb(205, 180, 140)},
    {TEX_FIELD, "FIELD", {CITY_PAGE_GROUND, 64, 64, 64, 64}, PaintGrass, Rgb(95, 125, 60)},
    {TEX_QUAY, "QUAY", {CITY_PAGE_GROUND, 128, 64, 64, 64}, PaintStoneBlocks, Rgb(150, 140, 125)},
    {TEX_SEA, "SEA", {CITY_PAGE_GROUND, 192, 64, 64, 64}, PaintWaves, Rgb(30, 90, 140)},
    {TEX_ROOF0, "ROOF0", {CITY_PAGE_GROUND, 0, 128, 64, 64}, PaintRoof, Rgb(120, 120, 120)},
    {TEX_ROOF1, "ROOF1", {CITY_PAGE_GROUND, 64, 128, 64, 64}, PaintRoof, Rgb(150, 90, 70)},
    {TEX_ROOF2, "ROOF2", {CITY_PAGE_GROUND, 128, 128, 64, 64}, PaintRoof, Rgb(90, 100, 90)},
    {TEX_ROOF3, "ROOF3", {CITY_PAGE_GROUND, 192, 128, 64, 64}, PaintRoof, Rgb(180, 175, 160)},
    {TEX_WALL0, "WALL0", {CITY_PAGE_WALLS, 0, 0, 128, 64}, PaintWall, Rgb(225, 215, 190)},
    {TEX_WALL1, "WALL1", {CITY_PAGE_WALLS, 128, 0, 128, 64}, PaintWall, Rgb(240, 180, 170)},
    {TEX_WALL2, "WALL2", {CITY_PAGE_WALLS, 0, 64, 128, 64}, PaintWall, Rgb(170, 200, 215)},
    {TEX_WALL3, "WALL3", {CITY_PAGE_WALLS, 128, 64, 128, 64}, PaintWall, Rgb(150, 110, 90)},
    {TEX_WALL4, "WALL4", {CITY_PAGE_WALLS_B, 0, 0, 128, 64}, PaintWall, Rgb(245, 245, 240)},
    {TEX_WALL5, "WALL5", {CITY_PAGE_WALLS_B, 128, 0, 128, 64}, PaintWall, Rgb(250, 220, 140)},
    {TEX_WALL6, "WALL6", {CITY_PAGE_WALLS_B, 0, 64, 128, 64}, PaintWall, Rgb(130, 135, 145)},
    {TEX_WALL7, "WALL7", {CITY_PAGE_WALLS_B, 128, 64, 128, 64}, PaintWall, Rgb(200, 235, 200)},
    {TEX_BARK, "BARK", {CITY_PAGE_PROPS, 0, 0, 32, 64}, PaintBark, Rgb(100, 70, 45)},
    {TEX_LEAVES, "LEAVES", {CITY_PAGE_CARS, 128, 128, 64, 64}, PaintCrown, Rgb(50, 120, 40)},
    {TEX_STONE, "STONE", {CITY_PAGE_PROPS, 96, 0, 64, 64}, PaintStoneBlocks, Rgb(200, 195, 185)},
    {TEX_WATER, "FOUNTAIN", {CITY_PAGE_PROPS, 160, 0, 64, 64}, PaintWaves, Rgb(90, 160, 210)},
    {TEX_WOOD, "WOOD", {CITY_PAGE_PROPS, 224, 0, 32, 64}, PaintStripes, Rgb(150, 100, 60)},
    {TEX_CAR_BODY0, "BODYPLR", {CITY_PAGE_CARS, 0, 0, 64, 32}, PaintSolid, Rgb(200, 30, 30)},
    {TEX_CAR_BODY0 + 1, "BODYCOP", {CITY_PAGE_CARS, 64, 0, 64, 32}, PaintSolid, Rgb(235, 235, 240)},
    {TEX_CAR_BODY0 + 2, "BODYBAD", {CITY_PAGE_CARS, 128, 0, 64, 32}, PaintSolid, Rgb(25, 25, 30)},
    {TEX_CAR_BODY0 + 3, "BODYCIV1", {CITY_PAGE_CARS, 192, 0, 64, 32}, PaintSolid, Rgb(40, 70, 160)},
    {TEX_CAR_BODY0 + 4, "BODYCIV2", {CITY_PAGE_CARS, 0, 32, 64, 32}, PaintSolid, Rgb(230, 200, 40)},
    {TEX_CAR_BODY0 + 5, "BODYCIV3", {CITY_PAGE_CARS, 64, 32, 64, 32}, PaintSolid, Rgb(40, 140, 70)},
    {TEX_CAR_BODY0 + 6, "BODYCIV4", {CITY_PAGE_CARS, 128, 32, 64, 32}, PaintSolid, Rgb(180, 180, 185)},
    {TEX_CAR_BODY0 + 7, "BODYCIV5", {CITY_PAGE_CARS, 192, 32, 64, 32}, PaintSolid, Rgb(120, 30, 80)},
    {TEX_CAR_BODY0 + 8, "BODYCIV6", {CITY_PAGE_CARS, 0, 64, 64, 32}, PaintSolid, Rgb(230, 120, 30)},
    {TEX_CAR_BODY0 + 9, "BODYCIV7", {CITY_PAGE_CARS, 64, 64, 64, 32}, PaintSolid, Rgb(110, 80, 50)},
    {TEX_CAR_BODY0 + 10, "BODYCIV8", {CITY_PAGE_CARS, 128, 64, 64, 32}, PaintSolid, Rgb(90, 170, 200)},
    {TEX_CAR_BODY0 + 11, "BODYCIV9", {CITY_PAGE_CARS, 192, 64, 64, 32}, PaintSolid, Rgb(245, 245, 245)},
    {TEX_CAR_GLASS, "CARGLASS", {CITY_PAGE_CARS, 0, 96, 32, 32}, PaintGlass, Rgb(40, 55, 70)},
    {TEX_TYRE, "TYRE", {CITY_PAGE_CARS, 32, 96, 32, 32}, PaintTyre, Rgb(35, 35, 35)},
    {TEX_HUB, "HUB", {CITY_PAGE_CARS, 64, 96, 32, 32}, PaintHub, Rgb(200, 200, 205)},
    {TEX_CAR_LAMP, "CARLAMP", {CITY_PAGE_CARS, 96, 96, 32, 32}, PaintLamp, Rgb(250, 245, 210)},
    {TEX_CAR_TAIL, "CARTAIL", {CITY_PAGE_CARS, 128, 96, 32, 32}, PaintLamp, Rgb(220, 25, 20)},
    {TEX_CAR_GRILLE, "GRILLE", {CITY_PAGE_CARS, 160, 96, 32, 32}, PaintGrille, Rgb(45, 45, 50)},
    {TEX_COP_BAR, "COPBAR", {CITY_PAGE_CARS, 192, 96, 32, 32}, PaintRoofBar, 0},
    {TEX_HUB_FAST, "HUBFAST", {CITY_PAGE_CARS, 224, 96, 32, 32}, PaintHubBlur, Rgb(170, 170, 175)},
    {TEX_TYRE_WALL, "TYREWALL", {CITY_PAGE_CARS, 128, 192, 32, 32}, PaintSolid, Rgb(28, 28, 30)},
    {TEX_RIM, "RIM", {CITY_PAGE_CARS, 160, 192, 32, 32}, PaintRim, Rgb(90, 90, 95)},
    {TEX_CAR_DAMAGED0, "DAMPLR", {CITY_PAGE_CARS, 0, 128, 32, 32}, PaintScratched, Rgb(200, 30, 30)},
    {TEX_CAR_DAMAGED0 + 1, "DAMCOP", {CITY_PAGE_CARS, 32, 128, 32, 32}, PaintScratched, Rgb(235, 235, 240)},
    {TEX_CAR_DAMAGED0 + 2, "DAMBAD", {CITY_PAGE_CARS, 64, 128, 32, 32}, PaintScratched, Rgb(25, 25, 30)},
    {TEX_CAR_DAMAGED0 + 3, "DAMCIV1", {CITY_PAGE_CARS, 96, 128, 32, 32}, PaintScratched, Rgb(40, 70, 160)},
    {TEX_CAR_DAMAGED0 + 4, "DAMCIV2", {CITY_PAGE_CARS, 0, 160, 32, 32}, PaintScratched, Rgb(230, 200, 40)},
    {TEX_CAR_DAMAGED0 + 5, "DAMCIV3", {CITY_PAGE_CARS, 32, 160, 32, 32}, PaintScratched, Rgb(40, 140, 70)},
    {TEX_CAR_DAMAGED0 + 6, "DAMCIV4", {CITY_PAGE_CARS, 64, 160, 32, 32}, PaintScratched, Rgb(180, 180, 185)},
    {TEX_CAR_DAMAGED0 + 7, "DAMCIV5", {CITY_PAGE_CARS, 96, 160, 32, 32}, PaintScratched, Rgb(120, 30, 80)},
    {TEX_CAR_DAMAGED0 + 8, "DAMCIV6", {CITY_PAGE_CARS, 0, 192, 32, 32}, PaintScratched, Rgb(230, 120, 30)},
    {TEX_CAR_DAMAGED0 + 9, "DAMCIV7", {CITY_PAGE_CARS, 32, 192, 32, 32}, PaintScratched, Rgb(110, 80, 50)},
    {TEX_CAR_DAMAGED0 + 10, "DAMCIV8", {CITY_PAGE_CARS, 64, 192, 32, 32}, PaintScratched, Rgb(90, 170, 200)},
    {TEX_CAR_DAMAGED0 + 11, "DAMCIV9", {CITY_PAGE_CARS, 96, 192, 32, 32}, PaintScratched, Rgb(245, 245, 245)},
    {TEX_BILLBOARD0, "BILLBRD0", {CITY_PAGE_CARS, 192, 128, 64, 64}, PaintAdvert, Rgb(240, 150, 20)},
    {TEX_BILLBOARD1, "BILLBRD1", {CITY_PAGE_CARS, 192, 192, 64, 64}, PaintAdvert, Rgb(40, 120, 220)},
    {TEX_NEON, "NEON", {CITY_PAGE_PROPS, 32, 64, 64, 32}, PaintSolid, Rgb(255, 255, 255)},
    {TEX_WALL_STONE, "CITYWALL", {CITY_PAGE_PROPS, 96, 64, 64, 64}, PaintStoneBlocks, Rgb(215, 205, 190)},
    {TEX_SKY_DAY, "PCSKY", {CITY_PAGE_SKY, 0, 0, 255, 63}, PaintSkyDay, 0},
    {TEX_SKY_NIGHT, "MIANIGHT", {CITY_PAGE_SKY, 0, 64, 255, 63}, PaintSkyNight, 0},
    {TEX_SKY_RAIN, "MIAMRAIN", {CITY_PAGE_SKY, 0, 128, 255, 63}, PaintSkyRain, 0},
    {TEX_SKY_DAWN, "MIAMDAWN", {CITY_PAGE_SKY, 0, 192, 255, 63}, PaintSkyDawn, 0},
};

// Evaluated by the compiler: a row that is missing, doubled or out of place stops the build
// instead of giving every later texture its neighbour's rectangle.
static constexpr bool MeshTexturesInOrder() {
    for (int i = 0; i < int(sizeof MeshTextures / sizeof MeshTextures[0]); i++)
        if (MeshTextures[i].id != i) return false;
    return sizeof MeshTextures / sizeof MeshTextures[0] == CITY_TEXTURE_COUNT;
}
static_assert(MeshTexturesInOrder());

// The textures the engine, the effects and the HUD look up by name: 32 x 32 cells of the
// effects page, in order.
static const struct {
    // The position in this list decides the cell that a texture gets, eight to a row.
    const char* name;
    PAINTER paint;
    uint32_t colour;
} EffectTextures[] = {
    {"DOT", PaintDot, Rgb(255, 255, 255)},
    {"CARSHINE", PaintBlob, Rgb(200, 210, 230)},   {"SKID", PaintStripes, Rgb(40, 40, 40)},
    {"CARSHAD", PaintBlob, Rgb(90, 90, 90)},       {"LIGHT", PaintBlob, Rgb(255, 250, 230)},
    {"DEBRIS", PaintSolid, Rgb(120, 110, 100)},    {"CARLIGHT", PaintBlob, Rgb(255, 240, 200)},
    {"CARLYT", PaintBlob, Rgb(255, 80, 60)},       {"CARPOOL6", PaintBlob, Rgb(220, 210, 170)},
    {"COPFLARE", PaintBlob, Rgb(90, 120, 255)},    {"SMALLFLR", PaintBlob, Rgb(255, 230, 180)},
    {"CROSS", PaintCross, Rgb(255, 255, 255)},     {"LINE", PaintSolid, Rgb(255, 255, 255)},
    {"RFLECT", PaintBlob, Rgb(180, 180, 200)},     {"SMOKE", PaintBlob, Rgb(170, 170, 170)},
    {"SNOW", PaintDot, Rgb(250, 250, 255)},        {"SPARK", PaintBlob, Rgb(255, 220, 120)},
    {"SPLASH", PaintBlob, Rgb(200, 220, 255)},     {"SPOTL", PaintRing, Rgb(255, 255, 230)},
    {"SUN2", PaintBlob, Rgb(255, 250, 200)},       {"SWBIRD1", PaintArrow, Rgb(30, 30, 30)},
    {"SWBIRD2", PaintCross, Rgb(30, 30, 30)},      {"YLEAF", PaintDot, Rgb(220, 180, 40)},
    {"JLITTER1", PaintSolid, Rgb(235, 235, 225)},  {"JLITTER2", PaintSolid, Rgb(200, 190, 150)},
    {"JLITTER3", PaintSolid, Rgb(180, 200, 220)},  {"JLITTER4", PaintSolid, Rgb(230, 210, 200)},
    {"ELPAPEL", PaintSolid, Rgb(240, 240, 235)},   {"GHOST", PaintFrame, Rgb(200, 200, 255)},
    {"PAUSE", PaintStripes, Rgb(255, 255, 255)},   {"PLAY", PaintArrow, Rgb(255, 255, 255)},
    {"FFWD", PaintArrow, Rgb(255, 255, 255)},      {"LEFTARRO", PaintArrow, Rgb(255, 255, 255)},
    {"RIGHTARR", PaintArrow, Rgb(255, 255, 255)},  {"SLIDER", PaintFrame, Rgb(220, 220, 220)},
    {"SLIDERBA", PaintFrame, Rgb(120, 120, 140)},  {"SLIDERBR", PaintFrame, Rgb(140, 120, 120)},
    {"SLIDERB+", PaintFrame, Rgb(160, 160, 160)},  {"ACCEPT8B", PaintDot, Rgb(60, 220, 60)},
    {"ERROR", PaintCross, Rgb(255, 60, 60)},       {"STOPWATCH", PaintRing, Rgb(255, 255, 255)},
    // The replay director's icon bar.
    {"PLAYPAU", PaintArrow, Rgb(255, 255, 255)},   {"AUTO", PaintRing, Rgb(255, 255, 255)},
    {"PLAYCAM", PaintArrow, Rgb(230, 230, 255)},   {"FRAMEADV", PaintStripes, Rgb(255, 255, 255)},
    {"RESTREP", PaintRing, Rgb(230, 255, 230)},    {"ADDCAM", PaintCross, Rgb(255, 255, 255)},
    {"EDITCAM", PaintFrame, Rgb(255, 255, 255)},   {"OK", PaintDot, Rgb(255, 255, 255)},
    {"INCAR", PaintBlob, Rgb(255, 255, 255)},      {"CHASEC", PaintArrow, Rgb(255, 230, 230)},
    {"FIXEDCA", PaintFrame, Rgb(230, 230, 230)},   {"CLOCK", PaintRing, Rgb(255, 255, 230)},
    {"DELCAM", PaintCross, Rgb(255, 200, 200)},    {"MOVECAM", PaintArrow, Rgb(200, 255, 200)},
    {"LOOKCAR", PaintBlob, Rgb(200, 200, 255)},    {"MOVECMP", PaintStripes, Rgb(220, 255, 255)},
    {"LENSCHA", PaintRing, Rgb(255, 220, 255)},    {"CHOOSECA", PaintSolid, Rgb(255, 255, 255)},
};
constexpr int EFFECT_CELL = 32;
// Eight rows of eight cells fill the page. A 65th entry would get v = 8 * 32 = 256, which wraps to
// 0 in a byte and would paint over the first row.
static_assert(sizeof EffectTextures / sizeof EffectTextures[0] <= 64);

// Format strings indexed by car type, in the same order as PlayerCarColours. The first number is
// the damage stage and the second the texture group counted from 1, so stage 2 of group 0 for type
// 0 is named 2BD1.
const char* const CityDamageFamilies[CITY_PLAYER_CAR_TYPES] = {
    "%iBD%i",  "%iTRUCK%i", "%iRED%i", "%iFAR%i", "%iCAM%i", "%iMER%i", "%iNOV%i", "%iCAD%i", "%iPON%i",
    "%iCHE%i", "%iPOL%i",   "%iGP%i",  "%iTLT%i", "%iTAX%i", "%iCA%i",  "%iJAG%i", "%iFER%i", "%iTHU%i"};

// Body colours of the player's car types.
static const uint32_t PlayerCarColours[CITY_PLAYER_CAR_TYPES] = {
    Rgb(200, 30, 30),  Rgb(60, 90, 60),   Rgb(220, 20, 20),  Rgb(230, 200, 30), Rgb(30, 60, 150),
    Rgb(170, 170, 175), Rgb(90, 40, 120), Rgb(240, 240, 235), Rgb(20, 20, 25),  Rgb(30, 120, 160),
    Rgb(235, 235, 240), Rgb(40, 140, 60), Rgb(200, 110, 30), Rgb(240, 200, 20), Rgb(120, 120, 130),
    Rgb(20, 60, 40),   Rgb(230, 30, 20),  Rgb(60, 60, 160)};


static void AddName(const char* name, const CITY_RECT& r);
static void PaintRect(const CITY_RECT& r, PAINTER paint, uint32_t colour);

// The interview's stopwatch: a white face with a rim and hour marks, its hand's pivot at
// (47, 87) as the game draws it, and a crown on top.
static uint32_t PaintStopwatch(int x, int y, int, int, uint32_t) {
    const int dx = x - 47, dy = y - 87, d = dx * dx + dy * dy;
    // The crown must be tested before the circle, because most of it lies above the face, where
    // the next test returns CLEAR. It reaches down to row 43 and so overlaps the rim, whose top is
    // at 87 - 46 = 41.
    if (dx > -8 && dx < 8 && y >= 20 && y < 44) return Rgb(180, 180, 190);  // the crown
    if (d > 46 * 46) return CLEAR;
    if (d > 40 * 40) return Rgb(190, 190, 200);
    // Marks appear only between radius 33 and 40 and close to the two axes, which gives the four
    // at 12, 3, 6 and 9 o'clock.
    const bool mark = d > 33 * 33 && (std::abs(dx) < 2 || std::abs(dy) < 2);
    return mark ? Rgb(20, 20, 20) : Rgb(250, 250, 245);
}

// The checklist: a sheet of lined paper with a margin.
static uint32_t PaintPaper(int x, int y, int w, int h, uint32_t) {
    if (x < 1 || y < 1 || x >= w - 1 || y >= h - 1) return Rgb(150, 150, 140);
    if (x == 14) return Rgb(230, 120, 120);
    // Lines fall on rows 17, 27, 37 and so on. Without the first condition row 7 would get one
    // too, since -10 % 10 is also 0.
    if (y > 16 && (y - 17) % 10 == 0) return Rgb(150, 170, 220);
    return Rgb(250, 248, 235);
}

// The interview level's own 16-bit page, resident: a stopwatch and a checklist at the sizes
// its HUD lays out, found before the small ones of the effects page.
static void AddInterviewSprites() {
    // Both lie side by side on the page that BuildCityTextures adds for the interview level only,
    // as a single 16-bit page, so this may run only after that entry exists.
    const CITY_RECT watch{CITY_PAGE_UNUSED_FIRST, 0, 0, 96, 136}, paper{CITY_PAGE_UNUSED_FIRST, 100, 0, 128, 120};
    PaintRect(watch, PaintStopwatch, 0);
    PaintRect(paper, PaintPaper, 0);
    AddName("STOPWATCH", watch);
    AddName("ELPAPEL", paper);
}

int CitySkyPage() { return CurrentCityStyle->skyPage; }

// The sky lies on the page the game expects for the city.
CITY_RECT CityTextureRect(CITY_TEXTURE texture) {
    // Works on a copy, so the table stays the same for every city. Take rectangles from here and
    // not from MeshTextures, whose sky rows do not carry the city's own page number.
    CITY_RECT r = MeshTextures[texture].rect;
    if (r.page == CITY_PAGE_SKY) r.page = uint8_t(CitySkyPage());
    return r;
}

// The sky textures under the city's names: one across the page, or two halves.
static void AddSkyNames(CITY_TEXTURE texture, int variant) {
    const CITY_RECT r = CityTextureRect(texture);
    // A variant is a pair in the style's list: variant 2 reads elements 4 and 5, the rain. Without
    // a first name the sky stays painted on the page but gets no name.
    const char* const* names = &CurrentCityStyle->sky[variant * 2];
    if (!names[0]) return;
    if (!names[1]) return AddName(names[0], r);
    // Widths are given as one less than the texels covered, so 127 from u = 0 and from u = 128 are
    // the two halves of a 256-texel page.
    AddName(names[0], {r.page, 0, r.v, 127, r.h});
    AddName(names[1], {r.page, 128, r.v, 127, r.h});
}

// Stage columns of 40 texels, group rows of 23; the strip on the right holds glass and lamps.
CITY_RECT PlayerCarTextureRect(int carType, int group, int stage) {
    // A rectangle is one texel smaller than its step each way, which leaves a gap between
    // neighbours. Stage 2 of group 3 lies at u = 80, v = 69. Stages 0 to 5 end at column 239, just
    // short of the strip at 241.
    return {uint8_t(CITY_PAGE_PLAYER_FIRST + carType), uint8_t(stage * 40), uint8_t(group * 23), 39, 22};
}

CITY_RECT PlayerCarStripRect(int carType, CAR_STRIP strip) {
    // Both arrays are indexed by the CAR_STRIP value, so they must follow the order of that
    // enumeration.
    static const uint8_t tops[] = {0, 128, 160, 192}, heights[] = {120, 30, 30, 30};
    return {uint8_t(CITY_PAGE_PLAYER_FIRST + carType), 241, tops[strip], 14, heights[strip]};
}

static void PaintRect(const CITY_RECT& r, PAINTER paint, uint32_t colour);

static void PaintPlayerStrip(int carType) {
    const struct {
        CAR_STRIP strip;
        PAINTER paint;
        uint32_t colour;
    } parts[] = {{CAR_STRIP_GLASS, PaintGlass, Rgb(40, 55, 70)},
                 {CAR_STRIP_HEADLAMP, PaintLamp, Rgb(250, 245, 210)},
                 {CAR_STRIP_TAIL_LAMP, PaintLamp, Rgb(220, 25, 20)},
                 {CAR_STRIP_ROOF_BAR, PaintRoofBar, 0}};
    for (const auto& part : parts) PaintRect(PlayerCarStripRect(carType, part.strip), part.paint, part.colour);
}

// ---- Pages ----------------------------------------------------------------------------------

static CITY_PAGE_ENTRY* FindEntry(int page) {
    // A paired entry answers for its own page number and the next one. The pointer goes into
    // CityPages and is good only until another entry is added. The painting functions use the
    // result without a null test, so the page must have been added first.
    for (CITY_PAGE_ENTRY& entry : CityPages) {
        if (entry.page == page) return &entry;
        if ((entry.flags & PAGE_ENTRY_PAIR) && entry.page + 1 == page) return &entry;
    }
    return nullptr;
}

// A rectangle 255 wide spans the whole page: the sky copy takes w + 1 by h + 1 texels, so such
// a rectangle is painted one texel wider and taller.
static void PaintRect(const CITY_RECT& r, PAINTER paint, uint32_t colour) {
    CITY_PAGE_ENTRY* entry = FindEntry(r.page);
    // Painters receive the enlarged size, so a 255 x 63 sky is painted as 256 x 64 and its
    // gradient reaches the horizon colour in the extra row.
    const int extra = r.w == 255 ? 1 : 0, w = r.w + extra, h = r.h + extra;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const uint32_t c = paint(x, y, w, h, colour);
            const size_t at = size_t(r.v + y) * CITY_PAGE_SIDE + size_t(r.u + x);
            // On a paired page the difference of the page numbers, 0 or 1, picks the half. A clear
            // texel becomes index 0 there, while on a 16-bit page To1555 sets its alpha bit.
            if (entry->flags & PAGE_ENTRY_PAIR)
                entry->pixels8[r.page - entry->page][at] = (c >> 24) >= 128 ? NearestIndex(c) : 0;
            else
                entry->pixels16[at] = To1555(c);
        }
}

static void AddName(const char* name, const CITY_RECT& r) {
    TEXTURE_DETAIL detail{};
    // Eight characters fill the field without a terminator; longer names keep their first eight.
    const size_t length = std::strlen(name);
    // The record starts zeroed, so shorter names are padded with zeros. With an eight-character
    // field STOPWATCH is stored as STOPWATC.
    std::memcpy(detail.name, name, length < TEXTURE_NAME_LENGTH ? length : TEXTURE_NAME_LENGTH);
    detail.page = r.page, detail.u = r.u, detail.v = r.v, detail.width = r.w, detail.height = r.h;
    CityTextureNames.push_back(detail);
}

// The pair flag decides the storage: two 8-bit pages numbered page and page + 1, or one 16-bit
// page.
static void AddEntry(uint16_t flags, uint16_t id, uint8_t page) {
    CITY_PAGE_ENTRY entry{};
    entry.flags = flags, entry.id = id, entry.page = page;
    if (flags & PAGE_ENTRY_PAIR) {
        entry.pixels8[0].assign(CITY_PAGE_SIDE * CITY_PAGE_SIDE, 0);
        entry.pixels8[1].assign(CITY_PAGE_SIDE * CITY_PAGE_SIDE, 0);
    } else {
        // Zero has the alpha bit clear, so texels of a 16-bit page that nothing paints are opaque
        // black and not holes.
        entry.pixels16.assign(CITY_PAGE_SIDE * CITY_PAGE_SIDE, 0);
    }
    CityPages.push_back(std::move(entry));
}

// The hue changes every 16 indices, and brightness climbs from 30 to 100 percent over every 8.
// Index 23 is the full (40, 220, 255) and 24 drops back to 30 percent of it, (12, 66, 76), so
// indices 16 to 31 hold two equal ramps.
static uint32_t NeonColour(int index) {
    static const uint32_t hues[] = {Rgb(255, 40, 160), Rgb(40, 220, 255), Rgb(255, 220, 40), Rgb(120, 255, 80)};
    const int phase = index % 8;
    return Shade(hues[(index / 16) % 4], 30 + phase * 10);
}

// The neon sign's texels are palette indices of the cycling range 16..31, written raw.
static void PaintNeon() {
    // Replaces the plain fill that the MeshTextures row gave this rectangle, so it has to run
    // after that loop. Raw indices need an 8-bit page, so TEX_NEON must stay on a paired one.
    const CITY_RECT r = CityTextureRect(TEX_NEON);
    CITY_PAGE_ENTRY* entry = FindEntry(r.page);
    for (int y = 0; y < r.h; y++)
        for (int x = 0; x < r.w; x++) {
            // Strokes are two 4-texel columns followed by a gap of one, cut by slanted lines.
            // Inside them the index grows with x + y, so the ramp lies diagonally across the sign.
            const bool letter = (y > 6 && y < r.h - 6) && ((x / 4) % 3 != 2) && ((x + y) % 7 != 0);
            entry->pixels8[r.page - entry->page][size_t(r.v + y) * CITY_PAGE_SIDE + size_t(r.u + x)] =
                letter ? uint8_t(16 + (x + y) % 16) : uint8_t(40);
        }
}

static void MakePalettes() {
    for (int slot : CITY_PALETTE_SLOTS) {
        CITY_PALETTE palette{};
        palette.slot = int16_t(slot);
        // The night sky palette (20) is a darker copy, the rain (21) a greyer and the dawn (22)
        // a warmer one.
        for (int i = 0; i < 256; i++) {
            // All slots start from the same cube, so NearestIndex serves every palette and a page
            // can be shown under another slot without repainting.
            uint32_t c = CubeColour(i);
            if (slot == 20) c = Shade(c, 45);
            if (slot == 21) c = Mix(c, Rgb(128, 128, 128), 35);
            if (slot == 22) c = Mix(c, Rgb(255, 150, 90), 25);
            // Palette 19 is the neon signs': ramps over the cycling ranges, so the signs run.
            if (slot == 19 && i >= 1 && i < 128) c = NeonColour(i);
            // Palette entries are stored as 0x00RRGGBB, without the alpha byte that Rgb adds.
            palette.colours[i] = c & 0xffffff;
        }
        CityPalettes.push_back(palette);
    }
}

static void PaintPlayerPage(int carType) {
    const uint32_t body = PlayerCarColours[carType];
    char name[32];
    for (int group = 0; group < CAR_TEXTURE_GROUPS; group++)
        for (int stage = 0; stage < CAR_DAMAGE_STAGES; stage++) {
            const CITY_RECT r = PlayerCarTextureRect(carType, group, stage);
            // Each stage is dirtier and more dented than the one before.
            CITY_PAGE_ENTRY* entry = FindEntry(r.page);
            for (int y = 0; y < r.h; y++)
                for (int x = 0; x < r.w; x++) {
                    // Written directly instead of through PaintRect, because a painter's arguments
                    // have no room for the group and the stage.
                    uint32_t c = Grain(body, x, y, uint32_t(20 + group), 4);
                    // The hash leaves out the stage, so a patch that is dirty at one stage stays
                    // dirty at all later ones while new ones join it. Stage 0 has none, stage 1
                    // about 20 percent of the 3 x 3 patches and stage 2 about 40.
                    if (int(Hash(x / 3, y / 3, uint32_t(30 + group)) % 10) < stage * 2) c = Shade(Mix(c, Rgb(90, 85, 80), 50), 80);
                    entry->pixels16[size_t(r.v + y) * CITY_PAGE_SIDE + r.u + x] = To1555(c);
                }
            std::snprintf(name, sizeof name, CityDamageFamilies[carType], stage, group + 1);
            AddName(name, r);
        }
    PaintPlayerStrip(carType);
}

// ---- Fonts ----------------------------------------------------------------------------------

// Shelves of glyph cells across the font areas, left to right and top down, one area after the
// other.
struct FONT_SHELVES {
    // Index into CITY_FONT_AREAS of the area being filled. x and y are the next free corner in it,
    // and shelf is the height of the tallest cell on the current row.
    size_t area = 0;
    int x = 0, y = CITY_FONT_AREAS[0].top, shelf = 0;

    // Returns false when no area has room left. After that area is past the end of the table, so
    // the object must not be used again; AddFont and AddFonts both stop at the first failure.
    bool Place(int w, int h, CITY_RECT* r) {
        // A cell too wide for the row opens a new one below the tallest cell so far: on a
        // 256-texel page, a 20-wide cell at x = 240 moves to x = 0.
        if (x + w > CITY_PAGE_SIDE) x = 0, y += shelf, shelf = 0;
        // A loop, because the next area may also have too little height below its top for this
        // cell.
        while (y + h > CITY_PAGE_SIDE) {
            if (++area == std::size(CITY_FONT_AREAS)) return false;
            x = 0, y = CITY_FONT_AREAS[area].top, shelf = 0;
        }
        *r = {CITY_FONT_AREAS[area].page, uint8_t(x), uint8_t(y), uint8_t(w), uint8_t(h)};
        x += w;
        shelf = shelf > h ? shelf : h;
        return true;
    }
    // Sets x to the page's edge so that the next Place, whatever its width, starts a new row. On
    // an unused object shelf is 0, so no space is lost.
    void NextShelf() { x = CITY_PAGE_SIDE; }
};

// Coverage becomes a grey of the palette's grey ramp; no coverage is index 0, the black that the
// additive and darkening text blends leave the picture alone under.
static uint8_t GlyphIndex(int coverage) {
    // Any coverage above 0 gives an index from 216 to 255, so a faint edge texel never turns into
    // the background's 0. Coverage 128 gives 236.
    return coverage ? NearestIndex(Rgb(coverage, coverage, coverage)) : 0;
}

static bool PutGlyph(const GLYPH_IMAGE& glyph, const char* name, FONT_SHELVES& shelves) {
    CITY_RECT r;
    if (!shelves.Place(glyph.width, glyph.height, &r)) return false;
    // Writes pixels8, so every font area must lie on a page that was added as part of a pair.
    CITY_PAGE_ENTRY* entry = FindEntry(r.page);
    std::vector<uint8_t>& pixels = entry->pixels8[r.page - entry->page];
    for (int y = 0; y < glyph.height; y++)
        for (int x = 0; x < glyph.width; x++)
            pixels[size_t(r.v + y) * CITY_PAGE_SIDE + size_t(r.u + x)] = GlyphIndex(glyph.At(x, y));
    AddName(name, r);
    return true;
}

// The fonts' spacing is -1, so every cell is one texel wider than the glyph's advance.
static bool AddFont(const char* prefix, int pixels, const std::vector<int>& codes, bool digitsByValue,
                    FONT_SHELVES& shelves) {
    std::vector<GLYPH_IMAGE> glyphs;
    // Fails before the shelves are touched, so a font that cannot be rendered leaves no names
    // behind.
    if (!RenderGlyphs(GLYPH_FONT_FILE, pixels, 1, codes, &glyphs)) return false;
    // Each font starts on a row of its own, so small glyphs do not sit on a shelf that the taller
    // font would stretch.
    shelves.NextShelf();
    for (const GLYPH_IMAGE& glyph : glyphs) {
        // With digitsByValue the figure 7 is named BIG7, while other characters carry their code,
        // as in FONT65 for a capital A. Printable codes start at 32, so the two kinds of name
        // cannot clash.
        const bool digit = digitsByValue && glyph.code >= '0' && glyph.code <= '9';
        char name[16];
        std::snprintf(name, sizeof name, "%s%d", prefix, digit ? glyph.code - '0' : glyph.code);
        if (!PutGlyph(glyph, name, shelves)) return false;
    }
    return true;
}

static bool AddFonts() {
    std::vector<int> big = CodeRange('0', '9');
    for (const char* c = CITY_BIG_FONT_EXTRAS; *c; c++) big.push_back(*c);
    // Shared by both fonts, so the big one continues after the small one. If the small font fails,
    // the && skips the big one.
    FONT_SHELVES shelves;
    return AddFont("FONT", CITY_SMALL_FONT_PIXELS, CodeRange(32, 126), false, shelves) &&
           AddFont("BIG", CITY_BIG_FONT_PIXELS, big, true, shelves);
}

// Clearing first lets the build run again for another city. All the AddEntry calls here come
// before the first painting, which keeps the pointers from FindEntry good while they are used.
void BuildCityTextures() {
    CityPages.clear();
    CityPalettes.clear();
    CityTextureNames.clear();
    MakePalettes();
    AddEntry(PAGE_ENTRY_PAIR | PAGE_ENTRY_RESIDENT, 0, CITY_PAGE_GROUND);
    AddEntry(PAGE_ENTRY_PAIR | PAGE_ENTRY_RAM, 0, CITY_PAGE_PROPS);
    AddEntry(PAGE_ENTRY_RESIDENT, 0, CITY_PAGE_EFFECTS);
    AddEntry(PAGE_ENTRY_RESIDENT, 0, CITY_PAGE_CARS);
    for (int type = 0; type < CITY_PLAYER_CAR_TYPES; type++)
        AddEntry(PAGE_ENTRY_PLAYER_CAR, uint16_t(type), uint8_t(CITY_PAGE_PLAYER_FIRST + type));
    // Entries the loader drops keep the page numbers counting up to the city's sky page.
    int page = CITY_PAGE_UNUSED_FIRST;
    const bool interview = CurrentCityStyle->city == CITY_INTERVIEW_LEVEL;
    if (interview) AddEntry(PAGE_ENTRY_RESIDENT, 0, uint8_t(page++));
    // Brings page to an even number so that the pairs below start on one. If the first page here
    // were 23 and the sky's 28, this adds 23 alone and the loop adds 24 and 26 as pairs.
    if (page % 2 && page < CitySkyPage()) AddEntry(0, 0, uint8_t(page++));
    for (; page + 1 < CitySkyPage(); page += 2) AddEntry(PAGE_ENTRY_PAIR, 0, uint8_t(page));
    // One page is left over when the sky's number is odd. From 23 to a sky on 25, the line above
    // the loop adds 23 and this one adds 24.
    if (page < CitySkyPage()) AddEntry(0, 0, uint8_t(page));
    AddEntry(PAGE_ENTRY_RESIDENT, 0, uint8_t(CitySkyPage()));
    const CITY_STYLE& style = *CurrentCityStyle;
    for (const CITY_TEXTURE_SPEC& spec : MeshTextures) {
        const CITY_RECT r = CityTextureRect(CITY_TEXTURE(spec.id));
        const bool wall = spec.id >= TEX_WALL0 && spec.id < TEX_WALL0 + CITY_WALL_STYLES;
        // Only the wall styles take the city's tint, and a wallTint of 0 leaves them as listed. At
        // 45 percent of 0x8c6450, the wall (245, 245, 240) becomes (197, 179, 168).
        PaintRect(r, spec.paint, wall ? Mix(spec.colour, style.tint | 0xff000000u, style.wallTint) : spec.colour);
        // The skies are left out here because AddSkyNames gives them the names of the current
        // city.
        if (r.page != CitySkyPage()) AddName(spec.name, r);
    }
    if (interview) AddInterviewSprites();
    AddSkyNames(TEX_SKY_DAY, 0);
    AddSkyNames(TEX_SKY_NIGHT, 1);
    AddSkyNames(TEX_SKY_RAIN, 2);
    // Variant 3, rain at night, needs no call: in every style it repeats the names of the night
    // pair or has none.
    AddSkyNames(TEX_SKY_DAWN, 4);
    int cell = 0;
    for (const auto& effect : EffectTextures) {
        // Cells fill rows of eight from the top left: cell 10 is column 2 of row 1, at u = 64, v =
        // 32.
        const CITY_RECT r{CITY_PAGE_EFFECTS, uint8_t(cell % 8 * EFFECT_CELL), uint8_t(cell / 8 * EFFECT_CELL),
                          EFFECT_CELL, EFFECT_CELL};
        PaintRect(r, effect.paint, effect.colour);
        AddName(effect.name, r);
        cell++;
    }
    PaintNeon();
    PaintRect(CITY_MAP_RECT, PaintCross, Rgb(255, 40, 40));
    AddName("MAP_X", CITY_MAP_RECT);
    for (int type = 0; type < CITY_PLAYER_CAR_TYPES; type++) PaintPlayerPage(type);
    AddPedestrianTextures();
    if (CurrentCityStyle->city == CREDITS_CITY) AddCreditsPictures();
    // A font failure is only reported. The pages painted so far stay, along with any glyphs that
    // were placed before it.
    if (!AddFonts()) std::fprintf(stderr, "varnix-datakit: the city's fonts cannot be rendered from %s or do not fit their page\n", GLYPH_FONT_FILE);
}
