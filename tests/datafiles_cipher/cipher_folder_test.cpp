// Enciphering a folder in place: which files are taken, a second run that must not decipher what
// the first enciphered, and files that keep their names and their bytes on failure.
#include "datafiles/cipher_folder.h"
#include "datafiles/file_cipher.h"
#include "tests/datafiles_cipher/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
using filebytes::ReadAll;
using filebytes::WriteAll;
const QString kPassword = QStringLiteral("Kv8mQz3Tn5");

QByteArray Content(const QString& name)
{
    return "RIFF plain content of " + name.toUtf8();
}
QByteArray Deciphered(const QString& path)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    EXPECT_EQ(qv::DecryptFile(path, out, kPassword), 1);
    return ReadAll(out);
}
} // namespace

// The extension is everything after the chosen file's last dot and matches the end of a name only,
// letter case ignored.
TEST(CipherFolder, ExtensionTable)
{
    const struct {
        const char* chosen;
        const char* name;
        bool taken;
    } cases[] = {
        {"/data/a.wav", "talk.wav", true},
        {"/data/a.wav", "TALK.WAV", true},
        {"/data/a.WAV", "talk.wav", true},
        {"/data/a.wav", "talk.wav.bak", false}, // the extension further on in the name
        {"/data/a.wav", "wav.txt", false},
        {"/data/a.wav", "talkwav", false},
        {"/data/a.wav", ".wav", false},      // nothing before the extension
        {"/data/a.flac", "song.flac", true}, // four letters: the whole extension
        {"/data/a.flac", "song.lac", false},
        {"/data/a.flac", "song.wav", false},
        {"/data/take.2.mp3", "b.mp3", true}, // the last dot counts
        {"/data/take.2.mp3", "b.2.mp3", true},
        {"/data/noext", "noext", false}, // no extension: nothing is taken
        {"/data.d/file", "x.d", false},  // a dot in the folder is no extension
    };
    for (const auto& c : cases) {
        const QString extension = qv::FolderCipherExtension(QString::fromLatin1(c.chosen));
        EXPECT_EQ(qv::FolderCipherTakes(QString::fromLatin1(c.name), extension), c.taken)
            << c.chosen << " / " << c.name;
    }
}

// The files of the type are enciphered under their own names; other files, folders and links are
// left alone; a second run skips them instead of deciphering them, and a file replaced since by a
// new plain copy is enciphered again.
TEST(CipherFolder, SecondRunDoesNotDecipher)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    const QStringList sounds = {QStringLiteral("a.wav"), QStringLiteral("Mixed Case.WAV")};
    for (const QString& name : sounds)
        WriteAll(d.filePath(name), Content(name));
    WriteAll(d.filePath(QStringLiteral("a.wav.bak")), "backup");
    WriteAll(d.filePath(QStringLiteral("notes.txt")), "notes");
    ASSERT_TRUE(d.mkdir(QStringLiteral("sub.wav")));
    ASSERT_TRUE(QFile::link(d.filePath(QStringLiteral("notes.txt")), d.filePath(QStringLiteral("link.wav"))));

    std::vector<int> seen;
    const qv::FolderCipherResult first = qv::EncipherFolder(dir.path(), QStringLiteral("wav"), kPassword,
                                                            [&](int index, int total, const QString&) {
                                                                seen.push_back(index * 10 + total);
                                                                return true;
                                                            });
    EXPECT_EQ(first.enciphered, QStringList({QStringLiteral("Mixed Case.WAV"), QStringLiteral("a.wav")}));
    EXPECT_TRUE(first.skipped.isEmpty());
    EXPECT_TRUE(first.failed.isEmpty()) << first.failed.join(u'\n').toStdString();
    EXPECT_EQ(seen, (std::vector<int>{2, 12}));
    for (const QString& name : sounds) {
        EXPECT_NE(ReadAll(d.filePath(name)), Content(name));
        EXPECT_EQ(Deciphered(d.filePath(name)), Content(name));
    }
    EXPECT_EQ(ReadAll(d.filePath(QStringLiteral("a.wav.bak"))), QByteArray("backup"));
    EXPECT_EQ(ReadAll(d.filePath(QStringLiteral("notes.txt"))), QByteArray("notes"));
    // No temporary or renamed file is left beside them.
    QStringList expected = {QStringLiteral("Mixed Case.WAV"), QStringLiteral("a.wav"),
                            QStringLiteral("a.wav.bak"),      QStringLiteral("link.wav"),
                            QStringLiteral("notes.txt"),      qv::EncipheredListName()};
    expected.sort();
    QStringList present = d.entryList(QDir::Files | QDir::Hidden);
    present.sort();
    EXPECT_EQ(present, expected);

    const QByteArray enciphered = ReadAll(d.filePath(QStringLiteral("a.wav")));
    WriteAll(d.filePath(QStringLiteral("Mixed Case.WAV")), "a new plain take");
    const qv::FolderCipherResult second = qv::EncipherFolder(dir.path(), QStringLiteral("WAV"), kPassword);
    EXPECT_EQ(second.skipped, QStringList({QStringLiteral("a.wav")}));
    EXPECT_EQ(second.enciphered, QStringList({QStringLiteral("Mixed Case.WAV")}));
    EXPECT_EQ(ReadAll(d.filePath(QStringLiteral("a.wav"))), enciphered);
    EXPECT_EQ(Deciphered(d.filePath(QStringLiteral("Mixed Case.WAV"))), QByteArray("a new plain take"));
}

