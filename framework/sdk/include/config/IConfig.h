// The settings store of KeyLedger and its factory: typed keys addressed by
// backslash-separated paths ("GUI\Geometry\State"), each with a value, a
// lower and an upper bound and a default.
#pragma once

#include <qvl/interfaces/IString.h>

#include <cstdint>

namespace config {

// Attribute selector of the getters: 0 value, 1 min, 2 max, 3 default.
struct IConfig : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.general.config.IConfig/1.0")
    virtual int GetLastError(qvl::IString** out) = 0;
    virtual int GetBool(const char* key, bool* out, int attribute) = 0;
    virtual int GetInt(const char* key, int* out, int attribute) = 0;
    virtual int GetDouble(const char* key, double* out, int attribute) = 0;
    virtual int GetString(const char* key, qvl::IString** out, int attribute) = 0;
    virtual int SetBool(const char* key, bool value) = 0;
    virtual int SetInt(const char* key, int value) = 0;
    virtual int SetDouble(const char* key, double value) = 0;
    virtual int SetString(const char* key, const char* value) = 0;
    virtual int ClampInt(const char* key, int* value) = 0;
    virtual int ClampDouble(const char* key, double* value) = 0;
    // Reads the file; a failure leaves the keys as they were.
    virtual int Load() = 0;
    // Writes every key to the file; changes reach it only through this call.
    virtual int SaveConfig() = 0;

protected:
    ~IConfig() = default;
};

// Answers under IConfig's identifier: whoever holds an IConfig of a settings
// store may use these too.
struct IConfig1 : IConfig {
    virtual int GetFloat(const char* key, float* out, int attribute) = 0;
    virtual int ClampFloat(const char* key, float* value) = 0;

protected:
    ~IConfig1() = default;
};

struct IConfigFactory : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.general.config.IConfigFactory/1.0")
    // Not supported: -11.
    virtual int Reserved() = 0;
    // The application's settings store, shared by every caller; not loaded.
    virtual int GetAppConfig(IConfig1** out) = 0;
    // A new store over path; version (major, minor) or null for no check.
    virtual int OpenConfig(IConfig1** out, const char* path, const int32_t* version) = 0;

protected:
    ~IConfigFactory() = default;
};

}  // namespace config
