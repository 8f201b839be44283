// The "Video Play" panel: a frame slider with a reset button, the play
// buttons with their keys (Space, Ctrl+Left, Ctrl+Right), an LCD display of
// the current frame text, and the same commands in the "Video" menu.
#pragma once

#include "PlayControls.h"

#include <QPointer>

class QLCDNumber;
class QMenu;
class QSliderEx;
class QToolButton;

class VideoPlayWidget : public clippanel::CPlayControls {
    Q_OBJECT
public:
    VideoPlayWidget(vk::IDataView2* view, vk::IVideoDataViewLayer* layer, QWidget* parent = nullptr);
    ~VideoPlayWidget() override;

    // Deletes the "Video" menu if this panel made it.
    void removeMenuEntries();

    QSliderEx* FrameSlider() const { return m_slider; }
    QLCDNumber* Display() const { return m_lcd; }
    QToolButton* ResetButton() const { return m_reset; }

    // Digits of the display: room for two frame numbers and the separator.
    static int DisplayDigits(int frameCount);

public slots:
    void onFrameSliderChanged(int value);
    void OnResetFrameClicked();

protected:
    void WriteFromState(vk::IVideoDataViewState* state) override;
    void ShowFrameText(const QString& text) override;
    void OnFrameIndex(int index) override;
    void OnFrameNumber(int count) override;

private:
    int createMenuEntries();

    QSliderEx* m_slider = nullptr;
    QToolButton* m_reset = nullptr;
    QLCDNumber* m_lcd = nullptr;
    QPointer<QMenu> m_menu;
    QPointer<QAction> m_separator;
};
