// Edit > "Delete selected sound" and "Insert silence" move everything stamped with a time along with
// the samples (layer segments, boundary and period marks, highlights, contours, text items, the
// Synthesis page's parameter segments and marks, Fo ranges), and Edit > "Undo sound edit" brings all
// of it back with the sound.
#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "annotation/highlight_list.h"
#include "app/main_frame_edits.h"
#include "app/ui/page_index.h"
#include "audio_io/ui/page_play.h"
#include "platform/wave_device.h"
#include "layers/segment_rules.h"
#include "layers/ui/layers_register.h"
#include "synthesis/ui/page_synthe.h"
#include "tests/common/frame_fixture.h"

namespace {

constexpr int kRate = 10000;

// What each kind holds at its start and end, read back from the document after each step.
struct Stamps {
    double segmentStart = 0, segmentEnd = 0; // seconds, to the millisecond of the time texts
    int32_t boundaryMark = 0;
    std::vector<int32_t> periodMarks;
    int32_t highlightStart = 0, highlightEnd = 0;
    QString highlightStartText, highlightEndText;
    int32_t contourStart = 0, contourEnd = 0;
    int32_t textItem = 0;
    int32_t synthesisStart = 0, synthesisEnd = 0;
    int32_t synthesisMark = 0;
    int32_t foStart = 0, foEnd = 0;
    bool operator==(const Stamps&) const = default;
};

void PrintTo(const Stamps& s, std::ostream* os)
{
    *os << "segment " << s.segmentStart << "-" << s.segmentEnd << ", boundary "
        << s.boundaryMark << ", periods";
    for (int32_t p : s.periodMarks)
        *os << " " << p;
    *os << ", highlight " << s.highlightStart << "-" << s.highlightEnd << " (" << s.highlightStartText.toStdString()
        << " - " << s.highlightEndText.toStdString() << "), contour " << s.contourStart << "-" << s.contourEnd
        << ", text item " << s.textItem << ", synthesis " << s.synthesisStart << "-" << s.synthesisEnd << " mark "
        << s.synthesisMark << ", Fo range " << s.foStart << "-" << s.foEnd;
}

class SoundEditShift : public DocFrameTest {
protected:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        ShowFrame(QSize(1400, 900));
        OpenGeneratedWave(QStringLiteral("tone.wav"), testkit::Sine(200, 1.0, kRate), kRate);
        if (HasFatalFailure())
            return;
        m_synthe = m_frame->GetPageAs<CPageSynthe>(PAGE_SYNTHE);
        ASSERT_NE(m_synthe, nullptr);
        Layers().ScrollToSample(0);
        QApplication::processEvents();
    }

    // One of each kind over 0.6 .. 0.8 s (samples 6000 .. 8000), as the user's tools leave them.
    void Annotate()
    {
        CAudioBuffer& audio = Doc().m_audio;
        audio.LayerTables[0].RemoveAll();
        audio.LayerTables[0].Add(MakeSegment(0, QStringLiteral("word"), QStringLiteral("0.600"),
                                             QStringLiteral("0.800"), QStringLiteral("M")));
        Layers().ResortLayers();
        audio.SegmentationMarks = {{6000, 1, 0, -1, -1, 0}};
        audio.m_periodMarks = {1000, 3000, 6000};
        audio.m_nPeriodMarks = 3;
        HIGHLIGHT h;
        h.Name = QStringLiteral("stress");
        h.StartIndex = 6000;
        h.EndIndex = 8000;
        h.StartTime = QStringLiteral("0.600 s");
        h.EndTime = QStringLiteral("0.800 s");
        audio.m_highlights = {h};
        SEGMENTITEM contour;
        contour.Type = SEGMENT_CONTOUR0;
        contour.StartSampleIndex = 6000;
        contour.EndSampleIndex = 8000;
        contour.StartValue = 200;
        contour.EndValue = 180;
        audio.m_contours = {contour};
        TEXTITEM text;
        text.SampleIndex = 6000;
        text.Text = QStringLiteral("H*");
        audio.m_textItems = {text};
        TRACKINGSELECTION range = audio.m_globalSettings;
        range.StartIndex = 6000;
        range.EndIndex = 8000;
        audio.m_trackingSelections = {range};
        SEGMENTITEM parameter;
        parameter.Type = SEGMENT_FZERO;
        parameter.StartSampleIndex = 6000;
        parameter.EndSampleIndex = 8000;
        m_synthe->Segments() = {parameter};
        m_synthe->SynthesisSegments(Doc()).marks = {{7000, 0, 0, -1, -1, 0}};
    }

