// Segment editing in the layer pane: the left-button press, move and release on the rows (select a
// segment, toggle its star mark, drag its boundaries with the coincident ones of other layers), the
// right-button context menu, the segment commands and their keys.
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "analysis/audio_buffer_segmentation.h"
#include "annotation/stress_group_layers.h"
#include "app/media_loading.h"
#include "app/ui/active_panes.h"
#include "app/ui/layer_title_undo.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/links/color_link.h"
#include "app/ui/links/layer_dialogs_link.h"
#include "app/ui/links/layer_properties_link.h"
#include "app/ui/links/lexicon_link.h"
#include "app/ui/links/smoothing_link.h"
#include "app/ui/links/statistics_link.h"
#include "app/ui/links/table_link.h"
#include "app/ui/links/follow_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/setup_page.h"
#include "app/ui/setup_sheet.h"
#include "app/ui/split_frame.h"
#include "app/ui/quavelon_view.h"
#include "layers/segment_rules.h"
#include "layers/ui/layer_pane.h"
#include "platform/message_box.h"

namespace {
// OnRButtonDown shows this text after a right press on a row when no segment was hit and neither
// pane has a selection to make one from.
const QString kMsgNoBlockOrFile =
    QStringLiteral("Error: no block defined in the analysis (top) window or error in the file!");
const QString kMsgSplitSeparator =
    QStringLiteral("Please insert one single separation character $ inside the text to split!");
// Both ways of moving a boundary, the mouse drag and the Alt+arrow keys, hand this limit to
// CBoundaryDrag::Step, so a change here affects both alike.
constexpr double kMinimumDragDuration = 0.020;

// The layers of the shown rows, their link flags and the coincidence rules of a boundary move.
CBoundaryDrag::Context BoundaryDragContext(const CWaveView& pane)
{
    // The context is built afresh at each grab, so a link flag, the synchronisation setting or a
    // row order changed between two drags takes effect with the next one.
    CBoundaryDrag::Context context;
    // Entry r is the layer of shown row r. The link flags below are indexed by layer instead, so
    // the two vectors must not be mixed up.
    for (int r = 0; r < pane.ShownRows(); ++r)
        context.rowLayers.push_back(pane.LayerOfRow(r));
    context.link.resize(CLayerPaneModel::LAYER_COUNT);
    for (int l = 0; l < CLayerPaneModel::LAYER_COUNT; ++l)
        context.link[size_t(l)] = pane.m_layers[size_t(l)].Link;
    context.syncSegments = pane.m_bSyncSegments != 0;
    context.deltaLockMs = pane.m_nDeltaLock;
    return context;
}

// The services of the pages, while a main frame shows them.
template <class T> T* FrameLink()
{
    // Without a main frame the result is null, so each caller tests it before use. Code that must
    // also work without a frame, such as OnCreateFromSelection, asks Link directly.
    return GetMainFrame() ? Link<T>() : nullptr;
}

ITablePageLink* TablesPage()
{
    return FrameLink<ITablePageLink>();
}

// The division of a segment splits at the vowels the Tables page knows.
bool IsIpaVowel(const QString& phone)
{
    // Segments can be divided only with help from the Tables page: without its service no phone
    // counts as a vowel. CSegmentEdit::Divide receives this function as its test.
    ITablePageLink* tables = Link<ITablePageLink>();
    return tables && tables->IsVowelPhone(phone);
}
} // namespace

// Access to the tables.

CLayerBank* CLayerPane::LiveBank()
{
    // The pointer leads into the document's own audio data, not to a copy. It is null without a
    // document; callers that have passed HasCurrentSegment dereference it directly, because that
    // test implies a document.
    return m_pDocument ? &m_pDocument->m_audio.LayerTables : nullptr;
}

// There is one undo copy of all layers, so each fill replaces the one before. Whoever fills it
// must also set m_bUndoBankFilled, or OnUndoLayerEdit returns without restoring anything.
CLayerBank* CLayerPane::UndoBank()
{
    return m_pDocument ? &m_pDocument->m_audio.UndoLayerTables : nullptr;
}

// Returns the live table, so writing through the pointer changes the document at once. It is null
// without a document or when the current layer lies outside 0 to LAYER_COUNT - 1.
CLayerTable* CLayerPane::CurrentTable()
{
    if (!m_pDocument || m_nCurrentLayer < 0 || m_nCurrentLayer >= LAYER_COUNT)
        return nullptr;
    return &m_pDocument->m_audio.LayerTables[m_nCurrentLayer];
}

// This is the guard of nearly all segment commands. A true result means that the document exists,
// the layer is in range and the index is valid, which is why the code after it uses m_pDocument
// and CurrentTable() without further tests.
bool CLayerPane::HasCurrentSegment()
{
    const CLayerTable* table = CurrentTable();
    return table && m_nCurrentSegment >= 0 && m_nCurrentSegment < table->GetSize();
}

// The common end of a table edit. The order matters: the layers are sorted first, then the current
// index is checked against the new size, then the segment's rectangle is looked up from that
// index, and the rows are repainted last.
void CLayerPane::AfterTableEdit()
{
    if (m_pDocument)
        m_pDocument->SetModifiedFlag();
    ResortLayers();
    // Only the range is checked. After a sort the index may stand for a different segment, so a
    // caller that must keep a particular one has to find it again, as OnCreateFromSelection does.
    if (const CLayerTable* table = CurrentTable()) {
        if (m_nCurrentSegment >= table->GetSize())
            m_nCurrentSegment = -1;
    }
    // A null rectangle also switches off the hover handling in MoveOverRows, so no edge of a
    // vanished segment can be picked up.
    if (!GetSegmentRect(m_nCurrentRow, m_nCurrentSegment, m_rcCurrentSegment))
        m_rcCurrentSegment = QRect();
    RedrawLayerRows();
}

void CLayerPane::AlignmentResync()
{
    if (ITablePageLink* page = TablesPage())
        page->RebuildLayerSegmentation(m_nDialogLayer, 1);
    // The aligned text shown in the text window is made again from the edited layers.
    if (auto* align = FrameLink<IAlignPageLink>())
        align->RegenerateShownAlignedText();
}

std::vector<ROWLAYOUT> CLayerPane::CurrentRowLayouts()
{
    // The model and the shown range are brought up to date before anything is laid out, and the
    // rows are remapped before LayerOfRow is asked. With an older state the hit tests on the
    // returned boxes would not match the screen.
    SyncModel();
    m_nShownBegin = m_nFirstSample;
    m_nShownEnd = m_nFirstSample + m_nShownWidth;
    int64_t begin = 0, end = 0;
    GetUpperPaneRange(begin, end);
    RemapVisibleRows();
    std::vector<ROWLAYOUT> rows;
    // Without a document the rows are still laid out, with no segments. The object is static
    // because the loop binds a reference to it.
    static const CLayerTable kEmpty;
    for (int r = 0; r < ShownRows(); ++r) {
        const int layer = LayerOfRow(r);
        // The first row without a layer ends the list, so the result can be shorter than
        // ShownRows().
        if (layer < 0)
            break;
        const CLayerTable& table = m_pDocument ? m_pDocument->m_audio.LayerTables[layer] : kEmpty;
        rows.push_back(LayoutLayerRow(*this, r, table, begin, end));
    }
    return rows;
}

