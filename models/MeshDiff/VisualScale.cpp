/*
 * Lays out a ruler of equal steps for a measured range over a 2D view, colours values by their
 * place in that range, and can set histogram bars beside the ruler. A change of the range goes to
 * the measure first, then to the derived classes through the On... hooks, and calls Invalidate,
 * which marks the layout stale and fires one event. Geometry is computed later: the next draw
 * rebuilds the origin, ticks, unit label and bars in that order, because the later steps read what
 * the earlier ones left, and paints from the stored lists. Dragging a limit begins with
 * BeginLimitDrag, whose snapshot DragLimit then uses for every move.
 */
#include "VisualScale.h"

#include <qvl/Result.h>
#include <qvl/utils/StringUtils.h>
#include <vk/client/IContext.h>
#include <vk/stereo/IStereoOut.h>

#include <cmath>

namespace meshdiff {

namespace {

// Length of one minor interval as a fraction of the view's height or width, whatever range of
// values the interval spans. In a view 1000 high a step is 4.15, so 120 intervals take up 498.
constexpr float kVerticalStep = 0.00415f;
constexpr float kHorizontalStep = 0.00406f;
constexpr float kMarkerTolerance = 5.0f;

bool LessOrNear(float a, float b) { return a <= b || std::fabs(a - b) < 1e-10f; }

// The scale's figures have a decimal point whatever the user's locale.
std::string Label(double value) { return qvl::utils::FormatInCLocale("%6.4f", value); }

}  // namespace

// The layout is not marked stale here, yet the first draw still builds it, because the stored view
// rectangle is all zeros and differs from a real one.
CVisualScale::CVisualScale(int alignment) : m_measure(std::make_unique<CMeasureScale>(20)), m_alignment(alignment) {}

CVisualScale::CVisualScale(double min, double max, int alignment)
    : m_dirty(true), m_measure(std::make_unique<CMeasureScale>(min, max)), m_alignment(alignment)
{
}

CVisualScale::CVisualScale(const std::vector<double>& values, int alignment)
    : m_dirty(true), m_measure(std::make_unique<CMeasureScale>(values)), m_alignment(alignment)
{
}

CVisualScale::~CVisualScale() = default;

int CVisualScale::QueryInterface(const char* id, void** out)
{
    // The two base interfaces are answered through the IVisualScale part, so a caller that asks
    // for either gets a pointer by way of the same subobject.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IVisualScale>(IVisualScale::IID(), this),
                                qvl::QueryPart<IVisualScale>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IVisualScale>(qvl::IObjectBase::IID(), this)});
}

int CVisualScale::GetAlignment(int* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_alignment;
    return 0;
}

// Reads the live measure, from the same level 1 limits that the colour table is given, so during a
// drag it reports the current limit and not the one saved at the press.
int CVisualScale::GetMin(double* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_measure->GetMinLimit(1);
    return 0;
}

int CVisualScale::GetMax(double* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_measure->GetMaxLimit(1);
    return 0;
}

void CVisualScale::FireMetricsUpdated(qvl::IObject* argument)
{
    m_events.Fire(IVisualScale::IID(), kMetricsUpdated, static_cast<IVisualScale*>(this), argument);
}

void CVisualScale::FireLimitsUpdated(qvl::IObject* argument)
{
    m_events.Fire(IVisualScale::IID(), kLimitsUpdated, static_cast<IVisualScale*>(this), argument);
}

// The cookie matters only when connecting; a listener is disconnected by its pointer alone.
void CVisualScale::MetricsUpdatedEvent(qvl::INotifiable3* listener, uintptr_t cookie, bool connect)
{
    if (connect)
        m_events.Subscribe(IVisualScale::IID(), kMetricsUpdated, listener, cookie);
    else
        m_events.Unsubscribe(IVisualScale::IID(), kMetricsUpdated, listener);
}

void CVisualScale::LimitsUpdatedEvent(qvl::INotifiable3* listener, uintptr_t cookie, bool connect)
{
    if (connect)
        m_events.Subscribe(IVisualScale::IID(), kLimitsUpdated, listener, cookie);
    else
        m_events.Unsubscribe(IVisualScale::IID(), kLimitsUpdated, listener);
}

