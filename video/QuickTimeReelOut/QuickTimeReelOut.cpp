#include "QuickTimeReelOut.h"

#include <qvl/utils/FileSystem.h>
#include <qvl/utils/StringUtils.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <string>

namespace reelout {

namespace {

// Frames larger than this are refused before anything is allocated.
constexpr long long kMaxPixels = 25000000;

enum class QualityControl { None, ConstantRate, FixedScale };

struct CodecChoice {
    int code;
    // The encoder by name, so that a hardware encoder that happens to be
    // registered first for the same format is never picked.
    const char* encoder;
    AVPixelFormat pixels;
    // Full-range YUV, as JPEG pictures are.
    bool fullRange;
    QualityControl control;
};

// Sorenson 3 has no encoder in libavcodec, so its code is refused by
// SetCodec. The 4:2:0 formats are the ones every player of these codecs
// decodes.
constexpr CodecChoice kCodecs[] = {
    {kQuickTimeCodecMotionJpeg, "mjpeg", AV_PIX_FMT_YUV420P, true, QualityControl::FixedScale},
    {kQuickTimeCodecPng, "png", AV_PIX_FMT_RGB24, false, QualityControl::None},
    {kQuickTimeCodecH264, "libx264", AV_PIX_FMT_YUV420P, false, QualityControl::ConstantRate},
    {kQuickTimeCodecMotionJpeg2000, "jpeg2000", AV_PIX_FMT_RGB24, false, QualityControl::FixedScale},
    {kQuickTimeCodecSorenson3, "svq3", AV_PIX_FMT_YUV420P, false, QualityControl::None},
    {kQuickTimeCodecMpeg4, "mpeg4", AV_PIX_FMT_YUV420P, false, QualityControl::FixedScale},
};

const CodecChoice* FindCodec(int code)
{
    for (const CodecChoice& choice : kCodecs) {
        if (choice.code == code)
            return &choice;
    }
    return nullptr;
}

// x264's constant rate factor and the fixed quantiser of the other lossy
// encoders, by quality code; lower is better for both.
int RateFactor(int quality)
{
    return quality == kQuickTimeQualityHigh ? 18 : quality == kQuickTimeQualityNormal ? 23 : 28;
}
int FixedScale(int quality)
{
    return quality == kQuickTimeQualityHigh ? 2 : quality == kQuickTimeQualityNormal ? 5 : 10;
}

// The scaler writes YUV over the whole 0 to 255 range, not the video range.
bool UseFullRange(SwsContext* scaler)
{
    int* inverse = nullptr;
    int* table = nullptr;
    int sourceRange = 0;
    int range = 0;
    int brightness = 0;
    int contrast = 0;
    int saturation = 0;
    return sws_getColorspaceDetails(scaler, &inverse, &sourceRange, &table, &range, &brightness, &contrast,
                                    &saturation) >= 0 &&
           sws_setColorspaceDetails(scaler, inverse, sourceRange, table, 1, brightness, contrast, saturation) >= 0;
}

}  // namespace

struct CQuickTimeReelOut::Movie {
    explicit Movie(const std::string& path) : replacement(path) {}
    ~Movie()
    {
        if (format != nullptr && format->pb != nullptr)
            avio_closep(&format->pb);
        avformat_free_context(format);
        avcodec_free_context(&encoder);
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        // The replacement's own destruction removes the temporary unless it
        // was committed.
    }

    // Hands the frame (null: the end of the stream) to the encoder and
    // writes every packet that comes out.
    bool Encode(const AVFrame* input)
    {
        if (avcodec_send_frame(encoder, input) < 0)
            return false;
        for (;;) {
            const int received = avcodec_receive_packet(encoder, packet);
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return true;
            if (received < 0)
                return false;
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0)
                return false;
        }
    }

    FileSystem::CFileReplacement replacement;
    AVFormatContext* format = nullptr;
    AVStream* stream = nullptr;
    AVCodecContext* encoder = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int width = 0;
    int height = 0;
    int fixedScale = 0;
    long long frames = 0;
    bool failed = false;
};

CQuickTimeReelOut::CQuickTimeReelOut() = default;

CQuickTimeReelOut::~CQuickTimeReelOut() = default;

int CQuickTimeReelOut::AddRef() { return ++m_refs; }

int CQuickTimeReelOut::Release()
{
    const int count = --m_refs;
    if (count == 0)
        delete this;
    return count;
}

int CQuickTimeReelOut::Initialize()
{
    if (av_guess_format("mov", nullptr, nullptr) == nullptr)
        return -1;
    m_initialized = true;
    return 0;
}