double CLayerPane::TimeAtX(int x) const
{
    const int L = m_geometry.L();
    // At least 1, because the width is a divisor below and the upper bound of the clamp.
    const int W = std::max(1, m_geometry.P());
    int64_t begin = m_nShownBegin, end = m_nShownEnd;
    // GetUpperPaneRange is not const and takes both limits by reference, so what it leaves in them
    // is the range the pixels are mapped to.
    const_cast<CLayerPane*>(this)->GetUpperPaneRange(begin, end);
    // A mirrored axis runs from the strip's right edge.
    const int offset = std::clamp(m_bRightToLeft ? m_geometry.R() - x : x - L, 0, W);
    // Multiplying before dividing keeps the precision. With a range of 16000 to 48000, a width of
    // 1000 and an offset of 250 the sample is 16000 + 32000 * 250 / 1000 = 24000, which is 1.5 s
    // at 16000 samples per second.
    const int64_t sample = begin + (end - begin) * offset / W;
    return double(std::max<int64_t>(0, sample)) / Rate();
}

void CLayerPane::ShowSegmentCursors()
{
    if (!HasCurrentSegment())
        return;
    // Segment times are stored as text, so they are read and converted to samples at the
    // document's rate each time. CurrentTable() can be dereferenced here because HasCurrentSegment
    // has just passed.
    const TABLEITEM& item = (*CurrentTable())[m_nCurrentSegment];
    const uint32_t rate = m_pDocument->m_audio.m_nSampleRate;
    SetAnalysisSegmentCursors(TimeToSample(ReadTimeText(item.start), rate),
                              TimeToSample(ReadTimeText(item.end), rate));
}

void CLayerPane::SelectListLine(int row, int segment)
{
    if (ITablePageLink* page = TablesPage())
        page->SelectLayerListLine(row, segment);
}

void CLayerPane::ClearListSelections(int row)
{
    if (ITablePageLink* page = TablesPage())
        page->ClearOtherListSelections(row);
}

// The pages that follow the segment pressed: the Annotation page takes its range, the Synthesis page
// (when in front) drops the time segments made for the former segment, and the Align page's text window
// selects its text when it is another segment.
static void PressedSegmentToPages(const CQuavelonDoc& doc, int layer, int segment, bool newSegment)
{
    // The layer and the segment are used as indices without a check, so the caller must pass a
    // segment that was really hit.
    const TABLEITEM& item = doc.m_audio.LayerTables[layer][segment];
    const uint32_t rate = doc.m_audio.m_nSampleRate;
    if (auto* annotation = FrameLink<IAnnotationRangeLink>())
        annotation->SetSegmentRange(TimeToSample(ReadTimeText(item.start), rate),
                                    TimeToSample(ReadTimeText(item.end), rate));
    if (auto* synthe = FrameLink<ISyntheSegmentPressLink>())
        synthe->OnLayerSegmentPressed();
    if (newSegment)
        if (auto* align = FrameLink<IAlignModeLink>())
            align->SelectSegmentText(layer, segment);
}

// Press, move and release on the rows.

void CLayerPane::PressOnRows(const QPoint& p, Qt::KeyboardModifiers modifiers)
{
    // What a former drag left behind is dropped first. A stale m_nDragEdge would let the next move
    // or Escape act on a boundary that this press did not grab.
    m_bBoundaryGrabbed = false;
    m_nDragEdge = 0;
    m_drag.Clear();
    // A press in the margin returns before the current segment is touched and before
    // m_bRowButtonHeld is set, so the selection stays and the matching release does nothing.
    if (p.x() < m_geometry.L() && p.y() < m_geometry.A()) {
        // The label margin: the layer properties, on their tab of the colour sheet.
        if (auto* colours = Link<IColorPageLink>())
            colours->ShowColorInnerPage(QStringLiteral("CPageColorLayer"));
        return;
    }
    const std::vector<ROWLAYOUT> rows = CurrentRowLayouts();
    // Kept because the current row is cleared on the next line, while the row that loses its
    // highlight still has to be repainted at the end.
    const int oldRow = m_nCurrentRow;
    // Cleared before the hit test, so a press that meets no row leaves nothing current.
    // m_nPreviousRow and m_nPreviousSegment keep the former segment for the comparison below.
    m_nCurrentRow = m_nCurrentLayer = m_nCurrentSegment = -1;
    m_rcCurrentSegment = QRect();
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    for (const ROWLAYOUT& row : rows) {
        if (!row.rect.contains(p))
            continue;
        m_nCurrentRow = row.row;
        m_nCurrentLayer = row.layer;
        m_nDialogLayer = row.layer;
        // The pointer stays in the row while the button is held.
        m_rcConfine = QRect(QPoint(m_geometry.L(), row.row * m_geometry.rowHeight + 1),
                            QPoint(m_geometry.R(), (row.row + 1) * m_geometry.rowHeight - 1));
        // The active page follows the row (the Tables page shows its list or gives its layer to the
        // query; the layer properties select the layer's line).
        if (CSetupPage* page = CSetupPage::Active())
            page->OnLayerRowPressed(*this, row.row, row.layer);
        // The Text page works on the layer pressed, whichever page is in front.
        if (auto* text = FrameLink<ITextLayerLink>())
            text->SelectPaneLayer(*this, row.row, row.layer);
        if (auto* dialogs = Link<ILayerDialogsLink>()) {
            dialogs->LabelEditorSelectRow(*this, row.row);
            dialogs->TagDialogSelectLayer(*this, row.layer);
        }
        // The Smoothing page transfers its segments into the layer last chosen here.
        if (auto* smoothing = FrameLink<ISmoothingPageLink>(); smoothing && m_pDocument)
            smoothing->SelectTransferLayer(*m_pDocument, row.layer);
        // Only the line of the segment hit stays selected in the row's list, and the line of the
        // segment current before leaves the list of its row.
        SelectListLine(row.row, -1);
        // The former row may no longer be shown after the number of rows was reduced, hence the
        // test against ShownRows().
        if (m_nPreviousRow >= 0 && m_nPreviousRow != row.row && m_nPreviousRow < ShownRows())
            SelectListLine(m_nPreviousRow, -1);
        // Only x is compared, as the row's rectangle has already settled y. Both borders count as
        // inside, and the first box that matches wins, so two boxes sharing a pixel give the
        // earlier one.
        for (const SEGMENTBOX& box : row.boxes) {
            if (p.x() < box.box.left() || p.x() > box.box.right())
                continue;
            m_nLastSegmentLayer = row.layer;
            // Shift alone toggles the star mark and selects nothing. The undo copy is taken before
            // the text changes, and the early return comes before m_bRowButtonHeld is set, so this
            // press can neither start a drag nor trigger the work of ReleaseOnRows.
            if (shift && !ctrl) {
                CLayerTable& table = *CurrentTable();
                *UndoBank() = *LiveBank();
                m_pDocument->m_audio.m_bUndoBankFilled = true;
                table[box.segment].text = CSegmentEdit::ToggleStarMark(table[box.segment].text);
                m_nCurrentSegment = -1;
                AfterTableEdit();
                InvalidateLayerRow(oldRow);
                return;
            }
            // Must be worked out before the two previous members are overwritten below. A second
            // press on the same segment gives false, and the Align page is then not asked to
            // select the text again.
            const bool newSegment = m_nPreviousRow != row.row || m_nPreviousSegment != box.segment;
            m_nCurrentSegment = box.segment;
            m_rcCurrentSegment = box.box;
            SelectListLine(row.row, box.segment);
            PressedSegmentToPages(*m_pDocument, row.layer, box.segment, newSegment);
            ShowSegmentCursors();
            if (auto* dialogs = Link<ILayerDialogsLink>())
                dialogs->LabelEditorShowSegmentText(*this);
            m_nPreviousRow = m_nCurrentRow;
            m_nPreviousSegment = m_nCurrentSegment;
            break;
        }
        InvalidateLayerRow(oldRow);
        InvalidateLayerRow(m_nCurrentRow);
        // Set for a press between two segments as well, so the release still runs through
        // ReleaseOnRows, which then stops at its HasCurrentSegment test.
        m_bRowButtonHeld = true;
        // With m_bLockText set a segment can still be selected, but its boundaries cannot be
        // grabbed.
        if (m_nCurrentSegment >= 0 && !m_bLockText) {
            m_bBoundaryGrabbed = true;
            const QRect r = m_rcCurrentSegment;
            // An edge is caught within 20 pixels, and only while it lies inside the strip. The
            // left edge is tested first: in a box from 100 to 115 a press at 112 is 12 pixels from
            // the left and takes edge 1.
            if (std::abs(p.x() - r.left()) <= 20 && r.left() >= m_geometry.L()) {
                m_nDragEdge = 1;
                BeginBoundaryDrag(m_nCurrentRow, m_nCurrentLayer, m_nCurrentSegment, 1);
            } else if (std::abs(p.x() - r.right()) <= 20 && r.right() <= m_geometry.R()) {
                m_nDragEdge = 3;
                BeginBoundaryDrag(m_nCurrentRow, m_nCurrentLayer, m_nCurrentSegment, 3);
            }
            if (m_nDragEdge)
                setCursor(Qt::SizeHorCursor);
        }
        return;
    }
    InvalidateLayerRow(oldRow);
}

