// What a test does while a station waits for its room's files behind the
// progress dialog: the dialog's wait runs the GUI thread's events, so the
// steps run from a timer there, each once its condition holds. Room files
// whose downloads the test server holds back keep the wait open until the
// test lets them go.
#pragma once

#include "QtApplication.h"
#include "TestSupport.h"

#include <coop/ICooperativeClient.h>

#include <qvl/utils/BackgroundWorker.h>

#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <functional>
#include <string>
#include <utility>

namespace sstest {

// The test server holds back, or lets go, the downloads of the room file.
inline void HoldDownloads(const sltest::NodeServer& server, coop::IRoomFile* file, bool hold = true)
{
    qvl::Ref<qvl::IString> id;
    file->GetFileId(id.OutParam());
    sltest::HttpGet("http://" + server.Endpoint() + (hold ? "/test/hold/" : "/test/release/") + sltest::Text(id.Get()));
}

// The progress dialog of a wait, while it shows.
inline ProgressDialog* WaitDialog() { return OpenWindow<ProgressDialog>(); }

class WaitSteps {
public:
    WaitSteps()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            ProgressDialog* shown = WaitDialog();
            if (shown != nullptr && shown != m_last)
                ++dialogs;
            m_last = shown;
            while (!m_steps.empty() && m_steps.front().first()) {
                const std::function<void()> step = std::move(m_steps.front().second);
                m_steps.pop_front();
                step();
            }
        });
        m_timer.start(20);
    }
    // The step runs once ready holds, after the steps before it.
    void Then(std::function<bool()> ready, std::function<void()> step)
    {
        m_steps.emplace_back(std::move(ready), std::move(step));
    }
    // The step runs once a wait's dialog shows that has not been cancelled.
    void OnDialog(std::function<void()> step)
    {
        Then([] { return WaitDialog() != nullptr && !WaitDialog()->IsCancelled(); }, std::move(step));
    }
    bool Done() const { return m_steps.empty(); }

    // How many dialogs were seen showing, one after the other.
    int dialogs = 0;

private:
    QTimer m_timer;
    // Null once that dialog is gone, so that the next one counts even
    // where it takes the same place in memory.
    QPointer<ProgressDialog> m_last;
    std::deque<std::pair<std::function<bool()>, std::function<void()>>> m_steps;
};

// The user presses the wait dialog's Cancel.
inline void CancelWait()
{
    if (ProgressDialog* dialog = WaitDialog())
        if (auto* cancel = dialog->findChild<QPushButton*>())
            cancel->click();
}

}  // namespace sstest
