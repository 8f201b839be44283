// One magnifier: its settings (magnification, shift, geometry request,
// parent, visibility), the widget that draws it, and the events that
// announce each change.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>
#include <qvl/helpers/UserDataContainer.h>
#include <vk/client/IDataView.h>
#include <vk/client/ILoupeManager.h>

#include <QObject>
#include <QPointer>

class CMagnifierViewWidget;

// The constructor creates a QWidget, so instances must be made, used and destroyed on the GUI
// thread.
class CMagnifierView : public QObject,
                       public vk::IInternalMagnifierView,
                       public qvl::IUserDataContainer,
                       public qvl::UserDataContainerImpl,
                       public qvl::ObjectImpl {
public:
    explicit CMagnifierView(vk::IDataView8* view);
    ~CMagnifierView() override;

    QVL_IMPLEMENT_OBJECT(CMagnifierView)
    QVL_IMPLEMENT_USER_DATA_CONTAINER()
    int QueryInterface(const char* id, void** out) override;

    // On success the caller receives its own reference to the view and must release it.
    int GetDataView(vk::IDataView** out) override;
    int SetVisible(bool visible) override;
    int IsVisible(bool* out) override;
    QVL_IMPLEMENT_EVENT(vk::IMagnifierView, VisibilityChanged, "VisibilityChanged")
    int SetMagnification(float magnification) override;
    int GetMagnification(float* out) override;
    QVL_IMPLEMENT_EVENT(vk::IMagnifierView, MagnificationChanged, "MagnificationChanged")
    int SetMagnifierShift(const float* xy) override;
    // Expects room for two floats, x then y.
    int GetMagnifierShift(float* xy) override;
    QVL_IMPLEMENT_EVENT(vk::IInternalMagnifierView, MagnifierShiftChanged, "MagnifierShiftChanged")
    int SetGeometry(int sizeMode, int alignment, const float* size) override;
    // Fires ParentWidgetChanged only if the parent really differs.
    int SetParentWidget(QWidget* parent) override;
    QVL_IMPLEMENT_EVENT(vk::IInternalMagnifierView, ParentWidgetChanged, "ParentWidgetChanged")

    CMagnifierViewWidget* Widget() const { return m_widget.data(); }

private:
    void RequestRepaint();
    // Sends the event with this magnifier as the sender; argument may be null.
    void Fire(const char* interfaceId, const char* event, qvl::IObject* argument);

    // Deleted by the destructor, yet Qt may delete it sooner with its parent. The pointer then
    // turns null, and the methods that need the widget report a failed precondition.
    QPointer<CMagnifierViewWidget> m_widget;
    // Applies until SetMagnification is called; the stored value is not limited to a range.
    float m_magnification = 2.0f;
    float m_shift[2] = {0.0f, 0.0f};
};
