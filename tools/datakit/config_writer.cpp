// The sample "config.dat": the game's defaults, with the Glide device chosen so that a fresh data
// set starts on the device the picture tests expect.
#include "datakit/config_writer.h"

#include <string>

#include "frontend/config.h"
#include "platform/file.h"

constexpr uint32_t GLIDE_DEVICE_INDEX = 1;

int WriteDefaultConfig(const char* outDir) {
    SetDefaultConfig();
    RenderDeviceIndex = GLIDE_DEVICE_INDEX;
    CONFIG_DAT body;
    PackConfig(&body);
    const SAVE_HEADER header = {CONFIG_MAGIC, ByteSum(&body, sizeof body)};
    const std::string path = std::string(outDir) + "/config.dat";
    SAFE_FILE safe;
    FILE* file = BeginSafeWrite(&safe, path.c_str());
    if (!file) return 0;
    if (std::fwrite(&header, sizeof header, 1, file) != 1 || std::fwrite(&body, sizeof body, 1, file) != 1) {
        AbortSafeWrite(&safe);
        return 0;
    }
    return CommitSafeWrite(&safe);
}
