// The engine of the Load Save page's own actions: the silent tail, symbol files, the current file
// names and the crop of annotations to a saved range.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "datafiles/annotation_crop.h"
#include "datafiles/current_file_names.h"
#include "datafiles/silent_tail.h"
#include "datafiles/symbol_file.h"

namespace df = qv::datafile;

TEST(SilentTail, OnlyASoundEndingInSoundGetsTheTail)
{
    // 16-bit mono at 100 Hz with a default duration of 2 s: the tail is 200 frames, tested over the
    // last 200 frames (or the whole sound when it is shorter).
    const auto sound = [](size_t frames, size_t nonZeroFrame) {
        std::vector<uint8_t> s(frames * 2, 0);
        if (nonZeroFrame < frames)
            s[nonZeroFrame * 2 + 1] = 0x10;
        return s;
    };
    const size_t none = size_t(-1);
    const struct {
        size_t frames;
        size_t nonZero;
        uint32_t seconds;
        uint32_t expected;
    } cases[] = {
        {1000, 999, 2, 200}, // ends in sound
        {1000, 800, 2, 200}, // the first frame of the tested tail is not zero
        {1000, 799, 2, 0},   // sound ends before the last 2 s: already silent
        {1000, none, 2, 0},  // all silence
        {50, 49, 2, 200},    // shorter than the tail, ending in sound
        {50, 0, 2, 200},     // shorter than the tail, sound only at its start
        {50, none, 2, 0},    // shorter than the tail and silent
        {0, none, 2, 0},     // no sound
        {1000, 999, 0, 0},   // no default duration
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> s = sound(c.frames, c.nonZero);
        EXPECT_EQ(df::SilentTailFrames(s.data(), c.frames, 2, 100, c.seconds), c.expected)
            << c.frames << " frames, non-zero at " << c.nonZero;
    }
    // A tail that does not fit a 32-bit frame count is not appended.
    const uint8_t one[2] = {0, 1};
    EXPECT_EQ(df::SilentTailFrames(one, 1, 2, 4000000000u, 2), 0u);
    EXPECT_EQ(df::SilentTailFrames(one, 1, 2, 48000, 30), 1440000u);
}

TEST(SymbolFile, PalettesRoundTripAndAShortFileFillsOnlyItsBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    df::SymbolPalettes palettes;
    palettes[0] = QStringLiteral("aɪʃθ\u00e9\u4e2d") + QString(90, u'x');
    palettes[1] = QString(96, u'ə');
    palettes[2] = QStringLiteral("short"); // padded with blanks
    palettes[3] = QString(120, u'z');      // cut at 96
    const QString path = dir.filePath(QStringLiteral("ipa.sym"));
    QString error;
    ASSERT_TRUE(df::WriteSymbolFile(path, palettes, error)) << error.toStdString();
    EXPECT_EQ(QFileInfo(path).size(), 768);
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // Raw little-endian code units, no byte-order mark: "a" then "ɪ" (U+026A).
    EXPECT_EQ(bytes.left(4), QByteArray("a\0\x6a\x02", 4));

    QByteArray read;
    ASSERT_TRUE(df::ReadSymbolFile(path, read, error));
    df::SymbolPalettes back;
    back.fill(QString(96, u'-'));
    df::UnpackSymbolPalettes(read, back);
    EXPECT_EQ(back[0], palettes[0]);
    EXPECT_EQ(back[1], palettes[1]);
    EXPECT_EQ(back[2], QStringLiteral("short") + QString(91, u' '));
    EXPECT_EQ(back[3], QString(96, u'z'));

    // Five bytes: two characters and the low byte of the third; the rest stays.
    df::SymbolPalettes kept;
    kept.fill(QString(96, QChar(0x4e2d)));
    df::UnpackSymbolPalettes(QByteArray("A\0B\0C", 5), kept);
    EXPECT_EQ(kept[0].left(3), QStringLiteral("AB") + QChar(0x4e43));
    EXPECT_EQ(kept[0].mid(3), QString(93, QChar(0x4e2d)));
    EXPECT_EQ(kept[1], QString(96, QChar(0x4e2d)));
    // A longer file is taken up to its 768th byte.
    df::UnpackSymbolPalettes(bytes + QByteArray(100, 'q'), kept);
    EXPECT_EQ(kept[3], QString(96, u'z'));
}

