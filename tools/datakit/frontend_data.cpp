// The front end's texture set and pictures, drawn procedurally.
#include "datakit/frontend_data.h"
#include "datakit/option_pictures.h"

#include "datakit/glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <system_error>

namespace {

// KEY is the transparent index. The colour functions cannot return it, so a pixel is transparent
// only where a drawing function names KEY itself.
constexpr uint8_t KEY = 113;
constexpr uint8_t FILL = 255;

// ---- Bytes -----------------------------------------------------------------------------------

template <typename T>
void Put(std::string& out, T value) {
    // Copies the value's raw bytes in the machine's own byte order. The type alone sets how many
    // bytes go out, which is why callers cast: a plain 0 would write an int where the format has
    // two bytes.
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

bool WriteBytesTo(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code error;
    // The error is not looked at here: if the directory is missing, the open below fails and
    // good() reports it.
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return out.good();
}

// ---- The palette -----------------------------------------------------------------------------

constexpr int CUBE_LEVELS = 6;
// The 216 cube colours and the key between them take indices 0..216, so the greys start right
// after.
constexpr int GREY_FIRST = 217;

// The cube's entries fill 0..216 around the key colour.
int CubeIndex(int r, int g, int b) {
    // Indices from 113 up move one place to leave the key free: (3, 0, 4) is 112 and stays, (3, 0,
    // 5) is 113 and becomes 114, and the last, 215, becomes 216.
    const int k = r * 36 + g * 6 + b;
    return k < KEY ? k : k + 1;
}

TSD_PALETTE_IMAGE MakePalette() {
    TSD_PALETTE_IMAGE palette{2, {}};
    for (int r = 0; r < CUBE_LEVELS; r++)
        for (int g = 0; g < CUBE_LEVELS; g++)
            for (int b = 0; b < CUBE_LEVELS; b++)
                palette.colours[CubeIndex(r, g, b)] = uint32_t(r * 51) << 16 | uint32_t(g * 51) << 8 | uint32_t(b * 51);
    // Greys fill 217..254 in steps of 255 / 39, from 6 up to 248. Pure black and white are left
    // out, as the cube has them.
    for (int i = GREY_FIRST; i < FILL; i++) {
        const uint32_t level = uint32_t((i - GREY_FIRST + 1) * 255 / (FILL - GREY_FIRST + 1));
        palette.colours[i] = level << 16 | level << 8 | level;
    }
    palette.colours[KEY] = 0xff00ff;
    palette.colours[FILL] = 0x000000;
    return palette;
}

// Ordered dithering over the cube, so that gradients keep their shape with six levels.
const int Bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

int Level(int c, int x, int y) {
    // Counts in sixteenths of a cube level, 0..80, and adds the texel's threshold of 0..15 before
    // dividing. For c = 128 that is 40 plus the threshold: thresholds under 8 give level 2, the
    // others level 3, so half the texels take each.
    const int scaled = std::clamp(c, 0, 255) * (CUBE_LEVELS - 1) * 16 / 255 + Bayer[y & 3][x & 3];
    return std::min(scaled / 16, CUBE_LEVELS - 1);
}

uint8_t Dithered(int r, int g, int b, int x, int y) { return uint8_t(CubeIndex(Level(r, x, y), Level(g, x, y), Level(b, x, y))); }

// Rounds to the nearest of the six levels without dithering, for flat areas and small shapes: 25
// gives level 0, 26 gives 1, and 60 also gives 1, shown as 51.
uint8_t Solid(int r, int g, int b) {
    auto level = [](int c) { return std::clamp((c + 25) / 51, 0, CUBE_LEVELS - 1); };
    return uint8_t(CubeIndex(level(r), level(g), level(b)));
}

// ---- Pictures --------------------------------------------------------------------------------

struct IMAGE {
    int width, height;
    std::vector<uint8_t> pixels;  // palette indices, KEY where transparent
};

// Calls the function once per texel, row by row from the top, with coordinates inside this image.
// A picture cut from a larger one must add its own offset, as BackgroundTile does.
IMAGE MakeImage(int width, int height, const std::function<uint8_t(int, int)>& pixel) {
    IMAGE image{width, height, std::vector<uint8_t>(size_t(width) * size_t(height))};
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) image.pixels[size_t(y) * size_t(width) + size_t(x)] = pixel(x, y);
    return image;
}

// Shelf packing into 256 x 256 pages.
struct PAGE_PACKER {
    // Images go left to right on a shelf as high as its tallest member. The pages belong to the
    // caller. x starts at the page's edge so that the first Add wraps and opens a page. An image
    // may be at most 256 texels on either side, as nothing here splits it.
    std::vector<TSD_PAGE_IMAGE>* pages;
    int x = TSD_PAGE_SIZE, y = 0, shelf = 0;

