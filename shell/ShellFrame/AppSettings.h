// The application settings store ("config.xml") as the shell's classes use
// it: typed keys with backslash paths ("GUI\Geometry\State"), changed in
// memory and written only by Save. Without a settings store every read
// fails and every write is dropped.
#pragma once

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

private:
    CAppSettings() = default;
};
