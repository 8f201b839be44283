/*
 * Turns mouse events over the active view into edits of a contour that is stored in that view's
 * user data, so each view keeps its own line and the instrument holds only the colour, the
 * switches and the hovered vertex. OnMouseEvent first checks that the event belongs to the active
 * view, then maps the pointer to canvas coordinates and lets HitTest decide between adding, moving
 * and removing a vertex. OnImportsLoaded must have found the tabs area before a view can be
 * reached. Changes to the line or its options are announced with FireUpdated, changes of the
 * pointer with FireCursorChanged.
 */
#include "MeasureTape.h"

#include <qvl/interfaces/IUserDataContainer.h>
#include <vk/client/ApplicationParts.h>
#include <vk/IViewTab.h>
#include <vk/client/IApplication.h>
#include <vk/client/ILoupeManager.h>

#include <QAction>
#include <QToolBar>

#include <cmath>

// The source that this file's check lines name.
namespace {
const char* const kCheckSource = "CMeasureTape";
}  // namespace

using namespace qvl;

// The base class is built first, so m_cursor already holds the cross when m_currentCursor copies
// it. The palette has six colours, the number that StepColour wraps at.
CMeasureTape::CMeasureTape()
    : GUIInstrumentImpl(":/Resources/measure-tape.png", "2D Ruler", QCursor(Qt::CrossCursor), 0),
      m_currentCursor(m_cursor),
      m_palette{Qt::white, Qt::black, Qt::red, Qt::blue, Qt::green, Qt::cyan}
{
}

CMeasureTape::~CMeasureTape() { m_toolbar.Reset(); }

// The instrument interfaces are tried first; only an identifier they do not answer goes on to the
// table, which adds the imports container.
int CMeasureTape::QueryInterface(const char* id, void** out)
{
    if (QueryInstrument(id, out) == STATUS_OK)
        return STATUS_OK;
    return QueryFromTable(id, out, {QueryPart<IImportsContainer>(IImportsContainer::IID(), this)});
}

// Fails when the application yields no tabs area, since both the options toolbar and the active
// view are found through it.
int CMeasureTape::OnImportsLoaded()
{
    m_tabs = vk::TabsAreaOf<vk::IViewTabsArea2>(GetImport<vk::IApplication>("Application").Get());
    QVL_RETURN_EPOINTER_IF_NULL_AT(m_tabs, kCheckSource, __LINE__);
    return STATUS_OK;
}

// After this m_tabs is null, which the methods that look for the active tab test for, so a late
// call finds no view instead of failing.
int CMeasureTape::OnShutdown()
{
    m_tabs.Reset();
    return STATUS_OK;
}

void CMeasureTape::FireUpdated()
{
    // The event is raised under the interface version passed as its first argument: "Updated"
    // under the first, "Started" under IGUIInstrument1, "CursorChanged" under IGUIInstrument2. A
    // listener has to subscribe under the same one.
    m_events.Fire(vk::IGUIInstrument::IID(), "Updated", static_cast<vk::IGUIInstrument3*>(this), nullptr);
}

void CMeasureTape::FireActiveStateChanged()
{
    m_events.Fire(vk::IGUIInstrument::IID(), "ActiveStateChanged", static_cast<vk::IGUIInstrument3*>(this), nullptr);
}

void CMeasureTape::FireStarted()
{
    m_events.Fire(vk::IGUIInstrument1::IID(), "Started", static_cast<vk::IGUIInstrument3*>(this), nullptr);
}

void CMeasureTape::FireFinished()
{
    m_events.Fire(vk::IGUIInstrument1::IID(), "Finished", static_cast<vk::IGUIInstrument3*>(this), nullptr);
}

void CMeasureTape::FireFinishRequested()
{
    m_events.Fire(vk::IGUIInstrument1::IID(), "FinishRequested", static_cast<vk::IGUIInstrument3*>(this), nullptr);
}

void CMeasureTape::FireCursorChanged()
{
    m_events.Fire(vk::IGUIInstrument2::IID(), "CursorChanged", static_cast<vk::IGUIInstrument3*>(this), nullptr);
}

int CMeasureTape::IsVisible(bool* out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kCheckSource, __LINE__);
    *out = true;
    return STATUS_OK;
}

// Hands out the address of a member, not a copy. The caller must not delete it or use it after the
// instrument is gone, and Hover changes the cursor behind it.
int CMeasureTape::GetCurrentCursor(const QCursor** out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kCheckSource, __LINE__);
    *out = &m_currentCursor;
    return STATUS_OK;
}

int CMeasureTape::OnKeyEvent(vk::IKeyEvent* event, vk::IContext* context)
{
    QVL_CHECK_PRECOND_AT(event != nullptr && context != nullptr, kCheckSource, __LINE__);
    return STATUS_OK;
}

