// The director's camera list and its file: cameras kept sorted by start frame, the camera in
// force at a frame, the chunked file written and read back, old and foreign chunks, and
// damaged files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "interface/Director.h"
#include "interface/DirectorStorage.h"
#include "platform/general.h"
#include "support/testdir.h"

namespace {

// The four bytes go in as the host stores them, the same way the tests write whole structs, so
// words and records in one file agree on byte order.
std::string Word(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
// The size word counts the 12 header bytes as well as the body: Word(900) as a body gives a chunk
// of size 16. The id must have at least four characters, since exactly four are copied.
std::string Chunk(const char* id, uint32_t version, const std::string& body) {
    return std::string(id, 4) + Word(uint32_t(12 + body.size())) + Word(version) + body;
}
// A group is itself a chunk whose body is a run of chunks, so its size is 12 plus their full
// sizes.
std::string Group(const std::string& chunks) { return Chunk("DRLP", 1, chunks); }

class DirectorFileTest : public testing::Test {
protected:
    void SetUp() override {
        InitMemoryTracking();
        DirectorState = DIRECTOR_STATE{};
    }
    void TearDown() override {
        FreeDirectorCameras();
        FreeWaypoints();
        // Both lists must be freed before this check, which then catches memory that a load, a
        // replacement or a delete left allocated.
        EXPECT_EQ(MemoryInUse, 0);
        DirectorState = DIRECTOR_STATE{};
    }
    // The frame goes in as an argument while camera.startFrame stays 0, so the start frames that
    // Frames() reports were set by AddDirectorCamera. A failed ASSERT here leaves only this
    // helper, and the test goes on.
    static void AddAt(int32_t frame, int32_t type) {
        DIRECTOR_CAMERA camera{};
        camera.type = type;
        ASSERT_NE(AddDirectorCamera(&camera, frame), nullptr);
    }
    // Besides listing the start frames, this checks that every id equals its index, so each
    // comparison of frames in the tests also checks the numbering after an insert, delete or load.
    static std::vector<int32_t> Frames() {
        std::vector<int32_t> frames;
        for (int32_t i = 0; i < GetCameraCount(); i++) {
            EXPECT_EQ(GetCamera(i)->id, i) << "numbered by place";
            frames.push_back(GetCamera(i)->startFrame);
        }
        return frames;
    }
    TestDirectory dir;
};

TEST_F(DirectorFileTest, CamerasStaySortedAndACameraAtTheSameFrameIsReplaced) {
    AddAt(300, 0);
    AddAt(2, 1);
    AddAt(150, 16);
    AddAt(150, 17);
    EXPECT_EQ(Frames(), (std::vector<int32_t>{2, 150, 300}));
    EXPECT_EQ(FindCameraAtFrame(150)->type, 17) << "the later camera replaced the earlier";
    DeleteCamera(0);
    EXPECT_EQ(Frames(), (std::vector<int32_t>{150, 300}));
    // Two cameras are left, with ids 0 and 1, so id 7 must change nothing and only write the log
    // line.
    DeleteCamera(7);
    EXPECT_NE(ReadBytes("debug.log").find("DeleteCamera: Error! Specified camera does not exist."), std::string::npos);
}

TEST_F(DirectorFileTest, TheCameraInForceIsTheLastToStartAtOrBeforeTheFrame) {
    AddAt(10, 0);
    AddAt(100, 1);
    const struct {
        int32_t frame, start;  // -1: none
    } cases[] = {{0, -1}, {9, -1}, {10, 10}, {99, 10}, {100, 100}, {5000, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        const DIRECTOR_CAMERA* camera = CameraForFrame(c.frame);
        EXPECT_EQ(camera ? camera->startFrame : -1, c.start);
    }
}

TEST_F(DirectorFileTest, AFileWrittenReadsBackTheSameCamerasRouteAndLength) {
    AddAt(2, 0);
    AddAt(400, 17);
    // These two edits and the camera at 400 do not survive LoadWaypoints below, which resets the
    // list. The camera is added and edited again before saving.
    GetCamera(1)->holdPosition[0] = -1234;
    GetCamera(1)->angles[2] = 99;
    SetReplayLength(1234);
    const WAYPOINT points[2] = {{1500, -3000, 0}, {4500, 0, 150}};
    std::filesystem::create_directories("Scripts");
    WriteBytes("Scripts/Waypoint.tmp", std::string(reinterpret_cast<const char*>(points), sizeof points));
    ASSERT_EQ(LoadWaypoints(), 1);
    EXPECT_EQ(GetCameraCount(), 1) << "loading the route leaves only the default camera";
    EXPECT_EQ(GetCamera(0)->startFrame, 2);
    EXPECT_EQ(GetCamera(0)->yawOffset, 2048);
    EXPECT_FALSE(PathExists("Scripts/Waypoint.tmp"));
    AddAt(400, 17);
    GetCamera(1)->holdPosition[0] = -1234;
    // The file is saved under an upper-case path and loaded under a mixed-case one, both with
    // backslashes, so the two spellings must lead to the same file on any host.
    ASSERT_EQ(SaveDirector("REPLAYDATA\\USER\\$TEMP$.CAMS"), 1);

    // Cameras, route and length are all cleared first, so that what is checked after the load can
    // only have come from the file.
    FreeDirectorCameras();
    FreeWaypoints();
    SetReplayLength(0);
    ASSERT_EQ(LoadDirector("ReplayData\\User\\$TEMP$.CAMS"), 1);
    EXPECT_EQ(GetReplayLength(), 1234);
    ASSERT_EQ(GetWaypointCount(), 2);
    EXPECT_EQ(Waypoints[1].x, 4500);
    EXPECT_EQ(Frames(), (std::vector<int32_t>{2, 400}));
    EXPECT_EQ(GetCamera(1)->holdPosition[0], -1234);
    EXPECT_EQ(GetCamera(1)->type, 17);
}

TEST_F(DirectorFileTest, OldCameraChunksAndForeignChunksAreReadAndTheFileStopsAfterTheGroup) {
    std::string old(60, '\0');
    // A version 1 record is 15 words. Word 2 is the distance (500), word 5 the start frame (75)
    // and words 11 to 14 the position.
    const int32_t words[15] = {16, 9, 500, 600, 0, 75, 2048, 0, 0, 0, 0, 11, -22, 33, 44};
    old.replace(0, 60, std::string(reinterpret_cast<const char*>(words), 60));
    const std::string group = Group(Chunk("XTRA", 1, "skip me!") + Chunk("RCAM", 1, Word(1) + old) +
                                    Chunk("RPDR", 1, Word(900)));
    WriteBytes("director.bin", group + "AFTER");
    FILE* file = std::fopen("director.bin", "rb");
    // ReadDirectorData works on an open file and must leave it just past the group, so that the
    // caller can read on. The five bytes of "AFTER" show where it stopped.
    ASSERT_EQ(ReadDirectorData(file), 1);
    char after[6] = {};
    EXPECT_EQ(std::fread(after, 1, 5, file), 5u);
    std::fclose(file);
    EXPECT_STREQ(after, "AFTER");
    EXPECT_NE(ReadBytes("debug.log").find("ReadDirectorData: Error, unknown chunk ID.  Skipping"), std::string::npos);
    ASSERT_EQ(GetCameraCount(), 1);
    const DIRECTOR_CAMERA* c = GetCamera(0);
    EXPECT_EQ(c->type, 16);
    EXPECT_EQ(c->startFrame, 75);
    EXPECT_EQ(c->distance, 500);
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(c->position[k], words[11 + k]);
        // The old record has a single position, and the reader puts it in both fields.
        EXPECT_EQ(c->holdPosition[k], words[11 + k]);
    }
    EXPECT_EQ(GetReplayLength(), 900);
}

// Ids and order in a file are not trusted: the list is sorted, renumbered, one camera per frame,
// so that deleting the camera in force deletes that camera.
TEST_F(DirectorFileTest, CamerasReadWithBadIdsAndOrderAreSortedAndRenumbered) {
    const struct {
        int32_t type, id, startFrame;
    } stored[] = {{0, 7, 400}, {16, 7, 2}, {17, -3, 150}, {2, 1, 150}};
    std::string records;
    for (const auto& r : stored) {
        DIRECTOR_CAMERA camera{};
        camera.type = r.type;
        camera.id = r.id;
        camera.startFrame = r.startFrame;
        records += std::string(reinterpret_cast<const char*>(&camera), sizeof camera);
    }
    WriteBytes("ids.cams", Group(Chunk("RCAM", 2, Word(4) + records)));
    ASSERT_EQ(LoadDirector("ids.cams"), 1);
    EXPECT_EQ(Frames(), (std::vector<int32_t>{2, 150, 400}));
    // This is the opposite of AddDirectorCamera, where the later camera at a frame replaces the
    // earlier.
    EXPECT_EQ(FindCameraAtFrame(150)->type, 17) << "the first of two sharing a frame is kept";
    EXPECT_NE(ReadBytes("debug.log").find("cameras sharing a start frame were dropped"), std::string::npos);
    DIRECTOR_CAMERA* inForce = CameraForFrame(200);
    ASSERT_NE(inForce, nullptr);
    // Frame 200 falls to the camera at 150, whose id is now 1. Deleting by its stored id of -3
    // would have missed it.
    DeleteCamera(inForce->id);
    EXPECT_EQ(Frames(), (std::vector<int32_t>{2, 400}));
    EXPECT_EQ(GetCamera(0)->type, 16);
    EXPECT_EQ(GetCamera(1)->type, 0);
}

struct DAMAGED {
    const char* name;
    std::string bytes;
    int result;
};

TEST_F(DirectorFileTest, DamagedFilesReadNothingBeyondTheirBytes) {
    const std::string camera(140, '\x05');
    // The result is 0 when the outer group is cut short or absent, and 1 when the group is whole
    // but a chunk inside it claims too much. The first case keeps 20 of 28 bytes. The waypoint
    // count is large enough that its size in bytes overflows 32 bits.
    const std::vector<DAMAGED> cases = {
        {"group longer than the file", Group(Chunk("RPDR", 1, Word(5))).substr(0, 20), 0},
        {"more cameras counted than held", Group(Chunk("RCAM", 2, Word(3) + camera)), 1},
        {"huge waypoint count", Group(Chunk("WYPT", 1, Word(0x7fffffff))), 1},
        {"chunk larger than its group", Group(std::string("RCAM") + Word(5000) + Word(2) + Word(1)), 1},
        {"not a director file", "hello world, not a group", 0},
    };
    for (const DAMAGED& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes("bad.cams", c.bytes);
        EXPECT_EQ(LoadDirector("bad.cams"), c.result);
        // Even where the load reports 1, nothing from the damaged chunk may be kept.
        EXPECT_EQ(GetCameraCount(), 0);
        EXPECT_EQ(GetWaypointCount(), 0);
    }
}

}  // namespace
