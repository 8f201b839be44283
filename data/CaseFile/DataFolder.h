// A folder of a project tree: ordered data items and sub-folders, watched so
// that every change below it reaches the root as "Updated".
#pragma once

#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/UserDataContainer.h>
#include <qvl/interfaces/IModifiable.h>
#include <qvl/interfaces/ISerializer.h>
#include <vk/IData.h>
#include <vk/IDataFolder.h>
#include <vk/IMenu.h>

#include <QIcon>

#include <string>
#include <vector>

// Declares a folder of a project tree and the menu that belongs to it. The menu is a separate
// class, held by value inside the folder and pointing back to it, which is why the folder's name
// is needed before the menu's definition. Content read from a project file enters through
// SetReadContent, which takes both collections at once. Watches on the collections and their
// children lead to the private handlers, and the Fire methods stand for the events that
// subscribers of the folder see.
class CDataFolder;

// The folder's menu, answered as a part of the folder: its name and text
// operations share their signatures with the folder's own.
class CFolderMenu : public vk::IMenu {
public:
    explicit CFolderMenu(CDataFolder* owner) : m_owner(owner) {}
    // The object methods are overridden here because the menu does not inherit ObjectImpl: it is a
    // member of the folder and can't be deleted separately, so its lifetime ends with the
    // folder's.
    int32_t AddRef() override;
    int32_t Release() override;
    int QueryInterfaceAlias(const char* id, void** out) override;
    int QueryInterface(const char* id, void** out) override;
    bool IsUnique() override;
    int32_t GetRefCount() override;
    void Subscribe(qvl::INotifiable3* receiver, uintptr_t cookie) override;
    void Unsubscribe(qvl::INotifiable3* receiver) override;
    uint32_t GetOwnerThreadId() override;
    int32_t SetOwnerThreadId(uint32_t id) override;

    int GetSubMenus(qvl::ICollection** out) override;
    int GetItems(qvl::ICollection** out) override;
    int SetName(const char* name) override;
    int GetName(qvl::IString** out) override;
    int SetText(const char* text) override;
    int GetText(qvl::IString** out) override;

    // Fills the items: one delete entry when the menu-item factory is there.
    void Build(bool isProject);

private:
    // Not counted: the menu lives inside this folder, and a counted reference back would keep the
    // folder alive for good.
    CDataFolder* m_owner;
    std::string m_name;
    std::string m_text;
    qvl::Ref<qvl::ICollection2> m_items;
    qvl::Ref<qvl::ICollection2> m_subMenus;
};

