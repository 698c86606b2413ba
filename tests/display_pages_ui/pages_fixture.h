#pragma once
// A main frame with one split frame showing a short tone, for the Print, Lens and Bookmark pages and
// the printing and image export of the panes.
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "app/ui/main_frame.h"
#include "app/ui/setup_sheet.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/peer_tools.h"
#include "tests/common/signal_kit.h"

class PagesTest : public DocFrameTest {
public:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1400, 900));
        if (HasFatalFailure())
            return;
        ShowFrame(QSize(1200, 800));
        qv::MessageLog::StartRecording();
    }
    void TearDown() override
    {
        qv::MessageLog::StopRecording();
        DocFrameTest::TearDown();
    }
    // Loads `seconds` of a 16-bit mono tone (or a stereo one) and shows `shown` seconds from the start.
    void LoadTone(double seconds, double shown, int channels = 1, const char* name = "take.wav")
    {
        const int rate = 22050;
        std::vector<int16_t> samples = testkit::Sine(220, seconds, rate, 12000);
        if (channels == 2)
            samples = testkit::Interleave(samples, testkit::Sine(330, seconds, rate, 8000));
        QString path = m_dir + QLatin1Char('/') + QString::fromLatin1(name);
        ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), samples, rate, channels));
        ASSERT_TRUE(Doc().OpenSoundByPath(path));
        Show(0, uint32_t(shown * rate));
    }
    void Show(uint32_t first, uint32_t width)
    {
        Layers().m_nFirstSample = first;
        Layers().m_nShownWidth = width;
        Layers().m_nShownBegin = first;
        Layers().m_nShownEnd = first + width;
        Layers().InvalidateBackingImage();
        View().RefreshPane();
        QApplication::processEvents();
    }
    template <class Page> Page* EnterPage(int index)
    {
        CSetupSheet* sheet = m_frame->GetSheet();
        EXPECT_TRUE(sheet->SetActivePage(index));
        QApplication::processEvents();
        return qobject_cast<Page*>(sheet->GetPage(index));
    }
};

// Pages of a PDF file: pdfinfo's count when the tool is there, else the page objects in the file.
inline int PdfPageCount(const QString& path)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    if (info.waitForFinished(20000) && info.exitCode() == 0) {
        const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
        const auto m = pages.match(QString::fromUtf8(info.readAllStandardOutput()));
        if (m.hasMatch())
            return m.captured(1).toInt();
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return int(QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}
