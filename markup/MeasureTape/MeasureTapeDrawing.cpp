// The ruler's picture for one view and pass: the line, a circle on every
// vertex, and the length and angle labels, in an image as large as the
// visible part of the line with room for its labels.
#include "MeasureTape.h"
#include "RulerMeasure.h"

#include <qvl/interfaces/IImage.h>
#include <vk/client/IMeasuredDataViewLayer.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <vector>

// The source that this file's check lines name.
namespace {
const char* const kCheckSource = "CMeasureTape";
}  // namespace

using namespace qvl;

namespace {

template <class Map>
int MappedBounds(const vk::RectF& r, Map map, vk::RectF* out)
{
    float minX = 1e8f, minY = 1e8f, maxX = -1e8f, maxY = -1e8f;
    const vk::PointF corners[] = {
        {r.x, r.y}, {r.x + r.width, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}};
    for (const vk::PointF& corner : corners) {
        float mapped[2] = {0, 0};
        QVL_FORWARD_FAILURE_AT(map(corner, mapped), kCheckSource, __LINE__);
        minX = std::min(minX, mapped[0]);
        minY = std::min(minY, mapped[1]);
        maxX = std::max(maxX, mapped[0]);
        maxY = std::max(maxY, mapped[1]);
    }
    *out = vk::RectF{minX, minY, maxX - minX, maxY - minY};
    return STATUS_OK;
}

// Microns per pixel of the view's first active measured layer; -1 without.
double MicronsPerPixel(vk::IDataView2* view)
{
    Ref<ICollection> layers;
    view->GetActiveLayers(layers.OutParam());
    for (int i = 0; layers && i < layers->GetCount(); ++i) {
        if (Ref<vk::IMeasuredDataViewLayer> measured = layers->GetItemRef<vk::IMeasuredDataViewLayer>(i)) {
            double microns = -1;
            measured->GetMicronsInPixel(&microns);
            return microns;
        }
    }
    return -1;
}

// Closes a read bracket of the line's points on every way out.
struct ReadBracket {
    vk::I2dPointFArray* points;
    ~ReadBracket() { points->EndAccess(); }
};

// Lengths and angles of the line, read under a bracket of their own.
int MeasureRulerLine(vk::I2dPointFArray* points, double micronsPerPixel, std::vector<double>* lengths,
                     std::vector<double>* angles)
{
    QVL_FORWARD_FAILURE_AT(points->BeginRead(), kCheckSource, __LINE__);
    const ReadBracket close{points};
    const vk::PointF* xy = nullptr;
    QVL_FORWARD_FAILURE_AT(points->GetReadPointer(&xy), kCheckSource, __LINE__);
    int count = 0;
    if (points->GetCount(&count) < 0)
        count = 0;
    RulerMeasure::Measure(xy, count, micronsPerPixel, lengths, angles);
    return STATUS_OK;
}

// Rows mirrored: the system image holds them bottom-up.
int ToConstImage(const QImage& picture, IConstImage** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kCheckSource, __LINE__);
    Ref<IImageFactory> images = CMeasureTape::GetImport<IImageFactory>("ImageFactory");
    QVL_RETURN_EPOINTER_IF_NULL_AT(images, kCheckSource, __LINE__);
    Ref<IImage> image;
    QVL_FORWARD_FAILURE_AT(
        images->CreateImage(picture.width(), picture.height(), IF_RGBA, IR_8U, IO_BOTTOMLEFT, image.OutParam()),
        kCheckSource, __LINE__);
    QVL_RETURN_EPOINTER_IF_NULL_AT(image, kCheckSource, __LINE__);
    image->LockForWrite();
    auto* bytes = static_cast<uint8_t*>(image->GetData());
    const int stride = image->GetStride();
    for (int row = 0; row < picture.height(); ++row)
        std::memcpy(bytes + static_cast<size_t>(picture.height() - 1 - row) * stride, picture.constScanLine(row),
                    static_cast<size_t>(picture.width()) * 4);
    image->Unlock();
    QVL_FORWARD_FAILURE_AT(images->ToConstImage(image.Get(), out), kCheckSource, __LINE__);
    return STATUS_OK;
}

}  // namespace

