// One recent-files entry: a folder and the bare names of the files loaded
// together from it, in load order.
#pragma once

#include <qvl/ObjectImpl.h>
#include <vk/client/IRecentFiles.h>

#include <string>
#include <vector>

class CRecentFile : public vk::client::IRecentFile, public qvl::ISerializable, public qvl::ObjectImpl {
public:
    static constexpr const char* kFormatId = "com.velquor.vk.client.CRecentFile/1.0";
    // The source that the check lines of entries and their factory name.
    static constexpr const char* kCheckSource = "src/RecentFile";

    QVL_IMPLEMENT_OBJECT(CRecentFile)
    int QueryInterface(const char* id, void** out) override;

    int Deserialize(qvl::IDeserializer* reader) override;
    int SetFiles(qvl::ICollection* paths) override;
    int SetFile(qvl::IString* path) override;
    int GetFolder(qvl::IString** out) override;
    int GetFileCount(int* out) override;
    int GetFileName(unsigned index, qvl::IString** out) override;
    int LoadFiles(vk::IData** out) override;
    int GetDisplayName(qvl::IString** out) override;
    int IsEqual(vk::client::IRecentFile* other, bool* out) override;

    int GetFormatId(qvl::IString** out) override;
    int Serialize(qvl::ISerializer* writer) override;

private:
    std::string m_folder;
    std::vector<std::string> m_names;
    bool m_valid = false;
};
