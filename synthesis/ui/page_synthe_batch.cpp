// The Synthesis page's batch of stimulus continua: each block of a batch file names an item (a
// sentence to speak, whose last vowel is taken, or the segment selected in the layer pane) and its
// Fo, duration and intensity ranges; every combination is resynthesised and saved as a WAVE file.
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextEdit>

#include "app/ui/link_registry.h"
#include "app/ui/links/marker_link.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/wave_view.h"
#include "corpus/text_conversions.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"
#include "platform/rtf_store.h"
#include "synthesis/parameter_segments.h"
#include "synthesis/resynthesis.h"
#include "synthesis/stimulus_batch.h"
#include "synthesis/ui/page_synthe.h"

namespace {

// Asks the system for the keys held at this moment, whereas keyboardModifiers() would give the
// state as of the last event received.
bool CtrlHeld()
{
    return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
}

// Leaves exactly one segment of the type, placed at the end, and keeps the order of the others.
// The item must not be an element of the same vector, since erasing would move or destroy it
// before it is added.
void ReplaceType(std::vector<SEGMENTITEM>& segs, int type, const SEGMENTITEM& item)
{
    segs.erase(std::remove_if(segs.begin(), segs.end(), [type](const SEGMENTITEM& s) { return s.Type == type; }),
               segs.end());
    segs.push_back(item);
}

} // namespace

// Writes the stimulus kept in m_stimulusSamples and m_nStimulusRate, so both must be set before
// the call. Failures are reported here, and the result only tells the caller about them.
bool CPageSynthe::SaveStimulus(const QString& path)
{
    RESYNTHESISOUTPUT out;
    out.samples = m_stimulusSamples;
    out.rate = m_nStimulusRate;
    QString error;
    // The tests run in this order so that no file is written for empty samples or a zero rate; the
    // error text is then still empty and the message says that nothing was synthesised.
    if (out.samples.empty() || !out.rate || !SaveResynthesisWave(path, out, &error)) {
        qv::QvMessageBox(QStringLiteral("The stimulus could not be saved:\n%1\n%2")
                             .arg(path, error.isEmpty() ? QStringLiteral("Nothing was synthesised.") : error),
                         qv::MB_OK | qv::MB_ICONWARNING);
        return false;
    }
    return true;
}