void CLayerPane::BeginBoundaryDrag(int row, int layer, int segment, int edge)
{
    CLayerBank* live = LiveBank();
    if (!live)
        return;
    const CBoundaryDrag::Context context = BoundaryDragContext(*this);
    Q_UNUSED(layer);
    // Read from the application because the press modifiers are not passed in. On the way from
    // PressOnRows Shift arrives here only together with Ctrl, since Shift alone has already
    // toggled the star mark.
    const bool shift = QApplication::keyboardModifiers() & Qt::ShiftModifier;
    m_drag.Begin(*live, context, row, segment, edge, m_bRightToLeft != 0, shift);
    // A full copy of all layers, as a drag may move boundaries in other linked layers too.
    // CancelBoundaryDrag puts it back.
    m_dragStartBank = *live;
    m_bDragChanged = false;
}

int CLayerPane::ApplyBoundaryDrag(int row, int segment, int x)
{
    // Returns 1 for an accepted step but also when there is nothing to move; 0 means only that
    // CBoundaryDrag refused the step.
    if (row < 0 || segment < 0)
        return 1;
    CLayerTable* table = CurrentTable();
    if (!table || segment >= table->GetSize())
        return 1;
    // An edge dragged onto the strip's edge keeps its stored time.
    double t = 0;
    // Away from the strip's edges the time under the pointer is used, capped at the length of the
    // sound so that a boundary cannot pass its end.
    const bool onEdge = x <= m_geometry.L() || x >= m_geometry.R();
    if (onEdge)
        t = ReadTimeText(m_drag.Edge() == 1 ? (*table)[segment].start : (*table)[segment].end);
    else
        t = std::min(TimeAtX(x), double(SoundFrames()) / Rate());
    const bool accepted = m_drag.Step(*LiveBank(), *UndoBank(), t, t, kMinimumDragDuration);
    // Only an accepted step sets m_bDragChanged, and ReleaseOnRows needs that flag to run
    // AfterTableEdit. Until then the rows are merely redrawn, so sorting and the document's
    // modified mark wait for the release.
    if (accepted) {
        m_pDocument->m_audio.m_bUndoBankFilled = true;
        m_bDragChanged = true;
        // The rectangle has to follow each step, because MoveOverRows compares the next pointer
        // position with it.
        if (!GetSegmentRect(m_nCurrentRow, m_nCurrentSegment, m_rcCurrentSegment))
            m_rcCurrentSegment = QRect();
        ShowSegmentCursors();
        // The active page follows the moved segments (the Tables page shows their new times).
        if (CSetupPage* page = CSetupPage::Active())
            for (const ADJUSTITEM& moved : m_drag.Items())
                if (const int layer = LayerOfRow(moved.row);
                    layer >= 0 && moved.segment >= 0 && moved.segment < (*LiveBank())[layer].GetSize())
                    page->OnLayerBoundaryMoved(*this, moved.row, moved.segment);
        // The drag has put the Tables page in front; the Text page hears of the move all the same.
        if (auto* text = FrameLink<ITextLayerLink>())
            text->PaneBoundaryMoved(*this, m_nCurrentRow, m_nCurrentSegment);
        RedrawLayerRowsQuick();
    } else {
        setCursor(Qt::ArrowCursor);
    }
    return accepted ? 1 : 0;
}

void CLayerPane::ShowDragOnTablesPage()
{
    // The moving times are shown on the list page of the dragged row.
    ITablePageLink* page = TablesPage();
    if (!page)
        return;
    // The row is put back after the page change, so whatever showing the page does to the current
    // row cannot redirect the drag.
    const int row = m_nCurrentRow;
    page->ShowTablesPage();
    m_nCurrentRow = row;
    // The inner pages of the Tables page are numbered like the rows here. The comparison avoids
    // opening the same list again at every mouse move.
    if (page->ActiveInnerPage() != row)
        page->ShowLayerListPage(row);
    // Escape still reaches the drag.
    setFocus();
}

void CLayerPane::CancelBoundaryDrag()
{
    // Without a grabbed edge m_dragStartBank may hold the layers of some earlier drag, so
    // restoring it would discard later edits.
    if (!m_nDragEdge || !m_pDocument)
        return;
    *LiveBank() = m_dragStartBank;
    *UndoBank() = m_dragStartBank;
    // Both banks now hold the state at the grab, so an undo right after Escape changes nothing in
    // the tables.
    m_pDocument->m_audio.m_bUndoBankFilled = true;
    m_nDragEdge = 0;
    m_drag.Clear();
    // The button is still down at this point. With the edge and this flag cleared, further moves
    // are ignored and the release does not treat the cancelled drag as an edit.
    m_bDragChanged = false;
    if (!GetSegmentRect(m_nCurrentRow, m_nCurrentSegment, m_rcCurrentSegment))
        m_rcCurrentSegment = QRect();
    setCursor(Qt::ArrowCursor);
    RefreshLayerLists();
}

