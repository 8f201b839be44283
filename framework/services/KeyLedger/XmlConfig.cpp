#include "XmlConfig.h"

#include "XMLConfigFactory.h"
#include "XmlDocumentWriter.h"

#include <libmanager/BoundedXml.h>
#include <qvl/helpers/Logger.h>
#include <qvl/interfaces/IPlugin.h>
#include <qvl/utils/FileSystem.h>
#include <qvl/utils/StringUtils.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace config {

namespace {

// atoi, without its undefined behaviour on overflow.
int ToInt(const std::string& text)
{
    const long value = strtol_l(text.c_str(), nullptr, 10, qvl::utils::CLocale());
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

double ToDouble(const std::string& text) { return qvl::utils::ReadDoubleInCLocale(text.c_str()); }

using qvl::configkeys::Quoted;

// The missing folders of a file's path; failures show when the file is
// written.
void MakeFolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        std::error_code ignored;
        std::filesystem::create_directories(path.substr(0, slash), ignored);
    }
}

// How long a save waits for another program's lock on the settings folder.
// Another FacetDesk holds it only while it reads and replaces the file;
// anyone who can open the folder can take it too, and a save that waited for
// good would freeze the window or keep the program from ending. While the
// file is being replaced again and again (several FacetDesks saving one
// after the other) the wait goes on, up to kLockPatienceAtMost.
constexpr std::chrono::seconds kLockPatience{10};
constexpr std::chrono::seconds kLockPatienceAtMost{60};

// What tells one version of a file from the next: a replacement is a new
// file.
struct FileVersion {
    ino_t inode = 0;
    struct timespec changed = {};
    bool operator!=(const FileVersion& other) const
    {
        return inode != other.inode || changed.tv_sec != other.changed.tv_sec ||
               changed.tv_nsec != other.changed.tv_nsec;
    }
};

FileVersion VersionOf(const std::string& file)
{
    struct stat info;
    FileVersion version;
    if (::stat(file.c_str(), &info) == 0) {
        version.inode = info.st_ino;
        version.changed = info.st_ctim;
    }
    return version;
}

// Holds the lock of a file's folder while it lives. The lock is taken on
// the folder, as the file itself is replaced by a new one on every save;
// without a folder to open, or where the file system has no such locks,
// nothing is locked.
class FolderLock {
public:
    explicit FolderLock(const std::string& file)
    {
        const size_t slash = file.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
        m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0)
            return;
        const auto start = std::chrono::steady_clock::now();
        auto deadline = start + kLockPatience;
        FileVersion seen = VersionOf(file);
        std::chrono::milliseconds pause{1};
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR)
                return;
            const auto now = std::chrono::steady_clock::now();
            const FileVersion version = VersionOf(file);
            if (version != seen) {
                seen = version;
                deadline = std::min(now + kLockPatience, start + kLockPatienceAtMost);
            }
            if (now >= deadline) {
                m_refused = true;
                return;
            }
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::milliseconds(50));
        }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Another program kept the lock for longer than a save waits.
    bool Refused() const { return m_refused; }

private:
    int m_fd = -1;
    bool m_refused = false;
};

// The value text of a key, or null when the key or its value is missing.
const std::string* ValueText(const std::map<std::string, KeyEntry>& keys, const std::string& key)
{
    const auto it = keys.find(key);
    return it != keys.end() && it->second.present[qvl::CONFIG_VALUE] ? &it->second.text[qvl::CONFIG_VALUE] : nullptr;
}

// Every entry that a save logs carries the function's own name.
const char* const kSaveScope = "config::CXmlConfig::SaveConfig";

}  // namespace

CXmlConfig::CXmlConfig(const char* path, const int32_t* version) : m_path(path != nullptr ? path : "")
{
    if (version != nullptr) {
        m_hasExpectedVersion = true;
        m_expectedMajor = version[0];
        m_expectedMinor = version[1];
    }
    // A folder that cannot be made shows up as a failed SaveConfig.
    MakeFolderOf(m_path);
}

int CXmlConfig::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<IConfig1>(IConfig::IID(), this), qvl::QueryPart<IConfig1>(qvl::IObject::IID(), this),
         qvl::QueryPart<IConfig1>(qvl::IObjectBase::IID(), this),
         qvl::QueryPart<IConfigMerging>(IConfigMerging::IID(), this)});
}

