#include "VideoReader.h"

#include "StreamedRows.h"

#include <FileHeaders/MovieHeader.h>

#include <qvl/Result.h>
#include <qvl/utils/FileSystem.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <climits>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace videoserializer {

namespace {

const char* const kFile = "VideoReader";

// DecodeTo's answer when the picture it reached lies past the one asked for
// (or has no position at all): the caller may seek further back and retry.
const int kOvershoot = -100;

int DecoderThreads()
{
    const unsigned n = std::thread::hardware_concurrency();
    return static_cast<int>(std::min(4u, std::max(1u, n)));
}

}  // namespace

VideoReader::VideoReader(qvl::IImageFactory* imageFactory, qvl::ICollectionFactory* collectionFactory)
    : m_imageFactory(imageFactory), m_collectionFactory(collectionFactory)
{
}

VideoReader::~VideoReader()
{
    Close();
    m_scratch.Reset();
}

void VideoReader::ReleaseState()
{
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    av_frame_free(&m_decoded);
    sws_freeContext(m_sws);
    m_sws = nullptr;
    avcodec_free_context(&m_codec);
    avformat_close_input(&m_format);
    m_stream = nullptr;
    m_streamIndex = -1;
    m_seekMap.clear();
    m_currentIndex = -1;
    m_drained = false;
}

int VideoReader::Close()
{
    ReleaseState();
    return 0;
}

int VideoReader::Open(const char* path, bool halfHeight)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(path, kFile, 1);
    m_path = path;
    m_half = halfHeight;
    ReleaseState();

    // FFmpeg would block for ever on a FIFO named like a movie and read a
    // device without end: only a regular file goes on to it.
    const int probe = FileSystem::OpenRegularFile(path);
    QVL_RETURN_FAIL_IF_AT(probe < 0, kFile, 7);
    ::close(probe);
    QVL_RETURN_FAIL_IF_AT(avformat_open_input(&m_format, path, nullptr, nullptr) < 0, kFile, 2);
    QVL_RETURN_FAIL_IF_AT(avformat_find_stream_info(m_format, nullptr) < 0, kFile, 3);
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        AVStream* s = m_format->streams[i];
        // A cover picture is a one-frame video stream; it is no movie.
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            m_stream = s;
            m_streamIndex = static_cast<int>(i);
            break;
        }
    }
    QVL_RETURN_FAIL_IF_AT(m_stream == nullptr, kFile, 4);
    QVL_FORWARD_FAILURE_AT(OpenCodec(), kFile, 5);
    QVL_FORWARD_FAILURE_AT(Prime(), kFile, 6);
    return 0;
}