int CVisualScale::Invalidate(bool limitsChanged)
{
    // Set before the event is fired, so that a listener that draws in response gets a fresh
    // layout.
    m_dirty = true;
    // Exactly one of the two events goes out. A listener that must follow every change has to
    // subscribe to both, since SetMin, SetMax and SetAlignment report limits and the other callers
    // report metrics.
    if (limitsChanged)
        FireLimitsUpdated(nullptr);
    else
        FireMetricsUpdated(nullptr);
    return 0;
}

int CVisualScale::LayOutAndPaint(vk::IBasic2DRenderer* renderer, vk::IContext* context)
{
    QVL_CHECK_PRECOND(renderer != nullptr && context != nullptr);
    float scale = 0;
    QVL_FORWARD_FAILURE(context->GetScale(&scale));
    vk::RectF rect{};
    QVL_FORWARD_FAILURE(context->GetVisibleCanvasRect(&rect));
    // The layout depends on the view rectangle, so any difference in it, panning included, makes
    // the layout stale. The scale is stored together with the rectangle it belongs to.
    if (!(rect.x == m_viewX && rect.y == m_viewY && rect.width == m_viewWidth && rect.height == m_viewHeight)) {
        m_scale = scale;
        m_viewX = rect.x;
        m_viewY = rect.y;
        m_viewWidth = rect.width;
        m_viewHeight = rect.height;
        m_dirty = true;
    }
    // The result is not checked: after a failed rebuild the lists are painted as far as they were
    // built, and m_dirty stays set, so the next draw tries again.
    if (m_dirty)
        Rebuild();
    return PaintScale(renderer);
}

int CVisualScale::Draw(vk::IBasic2DRenderer* renderer, vk::IContext* context)
{
    return LayOutAndPaint(renderer, context);
}

int CVisualScale::Rebuild()
{
    QVL_FORWARD_FAILURE(Layout());
    QVL_FORWARD_FAILURE(BuildTicks());
    QVL_FORWARD_FAILURE(BuildUnitLabel());
    m_dirty = false;
    return 0;
}

int CVisualScale::Layout()
{
    // The stored scale is -1 until the first layout, and 1 stands in for it to avoid a division by
    // zero or a negative length. Lengths divided by s shrink as the scale grows; those taken from
    // the view's size do not depend on it.
    const float s = m_scale > 0 ? m_scale : 1.0f;
    // The larger of a fixed and a proportional margin. With s = 1, a view 800 wide gives 36
    // against 55 and takes 55, while one 2000 wide takes 90.
    const float m = 55 / s > 0.045f * m_viewWidth ? 55 / s : 0.045f * m_viewWidth;
    switch (m_alignment) {
    case 0:
        m_anchorX = m;
        m_anchorY = 0.09f * m_viewHeight;
        break;
    case 1:
        m_anchorX = m_viewWidth - m;
        m_anchorY = 0.09f * m_viewHeight;
        break;
    case 2:
        m_anchorX = 0.09f * m_viewWidth;
        m_anchorY = m_viewHeight - 32 / s;
        break;
    default:
        m_anchorX = 0.15f * m_viewWidth;
        m_anchorY = 0.033f * m_viewHeight;
        break;
    }
    // The origin is where the start interval begins, and it is the middle of the view along the
    // axis. It is not the middle of the range: with limits of -1 and 9 the ruler reaches much
    // further to one side.
    if (IsVertical()) {
        m_originX = m_viewX + m_anchorX;
        m_originY = m_viewY + 0.5f * m_viewHeight;
    } else {
        m_originX = m_viewX + 0.5f * m_viewWidth;
        m_originY = m_viewY + m_anchorY;
    }
    return 0;
}

// Index of the interval that begins at zero, or the middle one if none does; 0 for an empty list.
// Ticks and bars both start from it, which keeps each bar beside its own interval.
size_t CVisualScale::StartInterval() const
{
    const auto& minors = m_measure->MinorIntervals();
    for (size_t i = 0; i < minors.size(); ++i)
        if (minors[i].min >= -1e-10 && minors[i].min <= 1e-10)
            return i;
    return minors.size() / 2;
}

