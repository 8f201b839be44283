#include "MovieWriter.h"

#include <qvl/Result.h>
#include <qvl/utils/FileSystem.h>
#include <qvl/utils/ProgramRun.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kLibraryName = "libReelOut.so";
// The check lines name the movie writer agents' source, whose part this is.
const char* const kFile = "src/GenericWriteMovieAgent";
const char* const kEncoderArguments =
    "-preset slow -profile:v main -tune psnr -crf 15 -pix_fmt yuvj420p -color_range 2 -g 10 -threads 4";

using GetDllVersionFn = void (*)(int*, int*);
using CreateObjectFn = qvl::IObject* (*)();

}  // namespace

MovieWriter::MovieWriter(std::string libraryFolder) : m_folder(std::move(libraryFolder)) {}

MovieWriter::~MovieWriter()
{
    if (m_begun)
        Finish(false);
    // The exporter goes before the library that holds its code.
    m_exporter.Reset();
    m_library.reset();
}

int MovieWriter::LoadExporter()
{
    m_exporter.Reset();
    m_library = std::make_unique<qvl::CNamedLibrary>(m_folder, kLibraryName);
    if (!m_library->Load())
        return -9;
    auto version = reinterpret_cast<GetDllVersionFn>(m_library->Symbol("GetDllVersion"));
    QVL_RETURN_FAIL_IF_NULL_AT(version, kFile, 42);
    int major = 0, minor = 0;
    version(&major, &minor);
    QVL_RETURN_FAIL_IF_AT(major != 5, kFile, 47);
    auto create = reinterpret_cast<CreateObjectFn>(m_library->Symbol("CreateObject"));
    QVL_RETURN_FAIL_IF_NULL_AT(create, kFile, 51);
    qvl::IObject* object = create();
    QVL_RETURN_FAIL_IF_NULL_AT(object, kFile, 54);
    // The new object holds no reference until it is asked for its face.
    const int queried =
        object->QueryInterface(reelout::IReelOut5_1::IID(), reinterpret_cast<void**>(m_exporter.OutParam()));
    if (queried < 0) {
        object->AddRef();
        object->Release();
    }
    QVL_FORWARD_FAILURE_AT(queried, kFile, 58);
    return 0;
}

bool MovieWriter::SetUp(unsigned width, unsigned height, unsigned fps, const std::string& outputPath)
{
    if (m_begun)
        Finish(false);
    m_frameCount = 0;
    if (LoadExporter() < 0 || outputPath.empty())
        return false;
    reelout::IReelOut5_1* exporter = m_exporter.Get();
    if (!exporter->SetEnginePath(qvl::ProgramBesideExecutable("ffmpeg").c_str()))
        return false;
    const reelout::EngineRecord* engines = nullptr;
    int count = 0;
    if (!exporter->GetEngines(&engines, &count))
        return false;
    bool available = false;
    for (int i = 0; i < count; ++i)
        if (std::strcmp(engines[i].key, "ffmpeg") == 0 && exporter->IsEngineAvailable(engines[i].id))
            available = true;
    const reelout::FormatRecord* format = exporter->FindFormat("mov", "ffmpeg");
    const reelout::CodecRecord* codec = exporter->FindCodec(format, "h264");
    if (!available || codec == nullptr || codec->qualityCount < 1)
        return false;
    const reelout::QualityRecord* quality = codec->qualities[codec->qualityCount - 1];

    // Beside the chosen file, so that the final rename stays on one file
    // system; ffmpeg is told the container, since the name does not say it.
    m_outputPath = outputPath;
    const std::filesystem::path chosen(outputPath);
    m_partPath = (chosen.parent_path() / ("." + chosen.filename().string() + ".part.mov")).string();
    if (!exporter->SelectFormat(format->id, codec->id, quality->id) || !exporter->SetOutputFile(m_partPath.c_str()) ||
        !exporter->SetFrameRate(int(fps)) || !exporter->SetFrameSize(int(width), int(height)))
        return false;
    qvl::Ref<reelout::IFFMPegReelOut3> engine(
        qvl::QueryRef<reelout::IFFMPegReelOut3>(exporter->GetEngineObject("ffmpeg")));
    return engine && engine->SetExtraArguments(kEncoderArguments) >= 0;
}

bool MovieWriter::AddFrame(const uint8_t* pixels, int width, int height)
{
    if (!m_exporter || pixels == nullptr)
        return false;
    if (!m_begun) {
        m_exporter->SetSourceWidth(width);
        m_exporter->SetSourceHeight(height);
        if (!m_exporter->Begin())
            return false;
        m_begun = true;
    }
    // The exporter takes raw frames bottom row first, as the system's
    // pictures lie, and turns them upright.
    const size_t row = static_cast<size_t>(width) * 3;
    m_bottomUp.resize(row * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(m_bottomUp.data() + row * static_cast<size_t>(height - 1 - y), pixels + row * y, row);
    if (!m_exporter->AddFrame(reelout::kFrameRgb, m_bottomUp.data(), width * height * 3))
        return false;
    ++m_frameCount;
    return true;
}

void MovieWriter::Discard()
{
    if (!m_partPath.empty())
        ::unlink(m_partPath.c_str());
}

bool MovieWriter::Finish(bool keep)
{
    bool closed = false;
    if (m_begun) {
        closed = m_exporter->End();
        m_begun = false;
    }
    // The finished movie takes the permissions of the file it replaces, as
    // when ffmpeg writes over a file itself.
    if (keep && closed && ::chmod(m_partPath.c_str(), FileSystem::ModeForWriting(m_outputPath)) == 0 &&
        std::rename(m_partPath.c_str(), m_outputPath.c_str()) == 0)
        return true;
    Discard();
    return false;
}
