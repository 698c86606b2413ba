// EEG text tables, trial averages, the display sound, the folder scan and electrode maps.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "eeg/eeg_folder.h"
#include "eeg/electrode_map.h"

namespace {

// A cell yields the longest number at its start after leading blanks, and whatever follows is
// ignored. "3abc" gives 3 and "1e" gives 1, because an exponent without digits is dropped. Text
// with no number reads 0, and so does "1e400", which is too large for a double and must not come
// back as infinity.
TEST(EegText, CellsReadLikeTheRunTimeNumberReader)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {{"12.5", 12.5},   {"  -3", -3},     {"+4", 4},      {"1e2", 100},    {"2.5E-1", 0.25},
                 {".5", 0.5},      {"7.", 7},        {"1e", 1},      {"1e+", 1},      {"-", 0},
                 {".", 0},         {"abc", 0},       {"3abc", 3},    {"9\r", 9},      {"1e400", 0},
                 {"-0.125x", -0.125}, {"\t 6", 6}, {"", 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(eeg::ReadEegCell(QByteArrayView(c.text)), c.value) << c.text;
}

TEST(EegText, TableCountsSamplesAndTrials)
{
    const struct {
        const char* name;
        // The NUL case gives its length, 13, since a plain C string would end at the NUL. Its
        // literal is split in two because "\05" would be read as one octal escape.
        QByteArray bytes;
        int samples, trials;
        // This is the first cell of the last row. It shows that skipped empty lines leave no gap
        // in the rows, as a right count alone would not.
        double lastFirstCell;
    } cases[] = {
        {"plain", "1\t2\t3\n4\t5\t6\n", 2, 3, 4},
        {"CR LF with an empty line inside", "1\t2\r\n\r\n3\t4\r\n", 2, 2, 3},
        {"empty lines and cells skipped", "\n\n1\t\t2\n\n\n3\t\t\t4\n", 2, 2, 3},
        {"last line decides the trial count", "1\t2\t3\n4\t5\n", 2, 2, 4},
        {"no final line break", "1\t2\n3\t4", 2, 2, 3},
        {"text after a NUL is ignored", QByteArray("1\t2\n3\t4\n\0" "5\t6\n", 13), 2, 2, 3},
        {"empty", "", 0, 0, 0},
    };
    for (const auto& c : cases) {
        const eeg::EegTable t = eeg::ParseEegTable(c.bytes);
        EXPECT_EQ(t.samples, c.samples) << c.name;
        EXPECT_EQ(t.trials, c.trials) << c.name;
        // An empty table has no last row, so the index samples - 1 would be -1.
        if (c.samples > 0)
            EXPECT_DOUBLE_EQ(t.Cell(c.samples - 1, 0), c.lastFirstCell) << c.name;
    }
}

// Each cell holds its own column or row number, so the last kept cell proves that the surplus is
// cut from the end and that nothing before it is lost or shifted.
TEST(EegText, TableKeepsEverythingUpToItsLimits)
{
    QByteArray wide;
    for (int k = 0; k < 300; ++k)
        wide += QByteArray::number(k) + '\t';
    wide += '\n';
    const eeg::EegTable w = eeg::ParseEegTable(wide);
    EXPECT_EQ(w.trials, eeg::kMaxTrials);
    EXPECT_DOUBLE_EQ(w.Cell(0, eeg::kMaxTrials - 1), eeg::kMaxTrials - 1);

    QByteArray tall;
    for (int n = 0; n < 32100; ++n)
        tall += QByteArray::number(n) + '\n';
    const eeg::EegTable t = eeg::ParseEegTable(tall);
    EXPECT_EQ(t.samples, eeg::kMaxSamples);
    EXPECT_DOUBLE_EQ(t.Cell(eeg::kMaxSamples - 1, 0), eeg::kMaxSamples - 1);
}

// Trial 0 asks for the mean over the columns: (1 + 2 + 6) / 3 = 3 and (-3 + 0 + 9) / 3 = 2. The
// divisor reports how many columns went into the result.
TEST(EegText, AverageOfAllTrialsOrOneColumn)
{
    const eeg::EegTable t = eeg::ParseEegTable("1\t2\t6\n-3\t0\t9\n");
    int divisor = 0;
    EXPECT_EQ(eeg::AverageEegTrials(t, 0, &divisor), (std::vector<double>{3, 2}));
    EXPECT_EQ(divisor, 3);
    // A trial field of 2 takes the third column alone.
    EXPECT_EQ(eeg::AverageEegTrials(t, 2, &divisor), (std::vector<double>{6, 9}));
    EXPECT_EQ(divisor, 1);
    // A column the table does not have reads as silence.
    EXPECT_EQ(eeg::AverageEegTrials(t, 7), (std::vector<double>{0, 0}));
    // Here the number is a plain column index counted from 0, so 1 gives the second column.
    EXPECT_EQ(eeg::EegTrialValues(t, 1), (std::vector<double>{2, 0}));
}

TEST(EegText, DisplaySoundScalesTruncatesAndHoldsTheRange)
{
    // The second channel is one sample shorter. Its missing sample counts as 0 while the divisor
    // stays 2, so the last value is 0.5 / 2 x 400 = 100. The second sample comes to -0.52, which
    // truncates to 0 and not to -1.
    const std::vector<std::vector<double>> left = {{1.0, -0.0026, 100.0, -100.0, 0.5}, {2.0, 0.0, 0.0, 0.0}};
    const std::vector<int16_t> mono = eeg::EegSoundSamples(left, nullptr, 5);
    // Mean of the channels times 400, truncated toward zero; beyond 16 bits the sample is held at
    // the limit instead of wrapping round.
    EXPECT_EQ(mono, (std::vector<int16_t>{600, 0, 20000, -20000, 100}));
    // 200 x 400 = 80000 is beyond 16 bits on either side, so both limits are reached.
    const std::vector<std::vector<double>> loud = {{200.0, -200.0}};
    EXPECT_EQ(eeg::EegSoundSamples(loud, nullptr, 2), (std::vector<int16_t>{32767, -32768}));
    // A null right side gives mono, but an empty list of right channels still gives stereo: left
    // and right samples alternate, and the right ones are silent.
    const std::vector<std::vector<double>> none;
    EXPECT_EQ(eeg::EegSoundSamples(loud, &none, 2), (std::vector<int16_t>{32767, 0, -32768, 0}));
}

TEST(EegText, TableTextReadsBackAfterATrialIsDropped)
{
    const eeg::EegTable t = eeg::ParseEegTable("0.5\t-1.25\t3\n4\t5\t6\n");
    // The count of 2 only limits what is written from each row. The second line still begins with
    // 4 and not with the dropped 3, so the rows must not be stepped through by that count.
    const QByteArray text = eeg::EegTableText(t.cells, t.samples, 2);
    EXPECT_EQ(text, QByteArray("0.5\t-1.25\r\n4\t5\r\n"));
    const eeg::EegTable back = eeg::ParseEegTable(text);
    EXPECT_EQ(back.trials, 2);
    EXPECT_DOUBLE_EQ(back.Cell(0, 1), -1.25);
}

// Only the last extension counts, so "notes.txt.bak" is left out, and the names come back sorted.
// An empty extension finds just the names that have none.
TEST(EegText, FolderScanFindsTheExtensionWhateverItsCase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"Fz.txt", "AFz.TXT", "Cz.Txt", "notes.txt.bak", "textfile", "Oz.dat"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1\n");
    }
    // A directory whose name fits is listed like a file, so a caller cannot take each name for
    // something it can read.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("old.txt")));
    const eeg::EegFolderScan scan = eeg::ScanEegFolder(dir.path(), QStringLiteral("TXT"));
    EXPECT_EQ(scan.names, (QStringList{"AFz.TXT", "Cz.Txt", "Fz.txt", "old.txt"}));
    EXPECT_FALSE(scan.cancelled);
    EXPECT_EQ(eeg::ScanEegFolder(dir.path(), QString()).names, QStringList{"textfile"});
    int polls = 0;
    // The callback is polled during the scan and stops it by returning true, here on the third
    // poll.
    const eeg::EegFolderScan stopped = eeg::ScanEegFolder(dir.path(), QStringLiteral("txt"), [&] { return ++polls > 2; });
    EXPECT_TRUE(stopped.cancelled);
}

TEST(EegText, FolderScanStopsAtTheFileLimit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (int i = 0; i < eeg::kMaxFiles + 4; ++i) {
        // Zero padding to three digits makes the order by name the same as the order by number.
        // The last name kept, c255, thus shows that the first 256 names stay and the four beyond
        // the limit are dropped.
        QFile f(dir.filePath(QStringLiteral("c%1.eeg").arg(i, 3, 10, QLatin1Char('0'))));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const eeg::EegFolderScan scan = eeg::ScanEegFolder(dir.path(), QStringLiteral("eeg"));
    ASSERT_EQ(scan.names.size(), eeg::kMaxFiles);
    EXPECT_EQ(scan.names.back(), QStringLiteral("c255.eeg"));
}

TEST(ElectrodeMap, WrittenMapReadsBack)
{
    std::array<bool, eeg::kElectrodeCount> checked{};
    std::array<QString, eeg::kElectrodeCount> labels;
    for (int i = 0; i < eeg::kElectrodeCount; ++i)
        labels[size_t(i)] = QString::fromLatin1(eeg::kElectrodeSites[size_t(i)].name);
    checked[1] = true;
    labels[2].clear();
    const QByteArray text = eeg::BuildElectrodeMapText(checked, labels);
    EXPECT_TRUE(text.startsWith("-Nz;+Fp1;- ;-Fp2;-AF7;"));
    const std::vector<eeg::ElectrodeMapEntry> back = eeg::ParseElectrodeMap(text);
    // The entries are read by fixed index below, so a wrong size has to end the test here.
    ASSERT_EQ(back.size(), size_t(eeg::kElectrodeCount));
    EXPECT_EQ(back[1].state, 1);
    EXPECT_EQ(back[1].label, QStringLiteral("Fp1"));
    // An empty label is written as one blank and reads back as that blank.
    EXPECT_EQ(back[2].label, QStringLiteral(" "));
    EXPECT_EQ(back[74].label, QStringLiteral("Iz"));
    EXPECT_EQ(back[74].state, -1);
}

// A leading + gives state 1, - gives -1 and no sign gives 0. An empty piece makes no entry, and a
// sign inside a label is removed, so "+C-3" becomes C3. The RTF header and closing brace add no
// entries either.
TEST(ElectrodeMap, PiecesAndStates)
{
    const struct {
        const char* name;
        QByteArray bytes;
        std::vector<int> states;
        QStringList labels;
    } cases[] = {
        {"plain", "+Fp1;-Fpz;Fz;;+C-3;", {1, -1, 0, 1}, {"Fp1", "Fpz", "Fz", "C3"}},
        {"RTF file", "{\\rtf1\\ansi +O1;-O2;}", {1, -1}, {"O1", "O2"}},
        {"NUL ends the text", QByteArray("+A;\0+B;", 7), {1}, {"A"}},
    };
    for (const auto& c : cases) {
        const std::vector<eeg::ElectrodeMapEntry> entries = eeg::ParseElectrodeMap(c.bytes);
        ASSERT_EQ(entries.size(), c.states.size()) << c.name;
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].state, c.states[i]) << c.name << i;
            EXPECT_EQ(entries[i].label.trimmed(), c.labels[qsizetype(i)]) << c.name << i;
        }
    }
    // More pieces than there are electrodes are cut off at the electrode count.
    QByteArray many;
    for (int i = 0; i < 90; ++i)
        many += "+x;";
    EXPECT_EQ(eeg::ParseElectrodeMap(many).size(), size_t(eeg::kElectrodeCount));
}

// Both functions look for the label within the file name, but they return different things: the
// first gives indices into the file list, the second gives electrode numbers.
TEST(ElectrodeMap, ElectrodesNameFilesByTheirLabels)
{
    const QStringList items = {"AFz.txt", "Fz.txt", "Cz.txt", "Pz.txt"};
    // Fz names both Fz.txt and AFz.txt; a blank label names nothing.
    EXPECT_EQ(eeg::FilesOfElectrodes({"Fz", " ", "", "Pz"}, items), (std::vector<int>{0, 1, 3}));

    // The labels not set here stay empty and must match nothing, or electrode 0 would take the
    // first file.
    std::array<QString, eeg::kElectrodeCount> labels;
    labels[3] = "AFz";
    labels[10] = "Fz";
    labels[20] = "Fz";
    labels[30] = "Cz";
    // The walk moves on after each match: AFz.txt takes electrode 3 (whose label it holds), Fz.txt
    // the next Fz, Cz.txt electrode 30, and nothing is left for Pz.txt.
    EXPECT_EQ(eeg::MatchElectrodesToList(labels, items), (std::vector<int>{3, 10, 30}));
}

} // namespace
