#include "AppSettings.h"

#include "Application.h"

#if __has_include(<config/IConfig.h>)
#include <config/IConfig.h>
#define SHELL_HAS_SETTINGS_STORE 1
#endif

namespace {

#ifdef SHELL_HAS_SETTINGS_STORE
qvl::Ref<config::IConfig1> Store()
{
    qvl::Ref<config::IConfigFactory> factory = CApplication::GetImport<config::IConfigFactory>("ConfigFactory");
    qvl::Ref<config::IConfig1> store;
    if (factory)
        factory->GetAppConfig(store.OutParam());
    return store;
}
#endif

QString FallbackKey(const char* key)
{
    return QString::fromUtf8(key).replace('\\', '/');
}

}  // namespace

CAppSettings& CAppSettings::Instance()
{
    static CAppSettings settings;
    return settings;
}

QSettings& CAppSettings::Fallback()
{
    if (!m_fallback)
        m_fallback.reset(new QSettings(QSettings::IniFormat, QSettings::UserScope, "FacetDesk", "ShellFrame"));
    return *m_fallback;
}

bool CAppSettings::UsesSettingsStore()
{
#ifdef SHELL_HAS_SETTINGS_STORE
    return static_cast<bool>(Store());
#else
    return false;
#endif
}

bool CAppSettings::GetInt(const char* key, int* out)
{
#ifdef SHELL_HAS_SETTINGS_STORE
    if (auto store = Store())
        return store->GetInt(key, out, 0) >= 0;
#endif
    bool ok = false;
    const int value = Fallback().value(FallbackKey(key)).toInt(&ok);
    if (ok)
        *out = value;
    return ok;
}

bool CAppSettings::GetBool(const char* key, bool* out)
{
#ifdef SHELL_HAS_SETTINGS_STORE
    if (auto store = Store())
        return store->GetBool(key, out, 0) >= 0;
#endif
    const QString text = Fallback().value(FallbackKey(key)).toString();
    if (text != "true" && text != "false")
        return false;
    *out = text == "true";
    return true;
}

bool CAppSettings::GetString(const char* key, std::string* out)
{
#ifdef SHELL_HAS_SETTINGS_STORE
    if (auto store = Store()) {
        qvl::Ref<qvl::IString> text;
        if (store->GetString(key, text.OutParam(), 0) < 0 || !text)
            return false;
        *out = text->GetString() != nullptr ? text->GetString() : "";
        return true;
    }
#endif
    const QVariant value = Fallback().value(FallbackKey(key));
    if (!value.isValid())
        return false;
    *out = value.toString().toStdString();
    return true;
}

void CAppSettings::SetInt(const char* key, int value)
{
#ifdef SHELL_HAS_SETTINGS_STORE
    if (auto store = Store()) {
        store->SetInt(key, value);
        return;
    }
#endif
    Fallback().setValue(FallbackKey(key), value);
}

void CAppSettings::SetBool(const char* key, bool value)
{
#ifdef SHELL_HAS_SETTINGS_STORE
    if (auto store = Store()) {
        store->SetBool(key, value);
        return;
    }
#endif
    Fallback().setValue(FallbackKey(key), value ? "true" : "false");
}

void CAppSettings::SetString(const char* key, const std::string& value)
{
#ifdef SHELL_HAS_SETTINGS_STORE
    if (auto store = Store()) {
        store->SetString(key, value.c_str());
        return;
    }
#endif
    Fallback().setValue(FallbackKey(key), QString::fromStdString(value));
}

void CAppSettings::Load()
{
#ifdef SHELL_HAS_SETTINGS_STORE
    if (auto store = Store()) {
        store->Load();
        return;
    }
#endif
    Fallback().sync();
}

void CAppSettings::Save()
{
#ifdef SHELL_HAS_SETTINGS_STORE
    if (auto store = Store()) {
        store->SaveConfig();
        return;
    }
#endif
    Fallback().sync();
}
