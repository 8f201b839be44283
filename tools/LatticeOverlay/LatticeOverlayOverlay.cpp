/*
 * Draws a measuring figure over a view, as a scale bar, a ladder of bars or a grid, and lets the
 * first two be dragged with the right button. Draw picks the figure by m_displayLevel; the bar and
 * the grid first go through BeginStepped, which reads the view's scale and has ChooseStep set the
 * shared step members. Sizes meant in screen pixels are turned into canvas units with px = 1 / s.
 * A figure that is drawn to its end leaves its bounds in m_hitRect, so a drag can begin only after
 * a draw. The drag sets m_shiftX and m_shiftY and fires "Updated", and the next draw adds the
 * shift to its points.
 */
#include "LatticeOverlayOverlay.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// The colour of every figure: (170, 190, 130) / 255.
constexpr float kRed = 170.0f / 255.0f;
constexpr float kGreen = 190.0f / 255.0f;
constexpr float kBlue = 130.0f / 255.0f;
// Grid lines are about 20% opaque so that the picture shows through; labels, ticks and rulers are
// nearly solid.
constexpr float kGridLineAlpha = 50.0f / 255.0f;
constexpr float kGridTextAlpha = 250.0f / 255.0f;
// Step in screen pixels when the layer gives no scale.
constexpr int kUnscaledStepPixels = 50;
// The check lines name the overlay's source as they always have.
constexpr const char* kFile = "LatticeOverlayOverlay";

// One digit after the point, so 1.26 gives "1.3" and 0.04 gives "0.0". A number too long for the
// buffer is cut off, not written past its end.
std::string Fixed1(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

}  // namespace

// Up to six significant digits without trailing zeros: 100 gives "100", 0.5 gives "0.5" and
// 1000000 gives "1e+06". The L in the format demands a long double, so the cast must stay.
std::string FormatMicrons(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%Lg", static_cast<long double>(value));
    return text;
}

// All three ids are answered through the IOverlay base, so a caller gets the same interface
// whichever one it asks for.
int LatticeOverlayOverlay::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::IOverlay>(vk::IOverlay::IID(), this),
                                qvl::QueryPart<vk::IOverlay>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::IOverlay>(qvl::IObjectBase::IID(), this)});
}

// Callers change their state first and fire last, so a listener that redraws at once sees the new
// values.
void LatticeOverlayOverlay::FireUpdated(qvl::IObject* argument)
{
    m_events.Fire(vk::IOverlay::IID(), "Updated", static_cast<vk::IOverlay*>(this), argument);
}

// A null layer is refused and the earlier one stays set. m_layer has to be locked before each use,
// so the layer may go away before the overlay does. No "Updated" is fired here.
int LatticeOverlayOverlay::SetLayer(vk::IMeasuredDataViewLayer* layer)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(layer, kFile, 145);
    m_layer = layer;
    return qvl::STATUS_OK;
}

// Setting the value it already has fires nothing, so repeated calls cause no redraw.
void LatticeOverlayOverlay::SetEnabled(bool enabled)
{
    if (enabled == m_bEnabled)
        return;
    m_bEnabled = enabled;
    FireUpdated(nullptr);
}

void LatticeOverlayOverlay::NextDisplayLevel()
{
    ++m_displayLevel;
    if (m_displayLevel > LEVEL_GRID)
        m_displayLevel = LEVEL_SCALE_BAR;
    FireUpdated(nullptr);
}

// The inverse of the layer's pixel size: 0.25 microns per pixel gives 4 pixels per micron. The
// result -1 stands for "no scale", and callers test for a value above zero.
float LatticeOverlayOverlay::GetPixelsPerMicron()
{
    qvl::Ref<vk::IMeasuredDataViewLayer> layer = m_layer.Lock();
    if (!layer)
        return -1.0f;
    // Starting at zero means that a call which writes nothing also ends in -1.
    double microns = 0.0;
    layer->GetMicronsInPixel(&microns);
    return microns > 0.0 ? static_cast<float>(1.0 / microns) : -1.0f;
}

