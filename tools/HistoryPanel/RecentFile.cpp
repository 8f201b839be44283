/*
 * Holds one recent-files entry as a folder and the names of the files in it. SetFile, SetFiles or
 * Deserialize fill the entry and set m_valid only once it is complete; the menu text, the
 * comparison and Serialize refuse an entry that is not. Full paths are put together again, as
 * folder plus name, when the files are loaded through the intake hub. Strings and collections for
 * callers are made by the plug-in class.
 */
#include "RecentFile.h"

#include "RecentFilesPlugin.h"

#include <qvl/helpers/Ref.h>
#include <vk/IData.h>

#include <QFileInfo>

using namespace qvl;

namespace {

// Folds a missing string object and a string without text into one null, so callers need a single
// test.
const char* Text(IString* s) { return s != nullptr ? s->GetString() : nullptr; }

// The folder part as QFileInfo gives it, with "/" appended, and the name.
void Split(const char* path, std::string* folder, std::string* name)
{
    // Works on the text alone, so the file need not exist. "/data/a.stl" gives "/data/" and
    // "a.stl"; a bare "a.stl" gives "./", since QFileInfo reports its path as ".".
    const QFileInfo info(QString::fromUtf8(path));
    *folder = info.path().toStdString();
    if (!folder->empty())
        folder->push_back('/');
    *name = info.fileName().toStdString();
}

}  // namespace

int CRecentFile::QueryInterface(const char* id, void** out)
{
    using vk::client::IRecentFile;
    return QueryFromTable(
        id, out,
        {QueryPart<IRecentFile>(IRecentFile::IID(), this), QueryPart<IRecentFile>(IObject::IID(), this),
         QueryPart<IRecentFile>(IObjectBase::IID(), this), QueryPart<ISerializable>(ISerializable::IID(), this)});
}

int CRecentFile::SetFile(IString* path)
{
    // Checked before anything is changed, so a null or empty path leaves the former entry intact.
    QVL_CHECK_PRECOND_AT(path != nullptr && Text(path) != nullptr && *Text(path) != '\0', CRecentFile::kCheckSource,
                         __LINE__);
    m_names.clear();
    m_valid = false;
    std::string name;
    Split(Text(path), &m_folder, &name);
    m_names.push_back(name);
    m_valid = true;
    return STATUS_OK;
}

int CRecentFile::SetFiles(ICollection* paths)
{
    QVL_CHECK_PRECOND_AT(paths != nullptr && paths->GetCount() > 0, CRecentFile::kCheckSource, __LINE__);
    // The first path sets the folder the others are measured against, and clears the names of the
    // former entry.
    QVL_FORWARD_FAILURE_AT(SetFile(paths->GetItemRef<IString>(0).Get()), CRecentFile::kCheckSource, __LINE__);
    // SetFile has just marked the entry valid; that is taken back until the remaining paths are
    // in, so a failure in the loop leaves an entry that refuses to be shown or stored.
    m_valid = false;
    if (paths->GetCount() == 1) {
        m_valid = true;
        return STATUS_OK;
    }
    for (int i = 1; i < paths->GetCount(); ++i) {
        Ref<IString> path = paths->GetItemRef<IString>(i);
        QVL_RETURN_FAIL_IF_AT(!path || Text(path.Get()) == nullptr, CRecentFile::kCheckSource, __LINE__);
        std::string folder;
        std::string name;
        Split(Text(path.Get()), &folder, &name);
        // One entry has one folder. "/data/a.stl" with "/data/b.stl" passes, with "/other/b.stl"
        // it fails. The folders are compared as text, so two spellings of the same folder count as
        // different.
        QVL_RETURN_FAIL_IF_AT(folder != m_folder, CRecentFile::kCheckSource, __LINE__);
        m_names.push_back(name);
    }
    m_valid = true;
    return STATUS_OK;
}