int CQuickTimeReelOut::Begin(int width, int height, int frameRate, const char16_t* path)
{
    if (!m_initialized || m_movie != nullptr || width < 1 || height < 1 ||
        static_cast<long long>(width) * height > kMaxPixels || frameRate < 1 || path == nullptr || *path == u'\0')
        return -1;
    const CodecChoice* choice = FindCodec(m_codec);
    const AVCodec* codec = choice != nullptr ? avcodec_find_encoder_by_name(choice->encoder) : nullptr;
    if (codec == nullptr)
        return -1;

    auto movie = std::make_unique<Movie>(ToNarrowString(path));
    if (!movie->replacement.Open())
        return -1;
    // "file:" keeps a colon in the folder's name from being read as a
    // protocol; the muxer reopens the same name to move the index forward.
    const std::string url = "file:" + movie->replacement.TemporaryPath();
    if (avformat_alloc_output_context2(&movie->format, av_guess_format("mov", nullptr, nullptr), nullptr, url.c_str()) <
        0)
        return -1;
    movie->stream = avformat_new_stream(movie->format, nullptr);
    movie->encoder = avcodec_alloc_context3(codec);
    if (movie->stream == nullptr || movie->encoder == nullptr)
        return -1;

    AVCodecContext* encoder = movie->encoder;
    encoder->width = width;
    encoder->height = height;
    encoder->pix_fmt = choice->pixels;
    encoder->time_base = AVRational{1, frameRate};
    encoder->framerate = AVRational{frameRate, 1};
    if (m_keyFrameInterval > 0)
        encoder->gop_size = m_keyFrameInterval;
    if (m_aspectWidth > 0)
        encoder->sample_aspect_ratio = AVRational{m_aspectWidth, m_aspectHeight};
    if (choice->fullRange)
        encoder->color_range = AVCOL_RANGE_JPEG;
    if ((movie->format->oformat->flags & AVFMT_GLOBALHEADER) != 0)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    if (choice->control == QualityControl::ConstantRate) {
        av_dict_set_int(&options, "crf", RateFactor(m_quality), 0);
        // x264's statistics would fill the program's standard error at
        // every movie; failures come back as answers.
        av_dict_set(&options, "x264-params", "log=-1", 0);
    } else if (choice->control == QualityControl::FixedScale) {
        movie->fixedScale = FixedScale(m_quality) * FF_QP2LAMBDA;
        encoder->flags |= AV_CODEC_FLAG_QSCALE;
        encoder->global_quality = movie->fixedScale;
    }
    const int opened = avcodec_open2(encoder, codec, &options);
    av_dict_free(&options);
    if (opened < 0 || avcodec_parameters_from_context(movie->stream->codecpar, encoder) < 0)
        return -1;
    movie->stream->time_base = encoder->time_base;
    movie->stream->avg_frame_rate = encoder->framerate;
    movie->stream->sample_aspect_ratio = encoder->sample_aspect_ratio;

    if (avio_open(&movie->format->pb, url.c_str(), AVIO_FLAG_WRITE) < 0)
        return -1;
    AVDictionary* muxing = nullptr;
    if (m_fastStart)
        av_dict_set(&muxing, "movflags", "+faststart", 0);
    const int header = avformat_write_header(movie->format, &muxing);
    av_dict_free(&muxing);
    if (header < 0)
        return -1;

    movie->scaler = sws_getContext(width, height, AV_PIX_FMT_BGR24, width, height, choice->pixels,
                                   SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    movie->frame = av_frame_alloc();
    movie->packet = av_packet_alloc();
    if (movie->scaler == nullptr || movie->frame == nullptr || movie->packet == nullptr)
        return -1;
    if (choice->fullRange && !UseFullRange(movie->scaler))
        return -1;
    movie->frame->color_range = encoder->color_range;
    movie->frame->format = choice->pixels;
    movie->frame->width = width;
    movie->frame->height = height;
    if (av_frame_get_buffer(movie->frame, 0) < 0)
        return -1;
    movie->width = width;
    movie->height = height;
    m_movie = std::move(movie);
    return 0;
}

int CQuickTimeReelOut::AddFrame(const void* pixels)
{
    if (m_movie == nullptr || m_movie->failed || pixels == nullptr)
        return -1;
    Movie& movie = *m_movie;
    // A frame that cannot be written spoils the movie: End then fails and
    // leaves the file as it was.
    movie.failed = true;
    if (av_frame_make_writable(movie.frame) < 0)
        return -1;
    const uint8_t* source[] = {static_cast<const uint8_t*>(pixels)};
    const int sourceStride[] = {movie.width * 3};
    if (sws_scale(movie.scaler, source, sourceStride, 0, movie.height, movie.frame->data, movie.frame->linesize) !=
        movie.height)
        return -1;
    movie.frame->pts = movie.frames;
    movie.frame->quality = movie.fixedScale;
    if (!movie.Encode(movie.frame))
        return -1;
    ++movie.frames;
    movie.failed = false;
    return 0;
}

int CQuickTimeReelOut::End()
{
    if (m_movie == nullptr)
        return -1;
    std::unique_ptr<Movie> movie = std::move(m_movie);
    // A movie without frames is no movie.
    bool written =
        !movie->failed && movie->frames > 0 && movie->Encode(nullptr) && av_write_trailer(movie->format) == 0;
    if (avio_closep(&movie->format->pb) < 0)
        written = false;
    return written && movie->replacement.Commit() == FileSystem::ReplaceResult::Replaced ? 0 : -1;
}

int CQuickTimeReelOut::SetQuality(int quality)
{
    if (m_movie != nullptr || quality < kQuickTimeQualityLow || quality > kQuickTimeQualityHigh)
        return -1;
    m_quality = quality;
    return 0;
}

int CQuickTimeReelOut::SetCodec(int codec)
{
    const CodecChoice* choice = FindCodec(codec);
    if (m_movie != nullptr || choice == nullptr || avcodec_find_encoder_by_name(choice->encoder) == nullptr)
        return -1;
    m_codec = codec;
    return 0;
}

int CQuickTimeReelOut::SetFlag(int flag)
{
    // Like the parameters, it applies from the next Begin.
    if (flag != 0 && flag != kQuickTimeFlagFastStart)
        return -1;
    m_fastStart = flag == kQuickTimeFlagFastStart;
    return 0;
}

int CQuickTimeReelOut::SetParameter(int selector, int first, int second)
{
    switch (selector) {
    case kQuickTimeKeyFrameInterval:
        if (first < 0)
            return -1;
        m_keyFrameInterval = first;
        return 0;
    case kQuickTimePixelAspect:
        if (!((first == 0 && second == 0) || (first > 0 && second > 0)))
            return -1;
        m_aspectWidth = first;
        m_aspectHeight = second;
        return 0;
    default:
        return -1;
    }
}

}  // namespace reelout
