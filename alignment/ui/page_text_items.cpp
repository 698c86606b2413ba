// The Text page's operations on text items: preparing the template, creating items from the text
// window or a layer, the hit test, Edit, Edit all, Align, the font steps, Delete, and the transfer of
// items to a layer.
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

#include "alignment/text_item_edit.h"
#include "alignment/ui/page_text.h"
#include "app/ui/active_panes.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/links/table_link.h"
#include "app/ui/wave_view.h"
#include "display/annotation_overlays.h"
#include "display/pane_geometry.h"
#include "platform/message_box.h"

namespace {
// Text items go onto a layer through its list on the Tables page, which only the layers in the layer
// pane's rows have.
QString NoLayerRowMessage(int layer)
{
    // Layer indexes start at 0 while the user counts from 1, so index 0 is reported as "Layer 1".
    return QStringLiteral("Layer %1 is not shown in the layer pane: show it to move text onto it.").arg(layer + 1);
}
} // namespace

// Gives the font an item has at the given pane height. CreateTextItem measures the pieces of a
// text with it, and OnPlaceOnFZeroCurve takes the text height from it for items that have no drawn
// box.
QFont CPageText::ItemFont(const TEXTITEM& item, int clientHeight) const
{
    QFont font(item.Font.lfFaceName);
    const double scale = TextItemFontScale(clientHeight, item.ScreenHeight);
    // A stored height of 0 stands for 13, and the sign is dropped because LOGFONT heights may be
    // negative. The result is cut to a whole pixel and kept at 1 or more, which setPixelSize
    // requires: -16 at scale 1.5 gives 24.
    font.setPixelSize(std::max(1, int(std::abs(item.Font.lfHeight ? item.Font.lfHeight : 13) * scale)));
    // The integer division rounds the weight down to a multiple of ten before the clamp: 455
    // becomes 450, and 0 becomes 100.
    font.setWeight(QFont::Weight(std::clamp(item.Font.lfWeight / 10 * 10, 100, 900)));
    font.setItalic(item.Font.lfItalic != 0);
    font.setUnderline(item.Font.lfUnderline != 0);
    return font;
}

// The page font and the lock flag are taken from the controls even when the result is false; only
// the template is then left untouched. The text and the sample are not set here: CreateTextItem
// fills them in for each item.
bool CPageText::PrepareTextItem(TEXTITEM& item)
{
    LOGFONTW font;
    font.lfCharSet = 1;
    // Face and size fall back to the last page font while their lists do not exist. The three
    // style buttons have no such fallback: without them the font is plain.
    font.lfFaceName = m_fontList ? m_fontList->currentText().left(LOGFONTW::kFaceNameLength) : m_logFont.lfFaceName;
    // A size that is not a number reads as 0, which ItemFont turns into 13.
    font.lfHeight = m_sizeList ? m_sizeList->currentText().toInt() : m_logFont.lfHeight;
    font.lfWeight = m_bold && m_bold->isChecked() ? 700 : 400;
    font.lfItalic = m_italic && m_italic->isChecked() ? 1 : 0;
    font.lfUnderline = m_underline && m_underline->isChecked() ? 1 : 0;
    m_logFont = font;
    if (m_lockCheck)
        m_bLockPosition = m_lockCheck->isChecked() ? 1 : 0;
    CQuavelonView* view = GetActiveAnalysisView();
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    uint32_t first = 0, last = 0;
    if (!view || !doc || !view->GetDisplayRange(first, last) || first == last)
        return false;
    // The channel goes into the page's member as well as the template, because CreateTextItem
    // takes the side from the member.
    m_nStereoSide = int(doc->m_audio.m_nAnalysisChannel);
    item = TEXTITEM{};
    item.Layer = m_nLayer;
    item.StereoSide = m_nStereoSide;
    item.Font = m_logFont;
    item.Color = m_crCurrent;
    item.CurveType = m_nCurveType;
    item.Position = 0;
    item.NbPlayback = m_nNbPlayback;
    // The pane size at creation stays with the item; ItemFont scales the font from this height to
    // the current one.
    item.ScreenWidth = view->width();
    item.ScreenHeight = view->height();
    return true;
}

// Only the template is fixed at the release. The text itself is read from the window's selection
// when the click in the pane calls CreateTextItem, so a release without a selection also arms the
// click, which then makes nothing.
void CPageText::OnTextWindowReleased()
{
    CQuavelonView* view = GetActiveAnalysisView();
    if (!view || !PrepareTextItem(m_pendingItem))
        return;
    m_bTextPending = 1;
    view->setCursor(Qt::DragCopyCursor);
}

