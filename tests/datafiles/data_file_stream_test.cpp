#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

#include "datafiles/data_file_text.h"

namespace df = qv::datafile;

// Units far denser than the program writes them: the list outgrows the room made for it while parts
// of the block are still being read, and every unit still lands once, in order, with its texts, as
// the whole-text reader gives them. Every third unit's text holds references.
TEST(DataFileStream, DenseUnitsOutgrowTheirRoomAndKeepTheirOrder)
{
    constexpr int kUnits = 300000;
    QString text = QStringLiteral("<Quavelux Output file - Version 1.0/>\r\n<Segmentation>\r\n");
    for (int i = 0; i < kUnits; ++i) {
        text += QStringLiteral("<UNIT layer=\"L%1\" startTime=\"%2\">").arg(i % 7).arg(i);
        text += i % 3 ? QString::number(i) : QStringLiteral("%1&amp;&#x3b1;").arg(i);
        text += QStringLiteral("</UNIT>");
    }
    text += QStringLiteral("\r\n</Segmentation>\r\n");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dense.qv2"));
    QString error;
    ASSERT_TRUE(df::SaveDataFile(path, text, error)) << error.toStdString();
    DATAFILECONTENT streamed;
    ASSERT_EQ(df::ReadDataFile(path, streamed, error), df::DataFileRead::Read) << error.toStdString();
    QString loaded;
    ASSERT_TRUE(df::LoadDataFile(path, loaded, error));
    DATAFILECONTENT whole;
    ASSERT_TRUE(df::ParseDataFileText(loaded, whole, error)) << error.toStdString();

    ASSERT_EQ(streamed.units.size(), size_t(kUnits));
    ASSERT_EQ(whole.units.size(), size_t(kUnits));
    for (int i = 0; i < kUnits; ++i) {
        const DATAFILEUNIT& u = streamed.units[size_t(i)];
        const QString expected = i % 3 ? QString::number(i) : QStringLiteral("%1&\u03B1").arg(i);
        ASSERT_EQ(u.text, expected) << i;
        ASSERT_EQ(u.layerTitle, QStringLiteral("L%1").arg(i % 7)) << i;
        ASSERT_EQ(u.startSeconds, double(i)) << i;
        ASSERT_EQ(u, whole.units[size_t(i)]) << i;
    }
}

// Another program changes the file between the moment its size is taken and the moment its bytes are
// read. A file cut short or grown is refused with a message and the record read into is left exactly
// as it was; a file replaced by another (a new file renamed over it) is still read whole, as it was
// when opened. The file is large enough to be read in several pieces side by side.
TEST(DataFileStream, AFileChangedWhileItIsReadIsRefusedAndChangesNothing)
{
    DATAFILECONTENT content;
    content.audioFilename = QStringLiteral("talk.wav");
    for (int i = 0; i < 120000; ++i) {
        DATAFILEUNIT u;
        u.layerTitle = QStringLiteral("Layer %1").arg(i % 5 + 1);
        u.start = QStringLiteral("%1.%2").arg(i / 10).arg(i % 10 * 100, 3, 10, QLatin1Char('0'));
        u.end = u.start;
        u.text = QStringLiteral("unit %1 \u03B1 <&>").arg(i);
        content.units.push_back(u);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("changing.qv2"));
    QString error;
    ASSERT_TRUE(df::WriteDataFile(path, content, 1u << 30, 22050, QDateTime(), QStringView(), error))
        << error.toStdString();
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    written.close();
    ASSERT_GT(bytes.size(), 10 << 20);

    const auto cut = [](qint64 size) {
        return [size](const QString& file) { ASSERT_TRUE(QFile::resize(file, size)); };
    };
    const struct {
        const char* what;
        std::function<void(const QString&)> change;
        bool refused;
        const char* message;
    } cases[] = {
        {"cut to half", cut(bytes.size() / 2), true, "cut short"},
        {"cut by one byte", cut(bytes.size() - 1), true, "cut short"},
        {"cut to nothing", cut(0), true, "cut short"},
        {"grown", [](const QString& file) {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write("<TextItem></TextItem>\r\n");
         },
         true, "changed"},
        {"replaced by a shorter file", [&dir](const QString& file) {
             const QString other = dir.filePath(QStringLiteral("other.qv2"));
             QFile f(other);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("{\\rtf1 <Quavelux Output file - Version 1.0/>}");
             f.close();
             ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()), 0);
         },
         false, ""},
    };
    for (const auto& c : cases) {
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(bytes), bytes.size());
        }
        DATAFILECONTENT out;
        out.audioFilename = QStringLiteral("before.wav");
        out.units.resize(1);
        out.units[0].text = QStringLiteral("kept");
        out.glissandoConstant = 77;
        const DATAFILECONTENT before = out;
        QString text = QStringLiteral("kept text");
        QString readError;

        df::SetBeforeReadHookForTest(c.change);
        const df::DataFileRead read = df::ReadDataFile(path, out, readError);
        df::SetBeforeReadHookForTest({});
        if (c.refused) {
            EXPECT_EQ(read, df::DataFileRead::NotLoaded) << c.what;
            EXPECT_TRUE(readError.contains(QLatin1String(c.message))) << c.what << ": " << readError.toStdString();
            EXPECT_EQ(out.units, before.units) << c.what;
            EXPECT_EQ(out.audioFilename, before.audioFilename) << c.what;
            EXPECT_EQ(out.glissandoConstant, before.glissandoConstant) << c.what;
        } else {
            ASSERT_EQ(read, df::DataFileRead::Read) << c.what << ": " << readError.toStdString();
            EXPECT_EQ(out.units, content.units) << c.what;
            EXPECT_EQ(out.audioFilename, content.audioFilename) << c.what;
        }

        // The same through the loader of the whole text, with the file as it was written.
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(bytes), bytes.size());
        }
        QString loadError;
        df::SetBeforeReadHookForTest(c.change);
        const bool loaded = df::LoadDataFile(path, text, loadError);
        df::SetBeforeReadHookForTest({});
        EXPECT_EQ(loaded, !c.refused) << c.what;
        if (c.refused) {
            EXPECT_EQ(text, QStringLiteral("kept text")) << c.what;
            EXPECT_TRUE(loadError.contains(QLatin1String(c.message))) << c.what;
        }
    }
}

