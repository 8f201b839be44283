// Writes project files: the project tree with a proxy for each data item
// (saved to disk first when it has unsaved changes) and the links by number.
#pragma once

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/interfaces/ISerializer.h>
#include <vk/ICaseFile.h>
#include <vk/IData.h>

#include <string>
#include <vector>

class CCaseFileSaver : public vk::ICaseFileSaverInternal,
                       public qvl::IImportsContainer,
                       public qvl::Singleton<CCaseFileSaver, vk::ICaseFileSaverInternal>,
                       public qvl::ImportsContainerImpl<CCaseFileSaver>,
                       public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CCaseFileSaver)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CCaseFileSaver)
    int QueryInterface(const char* id, void** out) override;

    // The file is written beside its final place and renamed over it only
    // when complete, so a failed save leaves an earlier file whole.
    int SaveProject(const char* path, vk::ICaseFile* project) override;
    int GetDataId(vk::IData* data, int* id) override;
    int GetProjectFolder(qvl::IString** out) override;

private:
    void Clear();
    int WriteText(const std::string& path, const std::string& text);

    std::vector<std::pair<qvl::Ref<vk::IData>, int>> m_numbers;
    int m_nextNumber = 0;
    std::string m_projectFolder;
};
