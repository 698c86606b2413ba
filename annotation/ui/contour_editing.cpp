// The contours edited over the Fo curve of the analysis pane while the Annotation page is in front:
// drawn point by point with B and N, made from the selection with C, cut, joined, reshaped, retyped
// and deleted with the mouse and the keys, and undone. The pane hands its events to the page's
// hooks; every change repaints the pane, refills the page's list and marks the document modified.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <algorithm>
#include <cstdlib>

#include "annotation/contour_measures.h"
#include "annotation/ui/page_annotation.h"
#include "app/ui/active_panes.h"
#include "app/ui/links/statistics_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/shell_registry.h"
#include "display/annotation_overlays.h"
#include "display/pane_geometry.h"

namespace {

// The column record of a sample of the shown range [first, last].
const SCREENCOLUMN* ColumnOf(const CQuavelonView& view, uint32_t first, uint32_t last, uint32_t p)
{
    const int n = view.ShownColumnCount();
    if (n <= 0 || last <= first || view.ScreenColumns().size() == 0)
        return nullptr;
    const int64_t c = (int64_t(p) - int64_t(first)) * (n - 1) / (int64_t(last) - int64_t(first));
    const size_t column = size_t(std::clamp<int64_t>(c, 0, n - 1));
    return column < view.ScreenColumns().size() ? &view.ScreenColumns()[column] : nullptr;
}

ValueAxes AxesOf(const CQuavelonView& view, const CQuavelonDoc& doc)
{
    return ValueAxes{&view, view.CurveHeight(), doc.m_audio.FZeroMax,
                     doc.m_audio.m_nSampleRate ? doc.m_audio.m_nSampleRate : 22050u, 0};
}

// The pane's pointer values at a client point (the pane keeps them on its own moves; the page's
// drags and clicks take them here).
void KeepPointer(CQuavelonView& view, const QPoint& p)
{
    CQuavelonDoc* doc = view.GetDocument();
    if (!doc || view.CurveWidth() <= 0)
        return;
    view.MousePoint = p;
    view.m_nCursorSample = view.PixelToSample(p.x());
    const ValueAxes axes = AxesOf(view, *doc);
    view.CursorFZero = view.CursorFZeroCopy = YToFZero(axes, p.y());
    view.m_nCursorFrequency = YToSpectroFrequency(axes, p.y());
}

int SamplingStepMs()
{
    IStatisticsPageLink* statistics = Link<IStatisticsPageLink>();
    return statistics ? statistics->SamplingPeriodMs() : 10;
}

} // namespace

std::vector<ContourScreenPoints> CPageAnnotation::MeasureContours(CQuavelonView& view) const
{
    std::vector<ContourScreenPoints> points;
    CQuavelonDoc* doc = view.GetDocument();
    if (!doc)
        return points;
    const PaneGeometry& g = view.Geometry();
    const ValueAxes axes = AxesOf(view, *doc);
    uint32_t first = 0, last = 0;
    view.GetDisplayRange(first, last);
    for (const SEGMENTITEM& s : doc->m_audio.m_contours) {
        const SegmentItemPlace p = PlaceSegmentItem(g, axes, first, last, s);
        points.push_back(
            {p.x1 + g.LeftMargin - g.ScrollOffset, p.y1, p.x2 + g.LeftMargin - g.ScrollOffset, p.y2});
    }
    return points;
}

int CPageAnnotation::GetIntensityAtSample(CQuavelonView& view, uint32_t p)
{
    uint32_t first = 0, last = 0;
    view.GetDisplayRange(first, last);
    if (view.m_nCursorSample < first)
        return 0;
    if (m_bSpectroIntensity)
        return view.GetSpectroLevel(p >= first ? p - first : 0, double(view.m_nCursorFrequency));
    const SCREENCOLUMN* column = ColumnOf(view, first, last, p);
    return column ? column->ColumnIntensity : 0;
}

