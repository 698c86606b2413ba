// The Synthesis page on the analysis pane: the parameter segments are drawn with the creation keys
// (B begins and continues, N ends, Esc drops the open segment), reshaped by dragging their ends,
// boundaries and time levels, split by a press on their line, merged with the right button on a
// boundary and deleted a group at a time with Del. Ctrl places free synthesis marks through the
// Align page (any time segments go, as they were made for the old marks).
#include <QGuiApplication>
#include <QMenu>
#include <QSpinBox>
#include <algorithm>

#include "app/ui/colour_list_ctrl.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/links/annotation_link.h"
#include "app/ui/links/marker_link.h"
#include "app/ui/pane_hooks.h"
#include "app/ui/pane_paint_context.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "synthesis/ui/page_synthe.h"

namespace {
// The quotient is truncated toward zero, and a zero denominator gives 0, so a pane or curve of no
// height reads as 0 instead of dividing by zero.
int Divide(int64_t num, int64_t den)
{
    return den ? int(num / den) : 0;
}
} // namespace

// Reads the pointer on every scale at once, and the callers take the value that fits the segment
// type. Without a document the default values come back.
PointerValues CPageSynthe::ReadPointer(CQuavelonView& view, const QPoint& pos) const
{
    PointerValues p;
    CQuavelonDoc* doc = view.GetDocument();
    if (!doc)
        return p;
    const CAudioBuffer& audio = doc->m_audio;
    uint32_t begin = 0, end = 0;
    view.GetDisplayRange(begin, end);
    p.sample = view.PixelToSample(pos.x());
    const PanePaintContext context{&view.Geometry(), &view, begin, end, audio.m_nSampleRate, audio.FZeroMax};
    const ValueAxes axes = context.Axes(0);
    const CAnalysisPaneSettings& s = view;
    const int ch = axes.CurveHeight;
    const int y = pos.y();
    p.fzero = YToFZero(axes, y);
    // The inverses of the rows the segments are drawn at, scale by scale.
    p.intensity = Divide(int64_t(ch * (s.IntensityPosition - s.IntensitySize / 2) / 100 - y) * 80,
                         ch * s.IntensitySize / 100);
    // With a curve height of 400, a position of 90 and a size of 20, the zero row is 360 and the
    // span 80 pixels, so y = 320 gives 40 * 80 / 80 = 40. The intensity above works alike, but its
    // zero row lies half its size higher than its position.
    p.duration = Divide(int64_t(ch * s.WavePosition / 100 - y) * 80, ch * s.WaveSize / 100);
    const int yF = axes.FZeroBaseline();
    // Rows below the baseline are held at 0 ms. With the baseline at row 300 and a top of 600, y =
    // 200 gives 100 * 600 / 300 = 200 ms.
    p.scaleMs = yF ? std::max(0, int((yF - y) * axes.FZeroTop() / yF)) : 0;
    p.frequency = YToSpectroFrequency(axes, y);
    return p;
}

namespace {
// Turns a pane x into a column of the whole display: x = 150 with a margin of 50 and a scroll
// offset of 300 is column 400. Left of the margin the result can be negative, so callers check it
// before indexing.
int PointerColumn(const CQuavelonView& view, int x)
{
    return x - view.LeftMargin() + view.ScrollOffset();
}
} // namespace

// Receives the creation keys. The page is first brought to the active document, so that the
// segment is not drawn into the list of another one.
void CPageSynthe::OnCreationAction(CreationAction action, uint32_t)
{
    FollowActiveDocument();
    switch (action) {
    case CreationAction::StartSegment:
        StartSegmentAtCursor();
        break;
    case CreationAction::ContinueSegment:
        ContinueSegmentAtCursor();
        break;
    case CreationAction::CommitSegment:
        CommitLastSegment();
        break;
    default:
        break;
    }
}

void CPageSynthe::StartSegmentAtCursor()
{
    CQuavelonView* view = View();
    if (!view)
        return;
    // This comes before Editor(), so that the editor is built on the state that CreateSegment()
    // leaves.
    CreateSegment();
    CParameterSegmentEditor editor = Editor();
    const int index = editor.StartSegmentAtCursor(m_nCurrentType, Style(), ReadPointer(*view, m_pointerPos));
    // The editor is a local object; the state it gathered has to be handed back to the page here,
    // for the next key or pointer move builds a new one.
    KeepEditorState(editor);
    FillSegmentList();
    ShowSelectedSegment(index);
    view->update();
}

