// A placeholder layer: holds a data item and answers the layer interface
// with neutral values, drawing nothing.
#pragma once

#include <vk/IData.h>
#include <vk/client/IDataViewLayer.h>

#include <qvl/ObjectImpl.h>

// The inline getters report success without writing their out-parameters, so a caller must preset
// a value that it reads afterwards: an opacity set to 255 before GetOpacity is still 255 after it.
// The setters and input handlers accept their arguments and drop them. What the layer does hold is
// its data item and its event subscriptions.
class CDummyViewLayer : public vk::IDataViewLayer2, public qvl::ObjectImpl {
public:
    CDummyViewLayer() = default;
    virtual ~CDummyViewLayer() = default;

    QVL_IMPLEMENT_OBJECT(CDummyViewLayer)
    int QueryInterface(const char* id, void** out) override;

    int OnAttachedToView(qvl::IObject*) override { return qvl::STATUS_OK; }
    int OnDetachedFromView(qvl::IObject*) override { return qvl::STATUS_OK; }
    int OnViewActivated() override { return qvl::STATUS_OK; }
    int OnViewDeactivated() override { return qvl::STATUS_OK; }
    int GetData(vk::IData** out) override;
    int GetTitle(qvl::IString** out) override;
    // The name string is the key that subscriptions and firing share, so it must match the one
    // FireTitleChanged passes to Fire.
    QVL_IMPLEMENT_EVENT(vk::IDataViewLayer, TitleChanged, "TitleChanged")
    int RenderDefault(vk::IContext*, qvl::IImage**, vk::RectF*) override { return qvl::STATUS_OK; }
    int OnMouseEvent(vk::IMouseEvent*, vk::IContext*) override { return qvl::STATUS_OK; }
    int OnMouseWheel(vk::IMouseWheelEvent*, vk::IContext*) override { return qvl::STATUS_OK; }
    int GetState(vk::IDataViewLayerState**) override { return qvl::STATUS_OK; }
    int SetState(vk::IDataViewLayerState*) override { return qvl::STATUS_OK; }
    QVL_IMPLEMENT_EVENT(vk::IDataViewLayer, Updated, "Updated")
    int GetRectShift(float*) override { return qvl::STATUS_OK; }
    int SetRectShift(const float*) override { return qvl::STATUS_OK; }
    int GetOpacity(uint8_t*) override { return qvl::STATUS_OK; }
    int SetOpacity(uint8_t) override { return qvl::STATUS_OK; }
    QVL_IMPLEMENT_EVENT(vk::IDataViewLayer, RectShiftChanged, "RectShiftChanged")
    QVL_IMPLEMENT_EVENT(vk::IDataViewLayer, AlphaChanged, "AlphaChanged")
    int SetRenderedFrame(vk::server::IFramePileBase*) override { return qvl::STATUS_OK; }
    int Render(vk::IContext*, qvl::IImage**, vk::RectF*, vk::RectF*) override { return qvl::STATUS_OK; }

    // The four Fire methods differ only in the event name. They are virtual, so a derived class
    // can step in before the subscribers are told.
    virtual void FireTitleChanged(qvl::IObject* argument) { Fire("TitleChanged", argument); }
    virtual void FireUpdated(qvl::IObject* argument) { Fire("Updated", argument); }
    virtual void FireRectShiftChanged(qvl::IObject* argument) { Fire("RectShiftChanged", argument); }
    virtual void FireAlphaChanged(qvl::IObject* argument) { Fire("AlphaChanged", argument); }

    int SetData(vk::IData* data);

private:
    // Adds the interface id and the sender to an event name. The sender goes out as the
    // IDataViewLayer2 face of this object, so the cast must stay in step with the base class list.
    void Fire(const char* name, qvl::IObject* argument)
    {
        m_events.Fire(vk::IDataViewLayer::IID(), name, static_cast<vk::IDataViewLayer2*>(this), argument);
    }

    // A counted reference, which keeps the data item alive while the layer holds it.
    qvl::Ref<vk::IData> m_data;
};