// The answer is false for every data item, but a null item is still refused.
int CMeasureTape::IsExclusiveFor(vk::IData* data, bool* out)
{
    QVL_CHECK_PRECOND_AT(data != nullptr && out != nullptr, kCheckSource, __LINE__);
    *out = false;
    return STATUS_OK;
}

int CMeasureTape::GetViewScope(bool* out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kCheckSource, __LINE__);
    *out = true;
    return STATUS_OK;
}

// The button belongs to the toolbar and may be gone while the colour can still be stepped; the
// QPointer is then null and only the painting is skipped. With m_colour at 2 the style becomes
// "background-color: #ff0000".
void CMeasureTape::PaintColourButton()
{
    if (m_colourButton)
        m_colourButton->setStyleSheet(QString("background-color: %1").arg(CurrentColour().name()));
}

int CMeasureTape::Activate(qvl::IObject*)
{
    // A second Activate without a Deactivate between is refused, so there is one options toolbar
    // at a time.
    QVL_CHECK_PRECOND_AT(!m_active, kCheckSource, __LINE__);
    auto* toolbar = new QToolBar();
    m_colourButton = new QToolButton();
    QObject::connect(m_colourButton.data(), &QToolButton::pressed, this, [this] { StepColour(); });
    toolbar->addSeparator();
    toolbar->addWidget(m_colourButton.data());
    QAction* lengths = toolbar->addAction("Lengths");
    lengths->setCheckable(true);
    // The switches start from the members, so the choices outlast the toolbar. The connection is
    // to triggered, which setChecked does not emit, so this raises no update.
    lengths->setChecked(m_showLengths);
    QObject::connect(lengths, &QAction::triggered, this, [this](bool on) { ShowLengths(on); });
    QAction* angles = toolbar->addAction("Angles");
    angles->setCheckable(true);
    angles->setChecked(m_showAngles);
    QObject::connect(angles, &QAction::triggered, this, [this](bool on) { ShowAngles(on); });
    QObject::connect(toolbar->addAction("Clear"), &QAction::triggered, this, [this] { Clear(); });
    QObject::connect(toolbar->addAction("Clear All"), &QAction::triggered, this, [this] { ClearAll(); });
    toolbar->addSeparator();
    PaintColourButton();

    Ref<vk::IViewTab> tab;
    if (m_tabs)
        m_tabs->GetActiveTab(tab.OutParam());
    Ref<vk::IViewTab2> placed = QueryRef<vk::IViewTab2>(tab.Get());
    // The old toolbar is released before the new one is added under the same identifier. Without a
    // tab that takes toolbars, the new one is deleted together with its button, and m_colourButton
    // turns null by itself.
    if (placed) {
        m_toolbar.Reset();
        QVL_FORWARD_FAILURE_AT(
            placed->AddToolbar(2, "2D Rules Options", "com.velquor.vk.toolbar.measuretapeoptions/1.0", 100, toolbar,
                               m_toolbar.OutParam()),
            kCheckSource, __LINE__);
    } else {
        // Nowhere to show it.
        delete toolbar;
    }
    // Reached only when AddToolbar succeeded or there was no place for a toolbar. The ruler thus
    // works without its options, but a refused toolbar leaves it inactive.
    m_active = true;
    return STATUS_OK;
}

// Leaves the lines where they are, in the views' user data, so they are there again at the next
// Activate.
int CMeasureTape::Deactivate()
{
    m_toolbar.Reset();
    m_active = false;
    FireUpdated();
    return STATUS_OK;
}

void CMeasureTape::StepColour()
{
    // Wraps within the palette: from 5, (5 + 1) % 6 gives 0, white again. The index must stay in 0
    // to 5, because CurrentColour reads the array unchecked.
    m_colour = (m_colour + 1) % 6;
    PaintColourButton();
    FireUpdated();
}

void CMeasureTape::ShowLengths(bool show)
{
    m_showLengths = show;
    FireUpdated();
}

void CMeasureTape::ShowAngles(bool show)
{
    m_showAngles = show;
    FireUpdated();
}

// Null when there is no tabs area, no active tab, or the active view is not an IDataView2, so
// callers have to test the result.
Ref<vk::IDataView2> CMeasureTape::GetActiveDataView()
{
    Ref<vk::IViewTab> tab;
    if (m_tabs)
        m_tabs->GetActiveTab(tab.OutParam());
    Ref<IObject> view;
    if (tab)
        tab->GetActiveView(view.OutParam());
    return QueryRef<vk::IDataView2>(view.Get());
}

