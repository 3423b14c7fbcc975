// The 640 x 480 picture reader fed with arbitrary bytes. A picture is 900 KB, more than a fuzz
// input should be: when the first byte is odd the bytes after the header are repeated up to a
// whole picture, so the header's checks and the pixel copy behind them are both reached.
#include <cstdint>
#include <vector>

#include "frontend/bitmaps.h"
#include "scratch.h"

constexpr size_t HEADER_BYTES = 54;
constexpr size_t PICTURE_BYTES = HEADER_BYTES + 640 * 480 * 3;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    EnterScratchDirectory("DATA");
    std::vector<uint8_t> file(data + 1, data + size);
    if ((data[0] & 1) && file.size() > HEADER_BYTES)
        for (size_t i = file.size(), period = file.size() - HEADER_BYTES; i < PICTURE_BYTES; i++)
            file.push_back(file[HEADER_BYTES + (i - HEADER_BYTES) % period]);
    WriteScratchFile("DATA\\LOADING.BMP", file.data(), file.size());
    static uint8_t picture[640 * 480 * 4];
    ReadBitmap640("DATA\\LOADING.BMP", picture);
    return 0;
}
