#include "alignment/ui/tts_align_command.h"

#include <algorithm>

#include "alignment/band_minima.h"
#include "analysis/pause_classification.h"
#include "app/audio_buffer.h"
#include "app/ui/layer_title_undo.h"
#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/avi_link.h"
#include "app/ui/links/statistics_link.h"
#include "app/ui/links/text_segmentation_link.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"
#include "layers/table_item.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/speech_voices.h"
#include "platform/ui/wait_cursor.h"

namespace {

// The layers and their names as they were before the sound was read again.
void PutLayersBack(CQuavelonDoc& doc, CWaveView& pane, const CLayerBank& layers, const LAYERTITLES& titles)
{
    doc.m_audio.LayerTables = layers;
    ApplyLayerTitles(pane, titles);
    pane.update();
}

} // namespace

std::vector<TTSTEXTSPAN> ActiveLayerSpans(int layer)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || layer < 0 || layer >= kLayerCount)
        return {};
    return SpansFromLayer(doc->m_audio.LayerTables[layer], doc->m_audio.m_nSampleRate);
}

bool AlignTextOnActiveDocument(const TTSALIGNREQUEST& request)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* pane = GetActiveLayerView();
    if (!doc || !pane || !doc->m_audio.HasSound())
        return false;
    if (request.spans.empty()) {
        qv::QvMessageBox(QStringLiteral("Error: Selected Text layer is empty!"),
                         qv::MB_OK | qv::MB_ICONWARNING);
        return false;
    }
    CAudioBuffer& audio = doc->m_audio;
    std::vector<TTSTEXTSPAN> spans = request.spans;
    // Far from the rates the band analysis suits, the sound may first be read again in the media
    // page's output format; the spans follow it to the new rate.
    const uint32_t rateBefore = audio.m_nSampleRate;
    if (rateBefore < 16000 || rateBefore > 32000) {
        const QString question =
            QStringLiteral("The %1 Hz sampling frequency is too low/high.\nSegmentation may not be optimal.\nResample?")
                .arg(rateBefore);
        if (qv::QvMessageBox(question, qv::MB_YESNO | qv::MB_ICONQUESTION) == qv::IDYES)
            if (IAviPageLink* media = Link<IAviPageLink>()) {
                // The file read again is a new sound to the document, which empties its layers. They
                // belong to the same recording (their times are in seconds): the text layer and every
                // other layer come back with their names, and the alignment's Undo gives them back.
                const CQuavelonDoc* const resampled = doc;
                const CLayerBank layersBefore = audio.LayerTables;
                const LAYERTITLES titlesBefore = ShownLayerTitles(*pane);
                const bool wasModified = doc->IsModified();
                if (media->ReloadCurrentSoundFile()) {
                    doc = GetActiveQuavelonDoc();
                    pane = GetActiveLayerView();
                    if (!doc || !pane || !doc->m_audio.HasSound())
                        return false;
                    if (doc == resampled) {
                        PutLayersBack(*doc, *pane, layersBefore, titlesBefore);
                        // Layers not saved before are still not saved: closing the window asks.
                        if (wasModified)
                            doc->SetModifiedFlag(TRUE);
                    }
                    const uint32_t rateAfter = doc->m_audio.m_nSampleRate;
                    for (TTSTEXTSPAN& span : spans) {
                        span.begin = uint32_t(uint64_t(span.begin) * rateAfter / rateBefore);
                        span.end = uint32_t(uint64_t(span.end) * rateAfter / rateBefore);
                    }
                }
            }
    }
    CAudioBuffer& sound = doc->m_audio;
    TTSALIGNSETTINGS settings;
    settings.voice = DocumentVoice(*doc);
    if (settings.voice.isEmpty())
        return false;
    settings.bandMinHz = request.bandMinHz;
    settings.bandMaxHz = request.bandMaxHz;
    settings.fftSize = request.fftSize;
    settings.stepMs = request.stepMs;
    settings.pauseGapMs = request.pauseGapMs;
    // Each segment narrowed by the speech-limit search (the Statistics page's AutoLimit rules it).
    const IStatisticsPageLink* statisticsPage = Link<IStatisticsPageLink>();
    const bool autoLimit = statisticsPage ? statisticsPage->AutoLimit() : true;
    settings.narrowToSpeech = [doc, autoLimit](uint32_t& begin, uint32_t& end) {
        NarrowSegmentToSpeech(*doc, begin, end, autoLimit);
    };

    // A first segment too long for the synthesis would leave nothing aligned: refused before
    // anything is asked or a layer is touched.
    for (size_t n = 0; n < spans.size(); ++n) {
        const TTSTEXTSPAN& span = spans[n];
        const QString text = StripTextForSynthesis(span.text).trimmed();
        const uint32_t begin = std::min(span.begin, sound.m_nValidFrames);
        const uint32_t end = std::min(span.end, sound.m_nValidFrames);
        if (text.isEmpty() || text == u"_" || end <= begin)
            continue;
        if (double(end - begin) > settings.maxSegmentSeconds * sound.m_nSampleRate) {
            qv::QvMessageBox(QStringLiteral("Speech segment %1 is too long (%2 sec max)!\nSplit it into shorter "
                                            "segments. The layers are unchanged.")
                                 .arg(n + 1)
                                 .arg(settings.maxSegmentSeconds),
                             qv::MB_OK | qv::MB_ICONWARNING);
            return false;
        }
        break;
    }

    bool holdsSegments = false;
    for (int L = 0; L < 3; ++L)
        holdsSegments |= !sound.LayerTables[L].IsEmpty();
    if (holdsSegments &&
        qv::QvMessageBox(
            QStringLiteral("The phones, words and sentences of the text go to layers 1, 2 and 3, which "
                           "hold segments now.\nReplace them? (The Undo of the layers brings them back.)"),
            qv::MB_YESNO | qv::MB_ICONQUESTION) != qv::IDYES)
        return false;

    TTSALIGNRESULT result;
    QString error;
    bool ok = false;
    {
        const CWaitCursor wait;
        qv::LongOperation operation;
        // The Statistics page's status field names the segment being spoken. Every segment takes a
        // while, so events are handled before each one however soon the last were (an Escape pressed
        // during a segment stops the alignment before the next).
        IStatisticsPageLink* statistics = Link<IStatisticsPageLink>();
        ok = AlignTextBySynthesis(
            sound.ChannelView(sound.m_nAnalysisChannel), sound.m_nSampleRate, spans, settings, result,
            &error, [&operation] { return operation.Started() && operation.PumpNow(); },
            [statistics](size_t, const QString& text) {
                if (statistics)
                    statistics->ShowStatusText(text);
            });
        if (statistics)
            statistics->ShowStatusText(QString());
    }
    bool aligned = false;
    for (int L = 0; L < 3; ++L)
        aligned |= !result.layers[L].IsEmpty();
    if (ok && !aligned) {
        // Nothing was aligned (every segment passed over, or a stop before the first): the layers
        // stay as they are, named as they were.
        ok = false;
        error = result.warning.isEmpty() ? QStringLiteral("No segment of the text could be aligned.") : result.warning;
    }
    if (!ok) {
        qv::QvMessageBox(error + QStringLiteral("\nThe layers are unchanged."),
                         qv::MB_OK | qv::MB_ICONWARNING);
        return false;
    }
    const LAYERTITLES titlesBefore = ShownLayerTitles(*pane);
    sound.UndoLayerTables = sound.LayerTables;
    sound.m_bUndoBankFilled = true;
    for (int L = 0; L < 3; ++L)
        sound.LayerTables[L].Copy(result.layers[L]);
    FillLayerPauses(sound.LayerTables, 3, sound.m_nSampleRate, sound.m_nValidFrames);
    const char* names[] = {"Phone", "Word", "Sentence"};
    for (int L = 0; L < 3; ++L) {
        const QString name = QString::fromLatin1(names[L]);
        pane->m_layerNames[size_t(L)] = name;
        pane->m_layerKeys[size_t(L)] = name;
        pane->m_layerShortNames[size_t(L)] = name;
        pane->m_tagNames[size_t(L)] = name;
        pane->Layer(L).Rank = 0;
    }
    KeepLayerTitlesForUndo(*pane, titlesBefore);
    ShowRewrittenLayers(*doc, *pane, 3);
    if (!result.warning.isEmpty())
        qv::QvMessageBox(result.warning, qv::MB_OK | qv::MB_ICONWARNING);
    return true;
}