    Stamps Read()
    {
        CAudioBuffer& audio = Doc().m_audio;
        Stamps s;
        const CLayerTable& layer = audio.LayerTables[0];
        if (layer.GetSize() == 1) {
            // Whole milliseconds: the texts hold no more.
            s.segmentStart = std::round(ReadTimeText(layer[0].start) * 1000) / 1000;
            s.segmentEnd = std::round(ReadTimeText(layer[0].end) * 1000) / 1000;
        }
        if (audio.SegmentationMarks.size() == 1)
            s.boundaryMark = audio.SegmentationMarks[0].position;
        s.periodMarks = audio.m_periodMarks;
        if (audio.m_highlights.size() == 1) {
            s.highlightStart = audio.m_highlights[0].StartIndex;
            s.highlightEnd = audio.m_highlights[0].EndIndex;
            s.highlightStartText = audio.m_highlights[0].StartTime;
            s.highlightEndText = audio.m_highlights[0].EndTime;
        }
        if (audio.m_contours.size() == 1) {
            s.contourStart = audio.m_contours[0].StartSampleIndex;
            s.contourEnd = audio.m_contours[0].EndSampleIndex;
        }
        if (audio.m_textItems.size() == 1)
            s.textItem = audio.m_textItems[0].SampleIndex;
        const SYNTHESISSEGMENTS& synthesis = m_synthe->SynthesisSegments(Doc());
        if (synthesis.segments.size() == 1) {
            s.synthesisStart = synthesis.segments[0].StartSampleIndex;
            s.synthesisEnd = synthesis.segments[0].EndSampleIndex;
        }
        if (synthesis.marks.size() == 1)
            s.synthesisMark = synthesis.marks[0].position;
        if (audio.m_trackingSelections.size() == 1) {
            s.foStart = audio.m_trackingSelections[0].StartIndex;
            s.foEnd = audio.m_trackingSelections[0].EndIndex;
        }
        return s;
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

    // The Edit menu's command, as its menu entry runs it.
    void Trigger(int id)
    {
        auto* action = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(id));
        ASSERT_NE(action, nullptr) << id;
        action->trigger();
        QApplication::processEvents();
    }

    CPageSynthe* m_synthe = nullptr;
};

// Each stamp as it stands after an edit at sample b that removed (removes) or inserted |by| frames.
Stamps Moved(const Stamps& s, int64_t by, uint32_t b, bool removes)
{
    Stamps m = s;
    const auto sample = [&](int32_t x) { return int32_t(x + by); };
    // The layer's texts keep milliseconds; the mapped time may lose the fraction below.
    const auto seconds = [&](int32_t x) { return std::trunc(double(x + by) * 1000.0 / kRate) / 1000.0; };
    m.segmentStart = seconds(6000);
    m.segmentEnd = seconds(8000);
    m.boundaryMark = sample(s.boundaryMark);
    m.periodMarks.clear();
    for (int32_t p : s.periodMarks) {
        if (uint32_t(p) <= b)
            m.periodMarks.push_back(p);
        else if (!removes || int64_t(p) >= int64_t(b) - by)
            m.periodMarks.push_back(sample(p)); // those on the removed sound go with it
    }
    m.highlightStart = sample(s.highlightStart);
    m.highlightEnd = sample(s.highlightEnd);
    m.highlightStartText = FormatHighlightTime(uint32_t(m.highlightStart), kRate);
    m.highlightEndText = FormatHighlightTime(uint32_t(m.highlightEnd), kRate);
    m.contourStart = sample(s.contourStart);
    m.contourEnd = sample(s.contourEnd);
    m.textItem = sample(s.textItem);
    m.synthesisStart = sample(s.synthesisStart);
    m.synthesisEnd = sample(s.synthesisEnd);
    m.synthesisMark = sample(s.synthesisMark);
    m.foStart = sample(s.foStart);
    m.foEnd = sample(s.foEnd);
    return m;
}

} // namespace