void CPageAnnotation::ShowReadout(const SEGMENTITEM& item, int level)
{
    if (m_readout) {
        m_readout->setText(ContourReadout(item, Rate(), GlissandoConstant()));
        m_readout->setCursorPosition(0); // the label and duration show first
    }
    if (m_level)
        m_level->setText(ContourLevelText(level, m_bSpectroIntensity != 0));
}

// ---------------------------------------------------------------------------------------------
// Point by point: B, the pointer, B again, N

void CPageAnnotation::CreateTypedContour(CQuavelonView& view)
{
    CQuavelonDoc* doc = view.GetDocument();
    if (!doc)
        return;
    OnCreate();
    SEGMENTITEM t;
    if (IsContourType(m_nCurrentType)) {
        const size_t i = size_t(m_nCurrentType - SEGMENT_CONTOUR0);
        t.Color = m_contourTypes.SegmentContourColor[i];
        t.Width = m_contourTypes.SegmentContourWidth[i];
        t.Deep = 60;
        t.Name = m_contourTypes.ContourName[i];
    }
    t.Type = m_nCurrentType;
    t.Start = 1;
    t.StartSampleIndex = t.EndSampleIndex = int32_t(view.m_nCursorSample);
    t.StartValue = t.EndValue = view.CursorFZero;
    t.StartIntensity = t.EndIntensity = GetIntensityAtSample(view, view.m_nCursorSample);
    t.SpectroIntensity = m_bSpectroIntensity;
    t.Selected = 0;
    m_pendingItem = t;
    m_nAnchorSample = uint32_t(t.EndSampleIndex);
    m_nLastMarkSample = uint32_t(t.StartSampleIndex);
    doc->m_audio.m_contours.push_back(t);
    // The item being drawn stays the last of the array (and of the list) until it is finished.
    SetContourListRow(m_list ? m_list->rowCount() : 0, t, false, false);
    view.update();
}

void CPageAnnotation::TrackPendingContour(CQuavelonView& view)
{
    CQuavelonDoc* doc = view.GetDocument();
    if (!doc || doc->m_audio.m_contours.empty())
        return;
    SEGMENTITEM& l = doc->m_audio.m_contours.back();
    l.Selected = 1;
    if (IsContourType(l.Type)) {
        const size_t i = size_t(l.Type - SEGMENT_CONTOUR0);
        l.Color = m_contourTypes.SegmentContourColor[i];
        l.Width = m_contourTypes.SegmentContourWidth[i];
        l.Deep = 60;
    }
    const uint32_t q = std::max(view.m_nCursorSample, m_nAnchorSample);
    l.EndValue = view.CursorFZero;
    l.EndIntensity = GetIntensityAtSample(view, view.m_nCursorSample);
    l.EndSampleIndex = int32_t(q);
    if (m_list && m_list->rowCount() > 0)
        SetContourListRow(m_list->rowCount() - 1, l, true, true);
    ShowReadout(l, GetIntensityAtSample(view, q));
    view.update();
}

void CPageAnnotation::AppendContourAtCursor(CQuavelonView& view)
{
    CQuavelonDoc* doc = view.GetDocument();
    if (!doc || doc->m_audio.m_contours.empty())
        return;
    const int64_t step = int64_t(Rate()) * SamplingStepMs() / 1000;
    if (std::llabs(int64_t(view.m_nCursorSample) - int64_t(m_nLastMarkSample)) < step)
        return;
    m_nLastMarkSample = view.m_nCursorSample;
    auto& items = doc->m_audio.m_contours;
    const uint32_t at = std::max(view.m_nCursorSample, m_nAnchorSample);
    const int level = GetIntensityAtSample(view, view.m_nCursorSample);
    SEGMENTITEM& l = items.back();
    l.Selected = 0;
    // The closed item ends where the next one begins.
    l.EndSampleIndex = int32_t(at);
    l.EndValue = view.CursorFZero;
    l.EndIntensity = level;
    SEGMENTITEM n = l;
    n.Start = 0;
    n.StartValue = n.EndValue = view.CursorFZero;
    n.StartIntensity = n.EndIntensity = level;
    n.SpectroIntensity = m_bSpectroIntensity;
    n.StartSampleIndex = n.EndSampleIndex = int32_t(at);
    m_nAnchorSample = at;
    if (m_list && m_list->rowCount() > 0)
        SetContourListRow(m_list->rowCount() - 1, l, true, false);
    items.push_back(n);
    SetContourListRow(m_list ? m_list->rowCount() : 0, n, false, false);
    view.update();
}

