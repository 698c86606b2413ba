// layers_convert on data files: the layers it writes are those a user sees on opening the file, that
// is those of the alignment body, with their numbers and titles; not those of the Segmentation block.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "common/test_paths.h"
#include "corpus/textgrid_reader.h"

namespace {

// "start-end text" of every segment of a table.
QStringList Rows(const CLayerTable& table)
{
    QStringList rows;
    for (const TABLEITEM& s : table)
        rows << QStringLiteral("%1-%2 %3").arg(s.start, s.end, s.text);
    return rows;
}

} // namespace

TEST(LayersConvert, DataFileLayersAreThoseOfTheAlignmentBody)
{
#ifndef QUAVELON_LAYERS_CONVERT
    GTEST_SKIP() << "the tools (bench/) are not built";
#else
    QTemporaryDir dir;
    QFile fixture(QString::fromStdString(testkit::DataFile("layers_in_body.qv2")));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray withBlock = fixture.readAll();
    // The same file without its Segmentation block: the program opens it all the same.
    QByteArray withoutBlock = withBlock;
    const qsizetype from = withoutBlock.indexOf("<Segmentation>");
    const qsizetype to = withoutBlock.indexOf("</Segmentation>\r\n");
    ASSERT_TRUE(from > 0 && to > from);
    withoutBlock.remove(from, to + 17 - from);

    for (const auto& [name, bytes] : {std::pair{"with a Segmentation block", withBlock},
                                      std::pair{"without a Segmentation block", withoutBlock}}) {
        SCOPED_TRACE(name);
        const QString in = dir.filePath(QStringLiteral("talk.qv2"));
        const QString out = dir.filePath(QStringLiteral("talk.TextGrid"));
        QFile::remove(out);
        QFile file(in);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        QProcess tool;
        tool.start(QStringLiteral(QUAVELON_LAYERS_CONVERT), {in, out});
        ASSERT_TRUE(tool.waitForFinished(60000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

        CLayerBank layers;
        TEXTGRIDREAD read;
        ASSERT_EQ(CTextGridReader::LoadTextGridFile(out, layers, {}, read), QString());
        ASSERT_EQ(read.m_nTierCount, 3) << "layers 1 to 3, the empty second one included";
        EXPECT_EQ(read.m_aNames[0].m_strTitle, QStringLiteral("Words"));
        EXPECT_EQ(read.m_aNames[1].m_strTitle, QStringLiteral("Layer 2"));
        EXPECT_EQ(read.m_aNames[2].m_strTitle, QStringLiteral("Tones"));
        EXPECT_EQ(Rows(layers[0]), (QStringList{QStringLiteral("0.000-0.100 _"), QStringLiteral("0.100-0.500 hello"),
                                                QStringLiteral("0.500-0.900 world")}));
        EXPECT_TRUE(layers[1].IsEmpty());
        EXPECT_EQ(Rows(layers[2]), (QStringList{QStringLiteral("0.000-0.400 _"), QStringLiteral("0.400-0.600 H*"),
                                                QStringLiteral("0.600-0.900 _")}));
    }
#endif
}
