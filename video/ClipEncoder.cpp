/*
 * Encodes RGBA pictures and mono 16-bit sound into a WebM (VP9 and Opus) or MP4 (H.264 and AAC)
 * clip with FFmpeg, choosing the kind from the ending of the clip name. The constructor finds the
 * encoders and opens the container, both encoders, the colour converter, the resampler and the
 * sample buffer, all held in State, then writes the header. Any failure there releases what was
 * made and rethrows. addPicture converts and encodes one frame per call. addSound resamples into a
 * FIFO and encodes whole encoder frames as they fill. finish drains the resampler, the FIFO and
 * both encoders, then writes the trailer, and it runs only once.
 */
#include "video/ClipEncoder.h"

#include "System/Fatal.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <vector>

namespace Quarn {
namespace Video {

namespace {

/// A container this class writes and the encoders it is given, the first one found winning.
struct ClipKind {
    const char* extension;
    const char* container;
    // Tried in order; a nullptr entry is skipped, and names[0] is the one named when none is
    // found.
    const char* videoEncoders[2];
    const char* audioEncoders[2];
};

// libopus is preferred to FFmpeg's own Opus encoder, which is still marked experimental.
const ClipKind s_Kinds[] = {
    {".webm", "webm", {"libvpx-vp9", nullptr}, {"libopus", "opus"}},
    {".mp4", "mp4", {"libx264", nullptr}, {"aac", nullptr}},
};

// Matches a case-sensitive suffix, and the name must be longer than the extension, so ".webm"
// alone has no kind; any other ending gives nullptr.
const ClipKind* kindOf(const std::string& clip) {
    for (const ClipKind& kind : s_Kinds) {
        const std::size_t n = std::strlen(kind.extension);
        if (clip.size() > n && clip.compare(clip.size() - n, n, kind.extension) == 0)
            return &kind;
    }
    return nullptr;
}

// av_strerror fills text even for codes it does not know, so the result is never left unset.
std::string errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// For .webm, libopus wins over FFmpeg's own opus encoder whenever the build has both.
const AVCodec* findEncoder(const std::string& clip, const char* const (&names)[2]) {
    for (const char* name : names)
        if (name != nullptr)
            if (const AVCodec* codec = avcodec_find_encoder_by_name(name))
                return codec;
    throw Errors::Fatal("%s: this FFmpeg build has no %s encoder", clip.c_str(), names[0]);
}

// Sensible on two cores: real-time VP9 at its fastest setting with threads over rows, x264's
// "veryfast"; both aim at a quality level rather than a bit rate, so a still scene costs
// little and a busy one stays sharp.
void tuneVideo(AVCodecContext* codec) {
    // Only these two encoders get options; any other keeps FFmpeg's defaults. For VP9 the bit rate
    // is cleared so that crf alone sets the quality.
    if (std::strcmp(codec->codec->name, "libvpx-vp9") == 0) {
        av_opt_set(codec->priv_data, "deadline", "realtime", 0);
        av_opt_set_int(codec->priv_data, "cpu-used", 8, 0);
        av_opt_set_int(codec->priv_data, "row-mt", 1, 0);
        av_opt_set_int(codec->priv_data, "crf", 30, 0);
        codec->bit_rate = 0;
    } else if (std::strcmp(codec->codec->name, "libx264") == 0) {
        av_opt_set(codec->priv_data, "preset", "veryfast", 0);
        av_opt_set(codec->priv_data, "crf", "20", 0);
    }
}

} // namespace

// All FFmpeg objects of one clip, each null until made, so release can free whatever exists after
// a constructor that failed part way.
struct ClipEncoder::State {
    std::string clip;
    int width = 0, height = 0;         // of the pictures given
    // Rounded down to even because 4:2:0 chroma halves both sizes; for example, 1921 x 1081 gives
    // 1920 x 1080.
    int clipWidth = 0, clipHeight = 0; // even
    int sampleRate = 0;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVAudioFifo* fifo = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    // frames is the count of pictures sent and the pts of the next, in 1/s_FramesPerSecond units.
    // samplesSent is the pts of the next sound frame, in samples at the encoder's rate.
    std::int64_t frames = 0;
    std::int64_t samplesSent = 0;
    bool headerWritten = false;
    bool finished = false;

