// The language lab's morphing of the student's take toward the model item: the two shown ranges are
// aligned by dynamic time warping, the model's annotations land in the take, and with "Morphing"
// checked the take gets the model's Fo and durations as parameter segments that its resynthesised
// playback plays. The Synthesis page's "Segment" reaches the same morphing through ILanguageLabLink.
#include <QCheckBox>
#include <cstring>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include "app/ui/link_registry.h"
#include "app/ui/links/statistics_link.h"
#include "app/ui/pane_paint_context.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/shown_sound.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"
#include "display/pane_geometry.h"
#include "lessons/take_morph.h"
#include "lessons/ui/page_language_lab.h"
#include "platform/message_box.h"

namespace {

// Takes of items longer than this are not morphed.
constexpr uint32_t kMaxMorphSeconds = 10;

} // namespace

int CPageLanguageLab::TakeFoMethod() const
{
    return ::TakeFoMethod(m_bCombForTakes != 0);
}

void CPageLanguageLab::SetLessonFrames(CSplitFrame* student, CSplitFrame* model)
{
    m_pStudentFrame = student;
    m_pModelFrame = model;
}

bool CPageLanguageLab::MorphStudentToModel(int flag)
{
    if (m_nTakeCount == 0)
        return false;
    if (auto* check = qobject_cast<QCheckBox*>(Control(IDC_LAB_MORPHING)))
        m_bMorphing = check->isChecked() ? 1 : 0;
    return MorphFrames(flag);
}

bool CPageLanguageLab::StudentHoldsTake(int item, int take)
{
    const RECORD* record = m_lesson.FindRecord(item, take);
    CQuavelonDoc* student = StudentDoc();
    if (!record || !student)
        return false;
    const CAudioBuffer& a = student->m_audio;
    const size_t bytes = size_t(a.m_nValidFrames) * a.FrameWidth();
    return a.m_nSampleRate == record->rate && a.FrameWidth() == record->bytesPerSample * record->channels &&
           bytes == size_t(record->sound.size()) && bytes <= a.m_samples.size() &&
           std::memcmp(a.Samples(), record->sound.constData(), bytes) == 0;
}

void CPageLanguageLab::MapShownTake()
{
    const bool stored = m_nShownTake >= 1 && StudentHoldsTake(m_nShownItem, m_nShownTake);
    if (MorphStudentToModel(1)) {
        if (stored)
            m_lesson.SetSegments(m_nShownItem, m_nShownTake, m_morphSegments);
    } else if (stored) {
        // A morphing that could not run leaves the take as it was stored.
        m_morphSegments = m_lesson.SegmentsOf(m_nShownItem, m_nShownTake);
    }
}

bool CPageLanguageLab::MorphFrames(int flag)
{
    CSplitFrame* modelFrame = m_pModelFrame;
    CSplitFrame* studentFrame = m_pStudentFrame;
    CQuavelonDoc* model = modelFrame ? modelFrame->GetDocument() : nullptr;
    CQuavelonDoc* student = studentFrame ? studentFrame->GetDocument() : nullptr;
    m_morphSegments.clear();
    if (!model || !student || !model->m_audio.HasSound() || !student->m_audio.HasSound())
        return false;
    const DTWSOUND modelSound = ShownSound(*modelFrame);
    const DTWSOUND studentSound = ShownSound(*studentFrame);
    if (modelSound.rate == 0 || (modelSound.end - modelSound.begin) / modelSound.rate > kMaxMorphSeconds)
        return false;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    struct CursorBack {
        ~CursorBack() { QGuiApplication::restoreOverrideCursor(); }
    } cursorBack;

    DTWSETTINGS settings;
    settings.bandMinHz = model->m_audio.m_segmentation.BandPassMinFreq;
    settings.bandMaxHz = model->m_audio.m_segmentation.BandPassMaxFreq;
    DTWALIGNMENT alignment;
    QString error;
    if (!AlignByDtw(modelSound, studentSound, settings, alignment, &error)) {
        qv::QvMessageBox(error.isEmpty() ? QStringLiteral("The take could not be aligned with the model.")
                                         : error);
        return false;
    }
    if (m_bMorphing) {
        // Regular marks on the model are the anchors of the morphing; the transfer below puts them
        // where the alignment finds them in the take.
        const IStatisticsPageLink* statistics = Link<IStatisticsPageLink>();
        const uint32_t step =
            MorphMarkStep(statistics ? statistics->SamplingPeriodMs() : 20, modelSound.rate);
        const FOTRACK fo = ComputeFoTrack(model->m_audio, TakeFoMethod(), modelSound.begin, modelSound.end);
        // Both morph switches off reads as both on: "Morphing" alone morphs Fo and durations.
        const bool morphFo = m_bMorphFZero || !m_bMorphTime;
        const bool morphTime = m_bMorphTime || !m_bMorphFZero;
        TAKEMORPH morph;
        BuildTakeMorphFromAlignment(alignment, fo, step, morphFo, morphTime, morph);
        model->m_audio.SegmentationMarks = morph.modelMarks;
        student->m_audio.SegmentationMarks.clear();
        m_morphSegments = std::move(morph.segments);
    }
    m_bMorphDisplay = m_bMorphing;

    // The model's marks, highlights, text items and shown layers land in the student's range.
    const int layers = std::clamp(studentFrame->m_nNbLayer, 1, int(kLayerCount));
    const DTWANNOTATIONS from{&model->m_audio.SegmentationMarks, &model->m_audio.m_highlights,
                              &model->m_audio.m_textItems, &model->m_audio.LayerTables, layers};
    DTWANNOTATIONS to{&student->m_audio.SegmentationMarks, &student->m_audio.m_highlights,
                      &student->m_audio.m_textItems, &student->m_audio.LayerTables, layers};
    TransferAnnotations(alignment, from, to, flag != 0);
    if (CWaveView* pane = studentFrame->GetLayerView())
        pane->InvalidateWaveAndTimeScale();
    modelFrame->RedrawPanes();
    studentFrame->RedrawPanes();
    return true;
}

