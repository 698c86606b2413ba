// Block table files: the text of a table and its reading back.
#include <QDateTime>
#include <gtest/gtest.h>

#include "audio_io/block_file.h"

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
