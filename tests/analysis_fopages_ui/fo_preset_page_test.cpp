// The Fo preset tab: its radios choose what the Fo preset method returns (and store it in the
// current-range record), a Praat Pitch file imports as the track the method reads, files that cannot
// be used are refused with a message and leave the track in force and its name as they were, and the
// panel draws the chosen preset.
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <vector>

#include "analysis/tracking_selection.h"
#include "analysis/ui/page_fzero.h"
#include "analysis/ui/page_fzero_preset.h"
#include "app/ui/pane_hooks.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/signal_kit.h"

namespace {

constexpr int kRate = 22050;
constexpr QRgb kYellow = qRgb(255, 255, 0);

// A Praat Pitch text file (long form) with one candidate per frame.
QByteArray PitchText(const std::vector<double>& frequencies, const char* dx = "0.01", const char* nx = nullptr)
{
    QByteArray t = "File type = \"ooTextFile\"\nObject class = \"Pitch 1\"\n\nxmin = 0 \nxmax = 1 \n";
    t += "nx = " + (nx ? QByteArray(nx) : QByteArray::number(qsizetype(frequencies.size()))) + " \n";
    t += "dx = " + QByteArray(dx) + " \nx1 = 0.005 \nceiling = 600 \nmaxnCandidates = 1 \nframe []: \n";
    for (size_t i = 0; i < frequencies.size(); ++i) {
        t += "    frame [" + QByteArray::number(qsizetype(i + 1)) + "]:\n        intensity = 0.5 \n";
        t += "        nCandidates = 1 \n        candidate []: \n            candidate [1]:\n";
        t += "                frequency = " + QByteArray::number(frequencies[i], 'g', 10) + " \n";
        t += "                strength = 0.9 \n";
    }
    return t;
}

class FoPresetPageTest : public DocFrameTest {
public:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        const std::vector<int16_t> vowel = testkit::Vowel(120.0, {{700, 80}, {1200, 90}, {2600, 120}}, 2.0, kRate);
        QString path = m_dir + "/vowel.wav";
        ASSERT_TRUE(testkit::WriteWave16(path.toStdString(), vowel, kRate));
        ASSERT_TRUE(Doc().OpenSoundByPath(path));
        ShowFrame(QSize(1600, 1000));
        m_frame->SetActivePage(PAGE_FZERO);
        m_host = m_frame->GetPageAs<CPageFzero>(PAGE_FZERO);
        ASSERT_NE(m_host, nullptr);
        m_host->EnsureCreated();
        m_host->Sheet()->setCurrentIndex(FOMETHOD_PRESET);
        QApplication::processEvents();
        m_page = qobject_cast<CPageFZeroNull*>(m_host->MethodPage(FOMETHOD_PRESET));
        ASSERT_NE(m_page, nullptr);
        AnswerFileDialogsFromQueue();
        qv::MessageLog::Clear();
    }
    CAudioBuffer& Audio() { return Doc().m_audio; }
    template <class T = QPushButton>
    T* Control(int id)
    {
        T* c = m_page->findChild<T*>(QStringLiteral("IDC_%1").arg(id));
        EXPECT_NE(c, nullptr) << id;
        return c;
    }
    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir + u'/' + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Imports through "Load" with the dialog answering path.
    void Load(const QString& path)
    {
        m_answers.push_back(path);
        Control(2112)->click();
    }
    const QImage& Panel() { return Control<CFoPreviewPanel>(2080)->Image(); }
    int YellowInRow(int y)
    {
        const QImage& img = Panel();
        int n = 0;
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) == kYellow;
        return n;
    }

    CPageFzero* m_host = nullptr;
    CPageFZeroNull* m_page = nullptr;
};

TEST_F(FoPresetPageTest, EnteringMakesPresetCurrentAndKeepsDisplayState)
{
    EXPECT_EQ(Audio().m_currentSettings.FZeroTracking, FOMETHOD_PRESET);
    EXPECT_EQ(Audio().m_bBrushMode, 0);
    Control(2091)->click();
    // Leave and enter again: the preset shown last is put in force again.
    m_host->Sheet()->setCurrentIndex(FOMETHOD_AMDF);
    Audio().FZeroPreset = 0;
    m_host->Sheet()->setCurrentIndex(FOMETHOD_PRESET);
    EXPECT_EQ(Audio().FZeroPreset, 1);
    EXPECT_TRUE(Control(2091)->isChecked());
    for (int id : {2079, 2214, 1421})
        EXPECT_FALSE(Control(id)->isVisible()) << id;

    // The panel showed the imported track last and the track is gone: entering asks for a file.
    Load(WriteFile("good.Pitch", PitchText({150, 151})));
    ASSERT_EQ(m_page->m_nDisplayState, 2);
    Audio().m_presetTrack = PRAATPITCHTRACK{};
    m_host->Sheet()->setCurrentIndex(FOMETHOD_AMDF);
    const size_t asked = m_requests.size();
    m_answers.push_back(m_dir + "/good.Pitch");
    m_host->Sheet()->setCurrentIndex(FOMETHOD_PRESET);
    EXPECT_EQ(m_requests.size(), asked + 1);
    EXPECT_EQ(Audio().m_presetTrack.m_arrFo, (std::vector<int32_t>{150, 151}));
    EXPECT_EQ(Audio().FZeroPreset, 2);
}