int CMeasureTape::RenderToImage(vk::IContext* context, IConstImage** out, vk::RectF* rect)
{
    QVL_CHECK_PRECOND_AT(out != nullptr && rect != nullptr, kCheckSource, __LINE__);
    // A context without a view, or a view without a line, has nothing to draw.
    Ref<vk::IDataView2> view;
    if (GetContextDataView(context, &view) < 0)
        return STATUS_OK;
    Ref<vk::I2dContour> line = GetRulerContour(view.Get());
    vk::RectF bounds{};
    if (!line || line->GetBoundingRect(&bounds) < 0)
        return STATUS_OK;
    const double micronsPerPixel = MicronsPerPixel(view.Get());

    QImage probe(1, 1, QImage::Format_RGBA8888);
    QPainter probePainter(&probe);
    const QFontMetrics metrics(probePainter.font());
    const float margin = static_cast<float>(std::max(metrics.horizontalAdvance("XXXXX.XXX mm"), metrics.height()) + 7);
    probePainter.end();
    const vk::RectF grown{bounds.x - margin, bounds.y - margin, bounds.width + 2 * margin, bounds.height + 2 * margin};
    vk::RectF screen{};
    QVL_FORWARD_FAILURE_AT(MappedBounds(
                               grown, [&](vk::PointF p, float* q) { return context->CanvasToScreen(p, q); }, &screen),
                           kCheckSource, __LINE__);
    vk::RectF viewport{};
    QVL_FORWARD_FAILURE_AT(context->GetViewport(&viewport), kCheckSource, __LINE__);
    const QRectF shown = QRectF(screen.x, screen.y, screen.width, screen.height)
                             .intersected(QRectF(viewport.x, viewport.y, viewport.width, viewport.height));
    if (shown.width() <= 0 || shown.height() <= 0)
        return STATUS_OK;
    const int left = static_cast<int>(std::floor(shown.x()));
    const int top = static_cast<int>(std::floor(shown.y()));
    const int right = static_cast<int>(std::ceil(shown.x() + shown.width() - 1));
    const int bottom = static_cast<int>(std::ceil(shown.y() + shown.height() - 1));
    if (left > right || top > bottom)
        return STATUS_OK;
    QImage picture(right - left + 1, bottom - top + 1, QImage::Format_RGBA8888);
    picture.fill(QColor(0, 0, 0, 0));

    Ref<vk::I2dPointFArray> points;
    line->GetPoints(points.OutParam());
    int count = 0;
    if (!points || points->GetCount(&count) < 0 || count == 0)
        return STATUS_OK;
    // A measurement that fails leaves its labels out; it is not reported.
    std::vector<double> lengths, angles;
    MeasureRulerLine(points.Get(), micronsPerPixel, &lengths, &angles);

    QVL_FORWARD_FAILURE_AT(points->BeginRead(), kCheckSource, __LINE__);
    const ReadBracket close{points.Get()};
    const vk::PointF* xy = nullptr;
    QVL_FORWARD_FAILURE_AT(points->GetReadPointer(&xy), kCheckSource, __LINE__);
    std::vector<QPointF> local;
    for (int i = 0; points->GetCount(&count) >= 0 && i < count; ++i) {
        float s[2] = {0, 0};
        QVL_FORWARD_FAILURE_AT(context->CanvasToScreen(xy[i], s), kCheckSource, __LINE__);
        local.emplace_back(static_cast<double>(s[0]) - left, static_cast<double>(s[1]) - top);
    }

    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor lineColour = CurrentColour();
    lineColour.setAlpha(150);
    QPen pen(lineColour, 2, Qt::SolidLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (local.size() > 1)
        painter.drawPolyline(local.data(), static_cast<int>(local.size()));
    for (const QPointF& p : local)
        painter.drawEllipse(p, 6.0, 6.0);
    const QColor colour = CurrentColour();
    pen.setColor(QColor(colour.blue(), colour.green(), colour.red(), 255));
    painter.setPen(pen);
    QFont font;
    font.setBold(true);
    painter.setFont(font);
    const int n = static_cast<int>(local.size());
    for (int j = 0; (m_showLengths || m_showAngles) && j + 1 < n; ++j) {
        const QPointF& a = local[j];
        const QPointF& b = local[j + 1];
        if (micronsPerPixel > 0 && m_showLengths && static_cast<size_t>(j) < lengths.size())
            painter.drawText(QPointF((a.x() + b.x()) * 0.5, (a.y() + b.y()) * 0.5),
                             RulerMeasure::LengthLabel(lengths[j]));
        if (m_showAngles && j + 2 < n && static_cast<size_t>(j) < angles.size() && angles[j] != RulerMeasure::kNoAngle)
            painter.drawText(QPoint(static_cast<int>(b.x() + 6), static_cast<int>(b.y())),
                             RulerMeasure::AngleLabel(angles[j]));
    }
    painter.end();

    QVL_FORWARD_FAILURE_AT(MappedBounds(
                               vk::RectF{static_cast<float>(left), static_cast<float>(top),
                                         static_cast<float>(right - left + 1), static_cast<float>(bottom - top + 1)},
                               [&](vk::PointF p, float* q) { return context->ScreenToCanvas(p, q); }, rect),
                           kCheckSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(ToConstImage(picture, out), kCheckSource, __LINE__);
    return STATUS_OK;
}
