// Dragging rows of the services tree: onto data views (which read the
// application's drag payload), onto folders and data rows of the projects,
// and onto entries that take drops themselves such as a room server.
#include "HostRosterPlugin.h"
#include "ProjectList.h"

#include <qvl/interfaces/IUserDataContainer.h>
#include <qvl/interfaces/IVariant.h>
#include <vk/ICaseFile.h>
#include <vk/IData.h>
#include <vk/IDataFolder.h>
#include <vk/IDragDropData.h>
#include <vk/IServicesListItem.h>

#include <QDrag>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>

using namespace qvl;

namespace {

// Check lines name this source as the panel's diagnostics always have.
const char* const kSource = "src/ProjectList";

// The record a drag payload points at, or none for a drag from elsewhere.
Ref<vk::IDragDropData> RecordOf(const QMimeData* mime)
{
    if (mime == nullptr)
        return Ref<vk::IDragDropData>();
    QVariant value = mime->property(vk::kDragDropDataProperty);
    if (!value.isValid() || !value.convert(QMetaType::VoidStar))
        return Ref<vk::IDragDropData>();
    return QueryRef<vk::IDragDropData>(static_cast<IObject*>(value.value<void*>()));
}

// The record of a drag that the tree has let in; one whose payload is not the
// application's says so in its check line.
Ref<vk::IDragDropData> CheckedRecordOf(const QMimeData* mime)
{
    if (mime == nullptr || !mime->property(vk::kDragDropDataProperty).isValid()) {
        QVL_CHECK_LINE_("QVL_ASSERT_AND_RETURN_IF", kSource, __LINE__);
        return Ref<vk::IDragDropData>();
    }
    Ref<vk::IDragDropData> record = RecordOf(mime);
    if (!record)
        QVL_CHECK_LINE_("QVL_ASSERT_AND_RETURN_IF_NULL", kSource, __LINE__);
    return record;
}

bool IsDropTarget(vk::IServicesListItem* item)
{
    bool target = false;
    return item != nullptr && item->IsDropTarget(&target) >= 0 && target;
}

}  // namespace

std::unique_ptr<QMimeData> ProjectList::MakeDragPayload(QTreeWidgetItem* row, bool alone,
                                                        Ref<vk::IDragDropData>& record) const
{
    record = nullptr;
    Ref<vk::IDragDropDataFactory> factory =
        CHostRosterPlugin::GetImport<vk::IDragDropDataFactory>("DragDropDataFactory");
    if (!factory || factory->CreateDragDropData(record.OutParam()) < 0 || !record)
        return nullptr;
    // A server row's object is refused here: the drag then carries nothing.
    record->SetData(GetItemObject(row).Get());
    if (alone) {
        Ref<IUserDataContainer> userData = QueryRef<IUserDataContainer>(record.Get());
        Ref<IVariantFactory> variants = CHostRosterPlugin::GetImport<IVariantFactory>("VariantFactory");
        Ref<IVariant> flag;
        if (userData && variants && variants->CreateBool(false, flag.OutParam()) >= 0)
            userData->SetUserData(vk::kUsingComplexViewBuildersKey, flag.Get());
    }
    std::unique_ptr<QMimeData> mime(new QMimeData());
    mime->setProperty(vk::kDragDropDataProperty, QVariant::fromValue(static_cast<void*>(record.Get())));
    return mime;
}

void ProjectList::startDrag(Qt::DropActions)
{
    QTreeWidgetItem* row = currentItem();
    if (row == nullptr)
        return;
    const bool alone = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
    Ref<vk::IDragDropData> record;
    std::unique_ptr<QMimeData> mime = MakeDragPayload(row, alone, record);
    if (!mime)
        return;
    QImage picture = row->icon(0).pixmap(iconSize()).toImage();
    if (!picture.isNull()) {
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::CompositionMode_Xor);
        painter.fillRect(picture.rect(), QColor(255, 255, 255, 50));
    }
    // The drag owns the mime data; the record lives until the drag is over,
    // and every drop inside the application is handled before that.
    auto* drag = new QDrag(this);
    drag->setMimeData(mime.release());
    if (!picture.isNull()) {
        drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));
        drag->setPixmap(QPixmap::fromImage(picture));
    }
    drag->exec(Qt::MoveAction);
    delete drag;
}