void CLayerPane::MoveOverRows(const QPoint& p, Qt::MouseButtons buttons)
{
    // Boundaries move only along x, so a purely vertical movement is skipped and causes neither a
    // drag step nor a new hover test.
    if (p.x() == m_nLastPointerX)
        return;
    m_nLastPointerX = p.x();
    if ((buttons & Qt::LeftButton) && m_bRowButtonHeld) {
        // Steps are taken only while the pointer is within 40 pixels of the segment. For a box
        // reaching from 200 to 300 a jump to x = 345 is ignored, but the edge stays grabbed and
        // the drag goes on once the pointer is back in reach.
        if (m_nDragEdge && HasCurrentSegment() && m_rcCurrentSegment.adjusted(-40, -40, 40, 40).contains(p)) {
            ShowDragOnTablesPage();
            ApplyBoundaryDrag(m_nCurrentRow, m_nCurrentSegment, p.x());
        }
        return;
    }
    // Hovering is followed only with no button down and with a current segment on screen.
    if (buttons != Qt::NoButton || m_rcCurrentSegment.isNull())
        return;
    if (!m_rcCurrentSegment.adjusted(-40, -40, 40, 40).contains(p)) {
        m_nHoverEdge = 0;
        unsetCursor();
        return;
    }
    // The hover zone is 10 pixels, narrower than the 20 of a press, and again the left edge has
    // priority. The result does more than choose the cursor: OnMergeWithText reads m_nHoverEdge to
    // decide the direction of the merge.
    if (std::abs(m_rcCurrentSegment.left() - p.x()) <= 10)
        m_nHoverEdge = 1;
    else if (std::abs(m_rcCurrentSegment.right() - p.x()) <= 10)
        m_nHoverEdge = 3;
    else
        m_nHoverEdge = 0;
    if (m_nHoverEdge)
        setCursor(Qt::SizeHorCursor);
    else
        unsetCursor();
}

void CLayerPane::ReleaseOnRows(Qt::KeyboardModifiers modifiers)
{
    if (!m_bRowButtonHeld)
        return;
    m_bRowButtonHeld = false;
    // Has to be read before the edge is cleared on the next line. A press without movement gives
    // false, so a simple click does not mark the document as modified.
    const bool dragged = m_nDragEdge && m_bDragChanged;
    m_nDragEdge = 0;
    m_drag.Clear();
    unsetCursor();
    if (dragged)
        AfterTableEdit();
    if (!HasCurrentSegment())
        return;
    // Kept in locals because the calls to the pages below may change the current row, layer or
    // segment; they are written back after the Tables page has been shown.
    const int row = m_nCurrentRow, layer = m_nCurrentLayer, segment = m_nCurrentSegment;
    // The text window shows the segment's text (the text group of a layer is the layer's).
    if (auto* align = FrameLink<IAlignModeLink>())
        align->ShowSegmentInText(layer, segment);
    SetAnalysisSegmentCursors(-1, -1);
    if (ITablePageLink* page = TablesPage())
        page->RebuildLayerSegmentation(m_nDialogLayer, 1);
    // The Synthesis page in front drops its marks and starts a parameter segment.
    if (auto* synthe = FrameLink<ISyntheSegmentPressLink>())
        synthe->OnLayerSegmentReleased();
    // The page in front hears of the release (the Fo page makes a contour with Ctrl and its Null
    // preset).
    if (CSetupPage* page = CSetupPage::Active())
        page->OnLayerRowReleased(*this, row, segment, modifiers);
    // The segment is tested again, since the pages called in between could have changed the
    // selection.
    if (m_bPlayCursor && m_pDocument && HasCurrentSegment()) {
        // A copy rather than a reference, so the times to be played stay those of the released
        // segment whatever the following calls do to the tables.
        const TABLEITEM item = (*CurrentTable())[m_nCurrentSegment];
        // With the text window open, its search field takes the segment's text and the Tables page
        // shows the segment's line.
        if (auto* align = FrameLink<IAlignModeLink>(); align && align->ShowTextInSearchField(item.text)) {
            if (ITablePageLink* page = TablesPage()) {
                page->ShowTablesPage();
                m_nCurrentRow = row;
                m_nCurrentLayer = layer;
                m_nCurrentSegment = segment;
                if (page->ActiveInnerPage() != row)
                    page->ShowLayerListPage(row);
                page->SelectLayerListLine(row, segment);
            }
        }
        const uint32_t rate = m_pDocument->m_audio.m_nSampleRate;
        const uint32_t a = TimeToSample(ReadTimeText(item.start), rate);
        const uint32_t b = TimeToSample(ReadTimeText(item.end), rate);
        PlayRangeLater(a, b, false);
        // A drag or the text window showed the Tables page; the page of the press comes back.
        CMainFrame* frame = GetMainFrame();
        if (frame && m_nPageAtPress >= 0 && frame->GetActivePageIndex() != m_nPageAtPress)
            frame->SetActivePage(m_nPageAtPress);
    }
}

// Right button and context menu.

std::vector<std::pair<int, QString>> CLayerPane::SegmentMenuEntries(bool ctrl) const
{
    // HasCurrentSegment is not declared const although it changes nothing, hence the cast.
    auto* self = const_cast<CLayerPane*>(this);
    const bool segment = self->HasCurrentSegment();
    // A block is a selection in either pane: a strip selection with two different ends, or any
    // selection of the analysis pane.
    bool block = m_bSelectionActive && m_nSelectLeft != m_nSelectRight;
    if (m_pSplitFrame && m_pSplitFrame->GetAnalysisView() &&
        m_pSplitFrame->GetAnalysisView()->HasPaneSelection())
        block = true;
    // The order of the two tests decides what Ctrl does. Without a segment but with a block the
    // short menu appears even with Ctrl; with a segment Ctrl suppresses the menu.
    if (!segment && block)
        return {{ID_SEGMENT_CREATE, QStringLiteral("&Create")},
                {ID_SEGMENT_CANCEL, QStringLiteral("&Cancel")}};
    if (!segment || ctrl)
        return {};
    return {{ID_SEGMENT_ANNOTATE, QStringLiteral("&Annotate")},
            {ID_SEGMENT_COPY, QStringLiteral("&Copy")},
            {ID_SEGMENT_DELETE, QStringLiteral("&Delete")},
            {ID_SEGMENT_DIVIDE, QStringLiteral("&Divide")},
            {ID_SEGMENT_EDIT, QStringLiteral("&Edit")},
            {ID_SEGMENT_MERGE_LEFT, QStringLiteral("&Merge left")},
            {ID_SEGMENT_MERGE_RIGHT, QStringLiteral("&Merge right")},
            {ID_SEGMENT_SPLIT, QStringLiteral("&Split")},
            {ID_SEGMENT_TAG, QStringLiteral("&Tag")},
            {ID_SEGMENT_UNDO, QStringLiteral("&Undo")},
            {ID_SEGMENT_CANCEL, QStringLiteral("&Cancel")}};
}