    /// Throws Fatal naming the clip, what failed and FFmpeg's text for code, when code < 0.
    void check(int code, const char* what) const {
        if (code < 0)
            throw Errors::Fatal("%s: %s failed: %s", clip.c_str(), what, errorText(code).c_str());
    }
    void checkMade(const void* made, const char* what) const {
        if (made == nullptr)
            throw Errors::Fatal("%s: %s failed (out of memory?)", clip.c_str(), what);
    }

    AVCodecContext* openCodec(const AVCodec* codec, AVStream*& stream, void (*setUp)(State&, AVCodecContext*));
    void openVideo(const AVCodec* codec);
    void openAudio(const AVCodec* codec);
    void encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame);
    void encodeSound(bool last);
    void release();
};

// Allocates the encoder context, lets setUp fill its settings, adds a stream, opens the encoder
// and copies its parameters and time base to the stream. The context is freed on each failure
// here, because the caller's member is only assigned from the return value and release would never
// see it.
AVCodecContext* ClipEncoder::State::openCodec(const AVCodec* encoder, AVStream*& stream,
                                              void (*setUp)(State&, AVCodecContext*)) {
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    checkMade(codec, "allocating the encoder");
    setUp(*this, codec);
    // Must be set before avcodec_open2, which then puts the codec's extradata in the container
    // header, as formats such as MP4 ask.
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    stream = avformat_new_stream(format, nullptr);
    if (stream == nullptr) {
        avcodec_free_context(&codec);
        checkMade(stream, "adding a stream");
    }
    const int opened = avcodec_open2(codec, encoder, nullptr);
    if (opened < 0)
        avcodec_free_context(&codec);
    check(opened, encoder->name);
    check(avcodec_parameters_from_context(stream->codecpar, codec), "describing a stream");
    // The muxer may still change the stream time base when the header is written, which is why
    // encode rescales each packet from the codec's time base to the stream's.
    stream->time_base = codec->time_base;
    return codec;
}

void ClipEncoder::State::openVideo(const AVCodec* encoder) {
    video = openCodec(encoder, videoStream, [](State& s, AVCodecContext* c) {
        c->width = s.clipWidth;
        c->height = s.clipHeight;
        c->time_base = AVRational{1, s_FramesPerSecond};
        c->framerate = AVRational{s_FramesPerSecond, 1};
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        // At most two seconds between keyframes.
        c->gop_size = 2 * s_FramesPerSecond;
        c->thread_count = 2;
        // swscale's RGB to YUV is BT.601 in the limited range: say so, so players agree.
        c->colorspace = AVCOL_SPC_SMPTE170M;
        c->color_range = AVCOL_RANGE_MPEG;
        tuneVideo(c);
    });
    // Input and output sizes are equal, so this only converts RGBA to YUV420P; the cropping to the
    // even size happens in addPicture.
    scaler = sws_getContext(clipWidth, clipHeight, AV_PIX_FMT_RGBA, clipWidth, clipHeight, AV_PIX_FMT_YUV420P,
                            SWS_BILINEAR, nullptr, nullptr, nullptr);
    checkMade(scaler, "setting up the colour conversion");
    picture = av_frame_alloc();
    checkMade(picture, "allocating a picture");
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = clipWidth;
    picture->height = clipHeight;
    check(av_frame_get_buffer(picture, 0), "allocating a picture");
}

void ClipEncoder::State::openAudio(const AVCodec* encoder) {
    audio = openCodec(encoder, audioStream, [](State& s, AVCodecContext* c) {
        const AVCodec* e = c->codec;
        // Takes the encoder's first listed sample format; the resampler converts to whatever that
        // is.
        c->sample_fmt = e->sample_fmts != nullptr ? e->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
        // Opus takes 48 kHz (the track's rate); keep the track's rate wherever it is allowed.
        c->sample_rate = s.sampleRate;
        // Keeps the track's rate if the encoder lists it, otherwise takes the first listed rate.
        // For example, with a list holding only 48000, a 44100 Hz track is resampled to 48000.
        if (e->supported_samplerates != nullptr) {
            c->sample_rate = e->supported_samplerates[0];
            for (const int* r = e->supported_samplerates; *r != 0; ++r)
                if (*r == s.sampleRate)
                    c->sample_rate = *r;
        }
        av_channel_layout_default(&c->ch_layout, 1);
        // One tick per sample, so sound pts count samples.
        c->time_base = AVRational{1, c->sample_rate};
        c->bit_rate = 96000;
    });
    // The input side is mono signed 16-bit at the track's rate, matching what addSound is given.
    AVChannelLayout mono;
    av_channel_layout_default(&mono, 1);
    check(swr_alloc_set_opts2(&resampler, &audio->ch_layout, audio->sample_fmt, audio->sample_rate, &mono,
                              AV_SAMPLE_FMT_S16, sampleRate, 0, nullptr),
          "setting up the resampler");
    check(swr_init(resampler), "setting up the resampler");
    // One channel in the encoder's format, with initial room for 4096 samples; av_audio_fifo_write
    // grows it when more arrives.
    fifo = av_audio_fifo_alloc(audio->sample_fmt, 1, 4096);
    checkMade(fifo, "allocating the sound buffer");
    sound = av_frame_alloc();
    checkMade(sound, "allocating a sound frame");
}

// Sends frame (nullptr starts a flush), then writes every packet the encoder has ready. EAGAIN
// means it wants more input and EOF means the flush is complete. The interleaving writer keeps
// video and audio ordered by time in the file.
void ClipEncoder::State::encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame) {
    check(avcodec_send_frame(codec, frame), "encoding");
    for (;;) {
        const int got = avcodec_receive_packet(codec, packet);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
            return;
        check(got, "encoding");
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        check(av_interleaved_write_frame(format, packet), "writing");
    }
}