// Works in three stages: find the text, copy the pending template, then add one block or a row of
// pieces. Callers run PrepareTextItem first, since colour, layer and curve come from
// m_pendingItem; only a pending bookmark prepares its own. For modes 2 and 3 the caller also sets
// m_strCurrentText beforehand.
int CPageText::CreateTextItem(int mode, int sample, int position)
{
    CQuavelonView* view = GetActiveAnalysisView();
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!view || !doc || !m_textEdit)
        return 0;
    // A copy of the cursor, selection included; mode 0 puts it back at the end.
    QTextCursor kept = m_textEdit->textCursor();
    if (mode == 0 || mode == 1) {
        // A pending bookmark goes before any selection and is used up here, even if no item comes
        // of it.
        if (m_bBookmarkPending) {
            PrepareTextItem(m_pendingItem);
            m_strCurrentText = QStringLiteral("\u00B6");
            m_pendingItem.Text = m_strCurrentText;
            m_bBookmarkPending = 0;
        } else if (!kept.hasSelection()) {
            // Editing without a selection takes the whole window text, whereas a click without one
            // leaves the text empty and ends the call below.
            m_strCurrentText = mode == 1 ? m_textEdit->toPlainText() : QString();
        } else {
            // The selection's paragraph breaks become blanks: an item is drawn on one line.
            m_strCurrentText = kept.selectedText().replace(QChar(0x2029), u' ');
            // Only a selection is spaced out; the whole window text of mode 1 and the texts of
            // modes 2 and 3 go on as they are.
            if (m_bCharacterMode)
                m_strCurrentText = SpaceOutCharacters(m_strCurrentText);
        }
        m_strWindowText = m_textEdit->toPlainText();
        if (m_strCurrentText.isEmpty())
            return 0;
    }
    uint32_t first = 0, last = 0;
    if (!view->GetDisplayRange(first, last) || first == last)
        return 0;
    TEXTITEM item = m_pendingItem;
    // With the default locked position of 50, a position of 0 puts the item at 47.
    item.Position = position != 0 ? position : m_nLockedPosition - 3;
    view->m_nTextPlacement = item.Position;
    item.Rect = {};
    item.URL.clear();
    item.Font = m_logFont;
    // Read from the page and not from the template: OnLayerToScreen prepares the template once and
    // then changes the side for each segment.
    item.StereoSide = m_nStereoSide;
    int added = 0;
    if (m_bGroupMode || mode == 2) {
        item.SampleIndex = sample;
        item.Text = m_strCurrentText;
        added += AddTextItemIfNew(doc->m_audio.m_textItems, item) ? 1 : 0;
    } else {
        // One item per piece, each after the last by the width of the piece and a blank as drawn.
        const QFontMetrics metrics(ItemFont(item, view->height()));
        // At least 1, as the width is a divisor below.
        const int curveWidth = std::max(1, view->CurveWidth());
        // Kept in 64 bits so that a long text near the end of the range cannot overflow; each
        // stored sample is capped at INT32_MAX.
        int64_t x = sample;
        for (const QString& piece : SplitTextPieces(m_strCurrentText)) {
            item.SampleIndex = int32_t(std::min<int64_t>(x, INT32_MAX));
            item.Text = piece;
            item.NbPlayback = m_nNbPlayback;
            item.ScreenWidth = view->width();
            item.ScreenHeight = view->height();
            added += AddTextItemIfNew(doc->m_audio.m_textItems, item) ? 1 : 0;
            const int64_t width = metrics.horizontalAdvance(piece + u' ');
            // Turns pixels into samples at the current zoom: a piece 40 pixels wide, in a pane of
            // 800 columns showing 160000 samples, moves the next one on by 8000. The step is made
            // even when the piece was not added, so the later pieces keep their places.
            x += width * int64_t(last - first) / curveWidth;
        }
    }
    if (mode == 0)
        m_textEdit->setTextCursor(kept);
    else if (mode == 1)
        m_nEditedItem = int(doc->m_audio.m_textItems.size()) - 1;
    doc->SetModifiedFlag();
    view->RefreshPane();
    return added;
}