void CLayerPane::OnRButtonDown(const QPoint& p, Qt::KeyboardModifiers modifiers, const QPoint& global)
{
    // On the strip a right press resets the selection and returns, so no menu opens there.
    const QRect strip = m_geometry.Strip();
    if (strip.contains(p)) {
        // The selection becomes the whole shown range.
        m_nSelectionBegin = m_nShownBegin;
        m_nSelectionEnd = m_nShownEnd;
        m_bSelectionActive = 0;
        m_nSelectLeft = m_nSelectRight = 0;
        RedrawLayerRows();
        StartRefreshTimer();
        // The aligned text's caret goes back to its start, with nothing selected.
        if (auto* align = FrameLink<IAlignPageLink>())
            align->ResetTextCaret();
        if (m_pSplitFrame && m_pSplitFrame->GetAnalysisView())
            m_pSplitFrame->GetAnalysisView()->RefreshPane();
        return;
    }
    const bool ctrl = modifiers & Qt::ControlModifier;
    const int oldRow = m_nCurrentRow;
    m_nCurrentRow = m_nCurrentSegment = -1;
    m_rcCurrentSegment = QRect();
    InvalidateLayerRow(oldRow);
    if (ctrl)
        if (ITablePageLink* page = TablesPage())
            page->ShowTablesPage();
    const std::vector<ROWLAYOUT> rows = CurrentRowLayouts();
    const auto hit =
        std::find_if(rows.begin(), rows.end(), [&](const ROWLAYOUT& r) { return r.rect.contains(p); });
    if (hit == rows.end())
        return;
    m_nCurrentRow = hit->row;
    m_nCurrentLayer = hit->layer;
    m_nDialogLayer = hit->layer;
    if (ctrl)
        if (ITablePageLink* page = TablesPage())
            page->ShowLayerListPage(hit->row);
    // The active page follows the row and the segment hit (on the Tables page only the hit line
    // stays selected in the lists).
    if (CSetupPage* page = CSetupPage::Active()) {
        // Looked up here as well as in the loop below, because the page is told the segment before
        // it becomes current. A press between two segments is reported as -1.
        const auto box = std::find_if(hit->boxes.begin(), hit->boxes.end(), [&](const SEGMENTBOX& b) {
            return p.x() >= b.box.left() && p.x() <= b.box.right();
        });
        page->OnLayerRowContextPressed(*this, hit->row, box == hit->boxes.end() ? -1 : box->segment);
    }
    for (const SEGMENTBOX& box : hit->boxes) {
        if (p.x() < box.box.left() || p.x() > box.box.right())
            continue;
        m_nCurrentSegment = box.segment;
        m_rcCurrentSegment = box.box;
        m_nLastSegmentLayer = hit->layer;
        m_nPreviousRow = m_nCurrentRow;
        m_nPreviousSegment = m_nCurrentSegment;
        SelectListLine(hit->row, box.segment);
        break;
    }
    if (auto* dialogs = Link<ILayerDialogsLink>()) {
        dialogs->LabelEditorSelectRow(*this, hit->row);
        dialogs->TagDialogSelectLayer(*this, hit->layer);
    }
    InvalidateLayerRow(m_nCurrentRow);
    UpdateSelectionSamples();
    const auto entries = SegmentMenuEntries(ctrl);
    // The list is empty in two cases: Ctrl on a segment, which ends quietly, and a row with
    // neither segment nor block, which is reported to the user.
    if (entries.empty()) {
        if (!HasCurrentSegment())
            qv::QvMessageBox(kMsgNoBlockOrFile);
        return;
    }
    // 0 stands for no choice, which works because no command id is 0. A menu closed without a
    // choice leaves it unchanged.
    int chosen = 0;
    if (m_menuChooser) {
        chosen = m_menuChooser(entries);
    } else {
        QMenu menu(this);
        for (const auto& [id, caption] : entries)
            menu.addAction(caption)->setData(id);
        if (QAction* action = menu.exec(global))
            chosen = action->data().toInt();
    }
    if (chosen)
        OnSegmentCommand(chosen);
}

bool CLayerPane::OnSegmentCommand(int id)
{
    switch (id) {
    case ID_SEGMENT_CREATE_FROM_SELECTION:
        OnCreateFromSelection();
        return true;
    case ID_SEGMENT_CREATE:
        OnCreateSegment();
        return true;
    case ID_SEGMENT_ANNOTATE:
        OnAnnotate();
        return true;
    case ID_SEGMENT_COPY:
        OnCopySegmentText();
        return true;
    case ID_SEGMENT_DELETE:
        OnDeleteSegment();
        return true;
    case ID_SEGMENT_DIVIDE:
        OnDivide();
        return true;
    case ID_SEGMENT_EDIT:
        OnEditSegment();
        return true;
    case ID_SEGMENT_MERGE_LEFT:
        OnMergeLeft();
        return true;
    case ID_SEGMENT_MERGE_RIGHT:
        OnMergeRight();
        return true;
    case ID_SEGMENT_MERGE_WITH_TEXT:
        OnMergeWithText();
        return true;
    case ID_SEGMENT_SPLIT:
        OnSplit();
        return true;
    case ID_SEGMENT_TAG:
        OnTag();
        return true;
    case ID_SEGMENT_UNDO:
        OnUndoLayerEdit();
        return true;
    case ID_SEGMENT_CUT:
        OnCutSegment();
        return true;
    case ID_SEGMENT_PASTE:
        OnPasteSegmentText();
        return true;
    // Cancel is a known id, so the answer is true although nothing is run.
    case ID_SEGMENT_CANCEL:
        return true;
    default:
        return false;
    }
}

// Commands.

void CLayerPane::OnCreateFromSelection()
{
    // The active page gets the first chance. If it handles the request itself, nothing below runs,
    // including the undo copy and the label editor.
    if (CSetupPage* page = CSetupPage::Active(); page && page->OnLayerCreateFromSelection(*this))
        return;
    if (!m_pDocument)
        return;
    UpdateSelectionSamples();
    int begin = 0, end = 0;
    CQuavelonView* analysis = m_pSplitFrame ? m_pSplitFrame->GetAnalysisView() : nullptr;
    // A selection in the analysis pane takes precedence over one in the strip. If neither exists,
    // both limits stay 0 and the function ends at the next test.
    if (analysis && analysis->HasPaneSelection()) {
        analysis->GetSelectionSamples(begin, end);
    } else if (m_bSelectionActive && m_nSelectLeft != m_nSelectRight) {
        begin = int(m_nSelectionBegin);
        end = int(m_nSelectionEnd);
    }
    if (begin == end)
        return;
    if (begin > end)
        std::swap(begin, end);
    // The layer of the current row is preferred, then the layer last used for a dialog. If that is
    // out of range the first shown row decides, and with no such row nothing is created.
    int layer = m_nCurrentRow >= 0 ? LayerOfRow(m_nCurrentRow) : m_nDialogLayer;
    if (layer < 0 || layer >= LAYER_COUNT)
        layer = LayerOfRow(0);
    if (layer < 0)
        return;
    CAudioBuffer& audio = m_pDocument->m_audio;
    // Held in a local until the creation has succeeded. A refused creation thus leaves the former
    // undo copy intact.
    const CLayerBank before = audio.LayerTables;
    CLayerTable& table = audio.LayerTables[layer];
    int index = -1;
    // The Tables page is used only when this pane's document is the active one; otherwise the
    // segment is created in the table directly by the rules in CSegmentRules.
    if (ITablePageLink* tables = Link<ITablePageLink>(); tables && m_pDocument == GetActiveQuavelonDoc()) {
        // The Tables page's checked creation (overlap rules, the offset of a loaded media section),
        // then the segment's two boundary marks.
        const int count = table.GetSize();
        tables->CreateSegmentChecked(layer, begin, end);
        // Success is recognised by the growth of the table: an unchanged count is taken as a
        // refusal.
        if (table.GetSize() == count)
            return;
        index = m_nCurrentSegment >= 0 && m_nCurrentSegment < table.GetSize() ? m_nCurrentSegment
                                                                               : table.GetSize() - 1;
        // The marks go on the boundaries of the segment made, which the overlap rules may have
        // shortened (or snapping moved) from the selection: marks at the selection's own ends would
        // cut the neighbouring segment there. The segment's times count from the start of a loaded
        // media file, the marks from the start of the sound.
        const uint32_t rate = audio.m_nSampleRate;
        const int64_t offset = rate ? CMediaLoader::Instance().SectionStartTime() / qv::kMediaUnitsPerSecond *
                                          int64_t(rate)
                                    : 0;
        // Turns a segment time into a sample of the loaded sound, kept between 0 and the number of
        // valid frames. At rate 16000 with an offset of 32000 a time of 2.5 s gives 40000 - 32000
        // = 8000. With rate 0 the selection's own end is used.
        const auto markAt = [&](const QString& time, int fallback) {
            if (rate == 0)
                return uint32_t(std::max(fallback, 0));
            return uint32_t(std::clamp<int64_t>(int64_t(TimeToSample(ReadTimeText(time), rate)) - offset, 0,
                                                int64_t(audio.m_nValidFrames)));
        };
        if (IAlignPageLink* align = Link<IAlignPageLink>())
            align->AddMarkerPair(markAt(table[index].start, begin), markAt(table[index].end, end));
        index = std::min(index, table.GetSize() - 1);
    } else {
        const double rate = audio.m_nSampleRate ? audio.m_nSampleRate : Rate();
        double start = begin / rate, stop = end / rate;
        SnapToBoundary(layer, start, &start);
        SnapToBoundary(layer, stop, &stop);
        const QString channel = SegmentChannelText(audio.m_nChannels, audio.m_nAnalysisChannel);
        if (CSegmentRules::CreateSegmentChecked(table, layer, start, stop, channel, m_nSegmentCounter, &index) !=
            CSegmentRules::CheckedResult::Created)
            return;
    }
    audio.UndoLayerTables = before;
    audio.m_bUndoBankFilled = true;
    // A copy, because AfterTableEdit sorts the layers and the index may then point at another
    // segment. The loop below finds the new one again by its start, end and channel.
    const TABLEITEM created = table[index];
    m_nCurrentLayer = layer;
    m_nDialogLayer = layer;
    m_nCurrentRow = FindLayerRow(layer);
    AfterTableEdit();
    // Stays -1 if the search fails, so no unrelated segment is taken for the new one.
    m_nCurrentSegment = -1;
    for (int i = 0; i < table.GetSize(); ++i) {
        if (table[i].start == created.start && table[i].end == created.end &&
            table[i].channel == created.channel) {
            m_nCurrentSegment = i;
            break;
        }
    }
    if (!GetSegmentRect(m_nCurrentRow, m_nCurrentSegment, m_rcCurrentSegment))
        m_rcCurrentSegment = QRect();
    m_nLastSegmentLayer = layer;
    m_bStartEmpty = 0;
    RefreshLayerLists();
    ShowLabelEditor();
}

