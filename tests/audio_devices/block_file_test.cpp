// Block table files: the text of a table and its reading back.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "app/main_frame_edits.h"
#include "audio_io/block_file.h"
#include "tests/common/signal_kit.h"

namespace {

BLOCKNAME Block(int id, const char* name, int start, int end, int type)
{
    BLOCKNAME b;
    b.ID = id;
    b.Name = QString::fromLatin1(name);
    b.StartIndex = start;
    b.EndIndex = end;
    b.BlockType = type;
    b.Freq = 22050;
    b.NbByte = type == 0 ? 1 : 2;
    b.NbChannel = type == 2 ? 2 : 1;
    return b;
}

bool Same(const BLOCKNAME& a, const BLOCKNAME& b)
{
    return a.ID == b.ID && a.Name == b.Name && a.StartIndex == b.StartIndex && a.EndIndex == b.EndIndex &&
           a.BlockType == b.BlockType && a.Freq == b.Freq && a.NbByte == b.NbByte &&
           a.NbChannel == b.NbChannel;
}

TEST(BlockFiles, TextStopsAtTheFirstEmptyEntryAndReadsBack)
{
    const QDateTime when(QDate(2026, 12, 14), QTime(11, 28, 14));
    const std::vector<BLOCKNAME> blocks = {Block(1, "Block1", 100, 900, 1), Block(2, "two", 0, 50, 2),
                                           Block(3, "", 7, 7, 1), Block(4, "after", 0, 10, 0)};
    const QString text = BuildBlockTableText(blocks, false, when);
    EXPECT_TRUE(text.startsWith(QStringLiteral(
        "<Quavelux  Block table creationDate=Monday, December 14, 2026 time 11h 28m 14s>\r\n\r\n"
        "<Block>\r\n\t<ID>1</ID>\r\n\t<Name>Block1</Name>\r\n\t<StartIndex>100</StartIndex>\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\t<BlockType>DWordBlock</BlockType>\r\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("after")))
        << "entries after the first empty one are not written";

    const std::vector<BLOCKNAME> read = ParseBlockTableText(text, false, 1);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_TRUE(Same(read[0], blocks[0]));
    EXPECT_TRUE(Same(read[1], blocks[1]));

    // Differential: stored from 0 to the length, written and read.
    const QString relative = BuildBlockTableText(blocks, true, when);
    EXPECT_TRUE(
        relative.contains(QStringLiteral("<StartIndex>0</StartIndex>\r\n\t<EndIndex>800</EndIndex>")));
    const std::vector<BLOCKNAME> fromAbsolute = ParseBlockTableText(text, true, 1);
    EXPECT_EQ(fromAbsolute[0].StartIndex, 0);
    EXPECT_EQ(fromAbsolute[0].EndIndex, 800);

    // A table whose first entry is empty is only its header.
    const QString empty = BuildBlockTableText({Block(1, "", 0, 0, 1)}, false, when);
    EXPECT_FALSE(empty.contains(QStringLiteral("<Block>")));
    EXPECT_TRUE(ParseBlockTableText(empty, false, 1).empty());
}

TEST(BlockFiles, UnknownTypeKeepsThePreviousOneAndCapacityBounds)
{
    const QString text = QStringLiteral("<Block><ID>1</ID><BlockType>odd</BlockType></Block>"
                                        "<Block><ID>2</ID><BlockType>ByteBlock</BlockType></Block>"
                                        "<Block><ID>3</ID><BlockType>?</BlockType></Block>"
                                        "<Block><ID>4</ID><BlockType>xDWordBlock</BlockType></Block>");
    const std::vector<BLOCKNAME> read = ParseBlockTableText(text, false, 1);
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[0].BlockType, 1); // the current sound's type
    EXPECT_EQ(read[1].BlockType, 0);
    EXPECT_EQ(read[2].BlockType, 0); // the block before
    EXPECT_EQ(read[3].BlockType, 2);
    EXPECT_EQ(ParseBlockTableText(text, false, 1, 2).size(), 2u);
}

} // namespace

TEST(BlockFiles, BlockWaveFileHoldsTheNonEmptyBlocksInOrder)
{
    const QString dir = QString::fromStdString(testkit::TempDir());
    const QString path = QDir(dir).filePath(QStringLiteral("blocks.wav"));
    CMainFrameEdits edits;
    const std::vector<std::vector<uint16_t>> samples = {{1, 2, 3}, {}, {7, 8, 9, 10, 11}};
    for (int n = 0; n < 3; ++n) {
        const int frames = int(samples[n].size());
        edits.m_blocks[n] = Block(n + 1, "b", 10, 10 + frames, 1);
        edits.m_blockWords[n] = samples[n];
    }
    ASSERT_TRUE(SaveBlockWaveFile(path, edits, 22050, 1, 2));

    // Read back into a table of the same lengths; the empty middle entry adds nothing.
    CMainFrameEdits back;
    for (int n = 0; n < 3; ++n)
        back.m_blocks[n] = edits.m_blocks[n];
    ASSERT_TRUE(LoadBlockWaveFile(path, back, 22050, 1, 2));
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(back.m_blockWords[n], samples[n]) << n;

    // Another format, or a table needing other lengths, changes nothing and says why.
    struct Case {
        const char* name;
        uint32_t rate, channels, bytes;
        int extraFrames;
        const char* says;
    };
    const Case cases[] = {
        {"other rate", 44100, 1, 2, 0, "is not compatible with sound audio parameters"},
        {"other channels", 22050, 2, 2, 0, "is not compatible with sound audio parameters"},
        {"table longer than the data", 22050, 1, 2, 1, "does not hold the samples"},
        {"table shorter than the data", 22050, 1, 2, -1, "does not hold the samples"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMainFrameEdits target;
        for (int n = 0; n < 3; ++n)
            target.m_blocks[n] = edits.m_blocks[n];
        target.m_blocks[2].EndIndex += c.extraFrames;
        target.m_blockWords[0] = {42};
        QString error;
        EXPECT_FALSE(LoadBlockWaveFile(path, target, c.rate, c.channels, c.bytes, &error));
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.says))) << error.toStdString();
        EXPECT_EQ(target.m_blockWords[0], std::vector<uint16_t>{42});
        EXPECT_TRUE(target.m_blockWords[2].empty());
    }

