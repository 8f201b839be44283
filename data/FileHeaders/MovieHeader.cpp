/*
 * Finds a movie's frame size, frame count and frame rate by letting libavformat open it through
 * callbacks that read from a ByteSource. ReadMovie builds an OpenMovie, asks it for the video
 * stream, checks the stream's timing and size, and fills the shape last, so the caller's shape is
 * untouched unless the result is Sized. A failed step in opening leaves no video stream to find,
 * and ReadMovie then answers with Unsized.
 */
#include <FileHeaders/MovieHeader.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cstdio>

namespace fileheaders {

bool MovieTimingIsUsable(int timeBaseNum, int timeBaseDen, int rateNum, int rateDen, int64_t duration)
{
    // A duration that is negative or zero passes here; ReadMovie turns it away by its frame count.
    return duration != AV_NOPTS_VALUE && rateDen != 0 && timeBaseDen != 0 && rateNum > 0 && timeBaseNum > 0;
}

double ClaimedMovieFrames(int timeBaseNum, int timeBaseDen, int rateNum, int rateDen, int64_t duration)
{
    // Time base 1/12800 at 25/1 frames a second gives 1/512 frame a tick, so a duration of 128000
    // ticks claims 250 frames.
    const AVRational q = av_mul_q(AVRational{timeBaseNum, timeBaseDen}, AVRational{rateNum, rateDen});
    return static_cast<double>(q.num) / q.den * static_cast<double>(duration);
}

namespace {

struct MovieStream {
    ByteSource* source;
    uint64_t at = 0;
};

int ReadPacket(void* opaque, uint8_t* buffer, int size)
{
    auto* stream = static_cast<MovieStream*>(opaque);
    const uint64_t got = size > 0 ? stream->source->ReadAt(stream->at, buffer, uint64_t(size)) : 0;
    stream->at += got;
    // libavformat expects AVERROR_EOF at the end, not a count of 0.
    return got == 0 ? AVERROR_EOF : int(got);
}

int64_t SeekStream(void* opaque, int64_t offset, int whence)
{
    auto* stream = static_cast<MovieStream*>(opaque);
    const int64_t size = int64_t(stream->source->Size());
    // A question for the size, which must leave the position where it is.
    if ((whence & ~AVSEEK_FORCE) == AVSEEK_SIZE)
        return size;
    const int from = whence & ~AVSEEK_FORCE;
    if (from != SEEK_SET && from != SEEK_CUR && from != SEEK_END)
        return -1;
    const int64_t base = from == SEEK_CUR ? int64_t(stream->at) : from == SEEK_END ? size : 0;
    if (base + offset < 0)
        return -1;
    stream->at = uint64_t(base + offset);
    return int64_t(stream->at);
}

// The movie, opened as the reader opens it, and closed again.
class OpenMovie {
public:
    OpenMovie(ByteSource& source, const std::string& extension) : m_stream{&source}
    {
        constexpr int kBufferBytes = 1 << 16;
        auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
        if (buffer == nullptr)
            return;
        m_io = avio_alloc_context(buffer, kBufferBytes, 0, &m_stream, ReadPacket, nullptr, SeekStream);
        if (m_io == nullptr) {
            av_free(buffer);
            return;
        }
        m_format = avformat_alloc_context();
        if (m_format == nullptr)
            return;
        m_format->pb = m_io;
        m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
        // With pb set no file of this name is opened; the name only lets the extension weigh in
        // when the format is guessed.
        const std::string name = "movie." + extension;
        if (avformat_open_input(&m_format, name.c_str(), nullptr, nullptr) < 0) {
            m_format = nullptr;  // freed by the failed open
            return;
        }
        m_open = avformat_find_stream_info(m_format, nullptr) >= 0;
    }
    ~OpenMovie()
    {
        if (m_format != nullptr)
            avformat_close_input(&m_format);
        // Under AVFMT_FLAG_CUSTOM_IO closing the input leaves the I/O context to its owner. The
        // buffer is freed through the context, since libavformat may have replaced the one
        // allocated at first.
        if (m_io != nullptr) {
            av_freep(&m_io->buffer);
            avio_context_free(&m_io);
        }
    }
    // m_io holds the address of m_stream, which a copy would not carry over.
    OpenMovie(const OpenMovie&) = delete;
    OpenMovie& operator=(const OpenMovie&) = delete;

    const AVStream* VideoStream() const
    {
        // m_open is tested first because m_format is null after a failed open. Cover art also
        // counts as a video stream, hence the disposition test.
        for (unsigned i = 0; m_open && i < m_format->nb_streams; ++i) {
            const AVStream* stream = m_format->streams[i];
            if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
                !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
                return stream;
        }
        return nullptr;
    }

private:
    MovieStream m_stream;
    AVIOContext* m_io = nullptr;
    AVFormatContext* m_format = nullptr;
    bool m_open = false;
};

}  // namespace

HeaderRead ReadMovie(ByteSource& source, const std::string& extension, MovieShape* out)
{
    const OpenMovie movie(source, extension);
    const AVStream* stream = movie.VideoStream();
    if (stream == nullptr)
        return Unsized(source);
    const AVRational tb = stream->time_base;
    const AVRational rate = stream->r_frame_rate;
    // The reader opens no movie whose timing gives no frame period, nor one
    // of no size; where the read stopped at what it may read, the timing or
    // the size may lie further on.
    if (!MovieTimingIsUsable(tb.num, tb.den, rate.num, rate.den, stream->duration))
        return Unsized(source);
    const double claimed = ClaimedMovieFrames(tb.num, tb.den, rate.num, rate.den, stream->duration);
    // Written as a negation so that NaN is refused too.
    if (!(claimed >= 1.0) || stream->codecpar->width <= 0 || stream->codecpar->height <= 0)
        return Unsized(source);
    out->width = uint64_t(stream->codecpar->width);
    out->height = uint64_t(stream->codecpar->height);
    // Every frame is a packet of a byte at least.
    out->frames = uint64_t(std::min(claimed, double(std::max<uint64_t>(source.Size(), 1))));
    // Fractions are cut off, 30000/1001 giving 29, and rates below one frame a second become 1.
    out->fps = uint64_t(std::max(1.0, av_q2d(rate)));
    return HeaderRead::Sized;
}

}  // namespace fileheaders