void ClipEncoder::State::encodeSound(bool last) {
    // Encoders without a variable frame size take their frame_size at a time; the last frame
    // may be shorter (both encoders used here accept that).
    const int frameSize = audio->frame_size > 0 ? audio->frame_size : 1024;
    // Emits full frames while enough samples wait, and with last also the remainder as one shorter
    // frame. For example, with frame_size 960 and 2000 samples buffered, two frames of 960 go out,
    // and the other 80 only when last is set.
    while (av_audio_fifo_size(fifo) >= frameSize || (last && av_audio_fifo_size(fifo) > 0)) {
        const int count = std::min(frameSize, av_audio_fifo_size(fifo));
        // Drops the previous frame's buffer so that a fresh one of count samples can be allocated.
        av_frame_unref(sound);
        sound->nb_samples = count;
        sound->format = audio->sample_fmt;
        sound->sample_rate = audio->sample_rate;
        check(av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout), "allocating a sound frame");
        check(av_frame_get_buffer(sound, 0), "allocating a sound frame");
        if (av_audio_fifo_read(fifo, reinterpret_cast<void**>(sound->data), count) != count)
            throw Errors::Fatal("%s: reading the sound buffer failed", clip.c_str());
        sound->pts = samplesSent;
        samplesSent += count;
        encode(audio, audioStream, sound);
    }
}

// Safe to reach with any subset made: the FFmpeg free calls here take null, and the fifo is
// checked first. After finish, pb is already closed and null, so it is not closed twice.
void ClipEncoder::State::release() {
    if (format != nullptr && !(format->oformat->flags & AVFMT_NOFILE))
        avio_closep(&format->pb);
    avformat_free_context(format);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    sws_freeContext(scaler);
    swr_free(&resampler);
    if (fifo != nullptr)
        av_audio_fifo_free(fifo);
    av_frame_free(&picture);
    av_frame_free(&sound);
    av_packet_free(&packet);
    format = nullptr;
    scaler = nullptr;
    fifo = nullptr;
}

// Lets callers refuse a bad name before doing any work.
void ClipEncoder::checkClipName(const std::string& clip) {
    if (kindOf(clip) == nullptr)
        throw Errors::Fatal("%s: unknown clip type: the name must end in .webm (VP9 and Opus) or .mp4 "
                            "(H.264 and AAC)",
                            clip.c_str());
}

ClipEncoder::ClipEncoder(const std::string& clip, const std::string& writtenPath, int width, int height,
                         int sampleRate)
    : m_State(new State) {
    State& s = *m_State;
    s.clip = clip;
    // Checked first, so kind below is never null.
    checkClipName(clip);
    const ClipKind* kind = kindOf(clip);
    // The encoders' statistics would break up the console's progress bar; errors still show.
    av_log_set_level(AV_LOG_ERROR);
    s.width = width;
    s.height = height;
    // Clears the lowest bit; a width of 1 becomes 0 and is refused just below.
    s.clipWidth = width & ~1;
    s.clipHeight = height & ~1;
    s.sampleRate = sampleRate;
    if (s.clipWidth < 2 || s.clipHeight < 2)
        throw Errors::Fatal("%s: a picture of %d x %d is too small for a clip", clip.c_str(), width, height);
    try {
        const AVCodec* videoCodec = findEncoder(clip, kind->videoEncoders);
        const AVCodec* audioCodec = findEncoder(clip, kind->audioEncoders);
        // The container is named from the kind rather than guessed from writtenPath, so the
        // written file may have any ending.
        s.check(avformat_alloc_output_context2(&s.format, nullptr, kind->container, writtenPath.c_str()),
                "choosing the container");
        s.packet = av_packet_alloc();
        s.checkMade(s.packet, "allocating a packet");
        s.openVideo(videoCodec);
        s.openAudio(audioCodec);
        // The file is opened, and the header written, only after both streams exist.
        s.check(avio_open(&s.format->pb, writtenPath.c_str(), AVIO_FLAG_WRITE), "opening the file");
        s.check(avformat_write_header(s.format, nullptr), "writing the header");
        s.headerWritten = true;
    } catch (...) {
        s.release();
        throw;
    }
}

