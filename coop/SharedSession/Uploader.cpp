#include "Uploader.h"

#include "CoopShared.h"
#include "RoomFile.h"
#include "SharedSession.h"

#include <qvl/Result.h>
#include <qvl/helpers/Logger.h>

#include <qvl/utils/BackgroundWorker.h>

namespace coop {

namespace {

// 0 while this user is the room's master, kUploadStopped once not, -1 when
// the user is not in the room at all.
int MasterCheck(ICooperativeClient* client, const std::string& roomId)
{
    qvl::Ref<IUserInRoom> me;
    client->GetThisUserInRoom(roomId.c_str(), me.OutParam());
    QVL_RETURN_FAIL_IF_NULL(me.Get());
    if (me->GetRole() == kRoleMaster)
        return 0;
    QVL_LOG_WARN(CSharedSession) << "User role is not master -> stop uploading";
    return kUploadStopped;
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
            if (reporter->IsCancelled())
                return kUploadStopped;
            QVL_LOG_DEBUG(CSharedSession) << "Begin upload file: " << path;
            qvl::Ref<IHTTPResponse> reply;
            qvl::Ref<IRoomFile> file;
            // Every further file of an object joins the group the server
            // gave its first file.
            const int sent = client->UploadFile(path.c_str(), groupId.empty() ? nullptr : groupId.c_str(),
                                                object.uploadName.empty() ? nullptr : object.uploadName.c_str(),
                                                reply.OutParam(), file.OutParam());
            if (sent < 0) {
                QVL_LOG_WARN(CSharedSession) << "Failed to uploaded: " << path;
                return sent;
            }
            QVL_LOG_DEBUG(CSharedSession) << "Successfully uploaded file: " << path;
            QVL_RETURN_FAIL_IF_NULL(reply.Get());
            bool success = false;
            reply->IsSuccess(&success);
            if (!success) {
                int status = 0;
                qvl::Ref<qvl::IString> content;
                reply->GetStatusCode(&status);
                reply->GetContent(content.OutParam());
                QVL_LOG_ERROR(CSharedSession)
                    << "Uploading error\nStatus code: " << status << "\nContent: " << TextOf(content.Get());
                return -1;
            }
            RoomFileTexts texts;
            QVL_RETURN_FAIL_IF(!ReadRoomFile(file.Get(), &texts));
            groupId = texts.groupId;
            reporter->SetProgress(++done);
            files.push_back(file);
            if (const int master = MasterCheck(client, roomId); master != 0)
                return master;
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
