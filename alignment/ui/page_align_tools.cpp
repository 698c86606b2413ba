// The Align page's outside tools: transcription of the shown or selected range through the
// configured recogniser, stretch by stretch and over a folder of sound files; translation of a layer
// through a script; and the settings of the tools with the guidance to install them.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QStatusBar>
#include <QThread>

#include "alignment/recogniser_bridge.h"
#include "alignment/transcription_batch.h"
#include "alignment/translation_bridge.h"
#include "alignment/ui/page_align.h"
#include "alignment/ui/page_text.h"
#include "alignment/ui/text_window.h"
#include "alignment/ui/tts_align_command.h"
#include "analysis/pause_classification.h"
#include "app/audio_buffer.h"
#include "app/time_format.h"
#include "app/ui/active_panes.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"
#include "app/ui/layer_title_undo.h"
#include "app/media_loading.h"
#include "app/wave_file.h"
#include "datafiles/data_file_text.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"
#include "platform/ui/wait_cursor.h"

using namespace qv::tools;

namespace {

// Names a layer in the lower pane (Title, ID, Short and TagName).
void NameLayer(CWaveView& pane, int layer, const QString& label)
{
    if (layer < 0 || layer >= kLayerCount)
        return;
    pane.m_layerNames[size_t(layer)] = label;
    pane.m_layerKeys[size_t(layer)] = label;
    pane.m_layerShortNames[size_t(layer)] = label;
    pane.m_tagNames[size_t(layer)] = label;
}

// Waits ms milliseconds while the program goes on answering; false when Escape or a stop request
// ended the wait.
bool WaitPumping(qv::LongOperation& operation, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        if (operation.Started() && operation.Pump())
            return false;
        QThread::msleep(10);
    }
    return true;
}

int LastNonEmptyLayer(const CLayerBank& bank)
{
    for (int L = kLayerCount - 1; L >= 0; --L)
        if (!bank[L].IsEmpty())
            return L;
    return -1;
}

} // namespace

QString CPageAlign::WhisperModelLabel(int number)
{
    static const char* const kNames[] = {"Tiny model", "Base model", "Small model", "Medium model", "Large model"};
    return QString::fromLatin1(number >= 1 && number <= 5 ? kNames[number - 1] : "Base model");
}

QStringList CPageAlign::ToolsFolderCandidates()
{
    const QString app = QCoreApplication::applicationDirPath();
    QStringList folders{app + QStringLiteral("/tools"), app + QStringLiteral("/../share/quavelon/tools")};
#ifdef QUAVELON_INSTALLED_TOOLS
    folders << QStringLiteral(QUAVELON_INSTALLED_TOOLS);
#endif
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders << data + QStringLiteral("/quavelon/tools");
    folders << app + QStringLiteral("/../resources/tools") << app + QStringLiteral("/../../resources/tools");
    folders.removeDuplicates();
    return folders;
}

QString CPageAlign::ToolsFolder() const
{
    if (!m_strToolsFolder.isEmpty())
        return m_strToolsFolder;
    for (const QString& candidate : ToolsFolderCandidates())
        if (QFileInfo(candidate).isDir())
            return QDir(candidate).canonicalPath();
    return QString();
}

bool CPageAlign::OfflineRecogniserInUse() const
{
    return CurrentRecogniserSettings().command.contains(QStringLiteral("pocketsphinx_words.py"));
}

RecogniserSettings CPageAlign::CurrentRecogniserSettings() const
{
    RecogniserSettings s;
    s.mode = m_bWhisperWord        ? RecogniserMode::Word
             : m_bWhisperInEnglish ? RecogniserMode::English
             : m_bWhisperX         ? RecogniserMode::WhisperX
                                   : RecogniserMode::Whisper;
    s.fp32 = m_bUseFP32 != 0;
    s.language = m_strWhisperLanguage;
    s.model = m_strWhisperModelName;
    s.command = m_strRecogniserCommand;
    if (s.command.trimmed().isEmpty() && FindProgram(RecogniserCommand(s, QString(), QString()).program).isEmpty()) {
        // Without Whisper the offline recogniser of the system's packages is used, through the
        // program's own adapter.
        const QString adapter = QDir(ToolsFolder()).filePath(QStringLiteral("pocketsphinx_words.py"));
        if (!ToolsFolder().isEmpty() && QFileInfo(adapter).isFile())
            s.command = QStringLiteral("python3 \"%1\"").arg(adapter);
    }
    return s;
}

