// The frame benchmark: a frame of the game recorded with VARNIX_RECORD_FRAME=F (the kit's free
// drive, say) replayed into our rasterizer, on one thread and on all, and into Mesa's llvmpipe,
// with the ratios of their times and how far the pictures differ.
//
//   varnix_frame_bench frame_F.vxr [repeats] [shot.bmp] [picture directory]
//
// A shot of the same frame (VARNIX_SHOTS=F) is compared with our replay byte for byte; with a
// directory, both pictures are written there as PPM.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>

#include "replay.h"

// Replays one recording through ReplayOurs three times (one thread, the whole pool, the pool
// paced) and then through ReplayLlvmpipe, and prints times, ratios and picture comparisons. The
// pictures share one layout, so they can be compared by bytes or by levels. The two clocks and
// FrameSize also serve the replays themselves. The exit code is 2 for missing arguments and 1 for
// an unreadable recording.
double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The steady clock has no meaningful zero, so only the difference of two calls can be used.
double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// On an empty recording width and height keep the caller's values; main relies on this and prints
// its own zeros.
bool FrameSize(const host::raster::Recording& recording, int& width, int& height) {
    if (recording.draws.empty()) return false;
    width = recording.draws.front().width;
    height = recording.draws.front().height;
    return true;
}

namespace {

// Puts the bytes together lowest first, whatever the machine's own order is. The caller must know
// that at + 3 lies inside the bytes.
uint32_t ReadWord(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// A 24-bit bottom-up BMP as the game's shots are.
bool ReadShot(const std::string& path, Picture& picture) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The two headers take 54 bytes, which keeps the header reads below in range.
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    const int width = int(ReadWord(bytes, 18)), height = int(ReadWord(bytes, 22));
    // Rows are padded to a multiple of four bytes: a width of 5 has 15 bytes of pixels and a row
    // of 16.
    const size_t offset = ReadWord(bytes, 10), row = (size_t(width) * 3 + 3) & ~size_t(3);
    // A negative height, which marks a top-down BMP, is refused here. The last test makes sure
    // that the final row lies within the file.
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768 || offset + row * size_t(height) > bytes.size())
        return false;
    picture = {width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 3)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The file's last row is the top of the picture, so y = 0 reads row height - 1.
            const uint8_t* p = &bytes[offset + row * size_t(height - 1 - y) + size_t(x) * 3];
            uint8_t* q = &picture.rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            // BMP stores blue first and Picture red first.
            q[0] = p[2], q[1] = p[1], q[2] = p[0];
        }
    return true;
}

// A file that can't be opened is passed over silently, and a missing directory is not created.
void WritePpm(const std::string& path, const Picture& picture) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    std::fprintf(file, "P6\n%d %d\n255\n", picture.width, picture.height);
    std::fwrite(picture.rgb.data(), 1, picture.rgb.size(), file);
    std::fclose(file);
}

// The mean is taken over channels but the share over pixels: a pixel off by 4, 20 and 0 adds 24 to
// the sum and counts once as far off, since its worst channel passes 16.
void PrintDifference(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height) {
        std::printf("pictures: sizes differ\n");
        return;
    }
    double sum = 0;
    int largest = 0;
    size_t far = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int d = std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c]));
            sum += d;
            worst = std::max(worst, d);
        }
        largest = std::max(largest, worst);
        far += worst > 16;
    }
    const size_t pixels = a.rgb.size() / 3;
    std::printf("picture difference ours vs llvmpipe: mean %.2f levels a channel, largest %d, %.2f%% of pixels off by "
                "more than 16\n",
                sum / double(a.rgb.size()), largest, 100.0 * double(far) / double(pixels));
}

