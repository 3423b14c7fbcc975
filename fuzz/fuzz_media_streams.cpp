// The host's decoders fed with arbitrary bytes: the first byte chooses the stream (a CD track
// "track02.wav", a movie or an answering-machine message), the rest is the file. What decodes is
// read through to its end, a movie for its first frames.
#include <cstdint>
#include <string>
#include <vector>

#include "dshow_internal.h"
#include "cd_internal.h"
#include "scratch.h"

constexpr int MOVIE_FRAMES = 48;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    EnterScratchDirectory("cdrom");
    static bool ready = false;
    if (!ready) {
        CreateScratchDirectories({"FMVDATA", "AUDIO\\MOTEL"});
        host::dshow::PrepareFfmpeg();
        ready = true;
    }
    volatile int64_t total = 0;
    switch (data[0] % 3) {
        case 0: {
            WriteScratchFile("cdrom\\track02.wav", data + 1, size - 1);
            uint32_t frames = 0;
            std::vector<int16_t> stereo;
            if (host::cd::ReadTrackLength("D:\\track02.wav", &frames) &&
                host::cd::LoadTrackAudio("D:\\track02.wav", &stereo))
                for (int16_t sample : stereo) total = total + sample;
            break;
        }
        case 1: {
            WriteScratchFile("FMVDATA\\RENDER01.MPG", data + 1, size - 1);
            host::dshow::VideoReader movie;
            if (!movie.Open(ScratchDirectory + "/FMVDATA/RENDER01.MPG")) break;
            for (int frame = 0; frame < MOVIE_FRAMES; frame++) {
                const size_t bytes = size_t(movie.Width()) * size_t(movie.Height()) * 3;
                for (size_t i = 0; i < bytes; i += 997) total = total + movie.Rgb()[i];
                if (movie.Advance() != host::dshow::VideoReader::Next::Frame) break;
            }
            break;
        }
        default: {
            WriteScratchFile("AUDIO\\MOTEL\\ANS001.WAV", data + 1, size - 1);
            host::dshow::DecodedSound sound;
            if (host::dshow::DecodeSound(ScratchDirectory + "/AUDIO/MOTEL/ANS001.WAV", &sound))
                for (int16_t sample : sound.stereo) total = total + sample;
            break;
        }
    }
    return 0;
}
