// Reading movie pictures and whole sounds with libavformat and libavcodec, and turning the
// pictures into RGB with libswscale.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>

#include "dshow_internal.h"

namespace host::dshow {
namespace {

// Draws frames out of FFmpeg with the same loop for pictures and sound: ask the decoder for a
// frame, feed it a packet when it wants more, and at the end of the file send a null packet to
// drain what it still holds. VideoReader keeps this state between calls and converts one picture
// at a time into a buffer of fixed size, along with its time. DecodeSound runs the loop through in
// a single call. Both open with OpenInput and then OpenDecoder, and clean up whatever those two
// leave behind.
constexpr int LARGEST_PICTURE = 4096;
// Longer sounds are cut here rather than filling memory.
constexpr size_t LONGEST_SOUND_SECONDS = 1800;

// "file:" keeps a name with a colon from being taken for another protocol.
bool OpenInput(const std::string& hostPath, AVFormatContext** format) {
    PrepareFfmpeg();
    const std::string url = "file:" + hostPath;
    if (avformat_open_input(format, url.c_str(), nullptr, nullptr) < 0) return false;
    return avformat_find_stream_info(*format, nullptr) >= 0;
}

// The codec context can likewise be allocated when this fails, and remains the caller's to free.
bool OpenDecoder(AVFormatContext* format, AVMediaType type, int* stream, AVCodecContext** codec) {
    const AVCodec* decoder = nullptr;
    *stream = av_find_best_stream(format, type, -1, -1, &decoder, 0);
    if (*stream < 0 || !decoder) return false;
    *codec = avcodec_alloc_context3(decoder);
    if (!*codec) return false;
    if (avcodec_parameters_to_context(*codec, format->streams[*stream]->codecpar) < 0) return false;
    return avcodec_open2(*codec, decoder, nullptr) >= 0;
}

float SampleOf(const AVFrame* frame, AVSampleFormat packed, bool planar, int channels, int index, int channel) {
    const uint8_t* plane = planar ? frame->extended_data[channel] : frame->extended_data[0];
    // Planar formats keep a plane per channel, packed ones interleave: sample 10 of channel 1 is
    // item 10 of plane 1, or item 10 * 6 + 1 = 61 of plane 0 with six channels.
    const int at = planar ? index : index * channels + channel;
    switch (packed) {
    case AV_SAMPLE_FMT_U8:
        return (float(plane[at]) - 128.0f) / 128.0f;
    case AV_SAMPLE_FMT_S16:
        return float(reinterpret_cast<const int16_t*>(plane)[at]) / 32768.0f;
    case AV_SAMPLE_FMT_S32:
        return float(reinterpret_cast<const int32_t*>(plane)[at]) / 2147483648.0f;
    case AV_SAMPLE_FMT_FLT:
        return reinterpret_cast<const float*>(plane)[at];
    case AV_SAMPLE_FMT_DBL:
        return float(reinterpret_cast<const double*>(plane)[at]);
    default:
        // Sample formats not handled above come out as silence of the right length.
        return 0.0f;
    }
}

// Mono is heard on both sides; of more channels the first two are kept. A stream may change its
// channels on the way: each frame is read by its own count, and one without its planes is skipped.
void AppendStereo(const AVFrame* frame, std::vector<int16_t>* stereo) {
    const auto format = AVSampleFormat(frame->format);
    const AVSampleFormat packed = av_get_packed_sample_fmt(format);
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    const int channels = frame->ch_layout.nb_channels;
    if (channels <= 0 || !frame->extended_data) return;
    // Only the planes that are read need to be there: at most two, since side stops at 1.
    for (int plane = 0; plane < (planar ? std::min(channels, 2) : 1); plane++)
        if (!frame->extended_data[plane]) return;
    for (int i = 0; i < frame->nb_samples; i++)
        for (int side = 0; side < 2; side++) {
            const float value = SampleOf(frame, packed, planar, channels, i, std::min(side, channels - 1));
            // Float sound may overshoot 1.0; without the clamp the conversion to 16 bits would
            // wrap into noise.
            stereo->push_back(int16_t(std::lrint(std::clamp(value, -1.0f, 1.0f) * 32767.0f)));
        }
}

}  // namespace

void PrepareFfmpeg() {
    static bool prepared;
    if (prepared) return;
    prepared = true;
    av_log_set_level(AV_LOG_QUIET);
}

// FFmpeg's free functions accept null, so this also serves a reader whose Open stopped halfway or
// was never called.
VideoReader::~VideoReader() {
    sws_freeContext(scaler);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
}

bool VideoReader::Open(const std::string& hostPath) {
    if (!OpenInput(hostPath, &format) || !OpenDecoder(format, AVMEDIA_TYPE_VIDEO, &stream, &codec)) return false;
    width = codec->width;
    height = codec->height;
    if (width < 1 || height < 1 || width > LARGEST_PICTURE || height > LARGEST_PICTURE) return false;
    const AVRational rate = av_guess_frame_rate(format, format->streams[stream], nullptr);
    // An unknown rate leaves the default of 0.04 seconds; a rate of 25/1 gives the same value.
    if (rate.num > 0 && rate.den > 0) frameDuration = av_q2d(av_inv_q(rate));
    frame = av_frame_alloc();
    packet = av_packet_alloc();
    if (!frame || !packet) return false;
    // Sized once from the codec's dimensions; Convert scales later pictures to fit, so the buffer
    // is never resized.
    rgb.assign(size_t(width) * size_t(height) * 3, 0);
    return Advance() == Next::Frame;
}

// Packets the decoder refuses are passed over: a damaged stretch costs its pictures only.
VideoReader::Next VideoReader::Advance() {
    if (!codec) return Next::End;
    for (;;) {
        const int received = avcodec_receive_frame(codec, frame);
        if (received == 0) {
            Convert();
            return Next::Frame;
        }
        // EAGAIN alone means that the decoder wants input. While draining there is none left to
        // give, so that case ends the movie too.
        if (received != AVERROR(EAGAIN)) return received == AVERROR_EOF ? Next::End : Next::Failed;
        if (draining) return Next::End;
        // A read error counts as the end of the file, so the pictures already decoded are still
        // delivered.
        if (av_read_frame(format, packet) < 0) {
            draining = true;
            avcodec_send_packet(codec, nullptr);
            continue;
        }
        // The decoder has just asked for input, so it cannot turn the packet away for being full.
        if (packet->stream_index == stream) avcodec_send_packet(codec, packet);
        av_packet_unref(packet);
    }
}

void VideoReader::Convert() {
    // The context is reused until the frame's size or pixel format changes. If none can be made,
    // the buffer keeps the previous picture while the time still moves on.
    scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format), width, height,
                                  AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
    if (scaler) {
        uint8_t* planes[4] = {rgb.data(), nullptr, nullptr, nullptr};
        int strides[4] = {width * 3, 0, 0, 0};
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    }
    const int64_t stamp = frame->best_effort_timestamp;
    if (stamp != AV_NOPTS_VALUE && firstTimestamp == INT64_MIN) firstTimestamp = stamp;
    if (stamp != AV_NOPTS_VALUE)
        frameTime = double(stamp - firstTimestamp) * av_q2d(format->streams[stream]->time_base);
    else
        frameTime = double(framesRead) * frameDuration;
    framesRead++;
}

bool DecodeSound(const std::string& hostPath, DecodedSound* sound) {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    int stream = -1;
    bool ok = frame && packet && OpenInput(hostPath, &format) &&
              OpenDecoder(format, AVMEDIA_TYPE_AUDIO, &stream, &codec) && codec->sample_rate > 0 &&
              codec->ch_layout.nb_channels > 0;
    if (ok) {
        sound->rate = codec->sample_rate;
        // Counted in 16-bit values, two per sample: 1800 * 44100 * 2 = 158,760,000. The size is
        // checked before a frame is added, so the last one may run past the limit.
        const size_t limit = LONGEST_SOUND_SECONDS * size_t(sound->rate) * 2;
        bool draining = false;
        while (sound->stereo.size() < limit) {
            const int received = avcodec_receive_frame(codec, frame);
            if (received == 0) {
                AppendStereo(frame, &sound->stereo);
                continue;
            }
            // A decoding error ends the loop as well, and the sound gathered so far is kept.
            if (received != AVERROR(EAGAIN) || draining) break;
            if (av_read_frame(format, packet) < 0) {
                draining = true;
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (packet->stream_index == stream) avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
        }
        ok = !sound->stereo.empty();
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return ok;
}

}  // namespace host::dshow
