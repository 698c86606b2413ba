// The Synthesis page's "Auto" with "Gliss": each automatic Fo segment is drawn in full colour when the
// Highlight page's glissando measure hears its interval as a glissando, pale otherwise; the measure
// takes the Highlight page's constant K and measures no interval longer than 0.4 s.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "app/ui/page_index.h"
#include "synthesis/parameter_segments.h"
#include "synthesis/ui/page_synthe.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/scripted_analysis.h"

namespace {
constexpr int kRate = 22050;

// Fo rises by three quarters of an octave a second from 100 Hz: 9 semitones a second everywhere.
class RisingFo : public ScriptedAnalysis {
public:
    RisingFo()
    {
        delay = 0;
        rate = kRate;
    }
    int Fo(int position, const TRACKINGSELECTION&) override
    {
        return int(100.0 * std::pow(2.0, 0.75 * position / kRate));
    }
};

class AutoGlissandoPageTest : public DocFrameTest {
public:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1700, 1000));
        if (HasFatalFailure())
            return;
        ShowFrame(QSize(1600, 1000));
        OpenGeneratedWave(QStringLiteral("voice.wav"), testkit::HarmonicComplex(200.0, 2.0, kRate), kRate);
        if (HasFatalFailure())
            return;
        Layers().SetDisplayRange(0, 2 * kRate);
        auto fo = std::make_unique<RisingFo>();
        fo->frames = Doc().m_audio.m_nValidFrames;
        View().SetColumnAnalysis(std::move(fo));
        View().RefreshPane();
        View().grab();
        m_page = m_frame->GetPageAs<CPageSynthe>(PAGE_SYNTHE);
        ASSERT_NE(m_page, nullptr);
    }
    template <class W> W* Control(QWidget* page, int id)
    {
        auto* w = page->findChild<W*>(QStringLiteral("IDC_%1").arg(id));
        EXPECT_NE(w, nullptr) << id;
        return w;
    }

    CPageSynthe* m_page = nullptr;
};

TABLEITEM Boundaries(const char* start, const char* end)
{
    TABLEITEM t;
    t.start = QString::fromLatin1(start);
    t.end = QString::fromLatin1(end);
    return t;
}

} // namespace

TEST_F(AutoGlissandoPageTest, FoSegmentsAreFullWhereTheHighlightPagesMeasureHearsAGlissando)
{
    CLayerTable& layer = Doc().m_audio.LayerTables[0];
    layer.Add(Boundaries("0.200", "0.400")); // 0.2 s: 1.8 semitones, 90 tenths a second
    layer.Add(Boundaries("0.400", "0.900")); // 0.5 s: longer than the measure takes
    struct Case {
        const char* k;
        bool shortHeard; // the threshold over 0.2 s is K / (10 x 0.04): 40 for 16, 125 for 50
    };
    for (const Case& c : {Case{"16", true}, Case{"50", false}}) {
        SCOPED_TRACE(c.k);
        // K typed into the Highlight page's "K" edit.
        ASSERT_TRUE(m_frame->SetActivePage(PAGE_MARKER));
        QLineEdit* k = Control<QLineEdit>(m_frame->GetPage(PAGE_MARKER), 1981);
        ASSERT_NE(k, nullptr);
        k->selectAll();
        k->insert(QString::fromLatin1(c.k));
        ASSERT_EQ(k->text(), QString::fromLatin1(c.k));

        ASSERT_TRUE(m_frame->SetActivePage(PAGE_SYNTHE));
        QApplication::processEvents();
        Layers().m_nCurrentLayer = 0;
        Doc().m_audio.SegmentationMarks.clear();
        m_page->DeleteAllSegments();
        for (const auto& [id, on] : {std::pair{233, true}, {234, false}, {235, false}}) {
            auto* b = Control<QPushButton>(m_page, id);
            ASSERT_NE(b, nullptr);
            if (b->isChecked() != on)
                b->click();
        }
        auto* gliss = Control<QCheckBox>(m_page, 1107);
        ASSERT_NE(gliss, nullptr);
        if (!gliss->isChecked())
            gliss->click();
        Control<QPushButton>(m_page, 236)->click();

        const COLORREF full = m_page->SegmentColours()[SEGMENT_FZERO_REL];
        const COLORREF pale = PaleColour(full);
        ASSERT_NE(full, pale);
        std::vector<SEGMENTITEM> fo;
        for (const SEGMENTITEM& s : m_page->Segments())
            if (s.Type == SEGMENT_FZERO)
                fo.push_back(s);
        ASSERT_EQ(fo.size(), 2u);
        EXPECT_EQ(fo[0].StartSampleIndex, int32_t(0.2 * kRate));
        EXPECT_EQ(COLORREF(fo[0].Color), c.shortHeard ? full : pale);
        EXPECT_EQ(COLORREF(fo[1].Color), pale) << "half a second is not measured";
    }
}