void CLayerPane::OnCreateSegment()
{
    OnCreateFromSelection();
    if (!HasCurrentSegment())
        return;
    m_nCurrentRow = FindLayerRow(m_nCurrentLayer);
    // OnCreateFromSelection has opened the editor with the flag at 0. It is opened again with the
    // flag at 1, so that it starts empty; ShowLabelEditor then resets the flag.
    m_bStartEmpty = 1;
    ShowLabelEditor();
}

void CLayerPane::OnDeleteSegment()
{
    if (!HasCurrentSegment() || m_nCurrentRow < 0)
        return;
    // CSegmentEdit receives both banks, so no separate undo copy is made here as in the other
    // commands; only the flag has to be set.
    CSegmentEdit::DeleteSegment(*LiveBank(), *UndoBank(), m_nCurrentLayer, m_nCurrentSegment);
    m_pDocument->m_audio.m_bUndoBankFilled = true;
    m_nCurrentSegment = -1;
    m_rcCurrentSegment = QRect();
    AlignmentResync();
    AfterTableEdit();
    ShowEditorOnCurrentSegment();
}

void CLayerPane::OnCutSegment()
{
    if (!HasCurrentSegment())
        return;
    // The copy must come first, because after the deletion there is no current segment whose text
    // could be taken.
    OnCopySegmentText();
    OnDeleteSegment();
}

void CLayerPane::OnPasteSegmentText()
{
    if (!HasCurrentSegment())
        return;
    // Only the first line is used: a clipboard holding "ka", a line break and "ta" gives "ka",
    // with a carriage return removed too. An empty first line changes neither the segment nor the
    // undo copy.
    const QString text =
        QApplication::clipboard()->text().section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('\r'));
    if (text.isEmpty())
        return;
    *UndoBank() = *LiveBank();
    m_pDocument->m_audio.m_bUndoBankFilled = true;
    (*CurrentTable())[m_nCurrentSegment].text = text;
    AfterTableEdit();
}

void CLayerPane::MergeBy(CSegmentEdit::MergeDirection direction)
{
    if (!HasCurrentSegment() || m_nCurrentRow < 0)
        return;
    // The merge runs on a copy: one that does not happen leaves the tables and the undo bank alone.
    CLayerTable merged = *CurrentTable();
    // A negative result means that nothing was merged. Otherwise it is the index of the merged
    // segment, which becomes the current one before the tables are sorted.
    const int first = CSegmentEdit::Merge(merged, m_nCurrentSegment, direction, m_szMergeText,
                                          &CLayerPane::StripBracketedAnnotations);
    if (first < 0)
        return;
    *UndoBank() = *LiveBank();
    m_pDocument->m_audio.m_bUndoBankFilled = true;
    *CurrentTable() = merged;
    m_nCurrentSegment = first;
    // The joining text serves one merge only; left in place it would be inserted into the next one
    // as well.
    m_szMergeText.clear();
    AfterTableEdit();
    AlignmentResync();
    ShowEditorOnCurrentSegment();
}

void CLayerPane::OnMergeLeft()
{
    MergeBy(CSegmentEdit::MergeDirection::Left);
}

void CLayerPane::OnMergeRight()
{
    MergeBy(CSegmentEdit::MergeDirection::Right);
}

void CLayerPane::OnMergeWithText()
{
    // The direction comes from the edge the pointer last hovered over: 1 merges left, 3 merges
    // right. With 0, no edge near, nothing happens.
    switch (m_nHoverEdge) {
    case 1:
        MergeBy(CSegmentEdit::MergeDirection::Left);
        break;
    case 3:
        MergeBy(CSegmentEdit::MergeDirection::Right);
        break;
    case 2:
        MergeBy(CSegmentEdit::MergeDirection::Pair01);
        break;
    default:
        break;
    }
}

void CLayerPane::MergeWithJoiner(const QString& text)
{
    m_szMergeText = text.trimmed();
    OnMergeWithText();
}

void CLayerPane::MergeSegmentWithNext(int layer, int segment)
{
    if (layer < 0 || layer >= LAYER_COUNT)
        return;
    // The command works on the current segment, so the target is made current first. An index
    // outside the table is caught by the guard in MergeBy.
    m_nCurrentLayer = layer;
    m_nCurrentRow = FindLayerRow(layer);
    m_nCurrentSegment = segment;
    OnMergeRight();
}

void CLayerPane::SplitSegment(const QString& text1, const QString& text2)
{
    if (!HasCurrentSegment() || m_nCurrentRow < 0)
        return;
    // The tolerance applies only to a linked layer; for an unlinked one it is 0. The undo copy is
    // not taken here: for a split through the menu OnSplit has taken it before the editor opened.
    const double tolerance = Layer(m_nCurrentLayer).Link ? m_nDeltaLock : 0;
    CSegmentEdit::SplitAtMidpoint(*CurrentTable(), m_nCurrentSegment, StripBracketedAnnotations(text1),
                                  StripBracketedAnnotations(text2), tolerance);
    AfterTableEdit();
    AlignmentResync();
}