// Makes the tick for one bound of the interval and moves pos one step on in the given direction,
// so the calls must follow the order of the intervals. It may also add a limit marker to
// m_markers.
ScaleTick CVisualScale::MakeTick(const CInterval& interval, double bound, float pos[2], int direction)
{
    const float s = m_scale > 0 ? m_scale : 1.0f;
    ScaleTick tick;
    // The higher rank is tested first, so a bound that belongs to both kinds gets the larger
    // square. Ticks of the lowest rank have no label.
    if (m_measure->IsTickOfKind(bound, 3)) {
        tick.kind = 3;
        tick.size = 5 / s;
        tick.label = Label(bound);
    } else if (m_measure->IsTickOfKind(bound, 2)) {
        tick.kind = 2;
        tick.size = 4 / s;
        tick.label = Label(bound);
    } else {
        tick.kind = 1;
        tick.size = 2 / s;
    }
    const float h = tick.size / 2;
    if (IsVertical()) {
        tick.x = pos[0] - h;
        tick.y = pos[1] - h;
        tick.labelX = m_alignment == 1 ? pos[0] + 10 / s : pos[0] - 50 / s;
        tick.labelY = pos[1] - 2 / s;
        pos[1] += direction * kVerticalStep * m_viewHeight;
    } else {
        tick.x = pos[0] + h;
        tick.y = pos[1] - h;
        tick.labelX = pos[0];
        tick.labelY = m_alignment == 3 ? pos[1] - 14 / s : pos[1] + 14 / s;
        pos[0] += direction * kHorizontalStep * m_viewWidth;
    }
    const IInterval* data = m_measure->GetLimits(1);
    // The done flags allow one marker per limit in each rebuild, even if neighbouring intervals
    // both contain the limit. The tick turns red and changes kind but keeps the size and label
    // chosen above.
    if (data && interval.Contains(data->GetMax(), true) && !m_maxMarkerDone) {
        tick.kind = 6;
        tick.color = RGBA{1, 0, 0, 1};
        m_markers.push_back(MakeLimitMarker(tick, false));
        m_maxMarkerDone = true;
    } else if (data && interval.Contains(data->GetMin(), false) && !m_minMarkerDone) {
        tick.kind = 5;
        tick.color = RGBA{1, 0, 0, 1};
        m_markers.push_back(MakeLimitMarker(tick, true));
        m_minMarkerDone = true;
    }
    return tick;
}

// Makes a bar 50 long and 4 thick, before division by the scale, lying across the axis. At
// alignments 1 and 2 it is shifted back by its length, so that it extends to the side away from
// the labels.
LimitMarker CVisualScale::MakeLimitMarker(const ScaleTick& tick, bool isMin) const
{
    const float s = m_scale > 0 ? m_scale : 1.0f;
    LimitMarker marker;
    marker.x = tick.x;
    marker.y = tick.y;
    marker.isMin = isMin;
    if (IsVertical()) {
        marker.width = 50 / s;
        marker.height = 4 / s;
        if (m_alignment == 1)
            marker.x -= 50 / s;
    } else {
        marker.width = 4 / s;
        marker.height = 50 / s;
        if (m_alignment == 2)
            marker.y -= 50 / s;
    }
    return marker;
}

// Walks outwards from the start interval in two passes and joins them in ascending order. For the
// intervals -2..-1, -1..0 and 0..1 the first pass gives 0 and 1, the second 0, -1 and -2, and the
// list becomes -2, -1, 0, 0, 1.
int CVisualScale::BuildTicks()
{
    m_ticks.clear();
    m_minMarkerDone = m_maxMarkerDone = false;
    m_markers.clear();
    const auto& minors = m_measure->MinorIntervals();
    if (minors.empty())
        return 0;
    const size_t z = StartInterval();
    float pos[2] = {m_originX, m_originY};
    for (size_t i = z; i < minors.size(); ++i)
        m_ticks.push_back(MakeTick(minors[i], minors[i].min, pos, +1));
    m_ticks.push_back(MakeTick(minors.back(), minors.back().max, pos, +1));
    // The second pass starts at the origin again, so the starting bound gets two ticks in the same
    // place; ThinTicks hides the later one.
    pos[0] = m_originX;
    pos[1] = m_originY;
    std::vector<ScaleTick> below;
    for (size_t i = z; i-- > 0;)
        below.push_back(MakeTick(minors[i], minors[i].max, pos, -1));
    below.push_back(MakeTick(minors.front(), minors.front().min, pos, -1));
    // The second pass ran downwards, so it is inserted reversed. ThinTicks, the unit label and the
    // drag code all rely on the first and last ticks being the ends of the ruler.
    m_ticks.insert(m_ticks.begin(), below.rbegin(), below.rend());
    ThinTicks();
    return 0;
}

