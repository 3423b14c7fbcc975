// A knocked street object drawn through the Glide stand-in: gone from where it stood, tumbling
// in the air above the road, and back out of the map after its drawing.
#include "mapdraw_fixture.h"
#include "interface/pause.h"
#include "world/smashables.h"

namespace mapdraw {
namespace {

// Draws a street with one yellow bin, knocks the bin, and finds it again in the picture by its
// colour. Each picture is the map's frame followed by the flying objects, so the bin is drawn by
// the first while it stands and by the second once knocked.
class FlyingPicture : public MapScene {
protected:
    void SetUp() override {
        MapScene::SetUp();
        SCENE scene;
        MODEL_SPEC bin = Box(0, 0, 150);
        for (PackedPolygon& p : bin.model.polygons) p.colours[0] = {240, 200, 30};
        scene.models = {bin};
        scene.objects.push_back({CENTRE, CENTRE + 1, 0, -150.0f});
        Load(scene);
        PlaceCamera(CENTRE, CENTRE, 0, 0, 300.0f);
        InitMapRegions();
        ResetFlyingObjects();
        GamePaused = 0;
    }
    void TearDown() override {
        ResetFlyingObjects();
        MapScene::TearDown();
    }
    Picture Draw() {
        ClearScreen();
        DrawFrame();
        DrawFlyingObjects(0);
        return Frame();
    }
    // The topmost and bottommost rows holding the bin's yellow.
    static std::pair<int, int> YellowRows(const Picture& p) {
        // Both rows stay -1 when no yellow is found, which the tests check before comparing
        // heights.
        int top = -1, bottom = -1;
        for (int y = 0; y < p.height; y++)
            for (int x = 0; x < p.width; x++) {
                const uint16_t c = p.At(x, y);
                // Pixels are 5-6-5. The bin's 240, 200, 30 becomes about 30, 50, 3, and the limits
                // leave room for shading.
                if ((c >> 11) > 20 && ((c >> 5) & 63) > 30 && (c & 31) < 12) {
                    if (top < 0) top = y;
                    bottom = y;
                }
            }
        return {top, bottom};
    }
};

TEST_F(FlyingPicture, AKnockedBinTumblesUpOverTheRoad) {
    const auto standing = YellowRows(Draw());
    ASSERT_GE(standing.first, 0) << "the bin stands in the street";
    CELL_OBJECT* bin = Object(0);
    const int32_t impact[3] = {0, -17, 6144};
    ASSERT_EQ(KnockObject(bin, impact), 0);
    const auto knocked = YellowRows(Draw());
    EXPECT_GE(knocked.first, 0) << "drawn where its flight starts";
    // Seven updates without a bounce give the age of 7 checked at the end.
    for (int tick = 0; tick < 7; tick++) UpdateFlyingObjects();
    const Picture flying = Draw();
    EXPECT_TRUE(MatchesPicture("world_flying_bin", flying));
    const auto high = YellowRows(flying);
    ASSERT_GE(high.first, 0);
    // Rows count downward, so a bottom row smaller than the old top row puts the whole bin higher.
    EXPECT_LT(high.second, standing.first) << "the whole bin is above where it stood";
    EXPECT_EQ(bin->x, KNOCKED_AWAY_X) << "out of the map again after its drawing";
    EXPECT_EQ(GetFlyingAge(bin), 7);
}

}  // namespace
}  // namespace mapdraw
