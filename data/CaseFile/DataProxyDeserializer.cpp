#include "DataProxyDeserializer.h"

#include "CaseFileFactory.h"
#include "DataProxy.h"
#include "ProjectPaths.h"

#include <filesystem>

using namespace qvl;
namespace fs = std::filesystem;

namespace {

std::string Text(IString* s) { return s != nullptr && s->GetString() != nullptr ? s->GetString() : ""; }

}  // namespace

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
        // A data file that does not exist fails the proxy, and with it the
        // project.
        if (!item && multiple) {
            Ref<ICollection2> paths =
                CCaseFileFactory::NewCollectionFrom(GetImport<ICollectionFactory>("CollectionFactory").Get());
            QVL_RETURN_FAIL_IF_NULL(paths);
            int count = 0;
            QVL_FORWARD_FAILURE(reader->BeginArray("paths", &count));
            for (int i = 0; i < count; ++i) {
                Ref<IString> element;
                QVL_FORWARD_FAILURE(reader->ReadStringElement(element.OutParam()));
                std::string resolved;
                if (!CProjectPaths::Resolve(folder, Text(element.Get()), &resolved))
                    return STATUS_FILE_ERROR;
                Ref<IString> path;
                QVL_FORWARD_FAILURE(Strings()->CreateString(resolved.c_str(), path.OutParam()));
                paths->Add(path.Get());
            }
            QVL_FORWARD_FAILURE(reader->EndArray());
            Ref<vk::IIntakeHub4> hub = IntakeHub();
            QVL_RETURN_FAIL_IF_NULL(hub);
            QVL_FORWARD_FAILURE(hub->LoadMultiData(paths.Get(), item.OutParam()));
        } else if (!item) {
            Ref<IString> element;
            QVL_FORWARD_FAILURE(reader->ReadString("path", element.OutParam()));
            std::string resolved;
            if (!CProjectPaths::Resolve(folder, Text(element.Get()), &resolved))
                return STATUS_FILE_ERROR;
            Ref<vk::IIntakeHub4> hub = IntakeHub();
            QVL_RETURN_FAIL_IF_NULL(hub);
            QVL_FORWARD_FAILURE(hub->LoadData(resolved.c_str(), item.OutParam()));
        }
        // A loader from outside may succeed and give nothing.
        QVL_RETURN_EPOINTER_IF_NULL(item);
        item->SetName(Text(name.Get()).c_str());
        loader->RegisterData(id, item.Get());
        Ref<CDataProxy> proxy(new CDataProxy(item.Get(), -1));
        QVL_RETURN_EPOINTER_IF_NULL(out);
        *out = static_cast<vk::IDataProxy*>(proxy.Detach());
        return STATUS_OK;
    } catch (const fs::filesystem_error&) {
        return STATUS_FILE_ERROR;
    }
}