void PrintTiming(const char* name, const Timing& t) {
    std::printf("%-28s %8.3f ms wall %8.3f ms processor\n", name, t.wallSeconds * 1e3, t.cpuSeconds * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s frame_F.vxr [repeats] [shot.bmp] [picture directory]\n", argv[0]);
        return 2;
    }
    host::raster::Recording recording;
    std::string error;
    if (!host::raster::ReadRecording(argv[1], recording, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // Text that is no number becomes 0 and is raised to 1, so the replays can divide by the
    // repeats.
    const int repeats = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 100000) : 50;
    int width = 0, height = 0;
    FrameSize(recording, width, height);
    size_t triangles = 0;
    for (const host::raster::RecordedDraw& draw : recording.draws) triangles += draw.kind == host::raster::RecordedKind::Triangle;
    std::printf("frame %s: %dx%d, %zu drawings (%zu triangles), %zu states, %d repeats\n", argv[1], width, height,
                recording.draws.size(), triangles, recording.states.size(), repeats);

    Picture ours, oursThreaded;
    // The replay on one thread is also the one that prints the pixel counters, so their line comes
    // before the timings.
    const Timing one = ReplayOurs(recording, 1, repeats, ours);
    // VARNIX_RASTER_THREADS chooses the pool's size, as in the game.
    host::raster::SetDrawThreads(0);
    // The size is asked back because 0 leaves the choice to the rasterizer, and ReplayOurs and the
    // printed lines need the real number.
    const int threads = host::raster::GetDrawThreads();
    const Timing all = ReplayOurs(recording, threads, repeats, oursThreaded);
    Picture oursPaced;
    const Timing paced = ReplayOurs(recording, threads, repeats, oursPaced, true);
    PrintTiming("ours, 1 thread", one);
    char name[64];
    std::snprintf(name, sizeof name, "ours, %d threads", threads);
    PrintTiming(name, all);
    std::snprintf(name, sizeof name, "ours, %d threads, paced", threads);
    PrintTiming(name, paced);
    // The picture must not depend on how the work is shared out, so both threaded replays are held
    // against the one on a single thread.
    std::printf("ours on 1 and on %d threads: %s\n", threads,
                ours.rgb == oursThreaded.rgb && ours.rgb == oursPaced.rgb ? "the same bytes" : "DIFFERENT");
    if (argc > 3) {
        Picture shot;
        if (!ReadShot(argv[3], shot))
            std::printf("shot %s: unreadable\n", argv[3]);
        else
            std::printf("ours vs the game's shot %s: %s\n", argv[3], shot.rgb == ours.rgb ? "the same bytes" : "different");
    }
    // Arguments go by position, so a picture directory can only be given after a shot; an
    // unreadable shot does not stop the writing.
    if (argc > 4) WritePpm(std::string(argv[4]) + "/ours.ppm", ours);

    Picture theirs;
    Timing llvmpipe;
    std::string why;
    // A machine without llvmpipe is no failure: our own figures are already printed and the exit
    // code is 0.
    if (!ReplayLlvmpipe(recording, repeats, theirs, llvmpipe, why)) {
        std::printf("llvmpipe: skipped (%s)\n", why.c_str());
        return 0;
    }
    PrintTiming("llvmpipe", llvmpipe);
    // Above 1 means that llvmpipe took longer: 30 ms against our 10 ms prints 3.00.
    std::printf("llvmpipe / ours, processor time: %.2f (ours on 1 thread), %.2f (ours on %d), %.2f (paced)\n",
                llvmpipe.cpuSeconds / one.cpuSeconds, llvmpipe.cpuSeconds / all.cpuSeconds, threads,
                llvmpipe.cpuSeconds / paced.cpuSeconds);
    std::printf("llvmpipe / ours, wall time:      %.2f (ours on 1 thread), %.2f (ours on %d)\n",
                llvmpipe.wallSeconds / one.wallSeconds, llvmpipe.wallSeconds / all.wallSeconds, threads);
    PrintDifference(ours, theirs);
    if (argc > 4) WritePpm(std::string(argv[4]) + "/llvmpipe.ppm", theirs);
    return 0;
}