// Goes once from the low end and keeps a label or square only if it is far enough from the last
// one kept; rank plays no part. With s = 1 and vertical steps of 4.15, every step keeps its
// square, but labels need at least four steps, 16.6, to reach the gap of 15.
void CVisualScale::ThinTicks()
{
    if (m_ticks.empty())
        return;
    const float s = m_scale > 0 ? m_scale : 1.0f;
    const float gap = (IsVertical() ? 15 : 45) / s;
    auto along = [this](const ScaleTick& t) { return IsVertical() ? t.labelY : t.labelX; };
    // Tick 0 is the first reference for both distances and is itself left as it is.
    size_t lastLabel = 0, lastSquare = 0;
    for (size_t j = 1; j < m_ticks.size(); ++j) {
        ScaleTick& tick = m_ticks[j];
        if (!tick.label.empty()) {
            if (gap <= along(tick) - along(m_ticks[lastLabel]))
                lastLabel = j;
            else
                tick.label.clear();
        }
        // Squares and labels are thinned separately, so a tick may lose its square and still show
        // its label.
        if (4 / s <= along(tick) - along(m_ticks[lastSquare]))
            lastSquare = j;
        else
            tick.visible = false;
    }
}

// Must run after BuildTicks, because the unit is placed relative to the last tick's label
// position, even if that label has been thinned away.
int CVisualScale::BuildUnitLabel()
{
    m_labels.clear();
    if (m_ticks.empty())
        return 0;
    const float s = m_scale > 0 ? m_scale : 1.0f;
    const ScaleTick& last = m_ticks.back();
    ScaleLabel label;
    label.text = "mm";
    if (IsVertical()) {
        label.x = last.labelX + 8 / s;
        label.y = last.labelY + 15 / s;
    } else {
        label.x = last.labelX + 42 / s;
        label.y = last.labelY;
    }
    m_labels.push_back(label);
    return 0;
}

// Paints from the stored lists without computing positions. The first failing renderer call ends
// the painting and its code is returned; a scale without ticks gives -7.
int CVisualScale::PaintScale(vk::IBasic2DRenderer* renderer)
{
    if (m_ticks.empty())
        return -7;
    for (const ScaleTick& t : m_ticks) {
        if (t.visible) {
            QVL_FORWARD_FAILURE(renderer->SetColor4f(t.color.r, t.color.g, t.color.b, t.color.a));
            QVL_FORWARD_FAILURE(renderer->FillRect(t.x, t.y, t.size, t.size));
        }
        if (!t.label.empty()) {
            QVL_FORWARD_FAILURE(renderer->SetColor3f(1, 1, 1));
            QVL_FORWARD_FAILURE(renderer->DrawText(t.labelX, t.labelY, t.label.c_str()));
        }
    }
    // Markers come after the ticks so that they cover them, and they are painted even where the
    // tick's square was thinned out.
    for (const LimitMarker& m : m_markers) {
        QVL_FORWARD_FAILURE(renderer->SetColor4f(m.color.r, m.color.g, m.color.b, m.color.a));
        QVL_FORWARD_FAILURE(renderer->FillRect(m.x, m.y, m.width, m.height));
    }
    for (const ScaleLabel& l : m_labels)
        if (!l.text.empty())
            QVL_FORWARD_FAILURE(renderer->DrawText(l.x, l.y, l.text.c_str()));
    return 0;
}

