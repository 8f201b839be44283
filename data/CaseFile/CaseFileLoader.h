// Reads project files: the project tree with its data items loaded again
// from their files, the links rebuilt by the numbers of the items.
#pragma once

#include "LoadThread.h"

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
#include <memory>
#include <string>
#include <tuple>
#include <vector>

class CCaseFileLoader : public vk::ICaseFileLoaderInternal,
                        public vk::ICaseFileLoader3,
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
    // there and fit; and as they load, the load stops at the item past that
    // memory, by what the program has grown by since the load began, which
    // no file that changed since it was looked at can hide.
    int LoadProject(const char* path, qvl::IObject* unused, vk::ICaseFile** out) override;
    int GetFailure(qvl::IString** out) override;
    // The same, telling the watch after each item looked at or loaded. The
    // headers read and the pictures decoded meanwhile are read off the
    // calling thread, which goes on with its events (CLoadThread).
    int LoadProjectWatched(const char* path, vk::ICaseFileLoadWatch* watch, vk::ICaseFile** out) override;
    int RegisterData(int id, vk::IData* data) override;
    int GetDataById(int id, vk::IData** out) override;
    int GetProjectFolder(qvl::IString** out) override;

    // For the readers of a project's objects, while a project is read.
    // Whether this reading only looks at the data files: each item then
    // adds what it would take once loaded, and the survey stops at the
    // first item past the budget (false: the project cannot fit).
    bool Surveying() const { return m_surveying; }
    // An item looked at that takes `bytes`; false where the project cannot
    // fit or the watch stops the load.
    bool AddSurveyed(uint64_t bytes);
    // An item loaded; false where the program has grown past the budget
    // since the load began, or the watch stops the load.
    bool AddLoaded();
    // Runs a part of the load that needs no window: off the calling thread
    // in a watched load.
    void OffThread(const std::function<void()>& part);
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
    int Load(const char* path, vk::ICaseFileLoadWatch* watch, vk::ICaseFile** out);
    int Read(qvl::IString* text, qvl::IObject** out);
    // Tells the watch; false, and the load stopped, where it says so.
    bool Tell(bool loading, int done);
    // Why a project that would take `bytes` does not fit the budget.
    std::string Refusal(uint64_t bytes) const;

    std::vector<std::pair<int, qvl::Ref<vk::IData>>> m_numbers;
    std::map<int, std::vector<std::string>> m_files;
    std::string m_projectFolder;
    std::string m_failure;
    bool m_surveying = false;
    uint64_t m_surveyed = 0;
    uint64_t m_surveyBudget = 0;
    // The items looked at, and loaded so far; what the program held as the
    // load began, and whether it grew past the budget.
    int m_items = 0;
    int m_loaded = 0;
    uint64_t m_heldBefore = 0;
    bool m_grownPast = false;
    qvl::Ref<vk::ICaseFileLoadWatch> m_watch;
    bool m_loading = false;
    bool m_stopped = false;
    std::unique_ptr<CLoadThread> m_thread;
    // By device, inode, extension and loader kind.
    std::map<std::tuple<uint64_t, uint64_t, std::string, int>, uint64_t> m_surveyedFiles;
    std::function<uint64_t()> m_budget;
};
