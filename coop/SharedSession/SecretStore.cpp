#include "SecretStore.h"

#include <qt5keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

namespace coop {

namespace {

// Runs a job to its end, or gives up after the time-out; true when it ended
// without error. The job is never allowed to fall back to a plain file.
bool RunJob(QKeychain::Job& job, const QString& login, int timeoutMs)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(login);
    QEventLoop loop;
    bool ended = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        ended = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job.start();
    if (!ended)
        loop.exec();
    return ended && job.error() == QKeychain::NoError;
}

}  // namespace

CSecretStore::CSecretStore(QString service, int timeoutMs) : m_service(std::move(service)), m_timeoutMs(timeoutMs) {}

bool CSecretStore::StorePassword(const QString& login, const QString& password)
{
    if (login.isEmpty())
        return false;
    QKeychain::WritePasswordJob job(m_service);
    job.setTextData(password);
    return RunJob(job, login, m_timeoutMs);
}

QString CSecretStore::ReadPassword(const QString& login, bool* found)
{
    *found = false;
    if (login.isEmpty())
        return QString();
    QKeychain::ReadPasswordJob job(m_service);
    if (!RunJob(job, login, m_timeoutMs))
        return QString();
    *found = true;
    return job.textData();
}

bool CSecretStore::ForgetPassword(const QString& login)
{
    if (login.isEmpty())
        return false;
    QKeychain::DeletePasswordJob job(m_service);
    return RunJob(job, login, m_timeoutMs);
}

}  // namespace coop
