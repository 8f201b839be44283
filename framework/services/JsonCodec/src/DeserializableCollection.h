// The exported collection that finds the deserializer factory of a format
// identifier among the exports of the deserializer contract, by their
// manifest metadata "serid", without loading a plug-in before it is needed.
#pragma once

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/QVLPluginImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/interfaces/IPlugin.h>
#include <qvl/interfaces/ISerializer.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

class CDeserializableCollection : public qvl::IDeserializableCollection,
                                  public qvl::IImportsContainer,
                                  public qvl::Singleton<CDeserializableCollection, qvl::IDeserializableCollection>,
                                  public qvl::ImportsContainerImpl<CDeserializableCollection>,
                                  public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CDeserializableCollection)
    QVL_IMPLEMENT_IMPORTS_STORAGE(CDeserializableCollection)
    int QueryInterface(const char* id, void** out) override;
    int OnImportsLoaded() override { return qvl::STATUS_OK; }
    // First shutdown pass: lets go of the proxies; the index is not rebuilt.
    int OnShutdown() override;

    int GetDeserializer(const char* formatId, qvl::IDeserializable** out) override;

private:
    using Proxies = std::vector<qvl::Ref<qvl::IExportProxy>>;
    void BuildIndexLocked();
    qvl::Ref<qvl::IExportProxy> Choose(const std::string& formatId);

    std::mutex m_lock;
    std::map<std::string, Proxies> m_index;
    bool m_built = false;
};
