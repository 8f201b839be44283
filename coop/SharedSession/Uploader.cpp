/*
 * Sends the files of data objects to a room and gives the room files back grouped by object.
 * Upload and UploadObject both end in Run, which first turns the objects into plain path lists
 * with FilePathsOf and then lets a background worker execute RunUploadJob on them. The job sends
 * one file at a time and gives up at the first failure, on cancel or when the user is no longer
 * master. Run wraps the finished lists in nested collections, in the order of the objects.
 */
#include "Uploader.h"

#include "CoopShared.h"
#include "FileLinkData.h"
#include "RoomFile.h"
#include "SharedSession.h"

#include <qvl/Result.h>
#include <qvl/helpers/Logger.h>
#include <vk/IData.h>

#include <qvl/utils/BackgroundWorker.h>

namespace coop {

namespace {

// 0 while this user is the room's master, kUploadStopped once not, -1 when
// the user is not in the room at all.
int MasterCheck(ICooperativeClient* client, const std::string& roomId)
{
    // The result of the call is not looked at: a null user is what counts as failure.
    qvl::Ref<IUserInRoom> me;
    client->GetThisUserInRoom(roomId.c_str(), me.OutParam());
    QVL_RETURN_FAIL_IF_NULL(me.Get());
    if (me->GetRole() == kRoleMaster)
        return 0;
    QVL_LOG_WARN(CSharedSession) << "User role is not master -> stop uploading";
    return kUploadStopped;
}

// The items of a collection in order; a null item fails the whole list.
int ObjectsOf(qvl::ICollection* objects, std::vector<qvl::Ref<qvl::IObject>>* list)
{
    // Items are appended as they are read, so after a failure the list holds those before the null
    // one and must be thrown away, as Upload does by returning.
    for (int index = 0; index < objects->GetCount(); ++index) {
        qvl::Ref<qvl::IObject> object = objects->GetItemRef<qvl::IObject>(index);
        QVL_RETURN_FAIL_IF_NULL(object.Get());
        list->push_back(object);
    }
    return 0;
}

}  // namespace

int RunUploadJob(ICooperativeClient* client, const std::string& roomId, const std::vector<UploadObject>& objects,
                 IProgressReporter* reporter, UploadedFiles* result)
{
    if (client == nullptr || reporter == nullptr || result == nullptr)
        return -7;
    // Progress counts files, not objects: two objects with three files and one file give a maximum
    // of 4. No objects at all is no error and ends in an empty result.
    int total = 0;
    for (const UploadObject& object : objects)
        total += static_cast<int>(object.paths.size());
    reporter->SetText(QStringLiteral("Uploading files..."));
    reporter->SetMaximumProgress(total);
    // Gathered locally and moved to *result at the very end, so the caller's list stays untouched
    // on every early return.
    UploadedFiles uploaded;
    int done = 0;
    for (const UploadObject& object : objects) {
        std::vector<qvl::Ref<IRoomFile>> files;
        // Declared inside the object loop, so each object starts without a group. For paths a, b
        // and c, a is sent with a null group; if the answer names group g1, b is sent with g1, and
        // c with the group in b's answer.
        std::string groupId;
        for (const std::string& path : object.paths) {
            // Cancel is looked at between files only; an upload that has begun runs to its end
            // first.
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
            // There are two kinds of failure: a negative code from the client here, and further
            // down an answer from the server that reports no success.
            if (sent < 0) {
                QVL_LOG_WARN(CSharedSession) << "Failed to uploaded: " << path;
                return sent;
            }
            QVL_LOG_DEBUG(CSharedSession) << "Successfully uploaded file: " << path;
            QVL_RETURN_FAIL_IF_NULL(reply.Get());
            // Starts as false, so an IsSuccess call that fails without setting it counts as a
            // failed upload.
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
            // Asked after every file, the last one included: losing the master role during the
            // last upload still gives kUploadStopped and no result, although the files sent so far
            // are on the server.
            if (const int master = MasterCheck(client, roomId); master != 0)
                return master;
        }
        // Also done for an object without paths, so that the lists keep the same index as the
        // objects.
        uploaded.push_back(std::move(files));
    }
    *result = std::move(uploaded);
    return 0;
}

std::vector<std::string>* FilePathsOf(qvl::IObject* object, std::vector<std::string>* paths)
{
    // As the views' file-data helper gathers them: an object that is no
    // file data, or gives no path list or file name, has none.
    paths->clear();
    qvl::Ref<vk::IFileData> file = qvl::QueryRef<vk::IFileData>(object);
    if (!file)
        return nullptr;
    qvl::Ref<vk::IFileData1> multi = qvl::QueryRef<vk::IFileData1>(object);
    bool isMulti = false;
    // If IsMultiFile fails or says no, the object is treated as a single file. An empty name list
    // of multi-file data is not an error: it gives an empty path list, not null.
    if (multi && multi->IsMultiFile(&isMulti) >= 0 && isMulti) {
        qvl::Ref<qvl::ICollection> names;
        if (multi->GetFileNames(names.OutParam()) < 0 || !names)
            return nullptr;
        for (int index = 0; index < names->GetCount(); ++index)
            paths->push_back(TextOf(names->GetItemRef<qvl::IString>(index).Get()));
        return paths;
    }
    qvl::Ref<qvl::IString> name;
    if (file->GetFileName(name.OutParam()) < 0 || !name)
        return nullptr;
    paths->push_back(TextOf(name.Get()));
    return paths;
}

// The client is held weakly, so an uploader does not keep it alive; Run locks it for the length of
// one upload. The room is held firmly.
CUploader::CUploader(ICooperativeClient* client, IRoom* room) : m_client(client), m_room(room) {}

CUploader::~CUploader() = default;

int CUploader::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IUploaderToCooperativeServer>(IUploaderToCooperativeServer::IID(), this),
                                qvl::QueryPart<IUploaderToCooperativeServer>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IUploaderToCooperativeServer>(qvl::IObjectBase::IID(), this)});
}

