// A project: the root folder of a tree, with links between its data items,
// a file name, and the default and auto-unlink flags.
#pragma once

#include "DataFolder.h"

#include <vk/ICaseFile.h>

class CCaseFile : public vk::ICaseFile, public CDataFolder {
public:
    CCaseFile();
    ~CCaseFile() override;

    QVL_IMPLEMENT_OBJECT(CCaseFile)
    int QueryInterface(const char* id, void** out) override;

    int IsDefault(bool* out) override;
    int SetDefault(bool value) override;
    int GetLinks(qvl::ICollection2** out) override;
    int ContainsData(vk::IData* data, bool* found, bool directOnly) override
    {
        return CDataFolder::ContainsData(data, found, directOnly);
    }
    int ContainsFolder(vk::IDataFolder* folder, bool* found, bool directOnly) override
    {
        return CDataFolder::ContainsFolder(folder, found, directOnly);
    }
    int FindFolderOfData(vk::IData* data, vk::IDataFolder** out) override
    {
        return CDataFolder::FindFolderOfData(data, out);
    }
    int FindParentFolder(vk::IDataFolder* folder, vk::IDataFolder** out) override
    {
        return CDataFolder::FindParentFolder(folder, out);
    }
    // One subscription operation for both interfaces: the project raises
    // "Updated" under the project key only.
    QVL_IMPLEMENT_EVENT(vk::ICaseFile, Updated, "Updated")
    int HasLink(qvl::ICollection* items, bool* out) override;
    int RemoveLink(qvl::ICollection* items) override;
    int FindLink(qvl::ICollection* items, vk::IDataLink** out) override;
    int GetLinksWith(vk::IData* item, qvl::ICollection** out) override;
    int RemoveLinksWith(vk::IData* item) override;
    int GetAutoUnlink(bool* out) override;
    int SetAutoUnlink(bool value) override;
    int GetFileName(qvl::IString** out) override;
    int SetFileName(const char* path) override;

    int GetFormatId(qvl::IString** out) override;
    int Serialize(qvl::ISerializer* serializer) override;

    void FireUpdated(qvl::IObject* argument) override;
    void OnTreeChanged(qvl::NotifyData& data) override;
    void OnDataRemoved(vk::IData* item) override;

    // Puts a links collection read from a project file in place and wires it.
    int SetReadLinks(qvl::ICollection2* links);

    vk::ICaseFile* ProjectView() { return static_cast<vk::ICaseFile*>(this); }

private:
    int WireLinks();
    void OnLinksUpdated(qvl::NotifyData& data);

    qvl::NotifyRef<qvl::ICollection2> m_links;
    bool m_default = false;
    bool m_autoUnlink = true;
    std::string m_fileName;
};