void CPageAnnotation::FinishLastContour(CQuavelonView& view)
{
    CQuavelonDoc* doc = view.GetDocument();
    if (!doc)
        return;
    auto& items = doc->m_audio.m_contours;
    if (!items.empty()) {
        SEGMENTITEM l = items.back();
        l.Selected = 0;
        l = ClassifyContour(l);
        items.back() = l;
    }
    // The contours of the selection are validated against the sentence (outside the block).
    ValidateRecord(0);
    ResetEditMode();
    m_nEditMode = 2;
    if (m_edit)
        m_edit->setChecked(true);
    ContoursChanged(doc, &view);
}

void CPageAnnotation::DeleteLastContour(CQuavelonView& view)
{
    CQuavelonDoc* doc = view.GetDocument();
    if (!doc)
        return;
    // Abandoning the item being drawn takes no undo copy: the undo copy stays the one of the user's
    // last edit. The item goes; the items closed with B before it stay, and they are new in the
    // document, which is then marked modified so that closing the window asks about them. An item
    // begun with B and dropped at once (no later B) leaves the modified mark as it was.
    auto& items = doc->m_audio.m_contours;
    bool earlierPartsStay = false;
    if (!items.empty()) {
        // Every item after the first of a B-drawn contour is made by a later B and has Start 0.
        earlierPartsStay = items.back().Start == 0 && items.size() > 1;
        items.pop_back();
    }
    ContoursChanged(doc, &view, earlierPartsStay);
}

// ---------------------------------------------------------------------------------------------
// From the selection: C

int CPageAnnotation::CreateContour(CQuavelonView& view, bool ctrl)
{
    CQuavelonDoc* doc = view.GetDocument();
    if (!doc || !view.HasPaneSelection())
        return 0;
    const uint32_t s = std::min(view.m_nSelectionBegin, view.m_nSelectionEnd);
    const uint32_t e = std::max(view.m_nSelectionBegin, view.m_nSelectionEnd);
    uint32_t first = 0, last = 0;
    view.GetDisplayRange(first, last);
    if (s < first)
        return 0;
    const SCREENCOLUMN* cs = ColumnOf(view, first, last, s);
    const SCREENCOLUMN* ce = ColumnOf(view, first, last, e);
    if (!cs || !ce)
        return 0;
    int vs = cs->ColumnFZero, ve = ce->ColumnFZero;
    if (!ctrl)
        FitFoLine(
            [&](uint32_t p) {
                const SCREENCOLUMN* c = ColumnOf(view, first, last, p);
                return c ? c->ColumnFZero : 0;
            },
            10, s, e, vs, ve);
    // No usable Fo at an end: nothing is made, and the undo copy is not taken, so that Undo still
    // brings back what the user's last edit changed.
    if (vs <= 50 || ve <= 50)
        return 50;
    SEGMENTITEM item = NewContourItem(s, e, vs, ve);
    item.StartIntensity = cs->ColumnIntensity;
    item.EndIntensity = ce->ColumnIntensity;
    item = ClassifyContour(item);
    auto& items = doc->m_audio.m_contours;
    doc->m_audio.m_contourUndo = items;
    items.push_back(item);
    SortContoursByStart(items);
    view.ClearSelection();
    ContoursChanged(doc, &view);
    return 1;
}

void CPageAnnotation::AddContourItem(uint32_t start, uint32_t end, int startFo, int endFo)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    SEGMENTITEM item = NewContourItem(start, end, startFo, endFo);
    item.StartIntensity = item.EndIntensity = 60;
    doc->m_audio.m_contours.push_back(item);
}

