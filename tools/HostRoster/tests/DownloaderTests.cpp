// Downloads over real HTTP on the loopback: the file lands in the chosen
// folder under a safe, free name, with progress, and a failed download
// leaves nothing behind.
#include "DownloadName.h"
#include "Downloader.h"
#include "PageServer.h"

#include <ScratchFolder.h>
#include <TestApplication.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>

#include <gtest/gtest.h>

#include <map>

namespace {

using rostertest::CPageServer;

// Fetch runs one download to its end and gathers here what the signals of the downloader reported,
// so that the tests can compare plain values. A count of -1 means that no progress was ever
// reported, which differs from a reported 0.
struct Outcome {
    QString path;
    QString error;
    qint64 lastReceived = -1;
    qint64 lastTotal = -1;
};

// Turns the asynchronous download into a blocking call. The nested loop also drives CPageServer,
// which answers in this same thread.
Outcome Fetch(const QUrl& url, const QString& folder)
{
    Outcome outcome;
    CDownloader downloader;
    QEventLoop loop;
    // Each report overwrites the one before, so the outcome holds the final counts.
    QObject::connect(&downloader, &CDownloader::progress, [&](qint64 received, qint64 total) {
        outcome.lastReceived = received;
        outcome.lastTotal = total;
    });
    QObject::connect(&downloader, &CDownloader::finished, [&](const QString& path, const QString& error) {
        outcome.path = path;
        outcome.error = error;
        loop.quit();
    });
    // Pass only addresses and folders that Start accepts: the loop ends on finished alone. That
    // signal must come after exec has begun, as a quit before it has no effect.
    EXPECT_TRUE(downloader.Start(url, folder));
    loop.exec();
    return outcome;
}

// A file that cannot be opened reads like an empty one, so compare with a body that is not empty.
QByteArray Content(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(Downloader, ProposedNamesAreMadeSafe)
{
    struct Case {
        const char* proposed;
        const char* safe;
    };
    // Both kinds of slash separate, and only the last part counts: "..\\..\\Windows\\win.ini"
    // gives "win.ini". Where nothing usable is left, the name is "download". Device names match in
    // any case and up to the first dot, so "nul.txt" gets an underscore while "console.txt" stays.
    const std::vector<Case> cases = {
        {"stone.png", "stone.png"},
        {"../../etc/passwd", "passwd"},
        {"..\\..\\Windows\\win.ini", "win.ini"},
        {"/absolute/path/scan.mov", "scan.mov"},
        {"..", "download"},
        {"", "download"},
        {"a<b>c:d\"e|f?g*h.txt", "abcdefgh.txt"},
        {"line\nbreak\t.jpg", "linebreak.jpg"},
        {"trailing. . ", "trailing"},
        {"CON", "_CON"},
        {"nul.txt", "_nul.txt"},
        {"COM1.tar.gz", "_COM1.tar.gz"},
        {"console.txt", "console.txt"},
        {"  leading blanks.png", "leading blanks.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hostroster::SafeFileName(QString::fromUtf8(c.proposed)).toStdString(), c.safe) << c.proposed;

    // A broken character (half of a pair) is dropped, and the path around it
    // still counts.
    const QString broken = QString("../x") + QChar(0xD800) + "/up" + QChar(0xDC00) + ".txt";
    EXPECT_EQ(hostroster::SafeFileName(broken).toStdString(), "up.txt");
    // Here the two halves stand side by side and form one valid character, which must survive
    // unchanged.
    const QString pair = QString("gem") + QChar(0xD83D) + QChar(0xDC8E) + ".png";
    EXPECT_EQ(hostroster::SafeFileName(pair), pair);

    // The name starts at 304 bytes. The limit of 255 counts UTF-8 bytes, not characters, and the
    // cut has to come out of the stem so that ".png" remains.
    const QString longName = QString(300, 'x') + ".png";
    const QString cut = hostroster::SafeFileName(longName);
    EXPECT_LE(cut.toUtf8().size(), 255);
    EXPECT_TRUE(cut.endsWith(".png"));
}

// DispositionName only reads the header: "../up.txt" comes back with its path, and SafeFileName is
// what removes it. The parameter's name matches in any case, and a header without one gives an
// empty name.
TEST(Downloader, DispositionNamesAreRead)
{
    struct Case {
        const char* header;
        const char* name;
    };
    const std::vector<Case> cases = {
        {"attachment; filename=\"gem scan.png\"", "gem scan.png"},
        {"attachment; filename=plain.jpg", "plain.jpg"},
        {"inline", ""},
        {"attachment; FILENAME=\"../up.txt\"", "../up.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hostroster::DispositionName(c.header).toStdString(), c.name) << c.header;
}

TEST(Downloader, FilesLandInsideTheFolderUnderFreeNames)
{
    TestApplication();
    qvltest::ScratchFolder scratch;
    const QString folder = QString::fromStdString(scratch.Path().string());
    const QString outside = QDir(folder).absoluteFilePath("..");
    CPageServer server;
    const QByteArray body(200000, 'g');
    server.pages["/files/stone.png"] = {200, "", body};
    server.pages["/evil"] = {200, "Content-Disposition: attachment; filename=\"../../escaped.txt\"\r\n", "bad"};
    // A path that ends in a slash has no last part to take a name from, so this download falls
    // back to "download".
    server.pages["/files/"] = {200, "", "no name"};

    Outcome first = Fetch(server.Url("/files/stone.png"), folder);
    EXPECT_EQ(first.error, "");
    EXPECT_EQ(first.path, QDir(folder).filePath("stone.png"));
    EXPECT_EQ(Content(first.path), body);
    EXPECT_EQ(first.lastReceived, body.size());
    EXPECT_EQ(first.lastTotal, body.size());

    // A second download of the same name never overwrites the first.
    Outcome second = Fetch(server.Url("/files/stone.png"), folder);
    EXPECT_EQ(second.path, QDir(folder).filePath("stone (1).png"));
    EXPECT_EQ(Content(first.path), body);

    Outcome evil = Fetch(server.Url("/evil"), folder);
    EXPECT_EQ(evil.path, QDir(folder).filePath("escaped.txt"));
    EXPECT_FALSE(QFile::exists(QDir(outside).filePath("escaped.txt")));

    Outcome nameless = Fetch(server.Url("/files/"), folder);
    EXPECT_EQ(nameless.path, QDir(folder).filePath("download"));

    // The folder holds the finished files and nothing half-written.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    // The blank sorts before the dot, which puts "stone (1).png" ahead of "stone.png".
    EXPECT_EQ(names, (QStringList{"download", "escaped.txt", "stone (1).png", "stone.png"}));
}

TEST(Downloader, AFailedDownloadLeavesNothing)
{
    TestApplication();
    qvltest::ScratchFolder scratch;
    const QString folder = QString::fromStdString(scratch.Path().string());
    CPageServer server;

    // The server has no pages, so it answers 404 with the body "missing". That body must not end
    // up as a file.
    Outcome missing = Fetch(server.Url("/nothing.png"), folder);
    EXPECT_EQ(missing.path, "");
    EXPECT_NE(missing.error, "");
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // Only HTTP addresses and existing folders start anything.
    CDownloader downloader;
    struct Case {
        QUrl url;
        QString folder;
    };
    // Start refuses these at once, so no loop is needed. The last case has a good address, which
    // leaves the folder as the only reason to refuse.
    const std::vector<Case> refused = {
        {QUrl::fromLocalFile("/etc/hostname"), folder},
        {QUrl("ftp://127.0.0.1/x"), folder},
        {QUrl("not a url"), folder},
        {server.Url("/x"), QDir(folder).filePath("no-such-folder")},
    };
    for (const Case& c : refused)
        EXPECT_FALSE(downloader.Start(c.url, c.folder)) << c.url.toString().toStdString();
}

}  // namespace
