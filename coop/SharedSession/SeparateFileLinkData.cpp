/*
 * Describes one separate file by name, size and MD5 checksum, and carries that description through
 * a serializer. InitFromFile fills it from disk, Serialize writes it as strings, and the
 * deserializer class builds a new object by calling the data's own Deserialize. Key names and
 * encodings must therefore stay the same in Serialize and Deserialize.
 */
#include "FileLinkData.h"

#include "CoopUtils.h"

#include <qvl/Result.h>

#include <QFileInfo>

namespace coop {

using namespace filelink;

int CSeparateFileLinkData::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<ISeparateFileLinkData>(ISeparateFileLinkData::IID(), this),
                                qvl::QueryPart<ISeparateFileLinkData>(qvl::IObject::IID(), this),
                                qvl::QueryPart<ISeparateFileLinkData>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::ISerializable>(qvl::ISerializable::IID(), this)});
}

int CSeparateFileLinkData::InitFromFile(const char* path)
{
    QVL_CHECK_PRECOND(path != nullptr);
    const QFileInfo file(QString::fromUtf8(path));
    QVL_RETURN_FAIL_IF(!file.isFile());
    // The whole size: stones' videos run past 4 GiB.
    m_fileSize = coop::GetFileSize(path);
    // An empty file is refused just like one whose size cannot be read.
    QVL_RETURN_FAIL_IF(m_fileSize <= 0);
    // Only the name is kept, without its folder.
    m_fileName = file.fileName();
    m_fileChecksum = ComputeFileMd5Hex(file.filePath());
    return 0;
}

int CSeparateFileLinkData::Serialize(qvl::ISerializer* serializer)
{
    QVL_CHECK_PRECOND(serializer != nullptr);
    // Base64 keeps the stored text plain ASCII whatever characters the file name holds.
    QVL_FORWARD_FAILURE(serializer->WriteString("fileName", ToBase64(m_fileName).c_str()));
    // Written as decimal text, so a size such as 5000000000, too large for 32 bits, passes
    // unchanged.
    QVL_FORWARD_FAILURE(serializer->WriteString("fileSize", std::to_string(m_fileSize).c_str()));
    // An empty checksum is left out altogether, and Deserialize accepts data without one.
    if (!m_fileChecksum.isEmpty())
        QVL_FORWARD_FAILURE(serializer->WriteString("fileChecksum", m_fileChecksum.toUtf8().constData()));
    return 0;
}

int CSeparateFileLinkData::Deserialize(qvl::IDeserializer* deserializer)
{
    QVL_CHECK_PRECOND(deserializer != nullptr);
    qvl::Ref<qvl::IString> name;
    QVL_FORWARD_FAILURE(deserializer->ReadString("fileName", name.OutParam()));
    QVL_RETURN_FAIL_IF(!name || name->GetString() == nullptr);
    m_fileName = FromBase64(name->GetString());
    qvl::Ref<qvl::IString> size;
    QVL_FORWARD_FAILURE(deserializer->ReadString("fileSize", size.OutParam()));
    QVL_RETURN_FAIL_IF(!size || size->GetString() == nullptr);
    bool isNumber = false;
    // Parsed as unsigned first, so that the range can be tested before the cast:
    // 9223372036854775807 is accepted, while 9223372036854775808 still parses but is refused
    // below.
    const qulonglong parsed = QString::fromUtf8(size->GetString()).toULongLong(&isNumber, 10);
    // A size past what a signed 64-bit number holds is no size either.
    if (!isNumber || parsed > static_cast<qulonglong>(INT64_MAX)) {
        // Reset so that a failed read does not leave an earlier size in the object.
        m_fileSize = 0;
        QVL_RETURN_FAIL_IF(true);
    }
    m_fileSize = static_cast<int64_t>(parsed);
    int status = 0;
    if (std::optional<std::string> checksum = ReadText(deserializer, "fileChecksum", &status))
        m_fileChecksum = QString::fromStdString(*checksum);
    return 0;
}

// The id is taken from the deserializer, so the data and the class that reads it back cannot name
// different formats.
int CSeparateFileLinkData::GetFormatId(qvl::IString** out)
{
    qvl::Ref<CSeparateFileLinkDataDeserializer> deserializer;
    QVL_FORWARD_FAILURE(CSeparateFileLinkDataDeserializer::GetInstance(&deserializer));
    return deserializer->GetFormatId(out);
}

int CSeparateFileLinkDataDeserializer::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<qvl::IDeserializable>(qvl::IDeserializable::IID(), this),
                                qvl::QueryPart<qvl::IDeserializable>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IObject::IID(), this)});
}

int CSeparateFileLinkDataDeserializer::GetFormatId(qvl::IString** out)
{
    return HandOutString(kSeparateFileLinkDataFormat, out);
}

int CSeparateFileLinkDataDeserializer::Deserialize(qvl::IDeserializer* deserializer, qvl::IObject** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    qvl::Ref<CSeparateFileLinkData> file(new CSeparateFileLinkData);
    // A failure returns here before the out pointer is written, and the half-read object is
    // released with its Ref. On success Detach passes the reference to the caller, who must
    // release it.
    QVL_FORWARD_FAILURE(file->Deserialize(deserializer));
    *out = qvl::Ref<ISeparateFileLinkData>(static_cast<ISeparateFileLinkData*>(file.Get())).Detach();
    return 0;
}

}  // namespace coop
