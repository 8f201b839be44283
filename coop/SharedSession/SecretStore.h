// Remembers the cooperative password in the desktop's secret store (the
// Secret Service or KWallet through QtKeychain) and nowhere else: where no
// such store runs, the password is simply not remembered. The store is
// asked without waiting: each answer comes later, on the thread that asked,
// while the event loop runs on.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace coop {

class CSecretStore {
public:
    enum class Answer {
        Done,         // read, stored or forgotten
        NotFound,     // the store runs and holds no password for the login
        Unavailable,  // no store answered: the password cannot be remembered
    };
    // A store that has not answered within timeoutMs counts as unavailable.
    explicit CSecretStore(QString service = QStringLiteral("FacetDesk cooperative mode"), int timeoutMs = 5000);

    // done(answer, password) once, unless context is gone by then.
    void ReadPassword(const QString& login, QObject* context, std::function<void(Answer, QString)> done);
    void StorePassword(const QString& login, const QString& password, QObject* context,
                       std::function<void(Answer)> done = nullptr);
    void ForgetPassword(const QString& login, QObject* context, std::function<void(Answer)> done = nullptr);

private:
    QString m_service;
    int m_timeoutMs;
};

}  // namespace coop
