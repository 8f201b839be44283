// A view as drag source and drop target: the view drag gesture, and files
// and records dropped on the view.
#include "DataViewWidget.h"

#include "ViewImports.h"

#include <vk/IDragDropData.h>
#include <vk/IViewTabsArea.h>

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace {

constexpr const char* kDragEnterScope = "CDataViewWidget::dragEnterEvent";

// The drop action of the view drag gesture, or -1 when the event is no such
// gesture: the left button alone with exactly one of Control, Shift, Alt.
int ViewDragAction(const QMouseEvent* event)
{
    if (event->buttons() != Qt::LeftButton)
        return -1;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers == Qt::ControlModifier)
        return 0;
    if (modifiers == Qt::ShiftModifier)
        return 1;
    if (modifiers == Qt::AltModifier)
        return 2;
    return -1;
}

// A location of the tabs' drag-and-drop factory naming the cell; null when
// the factory makes none.
qvl::Ref<vk::IDataViewLocation> CellLocation(QPoint cell)
{
    qvl::Ref<vk::IDataViewLocation> location;
    if (auto factory = shellcore::Import<vk::IDragDropDataFactory>("DragDropDataFactory"))
        factory->CreateDataViewLocation(location.OutParam());
    if (location) {
        const int at[2] = {cell.x(), cell.y()};
        location->SetLocation(at);
    }
    return location;
}

}  // namespace

bool CDataViewWidget::StartViewDrag(QMouseEvent* event)
{
    const int action = ViewDragAction(event);
    if (action < 0)
        return false;
    // Only the first move beyond the start-drag distance starts the drag;
    // the press and the small moves before it are taken without effect.
    if (m_dragPhase != 0)
        return true;
    qvl::Ref<vk::IDragDropDataFactory> factory = shellcore::Import<vk::IDragDropDataFactory>("DragDropDataFactory");
    if (!factory)
        return true;
    qvl::Ref<vk::IDataViewLocation> location;
    qvl::Ref<vk::IDragDropData> record;
    factory->CreateDataViewLocation(location.OutParam());
    factory->CreateDragDropData(record.OutParam());
    if (!location || !record)
        return true;
    const int cell[2] = {m_viewLocation.x(), m_viewLocation.y()};
    location->SetLocation(cell);
    record->SetSource(location.Get());
    record->SetDropAction(action);
    auto* mime = new QMimeData();
    mime->setProperty(vk::kDragDropDataProperty, QVariant::fromValue(static_cast<void*>(record.Get())));
    QDrag* drag = new QDrag(this);
    drag->setMimeData(mime);
    // The record lives while the drag runs: this frame holds it.
    drag->exec(Qt::MoveAction);
    delete drag;
    return true;
}

void CDataViewWidget::dragEnterEvent(QDragEnterEvent* event)
{
    qvl::Ref<vk::IInternalDataView> view = View();
    if (!view)
        return;
    bool locked = false;
    view->GetLayersLocked(&locked);
    if (locked) {
        SHELL_VIEW_LOG(qvl::LOG_DEBUG, kDragEnterScope) << "CDataViewWidget::dragEnterEvent: ignored because locked";
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    const QMimeData* mime = event->mimeData();
    if ((mime != nullptr && mime->property(vk::kDragDropDataProperty).isValid()) || IsAcceptableFileDrop(mime)) {
        SHELL_VIEW_LOG(qvl::LOG_DEBUG, kDragEnterScope) << "CDataViewWidget::dragEnterEvent: accepted";
        event->acceptProposedAction();
        return;
    }
    SHELL_VIEW_LOG(qvl::LOG_DEBUG, kDragEnterScope) << "CDataViewWidget::dragEnterEvent: ignored because invalid";
    event->ignore();
}

void CDataViewWidget::dropEvent(QDropEvent* event)
{
    QVL_ASSERT_AND_RETURN_IF(m_viewLocation.x() < 0 || m_viewLocation.y() < 0);
    const QMimeData* mime = event->mimeData();
    if (mime != nullptr && mime->property(vk::kDragDropDataProperty).isValid()) {
        // Records travel as the address of their vk::IDragDropData part, an
        // object of the framework whatever else it is; only a record is
        // taken as one.
        auto* carried = static_cast<qvl::IObject*>(mime->property(vk::kDragDropDataProperty).value<void*>());
        qvl::Ref<vk::IDragDropData> record = qvl::QueryRef<vk::IDragDropData>(carried);
        QVL_ASSERT_AND_RETURN_IF_NULL(record);
        qvl::Ref<vk::IDataViewLocation> target = CellLocation(m_viewLocation);
        record->SetTarget(target.Get());
        event->setDropAction(Qt::MoveAction);
        qvl::Ref<vk::IApplication8> application = shellcore::Application();
        qvl::Ref<vk::IViewTabsArea> area;
        if (application)
            application->GetViewTabsArea(area.OutParam());
        if (qvl::Ref<vk::IViewTabsArea5> tabs = qvl::QueryRef<vk::IViewTabsArea5>(area.Get()))
            tabs->DropData(record.Get());
        event->accept();
        return;
    }
    if (mime != nullptr && mime->hasUrls() && DropMimeData(mime, false, m_viewLocation) >= 0)
        return;
    event->ignore();
}

bool CDataViewWidget::IsAcceptableFileDrop(const QMimeData* mime)
{
    if (mime == nullptr || !mime->hasUrls() || mime->urls().isEmpty())
        return false;
    QString reference;
    for (const QUrl& url : mime->urls()) {
        const QString path = url.toLocalFile();
        const QFileInfo info(path);
        if (info.isDir() || !QFile::exists(path))
            return false;
        const QString suffix = info.completeSuffix();
        if (reference.isEmpty()) {
            reference = suffix;
        } else if (suffix != reference) {
            return false;
        }
    }
    return true;
}

int CDataViewWidget::DropMimeData(const QMimeData* mime, bool asNewData, QPoint viewLocation)
{
    QVL_RETURN_EPOINTER_IF_NULL(mime);
    QVL_RETURN_FAIL_IF(!mime->hasUrls());
    QStringList paths;
    for (const QUrl& url : mime->urls())
        paths.push_back(url.toLocalFile());
    QVL_RETURN_FAIL_IF(paths.isEmpty());
    qvl::Ref<vk::IApplication8> application = shellcore::Application();
    qvl::Ref<vk::IViewTabsArea> area;
    if (application)
        application->GetViewTabsArea(area.OutParam());
    qvl::Ref<vk::IViewTabsArea5> tabs = qvl::QueryRef<vk::IViewTabsArea5>(area.Get());
    QVL_RETURN_FAIL_IF_NULL(tabs);
    qvl::Ref<qvl::ICollection> list = viewimports::NewCollection();
    QVL_RETURN_FAIL_IF_NULL(list);
    qvl::Ref<qvl::IStringFactory> strings = viewimports::Strings();
    QVL_RETURN_FAIL_IF_NULL(strings);
    for (const QString& path : paths) {
        qvl::Ref<qvl::IString> text;
        strings->CreateString(path.toStdString().c_str(), text.OutParam());
        list->Add(text.Get());
    }
    if (asNewData) {
        QVL_FORWARD_FAILURE(tabs->LoadFiles(list.Get()));
        return qvl::STATUS_OK;
    }
    qvl::Ref<vk::IDataViewLocation> location = CellLocation(viewLocation);
    QVL_RETURN_FAIL_IF_NULL(location);
    QVL_FORWARD_FAILURE(tabs->LoadFilesToView(list.Get(), location.Get()));
    return qvl::STATUS_OK;
}
