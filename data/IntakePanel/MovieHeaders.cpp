// Movies as their reader opens them with FFmpeg, and frame files by their
// own header reader: the size of a frame, how many frames there are and the
// rate they play at.
#include "LoaderHeaders.h"

#include <FLMHeader.h>
#include <VideoReader.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace LoaderHeaders {

namespace {

struct MovieStream {
    CHeaderFile* file;
    uint64_t at = 0;
};

int ReadPacket(void* opaque, uint8_t* buffer, int size)
{
    auto* stream = static_cast<MovieStream*>(opaque);
    const uint64_t got = size > 0 ? stream->file->ReadAt(stream->at, buffer, uint64_t(size)) : 0;
    stream->at += got;
    return got == 0 ? AVERROR_EOF : int(got);
}

int64_t SeekStream(void* opaque, int64_t offset, int whence)
{
    auto* stream = static_cast<MovieStream*>(opaque);
    const int64_t size = int64_t(stream->file->Size());
    if ((whence & ~AVSEEK_FORCE) == AVSEEK_SIZE)
        return size;
    const int from = whence & ~AVSEEK_FORCE;
    const int64_t base = from == SEEK_CUR ? int64_t(stream->at) : from == SEEK_END ? size : 0;
    if (from != SEEK_SET && from != SEEK_CUR && from != SEEK_END)
        return -1;
    if (base + offset < 0)
        return -1;
    stream->at = uint64_t(base + offset);
    return int64_t(stream->at);
}

// The movie, opened as the reader opens it, and closed again.
class OpenMovie {
public:
    OpenMovie(CHeaderFile& file, const std::string& extension) : m_stream{&file}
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
        // The name's extension guides the guess of the container, as the
        // file's own name does for the reader.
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
        if (m_io != nullptr) {
            av_freep(&m_io->buffer);
            avio_context_free(&m_io);
        }
    }
    OpenMovie(const OpenMovie&) = delete;
    OpenMovie& operator=(const OpenMovie&) = delete;

    // The first video stream that is no cover picture, as the reader
    // chooses it; none when the movie did not open.
    const AVStream* VideoStream() const
    {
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

bool ReadMovie(CHeaderFile& file, const std::string& extension, LoadedShape* out)
{
    const OpenMovie movie(file, extension);
    const AVStream* stream = movie.VideoStream();
    if (stream == nullptr)
        return false;
    const AVRational tb = stream->time_base;
    const AVRational rate = stream->r_frame_rate;
    // The reader opens no movie whose timing gives no frame period.
    if (!videoserializer::VideoReader::TimingIsUsable(tb.num, tb.den, rate.num, rate.den, stream->duration))
        return false;
    const double claimed = av_q2d(av_mul_q(tb, rate)) * double(stream->duration);
    if (!(claimed >= 1.0) || stream->codecpar->width <= 0 || stream->codecpar->height <= 0)
        return false;
    out->width = uint64_t(stream->codecpar->width);
    out->height = uint64_t(stream->codecpar->height);
    out->deep = false;
    out->video = true;
    // Every frame is a packet of a byte at least.
    out->frames = uint64_t(std::min(claimed, double(std::max<uint64_t>(file.Size(), 1))));
    out->fps = uint64_t(std::max(1.0, av_q2d(rate)));
    out->readsAhead = true;
    return true;
}

bool ReadFrameFile(int fd, LoadedShape* out)
{
    // The header reader reads its few bytes from where the file stands.
    flmreadwrite::FLMHeader header;
    if (::lseek(fd, 0, SEEK_SET) != 0 || !header.Read(fd))
        return false;
    out->width = uint64_t(header.width);
    out->height = uint64_t(header.height);
    out->deep = false;
    out->video = true;
    out->frames = uint64_t(header.frameCount);
    out->fps = 0;
    out->readsAhead = false;
    return true;
}

}  // namespace LoaderHeaders