int CVisualScale::SetData(const double* values, size_t count, AbstactState* state)
{
    QVL_RETURN_FAIL_IF_FALSE(m_measure->SetData(values, count, state));
    // The values must be in place before OnMeasureChanged, because the histogram is counted from
    // them, and the colour limits before the event, because a listener may ask for colours.
    OnValuesSet(values, count);
    OnDataLimitsChanged();
    // The state right after loading is what Reset goes back to; later changes of the limits do not
    // touch it. The smart pointer takes over the state object.
    m_initialState.reset(m_measure->GetState());
    OnMeasureChanged();
    return Invalidate(false);
}

// Hands out a state object newly obtained from the measure, which the caller has to release.
int CVisualScale::GetState(AbstactState** out)
{
    QVL_RETURN_FAIL_IF_NULL(out);
    *out = m_measure->GetState();
    return 0;
}

int CVisualScale::SetAlignment(int alignment)
{
    if (alignment == m_alignment)
        return 0;
    m_alignment = alignment;
    return Invalidate(true);
}

int CVisualScale::SetMin(double x)
{
    m_measure->SetMin(x, true);
    // The colour table follows before the event goes out, so a listener that asks for colours gets
    // those of the new range.
    OnDataLimitsChanged();
    QVL_FORWARD_FAILURE(Invalidate(true));
    OnMeasureChanged();
    return 0;
}

int CVisualScale::SetMax(double x)
{
    m_measure->SetMax(x, true);
    OnDataLimitsChanged();
    QVL_FORWARD_FAILURE(Invalidate(true));
    OnMeasureChanged();
    return 0;
}

// Accepts points within the tolerance of the marker's line and of its two ends. A vertical scale's
// marker at x = 100, y = 300, 50 wide, is hit with a tolerance of 5 for x from 95 to 155 and y
// from 295 to 305. The first match in the list wins, and isMin is written only on a hit.
bool CVisualScale::HitMarker(const float* point, float tolerance, bool* isMin) const
{
    for (const LimitMarker& m : m_markers) {
        bool hit;
        if (IsVertical())
            hit = LessOrNear(std::fabs(m.y - point[1]), tolerance) && LessOrNear(m.x - tolerance, point[0]) &&
                  LessOrNear(point[0], m.x + m.width + tolerance);
        else
            hit = LessOrNear(std::fabs(m.x - point[0]), tolerance) && LessOrNear(m.y - tolerance, point[1]) &&
                  LessOrNear(point[1], m.y + m.height + tolerance);
        if (hit) {
            *isMin = m.isMin;
            return true;
        }
    }
    return false;
}

// Returns 0 on a marker, -7 beside the markers and -1 when there are no ticks. Unlike
// BeginLimitDrag it changes nothing, so it can be called on every pointer move.
int CVisualScale::HitTestLimit(const float* point)
{
    if (m_ticks.empty())
        return -1;
    QVL_CHECK_PRECOND(point != nullptr);
    bool isMin = false;
    return HitMarker(point, kMarkerTolerance, &isMin) ? 0 : -7;
}

// Does nothing until SetData has stored a state. That state is kept, so resetting can be repeated.
int CVisualScale::Reset()
{
    if (!m_initialState)
        return 0;
    m_measure->Restore(m_initialState.get());
    OnDataLimitsChanged();
    OnMeasureChanged();
    return Invalidate(false);
}

int CVisualScale::BeginLimitDrag(const float* point)
{
    if (m_ticks.empty())
        return -1;
    QVL_CHECK_PRECOND(point != nullptr);
    // Each drag step changes the live measure and with it the ticks. Keeping the state and the
    // ruler's ends from the press means that the same point gives the same value throughout the
    // drag.
    m_dragState.reset(m_measure->GetState());
    m_dragFirstTick[0] = m_ticks.front().x;
    m_dragFirstTick[1] = m_ticks.front().y;
    m_dragLastTick[0] = m_ticks.back().x;
    m_dragLastTick[1] = m_ticks.back().y;
    bool isMin = false;
    // Only a return of 0 means that m_dragMin was set for this point.
    if (!HitMarker(point, kMarkerTolerance, &isMin))
        return -7;
    m_dragMin = isMin;
    return 0;
}

