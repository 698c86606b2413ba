/*
 * Gives the pane tests a ready window and the means to drive it. SetUp opens and sizes the frame,
 * then hands the pane an analysis that passes its questions on to the sound buffer's own and adds
 * to m_calls for each Fo computation. A test then loads samples, paints into an image and sends
 * mouse events, so loading must follow SetUp.
 */
#pragma once
// A main frame with one split frame whose analysis pane paints offscreen at a fixed size, with an
// analysis engine that counts its calls.
#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <memory>

#include "app/audio_buffer.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/splash.h"
#include "app/ui/split_frame.h"
#include "display/screen_columns.h"
#include "display/ui/analysis_pane.h"
#include "layers/ui/layer_pane.h"
#include "platform/message_box.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/signal_kit.h"

// The sound buffer's analysis, counting the Fo computations it is asked for.
class CountingAnalysis final : public IColumnAnalysis {
public:
    // The counter belongs to the caller and is used unchecked, so it must be non-null and outlive
    // this object.
    explicit CountingAnalysis(CAudioBuffer& buffer, int* calls) : m_inner(buffer), m_calls(calls) {}
    bool HasSound() const override { return m_inner.HasSound(); }
    uint32_t SampleFrames() const override { return m_inner.SampleFrames(); }
    uint32_t SampleRate() const override { return m_inner.SampleRate(); }
    int FftSize() const override { return m_inner.FftSize(); }
    int FZeroMax() const override { return m_inner.FZeroMax(); }
    bool BeginPass() override { return m_inner.BeginPass(); }
    void EndPass() override { m_inner.EndPass(); }
    TRACKINGSELECTION SettingsAt(uint32_t sample) override { return m_inner.SettingsAt(sample); }
    int ComputeFZeroAtPosition(int position, int& intensity, int& zc, const TRACKINGSELECTION& r,
                               int& method) override
    {
        // Counted before forwarding, so a computation counts whatever it returns; band levels and
        // settings queries do not.
        ++*m_calls;
        return m_inner.ComputeFZeroAtPosition(position, intensity, zc, r, method);
    }
    int PushSmoothingValue(int fo) override { return m_inner.PushSmoothingValue(fo); }
    int SmoothingDelay() const override { return m_inner.SmoothingDelay(); }
    int PushMedianValue(int fo) override { return m_inner.PushMedianValue(fo); }
    int MedianDelay() const override { return m_inner.MedianDelay(); }
    int ChannelCount() const override { return m_inner.ChannelCount(); }
    int SelectAnalysisChannel(int channel) override { return m_inner.SelectAnalysisChannel(channel); }
    int BandLevelAt(int position, int low, int high) override
    {
        return m_inner.BandLevelAt(position, low, high);
    }

private:
    CAudioBufferColumnAnalysis m_inner;
    int* m_calls;
};

class PaneTest : public DocFrameTest {
public:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1700, 1000));
        // A fatal assertion inside a helper ends only that helper, so without this test SetUp
        // would go on to a frame that may not exist.
        if (HasFatalFailure())
            return;
        ShowFrame(QSize(2400, 1000)); // a wide pane
        View().SetColumnAnalysis(std::make_unique<CountingAnalysis>(Doc().m_audio, &m_calls));
    }
    // Loads 16-bit mono samples as the document's sound through a WAVE file and shows all of it.
    void LoadSamples(const std::vector<int16_t>& samples, int rate = 22050, const char* name = "sound.wav")
    {
        QString path = QString::fromStdString(m_dir.toStdString() + "/" + name);
        // A failure here returns before ShowAll but does not stop the calling test.
        ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), samples, rate));
        ASSERT_TRUE(Doc().OpenSoundByPath(path));
        ShowAll();
    }
    void ShowAll()
    {
        // The range is held both as start and width and as begin and end, and the two must agree:
        // 2 s at 22050 Hz gives 0, 44100 and 0, 44100.
        Layers().m_nFirstSample = 0;
        Layers().m_nShownWidth = Doc().m_audio.m_nValidFrames;
        Layers().m_nShownBegin = 0;
        Layers().m_nShownEnd = Doc().m_audio.m_nValidFrames;
    }
    // Paints the pane offscreen at the size the frame gives it.
    QImage Paint() { return View().grab().toImage(); }
    // The button is the one that changed and buttons those still held, hence none held on a
    // release.
    void Mouse(QEvent::Type type, Qt::MouseButton button, int x, int y, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, QPointF(x, y), View().mapToGlobal(QPointF(x, y)), button, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(&View(), &e);
    }
    void Drag(int x1, int x2, int y = 200)
    {
        Mouse(QEvent::MouseButtonPress, Qt::LeftButton, x1, y, Qt::LeftButton);
        // Drag(100, 300) passes (200, 201) on its way; the extra row makes the pointer move even
        // when x1 equals x2.
        Mouse(QEvent::MouseMove, Qt::NoButton, (x1 + x2) / 2, y + 1, Qt::LeftButton);
        Mouse(QEvent::MouseMove, Qt::NoButton, x2, y, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, x2, y, Qt::NoButton);
    }

    // Nothing here resets it between paints, so compare counts taken before and after a step.
    int m_calls = 0;
};
