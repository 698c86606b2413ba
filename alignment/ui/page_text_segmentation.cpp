// The Text page's segmentation commands that work on the text layer as a whole: speaking its
// segments and copying a pair of layers for their translation.
#include <QComboBox>

#include "alignment/tts_alignment.h"
#include "alignment/ui/page_text.h"
#include "alignment/ui/tts_align_command.h"
#include "app/audio_buffer.h"
#include "app/time_format.h"
#include "app/ui/active_panes.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"
#include "platform/speech_voices.h"
#include "platform/ui/wait_cursor.h"
#include "synthesis/sample_player.h"

// Takes any number and clamps it to an existing layer. The list entry is found by the layer stored
// as its data, not by its index; if no entry carries that layer, the list keeps its present entry
// while the member still changes.
void CPageText::SetTextLayer(int layer)
{
    m_nTextLayer = std::clamp(layer, 0, kLayerCount - 1);
    if (m_textLayerList) {
        const int entry = m_textLayerList->findData(m_nTextLayer);
        if (entry >= 0)
            m_textLayerList->setCurrentIndex(entry);
    }
}

// Speaks the segments of the text layer one after another and returns how many were synthesized. A
// segment counts as soon as its samples exist, even if its playback then fails or is cut short.
int CPageText::OnSpeakLayer()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || !doc->m_audio.HasSound() || m_nTextLayer < 0 || m_nTextLayer >= kLayerCount)
        return 0;
    CAudioBuffer& audio = doc->m_audio;
    const QString voice = DocumentVoice(*doc);
    if (voice.isEmpty())
        return 0;
    // The range starts as the whole recording before the view is asked for its selection.
    uint32_t selBegin = 0, selEnd = audio.m_nValidFrames;
    audio.GetViewSelection(selBegin, selEnd);
    // The segments are read first: the layer may change while a segment is heard.
    const CLayerTable segments = audio.LayerTables[m_nTextLayer];
    // An Escape pressed before this command must not end the run at its first segment.
    qv::ResetEscape();
    int spoken = 0;
    for (const TABLEITEM& item : segments) {
        if (qv::EscapeSeen())
            break;
        if (!SegmentSpokenInSelection(*doc, item, selBegin, selEnd))
            continue;
        const QString text = StripTextForSynthesis(item.text).trimmed();
        if (text.isEmpty())
            continue;
        qv::SpeechOutput out;
        QString error;
        bool made = false;
        {
            // The wait cursor covers only the synthesis; the inner scope removes it before a
            // message box or the playback.
            const CWaitCursor wait;
            made = qv::SpeakToMemory(voice, text, 0, out, &error) && !out.samples.empty();
        }
        if (!made) {
            qv::QvMessageBox(
                QStringLiteral("The segment \"%1\" could not be spoken.\n%2").arg(item.text, error),
                qv::MB_OK | qv::MB_ICONWARNING);
            break;
        }
        ++spoken;
        // With a sink set, the samples go there and the output device is not used, so the playback
        // and its Escape check are skipped.
        if (m_speechSink) {
            m_speechSink(text, out.samples, out.rate);
            continue;
        }
        // Escape during a segment ends the playback early, and with it the run.
        uint64_t heard = 0;
        if (!PlaySamples(
                audio.m_nOutputDevice, out.samples, out.rate, [&heard](uint64_t h) { heard = h; }, &error)) {
            qv::QvMessageBox(error, qv::MB_OK | qv::MB_ICONWARNING);
            break;
        }
        // Up to a tenth of a second may be missing before the playback counts as cut short. With
        // 44100 samples at a rate of 22050, fewer than 41895 heard samples end the run.
        if (heard + out.rate / 10 < out.samples.size())
            break;
    }
    return spoken;
}

// Copies layer a to a + 2 and layer b to b + 2, so 0 and 1 fill 2 and 3, which the user sees as
// layers 3 and 4. Both targets must exist, and targets holding segments are replaced only after a
// Yes.
bool CPageText::DuplicateLayerPair(int a, int b)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* pane = GetActiveLayerView();
    if (!doc || !pane || a < 0 || b < 0 || a + 2 >= kLayerCount || b + 2 >= kLayerCount)
        return false;
    CLayerBank& bank = doc->m_audio.LayerTables;
    QStringList replaced;
    for (int target : {a + 2, b + 2})
        if (!bank[target].IsEmpty())
            replaced << QString::number(target + 1);
    if (!replaced.isEmpty() &&
        qv::QvMessageBox(
            QStringLiteral("Layers %1 hold segments.\nReplace them with copies of layers %2 and %3?")
                .arg(replaced.join(QStringLiteral(", ")))
                .arg(a + 1)
                .arg(b + 1),
            qv::MB_YESNO | qv::MB_ICONQUESTION) != qv::IDYES)
        return false;
    // The whole bank is kept for undo after the question, so a refusal leaves the earlier undo
    // state alone.
    doc->m_audio.UndoLayerTables = bank;
    for (const auto& [from, to] : {std::pair{a, a + 2}, std::pair{b, b + 2}}) {
        CLayerTable copy;
        copy.Copy(bank[from]);
        bank[to].Copy(copy);
        bank[to].SortAndRenumber(to);
    }
    // The last target has the zero-based number b + 2, hence b + 3 layers reach down to it: b = 1
    // gives 4. The count stops at 8.
    ShowRewrittenLayers(*doc, *pane, unsigned(std::min(b + 3, 8)));
    return true;
}