SEGMENTITEM CPageAnnotation::NewContourItem(uint32_t start, uint32_t end, int startFo, int endFo) const
{
    SEGMENTITEM item;
    item.Type = m_nCurrentType;
    item.Start = 1;
    item.Color = m_crCurrentColor;
    item.Width = m_nCurrentWidth;
    item.Deep = 60;
    item.StartSampleIndex = int32_t(start);
    item.StartValue = startFo;
    item.EndSampleIndex = int32_t(end);
    item.EndValue = endFo;
    item.FormantWidthValue = 10;
    item.FormantIntensityValue = 0;
    item.SpectroIntensity = m_bSpectroIntensity;
    item.Name = m_strCurrentLabel;
    return item;
}

// ---------------------------------------------------------------------------------------------
// Split, drag, merge, chains

void CPageAnnotation::SplitContourAtClick(CQuavelonView& view, int i)
{
    CQuavelonDoc* doc = view.GetDocument();
    if (!doc || !ValidContourIndex(doc->m_audio.m_contours, i))
        return;
    m_bSpectroIntensity = doc->m_audio.m_contours[size_t(i)].SpectroIntensity != 0;
    if (m_spec)
        m_spec->setChecked(m_bSpectroIntensity != 0);
    const ContourPointer at{view.m_nCursorSample, view.CursorFZero,
                            GetIntensityAtSample(view, view.m_nCursorSample), m_bSpectroIntensity};
    if (SplitContour(doc->m_audio.m_contours, i, at, &doc->m_audio.m_contourUndo))
        doc->SetModifiedFlag();
}

void CPageAnnotation::SelectClickedContours(CQuavelonView& view, int a, int b)
{
    CQuavelonDoc* doc = view.GetDocument();
    if (!doc || (a == -1 && b == -1))
        return;
    auto& items = doc->m_audio.m_contours;
    for (int k : {a, b})
        if (ValidContourIndex(items, k))
            items[size_t(k)].Selected = 1;
    view.update();
    ShowContourRows(a, b);
}

void CPageAnnotation::DragContourBoundary(CQuavelonView& view, int a, int b)
{
    CQuavelonDoc* doc = view.GetDocument();
    if (!doc)
        return;
    auto& items = doc->m_audio.m_contours;
    const int source = ValidContourIndex(items, a) ? a : b;
    if (!ValidContourIndex(items, source))
        return;
    m_bSpectroIntensity = items[size_t(source)].SpectroIntensity != 0;
    if (m_spec)
        m_spec->setChecked(m_bSpectroIntensity != 0);
    const int level = GetIntensityAtSample(view, view.m_nCursorSample);
    const ContourPointer at{view.m_nCursorSample, view.CursorFZero, level, m_bSpectroIntensity};
    if (!::DragContourBoundary(items, a, b, at))
        return;
    for (int k : {a, b})
        if (ValidContourIndex(items, k))
            items[size_t(k)].Selected = 1;
    const int shown = ValidContourIndex(items, b) ? b : a;
    ShowReadout(items[size_t(shown)], level);
    ShowContourRows(a, b);
    view.update();
}

void CPageAnnotation::UpdateContourPair(CQuavelonView& view, int a, int b)
{
    CQuavelonDoc* doc = view.GetDocument();
    if (!doc || (a == -1 && b == -1))
        return;
    auto& items = doc->m_audio.m_contours;
    for (int k : {a, b})
        if (ValidContourIndex(items, k)) {
            SEGMENTITEM item = ClassifyContour(items[size_t(k)]);
            item.Selected = 0;
            items[size_t(k)] = item;
        }
    ContoursChanged(doc, &view);
}

void CPageAnnotation::MergeContours(CQuavelonView& view, int a, int b)
{
    CQuavelonDoc* doc = view.GetDocument();
    if (doc && ::MergeContours(doc->m_audio.m_contours, a, b, &doc->m_audio.m_contourUndo))
        ContoursChanged(doc, &view);
}

void CPageAnnotation::SelectContourChain(CQuavelonView& view, int k)
{
    CQuavelonDoc* doc = view.GetDocument();
    if (!doc)
        return;
    if (DeleteContourChain(doc->m_audio.m_contours, MeasureContours(view), k, &doc->m_audio.m_contourUndo))
        ContoursChanged(doc, &view);
}