// Finds a power of ten in microns whose length on screen is handy, starting from 100. With c = 3,
// 100 microns take 300 pixels, so the step drops to 10 and takes 30. With c = 0.05 they take 5, so
// the step rises to 1000 and takes 50. On false the step members keep their old values.
bool LatticeOverlayOverlay::ChooseStep(float px, float py)
{
    if (px < FLT_EPSILON || py < FLT_EPSILON)
        return false;
    const float c = (px + py) / 2.0f;
    float step = 100.0f;
    int n = static_cast<int>(c * step);
    if (n == 0)
        return false;
    while (n < 20) {
        step *= 10.0f;
        n = static_cast<int>(c * step);
    }
    // Runs after the raising loop and can undo its last move: c = 0.12 goes from 12 pixels to 120
    // and back to 12. The final length is therefore between 10 and 100 pixels, not between 20 and
    // 100.
    while (n > 100) {
        step /= 10.0f;
        n = static_cast<int>(c * step);
    }
    m_stepMicronsX = m_stepMicronsY = step;
    // The cast drops the fraction, so a step of 10 at 3.27 pixels per micron becomes 32 pixels.
    // The micron step is shared by both axes, while the pixel step is kept per axis.
    m_stepPixelsX = static_cast<int32_t>(step * px);
    m_stepPixelsY = static_cast<int32_t>(step * py);
    return true;
}

int LatticeOverlayOverlay::Draw(stereoout::IBasic2DRenderer* renderer, vk::IContext* context)
{
    // Tested before the pointers, so a disabled overlay returns OK even with a null renderer.
    if (!m_bEnabled)
        return qvl::STATUS_OK;
    QVL_CHECK_PRECOND_AT(renderer != nullptr, kFile, 67);
    QVL_CHECK_PRECOND_AT(context != nullptr, kFile, 68);
    // A frame of zero, which is also what remains if GetFrame writes nothing, means there is
    // nothing to draw and is no error.
    int frame = 0;
    context->GetFrame(&frame);
    if (frame == 0)
        return qvl::STATUS_OK;
    switch (m_displayLevel) {
    case LEVEL_SCALE_BAR:
        return DrawScaleBar(renderer, context);
    case LEVEL_BAR_LADDER:
        return DrawScaleLadder(renderer, context);
    case LEVEL_GRID:
        return DrawGrid(renderer, context);
    default:
        return qvl::STATUS_OK;
    }
}

// Points lie flat as x, y, so one line segment takes four floats. DrawLines is given the number of
// floats, not of points or segments.
void LatticeOverlayOverlay::AddPoint(std::vector<float>& points, float x, float y)
{
    points.push_back(x);
    points.push_back(y);
}

// Applies the drag's shift, in canvas units. The bar and the ladder build their points here; the
// grid uses AddPoint and so never moves.
void LatticeOverlayOverlay::AddShiftedPoint(std::vector<float>& points, float x, float y)
{
    AddPoint(points, x + static_cast<float>(m_shiftX), y + static_cast<float>(m_shiftY));
}

// Common start of the scale bar and the grid: fills scale, ppm and rect and sets the step members.
// With ppm = 4 and a scale of 0.5 there are 2 screen pixels per micron, which gives a step of 10
// microns and 20 pixels. On failure the caller must return the status without drawing.
int LatticeOverlayOverlay::BeginStepped(vk::IContext* context, int level, float* scale, float* ppm, vk::RectF* rect)
{
    // The lines of the scale bar's checks, else those of the grid's.
    const bool bar = level == LEVEL_SCALE_BAR;
    int status = context->GetScale(scale);
    QVL_FORWARD_FAILURE_AT(status, kFile, bar ? 501 : 200);
    *ppm = GetPixelsPerMicron();
    const float sp = *ppm * *scale;
    if (sp > 0) {
        // A known scale that is too small for ChooseStep fails the draw; it does not fall back to
        // the unscaled step.
        QVL_RETURN_FAIL_IF_AT(!ChooseStep(sp, sp), kFile, bar ? 509 : 207);
    } else {
        // A micron step of -1 tells the scale bar to leave out its numbers.
        m_stepMicronsX = m_stepMicronsY = -1;
        m_stepPixelsX = m_stepPixelsY = kUnscaledStepPixels;
    }
    status = context->GetVisibleCanvasRect(rect);
    QVL_FORWARD_FAILURE_AT(status, kFile, bar ? 526 : 223);
    return qvl::STATUS_OK;
}

