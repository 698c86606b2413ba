// The mouse and the keys of the analysis pane: the selection and its drags, the segmentation marks
// placed, dragged and deleted with Ctrl, the pointer readouts, the wheel and the middle-button pan,
// and the keys that zoom, scroll and play. What a press or a key does depends on the setup sheet's
// active page.
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>

#include "app/ui/link_registry.h"
#include "app/ui/links/label_editor_link.h"
#include "app/ui/links/playback_link.h"
#include "app/ui/links/transfer_link.h"
#include "app/ui/links/annotation_link.h"
#include "app/ui/links/play_link.h"
#include "app/ui/links/text_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/pane_mouse_event.h"
#include "app/ui/setup_page.h"
#include "app/ui/quavelon_doc.h"
#include "display/ui/pane_commands.h"
#include "display/ui/analysis_pane.h"
#include "display/ui/render_overlays.h"
#include "app/ui/wave_view.h"

bool CAnalysisPane::CtrlHeld() const
{
    return QApplication::keyboardModifiers() & Qt::ControlModifier;
}

Qt::KeyboardModifiers CAnalysisPane::HeldModifiers(const QInputEvent* event)
{
    return event->modifiers() | QApplication::keyboardModifiers();
}

int CAnalysisPane::ActivePage() const
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetActivePageIndex() : -1;
}

int CAnalysisPane::XorPlayCursors(int64_t previous, int64_t next)
{
    const auto column = [this](int64_t sample) {
        return sample < 0 ? -1 : SampleToClientX(m_geometry, uint32_t(std::min<int64_t>(sample, UINT32_MAX)));
    };
    m_nPlayCursor = next;
    if (column(previous) == column(next))
        return 0;
    update();
    return 1;
}

void CAnalysisPane::InvertSelection()
{
    UpdateSelectionRect();
    if (!m_bSelectionActive) {
        m_rcSelection.setLeft(0);
        m_rcSelection.setRight(0);
    }
    update();
}

void CAnalysisPane::FollowSelectionVideo(uint32_t sample)
{
    if (m_pDocument)
        if (IPlaybackLink* playback = Link<IPlaybackLink>())
            playback->FollowVideo(sample, m_pDocument->m_audio.m_nSampleRate);
}

// ---------------------------------------------------------------------------------------------
// Buttons

