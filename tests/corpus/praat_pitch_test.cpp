// Praat Pitch files: the writer's text and the import of a Pitch file as a Fo track.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "analysis/praat_pitch_import.h"
#include "corpus/praat_pitch_writer.h"

namespace {

QString PitchText(const QString& dx, const std::vector<std::vector<const char*>>& frames, int nx = -1)
{
    QString t =
        QStringLiteral("File type = \"ooTextFile\"\nObject class = \"Pitch 1\"\n\nxmin = 0 \nxmax = 1 \n"
                       "nx = %1 \ndx = ")
            .arg(nx < 0 ? static_cast<int>(frames.size()) : nx) +
        dx + QStringLiteral(" \nx1 = 0.02 \nceiling = 600 \nmaxnCandidates = 3 \nframes []: \n");
    for (size_t i = 0; i < frames.size(); ++i) {
        t += QStringLiteral("    frames [%1]:\n        intensity = 0.5 \n        nCandidates = %2 \n        "
                            "candidates []: \n")
                 .arg(i + 1)
                 .arg(frames[i].size());
        for (size_t c = 0; c < frames[i].size(); ++c)
            t += QStringLiteral("            candidates [%1]:\n                frequency = %2 \n             "
                                "   strength = 0.9 \n")
                     .arg(c + 1)
                     .arg(QString::fromLatin1(frames[i][c]));
    }
    return t;
}

TEST(PraatPitchWriter, FileText)
{
    PRAATPITCHOUTPUT rows;
    rows.m_arrFo = {0, 120, 121};
    rows.m_nFirstRowMs = 10;
    rows.m_nMsSampling = 10;
    rows.m_nSoundMs = 2050;
    rows.m_nFoMaximum = 400;
    const QString text = CPraatPitchWriter::BuildPraatPitchText(rows);
    const QString head =
        QStringLiteral("File type = \"ooTextFile\"\r\nObject class = \"Pitch 1\"\r\n\r\nxmin = 0\r\n"
                       "xmax = 2.050\r\nnx = 3\r\ndx = 0.010\r\nx1 = 0.010\r\nceiling = 400\r\n"
                       "maxnCandidates = 1\r\nframe []: \r\n");
    EXPECT_TRUE(text.startsWith(head)) << text.left(300).toStdString();
    EXPECT_TRUE(text.contains(
        QStringLiteral("\tframe [2]:\r\n\t\tintensity = 0\r\n\t\tnCandidates = 1\r\n\t\tcandidate []:\r\n"
                       "\t\t\tcandidate [1]:\r\n\t\t\t\tfrequency = 120\r\n\t\t\t\tstrength = 1\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("strength = 1\r\n\r\n")));

    PRAATPITCHOUTPUT none;
    none.m_nSoundMs = 500;
    none.m_nMsSampling = 1000;
    const QString empty = CPraatPitchWriter::BuildPraatPitchText(none);
    EXPECT_TRUE(empty.contains(QStringLiteral("xmax = 0.500\r\nnx = 0\r\ndx = 1.000\r\n")));
    EXPECT_TRUE(empty.endsWith(QStringLiteral("frame []: \r\n\r\n")));

    // Written and imported again: the same track, x1 kept.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.Pitch"));
    ASSERT_EQ(CPraatPitchWriter::WritePraatPitchFile(path, rows), QString());
    PRAATPITCHTRACK track;
    ASSERT_EQ(CPraatPitchImport::ImportPraatPitchFile(path, track), QString());
    EXPECT_EQ(track.m_arrFo, (std::vector<int32_t>{0, 120, 121}));
    EXPECT_DOUBLE_EQ(track.m_dFirstFrameTime, 0.010);
    EXPECT_EQ(track.m_strFileName, QStringLiteral("t.Pitch"));
    EXPECT_FALSE(CPraatPitchWriter::WritePraatPitchFile(dir.filePath(QStringLiteral("no/dir/t.Pitch")), rows)
                     .isEmpty());
}

TEST(PraatPitchImport, FramesStepAndOffset)
{
    struct Case {
        const char* name;
        QString text;
        std::vector<int32_t> fo;
        int32_t step;
    } cases[] = {
        {"truncated Hz", PitchText(QStringLiteral("0.01"), {{"0"}, {"120.7"}, {"121.2"}}), {0, 120, 121}, 10},
        {"7.5 ms step", PitchText(QStringLiteral("0.0075"), {{"100"}}), {100}, 7},
        {"exponent step", PitchText(QStringLiteral("1e-2"), {{"100"}}), {100}, 10},
        // Only the first candidate of each frame counts, however many follow it.
        {"several candidates",
         PitchText(QStringLiteral("0.01"), {{"150", "300", "75"}, {"0", "140"}, {"151"}}),
         {150, 0, 151},
         10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PRAATPITCHTRACK track;
        ASSERT_EQ(CPraatPitchImport::ParsePraatPitchText(c.text, track), QString());
        EXPECT_EQ(track.m_arrFo, c.fo);
        EXPECT_EQ(track.m_nFrameCount, static_cast<int32_t>(c.fo.size()));
        EXPECT_EQ(track.m_nFrameStep, c.step);
    }
    // x1 = 20 ms, step 10 ms: a time maps to the frame whose centre is nearest.
    PRAATPITCHTRACK track;
    ASSERT_EQ(CPraatPitchImport::ParsePraatPitchText(PitchText(QStringLiteral("0.01"), {{"1"}, {"2"}, {"3"}}),
                                                     track),
              QString());
    const auto frameAt = [&](int ms) { return (ms + track.m_nTimeOffset) / track.m_nFrameStep; };
    EXPECT_EQ(frameAt(20), 0);
    EXPECT_EQ(frameAt(29), 1);
    EXPECT_EQ(frameAt(40), 2);
}

TEST(PraatPitchImport, RefusalsKeepTheTrack)
{
    PRAATPITCHTRACK track;
    track.m_arrFo = {1, 2};
    track.m_nFrameCount = 2;
    track.m_nFrameStep = 10;
    track.m_strFileName = QStringLiteral("old.Pitch");
    const PRAATPITCHTRACK before = track;
    struct Case {
        const char* name;
        QString text;
        QString message;
    } cases[] = {
        {"step below 1 ms", PitchText(QStringLiteral("0.0005"), {{"100"}}),
         QStringLiteral("The time step of this Pitch file (dx) is below 1 ms: the file cannot be used.")},
        {"zero step", PitchText(QStringLiteral("0"), {{"100"}}),
         QStringLiteral("The time step of this Pitch file (dx) is below 1 ms: the file cannot be used.")},
        {"fewer frames than nx", PitchText(QStringLiteral("0.01"), {{"100"}, {"110"}}, 3),
         QStringLiteral(
             "This Pitch file holds 2 frames where its count (nx) announces 3: the file cannot be used.")},
        {"no nx", QStringLiteral("File type = \"ooTextFile\"\n"),
         QStringLiteral("This file is not a Praat Pitch text file.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CPraatPitchImport::ParsePraatPitchText(c.text, track), c.message);
        EXPECT_EQ(track.m_arrFo, before.m_arrFo);
        EXPECT_EQ(track.m_nFrameCount, before.m_nFrameCount);
        EXPECT_EQ(track.m_nFrameStep, before.m_nFrameStep);
    }
    EXPECT_FALSE(CPraatPitchImport::ImportPraatPitchFile(QStringLiteral("/no/such.Pitch"), track).isEmpty());
    EXPECT_EQ(track.m_strFileName, QStringLiteral("old.Pitch"));
}

} // namespace