int CXmlConfig::GetLastError(qvl::IString** out)
{
    if (out == nullptr)
        return qvl::STATUS_OK;
    qvl::Ref<qvl::IStringFactory> strings = CXMLConfigFactory::GetImport<qvl::IStringFactory>("String");
    QVL_RETURN_FAIL_IF_NULL(strings);
    return strings->CreateString(m_lastError.c_str(), out) < 0 ? qvl::STATUS_FAIL : qvl::STATUS_OK;
}

const std::string* CXmlConfig::FindText(const char* key, int attribute, bool* noText)
{
    *noText = false;
    auto it = m_keys.find(key);
    if (it == m_keys.end()) {
        m_lastError = qvl::configkeys::MissingKey(key);
        return nullptr;
    }
    const KeyEntry& entry = it->second;
    if (attribute < 0 || attribute > 3) {
        *noText = true;
        return nullptr;
    }
    if (!entry.present[attribute]) {
        m_lastError = qvl::configkeys::MissingAttribute(attribute, key);
        return nullptr;
    }
    return &entry.text[attribute];
}

int CXmlConfig::GetString(const char* key, qvl::IString** out, int attribute)
{
    QVL_CHECK_PRECOND(key != nullptr);
    bool noText = false;
    const std::string* text = FindText(key, attribute, &noText);
    if (noText)
        return qvl::STATUS_OK;
    if (text == nullptr)
        return qvl::STATUS_FAIL;
    if (out == nullptr)
        return qvl::STATUS_OK;
    qvl::Ref<qvl::IStringFactory> strings = CXMLConfigFactory::GetImport<qvl::IStringFactory>("String");
    QVL_RETURN_FAIL_IF_NULL(strings);
    return strings->CreateString(text->c_str(), out) < 0 ? qvl::STATUS_FAIL : qvl::STATUS_OK;
}

// The typed getters read the same text as GetString. A selector outside 0 to
// 3 produces no text, and a typed value is never made up from nothing.
int CXmlConfig::ReadText(const char* key, int attribute, std::string* out)
{
    QVL_CHECK_PRECOND(key != nullptr);
    bool noText = false;
    const std::string* text = FindText(key, attribute, &noText);
    if (noText)
        return qvl::STATUS_FAIL;
    QVL_RETURN_FAIL_IF_FAILED(text != nullptr ? qvl::STATUS_OK : qvl::STATUS_FAIL);
    *out = *text;
    return qvl::STATUS_OK;
}

// convert turns the text into the value, or returns false when it cannot.
template <class T, class Convert>
int CXmlConfig::ReadAs(const char* key, int attribute, T* out, Convert convert)
{
    if (out == nullptr)
        return qvl::STATUS_FAIL;
    std::string text;
    if (ReadText(key, attribute, &text) < 0)
        return qvl::STATUS_FAIL;
    return convert(text, out) ? qvl::STATUS_OK : qvl::STATUS_FAIL;
}

int CXmlConfig::GetBool(const char* key, bool* out, int attribute)
{
    return ReadAs(key, attribute, out, [&](const std::string& text, bool* value) {
        return qvl::configkeys::ParseBool(text, key, value, &m_lastError);
    });
}

int CXmlConfig::GetInt(const char* key, int* out, int attribute)
{
    return ReadAs(key, attribute, out, [](const std::string& text, int* value) {
        *value = ToInt(text);
        return true;
    });
}

int CXmlConfig::GetDouble(const char* key, double* out, int attribute)
{
    return ReadAs(key, attribute, out, [](const std::string& text, double* value) {
        *value = ToDouble(text);
        return true;
    });
}

int CXmlConfig::GetFloat(const char* key, float* out, int attribute)
{
    return ReadAs(key, attribute, out, [](const std::string& text, float* value) {
        *value = static_cast<float>(ToDouble(text));
        return true;
    });
}

int CXmlConfig::SetBool(const char* key, bool value)
{
    return static_cast<IConfig1*>(this)->SetString(key, value ? "true" : "false");
}