void CPageAnnotation::AssignContourType(CQuavelonView& view, int a, int b, int index)
{
    CQuavelonDoc* doc = view.GetDocument();
    if (!doc || index < 0 || index >= kContourTypeCount)
        return;
    auto& items = doc->m_audio.m_contours;
    const int k = a != -1 ? a : b;
    if (!ValidContourIndex(items, k))
        return;
    for (int i : ContourChain(MeasureContours(view), items, k)) {
        SEGMENTITEM& s = items[size_t(i)];
        s.Type = SEGMENT_CONTOUR0 + index;
        s.Color = m_contourTypes.SegmentContourColor[size_t(index)];
        s.Width = m_contourTypes.SegmentContourWidth[size_t(index)];
        s.Name = m_contourTypes.ContourName[size_t(index)];
    }
    ContoursChanged(doc, &view);
}

void CPageAnnotation::UndoContours()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    CQuavelonView* view = GetActiveAnalysisView();
    // A contour being drawn with B is closed first: after the undo the last item of the array is
    // no longer its own, so the pointer and N must not go on moving or retyping it.
    if (view && view->GetDocument() == doc)
        CloseOpenContour(*view);
    doc->m_audio.m_contours = doc->m_audio.m_contourUndo;
    ContoursChanged(doc, view);
}

void CPageAnnotation::ChainContourLevels()
{
    if (CQuavelonDoc* doc = GetActiveQuavelonDoc())
        ::ChainContourLevels(doc->m_audio.m_contours);
}

// ---------------------------------------------------------------------------------------------
// The pane's events

void CPageAnnotation::OnContourCreation(CreationAction action)
{
    CQuavelonView* view = GetActiveAnalysisView();
    if (!view)
        return;
    switch (action) {
    case CreationAction::StartContour:
        CreateTypedContour(*view);
        m_pOpenContourView = view;
        break;
    case CreationAction::AppendContour:
        // The pane's flag may have been left set by another page's segment: B then begins a
        // contour here instead of moving the last one.
        if (m_pOpenContourView == view)
            AppendContourAtCursor(*view);
        else
            CreateTypedContour(*view);
        m_pOpenContourView = view;
        break;
    case CreationAction::FinishContour:
        // N with no contour open in this pane changes nothing: the last contour keeps the type the
        // user gave it and the document stays as it was.
        if (m_pOpenContourView != view)
            break;
        m_pOpenContourView = nullptr;
        FinishLastContour(*view);
        EnableAutoAssignment();
        break;
    default:
        break;
    }
    ShowCreationStep(view);
}

void CPageAnnotation::CloseOpenContour(CQuavelonView& view)
{
    view.Creating = 0;
    if (m_pOpenContourView == &view)
        m_pOpenContourView = nullptr;
    ShowCreationStep(&view);
}

bool CPageAnnotation::ContourOpenIn(const CQuavelonView& view) const
{
    return view.Creating && m_pOpenContourView == &view;
}

void CPageAnnotation::KeepOpenContour()
{
    CQuavelonView* view = m_pOpenContourView;
    if (!view)
        return;
    // The items drawn so far stay as they are, no longer following the pointer; they were not
    // yet counted as a change of the document.
    if (CQuavelonDoc* doc = view->GetDocument(); doc && !doc->m_audio.m_contours.empty()) {
        doc->m_audio.m_contours.back().Selected = 0;
        doc->SetModifiedFlag();
    }
    CloseOpenContour(*view);
    view->update();
}

void CPageAnnotation::OnPaneSoundLoaded()
{
    CQuavelonView* view = GetActiveAnalysisView();
    if (view && m_pOpenContourView == view)
        CloseOpenContour(*view);
}