void CPageSynthe::ContinueSegmentAtCursor()
{
    CQuavelonView* view = View();
    if (!view)
        return;
    CParameterSegmentEditor editor = Editor();
    // If the editor refuses to continue, its state is dropped and neither the list nor the pane is
    // refreshed.
    if (editor.ContinueSegmentAtCursor(ReadPointer(*view, m_pointerPos))) {
        KeepEditorState(editor);
        FillSegmentList();
        view->update();
    }
}

// Closes the segment being drawn. The Fo readout is emptied, and only now is the work marked as
// modified; starting and continuing a segment do not mark it here.
void CPageSynthe::CommitLastSegment()
{
    Editor().CommitLastSegment();
    FillSegmentList();
    SetReadout(1229, QString());
    OnEditMode();
    MarkModified();
    if (CQuavelonView* view = View())
        view->update();
}

// Drops the segment being drawn without marking a modification. It leaves the view's Creating flag
// alone, so the right press and Esc clear that flag themselves after the call.
void CPageSynthe::DeleteLastSegment()
{
    Editor().DeleteLastSegment();
    FillSegmentList();
    if (CQuavelonView* view = View())
        view->update();
}

// Makes the open segment follow the pointer. The open segment is taken to be the last of the list,
// hence the check for an empty list before back() is used.
void CPageSynthe::TrackMouseSegment()
{
    CQuavelonView* view = View();
    if (!view || m_synthesisSegments.segments.empty())
        return;
    CParameterSegmentEditor editor = Editor();
    const QString readout = editor.TrackMouseSegment(ReadPointer(*view, m_pointerPos));
    const int type = m_synthesisSegments.segments.back().Type;
    // Picks the readout field by type. The first test is a comparison, so it relies on the Fo
    // types having the lowest numbers; a type that matches no test falls to the duration field
    // 1227.
    const int id = type <= SEGMENT_FZERO_REL ? 1229
                   : type == SEGMENT_INTENSITY ? 1230
                   : type == SEGMENT_PAUSE ? 1228
                   : IsFormantType(type) ? 1241
                                         : 1227;
    SetReadout(id, readout);
    const int last = int(m_synthesisSegments.segments.size()) - 1;
    // Only the last row is renewed, not the whole list, as this runs on each pointer move while a
    // segment is drawn.
    RefreshRow(last);
    ShowSelectedSegment(last);
    view->update();
}

// Prepares a drag of one segment or of the boundary between two; a negative index stands for no
// segment on that side. The displayed range goes to the editor with the Tab flag, and stays 0 to 0
// without a view.
void CPageSynthe::BeginSegmentDrag(int first, int second, bool tab)
{
    CQuavelonView* view = View();
    uint32_t begin = 0, end = 0;
    if (view)
        view->GetDisplayRange(begin, end);
    CParameterSegmentEditor editor = Editor();
    editor.BeginSegmentDrag(first, second, tab, begin, end);
    KeepEditorState(editor);
    FillSegmentList();
    // On a shared boundary the second segment is the one scrolled to and selected, which matches
    // the choice in ShowResultingValues().
    const int row = second >= 0 ? second : first;
    if (m_lstSegments && row >= 0 && row < m_lstSegments->topLevelItemCount())
        m_lstSegments->scrollToItem(m_lstSegments->topLevelItem(row));
    ShowSelectedSegment(row);
    if (view)
        view->update();
}

// Applies a dragged duration. The press must already have put the segment's index in
// m_nDragIndex[0]; a negative index means that no drag is on.
void CPageSynthe::TrackMouseValues(int valueMs)
{
    CQuavelonView* view = View();
    if (!view || view->m_nDragIndex[0] < 0)
        return;
    uint32_t begin = 0, end = 0;
    view->GetDisplayRange(begin, end);
    CParameterSegmentEditor editor = Editor();
    editor.TrackMouseValues(view->m_nDragIndex[0], valueMs, Style(), begin, end);
    SetReadout(1227, QString::asprintf("%i ms", valueMs));
    // The full list is refilled because a drag armed with Tab can change more rows than the one
    // held.
    FillSegmentList();
    ShowSelectedSegment(view->m_nDragIndex[0]);
    view->update();
}

