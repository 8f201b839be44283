// The "Video" tool bar of the active view tab: frame backward, play/pause,
// frame forward and the current frame text of one video layer.
#pragma once

#include "PlayControls.h"

class QLabel;

class CVideoPlayToolbar : public clippanel::CPlayControls {
    Q_OBJECT
public:
    CVideoPlayToolbar(vk::IDataView2* view, vk::IVideoDataViewLayer* layer, QWidget* parent = nullptr);

    QLabel* FrameLabel() const { return m_labelFrame; }

protected:
    void ShowFrameText(const QString& text) override;

private:
    QLabel* m_labelFrame = nullptr;
};
