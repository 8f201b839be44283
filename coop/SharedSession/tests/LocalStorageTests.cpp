// Files named by a file link are found in the local folders by their folder,
// then by their name, and never outside the folders or by a pattern.
#include "LocalStorage.h"

#include "CoopUtils.h"

#include <ScratchFolder.h>

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>

#include <fstream>

using namespace coop;

namespace {

QString Write(const std::filesystem::path& path, const std::string& content)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return QString::fromStdString(path.string());
}

QString Md5(const std::string& content)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(content), QCryptographicHash::Md5).toHex());
}

}  // namespace

TEST(LocalStorage, LinkedFilesAreFoundByFolderThenByNameInsideTheLocalFolders)
{
    qvltest::ScratchFolder scratch;
    const QString media = QString::fromStdString((scratch / "media").string());
    const QString byFolder = Write(scratch / "media/Stones/2020/a.mp4", "movie-A");
    const QString byShortFolder = Write(scratch / "media/2021/b.mp4", "movie-B");
    const QString byName = Write(scratch / "media/deep/er/C.MP4", "movie-C");
    Write(scratch / "media/other/a.mp4", "other-A");  // same name, other content
    const QString secret = Write(scratch / "secret/key.txt", "secret");
    Write(scratch / "media/x/star*.mp4", "literal");
    Write(scratch / "media/x/starry.mp4", "literal");
    const QString bracketed = Write(scratch / "media/y/stone [1].mp4", "stone-1");
    const QStringList roots{QString(), QString::fromStdString((scratch / "missing").string()), media};

    const struct {
        const char* folder;
        const char* name;
        std::string content;
        bool withChecksum;
        QString found;
    } cases[] = {
        {"Stones/2020", "a.mp4", "movie-A", true, byFolder},
        {"Stones/2020", "a.mp4", "movie-A", false, byFolder},
        {"Elsewhere/2021", "b.mp4", "movie-B", true, byShortFolder},
        {"", "c.mp4", "movie-C", true, byName},
        {"Stones/2020", "a.mp4", "other-A", true, QString::fromStdString((scratch / "media/other/a.mp4").string())},
        {"", "a.mp4", "unknown", true, QString()},
        // The link's folder and name stay inside the local folders.
        {"../secret", "key.txt", "secret", true, QString()},
        {"Stones\\..\\..\\secret", "key.txt", "secret", true, QString()},
        {"", "../secret/key.txt", "secret", true, QString()},
        {"", "..", "secret", false, QString()},
        // A name is a name, not a pattern: "*" matches only itself.
        {"", "*.mp4", "movie-A", false, QString()},
        {"", "star?.mp4", "literal", false, QString()},
        // As a pattern, "[1]" would stand for "1" and never find this file.
        {"", "stone [1].mp4", "stone-1", true, bracketed},
    };
    for (const auto& c : cases) {
        LinkedFileEntry entry{QString::fromLatin1(c.name), static_cast<int64_t>(c.content.size()),
                              c.withChecksum ? Md5(c.content) : QString()};
        EXPECT_EQ(FindLinkedFile(roots, QString::fromLatin1(c.folder), entry), c.found) << c.folder << " " << c.name;
    }
    (void)secret;
    // The starred name itself is found by its exact name.
    LinkedFileEntry starred{"star*.mp4", 7, Md5("literal")};
    EXPECT_EQ(FindLinkedFile(roots, "", starred), QString::fromStdString((scratch / "media/x/star*.mp4").string()));
}

TEST(LocalStorage, LinkNamesAndFoldersAreCheckedPieceByPiece)
{
    const struct {
        const char* text;
        bool name;
        bool folder;
    } cases[] = {{"a.mp4", true, true}, {"..", false, false},  {".", false, true},
                 {"a/b", false, true},  {"a\\b", false, true}, {"a/../b", false, false},
                 {"..a", true, true},   {"", false, true},     {"Stones\\ .. ", false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsSafeLinkName(QString::fromLatin1(c.text)), c.name) << c.text;
        EXPECT_EQ(IsSafeLinkFolder(QString::fromLatin1(c.text)), c.folder) << c.text;
    }
}