    void NewPage() {
        pages->push_back({{}, {}, std::vector<uint8_t>(TSD_PAGE_BYTES, KEY)});
        x = y = shelf = 0;
    }

    void Add(const std::string& name, const IMAGE& image) {
        // A full shelf is closed and the next begins below its tallest image. Space left on it is
        // not returned to, so the order of the Add calls decides how many pages are needed.
        if (x + image.width > TSD_PAGE_SIZE) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        if (pages->empty() || y + image.height > TSD_PAGE_SIZE) NewPage();
        TSD_PAGE_IMAGE& page = pages->back();
        // Copies whole rows, so the image must hold width * height pixels.
        for (int row = 0; row < image.height; row++)
            std::memcpy(&page.pixels[size_t(y + row) * TSD_PAGE_SIZE + size_t(x)],
                        &image.pixels[size_t(row) * size_t(image.width)], size_t(image.width));
        TSD_RECT rect{};
        rect.x = uint8_t(x);
        rect.y = uint8_t(y);
        rect.w = uint8_t(image.width & 255);  // 256 is written as 0
        rect.h = uint8_t(image.height & 255);
        // Taken before the name is pushed, so it is the index the name is about to get. Names and
        // rectangles grow together and stay paired.
        rect.nameIndex = int16_t(page.names.size());
        page.names.push_back(name);
        page.rects.push_back(rect);
        x += image.width;
        shelf = std::max(shelf, image.height);
    }
};

// The menu band behind every screen: night blue to violet with a faint street grid.
uint8_t BackgroundPixel(int x, int y) {
    // x and y are positions in the whole 640 x 384 background, not in a tile, so the gradient, the
    // grid and the dithering run on across the tiles' seams.
    const int r = 10 + y * 70 / 384, g = 12 + y * 20 / 384, b = 60 + (384 - y) * 90 / 384;
    const bool street = (x % 64) < 2 || (y % 48) < 2;
    // A glow is a slot 7 texels wide and 23 high inside a 64 x 48 block, in the blocks whose
    // column plus row divides by 5.
    const bool glow = ((x / 64 + y / 48) % 5) == 0 && (x % 64) > 20 && (x % 64) < 28 && (y % 48) > 12 && (y % 48) < 36;
    if (glow) return Dithered(r + 120, g + 90, b - 20, x, y);
    return street ? Dithered(r + 30, g + 30, b + 40, x, y) : Dithered(r, g, b, x, y);
}

IMAGE BackgroundTile(int left, int top, int width, int height) {
    return MakeImage(width, height, [=](int x, int y) { return BackgroundPixel(left + x, top + y); });
}

constexpr int ICON_SIZE = 56;

double Distance(int x, int y, double cx, double cy) { return std::hypot(x - cx, y - cy); }

// The icon's shape at a texel: 0 outside, 1 its body, 2 its detail.
using ICON_SHAPE = int (*)(int x, int y);

// The pole is tested first because the next line rejects all that lies left of the cloth. The
// cloth is a chequer of 6-texel squares.
int FlagShape(int x, int y) {
    if (x >= 8 && x < 11 && y >= 6 && y < 50) return 2;
    if (x < 11 || x >= 48 || y < 8 || y >= 34) return 0;
    return ((x - 11) / 6 + (y - 8) / 6) % 2 ? 1 : 2;
}
int BadgeShape(int x, int y) {
    const double a = std::atan2(y - 28.0, x - 28.0), d = Distance(x, y, 28, 28);
    // The outline's radius swings between 6 and 22 five times around the circle, which makes the
    // five points. The centre disc of radius 8 is tested first and so covers the bottoms of the
    // notches.
    const double star = 14 + 8 * std::cos(5 * a);
    if (d < 8) return 2;
    return d < star ? 1 : 0;
}
int ClockShape(int x, int y) {
    const double d = Distance(x, y, 28, 28);
    if (d > 24) return 0;
    // The hands are tested before the face, or the body colour would hide them. Beyond radius 20
    // the detail colour forms the ring.
    if ((std::abs(x - 28) < 2 && y > 12 && y <= 28) || (std::abs(y - 28) < 2 && x >= 28 && x < 40)) return 2;
    return d > 20 ? 2 : 1;
}
int ConeShape(int x, int y) {
    if (y >= 46 && y < 52 && x >= 8 && x < 48) return 1;
    // The half width grows from 0 at row 6 to 15 at row 45. Rows above 6 are rejected by the next
    // test, and bands of 8 rows make the stripes.
    const int half = (y - 6) * 16 / 40;
    if (y < 6 || y >= 46 || std::abs(x - 28) > half) return 0;
    return (y / 8) % 2 ? 2 : 1;
}
int TyreShape(int x, int y) {
    const double d = Distance(x, y, 28, 28);
    if (d > 25 || d < 8) return 0;
    return d > 13 ? 1 : 2;
}
int CarShape(int x, int y) {
    // Wheels come first so that they show over the body they overlap.
    if (Distance(x, y, 16, 40) < 6 || Distance(x, y, 40, 40) < 6) return 2;
    if (y >= 26 && y < 40 && x >= 4 && x < 52) return 1;
    // The cabin narrows towards the roof: x runs 14..41 in its lowest row and 19..36 in its top
    // row. The two columns at 28 and 29 are a pillar in the body colour between the windows.
    if (y >= 16 && y < 26 && x >= 14 + (26 - y) / 2 && x < 42 - (26 - y) / 2) return (x > 27 && x < 30) ? 1 : 2;
    return 0;
}
int VanShape(int x, int y) {
    if (Distance(x, y, 14, 42) < 6 || Distance(x, y, 42, 42) < 6) return 2;
    if (y >= 12 && y < 42 && x >= 4 && x < 52) return (y < 24 && x > 36) ? 2 : 1;
    return 0;
}

struct RGB {
    int r, g, b;
};

IMAGE Icon(ICON_SHAPE shape, RGB body, RGB detail, bool lit) {
    return MakeImage(ICON_SIZE, ICON_SIZE, [=](int x, int y) -> uint8_t {
        const int part = shape(x, y);
        if (part == 0) {
            // A lit icon has a glowing rim around its shape.
            if (!lit) return KEY;
            // A texel outside the shape belongs to the rim when the 5 x 5 square around it touches
            // the shape. Neighbours beyond the icon are skipped, so the rim is cut at the icon's
            // edge.
            for (int dy = -2; dy <= 2; dy++)
                for (int dx = -2; dx <= 2; dx++)
                    if (x + dx >= 0 && x + dx < ICON_SIZE && y + dy >= 0 && y + dy < ICON_SIZE && shape(x + dx, y + dy))
                        return Solid(255, 255, 102);
            return KEY;
        }
        const RGB c = part == 1 ? body : detail;
        // Unlit icons are drawn at 70 percent: 255 becomes 178, which Solid rounds to 153.
        const int k = lit ? 100 : 70;
        return Solid(c.r * k / 100, c.g * k / 100, c.b * k / 100);
    });
}

// BuildFrontEndPages appends "ICO1" to the prefix for the unlit icon and "ICO2" for the lit one.
// Those are the names stored in the texture set.
struct ICON_KIND {
    const char* prefix;
    ICON_SHAPE shape;
    RGB body, detail;
};

const ICON_KIND IconKinds[] = {
    {"FLAG", FlagShape, {255, 255, 255}, {40, 40, 40}}, {"TANR", BadgeShape, {255, 204, 0}, {153, 51, 0}},
    {"RUSH", ClockShape, {204, 255, 255}, {0, 102, 204}}, {"CONE", ConeShape, {255, 102, 0}, {255, 255, 255}},
    {"TYRE", TyreShape, {60, 60, 60}, {204, 204, 204}}, {"PCAR", CarShape, {0, 102, 255}, {30, 30, 30}},
    {"MCAR", VanShape, {204, 0, 0}, {30, 30, 30}},
};

// A city map: water, land and streets, in the city's own colours.
IMAGE CityMap(int seed, RGB land) {
    return MakeImage(128, 128, [=](int x, int y) -> uint8_t {
        // The seed is the city's index. It shifts the wave of the coast and moves it 6 texels
        // further right per city. Water is returned first, so the streets stop at the shore. Their
        // spacing goes from 12 texels for city 0 to 18 for city 3.
        const double coast = 30 + 18 * std::sin((y + seed * 17) / 14.0) + seed * 6;
        if (x < coast) return Dithered(0, 60, 140, x, y);
        const int spacing = 12 + seed * 2;
        if ((x + seed * 5) % spacing < 2 || (y + seed * 3) % spacing < 2) return Solid(230, 230, 200);
        return Dithered(land.r, land.g, land.b, x, y);
    });
}

IMAGE TrainingGround(bool desert) {
    return MakeImage(128, 128, [=](int x, int y) -> uint8_t {
        if (desert) return y < 50 ? Dithered(120, 170, 255, x, y) : Dithered(230, 180 - (y - 50), 90, x, y);
        // The lighter squares are returned first, so the yellow lines show only where they cross
        // the dark ones.
        if ((x / 16 + y / 16) % 2) return Solid(102, 102, 102);
        return (x % 40 < 3) ? Solid(255, 204, 0) : Solid(60, 60, 60);
    });
}

IMAGE PlayerCar(int index) {
    // The remainders spread the cars over different paints without a table, and an index keeps its
    // colour on every run: car 0 is (0, 80, 40), car 1 is (97, 133, 191). Solid then rounds to the
    // cube.
    const RGB paint{(index * 97) % 256, (index * 53 + 80) % 256, (index * 151 + 40) % 256};
    return MakeImage(64, 40, [=](int x, int y) -> uint8_t {
        if (Distance(x, y, 16, 31) < 7 || Distance(x, y, 48, 31) < 7) return Distance(x, y, 16, 31) < 3 || Distance(x, y, 48, 31) < 3 ? Solid(204, 204, 204) : Solid(20, 20, 20);
        if (y >= 16 && y < 31 && x >= 2 && x < 62) return Solid(paint.r, paint.g, paint.b);
        // The left side of the cabin slopes one texel per row, the right side one texel per two
        // rows.
        if (y >= 6 && y < 16 && x >= 16 + (16 - y) && x < 46 - (16 - y) / 2) return Solid(120, 180, 230);
        return KEY;
    });
}

// ---- Glyphs ----------------------------------------------------------------------------------

struct FONT_STYLE {
    const char* prefix;
    int pixels;
    RGB colour;
};

// The order matters: AddGlyphs pairs these styles by index with its overlaps.
const FONT_STYLE FontStyles[4] = {
    {"F1_", 18, {221, 221, 221}}, {"F2_", 18, {255, 204, 0}}, {"F3_", 14, {204, 204, 204}}, {"F4_", 14, {255, 204, 0}}};

// Each printable character as a rectangle as wide as its advance plus the font's overlap, and as
// high as the line, so that drawn text keeps the font's own spacing.
bool AddFontGlyphs(const FONT_STYLE& style, int overlap, PAGE_PACKER& packer) {
    std::vector<GLYPH_IMAGE> glyphs;
    // Codes 33..126 leave out the space, which therefore has no rectangle in the set.
    if (!RenderGlyphs(GLYPH_FONT_FILE, style.pixels, overlap, CodeRange(33, 126), &glyphs)) return false;
    for (const GLYPH_IMAGE& glyph : glyphs) {
        IMAGE image = MakeImage(glyph.width, glyph.height, [&](int x, int y) -> uint8_t {
            const int coverage = glyph.At(x, y);
            // The palette has one transparent index and no partial alpha, so coverage becomes
            // three steps: transparent below 64, a 55 percent shade below 160, and the full colour
            // above. For the yellow fonts the shade is (140, 112, 0), rounded to (153, 102, 0).
            if (coverage < 64) return KEY;
            const int k = coverage < 160 ? 55 : 100;
            return Solid(style.colour.r * k / 100, style.colour.g * k / 100, style.colour.b * k / 100);
        });
        // The character's code is part of the name: "A" in the first font is "F1_65".
        packer.Add(std::string(style.prefix) + std::to_string(glyph.code), image);
    }
    return true;
}

bool AddGlyphs(PAGE_PACKER& packer) {
    const int overlaps[4] = {3, 2, 2, 2};  // the fonts' spacings, taken back when drawn
    for (int f = 0; f < 4; f++) {
        // With both positions at the page's edge the next Add wraps, finds no height left and
        // opens a page. Fonts therefore share no page with each other or with the pictures before
        // them.
        packer.x = TSD_PAGE_SIZE;
        packer.y = TSD_PAGE_SIZE;  // every font starts a page
        if (!AddFontGlyphs(FontStyles[f], overlaps[f], packer)) return false;
    }
    return true;
}

// ---- Full-screen pictures --------------------------------------------------------------------

struct RGB_PICTURE {
    // Rows run from the top, three bytes a pixel, starting out black. Set drops points outside the
    // picture, but Get does not check, so callers must test the position before reading.
    std::vector<uint8_t> rgb = std::vector<uint8_t>(640 * 480 * 3);
    void Set(int x, int y, RGB c) {
        if (x < 0 || y < 0 || x >= 640 || y >= 480) return;
        uint8_t* p = &rgb[(size_t(y) * 640 + size_t(x)) * 3];
        p[0] = uint8_t(std::clamp(c.r, 0, 255));
        p[1] = uint8_t(std::clamp(c.g, 0, 255));
        p[2] = uint8_t(std::clamp(c.b, 0, 255));
    }
    RGB Get(int x, int y) const {
        const uint8_t* p = &rgb[(size_t(y) * 640 + size_t(x)) * 3];
        return {p[0], p[1], p[2]};
    }
};

// Prints one centred line with its baseline at y. Each byte of the text is taken as one character
// code, so the texts must keep to single-byte characters; an accent in UTF-8 would print as two.
void PrintOn(FT_Face face, RGB_PICTURE& picture, const char* text, int pixels, int y, RGB colour) {
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
    int width = 0;
    // The first pass only measures. FreeType returns nonzero on failure, and both passes skip the
    // same characters, so the line stays centred. Advances are in 1/64 pixel, hence the shift: 832
    // is 13 pixels.
    for (const char* p = text; *p; p++)
        if (!FT_Load_Char(face, FT_ULong(uint8_t(*p)), FT_LOAD_DEFAULT)) width += int(face->glyph->advance.x >> 6);
    int pen = (640 - width) / 2;
    for (const char* p = text; *p; p++) {
        if (FT_Load_Char(face, FT_ULong(uint8_t(*p)), FT_LOAD_RENDER)) continue;
        const FT_GlyphSlot g = face->glyph;
        for (int gy = 0; gy < int(g->bitmap.rows); gy++)
            for (int gx = 0; gx < int(g->bitmap.width); gx++) {
                // Rows of the glyph's bitmap are pitch bytes apart, which can be more than its
                // width.
                const int a = g->bitmap.buffer[gy * g->bitmap.pitch + gx];
                const int x = pen + g->bitmap_left + gx, py = y - g->bitmap_top + gy;
                if (a == 0 || x < 0 || py < 0 || x >= 640 || py >= 480) continue;
                const RGB under = picture.Get(x, py);
                // Coverage mixes the text into what is already there: white at 128 over black
                // gives 128. This is why the background has to be drawn first.
                picture.Set(x, py, {under.r + (colour.r - under.r) * a / 255, under.g + (colour.g - under.g) * a / 255,
                                    under.b + (colour.b - under.b) * a / 255});
            }
        pen += int(g->advance.x >> 6);
    }
}

struct PICTURE_TEXT {
    const char* text;
    int pixels, y;
    RGB colour;
};

struct FULL_PICTURE {
    const char* file;
    RGB top, bottom;
    bool road;
    std::vector<PICTURE_TEXT> texts;
};

// Built on the first call and kept, so references into the list stay valid for the whole run.
const std::vector<FULL_PICTURE>& FullPictures() {
    static const std::vector<FULL_PICTURE> pictures = {
        // One picture serves five languages (French first, as the game starts) and one the USA.
        {"DATA/COPYRIGHT.BMP", {0, 0, 0}, {20, 20, 60}, false,
         {{"VARNIX", 72, 220, {255, 255, 255}},
          {"Donnees d'exemple du kit Varnix", 18, 300, {180, 180, 220}},
          {"Sample data made by the Varnix data kit", 14, 330, {140, 140, 180}}}},
        {"DATA/USCOPYRIGHT.BMP", {0, 0, 0}, {20, 20, 60}, false,
         {{"VARNIX", 72, 220, {255, 255, 255}}, {"Sample data made by the Varnix data kit", 18, 300, {180, 180, 220}}}},
        {"DATA/VQ.BMP", {0, 10, 40}, {0, 60, 120}, false, {{"Night Street Games", 40, 250, {120, 220, 255}}}},
        {"DATA/BRIMVAL.BMP", {40, 0, 0}, {120, 50, 0}, true, {{"Drive like you stole it", 32, 140, {255, 220, 120}}}},
        {"DATA/LOADING.BMP", {0, 0, 30}, {60, 0, 60}, true,
         {{"Chargement", 48, 160, {255, 255, 255}}, {"Loading   Laden   Cargando   Caricamento", 18, 215, {200, 200, 230}}}},
        {"DATA/USLOADING.BMP", {0, 0, 30}, {60, 0, 60}, true, {{"Loading", 48, 160, {255, 255, 255}}}},
    };
    return pictures;
}

// A road running into the distance below the horizon.
RGB RoadPixel(int x, int y, RGB sky) {
    if (y < 240) return sky;
    const double depth = (y - 240) / 240.0;
    // The road's half width grows in a straight line from 20 at the horizon to almost 320 at the
    // bottom; at row 360 the depth is 0.5 and the half width 170.
    const double half = 20 + 300 * depth;
    const double offset = std::abs(x - 320.0);
    if (offset > half) return {20, int(40 + 60 * depth), 20};
    // The logarithm makes the stripes shorter towards the horizon. Adding 0.02 keeps it finite in
    // row 240, where the depth is 0.
    const bool stripe = offset < 4 + 6 * depth && int(std::log(depth + 0.02) * 12) % 2 == 0;
    return stripe ? RGB{255, 230, 90} : RGB{60, 60, 70};
}

bool DrawFullPicture(FT_Face face, const FULL_PICTURE& spec, RGB_PICTURE* picture) {
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            // Dividing by 479 makes the last row reach the bottom colour exactly. Under a road
            // only the upper half of the gradient shows.
            const RGB sky{spec.top.r + (spec.bottom.r - spec.top.r) * y / 479, spec.top.g + (spec.bottom.g - spec.top.g) * y / 479,
                          spec.top.b + (spec.bottom.b - spec.top.b) * y / 479};
            picture->Set(x, y, spec.road ? RoadPixel(x, y, sky) : sky);
        }
    for (const PICTURE_TEXT& text : spec.texts) PrintOn(face, *picture, text.text, text.pixels, text.y, text.colour);
    return true;
}