// An item that is already grabbed answers without any test of the point. For a fresh hit test
// m_nGrabbedItem must be set to -1 first, as OnAnalysisCtrlPress does. A hit also shows the item's
// text in the text window and leaves the item grabbed.
QString CPageText::GetTextItemTextAt(int x, int y)
{
    CQuavelonView* view = GetActiveAnalysisView();
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!view || !doc)
        return {};
    std::vector<TEXTITEM>& items = doc->m_audio.m_textItems;
    if (m_nGrabbedItem >= 0 && size_t(m_nGrabbedItem) < items.size())
        return items[size_t(m_nGrabbedItem)].Text;
    uint32_t first = 0, last = 0;
    if (!view->GetDisplayRange(first, last) || last <= first)
        return {};
    const PaneGeometry& g = view->Geometry();
    // Where boxes overlap, the item that comes first in the array wins.
    for (size_t i = 0; i < items.size(); ++i) {
        const TEXTITEM& item = items[i];
        if (item.Erased || !TextItemShown(item, first, last, int(doc->m_audio.m_nAnalysisChannel),
                                          int(doc->m_audio.m_nChannels)))
            continue;
        const TextItemAnchor a = PlaceTextItem(g, *view, first, last, item);
        // Brings the anchor into client coordinates to match the pointer: anchor 100, margin 60
        // and scroll offset 20 give 140.
        const int left = a.x + g.LeftMargin - g.ScrollOffset;
        // New items start with an empty Rect, so the box is at least 4 pixels each way and can
        // still be hit.
        const QRect box(left + item.Rect.left, a.y + item.Rect.top, std::max(4, item.Rect.right - item.Rect.left),
                        std::max(4, item.Rect.bottom - item.Rect.top));
        if (box.contains(x, y)) {
            m_nGrabbedItem = int(i);
            view->setCursor(Qt::SizeAllCursor);
            SetTextWindowText(item.Text);
            return item.Text;
        }
    }
    m_nGrabbedItem = -1;
    view->unsetCursor();
    return {};
}

// Turns the height of a click into a percentage for the items placed next; x plays no part. While
// the position is locked, clicks leave it alone.
void CPageText::SetLockedTextPosition(int x, int y)
{
    CQuavelonView* view = GetActiveAnalysisView();
    if (m_bLockPosition || !view)
        return;
    const int height = view->height() - view->Geometry().BottomBand - 10;
    // In a very low pane the height left would be zero or negative and could not serve as the
    // divisor.
    if (height <= 0)
        return;
    // With 300 usable pixels, a click at y 150 gives 50; one below the usable part gives 100.
    m_nLockedPosition = std::clamp(y * 100 / height, 0, 100);
    if (m_positionSpin)
        m_positionSpin->setValue(m_nLockedPosition);
}

void CPageText::DeleteTextItem()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    DeleteSelectedTextItems(doc->m_audio.m_textItems);
    // Both members are indexes into the array that has just changed, so they are forgotten.
    m_nEditedItem = -1;
    m_nGrabbedItem = -1;
    doc->SetModifiedFlag();
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->RefreshPane();
}

// A single selected item is made again from the text window (mode 1), which lets the user change
// its words. Several are each made again from their own text through EditItemAt, as one window
// text cannot serve them all.
void CPageText::OnEditItem()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    std::vector<TEXTITEM>& items = doc->m_audio.m_textItems;
    const int selected = int(std::count_if(items.begin(), items.end(), [](const TEXTITEM& t) { return t.Selected; }));
    if (selected == 0)
        return;
    if (selected == 1) {
        const auto it = std::find_if(items.begin(), items.end(), [](const TEXTITEM& t) { return t.Selected; });
        // The copy keeps the sample and position that are needed after the original is erased.
        m_editItem = *it;
        // Setting a playback count needs no case here: the item made again takes the count from
        // the new template.
        if (EditActionFor(*it, m_nNbPlayback) == TextItemEditAction::ClearPlayback) {
            it->NbPlayback = 0;
            it->Selected = 0;
        } else {
            items.erase(it);
            PrepareTextItem(m_pendingItem);
            CreateTextItem(1, m_editItem.SampleIndex, m_editItem.Position);
        }
    } else {
        // The index moves on only while the item is still in its place. With A and B selected in
        // A, B, C, making A again gives B, C, A, and index 0 must be looked at once more to reach
        // B.
        for (size_t i = 0; i < items.size();) {
            if (!items[i].Selected) {
                ++i;
                continue;
            }
            if (EditItemAt(items, i))
                ++i;
        }
    }
    for (TEXTITEM& item : items)
        item.Selected = 0;
    doc->SetModifiedFlag();
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->RefreshPane();
}

