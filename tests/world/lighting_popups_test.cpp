// The countdown's timer stepped by the tick, the pop-up logos' fade, and the logos and the
// checkpoint marker drawn through the host's Glide library and read back from the frame.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "Engine/3dfx/draw_model.h"
#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "engine/packed_model.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "missions/MScript.h"
#include "missions/checkpoint.h"
#include "support/picture.h"
#include "vehicles/car_models.h"
#include "world/daynight.h"
#include "world/lighting.h"
#include "world/models.h"
#include "world/popups.h"

namespace {

// ---- The countdown ------------------------------------------------------------------------

struct COUNTDOWN_EVENT {
    // The tick on which the timer stood at 2, which happens once in each step, and the step
    // showing then.
    int tick;
    int32_t step;
};

// Each step runs the timer from 1 and hands over after 29 ticks, when the timer starts again at 1.
// The next step therefore comes up on ticks 29, 58 and 87, and its timer reads 2 one tick later,
// on 30, 59 and 88. After GO the timer goes to 0 instead, on tick 116.
TEST(CountdownTest, ThreeTwoOneGoStepEvery29TicksMeetTheObjectiveAtGoAndEnd29TicksLater) {
    CountdownTimer = 1;
    CountdownStep = COUNTDOWN_THREE;
    MissionState.Objective = OBJECTIVE_CHECKPOINT;
    std::vector<COUNTDOWN_EVENT> beeps;
    int objectiveMet = -1, ended = -1;
    // The limit of 200 ticks only stops a countdown that never ends from hanging the test.
    for (int tick = 1; tick <= 200 && CountdownTimer != 0; tick++) {
        UpdateCountdown();
        if (CountdownTimer == 2) beeps.push_back({tick, CountdownStep});
        if (objectiveMet < 0 && MissionState.Objective == OBJECTIVE_MET) objectiveMet = tick;
        if (CountdownTimer == 0) ended = tick;
    }
    const std::vector<std::pair<int, int32_t>> expected = {{1, 0}, {30, 1}, {59, 2}, {88, 3}};
    ASSERT_EQ(beeps.size(), expected.size());
    for (size_t i = 0; i < beeps.size(); i++) {
        EXPECT_EQ(beeps[i].tick, expected[i].first) << i;
        EXPECT_EQ(beeps[i].step, expected[i].second) << i;
    }
    EXPECT_EQ(objectiveMet, 87) << "the tick GO comes up";
    EXPECT_EQ(ended, 87 + 29);
    EXPECT_EQ(CountdownStep, COUNTDOWN_GO);
    MissionState.Objective = 0;
}

TEST(CountdownTest, FinishedKeepsCountingWithoutRunningOver) {
    CountdownStep = COUNTDOWN_FINISHED;
    CountdownTimer = 1;
    for (int tick = 0; tick < 100; tick++) UpdateCountdown();
    EXPECT_EQ(CountdownTimer, 101);
    EXPECT_EQ(CountdownStep, COUNTDOWN_FINISHED);
    // The first update reaches INT32_MAX and the second must stay there, since one more would
    // overflow a signed integer.
    CountdownTimer = INT32_MAX - 1;
    UpdateCountdown();
    UpdateCountdown();
    EXPECT_EQ(CountdownTimer, INT32_MAX);
    CountdownTimer = 0;
}

// The short logos gain 50 a frame, are full from 5 to 20 and then lose 25 a frame: 21 gives 230,
// 30 gives 5 and 31 is held at 0. FINISHED is full up to 30 and then loses 4 a frame, so 93 gives
// 255 - 252 = 3. The INT32_MAX row checks that a timer stuck at its limit still gives 0 and does
// not overflow.
TEST(PopupGreyTest, LogosFadeInHoldAndFadeOutAndStayDark) {
    const struct {
        int kind;
        int32_t t, grey;
    } cases[] = {
        {POPUP_THREE, 1, 50},      {POPUP_GO, 4, 200},          {POPUP_GO, 5, 255},           {POPUP_ONE, 20, 255},
        {POPUP_ONE, 21, 230},      {POPUP_CHECKPOINT, 30, 5},   {POPUP_CHECKPOINT, 31, 0},    {POPUP_CHECKPOINT, 41, 0},
        {POPUP_CHECKPOINT, 1000, 0}, {POPUP_FINISHED, 10, 50},  {POPUP_FINISHED, 25, 255},    {POPUP_FINISHED, 30, 255},
        {POPUP_FINISHED, 31, 251}, {POPUP_FINISHED, 93, 3},     {POPUP_FINISHED, 94, 0},      {POPUP_FINISHED, INT32_MAX, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(PopupGrey(c.kind, c.t), c.grey) << "kind " << c.kind << " at " << c.t;
}

// ---- Drawn through the Glide library ----------------------------------------------------------

int FindGlideDevice() {
    // Device 0 is only a provisional choice: SetUp selects again with the index returned here, and
    // fails on -1, which means no Glide device was listed.
    SelectRenderDevice(0, 0, 0);
    for (int i = 0; i < RenderDeviceCount; i++)
        if (RenderDevices[i].type == RENDER_DEVICE_GLIDE) return i;
    return -1;
}

// A flat square logo of translucent lit gouraud quads (type 51), facing the camera.
PackedModelSpec LogoModel(float half) {
    PackedModelSpec m;
    m.flags = MODEL_LIT;
    m.vertices = {{-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}};
    m.planes = {{0, 0, 1, 0}};
    m.normals = {{0, 0, 1}};
    PackedPolygon p;
    p.type = 51;
    p.vertices = {0, 1, 2, 3};
    // The logo's own colour is black, so what shows on screen is the pop-up's grey alone. The
    // marker test puts its own red here.
    p.colours[0] = {0, 0, 0};
    m.polygons = {p};
    return m;
}

class PopupPicture : public testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < SINE_TABLE_ENTRIES; i++) SineTable[i] = ComputeSineEntry(i & ANGLE_MASK);
        ShutdownRenderDevices();
        ScreenWidth = 320;
        ScreenHeight = 240;
        ViewWindowScale = 1.0f;
        FogOn = 0;
        const int device = FindGlideDevice();
        ASSERT_GE(device, 0);
        ASSERT_EQ(SelectRenderDevice(uint32_t(device), 0, 0), 1);
        ASSERT_EQ(InitRenderHardware(), 1);
        ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
        ClearScreen();
        CameraPosition = {0, 0, 0, 0};
        CameraAngles = {0, 0, 0};
        UpdateCameraMatrix();
        SetupViewFrustum();
        LightDirection = {0.0f, 0.0f, 1.0f, 0};
        AmbientLight = 1.0f;
        ClearDynamicLights();
        MirrorPass = 0;
    }
    void TearDown() override {
        // The logo pointers aim at models in the arena, so they are cleared before it is freed and
        // no later draw can follow them.
        for (MODEL** m : {&ThreeLogoModel, &TwoLogoModel, &OneLogoModel, &GoLogoModel, &CheckpointLogoModel,
                          &FinishLogoModel})
            *m = nullptr;
        FreeModelArena();
        CloseScreen();
        ShutdownRenderDevices();
    }

