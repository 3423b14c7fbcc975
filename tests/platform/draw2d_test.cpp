// 2D drawing through the host's Glide library: the render-state calls and vertices each shape
// sends (recorded on their way to the library), the pictures they make, the loading bar as a
// level load shows it, and the grid dump.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "frontend/config.h"
#include "platform/draw2d.h"
#include "platform/file.h"
#include "platform/general.h"
#include "platform/startup.h"
#include "support/picture.h"
#include "support/testdir.h"
#include "world/textures.h"

namespace {

constexpr uint16_t kBlack = 0x0000;
constexpr uint16_t kRed = 0xf800;
constexpr uint16_t kGreen = 0x07e0;
constexpr uint16_t kBlue = 0x001f;
constexpr uint16_t kWhite = 0xffff;

// The corners are stored by value, so a record stays as it was sent even if the caller reuses its
// vertices.
struct Triangle {
    GrVertex a, b, c;
};

RENDER_INTERFACE Library;  // the slots as the library filled them
std::vector<std::string> StateCalls;
std::vector<Triangle> Triangles;

// The recorders replace slots of RenderInterface in Open and pass each call on through Library;
// going through RenderInterface would lead straight back here. This one logs function and factor
// and leaves out the other three arguments.
void RecordCombine(GrEnum function, GrEnum factor, GrEnum local, GrEnum other, FxBool invert) {
    StateCalls.push_back("combine " + std::to_string(function) + "," + std::to_string(factor));
    Library.grColorCombine(function, factor, local, other, invert);
}

void RecordBlend(GrEnum rgbSource, GrEnum rgbDestination, GrEnum alphaSource, GrEnum alphaDestination) {
    StateCalls.push_back("blend " + std::to_string(rgbSource) + "," + std::to_string(rgbDestination) + "," +
                         std::to_string(alphaSource) + "," + std::to_string(alphaDestination));
    Library.grAlphaBlendFunction(rgbSource, rgbDestination, alphaSource, alphaDestination);
}

void RecordTexSource(GrChipID_t tmu, FxU32 address, FxU32 evenOdd, GrTexInfo* info) {
    StateCalls.push_back("texture " + std::to_string(address));
    Library.grTexSource(tmu, address, evenOdd, info);
}

// Triangles are recorded before the clip, so one wholly outside the window counts too.
void RecordTriangle(const GrVertex* a, const GrVertex* b, const GrVertex* c) {
    Triangles.push_back({*a, *b, *c});
    Library.guDrawTriangleWithClip(a, b, c);
}

constexpr int kSpritePage = 4;

class Draw2DTest : public testing::Test {
protected:
    void SetUp() override { Open(128, 96); }

    void TearDown() override {
        Close();
        FreeMemory(nullptr);
    }

    // The smallest full-screen mode is 320 x 240; pictures are cut from its top-left corner, and
    // the clip window is the picture.
    void Open(int width, int height) {
        ShutdownRenderDevices();
        ScreenWidth = 320;
        ScreenHeight = 240;
        ASSERT_EQ(SelectRenderDevice(0, 0, 0), 1);
        ASSERT_EQ(InitRenderHardware(), 1);
        ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
        GlideActive = 1;
        // With no blend known, the first shape of a test has to send its blend call.
        CurrentBlendMode = BLEND_MODE_UNSET;
        RenderInterface.grClipWindow(0, 0, FxU32(width), FxU32(height));
        // Copied once the hardware and screen are up and the slots hold the library's functions,
        // and before four of them are replaced.
        Library = RenderInterface;
        RenderInterface.grColorCombine = RecordCombine;
        RenderInterface.grAlphaBlendFunction = RecordBlend;
        RenderInterface.grTexSource = RecordTexSource;
        RenderInterface.guDrawTriangleWithClip = RecordTriangle;
        StateCalls.clear();
        Triangles.clear();
        pictureWidth = width;
        pictureHeight = height;
    }

    void Close() {
        // The library's own slots return first, so closing is not recorded and no slot is left
        // pointing at a recorder.
        RenderInterface = Library;
        CloseScreen();
        ShutdownRenderDevices();
        GlideActive = 0;
    }

