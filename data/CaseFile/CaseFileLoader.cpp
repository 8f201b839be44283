/*
 * Loads a project file by deserializing its text twice. The first pass is a survey that adds up
 * what the data files would need in memory, and the second builds the project while the growth of
 * the program is measured against the same budget. During both, the loader sits in the
 * deserializer's user data, where readers find it to report items, register numbers and ask for
 * the project folder. A watch can follow progress and stop either pass.
 */
#include "CaseFileLoader.h"

#include "CaseFileFactory.h"
#include "CaseFileFormats.h"

#include <FileHeaders/LoadedBytes.h>
#include <netvole/JsonEnvelope.h>
#include <qvl/interfaces/IUserDataContainer.h>
#include <qvl/utils/FileSystem.h>
#include <qvl/utils/QVLSerializerUtils.h>

#include <filesystem>
#include <sys/stat.h>

using namespace qvl;
namespace fs = std::filesystem;

int CCaseFileLoader::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(id, out,
                          {QueryPart<vk::ICaseFileLoaderInternal>(vk::ICaseFileLoaderInternal::IID(), this),
                           QueryPart<vk::ICaseFileLoaderInternal>(vk::ICaseFileLoader::IID(), this),
                           QueryPart<vk::ICaseFileLoader3>(vk::ICaseFileLoader2::IID(), this),
                           QueryPart<vk::ICaseFileLoader3>(vk::ICaseFileLoader3::IID(), this),
                           QueryPart<vk::ICaseFileLoaderInternal>(IObject::IID(), this),
                           QueryPart<vk::ICaseFileLoaderInternal>(IObjectBase::IID(), this),
                           QueryPart<IImportsContainer>(IImportsContainer::IID(), this)});
}

// Runs before and after each load. The failure text is deliberately not touched here, since
// GetFailure must still be able to give it once the load is over.
void CCaseFileLoader::Clear()
{
    m_numbers.clear();
    m_files.clear();
    m_projectFolder.clear();
    m_surveying = false;
    m_surveyed = 0;
    m_surveyedFiles.clear();
    m_items = 0;
    m_loaded = 0;
    m_heldBefore = 0;
    m_grownPast = false;
    m_watch.Reset();
    m_stopped = false;
    m_thread.reset();
}