    // The models land in ModelTable in the order of the specs, so m[i] belongs to specs[i]. The
    // pointers hold only until TearDown frees the arena.
    std::vector<MODEL*> Load(const std::vector<PackedModelSpec>& specs) {
        std::vector<std::vector<uint8_t>> records;
        for (const auto& s : specs) records.push_back(WritePackedModel(s));
        const std::vector<uint8_t> lump = WriteModelLump(records);
        EXPECT_EQ(UnpackModels(lump.data(), lump.size()), int32_t(specs.size()));
        return std::vector<MODEL*>(ModelTable, ModelTable + specs.size());
    }

    Picture Frame() {
        FRAME_BUFFER_INFO info{};
        // Glide needs the size field filled in before the lock.
        info.lfb.size = sizeof info.lfb;
        EXPECT_EQ(LockFrameBuffer(GR_BUFFER_BACKBUFFER, &info), 1);
        // The pixels are copied while the buffer is locked, as the pointer may not be used after
        // the unlock. The stride is in bytes and is halved to count 16-bit pixels.
        Picture picture = CopyPicture(static_cast<const uint16_t*>(info.lfb.lfbPtr),
                                      int(info.lfb.strideInBytes / 2), 0, 0, 320, 240);
        UnlockFrameBuffer(GR_BUFFER_BACKBUFFER);
        return picture;
    }

