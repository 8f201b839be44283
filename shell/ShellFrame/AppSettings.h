// The application settings store as the shell uses it: typed keys with
// backslash paths ("GUI\Geometry\State"), changed in memory and written
// only by Save. It is the settings store's "config.xml" (config::IConfig1,
// through the host's "ConfigFactory" import) whenever that store is
// present; without it, the shell keeps its keys in an INI file of its own
// in the user's configuration folder, so that window geometry and panel
// states still survive a restart.
#pragma once

#include <QSettings>

#include <memory>
#include <string>

class CAppSettings {
public:
    static CAppSettings& Instance();

    bool GetInt(const char* key, int* out);
    bool GetBool(const char* key, bool* out);
    bool GetString(const char* key, std::string* out);
    void SetInt(const char* key, int value);
    void SetBool(const char* key, bool value);
    void SetString(const char* key, const std::string& value);
    void Load();
    void Save();
    // True when the keys live in the settings store's file.
    bool UsesSettingsStore();

private:
    CAppSettings() = default;
    QSettings& Fallback();

    std::unique_ptr<QSettings> m_fallback;
};
