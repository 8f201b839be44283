// Lifecycle of the view widget and its services to the view: the stereo
// output and its mode, full screen, fitting, the fit rectangle, option
// panels and the rendering cache.
#include "DataViewWidget.h"

#include "QMouseEventData.h"
#include "ViewImports.h"

#include <qvl/utils/QtUtils.h>

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

#include <cmath>

namespace {

// Whether this display gives quad-buffer stereo together with a stencil
// buffer; found out by the first widget and remembered for the others, so
// that later widgets ask for stereo only where it is offered.
enum class StereoOffer { Unknown, Offered, Refused };
// Shared by all view widgets and settled in the constructor. While it is Unknown or Offered a new
// widget asks for stereo; once it is Refused, new widgets ask for a plain format at once.
StereoOffer g_stereoOffer = StereoOffer::Unknown;

QGLFormat ViewFormat(bool stereo)
{
    // These are requests: the context may come with less, so the constructor looks at format()
    // afterwards instead of relying on what was asked here.
    QGLFormat format(QGL::DoubleBuffer | QGL::DepthBuffer | QGL::StencilBuffer | QGL::Rgba | QGL::DirectRendering);
    format.setStencilBufferSize(8);
    format.setStereo(stereo);
    return format;
}

// The nearest ancestor that is a view cell of a tab (its class name is all
// the views know of it).
QWidget* CellOf(QWidget* widget)
{
    // The walk starts at the parent, so the widget itself is not considered. The name has to match
    // exactly; a class derived from the cell under another name is passed over.
    for (QWidget* w = widget != nullptr ? widget->parentWidget() : nullptr; w != nullptr; w = w->parentWidget()) {
        if (std::strcmp(w->metaObject()->className(), "CViewWidget") == 0)
            return w;
    }
    return nullptr;
}

// The screen that the helper library picks for a window beside the main
// window: another screen than the main window's when there is one.
int ScreenForFullScreen(QScreen** out)
{
    qvl::Ref<vk::IApplication8> application = shellcore::Application();
    QVL_RETURN_FAIL_IF_NULL(application);
    QMainWindow* window = nullptr;
    QVL_FORWARD_FAILURE(application->GetMainWindow(&window));
    int index = -1;
    QVL_FORWARD_FAILURE(QtUtils::GetScreenOfWidget(window, &index));
    const QList<QScreen*> screens = QGuiApplication::screens();
    // The index starts at -1 and is checked against Qt's current screen list, so a missing or
    // outdated index ends in failure and *out stays unwritten.
    QVL_RETURN_FAIL_IF(index < 0 || index >= screens.size());
    *out = screens[index];
    return qvl::STATUS_OK;
}

}  // namespace

CDataViewWidget::CDataViewWidget(vk::IInternalDataView* view, QWidget* parent)
    : QGLWidget(ViewFormat(g_stereoOffer != StereoOffer::Refused), parent, nullptr, Qt::WindowFlags()),
      m_view(view),
      m_cache(new CRenderingLayersCache())
{
    // With automatic swapping off, a painted frame stays in the back buffer until the drawing code
    // swaps the buffers itself.
    setAutoBufferSwap(false);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends move events only while a mouse button is held.
    setMouseTracking(true);
    // A context that asked for stereo may come without stereo and, worse,
    // without stencil bits, which row-interlaced output needs: ask again
    // without stereo then.
    if (format().stereo() && format().stencilBufferSize() > 0) {
        g_stereoOffer = StereoOffer::Offered;
    } else if (g_stereoOffer != StereoOffer::Refused) {
        g_stereoOffer = StereoOffer::Refused;
        // Setting another format gives the widget a new context, so the stencil check below sees
        // the bits of the replacement and not of the first attempt.
        setFormat(ViewFormat(false));
    }
    if (StencilBits() <= 0)
        SHELL_VIEW_LOG(qvl::LOG_WARN, "CDataViewWidget::CDataViewWidget")
            << "The OpenGL context has no stencil buffer: row-interlaced stereo is not available";
    setAcceptDrops(true);
    AddRef();
    m_clockStart = std::chrono::steady_clock::now();
}