bool WriteFullPictures(const std::filesystem::path& out) {
    FT_Library library;
    if (FT_Init_FreeType(&library)) return false;
    FT_Face face;
    bool ok = !FT_New_Face(library, GLYPH_FONT_FILE, 0, &face);
    // Stops at the first picture that cannot be written; those before it stay on disk.
    for (size_t i = 0; ok && i < FullPictures().size(); i++) {
        RGB_PICTURE picture;
        ok = DrawFullPicture(face, FullPictures()[i], &picture) &&
             WriteBytesTo(out / FullPictures()[i].file, BuildBitmapImage(picture.rgb));
    }
    // The face may be released only if it was opened. After a later failure FT_Done_FreeType
    // releases it, since it frees the faces still belonging to the library.
    if (ok) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok;
}

}  // namespace

const TSD_PALETTE_IMAGE& FrontEndPalette() {
    static const TSD_PALETTE_IMAGE palette = MakePalette();
    return palette;
}

// Writes a fixed header of 18 bytes, then 1028 bytes per palette, then the pages. The counts go
// first, so a reader knows how many of each follow.
std::string BuildTextureSetImage(const std::vector<TSD_PALETTE_IMAGE>& palettes, const std::vector<TSD_PAGE_IMAGE>& pages) {
    std::string out(TSD_MAGIC, 4);
    Put(out, 1.1f);
    Put(out, int16_t(0));
    Put(out, int16_t(0));
    Put(out, int16_t(TSD_PAGE_SIZE));
    Put(out, int16_t(pages.size()));
    Put(out, int16_t(palettes.size()));
    for (const TSD_PALETTE_IMAGE& palette : palettes) {
        Put(out, int16_t(0));
        Put(out, palette.slot);
        for (uint32_t colour : palette.colours) Put(out, colour);
    }
    for (const TSD_PAGE_IMAGE& page : pages) {
        Put(out, int16_t(0));
        std::string names;
        // Names are stored one after another, each ended by a zero byte, in the order the
        // rectangles' nameIndex counts them.
        for (const std::string& name : page.names) names += name + '\0';
        TSD_PAGE_HEADER header{};
        // Offsets count from the start of the page header, not from the two bytes put before it:
        // names come right after the header, then rectangles, then pixels. The writes below must
        // keep this order or the offsets point elsewhere.
        header.rectOffset = uint32_t(sizeof header + names.size());
        header.pixelOffset = header.rectOffset + uint32_t(page.rects.size() * sizeof(TSD_RECT));
        header.size = header.pixelOffset + TSD_PAGE_BYTES;
        header.rectCount = int16_t(page.rects.size());
        Put(out, header);
        out += names;
        for (const TSD_RECT& rect : page.rects) Put(out, rect);
        out.append(reinterpret_cast<const char*>(page.pixels.data()), page.pixels.size());
    }
    return out;
}

