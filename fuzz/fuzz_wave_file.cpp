// Arbitrary bytes read as a wave file by the back-end's reader. Every byte of the sound it
// accepts is read back, so a data range reaching past the input shows at once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "eax/directsound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WAVE_IMAGE wave{};
    if (ParseWaveImage(data, size, &wave) != WAVE_OK) return 0;
    if (wave.data < data || wave.length > size || wave.data + wave.length > data + size) std::abort();
    if (wave.length % wave.format.blockAlign != 0) std::abort();
    volatile uint8_t sum = 0;
    for (uint32_t i = 0; i < wave.length; i++) sum = uint8_t(sum + wave.data[i]);
    return 0;
}
