// The kit's pop-up logos through the game's own readers and drawer: every city level holds the
// countdown's digits and each language's GO, CHECKPOINT and FINISHED words, the checkpoint code
// finds each language's own, and they draw through the Glide library as the words they are.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/model.h"
#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "datakit/city_styles.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "missions/checkpoint.h"
#include "platform/maths.h"
#include "platform/text.h"
#include "roads_fixture.h"
#include "support/picture.h"
#include "support/program.h"
#include "support/testdir.h"
#include "vehicles/cameras.h"
#include "world/daynight.h"
#include "world/level.h"
#include "world/lighting.h"
#include "world/models.h"
#include "world/popups.h"

namespace {

constexpr uint8_t POLY_TRANSLUCENT_LIT_TRIANGLE = 50, POLY_TRANSLUCENT_LIT_QUAD = 51;

// The bytes of the level file's lump, empty when the file or the lump is missing.
LUMP_BYTES ReadLevelLump(const std::string& path, int32_t id) {
    const std::string file = ReadBytes(path);
    auto word = [&file](size_t at) {
        int32_t v = 0;
        if (at + 4 <= file.size()) std::memcpy(&v, file.data() + at, 4);
        return v;
    };
    size_t at = 4;
    for (int32_t i = 0; i < word(0) && at + 8 <= file.size(); i++) {
        const int32_t lump = word(at), size = word(at + 4);
        at += 8;
        if (size < 0 || at + size_t(size) > file.size()) break;
        if (lump == id) return LUMP_BYTES(file.begin() + long(at), file.begin() + long(at + size_t(size)));
        at += size_t(size);
    }
    return {};
}

MODEL** const Logos[POPUP_KIND_COUNT] = {&ThreeLogoModel, &TwoLogoModel,        &OneLogoModel,
                                         &GoLogoModel,    &CheckpointLogoModel, &FinishLogoModel};

class PopupLogoTest : public testing::Test {
protected:
    void TearDown() override {
        for (MODEL** logo : Logos) *logo = nullptr;
        FreeModelArena();
        FreeModelNames();
        LanguageIndex = 1;
    }
    // The level's models and their names, as the level load reads them.
    static void LoadLevelModels(const std::string& level) {
        const std::string path = "Levels/" + level;
        ASSERT_EQ(FeedLump(LoadModels, ReadLevelLump(path, 1)).result, 1) << level;
        ASSERT_EQ(FeedLump(LoadModelNames, ReadLevelLump(path, 12)).result, 1) << level;
    }
    // The polygons of a logo that the drawer does not colour: all but types 50 and 51.
    static int CountUncolouredPolygons(const MODEL* model) {
        int count = 0;
        const uint8_t* polygon = model->polygons;
        for (int i = 0; i < model->polygonCount; i++) {
            const uint8_t type = polygon[0];
            if (type != POLY_TRANSLUCENT_LIT_TRIANGLE && type != POLY_TRANSLUCENT_LIT_QUAD) count++;
            polygon += PolygonSizeTable[type];
        }
        return count;
    }
    TestDirectory directory;
};

// Races and countdowns can run in every city the game names: each level has every logo, and
// in each language the three words are that language's own (the digits are shared).
TEST_F(PopupLogoTest, EveryLevelHoldsEveryLanguagesLogosOfLitTranslucentPolygons) {
    ASSERT_EQ(RunDataKit(), 0);
    const char* const expected[LANGUAGE_COUNT][3] = {
        {"GO", "CHECKPOINT", "FINISHED"},
        {"GO", "CHECKPOINT", "FR_TERMINE"},
        {"GR_LOS", "GR_KONTROLLPUNKT", "GR_GESCHAFFT"},
        {"SP_ADELANTE", "SP_PUNTO-DE-CONTROL", "SP_SE-ACABO"},
        {"IT_VIA", "IT_POSTO-DI-CONTROLLO", "IT_FINE"},
        {"GO", "CHECKPOINT", "FINISHED"},
    };
    for (const CITY_STYLE& city : CityStyles) {
        LoadLevelModels(city.level);
        for (int language = 0; language < LANGUAGE_COUNT; language++) {
            LanguageIndex = language;
            InitCheckpointLogos();
            for (int kind = 0; kind < POPUP_KIND_COUNT; kind++) {
                const MODEL* logo = *Logos[kind];
                ASSERT_NE(logo, nullptr) << city.level << " language " << language << " kind " << kind;
                EXPECT_GT(logo->polygonCount, 0);
                EXPECT_EQ(CountUncolouredPolygons(logo), 0) << city.level << " kind " << kind;
                EXPECT_TRUE(logo->flags & MODEL_LIT) << "the drawer lights the logo's faces";
            }
            for (int word = 0; word < 3; word++)
                EXPECT_EQ(*Logos[POPUP_GO + word], FindModel(expected[language][word])) << language << " " << word;
        }
        // A language outside the table finds the digits but no words.
        LanguageIndex = LANGUAGE_COUNT;
        InitCheckpointLogos();
        EXPECT_EQ(GoLogoModel, nullptr);
        EXPECT_EQ(FinishLogoModel, nullptr);
        EXPECT_NE(ThreeLogoModel, nullptr);
        FreeModelArena();
        FreeModelNames();
    }
}

int FindGlideDevice() {
    SelectRenderDevice(0, 0, 0);
    for (int i = 0; i < RenderDeviceCount; i++)
        if (RenderDevices[i].type == RENDER_DEVICE_GLIDE) return i;
    return -1;
}

constexpr int SCREEN_W = 320, SCREEN_H = 240;
constexpr int BAND_TOP = 90, BAND_HEIGHT = 60;  // the rows the words stand in, face on

class PopupLogoPicture : public PopupLogoTest {
protected:
    void SetUp() override {
        for (int i = 0; i < SINE_TABLE_ENTRIES; i++) SineTable[i] = ComputeSineEntry(i & ANGLE_MASK);
        ShutdownRenderDevices();
        ScreenWidth = SCREEN_W;
        ScreenHeight = SCREEN_H;
        ViewWindowScale = 1.0f;
        FogOn = 0;
        const int device = FindGlideDevice();
        ASSERT_GE(device, 0);
        ASSERT_EQ(SelectRenderDevice(uint32_t(device), 0, 0), 1);
        ASSERT_EQ(InitRenderHardware(), 1);
        ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
        FocalLength = CAMERA_FOCAL_LENGTH;  // the driving camera's, as in play
        CameraPosition = {0, 0, 0, 0};
        CameraAngles = {0, 0, 0};
        UpdateCameraMatrix();
        SetupViewFrustum();
        // The kit's day light, falling straight down.
        LightDirection = {0.0f, -1.0f, 0.0f, 0};
        AmbientLight = 0.5f;
        ClearDynamicLights();
        MirrorPass = 0;
    }
    void TearDown() override {
        PopupLogoTest::TearDown();
        FocalLength = DEFAULT_FOCAL_LENGTH;
        CloseScreen();
        ShutdownRenderDevices();
    }
    static Picture Frame() {
        FRAME_BUFFER_INFO info{};
        info.lfb.size = sizeof info.lfb;
        EXPECT_EQ(LockFrameBuffer(GR_BUFFER_BACKBUFFER, &info), 1);
        Picture picture = CopyPicture(static_cast<const uint16_t*>(info.lfb.lfbPtr), int(info.lfb.strideInBytes / 2), 0, 0,
                                      SCREEN_W, SCREEN_H);
        UnlockFrameBuffer(GR_BUFFER_BACKBUFFER);
        return picture;
    }
};

// The lit pixels of the band, and where they lie.
struct BAND_SPAN {
    int lit = 0, left = SCREEN_W, right = -1;
};

BAND_SPAN MeasureBand(const Picture& picture) {
    BAND_SPAN span;
    for (int y = BAND_TOP; y < BAND_TOP + BAND_HEIGHT; y++)
        for (int x = 0; x < picture.width; x++)
            if (picture.At(x, y) != 0) {
                span.lit++;
                span.left = std::min(span.left, x);
                span.right = std::max(span.right, x);
            }
    return span;
}

// Each language's GO, CHECKPOINT and FINISHED face on, one band each, the languages in the
// order of their codes: the words read as they should, none runs off the screen at its
// nearest, and nothing is drawn outside the band.
TEST_F(PopupLogoPicture, EachLanguagesWordsDrawFaceOnInsideTheScreen) {
    ASSERT_EQ(RunDataKit(), 0);
    LoadLevelModels("MIAMI_01.LEV");
    // Face on and full grey; FINISHED is face on at 25, its distance t x t + 520.
    const int32_t times[3] = {16, 16, 25};
    Picture sheet{SCREEN_W * 3, BAND_HEIGHT * LANGUAGE_COUNT, {}};
    sheet.pixels.assign(size_t(sheet.width) * size_t(sheet.height), 0);
    std::set<std::vector<uint16_t>> goBands;
    for (int language = 0; language < LANGUAGE_COUNT; language++) {
        LanguageIndex = language;
        InitCheckpointLogos();
        for (int word = 0; word < 3; word++) {
            ClearScreen();
            DrawPopupModel(POPUP_GO + word, times[word]);
            const Picture frame = Frame();
            const BAND_SPAN span = MeasureBand(frame);
            int outside = 0;
            for (int y = 0; y < SCREEN_H; y++)
                for (int x = 0; x < SCREEN_W; x++)
                    if ((y < BAND_TOP || y >= BAND_TOP + BAND_HEIGHT) && frame.At(x, y) != 0) outside++;
            EXPECT_GT(span.lit, 200) << "language " << language << " word " << word;
            EXPECT_GT(span.left, 0) << "the word stays on the screen";
            EXPECT_LT(span.right, SCREEN_W - 1);
            EXPECT_EQ(outside, 0) << "language " << language << " word " << word;
            std::vector<uint16_t> band;
            for (int y = 0; y < BAND_HEIGHT; y++)
                for (int x = 0; x < SCREEN_W; x++) {
                    const uint16_t p = frame.At(x, BAND_TOP + y);
                    sheet.pixels[size_t(language * BAND_HEIGHT + y) * size_t(sheet.width) + size_t(word * SCREEN_W + x)] = p;
                    band.push_back(p);
                }
            if (word == 0) goBands.insert(band);
        }
    }
    // GO, LOS, VAMOS and VIA: English, French and US English share theirs.
    EXPECT_EQ(goBands.size(), 4u);
    EXPECT_TRUE(MatchesPicture("popup_logos_by_language", sheet));
}

// A finished race keeps its logo's count running as long as the level lasts: long after the
// line, and at any count a level can reach, FINISHED and the other logos stay dark.
TEST_F(PopupLogoPicture, LogosStayDarkHoweverLongTheirCountRuns) {
    ASSERT_EQ(RunDataKit(), 0);
    LoadLevelModels("MIAMI_01.LEV");
    LanguageIndex = 0;
    InitCheckpointLogos();
    auto countLit = [](int kind, int32_t t) {
        ClearScreen();
        DrawPopupModel(kind, t);
        int lit = 0;
        for (uint16_t p : Frame().pixels) lit += p != 0;
        return lit;
    };
    EXPECT_GT(countLit(POPUP_FINISHED, 60), 0) << "still fading, far off and tipped over";
    for (int kind = 0; kind < POPUP_KIND_COUNT; kind++)
        for (int32_t t : {94, 46341, 90000000, INT32_MAX}) EXPECT_EQ(countLit(kind, t), 0) << "kind " << kind << " at " << t;
}

}  // namespace
