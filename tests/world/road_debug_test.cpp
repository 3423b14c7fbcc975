// The road users' debug views on the hand-made town, drawn through the host's Glide library: the
// lane arrow points the way the lane runs, the cops' window shows each cell's cost, and a route's
// nodes are drawn as squares joined by lines.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "platform/draw2d.h"
#include "platform/maths.h"
#include "platform/startup.h"
#include "roads_fixture.h"
#include "support/picture.h"
#include "vehicles/cop_routes.h"
#include "vehicles/road_debug.h"

namespace {

using namespace town;

// Each entry's length tells what it is: three vertices for a triangle, two for a line. The
// vertices are copied, so they stay readable after the drawing call returns.
std::vector<std::vector<GrVertex>> Drawn;  // triangles and lines, in order
// The interface as it was before Record() swapped two of its functions, so that TearDown can put
// it back.
RENDER_INTERFACE Library;

void RecordTriangle(const GrVertex* a, const GrVertex* b, const GrVertex* c) { Drawn.push_back({*a, *b, *c}); }
void RecordLine(const GrVertex* a, const GrVertex* b) { Drawn.push_back({*a, *b}); }

class RoadDebugTest : public testing::Test {
protected:
    void SetUp() override {
        LoadTown();
        ShutdownRenderDevices();
        ScreenWidth = 640;
        ScreenHeight = 480;
        ASSERT_EQ(SelectRenderDevice(0, 0, 0), 1);
        ASSERT_EQ(InitRenderHardware(), 1);
        ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
        GlideActive = 1;
        CurrentBlendMode = BLEND_MODE_UNSET;
        RenderInterface.grClipWindow(0, 0, 640, 480);
        // Clearing the colour to 0 is what lets a test take a 0 pixel to mean that nothing was
        // drawn there.
        RenderInterface.grBufferClear(0, 0, 0xffff);
        Library = RenderInterface;
        keptFocal = FocalLength;
        FocalLength = 400.0f;
        // With the identity matrix the camera looks level along +z, which is north, so the tests
        // aim it by placing CameraPosition alone.
        IdentityMatrix(&CameraMatrix);
        Drawn.clear();
    }
    void TearDown() override {
        // The library's own functions go back before the screen closes, and the next test starts
        // without the recorders.
        RenderInterface = Library;
        FocalLength = keptFocal;
        CloseScreen();
        ShutdownRenderDevices();
        GlideActive = 0;
        ShowCopRoutes = 0;
        UnloadTown();
    }
    // Called only by tests that inspect shapes. The cop window test leaves the library's functions
    // in place, because it reads real pixels back through Frame().
    static void Record() {
        RenderInterface.guDrawTriangleWithClip = RecordTriangle;
        RenderInterface.grDrawLine = RecordLine;
    }
    // Looking north from 3000 south of the point, 300 above the ground.
    static void LookNorthAt(float x, float z) { CameraPosition = {x, -300.0f, z - 3000.0f, 0.0f}; }
    static Picture Frame() {
        FRAME_BUFFER_INFO info{};
        // Glide expects the caller to fill in the structure's size before the lock.
        info.lfb.size = sizeof info.lfb;
        EXPECT_EQ(LockFrameBuffer(GR_BUFFER_BACKBUFFER, &info), 1);
        // The stride is in bytes and a pixel takes two, so half of it is the step from row to row
        // in pixels. It need not equal the width of 640.
        Picture picture = CopyPicture(static_cast<const uint16_t*>(info.lfb.lfbPtr), int(info.lfb.strideInBytes / 2), 0,
                                      0, 640, 480);
        UnlockFrameBuffer(GR_BUFFER_BACKBUFFER);
        return picture;
    }
    float keptFocal = 0.0f;
    TestDirectory directory;  // the lumps are fed through a file of its own
};

// Seen from the south a northbound arrow's tip lies farther away, so higher on the screen than
// its base; a southbound one's nearer, so lower; an eastbound one's to the right.
TEST_F(RoadDebugTest, TheLaneArrowPointsTheWayTheLaneRuns) {
    Record();
    struct CASE {
        const char* what;
        int32_t column, row;
        int direction;  // -1: no arrow
    } cases[] = {
        {"road 0's east lanes run north", 8, 3, 0},
        {"its west lanes run south", 7, 3, 2},
        {"road 2 runs east", 12, 7, 1},
        {"no lane on the pavement", 5, 3, -1},
        {"nor on a junction", 8, 8, -1},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        Drawn.clear();
        // Cells are 1500 wide, so column 8, row 3 gives x 8 * 1500 - 12000 = 0 and z 12000 - 3 *
        // 1500 = 7500; the camera then stands at z 4500.
        const VECTOR point{float(CentreX(c.column)), 0.0f, float(CentreZ(c.row)), 0.0f};
        LookNorthAt(point.x, point.z);
        DrawLaneArrow(&point);
        if (c.direction < 0) {
            EXPECT_TRUE(Drawn.empty());
            continue;
        }
        ASSERT_EQ(Drawn.size(), 1u);
        // The arrow is one triangle with its tip as the first vertex; the other two are the base,
        // whose midpoint the tip is compared with.
        const GrVertex& tip = Drawn[0][0];
        const float baseX = (Drawn[0][1].x + Drawn[0][2].x) / 2, baseY = (Drawn[0][1].y + Drawn[0][2].y) / 2;
        if (c.direction == 0) {
            // Screen y grows downward, so farther along the ground means a smaller y. One pixel of
            // margin is enough here because depth is foreshortened; the sideways arrow below has
            // to clear ten.
            EXPECT_LT(tip.y, baseY - 1.0f);
        } else if (c.direction == 2) {
            EXPECT_GT(tip.y, baseY + 1.0f);
        } else {
            EXPECT_GT(tip.x, baseX + 10.0f);
        }
        EXPECT_GT(tip.y, 240.0f) << "on the ground below the horizon";
    }
    Drawn.clear();
    const VECTOR behind{float(CentreX(8)), 0.0f, float(CentreZ(3)), 0.0f};
    // This is the cell that gave a northbound arrow in the first case, so only the camera's place
    // can account for nothing being drawn.
    CameraPosition = {behind.x, -300.0f, behind.z + 3000.0f, 0.0f};  // the point is behind the camera
    DrawLaneArrow(&behind);
    EXPECT_TRUE(Drawn.empty());
}

TEST_F(RoadDebugTest, TheCopWindowShowsEachCellsCostAndTheQuartersCarsTake) {
    // Every cell starts with the same cost and no raw bits, so a cell that looks different does so
    // because of the few changes below or because it is the centre.
    for (int32_t cell = 0; cell < COP_GRID_CELLS; cell++) {
        CopRawGrid[cell] = 0;
        CopCostGrid[cell] = 7;
    }
    // A cell's index is row * side + column: cheap is row 3, column 5, and so covers the 4 x 4
    // pixels from (20, 12).
    const int32_t cheap = 3 * COP_GRID_SIDE + 5, blocked = 10 * COP_GRID_SIDE + 20, car = 40 * COP_GRID_SIDE + 2;
    const int32_t carOnRoad = 54 * COP_GRID_SIDE + 54;
    CopCostGrid[cheap] = 3;
    CopCostGrid[blocked] = COP_COST_BLOCKED;
    CopCostGrid[car] = 8;
    CopRawGrid[car] = COP_RAW_CAR | COP_QUARTER_NEAR_RIGHT;
    CopCostGrid[carOnRoad] = 9;
    CopRawGrid[carOnRoad] = COP_RAW_CAR | COP_QUARTER_FAR_LEFT | COP_QUARTER_FAR_RIGHT;
    DrawCopGridDebug();
    const Picture frame = Frame();
    // 5-6-5 of r, g, b in 0..255.
    const auto Pixel = [](int r, int g, int b) { return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)); };
    // Reads one pixel of a cell's 4 x 4 block. Each quarter of the cell is 2 x 2 pixels, with the
    // near quarters in the upper two rows and the far ones in the lower two.
    const auto At = [&](int32_t cell, int dx, int dy) {
        return frame.At(4 * (cell % COP_GRID_SIDE) + dx, 4 * (cell / COP_GRID_SIDE) + dy);
    };
    const uint16_t road = Pixel(0, 127, 0), red = Pixel(127, 0, 0), amber = Pixel(127, 127, 0);
    EXPECT_EQ(At(0, 1, 1), road);
    EXPECT_EQ(At(cheap, 1, 1), Pixel(0, 0, 64));
    EXPECT_EQ(At(blocked, 3, 3), red);
    // The centre cell is grey although its cost is the same 7 that paints cell 0 green.
    EXPECT_EQ(At(COP_GRID_CENTRE, 2, 2), Pixel(127, 127, 127));
    EXPECT_EQ(At(car, 0, 0), road);
    EXPECT_EQ(At(car, 3, 0), red) << "the near right quarter";
    EXPECT_EQ(At(car, 0, 3), road);
    EXPECT_EQ(At(car, 3, 3), road);
    EXPECT_EQ(At(carOnRoad, 0, 0), road);
    // The same kind of quarter bits show amber here and red in the other car cell; the costs are 9
    // and 8. The quarters without a bit keep the road's green.
    EXPECT_EQ(At(carOnRoad, 1, 3), amber);
    EXPECT_EQ(At(carOnRoad, 3, 3), amber);
    // Column 54 covers pixels 216 to 219, so 220 is the first one outside.
    EXPECT_EQ(frame.At(220, 100), 0) << "nothing right of the window";
    EXPECT_EQ(frame.At(100, 220), 0) << "nor below it";
}

