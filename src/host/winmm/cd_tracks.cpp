// The disc's audio tracks: wave files in the CD directory, read as CD audio (16-bit stereo at
// 44100 Hz) whatever PCM format they were written in.
#include "cd_internal.h"

#include <cstdio>
#include <cstring>

#include "host/files.h"

namespace host::cd {
namespace {

// Assembles the value lowest byte first, so neither the buffer's alignment nor the host's byte
// order matters: the bytes 44 AC 00 00 give 44100.
uint32_t ReadLittle(const uint8_t* at, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; i++) value |= uint32_t(at[i]) << (8 * i);
    return value;
}

struct WaveLayout {
    int channels = 0, bits = 0;
    uint32_t rate = 0;
    long dataOffset = 0;
    uint32_t dataBytes = 0;
};

// Walks the chunks of a RIFF wave file, keeping every offset inside the file's real length.
bool ReadWaveLayout(FILE* file, WaveLayout* layout) {
    if (std::fseek(file, 0, SEEK_END) != 0) return false;
    const long length = std::ftell(file);
    // Anything shorter than the 12-byte RIFF header is refused before it is read.
    if (length < 12 || std::fseek(file, 0, SEEK_SET) != 0) return false;
    uint8_t header[12];
    if (std::fread(header, 1, 12, file) != 12 || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0)
        return false;
    bool haveFormat = false;
    long at = 12;
    while (at + 8 <= length) {
        uint8_t chunk[8];
        if (std::fseek(file, at, SEEK_SET) != 0 || std::fread(chunk, 1, 8, file) != 8) return false;
        const uint32_t size = ReadLittle(chunk + 4, 4);
        const long body = at + 8;
        // The loop condition keeps body within the file, so the subtraction cannot go negative; a
        // chunk claiming more than what is left rejects the whole file.
        if (uint64_t(size) > uint64_t(length - body)) return false;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            uint8_t format[16];
            // A longer format chunk is fine: only its first 16 bytes are read, and the next chunk
            // is found by an absolute seek.
            if (size < 16 || std::fread(format, 1, 16, file) != 16) return false;
            if (ReadLittle(format, 2) != 1) return false;  // PCM only
            layout->channels = int(ReadLittle(format + 2, 2));
            layout->rate = ReadLittle(format + 4, 4);
            layout->bits = int(ReadLittle(format + 14, 2));
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The format has to come before the data, since the checks below judge the fields it
            // filled in.
            if (!haveFormat) return false;
            layout->dataOffset = body;
            layout->dataBytes = size;
            // These limits are what the later arithmetic rests on: FramesOf and CdFramesOf divide
            // by channels, bits and rate, and SampleAt knows only one- and two-byte samples.
            const bool usable = (layout->channels == 1 || layout->channels == 2) &&
                                (layout->bits == 8 || layout->bits == 16) && layout->rate >= 1000 &&
                                layout->rate <= 192000;
            return usable;
        }
        // Chunks are padded to an even size: a 5-byte body at offset 20 puts the next chunk at 26.
        at = body + long(size) + long(size & 1);
    }
    return false;
}

uint32_t FramesOf(const WaveLayout& layout) {
    // A trailing partial frame is dropped by the division: 10 bytes of 16-bit stereo make 2
    // frames.
    return layout.dataBytes / uint32_t(layout.channels * layout.bits / 8);
}

uint32_t CdFramesOf(const WaveLayout& layout) {
    // Multiplied in 64 bits before dividing; 11025 frames at 22050 Hz become 22050 CD frames.
    return uint32_t(uint64_t(FramesOf(layout)) * CD_RATE / layout.rate);
}

float SampleAt(const std::vector<uint8_t>& data, const WaveLayout& layout, uint32_t frame, int channel) {
    const int bytes = layout.bits / 8;
    // The remainder sends both output channels of a mono file to its single channel.
    const size_t at = (size_t(frame) * layout.channels + size_t(channel % layout.channels)) * bytes;
    // 8-bit wave samples are unsigned around 128, so 0 becomes -32768 and 255 becomes 32512,
    // matching the 16-bit range.
    if (bytes == 1) return (float(data[at]) - 128.0f) * 256.0f;
    return float(int16_t(uint16_t(data[at] | (data[at + 1] << 8))));
}

}  // namespace

bool ReadTrackLength(const char* gamePath, uint32_t* frames) {
    FILE* file = OpenGameFile(gamePath, "rb");
    if (!file) return false;
    WaveLayout layout;
    const bool ok = ReadWaveLayout(file, &layout);
    std::fclose(file);
    // The caller's value is left untouched on failure.
    if (ok) *frames = CdFramesOf(layout);
    return ok;
}

// Resampled by linear interpolation when the file is not at the CD's rate, so a track always
// has the length its header promised.
bool LoadTrackAudio(const char* gamePath, std::vector<int16_t>* stereo) {
    FILE* file = OpenGameFile(gamePath, "rb");
    if (!file) return false;
    WaveLayout layout;
    std::vector<uint8_t> data;
    bool ok = ReadWaveLayout(file, &layout) && std::fseek(file, layout.dataOffset, SEEK_SET) == 0;
    if (ok) {
        data.resize(layout.dataBytes);
        ok = std::fread(data.data(), 1, data.size(), file) == data.size();
    }
    std::fclose(file);
    if (!ok) return false;
    const uint32_t sourceFrames = FramesOf(layout);
    const uint32_t frames = CdFramesOf(layout);
    stereo->assign(size_t(frames) * 2, 0);
    for (uint32_t i = 0; i < frames; i++) {
        const uint64_t scaled = uint64_t(i) * layout.rate;
        // Rounding down in CdFramesOf keeps this below sourceFrames. At 22050 Hz, output frame 3
        // falls at source frame 1 with a fraction of 0.5.
        const uint32_t first = uint32_t(scaled / CD_RATE);
        const float fraction = float(scaled % CD_RATE) / float(CD_RATE);
        // The last source frame has no successor, so it is blended with itself.
        const uint32_t second = first + 1 < sourceFrames ? first + 1 : first;
        for (int channel = 0; channel < 2; channel++) {
            const float a = SampleAt(data, layout, first, channel), b = SampleAt(data, layout, second, channel);
            (*stereo)[size_t(i) * 2 + size_t(channel)] = int16_t(a + (b - a) * fraction);
        }
    }
    return true;
}

}  // namespace host::cd