// Moves the dragged end or boundary to the pointer and shows the value reached. Either index may
// be negative, but not both, and neither may lie past the end of the list.
void CPageSynthe::ShowResultingValues(int first, int second)
{
    CQuavelonView* view = View();
    if (!view)
        return;
    const PointerValues p = ReadPointer(*view, m_pointerPos);
    const int n = int(m_synthesisSegments.segments.size());
    if ((first < 0 && second < 0) || first >= n || second >= n)
        return;
    const int type = m_synthesisSegments.segments[size_t(second >= 0 ? second : first)].Type;
    CParameterSegmentEditor editor = Editor();
    const QString readout = editor.ShowResultingValues(first, second, p, Style());
    if (IsFormantType(type)) {
        // The tables are indexed by the distance from SEGMENT_FORMANT1, which must stay within 0
        // to 3. The field numbers do not rise with the formant, so they cannot be computed:
        // distance 1 gives 1240, 1245 and 1924.
        static const int valueIds[] = {1237, 1240, 1239, 1238}, dbIds[] = {1242, 1245, 1244, 1243},
                         widthIds[] = {1246, 1924, 1248, 1247};
        const int f = type - SEGMENT_FORMANT1;
        // The segment is looked up after the editor has run, so the dB and Hz fields show what the
        // drag left in it.
        const SEGMENTITEM& s = m_synthesisSegments.segments[size_t(second >= 0 ? second : first)];
        SetReadout(valueIds[f], readout);
        SetReadout(dbIds[f], QString::asprintf("%i dB", s.FormantIntensityValue));
        SetReadout(widthIds[f], QString::asprintf("%u Hz", unsigned(s.FormantWidthValue)));
    } else {
        const int id = type <= SEGMENT_FZERO_REL ? 1229
                       : type == SEGMENT_INTENSITY ? 1230
                       : type == SEGMENT_PAUSE ? 1228
                                               : 1227;
        SetReadout(id, readout);
    }
    RefreshRow(first);
    RefreshRow(second);
    ShowSelectedSegment(second >= 0 ? second : first);
    view->update();
}

// Ends a drag in the editor and marks the work as modified once, rather than at each move. The
// view's drag indices are still set here; the mouse release clears them afterwards.
void CPageSynthe::FinishSegmentDrag()
{
    CParameterSegmentEditor editor = Editor();
    editor.FinishSegmentDrag();
    KeepEditorState(editor);
    FillSegmentList();
    SetReadout(1229, QString());
    MarkModified();
    if (CQuavelonView* view = View())
        view->update();
}

void CPageSynthe::SplitSegmentAtCursor(int index)
{
    CQuavelonView* view = View();
    if (!view)
        return;
    // A negative result means that nothing was split, and then the document is not marked as
    // modified; the list and pane are refreshed in either case.
    if (Editor().SplitSegmentAtCursor(index, ReadPointer(*view, m_pointerPos)) >= 0)
        MarkModified();
    FillSegmentList();
    view->update();
}

// Joins the two segments at a boundary. When the editor declines, the method leaves before any
// refresh or modification mark.
void CPageSynthe::MergeSegments(int first, int second)
{
    if (!Editor().MergeSegments(first, second))
        return;
    FillSegmentList();
    MarkModified();
    if (CQuavelonView* view = View())
        view->update();
}

void CPageSynthe::DeleteSegmentGroup(int index)
{
    if (!Editor().DeleteSegmentGroup(index))
        return;
    FillSegmentList();
    MarkModified();
    if (CQuavelonView* view = View()) {
        // Deleting a group shifts the segments behind it, so indices kept from before could point
        // to another segment or past the end.
        view->m_nDragIndex[0] = view->m_nDragIndex[1] = -1;
        view->update();
    }
}

