// The widget's copy of one Qt mouse event: buttons, modifiers, position and
// the application event kind it is dispatched as.
#pragma once

#include <qvl/ObjectImpl.h>

#include <QMouseEvent>

class CQMouseEventData : public qvl::IObjectBase, public qvl::ObjectImpl {
public:
    CQMouseEventData(const QMouseEvent& event, int kind)
        : buttons(static_cast<int>(event.buttons())),
          modifiers(static_cast<int>(event.modifiers())),
          x(event.pos().x()),
          y(event.pos().y()),
          kind(kind)
    {
    }
    explicit CQMouseEventData(int kind) : kind(kind) {}

    QVL_IMPLEMENT_REFCOUNT(CQMouseEventData)
    int QueryInterface(const char*, void**) override { return qvl::STATUS_NO_INTERFACE; }

    int buttons = 0;
    int modifiers = 0;
    int x = 0;
    int y = 0;
    int kind;
};