void CAnalysisPane::mousePressEvent(QMouseEvent* event)
{
    if (CSetupPage* page = CSetupPage::Active();
        page && page->OnAnalysisMousePress(*this, ToPaneMouseEvent(*event)))
        return;
    const QPoint p = event->position().toPoint();
    const Qt::KeyboardModifiers mods = HeldModifiers(event);
    if (event->button() == Qt::RightButton) {
        OnRButtonDown(p, mods);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // The layer pane's current layer and segment are let go.
    if (m_pLayerView) {
        m_pLayerView->m_nCurrentLayer = -1;
        m_pLayerView->m_nCurrentSegment = -1;
        m_pLayerView->RedrawLayerRows();
    }
    setFocus();
    Layout();
    if (p.x() < m_geometry.LeftMargin)
        return;
    const bool ctrl = mods & Qt::ControlModifier;
    const int x = p.x();

    // With Ctrl held a press leaves the selection as it is (Ctrl is for marks, rectangles and text
    // items): the active page takes it (the mark pages place a free mark), or the drag draws a
    // rectangle that the page is handed at the release.
    if (ctrl) {
        CSetupPage* active = CSetupPage::Active();
        PaneMouseEvent pressed = ToPaneMouseEvent(*event);
        pressed.modifiers = mods;
        if (active && active->OnAnalysisCtrlPress(*this, pressed))
            return;
        if (active && active->AnalysisDrawsRectangle()) {
            m_rubberOrigin = p;
            m_bRubberBand = true;
            if (!m_rubberBand)
                m_rubberBand = new QRubberBand(QRubberBand::Rectangle, this);
            m_rubberBand->setGeometry(QRect(p, QSize()));
            m_rubberBand->show();
        }
        return;
    }
    // The selection: a press inside it moves it, one within 20 pixels of an edge drags that edge,
    // any other starts a new one.
    QRect& r = m_rcSelection;
    if (m_bSelectionActive && r.normalized().contains(QPoint(x, std::clamp(p.y(), r.top(), r.bottom()))) &&
        r.width() > 1) {
        SelectionDragMode = 2;
        setCursor(Qt::SizeAllCursor);
    } else if (m_bSelectionActive && std::abs(r.right() - x) <= 20) {
        SelectionDragMode = 3;
        r.setRight(x);
        setCursor(Qt::SizeHorCursor);
    } else if (m_bSelectionActive && std::abs(r.left() - x) <= 20) {
        SelectionDragMode = 1;
        r.setLeft(x);
        setCursor(Qt::SizeHorCursor);
    } else {
        m_bSelectionActive = 1;
        SelectionDragMode = 0;
        r = QRect(QPoint(x, 0), QPoint(x, height() - 1));
        NotifySelection();
        m_nPlayBegin = m_nSelectionBegin;
    }
    DragOwnerPage = ActivePage();
    update();
}

void CAnalysisPane::mouseReleaseEvent(QMouseEvent* event)
{
    if (CSetupPage* page = CSetupPage::Active();
        page && page->OnAnalysisMouseRelease(*this, ToPaneMouseEvent(*event)))
        return;
    const Qt::KeyboardModifiers mods = HeldModifiers(event);
    const bool ctrl = mods & Qt::ControlModifier;
    if (event->button() == Qt::RightButton) {
        OnRightButtonUp(ctrl);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (m_bRubberBand) {
        FinishRubberBand(event->position().toPoint(), ActivePage());
        return;
    }
    CMainFrame* frame = GetMainFrame();
    CSetupPage* active = CSetupPage::Active();
    if (ctrl && active)
        active->OnAnalysisCtrlRelease(*this);
    if (DraggedMark != -1) {
        DraggedMark = -1;
        unsetCursor();
        update();
        return;
    }

    // The selection ends.
    SelectionDragMode = 0;
    m_rcSelection = m_rcSelection.normalized();
    NotifySelection();
    int b = 0, e = 0;
    GetSelectionSamples(b, e);
    m_bFullRedraw = 0;
    update();

    // Without Ctrl the selection is played (a click without a move plays what the Play page's slow
    // playback finds: the layer pane's segment or selection), unless the active page plays no
    // selection of that width; the active page may ask for the slow speed.
    if (!ctrl) {
        const bool zeroWidth = m_rcSelection.left() == m_rcSelection.right();
        if (Link<IPlayPaneLink>() && m_pDocument && !(active && !active->AnalysisPlaysSelection(zeroWidth))) {
            const bool forceSlow = active && active->AnalysisPlaysSlow();
            const int slow = m_pDocument->m_bSlowPlayback;
            // The playback loop runs once the release has been handled (by the Play page offered
            // then: none when it has gone meanwhile).
            QPointer<CQuavelonDoc> doc(m_pDocument);
            QTimer::singleShot(0, this, [doc, forceSlow, slow] {
                IPlayPaneLink* play = Link<IPlayPaneLink>();
                if (!doc || !play)
                    return;
                play->PlaySlowCommand();
                if (forceSlow && doc)
                    doc->m_bSlowPlayback = slow;
            });
            if (forceSlow)
                m_pDocument->m_bSlowPlayback = 1;
        }
        unsetCursor();
    }
    // The page that was active at the press comes back, unless a page that edits with the mouse is
    // in front.
    const int current = ActivePage();
    CSetupPage* front = CSetupPage::Active();
    if (!ctrl && frame && DragOwnerPage >= 0 && DragOwnerPage != current && !(front && front->AnalysisKeepsFront()))
        frame->SetActivePage(DragOwnerPage);
    // The floating label editor of the layer pane, when open, gets the keys back.
    if (m_pLayerView)
        if (ILabelEditorLink* editor = Link<ILabelEditorLink>())
            editor->GiveKeysToLabelEditor(*m_pLayerView);
}

namespace {
// The rectangle between two corners, whichever way it was drawn (QRect::normalized moves the edges
// of a rectangle drawn leftwards or upwards by one pixel).
QRect CornersRect(const QPoint& a, const QPoint& b)
{
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}
} // namespace

void CAnalysisPane::FinishRubberBand(const QPoint& p, int page)
{
    m_bRubberBand = false;
    if (m_rubberBand)
        m_rubberBand->hide();
    const QRect r = CornersRect(m_rubberOrigin, p);
    // A click without a drag draws no rectangle.
    if (r.width() < 2 || r.height() < 2 || !m_pDocument)
        return;
    // The page shown at the release takes the rectangle.
    CMainFrame* frame = GetMainFrame();
    if (CSetupPage* target = frame ? frame->GetPage(page) : nullptr)
        target->OnAnalysisRectangle(*this, r);
}

void CAnalysisPane::OnRButtonDown(const QPoint& p, Qt::KeyboardModifiers mods)
{
    const bool ctrl = mods & Qt::ControlModifier;
    // The mark pages delete the mark under the pointer with Ctrl.
    if (CSetupPage* active = CSetupPage::Active(); active && active->OnAnalysisRightPress(*this, ctrl))
        return;
    m_bSelectionActive = 0;
    m_rcSelection = QRect();
    NotifySelection();
    unsetCursor();
    if (m_pDocument)
        if (IPlaybackLink* playback = Link<IPlaybackLink>())
            playback->Stop(m_pDocument);
    update();
    Q_UNUSED(p);
}

void CAnalysisPane::wheelEvent(QWheelEvent* event)
{
    if (CSetupPage* page = CSetupPage::Active();
        page && page->OnAnalysisWheel(*this, event->angleDelta().y(), event->modifiers())) {
        event->accept();
        return;
    }
    event->accept();
    Layout();
    SetScrollOffset(WheelScrollOffset(m_geometry, event->angleDelta().y()));
}

// ---------------------------------------------------------------------------------------------
// Pointer

void CAnalysisPane::ApplyTrackingRangeAt(uint32_t sample, bool ctrl)
{
    if (!m_pDocument || ctrl)
        return;
    CAudioBuffer& a = m_pDocument->m_audio;
    if (a.m_trackingSelections.empty() && m_nPointerTrackingRange < 0)
        return;
    a.SortTrackingSelections();
    int found = -1;
    for (int i = int(a.m_trackingSelections.size()) - 1; i >= 0 && found < 0; --i) {
        const TRACKINGSELECTION& r = a.m_trackingSelections[size_t(i)];
        if (int64_t(r.StartIndex) <= int64_t(sample) && int64_t(sample) <= int64_t(r.EndIndex))
            found = i;
    }
    if (found >= 0) {
        if (m_nPointerTrackingRange < 0)
            a.GetAnalysisParams(m_pointerOwnParams);
        a.SetAnalysisParams(a.m_trackingSelections[size_t(found)], 0);
        m_nPointerTrackingRange = found;
    } else if (m_nPointerTrackingRange >= 0) {
        a.SetAnalysisParams(m_pointerOwnParams, 0);
        m_nPointerTrackingRange = -1;
    }
}

void CAnalysisPane::mouseMoveEvent(QMouseEvent* event)
{
    if (CSetupPage* page = CSetupPage::Active();
        page && page->OnAnalysisMouseMove(*this, ToPaneMouseEvent(*event)))
        return;
    QPoint p = event->position().toPoint();
    MousePoint = p;
    setFocus();
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    const Qt::KeyboardModifiers mods = HeldModifiers(event);
    const bool ctrl = mods & Qt::ControlModifier;
    const bool leftDown = event->buttons() & Qt::LeftButton;
    // Shift holds the pointer's column and Alt its row: the pointer is put back on it.
    if ((mods & Qt::ShiftModifier) && p.x() != LastPointerX) {
        p.setX(LastPointerX);
        QCursor::setPos(mapToGlobal(p));
    } else if ((mods & Qt::AltModifier) && p.y() != LastPointerY) {
        p.setY(LastPointerY);
        QCursor::setPos(mapToGlobal(p));
    } else if (!(mods & (Qt::ShiftModifier | Qt::AltModifier)) && p == QPoint(LastPointerX, LastPointerY)) {
        return;
    }
    Layout();
    const PaneGeometry& g = m_geometry;
    if (g.CurveWidth > 0) {
        m_nCursorSample = PixelToSample(p.x());
        const ValueAxes axes = MakeContext().Axes(0);
        m_nCursorFrequency = YToSpectroFrequency(axes, p.y());
        CursorFZero = CursorFZeroCopy = YToFZero(axes, p.y());
        CursorIntensity = YToIntensity(axes, p.y());
        CursorChannel = YToChannel(axes, p.y());
        CursorIntensityCentered = YToIntensityCentered(axes, p.y());
        CursorWave = YToWave(axes, p.y());
        CursorFZeroUnclamped = YToFZeroUnclamped(axes, p.y());
        const bool sound = m_pDocument && m_pDocument->m_audio.m_nValidFrames > 0;
        // The Fo settings of the range under the pointer become the sound's current ones, on every
        // page, before the pages read them (Ctrl keeps the settings in force).
        if (sound)
            ApplyTrackingRangeAt(m_nCursorSample, ctrl);
        if (!ctrl && sound)
            NotifyCursorSample(m_nCursorSample);
        NotifyEegPointer();
        // The active page's readouts and mark drags follow the pointer.
        if (CSetupPage* active = CSetupPage::Active()) {
            PaneMouseEvent moved = ToPaneMouseEvent(*event);
            moved.pos = p;
            moved.modifiers = mods;
            active->OnAnalysisPointer(*this, moved);
        }
    }
    if (!ctrl && !leftDown && DraggedMark != -1) {
        DraggedMark = -1;
        unsetCursor();
    }

    // Middle-button pan of the zoomed curve area.
    if (event->buttons() == Qt::MiddleButton && UseBitmap) {
        if (PanLastX != 0)
            SetScrollOffset(g.ScrollOffset + (p.x() - PanLastX) * ScreenZoom);
        PanLastX = p.x();
    } else {
        PanLastX = 0;
    }

    if (m_bRubberBand) {
        if (leftDown && m_rubberBand)
            m_rubberBand->setGeometry(CornersRect(m_rubberOrigin, p));
        LastPointerX = p.x();
        LastPointerY = p.y();
        update();
        return;
    }
    QRect& r = m_rcSelection;
    const int L = g.LeftMargin, R = width();
    if (leftDown && !ctrl && m_bSelectionActive) {
        // The video shows the selection's end as it was before this move.
        {
            int b = 0, e = 0;
            PixelsToSamples(r.normalized(), b, e);
            FollowSelectionVideo(uint32_t(std::max(e, 0)));
        }
        switch (SelectionDragMode) {
        case 0:
            r.setRight(p.x());
            break;
        case 2: {
            const int half = std::abs(r.right() - r.left()) / 2;
            const int centre = std::clamp(p.x(), L + half, std::max(L + half, R - half));
            r.setLeft(centre - half);
            r.setRight(centre + half);
            break;
        }
        case 1:
            r.setLeft(std::clamp(p.x() + 1, L, R));
            FollowSelectionVideo(PixelToSample(r.left()));
            break;
        case 3:
            r.setRight(std::clamp(p.x(), L, R));
            FollowSelectionVideo(PixelToSample(r.right()));
            break;
        default:
            break;
        }
        if (m_pLayerView)
            m_pLayerView->m_nCurrentSegment = -1;
        NotifySelection();
    } else if (!leftDown && DraggedMark < 0) {
        const QRect n = r.normalized();
        if (m_bSelectionActive && n.width() > 1 && p.x() > n.left() && p.x() < n.right()) {
            setCursor(Qt::SizeAllCursor);
        } else if (std::abs(n.left() - p.x()) <= 20 || std::abs(n.right() - p.x()) <= 20) {
            // Near the edges of a selection without width, the rectangle is let go.
            if (n.left() == n.right())
                r = QRect();
            else if (m_bSelectionActive)
                setCursor(Qt::SizeHorCursor);
        } else {
            unsetCursor();
        }
    }
    LastPointerX = p.x();
    LastPointerY = p.y();
    // Only the overlays move (crosshair and selection): the repaint copies the backing image.
    update();
}

// ---------------------------------------------------------------------------------------------
// Keys

void CAnalysisPane::PlayViewSelection()
{
    if (!m_pDocument)
        return;
    if (m_pLayerView)
        m_pLayerView->UpdateSelectionSamples();
    uint32_t begin = 0, end = 0;
    m_pDocument->m_audio.GetViewSelection(begin, end);
    if (begin >= end && !GetDisplayRange(begin, end))
        return;
    setFocus();
    if (IPlaybackLink* playback = Link<IPlaybackLink>())
        playback->PlayRange(m_pDocument, begin, std::min(end, m_pDocument->m_audio.m_nValidFrames));
}

void CAnalysisPane::keyPressEvent(QKeyEvent* event)
{
    if (CSetupPage* page = CSetupPage::Active();
        page && page->OnAnalysisKey(*this, event->key(), HeldModifiers(event)))
        return;
    const int key = event->key();
    const bool ctrl = HeldModifiers(event) & Qt::ControlModifier;
    CSetupPage* active = CSetupPage::Active();
    if (ctrl && !(active && active->AnalysisTakesCtrlKeys())) {
        switch (key) {
        case Qt::Key_I:
            OnZoomIn();
            return;
        case Qt::Key_O:
            OnZoomOut();
            return;
        case Qt::Key_A:
            ResetLayerViewScroll();
            return;
        case Qt::Key_S:
            // The data file and its sound are written again through the Load/Save page, which is
            // in front meanwhile.
            if (ITransferPaneLink* transfer = Link<ITransferPaneLink>())
                transfer->UpdateDataFileAndSoundInFront();
            return;
        case Qt::Key_Control:
            // The layer pane's link between layers toggles; the Text and Annotation pages' boxes show
            // it. A held key's repeats do not toggle it again.
            if (m_pLayerView && !event->isAutoRepeat()) {
                m_pLayerView->m_bSyncSegments = !m_pLayerView->m_bSyncSegments;
                const bool sync = m_pLayerView->m_bSyncSegments != 0;
                if (ITextPageLink* text = Link<ITextPageLink>())
                    text->ShowSegmentSync(sync);
                if (IAnnotationPageLink* annotation = Link<IAnnotationPageLink>())
                    annotation->ShowSegmentSync(sync);
            }
            return;
        default:
            break;
        }
    }
    if (event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Copy) ||
        event->matches(QKeySequence::Paste)) {
        RelayEditCommand(event->matches(QKeySequence::Cut)    ? ID_PANE_EDIT_CUT
                         : event->matches(QKeySequence::Copy) ? ID_PANE_EDIT_COPY
                                                              : ID_PANE_EDIT_PASTE);
        return;
    }
    if (event->matches(QKeySequence::Undo)) {
        // While the page in front edits contours, Ctrl Z puts them back from their undo copy; the
        // pane has nothing else to undo.
        if (active && active->AnalysisEditsContours())
            OnUndoContours();
        return;
    }
    if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && (key == Qt::Key_B || key == Qt::Key_N)) {
        OnCreationCommand(key == Qt::Key_B ? ID_SEGMENT_BEGIN : ID_SEGMENT_END, 0);
        return;
    }
    QWidget::keyPressEvent(event);
}
