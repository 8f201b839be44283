// While installed on the application, swallows user input, drag and drop,
// close and quit requests; repaints, timers and notifications go on.
#pragma once

#include <QObject>

class COnlyRedrawEventFilter : public QObject {
    Q_OBJECT
public:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