void ProjectList::dragEnterEvent(QDragEnterEvent* event)
{
    // Only the application's own drags: files from the file manager are not
    // taken.
    if (event->mimeData() != nullptr && event->mimeData()->property(vk::kDragDropDataProperty).isValid())
        event->acceptProposedAction();
    else
        event->ignore();
}

void ProjectList::dragMoveEvent(QDragMoveEvent* event)
{
    Ref<vk::IDragDropData> record = CheckedRecordOf(event->mimeData());
    if (!record)
        return;
    QTreeWidgetItem* target = itemFromIndex(indexAt(event->pos()));
    if (AcceptsDrop(record.Get(), target))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ProjectList::dropEvent(QDropEvent* event)
{
    Ref<vk::IDragDropData> record = CheckedRecordOf(event->mimeData());
    QTreeWidgetItem* target = itemFromIndex(indexAt(event->pos()));
    if (!record) {
        event->ignore();
        return;
    }
    // A room server takes the drop itself; the tree's own move is a move.
    const bool byDecider = static_cast<bool>(DropDecider(target));
    if (Drop(record.Get(), target) >= 0 && !byDecider)
        event->acceptProposedAction();
    else
        event->ignore();
}

Ref<vk::IServicesListItem> ProjectList::DropDecider(QTreeWidgetItem* target) const
{
    if (target == nullptr)
        return Ref<vk::IServicesListItem>();
    Ref<vk::IServicesListItem> own = QueryRef<vk::IServicesListItem>(GetItemObject(target).Get());
    if (IsDropTarget(own.Get()))
        return own;
    Ref<vk::IServicesListItem> parent = QueryRef<vk::IServicesListItem>(GetItemObject(target->parent()).Get());
    if (IsDropTarget(parent.Get()))
        return parent;
    return Ref<vk::IServicesListItem>();
}

bool ProjectList::AcceptsDrop(vk::IDragDropData* record, QTreeWidgetItem* target) const
{
    if (record == nullptr || target == nullptr)
        return false;
    Ref<IObject> dragged;
    record->GetData(dragged.OutParam());
    Ref<IObject> object = GetItemObject(target);
    if (!object || object.Get() == dragged.Get())
        return false;
    if (Ref<vk::IServicesListItem> decider = DropDecider(target)) {
        bool can = false;
        return decider->CanDrop(record, &can) >= 0 && can;
    }
    Ref<vk::IData> targetData = QueryRef<vk::IData>(object.Get());
    Ref<vk::IDataFolder> targetFolder = QueryRef<vk::IDataFolder>(object.Get());
    if (QueryRef<vk::IData>(dragged.Get()))
        return targetData || targetFolder;
    Ref<vk::IDataFolder> draggedFolder = QueryRef<vk::IDataFolder>(dragged.Get());
    if (draggedFolder && !QueryRef<vk::ICaseFile>(dragged.Get()) && targetFolder)
        return CanDropFolderOn(draggedFolder.Get(), targetFolder.Get());
    return false;
}

// A refused drop is reported by the assert-and-return checks, as the tree's
// other handlers report theirs; the result still tells dropEvent whether the
// tree moved anything.
#define DROP_ASSERT_IF(c) QVL_CONDITION_CHECK_AT_("QVL_ASSERT_AND_RETURN_IF", c, ::qvl::STATUS_FAIL, kSource, __LINE__)
#define DROP_ASSERT_IF_NULL(p)                                                                                         \
    QVL_POINTER_CHECK_AT_("QVL_ASSERT_AND_RETURN_IF_NULL", p, ::qvl::STATUS_FAIL, kSource, __LINE__)
#define DROP_ASSERT_IF_FAILED(r)                                                                                       \
    QVL_FAILED_CHECK_AT_("QVL_ASSERT_AND_RETURN_IF_FAILED", r, ::qvl::STATUS_FAIL, kSource, __LINE__)

int ProjectList::Drop(vk::IDragDropData* record, QTreeWidgetItem* target)
{
    // Without a row under the drop there is no target: its project is not
    // found below, which refuses the drop.
    QVL_CHECK_PRECOND_AT(record != nullptr, kSource, __LINE__);
    // A drop may arrive where the last move was refused (Qt's own drag drops
    // wherever the button is let go), so the two refusals that guard
    // something are made again: the room's rights over its files, and a
    // folder never going below itself.
    if (Ref<vk::IServicesListItem> decider = DropDecider(target)) {
        bool can = false;
        DROP_ASSERT_IF(decider->CanDrop(record, &can) < 0 || !can);
        DROP_ASSERT_IF_FAILED(decider->Drop(record));
        return STATUS_OK;
    }
    const Ref<vk::IStorageHosts3> hosts = Hosts();
    DROP_ASSERT_IF_NULL(hosts);
    Ref<IObject> dragged;
    record->GetData(dragged.OutParam());
    Ref<IObject> object = GetItemObject(target);
    Ref<vk::IData> draggedData = QueryRef<vk::IData>(dragged.Get());
    Ref<vk::IDataFolder> draggedFolder = QueryRef<vk::IDataFolder>(dragged.Get());
    Ref<vk::IData> targetData = QueryRef<vk::IData>(object.Get());
    Ref<vk::IDataFolder> targetFolder = QueryRef<vk::IDataFolder>(object.Get());
    DROP_ASSERT_IF(!draggedData && draggedFolder && targetFolder &&
                   !CanDropFolderOn(draggedFolder.Get(), targetFolder.Get()));

    Ref<vk::ICaseFile> source;
    Ref<vk::ICaseFile> destination;
    DROP_ASSERT_IF_FAILED(draggedData ? hosts->GetProjectOfData(draggedData.Get(), source.OutParam())
                                      : hosts->GetProjectOfFolder(draggedFolder.Get(), source.OutParam()));
    DROP_ASSERT_IF_FAILED(targetData ? hosts->GetProjectOfData(targetData.Get(), destination.OutParam())
                                     : hosts->GetProjectOfFolder(targetFolder.Get(), destination.OutParam()));
    DROP_ASSERT_IF(!source || !destination);

    // The collection of what moves is made before anything moves: without
    // it the moved data could not leave its links in the source project.
    Ref<ICollection> moved;
    Ref<ICollectionFactory> collections = CHostRosterPlugin::GetImport<ICollectionFactory>("CollectionFactory");
    DROP_ASSERT_IF_NULL(collections);
    DROP_ASSERT_IF_FAILED(collections->CreateCollection(moved.OutParam()));
    DROP_ASSERT_IF_NULL(moved);
    if (draggedData) {
        if (targetData) {
            Ref<vk::IDataFolder> folder;
            destination->FindFolderOfData(targetData.Get(), folder.OutParam());
            DROP_ASSERT_IF_NULL(folder);
            Ref<ICollection2> items;
            int index = -1;
            DROP_ASSERT_IF_FAILED(folder->GetData(items.OutParam()));
            DROP_ASSERT_IF_NULL(items);
            DROP_ASSERT_IF_FAILED(items->IndexOf(targetData.Get(), &index));
            DROP_ASSERT_IF_FAILED(index);
            DROP_ASSERT_IF_FAILED(hosts->MoveDataAt(draggedData.Get(), folder.Get(), index));
        } else {
            DROP_ASSERT_IF_FAILED(hosts->MoveData(draggedData.Get(), targetFolder.Get()));
        }
        moved->Add(draggedData.Get());
    } else {
        DROP_ASSERT_IF_NULL(targetFolder);
        DROP_ASSERT_IF_FAILED(hosts->MoveFolder(draggedFolder.Get(), targetFolder.Get()));
        DROP_ASSERT_IF_FAILED(draggedFolder->GetAllData(moved.OutParam()));
        DROP_ASSERT_IF_NULL(moved);
    }
    // Links hold data of one project: an item that leaves its project
    // leaves its links there.
    if (source.Get() != destination.Get())
        for (int i = 0; i < moved->GetCount(); ++i)
            if (Ref<vk::IData> item = moved->GetItemRef<vk::IData>(i))
                DROP_ASSERT_IF_FAILED(source->RemoveLinksWith(item.Get()));
    return STATUS_OK;
}
