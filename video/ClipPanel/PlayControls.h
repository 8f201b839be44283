// What the play tool bar and the "Video Play" panel have in common: the
// view, the video layer and its controller they follow (held weakly), the
// frame backward, play/pause and frame forward actions, and the way their
// controls follow the layer. The controls never drive the video: each
// command changes the layer's view state and hands it back, and what the
// layer then does comes back as the controller's events.
//
// The controller's events are taken inside the call that raises them, which
// in this program is always one on the GUI thread (a state applied, a frame
// stepped): the controls show the new frame or state before that call
// returns. The mutex and the updating flag keep what the handlers write from
// coming back as commands.
#pragma once

#include <vk/IVideoDataController.h>
#include <vk/IVideoDataViewState.h>
#include <vk/client/IDataView.h>
#include <vk/client/IDataViewLayer.h>
#include <vk/client/IVideoDataViewLayer.h>

#include <qvl/helpers/NotifyRef.h>

#include <QMutex>
#include <QWidget>

class QAction;

namespace clippanel {

class CPlayControls : public QWidget {
    Q_OBJECT
public:
    // Direction of a single step, as the view state takes it.
    enum { STEP_FORWARD = 0, STEP_BACKWARD = 1 };

    ~CPlayControls() override;

    // Where the controls' check lines point: their own source and, for the
    // checks the tool bar and the panel share, the line of each there.
    struct CheckLines {
        const char* file;
        int frameTextLayer, frameTextFailed, frameTextNull;
        int step, play;
        int indexVariant, indexInt;
        int settings;
    };

    // False when the construction checks failed: the controls stay inert.
    bool IsWired() const { return m_wired; }
    QAction* PlayPauseAction() const { return m_playPause; }
    QAction* FrameBackwardAction() const { return m_frameBackward; }
    QAction* FrameForwardAction() const { return m_frameForward; }

public slots:
    void onFrameBackwardTriggered(bool checked);
    void onFrameForwardTriggered(bool checked);
    void onPlayPauseTriggered(bool checked);

protected:
    CPlayControls(const CheckLines& lines, QWidget* parent);

    // The construction checks: holds the view, the layer and its controller.
    bool Attach(vk::IDataView2* view, vk::IVideoDataViewLayer* layer);
    // The three actions; with keys the panel's shortcuts come with them.
    void MakeActions(bool withKeys);
    // The actions' commands: until then the actions do nothing.
    void ConnectActions();
    // Follows the controller and the view from now on; the frame count only
    // where the controls show it.
    void Connect(bool followFrameCount);

    // Writes the controls from a state (play check and, in the panel, more).
    virtual void WriteFromState(vk::IVideoDataViewState* state);
    virtual void ShowFrameText(const QString& text) = 0;
    virtual void OnFrameIndex(int index) {}
    virtual void OnFrameNumber(int count) {}

    void UpdateFromState(vk::IVideoDataViewState* state);
    void UpdateFrameText();
    void StepFrame(int direction);
    // Changes the layer's state; nothing while the controls write themselves.
    void ChangeState(const std::function<void(vk::IVideoDataViewState*)>& change, int checkLine);
    // The integer argument of a controller event; a wrong one is reported at
    // the two lines given.
    bool IntArgument(qvl::NotifyData& data, int* value, int variantLine, int intLine) const;

    const CheckLines& m_lines;

    qvl::NotifyWeakRef<vk::IDataView2> m_view;
    qvl::NotifyWeakRef<vk::IDataViewLayer> m_layer;
    qvl::NotifyWeakRef<vk::IVideoDataController> m_controller;
    bool m_updating = false;
    bool m_wired = false;
    QMutex m_mutex;
    QAction* m_frameBackward = nullptr;
    QAction* m_playPause = nullptr;
    QAction* m_frameForward = nullptr;

private:
    void OnFrameIndexChanged(qvl::NotifyData& data);
    void OnFrameNumberChanged(qvl::NotifyData& data);
    void OnSettingsStateChanged(qvl::NotifyData& data);
    void OnInvertModeChanged(qvl::NotifyData& data);
};

}  // namespace clippanel
