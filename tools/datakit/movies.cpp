/*
 * Draws title cards as raw RGB pictures, joins them into whole movies in memory and hands them
 * with a sine tone to the host's movie writer. One entry point makes the output folders, then
 * writes the intro, two title movies and a synthesised voice message in turn. It stops at the
 * first failure and leaves the files already written in place.
 */
#include "datakit/movies.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "datakit/intro_movie.h"
#include "datakit/sounds.h"
#include "host/dshow.h"

namespace {

constexpr int AUDIO_RATE = 44100;
constexpr int SAMPLE_WIDTH = 320, SAMPLE_HEIGHT = 160;
constexpr int SAMPLE_FRAMES = 25;
constexpr double TWO_PI = 6.283185307179586;

const MOVIE_COLOUR CardColours[] = {{24, 40, 120}, {120, 24, 40}, {24, 110, 48}, {110, 90, 20}};

bool MakeDirectory(const std::filesystem::path& path) {
    // The error code is tested, not the return value, because create_directories also returns
    // false when the folder already exists.
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return !error;
}

// A rising and falling two-tone chirp, something like a voice on tape.
std::vector<float> BuildMessage(double seconds) {
    // The 22050 here and in the time step below must match the rate WriteMovieFiles passes to the
    // wave writer, or pitch and length shift.
    std::vector<float> samples(size_t(seconds * 22050));
    for (size_t i = 0; i < samples.size(); i++) {
        const double t = double(i) / 22050;
        const double pitch = 180.0 + 60.0 * std::sin(TWO_PI * 3.0 * t);
        samples[i] = float(0.4 * std::sin(TWO_PI * pitch * t) * (0.6 + 0.4 * std::sin(TWO_PI * 5.0 * t)));
    }
    return samples;
}

}  // namespace

// The unsigned cast keeps a negative number inside the table; movie 4 wraps round to the first
// colour.
MOVIE_COLOUR GetTitleCardColour(int movie) { return CardColours[unsigned(movie) % std::size(CardColours)]; }

std::vector<uint8_t> BuildTitleCard(int movie, int frame, int width, int height) {
    const MOVIE_COLOUR fill = GetTitleCardColour(movie);
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    // At width 320 the bar restarts after 40 frames, and near the right edge it is cut off, not
    // wrapped. Width must not be zero.
    const int bar = (frame * 8) % width;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            MOVIE_COLOUR c = fill;
            if (y >= height / 3 && y < 2 * height / 3) c = {235, 235, 235};
            // Tested last, so the bar covers the band too.
            if (x >= bar && x < bar + 16) c = {16, 16, 16};
            uint8_t* pixel = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            pixel[0] = c.r, pixel[1] = c.g, pixel[2] = c.b;
        }
    return rgb;
}

int WriteTitleMovie(const char* path, int movie, int width, int height, int frameCount, bool sound) {
    std::vector<uint8_t> frames;
    for (int frame = 0; frame < frameCount; frame++) {
        const std::vector<uint8_t> card = BuildTitleCard(movie, frame, width, height);
        frames.insert(frames.end(), card.begin(), card.end());
    }
    std::vector<int16_t> tone;
    if (sound) {
        // Multiplying before dividing keeps the tone as long as the pictures: 25 frames give 25 *
        // 44100 / 25 = 44100 samples, one second.
        tone.resize(size_t(frameCount) * AUDIO_RATE / MOVIE_FRAMES_PER_SECOND);
        for (size_t i = 0; i < tone.size(); i++)
            tone[i] = int16_t(12000.0 * std::sin(TWO_PI * 440.0 * double(i) / AUDIO_RATE));
    }
    // The spec only points into frames and tone, so both must outlive the write.
    HOST_MOVIE spec{width, height, MOVIE_FRAMES_PER_SECOND, frameCount, frames.data(),
                    tone.empty() ? nullptr : tone.data(), int(tone.size())};
    return WriteHostMovie(path, spec);
}

int WriteMovieFiles(const char* outDir) {
    const std::filesystem::path out = outDir;
    const std::filesystem::path local = out / "FMVDATA", cd = out / "cdrom" / "FMVDATA", motel = out / "AUDIO" / "MOTEL";
    if (!MakeDirectory(local) || !MakeDirectory(cd) || !MakeDirectory(motel)) return 0;
    if (!WriteIntroMovie((local / "RENDER00.MPG").string().c_str())) return 0;
    if (!WriteTitleMovie((local / "RENDER01.MPG").string().c_str(), 1, SAMPLE_WIDTH, SAMPLE_HEIGHT, SAMPLE_FRAMES, true))
        return 0;
    if (!WriteTitleMovie((cd / "RENDER02.MPG").string().c_str(), 2, SAMPLE_WIDTH, SAMPLE_HEIGHT, SAMPLE_FRAMES, true))
        return 0;
    return WriteWaveFile((motel / "ANS001.WAV").string().c_str(), 22050, 16, BuildMessage(1.0));
}