int CXmlConfig::SetInt(const char* key, int value)
{
    return static_cast<IConfig1*>(this)->SetString(key, std::to_string(value).c_str());
}

int CXmlConfig::SetDouble(const char* key, double value)
{
    return static_cast<IConfig1*>(this)->SetString(key, qvl::utils::FormatInCLocale("%.16g", value).c_str());
}

int CXmlConfig::SetString(const char* key, const char* value)
{
    QVL_CHECK_PRECOND(key != nullptr && value != nullptr);
    KeyEntry& entry = m_keys[key];
    entry.text[qvl::CONFIG_VALUE] = value;
    entry.present[qvl::CONFIG_VALUE] = true;
    // A key set to the text it was read with is no change of this store's:
    // at a save, another program's newer text of it stays.
    const std::string* base = ValueText(m_base, key);
    if (base != nullptr && *base == value)
        m_changed.erase(key);
    else
        m_changed.insert(key);
    return qvl::STATUS_OK;
}

int CXmlConfig::SetValueMerger(const char* key, IConfigValueMerger* merger)
{
    QVL_CHECK_PRECOND(key != nullptr);
    if (merger != nullptr)
        m_mergers[key] = merger;
    else
        m_mergers.erase(key);
    return qvl::STATUS_OK;
}

template <class T, class Get>
static int Clamp(const char* key, T* value, Get get)
{
    QVL_RETURN_EPOINTER_IF_NULL(value);
    T low{};
    T high{};
    QVL_RETURN_FAIL_IF_FAILED(get(key, &low, 1));
    QVL_RETURN_FAIL_IF_FAILED(get(key, &high, 2));
    if (*value < low)
        *value = low;
    if (*value > high)
        *value = high;
    return qvl::STATUS_OK;
}

int CXmlConfig::ClampInt(const char* key, int* value)
{
    return Clamp(key, value, [this](const char* k, int* v, int a) { return GetInt(k, v, a); });
}

int CXmlConfig::ClampDouble(const char* key, double* value)
{
    return Clamp(key, value, [this](const char* k, double* v, int a) { return GetDouble(k, v, a); });
}

int CXmlConfig::ClampFloat(const char* key, float* value)
{
    return Clamp(key, value, [this](const char* k, float* v, int a) { return GetFloat(k, v, a); });
}

// The version check and the keys of the file at the stored path. The keys go
// to `keys` (emptied first) once the file and its version are found good.
CXmlConfig::ReadResult CXmlConfig::ReadKeys(TiXmlDocument& document, KeyMap& keys, std::string& error, std::string& why)
{
    // A folder, a device, a document nested too deep for the parser's
    // recursion, or one followed by more markup cannot be read, like a
    // missing file.
    if (!libmanager::BoundedXml::LoadDocument(document, m_path, &why)) {
        error = "Cannot load file " + Quoted(m_path) + ".";
        return ReadResult::NOT_READ;
    }
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr) {
        error = why = "Config file " + Quoted(m_path) + " holds no root element.";
        return ReadResult::NOT_READ;
    }
    if (m_hasExpectedVersion) {
        const char* version = root->Attribute("version");
        int major = 0;
        int minor = 0;
        if (version == nullptr) {
            error = "Root element has no version attribute.";
        } else if (std::sscanf(version, "%d.%d", &major, &minor) < 2) {
            error = "Version attribute is not correctly specified.";
        } else {
            const std::string numbers = std::to_string(major) + "." + std::to_string(minor) + " provided, but " +
                                        std::to_string(m_expectedMajor) + "." + std::to_string(m_expectedMinor);
            if (major != m_expectedMajor)
                error = "Config is of different major version: " + numbers + " expected.";
            else if (minor < m_expectedMinor)
                error = "Config of outdated minor version: " + numbers + " or above expected!";
        }
        if (!error.empty()) {
            why = error;
            return ReadResult::NOT_READ;
        }
    }
    keys.clear();
    if (!ParseSection(root, std::string(), keys)) {
        error = why = qvl::configkeys::ParseFailure(m_errorRow, m_errorColumn);
        return ReadResult::PARTLY_READ;
    }
    return ReadResult::READ;
}

