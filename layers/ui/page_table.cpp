/*
 * Carries out segment operations on the layer tables of the active document, leaving the rules
 * themselves to CSegmentRules and similar helpers. The document and pane are looked up on each
 * call, and a method that lacks what it needs returns without changing anything. Positions arrive
 * in samples, are divided by the sample rate, and are passed on as seconds or as time text. After
 * adding or moving a segment the tables are sorted through Resort, so a segment index taken
 * earlier may name another segment. MarkBoundaryNear and SnapBoundaryToMarker are a pair: the
 * first records the segments near a mark, the second uses them.
 */
#include "layers/ui/page_table.h"
#include "app/block_edit_shift.h"

#include <QColor>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>

#include "app/media_loading.h"
#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/quavelon_doc.h"
#include "corpus/text_conversions.h"
#include "app/ui/quavelon_view.h"
#include "layers/segment_numbers.h"
#include "layers/segment_rules.h"
#include "alignment/aligned_text.h"
#include "layers/ui/layer_pane.h"

CPageTable::CPageTable(QWidget* parent)
    : CSetupPage(PAGE_TABLE, QStringLiteral("Tables"), QStringLiteral("tables"), QStringLiteral("PageTable"),
                 parent)
{
}

CPageTable::~CPageTable() = default;

CQuavelonDoc* CPageTable::Document()
{
    return GetActiveQuavelonDoc();
}

CWaveView* CPageTable::Pane()
{
    return GetActiveLayerView();
}

// The pane does the sorting, so without an active one the tables keep their order.
void CPageTable::Resort()
{
    if (CWaveView* pane = Pane())
        pane->ResortLayers();
}

void CPageTable::ClearAllLayers()
{
    if (CQuavelonDoc* doc = Document())
        doc->m_audio.ClearAllLayers();
    for (int i = 0; i < 8; ++i)
        ClearLayerList(i);
}

// The index only chooses the row to repaint. The names and the row map are reset for the pane as a
// whole, and no segments are removed here.
void CPageTable::ClearLayerList(int index)
{
    CWaveView* pane = Pane();
    if (!pane)
        return;
    pane->InvalidateLayerRow(index);
    pane->InitLayerNames();
    pane->RemapLayerRows();
}

void CPageTable::MarkBoundaryNear(SEGMENTATION mark)
{
    CQuavelonDoc* doc = Document();
    CWaveView* pane = Pane();
    if (!doc || !pane || pane->m_nDialogLayer < 0 || pane->m_nDialogLayer >= kLayerCount)
        return;
    // Reached only with a layer in range. On an empty table the method returns with the two
    // recorded segments unchanged, which is why SnapBoundaryToMarker checks them again.
    const CLayerTable& table = doc->m_audio.LayerTables[pane->m_nDialogLayer];
    if (table.IsEmpty())
        return;
    CSegmentRules::MarkBoundaryNear(table, doc->m_audio.m_nSampleRate, static_cast<uint32_t>(mark.position),
                                    m_nNearStartSegment, m_nNearEndSegment);
}

void CPageTable::SnapBoundaryToMarker(int mark)
{
    CQuavelonDoc* doc = Document();
    CWaveView* pane = Pane();
    if (!doc || !pane || mark < 0 || pane->m_nDialogLayer < 0 || pane->m_nDialogLayer >= kLayerCount)
        return;
    const std::vector<SEGMENTATION>& marks = doc->m_audio.SegmentationMarks;
    if (size_t(mark) >= marks.size())
        return;
    CLayerTable& table = doc->m_audio.LayerTables[pane->m_nDialogLayer];
    if (table.IsEmpty())
        return;
    // Indexes recorded before the table changed may point past its end: they name no segment.
    const auto named = [&table](int segment) { return segment >= 0 && segment < table.GetSize() ? segment : -1; };
    // With three segments in the table a recorded 5 becomes -1, while 2 is kept.
    const int nearStart = named(m_nNearStartSegment);
    const int nearEnd = named(m_nNearEndSegment);
    if (CSegmentRules::SnapBoundaryToMarker(table, doc->m_audio.m_nSampleRate,
                                            static_cast<uint32_t>(marks[size_t(mark)].position), nearStart,
                                            nearEnd))
        pane->RedrawLayerRows();
}

