// The measuring grid drawn over one data view: a scale bar, a ladder of
// reference bars or a grid with rulers, scaled by the micrometres per image
// pixel that the view's selected layer reports. All drawing is in canvas
// units; lengths meant in screen pixels are divided by the view's scale.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/NotifyRef.h>
#include <vk/client/IMeasuredDataViewLayer.h>
#include <vk/client/IOverlay.h>

#include <string>
#include <vector>

class LatticeOverlayOverlay : public vk::IOverlay, public qvl::ObjectImpl {
public:
    enum DisplayLevel { LEVEL_SCALE_BAR = 0, LEVEL_BAR_LADDER = 1, LEVEL_GRID = 2 };

    QVL_IMPLEMENT_OBJECT(LatticeOverlayOverlay)
    int QueryInterface(const char* id, void** out) override;

    int Draw(stereoout::IBasic2DRenderer* renderer, vk::IContext* context) override;
    int OnMouseEvent(vk::IMouseEvent* event, vk::IContext* context) override;
    int OnMouseWheel(int deltaX, int delta, vk::IContext* context) override;
    QVL_IMPLEMENT_EVENT(vk::IOverlay, Updated, "Updated")
    // Raises "Updated" with the argument given.
    virtual void FireUpdated(qvl::IObject* argument);

    int SetLayer(vk::IMeasuredDataViewLayer* layer);
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_bEnabled; }
    // Taken as given, without a range check and without "Updated".
    void SetDisplayLevel(int level) { m_displayLevel = level; }
    int GetDisplayLevel() const { return m_displayLevel; }
    // One level up, past the grid back to the scale bar; raises "Updated".
    void NextDisplayLevel();

    // Image pixels per micrometre, or -1 without a scale.
    float GetPixelsPerMicron();
    // Chooses 100 micrometres times a power of ten that spans about 20 to
    // 100 screen pixels, for px and py screen pixels per micrometre.
    bool ChooseStep(float px, float py);
    float StepMicrons() const { return m_stepMicronsX; }
    int StepPixels() const { return m_stepPixelsX; }
    bool EndDrag();

private:
    // The start of the scale bar and the grid: the view's scale, the layer's
    // image pixels per micrometre, the step for both and the visible canvas.
    int BeginStepped(vk::IContext* context, int level, float* scale, float* ppm, vk::RectF* rect);
    int DrawScaleBar(stereoout::IBasic2DRenderer* renderer, vk::IContext* context);
    int DrawScaleLadder(stereoout::IBasic2DRenderer* renderer, vk::IContext* context);
    int DrawGrid(stereoout::IBasic2DRenderer* renderer, vk::IContext* context);
    void DrawGridLabel(stereoout::IBasic2DRenderer* renderer, float value, float x, float y);
    void AddBar(std::vector<float>& segments, float x, float y, float length, float px);
    void AddShiftedPoint(std::vector<float>& points, float x, float y);
    static void AddPoint(std::vector<float>& points, float x, float y);
    void StartDrag(const float pt[2], vk::IMouseEvent* event);
    void MoveDrag(const float pt[2], vk::IMouseEvent* event);

    float m_stepMicronsX = 0;
    float m_stepMicronsY = 0;
    int32_t m_stepPixelsX = 0;
    int32_t m_stepPixelsY = 0;
    bool m_bEnabled = false;
    int32_t m_displayLevel = LEVEL_GRID;
    int32_t m_shiftX = 0;
    int32_t m_shiftY = 0;
    int32_t m_dragAnchorX = 0;
    int32_t m_dragAnchorY = 0;
    bool m_bDragging = false;
    qvl::NotifyWeakRef<vk::IMeasuredDataViewLayer> m_layer;
    // Where a drag may start: left, right, bottom, top in canvas units.
    float m_hitRect[4] = {0, 0, 0, 0};
};

// The texts of the figures, exposed for their tests: "%Lg" of the value.
std::string FormatMicrons(double value);