// Writes *out only on success. A context without a data view, or one showing neither a data view
// of the needed kind nor a magnifier over one, ends in a failure status.
int CMeasureTape::GetContextDataView(vk::IContext* context, Ref<vk::IDataView2>* out)
{
    Ref<vk::IContext1> withView = QueryRef<vk::IContext1>(context);
    QVL_RETURN_EPOINTER_IF_NULL_AT(withView, kCheckSource, __LINE__);
    Ref<vk::IDataView> shown;
    QVL_FORWARD_FAILURE_AT(withView->GetDataView(shown.OutParam()), kCheckSource, __LINE__);
    if (Ref<vk::IDataView2> view = QueryRef<vk::IDataView2>(shown.Get())) {
        *out = view;
        return STATUS_OK;
    }
    // A magnifier's context: the line is that of the view it enlarges.
    Ref<vk::IMagnifierView> magnifier = QueryRef<vk::IMagnifierView>(shown.Get());
    QVL_RETURN_FAIL_IF_NULL_AT(magnifier, kCheckSource, __LINE__);
    Ref<vk::IDataView> enlarged;
    QVL_FORWARD_FAILURE_AT(magnifier->GetDataView(enlarged.OutParam()), kCheckSource, __LINE__);
    Ref<vk::IDataView2> view = QueryRef<vk::IDataView2>(enlarged.Get());
    QVL_RETURN_FAIL_IF_NULL_AT(view, kCheckSource, __LINE__);
    *out = view;
    return STATUS_OK;
}

Ref<vk::I2dContour> CMeasureTape::GetRulerContour(IObject* view)
{
    Ref<IUserDataContainer> userData = QueryRef<IUserDataContainer>(view);
    if (!userData)
        return Ref<vk::I2dContour>();
    Ref<IObject> stored;
    // The status is not looked at: a missing entry leaves `stored` empty, and that or an object of
    // another kind leads on to making a new contour, which then takes the key.
    userData->GetUserData(kRulerKey, stored.OutParam());
    if (Ref<vk::I2dContour> line = QueryRef<vk::I2dContour>(stored.Get()))
        return line;
    Ref<IQVLPlugin> plugin = GetImport<IQVLPlugin>("Contour2DDataFactory");
    Ref<vk::I2dContour> line;
    if (plugin)
        static_cast<vk::IOutlineDataFactory*>(plugin.Get())->CreateContour(line.OutParam());
    // Storing the new contour makes the next call for this view find the same line, so points
    // added through one reference are seen by the others.
    if (line)
        userData->SetUserData(kRulerKey, line.Get());
    return line;
}

void CMeasureTape::Empty(IObject* view)
{
    // For a view with user data but no line yet, this lookup creates and stores an empty one.
    Ref<vk::I2dContour> line = GetRulerContour(view);
    Ref<vk::I2dPointFArray> points;
    if (line)
        line->GetPoints(points.OutParam());
    int count = 0;
    if (points)
        points->GetCount(&count);
    // The count is read before the loop because the line shrinks as it runs. Removing index 0 each
    // time needs no index that moves: three points take three removals.
    for (int i = 0; i < count; ++i)
        line->RemoveAt(0);
}

void CMeasureTape::Clear()
{
    if (Ref<vk::IDataView2> view = GetActiveDataView())
        Empty(view.Get());
    FireUpdated();
}

// Covers the views of the active tab, not those of other tabs, and skips views that are not data
// views. One update is raised after the loop instead of one per view.
void CMeasureTape::ClearAll()
{
    Ref<vk::IViewTab> tab;
    if (m_tabs)
        m_tabs->GetActiveTab(tab.OutParam());
    for (int i = 0; tab && i < tab->GetViewsCount(); ++i) {
        Ref<IObject> view;
        tab->GetView(i, view.OutParam());
        if (Ref<vk::IDataView2> dataView = QueryRef<vk::IDataView2>(view.Get()))
            Empty(dataView.Get());
    }
    FireUpdated();
}

// Tests the active view's line, whatever view the caller has in mind; OnMouseEvent makes sure
// beforehand that both are the same. *hit is set to -1 first, so every early return reads as no
// hit.
int CMeasureTape::HitTest(const vk::PointF& point, float scale, int* hit)
{
    *hit = -1;
    Ref<vk::I2dContour> line = GetRulerContour(GetActiveDataView().Get());
    QVL_CHECK_PRECOND_AT(line, kCheckSource, __LINE__);
    Ref<vk::I2dPointFArray> points;
    QVL_FORWARD_FAILURE_AT(line->GetPoints(points.OutParam()), kCheckSource, __LINE__);
    int count = 0;
    QVL_FORWARD_FAILURE_AT(points->GetCount(&count), kCheckSource, __LINE__);
    // An empty line has no nearest vertex to ask for, so it ends here before FindNearestPoint and
    // GetAt.
    QVL_RETURN_FAIL_IF_AT(count == 0, kCheckSource, __LINE__);
    int nearest = -1;
    QVL_FORWARD_FAILURE_AT(line->FindNearestPoint(&point, &nearest), kCheckSource, __LINE__);
    vk::PointF q{};
    QVL_FORWARD_FAILURE_AT(points->GetAt(nearest, &q), kCheckSource, __LINE__);
    const float dx = point.x - q.x;
    const float dy = point.y - q.y;
    // The distance is in canvas units and the scale turns it into screen pixels, so the reach
    // looks the same at any zoom. At scale 2 a vertex 3 units away is at 6 pixels and hit, one 4
    // units away is at 8 and missed.
    if (std::sqrt(dx * dx + dy * dy) * scale <= kHitPixels)
        *hit = nearest;
    return STATUS_OK;
}