int VideoReader::OpenCodec()
{
    QVL_RETURN_NOINTERFACE_IF_NULL_AT(m_format, kFile, 10);
    QVL_RETURN_NOINTERFACE_IF_NULL_AT(m_stream, kFile, 11);
    const AVCodec* decoder = avcodec_find_decoder(m_stream->codecpar->codec_id);
    QVL_RETURN_FAIL_IF_NULL_AT(decoder, kFile, 12);
    m_codec = avcodec_alloc_context3(decoder);
    QVL_RETURN_FAIL_IF_NULL_AT(m_codec, kFile, 13);
    QVL_RETURN_FAIL_IF_AT(avcodec_parameters_to_context(m_codec, m_stream->codecpar) < 0, kFile, 14);
    m_codec->thread_count = DecoderThreads();
    m_codec->thread_type = FF_THREAD_FRAME;
    m_codec->pkt_timebase = m_stream->time_base;
    QVL_RETURN_FAIL_IF_AT(avcodec_open2(m_codec, decoder, nullptr) < 0, kFile, 15);

    m_frame = av_frame_alloc();
    m_decoded = av_frame_alloc();
    QVL_RETURN_FAIL_IF_NULL_AT(m_frame, kFile, 16);
    QVL_RETURN_FAIL_IF_NULL_AT(m_decoded, kFile, 17);
    m_width = m_codec->width;
    m_height = m_codec->height;
    QVL_RETURN_FAIL_IF_AT(static_cast<int64_t>(m_width) * m_height == 0, kFile, 18);
    m_packet = av_packet_alloc();
    QVL_RETURN_FAIL_IF_NULL_AT(m_packet, kFile, 19);

    const AVRational tb = m_stream->time_base;
    const AVRational fr = m_stream->r_frame_rate;
    const int64_t duration = m_stream->duration;
    QVL_RETURN_FAIL_IF_AT(!fileheaders::MovieTimingIsUsable(tb.num, tb.den, fr.num, fr.den, duration), kFile, 20);
    const AVRational q = av_mul_q(tb, fr);
    const double framesPerTick = static_cast<double>(q.num) / q.den;
    m_tpf = static_cast<int64_t>(1.0 / framesPerTick);
    QVL_RETURN_FAIL_IF_AT(m_tpf == 0, kFile, 21);
    // What the header claims; the packet scan checks it against the file.
    const double claimed = fileheaders::ClaimedMovieFrames(tb.num, tb.den, fr.num, fr.den, duration);
    QVL_RETURN_FAIL_IF_AT(!(claimed >= 1.0), kFile, 22);
    m_frameCount = static_cast<uint64_t>(std::min(claimed, 9.0e18));
    m_fps = static_cast<double>(fr.num) / fr.den;
    m_start = m_stream->start_time == AV_NOPTS_VALUE ? 0 : m_stream->start_time;
    // The scaler from the stream's picture format to RGBA at the output
    // size; a format it cannot convert fails the open.
    m_sws = sws_getCachedContext(nullptr, m_width, m_height, m_codec->pix_fmt, m_width, GetOutputHeight(),
                                 AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    QVL_RETURN_FAIL_IF_NULL_AT(m_sws, kFile, 27);

    QVL_FORWARD_FAILURE_AT(ScanPackets(), kFile, 23);
    // Frame indices are ints everywhere past the reader.
    QVL_RETURN_FAIL_IF_AT(m_frameCount == 0 || m_frameCount > static_cast<uint64_t>(INT_MAX), kFile, 24);
    QVL_FORWARD_FAILURE_AT(SeekTo(0), kFile, 25);
    return 0;
}

// One pass over the packets: the decoder delay from the first decoding
// timestamp (the stream's own first one is not public in this FFmpeg) and,
// for streams with B-frames, the map from presentation to decoding timestamp
// that makes a backward seek land on the right group. A header that claims
// more frames than the file has bytes is wrong (every frame is a packet of
// at least one byte): then the count is the number of packets the stream
// really holds, where a lying header would have the controller and every
// reader walk a count of frames the file does not have.
int VideoReader::ScanPackets()
{
    m_seekMap.clear();
    m_delay = 0;
    const bool bFrames = m_codec->has_b_frames != 0;
    const int64_t fileSize = avio_size(m_format->pb);
    const bool countAll = fileSize < 0 || m_frameCount > static_cast<uint64_t>(fileSize);
    uint64_t packets = 0;
    bool first = true;
    int result = 0;
    while (av_read_frame(m_format, m_packet) >= 0) {
        if (m_packet->stream_index == m_streamIndex) {
            ++packets;
            if (first && m_packet->dts != AV_NOPTS_VALUE) {
                m_delay = static_cast<int>(std::llabs(m_packet->dts) / m_tpf);
                first = false;
            }
            if (bFrames) {
                if (m_packet->pts == AV_NOPTS_VALUE || m_packet->dts == AV_NOPTS_VALUE) {
                    result = -1;
                    av_packet_unref(m_packet);
                    break;
                }
                m_seekMap[m_packet->pts] = m_packet->dts;
            } else if (!first && !countAll) {
                av_packet_unref(m_packet);
                break;
            }
        }
        av_packet_unref(m_packet);
    }
    QVL_RETURN_FAIL_IF_AT(result < 0, kFile, 26);
    if (countAll)
        m_frameCount = std::min(m_frameCount, packets);
    return 0;
}

// Decodes the first packets once before the first real read, as many as the
// decoder delay asks for; a video packet without its times fails the open.
int VideoReader::WarmUp()
{
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    QVL_RETURN_FAIL_IF_NULL_AT(packet, kFile, 33);
    int result = frame != nullptr ? 0 : -1;
    for (int round = 0; result == 0 && round < 2 * m_delay + 2; ++round) {
        if (av_read_frame(m_format, packet) < 0)
            continue;
        if (packet->stream_index == m_streamIndex) {
            if (packet->pts == AV_NOPTS_VALUE || packet->dts == AV_NOPTS_VALUE) {
                result = -1;
            } else {
                int sent = avcodec_send_packet(m_codec, packet);
                while (sent >= 0) {
                    av_frame_unref(frame);
                    sent = avcodec_receive_frame(m_codec, frame);
                }
                if (sent != AVERROR(EAGAIN) && sent != AVERROR_EOF)
                    result = -1;
            }
        }
        av_packet_unref(packet);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    QVL_RETURN_FAIL_IF_AT(result < 0, kFile, 34);
    return 0;
}

int VideoReader::Prime()
{
    QVL_FORWARD_FAILURE_AT(WarmUp(), kFile, 35);
    QVL_FORWARD_FAILURE_AT(SeekTo(0), kFile, 30);
    // The first picture is frame 0 whatever time it carries: some containers
    // (AVI with B-frames) start their pictures a frame after the stream's
    // start time, and every later index counts from the first picture.
    bool got = false;
    QVL_FORWARD_FAILURE_AT(ReceiveOne(m_decoded, &got), kFile, 31);
    QVL_RETURN_FAIL_IF_AT(!got, kFile, 32);
    if (m_decoded->best_effort_timestamp != AV_NOPTS_VALUE)
        m_start = m_decoded->best_effort_timestamp;
    av_frame_unref(m_frame);
    av_frame_move_ref(m_frame, m_decoded);
    m_currentIndex = 0;
    return 0;
}

// Frame lengths in exact fractions of a tick: a frame need not be a whole
// number of ticks long (1/100 s at 29.97 frames a second is 3.34 ticks), and
// whole ticks per frame would drift onto the frame before.
int64_t VideoReader::TimestampOf(int64_t index) const
{
    const AVRational fr = m_stream->r_frame_rate;
    return m_start + av_rescale_q(index, AVRational{fr.den, fr.num}, m_stream->time_base);
}

int64_t VideoReader::IndexOf(int64_t timestamp) const
{
    const AVRational fr = m_stream->r_frame_rate;
    // Nearest frame: containers round timestamps to their own time base.
    return av_rescale_q(timestamp - m_start, m_stream->time_base, AVRational{fr.den, fr.num});
}

int VideoReader::SeekTo(int64_t index)
{
    QVL_CHECK_PRECOND_AT(index >= 0 && static_cast<uint64_t>(index) < m_frameCount, kFile, 40);
    int64_t target = TimestampOf(index);
    auto mapped = m_seekMap.find(target);
    if (mapped != m_seekMap.end())
        target = mapped->second;
    int r = av_seek_frame(m_format, m_streamIndex, target, AVSEEK_FLAG_BACKWARD);
    if (r < 0)
        r = avformat_seek_file(m_format, m_streamIndex, INT64_MIN, target, target, 0);
    if (r < 0) {
        // Nothing to stand on: back to the first frame, which every demuxer reaches.
        r = avformat_seek_file(m_format, m_streamIndex, INT64_MIN, INT64_MIN, INT64_MIN, 0);
        if (r < 0)
            return -1;
    }
    avcodec_flush_buffers(m_codec);
    av_frame_unref(m_frame);
    m_currentIndex = -1;
    m_drained = false;
    return 0;
}

// One picture from the decoder, feeding it packets as it asks; *gotFrame is
// false at the end of the stream.
int VideoReader::ReceiveOne(AVFrame* frame, bool* gotFrame)
{
    *gotFrame = false;
    for (;;) {
        const int r = avcodec_receive_frame(m_codec, frame);
        if (r == 0) {
            *gotFrame = true;
            return 0;
        }
        if (r == AVERROR_EOF)
            return 0;
        QVL_RETURN_FAIL_IF_AT(r != AVERROR(EAGAIN), kFile, 50);
        if (m_drained)
            return 0;
        const int read = av_read_frame(m_format, m_packet);
        if (read < 0) {
            // End of input (or a broken tail): let the decoder give out what it holds.
            m_drained = true;
            QVL_RETURN_FAIL_IF_AT(avcodec_send_packet(m_codec, nullptr) < 0, kFile, 51);
            continue;
        }
        if (m_packet->stream_index != m_streamIndex) {
            av_packet_unref(m_packet);
            continue;
        }
        const int sent = avcodec_send_packet(m_codec, m_packet);
        av_packet_unref(m_packet);
        QVL_RETURN_FAIL_IF_AT(sent < 0 && sent != AVERROR(EAGAIN), kFile, 52);
    }
}

int VideoReader::DecodeTo(int64_t index)
{
    QVL_CHECK_PRECOND_AT(index >= 0 && static_cast<uint64_t>(index) < m_frameCount, kFile, 60);
    QVL_RETURN_NOINTERFACE_IF_NULL_AT(m_decoded, kFile, 61);
    for (;;) {
        bool got = false;
        const int r = ReceiveOne(m_decoded, &got);
        if (r < 0)
            return r;
        if (!got)
            return -1;  // the stream ended before the frame
        // The picture's presentation time, else its decoding time, else the
        // start of the stream.
        int64_t ts = m_decoded->pts;
        if (ts == AV_NOPTS_VALUE)
            ts = m_decoded->pkt_dts;
        if (ts == AV_NOPTS_VALUE)
            ts = m_start;
        const int64_t decoded = IndexOf(ts);
        if (decoded < index) {
            av_frame_unref(m_decoded);
            continue;
        }
        if (decoded > index) {
            av_frame_unref(m_decoded);
            return kOvershoot;
        }
        av_frame_unref(m_frame);
        av_frame_move_ref(m_frame, m_decoded);
        m_currentIndex = index;
        return 0;
    }
}

int VideoReader::ReadFrame(uint32_t index, qvl::IImageFactory* factory, qvl::IConstImage** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(factory, kFile, 70);
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kFile, 71);
    const int64_t c = m_currentIndex;
    const int64_t wanted = index;
    if (wanted != c) {
        int r = kOvershoot;
        // The next frame comes straight from the decoder, except in the last
        // frames that the decoder delay holds back, which are sought.
        if (c >= 0 && wanted == c + 1 && wanted <= static_cast<int64_t>(m_frameCount) - (m_delay + 1))
            r = DecodeTo(wanted);
        // A seek lands on the key frame before the target; when the decoder
        // still comes out past it (or cannot tell where it is), start further
        // back rather than hand out a neighbour.
        const int64_t second = std::max<int64_t>(1, static_cast<int64_t>(m_fps + 0.5));
        const int64_t backoff[] = {0, second, 4 * second, wanted};
        for (int attempt = 0; attempt < 4 && r == kOvershoot; ++attempt) {
            if (attempt > 0 && backoff[attempt] <= backoff[attempt - 1] && backoff[attempt] != wanted)
                continue;
            QVL_FORWARD_FAILURE_AT(SeekTo(std::max<int64_t>(0, wanted - backoff[attempt])), kFile, 73);
            r = DecodeTo(wanted);
            if (wanted - backoff[attempt] <= 0)
                break;
        }
        if (r < 0)
            QVL_FORWARD_FAILURE_AT(qvl::STATUS_FAIL, kFile, 74);
    }
    return ConvertCurrentFrame(factory, out);
}

int VideoReader::ConvertCurrentFrame(qvl::IImageFactory* factory, qvl::IConstImage** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(factory, kFile, 80);
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kFile, 81);
    QVL_RETURN_NOINTERFACE_IF_NULL_AT(m_frame, kFile, 82);
    QVL_RETURN_FAIL_IF_AT(m_frame->data[0] == nullptr, kFile, 83);
    const int outHeight = GetOutputHeight();
    // A stream may change its picture size on the way: each picture is
    // scaled from its own size and format (the context of the opening is
    // kept while they agree), never read past its planes by another's.
    m_sws = sws_getCachedContext(m_sws, m_frame->width, m_frame->height, static_cast<AVPixelFormat>(m_frame->format),
                                 m_width, outHeight, AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    QVL_RETURN_NOINTERFACE_IF_NULL_AT(m_sws, kFile, 84);

    qvl::Ref<qvl::IImage> output;
    int r = factory->CreateImage(m_width, outHeight, qvl::IF_RGBA, qvl::IR_8U, qvl::IO_BOTTOMLEFT, output.OutParam());
    QVL_FORWARD_FAILURE_AT(r, kFile, 85);
    output->LockForWrite();
    uint8_t* data = static_cast<uint8_t*>(output->GetData());
    const int stride = output->GetStride();
    int status = 0;
    if (data == nullptr) {
        status = -1;
    } else {
        // The scaler writes whole groups of 16 pixels (a row 8 pixels off that
        // grid would get 8 more written past its end, on the 8-pixel grid of
        // a scratch image that is rounded up to 8 only); only the visible part
        // is copied out, bottom row first.
        if (!m_scratch) {
            r = factory->CreateImage((m_width + 15) & ~15, outHeight, qvl::IF_RGBA, qvl::IR_8U, qvl::IO_BOTTOMLEFT,
                                     m_scratch.OutParam());
            if (r < 0) {
                output->Unlock();
                return r;
            }
        }
        m_scratch->LockForWrite();
        uint8_t* scratch = static_cast<uint8_t*>(m_scratch->GetData());
        const int scratchStride = m_scratch->GetStride();
        uint8_t* planes[4] = {scratch, nullptr, nullptr, nullptr};
        int strides[4] = {scratchStride, 0, 0, 0};
        if (scratch == nullptr ||
            sws_scale(m_sws, m_frame->data, m_frame->linesize, 0, m_frame->height, planes, strides) != outHeight) {
            status = -1;
        } else {
            for (int row = 0; row < outHeight; ++row)
                clipsource::CopyRow(data + static_cast<size_t>(outHeight - 1 - row) * stride,
                                    scratch + static_cast<size_t>(row) * scratchStride,
                                    static_cast<size_t>(m_width) * 4);
            clipsource::FinishRows();
        }
        m_scratch->Unlock();
    }
    output->Unlock();
    QVL_RETURN_FAIL_IF_AT(status < 0, kFile, 86);
    return factory->ToConstImage(output.Get(), out);
}

int VideoReader::ReadRange(uint32_t start, uint64_t count, uint64_t frameCount, VideoResult& result)
{
    qvl::Ref<qvl::IImageFactory> factory = m_imageFactory.Lock();
    result.code = 0;
    for (uint64_t i = start; i - start < count; ++i) {
        const uint64_t index = i < frameCount ? i : i - frameCount;
        qvl::Ref<qvl::IConstImage> image;
        if (!factory || ReadFrame(static_cast<uint32_t>(index), factory.Get(), image.OutParam()) < 0 ||
            !result.images || result.images->Add(image.Get()) < 0) {
            result.code = -1;
            break;
        }
        result.indices[i - start] = static_cast<int32_t>(index);
    }
    return result.code;
}

VideoResult VideoReader::ReadBlock(uint64_t start, uint64_t count, bool forward, uint64_t frameCount)
{
    VideoResult result;
    result.start = start;
    result.count = count;
    result.forward = forward;
    result.indices.assign(count, 0);
    if (qvl::Ref<qvl::ICollectionFactory> collections = m_collectionFactory.Lock())
        collections->CreateCollection(result.images.OutParam());
    if (!result.images) {
        result.code = -1;
        return result;
    }
    if (forward || start >= count) {
        ReadRange(static_cast<uint32_t>(forward ? start : start - count + 1), count, frameCount, result);
    } else if (start + 1 == count) {
        ReadRange(0, count, frameCount, result);
    } else {
        // The block reaches back past frame 0: the tail of the movie first.
        VideoResult head;
        head.indices.assign(start + 1, 0);
        if (qvl::Ref<qvl::ICollectionFactory> collections = m_collectionFactory.Lock())
            collections->CreateCollection(head.images.OutParam());
        if (!head.images || ReadRange(0, start + 1, frameCount, head) < 0) {
            result.code = -1;
            return result;
        }
        const uint64_t tail = count - start - 1;
        if (ReadRange(static_cast<uint32_t>(frameCount - tail), tail, frameCount, result) < 0)
            return result;
        for (uint64_t j = 0; j <= start; ++j) {
            qvl::Ref<qvl::IObject> item;
            head.images->GetItem(static_cast<int>(j), item.OutParam());
            result.indices[tail + j] = head.indices[j];
            if (result.images->Add(item.Get()) < 0) {
                result.code = -1;
                return result;
            }
        }
    }
    return result;
}

}  // namespace videoserializer