// Stopping before a file leaves it and the rest plain; a file that cannot be read is reported and
// the others are still enciphered; no temporary file is left behind.
TEST(CipherFolder, StopAndFailureLeaveFilesPlain)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    for (const char* name : {"1.xml", "2.xml", "3.xml"})
        WriteAll(d.filePath(QString::fromLatin1(name)), Content(QString::fromLatin1(name)));
    const qv::FolderCipherResult stopped =
        qv::EncipherFolder(dir.path(), QStringLiteral("xml"), kPassword,
                           [](int index, int, const QString&) { return index < 1; });
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_EQ(stopped.enciphered, QStringList({QStringLiteral("1.xml")}));
    EXPECT_EQ(ReadAll(d.filePath(QStringLiteral("2.xml"))), Content(QStringLiteral("2.xml")));
    EXPECT_EQ(ReadAll(d.filePath(QStringLiteral("3.xml"))), Content(QStringLiteral("3.xml")));

    // A file that goes away before its turn is reported; the run goes on with the next one.
    const qv::FolderCipherResult rest =
        qv::EncipherFolder(dir.path(), QStringLiteral("xml"), kPassword, [&](int, int, const QString& name) {
            if (name == u"2.xml")
                QFile::remove(d.filePath(name));
            return true;
        });
    EXPECT_EQ(rest.skipped, QStringList({QStringLiteral("1.xml")}));
    EXPECT_EQ(rest.enciphered, QStringList({QStringLiteral("3.xml")}));
    ASSERT_EQ(rest.failed.size(), 1);
    EXPECT_TRUE(rest.failed[0].startsWith(QStringLiteral("2.xml: "))) << rest.failed[0].toStdString();
    EXPECT_EQ(d.entryList(QDir::Files | QDir::Hidden).size(), 3); // 1.xml, 3.xml and the list
}

// Without its list the run could not tell enciphered files from plain ones: a list that is there but
// cannot be read stops the run before any file is touched. A name the list could not hold (a line
// break or a tab in it) is reported and left plain.
TEST(CipherFolder, UnreadableListStopsTheRunAndOddNamesStayPlain)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    WriteAll(d.filePath(QStringLiteral("a.wav")), Content(QStringLiteral("a.wav")));
    WriteAll(d.filePath(QStringLiteral("tab\tname.wav")), "tab");
    WriteAll(d.filePath(QStringLiteral("line\nbreak.wav")), "line");
    const qv::FolderCipherResult first = qv::EncipherFolder(dir.path(), QStringLiteral("wav"), kPassword);
    EXPECT_EQ(first.enciphered, QStringList({QStringLiteral("a.wav")}));
    EXPECT_EQ(first.failed.size(), 2);
    EXPECT_EQ(ReadAll(d.filePath(QStringLiteral("tab\tname.wav"))), QByteArray("tab"));
    EXPECT_EQ(ReadAll(d.filePath(QStringLiteral("line\nbreak.wav"))), QByteArray("line"));
    const QByteArray enciphered = ReadAll(d.filePath(QStringLiteral("a.wav")));

    // The list replaced by something that is no readable file.
    ASSERT_TRUE(QFile::remove(d.filePath(qv::EncipheredListName())));
    ASSERT_TRUE(d.mkdir(qv::EncipheredListName()));
    const qv::FolderCipherResult second = qv::EncipherFolder(dir.path(), QStringLiteral("wav"), kPassword);
    EXPECT_FALSE(second.error.isEmpty());
    EXPECT_TRUE(second.enciphered.isEmpty());
    EXPECT_EQ(ReadAll(d.filePath(QStringLiteral("a.wav"))), enciphered); // not deciphered
}

TEST(CipherFolder, ListLines)
{
    const QHash<QString, QByteArray> list = qv::ParseEncipheredList(
        "d1\ta.wav\r\nd2\tname with  blanks .wav\n\tno digest\nno tab\nd3\t\nd4\ta.wav\nd5\tlast");
    EXPECT_EQ(list.size(), 3);
    EXPECT_EQ(list.value(QStringLiteral("a.wav")), QByteArray("d4"));
    EXPECT_EQ(list.value(QStringLiteral("name with  blanks .wav")), QByteArray("d2"));
    EXPECT_EQ(list.value(QStringLiteral("last")), QByteArray("d5"));
}
