// Transcription on the fly on the Align page: while the sound plays, Return and F2..F9 close a
// segment at the playback position, and a click into the text closes the words typed since the
// last separator, sharing the time since the previous boundary among them. Clear prepares the
// layers, the text and the panes for a new transcription.
#include <QCheckBox>
#include <QComboBox>
#include <QTextCursor>
#include <QTextEdit>
#include <algorithm>

#include "alignment/aligned_text.h"
#include "alignment/aligned_text_model.h"
#include "alignment/ui/align_edit.h"
#include "alignment/karaoke.h"
#include "alignment/on_the_fly.h"
#include "alignment/segmentation_marks.h"
#include "alignment/ui/page_align.h"
#include "alignment/ui/text_window.h"
#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/transfer_link.h"
#include "app/ui/page_links.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/wave_view.h"
#include "layers/segment_rules.h"
#include "platform/message_box.h"

namespace {
const QString kClearLayersQuestion =
    QStringLiteral("Transcribing on the fly starts from empty layers and an empty text.\n"
                   "Clear all layers now? (Undo in the layer pane brings them back.)");
const QString kEmptyTextQuestion =
    QStringLiteral("Transcribing on the fly starts from an empty text.\n"
                   "Empty the text window now?");

bool AnyLayerHoldsSegments(const CLayerBank& bank)
{
    for (int layer = 0; layer < kLayerCount; ++layer)
        if (!bank[layer].IsEmpty())
            return true;
    return false;
}
} // namespace

void CPageAlign::OnTranscribeOnTheFly(bool on)
{
    if (on) {
        // Ticking the box clears every layer and empties the text: never without asking, and the
        // layers never beyond Undo.
        CQuavelonDoc* doc = GetActiveQuavelonDoc();
        const bool concatenate = TransferPageLink() && TransferPageLink()->OpenOptions().concat;
        const bool layersHeld = doc && !concatenate && AnyLayerHoldsSegments(doc->m_audio.LayerTables);
        // A text the page built from the layers is not the user's; a loaded or typed one is.
        const bool textHeld = m_pTextWindow && !m_pTextWindow->Text().trimmed().isEmpty() &&
                              CAlignedText::RereadForm(m_pTextWindow->Text()) != m_strRegeneratedText;
        if (doc && (layersHeld || textHeld)) {
            if (qv::QvMessageBox(layersHeld ? kClearLayersQuestion : kEmptyTextQuestion,
                                 qv::MB_YESNO | qv::MB_ICONQUESTION) != qv::IDYES) {
                if (m_onTheFlyCheck)
                    m_onTheFlyCheck->setChecked(m_bOnTheFly != 0);
                return;
            }
        }
    }
    m_bOnTheFly = on ? 1 : 0;
    if (m_onTheFlyCheck)
        m_onTheFlyCheck->setChecked(on);
    if (on)
        OnClear();
}

void CPageAlign::ClearLayerTables()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* pane = GetActiveLayerView();
    const bool concatenate = TransferPageLink() && TransferPageLink()->OpenOptions().concat;
    if (doc && !concatenate) {
        // The layer pane's Undo brings the layers back.
        if (AnyLayerHoldsSegments(doc->m_audio.LayerTables))
            doc->m_audio.CopyLayersToUndoBank();
        doc->m_audio.ClearAllLayers();
        if (pane)
            pane->RefreshLayerLists();
    }
    if (pane)
        pane->repaint();
    m_nSegmentStart = m_nPrevSegmentStart = m_nViewStart = 0;
}

