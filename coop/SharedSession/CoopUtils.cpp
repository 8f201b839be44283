/*
 * Holds stateless helpers that the cooperative mode shares: text checks, slot identifiers,
 * membership tests, file measures, cache paths and lookups of rooms. Most build on one another in
 * short chains: the tab test asks the view test for each view, the cache path is built from
 * checked names and then tested for its place, and the slot lookup starts from the room lookup.
 * Failure is told by the return value, as false, 0, an empty string or list, or a null reference,
 * so callers test the result.
 */
#include "CoopUtils.h"

#include <qvl/interfaces/ICollection.h>
#include <qvl/utils/FileSystem.h>
#include <qvl/utils/TextEncoding.h>
#include <qvl/utils/Utilities.h>

#include <vk/IViewTab.h>
#include <vk/client/IDataView.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <unistd.h>

namespace coop {

bool IsValidEmail(const char* text)
{
    if (text == nullptr)
        return false;
    const std::string email(text);
    // Plain ranges are compared instead of a library character test, so the locale has no say in
    // what counts as a letter.
    if (email.empty() || !((email[0] >= 'a' && email[0] <= 'z') || (email[0] >= 'A' && email[0] <= 'Z')))
        return false;
    const size_t at = email.rfind('@');
    const size_t dot = email.rfind('.');
    return at != std::string::npos && dot != std::string::npos && dot > at && dot + 1 < email.size();
}

std::string IntToString(int value) { return std::to_string(value); }

// View 2 and layer 5 give "2_5", which ParseLayerSlotId turns back into 2 and 5. A change to the
// separator must be made in both.
std::string MakeLayerSlotId(int view, int layer) { return IntToString(view) + "_" + IntToString(layer); }

bool ParseLayerSlotId(const QString& text, int* view, int* layer)
{
    // Empty parts are kept so that stray separators are refused: "3__4" gives three parts, where
    // skipping empty ones would leave a valid-looking pair. "3_" gives two parts, and the empty
    // second one then fails as a number.
    const QStringList parts = text.split('_', Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() != 2)
        return false;
    bool firstRead = false, secondRead = false;
    // Both numbers are read before either output is written. A part too large for an int also
    // fails, as in "3000000000_1". The bare index "3" never gets here, having one part only.
    const int first = parts[0].toInt(&firstRead, 10);
    const int second = parts[1].toInt(&secondRead, 10);
    if (!firstRead || !secondRead)
        return false;
    *view = first;
    *layer = second;
    return true;
}

bool IsObjectInDataView(qvl::IObject* object, ICooperable* cooperable)
{
    if (object == nullptr || cooperable == nullptr)
        return false;
    // Both sides are compared as ICooperable pointers, since one object can have different
    // addresses for its different interfaces.
    if (qvl::QueryRef<ICooperable>(object).Get() == cooperable)
        return true;
    const qvl::Ref<vk::IDataView2> view = qvl::QueryRef<vk::IDataView2>(object);
    qvl::Ref<qvl::ICollection> layers;
    if (!view || view->GetLayers(layers.OutParam()) < 0 || !layers)
        return false;
    // An item that yields no ICooperable gives null and cannot match, because cooperable is known
    // to be non-null here.
    for (int index = 0; index < layers->GetCount(); ++index)
        if (layers->GetItemRef<ICooperable>(index).Get() == cooperable)
            return true;
    return false;
}

bool IsObjectInViewTab(qvl::IObject* tab, ICooperable* cooperable)
{
    if (tab == nullptr || cooperable == nullptr)
        return false;
    if (qvl::QueryRef<ICooperable>(tab).Get() == cooperable)
        return true;
    const qvl::Ref<vk::IViewTab> viewTab = qvl::QueryRef<vk::IViewTab>(tab);
    if (!viewTab)
        return false;
    // Goes from the tab through its views to their layers. A view that cannot be fetched is passed
    // over and the search goes on with the next.
    for (int index = 0; index < viewTab->GetViewsCount(); ++index) {
        qvl::Ref<qvl::IObject> view;
        if (viewTab->GetView(index, view.OutParam()) >= 0 && IsObjectInDataView(view.Get(), cooperable))
            return true;
    }
    return false;
}

// A result of 0 does not tell a missing file from an empty one; a caller that needs the difference
// must ask separately.
int64_t GetFileSize(const std::string& path)
{
    const QFileInfo info(QString::fromStdString(path));
    return info.exists() ? static_cast<int64_t>(info.size()) : 0;
}

QString ComputeFileMd5Hex(const QString& path)
{
    // Only a regular file is read, so that a FIFO or a device named by a
    // link never blocks or runs on without end.
    const int descriptor = FileSystem::OpenRegularFile(path.toStdString());
    if (descriptor < 0)
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    // Reading in pieces of 64 KiB keeps memory use the same for a file of any size, and a piece's
    // length fits the int that addData takes.
    char buffer[1 << 16];
    bool failed = false;
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got == 0)
            break;
        // A read interrupted by a signal is simply tried again. Any other error ends the loop, but
        // still passes the close below.
        if (got < 0) {
            failed = errno != EINTR;
            if (failed)
                break;
            continue;
        }
        hash.addData(buffer, static_cast<int>(got));
    }
    ::close(descriptor);
    // After a read error the digest would cover only part of the file, so it is withheld. An empty
    // file still gives 32 digits, which keeps an empty result as the sign of failure.
    return failed ? QString() : QString::fromLatin1(hash.result().toHex());
}