// Gives -1 without a document or for a layer outside the tables, and otherwise what CSegmentRules
// returned. That value is taken before Resort, which may reorder the records.
int CPageTable::InsertSegmentAtTime(int layer, QString text, const QString& time, const QString& channel)
{
    CQuavelonDoc* doc = Document();
    if (!doc || layer < 0 || layer >= kLayerCount)
        return -1;
    const int result = CSegmentRules::InsertSegmentAtTime(doc->m_audio.LayerTables[layer], layer,
                                                          std::move(text), time, channel);
    Resort();
    return result;
}

// Adds a segment at the exact sample position, with the layer's key as its text;
// AddSegmentAtCursor snaps to a boundary first. The range check on layer also protects the index
// into m_layerKeys, and a sample rate of 0 is refused because it is the divisor.
int CPageTable::AddSegmentAtPosition(int layer, int position)
{
    CQuavelonDoc* doc = Document();
    CWaveView* pane = Pane();
    if (!doc || !pane || layer < 0 || layer > 95 || doc->m_audio.m_nSampleRate == 0)
        return -1;
    const CAudioBuffer& audio = doc->m_audio;
    // The cast keeps the fraction: sample 22050 at a rate of 44100 gives 0.5, where an integer
    // division would give 0.
    const QString time = SecondsToTimeText(double(position) / audio.m_nSampleRate);
    return InsertSegmentAtTime(layer, pane->m_layerKeys[size_t(layer)], time,
                               SegmentChannelText(audio.m_nChannels, audio.m_nAnalysisChannel));
}

void CPageTable::AddSegmentAtCursor(int layer, int position)
{
    CQuavelonDoc* doc = Document();
    CWaveView* pane = Pane();
    if (!doc || !pane || layer < 0 || layer > 95 || doc->m_audio.m_nSampleRate == 0)
        return;
    const CAudioBuffer& audio = doc->m_audio;
    double t = double(position) / audio.m_nSampleRate;
    pane->SnapToBoundary(layer, t, &t);
    InsertSegmentAtTime(layer, pane->m_layerKeys[size_t(layer)], SecondsToTimeText(t),
                        SegmentChannelText(audio.m_nChannels, audio.m_nAnalysisChannel));
    pane->m_nLastSegmentLayer = layer;
    pane->InvalidateLayerRow(pane->FindLayerRow(pane->m_nDialogLayer));
}

// Inserts at both positions, with one InsertSegmentAtTime call for each, so the table is sorted
// twice.
void CPageTable::AddSegmentBetween(int layer, int a, int b)
{
    CQuavelonDoc* doc = Document();
    CWaveView* pane = Pane();
    if (!doc || !pane || layer < 0 || layer > 95 || doc->m_audio.m_nSampleRate == 0)
        return;
    const CAudioBuffer& audio = doc->m_audio;
    const QString channel = SegmentChannelText(audio.m_nChannels, audio.m_nAnalysisChannel);
    double ta = double(a) / audio.m_nSampleRate, tb = double(b) / audio.m_nSampleRate;
    // Both times are snapped before the first insertion, so the second cannot snap to a boundary
    // that the first has just made.
    pane->SnapToBoundary(layer, ta, &ta);
    pane->SnapToBoundary(layer, tb, &tb);
    InsertSegmentAtTime(layer, pane->m_layerKeys[size_t(layer)], SecondsToTimeText(ta), channel);
    InsertSegmentAtTime(layer, pane->m_layerKeys[size_t(layer)], SecondsToTimeText(tb), channel);
    pane->m_nLastSegmentLayer = layer;
    pane->InvalidateLayerRow(pane->FindLayerRow(pane->m_nDialogLayer));
}