void CXmlConfig::MarkUnreadable(const std::string& why)
{
    // Whatever stops the file from loading, it must not be overwritten
    // unseen by the next save.
    struct stat info;
    m_fileUnreadable = ::stat(m_path.c_str(), &info) == 0;
    m_unreadableReason = why;
}

int CXmlConfig::Load()
{
    KeyMap keys;
    std::string error;
    std::string why;
    const ReadResult read = ReadKeys(m_document, keys, error, why);
    // A file cut off by a nameless element keeps the keys before it.
    if (read != ReadResult::NOT_READ) {
        m_keys.swap(keys);
        m_base = m_keys;
        m_changed.clear();
    }
    if (read != ReadResult::READ) {
        m_lastError = error;
        MarkUnreadable(why);
        return qvl::STATUS_FAIL;
    }
    m_lastError.clear();
    m_fileUnreadable = false;
    return qvl::STATUS_OK;
}

// Another FacetDesk on the same settings may have saved the file since this
// store read it: the keys that this store has not changed since take the
// file's texts, and keys that only the file holds join in, so that a save
// never puts this store's older texts over newer ones. A file that cannot be
// read now is kept aside as one that could not be loaded.
void CXmlConfig::MergeSavedFile()
{
    struct stat info;
    if (::stat(m_path.c_str(), &info) != 0)
        return;
    TiXmlDocument document;
    KeyMap saved;
    std::string error;
    std::string why;
    if (ReadKeys(document, saved, error, why) != ReadResult::READ) {
        MarkUnreadable(why);
        return;
    }
    m_fileUnreadable = false;
    // A key that both changed is joined where its caller gave a merger.
    for (const auto& [key, merger] : m_mergers) {
        const std::string* base = ValueText(m_base, key);
        const std::string* now = ValueText(saved, key);
        const std::string* mine = ValueText(m_keys, key);
        const bool savedElsewhere = base == nullptr ? now != nullptr : now == nullptr || *now != *base;
        if (m_changed.count(key) == 0 || mine == nullptr || !savedElsewhere)
            continue;
        qvl::Ref<qvl::IString> joined;
        if (merger->MergeValue(key.c_str(), base != nullptr ? base->c_str() : nullptr,
                               now != nullptr ? now->c_str() : nullptr, mine->c_str(), joined.OutParam()) >= 0 &&
            joined && joined->GetString() != nullptr)
            m_keys[key].text[qvl::CONFIG_VALUE] = joined->GetString();
    }
    for (auto& item : saved) {
        if (m_changed.count(item.first) == 0)
            m_keys[item.first] = std::move(item.second);
    }
}

// Keys of an element before its sections; the row and column that TinyXML
// gives are already counted from one.
bool CXmlConfig::ParseSection(const TiXmlElement* element, const std::string& prefix, KeyMap& keys)
{
    for (const TiXmlElement* key = element->FirstChildElement("key"); key != nullptr;
         key = key->NextSiblingElement("key")) {
        const char* name = key->Attribute("name");
        if (name == nullptr) {
            m_errorRow = element->Row();
            m_errorColumn = element->Column();
            return false;
        }
        keys[prefix + name] = qvl::configkeys::ReadKey(*key);
    }
    for (const TiXmlElement* section = element->FirstChildElement("section"); section != nullptr;
         section = section->NextSiblingElement("section")) {
        const char* name = section->Attribute("name");
        if (name == nullptr) {
            m_errorRow = section->Row();
            m_errorColumn = section->Column();
            return false;
        }
        if (!ParseSection(section, prefix + name + "\\", keys))
            return false;
    }
    return true;
}

// Every backslash cuts, a trailing one too ("A\" is the key with the empty
// name in section A), so that every path comes back from the file as it was
// written. The empty path has no parts.
std::vector<std::string> CXmlConfig::SplitKeyPath(const std::string& path)
{
    std::vector<std::string> parts;
    if (path.empty())
        return parts;
    size_t start = 0;
    for (;;) {
        const size_t cut = path.find('\\', start);
        if (cut == std::string::npos) {
            parts.push_back(path.substr(start));
            return parts;
        }
        parts.push_back(path.substr(start, cut - start));
        start = cut + 1;
    }
}

