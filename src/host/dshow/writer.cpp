// Movies of our own for the data kit and the tests: MPEG-1 pictures and MPEG audio layer 2 in
// an MPEG program stream, interleaved picture by picture.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <string>

#include "dshow_internal.h"

namespace {

// The one rate for all sound: movie.audio is taken to be at this rate already, since nothing here
// resamples. It is also the audio time base, so audio timestamps are plain sample counts.
constexpr int AUDIO_RATE = 44100;

// The codec context is freed by MovieWriter; the stream belongs to the output context and goes
// with it.
struct Encoder {
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
};

struct MovieWriter {
    AVFormatContext* output = nullptr;
    Encoder video, audio;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;

    // Runs on every return from WriteHostMovie, so members may still be null, which the FFmpeg
    // free calls accept. The file is closed before the output context that holds its handle is
    // freed.
    ~MovieWriter() {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&video.codec);
        avcodec_free_context(&audio.codec);
        if (output && output->pb) avio_closep(&output->pb);
        avformat_free_context(output);
    }

    // The order matters: settings and the global header flag must be in place before the codec is
    // opened, and the stream's parameters are copied afterwards because opening fills in some of
    // them.
    bool AddStream(Encoder* encoder, AVCodecID id, void (*configure)(AVCodecContext*, const HOST_MOVIE&),
                   const HOST_MOVIE& movie) {
        const AVCodec* codec = avcodec_find_encoder(id);
        if (!codec) return false;
        encoder->codec = avcodec_alloc_context3(codec);
        encoder->stream = avformat_new_stream(output, nullptr);
        if (!encoder->codec || !encoder->stream) return false;
        configure(encoder->codec, movie);
        if (output->oformat->flags & AVFMT_GLOBALHEADER) encoder->codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(encoder->codec, codec, nullptr) < 0) return false;
        // Only a request: writing the header may replace it with the muxer's own time base, which
        // is why Encode rescales each packet.
        encoder->stream->time_base = encoder->codec->time_base;
        return avcodec_parameters_from_context(encoder->stream->codecpar, encoder->codec) >= 0;
    }

    // Sends a frame (null: the end) and writes every packet it gives.
    bool Encode(Encoder& encoder, AVFrame* input) {
        if (avcodec_send_frame(encoder.codec, input) < 0) return false;
        for (;;) {
            const int result = avcodec_receive_packet(encoder.codec, packet);
            // EAGAIN means the encoder wants more input, EOF that it is drained after a null
            // frame; both end the call successfully. Emptying it each time leaves it ready for the
            // next frame.
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
            if (result < 0) return false;
            av_packet_rescale_ts(packet, encoder.codec->time_base, encoder.stream->time_base);
            packet->stream_index = encoder.stream->index;
            // The muxer takes over the packet's data and leaves it blank, so one packet serves
            // both streams.
            if (av_interleaved_write_frame(output, packet) < 0) return false;
        }
    }

    bool EncodePicture(const HOST_MOVIE& movie, int index) {
        AVFrame* picture = av_frame_alloc();
        bool ok = picture != nullptr;
        if (ok) {
            picture->format = AV_PIX_FMT_YUV420P;
            picture->width = movie.width;
            picture->height = movie.height;
            // FFmpeg chooses the row alignment, so rows may be longer than the width; the
            // conversion below goes by linesize.
            ok = av_frame_get_buffer(picture, 0) >= 0;
        }
        if (ok) {
            scaler = sws_getCachedContext(scaler, movie.width, movie.height, AV_PIX_FMT_RGB24, movie.width,
                                          movie.height, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
            // Pictures are packed RGB, 3 bytes a pixel with no row padding. The size_t casts
            // matter: at 4096 x 4096 a picture takes 50,331,648 bytes, so picture 43 already
            // starts beyond the range of a 32-bit int.
            const uint8_t* rgb = movie.frames + size_t(index) * size_t(movie.width) * size_t(movie.height) * 3;
            const uint8_t* planes[4] = {rgb, nullptr, nullptr, nullptr};
            const int strides[4] = {movie.width * 3, 0, 0, 0};
            ok = scaler && sws_scale(scaler, planes, strides, 0, movie.height, picture->data, picture->linesize) > 0;
        }
        if (ok) {
            // Counted in the video time base of one picture: at 25 pictures a second, index 50 is
            // shown at 2 s.
            picture->pts = index;
            ok = Encode(video, picture);
        }
        av_frame_free(&picture);
        return ok;
    }

    // The sound up to sample end, in the encoder's frames; the last one is padded with silence.
    bool EncodeSoundUpTo(const HOST_MOVIE& movie, int64_t end, int64_t* written) {
        const int size = audio.codec->frame_size;
        while (*written < end) {
            AVFrame* piece = av_frame_alloc();
            bool ok = piece != nullptr;
            if (ok) {
                piece->format = audio.codec->sample_fmt;
                piece->nb_samples = size;
                ok = av_channel_layout_copy(&piece->ch_layout, &audio.codec->ch_layout) >= 0 &&
                     av_frame_get_buffer(piece, 0) >= 0;
            }
            if (ok) {
                auto* samples = reinterpret_cast<int16_t*>(piece->data[0]);
                for (int i = 0; i < size; i++) {
                    const int64_t at = *written + i;
                    // Silence starts after the movie's last sample, not at end, so overshooting in
                    // mid-movie still takes real sound.
                    samples[i] = at < movie.audioSamples ? movie.audio[at] : 0;
                }
                piece->pts = *written;
                ok = Encode(audio, piece);
            }
            av_frame_free(&piece);
            if (!ok) return false;
            *written += size;
        }
        return true;
    }
};