// The items must be the active document's own array, because CreateTextItem adds there. Making an
// item again erases and appends, so references and iterators into the array do not survive the
// call.
bool CPageText::EditItemAt(std::vector<TEXTITEM>& items, size_t i)
{
    m_editItem = items[i];
    switch (EditActionFor(items[i], m_nNbPlayback)) {
    case TextItemEditAction::ClearPlayback:
        items[i].NbPlayback = 0;
        items[i].Selected = 0;
        return true;
    case TextItemEditAction::SetPlayback:
        items[i].NbPlayback = m_nNbPlayback;
        items[i].Selected = 0;
        return true;
    case TextItemEditAction::Recreate:
        // The old item leaves before the new one is added, so AddTextItemIfNew does not find it in
        // the array.
        items.erase(items.begin() + qsizetype(i));
        PrepareTextItem(m_pendingItem);
        m_strCurrentText = m_editItem.Text;
        // Zero also comes back when AddTextItemIfNew turns the item down. Returning true then
        // makes the calling loops step past the restored item instead of trying it again.
        if (CreateTextItem(2, m_editItem.SampleIndex, m_editItem.Position) == 0) {
            // Not made again (the pane shows no range): the item stays as it was.
            items.insert(items.begin() + qsizetype(i), m_editItem);
            return true;
        }
        return false;
    }
    return true;
}

void CPageText::OnEditAll()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    std::vector<TEXTITEM>& items = doc->m_audio.m_textItems;
    // Every item present at the start is handled once; a re-created one moves to the end.
    size_t remaining = items.size();
    // The count is what ends the loop: if each item is made again, the index stays at 0 and the
    // array keeps its size.
    for (size_t i = 0; remaining > 0 && i < items.size(); --remaining)
        if (EditItemAt(items, i))
            ++i;
    doc->SetModifiedFlag();
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->RefreshPane();
}

void CPageText::OnAlignItems()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || doc->m_audio.m_textItems.empty())
        return;
    for (TEXTITEM& item : doc->m_audio.m_textItems)
        if (item.Selected) {
            item.Selected = 0;
            // The locked position itself, without the 3 that CreateTextItem takes off for new
            // items: 50 stays 50.
            item.Position = m_nLockedPosition;
        }
    doc->SetModifiedFlag();
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->RefreshPane();
}

void CPageText::OnPlaceOnFZeroCurve(int direction)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* view = GetActiveAnalysisView();
    if (!doc || !view || doc->m_audio.m_textItems.empty())
        return;
    uint32_t first = 0, last = 0;
    if (!view->GetDisplayRange(first, last) || last <= first)
        return;
    if (m_textEdit) {
        QTextCursor cursor = m_textEdit->textCursor();
        // Moving the cursor to the start also drops the window's selection.
        cursor.setPosition(0);
        m_textEdit->setTextCursor(cursor);
    }
    std::vector<TEXTITEM>& items = doc->m_audio.m_textItems;
    const PaneGeometry& g = view->Geometry();
    // Must come before the loop below, which holds references into the array that this call
    // changes.
    SplitSelectedItemsIntoCharacters(items, first, last, g.CurveWidth);
    const CScreenColumns& columns = view->ScreenColumns();
    // Bounds the lookups by both the stored and the shown columns; a negative count becomes 0.
    const int shown = std::min<int>(int(columns.size()), std::max(0, view->ShownColumnCount()));
    for (TEXTITEM& item : items) {
        if (!item.Selected)
            continue;
        m_strCurrentText = item.Text;
        // The Fo the pane shows in the item's column (4 columns to its left in a left-to-right display).
        int64_t column = (int64_t(item.SampleIndex) - first) * g.CurveWidth / (int64_t(last) - first);
        // With 800 columns over samples 0 to 80000, sample 20000 falls in column 200: read at 196
        // from left to right, at 600 when mirrored.
        column = view->RightToLeft ? g.CurveWidth - column : std::max<int64_t>(0, column - 4);
        // A column outside the shown ones counts as 0, like one without Fo, and starts the search
        // below. That goes outwards, left before right, and keeps the first positive value: around
        // an empty column 196, column 194 wins over 198.
        int fo = column >= 0 && column < shown ? columns[size_t(column)].ColumnFZero : 0;
        // In a gap of the curve the character takes the nearest Fo within a few columns.
        for (int d = 1; fo <= 0 && d <= 12; ++d)
            for (const int64_t c : {column - d, column + d})
                if (fo <= 0 && c >= 0 && c < shown)
                    fo = columns[size_t(c)].ColumnFZero;
        const ValueAxes axes{view, g.CurveHeight, doc->m_audio.FZeroMax, doc->m_audio.m_nSampleRate, 0};
        // The box as last drawn gives the height; an item without one is measured with its font.
        const int textHeight = item.Rect.bottom > item.Rect.top
                                   ? item.Rect.bottom - item.Rect.top
                                   : QFontMetrics(ItemFont(item, view->height())).height();
        // A character with no Fo within reach is placed for a curve height of 0.
        item.Position = FZeroCurveItemPosition(fo > 0 ? FZeroHeight(axes, fo) : 0, textHeight,
                                               view->FZeroSize, direction);
        item.Selected = 0;
    }
    doc->SetModifiedFlag();
    view->RefreshPane();
}

