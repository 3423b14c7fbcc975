// The director's cameras come from files a player can swap: a camera may start on any frame, and
// the frame arithmetic on it stays defined.
#include <gtest/gtest.h>

#include <climits>

#include "interface/DirectorStorage.h"

namespace {

TEST(DirectorFramesTest, TheDistanceToACameraOnAnyFrameFitsAnInt) {
    const struct {
        int32_t start, frame, distance;
    } cases[] = {
        {100, 40, 60},
        {40, 100, 60},
        {INT32_MIN, 0, INT32_MAX},
        {INT32_MIN, 5, INT32_MAX},
        {INT32_MAX, -5, INT32_MAX},
        {INT32_MIN + 7, -1, INT32_MAX - 7},
    };
    for (const auto& c : cases) {
        DIRECTOR_CAMERA camera{};
        camera.startFrame = c.start;
        EXPECT_EQ(FrameDistance(&camera, c.frame), c.distance) << c.start << " " << c.frame;
    }
}

}  // namespace