void CPageAlign::ResetTextFromWindow()
{
    if (!m_pTextWindow || m_pTextWindow->IsEmpty())
        return;
    QString text = m_pTextWindow->Text();
    m_strTextBackup = text;
    text.replace(CAlignedText::kSeparator, u' ');
    // Segment numbers "[n]" go with the blank before them.
    for (int i = 1; i < text.size(); ++i) {
        if (text[i] != u'[' || i + 1 >= text.size())
            continue;
        const QChar next = text[i + 1];
        if (!(next.isDigit() || next.unicode() > u'\\'))
            continue;
        const int close = int(text.indexOf(u']', i));
        if (close < 0)
            break;
        text.remove(i - 1, close - i + 2);
        i = std::max(0, i - 2);
    }
    m_pTextWindow->SetText(text);
    m_pTextWindow->SetCaret(0);
    m_bTextPrepared = 0;
    m_nLastSeparator = m_nPrevLastSeparator = m_nOnTheFlyGroup = 0;
    RereadAlignedText();
}

void CPageAlign::RestartTranscription()
{
    ClearLayerTables();
    ResetTextFromWindow();
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* pane = GetActiveLayerView();
    if (doc && pane && doc->m_audio.m_nValidFrames > 0) {
        const uint64_t longest = uint64_t(doc->m_audio.m_nSampleRate) * uint64_t(std::max(pane->m_nDefaultDuration, 1));
        pane->SetShownWidth(uint32_t(std::min<uint64_t>(doc->m_audio.m_nValidFrames, longest)));
        pane->ScrollToSample(int(m_nViewStart));
    }
    ClearAllMarkers(false);
    ClearLayerInfo();
    if (pane)
        pane->ShowAllLayers();
}

void CPageAlign::OnClear()
{
    RestartTranscription();
    if (m_bOnTheFly) {
        m_nOnTheFlyLayer = -1;
        m_nOnTheFlyCount = 0;
        OnTheFlyStep(0);
    }
    // The text window's "Rank" box goes off: the segment numbers are gone from the text.
    if (m_pTextWindow)
        m_pTextWindow->ClearRankBox();
    m_bRank = 0;
    m_bLabelExisting = 0;
    m_nLabelCounter = 0;
}

bool CPageAlign::OnTheFlyStep(int type)
{
    CWaveView* pane = GetActiveLayerView();
    if (!m_bOnTheFly || !pane)
        return false;
    // The pieces are added at the end of the text as it stands, so that what the user typed in the
    // window (punctuation included) stays as typed.
    CAlignEdit* edit = m_pTextWindow ? m_pTextWindow->Edit() : nullptr;
    CAlignedTextModel& model = TextModel();
    const auto append = [&](const QString& piece) {
        if (edit)
            edit->InsertTextAt(model.Length(), piece, QColor(0, 0, 0));
        else
            model.Insert(model.Length(), piece);
    };
    if (type == 0) {
        CAlignedText::Set(QString());
        if (m_pTextWindow)
            m_pTextWindow->SetText(QString());
    }
    // Type 1 closes the segment on the pane's current layer, a header naming that layer going first
    // when the row changed; type 2 closes it on the layer of the last segment.
    int layer = m_nOnTheFlyLayer;
    QString header;
    const int current = pane->m_nCurrentLayer;
    if (type == 1 && current >= 0 && current < kLayerCount) {
        if (m_nOnTheFlyLayer != current)
            header = QStringLiteral("\n*") + pane->m_layerShortNames[size_t(current)] + QStringLiteral(": ");
        layer = current;
    }
    bool made = false;
    if ((type == 1 || type == 2) && layer != -1) {
        // The number follows the labels the layer holds already, so that no two segments of a layer
        // carry the same provisional label (a transcription taken up again after the layers were
        // loaded, or after a window switch).
        int count = m_nOnTheFlyCount;
        if (CQuavelonDoc* doc = GetActiveQuavelonDoc(); doc && layer < kLayerCount) {
            QStringList labels;
            for (const TABLEITEM& item : doc->m_audio.LayerTables[layer])
                labels.append(item.text);
            count = LastOnTheFlyCount(count, labels);
        }
        // A segment the layer refuses (it would overlap one of its segments) leaves the text, the
        // count and the row as they were: no header, no label.
        const QString label = OnTheFlyLabel(count + 1);
        made = AppendTimedSegment(label, layer, 1, 1);
        if (made) {
            m_nOnTheFlyLayer = layer;
            m_nOnTheFlyCount = count + 1;
            SetAlignmentModified(true);
            append(header + label + CAlignedText::kSeparator + u' ');
        }
    }
    if (edit) {
        // The headers name the layers by their Short names as they are now.
        edit->RebuildGroupList();
        m_pTextWindow->SetCaret(std::max(0, model.Length() - 1));
    }
    return made;
}

