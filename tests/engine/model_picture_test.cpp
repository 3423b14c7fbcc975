// Small models drawn by the model drawing through the polygon routines and the host's own
// "glide2x.dll", compared with the expected pictures in tests/pictures. The pixel values
// asserted beside each comparison are worked out by hand from the colours and blend modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/3dfx/draw_model.h"
#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "Engine/polygon/polygons.h"
#include "Engine/polygon/shine.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "packed_model.h"
#include "support/picture.h"
#include "vehicles/car_models.h"
#include "world/lighting.h"
#include "world/models.h"

namespace {

constexpr int kCheckerPage = 2;
constexpr int kShinePage = 4;

struct Rgb {
    int r, g, b;
};

Rgb Channels(uint16_t p) { return {(p >> 11) << 3, ((p >> 5) & 63) << 2, (p & 31) << 3}; }

// Within one step of 5-6-5 of each expected channel.
testing::AssertionResult Near(uint16_t pixel, Rgb want) {
    const Rgb got = Channels(pixel);
    if (std::abs(got.r - want.r) <= 8 && std::abs(got.g - want.g) <= 4 && std::abs(got.b - want.b) <= 8)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "pixel " << got.r << "," << got.g << "," << got.b << " wants " << want.r
                                       << "," << want.g << "," << want.b;
}

// The device of a type: its place in the list depends on the devices listed before it.
int FindDeviceIndex(int32_t type) {
    SelectRenderDevice(0, 0, 0);
    for (int i = 0; i < RenderDeviceCount; i++)
        if (RenderDevices[i].type == type) return i;
    return -1;
}

// Every scene is drawn through both back-ends' polygon routines, each against its own pictures.
class ModelPicture : public testing::TestWithParam<int32_t> {
protected:
    void SetUp() override {
        for (int i = 0; i < SINE_TABLE_ENTRIES; i++) SineTable[i] = ComputeSineEntry(i & ANGLE_MASK);
        ShutdownRenderDevices();
        ScreenWidth = 320;
        ScreenHeight = 240;
        ViewWindowScale = 1.0f;
        FogOn = 0;
        const int device = FindDeviceIndex(GetParam());
        ASSERT_GE(device, 0);
        ASSERT_EQ(SelectRenderDevice(uint32_t(device), 0, 0), 1);
        ASSERT_EQ(IsD3DDevice(), GetParam() == RENDER_DEVICE_D3D ? 1 : 0);
        ASSERT_EQ(InitRenderHardware(), 1);
        ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
        ClearScreen();
        ASSERT_NE(BuildRotationTable(1), nullptr);
        CameraPosition = {0, 0, 0, 0};
        CameraAngles = {0, 0, 0};
        UpdateCameraMatrix();
        SetupViewFrustum();
        LightDirection = {0.0f, 0.6f, 0.8f, 0};
        AmbientLight = 0.4f;
        ClearDynamicLights();
        MirrorPass = 0;
        ResetTextureCache();
        LoadPage(kCheckerPage, [](int u, int v) { return ((u / 32 + v / 32) & 1) ? 0x7fff : 0x2529; });
        LoadPage(kShinePage, [](int u, int) { return uint16_t((u / 8) << 10 | (u / 8) << 5 | (u / 8)); });
    }
    void TearDown() override {
        FreeModelArena();
        FreeRotationTable();
        CloseScreen();
        ShutdownRenderDevices();
        CarShineTexture = nullptr;
        CarShineEnabled = 0;
    }

    template <typename F>
    void LoadPage(int page, F texel) {
        std::vector<uint16_t>& pixels = pages_[page];
        pixels.resize(256 * 256);
        for (int v = 0; v < 256; v++)
            for (int u = 0; u < 256; u++) pixels[size_t(v * 256 + u)] = uint16_t(texel(u, v));
        TexturePages[page].pixels = pixels.data();
        LoadTexturePage16(page, nullptr);
        ASSERT_NE(TexturePages[page].slot, NO_TEXTURE_SLOT);
    }

    // Each spec becomes a level model, in order.
    std::vector<MODEL*> Load(const std::vector<PackedModelSpec>& specs) {
        std::vector<std::vector<uint8_t>> records;
        for (const auto& s : specs) records.push_back(WritePackedModel(s));
        const std::vector<uint8_t> lump = WriteModelLump(records);
        EXPECT_EQ(UnpackModels(lump.data(), lump.size()), int32_t(specs.size()));
        return std::vector<MODEL*>(ModelTable, ModelTable + specs.size());
    }

    static MATRIX Turned(int16_t pitch, int16_t yaw) {
        MATRIX m;
        const ANGLES angles{pitch, yaw, 0};
        MatrixFromAngles(&m, &angles);
        return m;
    }

    static std::string PictureName(const char* scene) {
        return std::string(GetParam() == RENDER_DEVICE_D3D ? "engine_d3d_" : "engine_") + scene;
    }

    Picture Frame() {
        FRAME_BUFFER_INFO info{};
        info.lfb.size = sizeof info.lfb;
        EXPECT_EQ(LockFrameBuffer(GR_BUFFER_BACKBUFFER, &info), 1);
        Picture picture = CopyPicture(static_cast<const uint16_t*>(info.lfb.lfbPtr),
                                      int(info.lfb.strideInBytes / 2), 0, 0, 320, 240);
        UnlockFrameBuffer(GR_BUFFER_BACKBUFFER);
        return picture;
    }