int LatticeOverlayOverlay::DrawScaleBar(stereoout::IBasic2DRenderer* renderer, vk::IContext* context)
{
    float s = 0;
    float ppm = 0;
    vk::RectF rect{0, 0, 0, 0};
    int status = BeginStepped(context, LEVEL_SCALE_BAR, &s, &ppm, &rect);
    if (status < 0)
        return status;  // its one check line is written
    const float sp = ppm * s;

    // At s = 2 this is 0.5, so 10 * px is 5 canvas units and shows as 10 pixels at any zoom.
    const float px = 1.0f / s;  // one screen pixel in canvas units
    const float left = rect.x + 10 * px;
    const float step = static_cast<float>(m_stepPixelsX) * px;
    // The bar is five steps long: 250 screen pixels for a step of 50.
    const float right = left + 5 * step;
    const float y = rect.y + 30 * px;
    std::vector<float> segments;
    AddShiftedPoint(segments, left, y);
    AddShiftedPoint(segments, right, y);
    AddShiftedPoint(segments, left, y);
    AddShiftedPoint(segments, left, y + 15 * px);
    AddShiftedPoint(segments, right, y);
    AddShiftedPoint(segments, right, y + 15 * px);
    // Ticks at the four inner steps, shorter than the end ticks; the loop after this one splits
    // only the first step into tenths, with the shortest ticks.
    for (int i = 1; i <= 4; ++i) {
        AddShiftedPoint(segments, left + i * step, y);
        AddShiftedPoint(segments, left + i * step, y + 10 * px);
    }
    for (int j = 0; j <= 9; ++j) {
        AddShiftedPoint(segments, left + j * step / 10, y);
        AddShiftedPoint(segments, left + j * step / 10, y + 5 * px);
    }
    status = renderer->SetColor4f(kRed, kGreen, kBlue, 1.0f);
    QVL_FORWARD_FAILURE_AT(status, kFile, 576);
    if (m_stepMicronsX > 0) {
        // Short steps leave room for the two end numbers only.
        const bool inner = m_stepPixelsX >= 40;
        for (int j = 0; j <= 5; ++j) {
            if (!inner && j >= 1 && j <= 4)
                continue;
            // With a step of 10 microns and 50 pixels the labels read 0, 10, 20, 30, 40 and "50
            // mkm"; at 30 pixels just 0 and "50 mkm" remain.
            std::string text = FormatMicrons(static_cast<double>(j * m_stepMicronsX));
            if (j == 5)
                text += " mkm";
            // Text does not go through AddShiftedPoint, so the shift is added by hand to keep the
            // numbers with the bar.
            renderer->DrawText(left + j * step + m_shiftX, y + 10 * px + m_shiftY, text.c_str());
        }
        // With ppm = 2 and s = 0.5 this reads "1.0 mkm/px on screen (0.5mkm/px on image)". Both
        // divisors are positive here because the branch needs a known scale. The line is drawn
        // without the shift and stays put during a drag.
        const std::string line = Fixed1(1.0 / static_cast<double>(sp)) + " mkm/px on screen (" +
                                 Fixed1(1.0 / static_cast<double>(ppm)) + "mkm/px on image)";
        renderer->DrawText(left, rect.y + 70 * px, line.c_str());
    }
    status = renderer->DrawLines(segments.data(), static_cast<unsigned>(segments.size()));
    QVL_FORWARD_FAILURE_AT(status, kFile, 614);
    // Order is left, right, top, bottom, with a margin of 4 screen pixels. The shift is left out,
    // which fits because EndDrag sets it back to zero before another drag starts.
    m_hitRect[0] = left - 4 * px;
    m_hitRect[1] = right + 4 * px;
    m_hitRect[2] = y - 4 * px;
    m_hitRect[3] = y + 15 * px + 4 * px;
    return qvl::STATUS_OK;
}

// A horizontal line with a tick at each end. The length is in canvas units and grows with the
// zoom, while the ticks keep 15 screen pixels.
void LatticeOverlayOverlay::AddBar(std::vector<float>& segments, float x, float y, float length, float px)
{
    const float end = x + length;
    AddShiftedPoint(segments, x, y);
    AddShiftedPoint(segments, end, y);
    AddShiftedPoint(segments, x, y);
    AddShiftedPoint(segments, x, y + 15 * px);
    AddShiftedPoint(segments, end, y);
    AddShiftedPoint(segments, end, y + 15 * px);
}

