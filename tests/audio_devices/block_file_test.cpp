// Block table files: the text of a table and its reading back.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "app/main_frame_edits.h"
#include "audio_io/block_file.h"
#include "tests/common/signal_kit.h"

namespace {

// Covers saving and loading of sample blocks, which are kept as a pair: a text table of names,
// ranges and formats, and one wave file with the samples of the blocks end to end. The wave file
// does not mark where a block stops, so loading needs the table first and cuts the data by the
// length of each entry. In memory the samples sit in byte, word or dword arrays chosen by
// BlockType and indexed like the table. Much of the checking concerns failures: a refused load or
// save must leave the caller's data and the files as they were.
BLOCKNAME Block(int id, const char* name, int start, int end, int type)
{
    BLOCKNAME b;
    b.ID = id;
    b.Name = QString::fromLatin1(name);
    b.StartIndex = start;
    b.EndIndex = end;
    b.BlockType = type;
    b.Freq = 22050;
    // The type gives the size of a frame: 0 is one byte, 1 is two bytes and 2 is four. The format
    // chosen here is 8-bit mono, 16-bit mono or 16-bit stereo. 8-bit stereo also has two-byte
    // frames, so a test that wants it must set NbByte and NbChannel itself.
    b.NbByte = type == 0 ? 1 : 2;
    b.NbChannel = type == 2 ? 2 : 1;
    return b;
}

// Compares all eight fields that Block() sets; a field added there needs a term here, or a loss in
// the round trip goes unnoticed.
bool Same(const BLOCKNAME& a, const BLOCKNAME& b)
{
    return a.ID == b.ID && a.Name == b.Name && a.StartIndex == b.StartIndex && a.EndIndex == b.EndIndex &&
           a.BlockType == b.BlockType && a.Freq == b.Freq && a.NbByte == b.NbByte &&
           a.NbChannel == b.NbChannel;
}

TEST(BlockFiles, TextStopsAtTheFirstEmptyEntryAndReadsBack)
{
    // A fixed moment, so that the weekday and the time in the header can be compared literally.
    const QDateTime when(QDate(2026, 12, 14), QTime(11, 28, 14));
    // The third entry ends the table although a valid fourth follows, so two blocks are written.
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
    // The checks below index the result, so a wrong count has to stop the test first.
    ASSERT_EQ(read.size(), 2u);
    EXPECT_TRUE(Same(read[0], blocks[0]));
    EXPECT_TRUE(Same(read[1], blocks[1]));

    // Differential: stored from 0 to the length, written and read.
    const QString relative = BuildBlockTableText(blocks, true, when);
    EXPECT_TRUE(
        relative.contains(QStringLiteral("<StartIndex>0</StartIndex>\r\n\t<EndIndex>800</EndIndex>")));
    // Making ranges relative also works on reading: 100 to 900 in the text becomes 0 to 800,
    // whichever way the table was written.
    const std::vector<BLOCKNAME> fromAbsolute = ParseBlockTableText(text, true, 1);
    EXPECT_EQ(fromAbsolute[0].StartIndex, 0);
    EXPECT_EQ(fromAbsolute[0].EndIndex, 800);

    // A table whose first entry is empty is only its header.
    const QString empty = BuildBlockTableText({Block(1, "", 0, 0, 1)}, false, when);
    EXPECT_FALSE(empty.contains(QStringLiteral("<Block>")));
    // A table with no blocks is a valid text and parses to an empty list.
    EXPECT_TRUE(ParseBlockTableText(empty, false, 1).empty());
}

TEST(BlockFiles, UnknownTypeKeepsThePreviousOneAndCapacityBounds)
{
    // The last argument of the parse below, 1, is the type to fall back on while no block has
    // named a known one. "odd" therefore gives 1, and "?" takes over the 0 of the ByteBlock before
    // it. "xDWordBlock" still gives 2, because the type name is recognised inside a longer text.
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
    // The optional fourth argument caps the number of entries: the first two of the four are kept.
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
        // EndIndex is one past the last frame, so end - start is the frame count: 3, 0 and 5 here.
        // The start of 10 shows that a block's position in its sound plays no part in the wave
        // file.
        edits.m_blocks[n] = Block(n + 1, "b", 10, 10 + frames, 1);
        edits.m_blockWords[n] = samples[n];
    }
    ASSERT_TRUE(SaveBlockWaveFile(path, edits, 22050, 1, 2));

    // Read back into a table of the same lengths; the empty middle entry adds nothing.
    CMainFrameEdits back;
    // The lengths must be in the table before the load, which deals out the 8 frames of the file
    // as 3, 0 and 5.
    for (int n = 0; n < 3; ++n)
        back.m_blocks[n] = edits.m_blocks[n];
    ASSERT_TRUE(LoadBlockWaveFile(path, back, 22050, 1, 2));
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(back.m_blockWords[n], samples[n]) << n;

