#include "VideoDataFLM.h"

#include "ClipSourceLog.h"
#include "ConvertArrayToImage.h"
#include "VideoDataLoader.h"

#include <qvl/Result.h>
#include <qvl/utils/FileSystem.h>

namespace clipsource {

CVideoDataFLM::CVideoDataFLM(const std::string& path)
{
    SetName(FileSystem::GetFileName(path).c_str());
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
    return static_cast<int64_t>(m_reader->GetWidth()) * m_reader->GetHeight() != 0 ? 1 : 0;
}

int CVideoDataFLM::ReadFrame(unsigned index, int outputMode, qvl::IConstImage** out)
{
    int width = 0, height = 0;
    const bool readable = GetFrameSize(&width, &height) != 0 && index < static_cast<unsigned>(GetFrameCount()) &&
                          m_reader->CheckFrame(index, nullptr);
    QVL_FORWARD_FAILURE(readable ? 0 : qvl::STATUS_FAIL);
    auto buffer = std::make_shared<FrameBuffer>(width, height, outputMode == 0);
    QVL_FORWARD_FAILURE(m_reader->ReadFrame(index, buffer->Data(), outputMode) ? 0 : qvl::STATUS_FAIL);
    QVL_FORWARD_FAILURE(ConvertArrayToImage(vk::CVideoDataLoader::Images().Get(), buffer, out));
    return 0;
}

int CVideoDataFLM::getRawDataInternal(unsigned index, qvl::IConstImage** out) { return ReadFrame(index, 0, out); }

int CVideoDataFLM::getColorDataInternal(unsigned index, qvl::IConstImage** out) { return ReadFrame(index, 1, out); }

int CVideoDataFLM::GetFrameMetadataInternal(unsigned, qvl::ISimpleMap**) { return qvl::STATUS_NOT_SUPPORTED; }

}  // namespace clipsource
