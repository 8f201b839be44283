/*
 * Keeps zoom steps in ascending order with no near-duplicates. Lookup and stepping rely on that
 * order, so changes to the list go through Insert and Remove.
 */
#include "Zooms.h"

#include <algorithm>
#include <cmath>

namespace {

const float kTolerance = 1e-4f;

}  // namespace

CZooms::CZooms()
{
    for (float step : {0.1f, 0.15f, 0.25f, 0.33f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f, 6.0f, 10.0f, 15.0f, 20.0f,
                       30.0f, 40.0f, 60.0f, 100.0f})
        Insert(step);
}

int CZooms::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<qvl::IObject>(qvl::IObject::IID(), this),
                                qvl::QueryPart<qvl::IObject>(qvl::IObjectBase::IID(), this)});
}

bool CZooms::Contains(float scale, float tolerance) const
{
    return std::any_of(m_steps.begin(), m_steps.end(), [&](float step) { return std::fabs(step - scale) < tolerance; });
}

int CZooms::NearestIndex(float scale) const
{
    const int count = static_cast<int>(m_steps.size());
    if (count == 0)
        return -1;
    if (scale <= m_steps[0])
        return 0;
    // Scale lies above the first step here, so i - 1 is valid and the first step not below scale
    // closes the gap around it. For 5, between 4 and 6, the tie gives 6.
    for (int i = 1; i < count; ++i) {
        if (m_steps[i] >= scale) {
            const float above = m_steps[i] - scale;
            const float below = scale - m_steps[i - 1];
            return above <= below ? i : i - 1;
        }
    }
    return count - 1;
}

float CZooms::Step(float scale, int steps) const
{
    const int count = static_cast<int>(m_steps.size());
    if (count == 0)
        return scale;
    // From 0.4 the nearest step is 0.33, so one step up gives 0.5.
    const int index = std::clamp(NearestIndex(scale) + steps, 0, count - 1);
    return m_steps[index];
}

int CZooms::Insert(float scale)
{
    if (!Contains(scale, kTolerance))
        m_steps.insert(std::upper_bound(m_steps.begin(), m_steps.end(), scale), scale);
    return qvl::STATUS_OK;
}

int CZooms::Remove(float scale)
{
    // A match also means the list is not empty, so NearestIndex cannot return -1 here.
    if (Contains(scale, kTolerance))
        m_steps.erase(m_steps.begin() + NearestIndex(scale));
    return qvl::STATUS_OK;
}
