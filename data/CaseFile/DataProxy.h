// A data item as a project file names it: written with its name, number and
// paths; read back with the item loaded from those paths.
#pragma once

#include <qvl/interfaces/ISerializer.h>
#include <vk/ICaseFile.h>
#include <vk/IData.h>

class CDataProxy : public qvl::ISerializable, public vk::IDataProxy, public qvl::ObjectImpl {
public:
    CDataProxy(vk::IData* data, int id) : m_data(data), m_id(id) {}
    QVL_IMPLEMENT_OBJECT(CDataProxy)
    int QueryInterface(const char* id, void** out) override;

    int GetData(vk::IData** out) override;
    int GetFormatId(qvl::IString** out) override;
    int Serialize(qvl::ISerializer* serializer) override;

private:
    int SaveFirst(vk::IFileData* file, const std::string& projectFolder);

    qvl::Ref<vk::IData> m_data;
    int m_id;
};