TEST_F(SoundEditShift, EveryStampFollowsTheSamplesAndComesBackWithTheUndo)
{
    struct Case {
        int command;
        bool removes;
    };
    for (const Case c : {Case{ID_EDIT_SAMPLES_DELETE, true}, Case{ID_EDIT_SAMPLES_INSERT_SILENCE, false}}) {
        SCOPED_TRACE(c.command);
        Annotate();
        const Stamps before = Read();
        ASSERT_EQ(before.synthesisStart, 6000);
        ASSERT_EQ(before.synthesisMark, 7000);
        const uint32_t frames = Doc().m_audio.m_nValidFrames;
        const auto [b, e] = DragSelect(2000, 4000);
        ASSERT_LT(b, e);
        ASSERT_LT(e, 6000u);

        Trigger(c.command);
        const int64_t by = c.removes ? -int64_t(e - b) : int64_t(e - b);
        ASSERT_EQ(int64_t(Doc().m_audio.m_nValidFrames), int64_t(frames) + by);
        const Stamps after = Read();
        const Stamps expected = Moved(before, by, b, c.removes);
        EXPECT_NEAR(after.segmentStart, expected.segmentStart, 0.0011);
        EXPECT_NEAR(after.segmentEnd, expected.segmentEnd, 0.0011);
        Stamps rest = after;
        rest.segmentStart = expected.segmentStart;
        rest.segmentEnd = expected.segmentEnd;
        EXPECT_EQ(rest, expected);

        // The undo puts the sound and everything on it back.
        Trigger(ID_EDIT_SAMPLES_UNDO);
        EXPECT_EQ(Doc().m_audio.m_nValidFrames, frames);
        EXPECT_EQ(Read(), before);
    }
}

