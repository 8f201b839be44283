#include "CXmlConfig.h"

#include <libmanager/BoundedXml.h>

#include <String.h>

#include <qvl/utils/StringUtils.h>

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>

namespace libmanager {

namespace {
constexpr const char* kFile = "src/CXmlConfig";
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
        m_lastError = qvl::configkeys::MissingKey(path);
        return false;
    }
    if (!it->second.present[attribute]) {
        m_lastError = qvl::configkeys::MissingAttribute(attribute, path);
        return false;
    }
    out = it->second.text[attribute];
    return true;
}

int CXmlConfig::GetString(const char* key, qvl::IString** out, int attribute)
{
    // The key is looked up first: an absent one fails whatever is asked of
    // it, while a present one asked for a selector outside the four gives
    // nothing.
    if (attribute < 0 || attribute > 3) {
        const std::string path = key != nullptr ? key : "";
        if (m_keys.count(path) == 0) {
            m_lastError = qvl::configkeys::MissingKey(path);
            return qvl::STATUS_FAIL;
        }
        return qvl::STATUS_OK;
    }
    std::string text;
    if (!Text(key, attribute, text))
        return qvl::STATUS_FAIL;
    qvl::Ref<qvl::IString> value = qvl::Ref<qvl::IString>::Adopt(qvl::String::Create(text));
    if (out != nullptr)
        *out = value.Detach();
    return qvl::STATUS_OK;
}

// line: where a missing key or attribute reports.
template <class T, class Convert>
int CXmlConfig::ReadAs(const char* key, int attribute, T* out, int line, Convert convert)
{
    if (out == nullptr || attribute < 0 || attribute > 3)
        return qvl::STATUS_FAIL;
    std::string text;
    QVL_RETURN_FAIL_IF_FAILED_AT(Text(key, attribute, text) ? 0 : -1, kFile, line);
    return convert(text, out) ? qvl::STATUS_OK : qvl::STATUS_FAIL;
}

int CXmlConfig::GetInt(const char* key, int* out, int attribute)
{
    return ReadAs(key, attribute, out, 355, [](const std::string& text, int* value) {
        *value = std::atoi(text.c_str());
        return true;
    });
}

int CXmlConfig::GetDouble(const char* key, double* out, int attribute)
{
    return ReadAs(key, attribute, out, 339, [](const std::string& text, double* value) {
        *value = qvl::utils::ReadDoubleInCLocale(text.c_str());
        return true;
    });
}

int CXmlConfig::GetBool(const char* key, bool* out, int attribute)
{
    return ReadAs(key, attribute, out, 371, [&](const std::string& text, bool* value) {
        return qvl::configkeys::ParseBool(text, key != nullptr ? key : "", value, &m_lastError);
    });
}

namespace {

// lines: where a null value, and a failed read of the lower and of the upper
// limit, report.
template <class T, class Get>
int Clamp(const char* key, T* value, Get get, const int (&lines)[3])
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(value, kFile, lines[0]);
    T low = 0, high = 0;
    QVL_RETURN_FAIL_IF_FAILED_AT(get(key, &low, qvl::CONFIG_MIN), kFile, lines[1]);
    QVL_RETURN_FAIL_IF_FAILED_AT(get(key, &high, qvl::CONFIG_MAX), kFile, lines[2]);
    if (*value < low)
        *value = low;
    if (*value > high)
        *value = high;
    return qvl::STATUS_OK;
}

}  // namespace

int CXmlConfig::ClampInt(const char* key, int* value)
{
    return Clamp(key, value, [this](const char* k, int* v, int a) { return GetInt(k, v, a); }, {449, 454, 455});
}

int CXmlConfig::ClampDouble(const char* key, double* value)
{
    return Clamp(key, value, [this](const char* k, double* v, int a) { return GetDouble(k, v, a); }, {432, 437, 438});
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
    return SetString(key, qvl::utils::FormatInCLocale("%.16g", value).c_str());
}

int CXmlConfig::SetBool(const char* key, bool value) { return SetString(key, value ? "true" : "false"); }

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
        QVL_RETURN_FALSE_IF_AT(!Collect(section, prefix + name + "\\"), kFile, 250);
    }
    return true;
}

int CXmlConfig::Parse(const std::string& text)
{
    TiXmlDocument document;
    if (!BoundedXml::Parse(document, text) || document.RootElement() == nullptr) {
        m_lastError = "Cannot read config";
        return qvl::STATUS_FAIL;
    }
    m_keys.clear();
    if (!Collect(document.RootElement(), "")) {
        m_lastError = qvl::configkeys::ParseFailure(m_errorRow, m_errorColumn);
        return qvl::STATUS_FAIL;
    }
    m_lastError.clear();
    return qvl::STATUS_OK;
}

}  // namespace libmanager