int CRecentFile::GetFolder(IString** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, CRecentFile::kCheckSource, __LINE__);
    return CRecentFilesPlugin::NewString(m_folder, out);
}

int CRecentFile::GetFileCount(int* out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, CRecentFile::kCheckSource, __LINE__);
    *out = static_cast<int>(m_names.size());
    return STATUS_OK;
}

int CRecentFile::GetFileName(unsigned index, IString** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, CRecentFile::kCheckSource, __LINE__);
    // The index is unsigned, so this one test covers the whole range: with two names, 0 and 1 pass
    // and 2 fails.
    QVL_RETURN_FAIL_IF_AT(index >= m_names.size(), CRecentFile::kCheckSource, __LINE__);
    return CRecentFilesPlugin::NewString(m_names[index], out);
}

int CRecentFile::GetDisplayName(IString** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, CRecentFile::kCheckSource, __LINE__);
    // An entry without names (only a hand-edited stored list gives one) has
    // nothing to show.
    QVL_RETURN_FAIL_IF_AT(!m_valid || m_names.empty(), CRecentFile::kCheckSource, __LINE__);
    // A single file shows as "/data/a.stl"; a, b and c in that folder show as "/data/a.stl ...
    // c.stl (3 files)", naming just the first and the last.
    std::string text = m_folder + m_names.front();
    if (m_names.size() != 1)
        text += " ... " + m_names.back() + " (" + std::to_string(m_names.size()) + " files)";
    return CRecentFilesPlugin::NewString(text, out);
}

// Compares through the other entry's interface, so any implementation will do. Folder, count and
// names must agree in order: the same files listed in another order are not equal. The status
// tells whether the comparison worked, and out holds its result.
int CRecentFile::IsEqual(vk::client::IRecentFile* other, bool* out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(other, CRecentFile::kCheckSource, __LINE__);
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, CRecentFile::kCheckSource, __LINE__);
    if (!m_valid)
        return STATUS_FAIL;
    *out = false;
    Ref<IString> folder;
    other->GetFolder(folder.OutParam());
    QVL_RETURN_FAIL_IF_NULL_AT(Text(folder.Get()), CRecentFile::kCheckSource, __LINE__);
    if (m_folder != Text(folder.Get()))
        return STATUS_OK;
    int count = 0;
    // A count that cannot be read becomes zero, which never equals that of a valid entry, as those
    // have at least one name.
    if (other->GetFileCount(&count) < 0)
        count = 0;
    // Past this point the counts agree, so the indices used below are in range for both entries.
    if (static_cast<size_t>(count) != m_names.size())
        return STATUS_OK;
    for (size_t i = 0; i < m_names.size(); ++i) {
        Ref<IString> name;
        other->GetFileName(static_cast<unsigned>(i), name.OutParam());
        QVL_RETURN_FAIL_IF_NULL_AT(Text(name.Get()), CRecentFile::kCheckSource, __LINE__);
        if (m_names[i] != Text(name.Get()))
            return STATUS_OK;
    }
    *out = true;
    return STATUS_OK;
}

