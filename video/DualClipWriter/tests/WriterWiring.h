// The stereo writer factory wired as the component manager wires it: the
// real exporter factory, strings, simple maps and the subtitle-track
// metadata provider.
#pragma once

#include <CaptionTagsInlineFactory.h>
#include <MetadataWiring.h>
#include <MovieChecks.h>
#include <ReelOutFactory.h>
#include <StereoVideoWriter.h>
#include <StereoVideoWriterFactory.h>

#include <ScratchFolder.h>
#include <ServiceTestDoubles.h>
#include <ShellAndFiles.h>
#include <qvl/utils/StringUtils.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace writertest {

using namespace stereovideowriter;
using testing_support::MapOf;
using testing_support::ProxyOf;
using Map = testing_support::MapEntries;

constexpr int kWidth = 160;
constexpr int kHeight = 96;
constexpr int kRate = 10;

// Crops a width x height picture at column x0 out of packed RGB rows.
inline std::vector<uint8_t> Crop(const std::vector<uint8_t>& frame, int frameWidth, int x0, int width, int height)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < height; ++y) {
        // The offset counts pixels first and bytes last: row 1 of a 320 wide frame at column 160
        // starts at (320 + 160) * 3 = 1440. Nothing is clamped, so x0 + width must not exceed
        // frameWidth, and the frame must have at least height rows.
        const auto row = frame.begin() + (static_cast<long>(y) * frameWidth + x0) * 3;
        out.insert(out.end(), row, row + width * 3);
    }
    return out;
}

// Each test gets newly wired factories and two scratch folders, one serving as TMPDIR and one for
// the movies it writes.
class StereoVideoWriters : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("TMPDIR", m_temp.String().c_str(), 1);
        testing_support::WireCaptionTags();
        qvl::Ref<CaptionTagsInline::CCaptionTagsInlineFactory> metadata;
        CaptionTagsInline::CCaptionTagsInlineFactory::GetInstance(&metadata);
        qvl::Ref<CaptionTags::CCaptionTagsFactory> sideFiles;
        CaptionTags::CCaptionTagsFactory::GetInstance(&sideFiles);
        metadata->SetImport("SRTMetadata",
                            ProxyOf(static_cast<vk::IMetadataFactoryDirectExternal*>(sideFiles.Get())).Get());
        metadata->SetImport("Map", ProxyOf(testing_support::SimpleMaps().Get()).Get());
        // The factory is kept because ReadBack creates its readers from it, apart from the writer
        // under test.
        m_metadata = metadata;

        qvl::Ref<reelout::ReelOutFactoryImpl> exporters;
        reelout::ReelOutFactoryImpl::GetInstance(&exporters);
        exporters->SetLibraryFolder(qvltest::Env("QVL_BIN_DIR"));
        CStereoVideoWriterFactory::GetInstance(&m_factory);
        m_factory->SetImport("ReelOut", ProxyOf(static_cast<qvl::IFactory*>(exporters.Get())).Get());
        m_factory->SetImport("String", ProxyOf(svctest::Strings().Get()).Get());
        m_factory->SetImport("MetadataFactory", ProxyOf(static_cast<vk::IMetadataFactory1*>(metadata.Get())).Get());
        m_factory->SetImport("SimpleMap", ProxyOf(testing_support::SimpleMaps().Get()).Get());
    }
    void TearDown() override { m_factory->ReleaseImports(); }

    // The factory hands out the base interface, while the tests need the extended one, so the
    // result is converted here.
    qvl::Ref<IStereoVideoWriter1> NewWriter()
    {
        qvl::Ref<IStereoVideoWriter> writer;
        EXPECT_EQ(m_factory->CreateWriter(writer.OutParam()), 0);
        return qvl::Ref<IStereoVideoWriter1>(writer.Get());
    }

    std::string OutputName(IStereoVideoWriter1& writer)
    {
        qvl::Ref<qvl::IString> name;
        EXPECT_EQ(writer.GetOutputFileName(name.OutParam()), 0);
        return qvl::utils::ToStdString(name.Get());
    }

    // The movie metadata and the frames' metadata as the subtitle-track
    // reader finds them in the movie.
    std::pair<Map, std::vector<Map>> ReadBack(const std::string& movie)
    {
        // The result pairs the movie's own entries with one map per frame, where position i
        // belongs to frame i.
        qvl::Ref<vk::IMetadataReader1> reader;
        EXPECT_EQ(m_metadata->CreateReader(movie.c_str(), reader.OutParam()), 0);
        // EXPECT above does not stop the function, so a null reader has to be caught before Open.
        // The caller then gets empty maps, and looking up a key with at() throws.
        if (!reader || reader->Open() < 0)
            return {};
        qvl::Ref<qvl::ISimpleMap> map;
        reader->GetMovieMetadata(map.OutParam());
        std::pair<Map, std::vector<Map>> result{testing_support::EntriesOf(map.Get()), {}};
        qvl::Ref<qvl::ISimpleMap> frame;
        // Reading ends at the first index that is refused or whose metadata call does not answer
        // 1. A frame without metadata therefore also hides the frames after it, and the list's
        // length is the number of frames read up to there.
        for (int i = 0; reader->SetFrameIndex(i) == 0 && reader->GetFrameMetadata(frame.OutParam()) == 1; ++i)
            result.second.push_back(testing_support::EntriesOf(frame.Get()));
        return result;
    }

    // Members are destroyed in reverse order, so the factory references below are released before
    // the two folders. Both folders already exist when SetUp runs, which lets it put this one into
    // TMPDIR.
    qvltest::ScratchFolder m_temp{"temp"};
    qvltest::ScratchFolder m_folder{"movies"};
    qvl::Ref<CStereoVideoWriterFactory> m_factory;
    qvl::Ref<CaptionTagsInline::CCaptionTagsInlineFactory> m_metadata;
};

}  // namespace writertest