bool CPageAlign::AppendTimedSegment(const QString& text, int layer, int k, int n)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* pane = GetActiveLayerView();
    const int64_t position = PlaybackPosition();
    if (!doc || !pane || layer < 0 || layer >= kLayerCount || doc->m_audio.m_nSampleRate == 0 || position < 0)
        return false;
    const uint32_t rate = doc->m_audio.m_nSampleRate;
    OnTheFlySegment segment;
    const int64_t before = m_nSegmentStart;
    if (!NextOnTheFlySegment(m_nSegmentStart, position, k, n, rate, segment))
        return false;
    // With only a section of a longer media file loaded, times count from the file's start.
    auto* transfer = Link<ITransferPaneLink>();
    const int64_t offset = transfer ? int64_t(std::max(transfer->SectionStartSeconds(), 0)) * rate : 0;
    const QString channel = SegmentChannelText(doc->m_audio.m_nChannels, doc->m_audio.m_nAnalysisChannel);
    CLayerTable& table = doc->m_audio.LayerTables[layer];
    // The silent append of the layer pane: a segment that would overlap one of the layer is not
    // written; it carries the layer's tag name.
    TABLEITEM record = MakeSegment(layer, text.trimmed(), SecondsToTimeText(double(offset + segment.start) / rate),
                                   SecondsToTimeText(double(offset + segment.end) / rate), channel);
    record.rank = pane->m_nSegmentCounter;
    record.creation = table.GetSize() + 1;
    record.tag = pane->m_tagNames[size_t(layer)];
    CLayerTable scratch;
    if (!CSegmentRules::AddSegmentIfFree(table, scratch, record)) {
        m_nSegmentStart = before;
        return false;
    }
    m_nPrevSegmentStart = before;
    table.SortAndRenumber(layer);
    pane->m_nCurrentLayer = layer;
    pane->RefreshLayerLists();
    pane->update();
    doc->SetModifiedFlag();
    return true;
}

CAlignedTextModel& CPageAlign::TextModel() const
{
    return m_pTextWindow ? m_pTextWindow->Edit()->Model() : AlignedTextModel();
}

int CPageAlign::GroupBeforePosition(int p) const
{
    return TextModel().GroupBeforePosition(p);
}