    // The default is the back buffer because the shapes are drawn without a swap. The picture is a
    // copy and stays usable after the unlock; the stride is turned from bytes into 16-bit pixels.
    Picture Frame(int buffer = GR_BUFFER_BACKBUFFER) {
        FRAME_BUFFER_INFO info{};
        info.lfb.size = sizeof info.lfb;
        EXPECT_EQ(LockFrameBuffer(buffer, &info), 1);
        Picture picture = CopyPicture(static_cast<const uint16_t*>(info.lfb.lfbPtr), int(info.lfb.strideInBytes / 2),
                                      0, 0, pictureWidth, pictureHeight);
        UnlockFrameBuffer(buffer);
        return picture;
    }

    // A 16-bit page of 16 x 8 texel tiles: red, green, blue and white quarters with a black
    // texel in each tile's top-left corner.
    void LoadSpritePage() {
        ResetTextureCache();
        // TexturePages is given a pointer into texels, so the vector is a member that lives as
        // long as the test and is not resized after this.
        texels.assign(256 * 256, 0);
        const uint16_t quarters[4] = {0x7c00, 0x03e0, 0x001f, 0x7fff};
        for (int y = 0; y < 256; y++)
            for (int x = 0; x < 256; x++) {
                // The right half adds 1 and the lower half 2: texel (10, 5) gets quarter 3, white.
                const int quarter = (x % 16 >= 8 ? 1 : 0) + (y % 8 >= 4 ? 2 : 0);
                texels[y * 256 + x] = (x % 16 == 0 && y % 8 == 0) ? 0 : quarters[quarter];
            }
        TexturePages[kSpritePage].pixels = texels.data();
        LoadTexturePage16(kSpritePage, nullptr);
        ASSERT_NE(TexturePages[kSpritePage].info, nullptr);
    }

