// A spectrogram drawn under the Fo curve gets a frequency scale of its own in the margin: entering
// the Spectro page (which shows the spectrogram) switches the lower pane's frequency-scale button
// on, and the user's later choice is kept.
#include <QAbstractButton>
#include <QTabWidget>

#include "app/ui/page_index.h"
#include "app/ui/setup_page.h"
#include "app/ui/setup_sheet.h"
#include "pane_fixture.h"

namespace {

class SpectrogramScale : public PaneTest {
protected:
    void SwitchTo(int index)
    {
        m_frame->GetSheet()->TabControl()->setCurrentIndex(index);
        QApplication::processEvents();
    }
    QAbstractButton* ScaleButton()
    {
        return Layers().findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(CWaveView::IDC_SCALE_SPECTRO));
    }
};

TEST_F(SpectrogramScale, AppearingSpectrogramBringsItsFrequencyScale)
{
    LoadSamples(testkit::Sine(220, 1.0, 22050, 8000));
    SwitchTo(PAGE_PLAY);
    View().SpectroMode = 0;
    Paint();
    ASSERT_NE(ScaleButton(), nullptr);
    // The scale switch is off, as a fresh profile has it.
    if (ScaleButton()->isChecked())
        ScaleButton()->click();
    ASSERT_EQ(View().ScaleSpectro, 0);
    const QImage without = Paint();

    SwitchTo(PAGE_SPECTRO);
    ASSERT_NE(View().SpectroMode, 0) << "the Spectro page shows the spectrogram";
    const QImage with = Paint();
    EXPECT_EQ(View().ScaleSpectro, 1);
    EXPECT_EQ(Layers().m_bScaleSpectro, 1);
    EXPECT_TRUE(ScaleButton()->isChecked());
    // The margin shows more than the Fo scale did.
    const int margin = View().LeftMargin();
    ASSERT_GT(margin, 0);
    EXPECT_NE(with.copy(0, 0, margin, with.height()), without.copy(0, 0, margin, without.height()));

    // Switched off by the user, the scale stays off while the spectrogram stays.
    ScaleButton()->click();
    Paint();
    EXPECT_EQ(View().ScaleSpectro, 0);
    EXPECT_FALSE(ScaleButton()->isChecked());
    EXPECT_NE(View().SpectroMode, 0);
}

// The frequency scale goes with the spectrogram: the Spectro page's Off takes it out of the margin,
// although the scale switch stays set for the next spectrogram, which brings it back.
TEST_F(SpectrogramScale, SpectrogramTurnedOffTakesItsScaleAlong)
{
    LoadSamples(testkit::Sine(220, 1.0, 22050, 8000));
    SwitchTo(PAGE_PLAY);
    View().SpectroMode = 0;
    ASSERT_NE(ScaleButton(), nullptr);
    if (ScaleButton()->isChecked())
        ScaleButton()->click();
    View().SpectroMode = 0;
    const int margin = View().LeftMargin();
    ASSERT_GT(margin, 0);
    const QImage without = Paint().copy(0, 0, margin, View().height());

    SwitchTo(PAGE_SPECTRO);
    ASSERT_EQ(View().ScaleSpectro, 1);
    const QImage with = Paint().copy(0, 0, margin, View().height());
    ASSERT_NE(with, without);
    auto* off = m_frame->findChild<QAbstractButton*>(QStringLiteral("IDC_1086"));
    auto* colour = m_frame->findChild<QAbstractButton*>(QStringLiteral("IDC_1085"));
    ASSERT_TRUE(off && colour);
    off->click();
    QApplication::processEvents();
    ASSERT_EQ(View().SpectroMode, 0);
    EXPECT_EQ(View().ScaleSpectro, 1);
    EXPECT_EQ(Paint().copy(0, 0, margin, View().height()), without);

    colour->click();
    QApplication::processEvents();
    ASSERT_NE(View().SpectroMode, 0);
    EXPECT_NE(Paint().copy(0, 0, margin, View().height()), without);
}

} // namespace