// parts: the section names, outermost first; none means the parent itself.
// made: the sections made so far, by their path (the names, each ended by a
// backslash), which a name never holds: a section is looked up once, not by
// a walk over its parent's children for every key.
TiXmlElement* CXmlConfig::FindOrCreateSection(TiXmlElement* parent, const std::vector<std::string>& parts,
                                              std::map<std::string, TiXmlElement*>& made)
{
    TiXmlElement* current = parent;
    std::string path;
    for (const std::string& name : parts) {
        path += name;
        path += '\\';
        TiXmlElement*& found = made[path];
        if (found == nullptr) {
            TiXmlElement section("section");
            section.SetAttribute("name", name);
            TiXmlNode* inserted = current->InsertEndChild(section);
            found = inserted != nullptr ? inserted->ToElement() : nullptr;
            if (found == nullptr)
                return nullptr;
        }
        current = found;
    }
    return current;
}

bool CXmlConfig::BuildDocument()
{
    m_document.Clear();
    TiXmlElement rootElement("config");
    rootElement.SetAttribute("version", "1.0");
    TiXmlNode* inserted = m_document.InsertEndChild(rootElement);
    TiXmlElement* root = inserted != nullptr ? inserted->ToElement() : nullptr;
    if (root == nullptr)
        return false;
    std::map<std::string, TiXmlElement*> sections;
    for (const auto& item : m_keys) {
        std::vector<std::string> parts = SplitKeyPath(item.first);
        // The root, a section for each part but the last, and the key: a
        // path deeper than the reader allows would make a file that no
        // later start could read, losing every other setting with it.
        if (parts.size() + 1 > static_cast<size_t>(libmanager::BoundedXml::kMaxDepth)) {
            QVL_LOG_AS(CXMLConfigFactory, qvl::LOG_WARN, kSaveScope)
                << "Key with " << parts.size() << " path parts is not saved: "
                << "settings files nest at most " << libmanager::BoundedXml::kMaxDepth << " levels";
            continue;
        }
        const std::string name = parts.empty() ? std::string() : parts.back();
        if (!parts.empty())
            parts.pop_back();
        TiXmlElement* section = FindOrCreateSection(root, parts, sections);
        if (section == nullptr)
            return false;
        const KeyEntry& entry = item.second;
        TiXmlElement key("key");
        key.SetAttribute("name", name);
        // The order in which saved files have always carried the attributes.
        for (int a : {qvl::CONFIG_VALUE, qvl::CONFIG_DEFAULT, qvl::CONFIG_MIN, qvl::CONFIG_MAX}) {
            if (entry.present[a])
                key.SetAttribute(qvl::configkeys::kAttributes[a], entry.text[a]);
        }
        if (section->InsertEndChild(key) == nullptr)
            return false;
    }
    return true;
}

// Keeps a file that Load could not read beside it, under a name of its own,
// before the first save replaces it. A second name for the file keeps it
// without copying a byte (a sparse file of a gigabyte would be written out in
// full, and a full disk would leave half a copy); where the file system has
// no second names, the file is moved aside.
bool CXmlConfig::KeepUnreadableFile(const std::string& target)
{
    struct stat info;
    if (::lstat(target.c_str(), &info) != 0)
        return true;
    if (!S_ISREG(info.st_mode)) {
        // A folder or a device in its place: no file can be written there.
        m_lastError = "Cannot save to file " + m_path + ".";
        QVL_LOG_AS(CXMLConfigFactory, qvl::LOG_ERROR, kSaveScope) << m_lastError;
        return false;
    }
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    struct tm parts;
    localtime_r(&now, &parts);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
    std::string kept = target + ".unreadable-" + stamp;
    std::error_code error;
    for (int n = 2; std::filesystem::exists(kept, error); ++n)
        kept = target + ".unreadable-" + stamp + "-" + std::to_string(n);
    if (::link(target.c_str(), kept.c_str()) != 0 && ::rename(target.c_str(), kept.c_str()) != 0) {
        m_lastError = "Cannot keep the unreadable settings file " + Quoted(m_path) + " aside: " + std::strerror(errno);
        QVL_LOG_AS(CXMLConfigFactory, qvl::LOG_ERROR, kSaveScope) << m_lastError;
        return false;
    }
    QVL_LOG_AS(CXMLConfigFactory, qvl::LOG_WARN, kSaveScope)
        << "Settings file " << Quoted(m_path) << " could not be read (" << m_unreadableReason << "); it was kept as "
        << Quoted(kept) << " before saving over it";
    return true;
}

