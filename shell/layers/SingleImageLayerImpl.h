// The part that every layer showing one image per pass shares: the
// ISingleImageViewLayer face over the base layer's placement of its picture.
#pragma once

#include "BaseDataViewLayerImpl.h"

#include <vk/client/ISingleImageViewLayer.h>

class CSingleImageLayerImpl : public vk::ISingleImageViewLayer, public CBaseDataViewLayerImpl {
public:
    // The base layer's mappings over the last rendered placement; a layer
    // that can measure its image without a pass fills the placement first.
    int ImageToCanvas(vk::IContext* context, vk::PointF point, vk::PointF* out) override;
    int CanvasToImage(vk::IContext* context, vk::PointF point, vk::PointF* out) override;
    void ImageRectChanged(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) override;
    // Raises "ImageRectChanged"; the layers themselves never call it.
    virtual void FireImageRectChanged(qvl::IObject* argument);

protected:
    // ISingleImageViewLayer with IObject and IObjectBase, then the base's answers.
    int QuerySingleImage(const char* id, void** out);
    // Whether the layer can measure its image without a pass; such a layer
    // fills the placement from its own image when nothing was rendered yet.
    virtual bool MeasuresItself() const { return false; }
    virtual int EnsurePlacement() { return qvl::STATUS_NOT_IMPLEMENTED; }

private:
    using Mapping = int (CBaseDataViewLayerImpl::*)(vk::PointF, float*);
    int Map(Mapping mapping, vk::PointF point, vk::PointF* out);
};