int LatticeOverlayOverlay::DrawScaleLadder(stereoout::IBasic2DRenderer* renderer, vk::IContext* context)
{
    float s = 0;
    int status = context->GetScale(&s);
    QVL_FORWARD_FAILURE_AT(status, kFile, 394);
    float ppm = GetPixelsPerMicron();
    const bool scaled = ppm > 0;
    // Without a scale the bars become 1, 10, 100 and so on canvas units long and get no names.
    if (!scaled)
        ppm = 1.0f;
    vk::RectF rect{0, 0, 0, 0};
    status = context->GetVisibleCanvasRect(&rect);
    QVL_FORWARD_FAILURE_AT(status, kFile, 413);

    static const float kMicrons[5] = {1, 10, 100, 1000, 10000};
    static const char* const kNames[5] = {"1 mkm", "10 mkm", "100 mkm", "1 mm", "1 cm"};
    const float px = 1.0f / s;
    const float left = rect.x + 10 * px;
    const float top = rect.y + 30 * px;
    const float row = 50 * px;
    const float width = rect.width + 1;
    const float tooShort = 0.05f * width;
    const float tooLong = 0.7f * width;
    float length[5];
    int lo = 0;
    int hi = 4;
    // Lengths rise with i, so the last match wins: lo is the longest bar under 5% of the width and
    // hi the longest under 70%. At ppm = 1 and a width of 1000, lo is 1 and hi is 2, so the bars
    // of 10 and 100 microns are drawn. A bar under 5% is also under 70%, so lo never passes hi. If
    // no bar matches, all five are drawn.
    for (int i = 0; i < 5; ++i) {
        length[i] = ppm * kMicrons[i];
        if (length[i] < tooShort)
            lo = i;
        if (length[i] < tooLong)
            hi = i;
    }
    status = renderer->SetColor4f(kRed, kGreen, kBlue, 1.0f);
    QVL_FORWARD_FAILURE_AT(status, kFile, 453);
    std::vector<float> segments;
    for (int i = 4; i >= 0; --i) {
        // The row depends on i alone, so a skipped bar leaves its row empty and the others keep
        // their places. The longest bar has the top row.
        const float y = top + (4 - i) * row;
        if (i < lo || i > hi)
            continue;
        AddBar(segments, left, y, length[i], px);
        if (scaled)
            renderer->DrawText(left + length[i] + 20 * px + m_shiftX, y + m_shiftY, kNames[i]);
    }
    status = renderer->SetColor4f(kRed, kGreen, kBlue, 1.0f);
    QVL_FORWARD_FAILURE_AT(status, kFile, 471);
    status = renderer->DrawLines(segments.data(), static_cast<unsigned>(segments.size()));
    QVL_FORWARD_FAILURE_AT(status, kFile, 473);
    m_hitRect[0] = left - 4 * px;
    // Bar hi is the widest one drawn and sits in the highest used row, lo in the lowest, so these
    // two bound the figure.
    m_hitRect[1] = left + length[hi] + 4 * px;
    m_hitRect[2] = top + (4 - hi) * row - 4 * px;
    m_hitRect[3] = top + (4 - lo) * row + 4 * px;
    return qvl::STATUS_OK;
}

// Leaves the text colour set in the renderer, so a caller that draws lines afterwards has to set
// its own again. The unit is written only at the zero label, in the middle of each ruler.
void LatticeOverlayOverlay::DrawGridLabel(stereoout::IBasic2DRenderer* renderer, float value, float x, float y)
{
    renderer->SetColor4f(kRed, kGreen, kBlue, kGridTextAlpha);
    std::string text = FormatMicrons(static_cast<double>(value));
    if (std::fabs(value) < 0.00001f)
        text += " mkm";
    renderer->DrawText(x, y, text.c_str());
}