    // Another format, or a table needing other lengths, changes nothing and says why.
    struct Case {
        const char* name;
        uint32_t rate, channels, bytes;
        // Frames added to the last entry, making the table ask for 9 or 7 frames where the file
        // has 8.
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
        // A value that is not in the file. The first block alone would fit, so a loader that
        // stored blocks as it read them would overwrite the 42 before it noticed the wrong total.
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
    // Loading the file once more with the original lengths shows that the refused save did not
    // touch it.
    CMainFrameEdits again;
    for (int n = 0; n < 3; ++n)
        again.m_blocks[n] = edits.m_blocks[n];
    EXPECT_TRUE(LoadBlockWaveFile(path, again, 22050, 1, 2));
}

TEST(BlockFiles, TableFileRoundTripsAndRefusesBrokenOnes)
{
    const QString dir = QString::fromStdString(testkit::TempDir());
    const QString path = QDir(dir).filePath(QStringLiteral("table.blk"));
    // The default-made third entry closes the table, so three entries go in and two come back.
    const std::vector<BLOCKNAME> table = {Block(1, "One", 0, 400, 1), Block(2, "Two", 0, 90, 1), BLOCKNAME()};
    ASSERT_TRUE(SaveBlockTableFile(path, table, false, QDateTime::currentDateTime()));
    std::vector<BLOCKNAME> read;
    ASSERT_TRUE(LoadBlockTableFile(path, false, 1, read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_TRUE(Same(read[0], table[0]));
    EXPECT_TRUE(Same(read[1], table[1]));

    const QString broken = QDir(dir).filePath(QStringLiteral("broken.blk"));
    // One text has no table header at all; the other has it but holds a block that ends at 2,
    // before its start at 5.
    for (const char* text : {"no table here", "<Quavelux  Block table creationDate=x>\r\n<Block><StartIndex>5"
                                              "</StartIndex><EndIndex>2</EndIndex></Block>"}) {
        SCOPED_TRACE(text);
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        // Closed so that the text is on disk before the loader opens the file by its path.
        f.close();
        // Filled beforehand, to show that the output list is replaced on success and left alone on
        // failure.
        std::vector<BLOCKNAME> kept = table;
        QString error;
        EXPECT_FALSE(LoadBlockTableFile(broken, false, 1, kept, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(kept.size(), table.size());
    }
}

// Every format a block table can hold is saved and read back: 8-bit mono (byte frames), 8-bit stereo
// and 16-bit mono (16-bit frames), 16-bit stereo (32-bit frames). The wave file is written first, so a
// refused save leaves no table file behind and keeps an older pair as it was.
TEST(BlockFiles, EveryFormatOfTheTableIsSavedWithItsWaveFile)
{
    const QString dir = QString::fromStdString(testkit::TempDir());
    struct Case {
        const char* name;
        int type;
        int channels, bytes;
    } cases[] = {{"8-bit mono", 0, 1, 1}, {"8-bit stereo", 1, 2, 1}, {"16-bit mono", 1, 1, 2},
                 {"16-bit stereo", 2, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(dir).filePath(QString::fromLatin1(c.name).remove(u' ') + QStringLiteral(".blk"));
        CMainFrameEdits edits;
        for (int n = 0; n < 2; ++n) {
            // The blocks hold 3 and 4 frames, so lengths that were swapped or shared between
            // entries would show up.
            BLOCKNAME b = Block(n + 1, n ? "two" : "one", 0, 3 + n, c.type);
            // These override what Block() derived from the type, which would make the 8-bit stereo
            // case 16-bit mono.
            b.NbChannel = c.channels;
            b.NbByte = c.bytes;
            b.Freq = 16000;
            edits.m_blocks[n] = b;
            for (int k = 0; k < 3 + n; ++k) {
                // The bytes differ from one another, so a wrong byte order or a lost half would be
                // seen. For the first frame of the first block the value is 0x01020304, stored as
                // 0x04, as 0x0304 or whole, depending on the type.
                const uint32_t v = 0x01020304u * uint32_t(k + 1) + uint32_t(n);
                if (c.type == 0)
                    edits.m_blockBytes[n].push_back(uint8_t(v));
                else if (c.type == 1)
                    edits.m_blockWords[n].push_back(uint16_t(v));
                else
                    edits.m_blockDwords[n].push_back(v);
            }
        }
        // The sound open now may have another format: the blocks keep their own.
        QString error;
        ASSERT_TRUE(SaveBlockFiles(path, edits, false, QDateTime::currentDateTime(), 22050, 1, 2, &error))
            << error.toStdString();
        std::vector<BLOCKNAME> table;
        ASSERT_TRUE(LoadBlockTableFile(path, false, 1, table));
        ASSERT_EQ(table.size(), 2u);
        // Just the table is copied over; the samples compared below can then come from nowhere but
        // the wave file.
        CMainFrameEdits back;
        for (size_t n = 0; n < table.size(); ++n)
            back.m_blocks[n] = table[n];
        // Loading refuses a rate that differs from the file's, so success with 16000 proves that
        // the blocks' own rate was written and not the 22050 passed to the save.
        ASSERT_TRUE(LoadBlockWaveFile(BlockWaveFileName(path), back, 16000, uint32_t(c.channels),
                                      uint32_t(c.bytes), &error))
            << error.toStdString();
        // Each case fills one of the three arrays. The other two comparisons match empty with
        // empty, which lets the same lines serve all four formats.
        EXPECT_EQ(back.m_blockBytes[0], edits.m_blockBytes[0]);
        EXPECT_EQ(back.m_blockWords[1], edits.m_blockWords[1]);
        EXPECT_EQ(back.m_blockDwords[1], edits.m_blockDwords[1]);
    }

    // A refused save writes neither file, and leaves a pair saved before as it was.
    const QString path = QDir(dir).filePath(QStringLiteral("kept.blk"));
    const QString wave = BlockWaveFileName(path);
    CMainFrameEdits none;
    // An entry with a range of 10 frames but no samples, as when a table was loaded without its
    // wave file.
    none.m_blocks[0] = Block(1, "read without its samples", 0, 10, 1);
    QString error;
    EXPECT_FALSE(SaveBlockFiles(path, none, false, QDateTime::currentDateTime(), 22050, 1, 2, &error));
    EXPECT_EQ(error, QStringLiteral("Error: no Block wav file loaded!"));
    EXPECT_FALSE(QFile::exists(path)) << "no table without its wave file";
    EXPECT_FALSE(QFile::exists(wave));

    CMainFrameEdits good;
    good.m_blocks[0] = Block(1, "good", 0, 2, 1);
    good.m_blockWords[0] = {5, 6};
    ASSERT_TRUE(SaveBlockFiles(path, good, false, QDateTime::currentDateTime(), 22050, 1, 2));
    QFile tableFile(path), waveFile(wave);
    ASSERT_TRUE(tableFile.open(QIODevice::ReadOnly) && waveFile.open(QIODevice::ReadOnly));
    // The exact bytes are kept, since a rewritten file could have the same size and still differ.
    const QByteArray tableBefore = tableFile.readAll(), waveBefore = waveFile.readAll();
    // Both are closed before the next save so that no open handle stands in its way, and are
    // opened again afterwards to read from the start.
    tableFile.close();
    waveFile.close();
    // Both entries have their samples, but the second is stereo and a wave file has one format for
    // all its data, so the save must refuse the pair.
    CMainFrameEdits mixed = good;
    mixed.m_blocks[1] = Block(2, "stereo among mono", 0, 1, 2);
    mixed.m_blockDwords[1] = {7};
    error.clear();
    EXPECT_FALSE(SaveBlockFiles(path, mixed, false, QDateTime::currentDateTime(), 22050, 1, 2, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("one wave file"))) << error.toStdString();
    ASSERT_TRUE(tableFile.open(QIODevice::ReadOnly) && waveFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(tableFile.readAll(), tableBefore);
    EXPECT_EQ(waveFile.readAll(), waveBefore);
}

// A differential read of a block whose range is no range keeps it as read (for the loader to refuse)
// instead of computing a length that overflows; such a file is refused whole.
TEST(BlockFiles, BadRangesAreCheckedBeforeTheyAreMadeRelative)
{
    // The length of the first block would be 2147483647 + 1, one more than a 32-bit int can hold.
    // The second runs backwards across almost the whole range, and its difference does not fit
    // either.
    const QString text = QStringLiteral("<Quavelux  Block table creationDate=x>\r\n"
                                        "<Block><ID>1</ID><StartIndex>-1</StartIndex>"
                                        "<EndIndex>2147483647</EndIndex></Block>"
                                        "<Block><ID>2</ID><StartIndex>2147483647</StartIndex>"
                                        "<EndIndex>-2147483648</EndIndex></Block>");
    const std::vector<BLOCKNAME> read = ParseBlockTableText(text, true, 1);
    ASSERT_EQ(read.size(), 2u);
    // Unchanged values show that no subtraction took place: a valid block would start at 0 after a
    // differential read.
    EXPECT_EQ(read[0].StartIndex, -1);
    EXPECT_EQ(read[0].EndIndex, 2147483647);
    EXPECT_EQ(read[1].StartIndex, 2147483647);

    const QString dir = QString::fromStdString(testkit::TempDir());
    const QString path = QDir(dir).filePath(QStringLiteral("overflow.blk"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toLatin1());
    f.close();
    std::vector<BLOCKNAME> kept(1);
    QString error;
    EXPECT_FALSE(LoadBlockTableFile(path, true, 1, kept, &error));
    EXPECT_FALSE(error.isEmpty());
    // The one entry from before the call is still there, although the file held two blocks.
    EXPECT_EQ(kept.size(), 1u);

    // Written back, an entry of any range gives its own numbers (formed without overflow).
    BLOCKNAME wide = Block(1, "wide", -5, 2147483647, 1);
    // The length is 2147483647 + 5 = 2147483652, past the 32-bit maximum, so it has to be worked
    // out in a wider type before it is written as text.
    EXPECT_TRUE(BuildBlockTableText({wide}, true, QDateTime::currentDateTime())
                    .contains(QStringLiteral("<EndIndex>2147483652</EndIndex>")));
}