void CLayerPane::SplitSegmentAtMark()
{
    if (!HasCurrentSegment())
        return;
    const QString text = (*CurrentTable())[m_nCurrentSegment].text;
    // Only the first separator counts. With '$' the text "ka$ta" has it at 2 and splits into "ka"
    // and "ta", while "a$b$c" becomes "a" and "b$c".
    const int at = text.indexOf(m_cSplitSeparator);
    if (text.isEmpty() || at < 0) {
        qv::QvMessageBox(kMsgSplitSeparator);
        if (auto* dialogs = Link<ILayerDialogsLink>())
            dialogs->LabelEditorShowSegmentText(*this);
        return;
    }
    SplitSegment(text.left(at), text.mid(at + 1));
    m_bStartEmpty = 1;
    m_bSplitMode = 0;
}

void CLayerPane::OnDivide()
{
    if (!HasCurrentSegment() || m_nCurrentRow < 0)
        return;
    // The division is tried on a copy, so a segment that cannot be divided leaves the live table
    // and the undo copy untouched.
    CLayerTable divided = *CurrentTable();
    TABLEITEM result;
    if (!CSegmentEdit::Divide(divided, m_nCurrentSegment, &IsIpaVowel, &result))
        return;
    *UndoBank() = *LiveBank();
    m_pDocument->m_audio.m_bUndoBankFilled = true;
    *CurrentTable() = divided;
    AfterTableEdit();
    AlignmentResync();
    ShowEditorOnCurrentSegment();
}

TABLEITEM CLayerPane::DivideSegmentAt(int layer, int segment)
{
    // The prepared empty result goes back when the document, the layer or the segment is not
    // valid. Unlike OnDivide, this function works on the live table and does not fill the undo
    // bank; a caller that wants to undo the division must fill it first.
    TABLEITEM result = CSegmentEdit::EmptyDivideResult();
    if (!m_pDocument || layer < 0 || layer >= LAYER_COUNT)
        return result;
    m_nCurrentLayer = layer;
    m_nCurrentRow = FindLayerRow(layer);
    m_nCurrentSegment = segment;
    if (!HasCurrentSegment())
        return result;
    if (CSegmentEdit::Divide(*CurrentTable(), segment, &IsIpaVowel, &result))
        AfterTableEdit();
    return result;
}

void CLayerPane::OnUndoLayerEdit()
{
    // The undo copy is not used up by restoring it, so a second undo brings back the same state
    // and there is no way forward again to the undone edit.
    if (!m_pDocument || !m_pDocument->m_audio.m_bUndoBankFilled)
        return;
    *LiveBank() = *UndoBank();
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        if (!(*LiveBank())[layer].IsEmpty())
            if (ITablePageLink* page = TablesPage())
                page->RebuildLayerSegmentation(layer, 0);
    }
    // An edit that named layers (a transcription, an import) kept the names it replaced, and the
    // rows shown before it, with its undo copy: they come back with the tables.
    RestoreLayerTitlesFromUndo(*this);
    AfterTableEdit();
    AlignmentResync();
    ShowEditorOnCurrentSegment();
}

void CLayerPane::ShowEditorOnCurrentSegment()
{
    // An open label editor stores every keystroke in the current segment: after a command that
    // replaced that segment it shows what the segment now holds, not the text of the one gone.
    if (auto* dialogs = Link<ILayerDialogsLink>())
        dialogs->LabelEditorShowSegmentText(*this);
}

void CLayerPane::OnEditSegment()
{
    m_bStartEmpty = m_bSplitMode = m_bAutoShift = 0;
    ShowLabelEditor();
}

void CLayerPane::OnSplit()
{
    // The undo copy is taken before the editor opens, since the text is changed there and split
    // only later. It therefore holds the segment as it was before any typing.
    if (!HasCurrentSegment() || m_nCurrentRow < 0)
        return;
    *UndoBank() = *LiveBank();
    m_pDocument->m_audio.m_bUndoBankFilled = true;
    m_bStartEmpty = 0;
    m_bSplitMode = 1;
    ShowLabelEditor();
}

void CLayerPane::OnTag()
{
    if (auto* dialogs = Link<ILayerDialogsLink>())
        dialogs->OpenTagDialog(*this, m_nCurrentLayer >= 0 ? m_nCurrentLayer : m_nDialogLayer);
}

CTagDialog* CLayerPane::TagDialog() const
{
    auto* dialogs = Link<ILayerDialogsLink>();
    return dialogs ? dialogs->TagDialogOf(*this) : nullptr;
}

CLabelDlg* CLayerPane::LabelEditor() const
{
    auto* dialogs = Link<ILayerDialogsLink>();
    return dialogs ? dialogs->LabelEditorOf(*this) : nullptr;
}

void CLayerPane::OnAnnotate()
{
    if (!HasCurrentSegment() || !m_pDocument)
        return;
    ILexiconLink* lexicon = FrameLink<ILexiconLink>();
    if (!lexicon)
        return;
    lexicon->LoadLexiconWorkbook(QApplication::keyboardModifiers() & Qt::ControlModifier);
    // The Statistics page's two layer choices are two parallel tiers whose segments correspond one
    // to one: layer B gives the word, layer A receives its category. Without the page both are the
    // current layer.
    int layerA = m_nCurrentLayer, layerB = m_nCurrentLayer;
    if (const IStatisticsPageLink* statistics = Link<IStatisticsPageLink>()) {
        layerA = statistics->LayerChoiceA();
        layerB = statistics->LayerChoiceB();
    }
    if (layerA < 0 || layerA >= LAYER_COUNT || layerB < 0 || layerB >= LAYER_COUNT)
        return;
    CAudioBuffer& audio = m_pDocument->m_audio;
    int target = m_nCurrentSegment;
    // A segment of another layer stands for the segment of layer A that covers it.
    if (m_nCurrentLayer != layerB) {
        // Afterwards target is an index into layer A. It is also used for layer B below, which
        // relies on the two tiers matching segment by segment.
        target = FindCoveringLayerItem(audio.LayerTables[m_nCurrentLayer], m_nCurrentSegment,
                                       audio.LayerTables[layerA], std::max(0, m_nCurrentSegment - 16),
                                       audio.m_nSampleRate);
        if (target < 0)
            return;
    }
    if (target >= audio.LayerTables[layerB].GetSize())
        return;
    // Remembered in members because ApplyAnnotationChoice is public and receives only the number
    // of the choice.
    m_nAnnotationTarget = target;
    m_nAnnotationLayer = layerA;
    const QString word = audio.LayerTables[layerB][target].text;
    if (lexicon->LookupWordCategories(word))
        m_annotationChoices = lexicon->Categories();
    std::vector<std::pair<int, QString>> entries;
    // At most eight choices are offered, with the ids 3154 to 3161 following ID_SEGMENT_ANNOTATE.
    for (int i = 0; i < std::min<int>(int(m_annotationChoices.size()), 8); ++i)
        entries.emplace_back(ID_SEGMENT_ANNOTATE + 1 + i, m_annotationChoices[i]);
    entries.emplace_back(ID_SEGMENT_EDIT, QStringLiteral("&Edit"));
    entries.emplace_back(ID_SEGMENT_CANCEL, QStringLiteral("&Cancel"));
    int chosen = 0;
    if (m_menuChooser) {
        chosen = m_menuChooser(entries);
    } else {
        QMenu menu(this);
        for (const auto& [id, caption] : entries)
            menu.addAction(caption)->setData(id);
        if (QAction* action = menu.exec(QCursor::pos()))
            chosen = action->data().toInt();
    }
    // Only an id that was really in the menu is acted on. This drops 0 for a closed menu as well
    // as any foreign id returned by m_menuChooser.
    const bool offered = std::any_of(entries.begin(), entries.end(), [chosen](const auto& e) { return e.first == chosen; });
    if (!offered)
        return;
    // The id is turned back into an index: 3156 - 3153 - 1 = 2, the third choice.
    if (chosen > ID_SEGMENT_ANNOTATE && chosen <= ID_SEGMENT_ANNOTATE + 8)
        ApplyAnnotationChoice(chosen - ID_SEGMENT_ANNOTATE - 1);
    else
        OnSegmentCommand(chosen);
}