// Every control that changes the number of samples moves the stamps with them, since the sound
// buffer's own removal, insertion and replacement move them: the Play page's Cut, Paste and Insert
// (a recording into silence made at the selection), and the MIDI page's Copy (the block repeated).
// Each keeps its own undo: the Play page's Undo brings back the sound and the stamps as they were just
// before it, not before the edit before it.
TEST_F(SoundEditShift, EveryControlThatChangesTheLengthMovesTheStampsAndUndoesAlone)
{
    auto* play = m_frame->GetPageAs<CPagePlay>(PAGE_PLAY);
    ASSERT_NE(play, nullptr);
    m_frame->SetActivePage(PAGE_PLAY);
    QApplication::processEvents();
    play->ResetBlockTable();
    const auto click = [](QWidget* page, const char* name) {
        auto* button = page->findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
        QApplication::processEvents();
    };
    // Block 1: the first 0.3 s of the sound.
    const auto [b0, e0] = DragSelect(0, 3000);
    play->BlockList()->setCurrentCell(0, 0);
    click(play, "IDC_158");
    const CMainFrameEdits& edits = *m_frame;
    const int64_t block = int64_t(edits.BlockLength(0));
    ASSERT_EQ(block, int64_t(e0 - b0));
    // What the Insert records: a tone from a file chosen as the input device.
    const QString source = m_dir + QStringLiteral("/take.wav");
    ASSERT_TRUE(testkit::WriteWave16(source.toStdString(), testkit::Sine(700, 1.0, kRate, 3000.0), kRate));
    qv::SelectInputDevice(QStringLiteral("file:") + source);

    struct Case {
        const char* what;
        std::function<void()> press;
        int repeat; // the MIDI page's repeat count; 0 for the Play page's buttons
        bool removes, insertsAtStart;
    };
    const Case cases[] = {
        {"Play Paste", [&] { click(play, "IDC_156"); }, 0, false, false},
        {"Play Insert", [&] { click(play, "IDC_164"); }, 0, false, true},
        {"MIDI Copy",
         [&] {
             m_frame->SetActivePage(PAGE_MIDI);
             QApplication::processEvents();
             QWidget* midi = m_frame->GetPage(PAGE_MIDI);
             ASSERT_NE(midi, nullptr);
             auto* repeat = midi->findChild<QSlider*>(QStringLiteral("midiRepeat"));
             ASSERT_NE(repeat, nullptr);
             repeat->setValue(3);
             click(midi, "midiCopy");
             m_frame->SetActivePage(PAGE_PLAY);
             QApplication::processEvents();
         },
         3, false, false},
        // Last: the Cut also copies the selection into the chosen block.
        {"Play Cut", [&] { click(play, "IDC_159"); }, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Annotate();
        const Stamps before = Read();
        // An edit before, with its own undo copy: the sine over 0.05 .. 0.09 s.
        DragSelect(500, 900);
        Trigger(ID_EDIT_SAMPLES_MASK);
        const uint32_t frames = Doc().m_audio.m_nValidFrames;
        const auto* samples = reinterpret_cast<const int16_t*>(Doc().m_audio.Samples());
        const std::vector<int16_t> masked(samples, samples + frames);
        ASSERT_EQ(Read(), before);

        const auto [b, e] = DragSelect(3200, 4000);
        ASSERT_LT(b, e);
        ASSERT_LT(e, 6000u);
        play->BlockList()->setCurrentCell(0, 0);
        qv::MessageLog::Clear();
        c.press();
        EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qv::MessageLog::Messages().join(u'|').toStdString();
        const int64_t selected = int64_t(e - b);
        const int64_t by = c.removes ? -selected
                           : c.insertsAtStart ? selected
                                              : std::max(c.repeat, 1) * (block - selected);
        ASSERT_EQ(int64_t(Doc().m_audio.m_nValidFrames), int64_t(frames) + by);
        // A cut or an insertion at the selection's start moves what lies after its start; a block
        // longer than the selection makes room after the selection's end.
        const uint32_t at = c.removes || c.insertsAtStart ? b : e;
        const Stamps expected = Moved(before, by, at, c.removes);
        const Stamps after = Read();
        EXPECT_NEAR(after.segmentStart, expected.segmentStart, 0.0011);
        EXPECT_NEAR(after.segmentEnd, expected.segmentEnd, 0.0011);
        Stamps rest = after;
        rest.segmentStart = expected.segmentStart;
        rest.segmentEnd = expected.segmentEnd;
        EXPECT_EQ(rest, expected);
        if (c.insertsAtStart) {
            // The take fills the room; the sound that was selected follows it, kept whole.
            const auto* now = reinterpret_cast<const int16_t*>(Doc().m_audio.Samples());
            EXPECT_TRUE(std::equal(now + e, now + e + 500, masked.begin() + b));
            EXPECT_NE(std::vector<int16_t>(now + b, now + e), std::vector<int16_t>(e - b, 0));
        }

        // The Play page's Undo: the sound just before the command (with the earlier sine), and every
        // stamp where it was.
        click(play, "IDC_168");
        ASSERT_EQ(Doc().m_audio.m_nValidFrames, frames);
        const auto* undone = reinterpret_cast<const int16_t*>(Doc().m_audio.Samples());
        EXPECT_TRUE(std::equal(masked.begin(), masked.end(), undone));
        EXPECT_EQ(Read(), before);
    }
    qv::SelectInputDevice(QString());
}

// Edit > "Mask selection" and "Silence selection" keep the layers with their undo copy: after a
// Delete (whose undo copy holds the layers from before it), a Mask and then "Undo sound edit" give
// back the sound as it was before the Mask and every stamp where the Delete left it, not the layers
// of before the Delete.
TEST_F(SoundEditShift, UndoOfAMaskAfterADeleteKeepsTheLayersTheDeleteLeft)
{
    for (const int command : {ID_EDIT_SAMPLES_MASK, ID_EDIT_SAMPLES_SILENCE}) {
        SCOPED_TRACE(command);
        Annotate();
        const Stamps before = Read();
        const auto [b, e] = DragSelect(2000, 4000);
        ASSERT_LT(b, e);
        Trigger(ID_EDIT_SAMPLES_DELETE);
        const Stamps deleted = Read();
        ASSERT_EQ(deleted.contourStart, before.contourStart - int32_t(e - b)) << "the Delete moves every stamp";
        ASSERT_LT(deleted.segmentStart, before.segmentStart - 0.1);
        const uint32_t frames = Doc().m_audio.m_nValidFrames;
        const auto* samples = reinterpret_cast<const int16_t*>(Doc().m_audio.Samples());
        const std::vector<int16_t> sound(samples, samples + frames);

        DragSelect(500, 900);
        Trigger(command);
        Trigger(ID_EDIT_SAMPLES_UNDO);
        ASSERT_EQ(Doc().m_audio.m_nValidFrames, frames);
        const auto* undone = reinterpret_cast<const int16_t*>(Doc().m_audio.Samples());
        EXPECT_TRUE(std::equal(sound.begin(), sound.end(), undone));
        EXPECT_EQ(Read(), deleted);
    }
}

// The Play page's Place (171) lays the chosen block over the stretch of its length at the place
// position: the sound keeps its length, so nothing stamped on it moves; the Undo (168) gives back the
// sound and the layers as they were (the named block's segment goes with it).
TEST_F(SoundEditShift, PlaceKeepsTheStampsAndTheUndoGivesBackTheSound)
{
    auto* play = m_frame->GetPageAs<CPagePlay>(PAGE_PLAY);
    ASSERT_NE(play, nullptr);
    m_frame->SetActivePage(PAGE_PLAY);
    QApplication::processEvents();
    play->ResetBlockTable();
    const auto click = [](QWidget* page, const char* name) {
        auto* button = page->findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
        QApplication::processEvents();
    };
    // Block 1: 0.1 s from the middle of the sound.
    const auto [from, to] = DragSelect(4000, 5000);
    play->BlockList()->setCurrentCell(0, 0);
    click(play, "IDC_158");
    const CMainFrameEdits& edits = *m_frame;
    const uint32_t block = uint32_t(edits.BlockLength(0));
    ASSERT_EQ(block, to - from);
    Annotate();
    const Stamps before = Read();
    const uint32_t frames = Doc().m_audio.m_nValidFrames;
    const auto* samples = reinterpret_cast<const int16_t*>(Doc().m_audio.Samples());
    const std::vector<int16_t> sound(samples, samples + frames);

    play->BlockList()->setCurrentCell(0, 0);
    qv::MessageLog::Clear();
    click(play, "IDC_171");
    EXPECT_TRUE(qv::MessageLog::Messages().isEmpty()) << qv::MessageLog::Messages().join(u'|').toStdString();
    ASSERT_EQ(Doc().m_audio.m_nValidFrames, frames);
    const auto* placed = reinterpret_cast<const int16_t*>(Doc().m_audio.Samples());
    // The block lies at the place position (the start of the sound); the rest is as it was.
    EXPECT_TRUE(std::equal(sound.begin() + from, sound.begin() + to, placed));
    EXPECT_TRUE(std::equal(sound.begin() + block, sound.end(), placed + block));
    // The named block leaves its segment on the first layer; the word's stays where it was.
    const CLayerTable& layer = Doc().m_audio.LayerTables[0];
    ASSERT_EQ(layer.GetSize(), 2);
    bool word = false;
    for (int i = 0; i < layer.GetSize(); ++i)
        if (layer[i].text == QStringLiteral("word")) {
            word = true;
            EXPECT_NEAR(ReadTimeText(layer[i].start), before.segmentStart, 0.0011);
            EXPECT_NEAR(ReadTimeText(layer[i].end), before.segmentEnd, 0.0011);
        }
    EXPECT_TRUE(word);
    Stamps rest = Read();
    rest.segmentStart = before.segmentStart;
    rest.segmentEnd = before.segmentEnd;
    EXPECT_EQ(rest, before);

    click(play, "IDC_168");
    ASSERT_EQ(Doc().m_audio.m_nValidFrames, frames);
    const auto* undone = reinterpret_cast<const int16_t*>(Doc().m_audio.Samples());
    EXPECT_TRUE(std::equal(sound.begin(), sound.end(), undone));
    EXPECT_EQ(Read(), before);
}