// Turns the point into a value on the ruler as it was at the press and moves the limit chosen
// there. The first argument is ignored, since BeginLimitDrag has recorded all that is needed.
int CVisualScale::DragLimit(const float*, const float* point)
{
    if (!m_dragState || point == nullptr)
        return -7;
    const int axis = IsVertical() ? 1 : 0;
    const double a = m_dragFirstTick[axis], b = m_dragLastTick[axis], c = point[axis];
    // A ruler without length cannot be mapped and would divide by zero below.
    if (b == a)
        return -7;
    const IInterval* S = m_dragState->GetInterval(2);
    const IInterval* D = m_dragState->GetInterval(1);
    if (!S || !D)
        return -7;
    // Linear between the two end ticks and not clamped. With ticks from 100 to 500 and a range of
    // -10 to 10, the point 400 gives -10 + 300 / 400 * 20 = 5, and 600 gives 15.
    const double f = S->GetMin() + (c - a) / (b - a) * (S->GetMax() - S->GetMin());
    if (m_dragMin) {
        // While the limits lie on both sides of zero, the minimum may not cross it. With limits of
        // -4 and 8 at the press, a drag to 5 stops at -0.001.
        if (D->GetMin() < 0 && f > 0 && D->GetMax() > 0)
            return SetMin(-0.001);
        if (f > D->GetMax())
            return -7;
        return SetMin(f);
    }
    // The mirror case for the maximum: with the same limits, a drag to -5 stops at 0.001.
    if (D->GetMax() > 0 && f < 0 && D->GetMin() < 0)
        return SetMax(0.001);
    if (D->GetMax() > 0 && f < D->GetMin())
        return -7;
    return SetMax(f);
}

int CVisualScale::Update() { return Invalidate(false); }

int CVisualScale::FitScale()
{
    // If the measure declines to fit, no hook runs and no event is fired.
    if (!m_measure->Fit())
        return -7;
    OnDataLimitsChanged();
    OnMeasureChanged();
    return Invalidate(false);
}

// The base part is built first, so m_measure can already be read here. The limits are passed
// directly because a virtual hook called from the base constructor would not reach this class.
CColorVScale::CColorVScale(int alignment, int scheme, double sensitivity)
    : CVisualScale(alignment),
      m_colorTable(scheme, m_measure->GetMinLimit(1), m_measure->GetMaxLimit(1), sensitivity),
      m_sensitivity(sensitivity)
{
}

CColorVScale::CColorVScale(const std::vector<double>& values, int alignment, int scheme, double sensitivity)
    : CVisualScale(values, alignment),
      m_colorTable(scheme, m_measure->GetMinLimit(1), m_measure->GetMaxLimit(1), sensitivity),
      m_sensitivity(sensitivity),
      m_values(values)
{
}

int CColorVScale::QueryInterface(const char* id, void** out)
{
    // The base is asked first, so the common interfaces are answered by the same part as in a
    // plain scale, and only an id unknown there is looked up here.
    if (CVisualScale::QueryInterface(id, out) == 0)
        return 0;
    return qvl::QueryFromTable(id, out, {qvl::QueryPart<IColorVisualScale>(IColorVisualScale::IID(), this)});
}

void CColorVScale::OnDataLimitsChanged()
{
    m_colorTable.SetMin(m_measure->GetMinLimit(1));
    m_colorTable.SetMax(m_measure->GetMaxLimit(1));
}

// Keeps a copy, so the caller's array need not outlive the call.
void CColorVScale::OnValuesSet(const double* values, size_t count) { m_values.assign(values, values + count); }

void CColorVScale::FireColourSchemeChanged(qvl::IObject* argument)
{
    m_events.Fire(IColorVisualScale::IID(), kColourSchemeChanged, static_cast<IColorVisualScale*>(this), argument);
}

void CColorVScale::ColourSchemeChangedEvent(qvl::INotifiable3* listener, uintptr_t cookie, bool connect)
{
    if (connect)
        m_events.Subscribe(IColorVisualScale::IID(), kColourSchemeChanged, listener, cookie);
    else
        m_events.Unsubscribe(IColorVisualScale::IID(), kColourSchemeChanged, listener);
}