void CLayerPane::ApplyAnnotationChoice(int choice)
{
    // Everything is checked again, since the tables may have changed since OnAnnotate stored the
    // target and its layer.
    if (!m_pDocument || choice < 0 || choice >= m_annotationChoices.size() || m_nAnnotationLayer < 0 ||
        m_nAnnotationLayer >= LAYER_COUNT)
        return;
    CLayerTable& table = m_pDocument->m_audio.LayerTables[m_nAnnotationLayer];
    if (m_nAnnotationTarget < 0 || m_nAnnotationTarget >= table.GetSize())
        return;
    *UndoBank() = *LiveBank();
    m_pDocument->m_audio.m_bUndoBankFilled = true;
    table[m_nAnnotationTarget].text = m_annotationChoices[choice];
    AfterTableEdit();
}

void CLayerPane::OnLayerButton(int row, bool ctrl)
{
    const int layer = LayerOfRow(row);
    // A button on a row without a layer changes nothing, but its pressed state has to be brought
    // back in line.
    if (layer < 0) {
        UpdateButtonChecks();
        return;
    }
    LAYERPROPERTIES& properties = Layer(layer);
    QString shortName = m_layerShortNames[size_t(layer)];
    // Ctrl toggles the tag, which shows as a leading star in the short name. Stars are removed
    // first, so there is never more than one: "Wo" becomes "*Wo" with rank 0, and the next time
    // "Wo" with rank 1.
    if (ctrl) {
        shortName.remove(QLatin1Char('*'));
        if (properties.Tag) {
            properties.Tag = 0;
            properties.Rank = 1;
        } else {
            properties.Tag = 1;
            shortName.prepend(QLatin1Char('*'));
            properties.Rank = 0;
        }
        m_layerShortNames[size_t(layer)] = shortName;
    } else {
        // The link flag counts from the next grab on, when BoundaryDragContext reads it, and it
        // also decides the tolerance in SplitSegment.
        properties.Link = properties.Link ? 0 : 1;
    }
    ResortLayers();
    // The layer properties show the new Short name and Rank on the layer's line, which is selected.
    if (auto* page = Link<ILayerPropertiesLink>())
        page->TakeLayerButtonChange(this, layer);
    UpdateButtonChecks();
}

void CLayerPane::ShowAllLayers()
{
    for (LAYERPROPERTIES& layer : m_layers)
        layer.View = 1;
    RefreshLayerLists();
    RedrawLayerRows();
}

void CLayerPane::ShowLabelEditor()
{
    if (!HasCurrentSegment() || m_nCurrentLayer < 0)
        return;
    // The row is derived from the layer again, because callers may have changed the layer or the
    // order of rows since it was last set.
    m_nCurrentRow = FindLayerRow(m_nCurrentLayer);
    if (auto* dialogs = Link<ILayerDialogsLink>())
        dialogs->OpenLabelEditor(*this, m_nCurrentRow, m_bStartEmpty != 0);
    // The flag holds for one opening only, so the next editor shows the segment's text unless its
    // caller asks for an empty one.
    m_bStartEmpty = 0;
}

// Keys.

bool CLayerPane::SegmentKey(QKeyEvent* event)
{
    // True means that the key is used up. Delete and F2 return false without a current segment,
    // while the Ctrl keys return true even when their command finds nothing to do.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Escape:
        if (m_nDragEdge && m_bRowButtonHeld) {
            CancelBoundaryDrag();
            return true;
        }
        return false;
    case Qt::Key_Delete:
        if (!HasCurrentSegment())
            return false;
        OnDeleteSegment();
        return true;
    case Qt::Key_F2:
        if (!HasCurrentSegment())
            return false;
        OnEditSegment();
        return true;
    case Qt::Key_Z:
        if (!ctrl)
            return false;
        OnUndoLayerEdit();
        return true;
    case Qt::Key_C:
        if (!ctrl)
            return false;
        OnCopySegmentText();
        return true;
    case Qt::Key_X:
        if (!ctrl)
            return false;
        OnCutSegment();
        return true;
    case Qt::Key_V:
        if (!ctrl)
            return false;
        OnPasteSegmentText();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Alt+arrow: the current segment's start (with Shift its end) moves to the nearest quiet
        // place before or after it (a 50 ms window below the block threshold, searched over a
        // quarter of a second); it stays when there is none.
        if (!(event->modifiers() & Qt::AltModifier) || !HasCurrentSegment() || !m_pDocument)
            return false;
        const CAudioBuffer& audio = m_pDocument->m_audio;
        const uint32_t rate = audio.m_nSampleRate;
        const bool end = event->modifiers() & Qt::ShiftModifier;
        const TABLEITEM& item = (*CurrentTable())[m_nCurrentSegment];
        const uint32_t position = TimeToSample(ReadTimeText(end ? item.end : item.start), rate);
        // The sign gives the direction and the size the reach. At rate 16000 the search covers
        // 4000 samples, a quarter of a second, with a window of 16000 / 20 = 800 samples, or 50
        // ms.
        const int direction = (event->key() == Qt::Key_Right ? 1 : -1) * int(rate / 4);
        const uint32_t snapped = SnapBoundaryOrKeep(audio, position, direction, rate / 20, m_nBlockThreshold);
        // No quiet place leaves the position as it was, and the key still counts as handled. The
        // test for rate 0 protects the division below.
        if (snapped == position || rate == 0)
            return true;
        // The key runs a whole drag in one go with the same context as the mouse, so linked layers
        // follow. The mirrored-axis argument is false even when the pane is mirrored, because the
        // edge is chosen here by time, start or end, and not by its place on screen.
        m_drag.Begin(*LiveBank(), BoundaryDragContext(*this), m_nCurrentRow, m_nCurrentSegment, end ? 3 : 1,
                     false, false);
        const double t = double(snapped) / rate;
        const bool accepted = m_drag.Step(*LiveBank(), *UndoBank(), t, t, kMinimumDragDuration);
        m_drag.Clear();
        if (accepted) {
            m_pDocument->m_audio.m_bUndoBankFilled = true;
            AfterTableEdit();
        }
        return true;
    }
    default:
        return false;
    }
}

bool CLayerPane::event(QEvent* e)
{
    // The segment keys belong to the pane while it has the focus, before any menu shortcut.
    if (e->type() == QEvent::ShortcutOverride) {
        // Qt sends this event before it looks for a matching shortcut; accepting it makes the key
        // arrive as an ordinary key press instead. Alt with an arrow is not claimed here, so a
        // shortcut on those keys would take precedence.
        auto* key = static_cast<QKeyEvent*>(e);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        const int k = key->key();
        if ((ctrl && (k == Qt::Key_Z || k == Qt::Key_C || k == Qt::Key_X || k == Qt::Key_V)) ||
            k == Qt::Key_Delete || k == Qt::Key_Escape || k == Qt::Key_F2) {
            e->accept();
            return true;
        }
    }
    return QWidget::event(e);
}
