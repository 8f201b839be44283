#include "ProjectLoadProgress.h"

#include <QFileInfo>

CProjectLoadProgress::CProjectLoadProgress(const std::string& path)
    : m_name(QFileInfo(QString::fromStdString(path)).fileName()), m_dialog(new ProgressDialog)
{
    m_dialog->SetText(QString("Opening the project \"%1\"...").arg(m_name));
    // Set on the bar itself: the dialog's own setter turns the event loop,
    // timers and all, and the load is halfway through when it tells.
    m_bar = m_dialog->findChild<QProgressBar*>();
    if (m_bar)
        m_bar->setRange(0, 0);
}

CProjectLoadProgress::~CProjectLoadProgress() { Close(); }

int CProjectLoadProgress::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::ICaseFileLoadWatch>(vk::ICaseFileLoadWatch::IID(), this),
                                qvl::QueryPart<vk::ICaseFileLoadWatch>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::ICaseFileLoadWatch>(qvl::IObjectBase::IID(), this)});
}

bool CProjectLoadProgress::Reached(bool loading, int done, int items)
{
    if (m_dialog) {
        m_dialog->SetText(
            loading
                ? QString("Opening the project \"%1\": %2 of %3 items loaded.").arg(m_name).arg(done).arg(items)
                : QString("Opening the project \"%1\": looking at its data files (%2 items).").arg(m_name).arg(done));
    }
    // Busy while the items are looked at; then it counts them as they load.
    if (m_bar && loading) {
        if (m_bar->maximum() != items)
            m_bar->setRange(0, items);
        m_bar->setValue(done);
    }
    return !Cancelled();
}

bool CProjectLoadProgress::Cancelled() const { return m_cancelled || (m_dialog && m_dialog->IsCancelled()); }

void CProjectLoadProgress::Close()
{
    m_cancelled = Cancelled();
    if (m_dialog)
        delete m_dialog.data();
}