// Three nodes ahead of the camera and one behind it: three squares (two triangles each), lines
// between the drawn neighbours only, and the screen places kept on the nodes.
TEST_F(RoadDebugTest, ARoutesNodesAreSquaresJoinedByLines) {
    Record();
    COP_ROUTE_NODE nodes[4] = {};
    // Seen from a camera at the origin, the first two nodes lie straight ahead, the third ahead
    // and to the east, and the last 6000 behind.
    const int32_t xs[4] = {0, 0, 1500, 1500}, zs[4] = {3000, 6000, 7500, -6000};
    for (int i = 0; i < 4; i++) {
        nodes[i].x = xs[i];
        nodes[i].z = zs[i];
        nodes[i].next = i < 3 ? &nodes[i + 1] : nullptr;
        nodes[i].previous = i > 0 ? &nodes[i - 1] : nullptr;
    }
    nodes[0].kept = 1;
    nodes[2].corner = 1;
    CameraPosition = {0.0f, -600.0f, 0.0f, 0.0f};
    DrawCopRouteDebug(&nodes[0], 0);
    size_t triangles = 0, lines = 0;
    for (const auto& shape : Drawn) (shape.size() == 3 ? triangles : lines)++;
    // The squares come first and the lines after them, and the indices below rely on it: entries
    // 0-1, 2-3 and 4-5 are the three nodes' squares, 6 and 7 the two lines.
    EXPECT_EQ(triangles, 6u);
    EXPECT_EQ(lines, 2u) << "the third leg ends behind the camera";
    EXPECT_EQ(Drawn[0][0].b, 255.0f) << "a kept node is blue";
    EXPECT_EQ(Drawn[4][0].r, 255.0f) << "a corner node yellow";
    EXPECT_EQ(Drawn[4][0].g, 255.0f);
    EXPECT_EQ(Drawn[4][0].b, 0.0f);
    // A screenX of -1 marks a node that has no place on the screen.
    EXPECT_EQ(nodes[3].screenX, -1);
    EXPECT_NEAR(nodes[0].screenX, 320, 2) << "straight ahead";
    EXPECT_GT(nodes[0].screenY, nodes[1].screenY) << "the nearer node lower on the screen";
    EXPECT_GT(nodes[2].screenX, nodes[1].screenX) << "the third to the east";
    EXPECT_EQ(Drawn[6][0].x, float(nodes[0].screenX));
    EXPECT_EQ(Drawn[6][1].x, float(nodes[1].screenX));

    Drawn.clear();
    DrawCopRouteDebug(&nodes[0], 1);
    // The highlight wins over the node's own colour: this is the kept node that was blue a moment
    // ago.
    EXPECT_EQ(Drawn[0][0].r, 255.0f) << "highlighted: white";
    EXPECT_EQ(Drawn[0][0].g, 255.0f);
    EXPECT_EQ(Drawn[0][0].b, 255.0f);
    Drawn.clear();
    // Relies on the screen places left by the calls above: nodes[3] still holds -1, so the line
    // has no end to go to. A null node is likewise skipped.
    DrawRouteDebugLine(&nodes[2], &nodes[3], 0);
    DrawRouteDebugLine(nullptr, &nodes[1], 0);
    EXPECT_TRUE(Drawn.empty());

    Drawn.clear();
    ShowCopRoutes = 0;
    DrawCopDebugViews();
    EXPECT_TRUE(Drawn.empty()) << "switched off";
    ShowCopRoutes = 1;
    OptionToggles.CheatOverheadView = 1;
    DrawCopDebugViews();
    EXPECT_TRUE(Drawn.empty()) << "never with the overhead view";
    // TearDown does not reset this option, so it has to be cleared here or later tests would
    // inherit it.
    OptionToggles.CheatOverheadView = 0;
    DrawCopDebugViews();
    EXPECT_FALSE(Drawn.empty()) << "the window at least";
}

}  // namespace
