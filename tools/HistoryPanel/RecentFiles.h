// The recent-files list: entries newest first, at most a maximum of them,
// an entry equal to a new one moving to the front instead of doubling.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>
#include <vk/client/IRecentFiles.h>

#include <list>

class CRecentFiles : public vk::client::IRecentFiles, public qvl::ISerializable, public qvl::ObjectImpl {
public:
    static constexpr const char* kFormatId = "com.velquor.vk.client.CRecentFiles/1.0";
    // The source that the check lines of lists and their factory name.
    static constexpr const char* kCheckSource = "src/RecentFiles";
    static constexpr int kDefaultMaxCount = 20;

    QVL_IMPLEMENT_OBJECT(CRecentFiles)
    int QueryInterface(const char* id, void** out) override;

    int Deserialize(qvl::IDeserializer* reader) override;
    int SetMaxCount(int count) override;
    int GetMaxCount(int* out) override;
    int AddFiles(qvl::ICollection* paths) override;
    int AddFile(qvl::IString* path) override;
    int Clear() override;
    int IsEmpty(bool* out) override;
    int GetCount(int* out) override;
    int GetItem(unsigned index, vk::client::IRecentFile** out) override;
    int RemoveAt(int index) override;

    int GetFormatId(qvl::IString** out) override;
    int Serialize(qvl::ISerializer* writer) override;

private:
    int AddEntry(vk::client::IRecentFile* entry);
    int Trim();

    std::list<qvl::Ref<vk::client::IRecentFile>> m_entries;
    int m_maxCount = kDefaultMaxCount;
};