CDataViewWidget::~CDataViewWidget()
{
    SHELL_VIEW_LOG(qvl::LOG_TRACE, "CDataViewWidget::~CDataViewWidget") << "";
    // The context has to be current before the cache and the stereo output go, so that GL objects
    // they free belong to this widget's context.
    makeCurrent();
    if (m_cache)
        m_cache->Clear();
    m_cache.Reset();
    // The output was given a bare pointer to this widget in initializeGL. It is withdrawn before
    // the reference is dropped, since the output could live on and call a destroyed widget.
    if (m_stereoOut)
        m_stereoOut->RemoveExternalRenderer(this);
    m_stereoOut.Reset();
    m_pendingPress.Reset();
    m_view = nullptr;
}

int CDataViewWidget::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<stereoout::IExternalRenderer>(stereoout::IExternalRenderer::IID(), this),
                                qvl::QueryPart<stereoout::IExternalRenderer>(qvl::IObject::IID(), this),
                                qvl::QueryPart<stereoout::IExternalRenderer>(qvl::IObjectBase::IID(), this)});
}

int CDataViewWidget::StencilBits() const { return format().stencil() ? format().stencilBufferSize() : 0; }

bool CDataViewWidget::HasStereoBuffers() const { return format().stereo(); }

void CDataViewWidget::initializeGL()
{
    // Qt may call this again for a new context; an existing output is kept and the widget is not
    // registered with it twice.
    if (m_stereoOut)
        return;
    makeCurrent();
    qvl::Ref<stereoout::IStereoOutClass> outputs = shellcore::Import<stereoout::IStereoOutClass>("StereoOut");
    QVL_ASSERT_AND_RETURN_IF_NULL(outputs);
    outputs->CreateStereoOut(m_stereoOut.OutParam());
    if (!m_stereoOut)
        return;
    m_stereoOut->AddExternalRenderer(this, 0);
    // The origin is in screen coordinates and can be negative on a screen left of or above the
    // primary one. Cast to unsigned, that would become a huge number, so (-200, 40) is passed as
    // (0, 40).
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    m_stereoOut->SetViewPort(static_cast<unsigned>(std::max(origin.x(), 0)),
                             static_cast<unsigned>(std::max(origin.y(), 0)), static_cast<unsigned>(width()),
                             static_cast<unsigned>(height()));
    // m_stereoOut is set by now, so SetStereoOutMode goes on to apply the mode instead of storing
    // it again. Without a waiting request the output starts in mode 0.
    if (m_pendingStereoMode) {
        m_pendingStereoMode = false;
        int applied = 0;
        SetStereoOutMode(m_pendingMode, &applied);
    } else {
        m_stereoOut->SetStereoMode(0);
    }
}

int CDataViewWidget::SetStereoOutMode(int mode, int* applied)
{
    // Before the GL context exists the mode waits for initializeGL, which
    // applies it; the caller learns that it is not in force yet.
    if (!m_stereoOut) {
        // A later request replaces an earlier one that is still waiting, and *applied is left
        // alone.
        m_pendingStereoMode = true;
        m_pendingMode = mode;
        return qvl::STATUS_FAIL;
    }
    if (mode < 0)
        return qvl::STATUS_FAIL;
    // A refused mode falls back to the next lower one the output takes, mono
    // being the last.
    makeCurrent();
    // If mode 3 is asked for and the output refuses 3 and 2 but takes 1, the loop stops there and
    // *applied becomes 1, so callers should read it rather than assume their own mode.
    for (int candidate = mode; candidate >= 0; --candidate) {
        if (m_stereoOut->SetStereoMode(candidate) >= 0) {
            update();
            if (applied != nullptr)
                *applied = candidate;
            return qvl::STATUS_OK;
        }
    }
    return qvl::STATUS_FAIL;
}