// Steps the line width kept for the current type, within 1 to 20: at 20 a further step up stays at
// 20. The current type is used as an array index and must be valid.
void CPageSynthe::StepFormantBandwidth(int step)
{
    m_nWidthStep = std::clamp(m_nWidthStep + step, 1, 20);
    m_nTypeWidth[size_t(m_nCurrentType)] = m_nWidthStep;
    if (m_widthEdit) {
        // The blocker keeps setValue() from sending the change signal, which would report the
        // page's own step as if the user had typed it.
        const QSignalBlocker block(m_widthEdit);
        m_widthEdit->setValue(m_nWidthStep);
    }
    // While a segment is drawn it is tracked again at the last pointer position, so that the step
    // shows without a mouse move.
    if (CQuavelonView* view = View(); view && view->Creating)
        TrackMouseSegment();
}

void CPageSynthe::StepFormantIntensity(int step)
{
    m_nIntensityStep = std::clamp(m_nIntensityStep + step, 0, 60);
    // The limits are 0 to 60 for the step itself, but only a formant type has a slot to keep it
    // in; for another type the subtraction would give an index outside the array.
    if (IsFormantType(m_nCurrentType))
        m_nFormantIntensity[size_t(m_nCurrentType - SEGMENT_FORMANT1)] = m_nIntensityStep;
    if (m_formantIntensityEdit) {
        const QSignalBlocker block(m_formantIntensityEdit);
        m_formantIntensityEdit->setValue(m_nIntensityStep);
    }
    if (CQuavelonView* view = View(); view && view->Creating)
        TrackMouseSegment();
}

// Shows Fo and intensity of a column and, if glissandos are shown, the glissando of the segment
// under the pointer. That segment is found from m_pointerPos, not from the column, so the caller
// must store the position first.
void CPageSynthe::ShowSegmentValues(int column)
{
    CQuavelonView* view = View();
    if (!view)
        return;
    SetReadout(1225, QString::asprintf("%u Hz", unsigned(view->ShownColumnFZero(column))));
    const auto& columns = view->ScreenColumns();
    // A column outside the screen's columns reads as 0 dB; the sign is tested first, as the cast
    // would turn a negative column into a huge index.
    const int db = column >= 0 && size_t(column) < columns.size() ? columns[size_t(column)].ColumnIntensity : 0;
    SetReadout(1226, QString::asprintf("%i dB", db));
    if (!m_bShowGlissando)
        return;
    const SegmentHit hit = view->HitTestSegmentItem(m_pointerPos.x(), m_pointerPos.y(), true);
    const int index = hit.first >= 0 ? hit.first : hit.second;
    const auto& segs = m_synthesisSegments.segments;
    if (index < 0 || size_t(index) >= segs.size())
        return;
    const SEGMENTITEM& s = segs[size_t(index)];
    const IMarkerPageLink* marker = Link<IMarkerPageLink>();
    // The link is held as const while GlissandoConstant() is called on a non-const object, hence
    // the cast. Without a marker page the constant is 0.
    const int k = marker ? const_cast<IMarkerPageLink*>(marker)->GlissandoConstant() : 0;
    const CQuavelonDoc* doc = Doc();
    // The whole list is passed with the segment's own sample range and end values; 22050 serves as
    // the rate when there is no document.
    const SynthesizedGlissando g =
        ComputeSynthesizedGlissando(segs, uint32_t(s.StartSampleIndex), uint32_t(s.EndSampleIndex), s.StartValue,
                                    s.EndValue, doc ? doc->m_audio.m_nSampleRate : 22050, k);
    SetReadout(1249, QString::asprintf("%u/%u", unsigned(g.glissando), unsigned(g.threshold)));
}

