// The folders of a project tree: ordered data items and sub-folders, change
// events that travel up to the root, and deletion of a sub-tree on request.
#pragma once

#include <qvl/interfaces/ICollection.h>

class QIcon;

namespace vk {

struct IData;

struct IDataFolder : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.casefile.IDataFolder/1.0")
    virtual int GetSubFolders(qvl::ICollection2** out) = 0;
    virtual int GetData(qvl::ICollection2** out) = 0;
    virtual void Updated(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual void DataRemoved(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual int ContainsData(IData* data, bool* found, bool directOnly) = 0;
    virtual int ContainsFolder(IDataFolder* folder, bool* found, bool directOnly) = 0;
    virtual int FindFolderOfData(IData* data, IDataFolder** out) = 0;
    virtual int FindParentFolder(IDataFolder* folder, IDataFolder** out) = 0;
    virtual int GetName(qvl::IString** out) = 0;
    virtual int SetName(const char* name) = 0;
    virtual int IsNameEdited(bool* out) = 0;
    virtual void NameChanged(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual int IsNew(bool* out) = 0;
    virtual int SetNew(bool value) = 0;
    virtual int GetAllData(qvl::ICollection** out) = 0;

protected:
    ~IDataFolder() = default;
};

struct IDataFolder2 : IDataFolder {
    QVL_INTERFACE_ID("com.velquor.vk.casefile.IDataFolder/1.1")
    virtual int RequestDeletion() = 0;
    virtual void DeletionRequested(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual int DeleteAllSubFoldersAndDataRecursively() = 0;

protected:
    ~IDataFolder2() = default;
};

// How a folder shows in the panels: its icon and whether it is visible.
struct IDataFolderGUI : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IDataFolderGUI/1.0")
    // The folder's own icon object, or null when none is set.
    virtual int GetIcon(QIcon** out) = 0;
    // Copies the icon; null clears it without an event.
    virtual int SetIcon(QIcon* icon) = 0;
    virtual void IconUpdated(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IDataFolderGUI() = default;
};

struct IDataFolderGUI1 : IDataFolderGUI {
    QVL_INTERFACE_ID("com.velquor.vk.IDataFolderGUI/1.1")
    virtual int IsVisible(bool* out) = 0;
    virtual int SetVisible(bool visible) = 0;
    virtual void VisibleChanged(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IDataFolderGUI1() = default;
};

}  // namespace vk