// A file without any write permission was made read-only on purpose (the
// permissions are asked, not access(2): the owner of a process running as
// root may write anything). Through a link, the file it points to counts.
bool CXmlConfig::IsReadOnlyFile() const
{
    struct stat info;
    return ::stat(m_path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0222) == 0;
}

// The file that a save replaces: through a link, the file it points to, so
// that the link stays.
std::string CXmlConfig::TargetPath() const
{
    char resolved[PATH_MAX];
    struct stat linkInfo;
    if (::lstat(m_path.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode) &&
        ::realpath(m_path.c_str(), resolved) != nullptr)
        return resolved;
    return m_path;
}

int CXmlConfig::SaveConfig()
{
    QVL_LOG_AS(CXMLConfigFactory, qvl::LOG_TRACE, kSaveScope) << "";
    if (m_keys.empty()) {
        QVL_LOG_AS(CXMLConfigFactory, qvl::LOG_INFO, kSaveScope) << "Empty values, skipping config saving";
        m_lastError.clear();
        return qvl::STATUS_OK;
    }
    // One FacetDesk at a time reads, merges and replaces the file.
    const std::string target = TargetPath();
    const FolderLock lock(target);
    if (lock.Refused()) {
        // Nothing is lost: the keys stay as they are for the next save.
        m_lastError = "Cannot save to file " + m_path + ": another program has kept its folder locked for " +
                      std::to_string(kLockPatience.count()) + " seconds.";
        QVL_LOG_AS(CXMLConfigFactory, qvl::LOG_ERROR, kSaveScope) << m_lastError;
        return qvl::STATUS_FAIL;
    }
    MergeSavedFile();
    if (!BuildDocument()) {
        QVL_LOG_AS(CXMLConfigFactory, qvl::LOG_ERROR, kSaveScope) << "Can't create XML document";
        return qvl::STATUS_FAIL;
    }
    const TiXmlElement* root = m_document.RootElement();
    if (root == nullptr) {
        QVL_LOG_AS(CXMLConfigFactory, qvl::LOG_ERROR, kSaveScope) << "Can't create XML document";
        return qvl::STATUS_FAIL;
    }
    // A file that the next start would refuse would lose every setting at
    // once: such a save is not made, and the file that loads stays.
    const std::string text = XmlDocumentWriter::Write(*root);
    if (text.size() > libmanager::BoundedXml::kMaxBytes) {
        m_lastError = "Cannot save to file " + m_path + ": the settings take " + std::to_string(text.size()) +
                      " bytes, more than the " + std::to_string(libmanager::BoundedXml::kMaxBytes) +
                      " bytes that a settings file may hold.";
        QVL_LOG_AS(CXMLConfigFactory, qvl::LOG_ERROR, kSaveScope) << m_lastError;
        return qvl::STATUS_FAIL;
    }
    if (m_fileUnreadable && !IsReadOnlyFile()) {
        if (!KeepUnreadableFile(target))
            return qvl::STATUS_FAIL;
        m_fileUnreadable = false;
    }
    // A crash or a full disk part way through must leave the old file whole:
    // the text goes to a temporary file beside it, which then replaces it at
    // once; what a killed save left behind goes at a later one. The rename is
    // not stopped by a file without write permission: such a file fails
    // here, as a write into it would.
    if (IsReadOnlyFile() || FileSystem::ReplaceFile(target, text) != FileSystem::ReplaceResult::Replaced) {
        m_lastError = "Cannot save to file " + m_path + ".";
        QVL_LOG_AS(CXMLConfigFactory, qvl::LOG_ERROR, kSaveScope) << m_lastError;
        return qvl::STATUS_FAIL;
    }
    m_base = m_keys;
    m_changed.clear();
    m_lastError.clear();
    QVL_LOG_AS(CXMLConfigFactory, qvl::LOG_TRACE, kSaveScope) << "Saved document ok";
    return qvl::STATUS_OK;
}

}  // namespace config