void CPageAlign::InsertSeparatorDuringPlayback(int p)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* pane = GetActiveLayerView();
    if (!doc || !pane || p < 0)
        return;
    // The click is worked out on a copy of the text that knows the same group headers as the text
    // shown (the layers' Short names, whatever their length); the window then takes the separators
    // placed, so that its own characters (punctuation included) stay as the user typed them.
    CAlignedTextModel& shown = TextModel();
    QString text = shown.Text();
    QString attributes = shown.Attributes();
    if (attributes.size() != text.size())
        attributes = QString(text.size(), u' ');
    CAlignedTextModel model(&text, &attributes);
    model.CopyGroupsFrom(shown);
    const QChar separator = model.m_chSeparator;
    const int shownLength = model.Length();
    // A click past the end of the text closes the words up to the end.
    p = std::min(p, shownLength);
    // Clicks before the last separator and on comments change nothing.
    if (p < m_nLastSeparator || model.IsComment(p))
        return;
    // The separator goes after the word clicked (exactly at the click for Chinese input); the
    // model's text reads punctuation as blanks, the window's keeps it, and a mark typed after the
    // word stays before the separator.
    const QString windowText = m_pTextWindow ? m_pTextWindow->Text() : QString();
    if (!m_bChineseInput)
        p = SeparatorAfterWord(text, windowText, p);
    const bool appendBlanks = p >= model.Length() - 1;
    if (appendBlanks)
        model.Insert(model.Length(), QStringLiteral("    "));
    std::vector<int> placed{p};
    model.ReplaceWithSeparator(p);
    // A header typed since the last separator closes the words of the group before it.
    const std::vector<int> closed = CloseGroupsBeforeHeaders(model, m_nLastSeparator, p, windowText);
    placed.insert(placed.end(), closed.begin(), closed.end());
    // The words since the last separator, each closed by a separator of its own.
    int n = 0;
    for (int i = m_nLastSeparator; i <= p; ++i)
        n += text[i] == separator ? 1 : 0;
    // A click whose segments cannot all be written (one would overlap a segment of its layer, or
    // would end before it starts) changes nothing: the layers, the boundary and the pane go back to
    // how they were, and the text takes no separator.
    const CLayerBank layersBefore = doc->m_audio.LayerTables;
    const int64_t segmentStartBefore = m_nSegmentStart;
    const int64_t prevSegmentStartBefore = m_nPrevSegmentStart;
    const int currentLayerBefore = pane->m_nCurrentLayer;
    const BOOL modifiedBefore = doc->IsModified();
    QString word;
    int k = 1;
    int group = m_nOnTheFlyGroup;
    for (int i = m_nLastSeparator; i <= p; ++i) {
        if (const int header = model.HeaderLengthAt(i); header > 0) {
            i += header - 1;
            continue;
        }
        if (text[i] != separator) {
            if (text[i] >= u' ' && !model.IsComment(i) && word.size() < 1024)
                word += text[i];
            continue;
        }
        if (word.trimmed().isEmpty())
            continue;
        group = model.GroupBeforePosition(i);
        if (group < 0) {
            group = m_layerCombo ? std::max(m_layerCombo->currentIndex(), 0) : 0;
            pane->m_nCurrentLayer = group;
        }
        if (m_bLabelExisting) {
            // The next segment of the current layer takes the words; past the last one the click
            // is refused and nothing changes.
            CLayerTable& table = doc->m_audio.LayerTables[pane->m_nCurrentLayer];
            if (m_nLabelCounter >= table.GetSize())
                return;
            table[m_nLabelCounter].text = word.trimmed();
            ++m_nLabelCounter;
            table.SortAndRenumber(pane->m_nCurrentLayer);
            pane->RefreshLayerLists();
            break;
        }
        if (!AppendTimedSegment(word, group, k, n)) {
            doc->m_audio.LayerTables = layersBefore;
            m_nSegmentStart = segmentStartBefore;
            m_nPrevSegmentStart = prevSegmentStartBefore;
            pane->m_nCurrentLayer = currentLayerBefore;
            doc->SetModifiedFlag(modifiedBefore);
            pane->RefreshLayerLists();
            pane->update();
            return;
        }
        word.clear();
        ++k;
    }
    if (m_pTextWindow) {
        CAlignEdit* edit = m_pTextWindow->Edit();
        if (appendBlanks)
            edit->InsertTextAt(shownLength, QStringLiteral("    "), QColor(0, 0, 0));
        for (int at : placed)
            edit->ReplaceWithSeparator(at);
        m_pTextWindow->SetCaret(p + 1);
    } else {
        g_AlignedText = text;
        g_AlignedTextAttributes = attributes;
    }
    m_nLastSeparator = p + 1;
    m_nOnTheFlyGroup = group;
    if (m_layerCombo && group >= 0 && group < m_layerCombo->count())
        m_layerCombo->setCurrentIndex(group);
    doc->SetModifiedFlag();
    SetAlignmentModified(true);
}

