// Draws one 3D model off screen with OpenSceneGraph for the 3D model layer of
// a data view: five render styles (points, wire with dimmed hidden lines,
// flat, smooth, textured), the origin and axis, hidden nodes, the rectangle
// the visible model covers, and picking of a surface point with its normal.
#pragma once

#include "OSGCameraRTI.h"

#include <vk/ITriModel.h>
#include <vk/client/I3DRenderer.h>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/NotifyRef.h>

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Group>
#include <osgViewer/Viewer>

#include <cstdint>
#include <map>
#include <set>
#include <vector>

class COSGRenderer : public vk::I3DRenderer3,
                     public vk::IFastGenericOSGRenderer1,
                     public vk::IStateObject,
                     public qvl::ObjectImpl {
public:
    static constexpr const char* kClassId = "com.velquor.vk.COSGRenderer/1.0";
    static constexpr const char* kName = "Default Fast Renderer";

    COSGRenderer();
    ~COSGRenderer();

    QVL_IMPLEMENT_OBJECT(COSGRenderer)
    int QueryInterface(const char* id, void** out) override;

    // vk::I3DRenderer
    int SetModel(vk::ITriModel1* model) override;
    int GetModel(vk::ITriModel1** out) override;
    int SetCamera(vk::ICamera* camera) override;
    int GetCamera(vk::ICamera** out) override;
    int SetViewport(vk::IViewport* viewport) override;
    int GetViewport(vk::IViewport** out) override;
    int Start() override;
    int Stop() override;
    int IsStopped(bool* out) override;
    int RenderFrame(vk::RectF* out) override;
    int GetRenderedImage(qvl::IConstImage** out) override;
    int SetNodeVisible(int32_t id, bool visible) override;
    int GetInvisibleNodes(qvl::ICollection** out) override;
    QVL_IMPLEMENT_EVENT(vk::I3DRenderer, UpdatedEvent, "Updated")
    // vk::I3DRenderer1 .. 3
    int GetClassId(qvl::IString** out) override;
    int GetName(qvl::IString** out) override;
    int Pick(const vk::PointI* point, vk::ICamera* camera, const int32_t* viewport, qvl::ICollection** out) override;
    bool IsModeAvailable(int32_t mode) override;
    bool IsFullModeSet(int32_t options) override;

    // vk::IFastGenericOSGRenderer, 1
    int GetOsgRoot(osg::Group** out) override;
    int NotifyUpdated() override;
    int SetRenderMode(int32_t mode) override;
    int GetRenderMode(int32_t* out) override;
    int SetRenderModeOptions(int32_t mode, int32_t options) override;
    int GetRenderModeOptions(int32_t mode, int32_t* out) override;
    int SetAxisDisplay(bool show) override;
    int GetAxisDisplay(bool* out) override;
    int SetCullingMode(int32_t mode) override;
    int GetCullingMode(int32_t* out) override;

    // vk::IStateObject
    int GetState(vk::I3DRendererState** out) override;
    int SetState(qvl::IObject* state) override;

    virtual void FireUpdated(qvl::IObject* argument);

    // A new string through the application's string factory.
    static int MakeText(const char* text, qvl::IString** out);

    // The axis geometry: lines from the origin along the three axes.
    static osg::ref_ptr<osg::Geometry> BuildAxisGeometry(const osg::Vec3& origin, const osg::Vec3& x,
                                                         const osg::Vec3& y, const osg::Vec3& z);

private:
    void OnModelUpdated(qvl::NotifyData& data);
    int RebuildScene();
    int ApplyCamera();
    int ApplyViewport();
    // Masks of this renderer's hidden nodes on the shared graph: another
    // renderer showing the same model writes its own before it draws.
    int ApplyVisibility();
    int ComputeScreenRect(vk::RectF* out);
    int CopyRenderedImage(int width, int height, const unsigned char* pixels);
    // The model's rectangle; false when there is no picture to copy.
    bool MeasureFrame(vk::RectF* out);
    // Copies the camera image, or drops it when the model covers nothing.
    int FinishFrame(vk::RectF* out);

    // Render styles (OSGRendererStyles.cpp).
    int ApplyRenderMode(bool reset);
    int RenderHiddenLineFrame(vk::RectF* out);
    int ShowAxis(bool show, bool notify);
    bool HasHiddenLineOption() const;
    int32_t OptionsOf(int32_t mode) const;

    qvl::Ref<vk::ICamera> m_camera;
    qvl::Ref<vk::IViewport> m_viewport;
    qvl::NotifyRef<vk::ITriModel1> m_model;
    osg::ref_ptr<osg::Group> m_root;
    osg::ref_ptr<osg::Geode> m_axisGeode;
    osg::ref_ptr<osgViewer::Viewer> m_viewer;
    osg::ref_ptr<COSGCameraRTI> m_cameraRTI;
    qvl::Ref<qvl::IConstImage> m_image;
    int32_t m_resizeCountdown = 2;
    std::set<int32_t> m_invisibleNodes;
    int32_t m_renderMode = vk::kRenderModeWire;
    std::map<int32_t, int32_t> m_renderModeOptions;
    bool m_axisDisplay = false;
    std::vector<unsigned char> m_backPassBuffer;
    bool m_backPassBufferReserved = false;
    bool m_isVolume = false;
    bool m_lightingEnabled = false;
};
