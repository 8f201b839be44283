// Instruments: mouse and keyboard tools that work on data views. The
// instruments server lists every export of the instrument contract, keeps at
// most one of them active and hands it the drawing and the input of the
// views it serves. Events are keyed by the version that introduced them and
// raised with the instrument as sender and no argument.
#pragma once

#include <qvl/interfaces/IImage.h>
#include <vk/client/IAppEvent.h>
#include <vk/client/IContext.h>
#include <vk/stereo/IStereoOut.h>

class QIcon;
class QString;
class QCursor;
class QMenu;
class QToolBar;

namespace vk {

struct IData;

// Contract under which plug-ins export their instruments.
constexpr const char* kGUIInstrumentContract = "com.velquor.vk.GUIInstrumentContract/1.0";

#ifndef VK_INSTRUMENT_EVENT_OPERATION
#define VK_INSTRUMENT_EVENT_OPERATION(Name)                                                                            \
    virtual void Name(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0
#endif

struct IGUIInstrument : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IGUIInstrument/1.0")
    // Called once per pass while the instrument is active, in canvas units.
    virtual int Draw(stereoout::IBasic2DRenderer* renderer, IContext* context) = 0;
    virtual int OnMouseEvent(IMouseEvent* event, IContext* context) = 0;
    virtual int OnMouseWheelEvent(IMouseWheelEvent* event, IContext* context) = 0;
    // "Updated": the instrument's drawing changed.
    VK_INSTRUMENT_EVENT_OPERATION(UpdatedEvent);
    // Whether the instrument offers its button now.
    virtual int IsVisible(bool* out) = 0;
    // "ActiveStateChanged": the visibility may have changed.
    VK_INSTRUMENT_EVENT_OPERATION(ActiveStateChangedEvent);
    // Starts the instrument's work in the current tab (its IViewTab7 face, or
    // null when there is none). A negative result refuses the activation.
    virtual int Activate(qvl::IObject* tab) = 0;
    virtual int Deactivate() = 0;
    // The getters hand out addresses of members that live as long as the
    // instrument.
    virtual int GetIcon(const QIcon** out) = 0;
    virtual int GetName(const QString** out) = 0;
    // The cursor of the views while the instrument is active.
    virtual int GetCursor(const QCursor** out) = 0;
    // Position in the tool bar and the menu.
    virtual int GetOrder(int* out) = 0;

protected:
    ~IGUIInstrument() = default;
};

struct IGUIInstrument1 : IGUIInstrument {
    QVL_INTERFACE_ID("com.velquor.vk.IGUIInstrument/1.1")
    VK_INSTRUMENT_EVENT_OPERATION(StartedEvent);
    VK_INSTRUMENT_EVENT_OPERATION(FinishedEvent);
    // "FinishRequested": the instrument asks to be made inactive.
    VK_INSTRUMENT_EVENT_OPERATION(FinishRequestedEvent);
    virtual int OnKeyEvent(IKeyEvent* event, IContext* context) = 0;

protected:
    ~IGUIInstrument1() = default;
};

struct IGUIInstrument2 : IGUIInstrument1 {
    QVL_INTERFACE_ID("com.velquor.vk.IGUIInstrument/1.2")
    // "CursorChanged": GetCurrentCursor gives another cursor now.
    VK_INSTRUMENT_EVENT_OPERATION(CursorChangedEvent);
    // The cursor of the moment, which may change while the instrument works.
    virtual int GetCurrentCursor(const QCursor** out) = 0;
    // The instrument's drawing for the render-to-image pass: 0 with both outs
    // untouched when there is nothing to draw.
    virtual int RenderToImage(IContext* context, qvl::IConstImage** out, RectF* rect) = 0;
    // Whether the instrument wants to become active when the data item is
    // selected.
    virtual int IsExclusiveFor(IData* data, bool* out) = 0;

protected:
    ~IGUIInstrument2() = default;
};

struct IGUIInstrument3 : IGUIInstrument2 {
    QVL_INTERFACE_ID("com.velquor.vk.IGUIInstrument/1.3")
    // True: the instrument works on every view of the active tab, not only on
    // the active view.
    virtual int GetViewScope(bool* out) = 0;

protected:
    ~IGUIInstrument3() = default;
};

struct IGUIInstrument4 : IGUIInstrument3 {
    QVL_INTERFACE_ID("com.velquor.vk.IGUIInstrument/1.4")
    virtual int HasMenu(bool* out) = 0;
    virtual int FillMenu(QMenu* menu) = 0;

protected:
    ~IGUIInstrument4() = default;
};

struct IGUIInstrument5 : IGUIInstrument4 {
    QVL_INTERFACE_ID("com.velquor.vk.IGUIInstrument/1.5")
    // The instrument's own tool bar, shown while it is active.
    virtual int HasToolBar(bool* out) = 0;
    virtual int FillToolBar(QToolBar* toolbar) = 0;

protected:
    ~IGUIInstrument5() = default;
};

}  // namespace vk