// Null and Creak set the preset, the current-range record and the display state, and the panel draws
// the flat line or five cycles of the square wave.
TEST_F(FoPresetPageTest, RadiosSetPresetAndDrawIt)
{
    m_host->m_nKeepTab = 1;
    Control(2091)->click();
    EXPECT_EQ(Audio().FZeroPreset, 1);
    EXPECT_EQ(Audio().m_currentSettings.FZeroPreset, 1);
    EXPECT_EQ(m_page->m_nDisplayState, 1);
    EXPECT_EQ(m_host->m_nKeepTab, 0);
    EXPECT_EQ(Audio().GetPresetFZero(0, 0), 90);
    const int h = Panel().height(), w = Panel().width();
    ASSERT_GT(w, 20);
    const int upper = h / 2 - h / 4, lower = h / 2 + h / 4;
    EXPECT_GT(YellowInRow(upper), w / 3);
    EXPECT_GT(YellowInRow(lower), w / 3);
    // Between the levels only the vertical edges cross.
    EXPECT_GT(YellowInRow(h / 2), 0);
    EXPECT_LT(YellowInRow(h / 2), w / 4);

    Control(2090)->click();
    EXPECT_EQ(Audio().FZeroPreset, 0);
    EXPECT_EQ(Audio().m_currentSettings.FZeroPreset, 0);
    EXPECT_EQ(m_page->m_nDisplayState, 0);
    EXPECT_GT(YellowInRow(h - 15), w - 5);
    EXPECT_EQ(YellowInRow(upper), 0);
}

// A small Pitch file imports as the track the method reads: first candidates truncated to whole Hz,
// the step in whole ms; the file name is shown and the panel draws the track at the cursor.
TEST_F(FoPresetPageTest, PitchFileImportsAndPanelDrawsIt)
{
    Load(WriteFile("three.Pitch", PitchText({0, 120.7, 121.2})));
    ASSERT_TRUE(qv::MessageLog::Messages().isEmpty()) << qv::MessageLog::Messages().join('\n').toStdString();
    const PRAATPITCHTRACK& t = Audio().m_presetTrack;
    EXPECT_EQ(t.m_arrFo, (std::vector<int32_t>{0, 120, 121}));
    EXPECT_EQ(t.m_nFrameStep, 10);
    EXPECT_EQ(Control<QLineEdit>(2086)->text(), QStringLiteral("three.Pitch"));
    EXPECT_EQ(Audio().FZeroPreset, 2);
    EXPECT_EQ(Audio().m_currentSettings.FZeroPreset, 2);
    // With "All" checked the whole sound takes the track.
    EXPECT_EQ(Audio().m_globalSettings.FZeroPreset, 2);
    EXPECT_EQ(Audio().m_globalSettings.FZeroTracking, FOMETHOD_PRESET);

    Load(WriteFile("step.Pitch", PitchText({100, 100}, "0.0075")));
    EXPECT_EQ(Audio().m_presetTrack.m_nFrameStep, 7);

    // A long flat track at 200 Hz: the panel draws it at (height x 200 / 500) above the bottom.
    Load(WriteFile("flat.Pitch", PitchText(std::vector<double>(2000, 200.0))));
    m_page->SetCursorPosition(kRate);
    m_page->DrawPresetPreview();
    EXPECT_EQ(m_page->m_nDisplayState, 2);
    const int h = Panel().height();
    EXPECT_GT(YellowInRow(h - 1 - h * 200 / 500), Panel().width() / 2);
    // The scale minimum narrows the divisor: the line rises.
    Control<QScrollBar>(2081)->setValue(100);
    EXPECT_GT(YellowInRow(h - 1 - h * 200 / 400), Panel().width() / 2);
    EXPECT_EQ(YellowInRow(h - 1 - h * 200 / 500), 0);
}