// The units written straight as RTF, side by side in blocks, give the bytes of the whole text saved
// as one: labels and values with every kind of character (entities, control characters, tab,
// backslash and braces, DEL, characters outside ASCII, surrogate pairs, U+FFFF), over several
// batches of blocks.
TEST(DataFileStream, UnitsWrittenAsRtfInBlocksGiveTheBytesOfTheWholeText)
{
    const QString labels[] = {QStringLiteral("plain"),
                              QStringLiteral("<&>\"'"),
                              QStringLiteral("ctl \x01\x1f\r\n\t end"),
                              QStringLiteral("{brace} \\back\\slash\\"),
                              QStringLiteral("del \x7f"),
                              QStringLiteral("\u00E9\u0283\u03B1 \u4E2D"),
                              QString::fromUtf8("emoji 😀"),
                              QString(QChar(0xFFFF)) + QChar(0x8000) + QChar(0x7FFF),
                              QString()};
    DATAFILECONTENT content;
    content.audioFilename = QStringLiteral("talk.wav");
    const int count = 20000;
    for (int i = 0; i < count; ++i) {
        DATAFILEUNIT u;
        const QString& label = labels[size_t(i) % std::size(labels)];
        u.layerTitle = labels[size_t(i / 7) % std::size(labels)];
        u.start = QStringLiteral("%1.%2").arg(i / 10).arg(i % 10 * 100, 3, 10, QLatin1Char('0'));
        u.end = label;
        u.channel = labels[size_t(i / 3) % std::size(labels)];
        u.duration = QStringLiteral("0.100");
        u.tag = i % 5 ? QString() : label;
        u.text = label + QString::number(i);
        content.units.push_back(u);
    }
    const QString body = QStringLiteral("\r\n<Layer1>\u03B1</Layer1>\r\n");
    QTemporaryDir dir;
    QString error;
    const QString whole = dir.filePath(QStringLiteral("whole.qv2"));
    const QString blocks = dir.filePath(QStringLiteral("blocks.qv2"));
    ASSERT_TRUE(df::SaveDataFile(whole, df::BuildDataFileText(content, 1u << 30, 22050, QDateTime()) + body, error));
    ASSERT_TRUE(df::WriteDataFile(blocks, content, 1u << 30, 22050, QDateTime(), body, error)) << error.toStdString();
    QFile a(whole), b(blocks);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    const QByteArray expected = a.readAll();
    const QByteArray written = b.readAll();
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected);

    DATAFILECONTENT back;
    ASSERT_EQ(df::ReadDataFile(blocks, back, error), df::DataFileRead::Read) << error.toStdString();
    ASSERT_EQ(back.units.size(), content.units.size());
    for (size_t i = 0; i < back.units.size(); ++i)
        ASSERT_EQ(back.units[i], content.units[i]) << i;
}