    int pictureWidth = 0, pictureHeight = 0;
    std::vector<uint16_t> texels;
};

// These must match the recorders' text to the letter: function and factor for a combine, the four
// arguments in call order for a blend.
const std::string kCombineVertex = "combine 1,0";
const std::string kCombineTexture = "combine 3,1";
const std::string kBlendOpaque = "blend 4,0,4,0";
const std::string kBlendAdditive = "blend 4,4,0,0";
const std::string kBlendDarkenColour = "blend 0,6,4,0";

void ExpectCorner(const GrVertex& v, float x, float y, const char* what) {
    EXPECT_FLOAT_EQ(v.x, x) << what;
    EXPECT_FLOAT_EQ(v.y, y) << what;
}

// Three rectangles send the combine three times. The blend goes out twice: the second rectangle
// finds the opaque one already set, and the translucent one changes it to additive.
TEST_F(Draw2DTest, FlatRectanglesSetTheCombineEveryTimeAndTheBlendOnlyWhenItChanges) {
    DrawSolidRect(10, 20, 30, 40, 0xff0000);
    DrawSolidRect(50, 20, 10, 10, 0x00ff00);
    DrawTranslucentRect(0, 0, 4, 4, 0x101010);
    EXPECT_EQ(StateCalls, (std::vector<std::string>{kCombineVertex, kBlendOpaque, kCombineVertex, kCombineVertex,
                                                    kBlendAdditive}));
    EXPECT_EQ(CurrentColorCombine, -1) << "forgotten for the next drawer";
    EXPECT_EQ(CurrentBlendMode, BLEND_ADDITIVE);

    ASSERT_EQ(Triangles.size(), 6u);
    const Triangle& first = Triangles[0];
    const Triangle& second = Triangles[1];
    // Width and height are added to the corner: 10 + 30 = 40 and 20 + 40 = 60. Both triangles
    // share the diagonal from top left to bottom right.
    ExpectCorner(first.a, 10, 20, "TL");
    ExpectCorner(first.b, 40, 60, "BR");
    ExpectCorner(first.c, 10, 60, "BL");
    ExpectCorner(second.a, 10, 20, "TL");
    ExpectCorner(second.b, 40, 20, "TR");
    ExpectCorner(second.c, 40, 60, "BR");
    EXPECT_FLOAT_EQ(first.a.r, 255.0f);
    EXPECT_FLOAT_EQ(first.a.g, 0.0f);
    EXPECT_FLOAT_EQ(Triangles[2].b.g, 255.0f);
}

TEST_F(Draw2DTest, VerticesCarryTheNearestDepthOfEitherBackEnd) {
    // The vertices carry 1/w: 1 for Glide and 1/64 when GlideActive is 0. The flag alone decides,
    // so one open device serves both cases.
    const struct {
        int glide;
        float oow;
    } cases[] = {{1, 1.0f}, {0, 1.0f / 64.0f}};
    for (const auto& c : cases) {
        GlideActive = c.glide;
        Triangles.clear();
        DrawSolidRect(0, 0, 8, 8, 0xffffff);
        DrawCornerColourRect(0, 0, 8, 8, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
        for (const Triangle& t : Triangles)
            for (const GrVertex* v : {&t.a, &t.b, &t.c}) EXPECT_FLOAT_EQ(v->oow, c.oow) << c.glide;
    }
}

TEST_F(Draw2DTest, ShadedRectanglesTakeTheirCornerColours) {
    // Top-left red, bottom-right blue, bottom-left green, top-right white.
    DrawCornerColourRect(4, 4, 8, 8, 255, 0, 0, 0, 0, 255, 0, 255, 0, 255, 255, 255);
    ASSERT_EQ(Triangles.size(), 2u);
    const Triangle& upper = Triangles[1];
    ExpectCorner(upper.a, 4, 4, "TL");
    ExpectCorner(upper.b, 12, 12, "BR");
    ExpectCorner(upper.c, 12, 4, "TR");
    EXPECT_FLOAT_EQ(upper.a.r, 255.0f);
    EXPECT_FLOAT_EQ(upper.b.b, 255.0f);
    EXPECT_FLOAT_EQ(upper.c.g, 255.0f);
    EXPECT_FLOAT_EQ(Triangles[0].c.g, 255.0f) << "bottom-left green";
    EXPECT_FLOAT_EQ(Triangles[0].c.r, 0.0f);

    Triangles.clear();
    // This call takes packed colours clockwise from the top left, not in the order used above. Its
    // coordinates belong to a 640 x 480 virtual screen and are halved here: 640, 480 lands on 320,
    // 240.
    DrawCornerColourRectScaled(0, 0, 640, 480, 0xff0000, 0xffffff, 0x0000ff, 0x00ff00);
    ASSERT_EQ(Triangles.size(), 2u);
    ExpectCorner(Triangles[0].b, 320, 240, "BR on the whole screen");
    EXPECT_FLOAT_EQ(Triangles[1].c.g, 255.0f) << "top-right white";
    EXPECT_FLOAT_EQ(Triangles[0].c.r, 0.0f) << "bottom-left green";
}

TEST_F(Draw2DTest, RectanglesArePaintedAndCutAtTheClipWindow) {
    DrawSolidRect(8, 8, 40, 24, 0xff0000);
    DrawTranslucentRect(32, 16, 32, 32, 0x0000ff);     // added over the red and the black
    DrawSolidRect(100, 70, 100, 100, 0x00ff00);        // past the clip window's corner
    DrawSolidRect(200, 8, 20, 20, 0xffffff);           // wholly outside
    DrawSolidRect(8, 50, 0, 20, 0xffffff);             // no width
    DrawCornerColourRect(8, 56, 32, 32, 255, 0, 0, 0, 0, 255, 0, 255, 0, 255, 255, 255);
    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("draw2d_rectangles", frame));
    // The red covers x 8-47 and y 8-31, the blue x 32-63 and y 16-47. So (31, 31) is red alone,
    // (47, 31) is both, (48, 8) is just past the red and (60, 40) is blue added to black.
    EXPECT_EQ(frame.At(8, 8), kRed);
    EXPECT_EQ(frame.At(31, 31), kRed);
    EXPECT_EQ(frame.At(47, 31), kRed | kBlue);
    EXPECT_EQ(frame.At(48, 8), kBlack);
    EXPECT_EQ(frame.At(40, 20), kRed | kBlue);
    EXPECT_EQ(frame.At(60, 40), kBlue);
    // The green rectangle would run to 200, 170, but the clip window is 128 x 96, so (127, 95) is
    // the last pixel it can reach.
    EXPECT_EQ(frame.At(127, 95), kGreen);
    EXPECT_EQ(frame.At(100, 70), kGreen);
    EXPECT_EQ(frame.At(8, 50), kBlack);
    EXPECT_EQ(frame.At(8, 56), kRed) << "the shaded rectangle's top-left corner";
}

TEST_F(Draw2DTest, TheSplitGradientRunsFromTheEdgesToTheMiddleLine) {
    // The colours go to the top left, bottom right, bottom left and top right of the upper half,
    // which ends at the middle line y = 20. The lower half mirrors it: 10 and 40 move to the edge
    // y = 40, while 20 and 30 stay on the middle line.
    DrawSplitGradientRect(0, 0, 100, 40, 10, 0, 0, 20, 0, 0, 30, 0, 0, 40, 0, 0);
    EXPECT_EQ(StateCalls, (std::vector<std::string>{kCombineVertex, kBlendOpaque}));
    ASSERT_EQ(Triangles.size(), 4u);
    const struct {
        int triangle;
        float x, y, red;
    } corners[] = {
        {0, 0, 0, 10},   {0, 100, 20, 20}, {0, 0, 20, 30},   {1, 0, 0, 10},   {1, 100, 20, 20}, {1, 100, 0, 40},
        {2, 0, 40, 10},  {2, 100, 20, 20}, {2, 0, 20, 30},   {3, 0, 40, 10},  {3, 100, 20, 20}, {3, 100, 40, 40},
    };
    for (size_t i = 0; i < std::size(corners); i++) {
        const Triangle& t = Triangles[size_t(corners[i].triangle)];
        const GrVertex& v = i % 3 == 0 ? t.a : i % 3 == 1 ? t.b : t.c;
        EXPECT_FLOAT_EQ(v.x, corners[i].x) << i;
        EXPECT_FLOAT_EQ(v.y, corners[i].y) << i;
        EXPECT_FLOAT_EQ(v.r, corners[i].red) << i;
    }
}

TEST_F(Draw2DTest, TheLoadingBarShowsTheShareReadOnTheNextFrame) {
    BeginLoadProgress(1000000, 8, 40, 112, 16);
    LoadProgressBytes = 250000;
    ClearColourBuffer = 1;
    DrawLoadProgress();
    EndLoadProgress();
    // DrawLoadProgress puts its frame on the screen itself, so the bar is read from the front
    // buffer.
    const Picture frame = Frame(GR_BUFFER_FRONTBUFFER);
    EXPECT_TRUE(MatchesPicture("draw2d_loading_bar", frame));
    // Pixel centres half a pixel from the middle line get 255 x 7.5 / 8 = 239 of green (59 in six
    // bits); half a pixel from the top edge 255 x 0.5 / 8 = 15 (3).
    EXPECT_EQ(frame.At(8, 47), 59 << 5) << "above the middle line";
    EXPECT_EQ(frame.At(8, 48), 59 << 5) << "below it";
    EXPECT_EQ(frame.At(8, 40), 3 << 5) << "the top edge";
    EXPECT_EQ(frame.At(8, 55), 3 << 5) << "the bottom edge";
    EXPECT_EQ(frame.At(8, 39), kBlack);
    EXPECT_EQ(frame.At(35, 48), 59 << 5) << "a quarter of 112 pixels is 28";
    EXPECT_EQ(frame.At(36, 48), kBlack);
}

TEST_F(Draw2DTest, SpritesShowTheirRecordTintedAndBlended) {
    LoadSpritePage();
    const TEXTURE_DETAIL tile = {"TILE", kSpritePage, 32, 16, 16, 8, {}};
    DrawSprite(8, 8, 2.0f, 2.0f, &tile, 255, 255, 255, 0);
    // At scale 2 the 16 x 8 tile covers 32 x 16 pixels, from 8, 8 to 40, 24. The texture
    // coordinates lie half a texel inside the tile, 32 + 0.5 to 48 - 0.5, which keeps neighbouring
    // tiles from bleeding in.
    ASSERT_EQ(Triangles.size(), 2u);
    const struct {
        const GrVertex& vertex;
        float x, y, s, t;
    } corners[] = {
        {Triangles[0].a, 8, 8, 32.5f, 16.5f},  {Triangles[0].b, 40, 8, 47.5f, 16.5f},
        {Triangles[0].c, 40, 24, 47.5f, 23.5f}, {Triangles[1].b, 8, 24, 32.5f, 23.5f},
    };
    for (const auto& c : corners) {
        EXPECT_FLOAT_EQ(c.vertex.x, c.x);
        EXPECT_FLOAT_EQ(c.vertex.y, c.y);
        EXPECT_FLOAT_EQ(c.vertex.tmuvtx[0].sow, c.s);
        EXPECT_FLOAT_EQ(c.vertex.tmuvtx[0].tow, c.t);
    }
    DrawSprite(48, 8, 1.0f, 1.0f, &tile, 255, 0, 0, 3);    // red only, added
    DrawSprite(8, 40, 1.0f, 2.0f, &tile, 255, 255, 255, 2);  // darkens the black: nothing shows
    DrawSolidRect(72, 40, 40, 24, 0x808080);
    DrawSprite(80, 44, 1.0f, 1.0f, &tile, 255, 255, 255, 2);
    // Unlike the rectangles, a sprite sends the combine only when it changed. The second and third
    // find combine and page in place and send just their blend. The grey rectangle leaves
    // CurrentColorCombine at -1, so the last sprite must send its combine again, but not its page.
    EXPECT_EQ(StateCalls, (std::vector<std::string>{kCombineTexture, kBlendOpaque,
                                                    "texture " + std::to_string(TexturePages[kSpritePage].address),
                                                    kBlendAdditive, kBlendDarkenColour, kCombineVertex, kBlendOpaque,
                                                    kCombineTexture, kBlendDarkenColour}))
        << "the page stays selected across the untextured rectangle";
    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("draw2d_sprites", frame));
    // Pixel (10, 10) lies 2 pixels into the sprite, which at scale 2 is texel (1, 1); (38, 22) is
    // texel (15, 7), the last of the tile.
    EXPECT_EQ(frame.At(10, 10), kRed) << "the red quarter, scaled 2";
    EXPECT_EQ(frame.At(30, 10), kGreen);
    EXPECT_EQ(frame.At(10, 20), kBlue);
    EXPECT_EQ(frame.At(38, 22), kWhite);
    // At scale 1, (58, 14) is texel (10, 6) in the white quarter, and (60, 10) is texel (12, 2) in
    // the green one, of which a red tint leaves nothing.
    EXPECT_EQ(frame.At(58, 14), kRed) << "the white quarter tinted red";
    EXPECT_EQ(frame.At(60, 10), kBlack) << "green tinted red is black, added";
    EXPECT_EQ(frame.At(10, 44), kBlack);
}

