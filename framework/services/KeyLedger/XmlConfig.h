// One XML settings file: typed keys under backslash-separated paths, kept as
// text exactly as they stand in the file. Changes stay in memory until
// SaveConfig; one thread uses a store at a time.
#pragma once

#include <config/IConfig.h>
#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>
#include <qvl/utils/ConfigKeys.h>

#include <tinyxml.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace config {

// A key's value, min, max and default texts, as the attribute selector
// counts them.
using KeyEntry = qvl::configkeys::KeyTexts;

class CXmlConfig : public IConfig1, public IConfigMerging, public qvl::ObjectImpl {
public:
    // version: expected (major, minor), or null for none. Creates the
    // missing folders of the path; reads nothing.
    CXmlConfig(const char* path, const int32_t* version);

    QVL_IMPLEMENT_OBJECT(CXmlConfig)
    int QueryInterface(const char* id, void** out) override;

    int GetLastError(qvl::IString** out) override;
    int GetBool(const char* key, bool* out, int attribute) override;
    int GetInt(const char* key, int* out, int attribute) override;
    int GetDouble(const char* key, double* out, int attribute) override;
    int GetString(const char* key, qvl::IString** out, int attribute) override;
    int SetBool(const char* key, bool value) override;
    int SetInt(const char* key, int value) override;
    int SetDouble(const char* key, double value) override;
    int SetString(const char* key, const char* value) override;
    int ClampInt(const char* key, int* value) override;
    int ClampDouble(const char* key, double* value) override;
    int Load() override;
    int SaveConfig() override;
    int GetFloat(const char* key, float* out, int attribute) override;
    int ClampFloat(const char* key, float* value) override;

    int SetValueMerger(const char* key, IConfigValueMerger* merger) override;

    const std::string& GetPath() const { return m_path; }
    static std::vector<std::string> SplitKeyPath(const std::string& path);

private:
    using KeyMap = std::map<std::string, KeyEntry>;

    enum class ReadResult { READ, NOT_READ, PARTLY_READ };

    ReadResult ReadKeys(TiXmlDocument& document, KeyMap& keys, std::string& error, std::string& why);
    void MarkUnreadable(const std::string& why);
    void MergeSavedFile();
    bool ParseSection(const TiXmlElement* element, const std::string& prefix, KeyMap& keys);
    bool BuildDocument();
    static TiXmlElement* FindOrCreateSection(TiXmlElement* parent, const std::vector<std::string>& parts,
                                             std::map<std::string, TiXmlElement*>& made);
    // The selected text of a key, or null with the last error set.
    const std::string* FindText(const char* key, int attribute, bool* noText);
    int ReadText(const char* key, int attribute, std::string* out);
    // The typed getters: the selected text of a key, converted.
    template <class T, class Convert>
    int ReadAs(const char* key, int attribute, T* out, Convert convert);
    bool KeepUnreadableFile(const std::string& target);
    bool IsReadOnlyFile() const;
    std::string TargetPath() const;

    std::string m_path;
    bool m_hasExpectedVersion = false;
    int32_t m_expectedMajor = 0;
    int32_t m_expectedMinor = 0;
    TiXmlDocument m_document;
    KeyMap m_keys;
    // The keys as the file was last read or saved, and those whose value
    // differs from that since.
    KeyMap m_base;
    std::set<std::string> m_changed;
    // Keys whose texts a save joins with another program's.
    std::map<std::string, qvl::Ref<IConfigValueMerger>> m_mergers;
    std::string m_lastError;
    int32_t m_errorColumn = 0;
    int32_t m_errorRow = 0;
    // The file on disk could not be read: it is kept aside before the first
    // save replaces it.
    bool m_fileUnreadable = false;
    std::string m_unreadableReason;
};

}  // namespace config
