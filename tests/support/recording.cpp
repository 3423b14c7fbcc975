/*
 * Reads a recorded wave file into two channels and measures level and pitch over a range of
 * frames. Both measures cut the range to the channel's length and give 0 when too little is left,
 * so an empty Recording measures as silence.
 */
#include "support/recording.h"

#include <algorithm>
#include <cmath>

#include "support/testdir.h"

static uint32_t ReadLittle(const std::string& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; i--) value = value << 8 | uint8_t(bytes[at + size_t(i)]);
    return value;
}

Recording ReadRecording(const std::string& path) {
    Recording mix;
    std::string bytes = ReadBytes(path);
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(36, 4, "data") != 0) return mix;
    // The size in the header is capped by the bytes present; four bytes make one stereo frame.
    size_t frames = std::min<size_t>(ReadLittle(bytes, 40, 4), bytes.size() - 44) / 4;
    for (size_t i = 0; i < frames; i++) {
        mix.left.push_back(int16_t(ReadLittle(bytes, 44 + 4 * i, 2)));
        mix.right.push_back(int16_t(ReadLittle(bytes, 46 + 4 * i, 2)));
    }
    return mix;
}

double MeasureRms(const std::vector<int16_t>& channel, size_t first, size_t last) {
    last = std::min(last, channel.size());
    double sum = 0;
    for (size_t i = first; i < last; i++) sum += double(channel[i]) * channel[i];
    return last > first ? std::sqrt(sum / double(last - first)) : 0.0;
}

double MeasureFrequency(const std::vector<int16_t>& channel, size_t first, size_t last) {
    last = std::min(last, channel.size());
    if (last <= first + 1) return 0.0;
    int rising = 0;
    // Counts steps from below zero to zero or above, so -1, 0, 1 counts once; 220 of them in 22050
    // frames give 440.
    for (size_t i = first + 1; i < last; i++)
        if (channel[i - 1] < 0 && channel[i] >= 0) rising++;
    return rising * double(RECORDING_RATE) / double(last - first);
}
