/*
 * Gives the shell typed access to the shared settings store. Each call fetches the store anew
 * through Store() and keeps no copy of a value here. Without a store, getters return false, while
 * setters, Load and Save silently do nothing.
 */
#include "AppSettings.h"

#include "Application.h"

#include <config/IConfig.h>

namespace {

// The one settings store that every plug-in shares, through the host's
// configuration factory.
qvl::Ref<config::IConfig1> Store()
{
    qvl::Ref<config::IConfigFactory> factory = CApplication::GetImport<config::IConfigFactory>("ConfigFactory");
    qvl::Ref<config::IConfig1> store;
    // With no factory imported the reference stays null, which each caller tests.
    if (factory)
        factory->GetAppConfig(store.OutParam());
    return store;
}

}  // namespace

CAppSettings& CAppSettings::Instance()
{
    static CAppSettings settings;
    return settings;
}

bool CAppSettings::GetInt(const char* key, int* out)
{
    auto store = Store();
    // A negative status is a failure; zero and above count as read.
    return store && store->GetInt(key, out, 0) >= 0;
}

bool CAppSettings::GetBool(const char* key, bool* out)
{
    auto store = Store();
    return store && store->GetBool(key, out, 0) >= 0;
}

bool CAppSettings::GetString(const char* key, std::string* out)
{
    auto store = Store();
    qvl::Ref<qvl::IString> text;
    // On failure the caller's string is left untouched, so a default put there beforehand
    // survives.
    if (!store || store->GetString(key, text.OutParam(), 0) < 0 || !text)
        return false;
    *out = text->GetString() != nullptr ? text->GetString() : "";
    return true;
}

void CAppSettings::SetInt(const char* key, int value)
{
    if (auto store = Store())
        store->SetInt(key, value);
}

void CAppSettings::SetBool(const char* key, bool value)
{
    if (auto store = Store())
        store->SetBool(key, value);
}

void CAppSettings::SetString(const char* key, const std::string& value)
{
    if (auto store = Store())
        store->SetString(key, value.c_str());
}

void CAppSettings::Load()
{
    if (auto store = Store())
        store->Load();
}

void CAppSettings::Save()
{
    if (auto store = Store())
        store->SaveConfig();
}