class CDataFolder : public vk::IDataFolder2,
                    public vk::IDataFolderGUI1,
                    public qvl::IModifiable,
                    public qvl::ISerializable,
                    public qvl::IUserDataContainer,
                    public qvl::UserDataContainerImpl,
                    public qvl::ObjectImpl {
public:
    explicit CDataFolder(bool isProject);
    virtual ~CDataFolder();

    QVL_IMPLEMENT_OBJECT(CDataFolder)
    QVL_IMPLEMENT_USER_DATA_CONTAINER()
    int QueryInterface(const char* id, void** out) override;

    // IDataFolder
    int GetSubFolders(qvl::ICollection2** out) override;
    int GetData(qvl::ICollection2** out) override;
    QVL_IMPLEMENT_EVENT(vk::IDataFolder, Updated, "Updated")
    QVL_IMPLEMENT_EVENT(vk::IDataFolder, DataRemoved, "DataRemoved")
    int ContainsData(vk::IData* data, bool* found, bool directOnly) override;
    int ContainsFolder(vk::IDataFolder* folder, bool* found, bool directOnly) override;
    int FindFolderOfData(vk::IData* data, vk::IDataFolder** out) override;
    int FindParentFolder(vk::IDataFolder* folder, vk::IDataFolder** out) override;
    int GetName(qvl::IString** out) override;
    int SetName(const char* name) override;
    int IsNameEdited(bool* out) override;
    QVL_IMPLEMENT_EVENT(vk::IDataFolder, NameChanged, "NameChanged")
    int IsNew(bool* out) override;
    int SetNew(bool value) override;
    int GetAllData(qvl::ICollection** out) override;
    // IDataFolder2
    int RequestDeletion() override;
    QVL_IMPLEMENT_EVENT(vk::IDataFolder2, DeletionRequested, "DeletionRequested")
    int DeleteAllSubFoldersAndDataRecursively() override;
    // IDataFolderGUI, IDataFolderGUI1
    int GetIcon(QIcon** out) override;
    int SetIcon(QIcon* icon) override;
    QVL_IMPLEMENT_EVENT(vk::IDataFolderGUI, IconUpdated, "IconUpdated")
    int IsVisible(bool* out) override;
    int SetVisible(bool visible) override;
    QVL_IMPLEMENT_EVENT(vk::IDataFolderGUI1, VisibleChanged, "VisibleChanged")
    // qvl::IModifiable
    int SetModified(bool value) override;
    int IsModified(bool* out) override;
    QVL_IMPLEMENT_EVENT(qvl::IModifiable, Modified, "Modified")
    // qvl::ISerializable
    int GetFormatId(qvl::IString** out) override;
    int Serialize(qvl::ISerializer* serializer) override;

    virtual void FireUpdated(qvl::IObject* argument);
    virtual void FireDataRemoved(qvl::IObject* argument);
    virtual void FireNameChanged(qvl::IObject* argument);
    virtual void FireDeletionRequested(qvl::IObject* argument);
    virtual void FireIconUpdated(qvl::IObject* argument);
    virtual void FireVisibleChanged(qvl::IObject* argument);
    virtual void FireModified(qvl::IObject* argument);
    virtual void OnTreeChanged(qvl::NotifyData& data);
    virtual void OnDataRemoved(vk::IData* item);

    // Puts collections read from a project file in place of the folder's
    // own, with the name read, and wires them (nothing is raised).
    int SetReadContent(const char* name, qvl::ICollection2* data, qvl::ICollection2* subFolders);
    int WireCollections();

    // Goes through IDataFolder2 by name, so the conversion to IDataFolder takes one fixed path
    // among the several bases.
    vk::IDataFolder* FolderView() { return static_cast<vk::IDataFolder2*>(this); }
    // Writes "name", "data" and "folders" (the project adds its links).
    int SerializeFolder(qvl::ISerializer* serializer);

protected:
    bool m_updatesSuppressed = false;
    // Starting name of a folder just constructed. A project file whose name reads as null yields
    // "" from ReadFolderContent, not this text.
    std::string m_name = "New Folder";

private:
    void OnCollectionUpdated(qvl::NotifyData& data);
    void OnChildChanged(qvl::NotifyData& data);
    void OnDataItemRemoved(qvl::NotifyData& data);
    void OnSubFolderDeletionRequested(qvl::NotifyData& data);
    // Takes a pointer where the handlers take a reference, so it can also be called with no
    // notification at hand.
    void RewatchChildren(qvl::NotifyData* data);

    qvl::NotifyRef<qvl::ICollection2> m_subFolders;
    // An item may stand in two folders at once: the project reader can hand both the same object,
    // so an item here need not belong to this folder alone.
    qvl::NotifyRef<qvl::ICollection2> m_data;
    std::vector<std::vector<qvl::Ref<qvl::IConnection>>> m_folderWatches;
    std::vector<qvl::Ref<qvl::IConnection>> m_dataWatches;
    bool m_new = true;
    bool m_nameEdited = false;
    bool m_modified = false;
    QIcon m_icon;
    bool m_hasIcon = false;
    // Has no default constructor, so the folder's constructor must pass it the folder. It is built
    // before m_isProject and m_visible, in declaration order, so its constructor must not read
    // them through the owner.
    CFolderMenu m_menu;
    // Has no initializer here, so the constructor must set it.
    bool m_isProject;
    bool m_visible = true;

    // Static, so one level is shared by all folders of the process, not kept per tree.
    static int s_deletionLevel;
};