void CPageAnnotation::ShowCreationStep(CQuavelonView* view)
{
    CMainFrame* frame = GetMainFrame();
    QStatusBar* status = frame ? frame->m_wndStatusBar : nullptr;
    if (!status)
        return;
    QString text;
    if (view && m_pOpenContourView == view)
        text = QStringLiteral("Contour: move the pointer along the Fo curve; B adds a turning point, N ends the "
                              "contour, Escape or a right click removes its last part");
    else if (m_bContourEditing && m_nEditMode == 1)
        text = QStringLiteral("Create: press B (or click and choose Begin) to start a contour at the pointer, or "
                              "select a range and press C");
    if (!text.isEmpty()) {
        status->showMessage(text);
        m_strCreationStatus = text;
    } else if (!m_strCreationStatus.isEmpty()) {
        // Only the page's own hint is taken away; another message stays.
        if (status->currentMessage() == m_strCreationStatus)
            status->clearMessage();
        m_strCreationStatus.clear();
    }
}

bool CPageAnnotation::OnAnalysisKey(CQuavelonView& view, int key, Qt::KeyboardModifiers modifiers)
{
    if (!m_bContourEditing || !view.GetDocument())
        return false;
    switch (key) {
    case Qt::Key_C:
        CreateContour(view, modifiers & Qt::ControlModifier);
        view.Creating = 0;
        CloseOpenContour(view);
        return true;
    case Qt::Key_Delete:
        SelectContourChain(view, m_nHit[0] != -1 ? m_nHit[0] : m_nHit[1]);
        m_nHit[0] = m_nHit[1] = -1;
        return true;
    case Qt::Key_Space:
        ResetEditMode();
        return true;
    case Qt::Key_Escape:
        if (!ContourOpenIn(view))
            return false;
        DeleteLastContour(view);
        view.Creating = 0;
        CloseOpenContour(view);
        return true;
    default:
        return false;
    }
}

bool CPageAnnotation::OnAnalysisMousePress(CQuavelonView& view, const PaneMouseEvent& event)
{
    if (!m_bContourEditing || !view.GetDocument() || event.pos.x() < view.LeftMargin())
        return false;
    KeepPointer(view, event.pos);
    const SegmentHit hit = view.HitTestSegmentItem(event.pos.x(), event.pos.y(), true);
    m_nHeld[0] = m_nHeld[1] = -1;
    // The items under the pointer: the one ending there first, the one starting there second.
    int a = -1, b = -1;
    switch (hit.kind) {
    case SEGMENT_HIT_JUNCTION:
        a = hit.first;
        b = hit.second;
        break;
    case SEGMENT_HIT_END:
        a = hit.first;
        break;
    case SEGMENT_HIT_GROUP_START:
        b = hit.first;
        break;
    case SEGMENT_HIT_BODY:
        a = hit.first;
        break;
    default:
        break;
    }
    if (event.button == Qt::RightButton) {
        // Whatever the press does to the contours, the pane then clears the selection and stops
        // the playback, as after any right press: the hook hands the press on.
        if (event.ctrl())
            return false;
        view.setFocus();
        if (ContourOpenIn(view)) {
            DeleteLastContour(view);
            view.Creating = 0;
            CloseOpenContour(view);
        } else if (hit.kind == SEGMENT_HIT_JUNCTION) {
            MergeContours(view, a, b);
        } else if (hit.kind != SEGMENT_HIT_NONE && hit.kind != SEGMENT_HIT_MARK && (a != -1 || b != -1)) {
            // Over a contour: its types, Delete and Undo; elsewhere, with Shift and no selection,
            // Undo alone.
            ShowContourMenu(view, event.globalPos, a, b);
        } else if (event.shift() && !view.HasPaneSelection()) {
            ShowUndoMenu(view, event.globalPos);
        }
        return false;
    }
    if (event.button != Qt::LeftButton || event.ctrl() || event.shift())
        return false;
    if (m_nEditMode == 1) {
        // The Begin, or Continue and End, menu at the pointer.
        auto* menu = new QMenu(&view);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<CQuavelonView> pane(&view);
        const auto command = [pane](int id) {
            return [pane, id] {
                if (pane)
                    pane->OnCreationCommand(id, 0);
            };
        };
        if (!ContourOpenIn(view)) {
            menu->addAction(QStringLiteral("&Begin \tB"), menu, command(ID_SEGMENT_BEGIN));
        } else {
            menu->addAction(QStringLiteral("&Continue\tB"), menu, command(ID_SEGMENT_CONTINUE));
            menu->addAction(QStringLiteral("E&nd \tN"), menu, command(ID_SEGMENT_END));
        }
        menu->popup(event.globalPos);
        return true;
    }
    if (hit.kind == SEGMENT_HIT_NONE)
        return false;
    if (m_nEditMode == 3) {
        auto* menu = new QMenu(&view);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        AddDeleteEntry(*menu, view, a, b);
        menu->addSeparator();
        AddContourTypeEntries(*menu, a, b);
        menu->popup(event.globalPos);
        return true;
    }
    if (m_nEditMode != 2)
        return false;
    if (hit.kind == SEGMENT_HIT_BODY) {
        // A click on the line cuts the item; the pane then holds the boundary of the two halves.
        SplitContourAtClick(view, a);
        SelectClickedContours(view, a, a + 1);
        m_nHeld[0] = a;
        m_nHeld[1] = a + 1;
    } else {
        m_nHeld[0] = a;
        m_nHeld[1] = b;
    }
    m_bHolding = true;
    return true;
}