TEST_F(Draw2DTest, SpritesUnderDirect3DKeepTexelsOverDepth) {
    LoadSpritePage();
    GlideActive = 0;
    const TEXTURE_DETAIL tile = {"TILE", kSpritePage, 32, 16, 16, 8, {}};
    DrawSprite(8, 8, 2.0f, 2.0f, &tile, 255, 255, 255, 0);
    ASSERT_EQ(Triangles.size(), 2u);
    const GrVertex& corner = Triangles[0].b;
    EXPECT_FLOAT_EQ(corner.oow, 1.0f / 64.0f);
    // The coordinates are sent already multiplied by 1/w, here 47.5 / 64 = 0.742; dividing by oow
    // gives the texel back.
    EXPECT_FLOAT_EQ(corner.tmuvtx[0].sow / corner.oow, 47.5f);
    EXPECT_FLOAT_EQ(corner.tmuvtx[0].tow / corner.oow, 16.5f);
}

TEST_F(Draw2DTest, ASpriteModeBeyondTheFourKeepsTheBlendLastSet) {
    LoadSpritePage();
    const TEXTURE_DETAIL tile = {"TILE", kSpritePage, 0, 0, 16, 8, {}};
    DrawSprite(0, 0, 1, 1, &tile, 255, 255, 255, 3);
    // The first sprite has set combine, page and additive blend, so the second has nothing to
    // send. It is still drawn: two sprites make four triangles.
    StateCalls.clear();
    DrawSprite(0, 0, 1, 1, &tile, 255, 255, 255, 7);
    EXPECT_EQ(StateCalls, std::vector<std::string>{});
    EXPECT_EQ(CurrentBlendMode, BLEND_ADDITIVE);
    EXPECT_EQ(Triangles.size(), 4u);
}

