// "FSIN.DAT" holds no header: entry i is the sine of angle i, as the game computes it when the
// file cannot be read, so a data set and the fallback agree to the bit.
#include "datakit/sine_table.h"

#include <bit>
#include <cstdint>
#include <string>

#include "platform/file.h"
#include "platform/maths.h"

static void EncodeSines(uint8_t* bytes) {
    for (int i = 0; i < SINE_FILE_ENTRIES; i++) {
        const uint32_t bits = std::bit_cast<uint32_t>(ComputeSineEntry(i));
        for (int b = 0; b < 4; b++) bytes[4 * i + b] = uint8_t(bits >> (8 * b));
    }
}

int WriteSineTable(const char* outDir) {
    static uint8_t bytes[SINE_FILE_BYTES];
    EncodeSines(bytes);
    const std::string path = std::string(outDir) + "/" + SINE_FILE_NAME;
    return SaveFile(path.c_str(), bytes, SINE_FILE_BYTES);
}
