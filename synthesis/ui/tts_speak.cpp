#include "synthesis/ui/tts_speak.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <atomic>
#include <chrono>
#include <future>

#include "alignment/speak_into_document_link.h"
#include "app/ui/layer_title_undo.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/file_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"
#include "platform/speech_voices.h"
#include "platform/temp_files.h"
#include "synthesis/resynthesis.h"
#include "synthesis/sample_player.h"

namespace {

bool g_playsAloud = true;

// The name a document takes when its sound becomes synthesized speech: the recording's name (or
// "Speech" when it had none) with " SYNTHE", in the recording's folder, or in the user's documents
// folder when it had none.
QString SpeechFileName(const QString& before)
{
    QString stem = before.isEmpty() ? QStringLiteral("Speech") : QFileInfo(before).completeBaseName();
    static const QRegularExpression tag(QStringLiteral(" (SYNTHE|SOURCE)( \\d+)?$"));
    stem.remove(tag);
    if (stem.isEmpty())
        stem = QStringLiteral("Speech");
    QString folder = before.isEmpty() ? QString() : QFileInfo(before).absolutePath();
    if (before.isEmpty() || QFileInfo(before).isRelative())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A file of that name on disk (a speech saved before) is never the new speech's name.
    QString name = QDir(folder).filePath(stem + QStringLiteral(" SYNTHE.wav"));
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = QDir(folder).filePath(stem + QStringLiteral(" SYNTHE %1.wav").arg(n));
    return name;
}

// Runs the synthesis on a worker thread while the interface goes on processing its events; Escape
// stops the synthesis, keeping what was spoken so far.
bool SynthesizeResponsively(const QString& voice, const QString& text, int rateShift, qv::SpeechOutput& out,
                            QString& error)
{
    std::atomic<bool> cancel{false};
    auto job = std::async(std::launch::async, [&] { return qv::SpeakToMemory(voice, text, rateShift, out, &error, &cancel); });
    qv::LongOperation op;
    while (job.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        if (op.Started() && op.Pump())
            cancel = true;
    }
    return job.get();
}

// The speech into a document that the text-mapping tools ask for.
class CSpeakIntoDocument : public ISpeakIntoDocumentLink {
public:
    bool SpeakIntoDocument(CQuavelonDoc& doc, const QString& text, int phoneLayer, int wordLayer,
                           int sentenceLayer, int bookmarkLayer, bool playAloud) override
    {
        SPEAKTEXTREQUEST request;
        request.text = text;
        request.phoneLayer = phoneLayer;
        request.wordLayer = wordLayer;
        request.sentenceLayer = sentenceLayer;
        request.bookmarkLayer = bookmarkLayer;
        const bool plays = g_playsAloud;
        g_playsAloud = plays && playAloud;
        const bool ok = CTextToSpeech::SpeakText(doc, request);
        g_playsAloud = plays;
        return ok;
    }
};
CSpeakIntoDocument s_speakIntoDocument;
CLinkOffer<ISpeakIntoDocumentLink> s_speakIntoDocumentOffer{&s_speakIntoDocument};

} // namespace

void CTextToSpeech::SetPlaysAloud(bool on)
{
    g_playsAloud = on;
}
bool CTextToSpeech::PlaysAloud()
{
    return g_playsAloud;
}

