#include "DataProxyDeserializer.h"

#include "CaseFileFactory.h"
#include "CaseFileLoader.h"
#include "DataProxy.h"
#include "ProjectPaths.h"

#include <FileHeaders/LoadedBytes.h>
#include <PictureKit/PictureLimits.h>
#include <qvl/platform/Platform.h>
#include <qvl/utils/FileSystem.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace qvl;
namespace fs = std::filesystem;

namespace {

std::string Text(IString* s) { return s != nullptr && s->GetString() != nullptr ? s->GetString() : ""; }

// An item of a project that is only looked at: it stands where its data
// will, and holds nothing.
class CSurveyedItem : public vk::IData, public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CSurveyedItem)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(id, out,
                              {QueryPart<vk::IData>(vk::IData::IID(), this), QueryPart<vk::IData>(IObject::IID(), this),
                               QueryPart<vk::IData>(IObjectBase::IID(), this)});
    }
    int GetName(IString** out) override
    {
        QVL_RETURN_EPOINTER_IF_NULL(out);
        *out = nullptr;
        return STATUS_OK;
    }
    int SetName(const char*) override { return STATUS_OK; }
    int GetType(IString** out) override { return GetName(out); }
    int GetController(IObject** out) override
    {
        QVL_RETURN_EPOINTER_IF_NULL(out);
        *out = nullptr;
        return STATUS_OK;
    }
};

// The memory that the item of these files would take once loaded and not
// yet shown, added to the survey's: -5 where the project cannot fit, -9 where
// a file cannot be read or is larger than its loader reads, which the loader
// is told.
int Survey(CCaseFileLoader* loader, vk::IIntakeHubInternal* hub, const std::vector<std::string>& files, bool multiple)
{
    uint64_t bytes = 0;
    for (const std::string& file : files) {
        const std::string extension = fileheaders::ExtensionOf(file);
        const fileheaders::LoaderKind kind = fileheaders::LoaderKindOf(hub, extension, multiple);
        const int fd = FileSystem::OpenRegularFile(file);
        if (fd < 0) {
            loader->SetFailure("its data file \"" + file + "\" cannot be read: " + std::strerror(errno));
            return STATUS_FILE_ERROR;
        }
        struct stat status;
        if (kind == fileheaders::LoaderKind::Picture && ::fstat(fd, &status) == 0 &&
            uint64_t(status.st_size) > PictureKit::kMaxPictureFileBytes) {
            ::close(fd);
            const auto sizes = fileheaders::SizeTexts(uint64_t(status.st_size), PictureKit::kMaxPictureFileBytes);
            loader->SetFailure("its data file \"" + file + "\" takes " + sizes.first +
                               ", more than a picture file that can be read (" + sizes.second + ")");
            return STATUS_FILE_ERROR;
        }
        bytes = fileheaders::Plus(bytes, loader->SurveyFile(fd, extension, kind));
        ::close(fd);
        // Frames of a video are read as it plays: loaded, it holds the first.
        if (kind == fileheaders::LoaderKind::Video)
            break;
    }
    return loader->AddSurveyed(bytes) ? STATUS_OK : STATUS_OUT_OF_MEMORY;
}

}  // namespace