void CPageTable::CreateSegmentChecked(int layer, int begin, int end)
{
    CQuavelonDoc* doc = Document();
    CWaveView* pane = Pane();
    if (!doc || !pane || layer < 0 || layer > 95 || doc->m_audio.m_nSampleRate == 0)
        return;
    // A selection of either pane: the lower pane's strip or the analysis pane's rectangle.
    CQuavelonView* view = GetActiveAnalysisView();
    if (!pane->m_bSelectionActive && !(view && view->m_bSelectionActive))
        return;
    const CAudioBuffer& audio = doc->m_audio;
    // With only a section of a longer media file in the sound, positions count from the file's start.
    const int64_t sectionSeconds = CMediaLoader::Instance().SectionStartTime() / qv::kMediaUnitsPerSecond;
    // The offset is counted in whole seconds. For a section starting at 10 seconds and a rate of
    // 16000 it is 160000 samples, so sample 8000 of the sound stands for 10.5 seconds of the file.
    const double offset = double(sectionSeconds) * audio.m_nSampleRate;
    double start = (double(begin) + offset) / audio.m_nSampleRate,
           stop = (double(end) + offset) / audio.m_nSampleRate;
    pane->SnapToBoundary(layer, start, &start);
    pane->SnapToBoundary(layer, stop, &stop);
    const QString channel = SegmentChannelText(audio.m_nChannels, audio.m_nAnalysisChannel);
    CLayerTable& table = doc->m_audio.LayerTables[layer];
    // For any result other than Created the method leaves here, before the current segment and the
    // last used layer are changed.
    if (CSegmentRules::CreateSegmentChecked(table, layer, start, stop, channel, pane->m_nSegmentCounter) !=
        CSegmentRules::CheckedResult::Created)
        return;
    // The new record is still the last one at this point. Its times are copied because sorting may
    // move it, and they serve to find it again.
    const QString startText = table[table.GetSize() - 1].start, endText = table[table.GetSize() - 1].end;
    Resort();
    // The last index stands if no record matches. Among records with equal times and channel the
    // first one is taken.
    pane->m_nCurrentSegment = table.GetSize() - 1;
    for (int i = 0; i < table.GetSize(); ++i) {
        if (table[i].start == startText && table[i].end == endText && table[i].channel == channel) {
            pane->m_nCurrentSegment = i;
            break;
        }
    }
    pane->m_nLastSegmentLayer = layer;
    pane->InvalidateLayerRow(pane->FindLayerRow(pane->m_nDialogLayer));
}

void CPageTable::AddSegmentToCurrentLayer(const QString& text, const QString& start, const QString& end,
                                          const QString& channel)
{
    CQuavelonDoc* doc = Document();
    CWaveView* pane = Pane();
    // The layer the dialogs act on may be stale (none, or past the tables): nothing is added then.
    const int layer = pane ? pane->m_nDialogLayer : -1;
    // A layer of 0 or more can only have come from a pane, so pane needs no further test below.
    if (!doc || layer < 0 || layer >= kLayerCount)
        return;
    TABLEITEM record = MakeSegment(layer, text, start, end, channel);
    record.rank = pane->m_nSegmentCounter;
    // Counts from one: with four segments in the table the new record gets 5.
    record.creation = doc->m_audio.LayerTables[layer].GetSize() + 1;
    record.tag = pane->m_tagNames[size_t(layer)];
    CSegmentRules::AddSegmentIfFree(doc->m_audio.LayerTables[layer], doc->m_audio.UndoLayerTables[layer],
                                    record);
    // Runs whether or not the record was added, since the result of the call above is not looked
    // at.
    Resort();
}

// The order of the checks matters: fromLayer has to be known to be in range before it picks the
// table whose size limits index.
void CPageTable::MoveSegmentToLayer(int fromLayer, int index, int toLayer)
{
    CQuavelonDoc* doc = Document();
    // The indexes come from the interface's state and may be stale: they name no segment then.
    if (!doc || fromLayer < 0 || fromLayer >= kLayerCount || toLayer < 0 || toLayer >= kLayerCount || index < 0 ||
        index >= doc->m_audio.LayerTables[fromLayer].GetSize())
        return;
    CSegmentRules::MoveSegmentToLayer(doc->m_audio.LayerTables, fromLayer, index, toLayer);
    // Sorting comes before the aligned text is regenerated, so that the text is built from the
    // tables in their new order.
    Resort();
    if (CWaveView* pane = Pane())
        pane->RedrawLayerRows();
    // The aligned text follows the layers.
    if (IAlignPageLink* align = Link<IAlignPageLink>())
        align->RegenerateAlignedText();
}

