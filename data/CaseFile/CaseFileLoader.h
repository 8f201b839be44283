// Reads project files: the project tree with its data items loaded again
// from their files, the links rebuilt by the numbers of the items.
#pragma once

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/helpers/Logger.h>
#include <qvl/interfaces/ISerializer.h>
#include <vk/ICaseFile.h>
#include <vk/IData.h>

#include <map>
#include <string>
#include <vector>

class CCaseFileLoader : public vk::ICaseFileLoaderInternal,
                        public qvl::IImportsContainer,
                        public qvl::Singleton<CCaseFileLoader, vk::ICaseFileLoaderInternal>,
                        public qvl::ImportsContainerImpl<CCaseFileLoader>,
                        public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CCaseFileLoader)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CCaseFileLoader)
    QVL_CLASS_ID("com.velquor.vk.CCaseFileFactory/1.0")
    int QueryInterface(const char* id, void** out) override;

    // Larger than any project this program writes, small enough to read at
    // once; a compressed project may not inflate beyond it either.
    static constexpr size_t kMaxProjectBytes = size_t(32) << 20;

    // A data file that is missing or does not load fails the whole project.
    int LoadProject(const char* path, qvl::IObject* unused, vk::ICaseFile** out) override;
    int RegisterData(int id, vk::IData* data) override;
    int GetDataById(int id, vk::IData** out) override;
    int GetProjectFolder(qvl::IString** out) override;

private:
    void Clear();

    std::vector<std::pair<int, qvl::Ref<vk::IData>>> m_numbers;
    std::string m_projectFolder;
};