// Works through the blocks one after another: the steps of the ranges, the item, then one set of
// segments per combination. A return ends the whole batch, and the stimuli saved up to then stay
// on disk.
void CPageSynthe::OnBatchSynthesis()
{
    FollowActiveDocument();
    // Read before the file dialog opens, as the key will hardly be held until the dialog is
    // closed.
    const bool ctrl = CtrlHeld();
    if (m_speechText)
        m_speechText->clear();
    DocFileDialogRequest request;
    request.defaultExtension = QStringLiteral("txt");
    request.filter = QStringLiteral("Batch Files (*.txt) |*.txt|All Files (*.*) |*.*||");
    const QString path = CQuavelonDoc::AskFileName(request);
    if (path.isEmpty())
        return;
    QString text, error;
    if (!qv::RtfStore::Load(path, text, &error)) {
        qv::QvMessageBox(QStringLiteral("The batch file cannot be read:\n%1\n%2").arg(path, error),
                         qv::MB_OK | qv::MB_ICONWARNING);
        return;
    }
    // The stimuli are written to the folder of the batch file itself.
    const QString folder = QFileInfo(path).absolutePath() + QLatin1Char('/');
    const std::vector<STIMULUSBLOCK> blocks = ParseStimulusBatch(text);
    qv::LongOperation op;
    if (!op.Started())
        return;

    for (const STIMULUSBLOCK& block : blocks) {
        CQuavelonDoc* doc = Doc();
        if (!doc)
            return;
        std::vector<int> fos, durations, intensities;
        // The ranges are checked before anything is spoken or merged for this block, so a wrong
        // range leaves the recording as the block before left it.
        if (!StimulusBlockSteps(block, fos, durations, intensities)) {
            qv::QvMessageBox(QStringLiteral("A range of the batch file has a step of 0 or less, or more than "
                                            "%1 steps.\nPlease correct the batch file (block \"%2\").")
                                 .arg(kMaxStimulusSteps)
                                 .arg(block.SaveFileName));
            return;
        }
        CWaveView* pane = doc->LayerView();
        // 1. The item: the last vowel of the spoken text's phones, or the selected segment.
        if (!block.Text.isEmpty()) {
            if (m_speechText) {
                m_speechText->setPlainText(block.Text);
                m_speechText->repaint();
            }
            // A speech that is refused or cancelled (the recording's save question) ends the batch:
            // the stimuli would otherwise be made from the recording's own phones.
            if (!ctrl && !OnSpeakText())
                return;
            // With Ctrl held nothing was spoken, and these are the phones already in the document,
            // perhaps corrected by hand.
            const CLayerTable& phones = doc->m_audio.LayerTables[0];
            if (phones.IsEmpty())
                return;
            // Searched from the end, so the first hit is the last vowel: for the phones b, a, n it
            // is index 1. If there is no vowel, the selection in the pane is left as it was.
            for (int i = phones.GetSize() - 1; i >= 0; --i)
                if (CTextConversions::IsIpaVowel(phones[i].text)) {
                    if (pane) {
                        pane->m_nCurrentLayer = 0;
                        pane->m_nCurrentSegment = i;
                    }
                    break;
                }
        }
        // A block without text relies on what is selected in the layer pane, so this test covers
        // both a missing pane and a missing selection.
        if (!pane || pane->m_nCurrentLayer < 0 || pane->m_nCurrentSegment < 0) {
            qv::QvMessageBox(QStringLiteral("Plese define a text or select an item first and retry!"));
            return;
        }
        const int layer = pane->m_nCurrentLayer;
        const int index = pane->m_nCurrentSegment;
        CLayerTable& table = doc->m_audio.LayerTables[layer];
        if (index >= table.GetSize()) {
            qv::QvMessageBox(QStringLiteral("Plese define a text or select an item first and retry!"));
            return;
        }
        // A vowel and a following nasal or lateral make one item.
        if (index + 1 < table.GetSize()) {
            const QString next = table[index + 1].text;
            if (next == u"l" || next == u"m" || next == u"n")
                pane->MergeSegmentWithNext(layer, index);
        }
        const uint32_t rate = doc->m_audio.m_nSampleRate;
        // The times are read after the merge and through a reference to the document's table, so
        // that for a followed by n the item ends where n ended.
        const uint32_t s = TimeToSample(ReadTimeText(table[index].start), rate);
        const uint32_t e = TimeToSample(ReadTimeText(table[index].end), rate);
        CQuavelonView* view = View();
        uint32_t b = 0, en = 0;
        if (view)
            view->GetDisplayRange(b, en);
        const int columns = view ? view->ShownColumnCount() : 0;
        // Places the item's start among the shown columns: with 0 to 100000 displayed in 500
        // columns, sample 20000 falls in column 100. The signed casts matter, as an item starting
        // left of the display would wrap around in unsigned arithmetic.
        const int c1 = en > b ? int(double(int64_t(s) - int64_t(b)) * columns / double(en - b)) : 0;
        const int c2 = en > b ? int(double(columns) * double(int64_t(e) - int64_t(b)) / double(en - b)) : 0;
        // The selection is let go once the times are known, so the next block does not take over
        // this item.
        pane->m_nCurrentLayer = pane->m_nCurrentSegment = -1;
        pane->RedrawLayerRows();

        const int k = [this] {
            IMarkerPageLink* marker = Link<IMarkerPageLink>();
            return marker ? marker->GlissandoConstant() : 0;
        }();
        auto& segs = m_synthesisSegments.segments;
        // Every Fo is combined with every duration and every intensity: 3, 4 and 2 steps give 24
        // stimuli. Pump() is asked at each level, so the batch can be stopped between two stimuli.
        for (const int fo : fos) {
            if (op.Pump()) {
                ResynthesisService().Stop();
                return;
            }
            const int foStart = view ? view->ShownColumnFZero(c1) : 0;
            // An item that ends at the right edge of the display gives a column equal to the
            // count, one past the last, hence the limit: 500 becomes 499.
            const int foEnd = view ? view->ShownColumnFZero(std::min(c2, columns - 1)) : 0;
            // Fo must exist at both ends of the item, but only the start value goes into the
            // stimulus; its end value is the step fo.
            if (foStart == 0 || foEnd == 0) {
                qv::QvMessageBox(QStringLiteral("Please make sure that F0 is not null at selected segment "
                                                "extremities!\nThen reload the batch file with the control key "
                                                "down."));
                return;
            }
            for (const int duration : durations) {
                if (op.Pump())
                    return;
                for (const int db : intensities) {
                    if (op.Pump())
                        return;
                    const STIMULUSSEGMENTS made =
                        MakeStimulusSegments(s, e, rate, foStart, fo, duration, block.RelativeDuration, db);
                    // The three segments replace those of the combination before, so the changes
                    // do not add up. Segments of other types stay and take part in each stimulus.
                    ReplaceType(segs, SEGMENT_FZERO, made.fo);
                    ReplaceType(segs, SEGMENT_TIME_ABS, made.duration);
                    ReplaceType(segs, SEGMENT_INTENSITY, made.intensity);
                    for (SEGMENTITEM& seg : segs) {
                        // The new segments take the page's colour and width for their type; the
                        // clamp keeps an odd type number inside both arrays.
                        seg.Color = m_synthesisSegments.colors[size_t(std::clamp(seg.Type, 0, kSynthesisSegmentTypes - 1))];
                        seg.Width = m_nTypeWidth[size_t(std::clamp(seg.Type, 0, kSynthesisSegmentTypes - 1))];
                    }
                    FillSegmentList();
                    RefreshView();
                    // Without Save the combination is only shown in the list and on the pane, and
                    // nothing is synthesised.
                    if (!block.Save)
                        continue;
                    // The stimulus over the range "Play synthesize sound" takes.
                    const ResynthesisRequest r = Request();
                    const RESYNTHESISSETTINGS settings = WholeOutputSettings(r);
                    RESYNTHESISOUTPUT out;
                    QString renderError;
                    // If the requested range is empty, the whole recording is taken, from 0 to its
                    // count of valid frames.
                    const uint32_t begin = r.end > r.begin ? r.begin : 0;
                    const uint32_t end = r.end > r.begin ? r.end : doc->m_audio.m_nValidFrames;
                    if (!RenderResynthesis(doc->m_audio, segs, settings, begin, end, out, &renderError)) {
                        qv::QvMessageBox(renderError);
                        return;
                    }
                    m_stimulusSamples = std::move(out.samples);
                    m_nStimulusRate = out.rate;
                    const SynthesizedGlissando g =
                        ComputeSynthesizedGlissando(segs, s, e, foStart, fo, rate, k);
                    // The values of the combination and its glissando figures go into the file
                    // name, which tells the stimuli of a block apart. The result is not tested:
                    // after a failed save and its message the batch goes on with the next
                    // combination.
                    SaveStimulus(StimulusFileName(folder, block.SaveFileName, fo, duration, db,
                                                  g.glissando, g.threshold));
                }
            }
        }
    }
}
