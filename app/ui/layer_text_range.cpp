/*
 * Maps a range of samples onto one selection in the text window. Segment times from the layer
 * tables are converted to samples and compared with the range, and each overlapping segment is
 * looked up in the text through the Align page's link. The smallest start and largest end found
 * bound the selection, so text lying between two hits is selected too.
 */
#include "app/ui/layer_text_range.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>

#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/wave_view.h"
#include "layers/segment_time.h"

void SelectTextOfRange(CWaveView& pane, int a, int b)
{
    IAlignPageLink* align = Link<IAlignPageLink>();
    QTextEdit* edit = align && align->HasTextWindow() ? align->TextWindowEdit() : nullptr;
    CQuavelonDoc* doc = pane.GetDocument();
    if (!doc || !edit)
        return;
    // The count includes the closing paragraph separator, so the last caret position is one less.
    const int length = std::max(0, edit->document()->characterCount() - 1);
    QTextCursor cursor(edit->document());
    cursor.setPosition(0);
    edit->setTextCursor(cursor);
    const double rate = doc->m_audio.m_nSampleRate ? doc->m_audio.m_nSampleRate : pane.Rate();
    int first = 1000000, last = 0;
    bool found = false;
    for (int layer = 0; layer < CLayerPaneModel::LAYER_COUNT; ++layer) {
        const CLayerTable& table = doc->m_audio.LayerTables[layer];
        if (table.IsEmpty() || pane.Layer(layer).Rank == 0)
            break;
        for (int n = 0; n < table.GetSize(); ++n) {
            int64_t startMs = 0, endMs = 0;
            ReadSegmentTimeMs(table[n].start, startMs);
            ReadSegmentTimeMs(table[n].end, endMs);
            const double start = double(startMs) * rate / 1000.0, end = double(endMs) * rate / 1000.0;
            // Relies on rows in order of start time; it ends this layer only, and the next one is
            // still searched.
            if (start > b)
                break;
            // The last test catches a segment that contains the whole range: with a = 100 and b =
            // 200, one from 50 to 300 has neither end inside.
            const bool overlaps = (start >= a && start <= b) || (end >= a && end <= b) || (start <= a && end >= b);
            int from = -1, to = -1;
            if (overlaps && align->FindWindowSegmentText(layer, n, from, to)) {
                first = std::min(first, from);
                last = std::max(last, to);
                found = true;
            }
        }
    }
    // With no text found the caret stays at the start, rather than a backward selection of it all.
    if (!found || first > last)
        return;
    cursor.setPosition(std::clamp(first, 0, length));
    // KeepAnchor leaves the anchor at the first position, which makes the move a selection.
    cursor.setPosition(std::clamp(last, 0, length), QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
}
