// Runs a long task on a thread of its own behind an application-modal
// progress dialog with a Cancel button, while the GUI thread keeps
// processing its events.
#pragma once

#include <QDialog>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QWaitCondition>

#include <atomic>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QThread;

// What a task sees of its progress dialog. Not a counted interface: the task
// uses it only while it runs.
class IProgressReporter {
public:
    virtual ~IProgressReporter() = default;
    virtual void SetText(const QString& text) = 0;
    virtual void SetMaximumProgress(int maximum) = 0;
    virtual void SetProgress(int progress) = 0;
    virtual bool IsCancelled() = 0;
    virtual int GetProgress() = 0;
};
Q_DECLARE_INTERFACE(IProgressReporter, "IProgressReporter")

class ProgressDialog : public QDialog {
    Q_OBJECT
public:
    ProgressDialog();
    bool IsCancelled() const { return m_cancelled.load() != 0; }
    int GetProgress() const { return m_progress.load(); }
    int GetMaximumProgress() const;

signals:
    void cancelled();

public slots:
    void SetText(QString in_text);
    void SetMaximumProgress(int in_maximum);
    void SetProgress(int in_progress);
    void reject() override;
    void done(int r) override;

private slots:
    void OnCancelButtonClicked();

private:
    QPointer<QLabel> m_label;
    QPointer<QProgressBar> m_progressBar;
    QPointer<QPushButton> m_cancelButton;
    std::atomic<int> m_cancelled{0};
    // The bar's value, readable from the task's thread.
    std::atomic<int> m_progress{0};
};

class CSimpleWorker : public QObject {
    Q_OBJECT
public:
    explicit CSimpleWorker(std::function<int()> task);
    int GetResult() const { return m_result; }
    void AttachToThread(QThread* thread);

signals:
    void Finished();

public slots:
    void DoWork();

private:
    std::function<int()> m_task;
    int m_result = 0;
};

class CAppEventProcessingWaiter : public QObject {
    Q_OBJECT
public:
    // Processes the GUI thread's events at least every 100 ms until done.
    void Wait();

public slots:
    void OnEventDone();
    void OnEventFailed();

private:
    QMutex m_mutex;
    QWaitCondition m_condition;
    bool m_done = false;
    int m_result = 0;
};

class CBackgroundWorker : public QObject, public IProgressReporter {
    Q_OBJECT
    Q_INTERFACES(IProgressReporter)
public:
    explicit CBackgroundWorker(QObject* parent = nullptr);
    ~CBackgroundWorker() override;

    // GUI thread only (-7 elsewhere). Returns the task's result, -1 when it
    // threw a std::exception.
    int Run(const std::function<int(IProgressReporter*)>& task);

    void SetText(const QString& text) override;
    void SetMaximumProgress(int maximum) override;
    void SetProgress(int progress) override;
    bool IsCancelled() override;
    int GetProgress() override;

signals:
    void cancelled();

private:
    QPointer<ProgressDialog> m_dialog;
};
