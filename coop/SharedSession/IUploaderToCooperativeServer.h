// The uploader of the cooperative mode: it puts the local files of data
// objects on the cooperative server, one group of room files per object, so
// that the other members of a room can fetch them.
#pragma once

#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/IObject.h>

namespace coop {

struct IUploaderToCooperativeServer : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.cooplib.IUploaderToCooperativeServer/1.0")
    // Uploads every object's files; *out (AddRef'd) holds one collection of
    // IRoomFile records per object, in the order of the input. -7 for a null
    // argument, -101 when cancelled or no longer the room's master.
    virtual int Upload(qvl::ICollection* objects, qvl::ICollection** out) = 0;
    // The same for one object; *out is the collection of its room files.
    virtual int UploadObject(qvl::IObject* object, qvl::ICollection** out) = 0;
    // Records a request to stop.
    virtual int RequestStop() = 0;

protected:
    ~IUploaderToCooperativeServer() = default;
};

}  // namespace coop
