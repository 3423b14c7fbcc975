// Sample lists ".DSS" fed with arbitrary bytes, through the real sound back-end (headless, its
// output recorded to nowhere); one wave file lies where the kit's lists name their sounds.
#include <cstdint>
#include <cstdlib>

#include "frontend/config.h"
#include "platform/sound.h"
#include "scratch.h"

// A second of silence at 11025 Hz, 8 bits.
static void WriteQuietWave(const char* path) {
    constexpr uint32_t samples = 11025;
    uint8_t wave[44 + samples];
    auto put32 = [&](int at, uint32_t value) {
        for (int b = 0; b < 4; b++) wave[at + b] = uint8_t(value >> (8 * b));
    };
    auto put16 = [&](int at, uint32_t value) { wave[at] = uint8_t(value), wave[at + 1] = uint8_t(value >> 8); };
    const char* tags[] = {"RIFF", "WAVE", "fmt ", "data"};
    const int at[] = {0, 8, 12, 36};
    for (int t = 0; t < 4; t++)
        for (int b = 0; b < 4; b++) wave[at[t] + b] = uint8_t(tags[t][b]);
    put32(4, 36 + samples);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, samples);
    put32(28, samples);
    put16(32, 1);
    put16(34, 8);
    put32(40, samples);
    for (uint32_t i = 0; i < samples; i++) wave[44 + i] = 128;
    WriteScratchFile(path, wave, sizeof wave);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("VARNIX_HEADLESS", "1", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    EnterScratchDirectory("SOUNDS");
    static bool ready = false;
    if (!ready) {
        WriteQuietWave("SOUNDS\\ENGINE.WAV");
        SoundEffectsEnabled = 1;
        EnumerateSoundDevices();
        if (!InitSound(0, 2, 0)) std::abort();
        std::atexit(ShutdownSound);
        ready = true;
    }
    WriteScratchFile("LIST.DSS", data + 1, size - 1);
    // The first byte chooses the bank the list fills, as the mission scripts' banks do.
    LoadSampleList("LIST.DSS", (data[0] & 1) ? int32_t(0x1000 * (1 + (data[0] >> 1) % 7)) : 0);
    for (int32_t id = 0; id < 16; id++) PlaySample(ResolveSampleId(id) >= 0 ? id : -1, 0, -1);
    StopAllVoices();
    FreeAllSamples();
    return 0;
}