TEST_F(Draw2DTest, APageWithoutTextureMemoryIsNotShown) {
    ResetTextureCache();
    const TEXTURE_DETAIL tile = {"TILE", 9, 0, 0, 16, 8, {}};
    DrawSprite(0, 0, 1, 1, &tile, 255, 255, 255, 0);
    EXPECT_TRUE(Triangles.empty());
}

TEST(VirtualScreen, CornersMapTowardTheCentreWithTheViewWindow) {
    // A point is scaled about the centre: x = 0 at width 800 and scale 0.5 gives 400 - 320 x 1.25
    // x 0.5 = 200. The virtual centre 320, 240 stays in the middle at any scale.
    const struct {
        int width, height;
        float scale, x, y, screenX, screenY;
    } cases[] = {
        {800, 600, 1.0f, 320, 240, 400, 300}, {800, 600, 1.0f, 0, 0, 0, 0},     {800, 600, 0.5f, 0, 0, 200, 150},
        {800, 600, 0.5f, 640, 480, 600, 450}, {320, 240, 0.5f, 320, 240, 160, 120},
    };
    for (const auto& c : cases) {
        ScreenWidth = c.width;
        ScreenHeight = c.height;
        ViewWindowScale = c.scale;
        float x = c.x, y = c.y;
        MapVirtualCoords(&x, &y);
        EXPECT_FLOAT_EQ(x, c.screenX) << c.width << " " << c.scale;
        EXPECT_FLOAT_EQ(y, c.screenY) << c.width << " " << c.scale;
    }
    // Later tests in the program share these globals, so they get 640 x 480 at full scale.
    ScreenWidth = 640;
    ScreenHeight = 480;
    ViewWindowScale = 1.0f;
}