TEST(SymbolFile, FailuresLeaveTheFilesAsTheyWere)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    QByteArray bytes("untouched");
    EXPECT_FALSE(df::ReadSymbolFile(dir.filePath(QStringLiteral("absent.sym")), bytes, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(bytes, QByteArray("untouched"));
    error.clear();
    df::SymbolPalettes palettes;
    EXPECT_FALSE(df::WriteSymbolFile(dir.filePath(QStringLiteral("no folder/a.sym")), palettes, error));
    EXPECT_FALSE(error.isEmpty());
    // A folder in the file's place is not replaced.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("taken.sym/inside")));
    EXPECT_FALSE(df::WriteSymbolFile(dir.filePath(QStringLiteral("taken.sym")), palettes, error));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("taken.sym/inside"))).isDir());
}

TEST(CurrentFileNames, SiblingsOfOnePath)
{
    const struct {
        const char* path;
        const char* folder;
        const char* stem;
    } cases[] = {
        {"/data/talk.qv2", "/data/", "/data/talk"},
        {"/data/talk.wav", "/data/", "/data/talk"},
        {"/data/talk.v2.QV2", "/data/", "/data/talk.v2"},
        {"/data.old/talk", "/data.old/", "/data.old/talk"}, // a dot in a folder is no extension
        {"C:\\sons.x\\talk.wav", "C:\\sons.x\\", "C:\\sons.x\\talk"},
        {"talk.qv2", "", "talk"},
        {"talk", "", "talk"},
    };
    for (const auto& c : cases) {
        const df::CURRENTFILENAMES n = df::DeriveCurrentFileNames(QString::fromUtf8(c.path));
        const QString stem = QString::fromUtf8(c.stem);
        EXPECT_EQ(n.folder, QString::fromUtf8(c.folder)) << c.path;
        EXPECT_EQ(n.stem, stem) << c.path;
        EXPECT_EQ(n.sound, stem + QStringLiteral(".wav")) << c.path;
        EXPECT_EQ(n.alignment, stem + QStringLiteral(".xml")) << c.path;
        EXPECT_EQ(n.text, stem + QStringLiteral(".rtf")) << c.path;
        EXPECT_EQ(n.data, stem + QStringLiteral(".qv2")) << c.path;
    }
}

TEST(CurrentFileNames, SoundNamesAreNoVideos)
{
    for (const char* name : {"", "a.wav", "b.WMA", "c.Mp3", "d.flac", "x/TempFile.avi"})
        EXPECT_TRUE(df::IsSoundOnlyMediaName(QString::fromUtf8(name))) << name;
    for (const char* name : {"film.mp4", "talk.avi", "wave.mkv"})
        EXPECT_FALSE(df::IsSoundOnlyMediaName(QString::fromUtf8(name))) << name;
}

TEST(AnnotationCrop, KeepsWhatLiesInTheRangeShiftedToItsStart)
{
    const auto segment = [](int32_t start, int32_t end) {
        SEGMENTITEM s;
        s.StartSampleIndex = start;
        s.EndSampleIndex = end;
        return s;
    };
    const auto text = [](int32_t at) {
        TEXTITEM t;
        t.SampleIndex = at;
        return t;
    };
    const auto highlight = [](int32_t start, int32_t end) {
        HIGHLIGHT h;
        h.StartIndex = start;
        h.EndIndex = end;
        return h;
    };
    // Range [1000, 2000], both ends included; negative positions are huge unsigned ones.
    std::vector<SEGMENTITEM> segments = {segment(1000, 2000), segment(999, 1500), segment(1500, 2001),
                                         segment(1200, 1300), segment(1900, -1)};
    std::vector<TEXTITEM> texts = {text(999), text(1000), text(2000), text(2001), text(-1), text(1500)};
    std::vector<HIGHLIGHT> highlights = {highlight(1500, 1600), highlight(1900, 2100), highlight(1000, 1000)};
    df::CropAnnotationsToRange(segments, texts, highlights, 1000, 2000);

    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].StartSampleIndex, 0);
    EXPECT_EQ(segments[0].EndSampleIndex, 1000);
    EXPECT_EQ(segments[1].StartSampleIndex, 200);
    EXPECT_EQ(segments[1].EndSampleIndex, 300);
    std::vector<int32_t> at;
    for (const TEXTITEM& t : texts)
        at.push_back(t.SampleIndex);
    EXPECT_EQ(at, (std::vector<int32_t>{0, 1000, 500}));
    ASSERT_EQ(highlights.size(), 2u);
    EXPECT_EQ(highlights[0].StartIndex, 500);
    EXPECT_EQ(highlights[0].EndIndex, 600);
    EXPECT_EQ(highlights[1].StartIndex, 0);
    EXPECT_EQ(highlights[1].EndIndex, 0);
}
