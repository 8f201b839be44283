// A stereo microscope for the tests: its right camera is turned and moved by
// a set misalignment, which the stored correction adds to (a correction of
// minus the misalignment cancels it). Every frame shows the correction stored
// when it was rendered and records it, with the other state values, in its
// metadata.
#pragma once

#include "DepthPair.h"

#include <Collection.h>
#include <FramePile.h>
#include <LayerTestDoubles.h>
#include <TestViews.h>

#include <vk/IVideoData.h>
#include <vk/client/IDataWrapperForImageProcessor.h>
#include <vk/client/ISingleImageViewLayer.h>
#include <vk/server/IStereoWZoomWFocusHardware.h>

#include <opencv2/imgproc.hpp>

#include <cstring>
#include <functional>
#include <new>

namespace paralleltest {

using qvl::Ref;

// A grey picture over its own pixels.
class CGreyImage : public qvl::IConstImage, public qvl::ObjectImpl {
public:
    explicit CGreyImage(const cv::Mat1b& pixels) : m_pixels(pixels.clone()) {}
    QVL_IMPLEMENT_OBJECT(CGreyImage)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IConstImage>(qvl::IConstImage::IID(), this),
                                    qvl::QueryPart<qvl::IConstImage>(qvl::IImageBase::IID(), this),
                                    qvl::QueryPart<qvl::IConstImage>(qvl::IObject::IID(), this)});
    }
    int GetWidth() override { return m_pixels.cols; }
    int GetHeight() override { return m_pixels.rows; }
    int GetFormat() override { return qvl::IF_GRAY; }
    int GetRepres() override { return qvl::IR_8U; }
    int GetOrientation() override { return qvl::IO_TOPLEFT; }
    int GetPixelSize() override { return 1; }
    int GetStride() override { return static_cast<int>(m_pixels.step[0]); }
    const void* GetData() override { return m_pixels.data; }

private:
    cv::Mat1b m_pixels;
};

struct SGeometry {
    double rotationDegrees = 0.0;
    double shiftX = 0.0;
    double shiftY = 0.0;
};

