#include <gtest/gtest.h>

#include <QFileInfo>

#include "platform/codepage.h"
#include "platform/le_io.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/temp_files.h"

TEST(Codepage, RoundTripsEveryDefinedByte)
{
    QByteArray all;
    for (int b = 1; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = qv::FromWindows1252(all);
    EXPECT_EQ(text.at(0x80 - 1), QChar(0x20AC)); // euro sign
    EXPECT_EQ(text.at(0xE9 - 1), QChar(0xE9));   // e acute
    EXPECT_EQ(qv::ToWindows1252(text), all);
    EXPECT_EQ(qv::ToWindows1252(QStringLiteral("\u4e2d")), QByteArray("?"));
}

TEST(LittleEndian, ReadsAndWritesIndependentlyOfHost)
{
    uint8_t b[4];
    qv::le::Write32(b, 0x12345678u);
    EXPECT_EQ(b[0], 0x78);
    EXPECT_EQ(b[3], 0x12);
    EXPECT_EQ(qv::le::Read32(b), 0x12345678u);
    qv::le::Write16(b, 0xBEEF);
    EXPECT_EQ(qv::le::Read16(b), 0xBEEF);
}

TEST(MessageLog, RecordsTextsAndReturnsScriptedAnswers)
{
    qv::MessageLog::Clear();
    qv::MessageLog::QueueAnswer(qv::IDNO);
    EXPECT_EQ(qv::QvMessageBox(QStringLiteral("Save?"), qv::MB_YESNO), qv::IDNO);
    EXPECT_EQ(qv::QvMessageBox(QStringLiteral("Again?"), qv::MB_YESNO), qv::IDYES);
    EXPECT_EQ(qv::MessageLog::Messages(), (QStringList{QStringLiteral("Save?"), QStringLiteral("Again?")}));
}

// Outside a recording the service shows nothing itself: it hands every box to the presenter the
// interface installed, and with none installed it logs the text and gives the default answer.
TEST(MessageLog, BoxesGoToTheInstalledPresenter)
{
    qv::MessageLog::Clear();
    qv::MessageLog::StopRecording();
    QStringList shown;
    unsigned flagsSeen = 0;
    qv::MessagePresenter previous = qv::SetMessagePresenter(
        [&](const QString& text, unsigned flags, const QString& caption) {
            shown << caption + QLatin1Char(':') + text;
            flagsSeen = flags;
            return int(qv::IDCANCEL);
        });
    const int answer = qv::QvMessageBox(QStringLiteral("Quit?"), qv::MB_YESNOCANCEL | qv::MB_ICONQUESTION);
    qv::SetMessagePresenter(nullptr);
    const int headless = qv::QvMessageBox(QStringLiteral("Alone?"), qv::MB_YESNO);
    qv::SetMessagePresenter(std::move(previous));
    qv::MessageLog::StartRecording();

    EXPECT_EQ(answer, qv::IDCANCEL);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Quavelon:Quit?")});
    EXPECT_EQ(flagsSeen, unsigned(qv::MB_YESNOCANCEL | qv::MB_ICONQUESTION));
    EXPECT_EQ(headless, qv::IDYES);
    EXPECT_EQ(qv::MessageLog::Messages(), QStringList{QStringLiteral("Alone?")});
}

TEST(Profile, KeepsValuesBySectionAndKey)
{
    qv::Profile::WriteInt(QStringLiteral("Screen"), QStringLiteral("ScreenLeft"), 12);
    qv::Profile::WriteString(QStringLiteral("Transfer"), QStringLiteral("TextMode"), QStringLiteral("x"));
    EXPECT_EQ(qv::Profile::GetInt(QStringLiteral("Screen"), QStringLiteral("ScreenLeft"), 0), 12);
    EXPECT_EQ(qv::Profile::GetInt(QStringLiteral("Screen"), QStringLiteral("Missing"), 7), 7);
    EXPECT_EQ(qv::Profile::GetString(QStringLiteral("Transfer"), QStringLiteral("TextMode")), QStringLiteral("x"));
}

TEST(LongOperation, RefusesReentryAndStopsOnRequest)
{
    qv::LongOperation first;
    ASSERT_TRUE(first.Started());
    qv::LongOperation second;
    EXPECT_FALSE(second.Started());
    EXPECT_FALSE(first.Pump());
    qv::LongOperation::RequestCancel();
    EXPECT_TRUE(first.Pump());
}

TEST(LongOperation, StopsOnEscapeAndForgetsItWhenItEnds)
{
    {
        qv::LongOperation op;
        ASSERT_TRUE(op.Started());
        EXPECT_FALSE(op.Pump());
        qv::SignalEscape();
        EXPECT_TRUE(op.Pump());
        EXPECT_TRUE(qv::EscapeSeen());
    }
    // An Escape pressed during one operation does not stop the next.
    qv::LongOperation next;
    ASSERT_TRUE(next.Started());
    EXPECT_FALSE(next.Pump());
}

TEST(TempFiles, AreUniqueInAPrivateFolder)
{
    const QString a = qv::UniqueTempFile(QStringLiteral(".wav"));
    const QString b = qv::UniqueTempFile(QStringLiteral(".wav"));
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.endsWith(QStringLiteral(".wav")));
    const QFileInfo dir(qv::PrivateTempDir());
    EXPECT_EQ(dir.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup), QFileDevice::Permissions());
    QFile::remove(a);
    QFile::remove(b);
}
