// The main window's central tab widget: one page per view tab, each tab
// tinted with its view tab's colour.
#pragma once

#include "ColorTabBar.h"

#include <QPointer>
#include <QTabWidget>

class CColorTabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit CColorTabWidget(QWidget* parent = nullptr);
    void SetTabColor(int index, const QColor& color);
    CColorTabBar* ColorBar() const { return m_bar.data(); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QPointer<CColorTabBar> m_bar;
};