int LatticeOverlayOverlay::DrawGrid(stereoout::IBasic2DRenderer* renderer, vk::IContext* context)
{
    float s = 0;
    float ppm = 0;
    vk::RectF rect{0, 0, 0, 0};
    int status = BeginStepped(context, LEVEL_GRID, &s, &ppm, &rect);
    if (status < 0)
        return status;  // its one check line is written
    const bool scaled = ppm * s > 0;

    const float px = 1.0f / s;
    const float x0 = rect.x;
    const float y0 = rect.y;
    const float x1 = rect.x + rect.width;
    const float y1 = rect.y + rect.height;
    const float cw = static_cast<float>(m_stepPixelsX) * px;
    const float ch = static_cast<float>(m_stepPixelsY) * px;
    const float w = x1 - x0 + 1;
    const float h = y1 - y0 + 1;
    // Lines start at the centre and go out both ways. With w = 1001 and cw = 50, nx is 21, so k
    // runs from 0 to 10 and gives the centre line plus ten on each side.
    const int nx = static_cast<int>(w / cw + 1);
    const int ny = static_cast<int>(h / ch + 1);
    const float cx = (x0 + x1) / 2;
    const float cy = (y0 + y1) / 2;
    std::vector<float> lines;
    std::vector<float> ticks;
    lines.reserve(2 * (nx + ny) * 2);
    ticks.reserve(2 * (nx + ny) * 2);

    status = renderer->SetColor4f(kRed, kGreen, kBlue, kGridLineAlpha);
    QVL_FORWARD_FAILURE_AT(status, kFile, 261);
    float value = 0;
    // When there is no scale, value counts down by 1 per line, but it is never shown because
    // labels need scaled.
    for (int k = 0; k <= nx / 2; ++k, value += m_stepMicronsX) {
        const float xk = cx + k * cw;
        // Every fifth line gets a longer tick and a label, starting with the centre line.
        const bool major = k % 5 == 0;
        const float t = (major ? 5.0f : 2.5f) * px;
        AddPoint(lines, xk, y1);
        AddPoint(lines, xk, y0);
        if (scaled) {
            if (major)
                DrawGridLabel(renderer, value, xk, y1 - 15 * px);
            AddPoint(ticks, xk, y1 - 20 * px - t);
            AddPoint(ticks, xk, y1 - 20 * px + t);
        }
        // The centre line is its own mirror image; drawing it twice would make the translucent
        // line look stronger than the rest. The exact comparison holds because k = 0 adds nothing
        // to cx.
        if (xk != cx) {
            const float mirrored = 2 * cx - xk;
            AddPoint(lines, mirrored, y1);
            AddPoint(lines, mirrored, y0);
            // The leftmost 20 pixels belong to the vertical ruler's margin, so mirrored ticks and
            // labels stop there while the grid line itself is still drawn.
            if (scaled && mirrored > x0 + 20 * px) {
                AddPoint(ticks, mirrored, y1 - 20 * px - t);
                AddPoint(ticks, mirrored, y1 - 20 * px + t);
                if (major)
                    DrawGridLabel(renderer, -value, mirrored, y1 - 15 * px);
            }
        }
    }
    value = 0;
    // The same scheme for horizontal lines, with the ruler 20 pixels from the left edge. Values
    // grow with y, so negative labels lie towards y0.
    for (int k = 0; k <= ny / 2; ++k, value += m_stepMicronsY) {
        const float yk = cy + k * ch;
        const bool major = k % 5 == 0;
        const float t = (major ? 5.0f : 2.5f) * px;
        AddPoint(lines, x0, yk);
        AddPoint(lines, x1, yk);
        if (scaled) {
            if (major)
                DrawGridLabel(renderer, value, x0 + 25 * px, yk);
            AddPoint(ticks, x0 + 20 * px - t, yk);
            AddPoint(ticks, x0 + 20 * px + t, yk);
        }
        if (yk != cy) {
            const float mirrored = 2 * cy - yk;
            AddPoint(lines, x0, mirrored);
            AddPoint(lines, x1, mirrored);
            if (scaled && mirrored > y0 + 20 * px) {
                AddPoint(ticks, x0 + 20 * px - t, mirrored);
                AddPoint(ticks, x0 + 20 * px + t, mirrored);
                if (major)
                    DrawGridLabel(renderer, -value, x0 + 25 * px, mirrored);
            }
        }
    }
    // The labels have left the text colour set, so the faint line colour is needed again before
    // the grid lines are drawn.
    status = renderer->SetColor4f(kRed, kGreen, kBlue, kGridLineAlpha);
    QVL_FORWARD_FAILURE_AT(status, kFile, 360);
    status = renderer->DrawLines(lines.data(), static_cast<unsigned>(lines.size()));
    QVL_FORWARD_FAILURE_AT(status, kFile, 361);
    status = renderer->SetColor4f(kRed, kGreen, kBlue, kGridTextAlpha);
    QVL_FORWARD_FAILURE_AT(status, kFile, 365);
    if (scaled) {
        status = renderer->FillRect(x0 + 20 * px, y1 - 20 * px, w - 20 * px, 2 * px);
        QVL_FORWARD_FAILURE_AT(status, kFile, 369);
        // The height is negative, so the ruler runs from the corner of the two rulers back towards
        // y0: with px = 1 and h = 601 it is -581.
        status = renderer->FillRect(x0 + 20 * px, y1 - 20 * px, 2 * px, 20 * px - h);
        QVL_FORWARD_FAILURE_AT(status, kFile, 372);
        status = renderer->DrawLines(ticks.data(), static_cast<unsigned>(ticks.size()));
        QVL_FORWARD_FAILURE_AT(status, kFile, 374);
    }
    // The grid hands the renderer back with opaque white, whereas the bar and the ladder return
    // with the figure's colour still set.
    status = renderer->SetColor4f(1, 1, 1, 1);
    QVL_FORWARD_FAILURE_AT(status, kFile, 377);
    // The grid cannot be dragged: no point lies inside.
    m_hitRect[0] = m_hitRect[2] = std::numeric_limits<float>::max();
    // Each minimum is above its maximum, so the range test in StartDrag fails.
    m_hitRect[1] = m_hitRect[3] = -std::numeric_limits<float>::max();
    return qvl::STATUS_OK;
}

