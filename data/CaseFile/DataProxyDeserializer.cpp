#include "DataProxyDeserializer.h"

#include "CaseFileLoader.h"
#include "CaseFileFactory.h"
#include "DataProxy.h"
#include "MissingEntry.h"
#include "ProjectPaths.h"

#include <qvl/ObjectImpl.h>

#include <filesystem>

using namespace qvl;
namespace fs = std::filesystem;

namespace {

std::string Text(IString* s) { return s != nullptr && s->GetString() != nullptr ? s->GetString() : ""; }

// What a project asks of the loads of its items: a project names more than a
// view shows, so an item's bulk (a picture's pixels) stays in its file until
// a view first shows it.
class CProjectItemLoad : public vk::ILoadOptions, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CProjectItemLoad)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(
            id, out,
            {QueryPart<vk::ILoadOptions>(vk::ILoadOptions::IID(), this),
             QueryPart<vk::ILoadOptions>(IObject::IID(), this), QueryPart<vk::ILoadOptions>(IObjectBase::IID(), this)});
    }
    bool DefersContent() override { return true; }
};

}  // namespace

int CDataProxyDeserializer::LoadItem(const std::string& path, Ref<vk::IData>* item)
{
    Ref<vk::IIntakeHub4> hub = IntakeHub();
    QVL_RETURN_FAIL_IF_NULL(hub.Get());
    // An aggregator that takes no options loads as the item's loader does.
    if (Ref<vk::IIntakeHub5> withOptions = QueryRef<vk::IIntakeHub5>(hub.Get())) {
        Ref<CProjectItemLoad> options(new CProjectItemLoad);
        return withOptions->LoadDataWithOptions(path.c_str(), static_cast<vk::ILoadOptions*>(options.Get()),
                                                item->OutParam());
    }
    return hub->LoadData(path.c_str(), item->OutParam());
}

int CDataProxyDeserializer::Deserialize(IDeserializer* reader, IObject** out)
{
    QVL_CHECK_PRECOND(reader != nullptr);
    try {
        Ref<vk::ICaseFileLoaderInternal> loader = CCaseFileFormats::LoaderOf(reader);
        QVL_RETURN_NOINTERFACE_IF_NULL(loader);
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

        Ref<vk::IData> item;
        // An item written under one number more than once (held by two
        // folders) is loaded once and keeps its identity.
        loader->GetDataById(id, item.OutParam());
        std::vector<std::string> missing;
        // The paths as the file gives them, kept for an item that cannot be
        // loaded so that saving writes its entry back unchanged.
        std::vector<std::string> stored;
        if (!item && multiple) {
            Ref<ICollection2> paths =
                CCaseFileFactory::NewCollectionFrom(GetImport<ICollectionFactory>("CollectionFactory").Get());
            QVL_RETURN_FAIL_IF_NULL(paths);
            int count = 0;
            QVL_FORWARD_FAILURE(reader->BeginArray("paths", &count));
            for (int i = 0; i < count; ++i) {
                Ref<IString> element;
                QVL_FORWARD_FAILURE(reader->ReadStringElement(element.OutParam()));
                stored.push_back(Text(element.Get()));
                std::string resolved;
                if (!CProjectPaths::Resolve(folder, stored.back(), &resolved)) {
                    missing.push_back((folder / CProjectPaths::FromStored(stored.back())).lexically_normal().string());
                    continue;
                }
                Ref<IString> path;
                QVL_FORWARD_FAILURE(Strings()->CreateString(resolved.c_str(), path.OutParam()));
                paths->Add(path.Get());
            }
            QVL_FORWARD_FAILURE(reader->EndArray());
            if (missing.empty()) {
                Ref<vk::IIntakeHub4> hub = IntakeHub();
                if (!hub || hub->LoadMultiData(paths.Get(), item.OutParam()) < 0)
                    item.Reset();
                if (!item)
                    missing.push_back(paths->GetCount() > 0 ? Text(paths->GetItemRef<IString>(0).Get()) : "");
            }
        } else if (!item) {
            Ref<IString> element;
            QVL_FORWARD_FAILURE(reader->ReadString("path", element.OutParam()));
            stored.push_back(Text(element.Get()));
            std::string resolved;
            if (!CProjectPaths::Resolve(folder, stored.back(), &resolved)) {
                missing.push_back((folder / CProjectPaths::FromStored(stored.back())).lexically_normal().string());
            } else {
                if (LoadItem(resolved, &item) < 0)
                    item.Reset();
                if (!item)
                    missing.push_back(resolved);
            }
        }
        for (const std::string& path : missing)
            CCaseFileLoader::ReportMissing(path);
        // Registered like a loaded item: a second proxy of the number and the
        // links that name it find the same entry.
        if (!item && !missing.empty())
            item = new CMissingEntry(Text(name.Get()), multiple, stored);
        if (item) {
            item->SetName(Text(name.Get()).c_str());
            loader->RegisterData(id, item.Get());
        }
        Ref<CDataProxy> proxy(new CDataProxy(item.Get(), -1));
        QVL_RETURN_EPOINTER_IF_NULL(out);
        *out = static_cast<vk::IDataProxy*>(proxy.Detach());
        return STATUS_OK;
    } catch (const fs::filesystem_error&) {
        return STATUS_FILE_ERROR;
    }
}