void ConfigureVideo(AVCodecContext* codec, const HOST_MOVIE& movie) {
    codec->width = movie.width;
    codec->height = movie.height;
    codec->time_base = AVRational{1, movie.framesPerSecond};
    codec->framerate = AVRational{movie.framesPerSecond, 1};
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    codec->bit_rate = 1500000;
    codec->gop_size = 12;
    // Without B-frames, packets leave the encoder in display order.
    codec->max_b_frames = 0;
}

void ConfigureAudio(AVCodecContext* codec, const HOST_MOVIE&) {
    codec->sample_fmt = AV_SAMPLE_FMT_S16;
    codec->sample_rate = AUDIO_RATE;
    codec->time_base = AVRational{1, AUDIO_RATE};
    codec->bit_rate = 128000;
    av_channel_layout_default(&codec->ch_layout, 1);
}

// MPEG-1 codes pictures in 16 x 16 blocks, hence the multiples of 16. Audio may be null only when
// there are no samples.
bool IsValid(const HOST_MOVIE& movie) {
    return movie.width >= 16 && movie.height >= 16 && movie.width <= 4096 && movie.height <= 4096 &&
           movie.width % 16 == 0 && movie.height % 16 == 0 && (movie.framesPerSecond == 25 || movie.framesPerSecond == 30) &&
           movie.frameCount > 0 && movie.frames && movie.audioSamples >= 0 && (movie.audio || movie.audioSamples == 0);
}

}  // namespace

// Returns 1 on success, 0 on failure; a failure after the file is opened can leave a partial file
// behind.
int WriteHostMovie(const char* path, const HOST_MOVIE& movie) {
    host::dshow::PrepareFfmpeg();
    if (!path || !IsValid(movie)) return 0;
    MovieWriter writer;
    // The explicit protocol keeps FFmpeg from reading a colon in the path as the end of a protocol
    // name.
    const std::string url = std::string("file:") + path;
    if (avformat_alloc_output_context2(&writer.output, nullptr, "mpeg", url.c_str()) < 0) return 0;
    writer.packet = av_packet_alloc();
    const bool withSound = movie.audioSamples > 0;
    if (!writer.packet || !writer.AddStream(&writer.video, AV_CODEC_ID_MPEG1VIDEO, ConfigureVideo, movie) ||
        (withSound && !writer.AddStream(&writer.audio, AV_CODEC_ID_MP2, ConfigureAudio, movie)))
        return 0;
    if (avio_open(&writer.output->pb, url.c_str(), AVIO_FLAG_WRITE) < 0) return 0;
    if (avformat_write_header(writer.output, nullptr) < 0) return 0;
    int64_t soundWritten = 0;
    for (int index = 0; index < movie.frameCount; index++) {
        if (!writer.EncodePicture(movie, index)) return 0;
        // Sound due by the end of this picture, worked out from the start: 1470 samples a picture
        // at 30 a second, 1764 at 25.
        const int64_t soundEnd = std::min<int64_t>(movie.audioSamples,
                                                   int64_t(index + 1) * AUDIO_RATE / movie.framesPerSecond);
        if (withSound && !writer.EncodeSoundUpTo(movie, soundEnd, &soundWritten)) return 0;
    }
    // Both encoders are drained before the trailer, since they may still hold packets. Sound
    // longer than the pictures is written out first.
    if (!writer.Encode(writer.video, nullptr)) return 0;
    if (withSound && (!writer.EncodeSoundUpTo(movie, movie.audioSamples, &soundWritten) ||
                      !writer.Encode(writer.audio, nullptr)))
        return 0;
    return av_write_trailer(writer.output) >= 0 ? 1 : 0;
}
