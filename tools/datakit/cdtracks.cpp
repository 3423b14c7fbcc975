// Each tune holds one pitch for its first second, so that a listener can tell the tracks apart,
// then runs a short arpeggio above it; every note has a soft attack and release.
#include "datakit/cdtracks.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "datakit/sounds.h"

namespace {

constexpr double TWO_PI = 6.283185307179586;
constexpr double NOTE_SECONDS = 0.25;
// Semitones above the main note for the arpeggio's notes.
constexpr int Arpeggio[] = {0, 4, 7, 12, 7, 4, 0, 4};

double Envelope(double t, double length) {
    const double edge = 0.01;
    if (t < edge) return t / edge;
    if (t > length - edge) return std::fmax(0.0, (length - t) / edge);
    return 1.0;
}

}  // namespace

double GetCdTrackPitch(int track) { return 220.0 + 55.0 * (track - CD_FIRST_TRACK); }

std::vector<float> BuildCdTrack(int track) {
    const double base = GetCdTrackPitch(track);
    std::vector<float> samples(size_t(CD_TRACK_SECONDS * CD_TRACK_RATE));
    for (size_t i = 0; i < samples.size(); i++) {
        const double t = double(i) / CD_TRACK_RATE;
        double pitch = base, start = 0.0, length = 1.0;
        if (t >= 1.0) {
            const int note = int((t - 1.0) / NOTE_SECONDS);
            pitch = base * std::pow(2.0, Arpeggio[note % int(std::size(Arpeggio))] / 12.0);
            start = 1.0 + note * NOTE_SECONDS;
            length = NOTE_SECONDS;
        }
        const double local = t - start;
        samples[i] = float(0.5 * Envelope(local, length) * std::sin(TWO_PI * pitch * local));
    }
    return samples;
}

int WriteCdTracks(const char* outDir) {
    const std::filesystem::path cd = std::filesystem::path(outDir) / "cdrom";
    std::error_code error;
    std::filesystem::create_directories(cd, error);
    if (error) return 0;
    for (int track = CD_FIRST_TRACK; track <= CD_LAST_TRACK; track++) {
        char name[32];
        std::snprintf(name, sizeof name, "track%02d.wav", track);
        if (!WriteWaveFile((cd / name).string().c_str(), CD_TRACK_RATE, 16, BuildCdTrack(track))) return 0;
    }
    return 1;
}
