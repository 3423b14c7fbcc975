// A floor strip sliding through the near plane and through the draw distance over three
// frames, drawn by the model drawing in clip modes 1 and 2 through the host's own
// "glide2x.dll" under both back-ends. Each expected picture stacks the lower halves of the
// three frames. The pixels asserted beside each comparison follow from the projection:
// screen row = 120 + y * 576 / z for a floor point y below the eye at depth z.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/3dfx/draw_model.h"
#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "Engine/polygon/polygons.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "packed_model.h"
#include "support/picture.h"
#include "world/lighting.h"
#include "world/models.h"

namespace {

constexpr int kCheckerPage = 2;
constexpr int kFrames = 3;
constexpr int kBandTop = 120;  // only the lower half of a frame shows the floor
constexpr int kBandHeight = 120;

int FindDeviceIndex(int32_t type) {
    SelectRenderDevice(0, 0, 0);
    for (int i = 0; i < RenderDeviceCount; i++)
        if (RenderDevices[i].type == type) return i;
    return -1;
}

bool Black(uint16_t pixel) { return pixel == 0; }

// Four quads in a row along z, textured and untextured gouraud in turn, so that a crack at a
// shared edge or a wrapped corner shows against the black background.
PackedModelSpec FloorStrip(float halfWidth, float length) {
    PackedModelSpec m;
    constexpr int kQuads = 4;
    for (int i = 0; i <= kQuads; i++) {
        const float z = length * float(i) / kQuads;
        m.vertices.push_back({-halfWidth, 0, z});
        m.vertices.push_back({halfWidth, 0, z});
    }
    for (int i = 0; i < kQuads; i++) {
        m.planes.push_back({0, 1, 0, 0});
        m.normals.push_back({0, 1, 0});
        PackedPolygon p;
        p.type = (i & 1) ? 3 : 5;
        p.page = kCheckerPage;
        const uint16_t a = uint16_t(2 * i);
        p.vertices = {a, uint16_t(a + 1), uint16_t(a + 3), uint16_t(a + 2)};
        p.normals = {uint16_t(i), uint16_t(i), uint16_t(i), uint16_t(i)};
        p.plane = uint16_t(i);
        p.texels = {{{0, 0}, {255, 0}, {255, 255}, {0, 255}}};
        p.colours = {{{200, 200, 200}, {200, 40, 40}, {40, 200, 40}, {40, 40, 200}}};
        m.polygons.push_back(p);
    }
    return m;
}

class ClipPicture : public testing::TestWithParam<int32_t> {
protected:
    void SetUp() override {
        for (int i = 0; i < SINE_TABLE_ENTRIES; i++) SineTable[i] = ComputeSineEntry(i & ANGLE_MASK);
        ShutdownRenderDevices();
        ScreenWidth = 320;
        ScreenHeight = 240;
        ViewWindowScale = 1.0f;
        FogOn = 0;
        savedDrawDistance_ = DrawDistance;
        const int device = FindDeviceIndex(GetParam());
        ASSERT_GE(device, 0);
        ASSERT_EQ(SelectRenderDevice(uint32_t(device), 0, 0), 1);
        ASSERT_EQ(InitRenderHardware(), 1);
        ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
        ASSERT_NE(BuildRotationTable(1), nullptr);
        CameraPosition = {0, 0, 0, 0};
        CameraAngles = {0, 0, 0};
        UpdateCameraMatrix();
        SetupViewFrustum();
        ClearDynamicLights();
        MirrorPass = 0;
        ResetTextureCache();
        pixels_.resize(256 * 256);
        for (int v = 0; v < 256; v++)
            for (int u = 0; u < 256; u++) pixels_[size_t(v * 256 + u)] = ((u / 32 + v / 32) & 1) ? 0x7fff : 0x2529;
        TexturePages[kCheckerPage].pixels = pixels_.data();
        LoadTexturePage16(kCheckerPage, nullptr);
        ASSERT_NE(TexturePages[kCheckerPage].slot, NO_TEXTURE_SLOT);
    }
    void TearDown() override {
        DrawDistance = savedDrawDistance_;
        FreeModelArena();
        FreeRotationTable();
        CloseScreen();
        ShutdownRenderDevices();
    }

    MODEL* Load(const PackedModelSpec& model) {
        const std::vector<uint8_t> lump = WriteModelLump({WritePackedModel(model)});
        EXPECT_EQ(UnpackModels(lump.data(), lump.size()), 1);
        return ModelTable[0];
    }