bool CPageAlign::RecogniserReady(QString* missing) const
{
    const RecogniserSettings settings = CurrentRecogniserSettings();
    QString why = MissingRecogniserComponent(settings);
    if (!why.isEmpty() && settings.command.trimmed().isEmpty() &&
        !FindProgram(QStringLiteral("pocketsphinx_continuous")).isEmpty()) {
        // Whisper is missing, but the offline recogniser is installed: what is missing is the
        // program's adapter for it.
        const QString folder = ToolsFolder();
        why = QStringLiteral("The offline recogniser pocketsphinx is installed, but the program's adapter for it, "
                             "pocketsphinx_words.py, was not found %1.\n"
                             "Choose the folder that holds it as the scripts folder in the outside tools' settings "
                             "(Tools), or install the program with its scripts.")
                  .arg(folder.isEmpty()
                           ? QStringLiteral("in any of these folders:\n") + ToolsFolderCandidates().join(u'\n')
                           : QStringLiteral("in the scripts folder %1").arg(QDir::toNativeSeparators(folder)));
    }
    if (missing)
        *missing = why;
    if (why.isEmpty())
        return true;
    if (!missing)
        qv::QvMessageBox(QStringLiteral("The transcription cannot run; nothing was changed.\n\n") + why,
                         qv::MB_OK | qv::MB_ICONWARNING);
    return false;
}

void CPageAlign::OnTranscribe(bool ctrlHeld)
{
    if (ctrlHeld)
        TranscribeFolder();
    else if (m_bSegmentBySegment)
        SegmentAndTranscribe();
    else
        TranscribeRange();
}

bool CPageAlign::TranscribeRange(QString* failure)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* pane = GetActiveLayerView();
    CQuavelonView* view = GetActiveAnalysisView();
    if (!doc || !pane || !doc->m_audio.HasSound())
        return false;
    auto report = [failure](const QString& text) {
        if (failure)
            *failure = text;
        else
            qv::QvMessageBox(text, qv::MB_OK | qv::MB_ICONWARNING);
        return false;
    };
    CAudioBuffer& audio = doc->m_audio;
    const uint32_t frames = audio.m_nValidFrames;
    // The range: a stretch of the segment-by-segment run, the pane's selection, the shown range when
    // the sound is zoomed, else the sound from the shown start (from 0 when that is within 100 samples).
    uint32_t begin = 0, end = frames;
    if (view)
        view->GetDisplayRange(begin, end);
    uint32_t first = 0, last = frames;
    if (m_bSegmentBySegment && m_nTranscribeEnd > m_nTranscribeStart) {
        first = m_nTranscribeStart;
        last = m_nTranscribeEnd;
    } else if (view && view->HasPaneSelection()) {
        audio.GetViewSelection(first, last);
    } else if (begin > 100 || end < frames) {
        first = begin;
        last = end;
    } else {
        first = begin <= 100 ? 0 : begin;
        last = frames;
    }
    last = std::min(last, frames);
    if (last <= first)
        return report(QStringLiteral("There is no sound to transcribe in the chosen range."));

    // A recogniser that cannot run is named before anything is asked or changed.
    if (!failure && !RecogniserReady())
        return false;
    const RecogniserSettings settings = CurrentRecogniserSettings();
    RecogniserLayers layers;
    QString error;
    if (m_runLayers)
        layers = *m_runLayers;
    else if (!ChooseRecogniserLayers(settings.mode, LastNonEmptyLayer(audio.LayerTables), m_bSegmentBySegment != 0,
                                     layers, &error))
        return report(error);
    if (layers.replacesSegmentLayer && !audio.LayerTables[layers.segmentLayer].IsEmpty() && !failure &&
        qv::QvMessageBox(QStringLiteral("Layer %1 holds %2 segments.\nReplace them with the transcription?")
                             .arg(layers.segmentLayer + 1)
                             .arg(audio.LayerTables[layers.segmentLayer].GetSize()),
                         qv::MB_YESNO | qv::MB_ICONQUESTION) != qv::IDYES)
        return false;

    RecogniserResult result;
    {
        const CWaitCursor wait;
        m_nTranscribeStart = first;
        if (!RunRecogniser(audio, first, last, settings, result, &error))
            return report(error);
    }
    // The layers before the transcription stay in the undo bank (a stretch-by-stretch run keeps the
    // layers from before its first stretch there).
    const LAYERTITLES titlesBefore = ShownLayerTitles(*pane);
    if (!failure)
        audio.CopyLayersToUndoBank();
    m_strWhisperLanguage = m_strWhisperLanguage.toUpper();
    const QString label = RecogniserLayerLabel(settings);
    NameLayer(*pane, layers.segmentLayer, label);
    if (layers.wordLayer >= 0)
        NameLayer(*pane, layers.wordLayer, (label + QStringLiteral("-w")).left(31));
    // Undo gives the layers back with their old names (a stretch-by-stretch run keeps the names from
    // before its first stretch itself).
    if (!failure)
        KeepLayerTitlesForUndo(*pane, titlesBefore);
    StoreRecogniserResult(audio.LayerTables, layers, result);
    m_strLastTranscription = result.text;
    FinishLayerChange();
    return true;
}