void CPageAnnotation::AddContourTypeEntries(QMenu& menu, int a, int b)
{
    // The contour types for the item and its chain: each entry sends the pane's contour-type
    // command, which types the items under the pointer (the ones pressed here).
    m_nHit[0] = a;
    m_nHit[1] = b;
    for (int t = 0; t < kContourTypeCount; ++t) {
        const int id = kContourTypeInfo[size_t(t)].command;
        QAction* type = menu.addAction(m_contourTypes.ContourName[size_t(t)], &menu, [id] {
            if (CMainFrame* frame = GetMainFrame())
                frame->OnCommand(id);
        });
        type->setObjectName(QStringLiteral("ID_%1").arg(id));
    }
}

void CPageAnnotation::AddDeleteEntry(QMenu& menu, CQuavelonView& view, int a, int b)
{
    QPointer<CQuavelonView> pane(&view);
    const int k = a != -1 ? a : b;
    menu.addAction(QStringLiteral("Delete"), &menu, [this, pane, k] {
        if (pane)
            SelectContourChain(*pane, k);
    });
}

void CPageAnnotation::AddUndoEntry(QMenu& menu, CQuavelonView&)
{
    // The contour undo command (3136).
    QAction* undo = menu.addAction(QStringLiteral("Undo"), &menu, [] {
        if (CMainFrame* frame = GetMainFrame())
            frame->OnCommand(ID_CONTOUR_UNDO);
    });
    undo->setObjectName(QStringLiteral("ID_%1").arg(ID_CONTOUR_UNDO));
}