void CPageTable::ShiftLayersAfterBlockEdit(int spanStart, int spanEnd, int mode)
{
    CQuavelonDoc* doc = Document();
    if (!doc)
        return;
    // The document's data is shifted even when no pane is active; only the refresh of the lists
    // depends on one.
    CBlockEditFollowers::Shift(doc->m_audio, spanStart, spanEnd, mode);
    if (CWaveView* pane = Pane())
        pane->RefreshLayerLists();
}

// Both pointers are dereferenced and must not be null; the times they point to are passed on by
// reference.
void CPageTable::MapTimesAfterBlockEdit(double spanStart, double spanEnd, double* start, double* end,
                                        int mode)
{
    CSegmentRules::MapTimesAfterBlockEdit(spanStart, spanEnd, *start, *end, mode);
}

int CPageTable::GetLayerText(int layer, unsigned minimum)
{
    CQuavelonDoc* doc = Document();
    if (!doc || layer < 0 || layer >= kLayerCount)
        return 0;
    return CSegmentRules::GetLayerText(doc->m_audio.LayerTables[layer], minimum);
}

void CPageTable::RebuildLayerSegmentation(int layer, int redraw)
{
    // While the marks are switched off nothing is rebuilt, so the document's marks keep their last
    // state.
    if (!m_bShowSegmentationMarks)
        return;
    CQuavelonDoc* doc = Document();
    if (!doc || layer < 0 || layer >= kLayerCount)
        return;
    doc->m_audio.RebuildLayerSegmentation(layer);
    // A caller can pass 0 for several layers and ask for the repaint with the last one.
    if (redraw) {
        if (CQuavelonView* analysis = GetActiveAnalysisView())
            analysis->update();
    }
}

QString CPageTable::RepairImportedText(const QString& text)
{
    return CTextConversions::RepairImportedText(text);
}

bool CPageTable::IsIpaVowel(const QString& phone)
{
    return CTextConversions::IsIpaVowel(phone);
}

// Numbers the segments of the text already in the Align page's window: the numbered text replaces
// the whole content, then each label is coloured.
void CPageTable::WriteLayersToTextWindow()
{
    IAlignPageLink* align = Link<IAlignPageLink>();
    if (!align)
        return;
    align->EnsureTextWindow();
    QTextEdit* edit = align->TextWindowEdit();
    if (!edit)
        return;
    const SEGMENTNUMBERING numbering =
        NumberAlignedSegments(edit->toPlainText(), CAlignedText::kSeparator, align->SegmentNumbersShown());
    // Unchanged text is left alone, as setting it would reset the undo history. If there are
    // labels it is set even when equal, because they have to be coloured again.
    if (numbering.text == edit->toPlainText() && numbering.labels.empty())
        return;
    // The window keeps its first visible line and caret; the numbers are blue.
    const int scroll = align->TextWindowScrollPosition();
    const int caret = edit->textCursor().position();
    edit->setPlainText(numbering.text);
    QTextCharFormat blue;
    blue.setForeground(QColor(0, 0, 255));
    QTextCursor cursor(edit->document());
    for (const auto& [at, length] : numbering.labels) {
        cursor.setPosition(at);
        // KeepAnchor stretches a selection over the label: at 10 with length 3 the characters 10
        // to 12 turn blue.
        cursor.setPosition(at + length, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(blue);
    }
    QTextCursor kept(edit->document());
    // characterCount includes the final paragraph mark, so the last valid position is one less: a
    // text of 5 characters counts 6 and allows a caret up to 5. The clamp covers a new text that
    // is shorter than the old one.
    kept.setPosition(std::clamp(caret, 0, int(edit->document()->characterCount()) - 1));
    edit->setTextCursor(kept);
    // Restored last, because setting the caret can itself scroll the window.
    align->SetTextWindowScrollPosition(scroll);
}
