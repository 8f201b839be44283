#include "ModelReader.h"

#include "ObjText.h"
#include "SceneStream.h"
#include "StlText.h"

#include <qvl/utils/FileSystem.h>
#include <qvl/utils/StringUtils.h>

#include <osgDB/FileNameUtils>
#include <osgDB/ReaderWriter>
#include <osgDB/Registry>

#include <cerrno>
#include <cstring>
#include <map>
#include <sstream>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vk {

namespace {

const std::string kPinnedFolder = "/proc/self/fd/";

bool Pinned(const std::string& path) { return path.compare(0, kPinnedFolder.size(), kPinnedFolder) == 0; }

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Reason(int error)
{
    if (error == EINVAL)
        return "it is no regular file";
    if (error == EFBIG)
        return "it is larger than " + std::to_string(CModelReader::kMaxFileBytes >> 20) + " MB";
    return std::string("it cannot be opened: ") + std::strerror(error);
}

}  // namespace

// The files of one read, held open until the read is over; afterwards
// nothing more is opened through them, whoever still holds the options.
class CModelReader::Files : public osg::Referenced {
public:
    explicit Files(CModelReader* reader) : m_reader(reader) {}

    void Close()
    {
        m_reader = nullptr;
        for (const auto& pinned : m_pinned)
            ::close(pinned.second);
        m_pinned.clear();
        m_substitutes.clear();
    }

    // The pinned name of the file that OpenSceneGraph would find for the
    // name, or "" when there is none or it may not be opened.
    std::string Pin(const std::string& name, const osgDB::Options* options, osgDB::CaseSensitivity sensitivity)
    {
        if (m_reader == nullptr)
            return std::string();
        if (Pinned(name))
            return m_pinned.count(name) != 0 ? name : std::string();
        const auto substitute = m_substitutes.find(name);
        if (substitute != m_substitutes.end())
            return substitute->second;
        // Looked up as OpenSceneGraph looks up files, but never among the
        // pinned ones: a reader names side files after its model's path.
        osg::ref_ptr<osgDB::Options> search =
            options != nullptr ? osg::clone(options, osg::CopyOp::SHALLOW_COPY) : new osgDB::Options;
        osgDB::FilePathList& folders = search->getDatabasePathList();
        for (auto folder = folders.begin(); folder != folders.end();)
            folder = Pinned(*folder + "/") ? folders.erase(folder) : folder + 1;
        const std::string found =
            osgDB::Registry::instance()->findDataFileImplementation(name, search.get(), sensitivity);
        if (found.empty() || Pinned(found))
            return std::string();
        std::string reason;
        const int fd = Open(found, &reason);
        if (fd < 0) {
            m_skipped.push_back("\"" + name + "\" (" + found + "): " + reason);
            return std::string();
        }
        const std::string path = kPinnedFolder + std::to_string(fd);
        m_pinned[path] = fd;
        return path;
    }

    // The regular file at path within the limits, opened; -1 with a reason.
    int Open(const std::string& path, std::string* reason)
    {
        if (m_opened >= kMaxFiles) {
            *reason = "the model opens more than " + std::to_string(kMaxFiles) + " files";
            return -1;
        }
        const int fd = FileSystem::OpenRegularFile(path);
        struct stat status;
        if (fd >= 0 && (::fstat(fd, &status) != 0 || uint64_t(status.st_size) > kMaxFileBytes)) {
            ::close(fd);
            errno = EFBIG;
        } else if (fd >= 0) {
            ++m_opened;
            return fd;
        }
        *reason = Reason(errno);
        return -1;
    }

