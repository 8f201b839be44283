/*
 * Runs each request as a QtKeychain job keyed by the login and turns its outcome into one of three
 * answers. The three public methods share Start, which sets a time-out against the job and passes
 * on whichever comes first. Nothing here blocks, so callers need a running event loop to get their
 * answer.
 */
#include "SecretStore.h"

#include <qt5keychain/keychain.h>

#include <QPointer>
#include <QTimer>

#include <memory>

namespace coop {

namespace {

// Errors other than a missing entry, such as denied access or no backend, all become Unavailable.
CSecretStore::Answer AnswerOf(const QKeychain::Job& job)
{
    switch (job.error()) {
    case QKeychain::NoError:
        return CSecretStore::Answer::Done;
    case QKeychain::EntryNotFound:
        return CSecretStore::Answer::NotFound;
    default:
        return CSecretStore::Answer::Unavailable;
    }
}

// Starts the job and hands its answer to done once, on the context's thread,
// or "unavailable" when the store stays silent past the time-out. The job is
// never allowed to fall back to a plain file.
void Start(QKeychain::Job* job, const QString& login, int timeoutMs, QObject* context,
           std::function<void(CSecretStore::Answer, const QKeychain::Job*)> done)
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(login);
    // Shared by the two callbacks below. If the time-out of 5000 ms, the default, passes first,
    // done gets Unavailable and a job finishing at 6000 ms is dropped. Both run on the context's
    // thread, so a plain bool is enough.
    auto answered = std::make_shared<bool>(false);
    QPointer<QObject> guard(context);
    auto finish = [answered, guard, done](CSecretStore::Answer answer, const QKeychain::Job* from) {
        if (*answered)
            return;
        *answered = true;
        if (guard && done)
            done(answer, from);
    };
    // With the context as receiver, Qt drops the connection once the context is destroyed.
    QObject::connect(job, &QKeychain::Job::finished, context,
                     [finish](QKeychain::Job* finished) { finish(AnswerOf(*finished), finished); });
    QTimer::singleShot(timeoutMs, context, [finish] { finish(CSecretStore::Answer::Unavailable, nullptr); });
    job->start();
}

}  // namespace

CSecretStore::CSecretStore(QString service, int timeoutMs) : m_service(std::move(service)), m_timeoutMs(timeoutMs) {}

void CSecretStore::ReadPassword(const QString& login, QObject* context, std::function<void(Answer, QString)> done)
{
    if (login.isEmpty()) {
        // Answered through the event loop, so that done never runs before ReadPassword has
        // returned, just as with a real job.
        QTimer::singleShot(0, context, [done] {
            if (done)
                done(Answer::NotFound, QString());
        });
        return;
    }
    Start(new QKeychain::ReadPasswordJob(m_service), login, m_timeoutMs, context,
          [done](Answer answer, const QKeychain::Job* job) {
              // After a time-out the job is null; the cast then gives null too, and the password
              // handed on is empty.
              const auto* read = qobject_cast<const QKeychain::ReadPasswordJob*>(job);
              done(answer, answer == Answer::Done && read != nullptr ? read->textData() : QString());
          });
}

void CSecretStore::StorePassword(const QString& login, const QString& password, QObject* context,
                                 std::function<void(Answer)> done)
{
    if (login.isEmpty()) {
        QTimer::singleShot(0, context, [done] {
            if (done)
                done(Answer::Unavailable);
        });
        return;
    }
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setTextData(password);
    Start(job, login, m_timeoutMs, context, [done](Answer answer, const QKeychain::Job*) {
        if (done)
            done(answer);
    });
}

void CSecretStore::ForgetPassword(const QString& login, QObject* context, std::function<void(Answer)> done)
{
    if (login.isEmpty())
        return;
    Start(new QKeychain::DeletePasswordJob(m_service), login, m_timeoutMs, context,
          [done](Answer answer, const QKeychain::Job*) {
              if (done)
                  done(answer);
          });
}

}  // namespace coop
