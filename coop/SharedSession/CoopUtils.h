// The small shared rules of the cooperative mode: which e-mail addresses are
// accepted, how slot identifiers of views and layers are written and read,
// how a local file is measured and checksummed, and where a room file lies
// in the local cache, and which view or tab a shared item belongs to.
#pragma once

#include <coop/ICooperativeClient.h>
#include <qvl/helpers/Ref.h>
#include <vk/client/ICooperable.h>

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace coop {

// An address that begins with an ASCII letter and whose last "." comes
// after its last "@" and before its last byte; nothing else is asked of it.
bool IsValidEmail(const char* text);

std::string IntToString(int value);
// A layer's slot: the view index and the layer index joined by "_".
std::string MakeLayerSlotId(int view, int layer);
// Exactly two decimal parts around one "_"; the outputs are left alone
// otherwise.
bool ParseLayerSlotId(const QString& text, int* view, int* layer);

// Whether the cooperable is the object's own, or that of a layer in the
// object's layer collection when the object is a data view; false for null.
bool IsObjectInDataView(qvl::IObject* object, ICooperable* cooperable);
// Whether the cooperable is the tab's own, or belongs to one of its views
// as IsObjectInDataView tells; false for null.
bool IsObjectInViewTab(qvl::IObject* tab, ICooperable* cooperable);

// The whole size in bytes, 0 for a missing file: files of stones run past
// 4 GiB, so the size is never cut to 32 bits.
int64_t GetFileSize(const std::string& path);
// MD5 of the whole content as 32 lower-case hexadecimal digits; empty when
// the path is not a regular file that can be read.
QString ComputeFileMd5Hex(const QString& path);

// The first standard cache location, or the folder of the running module.
QString GetCacheFolder();
// True when a server-supplied name can be one folder or file name below the
// cache: not empty, not "." or "..", without a separator or a NUL byte.
bool IsPlainName(const std::string& name);
// root/coop/<Base64 of the e-mail>/<group id>/<file name>, cleaned. Empty
// when the group id or the file name is not a plain name or the e-mail is
// empty, so that no server-supplied text leads outside the cache.
QString RoomFileCachePath(const QString& cacheRoot, const std::string& email, const std::string& groupId,
                          const std::string& fileName);
// True when path, once cleaned, lies strictly below folder.
bool IsPathBelow(const QString& folder, const QString& path);

// The files of a room's or a group's file list, in its order; none for a
// null list.
std::vector<qvl::Ref<IRoomFile>> FilesOfList(IRoomFileList* list);

// The room of that id as the client lists it now; null when it has none.
qvl::Ref<IRoom> FindRoomById(ICooperativeClient* client, const std::string& roomId);
// That room's slot list as the client knows it now; null without the room or
// its list.
qvl::Ref<ICoopEntitySlotList> RoomSlotsById(ICooperativeClient* client, const std::string& roomId);

}  // namespace coop
