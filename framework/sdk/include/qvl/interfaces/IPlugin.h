// What the component manager hands an exported object: its imports (as
// export proxies), its configuration and its manifest metadata.
#pragma once

#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/ISimpleMap.h>

namespace qvl {

struct IImportsContainer : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IImportsContainer/1.0")
    virtual int SetImport(const char* property, IObject* object) = 0;
    virtual int OnImportsLoaded() = 0;
    virtual int OnShutdown() = 0;
    virtual int ReleaseImports() = 0;

protected:
    ~IImportsContainer() = default;
};

// Read access to the configuration the wiring file gives an export. The
// attribute selects 0 value, 1 lower limit, 2 upper limit, 3 default.
struct IConfig : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IConfig/1.0")
    virtual int GetLastError(IString** out) = 0;
    virtual int GetBool(const char* key, bool* out, int attribute) = 0;
    virtual int GetInt(const char* key, int* out, int attribute) = 0;
    virtual int GetDouble(const char* key, double* out, int attribute) = 0;
    virtual int GetString(const char* key, IString** out, int attribute) = 0;
    virtual int ClampInt(const char* key, int* value) = 0;
    virtual int ClampDouble(const char* key, double* value) = 0;

protected:
    ~IConfig() = default;
};

enum ConfigAttribute { CONFIG_VALUE = 0, CONFIG_MIN = 1, CONFIG_MAX = 2, CONFIG_DEFAULT = 3 };

struct IConfigurable : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IConfigurable/1.0")
    virtual int SetConfig(IConfig* config) = 0;

protected:
    ~IConfigurable() = default;
};

// Stands for one export; loads the providing module on first GetObject.
struct IExportProxy : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IExportProxy/1.0")
    virtual int GetObject(IObject** out) = 0;
    virtual bool IsObjectCreated() = 0;
    virtual const char* GetMetadataValue(const char* key) = 0;
    virtual const char* GetId() = 0;
    virtual const char* GetName() = 0;
    virtual const char* GetSubname() = 0;
    virtual const char* GetCopyright() = 0;
    virtual const char* GetVersion() = 0;
    virtual const char* GetComment() = 0;
    virtual int GetMetadataKeys(ICollection** out) = 0;

protected:
    ~IExportProxy() = default;
};

struct IConstQVLPlugin : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IConstQVLPlugin/1.0")
    virtual int GetMetadata(const char* key, IString** out) = 0;
    virtual int GetId(IString** out) = 0;
    virtual int GetName(IString** out) = 0;
    virtual int GetSubname(IString** out) = 0;
    virtual int GetCopyright(IString** out) = 0;
    virtual int GetVersion(IString** out) = 0;
    virtual int GetComment(IString** out) = 0;

protected:
    ~IConstQVLPlugin() = default;
};

struct IQVLPlugin : IConstQVLPlugin {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IQVLPlugin/1.0")
    virtual int SetMetadata(ISimpleMap* metadata) = 0;

protected:
    ~IQVLPlugin() = default;
};

// An object made by an exported factory: the factory's plug-in face, through
// which the export's manifest metadata is read.
struct IPluginRelated : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IPluginRelated/1.0")
    virtual int GetPlugin(IQVLPlugin** out) = 0;

protected:
    ~IPluginRelated() = default;
};

}  // namespace qvl