// Returns true when the page has used up the press and false when the pane should go on with it.
// The tests run from the right button through the modifiers and the margin to the edit mode, where
// 1 draws by a menu and 2 edits by dragging.
bool CPageSynthe::OnAnalysisMousePress(CQuavelonView& view, const PaneMouseEvent& event)
{
    FollowActiveDocument();
    const QPoint pos = event.pos;
    m_pointerPos = pos;
    if (event.button == Qt::RightButton) {
        // The page's own edit first (the segment being drawn goes, a shared boundary merges, a
        // synthesis mark goes, or the Delete menu over any other item); then the pane goes on as
        // after every right press: the selection is cleared and the playback stops. With Ctrl held
        // the page does nothing of its own.
        if (event.ctrl())
            return false;
        view.setFocus();
        if (view.Creating) {
            DeleteLastSegment();
            view.Creating = 0;
            return false;
        }
        const SegmentHit hit = view.HitTestSegmentItem(pos.x(), pos.y(), m_bShowBoundaries != 0);
        if (hit.kind == SEGMENT_HIT_JUNCTION || hit.kind == 3) {
            MergeSegments(hit.first, hit.second);
        } else if (hit.kind == SEGMENT_HIT_MARK) {
            // The time segments were made for the old marks.
            if (DeleteTimeSegments()) {
                FillSegmentList();
                MarkModified();
            }
            // For a mark, hit.first counts the marks and not the segments, so it goes to the Align
            // page and not to a segment method.
            if (IAlignPageLink* align = Link<IAlignPageLink>())
                align->DeleteMarker(hit.first);
            view.update();
        } else if (hit.first >= 0 || hit.second >= 0) {
            QMenu menu(&view);
            QAction* del = menu.addAction(QStringLiteral("Delete"));
            menu.addAction(QStringLiteral("Cancel"));
            // A menu closed without a choice returns null, which differs from the Delete action,
            // so the group stays.
            if (menu.exec(event.globalPos) == del)
                DeleteSegmentGroup(hit.first >= 0 ? hit.first : hit.second);
        }
        return false;
    }
    if (event.button != Qt::LeftButton || event.ctrl() || event.shift())
        return false;
    if (pos.x() < view.LeftMargin())
        return false;
    // The press shows the time under the pointer and, inside the curve area, the column's values.
    ShowCursorTime(view.m_nCursorSample);
    const int column = PointerColumn(view, pos.x());
    if (pos.x() < view.LeftMargin() + view.Geometry().CurveWidth) {
        ShowSegmentValues(column);
        const auto& columns = view.ScreenColumns();
        if (IAnnotationPageLink* annotation = Link<IAnnotationPageLink>();
            annotation && column >= 0 && size_t(column) < columns.size())
            annotation->OnDisplayColumnClick(columns[size_t(column)]);
    }
    if (m_nEditMode == 1) {
        QMenu menu(&view);
        QAction* begin = nullptr;
        QAction* cont = nullptr;
        QAction* end = nullptr;
        if (!view.Creating) {
            begin = menu.addAction(QStringLiteral("&Begin \tB"));
        } else {
            cont = menu.addAction(QStringLiteral("&Continue\tB"));
            end = menu.addAction(QStringLiteral("E&nd \tN"));
        }
        QAction* chosen = menu.exec(view.mapToGlobal(pos + QPoint(5, 5)));
        // The test for null comes first because the entries not offered are null too: a dismissed
        // menu would otherwise equal begin or cont and start a segment. Begin and Continue send
        // the same command.
        if (chosen && (chosen == begin || chosen == cont))
            view.OnCreationCommand(ID_SEGMENT_BEGIN, 0);
        else if (chosen && chosen == end)
            view.OnCreationCommand(ID_SEGMENT_END, 0);
        return true;
    }
    // Dragging belongs to mode 2 and has to wait until the open segment is ended or dropped.
    if (m_nEditMode != 2 || view.Creating)
        return false;
    const SegmentHit hit = view.HitTestSegmentItem(pos.x(), pos.y(), m_bShowBoundaries != 0);
    switch (hit.kind) {
    case SEGMENT_HIT_GROUP_START:
    case SEGMENT_HIT_END:
    case 3:
    case SEGMENT_HIT_JUNCTION:
    case SEGMENT_HIT_DURATION:
        ShowValuesAtCursor(column);
        // The indices and m_nDrag outlive this press: each later move reads them to know what is
        // dragged.
        view.m_nDragIndex[0] = hit.first;
        view.m_nDragIndex[1] = hit.second;
        // 2 drags a duration, read from the pointer's height in ms; 1 drags an end or a boundary,
        // with its value.
        m_nDrag = hit.kind == SEGMENT_HIT_DURATION ? 2 : 1;
        BeginSegmentDrag(hit.first, hit.second, hit.kind == SEGMENT_HIT_DURATION && m_bTabArmed);
        // Tab counts for one drag only, and is used up even if this drag is not one of a duration.
        m_bTabArmed = false;
        return true;
    case SEGMENT_HIT_MARK:
        // A synthesis mark is taken: the time segments made for the marks as they are go, no
        // segment drag is left pending, and the Time curve is drawn again. The mark follows the
        // pointer while the button is held.
        EndSynthesisDrag(view, 4);
        EndSynthesisDrag(view, 0);
        // Holds the index of the mark until the button is released; -1 means that no mark is
        // dragged.
        m_nMarkDrag = hit.first;
        view.update();
        return true;
    case SEGMENT_HIT_BODY:
        SplitSegmentAtCursor(hit.first);
        // A next segment without Start continues the same group, so the two share a boundary, and
        // the press goes on as a drag of it. After a split of segment 4 this is the boundary
        // between 4 and 5.
        if (hit.first + 1 < int(m_synthesisSegments.segments.size()) &&
            !m_synthesisSegments.segments[size_t(hit.first) + 1].Start) {
            view.m_nDragIndex[0] = hit.first;
            view.m_nDragIndex[1] = hit.first + 1;
            m_nDrag = 1;
            BeginSegmentDrag(hit.first, hit.first + 1, false);
        }
        return true;
    default:
        return false;
    }
}

