#include <gtest/gtest.h>

#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <functional>
#include <thread>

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

// A long operation started from an event handled while the running one processes events (a click
// during its Pump or PumpNow, or inside a modal loop it opened) or from another thread is a
// re-entry: refused, and the running one goes on unharmed.
TEST(LongOperation, RefusesReentryFromEventsAndOtherThreads)
{
    const struct {
        const char* name;
        std::function<void(qv::LongOperation&, const std::function<void()>&)> deliver;
    } cases[] = {
        {"a click during Pump",
         [](qv::LongOperation& op, const std::function<void()>& click) {
             QTimer::singleShot(0, click);
             QThread::msleep(25); // Pump processes events at most every 20 ms
             op.Pump();
         }},
        {"a click during PumpNow",
         [](qv::LongOperation& op, const std::function<void()>& click) {
             QTimer::singleShot(0, click);
             op.PumpNow();
         }},
        {"a click in a modal loop the operation opened",
         [](qv::LongOperation&, const std::function<void()>& click) {
             QEventLoop modal;
             QTimer::singleShot(0, [&] {
                 click();
                 modal.quit();
             });
             modal.exec();
         }},
        {"another thread",
         [](qv::LongOperation&, const std::function<void()>& click) {
             std::thread other(click);
             other.join();
         }},
    };
    for (const auto& c : cases) {
        qv::LongOperation running;
        ASSERT_TRUE(running.Started()) << c.name;
        int attempts = 0;
        bool started = true;
        c.deliver(running, [&] {
            ++attempts;
            qv::LongOperation second;
            started = second.Started();
        });
        EXPECT_EQ(attempts, 1) << c.name;
        EXPECT_FALSE(started) << c.name;
        // The refused start leaves the running operation as it was.
        EXPECT_TRUE(qv::LongOperation::IsRunning()) << c.name;
        EXPECT_FALSE(running.PumpNow()) << c.name;
        qv::LongOperation::RequestCancel();
        EXPECT_TRUE(running.Pump()) << c.name;
    }
    EXPECT_FALSE(qv::LongOperation::IsRunning());
}

// A long operation the running one's own code starts directly (a batch's stress scan, the playback
// of a take) is a step of it: it runs, its Pump still processes events, an Escape or stop seen in
// it also ends the running one, and its start and end clear neither's Escape state. A click during
// the step's Pump is a re-entry like any other.
TEST(LongOperation, StepsStartedByTheRunningOperationRunNested)
{
    const struct {
        const char* name;
        bool escapeBeforeStep, escapeDuringStep, stopDuringStep, outerCancelled;
    } cases[] = {
        {"a step that runs to its end", false, false, false, false},
        {"an Escape pressed during the step", false, true, false, true},
        {"a stop requested during the step", false, false, true, true},
        {"an Escape pressed before the step began", true, false, false, true},
    };
    for (const auto& c : cases) {
        {
            qv::LongOperation outer;
            ASSERT_TRUE(outer.Started()) << c.name;
            EXPECT_FALSE(outer.Nested()) << c.name;
            if (c.escapeBeforeStep)
                qv::SignalEscape();
            bool clickStarted = true, stepPumpRan = false;
            {
                qv::LongOperation step;
                ASSERT_TRUE(step.Started()) << c.name;
                EXPECT_TRUE(step.Nested()) << c.name;
                EXPECT_EQ(step.Cancelled(), c.escapeBeforeStep) << c.name;
                QTimer::singleShot(0, [&] {
                    stepPumpRan = true;
                    if (c.escapeDuringStep)
                        qv::SignalEscape();
                    if (c.stopDuringStep)
                        qv::LongOperation::RequestCancel();
                    qv::LongOperation click;
                    clickStarted = click.Started();
                });
                EXPECT_EQ(step.PumpNow(), c.outerCancelled) << c.name;
            }
            EXPECT_TRUE(stepPumpRan) << c.name;
            EXPECT_FALSE(clickStarted) << c.name;
            // The step's end leaves the operation running, with the state the step saw.
            EXPECT_TRUE(qv::LongOperation::IsRunning()) << c.name;
            EXPECT_EQ(outer.Cancelled(), c.outerCancelled) << c.name;
            EXPECT_EQ(outer.PumpNow(), c.outerCancelled) << c.name;
        }
        EXPECT_FALSE(qv::LongOperation::IsRunning()) << c.name;
        // The next operation starts clear.
        qv::LongOperation next;
        ASSERT_TRUE(next.Started()) << c.name;
        EXPECT_FALSE(next.Nested()) << c.name;
        EXPECT_FALSE(next.PumpNow()) << c.name;
    }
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