void CPageText::OnResizeItems(bool larger)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    // Ctrl is read as it stands during the call, since the button's click does not pass it on.
    ResizeTextItems(doc->m_audio.m_textItems, larger, QApplication::keyboardModifiers() & Qt::ControlModifier);
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->RefreshPane();
}

// One template serves all segments; only the text and the stereo side change between them. A
// segment that is not strictly inside the shown range is passed over.
void CPageText::OnLayerToScreen()
{
    CQuavelonView* view = GetActiveAnalysisView();
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!view || !doc || m_nLayer < 0 || m_nLayer >= kLayerCount)
        return;
    if (!PrepareTextItem(m_pendingItem))
        return;
    const uint32_t rate = doc->m_audio.m_nSampleRate;
    const CLayerTable segments = doc->m_audio.LayerTables[m_nLayer];
    for (const TABLEITEM& segment : segments) {
        const double start = ReadTimeText(segment.start);
        const double end = ReadTimeText(segment.end);
        uint32_t first = 0, last = 0;
        view->GetDisplayRange(first, last);
        if (!SegmentStrictlyInside(start, end, rate, first, last))
            continue;
        m_strCurrentText = segment.text.left(4096);
        // The table numbers channels from 1 and items from 0, so channel 2 of a stereo sound
        // becomes side 1. Sounds that are not stereo use side 0.
        m_nStereoSide = doc->m_audio.m_nChannels == 2 ? std::clamp(int(ReadTimeText(segment.channel)) - 1, 0, 1) : 0;
        // Mode 3 obeys the group setting: the text starts at the middle of the segment as one
        // block, or as a row of pieces running on from there.
        CreateTextItem(3, int(SegmentMiddleSample(start, end, rate)), 0);
    }
}

// Each item of the layer that is not erased is turned into a segment and handed to the Tables
// page. The items stay on the screen, and segments made before an early stop stay on the layer.
void CPageText::OnScreenToLayer()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    ITablePageLink* tables = Link<ITablePageLink>();
    if (!doc || !tables || m_nLayer < 0 || m_nLayer >= kLayerCount)
        return;
    const uint32_t rate = doc->m_audio.m_nSampleRate;
    // A copy: the messages below run an event loop.
    const std::vector<TEXTITEM> items = doc->m_audio.m_textItems;
    bool undoTaken = false;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].Layer != m_nLayer || items[i].Erased)
            continue;
        TABLEITEM segment;
        QString message;
        // The number passed is the item's place in the whole array, counted from 1, so skipped
        // items count too. An item that cannot be converted ends the transfer, with a message only
        // if there is one.
        if (!TextItemToSegment(items[i], int(i) + 1, rate, doc->m_audio.m_nChannels, segment, message)) {
            if (!message.isEmpty())
                qv::QvMessageBox(message, qv::MB_OK | qv::MB_ICONWARNING);
            break;
        }
        // A segment that holds the new one takes its times: the layers are kept for Undo first.
        if (!undoTaken) {
            // Done once, just before the first segment goes in, so the bank receives the layers as
            // they were before the whole transfer; if no item converts, it is left alone.
            doc->m_audio.CopyLayersToUndoBank();
            undoTaken = true;
        }
        // The Tables page makes the segment under the rules of its list lines (overlaps shortened, a
        // refused segment reported there); the transfer goes on with the next item.
        QString text = segment.text;
        // Only a missing layer list ends the loop, since it would fail for the remaining items as
        // well.
        if (tables->CreateTextSegmentOnLayer(m_nLayer, int(i) + 1, text, segment.start, segment.end,
                                             segment.channel, QString()) == ITablePageLink::kNoLayerList) {
            qv::QvMessageBox(NoLayerRowMessage(m_nLayer), qv::MB_OK | qv::MB_ICONWARNING);
            break;
        }
    }
    // Reached after an early stop too, so the segments already made are sorted and shown.
    if (CWaveView* pane = GetActiveLayerView()) {
        pane->ResortLayers();
        pane->InvalidateLayerRow(pane->FindLayerRow(m_nLayer));
        pane->RedrawLayerRows();
    }
}
