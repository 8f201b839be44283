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

// Joins the texts of a key that two programs on one settings file both
// changed since they read it (the recent-files list of two FacetDesks, each
// with a file of its own added). base: the text this store read or last
// saved, saved: the text the file holds now, mine: this store's own text;
// base and saved are null where there is no such text. out receives the text
// to save; a failure keeps this store's own text.
struct IConfigValueMerger : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.general.config.IConfigValueMerger/1.0")
    virtual int MergeValue(const char* key, const char* base, const char* saved, const char* mine,
                           qvl::IString** out) = 0;

protected:
    ~IConfigValueMerger() = default;
};

// A settings store whose saves join a key's texts through a merger, where
// otherwise this store's own text of a changed key would replace another
// program's.
struct IConfigMerging : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.general.config.IConfigMerging/1.0")
    // The store keeps a reference to the merger; null removes it.
    virtual int SetValueMerger(const char* key, IConfigValueMerger* merger) = 0;

protected:
    ~IConfigMerging() = default;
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
