// All room files of one group, and the exported factory that makes them.
#pragma once

#include "CoopShared.h"

#include <coop/ICooperativeClient.h>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/helpers/UserDataContainer.h>

namespace coop {

// A group id fixed at construction together with a list that starts empty and is filled through
// Files().
class CCombinedRoomFile : public ICombinedRoomFile,
                          public qvl::IUserDataContainer,
                          public qvl::UserDataContainerImpl,
                          public qvl::ObjectImpl {
public:
    explicit CCombinedRoomFile(std::string groupId);
    QVL_IMPLEMENT_OBJECT(CCombinedRoomFile)
    QVL_IMPLEMENT_USER_DATA_CONTAINER()
    int QueryInterface(const char* id, void** out) override;
    int GetFileList(IRoomFileList** out) override;
    int GetGroupId(qvl::IString** out) override;
    // Equal means the same group and lists that compare equal; IsSameGroup looks at the id alone.
    int IsEqual(ICombinedRoomFile* other, bool* out) override;
    int IsSameGroup(ICombinedRoomFile* other, bool* out) override;

    // A borrowed pointer: no reference is added, so it is good while this object lives. The
    // factory fills the list through it before handing the object out.
    IRoomFileList* Files() { return m_files.Get(); }

private:
    std::string m_groupId;
    qvl::Ref<IRoomFileList> m_files;
};

// Adds no fields to those of its bases, so one call to CreateCombinedRoomFile leaves nothing
// behind for the next.
class CCombinedRoomFileFactory : public ICombinedRoomFileFactory,
                                 public qvl::IImportsContainer,
                                 public qvl::Singleton<CCombinedRoomFileFactory, ICombinedRoomFileFactory>,
                                 public qvl::ImportsContainerImpl<CCombinedRoomFileFactory>,
                                 public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CCombinedRoomFileFactory)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CCombinedRoomFileFactory)
    int QueryInterface(const char* id, void** out) override;
    // roomFiles must hold at least one item, and each must answer to IRoomFile.
    int CreateCombinedRoomFile(const char* groupId, qvl::ICollection* roomFiles, ICombinedRoomFile** out) override;
};

}  // namespace coop