void ShowRewrittenLayers(CQuavelonDoc& doc, CWaveView& pane, unsigned rows)
{
    pane.ResortLayers();
    if (CSplitFrame* split = GetActiveSplitFrame())
        split->SetNbTextLayer(rows);
    pane.RefreshLayerLists();
    for (int row = 0; row < 8; ++row)
        pane.UpdateLayerRowButton(row);
    pane.RedrawLayerRows();
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->RefreshPane();
    doc.SetModifiedFlag();
}

void NarrowSegmentToSpeech(CQuavelonDoc& doc, uint32_t& begin, uint32_t& end, bool autoLimit)
{
    NarrowToSpeechLimits(doc.m_audio, doc.AnalysisView(), begin, end, autoLimit,
                         qv::Profile::GetInt(QStringLiteral("Synthesis"), QStringLiteral("Resolution"),
                                             SpeechLimitOptions().resolutionMs));
}

bool SegmentSpokenInSelection(CQuavelonDoc& doc, const TABLEITEM& item, uint32_t selBegin, uint32_t selEnd)
{
    if (item.text == u"_")
        return false;
    const uint32_t rate = doc.m_audio.m_nSampleRate;
    uint32_t s = TimeToSample(ReadTimeText(item.start), rate), e = TimeToSample(ReadTimeText(item.end), rate);
    NarrowSegmentToSpeech(doc, s, e, true);
    return s >= selBegin && e <= selEnd;
}

QString DocumentVoice(const CQuavelonDoc& doc)
{
    const std::vector<qv::SpeechVoice> voices = qv::ListSpeechVoices();
    const int index = doc.m_audio.m_nLanguageIndex;
    if (index < 0 || size_t(index) >= voices.size()) {
        qv::QvMessageBox(
            QStringLiteral("Language or voice not installed!\nChoose one of the installed voices on the "
                           "Screen page."),
            qv::MB_OK | qv::MB_ICONWARNING);
        return QString();
    }
    const qv::SpeechVoice& voice = voices[size_t(index)];
    return voice.identifier.isEmpty() ? voice.name : voice.identifier;
}

namespace {

class CTextSegmentationService : public ITextSegmentationLink {
public:
    bool SegmentTextLayer(int textLayer, int bandMinHz, int bandMaxHz, int fftSize, int stepMs,
                          int pauseGapMs) override
    {
        TTSALIGNREQUEST request;
        request.spans = ActiveLayerSpans(textLayer);
        request.bandMinHz = bandMinHz;
        request.bandMaxHz = bandMaxHz;
        request.fftSize = fftSize;
        request.stepMs = stepMs;
        request.pauseGapMs = pauseGapMs;
        return AlignTextOnActiveDocument(request);
    }
};

} // namespace

void OfferTextSegmentationLink()
{
    static CTextSegmentationService service;
    static CLinkOffer<ITextSegmentationLink> offer{&service};
}