void CPageAnnotation::ShowContourMenu(CQuavelonView& view, const QPoint& globalPos, int a, int b)
{
    auto* menu = new QMenu(QStringLiteral("Edit contour"), &view);
    menu->setObjectName(QStringLiteral("IDR_364"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    AddContourTypeEntries(*menu, a, b);
    AddDeleteEntry(*menu, view, a, b);
    AddUndoEntry(*menu, view);
    menu->addAction(QStringLiteral("Cancel"));
    menu->popup(globalPos);
}

void CPageAnnotation::ShowUndoMenu(CQuavelonView& view, const QPoint& globalPos)
{
    auto* menu = new QMenu(QStringLiteral("Edit contour"), &view);
    menu->setObjectName(QStringLiteral("IDR_3134"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    AddUndoEntry(*menu, view);
    menu->popup(globalPos);
}

bool CPageAnnotation::OnAnalysisMouseMove(CQuavelonView& view, const PaneMouseEvent& event)
{
    if (!m_bHolding || !(event.buttons & (Qt::LeftButton | Qt::RightButton)))
        return false;
    KeepPointer(view, event.pos);
    DragContourBoundary(view, m_nHeld[0], m_nHeld[1]);
    return true;
}

void CPageAnnotation::OnAnalysisPointer(CQuavelonView& view, const PaneMouseEvent& event)
{
    if (!m_bContourEditing)
        return;
    if (ContourOpenIn(view)) {
        TrackPendingContour(view);
        return;
    }
    // The items under the pointer, for the Delete key.
    const SegmentHit hit = view.HitTestSegmentItem(event.pos.x(), event.pos.y(), true);
    m_nHit[0] = hit.kind == SEGMENT_HIT_GROUP_START ? -1 : hit.first;
    m_nHit[1] = hit.kind == SEGMENT_HIT_JUNCTION      ? hit.second
                : hit.kind == SEGMENT_HIT_GROUP_START ? hit.first
                                                      : -1;
    // In edit mode the read-out shows the contour under the pointer: its duration and glissando, or
    // with Shift its distance; nothing when the pointer is over no contour.
    if (m_nEditMode != 2 || !m_readout)
        return;
    CQuavelonDoc* doc = view.GetDocument();
    const int k = hit.kind == SEGMENT_HIT_NONE ? -1 : hit.first;
    if (!doc || !ValidContourIndex(doc->m_audio.m_contours, k)) {
        m_readout->clear();
        return;
    }
    const SEGMENTITEM& item = doc->m_audio.m_contours[size_t(k)];
    if (event.shift())
        m_readout->setText(item.Name + QStringLiteral("     Distance: ") +
                           QString::number(unsigned(ComputeContourDistance(item, Rate()))));
    else
        m_readout->setText(ContourReadout(item, Rate(), GlissandoConstant()));
    m_readout->setCursorPosition(0);
}

bool CPageAnnotation::OnAnalysisMouseRelease(CQuavelonView& view, const PaneMouseEvent&)
{
    if (!m_bHolding)
        return false;
    m_bHolding = false;
    UpdateContourPair(view, m_nHeld[0], m_nHeld[1]);
    return true;
}

bool CPageAnnotation::OnAnalysisRightButtonUp(CQuavelonView& view, bool)
{
    // A page class that takes the pane's relays ends the edit through them.
    if (auto* relay = dynamic_cast<IPaneToolRelay*>(this))
        relay->OnPaneRightButtonUp();
    view.m_nDragIndex[0] = view.m_nDragIndex[1] = -1;
    view.Creating = 0;
    return false;
}

void CPageAnnotation::EndPaneEdit()
{
    CQuavelonView* view = GetActiveAnalysisView();
    if (m_bHolding && view) {
        m_bHolding = false;
        UpdateContourPair(*view, m_nHeld[0], m_nHeld[1]);
    }
}

void RegisterContourTypeCommands()
{
    // 3136: the contours back from the Annotation page's undo copy.
    CommandInfo undo;
    undo.id = CPageAnnotation::ID_CONTOUR_UNDO;
    undo.caption = QStringLiteral("Undo");
    undo.tooltip = QStringLiteral("Undo the last contour edit");
    undo.action = [](CQuavelonDoc*) {
        CMainFrame* frame = GetMainFrame();
        if (auto* page = frame ? frame->GetPageAs<CPageAnnotation>(PAGE_ANNOTATION) : nullptr)
            page->UndoContours();
    };
    CCommandRegistry::Register(undo);

    // The pane's twelve contour-type commands: the type for the item under the pointer and its chain.
    for (int t = 0; t < kContourTypeCount; ++t) {
        CommandInfo command;
        command.id = kContourTypeInfo[size_t(t)].command;
        command.caption = QString::fromUtf16(kContourTypeInfo[size_t(t)].own);
        command.tooltip = QString::fromUtf16(kContourTypeInfo[size_t(t)].legend).trimmed();
        command.action = [t](CQuavelonDoc*) {
            CMainFrame* frame = GetMainFrame();
            CQuavelonView* view = GetActiveAnalysisView();
            auto* page = frame ? frame->GetPageAs<CPageAnnotation>(PAGE_ANNOTATION) : nullptr;
            if (page && view)
                page->AssignContourType(*view, page->m_nHit[0], page->m_nHit[1], t);
        };
        CCommandRegistry::Register(command);
    }
}
