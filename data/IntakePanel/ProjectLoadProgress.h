// How a project's load goes, as the File menu shows it: the framework's
// application-modal progress dialog, which names the project, tells how
// many of its items are looked at or loaded and has a Cancel button that
// stops the load.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/utils/BackgroundWorker.h>
#include <vk/ICaseFile.h>

#include <QPointer>
#include <QProgressBar>
#include <QString>

#include <string>

class CProjectLoadProgress : public vk::ICaseFileLoadWatch, public qvl::ObjectImpl {
public:
    // Shows the dialog at once.
    explicit CProjectLoadProgress(const std::string& path);
    ~CProjectLoadProgress();

    QVL_IMPLEMENT_OBJECT(CProjectLoadProgress)
    int QueryInterface(const char* id, void** out) override;

    bool Reached(bool loading, int done, int items) override;
    // Whether the user has asked to stop the load.
    bool Cancelled() const;
    // The load has ended: the dialog goes.
    void Close();

private:
    QString m_name;
    QPointer<ProgressDialog> m_dialog;
    QPointer<QProgressBar> m_bar;
    bool m_cancelled = false;
};