void CPageAlign::FinishLayerChange()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* pane = GetActiveLayerView();
    if (!doc || !pane)
        return;
    // The transcription ends the transcription on the fly: the box says so too.
    m_bOnTheFly = 0;
    if (m_onTheFlyCheck)
        m_onTheFlyCheck->setChecked(false);
    ShowRewrittenLayers(*doc, *pane,
                        unsigned(std::clamp(LastNonEmptyLayer(doc->m_audio.LayerTables) + 1, 1, 8)));
    FillLayerCombos();
    if (m_pTextWindow || m_bTextWindowShown)
        RegenerateAlignedText();
}

void CPageAlign::OnAutoSegmentWholeSound()
{
    // A recogniser that cannot run is named before the panes, the modes or the layers change.
    if (!RecogniserReady())
        return;
    if (CWaveView* pane = GetActiveLayerView()) {
        pane->ClearSelection();
        pane->ScrollToSample(0);
    }
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->ClearSelection();
    m_nSegmentScope = 2;
    if (auto* buffer = findChild<QAbstractButton*>(QStringLiteral("IDC_1955")))
        buffer->setChecked(true);
    OnTranscribeMode();
    const QPointer<CQuavelonDoc> runDoc(GetActiveQuavelonDoc());
    const bool segmented = SegmentAndTranscribe();
    // A turn to another page during the run stays: the text window shows again when the page does.
    if (CSetupPage::Active() == this)
        ShowTextWindow(true);
    else
        m_bTextWindowShown = 1;
    OnAlignMode();
    // Labelling starts: while the segments of layer 1 play one by one, a click on the word that ends
    // each one labels it. Only in the window of the run: a window brought to the front during the
    // run keeps its own labelling state, current layer and counter.
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!runDoc || doc != runDoc)
        return;
    m_nLabelCounter = 0;
    m_bLabelExisting = segmented && doc && !doc->m_audio.LayerTables[0].IsEmpty() ? 1 : 0;
    if (m_bLabelExisting)
        if (CWaveView* pane = GetActiveLayerView())
            pane->m_nCurrentLayer = 0;
}

