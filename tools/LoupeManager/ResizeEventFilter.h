// Tells its listener when the widget it watches was resized, and lets every
// event through.
#pragma once

#include <QEvent>
#include <QObject>

class CResizeEventFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            emit onResize();
        return QObject::eventFilter(watched, event);
    }

    // How many receivers listen to onResize.
    int Listeners() const { return receivers(SIGNAL(onResize())); }

signals:
    void onResize();
};
