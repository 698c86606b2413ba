// The sounds of highlights written as WAVE files, read back by sox: length, channel order, the span
// kept inside the sound, and names that cannot lead the files out of the chosen folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include "annotation/highlight_sounds.h"
#include "app/audio_buffer_core.h"
#include "app/zeroed_block.h"
#include "tests/common/peer_tools.h"
#include "tests/common/signal_kit.h"

namespace {
// A stereo sound of `frames` frames at 1000 Hz: left sample k is k, right is -k.
void MakeStereo(CAudioBufferCore& sound, uint32_t frames)
{
    CZeroedBlock<uint8_t> block;
    ASSERT_TRUE(block.AssignZeroed(size_t(frames) * 4));
    auto* s = reinterpret_cast<int16_t*>(block.data());
    for (uint32_t k = 0; k < frames; ++k) {
        s[2 * k] = int16_t(k);
        s[2 * k + 1] = int16_t(-int(k));
    }
    ASSERT_TRUE(sound.AdoptSamples(std::move(block), 1000, 2, 2));
}

QString Soxi(const char* option, const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("soxi"), {QString::fromLatin1(option), path});
    p.waitForFinished(30000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// The samples sox reads from the file, as 16-bit integers, channels interleaved.
std::vector<int16_t> SoxSamples(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("sox"), {path, "-t", "raw", "-e", "signed", "-b", "16", "-L", "-"});
    p.waitForFinished(30000);
    const QByteArray raw = p.readAllStandardOutput();
    std::vector<int16_t> out(size_t(raw.size()) / 2);
    memcpy(out.data(), raw.constData(), out.size() * 2);
    return out;
}

// The value of the file's "fact" chunk.
int64_t FactValue(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray b = f.readAll();
    const qsizetype at = b.indexOf("fact");
    if (at < 0 || at + 12 > b.size())
        return -1;
    uint32_t v = 0;
    memcpy(&v, b.constData() + at + 8, 4);
    return v;
}

class HighlightSounds : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = QString::fromStdString(testkit::TempDir());
        MakeStereo(m_sound, 2000);
    }
    QString m_dir;
    CAudioBufferCore m_sound;
};
} // namespace

TEST_F(HighlightSounds, OneFilePerRowKeepsChannelOrderAndLength)
{
    QV_REQUIRE_TOOL("soxi");
    const std::vector<HIGHLIGHTSOUND> spans = {{"a", 0.100, 0.350}, {"b", 1.900, 2.500}};
    const QString chosen = QDir(m_dir).filePath(QStringLiteral("out.wav"));
    QString error;
    ASSERT_EQ(WriteHighlightSounds(m_sound, spans, chosen, false, {}, error), HighlightSoundResult::Written)
        << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(chosen));
    const QString a = QDir(m_dir).filePath(QStringLiteral("out_a_1.wav"));
    const QString b = QDir(m_dir).filePath(QStringLiteral("out_b_2.wav"));
    EXPECT_EQ(Soxi("-c", a), QStringLiteral("2"));
    EXPECT_EQ(Soxi("-r", a), QStringLiteral("1000"));
    EXPECT_EQ(Soxi("-s", a), QStringLiteral("250"));
    // The second span runs past the sound's 2000 frames: it stops at the end.
    EXPECT_EQ(Soxi("-s", b), QStringLiteral("100"));
    EXPECT_EQ(FactValue(a), 250);
    const std::vector<int16_t> s = SoxSamples(a);
    ASSERT_EQ(s.size(), 500u);
    EXPECT_EQ(s[0], 100);  // first channel first
    EXPECT_EQ(s[1], -100);
    EXPECT_EQ(s[498], 349); // the last frame is the one before the end
    EXPECT_EQ(s[499], -349);
}

TEST_F(HighlightSounds, OneFileHoldsEverySpanInListOrder)
{
    QV_REQUIRE_TOOL("soxi");
    const QString chosen = QDir(m_dir).filePath(QStringLiteral("all.wav"));
    QString error;
    ASSERT_EQ(WriteHighlightSounds(m_sound, {{"x", 1.0, 1.01}, {"y", 0.0, 0.02}, {"z", 0.5, 0.4}}, chosen, true, {},
                                   error),
              HighlightSoundResult::Written);
    EXPECT_EQ(Soxi("-s", chosen), QStringLiteral("30"));
    EXPECT_EQ(FactValue(chosen), 30);
    const std::vector<int16_t> s = SoxSamples(chosen);
    ASSERT_EQ(s.size(), 60u);
    EXPECT_EQ(s[0], 1000);
    EXPECT_EQ(s[20], 0);
    EXPECT_EQ(s[21], 0);
    EXPECT_EQ(s[22], 1);
    EXPECT_EQ(s[23], -1);
}

TEST_F(HighlightSounds, NamesFromFilesStayInsideTheChosenFolder)
{
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"a", "out_a_1.wav"},
        {"../../etc/x", "out_____etc_x_1.wav"},
        {"..\\up", "out___up_1.wav"},
        {"c:/x", "out_c__x_1.wav"},
        {"..", "out___1.wav"},
        {"a...b", "out_a_.b_1.wav"},
    };
    const QString chosen = QDir(m_dir).filePath(QStringLiteral("out.wav"));
    for (const auto& k : cases) {
        const QString path = HighlightSoundFileName(chosen, QString::fromLatin1(k.name), 0);
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(chosen).absolutePath()) << k.name;
        EXPECT_EQ(QFileInfo(path).fileName(), QString::fromLatin1(k.file)) << k.name;
    }
    // A chosen name without ".wav" keeps all its characters.
    EXPECT_EQ(QFileInfo(HighlightSoundFileName(QDir(m_dir).filePath("take"), "a", 1)).fileName(),
              QStringLiteral("take_a_2.wav"));
}

TEST_F(HighlightSounds, AnExistingFileIsReplacedOnlyWhenConfirmedAndOnce)
{
    const QString chosen = QDir(m_dir).filePath(QStringLiteral("out.wav"));
    for (const char* f : {"out_a_1.wav", "out_b_2.wav"}) {
        QFile file(QDir(m_dir).filePath(QString::fromLatin1(f)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    const std::vector<HIGHLIGHTSOUND> spans = {{"a", 0.0, 0.1}, {"b", 0.1, 0.2}};
    int asked = 0;
    QString error;
    EXPECT_EQ(WriteHighlightSounds(m_sound, spans, chosen, false, [&] { ++asked; return false; }, error),
              HighlightSoundResult::Cancelled);
    EXPECT_EQ(QFileInfo(QDir(m_dir).filePath("out_a_1.wav")).size(), 4);
    EXPECT_EQ(WriteHighlightSounds(m_sound, spans, chosen, false, [&] { ++asked; return true; }, error),
              HighlightSoundResult::Written);
    EXPECT_EQ(asked, 2);
    EXPECT_GT(QFileInfo(QDir(m_dir).filePath("out_b_2.wav")).size(), 44);
    // A folder that does not exist: the failure names the file.
    EXPECT_EQ(WriteHighlightSounds(m_sound, spans, QDir(m_dir).filePath("no/such/o.wav"), true, {}, error),
              HighlightSoundResult::Failed);
    EXPECT_TRUE(error.contains(QStringLiteral("o.wav")));
}