// Files that cannot be used are refused with a message; the track in force and the name shown stay.
TEST_F(FoPresetPageTest, UnusableFilesAreRefusedAndTrackKept)
{
    Load(WriteFile("good.Pitch", PitchText({150, 151, 152})));
    ASSERT_EQ(Audio().m_presetTrack.m_arrFo, (std::vector<int32_t>{150, 151, 152}));
    const struct {
        const char* name;
        QByteArray bytes; // empty: the file does not exist
    } cases[] = {
        {"no_count.Pitch", PitchText({100}).replace("nx = ", "nn = ")},
        {"no_step.Pitch", PitchText({100}).replace("dx = ", "dd = ")},
        {"step_zero.Pitch", PitchText({100, 100}, "0.0005")},
        {"step_nought.Pitch", PitchText({100, 100}, "0")},
        {"negative_count.Pitch", PitchText({100, 100}, "0.01", "-3")},
        {"huge_count.Pitch", PitchText({100, 100}, "0.01", "2000000000")},
        {"binary.Pitch", QByteArray("ooBinaryFile\x05Pitch", 18)},
        {"missing.Pitch", QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qv::MessageLog::Clear();
        const QString path = c.bytes.isEmpty() ? m_dir + "/missing.Pitch" : WriteFile(c.name, c.bytes);
        Audio().FZeroPreset = 2;
        m_answers.push_back(path);
        EXPECT_FALSE(m_page->ImportPraatPitch());
        EXPECT_EQ(qv::MessageLog::Messages().size(), 1);
        EXPECT_EQ(Audio().m_presetTrack.m_arrFo, (std::vector<int32_t>{150, 151, 152}));
        EXPECT_EQ(Audio().m_presetTrack.m_nFrameCount, 3);
        EXPECT_EQ(Audio().m_presetTrack.m_nFrameStep, 10);
        EXPECT_EQ(Control<QLineEdit>(2086)->text(), QStringLiteral("good.Pitch"));
        m_page->DrawPresetPreview();
        EXPECT_EQ(Audio().GetPresetFZero(0, 0), 150);
    }
}

// ".Pitch" switches to a loaded track without a dialog, opens one when none is loaded, and does
// nothing after a cancelled dialog until an import succeeds.
TEST_F(FoPresetPageTest, PitchRadioAndCancelledDialogs)
{
    Control(2092)->click(); // no track: the dialog opens and is cancelled
    EXPECT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests.back().defaultExtension, QStringLiteral("Pitch"));
    EXPECT_EQ(Audio().FZeroPreset, 0);
    EXPECT_TRUE(Control(2090)->isChecked());

    Load(WriteFile("good.Pitch", PitchText({150, 151})));
    Control(2090)->click();
    Control(2092)->click();
    EXPECT_EQ(m_requests.size(), 2u) << "a loaded track needs no dialog";
    EXPECT_EQ(Audio().FZeroPreset, 2);

    Control(2090)->click();
    Control(2112)->click(); // "Load" cancelled
    EXPECT_EQ(m_requests.size(), 3u);
    Control(2092)->click();
    EXPECT_EQ(Audio().FZeroPreset, 0);
    EXPECT_EQ(Audio().m_presetTrack.m_arrFo, (std::vector<int32_t>{150, 151}));
}

// The pointer over the analysis pane puts the preset of the settings in force there in place, or the
// panel's with Ctrl held.
TEST_F(FoPresetPageTest, PointerFollowsPresetInForce)
{
    TRACKINGSELECTION r = Audio().m_globalSettings;
    r.StartIndex = kRate / 2;
    r.EndIndex = kRate;
    r.FZeroPreset = 1;
    Audio().m_trackingSelections.push_back(r);
    Audio().m_globalSettings.FZeroPreset = 0;
    const struct {
        int sample;
        bool ctrl;
        int preset;
    } cases[] = {{kRate * 3 / 4, false, 1}, {kRate / 4, false, 0}, {kRate * 3 / 4, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sample);
        CAudioBufferFo::SetControlKeyQuery(c.ctrl ? +[] { return true; } : +[] { return false; });
        Audio().FZeroTracking = 0;
        View().m_nCursorSample = uint32_t(c.sample);
        m_host->OnAnalysisPointer(View(), PaneMouseEvent{});
        EXPECT_EQ(Audio().FZeroPreset, c.preset);
        EXPECT_EQ(Audio().FZeroTracking, FOMETHOD_PRESET);
        EXPECT_EQ(m_page->m_nDisplayState, c.preset);
        EXPECT_FALSE(Control<QLineEdit>(2087)->text().isEmpty());
    }
    CAudioBufferFo::SetControlKeyQuery(nullptr);
}

// Default puts the Null preset and the preset colours back.
TEST_F(FoPresetPageTest, DefaultRestoresNullAndColours)
{
    Control(2091)->click();
    View().FZeroNullColor = 0x123456;
    View().FZero2NullColor = 0x654321;
    Control(2078)->click();
    EXPECT_EQ(Audio().FZeroPreset, 0);
    EXPECT_EQ(m_page->m_nDisplayState, 0);
    EXPECT_TRUE(Control(2090)->isChecked());
    EXPECT_EQ(View().FZeroNullColor, View().m_defaults.FZeroNullColor);
    EXPECT_EQ(View().FZero2NullColor, View().m_defaults.FZero2NullColor);
}

} // namespace