    std::vector<uint16_t> pages_[8];
};

PackedModelSpec Cube(uint8_t type, uint16_t flags = 0) {
    PackedModelSpec m = CubeModel(type);
    m.flags = flags;
    for (auto& p : m.polygons) p.page = kCheckerPage;
    return m;
}

// Flat on the left, gouraud on the right: the flat cube shows its face colour at its centre,
// the gouraud cube a corner colour at each corner.
TEST_P(ModelPicture, FlatAndGouraudCubes) {
    std::vector<MODEL*> m = Load({Cube(1), Cube(3)});
    const MATRIX turn = Turned(300, 500);
    const float left[3] = {-150, 0, 1000}, right[3] = {150, 0, 1000};
    DrawModel(m[0], &turn, left, 0);
    DrawModel(m[1], &turn, right, 0);
    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture(PictureName("flat_gouraud"), frame));
    // Screen x of a camera point: 160 + x * 0.5 * 1152 / z.
    EXPECT_TRUE(Near(frame.At(160 - 86, 120), {200, 40, 40}));
    EXPECT_TRUE(Near(frame.At(5, 5), {0, 0, 0}));
}

// A textured cube, and a lit textured cube with a red dynamic light close to its front.
TEST_P(ModelPicture, TexturedAndDynamicallyLitCubes) {
    std::vector<MODEL*> m = Load({Cube(5), Cube(21, MODEL_LIT)});
    const MATRIX turn = Turned(0, 400);
    const float left[3] = {-150, 0, 1000}, right[3] = {150, 0, 1000};
    DrawModel(m[0], &turn, left, 0);
    DynamicLightCount = 1;
    DynamicLights[0] = {150, 0, 850, 120, 255, 0, 0, 120.0f * 120.0f, 1.0f / (120.0f * 120.0f)};
    DrawModel(m[1], &turn, right, 0);
    ASSERT_EQ(ModelLightCount, 1);
    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture(PictureName("textured_lit"), frame));
    const Rgb lit = Channels(frame.At(160 + 86, 120)), plain = Channels(frame.At(160 - 86, 120));
    EXPECT_GT(lit.r, lit.g) << "the light is red";
    EXPECT_GT(plain.r + plain.g + plain.b, 0);
}

// Over a grey wall: the unlit model darkens by its colour (128 x (255 - 200) / 255 = 27 in red),
// the lit one adds its colour.
TEST_P(ModelPicture, TranslucentModelsOverAWall) {
    PackedModelSpec wall = CubeModel(1, 1000);
    for (auto& p : wall.polygons) p.colours[0] = {128, 128, 128};
    std::vector<MODEL*> m = Load({wall, Cube(1), Cube(17, MODEL_LIT)});
    MATRIX identity;
    IdentityMatrix(&identity);
    const float far[3] = {0, 0, 3000};
    DrawModel(m[0], &identity, far, 0);
    const MATRIX turn = Turned(0, 300);
    const float left[3] = {-150, 0, 1000}, right[3] = {150, 0, 1000};
    DrawModelTranslucent(m[1], &turn, left, 0);
    DrawModelTranslucent(m[2], &turn, right, 0);
    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture(PictureName("translucent"), frame));
    EXPECT_TRUE(Near(frame.At(160 - 86, 120), {27, 107, 107}));
    EXPECT_TRUE(Near(frame.At(160, 20), {128, 128, 128}));
    EXPECT_GT(Channels(frame.At(160 + 86, 120)).r, 200);
}

// A car body of lit gouraud textured quads, its shine queued and flushed on top.
TEST_P(ModelPicture, CarBodyWithShine) {
    PackedModelSpec body = Cube(23, MODEL_LIT);
    std::vector<MODEL*> m = Load({body, body});
    static const TEXTURE_DETAIL shine{{'C', 'A', 'R', 'S', 'H', 'I', 'N', 'E'}, kShinePage, 0, 0, 128, 128, {}};
    CarShineTexture = &shine;
    CarShineEnabled = 1;
    for (uint8_t& b : ShineCodes[0]) b = 1;
    const MATRIX turn = Turned(300, 500);
    CarMatrix[0].matrix = turn;
    CarMatrix[1].matrix = turn;
    const float left[3] = {-150, 0, 1000}, right[3] = {150, 0, 1000};
    ResetAdditiveTriangles();
    DrawCarModel(m[0], &turn, left, 0, 1, 0, 0.0f);
    EXPECT_EQ(AdditiveTriangleCount, 0) << "no shine at amount 0";
    DrawCarModel(m[1], &turn, right, 0, 0, 0, 1.0f);
    EXPECT_EQ(AdditiveTriangleCount, 6) << "two triangles per facing quad";
    EXPECT_EQ(ShineMode, 0);
    FlushAdditiveTriangles();
    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture(PictureName("car_shine"), frame));
    const Rgb plain = Channels(frame.At(160 - 86, 120)), shiny = Channels(frame.At(160 + 86, 120));
    EXPECT_GE(shiny.r + shiny.g + shiny.b, plain.r + plain.g + plain.b) << "shine only adds";
}

INSTANTIATE_TEST_SUITE_P(Devices, ModelPicture, testing::Values(RENDER_DEVICE_GLIDE, RENDER_DEVICE_D3D),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return std::string(info.param == RENDER_DEVICE_D3D ? "Direct3D" : "Glide");
                         });

}  // namespace