bool CPageAlign::SegmentAndTranscribe()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* pane = GetActiveLayerView();
    if (!doc || !pane || !doc->m_audio.HasSound())
        return false;
    CAudioBuffer& audio = doc->m_audio;
    // Layer 1 receives the transcriptions: it becomes the current layer, and the Text page's text
    // layer is layer 1 too.
    pane->m_nCurrentLayer = 0;
    if (CMainFrame* frame = GetMainFrame())
        if (CPageText* text = frame->GetPageAs<CPageText>(PAGE_TEXT))
            text->SetTextLayer(0);
    // A recogniser that cannot run is named before layer 1 is touched or anything is asked.
    if (!RecogniserReady())
        return false;
    // With text in the window of the Transcribe mode, the transcriptions of layer 1 are about to go:
    // the user is warned; whatever the answer, layer 1 goes to the undo bank before it is emptied.
    if (m_pTextWindow && m_pTextWindow->Text().size() > 1 && m_nTextMode == 0)
        qv::QvMessageBox(QStringLiteral("Warning! All trancriptions on Layer %1 will be erased!").arg(1),
                         qv::MB_YESNO | qv::MB_ICONWARNING);
    // The stretches: the segments of layer 1 when it holds any, else the speech between the pauses
    // of the chosen scope. They are kept aside in memory: no other layer is used as scratch space.
    std::vector<std::pair<uint32_t, uint32_t>> stretches;
    const uint32_t rate = audio.m_nSampleRate;
    if (!audio.LayerTables[0].IsEmpty()) {
        for (const TABLEITEM& item : audio.LayerTables[0])
            if (item.text != u"_")
                stretches.push_back({TimeToSample(ReadTimeText(item.start), rate),
                                     TimeToSample(ReadTimeText(item.end), rate)});
    } else {
        uint32_t begin = 0, end = audio.m_nValidFrames;
        CQuavelonView* view = GetActiveAnalysisView();
        if (m_nSegmentScope == 0 && view && view->HasPaneSelection())
            audio.GetViewSelection(begin, end);
        else if (m_nSegmentScope == 1 && view)
            view->GetDisplayRange(begin, end);
        // 20 ms steps labelled by their spectral spread and intensity against the page's pause sigma
        // and intensity; the whole range is measured, whatever the analysis pane shows.
        CPauseData steps;
        ClassifyPauseFrames(steps, audio, nullptr, 20, int(begin), int(end), m_nPauseSigma, m_nPauseIntensity);
        for (const auto& [s, e] : FindSpeechStretches(steps.frameTypes, rate, uint32_t(std::max(steps.step, 0)),
                                                      m_nPauseDurationMs, m_nPausePercentage))
            stretches.push_back({begin + uint32_t(uint64_t(s) * rate / 1000),
                                 std::min(end, begin + uint32_t(uint64_t(e) * rate / 1000))});
        // The text is the stretches' now: its separators go and the page turns to Align mode; every
        // layer is a text layer shown in the rows.
        if (m_pTextWindow)
            m_pTextWindow->Edit()->RemoveAllSeparators();
        OnAlignMode();
        pane->ClearSelection();
        pane->ResortLayers();
        for (int L = 0; L < kLayerCount; ++L) {
            pane->Layer(L).Rank = 1;
            pane->Layer(L).View = 1;
        }
        m_bTextWindowShown = 1;
        m_bConcordanceShown = 0;
        pane->RedrawLayerRows();
    }
    if (stretches.empty()) {
        qv::QvMessageBox(
            QStringLiteral("No stretch of speech was found (Pause (ms) sets the shortest pause between two): "
                           "nothing to transcribe."),
            qv::MB_OK | qv::MB_ICONINFORMATION);
        return false;
    }
    // Every stretch goes into the same layers, chosen once after layer 1 is emptied (in Word mode
    // one word layer and one stretch layer for the whole run); no layer is touched when there are
    // none left.
    RecogniserLayers runLayers;
    {
        int last = LastNonEmptyLayer(audio.LayerTables);
        if (last == 0)
            last = -1;
        QString error;
        if (!ChooseRecogniserLayers(CurrentRecogniserSettings().mode, last, true, runLayers, &error)) {
            qv::QvMessageBox(error, qv::MB_OK | qv::MB_ICONWARNING);
            return false;
        }
    }
    const CLayerBank before = audio.LayerTables;
    const LAYERTITLES titlesBefore = ShownLayerTitles(*pane);
    audio.CopyLayersToUndoBank();
    audio.LayerTables[0].RemoveAll();
    const int saved = m_bSegmentBySegment;
    m_bSegmentBySegment = 1;
    m_runLayers = runLayers;
    qv::LongOperation operation;
    QStringList failures;
    QStringList reasons; // each different message once, whole
    int done = 0;
    // The run belongs to the window it started in: another window brought to the front between two
    // stretches (or this one closed) ends it; the stretches done stay.
    const QPointer<CQuavelonDoc> runDoc(doc);
    bool leftWindow = false;
    // Each stretch is a recogniser run of seconds: the status bar says which one runs and how to stop.
    // Escape, a stop request or a turn to another page (which the events pumped between two
    // stretches can bring) ends the run after the stretch that is running; what was done is kept.
    QStatusBar* status = GetMainFrame() ? GetMainFrame()->m_wndStatusBar : nullptr;
    QString progress;
    m_bStopRequested = false;
    const int count = int(stretches.size());
    int handled = 0;
    bool stopped = false;
    for (const auto& [s, e] : stretches) {
        if ((operation.Started() && operation.PumpNow()) || m_bStopRequested) {
            stopped = true;
            break;
        }
        if (!runDoc || GetActiveQuavelonDoc() != runDoc) {
            leftWindow = true;
            break;
        }
        if (status) {
            progress = QStringLiteral("Transcribing stretch %1 of %2... Press Escape to stop.").arg(handled + 1).arg(count);
            status->showMessage(progress);
            status->repaint();
        }
        m_nTranscribeStart = s;
        m_nTranscribeEnd = e;
        QString failure;
        if (TranscribeRange(&failure)) {
            ++done;
        } else if (!failure.isEmpty()) {
            failures << QStringLiteral("%1 - %2 s")
                            .arg(FormatMilliseconds(uint32_t(uint64_t(s) * 1000 / rate)),
                                 FormatMilliseconds(uint32_t(uint64_t(e) * 1000 / rate)));
            if (!reasons.contains(failure.trimmed()))
                reasons << failure.trimmed();
        }
        ++handled;
    }
    // A stop asked for during the last stretch comes too late to leave anything out.
    if (!stopped && handled == count && operation.Started())
        operation.PumpNow();
    if (status && status->currentMessage() == progress)
        status->clearMessage();
    m_bSegmentBySegment = saved;
    m_runLayers.reset();
    m_nTranscribeStart = m_nTranscribeEnd = 0;
    if (!runDoc)
        return false;
    if (done == 0) {
        // Nothing was transcribed: layer 1 gets its segments back.
        audio.LayerTables = before;
    } else {
        // Undo of the run gives back the layers, their names and the rows shown before it.
        KeepLayerTitlesForUndo(*pane, titlesBefore);
    }
    // Another window may have come to the front while the last stretch ran (or with the Escape that
    // ended the run): the window of the run shows its layers, the window in front is left as it is.
    if (leftWindow || GetActiveQuavelonDoc() != runDoc)
        ShowRewrittenLayers(*runDoc, *pane,
                            unsigned(std::clamp(LastNonEmptyLayer(audio.LayerTables) + 1, 1, 8)));
    else
        FinishLayerChange();
    if (leftWindow) {
        qv::QvMessageBox(QStringLiteral("The transcription stopped when another window came to the front: "
                                        "%1 of %2 stretches were transcribed.%3")
                             .arg(done)
                             .arg(stretches.size())
                             .arg(done == 0 ? QStringLiteral("\nLayer 1 is as it was.") : QString()),
                         qv::MB_OK | qv::MB_ICONINFORMATION);
        return done > 0;
    }
    const QString stopNote =
        stopped ? QStringLiteral("Transcription stopped after %1 of %2 stretches.").arg(handled).arg(count) : QString();
    if (!failures.isEmpty())
        qv::QvMessageBox((stopped ? stopNote + QStringLiteral("\n") : QString()) +
                             QStringLiteral("%1 of %2 stretches were transcribed. These failed:\n%3\n\n%4%5")
                                 .arg(done)
                                 .arg(stretches.size())
                                 .arg(failures.mid(0, 10).join(u'\n'))
                                 .arg(reasons.mid(0, 3).join(QStringLiteral("\n\n")))
                                 .arg(done == 0 ? QStringLiteral("\n\nLayer 1 is as it was.") : QString()),
                         qv::MB_OK | qv::MB_ICONWARNING);
    else if (stopped)
        qv::QvMessageBox(stopNote + (done == 0 ? QStringLiteral("\nLayer 1 is as it was.")
                                               : QStringLiteral("\nThe stretches transcribed are kept.")),
                         qv::MB_OK | qv::MB_ICONINFORMATION);
    return done > 0;
}