// Kind 4 removes the time segments and leaves the drag indices as they are; kinds 0 and 2 only
// reset the indices; other kinds do nothing.
void CPageSynthe::EndSynthesisDrag(CQuavelonView& view, int kind)
{
    if (kind == 4) {
        if (DeleteTimeSegments()) {
            FillSegmentList();
            view.update();
            MarkModified();
        }
        return;
    }
    if (kind == 0 || kind == 2) {
        // No segment drag goes on past a press: the drag indices are only let go (a group left at
        // a stale index is not deleted).
        view.m_nDragIndex[0] = view.m_nDragIndex[1] = -1;
    }
}

// Carries on what the press began. A mark drag is tested before a segment drag, and both need the
// left button to be still down.
bool CPageSynthe::OnAnalysisMouseMove(CQuavelonView& view, const PaneMouseEvent& event)
{
    if (m_nMarkDrag >= 0 && (event.buttons & Qt::LeftButton)) {
        // The mark taken in Edit mode moves to the sample under the pointer, as long as the pane
        // holds no selection of some width.
        m_pointerPos = event.pos;
        view.m_nCursorSample = view.PixelToSample(event.pos.x());
        CQuavelonDoc* doc = Doc();
        if (doc && !view.HasPaneSelection() && size_t(m_nMarkDrag) < doc->m_audio.SegmentationMarks.size()) {
            // A copy and not a reference, since the move can reorder the marks and a reference
            // would then show another one.
            const SEGMENTATION moved = doc->m_audio.SegmentationMarks[size_t(m_nMarkDrag)];
            view.MoveMarkToCursor(m_nMarkDrag);
            // The marks are kept in time order: the index follows the mark.
            const auto& marks = doc->m_audio.SegmentationMarks;
            // The mark is known again by its new position together with its layer, start and end,
            // as two marks may share a position. If it passes its right neighbour, index 3 becomes
            // 4, and the next move must use 4.
            for (size_t i = 0; i < marks.size(); ++i)
                if (uint32_t(marks[i].position) == view.m_nCursorSample && marks[i].layer == moved.layer &&
                    marks[i].start == moved.start && marks[i].end == moved.end) {
                    m_nMarkDrag = int(i);
                    break;
                }
        }
        ShowCursorTime(view.m_nCursorSample);
        return true;
    }
    if (!m_nDrag || !(event.buttons & Qt::LeftButton))
        return false;
    m_pointerPos = event.pos;
    view.m_nCursorSample = view.PixelToSample(event.pos.x());
    // Durations follow the pointer's height alone; ends and boundaries need the full pointer
    // position, which ShowResultingValues() takes from m_pointerPos.
    if (m_nDrag == 2)
        TrackMouseValues(ReadPointer(view, event.pos).scaleMs);
    else
        ShowResultingValues(view.m_nDragIndex[0], view.m_nDragIndex[1]);
    ShowCursorTime(view.m_nCursorSample);
    return true;
}