// Each pass gets a fresh deserializer, so no reading state carries over from the survey to the
// load.
int CCaseFileLoader::Read(IString* text, IObject** out)
{
    Ref<ISerializerFactory> serializers = GetImport<ISerializerFactory>("SerializerFactory");
    QVL_RETURN_FAIL_IF_NULL(serializers);
    Ref<IDeserializer> deserializer;
    QVL_FORWARD_FAILURE(serializers->CreateDeserializer(deserializer.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(deserializer);
    Ref<IUserDataContainer> userData = QueryRef<IUserDataContainer>(deserializer.Get());
    QVL_RETURN_NOINTERFACE_IF_NULL(userData);
    userData->SetUserData(CCaseFileFormats::kLoaderKey, static_cast<vk::ICaseFileLoaderInternal*>(this));
    const int status = QVLSerializerUtils::DeserializeFromString(text, deserializer.Get(), "data", out);
    // Taken out on success and failure alike, so the deserializer keeps no way back to this loader
    // after the read.
    userData->SetUserData(CCaseFileFormats::kLoaderKey, nullptr);
    return status;
}

int CCaseFileLoader::LoadProject(const char* path, IObject*, vk::ICaseFile** out) { return Load(path, nullptr, out); }

int CCaseFileLoader::LoadProjectWatched(const char* path, vk::ICaseFileLoadWatch* watch, vk::ICaseFile** out)
{
    return Load(path, watch, out);
}

int CCaseFileLoader::Load(const char* path, vk::ICaseFileLoadWatch* watch, vk::ICaseFile** out)
{
    QVL_CHECK_PRECOND(path != nullptr);
    // A watched load goes on with the events of its thread, and what one of
    // them starts cannot load a project inside it.
    QVL_CHECK_PRECOND(!m_loading);
    Clear();
    // Emptied here because SetFailure keeps the first text it gets; a reason left from an earlier
    // load would otherwise hide the new one.
    m_failure.clear();
    m_loading = true;
    m_watch = watch;
    // Only a watched load gets a thread; without one OffThread runs its parts in place.
    if (watch != nullptr)
        m_thread = std::make_unique<CLoadThread>();
    // Covers every return and exception below. The state is cleared before m_loading drops, so a
    // new load cannot start on leftovers.
    struct Cleanup {
        CCaseFileLoader* self;
        ~Cleanup()
        {
            self->Clear();
            self->m_loading = false;
        }
    } cleanup{this};
    try {
        // Made absolute first, because a bare file name has an empty parent. With /home/u as the
        // current folder, "cases/a.prj" gives /home/u/cases.
        m_projectFolder = fs::absolute(fs::path(path)).parent_path().string();
        // Only a regular file, never waiting on a FIFO or reading a device
        // without end, and only as much as a project can be.
        std::string content;
        // The limit applies to the file as stored and again to its inflated size, since a small
        // compressed file can unpack to far more.
        if (!FileSystem::ReadRegularFile(path, content, kMaxProjectBytes) ||
            netvole::InflatesBeyond(content.data(), content.size(), kMaxProjectBytes))
            return STATUS_FILE_ERROR;
        Ref<IStringFactory> strings = GetImport<IStringFactory>("StringFactory");
        QVL_RETURN_FAIL_IF_NULL(strings);
        Ref<IString> text;
        QVL_FORWARD_FAILURE(strings->CreateString(content.c_str(), text.OutParam()));
        content.clear();
        // Clearing alone may keep the capacity; this asks for the memory back before the data
        // needs it.
        content.shrink_to_fit();
        // First the data files are looked at: every one must be there, and
        // all of them must fit in memory together, before any is loaded. The
        // survey stops at the first item past the budget, whatever follows.
        {
            // Fixed once per load, so the survey, the growth check and the refusal text all work
            // with the same figure.
            m_surveyBudget = m_budget ? m_budget() : fileheaders::MemoryShare();
            m_surveying = true;
            Ref<IObject> surveyed;
            const int status = Read(text.Get(), surveyed.OutParam());
            m_surveying = false;
            // Numbers registered in the survey belong to objects of that pass, and the real read
            // must not resolve to them. m_items stays, because it is the total that progress is
            // reported against.
            m_numbers.clear();
            m_files.clear();
            m_surveyedFiles.clear();
            // The causes are tested from the most specific down. A stop or an exceeded budget can
            // also make the read fail, and testing the status first would hide the real reason. A
            // stopped load leaves no failure text.
            if (m_stopped) {
                m_failure.clear();
                return STATUS_FAIL;
            }
            if (m_surveyed > m_surveyBudget) {
                SetFailure(Refusal(m_surveyed));
                return STATUS_OUT_OF_MEMORY;
            }
            QVL_FORWARD_FAILURE(status);
        }
        // A file may have changed since it was looked at, and an estimate
        // may miss: what the items really take is what the program grows by
        // as they load.
        m_heldBefore = fileheaders::MemoryFiguresNow().held;
        Ref<IObject> object;
        // Announces the start of loading with the total now known, and gives the watch a chance to
        // stop before the first item.
        const int read = Tell(true, 0) ? Read(text.Get(), object.OutParam()) : STATUS_FAIL;
        if (m_stopped) {
            m_failure.clear();
            return STATUS_FAIL;
        }
        // AddLoaded has already set the failure text by the time this flag is up.
        if (m_grownPast)
            return STATUS_OUT_OF_MEMORY;
        QVL_FORWARD_FAILURE(read);
        Ref<vk::ICaseFile> project = QueryRef<vk::ICaseFile>(object.Get());
        QVL_RETURN_NOINTERFACE_IF_NULL(project);
        QVL_FORWARD_FAILURE(project->SetFileName(path));
        QVL_RETURN_EPOINTER_IF_NULL(out);
        *out = project.Detach();
        return STATUS_OK;
    } catch (const fs::filesystem_error&) {
        return STATUS_FILE_ERROR;
    }
}

// Tells why the last load failed; the text is empty when no reason was recorded.
int CCaseFileLoader::GetFailure(IString** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    Ref<IStringFactory> strings = GetImport<IStringFactory>("StringFactory");
    QVL_RETURN_FAIL_IF_NULL(strings);
    return strings->CreateString(m_failure.c_str(), out);
}

// False tells the reader to stop. Reaching the budget exactly is still accepted: with a budget of
// 100, items of 60 and 40 pass, and one more byte makes 101 and is refused without asking the
// watch.
bool CCaseFileLoader::AddSurveyed(uint64_t bytes)
{
    m_surveyed = fileheaders::Plus(m_surveyed, bytes);
    ++m_items;
    return m_surveyed <= m_surveyBudget && Tell(false, m_items);
}

bool CCaseFileLoader::AddLoaded()
{
    ++m_loaded;
    const uint64_t held = fileheaders::MemoryFiguresNow().held;
    // The figures are unsigned, so a program that shrank must count as 0 instead of wrapping
    // round. Held 500 before and 450 now gives 0; 650 now gives 150, which a budget of 120
    // refuses.
    const uint64_t grown = held > m_heldBefore ? held - m_heldBefore : 0;
    if (grown > m_surveyBudget) {
        m_grownPast = true;
        SetFailure(Refusal(grown));
        return false;
    }
    return Tell(true, m_loaded);
}

// The part must have finished when this returns: SurveyFile passes a lambda that writes to a local
// variable and reads that variable on the next line.
void CCaseFileLoader::OffThread(const std::function<void()>& part)
{
    if (m_thread)
        m_thread->Run(part);
    else
        part();
}

// The total is given as 0 during the survey, when it is not yet known. For three items the watch
// sees (false, 1, 0) to (false, 3, 0), then (true, 0, 3) and onwards. Once it has said stop it is
// not asked again, and the answer stays false until Clear.
bool CCaseFileLoader::Tell(bool loading, int done)
{
    if (m_watch && !m_stopped && !m_watch->Reached(loading, done, loading ? m_items : 0))
        m_stopped = true;
    return !m_stopped;
}

std::string CCaseFileLoader::Refusal(uint64_t bytes) const
{
    const auto sizes = fileheaders::SizeTexts(bytes, m_surveyBudget);
    return "its data would take at least " + sizes.first +
           " once loaded, more than this machine can give it now (about " + sizes.second + ")";
}

// Remembers estimates by device and inode, so a file reached through two paths is examined once. A
// repeat still returns the full size, not 0. Extension and kind are part of the key because the
// estimate is made from them too.
uint64_t CCaseFileLoader::SurveyFile(int fd, const std::string& extension, fileheaders::LoaderKind kind)
{
    struct stat st;
    // Without device and inode there is no key, so this estimate is not remembered.
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return fileheaders::EstimateBytes(fd, extension, kind, fileheaders::Keeping::Held);
    const auto key = std::make_tuple(uint64_t(st.st_dev), uint64_t(st.st_ino), extension, int(kind));
    const auto known = m_surveyedFiles.find(key);
    if (known != m_surveyedFiles.end())
        return known->second;
    uint64_t bytes = 0;
    OffThread([&] { bytes = fileheaders::EstimateBytes(fd, extension, kind, fileheaders::Keeping::Held); });
    m_surveyedFiles.emplace(key, bytes);
    return bytes;
}

void CCaseFileLoader::NoteFiles(int id, const std::vector<std::string>& files) { m_files[id] = files; }

// The lists must agree in order as well as content: {a, b} does not match {b, a}. An id never
// noted gives false.
bool CCaseFileLoader::SameFiles(int id, const std::vector<std::string>& files) const
{
    const auto known = m_files.find(id);
    return known != m_files.end() && known->second == files;
}

// The first reason wins, so a more general failure that follows from it cannot replace it.
void CCaseFileLoader::SetFailure(const std::string& text)
{
    if (m_failure.empty())
        m_failure = text;
}

// The function is called at the start of each survey, so a new one takes effect with the next
// load. An empty function brings back the default share of memory.
void CCaseFileLoader::SetMemoryBudget(std::function<uint64_t()> budget) { m_budget = std::move(budget); }

// Registering a number again replaces its item, so each number has at most one entry and
// GetDataById has one answer.
int CCaseFileLoader::RegisterData(int id, vk::IData* data)
{
    for (auto& entry : m_numbers) {
        if (entry.first == id) {
            entry.second = data;
            return STATUS_OK;
        }
    }
    m_numbers.emplace_back(id, Ref<vk::IData>(data));
    return STATUS_OK;
}

// The caller gets its own reference. An unknown number fails and leaves the output as it was.
int CCaseFileLoader::GetDataById(int id, vk::IData** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    for (auto& entry : m_numbers) {
        if (entry.first == id) {
            *out = entry.second.Get();
            if (*out != nullptr)
                (*out)->AddRef();
            return STATUS_OK;
        }
    }
    return STATUS_FAIL;
}

// Useful only while a load is running, because Clear empties the folder when the load ends.
int CCaseFileLoader::GetProjectFolder(IString** out)
{
    Ref<IStringFactory> strings = GetImport<IStringFactory>("StringFactory");
    QVL_RETURN_FAIL_IF_NULL(strings);
    return strings->CreateString(m_projectFolder.c_str(), out);
}