int CUploader::Upload(qvl::ICollection* objects, qvl::ICollection** out)
{
    QVL_CHECK_PRECOND(objects != nullptr && out != nullptr);
    std::vector<qvl::Ref<qvl::IObject>> list;
    QVL_FORWARD_FAILURE(ObjectsOf(objects, &list));
    return Run(list, out);
}

int CUploader::UploadObject(qvl::IObject* object, qvl::ICollection** out)
{
    QVL_CHECK_PRECOND(object != nullptr && out != nullptr);
    qvl::Ref<qvl::ICollection> result;
    // Run writes to a local reference, so *out is untouched on failure. Run also returns 0 with a
    // null result when the client is gone, and the next check turns that into a failure.
    QVL_FORWARD_FAILURE(Run({qvl::Ref<qvl::IObject>(object)}, result.OutParam()));
    QVL_RETURN_FAIL_IF(!result || result->GetCount() != 1);
    qvl::Ref<qvl::ICollection> files = result->GetItemRef<qvl::ICollection>(0);
    QVL_RETURN_FAIL_IF_NULL(files.Get());
    *out = files.Detach();
    return 0;
}

int CUploader::RequestStop()
{
    m_stopRequested = 1;
    return 0;
}

int CUploader::Run(const std::vector<qvl::Ref<qvl::IObject>>& objects, qvl::ICollection** out)
{
    *out = nullptr;
    // The locked reference keeps the client alive until the worker is done. With no client left,
    // the caller gets 0 and a null collection, so success alone does not mean that there is a
    // result.
    qvl::Ref<ICooperativeClient> client = m_client.Lock();
    if (!client)
        return 0;
    QVL_CHECK_PRECOND(m_room);
    qvl::Ref<qvl::IString> roomId;
    m_room->GetId(roomId.OutParam());
    // Every object is checked before anything is sent.
    std::vector<coop::UploadObject> files;
    // If the third of three objects has no file paths, the run ends here and the first two are not
    // uploaded either.
    for (const qvl::Ref<qvl::IObject>& object : objects) {
        coop::UploadObject entry;
        QVL_RETURN_FAIL_IF_NULL(FilePathsOf(object.Get(), &entry.paths));
        // A file link is uploaded under the name it is shown by.
        if (qvl::Ref<IFileLinkData> link = qvl::QueryRef<IFileLinkData>(object.Get()))
            entry.uploadName = link->GetDefaultFileName().toUtf8().toStdString();
        files.push_back(std::move(entry));
    }
    qvl::Ref<qvl::ICollection> outer = MakeCollection();
    QVL_RETURN_FAIL_IF_NULL(outer.Get());
    CBackgroundWorker worker;
    UploadedFiles uploaded;
    // The job refers to local variables of this method, and the uploaded list is read right after
    // the call, so worker.Run must not return before the job has ended.
    QVL_FORWARD_FAILURE(worker.Run([&](IProgressReporter* reporter) {
        return RunUploadJob(client.Get(), TextOf(roomId.Get()), files, reporter, &uploaded);
    }));
    // Objects with three files and one file become an outer collection of two items, whose inner
    // collections hold three room files and one.
    for (const std::vector<qvl::Ref<IRoomFile>>& object : uploaded) {
        qvl::Ref<qvl::ICollection> inner = MakeCollection();
        QVL_RETURN_FAIL_IF_NULL(inner.Get());
        for (const qvl::Ref<IRoomFile>& file : object)
            inner->Add(file.Get());
        outer->Add(inner.Get());
    }
    *out = outer.Detach();
    return 0;
}

}  // namespace coop