void CPageAlign::TranscribeFolder()
{
    const QString filter =
        QStringLiteral("Sound Files (*.wav *.WAV *.mp3 *.MP3 *.mp4 *.MP4);;All Files (*)");
    const QString chosen = m_chooseFile ? m_chooseFile(false, filter)
                                        : QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    if (chosen.isEmpty())
        return;
    const QStringList sounds = ListBatchSounds(chosen);
    if (sounds.isEmpty()) {
        qv::QvMessageBox(
            QStringLiteral("The folder batch transcribes .wav, .mp3 and .mp4 files: %1 is not one.").arg(chosen),
            qv::MB_OK | qv::MB_ICONWARNING);
        return;
    }
    if (!RecogniserReady())
        return;
    const RecogniserSettings settings = CurrentRecogniserSettings();
    qv::LongOperation operation;
    QStringList report;
    int saved = 0;
    for (const QString& sound : sounds) {
        // A second between two files, the program answering meanwhile; Escape ends the batch.
        const bool first = &sound == &sounds.front();
        if ((operation.Started() && operation.Pump()) || (!first && !WaitPumping(operation, 1000))) {
            report << QStringLiteral("Stopped by Escape.");
            break;
        }
        const QString name = QFileInfo(sound).fileName();
        // Each sound is read into a buffer of its own: the open document is left as it is.
        // WAVE files are read as File > Open reads them, MP3 and MP4 through the media decoder it
        // uses for them.
        CAudioBuffer buffer;
        const bool isWave = QFileInfo(sound).suffix().compare(QStringLiteral("wav"), Qt::CaseInsensitive) == 0;
        bool read = false;
        if (isWave) {
            CWave wave;
            wave.SetShowMessages(false);
            read = wave.Load(sound, buffer) != 0;
        } else {
            CMediaLoader loader;
            read = loader.OpenAndLoad(sound, buffer, false);
        }
        if (!read || buffer.m_nValidFrames == 0) {
            report << (isWave ? QStringLiteral("%1: not a PCM WAVE file the program reads.").arg(name)
                              : QStringLiteral("%1: the media decoder could not read its sound.").arg(name));
            continue;
        }
        RecogniserLayers layers;
        QString error;
        ChooseRecogniserLayers(settings.mode, -1, false, layers, nullptr);
        RecogniserResult result;
        {
            const CWaitCursor wait;
            if (!RunRecogniser(buffer, 0, buffer.m_nValidFrames, settings, result, &error)) {
                report << QStringLiteral("%1: %2").arg(name, error.section(u'\n', 0, 0));
                continue;
            }
        }
        CLayerBank bank;
        StoreRecogniserResult(bank, layers, result);
        const BatchOutputs out = BatchOutputsFor(sound);
        if (QFileInfo::exists(out.dataFile)) {
            const int answer = qv::QvMessageBox(
                QStringLiteral("%1 exists already.\nReplace it with the transcription of %2?")
                    .arg(out.dataFile, name),
                qv::MB_YESNOCANCEL | qv::MB_ICONQUESTION);
            if (answer == qv::IDCANCEL) {
                report << QStringLiteral("Stopped before %1.").arg(name);
                break;
            }
            if (answer != qv::IDYES) {
                report << QStringLiteral("%1: kept the existing data file.").arg(name);
                continue;
            }
        }
        // The sound of an MP3 or MP4 goes beside it as the WAVE file the data file names; an
        // existing WAVE file is never written over.
        QString audioName = name;
        if (!out.wave.isEmpty()) {
            audioName = QFileInfo(out.wave).fileName();
            if (QFileInfo::exists(out.wave)) {
                report << QStringLiteral("%1: kept the existing %2.").arg(name, audioName);
            } else if (WriteBufferAsWave(out.wave, buffer, 0, buffer.m_nValidFrames) != 0) {
                report << QStringLiteral("%1: the WAVE file %2 could not be written.").arg(name, out.wave);
                continue;
            }
        }
        std::vector<QString> titles(static_cast<size_t>(kLayerCount));
        titles[size_t(layers.segmentLayer)] = RecogniserLayerLabel(settings);
        if (layers.wordLayer >= 0)
            titles[size_t(layers.wordLayer)] = RecogniserLayerLabel(settings) + QStringLiteral("-w");
        DATAFILECONTENT content;
        content.audioFilename = audioName;
        content.units = qv::datafile::CollectLayerUnits(bank, titles);
        content.hasSegmentation = !content.units.empty();
        if (!qv::datafile::WriteDataFile(out.dataFile, content, buffer.m_nValidFrames, buffer.m_nSampleRate,
                                         QDateTime::currentDateTime(), {}, error)) {
            report << QStringLiteral("%1: %2").arg(name, error);
            continue;
        }
        ++saved;
    }
    QString text = QStringLiteral("%1 of %2 sound files transcribed and saved as data files beside them.")
                       .arg(saved)
                       .arg(sounds.size());
    if (!report.isEmpty())
        text += QLatin1Char('\n') + report.mid(0, 12).join(u'\n');
    qv::QvMessageBox(text, qv::MB_OK | qv::MB_ICONINFORMATION);
}