    // Red is the top five bits of a 5-6-5 pixel. The low three bits are lost, so 60 reads back as
    // 56 and 255 as 248.
    static int Red(uint16_t p) { return (p >> 11) << 3; }
};

// A wall nearer than the logo: the logo is drawn over it all the same, adding its grey.
TEST_F(PopupPicture, TheGoLogoAddsItsGreyOverANearerWall) {
    PackedModelSpec wall = CubeModel(1, 100);
    for (auto& p : wall.polygons) p.colours[0] = {60, 60, 60};
    std::vector<MODEL*> m = Load({wall, LogoModel(100)});
    GoLogoModel = m[1];
    MATRIX identity;
    IdentityMatrix(&identity);
    const float nearWall[3] = {0, 0, 500};  // its front face at z = 400, before the logo at 744
    DrawModel(m[0], &identity, nearWall, 0);
    // Read before the logo is drawn, to show that the wall really was at this pixel.
    const int wallRed = Red(Frame().At(160, 120));
    CountdownStep = COUNTDOWN_GO;
    CountdownTimer = 16;  // full grey, face on, at z = 744
    DrawCountdown();
    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("world_popup_go", frame));
    EXPECT_EQ(wallRed, 56);
    EXPECT_EQ(Red(frame.At(160, 120)), 248) << "the wall's 56 and the logo's 255 together";
    EXPECT_EQ(frame.At(5, 120), 0) << "nothing drawn beside the wall";
    EXPECT_EQ(CurrentBlendMode, 1) << "the translucent polygons found the additive state set";
    CountdownTimer = 0;
}

TEST_F(PopupPicture, TheLogoFadesWithItsGreyAndAMissingLogoDrawsNothing) {
    std::vector<MODEL*> m = Load({LogoModel(100)});
    OneLogoModel = m[0];
    // Fading out it also tips away from the camera, by 64 a frame.
    const struct {
        // The reading can fall up to 7 below the grey through the five-bit red, 230 reading as
        // 224, so the check allows 9.
        int32_t t, grey;
    } fade[] = {{16, 255}, {21, 230}, {22, 205}, {24, 155}};
    for (const auto& f : fade) {
        // The logo is added to what is already on the screen, so without a clear each step would
        // pile up on the one before.
        ClearScreen();
        DrawPopupModel(POPUP_ONE, f.t);
        EXPECT_NEAR(Red(Frame().At(160, 120)), f.grey, 9) << f.t;
    }
    ClearScreen();
    DrawPopupModel(POPUP_TWO, 16);  // no model of that kind
    DrawPopupModel(POPUP_ONE, 31);  // faded out
    DrawPopupModel(7, 16);          // no such kind
    EXPECT_EQ(Frame().At(160, 120), 0);
}

TEST_F(PopupPicture, TheMarkerSpinsEachFrameAndABadModelNumberDrawsNothing) {
    PackedModelSpec marker = LogoModel(100);
    marker.polygons[0].colours[0] = {200, 0, 0};
    Load({marker});
    CHECKPOINT_STATE record{};
    record.Z = 1000;
    const int32_t before = MarkerSpinAngle;
    // One model is loaded, so 1 is the first number past the count. The others lie below the
    // table, just past its end and far beyond it.
    for (int32_t bad : {-1, 1, MODEL_TABLE_SIZE, INT32_MAX}) {
        record.MarkerModel = bad;
        DrawCheckpointMarker(&record);
    }
    // The angle moves only when a marker is drawn. It is a global the fixture does not reset, so
    // it is compared with its value at the start of the test.
    EXPECT_EQ(MarkerSpinAngle, before);
    EXPECT_EQ(Frame().At(160, 120), 0);
    record.MarkerModel = 0;
    record.Z = -1000;  // behind the camera
    DrawCheckpointMarker(&record);
    EXPECT_EQ(MarkerSpinAngle, before);
    record.Z = 1000;
    DrawCheckpointMarker(&record);
    // An angle step of 30 out of 4096 to the turn, masked so that it wraps.
    EXPECT_EQ(MarkerSpinAngle, (before + 30) & 4095);
    EXPECT_NEAR(Red(Frame().At(160, 120)), 200, 9) << "drawn additively where it stands";
}

}  // namespace
