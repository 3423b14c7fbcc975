// The mix recorded as a 16-bit stereo wave file. The header is rewritten with the sizes so far
// whenever the output closes, so the file is complete at every close and at exit, and a game
// that opens its device again goes on into the same file.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "audio_internal.h"

namespace host::audio {
namespace {

constexpr int HEADER_BYTES = 44;
constexpr int SAMPLE_BYTES = 2;

// Writes the low byte first whatever the host's byte order, as wave files need: 0x1234 in two
// bytes becomes 34 12. Higher bytes are dropped, which leaves a negative sample as its 16-bit
// two's complement.
void PutWord(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++) at[i] = uint8_t(value >> (8 * i));
}

class WaveRecording {
public:
    WaveRecording() = default;
    ~WaveRecording() { Close(); }
    WaveRecording(const WaveRecording&) = delete;
    WaveRecording& operator=(const WaveRecording&) = delete;

    bool Begin(const std::string& name) {
        std::error_code error;
        std::string absolute = std::filesystem::absolute(name, error).string();
        // The same file is still open and Finish left the position at its end, so the next Append
        // goes on after the earlier samples. Another path closes the old file first.
        if (file && absolute == path) return true;
        Close();
        file = std::fopen(name.c_str(), "wb");
        if (!file) return false;
        path = absolute;
        dataBytes = 0;
        return WriteHeader();
    }

    void Append(const float* frames, int count) {
        if (!file) return;
        samples.resize(size_t(count) * RECORD_CHANNELS * SAMPLE_BYTES);
        for (size_t i = 0; i < size_t(count) * RECORD_CHANNELS; i++) {
            // The float mix can pass full scale. Unclamped, 1.5 would become 49150 and wrap to
            // -16386 in 16 bits, a loud click.
            float value = std::fmax(-1.0f, std::fmin(1.0f, frames[i]));
            PutWord(&samples[i * SAMPLE_BYTES], uint32_t(int32_t(std::lrint(value * 32767.0f))), SAMPLE_BYTES);
        }
        // Counts the bytes really written, so after a short write the header still matches the
        // data.
        dataBytes += uint32_t(std::fwrite(samples.data(), 1, samples.size(), file));
    }

    void Finish() {
        if (!file) return;
        // The end is remembered and restored around the header rewrite; without that, the next
        // Append would overwrite the first samples.
        long end = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        WriteHeader();
        std::fseek(file, end, SEEK_SET);
        std::fflush(file);
    }

private:
    void Close() {
        if (!file) return;
        Finish();
        std::fclose(file);
        file = nullptr;
    }

    // Writes at the current position, so callers must stand at the file's start: Begin has a new
    // file and Finish seeks there.
    bool WriteHeader() {
        uint8_t header[HEADER_BYTES] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
        // The RIFF size leaves out its own first 8 bytes: 400 bytes of samples give 436.
        PutWord(header + 4, HEADER_BYTES - 8 + dataBytes, 4);
        PutWord(header + 16, 16, 4);
        PutWord(header + 20, WAVE_FORMAT_PCM, 2);
        PutWord(header + 22, RECORD_CHANNELS, 2);
        PutWord(header + 24, RECORD_RATE, 4);
        PutWord(header + 28, RECORD_RATE * RECORD_CHANNELS * SAMPLE_BYTES, 4);
        PutWord(header + 32, RECORD_CHANNELS * SAMPLE_BYTES, 2);
        PutWord(header + 34, 8 * SAMPLE_BYTES, 2);
        header[36] = 'd', header[37] = 'a', header[38] = 't', header[39] = 'a';
        PutWord(header + 40, dataBytes, 4);
        return std::fwrite(header, sizeof header, 1, file) == 1;
    }

    FILE* file = nullptr;
    std::string path;
    uint32_t dataBytes = 0;
    std::vector<uint8_t> samples;
};

// Its destructor runs at normal program exit and closes the file with the final sizes.
WaveRecording Recording;

}  // namespace

bool BeginRecording(const std::string& path) { return Recording.Begin(path); }

void RecordFrames(const float* frames, int count) { Recording.Append(frames, count); }

void FinishRecording() { Recording.Finish(); }

}  // namespace host::audio