    // Has the reader find content in place of the file named name, which it
    // opens by that name; false with a reason.
    bool Substitute(const std::string& name, const std::string& content, std::string* reason)
    {
        if (m_opened >= kMaxFiles) {
            *reason = "the model opens more than " + std::to_string(kMaxFiles) + " files";
            return false;
        }
        const int fd = ::memfd_create("model", MFD_CLOEXEC);
        size_t written = 0;
        while (fd >= 0 && written < content.size()) {
            const ssize_t done = ::write(fd, content.data() + written, content.size() - written);
            if (done <= 0)
                break;
            written += size_t(done);
        }
        if (fd < 0 || written < content.size()) {
            *reason = std::string("there is no room to read it: ") + std::strerror(errno);
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        ++m_opened;
        const std::string path = kPinnedFolder + std::to_string(fd);
        m_pinned[path] = fd;
        m_substitutes[name] = path;
        return true;
    }

    osg::ref_ptr<osg::Node> ReadNested(const std::string& path, std::string* error)
    {
        if (m_reader == nullptr || m_nesting >= kMaxNesting)
            return nullptr;
        ++m_nesting;
        osg::ref_ptr<osg::Node> node = m_reader->ReadNested(path, m_nesting, error);
        --m_nesting;
        return node;
    }

    std::vector<std::string> m_skipped;

protected:
    ~Files() override { Close(); }

private:
    CModelReader* m_reader;
    std::map<std::string, int> m_pinned;
    std::map<std::string, std::string> m_substitutes;  // name: pinned name
    int m_opened = 0;
    int m_nesting = 0;
};

namespace {

class PinningFinder : public osgDB::FindFileCallback {
public:
    explicit PinningFinder(CModelReader::Files* files) : m_files(files) {}
    std::string findDataFile(const std::string& name, const osgDB::Options* options,
                             osgDB::CaseSensitivity sensitivity) override
    {
        return m_files->Pin(name, options, sensitivity);
    }

private:
    osg::ref_ptr<CModelReader::Files> m_files;
};

// Models that a model names are read as the model itself is.
class NestedReads : public osgDB::ReadFileCallback {
public:
    explicit NestedReads(CModelReader::Files* files) : m_files(files) {}
    osgDB::ReaderWriter::ReadResult readNode(const std::string& name, const osgDB::Options* options) override
    {
        const std::string found =
            osgDB::Registry::instance()->findDataFileImplementation(name, options, osgDB::CASE_SENSITIVE);
        std::string error;
        osg::ref_ptr<osg::Node> node = found.empty() ? nullptr : m_files->ReadNested(found, &error);
        if (!node.valid()) {
            if (!error.empty())
                m_files->m_skipped.push_back("\"" + name + "\": " + error);
            return osgDB::ReaderWriter::ReadResult::FILE_NOT_FOUND;
        }
        return node.get();
    }

private:
    osg::ref_ptr<CModelReader::Files> m_files;
};

}  // namespace

CModelReader::CModelReader(const osgDB::Options* given) : m_files(new Files(this))
{
    m_options = given != nullptr ? osg::clone(given, osg::CopyOp::SHALLOW_COPY) : new osgDB::Options;
    m_options->setFindFileCallback(new PinningFinder(m_files.get()));
    m_options->setReadFileCallback(new NestedReads(m_files.get()));
    // A pinned name means another file in the next read.
    m_options->setObjectCacheHint(osgDB::Options::CACHE_NONE);
}

CModelReader::~CModelReader() { m_files->Close(); }

const std::vector<std::string>& CModelReader::Skipped() const { return m_files->m_skipped; }

osg::ref_ptr<osg::Node> CModelReader::Read(const std::string& path)
{
    // OpenSceneGraph's readers read numbers with the C library (its OBJ
    // reader with sscanf), which would take "0.5" as 0 under a user's
    // locale with a decimal comma: the model's numbers are C's.
    const qvl::utils::CLocaleScope numbers;
    m_error.clear();
    osg::ref_ptr<osg::Node> node = ReadNested(path, 0, &m_error);
    m_files->Close();
    return node;
}

osg::ref_ptr<osg::Node> CModelReader::ReadNested(const std::string& path, int, std::string* error)
{
    const std::string extension = Lower(osgDB::getFileExtension(path));
    osg::ref_ptr<osgDB::Options> options = osg::clone(m_options.get(), osg::CopyOp::SHALLOW_COPY);
    options->getDatabasePathList().push_front(osgDB::getFilePath(path));
    if (extension != "obj" && extension != "osgt" && extension != "osgb" && extension != "stl") {
        // What other readers take: the reader opens the file by name, which
        // the finder pins; the file is tried here first, so that a refusal
        // has its reason.
        const int fd = m_files->Open(path, error);
        if (fd < 0)
            return nullptr;
        ::close(fd);
        return osgDB::Registry::instance()->readNodeImplementation(path, options.get()).takeNode();
    }

    std::string bytes;
    if (!FileSystem::ReadRegularFile(path, bytes, size_t(kMaxFileBytes))) {
        *error = Reason(errno);
        return nullptr;
    }
    if (extension == "stl") {
        // The reader opens the file by its name, and finds the safe bytes.
        std::string safe;
        if (!MakeStlSafe(bytes, &safe, error))
            return nullptr;
        bytes.clear();
        if (!m_files->Substitute(path, safe, error))
            return nullptr;
        const std::string given = options->getOptionString();
        options->setOptionString(given.empty() ? kStlReaderOption : given + " " + kStlReaderOption);
        return osgDB::Registry::instance()->readNodeImplementation(path, options.get()).takeNode();
    }
    if (extension != "obj")
        return ReadSceneStream(bytes, options.get(), size_t(kMaxFileBytes), error);
    std::string safe;
    if (!MakeObjSafe(bytes, &safe, error))
        return nullptr;
    bytes.clear();
    osgDB::ReaderWriter* obj = osgDB::Registry::instance()->getReaderWriterForExtension("obj");
    if (obj == nullptr)
        return nullptr;
    std::istringstream text(safe);
    return obj->readNode(text, options.get()).takeNode();
}

}  // namespace vk