    // Without samples in the first entry nothing is written over the file.
    CMainFrameEdits empty;
    QString error;
    EXPECT_FALSE(SaveBlockWaveFile(path, empty, 22050, 1, 2, &error));
    EXPECT_EQ(error, QStringLiteral("Error: no Block wav file loaded!"));
    CMainFrameEdits again;
    for (int n = 0; n < 3; ++n)
        again.m_blocks[n] = edits.m_blocks[n];
    EXPECT_TRUE(LoadBlockWaveFile(path, again, 22050, 1, 2));
}

TEST(BlockFiles, TableFileRoundTripsAndRefusesBrokenOnes)
{
    const QString dir = QString::fromStdString(testkit::TempDir());
    const QString path = QDir(dir).filePath(QStringLiteral("table.blk"));
    const std::vector<BLOCKNAME> table = {Block(1, "One", 0, 400, 1), Block(2, "Two", 0, 90, 1), BLOCKNAME()};
    ASSERT_TRUE(SaveBlockTableFile(path, table, false, QDateTime::currentDateTime()));
    std::vector<BLOCKNAME> read;
    ASSERT_TRUE(LoadBlockTableFile(path, false, 1, read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_TRUE(Same(read[0], table[0]));
    EXPECT_TRUE(Same(read[1], table[1]));

    const QString broken = QDir(dir).filePath(QStringLiteral("broken.blk"));
    for (const char* text : {"no table here", "<Quavelux  Block table creationDate=x>\r\n<Block><StartIndex>5"
                                              "</StartIndex><EndIndex>2</EndIndex></Block>"}) {
        SCOPED_TRACE(text);
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        std::vector<BLOCKNAME> kept = table;
        QString error;
        EXPECT_FALSE(LoadBlockTableFile(broken, false, 1, kept, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(kept.size(), table.size());
    }
}
