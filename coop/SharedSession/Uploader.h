// Puts the local files of the master's data objects on the cooperative
// server, so that the other members of the room can fetch them. The upload
// of a whole room can take minutes, so it runs on a worker thread behind the
// helper library's progress dialog while the GUI thread goes on.
#pragma once

#include <coop/ICooperativeClient.h>

#include <qvl/helpers/Ref.h>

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

class CUploader {
public:
    CUploader(ICooperativeClient* client, std::string roomId) : m_client(client), m_roomId(std::move(roomId)) {}
    // GUI thread only: runs RunUploadJob on a worker thread with the progress
    // dialog; the result is handed out only when the whole run succeeded.
    int Upload(const std::vector<UploadObject>& objects, UploadedFiles* result);

private:
    qvl::Ref<ICooperativeClient> m_client;
    std::string m_roomId;
};

}  // namespace coop
