#include "DataFolder.h"

#include "CaseFileFactory.h"
#include "CaseFileFormats.h"
#include "DataProxy.h"
#include "DeleteFolderCommand.h"

using namespace qvl;

int CDataFolder::s_deletionLevel = 0;

namespace {

// The source that the deletion lines name, as the log readers know it.
const char kDeletionFile[] = "CDataFolder";

// The first of the sub-folders that holds the item at any depth, asked with
// the folder call that looks for that kind of item; empty when none does.
template <class T>
Ref<vk::IDataFolder> SubFolderHolding(ICollection2* subFolders, T* item,
                                      int (vk::IDataFolder::*contains)(T*, bool*, bool))
{
    const int folders = subFolders != nullptr ? subFolders->GetCount() : 0;
    for (int i = 0; i < folders; ++i) {
        Ref<vk::IDataFolder> sub = subFolders->GetItemRef<vk::IDataFolder>(i);
        bool inSub = false;
        if (sub && (sub.Get()->*contains)(item, &inSub, false) >= 0 && inSub)
            return sub;
    }
    return Ref<vk::IDataFolder>();
}

}  // namespace

// ---- menu part --------------------------------------------------------------

int32_t CFolderMenu::AddRef() { return static_cast<vk::IDataFolder2*>(m_owner)->AddRef(); }
int32_t CFolderMenu::Release() { return static_cast<vk::IDataFolder2*>(m_owner)->Release(); }
int CFolderMenu::QueryInterfaceAlias(const char* id, void** out) { return m_owner->QueryInterface(id, out); }
int CFolderMenu::QueryInterface(const char* id, void** out) { return m_owner->QueryInterface(id, out); }
bool CFolderMenu::IsUnique() { return m_owner->IsUnique(); }
int32_t CFolderMenu::GetRefCount() { return m_owner->GetRefCount(); }
void CFolderMenu::Subscribe(INotifiable3* receiver, uintptr_t cookie) { m_owner->Subscribe(receiver, cookie); }
void CFolderMenu::Unsubscribe(INotifiable3* receiver) { m_owner->Unsubscribe(receiver); }
uint32_t CFolderMenu::GetOwnerThreadId() { return m_owner->GetOwnerThreadId(); }
int32_t CFolderMenu::SetOwnerThreadId(uint32_t id) { return m_owner->SetOwnerThreadId(id); }

int CFolderMenu::GetSubMenus(ICollection** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_subMenus.Get();
    if (*out != nullptr)
        (*out)->AddRef();
    return STATUS_OK;
}

int CFolderMenu::GetItems(ICollection** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_items.Get();
    if (*out != nullptr)
        (*out)->AddRef();
    return STATUS_OK;
}

int CFolderMenu::SetName(const char* name)
{
    QVL_CHECK_PRECOND(name != nullptr);
    m_name = name;
    return STATUS_OK;
}

int CFolderMenu::GetName(IString** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    return CCaseFileFactory::NewString(m_name, out);
}

int CFolderMenu::SetText(const char* text)
{
    QVL_CHECK_PRECOND(text != nullptr);
    m_text = text;
    return STATUS_OK;
}

int CFolderMenu::GetText(IString** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    return CCaseFileFactory::NewString(m_text, out);
}

void CFolderMenu::Build(bool isProject)
{
    m_items = CCaseFileFactory::NewCollection();
    m_subMenus = CCaseFileFactory::NewCollection();
    Ref<IFactory> factory = CCaseFileFactory::MenuItems();
    if (!factory || !m_items)
        return;
    Ref<vk::IMenuItem> item = factory->CreateRef<vk::IMenuItem>();
    QVL_ASSERT_AND_RETURN_IF_NULL(item);
    item->SetText(isProject ? "Delete project" : "Delete folder");
    Ref<CDeleteFolderCommand> command(new CDeleteFolderCommand());
    item->SetCommand(static_cast<ICommand*>(command.Get()));
    m_items->Add(item.Get());
}

// ---- folder -----------------------------------------------------------------