int CDataViewWidget::SetFullScreen(bool on)
{
    if (on) {
        QScreen* screen = nullptr;
        // The screen is looked up before anything is moved, so a failure here leaves the windows
        // as they were.
        QVL_FORWARD_FAILURE(ScreenForFullScreen(&screen));
        QWidget* cell = CellOf(this);
        // A view placed directly inside its cell's content is taken out and becomes a window of
        // its own; otherwise its parent goes full screen with the view in it. The cell is
        // remembered because it cannot be found through the parents once the view is detached.
        if (cell != nullptr && parentWidget() != nullptr && parentWidget()->parentWidget() == cell) {
            m_detachedCell = cell;
            // The cell has to let go of the view before setParent. The direct connection makes the
            // call finish first.
            QMetaObject::invokeMethod(cell, "SetContentWidget", Qt::DirectConnection, Q_ARG(QWidget*, nullptr),
                                      Q_ARG(bool, false));
            setParent(nullptr);
            // Changing window flags hides a widget in Qt, so a show call has to follow. The
            // geometry set in between puts the window on the chosen screen.
            setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
            setGeometry(screen->geometry());
            showFullScreen();
        } else {
            QWidget* parent = parentWidget();
            // A view already detached has no parent, so switching full screen on a second time
            // fails here and m_detachedCell stays valid for the way back.
            QVL_RETURN_FAIL_IF_NULL(parent);
            m_fullScreenParent = parent;
            parent->setWindowFlags(parent->windowFlags() | Qt::WindowStaysOnTopHint);
            parent->setGeometry(screen->geometry());
            parent->showFullScreen();
        }
        update();
        return qvl::STATUS_OK;
    }
    // Switching off undoes whichever way was taken. If neither pointer is set, the call merely
    // repaints and succeeds.
    if (m_detachedCell) {
        setWindowFlags(windowFlags() & ~Qt::WindowStaysOnTopHint);
        showNormal();
        QMetaObject::invokeMethod(m_detachedCell.data(), "SetContentWidget", Qt::DirectConnection,
                                  Q_ARG(QWidget*, this), Q_ARG(bool, true));
    }
    if (m_fullScreenParent) {
        m_fullScreenParent->setWindowFlags(m_fullScreenParent->windowFlags() & ~Qt::WindowStaysOnTopHint);
        m_fullScreenParent->showNormal();
    }
    m_detachedCell.clear();
    m_fullScreenParent.clear();
    update();
    return qvl::STATUS_OK;
}

QRectF CDataViewWidget::GetContentRect()
{
    // Kinds 1 and 2 count one eye's picture. Otherwise both count: left (0, 0, 100, 50) and right
    // (20, 0, 100, 50) give (0, 0, 120, 50).
    switch (GetImageListKind()) {
    case 1:
        return m_renderedLeft;
    case 2:
        return m_renderedRight;
    default:
        if (m_renderedLeft.isNull())
            return m_renderedRight;
        if (m_renderedRight.isNull())
            return m_renderedLeft;
        return m_renderedLeft.united(m_renderedRight);
    }
}

int CDataViewWidget::GetFitRatios(float* x, float* y)
{
    QVL_CHECK_PRECOND(x != nullptr && y != nullptr);
    double width = 0.0;
    double height = 0.0;
    // A fit rectangle set by the caller takes precedence over what was drawn; a negative width or
    // height means that none is set.
    if (m_fitRect[2] >= 0.0f && m_fitRect[3] >= 0.0f) {
        width = m_fitRect[2];
        height = m_fitRect[3];
    } else {
        QRectF content = GetContentRect();
        if (content.width() <= 1e-6 && content.height() <= 1e-6) {
            // Nothing drawn yet: a frame now tells what there is.
            makeCurrent();
            // update() would merely schedule a frame, while the rectangles are needed on the next
            // line. A direct call also means that the context had to be made current by hand.
            paintGL();
            content = GetContentRect();
        }
        width = content.width();
        height = content.height();
    }
    if (width <= 1e-6 && height <= 1e-6) {
        *x = 1.0f;
        *y = 1.0f;
        return qvl::STATUS_OK;
    }
    // Kind 3 leaves half the widget's width to a picture: content 1000 wide in a widget 1000 wide
    // gives a ratio of 2, not 1.
    const double widgetWidth = GetImageListKind() == 3 ? this->width() * 0.5 : this->width();
    *x = static_cast<float>(width / std::max(widgetWidth, 1.0));
    *y = static_cast<float>(height / std::max(double(this->height()), 1.0));
    return qvl::STATUS_OK;
}

