// The colour scale of a comparison: the measured distances over a
// CMeasureScale, their colours through a colour table, and the drawing of the
// scale (ticks, labels, limit bars and the histogram) over a view.
#pragma once

#include "IVisualScale.h"

#include <qvl/ObjectImpl.h>

#include <memory>
#include <string>
#include <vector>

namespace meshdiff {

// One bound of a minor interval, as it is painted: a square and perhaps a text, both in canvas
// coordinates.
struct ScaleTick {
    float x = 0, y = 0;
    float labelX = 0, labelY = 0;
    // 1 to 3 by rising rank; 5 marks the tick at the minimum limit and 6 the one at the maximum,
    // in place of the rank.
    int kind = 0;
    float size = 0;
    RGBA color{1, 1, 1, 1};
    // Applies to the square only. The text is suppressed by emptying the label.
    bool visible = true;
    std::string label;
};

// The bar across the ruler that shows a limit and serves as the handle for dragging it.
struct LimitMarker {
    float x = 0, y = 0, width = 0, height = 0;
    RGBA color{1, 1, 1, 1};
    // Tells a drag which of the two limits it moves.
    bool isMin = false;
};

struct ScaleLabel {
    float x = 0, y = 0;
    std::string text;
    RGBA color{1, 1, 1, 1};
};

struct HistogramBar {
    float x = 0, y = 0, width = 0, height = 0;
    RGBA color;
};

// A scale whose layout is cached. Operations that change it set m_dirty through Invalidate, and
// the next draw rebuilds the lists. Derived scales extend it by overriding Rebuild and the hooks,
// which the base calls after changing the measure.
class CVisualScale : public IVisualScale, public qvl::ObjectImpl {
    QVL_IMPLEMENT_OBJECT(CVisualScale)
public:
    explicit CVisualScale(int alignment);
    CVisualScale(double min, double max, int alignment);
    CVisualScale(const std::vector<double>& values, int alignment);
    virtual ~CVisualScale();

    int QueryInterface(const char* id, void** out) override;

    int GetAlignment(int* out) override;
    int GetMin(double* out) override;
    int GetMax(double* out) override;
    int Draw(vk::IBasic2DRenderer* renderer, vk::IContext* context) override;
    int SetData(const double* values, size_t count, AbstactState* state) override;
    int GetState(AbstactState** out) override;
    int SetAlignment(int alignment) override;
    int SetMin(double x) override;
    int SetMax(double x) override;
    int HitTestLimit(const float* point) override;
    int Reset() override;
    int BeginLimitDrag(const float* point) override;
    int DragLimit(const float* pressPoint, const float* point) override;
    int Update() override;
    int FitScale() override;
    void MetricsUpdatedEvent(qvl::INotifiable3* listener, uintptr_t cookie, bool connect) override;
    void LimitsUpdatedEvent(qvl::INotifiable3* listener, uintptr_t cookie, bool connect) override;

    // Ticks and markers are those of the last rebuild; while IsDirty is true they may not match
    // the measure.
    const std::vector<ScaleTick>& Ticks() const { return m_ticks; }
    const std::vector<LimitMarker>& Markers() const { return m_markers; }
    const CMeasureScale& Measure() const { return *m_measure; }
    bool IsDirty() const { return m_dirty; }

protected:
    virtual void FireMetricsUpdated(qvl::IObject* argument);
    virtual void FireLimitsUpdated(qvl::IObject* argument);
    // True reports changed limits, false any other change; both make the layout stale.
    virtual int Invalidate(bool limitsChanged);
    virtual int Rebuild();
    int Layout();
    int BuildTicks();
    int BuildUnitLabel();
    int PaintScale(vk::IBasic2DRenderer* renderer);
    int LayOutAndPaint(vk::IBasic2DRenderer* renderer, vk::IContext* context);
    // Hooks of the derived scales around the data and limit operations.
    virtual void OnDataLimitsChanged() {}
    virtual void OnValuesSet(const double*, size_t) {}
    virtual void OnMeasureChanged() {}
    bool IsVertical() const { return m_alignment == 0 || m_alignment == 1; }
    size_t StartInterval() const;
    bool HitMarker(const float* point, float tolerance, bool* isMin) const;

