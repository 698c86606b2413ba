// After a sound edit from the Edit menu, and after its undo, the layer pane draws the samples the
// sound now holds: the waveform summary it draws from describes them, and the strip after
// "Mask selection" then "Undo sound edit" is the strip before the mask.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <cstring>

#include "app/waveform_summary.h"
#include "layers/ui/layers_register.h"
#include "tests/common/frame_fixture.h"

namespace {

constexpr int kRedrawRate = 10000;

class SoundEditRedraw : public DocFrameTest {
protected:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        ShowFrame(QSize(1400, 900));
        // A quiet, low tone: the edits' 1000 Hz sine of amplitude 4000 and their silence both show.
        OpenGeneratedWave(QStringLiteral("tone.wav"), testkit::Sine(90, 1.0, kRedrawRate, 1500.0), kRedrawRate);
        if (HasFatalFailure())
            return;
        Layers().ScrollToSample(0);
        QApplication::processEvents();
    }

    // A drag over the analysis pane from sample `from` to sample `to`; returns the selection the
    // edits will work on.
    std::pair<uint32_t, uint32_t> DragSelect(uint32_t from, uint32_t to)
    {
        const PaneGeometry& g = View().Geometry();
        const auto x = [&](uint32_t sample) { return View().SampleToPixel(sample) + g.LeftMargin - g.ScrollOffset; };
        const int y = View().height() / 2;
        const auto mouse = [&](QEvent::Type type, Qt::MouseButton button, int px, Qt::MouseButtons buttons) {
            QMouseEvent e(type, QPointF(px, y), View().mapToGlobal(QPointF(px, y)), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(&View(), &e);
        };
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, x(from), Qt::LeftButton);
        mouse(QEvent::MouseMove, Qt::NoButton, (x(from) + x(to)) / 2, Qt::LeftButton);
        mouse(QEvent::MouseMove, Qt::NoButton, x(to), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton, x(to), Qt::NoButton);
        QApplication::processEvents();
        uint32_t b = 0, e = 0;
        Doc().m_audio.GetViewSelection(b, e);
        return {b, e};
    }

    void Trigger(int id)
    {
        auto* action = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(id));
        ASSERT_NE(action, nullptr) << id;
        action->trigger();
        for (int k = 0; k < 3; ++k)
            QApplication::processEvents();
    }

    // The lower pane's waveform strip as it is drawn on the screen.
    QImage Strip()
    {
        QRect strip;
        Layers().GetWaveStripRect(strip);
        return Layers().grab().toImage().copy(strip);
    }

    // The summary the pane draws from, against one built now from the samples the sound holds, over
    // the pane's columns and over [begin, end).
    void ExpectSummaryDescribesTheSamples(uint32_t begin, uint32_t end)
    {
        const CAudioBuffer& audio = Doc().m_audio;
        PCMVIEW view;
        view.data = audio.Samples();
        view.frames = audio.m_nValidFrames;
        view.channels = audio.m_nChannels;
        view.bytesPerSample = audio.m_nBytesPerSample;
        CWaveformSummary fresh;
        fresh.Build(view, 0);
        const CWaveformSummary& drawn = audio.GetWaveformSummary();
        ASSERT_EQ(drawn.Frames(), fresh.Frames());
        std::vector<WAVEMINMAX> a, b;
        drawn.GetColumns(0, 0, view.frames, 500, a);
        fresh.GetColumns(0, 0, view.frames, 500, b);
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].min, b[i].min) << i;
            EXPECT_EQ(a[i].max, b[i].max) << i;
        }
        const WAVEMINMAX range = drawn.GetMinMax(0, begin, end);
        const WAVEMINMAX truth = fresh.GetMinMax(0, begin, end);
        EXPECT_EQ(range.min, truth.min);
        EXPECT_EQ(range.max, truth.max);
    }
};

} // namespace

TEST_F(SoundEditRedraw, UndoAfterMaskDrawsTheSoundBeforeTheMask)
{
    const auto [b, e] = DragSelect(5000, 6000);
    ASSERT_LT(b, e);
    const QImage before = Strip();
    const WAVEMINMAX quiet = Doc().m_audio.GetWaveformSummary().GetMinMax(0, b, e);
    ASSERT_LE(quiet.max, 1500);

    Trigger(ID_EDIT_SAMPLES_MASK);
    // The 1000 Hz sine of amplitude 4000 over the selection, in the summary and on the screen: at
    // 10 kHz its largest sample is 4000 x sin(0.4 pi), truncated, 3804.
    EXPECT_EQ(Doc().m_audio.GetWaveformSummary().GetMinMax(0, b, e).max, 3804);
    ExpectSummaryDescribesTheSamples(b, e);
    EXPECT_NE(Strip(), before);

    Trigger(ID_EDIT_SAMPLES_UNDO);
    const WAVEMINMAX undone = Doc().m_audio.GetWaveformSummary().GetMinMax(0, b, e);
    EXPECT_EQ(undone.max, quiet.max);
    EXPECT_EQ(undone.min, quiet.min);
    ExpectSummaryDescribesTheSamples(b, e);
    EXPECT_EQ(Strip(), before);
}

// The edits that rebuild the sound from the edit copy (silence, deletion, insertion) are drawn from
// the rebuilt samples, and so is their undo.
TEST_F(SoundEditRedraw, RebuiltSoundIsDrawnFromItsNewSamples)
{
    for (const int command : {ID_EDIT_SAMPLES_SILENCE, ID_EDIT_SAMPLES_DELETE, ID_EDIT_SAMPLES_INSERT_SILENCE}) {
        SCOPED_TRACE(command);
        const auto [b, e] = DragSelect(3000, 4000);
        ASSERT_LT(b, e);
        // The summary is made before the edit, as the pane draws.
        ExpectSummaryDescribesTheSamples(b, e);
        Trigger(command);
        ExpectSummaryDescribesTheSamples(b, e);
        if (command == ID_EDIT_SAMPLES_SILENCE) {
            const WAVEMINMAX silent = Doc().m_audio.GetWaveformSummary().GetMinMax(0, b, e);
            EXPECT_EQ(silent.min, 0);
            EXPECT_EQ(silent.max, 0);
        }
        Trigger(ID_EDIT_SAMPLES_UNDO);
        ExpectSummaryDescribesTheSamples(b, e);
    }
}