int CDataViewWidget::FitContent(bool fit)
{
    qvl::Ref<vk::IInternalDataView> view = View();
    QVL_RETURN_FAIL_IF_NULL(view);
    float x = 1.0f;
    float y = 1.0f;
    QVL_FORWARD_FAILURE(GetFitRatios(&x, &y));
    // The larger ratio shows all of the content, the smaller one fills the widget and lets the
    // rest run over. Content of 2000 x 500 in a 1000 x 1000 widget has ratios 2 and 0.5: fitting
    // gives scale 0.5, filling gives scale 2.
    float ratio = x;
    if (x != y)
        ratio = fit ? std::max(x, y) : std::min(x, y);
    // Content with no extent in one direction gives a zero ratio there: the
    // other direction decides, and without any extent the scale stays 1.
    if (!(ratio > 0.0f) || !std::isfinite(ratio))
        ratio = std::max(x, y);
    if (!(ratio > 0.0f) || !std::isfinite(ratio))
        ratio = 1.0f;
    QVL_FORWARD_FAILURE(view->SetScale(1.0f / ratio));
    QRectF content;
    // The same test as in GetFitRatios, so that scale and shift come from the same rectangle.
    if (m_fitRect[2] >= 0.0f && m_fitRect[3] >= 0.0f)
        content = QRectF(m_fitRect[0], m_fitRect[1], m_fitRect[2], m_fitRect[3]);
    else
        content = GetContentRect();
    float shift[2] = {0.0f, 0.0f};
    if (!(content.width() <= 1e-6 && content.height() <= 1e-6)) {
        // The shift brings the content's centre to the origin: a rectangle at (100, 50) of 200 x
        // 100 has its centre at (200, 100) and gives (-200, -100).
        shift[0] = static_cast<float>(-(content.x() + content.width() * 0.5));
        shift[1] = static_cast<float>(-(content.y() + content.height() * 0.5));
    }
    return view->SetCanvasShift(shift);
}

int CDataViewWidget::SetFitRect(const float rect[4])
{
    // Null removes the rectangle, and fitting goes back to the drawn content. The order is x, y,
    // width, height.
    if (rect == nullptr) {
        m_fitRect[0] = 0.0f;
        m_fitRect[1] = 0.0f;
        m_fitRect[2] = -1.0f;
        m_fitRect[3] = -1.0f;
    } else {
        std::copy(rect, rect + 4, m_fitRect);
    }
    return qvl::STATUS_OK;
}

int CDataViewWidget::GetFitRect(float out[4])
{
    QVL_CHECK_PRECOND(out != nullptr && m_fitRect[2] >= 0.0f && m_fitRect[3] >= 0.0f);
    std::copy(m_fitRect, m_fitRect + 4, out);
    return qvl::STATUS_OK;
}

int CDataViewWidget::AddOptionPanel(const char* name, const char* id, int weight, QWidget* panel)
{
    QWidget* cell = CellOf(this);
    // In full screen the view may be detached and have no cell above it; the panel then goes to
    // the cell it came from.
    if (cell == nullptr)
        cell = m_detachedCell.data();
    QVL_CHECK_PRECOND(cell != nullptr);
    int result = qvl::STATUS_FAIL;
    const bool called = QMetaObject::invokeMethod(cell, "AddPanel", Qt::DirectConnection, Q_RETURN_ARG(int, result),
                                                  Q_ARG(QString, QString::fromUtf8(name != nullptr ? name : "")),
                                                  Q_ARG(QString, QString::fromUtf8(id != nullptr ? id : "")),
                                                  Q_ARG(int, weight), Q_ARG(QWidget*, panel));
    // invokeMethod finds AddPanel by name and argument types at run time, so a mismatch shows up
    // here and not when compiling. A call that went through returns the cell's own result.
    QVL_RETURN_FAIL_IF(!called);
    return result;
}

void CDataViewWidget::SetViewLocation(QPoint location)
{
    // A negative location is turned down and the previous one stays.
    QVL_ASSERT_AND_RETURN_IF(location.x() < 0 || location.y() < 0);
    m_viewLocation = location;
}

int CDataViewWidget::RemoveCachedLayerRendering(qvl::IObject* layer)
{
    QVL_RETURN_EPOINTER_IF_NULL(layer);
    // Without a cache there is nothing to remove, which counts as success.
    if (!m_cache)
        return qvl::STATUS_OK;
    return m_cache->RemoveLayerData(layer);
}

int CDataViewWidget::RemoveCachedOverlayRendering(qvl::IObject* overlay)
{
    QVL_RETURN_EPOINTER_IF_NULL(overlay);
    if (!m_cache)
        return qvl::STATUS_OK;
    return m_cache->RemoveOverlayData(overlay);
}

void CDataViewWidget::unactiveMouse() { setCursor(Qt::BlankCursor); }