    bool m_dirty = false;
    // Created by each constructor and not replaced afterwards, so it is used without a null check.
    std::unique_ptr<CMeasureScale> m_measure;
    int m_alignment = 0;
    // In ascending order of their bounds, with the starting bound present twice.
    std::vector<ScaleTick> m_ticks;
    bool m_minMarkerDone = false;
    bool m_maxMarkerDone = false;
    std::vector<LimitMarker> m_markers;
    std::vector<ScaleLabel> m_labels;
    // Scale at the last change of the view rectangle; -1 before the first draw.
    float m_scale = -1.0f;
    float m_viewX = 0, m_viewY = 0, m_viewWidth = 0, m_viewHeight = 0;
    // The anchor is relative to the view's corner. The origin adds the corner and is where the
    // ticks start.
    float m_anchorX = 0, m_anchorY = 0;
    float m_originX = 0, m_originY = 0;
    // Null until data has been set through SetData; the constructors do not fill it.
    std::unique_ptr<CScaleState> m_initialState;
    // Measure and end ticks as they were when BeginLimitDrag was last called on a scale with
    // ticks.
    std::unique_ptr<CScaleState> m_dragState;
    float m_dragFirstTick[2] = {0, 0};
    float m_dragLastTick[2] = {0, 0};
    bool m_dragMin = false;

private:
    // Advances pos and may add a marker, so the order of calls matters.
    ScaleTick MakeTick(const CInterval& interval, double bound, float pos[2], int direction);
    LimitMarker MakeLimitMarker(const ScaleTick& tick, bool isMin) const;
    void ThinTicks();
};

// Adds a colour table whose limits follow those of the measure, and keeps the values so that they
// can be coloured in one call.
class CColorVScale : public IColorVisualScale, public CVisualScale {
    QVL_IMPLEMENT_OBJECT(CColorVScale)
public:
    CColorVScale(int alignment, int scheme, double sensitivity);
    CColorVScale(const std::vector<double>& values, int alignment, int scheme, double sensitivity);

    int QueryInterface(const char* id, void** out) override;

    int ReservedOperation() override { return 0; }
    int SetColorScheme(int scheme) override;
    int GetSensitivity(double* out) override;
    int SetSensitivity(double sensitivity) override;
    int GetColor(double value, RGBA* out) override;
    int GetColors(RGBA* out) override;
    int GetLabelColor(RGBA* out) override;
    void ColourSchemeChangedEvent(qvl::INotifiable3* listener, uintptr_t cookie, bool connect) override;
    size_t GetValueCount() override { return m_values.size(); }

protected:
    virtual void FireColourSchemeChanged(qvl::IObject* argument);
    void OnDataLimitsChanged() override;
    void OnValuesSet(const double* values, size_t count) override;

    CColorTable m_colorTable;
    double m_sensitivity = 0;
    // Copy of the values last set, in the caller's order; the histogram is counted from it as
    // well.
    std::vector<double> m_values;
};

// A colour scale that is drawn only together with a histogram: while m_histogram is null, Draw
// paints nothing.
class CVisualScaleWithHistogram : public IHistogramScale, public CColorVScale {
    QVL_IMPLEMENT_OBJECT(CVisualScaleWithHistogram)
public:
    CVisualScaleWithHistogram(int alignment, int scheme, double sensitivity);
    CVisualScaleWithHistogram(const std::vector<double>& values, int alignment, int scheme, double sensitivity);

    int QueryInterface(const char* id, void** out) override;

    int GetMode(int* out) override;
    int SetMode(int mode) override;
    int Draw(vk::IBasic2DRenderer* renderer, vk::IContext* context) override;
    int SetData(const double* values, size_t count, AbstactState* state) override;

    const std::vector<HistogramBar>& Bars() const { return m_bars; }

protected:
    int Rebuild() override;
    // New limits may change the minor intervals, and the old counts would not fit them.
    void OnMeasureChanged() override { RemakeHistogram(); }
    void RemakeHistogram();
    int BuildHistogramBars();
    int DrawHistogram(vk::IBasic2DRenderer* renderer);

    // 1 for bars by count, 2 for uniform bars; any other value means no histogram.
    int m_mode = 1;
    // Null after construction from an alignment alone, until a change of mode or measure makes
    // one.
    std::unique_ptr<CIntervalHistogram> m_histogram;
    // In ascending order of the intervals, one bar each, with colours fixed at the time of the
    // rebuild.
    std::vector<HistogramBar> m_bars;
};

}  // namespace meshdiff
