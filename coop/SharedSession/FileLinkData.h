// A file link stands for a data item by the names, sizes and checksums of its
// files and the folder they lie in, without their content: the master of a
// room uploads it instead of large media files, and every other station finds
// the same files on its own disks. Written as a ".qvlfilelinkdata" document.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/helpers/UserDataContainer.h>
#include <qvl/interfaces/ISerializer.h>
#include <vk/IData.h>

#include <QString>

#include <cstdint>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

namespace coop {

constexpr const char* kFileLinkDataFormat = "com.velquor.vk.CFileLinkDataFormat/1.0";
constexpr const char* kSeparateFileLinkDataFormat = "com.velquor.vk.CSeparateFileLinkDataFormat/1.0";

// One file of a linked item.
struct ISeparateFileLinkData : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.coopplugin.ISeparateFileLinkData/1.0")
    virtual QString GetFileName() = 0;
    virtual int64_t GetFileSize() = 0;
    virtual QString GetFileChecksum() = 0;
    virtual int InitFromFile(const char* path) = 0;
    virtual int Deserialize(qvl::IDeserializer* deserializer) = 0;

protected:
    ~ISeparateFileLinkData() = default;
};

struct IFileLinkData : vk::IFileData1 {
    QVL_INTERFACE_ID("com.velquor.vk.coopplugin.IFileLinkData/1.0")
    virtual int Deserialize(qvl::IDeserializer* deserializer) = 0;
    // Describes the item's files; localRoot is the local folder the item
    // was found in, against which the relative folder is formed.
    virtual int SetSourceData(vk::IFileData* data, const QString& localRoot) = 0;
    virtual int GetSourceData(vk::IFileData** out) = 0;
    virtual int GetFiles(qvl::ICollection** out) = 0;
    virtual QString GetFolderFull() = 0;
    virtual QString GetFolderRelative() = 0;
    virtual QString GetDefaultFileName() = 0;

protected:
    ~IFileLinkData() = default;
};

class CSeparateFileLinkData : public ISeparateFileLinkData, public qvl::ISerializable, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CSeparateFileLinkData)
    int QueryInterface(const char* id, void** out) override;

    QString GetFileName() override { return m_fileName; }
    int64_t GetFileSize() override { return m_fileSize; }
    QString GetFileChecksum() override { return m_fileChecksum; }
    int InitFromFile(const char* path) override;
    int Deserialize(qvl::IDeserializer* deserializer) override;

    int GetFormatId(qvl::IString** out) override;
    int Serialize(qvl::ISerializer* serializer) override;

private:
    QString m_fileName;
    int64_t m_fileSize = -1;
    QString m_fileChecksum;
};

class CFileLinkData : public IFileLinkData,
                      public qvl::ISerializable,
                      public qvl::IUserDataContainer,
                      public qvl::UserDataContainerImpl,
                      public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CFileLinkData)
    QVL_IMPLEMENT_USER_DATA_CONTAINER()
    int QueryInterface(const char* id, void** out) override;

    int GetName(qvl::IString** out) override;
    int SetName(const char* name) override;
    int GetType(qvl::IString** out) override;
    int GetController(qvl::IObject** out) override;
    int HasFileName(bool* out) override;
    int GetFileName(qvl::IString** out) override;
    int SetFileName(const char* path) override;
    int IsMultiFile(bool* out) override;
    int GetFileNames(qvl::ICollection** out) override;

    int Deserialize(qvl::IDeserializer* deserializer) override;
    int SetSourceData(vk::IFileData* data, const QString& localRoot) override;
    int GetSourceData(vk::IFileData** out) override;
    int GetFiles(qvl::ICollection** out) override;
    QString GetFolderFull() override;
    QString GetFolderRelative() override;
    QString GetDefaultFileName() override;

    int GetFormatId(qvl::IString** out) override;
    int Serialize(qvl::ISerializer* serializer) override;

private:
    std::string m_name;
    bool m_hasFileName = false;
    std::string m_fileName;
    // Weak: a link never keeps the published item alive.
    qvl::NotifyWeakRef<vk::IFileData> m_source;
    std::shared_mutex m_lock;
    std::vector<qvl::Ref<ISeparateFileLinkData>> m_files;
    QString m_folderFull;
    QString m_folderRelative;
};

// The deserializers that the serializer's collection finds by their serid.
class CFileLinkDataDeserializer : public qvl::IDeserializable,
                                  public qvl::IImportsContainer,
                                  public qvl::Singleton<CFileLinkDataDeserializer, qvl::IDeserializable>,
                                  public qvl::ImportsContainerImpl<CFileLinkDataDeserializer>,
                                  public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CFileLinkDataDeserializer)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CFileLinkDataDeserializer)
    int QueryInterface(const char* id, void** out) override;
    int GetFormatId(qvl::IString** out) override;
    int Deserialize(qvl::IDeserializer* deserializer, qvl::IObject** out) override;
};

class CSeparateFileLinkDataDeserializer
    : public qvl::IDeserializable,
      public qvl::IImportsContainer,
      public qvl::Singleton<CSeparateFileLinkDataDeserializer, qvl::IDeserializable>,
      public qvl::ImportsContainerImpl<CSeparateFileLinkDataDeserializer>,
      public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CSeparateFileLinkDataDeserializer)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CSeparateFileLinkDataDeserializer)
    int QueryInterface(const char* id, void** out) override;
    int GetFormatId(qvl::IString** out) override;
    int Deserialize(qvl::IDeserializer* deserializer, qvl::IObject** out) override;
};

// The folder of the file relative to the root of its drive ("Stones/2020"
// for /Stones/2020/a.mp4); empty when the file does not exist.
QString GetFolderRelativeToDrive(const QString& path);
// The file's folder relative to folder, with ".." steps where it lies
// outside; empty unless both exist.
QString GetFolderRelativeTo(const QString& path, const QString& folder);

// What the link, its entries and the files they are kept in share of the
// ".qvlfilelinkdata" format.
namespace filelink {

// Standard base64 of the text's UTF-8 bytes, and back.
std::string ToBase64(const QString& text);
QString FromBase64(const std::string& text);
// The text of a member that is present and not empty; status is the read's
// result.
std::optional<std::string> ReadText(qvl::IDeserializer* deserializer, const char* name, int* status);
// A new string of the text in out.
int HandOutString(const std::string& text, qvl::IString** out);
// The part of a file name before its first ".".
QString Stem(const QString& fileName);

}  // namespace filelink

// Writes and reads ".qvlfilelinkdata" files. It keeps nothing: its two
// operations are static, and use the plug-in's serializer and string
// factories.
class CFileLinkDataLoaderSaver : public qvl::IObject, public qvl::ObjectImpl {
    QVL_IMPLEMENT_OBJECT(CFileLinkDataLoaderSaver)
public:
    int QueryInterface(const char* id, void** out) override;

    static int SaveFileLinkData(const char* path, IFileLinkData* data);
    static int LoadFileLinkData(const char* path, IFileLinkData** out);
};

}  // namespace coop