CDataFolder::CDataFolder(bool isProject) : m_menu(this), m_isProject(isProject)
{
    Ref<ICollection2> subFolders = CCaseFileFactory::NewCollection();
    Ref<ICollection2> data = CCaseFileFactory::NewCollection();
    m_subFolders = subFolders.Get();
    m_data = data.Get();
    QVL_ASSERT_AND_RETURN_IF_NULL(m_subFolders.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL(m_data.Get());
    WireCollections();
    m_menu.Build(isProject);
}

CDataFolder::~CDataFolder()
{
    m_dataWatches.clear();
    m_folderWatches.clear();
    m_data = nullptr;
    m_subFolders = nullptr;
}

int CDataFolder::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<vk::IDataFolder2>(vk::IDataFolder2::IID(), this),
         QueryPart<vk::IDataFolder2>(vk::IDataFolder::IID(), this), QueryPart<vk::IDataFolder2>(IObject::IID(), this),
         QueryPart<vk::IDataFolder2>(IObjectBase::IID(), this),
         QueryPart<vk::IDataFolderGUI1>(vk::IDataFolderGUI1::IID(), this),
         QueryPart<vk::IDataFolderGUI1>(vk::IDataFolderGUI::IID(), this),
         QueryPart<ISerializable>(ISerializable::IID(), this), QueryPart<IModifiable>(IModifiable::IID(), this),
         QueryPart<IUserDataContainer>(IUserDataContainer::IID(), this),
         QueryEntry{vk::IMenu::IID(), static_cast<vk::IMenu*>(&m_menu)}});
}

int CDataFolder::WireCollections()
{
    QVL_CHECK_PRECOND(m_subFolders.Get() != nullptr && m_data.Get() != nullptr);
    m_updatesSuppressed = true;
    m_subFolders->SetNotificationsEnabled(true);
    m_data->SetNotificationsEnabled(true);
    m_subFolders.Connect(&ICollection::SubscribeUpdated, this, &CDataFolder::OnCollectionUpdated);
    m_data.Connect(&ICollection::SubscribeUpdated, this, &CDataFolder::OnCollectionUpdated);
    m_data.Connect(&ICollection::SubscribeItemRemoved, this, &CDataFolder::OnDataItemRemoved);
    RewatchChildren(nullptr);
    m_updatesSuppressed = false;
    return STATUS_OK;
}

int CDataFolder::SetReadContent(const char* name, ICollection2* data, ICollection2* subFolders)
{
    QVL_RETURN_EPOINTER_IF_NULL(data);
    QVL_RETURN_EPOINTER_IF_NULL(subFolders);
    m_name = name != nullptr ? name : "";
    m_new = false;
    m_data = data;
    m_subFolders = subFolders;
    return WireCollections();
}

void CDataFolder::OnCollectionUpdated(NotifyData& data) { RewatchChildren(&data); }

void CDataFolder::RewatchChildren(NotifyData* data)
{
    m_folderWatches.clear();
    const int folderCount = m_subFolders ? m_subFolders->GetCount() : 0;
    for (int i = 0; i < folderCount; ++i) {
        Ref<vk::IDataFolder2> sub = m_subFolders->GetItemRef<vk::IDataFolder2>(i);
        std::vector<Ref<IConnection>> watch;
        if (sub) {
            Ref<IConnection> c;
            if (Connect<vk::IDataFolder>(sub.Get(), &vk::IDataFolder::Updated, this, &CDataFolder::OnChildChanged, 0,
                                         DELIVERY_DIRECT, c.OutParam()) >= 0)
                watch.push_back(c);
            if (Connect<vk::IDataFolder>(sub.Get(), &vk::IDataFolder::DataRemoved, this,
                                         &CDataFolder::OnDataItemRemoved, 0, DELIVERY_DIRECT, c.OutParam()) >= 0)
                watch.push_back(c);
            if (Connect<vk::IDataFolder2>(sub.Get(), &vk::IDataFolder2::DeletionRequested, this,
                                          &CDataFolder::OnSubFolderDeletionRequested, 0, DELIVERY_OWNER_THREAD,
                                          c.OutParam()) >= 0)
                watch.push_back(c);
        }
        m_folderWatches.push_back(std::move(watch));
    }
    m_dataWatches.clear();
    const int dataCount = m_data ? m_data->GetCount() : 0;
    for (int i = 0; i < dataCount; ++i) {
        Ref<IModifiable> modifiable = m_data->GetItemRef<IModifiable>(i);
        if (!modifiable)
            continue;
        Ref<IConnection> c;
        if (Connect<IModifiable>(modifiable.Get(), &IModifiable::Modified, this, &CDataFolder::OnChildChanged, 0,
                                 DELIVERY_DIRECT, c.OutParam()) >= 0)
            m_dataWatches.push_back(c);
    }
    if (!m_updatesSuppressed && data != nullptr) {
        FireUpdated(nullptr);
        OnTreeChanged(*data);
    }
}

