// The timed run's opening flight: five keys along the start's street, each lower and nearer the
// start than the one before, the camera facing up the street the whole way.
#include "datakit/city_flyby.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "datakit/city_plan.h"
#include "datakit/level_writer.h"

namespace {

constexpr float FLIGHT_ZOOM = 1152.0f;
// How far behind the start each key lies along the street, and how high above the ground.
constexpr int32_t KeyBehind[CITY_FLYBY_KEYS] = {36000, 30000, 20000, 10000, 3000};
constexpr int32_t KeyHeight[CITY_FLYBY_KEYS] = {6000, 5000, 3000, 1500, 700};

}  // namespace

std::string CityFlyByText() {
    const CITY_START& s = CityPlan.start;
    std::string text = "VARNIX Fly-By Text-file\n\n";
    char block[256];
    for (int k = 0; k < CITY_FLYBY_KEYS; k++) {
        // The start lane runs toward +z; the keys lie behind it along -z, drawing-frame y down.
        const float x = float(s.x), z = float(s.z - KeyBehind[k]);
        const float y = -CityGroundHeightAt(x, z) - float(KeyHeight[k]);
        std::snprintf(block, sizeof block,
                      "Key frame    %d\n  Position: %.1f, %.1f, %.1f\n  Rotation: 1.0, 0.0, 0.0, 0.0\n"
                      "  Zoom:     %.1f\n  Frame:    %d\n\n",
                      k, x, y, z, FLIGHT_ZOOM, k * CITY_FLYBY_KEY_FRAMES);
        text += block;
    }
    return text + "End of Fly-By\n";
}

int WriteCityFlyBy(const char* outDir) {
    const std::filesystem::path directory = std::filesystem::path(outDir) / "Scripts" / "FLYBY";
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) return 0;
    const std::string text = CityFlyByText();
    const std::string path = (directory / ("MISSION" + std::to_string(CITY_FLYBY_MISSION) + ".FBD")).string();
    return WriteBytesFile(path.c_str(), LUMP_BYTES(text.begin(), text.end()));
}
