// One measured value of the levels panel: a caption, the value and a round
// lamp in green (0), yellow (1) or red (2); no lamp before the first state.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>

class CIndicatorWidget : public QWidget {
public:
    class CIndicatorDisplayWidget : public QWidget {
    public:
        explicit CIndicatorDisplayWidget(QWidget* parent = nullptr);
        void SetState(int state);
        int State() const { return m_state; }

    protected:
        void paintEvent(QPaintEvent* event) override;

    private:
        int m_state = -1;
    };

    CIndicatorWidget(const QString& caption, QWidget* parent = nullptr);
    ~CIndicatorWidget() override;

    void SetText(const QString& text);
    void SetState(int state);

    QString Text() const { return m_value ? m_value->text() : QString(); }
    int State() const { return m_lamp ? m_lamp->State() : -1; }

private:
    QPointer<QLabel> m_caption;
    QPointer<QLabel> m_value;
    QPointer<CIndicatorDisplayWidget> m_lamp;
};
