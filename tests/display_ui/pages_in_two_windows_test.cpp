// The display pages that change a sound or its marks, run in two windows with a second sound opened
// into the first: the Wave tab's offsets and the Lens page's period marks reach only the sound in
// front, and only the sound they were made on.
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

#include "app/ui/page_index.h"
#include "app/ui/setup_page.h"
#include "app/ui/setup_sheet.h"
#include "display/lens_math.h"
#include "display/ui/page_color.h"
#include "display/ui/page_color_tabs.h"
#include "display/ui/page_lens.h"
#include "tests/common/two_window_fixture.h"

namespace {

class PagesInTwoWindows : public TwoWindowTest {
protected:
    // Switches the setup sheet to a page through its tabs, as a click on the tab does.
    CSetupPage* EnterPage(int index)
    {
        CSetupSheet* sheet = m_frame->GetSheet();
        if (sheet->GetActiveIndex() == index) // leave first, so that the page is entered afresh
            sheet->TabControl()->setCurrentIndex(index == PAGE_PLAY ? PAGE_LENS : PAGE_PLAY);
        sheet->TabControl()->setCurrentIndex(index);
        Settle();
        EXPECT_EQ(sheet->GetActiveIndex(), index);
        return sheet->GetPage(index);
    }
    // The display settings page on its "Wave" tab.
    CPageColorWave* EnterWave()
    {
        auto* colour = qobject_cast<CPageColor*>(EnterPage(PAGE_COLOR));
        EXPECT_NE(colour, nullptr);
        if (!colour)
            return nullptr;
        QTabWidget* tabs = colour->Sheet()->TabControl();
        if (tabs->currentIndex() == 2)
            tabs->setCurrentIndex(0);
        tabs->setCurrentIndex(2);
        Settle();
        return qobject_cast<CPageColorWave*>(colour->Sheet()->GetActivePage());
    }
    template <class Control> static Control* Find(QWidget* page, int id)
    {
        auto* c = page ? page->findChild<Control*>(QStringLiteral("IDC_%1").arg(id)) : nullptr;
        EXPECT_NE(c, nullptr) << id;
        return c;
    }
    static std::vector<int16_t> Samples(CSplitFrame* frame)
    {
        const CAudioBuffer& a = DocOf(frame).m_audio;
        const auto* s = reinterpret_cast<const int16_t*>(a.Samples());
        return std::vector<int16_t>(s, s + a.m_nValidFrames * a.m_nChannels);
    }
    static std::vector<int16_t> Shifted(std::vector<int16_t> samples, int by)
    {
        for (int16_t& s : samples)
            s = int16_t(std::clamp(int(s) + by, -32768, 32767));
        return samples;
    }

