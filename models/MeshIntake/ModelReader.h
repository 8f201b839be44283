// Reads a model file through OpenSceneGraph without letting the file decide
// what is opened or how much is read. Every file that the read opens by name
// (the model, an OBJ's material file, the textures, models that a scene
// names) is opened here first, only as a regular file of bounded size, and
// OpenSceneGraph is handed that very file, pinned open, under a name of its
// own; a pipe, a device or a link to one is never opened by anyone. The
// model's own bytes pass the checks of their format before any reader of
// OpenSceneGraph sees them: OBJ text and STL files are made safe (ObjText.h,
// StlText.h), osgt and osgb are read through bounded iterators
// (SceneStream.h).
#pragma once

#include <osg/Node>
#include <osg/ref_ptr>
#include <osgDB/Options>

#include <cstdint>
#include <string>
#include <vector>

namespace vk {

class CModelReader {
public:
    // Each file that one read opens: a model of 1,000,000 triangles is
    // about 50 MB as binary STL, 150 MB as OBJ text.
    static constexpr uint64_t kMaxFileBytes = 256ull << 20;
    // Files that one read may open, the model's own included.
    static constexpr int kMaxFiles = 256;
    // Models that name models that name models...
    static constexpr int kMaxNesting = 4;

    // given: the options that OpenSceneGraph's readers get, or null.
    explicit CModelReader(const osgDB::Options* given);
    ~CModelReader();
    CModelReader(const CModelReader&) = delete;
    CModelReader& operator=(const CModelReader&) = delete;

    // The graph of the model file, or null; Error() then says why, where
    // that is known (a file that no reader takes says nothing).
    osg::ref_ptr<osg::Node> Read(const std::string& path);
    const std::string& Error() const { return m_error; }
    // Side files that were not read, each with the reason.
    const std::vector<std::string>& Skipped() const;

    class Files;

private:
    osg::ref_ptr<osg::Node> ReadNested(const std::string& path, int nesting, std::string* error);

    osg::ref_ptr<Files> m_files;
    osg::ref_ptr<osgDB::Options> m_options;
    std::string m_error;
};

}  // namespace vk