int LatticeOverlayOverlay::OnMouseWheel(int, int, vk::IContext*) { return qvl::STATUS_NOT_IMPLEMENTED; }

// Event and context must not be null, as neither is checked. The right button is tested only at
// the start of a drag; later events rely on m_bDragging. Events that belong to no drag return OK
// without being marked as handled.
int LatticeOverlayOverlay::OnMouseEvent(vk::IMouseEvent* event, vk::IContext* context)
{
    int kind = 0;
    int status = event->GetEventKind(&kind);
    QVL_FORWARD_FAILURE_AT(status, kFile, 658);
    int buttons = 0;
    status = event->GetButtons(&buttons);
    QVL_FORWARD_FAILURE_AT(status, kFile, 661);
    // Canvas units are what m_hitRect and the shift are kept in, so the pointer is converted
    // before any comparison.
    auto canvasPoint = [&](float pt[2]) {
        int x = 0;
        int y = 0;
        event->GetPosition(&x, &y);
        context->ScreenToCanvas(vk::PointF{static_cast<float>(x), static_cast<float>(y)}, pt);
    };
    float pt[2] = {0, 0};
    switch (kind) {
    case 5:  // drag start
        if ((buttons & vk::BUTTON_RIGHT) == 0)
            return qvl::STATUS_OK;
        canvasPoint(pt);
        StartDrag(pt, event);
        break;
    case 6:  // drag move
        canvasPoint(pt);
        MoveDrag(pt, event);
        break;
    case 7:  // drag end
        canvasPoint(pt);
        if (EndDrag())
            event->SetHandled();
        break;
    default:
        break;
    }
    return qvl::STATUS_OK;
}

void LatticeOverlayOverlay::StartDrag(const float pt[2], vk::IMouseEvent* event)
{
    if (!(m_hitRect[0] <= pt[0] && pt[0] <= m_hitRect[1] && m_hitRect[2] <= pt[1] && pt[1] <= m_hitRect[3]))
        return;
    m_bDragging = true;
    // The anchor is cut to whole canvas units and stays fixed for the whole drag.
    m_dragAnchorX = static_cast<int32_t>(pt[0]);
    m_dragAnchorY = static_cast<int32_t>(pt[1]);
    FireUpdated(nullptr);
    event->SetHandled();
}

void LatticeOverlayOverlay::MoveDrag(const float pt[2], vk::IMouseEvent* event)
{
    if (!m_bDragging)
        return;
    // The shift is the full distance from the anchor, not a sum of moves, so a missed event leaves
    // no error behind. An anchor of 12 and a pointer at 40.2 give 28.
    m_shiftX = static_cast<int32_t>(pt[0] - static_cast<float>(m_dragAnchorX));
    m_shiftY = static_cast<int32_t>(pt[1] - static_cast<float>(m_dragAnchorY));
    FireUpdated(nullptr);
    event->SetHandled();
}

// Letting go puts the figure back in its corner, as the shift is cleared before listeners are told
// to redraw. The result says whether a drag was under way, and only then is the event marked as
// handled.
bool LatticeOverlayOverlay::EndDrag()
{
    if (!m_bDragging)
        return false;
    m_shiftX = m_shiftY = 0;
    m_bDragging = false;
    FireUpdated(nullptr);
    return true;
}
