// A view as drag source and drop target: the view drag gesture, and files
// and records dropped on the view.
#include "DataViewWidget.h"

#include "ViewImports.h"
#include "tabs/DataViewLocation.h"

#include <vk/IViewTabsArea.h>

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
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (modifiers == Qt::ControlModifier)
        return 0;
    if (modifiers == Qt::ShiftModifier)
        return 1;
    if (modifiers == Qt::AltModifier)
        return 2;
    return -1;
}

}  // namespace

bool CDataViewWidget::StartViewDrag(QMouseEvent* event)
{
    if (ViewDragAction(event) < 0)
        return false;
    if (m_dragPhase != 0)
        return true;
    // The drag record and its location come from the drag-and-drop factory
    // of the tabs; without it no drag starts and the gesture stays taken.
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
    if ((mime != nullptr && mime->property("dragDropData").isValid()) || IsAcceptableFileDrop(mime)) {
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
    qvl::Ref<CApplication> application = CApplication::GetInstanceRef();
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
    qvl::Ref<CDataViewLocation> location(new CDataViewLocation());
    const int cell[2] = {viewLocation.x(), viewLocation.y()};
    location->SetLocation(cell);
    QVL_FORWARD_FAILURE(tabs->LoadFilesToView(list.Get(), static_cast<vk::IDataViewLocation*>(location.Get())));
    return qvl::STATUS_OK;
}
