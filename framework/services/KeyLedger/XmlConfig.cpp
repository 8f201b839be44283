#include "XmlConfig.h"

#include "XMLConfigFactory.h"
#include "XmlDocumentWriter.h"

#include <libmanager/BoundedXml.h>
#include <qvl/helpers/Logger.h>
#include <qvl/interfaces/IPlugin.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

namespace config {

namespace {

// Numbers in the file always use the C conventions, whatever locale the
// application has set for its users.
locale_t CLocale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

class CLocaleScope {
public:
    CLocaleScope() : m_previous(uselocale(CLocale())) {}
    ~CLocaleScope() { uselocale(m_previous); }

private:
    locale_t m_previous;
};

// atoi, without its undefined behaviour on overflow.
int ToInt(const std::string& text)
{
    const long value = strtol_l(text.c_str(), nullptr, 10, CLocale());
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

double ToDouble(const std::string& text) { return strtod_l(text.c_str(), nullptr, CLocale()); }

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
         qvl::QueryPart<IConfig1>(qvl::IObjectBase::IID(), this)});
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
    char text[64];
    {
        CLocaleScope c;
        std::snprintf(text, sizeof text, "%.*g", 16, value);
    }
    return static_cast<IConfig1*>(this)->SetString(key, text);
}

int CXmlConfig::SetString(const char* key, const char* value)
{
    QVL_CHECK_PRECOND(key != nullptr && value != nullptr);
    KeyEntry& entry = m_keys[key];
    entry.text[qvl::CONFIG_VALUE] = value;
    entry.present[qvl::CONFIG_VALUE] = true;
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

int CXmlConfig::Load()
{
    struct stat info;
    // Whatever stops the file from loading, it must not be overwritten
    // unseen by the next save.
    const auto refuse = [&](const std::string& error) {
        m_lastError = error;
        m_fileUnreadable = ::stat(m_path.c_str(), &info) == 0;
        return qvl::STATUS_FAIL;
    };
    // A folder, a device or a document nested too deep for the parser's
    // recursion cannot be read, like a missing file.
    if (!libmanager::BoundedXml::LoadFile(m_document, m_path))
        return refuse("Cannot load file " + Quoted(m_path) + ".");
    const TiXmlElement* root = m_document.RootElement();
    if (root == nullptr)
        return refuse("Config file " + Quoted(m_path) + " holds no root element.");

    if (m_hasExpectedVersion) {
        const char* version = root->Attribute("version");
        if (version == nullptr)
            return refuse("Root element has no version attribute.");
        int major = 0;
        int minor = 0;
        if (std::sscanf(version, "%d.%d", &major, &minor) < 2)
            return refuse("Version attribute is not correctly specified.");
        const std::string numbers = std::to_string(major) + "." + std::to_string(minor) + " provided, but " +
                                    std::to_string(m_expectedMajor) + "." + std::to_string(m_expectedMinor);
        if (major != m_expectedMajor)
            return refuse("Config is of different major version: " + numbers + " expected.");
        if (minor < m_expectedMinor)
            return refuse("Config of outdated minor version: " + numbers + " or above expected!");
    }

    m_keys.clear();
    if (!ParseSection(root, std::string())) {
        return refuse(qvl::configkeys::ParseFailure(m_errorRow, m_errorColumn));
    }
    m_lastError.clear();
    m_fileUnreadable = false;
    return qvl::STATUS_OK;
}

// Keys of an element before its sections; the row and column that TinyXML
// gives are already counted from one.
bool CXmlConfig::ParseSection(const TiXmlElement* element, const std::string& prefix)
{
    for (const TiXmlElement* key = element->FirstChildElement("key"); key != nullptr;
         key = key->NextSiblingElement("key")) {
        const char* name = key->Attribute("name");
        if (name == nullptr) {
            m_errorRow = element->Row();
            m_errorColumn = element->Column();
            return false;
        }
        m_keys[prefix + name] = qvl::configkeys::ReadKey(*key);
    }
    for (const TiXmlElement* section = element->FirstChildElement("section"); section != nullptr;
         section = section->NextSiblingElement("section")) {
        const char* name = section->Attribute("name");
        if (name == nullptr) {
            m_errorRow = section->Row();
            m_errorColumn = section->Column();
            return false;
        }
        if (!ParseSection(section, prefix + name + "\\"))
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
TiXmlElement* CXmlConfig::FindOrCreateSection(TiXmlElement* parent, const std::vector<std::string>& parts)
{
    TiXmlElement* current = parent;
    for (const std::string& name : parts) {
        TiXmlElement* found = nullptr;
        for (TiXmlElement* s = current->FirstChildElement("section"); s != nullptr;
             s = s->NextSiblingElement("section")) {
            const char* sectionName = s->Attribute("name");
            if (sectionName != nullptr && name == sectionName) {
                found = s;
                break;
            }
        }
        if (found == nullptr) {
            TiXmlElement section("section");
            section.SetAttribute("name", name);
            found = current->InsertEndChild(section)->ToElement();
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
    for (const auto& item : m_keys) {
        std::vector<std::string> parts = SplitKeyPath(item.first);
        // The root, a section for each part but the last, and the key: a
        // path deeper than the reader allows would make a file that no
        // later start could read, losing every other setting with it.
        if (parts.size() + 1 > static_cast<size_t>(libmanager::BoundedXml::kMaxDepth)) {
            QVL_LOG_WARN(CXMLConfigFactory)
                << "Key with " << parts.size() << " path parts is not saved: "
                << "settings files nest at most " << libmanager::BoundedXml::kMaxDepth << " levels";
            continue;
        }
        const std::string name = parts.empty() ? std::string() : parts.back();
        if (!parts.empty())
            parts.pop_back();
        TiXmlElement* section = FindOrCreateSection(root, parts);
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
// before the first save replaces it.
bool CXmlConfig::KeepUnreadableFile()
{
    std::error_code error;
    if (!std::filesystem::exists(m_path, error))
        return true;
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    struct tm parts;
    localtime_r(&now, &parts);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
    std::string copy = m_path + ".unreadable-" + stamp;
    for (int n = 2; std::filesystem::exists(copy, error); ++n)
        copy = m_path + ".unreadable-" + stamp + "-" + std::to_string(n);
    if (!std::filesystem::copy_file(m_path, copy, error)) {
        m_lastError = "Cannot keep a copy of the unreadable file " + Quoted(m_path) + ": " + error.message();
        QVL_LOG_ERROR(CXMLConfigFactory) << m_lastError;
        return false;
    }
    QVL_LOG_WARN(CXMLConfigFactory) << "Settings file " << Quoted(m_path) << " could not be read; it was kept as "
                                    << Quoted(copy) << " before saving over it";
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

// A crash or a full disk part way through must leave the old file whole: the
// text goes to a temporary file beside it, which then replaces it at once.
bool CXmlConfig::WriteFileReplacing(const std::string& text)
{
    std::string target = m_path;
    char resolved[PATH_MAX];
    struct stat linkInfo;
    if (::lstat(m_path.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode) &&
        ::realpath(m_path.c_str(), resolved) != nullptr)
        target = resolved;  // keep the link, replace what it points to

    // The folder may be gone since the store was opened (or never made, for
    // the user's configuration folder on a first start).
    MakeFolderOf(target);
    std::string temporary = target + ".XXXXXX";
    const int fd = ::mkstemp(&temporary[0]);
    if (fd < 0)
        return false;
    struct stat old;
    const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    bool ok = ::fchmod(fd, mode) == 0;
    for (size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

int CXmlConfig::SaveConfig()
{
    QVL_LOG_TRACE(CXMLConfigFactory) << "";
    if (m_keys.empty()) {
        QVL_LOG_INFO(CXMLConfigFactory) << "Empty values, skipping config saving";
        m_lastError.clear();
        return qvl::STATUS_OK;
    }
    if (!BuildDocument()) {
        QVL_LOG_ERROR(CXMLConfigFactory) << "Can't create XML document";
        return qvl::STATUS_FAIL;
    }
    if (m_fileUnreadable && !IsReadOnlyFile()) {
        if (!KeepUnreadableFile())
            return qvl::STATUS_FAIL;
        m_fileUnreadable = false;
    }
    // The new text replaces the file by a rename, which a file without write
    // permission does not stop: such a file fails here, as a write into it
    // would.
    const TiXmlElement* root = m_document.RootElement();
    if (root == nullptr || IsReadOnlyFile() || !WriteFileReplacing(XmlDocumentWriter::Write(*root))) {
        m_lastError = "Cannot save to file " + m_path + ".";
        QVL_LOG_ERROR(CXMLConfigFactory) << m_lastError;
        return qvl::STATUS_FAIL;
    }
    m_lastError.clear();
    QVL_LOG_TRACE(CXMLConfigFactory) << "Saved document ok";
    return qvl::STATUS_OK;
}

}  // namespace config
