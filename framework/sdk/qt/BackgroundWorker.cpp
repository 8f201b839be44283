/*
 * Runs a task on a second thread while the calling GUI thread shows a modal progress dialog and
 * keeps serving events. Run starts the thread, whose started signal leads to the task; when the
 * task returns, Finished asks the thread to quit, and the thread's finished signal releases the
 * waiter. Progress calls from the task travel back to the dialog as queued calls. Cancelling sets
 * a flag and emits a signal, but the task must poll the flag and return by itself.
 */
#include <qvl/utils/BackgroundWorker.h>

#include <qvl/Result.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <exception>

ProgressDialog::ProgressDialog() : QDialog(QApplication::activeWindow(), Qt::FramelessWindowHint)
{
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout;
    m_label = new QLabel;
    m_label->setWordWrap(true);
    m_label->setMinimumWidth(300);
    m_label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::MinimumExpanding);
    layout->addWidget(m_label, 0);
    m_progressBar = new QProgressBar;
    m_progress.store(m_progressBar->value());
    layout->addWidget(m_progressBar, 0);
    m_cancelButton = new QPushButton("Cancel");
    layout->addWidget(m_cancelButton, 0, Qt::AlignRight);
    connect(m_cancelButton, &QPushButton::clicked, this, &ProgressDialog::OnCancelButtonClicked);
    setLayout(layout);
    show();
}

int ProgressDialog::GetMaximumProgress() const { return m_progressBar ? m_progressBar->maximum() : 0; }

void ProgressDialog::SetText(QString in_text)
{
    if (m_label)
        m_label->setText(in_text);
}

void ProgressDialog::SetMaximumProgress(int in_maximum)
{
    if (m_progressBar)
        m_progressBar->setMaximum(in_maximum);
}

void ProgressDialog::SetProgress(int in_progress)
{
    if (!m_progressBar)
        return;
    m_progressBar->setValue(in_progress);
    // Read back from the bar, which ignores values outside its range: with a maximum of 100,
    // setting 150 leaves the old value in both.
    m_progress.store(m_progressBar->value());
    QCoreApplication::processEvents();
}

// Escape and closing the window lead here, so both count as a cancel request and leave the dialog
// open.
void ProgressDialog::reject() { OnCancelButtonClicked(); }

void ProgressDialog::done(int)
{
    // The dialog goes only when its task has ended.
}

void ProgressDialog::OnCancelButtonClicked()
{
    m_cancelled.store(1);
    if (m_cancelButton) {
        m_cancelButton->setText("Canceling...");
        m_cancelButton->setEnabled(false);
    }
    emit cancelled();
}

CSimpleWorker::CSimpleWorker(std::function<int()> task) : m_task(std::move(task)) {}

void CSimpleWorker::DoWork()
{
    try {
        m_result = m_task();
    } catch (const std::exception&) {
        // An exception must not leave a slot called by Qt, so it becomes the result -1. Finished
        // still follows, and without it the waiter would not be released.
        m_result = -1;
    }
    emit Finished();
}

void CSimpleWorker::AttachToThread(QThread* thread)
{
    moveToThread(thread);
    connect(thread, &QThread::started, this, &CSimpleWorker::DoWork);
    // The QThread object lives in the thread that made it, so this quit is queued there and takes
    // effect only because Wait keeps processing events.
    connect(this, &CSimpleWorker::Finished, thread, &QThread::quit);
}

void CAppEventProcessingWaiter::Wait()
{
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QMutexLocker lock(&m_mutex);
        if (m_done)
            return;
        // Gives up the mutex while asleep. It wakes when the event is reported, or after 100 ms to
        // serve the GUI again.
        m_condition.wait(&m_mutex, 100);
    }
}

void CAppEventProcessingWaiter::OnEventDone()
{
    QMutexLocker lock(&m_mutex);
    m_done = true;
    m_condition.wakeAll();
}

void CAppEventProcessingWaiter::OnEventFailed()
{
    QMutexLocker lock(&m_mutex);
    m_done = true;
    m_result = -1;
    m_condition.wakeAll();
}

CBackgroundWorker::CBackgroundWorker(QObject* parent) : QObject(parent) {}

CBackgroundWorker::~CBackgroundWorker() = default;

int CBackgroundWorker::Run(const std::function<int(IProgressReporter*)>& task)
{
    QCoreApplication* app = QCoreApplication::instance();
    QVL_CHECK_PRECOND_AT(app != nullptr && app->thread() == QThread::currentThread(), "CBackgroundWorker", __LINE__);
    m_dialog = new ProgressDialog;
    connect(m_dialog.data(), &ProgressDialog::cancelled, this, &CBackgroundWorker::cancelled, Qt::DirectConnection);

    IProgressReporter* reporter = this;
    CSimpleWorker worker([&task, reporter]() { return task(reporter); });
    QThread thread;
    worker.AttachToThread(&thread);
    CAppEventProcessingWaiter waiter;
    // Direct, so that OnEventDone runs on the ending thread and wakes the waiter from its sleep; a
    // queued call would have to wait for the next round of events.
    connect(&thread, &QThread::finished, &waiter, &CAppEventProcessingWaiter::OnEventDone, Qt::DirectConnection);
    thread.start(QThread::InheritPriority);
    waiter.Wait();
    // The finished signal comes shortly before the thread has really ended, and destroying a
    // QThread that still runs is fatal.
    thread.wait();
    if (m_dialog)
        delete m_dialog.data();
    return worker.GetResult();
}

void CBackgroundWorker::SetText(const QString& text)
{
    // From the task's thread this call is queued to the GUI thread, since widgets may be touched
    // only there; the call returns before the text changes.
    if (m_dialog)
        QMetaObject::invokeMethod(m_dialog.data(), "SetText", Qt::AutoConnection, Q_ARG(QString, text));
}

void CBackgroundWorker::SetMaximumProgress(int maximum)
{
    if (m_dialog)
        QMetaObject::invokeMethod(m_dialog.data(), "SetMaximumProgress", Qt::AutoConnection, Q_ARG(int, maximum));
}

void CBackgroundWorker::SetProgress(int progress)
{
    // Queued in the same way, so a GetProgress right after it on the task's thread can still give
    // the old value.
    if (m_dialog)
        QMetaObject::invokeMethod(m_dialog.data(), "SetProgress", Qt::AutoConnection, Q_ARG(int, progress));
}

bool CBackgroundWorker::IsCancelled()
{
    ProgressDialog* dialog = m_dialog.data();
    return dialog != nullptr && dialog->IsCancelled();
}

int CBackgroundWorker::GetProgress()
{
    ProgressDialog* dialog = m_dialog.data();
    return dialog != nullptr ? dialog->GetProgress() : 0;
}