bool CPageSynthe::OnAnalysisMouseRelease(CQuavelonView& view, const PaneMouseEvent& event)
{
    if (event.button == Qt::LeftButton && m_nDrag) {
        m_nDrag = 0;
        // The drag is finished before the indices are cleared, and the release is used up, so the
        // pane does nothing more with it.
        FinishSegmentDrag();
        view.m_nDragIndex[0] = view.m_nDragIndex[1] = -1;
        return true;
    }
    if (event.button == Qt::LeftButton && m_nMarkDrag >= 0) {
        // The mark is let go with the Time curve shown; the pane then ends the selection and
        // plays it as after any release.
        m_nMarkDrag = -1;
        view.DraggedMark = -1;
        view.m_nDragIndex[0] = view.m_nDragIndex[1] = -1;
        view.TimeOn = 1;
        m_bReleaseWithShift = false;
        view.update();
        return false;
    }
    if (event.button == Qt::LeftButton)
        m_bReleaseWithShift = event.shift();
    if (event.button == Qt::LeftButton && event.shift()) {
        // The flag is raised only for the length of UpdateTypeButtons(), so that this one call
        // sees a release with Shift; left set, it would affect later calls too.
        m_bShiftRelease = 1;
        UpdateTypeButtons();
        m_bShiftRelease = 0;
        MarkModified();
    }
    return false;
}

// Follows the pointer when it moves over the pane. The position is stored first because the
// segment readout and the tracking of an open segment read it from the member.
void CPageSynthe::OnAnalysisPointer(CQuavelonView& view, const PaneMouseEvent& event)
{
    m_pointerPos = event.pos;
    const int column = PointerColumn(view, event.pos.x());
    ShowCursorTime(view.m_nCursorSample);
    ShowValuesAtCursor(column);
    ShowSegmentValues(column);
    if (view.Creating)
        TrackMouseSegment();
}

// Returns false for keys the page does not use, which includes Esc when no segment is open and Del
// with no segment under the pointer.
bool CPageSynthe::OnAnalysisKey(CQuavelonView& view, int key, Qt::KeyboardModifiers modifiers)
{
    FollowActiveDocument();
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    switch (key) {
    case Qt::Key_Escape:
        if (!view.Creating)
            return false;
        DeleteLastSegment();
        view.Creating = 0;
        return true;
    case Qt::Key_Delete: {
        // Del acts on the item under the last known pointer position, not on the row selected in
        // the list, and boundaries are tested even when they are not shown.
        const SegmentHit hit = view.HitTestSegmentItem(m_pointerPos.x(), m_pointerPos.y(), true);
        const int index = hit.first >= 0 ? hit.first : hit.second;
        if (index < 0)
            return false;
        DeleteSegmentGroup(index);
        return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
        StepFormantBandwidth(key == Qt::Key_Up ? 1 : -1);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        StepFormantIntensity(key == Qt::Key_Right ? 1 : -1);
        return true;
    case Qt::Key_Tab:
        // The next drag of a time segment takes every time segment on screen.
        m_bTabArmed = true;
        return true;
    default:
        return false;
    }
}

// The time segments are removed before the Align page places the mark. Without that page the press
// is reported as not handled.
bool CPageSynthe::OnAnalysisCtrlPress(CQuavelonView& view, const PaneMouseEvent& event)
{
    FollowActiveDocument();
    // A new mark makes the time segments (made for the old marks) go, as long as the press does
    // not grab a mark already there.
    if (event.button == Qt::LeftButton && view.HitTestSegmentationMark(event.pos.x()) < 0 &&
        event.pos.x() >= view.LeftMargin())
        if (DeleteTimeSegments())
            FillSegmentList();
    IAlignPageLink* align = Link<IAlignPageLink>();
    return align && align->PlacePaneMark(view, event, true);
}