void CPageLanguageLab::PaintAnalysisOverlay(CQuavelonView& view, QPainter& painter)
{
    CQuavelonDoc* doc = view.GetDocument();
    if (!doc || doc != StudentDoc())
        return;
    PaintComparisonLabel(view, painter);
    if (!m_bMorphDisplay || m_morphSegments.empty())
        return;
    const ValueAxes axes{&view, view.CurveHeight(), doc->m_audio.FZeroMax, doc->m_audio.m_nSampleRate, 0};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const SEGMENTITEM& s : m_morphSegments) {
        if (s.Type != SEGMENT_FZERO)
            continue;
        QPen pen(QColor(int(s.Color & 0xFF), int((s.Color >> 8) & 0xFF), int((s.Color >> 16) & 0xFF)));
        pen.setWidth(2);
        painter.setPen(pen);
        painter.drawLine(view.SampleToPixel(uint32_t(s.StartSampleIndex)), FZeroToY(axes, s.StartValue),
                         view.SampleToPixel(uint32_t(s.EndSampleIndex)), FZeroToY(axes, s.EndValue));
    }
    painter.restore();
}

void CPageLanguageLab::PaintComparisonLabel(CQuavelonView& view, QPainter& painter)
{
    if (m_nComparedItem < 0 || m_lesson.CountModelItems() == 0)
        return;
    QString label = QStringLiteral("Item %1").arg(m_nComparedItem + 1);
    // A take is named in white beside a swatch of its colour: some take colours (yellow, red) are
    // hard to read as text on the label's dark box.
    QColor swatch;
    if (m_nComparedTake >= 1 && m_nComparedTake <= 8 &&
        m_lesson.FindRecord(m_nComparedItem, m_nComparedTake)) {
        label += QStringLiteral("   Take %1").arg(m_nComparedTake);
        swatch = ColorRefToQColor(m_crPlayColor[size_t(m_nComparedTake - 1)]);
    }
    painter.save();
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int side = metrics.ascent() - 2;
    const int swatchRoom = swatch.isValid() ? side + 6 : 0;
    // Centred at the top under the pane's scroll bar, clear of the scales on the left.
    const int w = metrics.horizontalAdvance(label) + 10 + swatchRoom;
    const QRect box((view.width() - w) / 2, kScrollBand + 4, w, metrics.height() + 4);
    painter.fillRect(box, QColor(0, 0, 0, 170));
    if (swatch.isValid())
        painter.fillRect(QRect(box.left() + 5, box.top() + (box.height() - side) / 2, side, side), swatch);
    painter.setPen(Qt::white);
    painter.drawText(box.adjusted(swatchRoom, 0, 0, 0), Qt::AlignCenter, label);
    painter.restore();
}
