// The span debug view drawn through the host's Glide library: a record's runs as white cells of
// 10 x 10 pixels at the place asked for, nothing for an empty or damaged row.
#include <gtest/gtest.h>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "frontend/config.h"
#include "platform/draw2d.h"
#include "platform/startup.h"
#include "support/picture.h"
#include "world/spans.h"

namespace {

// Draws one hand-made record into the back buffer and reads the pixels back to see which cells
// came out white. SetUp brings up the device, the hardware and the screen in that order and clears
// to 0, so an undrawn pixel reads 0. Frame copies the buffer while it is locked, and the test
// samples that copy.
class SpansDebugTest : public testing::Test {
protected:
    void SetUp() override {
        ShutdownRenderDevices();
        ScreenWidth = 640;
        ScreenHeight = 480;
        ASSERT_EQ(SelectRenderDevice(0, 0, 0), 1);
        ASSERT_EQ(InitRenderHardware(), 1);
        ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
        GlideActive = 1;
        CurrentBlendMode = BLEND_MODE_UNSET;
        RenderInterface.grClipWindow(0, 0, 640, 480);
        RenderInterface.grBufferClear(0, 0, 0xffff);
    }
    void TearDown() override {
        CloseScreen();
        ShutdownRenderDevices();
        GlideActive = 0;
    }
    static Picture Frame() {
        FRAME_BUFFER_INFO info{};
        // Glide expects the size field to be filled in before the lock.
        info.lfb.size = sizeof info.lfb;
        EXPECT_EQ(LockFrameBuffer(GR_BUFFER_BACKBUFFER, &info), 1);
        Picture picture = CopyPicture(static_cast<const uint16_t*>(info.lfb.lfbPtr), int(info.lfb.strideInBytes / 2), 0,
                                      0, 640, 480);
        UnlockFrameBuffer(GR_BUFFER_BACKBUFFER);
        return picture;
    }
};

TEST_F(SpansDebugTest, EachRunIsDrawnAsItsCellsAtTheGivenPlace) {
    VIEW_SPANS record{};
    record.firstRow = 2;
    record.rowCount = 3;
    for (VIEW_SPAN_RUN& run : record.rows) run = {-1, 0};
    record.rows[2] = {14, 3};
    record.rows[3] = {0, 31};
    // 29 + 5 = 34 exceeds the 31 columns, and the whole row goes, even columns 29 and 30 that
    // would fit.
    record.rows[4] = {29, 5};  // past the window's edge: not drawn
    DrawViewSpansDebug(&record, 100, 50);
    const Picture frame = Frame();
    // Samples a cell's middle: column 14 of row 2 is read at (245, 75).
    const auto Lit = [&](int column, int row) { return frame.At(100 + column * 10 + 5, 50 + row * 10 + 5) == 0xffff; };
    for (int row = 0; row < VIEW_SPAN_SIDE; row++)
        for (int column = 0; column < VIEW_SPAN_SIDE; column++) {
            const bool expected = (row == 2 && column >= 14 && column < 17) || row == 3;
            EXPECT_EQ(Lit(column, row), expected) << "row " << row << ", column " << column;
        }
    // y = 85 lies in row 3, the full row, which covers x from 100 to 409.
    EXPECT_EQ(frame.At(99, 85), 0) << "nothing left of the window";
    EXPECT_EQ(frame.At(100 + 310, 85), 0) << "nor right of it";
    EXPECT_EQ(frame.At(100, 85), 0xffff);
    EXPECT_EQ(frame.At(409, 85), 0xffff);
    // x = 240 is the left edge of column 14, which rows 2 and 3 both cover: white from y = 70 to
    // 89.
    EXPECT_EQ(frame.At(240, 49), 0) << "the cells are ten pixels high";
    EXPECT_EQ(frame.At(240, 50 + 20), 0xffff);
    EXPECT_EQ(frame.At(240, 50 + 39), 0xffff);
    EXPECT_EQ(frame.At(240, 50 + 40), 0);
}

}  // namespace
