// The interview's HUD drawn through the host's Glide library: the stopwatch, the checklist
// paper with its ticks wiped in and its crash crosses, with sprites cut from the fixture font's
// page (the stopwatch and the paper blocks of glyphs, the tick a "-", the cross an "X"). The
// page's texels outside the glyphs are lit, so the black hand shows on the stopwatch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/pause.h"
#include "missions/MScript.h"
#include "missions/interview.h"
#include "platform/gamestart.h"
#include "platform/maths.h"
#include "platform/startup.h"
#include "platform/text.h"
#include "support/fixture_font.h"
#include "support/picture.h"
#include "support/testdir.h"
#include "world/textures.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

RENDER_INTERFACE Library;
int QuadCount;

void CountPolygon(int count, const GrVertex* vertices) {
    if (count == 4) QuadCount++;
    Library.grDrawPolygonVertexList(count, vertices);
}

// The font cell of a character: 32 cells of 8 texels to a row from code 33.
TEXTURE_DETAIL Cell(const char* name, char c, int width = 8, int height = 8) {
    TEXTURE_DETAIL record{};
    // Eight characters at most, not terminated when eight long.
    std::memcpy(record.name, name, std::min(std::strlen(name), sizeof record.name));
    record.page = FIXTURE_FONT_PAGE;
    record.u = uint8_t((c - 33) % 32 * 8);
    record.v = uint8_t((c - 33) / 32 * 8);
    record.width = uint8_t(width);
    record.height = uint8_t(height);
    return record;
}

class InterviewDrawTest : public testing::Test {
protected:
    void SetUp() override {
        ShutdownRenderDevices();
        ScreenWidth = kWidth;
        ScreenHeight = kHeight;
        ASSERT_EQ(SelectRenderDevice(0, 0, 0), 1);
        ASSERT_EQ(InitRenderHardware(), 1);
        ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
        GlideActive = 1;
        TexelInset = 0.5f;
        ViewWindowScale = 1.0f;
        CurrentBlendMode = BLEND_MODE_UNSET;
        font.Build({3, true, false});
        font.records.push_back(Cell("STOPWATCH", '!', 96, 96));
        font.records.push_back(Cell("ELPAPEL", '!', 64, 8));
        font.records.push_back(Cell("LINE", '-'));
        font.records.push_back(Cell("CROSS", 'X'));
        font.Install({3, true, false});
        Library = RenderInterface;
        RenderInterface.grDrawPolygonVertexList = CountPolygon;
        for (int i = 0; i < SINE_TABLE_ENTRIES; i++) SineTable[i] = ComputeSineEntry(i & ANGLE_MASK);
        CurrentCity = CITY_INTERVIEW;
        LanguageIndex = 0;
        MissionNumber = 0;
        GamePaused = 0;
        ResetInterview();
        LoadInterviewSprites();
        ASSERT_NE(PaperSprite, nullptr);
        ASSERT_NE(StopwatchSprite, nullptr);
    }

    void TearDown() override {
        RenderInterface = Library;
        CloseScreen();
        ShutdownRenderDevices();
        GlideActive = 0;
        TextureDetails = nullptr;
        TextureDetailCount = 0;
        StopwatchSprite = PaperSprite = TickSprite = CrossSprite = nullptr;
        CurrentCity = 0;
    }

    static void Draw() {
        ClearScreen();
        QuadCount = 0;
        DrawInterviewHud();
    }

    static Picture Frame(int x, int y, int width, int height) {
        FRAME_BUFFER_INFO info{};
        info.lfb.size = sizeof info.lfb;
        EXPECT_EQ(LockFrameBuffer(GR_BUFFER_BACKBUFFER, &info), 1);
        const auto* pixels = static_cast<const uint16_t*>(info.lfb.lfbPtr);
        Picture picture = CopyPicture(pixels, int(info.lfb.strideInBytes / 2), x, y, width, height);
        UnlockFrameBuffer(GR_BUFFER_BACKBUFFER);
        return picture;
    }

    FixtureFont font;
    TestDirectory dir;
};

// Two manoeuvres done, one tick wiped in fully and one half, two crashes; the stopwatch's hand
// a quarter turn round.
TEST_F(InterviewDrawTest, ChecklistAndStopwatch) {
    Interview.done[0] = Interview.done[4] = 1;
    Interview.wipe[0] = 8;
    Interview.wipe[4] = 4;
    Interview.crashCount = 2;
    Interview.stopwatch = 1024.0f;
    Draw();
    // Stopwatch, paper, two ticks, two crosses.
    EXPECT_EQ(QuadCount, 6);
    EXPECT_TRUE(MatchesPicture("interview_checklist", Frame(576, 0, 64, 80)));
    EXPECT_TRUE(MatchesPicture("interview_stopwatch", Frame(0, 0, 96, 100)));

    CurrentCity = 0;  // another level shows none of it
    Draw();
    EXPECT_EQ(QuadCount, 0);
}

}  // namespace
