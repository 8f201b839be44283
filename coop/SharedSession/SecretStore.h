// Remembers the cooperative password in the desktop's secret store (the
// Secret Service or KWallet through QtKeychain) and nowhere else: where no
// such store runs, the password is simply not remembered.
#pragma once

#include <QString>

namespace coop {

class CSecretStore {
public:
    // Each request waits at most timeoutMs for the store to answer.
    explicit CSecretStore(QString service = QStringLiteral("FacetDesk cooperative mode"), int timeoutMs = 5000);

    // False when no secret store took the password.
    bool StorePassword(const QString& login, const QString& password);
    // The remembered password, or an empty text with found false.
    QString ReadPassword(const QString& login, bool* found);
    bool ForgetPassword(const QString& login);

private:
    QString m_service;
    int m_timeoutMs;
};

}  // namespace coop
