// The pause pages drawn through the host's Glide library on a 640 x 480 screen, with the data
// kit's language texts, the tests' shared font of the debug glyphs, and two slider textures on
// the same page.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "datakit/languages.h"
#include "interface/pause_fixture.h"
#include "platform/debugtext.h"
#include "platform/draw2d.h"
#include "platform/text.h"
#include "support/fixture_font.h"
#include "support/picture.h"
#include "world/textures.h"

namespace {

// Draws pause pages into the back buffer and compares rectangles of it with stored pictures. SetUp
// opens the screen before it installs the fixture textures and loads the language, and TearDown
// undoes this in reverse, ending with the base fixture. A test opens the menu, moves to a page by
// setting PauseMenuIndex and hitting return, then calls Draw and reads the result back with Frame.
// The menu, the settings and the texture tables are globals, so whatever a test changes has to be
// put back.
constexpr int kSliderTop = 48;
constexpr int kSliderWidth = 100, kSliderHeight = 8;

// The bar is an outline, the fill solid: a slider shows both. They sit on the font's page,
// below its glyphs and digits.
void AddSliders(FixtureFont& font) {
    for (int y = 0; y < kSliderHeight; y++)
        for (int x = 0; x < kSliderWidth; x++) {
            const bool edge = y == 0 || y == kSliderHeight - 1 || x == 0 || x == kSliderWidth - 1;
            // The page is 256 texels wide, so the bar's first texel is at 48 * 256 = 12288. The
            // bar takes rows 48 to 55.
            if (edge) font.page[size_t((kSliderTop + y) * 256 + x)] = FIXTURE_FONT_INK;
            // Only rows 2 to 5 of the fill's eight are inked, page rows 66 to 69, which leaves two
            // clear rows above and below within its rectangle.
            if (y > 1 && y < kSliderHeight - 2) font.page[size_t((kSliderTop + 16 + y) * 256 + x)] = FIXTURE_FONT_INK;
        }
    font.AddRect("SLIDERBR", 0, kSliderTop, kSliderWidth, kSliderHeight);
    font.AddRect("SLIDERB+", 0, kSliderTop + 16, kSliderWidth, kSliderHeight);
}

constexpr FIXTURE_FONT_LAYOUT kLayout = {1, false, false};
// Shared by all the tests in the file: built on the first SetUp and only installed again on later
// ones.
FixtureFont Fixture;

class PauseDrawTest : public PauseTest {
protected:
    void SetUp() override {
        PauseTest::SetUp();
        ShutdownRenderDevices();
        ScreenWidth = 640;
        ScreenHeight = 480;
        ASSERT_EQ(SelectRenderDevice(0, 0, 0), 1);
        ASSERT_EQ(InitRenderHardware(), 1);
        ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
        GlideActive = 1;
        TexelInset = 0.5f;
        ViewWindowScale = 1.0f;
        CurrentBlendMode = BLEND_MODE_UNSET;
        LoadFixtureTextures();
        ASSERT_EQ(WriteLanguageFiles("."), 1);
        LanguageIndex = 0;
        LoadLanguage();
        // The order here has to match the indices TearDown restores from.
        kept = {DrawDistance, MirrorDistance, EffectsVolume, MusicVolume};
    }
    void TearDown() override {
        DrawDistance = kept[0];
        MirrorDistance = kept[1];
        EffectsVolume = kept[2];
        MusicVolume = kept[3];
        FreeLanguage();
        CloseScreen();
        ShutdownRenderDevices();
        GlideActive = 0;
        TextureDetails = nullptr;
        TextureDetailCount = 0;
        PauseTest::TearDown();
    }
    static void LoadFixtureTextures() {
        // Records present mean the page is already built; a second pass would add the slider
        // rectangles again. Install still runs every time, because TearDown drops the texture
        // table.
        if (Fixture.records.empty()) {
            Fixture.Build(kLayout);
            AddSliders(Fixture);
        }
        Fixture.Install(kLayout);
    }
    static void Draw() {
        // Without the clear, a second Draw in the same test would leave the earlier page's pixels
        // in the picture.
        ClearScreen();
        DrawPauseMenu();
    }
    static Picture Frame(int x, int y, int width, int height) {
        FRAME_BUFFER_INFO info{};
        // Glide expects the structure's size to be filled in before the lock.
        info.lfb.size = sizeof info.lfb;
        EXPECT_EQ(LockFrameBuffer(GR_BUFFER_BACKBUFFER, &info), 1);
        const auto* pixels = static_cast<const uint16_t*>(info.lfb.lfbPtr);
        // The stride is in bytes and pixels are 16 bits, hence the halving. The copy is made
        // before the unlock, as the pointer is good only while the buffer is locked.
        Picture picture = CopyPicture(pixels, int(info.lfb.strideInBytes / 2), x, y, width, height);
        UnlockFrameBuffer(GR_BUFFER_BACKBUFFER);
        return picture;
    }
    std::array<float, 4> kept{};
};

TEST_F(PauseDrawTest, TheGamePageShowsItsTitleTheCurrentItemInRedAndTheMapGreyedInCitySix) {
    Open();
    ASSERT_NE(SliderBarTexture, nullptr) << "the slider textures are looked up when the menu opens";
    PauseMenuIndex = 2;
    Draw();
    EXPECT_TRUE(MatchesPicture("pause_game_page", Frame(240, 110, 160, 290)));

    ResetPause();
    CurrentCity = 6;
    Open();
    Draw();
    EXPECT_TRUE(MatchesPicture("pause_game_page_no_map", Frame(240, 110, 160, 290)));
    CurrentCity = 0;
}

TEST_F(PauseDrawTest, TheDisplayPageShowsItsValuesAndItsSlidersFilledToTheirSettings) {
    // Every listed setting is pinned, so the stored picture does not depend on the values left by
    // the configuration or another test.
    const struct {
        uint32_t* setting;
        uint32_t value;
    } settings[] = {
        {&DetailPreset, 2},     {&ShadowsEnabled, 1},   {&DetailedShadows, 1},  {&SmokeEnabled, 1},
        {&DebrisEnabled, 0},    {&LensFlareEnabled, 1}, {&LampsOn, 0},          {&CarShineEnabled, 1},
        {&TrafficColours, 0},   {&SkidMarksEnabled, 1}, {&SkidTextures, 0},     {&LampLights, 1},
        {&LampLightsFar, 1},    {&RadarEnabled, 1},     {&FogEnabled, 0},       {&TranslucencyEnabled, 1},
        {&FrameRateLock, 1},    {&FrameRateSync, 0},    {&FrameRateDivisor, 2}, {&MirrorEnabled, 1},
    };
    std::vector<uint32_t> before;
    for (const auto& s : settings) {
        before.push_back(*s.setting);
        *s.setting = s.value;
    }
    DrawDistance = 28500;    // half way
    MirrorDistance = 42000;  // full
    // Tests that go on to hit a key open the menu with OpenAndWait; those that only draw it use
    // Open.
    OpenAndWait();
    PauseMenuIndex = 4;
    Hit(KEY_RETURN);
    ASSERT_EQ(PauseMenu, PausePageDisplay);
    PauseMenuIndex = 33;  // the draw-distance slider: red
    Draw();
    EXPECT_TRUE(MatchesPicture("pause_display_page", Frame(80, 30, 480, 430)));
    // TearDown restores only the two distances and two volumes, so these are put back here, in the
    // order they were saved.
    for (size_t i = 0; i < std::size(settings); i++) *settings[i].setting = before[i];
}

TEST_F(PauseDrawTest, TheSoundSlidersAreEmptyAtZeroAndFullAtOne) {
    // Opposite ends on the two sliders let one picture cover both limits.
    EffectsVolume = 0.0f;
    MusicVolume = 1.0f;
    OpenAndWait();
    PauseMenuIndex = 3;
    Hit(KEY_RETURN);
    ASSERT_EQ(PauseMenu, PausePageSound);
    Draw();
    EXPECT_TRUE(MatchesPicture("pause_sound_sliders", Frame(390, 340, 120, 50)));
}

TEST_F(PauseDrawTest, TheSlotBeingNamedShowsABlinkingCursorBesideAFullName) {
    // With this result item 3 leads to the slots page; in the sound test the same index opens the
    // sound page.
    SetResult(OBJECTIVE_ENDED, GAME_TYPE_CAREER);
    OpenAndWait();
    PauseMenuIndex = 3;
    Hit(KEY_RETURN);
    ASSERT_EQ(PauseMenu, PausePageSlots);
    PauseMenuIndex = 3;
    Hit(KEY_RETURN);  // the second slot
    std::snprintf(ReplaySlotNames[1], SLOT_NAME_SIZE, "%s", "ABCDEFGHIJKLMNOP");
    // Set by hand to the name's 16 letters, since writing the name directly bypasses the typing
    // that would count them.
    SlotNameLength = 16;
    const std::string before(ReplaySlotNames[1]);
    SlotBlinkCount = 0;
    SlotBlinkOn = 0;
    Draw();  // the phase turns on
    const Picture withCursor = Frame(180, 100, 300, 100);
    EXPECT_TRUE(MatchesPicture("pause_slots_cursor", withCursor));
    EXPECT_EQ(std::string(ReplaySlotNames[1]), before) << "the cursor is drawn, not stored";
    EXPECT_EQ(ReplaySlotNames[2][0], 'E') << "the next row still reads Empty";
    // Nothing but Draw runs between the two pictures, so the blink has to advance with the draws
    // themselves.
    for (int frame = 0; frame < 11; frame++) Draw();
    EXPECT_NE(Frame(180, 100, 300, 100).pixels, withCursor.pixels) << "and blinks";
}

TEST_F(PauseDrawTest, TheOverlayTurnsDepthWritesOffAndGivesThemBack) {
    // Starts from a known on state, so that the final check proves a restore.
    SetDepthMask(1);
    BeginOverlay2D();
    EXPECT_EQ(DepthMaskEnabled, 0);
    EndOverlay2D();
    EXPECT_EQ(DepthMaskEnabled, 1);
    Open();
    DirectorState.words[DIRECTOR_MODE_WORD] = 6;
    ClearScreen();
    DrawPauseMenu();
    int lit = 0;
    // Each comparison adds 0 or 1, so this counts the non-black pixels over the whole screen.
    for (uint16_t pixel : Frame(0, 0, 640, 480).pixels) lit += pixel != 0;
    EXPECT_EQ(lit, 0) << "nothing is drawn in a director mode";
}

}  // namespace
