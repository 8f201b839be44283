/*
 * Serves the frames of an FLM file to the shared frame path. The raw and colour hooks both end in
 * ReadFrame and differ only in the output mode, 0 or 1. ReadFrame checks in a fixed order: range,
 * earlier refusal, CheckFrame, then decoding. A missing reader shows as zero frames and a failing
 * size, and ReadFrame relies on that instead of testing the pointer itself.
 */
#include "VideoDataFLM.h"

#include "ClipSourceLog.h"
#include "ConvertArrayToImage.h"
#include "VideoDataLoader.h"

#include <qvl/Result.h>
#include <qvl/utils/FileSystem.h>

namespace clipsource {

CVideoDataFLM::CVideoDataFLM(const std::string& path) : m_name(FileSystem::GetFileName(path))
{
    SetName(m_name.c_str());
    m_reader = flmreadwrite::FLMReader::Open(path.c_str());
}

CVideoDataFLM::~CVideoDataFLM() = default;

int CVideoDataFLM::GetFrameCount() { return m_reader ? m_reader->GetFrameCount() : 0; }

int CVideoDataFLM::GetFrameSize(int* width, int* height)
{
    if (!m_reader)
        return 0;
    if (width != nullptr)
        *width = m_reader->GetWidth();
    if (height != nullptr)
        *height = m_reader->GetHeight();
    // The product is formed in 64 bits because 65536 by 65536 does not fit in 32. A zero side
    // answers 0, though width and height are already filled in.
    return static_cast<int64_t>(m_reader->GetWidth()) * m_reader->GetHeight() != 0 ? 1 : 0;
}

bool CVideoDataFLM::Refused(unsigned index)
{
    std::lock_guard<std::mutex> guard(m_refusedMutex);
    return m_refused.count(index) != 0;
}

void CVideoDataFLM::Refuse(unsigned index, const std::string& reason)
{
    bool first = false;
    {
        std::lock_guard<std::mutex> guard(m_refusedMutex);
        // Taken before the insert, which makes the map non-empty, so it is true for one frame per
        // file at most.
        first = m_refused.empty();
        // emplace keeps an existing entry and reports false, so a frame refused twice is logged
        // once, with its first reason.
        if (!m_refused.emplace(index, reason).second)
            return;
    }
    // The user hears of a damaged file once; every other frame it refuses
    // is left to the log.
    CLIPSOURCE_LOG(first ? qvl::LOG_ERROR : qvl::LOG_WARN, "CVideoDataFLM::ReadFrame")
        << "Cannot read frame " << index + 1 << " of '" << m_name << "': " << reason << ".";
}

int CVideoDataFLM::ReadFrame(unsigned index, int outputMode, qvl::IConstImage** out)
{
    int width = 0, height = 0;
    const bool readable = GetFrameSize(&width, &height) != 0 && index < static_cast<unsigned>(GetFrameCount());
    QVL_FORWARD_FAILURE(readable ? qvl::STATUS_OK : qvl::STATUS_FAIL);
    // Told once already: asked again, it fails at once and quietly.
    if (Refused(index))
        return qvl::STATUS_FAIL;
    std::string reason;
    if (!m_reader->CheckFrame(index, &reason)) {
        Refuse(index, reason);
        return qvl::STATUS_FAIL;
    }
    auto buffer = std::make_shared<FrameBuffer>(width, height, outputMode == 0);
    if (!m_reader->ReadFrame(index, buffer->Data(), outputMode)) {
        Refuse(index, "its picture cannot be decoded");
        return qvl::STATUS_FAIL;
    }
    QVL_FORWARD_FAILURE(ConvertArrayToImage(vk::CVideoDataLoader::Images().Get(), buffer, out));
    return 0;
}

int CVideoDataFLM::getRawDataInternal(unsigned index, qvl::IConstImage** out) { return ReadFrame(index, 0, out); }

int CVideoDataFLM::getColorDataInternal(unsigned index, qvl::IConstImage** out) { return ReadFrame(index, 1, out); }

int CVideoDataFLM::GetFrameMetadataInternal(unsigned, qvl::ISimpleMap**) { return qvl::STATUS_NOT_SUPPORTED; }

}  // namespace clipsource