int CColorVScale::SetColorScheme(int scheme)
{
    // A scheme that the table refuses ends the call before any event or redraw.
    QVL_RETURN_FAIL_IF_FALSE(m_colorTable.SetType(scheme));
    // Histogram bars store their colours when they are built, so a new scheme needs a rebuild and
    // not just another paint. SetSensitivity does the same for this reason.
    Invalidate(false);
    FireColourSchemeChanged(nullptr);
    return 0;
}

int CColorVScale::GetSensitivity(double* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_sensitivity;
    return 0;
}

int CColorVScale::SetSensitivity(double sensitivity)
{
    m_sensitivity = sensitivity;
    m_colorTable.SetSensitivity(sensitivity);
    Invalidate(false);
    return 0;
}

int CColorVScale::GetColor(double value, RGBA* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_colorTable.GetColor(value);
    return 0;
}

// The array must have room for GetValueCount() colours, which come in the order of the values.
// Without values nothing is written, and a null pointer is accepted.
int CColorVScale::GetColors(RGBA* out)
{
    if (m_values.empty())
        return 0;
    QVL_RETURN_EPOINTER_IF_NULL(out);
    for (size_t i = 0; i < m_values.size(); ++i)
        out[i] = m_colorTable.GetColor(m_values[i]);
    return 0;
}

int CColorVScale::GetLabelColor(RGBA* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_colorTable.GetLabelColor();
    return 0;
}

CVisualScaleWithHistogram::CVisualScaleWithHistogram(int alignment, int scheme, double sensitivity)
    : CColorVScale(alignment, scheme, sensitivity)
{
}

CVisualScaleWithHistogram::CVisualScaleWithHistogram(const std::vector<double>& values, int alignment, int scheme,
                                                     double sensitivity)
    : CColorVScale(values, alignment, scheme, sensitivity)
{
    // The base constructors cannot reach this class's hook, so the first histogram is made here,
    // once the values are stored.
    RemakeHistogram();
}

int CVisualScaleWithHistogram::QueryInterface(const char* id, void** out)
{
    if (CColorVScale::QueryInterface(id, out) == 0)
        return 0;
    return qvl::QueryFromTable(id, out, {qvl::QueryPart<IHistogramScale>(IHistogramScale::IID(), this)});
}

int CVisualScaleWithHistogram::GetMode(int* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_mode;
    return 0;
}

// Modes other than 1 and 2 are stored too, but they leave no histogram, and Draw then paints
// nothing, not even the ruler.
int CVisualScaleWithHistogram::SetMode(int mode)
{
    m_mode = mode;
    RemakeHistogram();
    return Invalidate(false);
}

// Mode 1 counts the values in each interval, while mode 2 does not use the values. The counts
// belong to the measure's current intervals, so this has to run again whenever the measure
// changes.
void CVisualScaleWithHistogram::RemakeHistogram()
{
    m_histogram.reset();
    if (m_mode == 1) {
        m_histogram = std::make_unique<CIntervalHistogram>();
        m_histogram->BuildCounts(*m_measure, m_values);
    } else if (m_mode == 2) {
        m_histogram = std::make_unique<CIntervalHistogram>();
        m_histogram->BuildUniform(*m_measure);
    }
}

int CVisualScaleWithHistogram::SetData(const double* values, size_t count, AbstactState* state)
{
    if (values == nullptr || count == 0) {
        // No data is a valid state of this scale: it is emptied and, without
        // its histogram, draws nothing.
        m_measure->SetData(values, count, state);
        m_histogram.reset();
        return Invalidate(false);
    }
    return CVisualScale::SetData(values, count, state);
}

int CVisualScaleWithHistogram::Rebuild()
{
    QVL_FORWARD_FAILURE(Layout());
    QVL_FORWARD_FAILURE(BuildTicks());
    QVL_FORWARD_FAILURE(BuildUnitLabel());
    QVL_FORWARD_FAILURE(BuildHistogramBars());
    m_dirty = false;
    return 0;
}

