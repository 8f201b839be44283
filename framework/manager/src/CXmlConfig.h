// An export's configuration from the wiring file: a flat table of keys with
// value, limits and default, answered through qvl::IConfig.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IPlugin.h>
#include <qvl/utils/ConfigKeys.h>

#include <map>
#include <string>

class TiXmlElement;

namespace libmanager {

class CXmlConfig : public qvl::IConfig, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CXmlConfig)
    int QueryInterface(const char* id, void** out) override;

    int GetLastError(qvl::IString** out) override;
    int GetBool(const char* key, bool* out, int attribute) override;
    int GetInt(const char* key, int* out, int attribute) override;
    int GetDouble(const char* key, double* out, int attribute) override;
    int GetString(const char* key, qvl::IString** out, int attribute) override;
    int ClampInt(const char* key, int* value) override;
    int ClampDouble(const char* key, double* value) override;

    virtual int SetBool(const char* key, bool value);
    virtual int SetInt(const char* key, int value);
    virtual int SetDouble(const char* key, double value);
    virtual int SetString(const char* key, const char* text);
    virtual int Parse(const std::string& text);

private:
    using Key = qvl::configkeys::KeyTexts;
    bool Collect(const TiXmlElement* element, const std::string& prefix);
    bool Text(const char* key, int attribute, std::string& out);
    // The typed getters: the selected text of a key, converted.
    template <class T, class Convert>
    int ReadAs(const char* key, int attribute, T* out, int line, Convert convert);

    std::map<std::string, Key> m_keys;
    std::string m_lastError;
    int m_errorRow = 0;
    int m_errorColumn = 0;
};

}  // namespace libmanager
