// Reads project files: the project tree with its data items loaded again
// from their files, the links rebuilt by the numbers of the items.
#pragma once

#include <FileHeaders/FileShape.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/helpers/Logger.h>
#include <qvl/interfaces/ISerializer.h>
#include <vk/ICaseFile.h>
#include <vk/IData.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

class CCaseFileLoader : public vk::ICaseFileLoaderInternal,
                        public vk::ICaseFileLoader2,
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

    // A data file that is missing or does not load fails the whole project,
    // and so does a project whose data would take more memory than this
    // machine can give it (-5): the project is read once with its data
    // files looked at and not loaded, and loaded only when they are all
    // there and fit.
    int LoadProject(const char* path, qvl::IObject* unused, vk::ICaseFile** out) override;
    int GetFailure(qvl::IString** out) override;
    int RegisterData(int id, vk::IData* data) override;
    int GetDataById(int id, vk::IData** out) override;
    int GetProjectFolder(qvl::IString** out) override;

    // For the readers of a project's objects, while a project is read.
    // Whether this reading only looks at the data files: each item then
    // adds what it would take once loaded, and the survey stops at the
    // first item past the budget (false: the project cannot fit).
    bool Surveying() const { return m_surveying; }
    bool AddSurveyed(uint64_t bytes);
    // What the open regular file `fd` (the caller's; -1 for none), named
    // with the lower-case `extension`, would take once loaded by the loader
    // of `kind` and held: each file is read once a survey, however many
    // items name it, by whatever names.
    uint64_t SurveyFile(int fd, const std::string& extension, fileheaders::LoaderKind kind);
    // The files that the item registered under `id` was read from; an
    // entry of that number names the same item only with the same files.
    void NoteFiles(int id, const std::vector<std::string>& files);
    bool SameFiles(int id, const std::vector<std::string>& files) const;
    // Why the project failed, for GetFailure; the first reason stays.
    void SetFailure(const std::string& text);

    // The memory that a project's data may take, asked at each load; by
    // default what this machine can give it then.
    void SetMemoryBudget(std::function<uint64_t()> budget);

private:
    void Clear();
    int Read(qvl::IString* text, qvl::IObject** out);

    std::vector<std::pair<int, qvl::Ref<vk::IData>>> m_numbers;
    std::map<int, std::vector<std::string>> m_files;
    std::string m_projectFolder;
    std::string m_failure;
    bool m_surveying = false;
    uint64_t m_surveyed = 0;
    uint64_t m_surveyBudget = 0;
    // By device, inode, extension and loader kind.
    std::map<std::tuple<uint64_t, uint64_t, std::string, int>, uint64_t> m_surveyedFiles;
    std::function<uint64_t()> m_budget;
};