QString GetCacheFolder()
{
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::CacheLocation);
    if (!locations.isEmpty())
        return locations.first();
    return QString::fromStdString(Utilities::GetModuleDirectory());
}

bool IsPlainName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // The explicit length 3 is needed: without it the string would end at the NUL, and a name with
    // a NUL byte would pass. The backslash is refused as well, on every platform.
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool IsPathBelow(const QString& folder, const QString& path)
{
    const QString base = QDir::cleanPath(folder);
    const QString cleaned = QDir::cleanPath(path);
    // The added "/" keeps out siblings that share a prefix: "/c/coop2/x" is not below "/c/coop".
    // Cleaning comes first, so "/c/coop/../x" is compared as "/c/x" and refused. Only text is
    // compared, so neither path has to exist.
    return cleaned.startsWith(base + "/") && cleaned.size() > base.size() + 1;
}

QString RoomFileCachePath(const QString& cacheRoot, const std::string& email, const std::string& groupId,
                          const std::string& fileName)
{
    if (email.empty() || !IsPlainName(groupId) || !IsPlainName(fileName))
        return QString();
    // The standard Base64 alphabet holds "/", which only adds a folder level
    // below "coop"; writer and readers build the same path, and stored
    // caches keep their layout.
    const QString relative = QStringLiteral("coop/") + QString::fromStdString(Base64Encode(email)) + "/" +
                             QString::fromStdString(groupId) + "/" + QString::fromStdString(fileName);
    const QString path = QDir::cleanPath(QDir(cacheRoot).filePath(relative));
    // Tests the finished path once more, whatever the parts were. The folder named here must stay
    // the same as the prefix of the relative path, or each path would be refused.
    return IsPathBelow(QDir(cacheRoot).filePath("coop"), path) ? path : QString();
}

std::vector<qvl::Ref<IRoomFile>> FilesOfList(IRoomFileList* list)
{
    std::vector<qvl::Ref<IRoomFile>> files;
    int count = 0;
    if (list == nullptr || list->GetCount(&count) < 0)
        return files;
    // Entries that cannot be fetched are left out, so the result can be shorter than the count,
    // and a position in it need not be the index in the list.
    for (int index = 0; index < count; ++index) {
        qvl::Ref<IRoomFile> file;
        if (list->GetAt(static_cast<unsigned>(index), file.OutParam()) >= 0 && file)
            files.push_back(file);
    }
    return files;
}

qvl::Ref<IRoom> FindRoomById(ICooperativeClient* client, const std::string& roomId)
{
    qvl::Ref<IRoomList> rooms;
    qvl::Ref<IRoom> room;
    // The result of FindById is not looked at: the reference stays null unless the call fills it,
    // and null is the answer for an unknown room.
    if (client != nullptr && client->GetRoomList(rooms.OutParam()) >= 0 && rooms)
        rooms->FindById(roomId.c_str(), room.OutParam());
    return room;
}

qvl::Ref<ICoopEntitySlotList> RoomSlotsById(ICooperativeClient* client, const std::string& roomId)
{
    qvl::Ref<IRoom> room = FindRoomById(client, roomId);
    qvl::Ref<ICoopEntitySlotList> list;
    // Drops whatever a failed call may have left in the reference, so that a non-null list means
    // success.
    if (room && room->GetSlots(list.OutParam()) < 0)
        list = nullptr;
    return list;
}

}  // namespace coop