QString CPageAlign::DeepLKeyFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/deeplkey.txt");
}

void CPageAlign::OnTranslate()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* pane = GetActiveLayerView();
    if (!doc || !pane)
        return;
    // The source language follows the combo, or the text layer's name when none is chosen.
    OnSourceLanguage();
    const int t = m_nTranslateLayer;
    TranslationSettings s;
    s.deepL = m_bUseDeepL != 0;
    s.source = m_strSourceLanguage;
    s.target = m_strTargetLanguage;
    s.toolsFolder = ToolsFolder();
    if (!m_bUseDeepL && m_strTargetLanguageCopy == u"ZH")
        s.target = QStringLiteral("YUE");
    if (s.deepL && !IsPinyinRequest(s)) {
        QFile key(DeepLKeyFile());
        if (key.open(QIODevice::ReadOnly))
            s.deepLKey = QString::fromUtf8(key.readAll()).trimmed();
    }
    m_bPinyin = IsPinyinRequest(s) ? 1 : 0;
    QString error;
    if (!CheckTranslationTools(s, &error)) {
        if (s.deepL && s.deepLKey.isEmpty())
            error += QStringLiteral("\nThe key is read from %1 (readable by you only).").arg(DeepLKeyFile());
        qv::QvMessageBox(error, qv::MB_OK | qv::MB_ICONWARNING);
        return;
    }
    // The work is done on a copy of the layers: a failed run leaves them, and their names, unchanged.
    CLayerBank bank = doc->m_audio.LayerTables;
    if (!OpenLayerAfter(bank, t, &error)) {
        qv::QvMessageBox(error, qv::MB_OK | qv::MB_ICONWARNING);
        return;
    }
    ++m_nTranslationCount;
    int bytes = 0;
    bool ok = false;
    {
        const CWaitCursor wait;
        qv::LongOperation operation;
        ok = TranslateLayer(bank, t, t + 1, s, &bytes, &error,
                            [&operation] { return operation.Started() && operation.Pump(); });
    }
    if (!ok) {
        qv::QvMessageBox(error + QStringLiteral("\nThe layers are unchanged."),
                         qv::MB_OK | qv::MB_ICONWARNING);
        return;
    }
    const LAYERTITLES titlesBefore = ShownLayerTitles(*pane);
    doc->m_audio.UndoLayerTables = doc->m_audio.LayerTables;
    doc->m_audio.m_bUndoBankFilled = true;
    doc->m_audio.LayerTables = bank;
    for (int m = kLayerCount - 2; m >= t + 1; --m) {
        pane->m_layerNames[size_t(m + 1)] = pane->m_layerNames[size_t(m)];
        pane->m_layerKeys[size_t(m + 1)] = pane->m_layerKeys[size_t(m)];
        pane->m_layerShortNames[size_t(m + 1)] = pane->m_layerShortNames[size_t(m)];
        pane->m_tagNames[size_t(m + 1)] = pane->m_tagNames[size_t(m)];
    }
    NameLayer(*pane, t + 1, TranslationLayerLabel(s.deepL, m_strTargetLanguageCopy));
    KeepLayerTitlesForUndo(*pane, titlesBefore);
    if (s.deepL && !m_bPinyin) {
        RestartMonthlyCount(m_nCharactersThisMonth, m_nCurrentMonth, QDate::currentDate().month());
        m_nCharactersThisMonth += bytes;
        if (m_keyWordEdit)
            m_keyWordEdit->setPlainText(QStringLiteral("%1 Char/This month").arg(m_nCharactersThisMonth));
    }
    FinishLayerChange();
}