    // The Lens page's waveform, one sample per pixel around `sample`, set by its span and centre bars.
    QWidget* LensWaveAround(CPageLens* lens, int sample)
    {
        lens->findChild<QScrollBar*>(QStringLiteral("IDC_1311"))->setValue(100);
        lens->findChild<QScrollBar*>(QStringLiteral("IDC_1206"))->setValue(sample);
        auto* display = lens->findChild<QWidget*>(QStringLiteral("IDC_1205"));
        if (display && !display->isVisible())
            lens->findChild<QToolButton*>(QStringLiteral("IDC_2621"))->click(); // unfold "Wave"
        Settle();
        EXPECT_TRUE(display && display->isVisible());
        return display;
    }
    static void Send(QWidget* w, QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons held)
    {
        const QPointF at(x, w->height() / 2);
        QMouseEvent event(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }
    static void SetMarks(CSplitFrame* frame, std::vector<int32_t> marks)
    {
        DocOf(frame).m_audio.m_periodMarks = std::move(marks);
        DocOf(frame).m_audio.m_nPeriodMarks = uint32_t(DocOf(frame).m_audio.m_periodMarks.size());
    }
};

TEST_F(PagesInTwoWindows, WaveOffsetsStayWithTheSoundTheyWereAppliedTo)
{
    Activate(m_first);
    CPageColorWave* wave = EnterWave();
    ASSERT_NE(wave, nullptr);
    const std::vector<int16_t> a = Samples(m_first);
    const std::vector<int16_t> b = Samples(m_second);
    Find<QSlider>(wave, 1196)->setValue(10);
    EXPECT_EQ(Samples(m_first), Shifted(a, 500));
    EXPECT_TRUE(DocOf(m_first).IsModified());

    // "Default" in the other window: its sound was never offset, and stays as it is.
    Activate(m_second);
    wave = EnterWave();
    Find<QPushButton>(wave, 1808)->click();
    EXPECT_EQ(Samples(m_second), b);
    EXPECT_FALSE(DocOf(m_second).IsModified());
    EXPECT_EQ(Samples(m_first), Shifted(a, 500));

    // Back in the first window "Default" gives its samples back.
    Activate(m_first);
    wave = EnterWave();
    Find<QPushButton>(wave, 1808)->click();
    EXPECT_EQ(Samples(m_first), a);
}

TEST_F(PagesInTwoWindows, WaveDefaultLeavesASoundOpenedAfterAnOffsetAlone)
{
    Activate(m_first);
    CPageColorWave* wave = EnterWave();
    ASSERT_NE(wave, nullptr);
    const std::vector<int16_t> a = Samples(m_first);
    Find<QSlider>(wave, 1196)->setValue(10);
    ASSERT_EQ(Samples(m_first), Shifted(a, 500));

    // File > Open puts another sound into the same window; the offset sound is not kept.
    qv::MessageLog::QueueAnswer(qv::IDNO);
    OpenByMenu(m_soundC);
    ASSERT_EQ(DocOf(m_first).m_strWaveFile, m_soundC);
    const std::vector<int16_t> c = Samples(m_first);
    ASSERT_FALSE(DocOf(m_first).IsModified());

    wave = EnterWave();
    Find<QPushButton>(wave, 1808)->click();
    EXPECT_EQ(Samples(m_first), c);
    EXPECT_FALSE(DocOf(m_first).IsModified());
    // A new offset moves the new sound from its own samples.
    Find<QSlider>(wave, 1196)->setValue(4);
    EXPECT_EQ(Samples(m_first), Shifted(c, 200));
}

TEST_F(PagesInTwoWindows, LensEditsOnlyTheMarksOfTheWindowInFront)
{
    const std::vector<int32_t> marksB = {1000, 1050, 1100, 1150, 1200};
    SetMarks(m_first, {1000, 1100, 1200, 1300, 1400});
    SetMarks(m_second, marksB);
    Activate(m_first);
    auto* lens = qobject_cast<CPageLens*>(EnterPage(PAGE_LENS));
    ASSERT_NE(lens, nullptr);
    QWidget* display = LensWaveAround(lens, 1200);
    ASSERT_NE(display, nullptr);
    uint32_t start = LensWindowStart(1200, 100, display->width());

    // A mark of the first sound is grabbed and moved.
    Send(display, QEvent::MouseMove, int(1201 - start), Qt::NoButton, Qt::NoButton);
    Send(display, QEvent::MouseButtonPress, int(1201 - start), Qt::LeftButton, Qt::LeftButton);
    Send(display, QEvent::MouseMove, int(1240 - start), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(DocOf(m_first).m_audio.m_periodMarks, (std::vector<int32_t>{1000, 1100, 1240, 1300, 1400}));

    // The other window comes to the front before the button is let go: the grabbed mark belongs to
    // the first sound, so moving over the second sound's waveform moves none of its marks.
    Activate(m_second);
    display = LensWaveAround(lens, 1100);
    start = LensWindowStart(1100, 100, display->width());
    Send(display, QEvent::MouseMove, int(1130 - start), Qt::NoButton, Qt::LeftButton);
    Send(display, QEvent::MouseButtonRelease, int(1130 - start), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(DocOf(m_second).m_audio.m_periodMarks, marksB);
    // A press there inserts into the second sound only.
    Send(display, QEvent::MouseButtonPress, int(1125 - start), Qt::LeftButton, Qt::LeftButton);
    Send(display, QEvent::MouseButtonRelease, int(1125 - start), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(DocOf(m_second).m_audio.m_periodMarks, (std::vector<int32_t>{1000, 1050, 1100, 1125, 1150, 1200}));
    EXPECT_EQ(DocOf(m_first).m_audio.m_periodMarks, (std::vector<int32_t>{1000, 1100, 1240, 1300, 1400}));

    // Another sound opened into the first window brings no marks, and the Lens entered again
    // scrolls over the new sound's length.
    Activate(m_first);
    DocOf(m_first).SetModifiedFlag(FALSE);
    OpenByMenu(m_soundC);
    ASSERT_EQ(DocOf(m_first).m_strWaveFile, m_soundC);
    EXPECT_TRUE(DocOf(m_first).m_audio.m_periodMarks.empty());
    lens = qobject_cast<CPageLens*>(EnterPage(PAGE_LENS));
    ASSERT_NE(lens, nullptr);
    EXPECT_EQ(lens->findChild<QScrollBar*>(QStringLiteral("IDC_1206"))->maximum(),
              int(DocOf(m_first).m_audio.m_nValidFrames));
    EXPECT_EQ(lens->LensSample, 0);
    EXPECT_EQ(DocOf(m_second).m_audio.m_periodMarks.size(), 6u);
}

} // namespace