class GridDumpTest : public testing::Test {
protected:
    // Tracking starts afresh, so MemoryInUse at the end counts what the dump left unfreed.
    void SetUp() override { InitMemoryTracking(); }
    TestDirectory dir;
};

uint32_t Read32(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

TEST_F(GridDumpTest, CellsBecomeColourIndicesInPaddedRows) {
    // Negative cells become 0, those from 0 to 0x3fff become 1, exactly 0x4000 becomes 4 and
    // larger ones 2. The first grid row also comes first in the file.
    const int16_t grid[] = {-1, 0, 0x3fff, 0x4000, 0x4001, 0x7fff, -32768, 5, 6, 7};
    ASSERT_EQ(DumpGridBmp("grid.bmp", grid, 5, 2), 1);
    const std::string bytes = ReadBytes("grid.bmp");
    // Headers of 14 + 40 bytes and 256 palette entries of 4 make 1078. Each row of 5 bytes is
    // padded to 8.
    ASSERT_EQ(bytes.size(), 1078u + 2 * 8);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(Read32(bytes, 2), bytes.size());
    EXPECT_EQ(Read32(bytes, 10), 1078u);
    EXPECT_EQ(Read32(bytes, 18), 5u);
    EXPECT_EQ(Read32(bytes, 22), 2u);
    EXPECT_EQ(Read32(bytes, 34), 16u);
    EXPECT_EQ(bytes.substr(1078, 8), std::string("\0\1\1\4\2\0\0\0", 8));
    EXPECT_EQ(bytes.substr(1086, 5), std::string("\2\0\1\1\1", 5));
    // Entry 2 of the palette is red (blue, green, red, 0); the 16 colours repeat.
    EXPECT_EQ(bytes.substr(54 + 2 * 4, 4), std::string("\0\0\xff\0", 4));
    EXPECT_EQ(bytes.substr(54 + 18 * 4, 4), std::string("\0\0\xff\0", 4));
    EXPECT_EQ(MemoryInUse, 0);
}

}  // namespace