void CDataFolder::OnChildChanged(NotifyData& data)
{
    if (m_updatesSuppressed)
        return;
    FireUpdated(nullptr);
    OnTreeChanged(data);
}

void CDataFolder::OnDataItemRemoved(NotifyData& data)
{
    Ref<vk::IData> item = QueryRef<vk::IData>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL(item);
    FireDataRemoved(item.Get());
    OnDataRemoved(item.Get());
}

void CDataFolder::OnSubFolderDeletionRequested(NotifyData& data)
{
    Ref<vk::IDataFolder> asFolder = QueryRef<vk::IDataFolder>(data.sender);
    QVL_ASSERT_AND_RETURN_IF_NULL(asFolder);
    Ref<vk::IDataFolder2> folder = QueryRef<vk::IDataFolder2>(data.sender);
    QVL_ASSERT_AND_RETURN_IF_NULL(folder);
    QVL_ASSERT_AND_RETURN_IF_FAILED(folder->DeleteAllSubFoldersAndDataRecursively());
    QVL_ASSERT_AND_RETURN_IF_NULL(m_subFolders.Get());
    QVL_ASSERT_AND_RETURN_IF_FAILED(m_subFolders->Remove(folder.Get()));
}

int CDataFolder::GetSubFolders(ICollection2** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_subFolders.Get();
    if (*out != nullptr)
        (*out)->AddRef();
    return STATUS_OK;
}

int CDataFolder::GetData(ICollection2** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_data.Get();
    if (*out != nullptr)
        (*out)->AddRef();
    return STATUS_OK;
}

int CDataFolder::ContainsData(vk::IData* data, bool* found, bool directOnly)
{
    QVL_CHECK_PRECOND(found != nullptr);
    *found = false;
    if (data == nullptr || !m_data)
        return STATUS_OK;
    const int count = m_data->GetCount();
    for (int i = 0; i < count; ++i) {
        if (m_data->GetItemRef<vk::IData>(i).Get() == data) {
            *found = true;
            return STATUS_OK;
        }
    }
    if (!directOnly && SubFolderHolding(m_subFolders.Get(), data, &vk::IDataFolder::ContainsData))
        *found = true;
    return STATUS_OK;
}

int CDataFolder::ContainsFolder(vk::IDataFolder* folder, bool* found, bool directOnly)
{
    QVL_CHECK_PRECOND(found != nullptr);
    *found = false;
    if (folder == nullptr)
        return STATUS_OK;
    if (folder == FolderView()) {
        *found = true;
        return STATUS_OK;
    }
    if (!m_subFolders)
        return STATUS_OK;
    const int folders = m_subFolders->GetCount();
    for (int i = 0; i < folders; ++i) {
        if (m_subFolders->GetItemRef<vk::IDataFolder>(i).Get() == folder) {
            *found = true;
            return STATUS_OK;
        }
    }
    if (!directOnly && SubFolderHolding(m_subFolders.Get(), folder, &vk::IDataFolder::ContainsFolder))
        *found = true;
    return STATUS_OK;
}

int CDataFolder::FindFolderOfData(vk::IData* data, vk::IDataFolder** out)
{
    QVL_CHECK_PRECOND(data != nullptr && out != nullptr);
    bool found = false;
    ContainsData(data, &found, false);
    QVL_RETURN_FAIL_IF(!found);
    ContainsData(data, &found, true);
    if (found) {
        *out = FolderView();
        (*out)->AddRef();
        return STATUS_OK;
    }
    Ref<vk::IDataFolder> sub = SubFolderHolding(m_subFolders.Get(), data, &vk::IDataFolder::ContainsData);
    QVL_RETURN_FAIL_IF_NULL(sub.Get());
    return sub->FindFolderOfData(data, out);
}

