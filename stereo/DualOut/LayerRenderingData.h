// One rendered layer of one pass: picture, opacity, where it goes on the
// canvas, what it covers and its rotation. A plain value holder.
#pragma once

#include <qvl/helpers/Ref.h>
#include <vk/stereo/ILayerRenderingData.h>

namespace stereoout {

class CLayerRenderingData : public ILayerRenderingData1, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CLayerRenderingData)
    int QueryInterface(const char* id, void** out) override;

    int SetImage(qvl::IImageBase* image) override;
    int GetImage(qvl::IImageBase** out) override;
    int SetOpacity(uint8_t opacity) override;
    int GetOpacity(uint8_t* out) override;
    int SetImageRect(const RectF* rect) override;
    int GetImageRect(RectF* out) override;
    int SetClipRect(const RectF* rect) override;
    int GetClipRect(RectF* out) override;
    int SetRotation(float degrees) override;
    int GetRotation(float* out) override;

    virtual ~CLayerRenderingData() = default;

private:
    qvl::Ref<qvl::IImageBase> m_pImage;
    bool m_bHasImage = false;
    uint8_t m_nOpacity = 255;
    RectF m_imageRect{0, 0, 0, 0};
    bool m_bImageRectSet = false;
    RectF m_clipRect{0, 0, 0, 0};
    bool m_bClipRectSet = false;
    float m_fRotation = 0.0f;
};

}  // namespace stereoout
