// What the multimedia-streaming stand-in's files share: the FFmpeg readers of a movie's
// pictures and of a file's sound, the sound's OpenAL voice, and the state behind the
// interfaces, which every interface handed out keeps alive.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/dshow.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace host::dshow {

class Counted {
public:
    DWORD AddReference() { return ++references; }
    bool DropReference() { return --references == 0; }  // true when the last one went

private:
    DWORD references = 1;
};

// FFmpeg's log goes quiet: a damaged file is the game's to report.
void PrepareFfmpeg();

// The pictures of a movie file, one after the other, as RGB (3 bytes a pixel, rows top down).
class VideoReader {
public:
    enum class Next { Frame, End, Failed };
    VideoReader() = default;
    ~VideoReader();
    VideoReader(const VideoReader&) = delete;
    VideoReader& operator=(const VideoReader&) = delete;

    // Opens the file and decodes its first picture, so that a file that plays nothing fails here.
    bool Open(const std::string& hostPath);
    Next Advance();
    int Width() const { return width; }
    int Height() const { return height; }
    double FrameTime() const { return frameTime; }  // seconds from the first picture
    double FrameDuration() const { return frameDuration; }
    const uint8_t* Rgb() const { return rgb.data(); }

private:
    void Convert();

    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    int stream = -1;
    int width = 0, height = 0;
    bool draining = false;
    int64_t firstTimestamp = INT64_MIN;
    int64_t framesRead = 0;
    double frameTime = 0, frameDuration = 0.04;
    std::vector<uint8_t> rgb;
};

// The whole sound of a file as interleaved 16-bit stereo; false when it has none or it
// cannot be decoded.
struct DecodedSound {
    std::vector<int16_t> stereo;
    int rate = 0;
    double Seconds() const { return rate ? double(stereo.size() / 2) / rate : 0.0; }
};
bool DecodeSound(const std::string& hostPath, DecodedSound* sound);

// One voice of the audio stand-in holding a decoded sound.
class SoundVoice {
public:
    SoundVoice() = default;
    ~SoundVoice();
    SoundVoice(const SoundVoice&) = delete;
    SoundVoice& operator=(const SoundVoice&) = delete;

    bool Acquire();  // takes the output; false when there is none
    void Load(const DecodedSound& sound);
    void Play();
    void Stop();

private:
    bool acquired = false;
    unsigned source = 0, buffer = 0;
};

// The filter graph's state, shared by its position interface and the stream opened on it.
struct GraphState {
    double duration = 0;
};

using Clock = std::chrono::steady_clock;

// A multimedia stream's state.
struct StreamState {
    std::shared_ptr<GraphState> graph;
    bool initialised = false;
    IDirectDraw* directDraw = nullptr;  // of the video stream, referenced
    bool audioAdded = false;
    bool opened = false;
    bool running = false;
    bool hasVideo = false, hasSound = false;
    VideoReader video;
    SoundVoice voice;
    bool firstFramePending = false;
    Clock::time_point runStart;
    int64_t audioClockMs = 0;  // of the recorded mix, advanced with the pictures
    ~StreamState();
};

IAMMultiMediaStream* NewMultiMediaStream();
IGraphBuilder* NewFilterGraph();
// The state of a graph made by NewFilterGraph.
std::shared_ptr<GraphState> GraphStateOf(IGraphBuilder* graph);
IDirectDrawMediaStream* NewVideoStream(std::shared_ptr<StreamState> state);
IDirectDrawStreamSample* NewSample(std::shared_ptr<StreamState> state, IDirectDrawSurface4* surface, const RECT& rect);

}  // namespace host::dshow