int CDataFolder::FindParentFolder(vk::IDataFolder* folder, vk::IDataFolder** out)
{
    QVL_CHECK_PRECOND(folder != nullptr && out != nullptr);
    bool found = false;
    ContainsFolder(folder, &found, true);
    if (found) {
        *out = FolderView();
        (*out)->AddRef();
        return STATUS_OK;
    }
    Ref<vk::IDataFolder> sub = SubFolderHolding(m_subFolders.Get(), folder, &vk::IDataFolder::ContainsFolder);
    QVL_RETURN_FAIL_IF_NULL(sub.Get());
    return sub->FindParentFolder(folder, out);
}

int CDataFolder::GetName(IString** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    return CCaseFileFactory::NewString(m_name, out);
}

int CDataFolder::SetName(const char* name)
{
    const std::string text = name != nullptr ? name : "";
    if (text == m_name)
        return STATUS_OK;
    m_name = text;
    m_nameEdited = true;
    SetModified(true);
    Ref<IString> changed;
    CCaseFileFactory::NewString(m_name, changed.OutParam());
    FireNameChanged(changed.Get());
    FireUpdated(nullptr);
    return STATUS_OK;
}

int CDataFolder::IsNameEdited(bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_nameEdited;
    return STATUS_OK;
}

int CDataFolder::IsNew(bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_new;
    return STATUS_OK;
}

int CDataFolder::SetNew(bool value)
{
    m_new = value;
    return STATUS_OK;
}

int CDataFolder::GetAllData(ICollection** out)
{
    Ref<ICollection2> all = CCaseFileFactory::NewCollection();
    QVL_RETURN_FAIL_IF_NULL(all);
    const int count = m_data ? m_data->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
        Ref<IObject> item;
        m_data->GetItem(i, item.OutParam());
        all->Add(item.Get());
    }
    const int folders = m_subFolders ? m_subFolders->GetCount() : 0;
    for (int i = 0; i < folders; ++i) {
        Ref<vk::IDataFolder> sub = m_subFolders->GetItemRef<vk::IDataFolder>(i);
        QVL_RETURN_FAIL_IF_NULL(sub);
        Ref<ICollection> below;
        QVL_FORWARD_FAILURE(sub->GetAllData(below.OutParam()));
        QVL_RETURN_FAIL_IF_NULL(below);
        const int n = below->GetCount();
        for (int k = 0; k < n; ++k) {
            Ref<IObject> item;
            below->GetItem(k, item.OutParam());
            all->Add(item.Get());
        }
    }
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = all.Detach();
    return STATUS_OK;
}

int CDataFolder::RequestDeletion()
{
    FireDeletionRequested(nullptr);
    return STATUS_OK;
}

int CDataFolder::DeleteAllSubFoldersAndDataRecursively()
{
    if (m_data) {
        const int n = m_data->GetCount();
        for (int i = 0; i < n && m_data->GetCount() > 0; ++i) {
            Ref<IObject> first;
            m_data->GetItem(0, first.OutParam());
            Ref<vk::IData> item = QueryRef<vk::IData>(first.Get());
            Ref<IString> itemName;
            if (item)
                item->GetName(itemName.OutParam());
            qvl::internal::LogStream<CCaseFileFactory>(
                "Main", LOG_DEBUG, "CDataFolder::DeleteAllSubFoldersAndDataRecursively", kDeletionFile, __LINE__)
                    .Stream()
                << "Delete data '" << (itemName && itemName->GetString() ? itemName->GetString() : "")
                << "' from folder '" << m_name << "' on level " << s_deletionLevel;
            if (m_data->Remove(first.Get()) < 0)
                break;
        }
    }
    if (m_subFolders) {
        for (int i = 0; i < m_subFolders->GetCount(); ++i) {
            Ref<vk::IDataFolder2> sub = m_subFolders->GetItemRef<vk::IDataFolder2>(i);
            if (!sub)
                continue;
            ++s_deletionLevel;
            const int status = sub->DeleteAllSubFoldersAndDataRecursively();
            --s_deletionLevel;
            QVL_FORWARD_FAILURE(status);
        }
        m_subFolders->Clear();
    }
    return STATUS_OK;
}

int CDataFolder::GetIcon(QIcon** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_hasIcon ? &m_icon : nullptr;
    return STATUS_OK;
}

