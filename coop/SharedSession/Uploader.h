// Puts the local files of the master's data objects on the cooperative
// server, so that the other members of the room can fetch them. The upload
// of a whole room can take minutes, so it runs on a worker thread behind the
// helper library's progress dialog while the GUI thread goes on.
#pragma once

#include "IUploaderToCooperativeServer.h"

#include <coop/ICooperativeClient.h>

#include <qvl/ObjectImpl.h>

#include <qvl/helpers/Ref.h>

#include <atomic>
#include <string>
#include <vector>

class IProgressReporter;

namespace coop {

// The files of one data object; an object that is a file link is uploaded
// under its own name, every other file under the last part of its path.
struct UploadObject {
    std::vector<std::string> paths;
    std::string uploadName;
};

using UploadedFiles = std::vector<std::vector<qvl::Ref<IRoomFile>>>;

// Cancel pressed, or this user is no longer the room's master.
constexpr int kUploadStopped = -101;

// The upload itself, on the calling thread: one room file per path, the
// files of one object in one group, progress after each file. 0 with one
// list of room files per object; kUploadStopped; the client's code of a
// failed upload; -1 for an answer without a whole room file.
int RunUploadJob(ICooperativeClient* client, const std::string& roomId, const std::vector<UploadObject>& objects,
                 IProgressReporter* reporter, UploadedFiles* result);

// The file paths of a data object: all files of multi-file data, else its
// one file. Gives paths, or null when the object is no file data or gives no
// path list or file name, so that callers check it as the missing path
// list.
std::vector<std::string>* FilePathsOf(qvl::IObject* object, std::vector<std::string>* paths);

// The uploader of one room. GUI thread only: each upload runs RunUploadJob on
// a worker thread behind the helper library's progress dialog, and the
// result is handed out only when the whole run succeeded.
class CUploader : public IUploaderToCooperativeServer, public qvl::ObjectImpl {
public:
    CUploader(ICooperativeClient* client, IRoom* room);
    ~CUploader();

    QVL_IMPLEMENT_OBJECT(CUploader)
    int QueryInterface(const char* id, void** out) override;

    int Upload(qvl::ICollection* objects, qvl::ICollection** out) override;
    int UploadObject(qvl::IObject* object, qvl::ICollection** out) override;
    int RequestStop() override;

private:
    int Run(const std::vector<qvl::Ref<qvl::IObject>>& objects, qvl::ICollection** out);

    qvl::WeakRef<ICooperativeClient> m_client;
    qvl::Ref<IRoom> m_room;
    std::atomic<int> m_stopRequested{0};
};

}  // namespace coop
