// A file manager of the desktop's FileManager1 interface for the services panel's
// tests: it takes the name org.freedesktop.FileManager1 on the session bus, writes
// "ready" when it has it, and then one line "ShowItems" followed by the URIs of every
// call. With --refuse it answers every call with an error. Settle, which is not part
// of the interface, answers once the answers of the calls before it are sent.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QStringList>

#include <cstdio>

namespace {

class CFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    explicit CFileManager(bool refuse) : m_refuse(refuse) {}

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        std::printf("ShowItems %s\n", uris.join(QLatin1Char(' ')).toUtf8().constData());
        std::fflush(stdout);
        (void)startupId;
        if (m_refuse)
            sendErrorReply(QDBusError::NotSupported, QStringLiteral("this file manager shows nothing"));
    }

    void Settle() {}

private:
    bool m_refuse;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    CFileManager manager(app.arguments().contains(QStringLiteral("--refuse")));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.FileManager1"))) {
        std::fprintf(stderr, "FileManagerStandIn: %s\n", bus.lastError().message().toUtf8().constData());
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "FileManagerStandIn.moc"