bool CTextToSpeech::SpeakText(CQuavelonDoc& doc, const SPEAKTEXTREQUEST& request, SPEECHEVENTS* events)
{
    if (request.text.isEmpty())
        return true;
    CAudioBuffer& audio = doc.m_audio;
    // The voice of the list entry the user chose, taken by its own index.
    const std::vector<qv::SpeechVoice> voices = qv::ListSpeechVoices();
    const int index = audio.m_nLanguageIndex;
    if (index < 0 || size_t(index) >= voices.size() || size_t(index) >= audio.m_voices.size()) {
        qv::QvMessageBox(QStringLiteral("Language or voice not installed!\nChoose one of the installed voices "
                                        "on the Screen page."));
        return false;
    }
    const LANGUAGEMAP& entry = audio.m_voices[size_t(index)];
    const QString voice = voices[size_t(index)].identifier.isEmpty() ? voices[size_t(index)].name
                                                                     : voices[size_t(index)].identifier;

    qv::SpeechOutput out;
    QString error;
    if (!SynthesizeResponsively(voice, request.text, request.rateShift, out, error) || out.samples.empty()) {
        qv::QvMessageBox(QStringLiteral("The text could not be spoken; the sound is unchanged.\n%1")
                             .arg(error.isEmpty() ? QStringLiteral("The voice gave no sound.") : error),
                         qv::MB_OK | qv::MB_ICONWARNING);
        return false;
    }

    if (request.toWave) {
        CMainFrame* main = GetMainFrame();
        CSplitFrame* split = doc.OwnFrame();
        const QString mainSound = main ? main->m_strSoundFileName : QString();
        const QString mainData = main ? main->m_strDataFileName : QString();
        const QString frameSound = split ? split->m_strSoundFileName : QString();
        // The name of the sound the speech replaces: the document's own first.
        const QString recording =
            !doc.m_strWaveFile.isEmpty() ? doc.m_strWaveFile : !frameSound.isEmpty() ? frameSound : mainSound;
        const bool temporary = request.waveFile.isEmpty();
        QString path = temporary ? qv::UniqueTempFile(QStringLiteral(".wav")) : request.waveFile;
        RESYNTHESISOUTPUT wave;
        wave.samples = out.samples;
        wave.rate = out.rate;
        QString writeError;
        if (path.isEmpty() || !SaveResynthesisWave(path, wave, &writeError)) {
            if (temporary && !path.isEmpty())
                QFile::remove(path);
            qv::QvMessageBox(QStringLiteral("The speech could not be written; the sound is unchanged.\n%1").arg(writeError),
                             qv::MB_OK | qv::MB_ICONWARNING);
            return false;
        }
        // The sound is opened as any WAVE file is (the displays reset, a modified sound offered for
        // saving first), staying on the page that asked for the speech.
        QString opened = path;
        CQuavelonView* view = doc.AnalysisView();
        const int page = main ? main->GetActivePageIndex() : -1;
        if (view && page >= 0)
            view->m_nPageAfterLoad = page;
        const bool loaded = doc.OpenSoundFile(opened, FALSE);
        if (temporary)
            QFile::remove(path);
        if (!loaded)
            return false; // the document kept its sound (the loader has said why, or the user cancelled)
        // The sound came from a file that no longer exists. The document now holds the speech, not
        // the recording it held before: it takes the speech's own name, so that no later Save
        // writes the speech (or its layers) over the recording or the recording's data file.
        if (temporary) {
            const QString name = SpeechFileName(recording);
            doc.m_strWaveFile = name;
            doc.m_strSoundPath = name;
            doc.m_strDataFile.clear();
            doc.TakeSavedNames(name, CQuavelonDoc::DataFileNameForSound(name));
            doc.m_strSourcePath = name;
            const QString dataName = CQuavelonDoc::DataFileNameForSound(name);
            if (split) {
                split->m_strDataFileName = dataName;
                split->m_strFileStem = name.left(name.size() - 4);
            }
            if (main) {
                main->m_strSoundFileName = name;
                main->m_strDataFileName = dataName;
            }
        } else if (main) {
            main->m_strSoundFileName = mainSound;
            main->m_strDataFileName = mainData;
        }
        // The File page shows the recording's folder, not the removed temporary file's.
        if (IFilePageLink* files = Link<IFilePageLink>(); files && temporary && !recording.isEmpty())
            files->RebuildTree(recording);
        // Speech is made again from its text at will: it does not ask to be saved before the next
        // text replaces it.
        doc.SetModifiedFlag(FALSE);
    }

    SPEECHEVENTS collected;
    if (request.collect) {
        collected = SpeechEventsFromOutput(out);
        SPEECHLAYERREQUEST layers;
        layers.text = request.text;
        layers.language = entry.Language;
        layers.phoneLayer = request.phoneLayer;
        layers.wordLayer = request.wordLayer;
        layers.sentenceLayer = request.sentenceLayer;
        layers.bookmarkLayer = request.bookmarkLayer;
        const uint32_t rate = audio.m_nSampleRate ? audio.m_nSampleRate : out.rate;
        layers.soundMs = request.toWave ? uint32_t(uint64_t(audio.m_nValidFrames) * 1000 / rate)
                                        : uint32_t(uint64_t(out.samples.size()) * 1000 / out.rate);
        CWaveView* pane = doc.LayerView();
        // Every refusal and failure is behind: the layers change now, in one step.
        const LAYERTITLES titlesBefore = request.undoable && pane ? ShownLayerTitles(*pane) : LAYERTITLES{};
        if (request.undoable)
            audio.CopyLayersToUndoBank();
        BuildSpeechLayers(audio.LayerTables, collected, layers, [pane](int layer) {
            if (pane)
                pane->Layer(layer).Rank = 0;
        });
        if (pane)
            pane->RefreshLayerLists();
        if (request.phoneLayer >= 0 && request.wordLayer >= 0 && request.sentenceLayer >= 0 &&
            request.bookmarkLayer >= 0)
            if (CSplitFrame* split = doc.OwnFrame())
                split->SetNbTextLayer(4);
        // Undo gives the rows shown before back with the layers.
        if (request.undoable && pane)
            KeepLayerTitlesForUndo(*pane, titlesBefore);
        if (pane)
            pane->update();
        if (CQuavelonView* view = doc.AnalysisView())
            view->update();
        if (request.toWave && g_playsAloud)
            if (CQuavelonView* view = doc.AnalysisView())
                view->PlayViewSelection();
        // Without the wave pass the speech is heard from the voice's own samples; the document's
        // sound stays as it is.
        if (!request.toWave && g_playsAloud)
            PlaySamples(audio.m_nOutputDevice, out.samples, out.rate, {});
    }
    if (events)
        *events = std::move(collected);
    return true;
}