// The picture must hold 640 * 480 * 3 = 921600 bytes, which is not checked. With the 14-byte file
// header and the 40-byte information header the file has 921654 bytes.
std::string BuildBitmapImage(const std::vector<uint8_t>& rgb) {
    const uint32_t pixelBytes = 640 * 480 * 3;
    std::string out = "BM";
    Put(out, uint32_t(54 + pixelBytes));
    Put(out, uint32_t(0));
    Put(out, uint32_t(54));
    Put(out, uint32_t(40));
    Put(out, int32_t(640));
    Put(out, int32_t(480));
    Put(out, uint16_t(1));
    Put(out, uint16_t(24));
    Put(out, uint32_t(0));
    Put(out, pixelBytes);
    Put(out, int32_t(2835));
    Put(out, int32_t(2835));
    Put(out, uint32_t(0));
    Put(out, uint32_t(0));
    // A positive height means that the bottom row is stored first, and pixels are stored blue,
    // green, red. Bitmap rows must fill multiples of 4 bytes; 640 * 3 = 1920 does, so no padding
    // is written.
    for (int row = 479; row >= 0; row--)
        for (int x = 0; x < 640; x++) {
            const uint8_t* p = &rgb[(size_t(row) * 640 + size_t(x)) * 3];
            out += char(p[2]);
            out += char(p[1]);
            out += char(p[0]);
        }
    return out;
}

