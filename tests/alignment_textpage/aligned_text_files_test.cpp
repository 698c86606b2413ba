// Aligned text files: round trips through ".txt" and ".rtf", the time stamp, the group headers that name
// the layers, the refusal of other extensions, and the text gathered from the data files of a folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "alignment/aligned_text.h"
#include "alignment/aligned_text_files.h"
#include "datafiles/data_file_text.h"
#include "platform/rtf_store.h"

namespace {
// An unopenable file and an empty one both give an empty array, so a missing file shows up as a
// failed comparison rather than as an error.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces whatever the file held, and a short write counts as failure. The local QFile closes on
// return, so the bytes are on disk before a caller reads the path again.
bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
} // namespace

TEST(AlignedTextFiles, FormatFollowsTheLastThreeCharacters)
{
    // Case does not matter and neither does the dot: a bare "txt" counts as plain text, while an
    // empty name has no three characters to match.
    const std::pair<const char*, AlignedTextFormat> cases[] = {
        {"a.txt", AlignedTextFormat::Plain}, {"A.TXT", AlignedTextFormat::Plain},
        {"b.rtf", AlignedTextFormat::Rtf},   {"b.Rtf", AlignedTextFormat::Rtf},
        {"c.doc", AlignedTextFormat::Unknown}, {"txt", AlignedTextFormat::Plain},
        {"", AlignedTextFormat::Unknown},
    };
    for (const auto& [path, format] : cases)
        EXPECT_EQ(AlignedTextFormatOf(QString::fromUtf8(path)), format) << path;
}

TEST(AlignedTextFiles, TxtAndRtfRoundTripsDropTheSeparators)
{
    QTemporaryDir dir;
    // Each "$" comes back as a blank, and reading adds another before a line break. So "chat$
    // dort" returns with two blanks (separator plus existing blank), and "dort$\n" also with two
    // (separator plus the one for the break).
    const QString window = QStringLiteral("*SPK: le chat$ dort$\n*INT: l'homme\u00e9$ ");
    for (const char* name : {"text.txt", "text.rtf"}) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QString error;
        ASSERT_TRUE(WriteAlignedText(path, window, &error)) << error.toStdString();
        const AlignedTextRead read = ReadAlignedText(ReadAll(path), AlignedTextFormatOf(path));
        ASSERT_TRUE(read.ok);
        EXPECT_EQ(read.text, QStringLiteral("*SPK: le chat  dort  \n*INT: l'homme\u00e9  ")) << name;
        // Looks at the stored bytes, since a plain file under an ".rtf" name could otherwise pass
        // the text comparison.
        EXPECT_EQ(qv::RtfStore::IsRtf(ReadAll(path)), QString::fromUtf8(name).endsWith("rtf"));
    }
}

TEST(AlignedTextFiles, SavingToAnotherExtensionLeavesTheFileIntact)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("report.doc");
    ASSERT_TRUE(WriteAll(path, "precious"));
    QString error;
    // The refusal has to come before the target is opened for writing, or the old content would
    // already be truncated.
    EXPECT_FALSE(WriteAlignedText(path, QStringLiteral("new text"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadAll(path), "precious");
    EXPECT_FALSE(ReadAlignedText("precious", AlignedTextFormat::Unknown).ok);
    // A failed write over a good file leaves it as well: the folder cannot take the temporary file.
    const QString good = dir.filePath("good.txt");
    ASSERT_TRUE(WriteAll(good, "good"));
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Some accounts, such as root, can still write here after the permissions change, so the check
    // runs only where the folder really refuses.
    if (!QFileInfo(dir.path()).isWritable()) {
        EXPECT_FALSE(WriteAlignedText(good, QStringLiteral("new"), &error));
        EXPECT_EQ(ReadAll(good), "good");
    }
    // Write permission must return before the test ends, or QTemporaryDir could not delete the
    // files inside.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(AlignedTextFiles, TimeStampIsStrippedAndLineBreaksGetABlank)
{
    struct Case {
        const char* bytes;
        const char* text;
        const char* stamp;
    };
    // A run of breaks gets one blank in front, not one per break, and "\r\n" is kept whole with
    // the blank before "\r". The stamp leaves the text together with its tags.
    const Case cases[] = {
        {"<TimeStamp>2024-05-01 10:00</TimeStamp>le chat", "le chat", "2024-05-01 10:00"},
        {"one\ntwo", "one \ntwo", ""},
        {"one\n\ntwo", "one \n\ntwo", ""},
        {"one\r\ntwo", "one \r\ntwo", ""},
    };
    for (const Case& c : cases) {
        const AlignedTextRead read = ReadAlignedText(QByteArray(c.bytes), AlignedTextFormat::Plain);
        ASSERT_TRUE(read.ok);
        EXPECT_EQ(read.text, QString::fromUtf8(c.text)) << c.bytes;
        EXPECT_EQ(read.timeStamp, QString::fromUtf8(c.stamp));
    }
}

TEST(AlignedTextFiles, GroupHeadersNameTheLayers)
{
    // Headers come in order of first appearance, and the repeated "*SPK:" is listed once. Two
    // letters after the star are too few.
    const std::pair<const char*, QStringList> cases[] = {
        {"*SPK: bonjour$ *INT: oui$ *SPK: non$ ", {"*SPK:", "*INT:"}},
        {"no header at all", {}},
        {"*AB: short header", {}},
    };
    for (const auto& [text, headers] : cases)
        EXPECT_EQ(CAlignedText::GroupHeaders(QString::fromUtf8(text)), headers) << text;
}

TEST(AlignedTextFiles, GatheringReadsOneLayerOfEveryDataFileWithoutOpeningThem)
{
    QTemporaryDir dir;
    // Puts the words in layer 0, spaced 0.3 apart and 0.2 long, so they never overlap: 0.100 to
    // 0.300, then 0.400 to 0.600. A failed ASSERT leaves only this lambda, not the test.
    auto write = [&](const char* name, std::initializer_list<const char*> words) {
        DATAFILECONTENT content;
        CLayerBank layers;
        double t = 0.1;
        for (const char* w : words) {
            TABLEITEM item;
            item.text = QString::fromUtf8(w);
            item.start = QString::number(t, 'f', 3);
            item.end = QString::number(t + 0.2, 'f', 3);
            t += 0.3;
            layers[0].Add(item);
        }
        content.units = qv::datafile::CollectLayerUnits(layers, {QStringLiteral("words")});
        QString error;
        ASSERT_TRUE(qv::datafile::WriteDataFile(dir.filePath(QString::fromUtf8(name)), content, 22050 * 5, 22050,
                                                QDateTime::currentDateTime(), {}, error))
            << error.toStdString();
    };
    // Written in reverse order, with one extension in capitals, to show that the result follows
    // the file names and that the extension match ignores case.
    write("b.qv2", {"deux"});
    write("a.QV2", {"un", "mot"});
    ASSERT_TRUE(WriteAll(dir.filePath("c.qv2"), "not a data file"));
    ASSERT_TRUE(WriteAll(dir.filePath("notes.txt"), "ignored"));
    int unreadable = 0;
    // Each word is followed by a blank and each readable file ends with "\r\n". The broken "c.qv2"
    // adds no line but is counted, while "notes.txt" is neither read nor counted.
    EXPECT_EQ(GatherLayerText(dir.path(), 0, &unreadable), QStringLiteral("un mot \r\ndeux \r\n"));
    EXPECT_EQ(unreadable, 1);
    // Nothing was stored in layer 96, so the result is wholly empty, without a bare line break for
    // each file.
    EXPECT_EQ(GatherLayerText(dir.path(), 96), QString());
}
