// The Align page's segmentation marks: the marks the analysis pane places, drags and deletes with
// the mouse, and the playback of the stretch between two marks.
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>

#include "alignment/segmentation_marks.h"
#include "alignment/ui/page_align.h"
#include "app/ui/active_panes.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/page_links.h"
#include "app/ui/links/table_link.h"
#include "app/ui/quavelon_doc.h"
#include "audio_io/playback_engine.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/wave_view.h"
#include "layers/segment_rules.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"

namespace {
ITablePageLink* TablesPage()
{
    return Link<ITablePageLink>();
}
} // namespace

int CPageAlign::AddMarker(uint32_t sample, int start, int end, int layer)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* shown = doc ? doc->AnalysisView() : nullptr;
    // A mark placed with the mouse is kept even while the pane hides the marks: the user sees it
    // once they are shown again.
    if (!doc)
        return -1;
    SEGMENTATION mark;
    mark.position = static_cast<int32_t>(sample);
    mark.start = start;
    mark.end = end;
    mark.layer = layer;
    const int index = AddSegmentationMark(doc->m_audio.SegmentationMarks, mark);
    // A mark bound to a layer cuts the current layer's segment there, and the layer's marks are made
    // again from its boundaries.
    if (layer != -1)
        if (ITablePageLink* tables = TablesPage())
            if (CWaveView* layers = doc->LayerView()) {
                // The mark handled during the layer update is the first one close to the new one.
                if (shown)
                    shown->DraggedMark = MarkNear(doc->m_audio.SegmentationMarks, sample);
                tables->AddSegmentAtCursor(layers->m_nCurrentLayer, static_cast<int>(sample));
                tables->RebuildLayerSegmentation(layers->m_nCurrentLayer, 0);
                if (shown)
                    shown->DraggedMark = -1;
            }
    if (CQuavelonView* view = doc->AnalysisView())
        view->update();
    return index;
}

void CPageAlign::AddMarkerPair(uint32_t a, uint32_t b)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* view = doc ? doc->AnalysisView() : nullptr;
    CWaveView* layers = doc ? doc->LayerView() : nullptr;
    ITablePageLink* tables = TablesPage();
    if (!view || !layers || !tables || !view->m_analysisView.SegmentationMarksShown)
        return;
    const int layer = layers->m_nCurrentLayer;
    tables->AddSegmentBetween(layer, static_cast<int>(a), static_cast<int>(b));
    SEGMENTATION first;
    first.position = static_cast<int32_t>(a);
    first.start = 1;
    first.end = 0;
    first.layer = layer;
    AddSegmentationMark(doc->m_audio.SegmentationMarks, first);
    SEGMENTATION second = first;
    second.position = static_cast<int32_t>(b);
    second.start = 0;
    second.end = 1;
    AddSegmentationMark(doc->m_audio.SegmentationMarks, second);
    view->update();
}

void CPageAlign::DeleteMarker(int mark)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || !DeleteFreeSegmentationMark(doc->m_audio.SegmentationMarks, mark))
        return;
    // The Tables page's marks of the current layer are made again from its boundaries.
    if (CWaveView* layers = doc->LayerView())
        if (ITablePageLink* tables = TablesPage())
            tables->RebuildLayerSegmentation(layers->m_nCurrentLayer, 0);
    if (CQuavelonView* view = doc->AnalysisView())
        view->update();
}

void CPageAlign::DragMarker(int mark)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* view = doc ? doc->AnalysisView() : nullptr;
    if (!view)
        return;
    if (DragSegmentationMark(doc->m_audio.SegmentationMarks, mark, view->m_nCursorSample,
                             doc->m_audio.m_nValidFrames) < 0)
        return;
    if (ITablePageLink* tables = TablesPage())
        tables->SnapBoundaryToMarker(mark);
    view->update();
    RepaintCurrentLayerStrip();
}

namespace {
// The stretch between the marks around the analysis pane's cursor (the shown range's ends as outer
// limits), within the sound; false when the cursor lies in no such stretch.
bool IntervalAroundCursor(CQuavelonDoc* doc, uint32_t& begin, uint32_t& end)
{
    CQuavelonView* view = doc ? doc->AnalysisView() : nullptr;
    uint32_t shownBegin = 0, shownEnd = 0;
    if (!view || !view->GetDisplayRange(shownBegin, shownEnd))
        return false;
    if (!MarkIntervalAround(doc->m_audio.SegmentationMarks, view->m_nCursorSample, shownBegin, shownEnd, begin,
                            end))
        return false;
    end = std::min(end, doc->m_audio.m_nValidFrames);
    return begin < end;
}
} // namespace

void CPageAlign::PlayMarkerInterval()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    uint32_t begin = 0, end = 0;
    if (!IntervalAroundCursor(doc, begin, end))
        return;
    if (IPlayPageLink* play = PlayPageLink())
        play->PlayDocumentRange(doc, begin, end);
}