class CMicroscopeSimulator : public vk::server::IStereoWZoomWFocusHardware2,
                             public vk::server::IStereoFrameTransform,
                             public qvl::ObjectImpl {
public:
    CMicroscopeSimulator(const cv::Mat1b& scene, const SGeometry& misalignment)
        : scene(scene), misalignment(misalignment)
    {
    }
    QVL_IMPLEMENT_OBJECT(CMicroscopeSimulator)
    int QueryInterface(const char* id, void** out) override
    {
        using H = vk::server::IStereoWZoomWFocusHardware2;
        if (withoutFrameTransform && std::strcmp(id, vk::server::IStereoFrameTransform::IID()) == 0)
            return -3;
        return qvl::QueryFromTable(
            id, out,
            {qvl::QueryPart<H>(H::IID(), this), qvl::QueryPart<H>(vk::server::IStereoWZoomWFocusHardware1::IID(), this),
             qvl::QueryPart<H>(vk::server::IStereoWZoomWFocusHardware::IID(), this),
             qvl::QueryPart<H>(qvl::IObject::IID(), this), qvl::QueryPart<H>(qvl::IObjectBase::IID(), this),
             qvl::QueryPart<vk::server::IStereoFrameTransform>(vk::server::IStereoFrameTransform::IID(), this)});
    }
    void SetAutoMode(bool on) override { autoMode = on; }
    bool GetAutoMode() override { return autoMode; }
    QVL_IMPLEMENT_EVENT(vk::server::IStereoWZoomWFocusHardware1, StateChangedEvent, "StateChanged")
    // The disparity check never moves the stage.
    int GetMotorController(vk::server::IMotorController** out) override
    {
        *out = nullptr;
        return 0;
    }
    bool SetRotationAngle(double degrees) override { return Store(&correction.rotationDegrees, degrees); }
    double GetRotationAngle(int) override { return correction.rotationDegrees; }
    bool SetShiftX(double pixels) override { return Store(&correction.shiftX, pixels); }
    double GetShiftX(int) override { return correction.shiftX; }
    bool SetShiftY(double pixels) override { return Store(&correction.shiftY, pixels); }
    double GetShiftY(int) override { return correction.shiftY; }
    int GetFrameTransform(qvl::IObject** out) override
    {
        *out = qvl::Ref<qvl::IObject>(static_cast<vk::server::IStereoFrameTransform*>(this)).Detach();
        return 0;
    }
    int ClearTransformations() override
    {
        correction = SGeometry();
        return 0;
    }
    int SetBatchUpdatingMode(bool batch) override
    {
        batchUpdating = batch;
        return 0;
    }
    int GetBatchUpdatingMode(bool* out) override
    {
        *out = batchUpdating;
        return 0;
    }

    // The residual misalignment that frames rendered now show: the stored
    // correction is taken off the misalignment.
    SGeometry Shown() const
    {
        return {misalignment.rotationDegrees - correction.rotationDegrees, misalignment.shiftX - correction.shiftX,
                misalignment.shiftY - correction.shiftY};
    }
    // A frame at `zoom`; without `stereo`, a frame of the left image alone.
    qvl::Ref<vk::server::IConstFramePile> Render(double zoom = 2.0, bool stereo = true)
    {
        const SGeometry shown = Shown();
        cv::Mat affine =
            cv::getRotationMatrix2D(cv::Point2f(scene.cols / 2.0f, scene.rows / 2.0f), shown.rotationDegrees, 1.0);
        affine.at<double>(0, 2) += shown.shiftX;
        affine.at<double>(1, 2) += shown.shiftY;
        cv::Mat1b right;
        cv::warpAffine(scene, right, affine, scene.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT_101);
        qvl::Ref<qvl::ICollection> images(new qvl::Collection);
        images->Add(qvl::Ref<qvl::IObject>(new CGreyImage(scene)).Get());
        if (stereo)
            images->Add(qvl::Ref<qvl::IObject>(new CGreyImage(right)).Get());
        layertest::CItemBase state("frame", "Stereo");
        state.metadata->SetDouble("Zoom", zoom);
        state.metadata->SetDouble("Aperture", 4.0);
        state.metadata->SetDouble("ZPos", 0.25);
        state.metadata->SetDouble("dX", correction.shiftX);
        state.metadata->SetDouble("dY", correction.shiftY);
        state.metadata->SetDouble("dRX", correction.rotationDegrees);
        state.metadata->SetDouble("dRY", 0.0);
        state.metadata->SetInt("LeftExpTime", 20);
        state.metadata->SetInt("RightExpTime", 20);
        state.metadata->SetInt("LeftGain", 1);
        state.metadata->SetInt("RightGain", 1);
        qvl::Ref<vk::server::CConstFramePile> pile(new vk::server::CConstFramePile(nullptr));
        pile->Init(images.Get(), state.metadata.Get());
        return qvl::Ref<vk::server::IConstFramePile>(static_cast<vk::server::IConstFramePile1*>(pile.Get()));
    }
    void FireStateChanged()
    {
        m_events.Fire(vk::server::IStereoWZoomWFocusHardware1::IID(), "StateChanged",
                      static_cast<vk::server::IStereoWZoomWFocusHardware1*>(this), nullptr);
    }

    cv::Mat1b scene;
    SGeometry misalignment;
    SGeometry correction;
    bool autoMode = true;
    bool batchUpdating = false;
    int writes = 0;
    bool refuseWrites = false;
    // Called after every accepted write.
    std::function<void()> written;
    // The transform object answers only as the hardware, not as the frame
    // transform that takes corrections.
    bool withoutFrameTransform = false;

private:
    bool Store(double* value, double v)
    {
        if (refuseWrites)
            return false;
        *value = v;
        ++writes;
        if (written)
            written();
        return true;
    }
};