int CDataFolder::SetIcon(QIcon* icon)
{
    if (icon == nullptr) {
        m_hasIcon = false;
        return STATUS_OK;
    }
    m_icon = *icon;
    m_hasIcon = true;
    FireIconUpdated(nullptr);
    return STATUS_OK;
}

int CDataFolder::IsVisible(bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_visible;
    return STATUS_OK;
}

int CDataFolder::SetVisible(bool visible)
{
    if (visible == m_visible)
        return STATUS_OK;
    m_visible = visible;
    Ref<IVariantFactory> variants = CCaseFileFactory::Variants();
    Ref<IVariant> argument;
    if (variants)
        variants->CreateBool(visible, argument.OutParam());
    FireVisibleChanged(argument.Get());
    return STATUS_OK;
}

int CDataFolder::SetModified(bool value)
{
    if (value == m_modified)
        return STATUS_OK;
    m_modified = value;
    Ref<IVariantFactory> variants = CCaseFileFactory::Variants();
    Ref<IVariant> argument;
    if (variants)
        variants->CreateBool(value, argument.OutParam());
    FireModified(argument.Get());
    FireUpdated(nullptr);
    return STATUS_OK;
}

int CDataFolder::IsModified(bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_modified;
    return STATUS_OK;
}

void CDataFolder::FireUpdated(IObject* argument)
{
    m_events.Fire(vk::IDataFolder::IID(), "Updated", static_cast<vk::IDataFolder2*>(this), argument);
}
void CDataFolder::FireDataRemoved(IObject* argument)
{
    m_events.Fire(vk::IDataFolder::IID(), "DataRemoved", static_cast<vk::IDataFolder2*>(this), argument);
}
void CDataFolder::FireNameChanged(IObject* argument)
{
    m_events.Fire(vk::IDataFolder::IID(), "NameChanged", static_cast<vk::IDataFolder2*>(this), argument);
}
void CDataFolder::FireDeletionRequested(IObject* argument)
{
    m_events.Fire(vk::IDataFolder2::IID(), "DeletionRequested", static_cast<vk::IDataFolder2*>(this), argument);
}
void CDataFolder::FireIconUpdated(IObject* argument)
{
    m_events.Fire(vk::IDataFolderGUI::IID(), "IconUpdated", static_cast<vk::IDataFolderGUI1*>(this), argument);
}
void CDataFolder::FireVisibleChanged(IObject* argument)
{
    m_events.Fire(vk::IDataFolderGUI1::IID(), "VisibleChanged", static_cast<vk::IDataFolderGUI1*>(this), argument);
}
void CDataFolder::FireModified(IObject* argument)
{
    m_events.Fire(IModifiable::IID(), "Modified", static_cast<IModifiable*>(this), argument);
}
void CDataFolder::OnTreeChanged(NotifyData&) {}
void CDataFolder::OnDataRemoved(vk::IData*) {}

int CDataFolder::GetFormatId(IString** out) { return CCaseFileFormats::FormatId(CCaseFileFormats::Folder, out); }

int CDataFolder::Serialize(ISerializer* serializer) { return SerializeFolder(serializer); }

int CDataFolder::SerializeFolder(ISerializer* serializer)
{
    QVL_CHECK_PRECOND(serializer != nullptr);
    Ref<vk::ICaseFileSaverInternal> saver = CCaseFileFormats::SaverOf(serializer);
    QVL_RETURN_NOINTERFACE_IF_NULL(saver);
    QVL_FORWARD_FAILURE(serializer->WriteString("name", m_name.c_str()));
    QVL_FORWARD_FAILURE(serializer->BeginArray("data"));
    const int count = m_data ? m_data->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
        Ref<vk::IData> item = m_data->GetItemRef<vk::IData>(i);
        if (!item)
            continue;
        int id = -1;
        QVL_FORWARD_FAILURE(saver->GetDataId(item.Get(), &id));
        Ref<CDataProxy> proxy(new CDataProxy(item.Get(), id));
        QVL_FORWARD_FAILURE(serializer->WriteObjectElement(static_cast<vk::IDataProxy*>(proxy.Get())));
    }
    QVL_FORWARD_FAILURE(serializer->EndArray());
    return serializer->WriteObject("folders", m_subFolders.Get());
}
