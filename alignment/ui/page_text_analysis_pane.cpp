// The Text page on the analysis pane: a left click places the text waiting from the text window,
// Ctrl+click selects and deselects items, a Ctrl drag from an item moves the selected items, Delete
// and the right button delete the selected items; without Ctrl the arrows zoom (up, down) and scroll
// (left, right) the layer pane, Home and End go to its start and back to the whole sound, and Tab
// plays the selection.
#include <QCheckBox>

#include "alignment/text_item_edit.h"
#include "alignment/ui/page_text.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "display/pane_geometry.h"
#include "display/pane_relays.h"

bool CPageText::OnAnalysisMousePress(CQuavelonView& view, const PaneMouseEvent& event)
{
    if (event.button != Qt::LeftButton || event.ctrl())
        return false;
    SetLockedTextPosition(event.pos.x(), event.pos.y());
    if (!m_bTextPending && !m_bBookmarkPending)
        return false;
    m_bTextPending = 0;
    view.unsetCursor();
    const uint32_t sample = view.PixelToSample(event.pos.x());
    CreateTextItem(0, int(std::min<uint32_t>(sample, INT32_MAX)), 0);
    return true;
}

bool CPageText::OnAnalysisCtrlPress(CQuavelonView& view, const PaneMouseEvent& event)
{
    CQuavelonDoc* doc = view.GetDocument();
    if (!doc || event.button != Qt::LeftButton)
        return false;
    SaveTextWindowState();
    m_nGrabbedItem = -1;
    m_bItemDragPending = false;
    const QString text = GetTextItemTextAt(event.pos.x(), event.pos.y());
    std::vector<TEXTITEM>& items = doc->m_audio.m_textItems;
    if (m_nGrabbedItem >= 0 && size_t(m_nGrabbedItem) < items.size()) {
        // An item under the pointer is selected at once; a selected one is deselected at the release
        // unless the pointer drags the selection away.
        TEXTITEM& item = items[size_t(m_nGrabbedItem)];
        m_bDeselectOnRelease = item.Selected != 0;
        item.Selected = 1;
        SetTextWindowText(text);
        m_bItemDragPending = true;
        m_bItemDragged = false;
        m_nPressedItem = m_nGrabbedItem;
        m_itemDragStart = event.pos;
        m_itemsAtDragStart = items;
    } else {
        for (TEXTITEM& item : items)
            item.Selected = 0;
        RestoreTextWindow();
        view.unsetCursor();
    }
    m_nGrabbedItem = -1;
    view.RefreshPane();
    return true;
}

bool CPageText::OnAnalysisMouseMove(CQuavelonView& view, const PaneMouseEvent& event)
{
    if (!m_bItemDragPending)
        return false;
    CQuavelonDoc* doc = view.GetDocument();
    if (!doc || !(event.buttons & Qt::LeftButton) ||
        doc->m_audio.m_textItems.size() != m_itemsAtDragStart.size()) {
        m_bItemDragPending = false;
        return false;
    }
    const QPoint d = event.pos - m_itemDragStart;
    if (!m_bItemDragged && d.manhattanLength() < 4)
        return true;
    m_bItemDragged = true;
    uint32_t first = 0, last = 0;
    if (!view.GetDisplayRange(first, last))
        return true;
    const PaneGeometry& g = view.Geometry();
    MoveSelectedTextItems(doc->m_audio.m_textItems, m_itemsAtDragStart, d.x(), d.y(), first, last,
                          g.CurveWidth, g.CurveBottom() - g.CurveTop(), m_bLockPosition != 0,
                          m_nLockedPosition);
    view.RefreshPane();
    return true;
}

bool CPageText::OnAnalysisMouseRelease(CQuavelonView& view, const PaneMouseEvent& event)
{
    if (!m_bItemDragPending || event.button != Qt::LeftButton)
        return false;
    m_bItemDragPending = false;
    m_itemsAtDragStart.clear();
    CQuavelonDoc* doc = view.GetDocument();
    if (!doc)
        return true;
    if (m_bItemDragged) {
        doc->SetModifiedFlag();
        RestoreTextWindow();
    } else if (m_bDeselectOnRelease && m_nPressedItem >= 0 &&
               size_t(m_nPressedItem) < doc->m_audio.m_textItems.size()) {
        doc->m_audio.m_textItems[size_t(m_nPressedItem)].Selected = 0;
    }
    m_nPressedItem = -1;
    view.unsetCursor();
    view.RefreshPane();
    return true;
}

bool CPageText::OnAnalysisKey(CQuavelonView& view, int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Delete && view.GetDocument()) {
        for (const TEXTITEM& item : view.GetDocument()->m_audio.m_textItems)
            if (item.Selected) {
                DeleteTextItem();
                return true;
            }
    }
    if (modifiers & Qt::ControlModifier)
        return false;
    switch (key) {
    case Qt::Key_End:
        view.ResetLayerViewScroll();
        return true;
    case Qt::Key_Home:
        view.ScrollLayerViewToStart();
        return true;
    case Qt::Key_Up:
        view.OnZoomIn();
        return true;
    case Qt::Key_Down:
        view.OnZoomOut();
        return true;
    case Qt::Key_Right:
        view.ScrollLayerViewRight();
        return true;
    case Qt::Key_Left:
        view.ScrollLayerViewLeft();
        return true;
    case Qt::Key_Tab:
        view.PlayViewSelection();
        return true;
    default:
        return false;
    }
}

bool CPageText::OnAnalysisRightButtonUp(CQuavelonView& view, bool)
{
    // Selected items are deleted; otherwise a page class that takes the pane's relays ends its edit.
    if (CQuavelonDoc* doc = view.GetDocument()) {
        for (const TEXTITEM& item : doc->m_audio.m_textItems)
            if (item.Selected) {
                DeleteTextItem();
                return true;
            }
    }
    if (auto* relay = dynamic_cast<IPaneToolRelay*>(this))
        relay->OnPaneRightButtonUp();
    return false;
}

void CPageText::ShowSegmentSync(bool on)
{
    if (auto* check = findChild<QCheckBox*>(QStringLiteral("IDC_2486")))
        check->setChecked(on);
}
