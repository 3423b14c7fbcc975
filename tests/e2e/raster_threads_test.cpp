// The real varnix binary driving through the kit's city once with the rasterizer on one thread
// and on eight, with the frame lock on and off: every shot must be the same bytes. The one-thread run also records the
// drawing of its last shot's frame (VARNIX_RECORD_FRAME), which, read back and drawn again
// through the rasterizer's queue, must give that shot's pixels exactly.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../../src/host/raster/raster.h"
#include "../../src/host/raster/record.h"
#include "support/program.h"
#include "support/testdir.h"

namespace {

namespace raster = host::raster;
using namespace std::string_literals;

const int FIRST = GetFirstDriveFrame();
const int SHOTS[] = {FIRST, FIRST + 20, FIRST + 40};
const int LAST = FIRST + 40;

std::string RunDrive(int threads, bool record) {
    std::string shots = "VARNIX_SHOTS=";
    for (int frame : SHOTS) shots += std::to_string(frame) + ",";
    std::vector<std::string> environment = {"VARNIX_HEADLESS=1", "VARNIX_TICK_PER_FRAME=1", "VARNIX_INPUT=input.txt",
                                            "VARNIX_EXIT_AFTER=" + std::to_string(LAST), shots,
                                            "VARNIX_RASTER_THREADS=" + std::to_string(threads)};
    if (record) environment.push_back("VARNIX_RECORD_FRAME=" + std::to_string(LAST));
    const RUN_RESULT run = RunProgram(VARNIX_BINARY, {}, environment);
    return run.exitCode == 0 ? std::string() : "exit " + std::to_string(run.exitCode) + ": " + run.errors;
}

int Expand(int value, int bits) { return (value << (8 - bits)) | (value >> (2 * bits - 8)); }

// The bottom-up blue-green-red rows of a 640 x 480 shot, as the frame writer lays them out.
std::string AsShotPixels(const std::vector<uint16_t>& colour, int width, int height) {
    std::string pixels;
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            const uint16_t p = colour[size_t(y) * size_t(width) + size_t(x)];
            pixels += char(Expand(p & 31, 5));
            pixels += char(Expand((p >> 5) & 63, 6));
            pixels += char(Expand(p >> 11, 5));
        }
    return pixels;
}

std::vector<uint16_t> Replay(const raster::Recording& recording, int width, int height) {
    std::vector<raster::Pipeline> pipelines;
    for (const raster::State& state : recording.states) pipelines.push_back(raster::Prepare(state));
    std::vector<uint16_t> colour(size_t(width) * size_t(height), 0), depth(colour.size(), 0xffff);
    const raster::Target target{colour.data(), depth.data(), width, height, width};
    raster::SetDrawThreads(4);
    for (const raster::RecordedDraw& draw : recording.draws) {
        const raster::Pipeline& pipeline = pipelines[draw.state];
        switch (draw.kind) {
        case raster::RecordedKind::Triangle: raster::QueueTriangle(target, pipeline, draw.v[0], draw.v[1], draw.v[2]); break;
        case raster::RecordedKind::Line: raster::QueueLine(target, pipeline, draw.v[0], draw.v[1]); break;
        case raster::RecordedKind::Point: raster::QueuePoint(target, pipeline, draw.v[0]); break;
        case raster::RecordedKind::Fill:
            raster::QueueFill(target, draw.rect, draw.colour, draw.depth, draw.writeColour, draw.writeDepth);
            break;
        }
    }
    raster::DrawQueued(nullptr);
    raster::SetDrawThreads(0);
    return colour;
}

TEST(RasterThreadsTest, OneThreadAndEightDrawTheDriveAlikeLockedOrNotAndARecordedFrameDrawsAgainAlike) {
    TestDirectory dir;
    ASSERT_EQ(RunDataKit(), 0);
    WriteBytes("input.txt", std::string(GetFreeDriveInput()) + std::to_string(FIRST + 5) + " APOSTROPHE down\n");
    ASSERT_EQ(RunDrive(1, true), "");
    std::vector<std::string> single;
    for (int frame : SHOTS) single.push_back(ReadBytes("frame_" + std::to_string(frame) + ".bmp"));
    const auto expectShotsAlike = [&](const char* run) {
        for (size_t i = 0; i < std::size(SHOTS); ++i) {
            ASSERT_GT(single[i].size(), 640u * 480u * 3u) << "frame " << SHOTS[i] << " was shot";
            EXPECT_TRUE(ReadBytes("frame_" + std::to_string(SHOTS[i]) + ".bmp") == single[i])
                << "frame " << SHOTS[i] << " differs between one thread and " << run;
            std::remove(("frame_" + std::to_string(SHOTS[i]) + ".bmp").c_str());
        }
    };
    ASSERT_EQ(RunDrive(8, false), "");
    expectShotsAlike("eight");
    // With the frame lock off nothing sleeps on the clock, so each frame is drawn on while the
    // next one's ticks run and is shown at the next swap; the last, at the window's closing.
    CONFIG_DAT config = ReadConfigBody();
    config.frameRateLock = config.frameRateSync = 0;
    WriteConfigBody(config);
    ASSERT_EQ(RunDrive(8, false), "");
    expectShotsAlike("eight with the frame lock off");

    raster::Recording recording;
    std::string error;
    ASSERT_TRUE(raster::ReadRecording("frame_" + std::to_string(LAST) + ".vxr", recording, error)) << error;
    ASSERT_FALSE(recording.draws.empty());
    EXPECT_GT(recording.states.size(), 1u);
    EXPECT_FALSE(recording.texels.empty());
    const std::string& shot = single.back();
    const std::string replayed = AsShotPixels(Replay(recording, 640, 480), 640, 480);
    ASSERT_GE(shot.size(), replayed.size());
    EXPECT_TRUE(shot.compare(shot.size() - replayed.size(), replayed.size(), replayed) == 0)
        << "the recorded frame drawn again differs from its shot";
}

// A damaged recording is refused with a reason, not read past its end.
TEST(RasterThreadsTest, ADamagedRecordingIsRefused) {
    TestDirectory dir;
    raster::Recording recording;
    std::string error;
    EXPECT_FALSE(raster::ReadRecording("missing.vxr", recording, error));
    WriteBytes("bad.vxr", "VXRF\x01\x00\x00\x00"
                          "D\x00\x05\x00\x00\x00"s);
    EXPECT_FALSE(raster::ReadRecording("bad.vxr", recording, error));
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    WriteBytes("short.vxr", "VXRF\x01\x00\x00\x00"
                            "T\x00\x00\x00\x00\xff\xff\x00\x00"s);
    EXPECT_FALSE(raster::ReadRecording("short.vxr", recording, error));
}

}  // namespace
