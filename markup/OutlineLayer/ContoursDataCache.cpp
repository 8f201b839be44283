#include "ContoursDataCache.h"

using namespace qvl;

bool CContoursDataCache::GetContourData(int frame, int view, vk::I2dContour* contour, QPolygonF* out) const
{
    auto found = m_frames.find(std::make_pair(frame, view));
    if (found == m_frames.end())
        return false;
    auto entry = found->second.find(contour);
    if (entry == found->second.end())
        return false;
    *out = entry->second.polygon;
    return true;
}

int CContoursDataCache::SetContourData(int frame, int view, vk::I2dContour* contour, const QPolygonF& polygon)
{
    Contours& contours = m_frames[std::make_pair(frame, view)];
    QVL_CHECK_PRECOND(contour != nullptr);
    contours[contour] = Entry{Ref<vk::I2dContour>(contour), polygon};
    return STATUS_OK;
}

int CContoursDataCache::RetainContours(int frame, int view, vk::I2dContourContainer* container)
{
    QVL_RETURN_EPOINTER_IF_NULL(container);
    auto found = m_frames.find(std::make_pair(frame, view));
    if (found == m_frames.end())
        return STATUS_OK;
    const int count = container->GetCount();
    Contours kept;
    for (auto& entry : found->second) {
        for (int i = 0; i < count; ++i) {
            if (SameObject(container->GetContour(i).Get(), entry.first)) {
                kept.insert(entry);
                break;
            }
        }
    }
    found->second.swap(kept);
    return STATUS_OK;
}

std::vector<Ref<vk::I2dContour>> CContoursDataCache::ContoursAt(int frame, int view, const QPointF& point) const
{
    std::vector<Ref<vk::I2dContour>> found;
    auto contours = m_frames.find(std::make_pair(frame, view));
    if (contours == m_frames.end())
        return found;
    for (const auto& entry : contours->second)
        if (entry.second.polygon.containsPoint(point, Qt::OddEvenFill))
            found.push_back(entry.second.contour);
    return found;
}