ClipEncoder::~ClipEncoder() {
    m_State->release();
}

// rgba must hold rows of width * 4 bytes with no padding; only the first clipHeight rows and
// clipWidth columns are read.
void ClipEncoder::addPicture(const std::uint8_t* rgba) {
    State& s = *m_State;
    // The encoder may still reference the picture's buffer from the last call; this gives the
    // picture its own buffer before it is overwritten.
    s.check(av_frame_make_writable(s.picture), "preparing a picture");
    const std::uint8_t* planes[1] = {rgba};
    const int strides[1] = {s.width * 4};
    // The rows and columns past the even size are left out, not squeezed in.
    sws_scale(s.scaler, planes, strides, 0, s.clipHeight, s.picture->data, s.picture->linesize);
    s.picture->pts = s.frames++;
    s.encode(s.video, s.videoStream, s.picture);
}

// samples are mono 16-bit at the track's rate.
void ClipEncoder::addSound(const std::int16_t* samples, std::size_t count) {
    State& s = *m_State;
    if (count == 0)
        return;
    const int in = static_cast<int>(count);
    // An upper bound on the output for in input samples, counting what the resampler still holds;
    // the temporary buffer is sized to it.
    const int room = swr_get_out_samples(s.resampler, in);
    s.check(room, "resampling");
    std::vector<std::uint8_t*> planes(1);
    s.check(av_samples_alloc(planes.data(), nullptr, 1, room, s.audio->sample_fmt, 0), "resampling");
    const std::uint8_t* source = reinterpret_cast<const std::uint8_t*>(samples);
    const int made = swr_convert(s.resampler, planes.data(), room, &source, in);
    // The FIFO write is skipped when the conversion failed, and the temporary buffer is freed
    // before either result is checked, so a throw does not leak it.
    const int written = made < 0 ? made : av_audio_fifo_write(s.fifo, reinterpret_cast<void**>(planes.data()), made);
    av_freep(&planes[0]);
    s.check(made, "resampling");
    s.check(written, "buffering the sound");
    s.encodeSound(false);
}

void ClipEncoder::finish() {
    State& s = *m_State;
    if (s.finished)
        return;
    s.finished = true;
    // What the resampler still holds, then the encoders' delayed frames.
    std::uint8_t* rest = nullptr;
    // With no input this is the count of samples the resampler has delayed.
    const int room = swr_get_out_samples(s.resampler, 0);
    if (room > 0) {
        s.check(av_samples_alloc(&rest, nullptr, 1, room, s.audio->sample_fmt, 0), "resampling");
        const int made = swr_convert(s.resampler, &rest, room, nullptr, 0);
        if (made > 0)
            av_audio_fifo_write(s.fifo, reinterpret_cast<void**>(&rest), made);
        av_freep(&rest);
    }
    s.encodeSound(true);
    // nullptr flushes each encoder's delayed packets; the audio goes first, after its last short
    // frame.
    s.encode(s.audio, s.audioStream, nullptr);
    s.encode(s.video, s.videoStream, nullptr);
    s.check(av_write_trailer(s.format), "finishing the file");
    // Nulls pb, so release does not close it again.
    s.check(avio_closep(&s.format->pb), "closing the file");
}

std::int64_t ClipEncoder::frames() const {
    return m_State->frames;
}

// The even width actually encoded, which may be one less than the pictures given.
int ClipEncoder::clipWidth() const {
    return m_State->clipWidth;
}

int ClipEncoder::clipHeight() const {
    return m_State->clipHeight;
}

} // namespace Video
} // namespace Quarn