int CDataProxyDeserializer::Deserialize(IDeserializer* reader, IObject** out)
{
    QVL_CHECK_PRECOND(reader != nullptr);
    try {
        Ref<vk::ICaseFileLoaderInternal> loader = CCaseFileFormats::LoaderOf(reader);
        QVL_RETURN_NOINTERFACE_IF_NULL(loader);
        // The loader of this plug-in keeps what its readers note of a project.
        auto* own = dynamic_cast<CCaseFileLoader*>(loader.Get());
        Ref<IString> folderText;
        QVL_FORWARD_FAILURE(loader->GetProjectFolder(folderText.OutParam()));
        QVL_RETURN_NOINTERFACE_IF_NULL(folderText);
        const fs::path folder = Text(folderText.Get());

        bool multiple = false;
        // A failed read leaves the flag false: an object without it is a
        // single-file item.
        reader->ReadBool("multipleFiles", &multiple);
        Ref<IString> name;
        QVL_FORWARD_FAILURE(reader->ReadString("name", name.OutParam()));
        int32_t id = -1;
        QVL_FORWARD_FAILURE(reader->ReadInt("id", &id));

        // A data file that does not exist, or is no regular file, fails the
        // proxy, and with it the project; the loader tells which, and why.
        std::vector<std::string> files;
        const auto resolve = [&](IString* stored) {
            std::string resolved;
            const CProjectPaths::Found found = CProjectPaths::Resolve(folder, Text(stored), &resolved);
            if (found == CProjectPaths::Found::File) {
                files.push_back(resolved);
                return true;
            }
            if (own != nullptr) {
                const std::string named =
                    (folder / CProjectPaths::FromStored(Text(stored))).lexically_normal().string();
                const std::string kind = found == CProjectPaths::Found::Other ? CProjectPaths::KindOf(resolved) : "";
                own->SetFailure("its data file \"" + named + "\" " +
                                (found == CProjectPaths::Found::Missing ? std::string("is missing")
                                 : kind.empty()                         ? std::string("is not a regular file")
                                                                        : "is " + kind + ", not a regular file"));
            }
            return false;
        };
        if (multiple) {
            int count = 0;
            QVL_FORWARD_FAILURE(reader->BeginArray("paths", &count));
            for (int i = 0; i < count; ++i) {
                Ref<IString> element;
                QVL_FORWARD_FAILURE(reader->ReadStringElement(element.OutParam()));
                if (!resolve(element.Get()))
                    return STATUS_FILE_ERROR;
            }
            QVL_FORWARD_FAILURE(reader->EndArray());
        } else {
            Ref<IString> element;
            QVL_FORWARD_FAILURE(reader->ReadString("path", element.OutParam()));
            if (!resolve(element.Get()))
                return STATUS_FILE_ERROR;
        }

        Ref<vk::IData> item;
        // An item written under one number more than once (held by two
        // folders) is loaded once and keeps its identity; an entry of that
        // number that names other files is an item of its own.
        if (own != nullptr && own->SameFiles(id, files))
            loader->GetDataById(id, item.OutParam());
        Ref<vk::IIntakeHub4> hub = IntakeHub();
        QVL_RETURN_FAIL_IF_NULL(hub);
        const bool loads = !item;
        if (!item && own != nullptr && own->Surveying()) {
            // Past the budget the project cannot fit: the survey stops here.
            QVL_FORWARD_FAILURE(Survey(own, QueryRef<vk::IIntakeHubInternal>(hub.Get()).Get(), files, multiple));
            item = Ref<vk::IData>(static_cast<vk::IData*>(new CSurveyedItem()));
        } else if (!item && multiple) {
            Ref<ICollection2> paths =
                CCaseFileFactory::NewCollectionFrom(GetImport<ICollectionFactory>("CollectionFactory").Get());
            QVL_RETURN_FAIL_IF_NULL(paths);
            for (const std::string& file : files) {
                Ref<IString> path;
                QVL_FORWARD_FAILURE(Strings()->CreateString(file.c_str(), path.OutParam()));
                paths->Add(path.Get());
            }
            const int loaded = hub->LoadMultiData(paths.Get(), item.OutParam());
            if (loaded < 0 && own != nullptr)
                own->SetFailure("its data files from \"" + files.front() + "\" on cannot be loaded");
            QVL_FORWARD_FAILURE(loaded);
        } else if (!item) {
            // A picture is decoded off the window's thread: its loader makes
            // plain objects of it, which the window's thread then owns. What
            // the other loaders make, Qt or their plug-ins tie to the thread
            // that makes it.
            const bool picture =
                own != nullptr &&
                fileheaders::LoaderKindOf(QueryRef<vk::IIntakeHubInternal>(hub.Get()).Get(),
                                          fileheaders::ExtensionOf(files.front())) == fileheaders::LoaderKind::Picture;
            int loaded = STATUS_FAIL;
            if (picture) {
                own->OffThread([&] { loaded = hub->LoadData(files.front().c_str(), item.OutParam()); });
                if (item)
                    item->SetOwnerThreadId(platform::GetCurrentThreadId());
            } else {
                loaded = hub->LoadData(files.front().c_str(), item.OutParam());
            }
            if (loaded < 0 && own != nullptr)
                own->SetFailure("its data file \"" + files.front() + "\" cannot be loaded");
            QVL_FORWARD_FAILURE(loaded);
        }
        // A loader from outside may succeed and give nothing.
        QVL_RETURN_EPOINTER_IF_NULL(item);
        // Past the budget, the load stops at this item, and so it does when
        // the watch asks it to.
        if (loads && own != nullptr && !own->Surveying() && !own->AddLoaded())
            return STATUS_OUT_OF_MEMORY;
        item->SetName(Text(name.Get()).c_str());
        loader->RegisterData(id, item.Get());
        if (own != nullptr)
            own->NoteFiles(id, files);
        Ref<CDataProxy> proxy(new CDataProxy(item.Get(), -1));
        QVL_RETURN_EPOINTER_IF_NULL(out);
        *out = static_cast<vk::IDataProxy*>(proxy.Detach());
        return STATUS_OK;
    } catch (const fs::filesystem_error&) {
        return STATUS_FILE_ERROR;
    }
}
