// The ordered zoom steps that the wheel zoom and the "Zoom in" and "Zoom out"
// entries move a view's scale through. A scale that a view really has (after
// a fit, say) can be inserted, so that stepping continues from there.
#pragma once

#include <qvl/ObjectImpl.h>

#include <vector>

class CZooms : public qvl::IObject, public qvl::ObjectImpl {
public:
    CZooms();

    QVL_IMPLEMENT_OBJECT(CZooms)
    int QueryInterface(const char* id, void** out) override;

    // True when some step lies strictly closer than tolerance to scale.
    bool Contains(float scale, float tolerance) const;
    // Position of the step nearest to scale (a tie goes to the larger one);
    // -1 for an empty list.
    int NearestIndex(float scale) const;
    // The step that lies `steps` places from the nearest one, held at the
    // ends of the list; scale itself for an empty list.
    float Step(float scale, int steps) const;
    // Adds scale unless a step lies within 1e-4 of it.
    int Insert(float scale);
    // Removes the step nearest to scale when one lies within 1e-4 of it.
    int Remove(float scale);

    const std::vector<float>& Steps() const { return m_steps; }

private:
    std::vector<float> m_steps;
};
