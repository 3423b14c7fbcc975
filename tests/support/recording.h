// The mix recorded by the audio stand-in (VARNIX_AUDIO_OUT): a 16-bit stereo wave file read
// back, and the measures the sound tests take of it over a range of frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int RECORDING_RATE = 44100;

struct Recording {
    std::vector<int16_t> left, right;
};

// Empty when the file is not a recording.
Recording ReadRecording(const std::string& path);

// Over the frames [first, last), cut to the channel's length.
double MeasureRms(const std::vector<int16_t>& channel, size_t first, size_t last);
// Cycles per second, from the rising zero crossings.
double MeasureFrequency(const std::vector<int16_t>& channel, size_t first, size_t last);