int BuildFrontEndPages(std::vector<TSD_PAGE_IMAGE>* pages) {
    PAGE_PACKER packer{pages};
    const char* const tiles[6] = {"bkgrnd1a.tga", "BKGRND1B", "BKGRND1C", "BKGRND1D", "BKGRND1E", "BKGRND1F"};
    for (int t = 0; t < 6; t++) {
        // Six tiles cover 640 x 384: columns of 256, 256 and 128, rows of 256 and 128. Tile 5
        // starts at (512, 256) and is 128 x 128. Tiles 3 and 4 fit one above the other on a page,
        // and the icons continue beside tile 5.
        const int left = (t % 3) * 256, top = (t / 3) * 256;
        packer.Add(tiles[t], BackgroundTile(left, top, t % 3 == 2 ? 128 : 256, t / 3 ? 128 : 256));
    }
    for (const ICON_KIND& kind : IconKinds) {
        packer.Add(std::string(kind.prefix) + "ICO1", Icon(kind.shape, kind.body, kind.detail, false));
        packer.Add(std::string(kind.prefix) + "ICO2", Icon(kind.shape, kind.body, kind.detail, true));
    }
    packer.Add("MCARICO3", Icon(VanShape, {255, 204, 0}, {30, 30, 30}, true));
    const char* const cities[4] = {"MIAMI", "SF", "LA", "NY"};
    const RGB lands[4] = {{90, 170, 90}, {150, 150, 110}, {200, 170, 100}, {120, 120, 130}};
    for (int c = 0; c < 4; c++) packer.Add(cities[c], CityMap(c, lands[c]));
    packer.Add("GARAGE", TrainingGround(false));
    packer.Add("DESERT", TrainingGround(true));
    // Car names count from 1, so index 0 is "PCAR1" and index 17 "PCAR18".
    for (int car = 0; car < 18; car++) packer.Add("PCAR" + std::to_string(car + 1), PlayerCar(car));
    // These pixels are taken over as palette indices without conversion, so the pictures must be
    // drawn for the front end's palette.
    for (const KIT_PICTURE& p : BuildOptionPictures()) packer.Add(p.name, IMAGE{p.width, p.height, p.pixels});
    return AddGlyphs(packer) ? 1 : 0;
}

int WriteFrontEndData(const char* outDir) {
    std::vector<TSD_PAGE_IMAGE> pages;
    // The pages are built before anything is written, so without the font no texture set is left
    // behind.
    if (!BuildFrontEndPages(&pages)) {
        std::fprintf(stderr, "varnix-datakit: cannot render the glyphs from %s\n", GLYPH_FONT_FILE);
        return 0;
    }
    // Both palettes have the same colours and differ only in the slot they are stored for.
    TSD_PALETTE_IMAGE menu = FrontEndPalette(), overlay = FrontEndPalette();
    menu.slot = 2;
    overlay.slot = 3;
    const std::filesystem::path out = outDir;
    if (!WriteBytesTo(out / "DATA" / "FRONTEND.TSD", BuildTextureSetImage({menu, overlay}, pages))) return 0;
    return WriteFullPictures(out) ? 1 : 0;
}