int CMeasureTape::VertexAt(const vk::PointF& point, float scale)
{
    // A failed test has told its reason: it hits nothing.
    int hit = -1;
    HitTest(point, scale, &hit);
    return hit;
}

// Remembers the vertex under the pointer, which a later drag moves. Leaving it restores the cross
// once; while nothing was hovered and nothing is hit, no event is raised.
void CMeasureTape::Hover(const vk::PointF& point, float scale)
{
    const int hit = VertexAt(point, scale);
    if (hit >= 0) {
        m_hovered = hit;
        m_currentCursor.setShape(Qt::SizeAllCursor);
        FireCursorChanged();
    } else if (m_hovered >= 0) {
        m_hovered = -1;
        m_currentCursor = m_cursor;
        FireCursorChanged();
    }
}

int CMeasureTape::OnMouseEvent(vk::IMouseEvent* event, vk::IContext* context)
{
    QVL_CHECK_PRECOND_AT(event != nullptr && context != nullptr, kCheckSource, __LINE__);
    if (!m_active)
        return STATUS_OK;
    Ref<vk::IDataView2> view;
    // An event that does not lead to a data view is none of the ruler's business, so it is
    // reported as handled, not as a failure.
    if (GetContextDataView(context, &view) < 0)
        return STATUS_OK;
    Ref<vk::IDataView2> active = GetActiveDataView();
    // Compared as objects, since the two references come by different ways. A magnifier passes
    // when the view it enlarges is the active one, because GetContextDataView has already resolved
    // it.
    if (!SameObject(view.Get(), active.Get()))
        return STATUS_OK;
    int kind = 0, buttons = 0, x = 0, y = 0;
    event->GetEventKind(&kind);
    event->GetButtons(&buttons);
    QVL_FORWARD_FAILURE_AT(event->GetPosition(&x, &y), kCheckSource, __LINE__);
    float canvas[2] = {0, 0};
    QVL_FORWARD_FAILURE_AT(context->ScreenToCanvas(vk::PointF{static_cast<float>(x), static_cast<float>(y)}, canvas),
                           kCheckSource, __LINE__);
    float scale = 1;
    QVL_FORWARD_FAILURE_AT(context->GetScale(&scale), kCheckSource, __LINE__);
    const vk::PointF point{canvas[0], canvas[1]};
    // A view that cannot have a line (no user data, or no contour made) still
    // hears a double click and the hover; nothing is put into the line it
    // lacks.
    Ref<vk::I2dContour> line = GetRulerContour(active.Get());
    switch (kind) {
    case 3:  // double click
        Clear();
        FireUpdated();
        break;
    case 4:  // move
        // With a button held the hover is left alone, so m_hovered keeps naming the vertex being
        // dragged even when the pointer runs ahead of it.
        if (buttons == 0)
            Hover(point, scale);
        break;
    case 6:  // drag move
        // The drag moves the vertex that was hovered when the button went down; a drag begun away
        // from any vertex does nothing.
        if (m_hovered >= 0 && line) {
            QVL_FORWARD_FAILURE_AT(line->SetAt(m_hovered, &point), kCheckSource, __LINE__);
            FireUpdated();
        }
        break;
    case 8:  // single click
        if ((buttons & vk::BUTTON_LEFT) != 0) {
            // A left click adds a vertex at the end of the line, but not on top of an existing
            // one. A failed hit test also gives -1, which is how the first point gets into an
            // empty line.
            if (VertexAt(point, scale) < 0 && line) {
                line->Append(&point);
                FireUpdated();
            }
        } else if ((buttons & vk::BUTTON_RIGHT) != 0) {
            const int hit = VertexAt(point, scale);
            // A hit is possible only on a line that exists and has points, so `line` needs no test
            // of its own here.
            if (hit >= 0) {
                line->RemoveAt(hit);
                FireUpdated();
            }
        } else if (buttons == 0) {
            Hover(point, scale);
        }
        break;
    default:
        break;
    }
    return STATUS_OK;
}