// Makes one bar for each minor interval, starting from the same interval and with the same steps
// as BuildTicks. It fails when there is no histogram or all its counts are zero, which leaves the
// bar list empty.
int CVisualScaleWithHistogram::BuildHistogramBars()
{
    m_bars.clear();
    QVL_RETURN_FAIL_IF_FALSE(m_histogram && m_histogram->GetMaxCount() > 0);
    const auto& minors = m_measure->MinorIntervals();
    const size_t z = StartInterval();
    const float s = m_scale > 0 ? m_scale : 1.0f;
    // Share of the view that the fullest interval's bar takes across the axis. In mode 1 and a
    // view 800 wide, an interval with half of the highest count gets a bar 0.5 * 0.25 * 800 = 100
    // long.
    const float f = m_mode == 1 ? 0.25f : 0.05f;
    const float gap = 5 / s;
    const float stepV = kVerticalStep * m_viewHeight, stepH = kHorizontalStep * m_viewWidth;
    auto makeBar = [&](const CInterval& interval, float pos[2], int direction) {
        HistogramBar bar;
        const float r =
            static_cast<float>(m_histogram->GetCount(interval)) / static_cast<float>(m_histogram->GetMaxCount());
        bar.color = m_colorTable.GetColor(interval.GetCenter());
        if (IsVertical()) {
            bar.width = r * f * m_viewWidth;
            bar.height = stepV;
            // Bars lie on the side of the axis away from the labels. On the far side, the bar's
            // own length is subtracted so that its end, not its start, is next to the axis.
            bar.x = m_alignment == 0 ? pos[0] + gap : pos[0] - bar.width - gap;
            bar.y = pos[1];
            pos[1] += direction * stepV;
        } else {
            bar.height = r * f * m_viewHeight;
            bar.width = stepH;
            bar.y = m_alignment == 2 ? pos[1] - bar.height - gap : pos[1] + gap;
            bar.x = pos[0];
            pos[0] += direction * stepH;
        }
        return bar;
    };
    float pos[2] = {m_originX + (IsVertical() ? 0 : stepH), m_originY};
    for (size_t i = z; i < minors.size(); ++i)
        m_bars.push_back(makeBar(minors[i], pos, +1));
    // On a vertical scale the downward pass starts one step below the origin, since a bar reaches
    // one step up from its y. With the origin at 300 and steps of 4, the first bars cover 300 to
    // 304 and 296 to 300.
    pos[0] = m_originX;
    pos[1] = m_originY - (IsVertical() ? stepV : 0);
    std::vector<HistogramBar> below;
    for (size_t i = z; i-- > 0;)
        below.push_back(makeBar(minors[i], pos, -1));
    m_bars.insert(m_bars.begin(), below.rbegin(), below.rend());
    return 0;
}

int CVisualScaleWithHistogram::DrawHistogram(vk::IBasic2DRenderer* renderer)
{
    if (m_bars.empty())
        return -7;
    for (const HistogramBar& b : m_bars) {
        QVL_FORWARD_FAILURE(renderer->SetColor4f(b.color.r, b.color.g, b.color.b, b.color.a));
        QVL_FORWARD_FAILURE(renderer->FillRect(b.x, b.y, b.width, b.height));
    }
    // The ruler has painted these markers already, but the bars drawn since may cover them, so
    // they are painted again on top.
    for (const LimitMarker& m : m_markers) {
        QVL_FORWARD_FAILURE(renderer->SetColor4f(m.color.r, m.color.g, m.color.b, m.color.a));
        QVL_FORWARD_FAILURE(renderer->FillRect(m.x, m.y, m.width, m.height));
    }
    return 0;
}

int CVisualScaleWithHistogram::Draw(vk::IBasic2DRenderer* renderer, vk::IContext* context)
{
    // Without a histogram this succeeds without looking at its arguments. Otherwise the ruler
    // comes first and the bars go over it; if no bars could be built, the ruler is still painted
    // and the result is -7.
    if (!m_histogram)
        return 0;
    QVL_FORWARD_FAILURE(LayOutAndPaint(renderer, context));
    return DrawHistogram(renderer);
}

}  // namespace meshdiff
