#include "CXmlConfig.h"

#include <String.h>

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>

namespace libmanager {

namespace {
constexpr const char* kFile = "src/CXmlConfig";
const char* const kAttributeNames[4] = {"value", "min", "max", "default"};
const char* const kMissingTexts[4] = {"Value-attribute is not presented for key ",
                                      "Min-attribute is not presented for key ",
                                      "Max-attribute is not presented for key ",
                                      "Default-attribute is not presented for key "};
}  // namespace

int CXmlConfig::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<qvl::IConfig>(qvl::IConfig::IID(), this),
                                qvl::QueryPart<qvl::IConfig>(qvl::IObject::IID(), this),
                                qvl::QueryPart<qvl::IConfig>(qvl::IObjectBase::IID(), this)});
}

int CXmlConfig::GetLastError(qvl::IString** out)
{
    if (out != nullptr)
        *out = qvl::String::Create(m_lastError);
    return qvl::STATUS_OK;
}

bool CXmlConfig::Text(const char* key, int attribute, std::string& out)
{
    const std::string path = key != nullptr ? key : "";
    auto it = m_keys.find(path);
    if (it == m_keys.end()) {
        m_lastError = "Key \"" + path + "\" is not presented in config.";
        return false;
    }
    if (!it->second.present[attribute]) {
        m_lastError = std::string(kMissingTexts[attribute]) + "\"" + path + "\" in config.";
        return false;
    }
    out = it->second.text[attribute];
    return true;
}

int CXmlConfig::GetString(const char* key, qvl::IString** out, int attribute)
{
    if (attribute < 0 || attribute > 3)
        return qvl::STATUS_OK;
    std::string text;
    if (!Text(key, attribute, text))
        return qvl::STATUS_FAIL;
    qvl::Ref<qvl::IString> value = qvl::Ref<qvl::IString>::Adopt(qvl::String::Create(text));
    if (out != nullptr)
        *out = value.Detach();
    return qvl::STATUS_OK;
}

int CXmlConfig::GetInt(const char* key, int* out, int attribute)
{
    if (out == nullptr || attribute < 0 || attribute > 3)
        return qvl::STATUS_FAIL;
    std::string text;
    QVL_RETURN_FAIL_IF_FAILED_AT(Text(key, attribute, text) ? 0 : -1, kFile, 355);
    *out = std::atoi(text.c_str());
    return qvl::STATUS_OK;
}

int CXmlConfig::GetDouble(const char* key, double* out, int attribute)
{
    if (out == nullptr || attribute < 0 || attribute > 3)
        return qvl::STATUS_FAIL;
    std::string text;
    QVL_RETURN_FAIL_IF_FAILED_AT(Text(key, attribute, text) ? 0 : -1, kFile, 339);
    *out = std::atof(text.c_str());
    return qvl::STATUS_OK;
}

int CXmlConfig::GetBool(const char* key, bool* out, int attribute)
{
    if (out == nullptr || attribute < 0 || attribute > 3)
        return qvl::STATUS_FAIL;
    std::string text;
    QVL_RETURN_FAIL_IF_FAILED_AT(Text(key, attribute, text) ? 0 : -1, kFile, 371);
    if (text == "true" || text == "false") {
        *out = text == "true";
        return qvl::STATUS_OK;
    }
    m_lastError = "Cannot treat attribute value \"" + text + "\" as boolean for key \"" +
                  std::string(key != nullptr ? key : "") + "\"";
    return qvl::STATUS_FAIL;
}

int CXmlConfig::ClampInt(const char* key, int* value)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(value, kFile, 449);
    int low = 0, high = 0;
    QVL_RETURN_FAIL_IF_FAILED_AT(GetInt(key, &low, qvl::CONFIG_MIN), kFile, 454);
    QVL_RETURN_FAIL_IF_FAILED_AT(GetInt(key, &high, qvl::CONFIG_MAX), kFile, 455);
    if (*value < low)
        *value = low;
    if (*value > high)
        *value = high;
    return qvl::STATUS_OK;
}

int CXmlConfig::ClampDouble(const char* key, double* value)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(value, kFile, 432);
    double low = 0, high = 0;
    QVL_RETURN_FAIL_IF_FAILED_AT(GetDouble(key, &low, qvl::CONFIG_MIN), kFile, 437);
    QVL_RETURN_FAIL_IF_FAILED_AT(GetDouble(key, &high, qvl::CONFIG_MAX), kFile, 438);
    if (*value < low)
        *value = low;
    if (*value > high)
        *value = high;
    return qvl::STATUS_OK;
}

int CXmlConfig::SetString(const char* key, const char* text)
{
    Key& record = m_keys[key != nullptr ? key : ""];
    record.text[0] = text != nullptr ? text : "";
    record.present[0] = true;
    return qvl::STATUS_OK;
}

int CXmlConfig::SetInt(const char* key, int value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%d", value);
    return SetString(key, text);
}

int CXmlConfig::SetDouble(const char* key, double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.*g", 16, value);
    return SetString(key, text);
}

int CXmlConfig::SetBool(const char* key, bool value)
{
    return SetString(key, value ? "true" : "false");
}

bool CXmlConfig::Collect(const TiXmlElement* element, const std::string& prefix)
{
    for (const TiXmlElement* key = element->FirstChildElement("key"); key != nullptr;
         key = key->NextSiblingElement("key")) {
        const char* name = key->Attribute("name");
        if (name == nullptr) {
            m_errorRow = key->Row();
            m_errorColumn = key->Column();
            return false;
        }
        Key record;
        for (int a = 0; a < 4; ++a) {
            const char* text = key->Attribute(kAttributeNames[a]);
            record.present[a] = text != nullptr;
            record.text[a] = text != nullptr ? text : "";
        }
        m_keys[prefix + name] = record;
    }
    for (const TiXmlElement* section = element->FirstChildElement("section"); section != nullptr;
         section = section->NextSiblingElement("section")) {
        const char* name = section->Attribute("name");
        if (name == nullptr) {
            m_errorRow = section->Row();
            m_errorColumn = section->Column();
            return false;
        }
        QVL_RETURN_FALSE_IF_AT(!Collect(section, prefix + name + "\\"), kFile, 250);
    }
    return true;
}

int CXmlConfig::Parse(const std::string& text)
{
    TiXmlDocument document;
    document.Parse(text.c_str());
    if (document.Error() || document.RootElement() == nullptr) {
        m_lastError = "Cannot read config";
        return qvl::STATUS_FAIL;
    }
    m_keys.clear();
    if (!Collect(document.RootElement(), "")) {
        m_lastError = "Failed to parse config, error at row " + std::to_string(m_errorRow) + ", column " +
                      std::to_string(m_errorColumn) + ".";
        return qvl::STATUS_FAIL;
    }
    m_lastError.clear();
    return qvl::STATUS_OK;
}

}  // namespace libmanager