    // Draws the model once per start depth, each on a cleared screen, and keeps the lower half.
    Picture Slide(MODEL* m, float below, const float (&starts)[kFrames], int32_t clipMode) {
        MATRIX identity;
        IdentityMatrix(&identity);
        Picture out;
        out.width = 320;
        out.height = kBandHeight * kFrames;
        for (float start : starts) {
            ClearScreen();
            const float position[3] = {0, below, start};
            DrawModel(m, &identity, position, clipMode);
            FRAME_BUFFER_INFO info{};
            info.lfb.size = sizeof info.lfb;
            EXPECT_EQ(LockFrameBuffer(GR_BUFFER_BACKBUFFER, &info), 1);
            const Picture band = CopyPicture(static_cast<const uint16_t*>(info.lfb.lfbPtr),
                                             int(info.lfb.strideInBytes / 2), 0, kBandTop, 320, kBandHeight);
            UnlockFrameBuffer(GR_BUFFER_BACKBUFFER);
            out.pixels.insert(out.pixels.end(), band.pixels.begin(), band.pixels.end());
        }
        return out;
    }

    // A pixel of frame f at screen position (x, y).
    static uint16_t At(const Picture& p, int f, int x, int y) { return p.At(x, f * kBandHeight + y - kBandTop); }

    // Rows from..to of frame f are covered in three columns across the screen: no crack at a
    // shared edge, no hole at a cut.
    static testing::AssertionResult Covered(const Picture& p, int f, int from, int to) {
        for (int y = from; y <= to; y++)
            for (int x : {3, 160, 316})
                if (Black(At(p, f, x, y))) return testing::AssertionFailure() << "hole at " << x << "," << y;
        return testing::AssertionSuccess();
    }

    static std::string PictureName(const char* scene) {
        return std::string(GetParam() == RENDER_DEVICE_D3D ? "engine_clip_d3d_" : "engine_clip_") + scene;
    }

    float savedDrawDistance_ = 0;
    std::vector<uint16_t> pixels_;
};

// 30 below the eye, 1000 long: ahead of the plane, starting on it, and reaching behind it.
TEST_P(ClipPicture, FloorSlidesThroughTheNearPlane) {
    MODEL* m = Load(FloorStrip(300, 1000));
    const float starts[kFrames] = {300, 50, -400};
    const Picture p = Slide(m, 30, starts, 1);
    EXPECT_TRUE(MatchesPicture(PictureName("near"), p));
    // Frame 0 ends at row 120 + 30 x 576 / 300 = 177.6 and its far edge is at row 133.
    EXPECT_FALSE(Black(At(p, 0, 160, 150)));
    EXPECT_TRUE(Black(At(p, 0, 160, 200)));
    EXPECT_TRUE(Black(At(p, 0, 160, 125)));
    // Frames 1 and 2 reach the bottom row across the whole width; nothing wraps above the far
    // edge (rows 136.5 and 148.8).
    for (int f = 1; f < kFrames; f++) {
        EXPECT_FALSE(Black(At(p, f, 160, 236))) << f;
        EXPECT_FALSE(Black(At(p, f, 3, 236))) << f;
        EXPECT_FALSE(Black(At(p, f, 316, 236))) << f;
        EXPECT_TRUE(Black(At(p, f, 160, 128))) << f;
    }
    EXPECT_FALSE(Black(At(p, 2, 160, 160)));
    // The floor is as wide as the screen from row 136 on.
    EXPECT_TRUE(Covered(p, 0, 137, 176));
    EXPECT_TRUE(Covered(p, 1, 137, 239));
    EXPECT_TRUE(Covered(p, 2, 149, 239));
}

// 300 below the eye, 2000 long, the draw distance at 2500 (row 189.1): wholly inside, cut,
// and mostly beyond.
TEST_P(ClipPicture, FloorSlidesThroughTheDrawDistance) {
    MODEL* m = Load(FloorStrip(2000, 2000));
    DrawDistance = 2500;
    const float starts[kFrames] = {300, 1200, 2200};
    const Picture p = Slide(m, 300, starts, 2);
    EXPECT_TRUE(MatchesPicture(PictureName("far"), p));
    // Frame 0: the far edge at 2300 lies at row 195.1.
    EXPECT_FALSE(Black(At(p, 0, 160, 200)));
    EXPECT_TRUE(Black(At(p, 0, 160, 190)));
    // Frame 1: cut at row 189.1; the far quad is untextured gouraud and still drawn.
    EXPECT_FALSE(Black(At(p, 1, 160, 192)));
    EXPECT_TRUE(Black(At(p, 1, 160, 185)));
    // Frame 2: only the band from 2200 (row 198.5) to the cut is left.
    EXPECT_FALSE(Black(At(p, 2, 160, 194)));
    EXPECT_TRUE(Black(At(p, 2, 160, 205)));
    EXPECT_TRUE(Black(At(p, 2, 160, 185)));
    EXPECT_TRUE(Covered(p, 0, 196, 239));
    EXPECT_TRUE(Covered(p, 1, 190, 239));
    EXPECT_TRUE(Covered(p, 2, 190, 197));
}

INSTANTIATE_TEST_SUITE_P(Devices, ClipPicture, testing::Values(RENDER_DEVICE_GLIDE, RENDER_DEVICE_D3D),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return std::string(info.param == RENDER_DEVICE_D3D ? "Direct3D" : "Glide");
                         });

}  // namespace