void CPageAlign::PlayMarkerIntervalLoop()
{
    QPointer<CQuavelonDoc> doc(GetActiveQuavelonDoc());
    uint32_t begin = 0, end = 0;
    if (CPlaybackEngine::IsBusy() || !IntervalAroundCursor(doc, begin, end))
        return;
    IPlayPageLink* play = PlayPageLink();
    if (!play || !doc)
        return;
    doc->m_audio.m_nLoopStart = begin;
    doc->m_audio.m_nLoopEnd = end;
    // The stretch is heard as the page's own Play plays: through the resynthesis at the page's speed
    // and method. Each pass plays it once; one that was not heard to its end (Stop, Escape, a device
    // that would not start) ends the loop.
    const int speed = m_nPlaybackSpeed;
    bool again = false;
    do {
        again = play->PlayDocumentRangeAtSpeed(doc, doc->m_audio.m_nLoopStart, doc->m_audio.m_nLoopEnd, speed);
    } while (doc && again);
}

namespace {
bool MarksShown(CQuavelonDoc* doc)
{
    CQuavelonView* view = doc ? doc->AnalysisView() : nullptr;
    return view && view->m_analysisView.SegmentationMarksShown;
}

void RepaintMarks(CQuavelonDoc* doc)
{
    if (CQuavelonView* view = doc ? doc->AnalysisView() : nullptr)
        view->update();
}
} // namespace

void CPageAlign::ClearScreenMarkers()
{
    // The marks of the shown range go even while the pane hides them.
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* view = doc ? doc->AnalysisView() : nullptr;
    uint32_t first = 0, last = 0;
    if (!view || !view->GetDisplayRange(first, last))
        return;
    ClearSegmentationMarksInRange(doc->m_audio.SegmentationMarks, first, last);
    RepaintMarks(doc);
}

void CPageAlign::ClearAllMarkers(bool ctrlHeld)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!MarksShown(doc))
        return;
    ClearSegmentationMarks(doc->m_audio.SegmentationMarks, !ctrlHeld);
    RepaintMarks(doc);
}

void CPageAlign::ClearFreeMarkers()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!MarksShown(doc))
        return;
    ClearFreeSegmentationMarks(doc->m_audio.SegmentationMarks);
    RepaintMarks(doc);
}

void CPageAlign::ResetSegmentationMarkers()
{
    ClearAllMarkers(false);
}

void CPageAlign::RepaintCurrentLayerStrip()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* view = doc ? doc->AnalysisView() : nullptr;
    if (CWaveView* layers = view ? view->GetLayerView() : nullptr)
        layers->repaint();
}

int CPageAlign::GetPausePercentage(int first, int count) const
{
    const CQuavelonDoc* doc = GetActiveQuavelonDoc();
    return doc ? PauseFramePercentage(doc->m_audio.m_segmentation.pauses.frameTypes, first, count) : 0;
}

int CPageAlign::OnSetRegularMarkers()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* pane = doc ? doc->LayerView() : nullptr;
    if (!doc || !pane)
        return -1;
    CAudioBuffer& audio = doc->m_audio;
    std::vector<int64_t> positions;
    if (!RegularMarkerPositions(audio.m_nValidFrames, audio.m_nSampleRate, m_nMarkerStepMs, positions)) {
        // The step is refused before anything changes.
        qv::QvMessageBox(QStringLiteral("Please enter an integer between %1 and %2.")
                             .arg(kMinMarkerStepMs)
                             .arg(kMaxMarkerStepMs),
                         qv::MB_OK | qv::MB_ICONWARNING);
        if (m_stepEdit)
            m_stepEdit->setFocus();
        return -1;
    }
    const int layer = pane->m_nCurrentLayer;
    if (layer < 0 || layer >= kLayerCount)
        return -1;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ClearAllMarkers(false);
    const uint32_t rate = audio.m_nSampleRate;
    const QString channel = SegmentChannelText(audio.m_nChannels, audio.m_nAnalysisChannel);
    const QString key = pane->m_layerKeys[size_t(layer)];
    CLayerTable& table = audio.LayerTables[layer];
    // The boundaries cut the layer's segments; an empty layer first gets one segment over the whole
    // sound to cut.
    if (table.IsEmpty() && audio.m_nValidFrames > 0)
        table.Add(MakeSegment(layer, key, SecondsToTimeText(0.0),
                              SecondsToTimeText(double(audio.m_nValidFrames) / rate), channel));
    int inserted = 0;
    qv::LongOperation operation;
    ITablePageLink* tables = TablesPage();
    for (const int64_t position : positions) {
        if (operation.Started() && operation.Pump())
            break;
        // The Tables page cuts the layer at the position (its segment rules); without it the rules
        // are applied here.
        const int result = tables ? tables->AddSegmentAtPosition(layer, int(std::min<int64_t>(position, INT32_MAX)))
                                  : CSegmentRules::InsertSegmentAtTime(table, layer, key,
                                                                       SecondsToTimeText(double(position) / rate), channel);
        if (result < 0)
            break;
        ++inserted;
    }
    table.SortAndRenumber(layer);
    if (tables)
        tables->RebuildLayerSegmentation(layer, 0);
    pane->RefreshLayerLists();
    pane->update();
    if (CQuavelonView* view = doc->AnalysisView())
        view->RefreshCurveArea();
    doc->SetModifiedFlag();
    QGuiApplication::restoreOverrideCursor();
    return inserted;
}
