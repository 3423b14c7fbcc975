// The real varnix binary driving Miami's free drive on the Direct3D back-end, chosen the way a
// player's set-up chooses it: the render device index in "config.dat" (0, the Direct3D device;
// the sample data picks 1, the Glide device). The chase view is compared with its own picture,
// and with the Glide device's picture of the same moment (drive_chase, from the same keys), which
// it must resemble without being the same bytes.
#include <gtest/gtest.h>

#include <string>

#include "support/picture.h"
#include "support/program.h"
#include "support/testdir.h"

namespace {

constexpr size_t CONFIG_HEADER_BYTES = 8;  // magic, then the byte sum of the body
constexpr uint32_t DIRECT3D_DEVICE_INDEX = 0;

void PutWord(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; i++) bytes[at + size_t(i)] = char(uint8_t(value >> (8 * i)));
}

// The device index is the body's first word; the header keeps the body's byte sum.
void ChooseRenderDevice(uint32_t index) {
    std::string config = ReadBytes("config.dat");
    ASSERT_GT(config.size(), CONFIG_HEADER_BYTES + 4);
    PutWord(config, CONFIG_HEADER_BYTES, index);
    uint32_t sum = 0;
    for (size_t i = CONFIG_HEADER_BYTES; i < config.size(); i++) sum += uint8_t(config[i]);
    PutWord(config, 4, sum);
    WriteBytes("config.dat", config);
}

uint32_t ReadDeviceIndex() {
    const std::string config = ReadBytes("config.dat");
    if (config.size() < CONFIG_HEADER_BYTES + 4) return ~0u;
    uint32_t value = 0;
    for (int i = 0; i < 4; i++) value |= uint32_t(uint8_t(config[CONFIG_HEADER_BYTES + size_t(i)])) << (8 * i);
    return value;
}

// The car's body is the only strong red of the city.
int CountCarRed(const Picture& picture) {
    int count = 0;
    for (uint16_t p : picture.pixels) {
        const int r = (p >> 11) << 3, g = ((p >> 5) & 63) << 2, b = (p & 31) << 3;
        count += r >= 64 && g < r / 3 && b < r / 3;
    }
    return count;
}

TEST(DriveDevicesTest, TheFreeDriveRunsOnTheDirect3DDeviceThatConfigDatChooses) {
    TestDirectory dir;
    ASSERT_EQ(RunDataKit(), 0);
    ChooseRenderDevice(DIRECT3D_DEVICE_INDEX);
    const int first = GetFirstDriveFrame();
    const int chase = first + 37;  // the moment of drive_chase: the accelerator held from first + 7
    WriteBytes("input.txt", std::string(GetFreeDriveInput()) + std::to_string(first + 7) + " APOSTROPHE down\n");
    const RUN_RESULT run = RunProgram(VARNIX_BINARY, {},
                                      {"VARNIX_HEADLESS=1", "VARNIX_TICK_PER_FRAME=1", "VARNIX_INPUT=input.txt",
                                       "VARNIX_EXIT_AFTER=" + std::to_string(chase + 1),
                                       "VARNIX_SHOTS=" + std::to_string(chase)});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(ReadDeviceIndex(), DIRECT3D_DEVICE_INDEX) << "the game keeps the player's device";
    const Picture frame = ReadQuarterShot(chase);
    ASSERT_EQ(frame.width, 160);
    EXPECT_TRUE(MatchesPicture("drive_d3d_chase", frame));
    EXPECT_GT(CountCarRed(frame), 600) << "the car drives before the chase camera";

    Picture glide;
    ASSERT_TRUE(ReadPng(std::string(VARNIX_PICTURES_DIR) + "/drive_chase.png", &glide));
    ASSERT_EQ(glide.pixels.size(), frame.pixels.size());
    EXPECT_NE(glide.pixels, frame.pixels) << "the frame came through the Direct3D back-end, not Glide";
    const int glideRed = CountCarRed(glide), red = CountCarRed(frame);
    EXPECT_LT(std::abs(glideRed - red), glideRed / 10) << "the same car at the same place on both devices";
    size_t differing = 0;
    for (size_t i = 0; i < frame.pixels.size(); i++) differing += frame.pixels[i] != glide.pixels[i];
    EXPECT_LT(differing, frame.pixels.size() / 2) << "the same view on both devices";
}

}  // namespace