// The live data of the microscope: leads to the hardware object.
class CMicroscopeData : public vk::IData,
                        public vk::IMetadataContainer,
                        public vk::client::IDataWrapperForImageProcessor,
                        public layertest::CItemBase,
                        public qvl::ObjectImpl {
public:
    explicit CMicroscopeData(CMicroscopeSimulator* hardware) : CItemBase("microscope", "Live"), hardware(hardware) {}
    QVL_IMPLEMENT_OBJECT(CMicroscopeData)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(
            id, out,
            {qvl::QueryPart<vk::IData>(vk::IData::IID(), this), qvl::QueryPart<vk::IData>(qvl::IObject::IID(), this),
             qvl::QueryPart<vk::IData>(qvl::IObjectBase::IID(), this),
             qvl::QueryPart<vk::IMetadataContainer>(vk::IMetadataContainer::IID(), this),
             qvl::QueryPart<vk::client::IDataWrapperForImageProcessor>(vk::client::IDataWrapperForImageProcessor::IID(),
                                                                       this)});
    }
    int GetImageProcessor(qvl::IObject** out) override
    {
        *out = qvl::Ref<qvl::IObject>(static_cast<vk::server::IStereoWZoomWFocusHardware2*>(hardware.Get())).Detach();
        return 0;
    }
    LAYERTEST_ITEM_OPERATIONS
    qvl::Ref<CMicroscopeSimulator> hardware;
};

// The live layer of a view: its current frame is the last one the microscope
// rendered (or a failure, while it is made unreadable); NextFrame renders and
// announces a new one. Its image fills the
// canvas rectangle (0, 0) to (width, height) one to one.
class CMicroscopeLayer : public tabstest::CTestLayer, public vk::IVideoStream, public vk::ISingleImageViewLayer {
public:
    CMicroscopeLayer(CMicroscopeSimulator* hardware, vk::IData* data)
        : CTestLayer("microscope", data), hardware(hardware), frame(hardware->Render())
    {
    }
    QVL_IMPLEMENT_OBJECT(CMicroscopeLayer)
    int QueryInterface(const char* id, void** out) override
    {
        if (std::strcmp(id, vk::IVideoStream::IID()) == 0) {
            *out = static_cast<vk::IVideoStream*>(this);
            AddRef();
            return 0;
        }
        if (std::strcmp(id, vk::ISingleImageViewLayer::IID()) == 0) {
            *out = static_cast<vk::ISingleImageViewLayer*>(this);
            AddRef();
            return 0;
        }
        return CTestLayer::QueryInterface(id, out);
    }
    QVL_IMPLEMENT_EVENT(vk::IVideoStream, FrameChangedEvent, "FrameChanged")
    int GetCurrentFrame(vk::server::IConstFramePile** out) override
    {
        ++reads;
        if (throwing)
            throw std::bad_alloc();
        if (unreadable)
            return -1;
        if (live)
            frame = hardware->Render();
        *out = qvl::Ref<vk::server::IConstFramePile>(frame).Detach();
        return 0;
    }
    int GetImageRect(vk::IContext*, vk::RectF*) override { return -2; }
    int ImageToCanvas(vk::IContext*, vk::PointF point, vk::PointF* out) override
    {
        *out = point;
        return 0;
    }
    int CanvasToImage(vk::IContext*, vk::PointF point, vk::PointF* out) override
    {
        *out = point;
        return 0;
    }
    void ImageRectChanged(qvl::INotifiable3*, uintptr_t, bool) override {}
    void NextFrame(double zoom = 2.0)
    {
        frame = hardware->Render(zoom);
        FireFrameChanged();
    }
    // The frame held now is announced as new.
    void FireFrameChanged()
    {
        m_events.Fire(vk::IVideoStream::IID(), "FrameChanged", static_cast<vk::IVideoStream*>(this), nullptr);
    }
    vk::IDataViewLayer* AsLayer() { return static_cast<vk::IDataViewLayer*>(this); }

    qvl::Ref<CMicroscopeSimulator> hardware;
    qvl::Ref<vk::server::IConstFramePile> frame;
    // Every request for the current frame is counted; while `unreadable`
    // holds, each of them fails as a damaged file's frame does.
    int reads = 0;
    bool unreadable = false;
    // While `throwing` holds, each request throws, as a stream that runs out
    // of memory does.
    bool throwing = false;
    // While `live` holds, the current frame is the one the camera takes at
    // that moment, as a live stream's is, whatever the GUI thread does.
    bool live = false;
};

}  // namespace paralleltest
