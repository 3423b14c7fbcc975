// The overhead map ".MAP" fed with arbitrary bytes. A map is near a megabyte, more than a fuzz
// input should be: when the first byte is odd the pixels after the headers are repeated up to
// the size the header gives (within the largest map), so the pixel read is reached too. A map
// that loads is copied into the radar's window at its corners and its middle.
#include <cstdint>
#include <cstring>
#include <vector>

#include "frontend/gvars.h"
#include "interface/overmap.h"
#include "scratch.h"

static std::vector<uint8_t> Expanded(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    if (file.size() <= size_t(OVERHEAD_MAP_PIXELS_AT)) return file;
    int32_t width, height;
    std::memcpy(&width, file.data() + 18, 4);
    std::memcpy(&height, file.data() + 22, 4);
    if (width <= 0 || height <= 0 || width > OVERHEAD_MAP_SIDE_LIMIT || height > OVERHEAD_MAP_SIDE_LIMIT) return file;
    const size_t whole = OVERHEAD_MAP_PIXELS_AT + size_t(width) * size_t(height);
    const size_t period = file.size() - OVERHEAD_MAP_PIXELS_AT;
    for (size_t i = file.size(); i < whole && i < (size_t(2) << 20); i++)
        file.push_back(file[OVERHEAD_MAP_PIXELS_AT + (i - OVERHEAD_MAP_PIXELS_AT) % period]);
    return file;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    EnterScratchDirectory("DATA");
    const std::vector<uint8_t> file = (data[0] & 1) ? Expanded(data + 1, size - 1) : std::vector<uint8_t>(data + 1, data + size);
    WriteScratchFile("MIAMI_00.MAP", file.data(), file.size());
    CurrentCity = 0;
    OverheadMapName[0] = '\0';
    LoadOverheadMap();
    if (OverheadMapLoaded) {
        static uint8_t window[MAP_PAGE_SIDE * MAP_PAGE_SIDE];
        const int32_t corners[][2] = {{-64, -64}, {0, 0}, {OverheadMapWidth / 2, OverheadMapHeight / 2},
                                      {OverheadMapWidth - 64, OverheadMapHeight - 64}};
        for (const auto& corner : corners) CopyRadarWindow8(window, corner[0], corner[1]);
    }
    FreeOverheadMap();
    return 0;
}
