// One cell of a view tab's grid: holds one content widget (the OpenGL widget
// of a data view) inside a selection frame, and turns the first click on an
// unselected view into a selection of the cell.
#pragma once

#include "ViewPanelWidget.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

class QFrame;

class CViewWidget : public QWidget {
    Q_OBJECT
public:
    CViewWidget(const QPoint& position, QWidget* parent = nullptr);

    void SetSelected(bool selected);
    bool IsSelected() const { return m_selected; }
    QPoint GetPosition() const { return m_position; }
    bool IsFree() const;
    void ClearContent(bool deleteContent);
    // Invokable: a data view's widget reaches its cell through Qt's meta
    // objects (full screen takes it out and puts it back, panels go in).
    Q_INVOKABLE void SetContentWidget(QWidget* widget, bool deleteOld);
    int AddPanel(const char* name, const char* id, int weight, QWidget* panel);
    Q_INVOKABLE int AddPanel(QString name, QString id, int weight, QWidget* panel);
    QFrame* Selector() const { return m_selector.data(); }
    CViewPanelWidget* PanelContainer() const { return m_panels.data(); }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void onSelected();

private:
    QPoint m_position;
    // False while content has been taken out of the cell without being
    // deleted (full screen): the cell must not be offered as free meanwhile.
    bool m_released = true;
    QPointer<QFrame> m_selector;
    QPointer<CViewPanelWidget> m_panels;
    bool m_selected = false;
};