int CRecentFile::LoadFiles(vk::IData** out)
{
    Ref<vk::IIntakeHub2> hub = CRecentFilesPlugin::IntakeHub();
    QVL_RETURN_FAIL_IF_NULL_AT(hub, CRecentFile::kCheckSource, __LINE__);
    Ref<vk::IData> data;
    // One file and several take different hub calls: a single path goes as text, several go as a
    // collection in stored order.
    if (m_names.size() == 1) {
        // The joined path is a temporary that lasts until the call returns, so its text is valid
        // only during LoadData.
        QVL_FORWARD_FAILURE_AT(hub->LoadData((m_folder + m_names.front()).c_str(), data.OutParam()),
                               CRecentFile::kCheckSource, __LINE__);
    } else {
        Ref<ICollection> paths;
        QVL_FORWARD_FAILURE_AT(CRecentFilesPlugin::NewCollection(paths.OutParam()), CRecentFile::kCheckSource,
                               __LINE__);
        QVL_RETURN_FAIL_IF_NULL_AT(paths, CRecentFile::kCheckSource, __LINE__);
        for (const std::string& name : m_names) {
            Ref<IString> path;
            QVL_FORWARD_FAILURE_AT(CRecentFilesPlugin::NewString(m_folder + name, path.OutParam()),
                                   CRecentFile::kCheckSource, __LINE__);
            QVL_FORWARD_FAILURE_AT(paths->Add(path.Get()), CRecentFile::kCheckSource, __LINE__);
        }
        QVL_FORWARD_FAILURE_AT(hub->LoadMultiData(paths.Get(), data.OutParam()), CRecentFile::kCheckSource, __LINE__);
    }
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, CRecentFile::kCheckSource, __LINE__);
    *out = data.Detach();
    return STATUS_OK;
}

int CRecentFile::GetFormatId(IString** out)
{
    Ref<IString> id;
    CRecentFilesPlugin::NewString(kFormatId, id.OutParam());
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, CRecentFile::kCheckSource, __LINE__);
    *out = id.Detach();
    return STATUS_OK;
}

int CRecentFile::Serialize(ISerializer* writer)
{
    // An incomplete entry is refused before anything is written. The keys and their order here
    // must match those in Deserialize.
    QVL_CHECK_PRECOND_AT(m_valid, CRecentFile::kCheckSource, __LINE__);
    QVL_RETURN_EPOINTER_IF_NULL_AT(writer, CRecentFile::kCheckSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(writer->WriteString("Folder", m_folder.c_str()), CRecentFile::kCheckSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(writer->BeginArray("FileNames"), CRecentFile::kCheckSource, __LINE__);
    for (const std::string& name : m_names)
        QVL_FORWARD_FAILURE_AT(writer->WriteStringElement(name.c_str()), CRecentFile::kCheckSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(writer->EndArray(), CRecentFile::kCheckSource, __LINE__);
    return STATUS_OK;
}

int CRecentFile::Deserialize(IDeserializer* reader)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(reader, CRecentFile::kCheckSource, __LINE__);
    // Invalidated first, so a failure at any later read leaves the entry marked unusable instead
    // of half old and half new.
    m_valid = false;
    m_names.clear();
    Ref<IString> folder;
    QVL_FORWARD_FAILURE_AT(reader->ReadString("Folder", folder.OutParam()), CRecentFile::kCheckSource, __LINE__);
    QVL_RETURN_FAIL_IF_AT(Text(folder.Get()) == nullptr, CRecentFile::kCheckSource, __LINE__);
    // Taken as stored, with the trailing slash Serialize wrote; it is not split again, and the
    // names are appended to it directly.
    m_folder = Text(folder.Get());
    int count = 0;
    // The reader's count drives the loop. A count of zero reads no names and is caught by the
    // check after EndArray.
    QVL_FORWARD_FAILURE_AT(reader->BeginArray("FileNames", &count), CRecentFile::kCheckSource, __LINE__);
    for (int i = 0; i < count; ++i) {
        Ref<IString> name;
        QVL_FORWARD_FAILURE_AT(reader->ReadStringElement(name.OutParam()), CRecentFile::kCheckSource, __LINE__);
        QVL_RETURN_FAIL_IF_AT(Text(name.Get()) == nullptr, CRecentFile::kCheckSource, __LINE__);
        m_names.push_back(Text(name.Get()));
    }
    QVL_FORWARD_FAILURE_AT(reader->EndArray(), CRecentFile::kCheckSource, __LINE__);
    // An entry must name at least one file; a stored one without is refused
    // here rather than shown as an empty menu text later.
    QVL_RETURN_FAIL_IF_AT(m_names.empty(), CRecentFile::kCheckSource, __LINE__);
    m_valid = true;
    return STATUS_OK;
}