void CPageAlign::OnEraseLastSeparator()
{
    OnStop();
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* pane = GetActiveLayerView();
    CAlignedTextModel& model = TextModel();
    const int last = int(model.Text().lastIndexOf(CAlignedText::kSeparator));
    if (!doc || !pane || last < 0)
        return;
    const auto [segment, group] = model.SegmentAtTextPosition(last);
    // The separator becomes a blank where it stands; the rest of the window's text (its punctuation)
    // stays as the user typed it.
    if (m_pTextWindow) {
        CAlignEdit* edit = m_pTextWindow->Edit();
        edit->DeleteTextRange(last, 1);
        edit->InsertTextAt(last, QStringLiteral(" "), QColor(0, 0, 0));
    } else {
        model.Remove(last, 1);
        model.Insert(last, QStringLiteral(" "));
    }
    m_nPrevLastSeparator = int(model.Text().lastIndexOf(CAlignedText::kSeparator));
    // Only a segment the labelling counter counts is taken back: in a labelling run its label (the
    // next click labels it again), else the layer's last segment. With the counter at 0 the
    // separator closed a segment the user already had, and only the separator goes.
    const int layer = m_bLabelExisting ? pane->m_nCurrentLayer : group;
    const uint32_t rate = doc->m_audio.m_nSampleRate;
    if (segment < 0 || layer < 0 || layer >= kLayerCount || rate == 0 || m_nLabelCounter == 0 ||
        doc->m_audio.LayerTables[layer].IsEmpty())
        return;
    CLayerTable& table = doc->m_audio.LayerTables[layer];
    m_nLastSeparator = std::max(m_nPrevLastSeparator + 1, 0);
    if (m_bLabelExisting) {
        --m_nLabelCounter;
        m_nSegmentStart = m_nLabelCounter > 0 && m_nLabelCounter - 1 < table.GetSize()
                              ? qRound64(ReadTimeText(table[m_nLabelCounter - 1].end) * rate)
                              : 0;
    } else {
        m_nSegmentStart = qRound64(ReadTimeText(table[table.GetSize() - 1].end) * rate);
        doc->m_audio.CopyLayersToUndoBank();
        table.RemoveAt(table.GetSize() - 1);
        doc->SetModifiedFlag();
    }
    m_nPrevSegmentStart = m_nSegmentStart;
    SetAlignmentModified(true);
    pane->RefreshLayerLists();
    pane->update();
    pane->ScrollToSample(int(std::min<int64_t>(m_nSegmentStart, INT32_MAX)));
    // The text up to the last separator is selected and scrolled to.
    if (m_pTextWindow) {
        CAlignEdit* edit = m_pTextWindow->Edit();
        QTextCursor cursor(edit->document());
        cursor.setPosition(std::clamp(m_nLastSeparator, 0, model.Length()), QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
        edit->ScrollTextToPosition(m_nLastSeparator);
    }
}

void CPageAlign::ResumeAfterLastSegment()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* pane = GetActiveLayerView();
    const int last = int(g_AlignedText.lastIndexOf(CAlignedText::kSeparator));
    if (!doc || !pane || last < 0) {
        m_nLastSeparator = 0;
        return;
    }
    // The next click closes the words after the last separator.
    m_nLastSeparator = last + 1;
    const int layer = m_bLabelExisting ? pane->m_nCurrentLayer : std::max(GroupBeforePosition(last), 0);
    if (layer < 0 || layer >= kLayerCount || doc->m_audio.m_nSampleRate == 0)
        return;
    const CLayerTable& table = doc->m_audio.LayerTables[layer];
    const int count = m_bLabelExisting ? std::min(m_nLabelCounter, table.GetSize()) : table.GetSize();
    if (count == 0)
        return;
    m_nSegmentStart = qRound64(ReadTimeText(table[count - 1].end) * doc->m_audio.m_nSampleRate);
    pane->ScrollToSample(int(std::min<int64_t>(m_nSegmentStart, INT32_MAX)));
}
