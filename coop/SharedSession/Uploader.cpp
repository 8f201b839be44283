#include "Uploader.h"

#include "RoomFile.h"

#include <qvl/utils/BackgroundWorker.h>

namespace coop {

namespace {

bool StillMaster(ICooperativeClient* client, const std::string& roomId)
{
    qvl::Ref<IUserInRoom> me;
    return client->GetThisUserInRoom(roomId.c_str(), me.OutParam()) >= 0 && me && me->GetRole() == kRoleMaster;
}

}  // namespace

int RunUploadJob(ICooperativeClient* client, const std::string& roomId, const std::vector<UploadObject>& objects,
                 IProgressReporter* reporter, UploadedFiles* result)
{
    if (client == nullptr || reporter == nullptr || result == nullptr)
        return -7;
    int total = 0;
    for (const UploadObject& object : objects)
        total += static_cast<int>(object.paths.size());
    reporter->SetText(QStringLiteral("Uploading files..."));
    reporter->SetMaximumProgress(total);
    UploadedFiles uploaded;
    int done = 0;
    for (const UploadObject& object : objects) {
        std::vector<qvl::Ref<IRoomFile>> files;
        std::string groupId;
        for (const std::string& path : object.paths) {
            // A user who is no longer master sends nothing more.
            if (reporter->IsCancelled() || !StillMaster(client, roomId))
                return kUploadStopped;
            qvl::Ref<IHTTPResponse> reply;
            qvl::Ref<IRoomFile> file;
            // Every further file of an object joins the group the server
            // gave its first file.
            const int sent = client->UploadFile(path.c_str(), groupId.empty() ? nullptr : groupId.c_str(),
                                                object.uploadName.empty() ? nullptr : object.uploadName.c_str(),
                                                reply.OutParam(), file.OutParam());
            if (sent < 0)
                return sent;
            bool success = false;
            RoomFileTexts texts;
            if (!reply || reply->IsSuccess(&success) < 0 || !success || !ReadRoomFile(file.Get(), &texts))
                return -1;
            groupId = texts.groupId;
            reporter->SetProgress(++done);
            files.push_back(file);
            if (!StillMaster(client, roomId))
                return kUploadStopped;
        }
        uploaded.push_back(std::move(files));
    }
    *result = std::move(uploaded);
    return 0;
}

int CUploader::Upload(const std::vector<UploadObject>& objects, UploadedFiles* result)
{
    if (result == nullptr)
        return -7;
    CBackgroundWorker worker;
    UploadedFiles files;
    const int run = worker.Run(
        [&](IProgressReporter* reporter) { return RunUploadJob(m_client.Get(), m_roomId, objects, reporter, &files); });
    if (run < 0)
        return run;
    *result = std::move(files);
    return 0;
}

}  // namespace coop
