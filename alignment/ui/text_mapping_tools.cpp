/*
 * Maps the segments of synthesized speech onto a recording, using one window for the synthesis and
 * one for the speech. Each transcribed segment is spoken into the synthesis window, aligned in
 * time with the same stretch of the recording, and the synthesis layers are carried over to the
 * speech layers. The two windows are held in guarded pointers shared by all commands; they are set
 * up or checked first and tested again after steps during which a window can close. The pause
 * commands prepare the transcription layer, and ShowSpeechLayers redraws the result and refills
 * the layer list.
 */
#include "alignment/ui/text_mapping_tools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <algorithm>

#include "alignment/speak_into_document_link.h"
#include "alignment/text_mapping.h"
#include "alignment/tts_alignment.h"
#include "alignment/ui/tts_align_command.h"
#include "analysis/audio_buffer_segmentation.h"
#include "app/audio_buffer.h"
#include "app/ui/active_panes.h"
#include "app/ui/layer_title_undo.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/color_link.h"
#include "app/ui/links/layer_properties_link.h"
#include "app/ui/links/playback_link.h"
#include "app/ui/links/synthe_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_links.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"
#include "platform/ui/wait_cursor.h"

namespace {

// A window the tools may take over: its document holds no sound and no unsaved work.
bool IsBlankWindow(CSplitFrame* frame)
{
    // A null frame counts as not blank, so callers may pass the active window without testing it.
    const CQuavelonDoc* doc = frame ? frame->GetDocument() : nullptr;
    return doc && !doc->m_audio.HasSound() && !doc->IsModified();
}

QString SegmentTimeText(const TABLEITEM& item)
{
    return item.start + QStringLiteral(" - ") + item.end + QStringLiteral(" s");
}

// "%u.%.03u" of a sample position: seconds and milliseconds, truncated.
QString TruncatedSecondsText(int64_t sample, uint32_t rate)
{
    // The product is formed in 64 bits, as long recordings would overflow 32. Sample 33075 at rate
    // 22050 gives 1500 ms and the text "1.500"; a negative position counts as 0 and a rate of 0 as
    // 1.
    const int64_t ms = std::max<int64_t>(0, sample) * 1000 / std::max<uint32_t>(rate, 1);
    return QStringLiteral("%1.%2").arg(ms / 1000).arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// The marks, highlights and text items placed in a stretch of the speech (positions counting from
// the stretch's start) appended to the speech document, `offset` samples later.
void AppendShiftedAnnotations(const std::vector<SEGMENTATION>& marks, const std::vector<HIGHLIGHT>& highlights,
                              const std::vector<TEXTITEM>& items, uint32_t offset, uint32_t rate,
                              CAudioBuffer& audio)
{
    for (SEGMENTATION mark : marks) {
        mark.position = int32_t(int64_t(mark.position) + offset);
        audio.SegmentationMarks.push_back(mark);
    }
    // The new marks land behind those already there, so the whole list is put in order of position
    // again. Marks at the same position keep the order in which they were added.
    std::stable_sort(audio.SegmentationMarks.begin(), audio.SegmentationMarks.end(),
                     [](const SEGMENTATION& x, const SEGMENTATION& y) {
                         return uint32_t(x.position) < uint32_t(y.position);
                     });
    // A highlight carries its times as text beside its sample positions, so both texts are made
    // again from the shifted positions.
    for (HIGHLIGHT h : highlights) {
        h.StartIndex = int32_t(int64_t(h.StartIndex) + offset);
        h.EndIndex = int32_t(int64_t(h.EndIndex) + offset);
        h.StartTime = TruncatedSecondsText(h.StartIndex, rate) + QStringLiteral(" s");
        h.EndTime = TruncatedSecondsText(h.EndIndex, rate) + QStringLiteral(" s");
        audio.m_highlights.push_back(h);
    }
    for (TEXTITEM item : items) {
        item.SampleIndex = int32_t(int64_t(item.SampleIndex) + offset);
        audio.m_textItems.push_back(item);
    }
}

// Every layer of the speech pane takes the synthesis pane's title, identifier, short name, tag name
// and colour, rank 0: the units mapped onto the speech are named as in the synthesis.
void TakeLayerProperties(const CWaveView& from, CWaveView& to)
{
    for (int l = 0; l < kLayerCount; ++l) {
        const size_t L = size_t(l);
        to.m_layerNames[L] = from.m_layerNames[L].left(260);
        to.m_layerKeys[L] = from.m_layerKeys[L].left(260);
        to.m_layerShortNames[L] = from.m_layerShortNames[L].left(260);
        to.m_tagNames[L] = from.m_tagNames[L].left(260);
        to.Layer(l).Color = from.Layer(l).Color;
        to.Layer(l).Rank = 0;
        // A layer without a row in the pane still takes the properties; there is just nothing to
        // redraw.
        if (const int row = to.FindLayerRow(l); row >= 0) {
            to.UpdateLayerRowButton(row);
            to.InvalidateLayerRow(row);
        }
        // The layer properties page, when it shows this pane, shows and keeps the new properties.
        if (ILayerPropertiesLink* properties = Link<ILayerPropertiesLink>())
            properties->TakeTransferredLayer(&to, l);
    }
}

} // namespace

// Builds the buttons, the transcription layer list and the playback switch. The step length is
// asked of the given function each time it is needed, so a change made on the page counts for the
// next run.
CTextMappingTools::CTextMappingTools(QWidget* parent, std::function<int()> stepMs)
    : QWidget(parent), m_stepMs(std::move(stepMs))
{
    setObjectName(QStringLiteral("TextMappingTools"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    auto button = [this](int id, const char* caption, const char* tip) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QStringLiteral("TextMap_%1").arg(id));
        b->setToolTip(QString::fromUtf8(tip));
        return b;
    };
    auto* load =
        button(2209, "Load qv2 text", "Load a recording with its transcription into the speech window");
    auto* language = button(2212, "<>", "Choose the synthesis language (Screen page)");
    auto* calibrate =
        button(2213, "Calibrate pauses", "The selection of the speech window is a typical pause");
    auto* pauses = button(2211, "Generate pauses", "Pause segments in the transcription layer");
    auto* segmentation =
        button(2208, "Segmentation", "Speak each segment and map the synthesis onto the speech");
    auto* mapping =
        button(2214, "Mapping only", "Map the synthesis in the synthesis window onto each segment");
    auto* map = button(1642, "Map text", "Load a data file and map the synthesis of its first segments");
    m_pTranscriptionCombo = new QComboBox(this);
    m_pTranscriptionCombo->setObjectName(QStringLiteral("TextMap_2267"));
    m_pTranscriptionCombo->setToolTip(QStringLiteral("Transcription layer of the speech window"));
    auto* play = new QCheckBox(QStringLiteral("Play synthesis"), this);
    play->setObjectName(QStringLiteral("TextMap_2210"));
    play->setChecked(m_bPlaySynthesis != 0);
    grid->addWidget(load, 0, 0);
    grid->addWidget(language, 0, 1);
    grid->addWidget(calibrate, 1, 0);
    grid->addWidget(pauses, 1, 1);
    grid->addWidget(segmentation, 2, 0);
    grid->addWidget(mapping, 2, 1);
    grid->addWidget(map, 3, 0);
    grid->addWidget(m_pTranscriptionCombo, 3, 1);
    grid->addWidget(play, 4, 0);
    connect(load, &QPushButton::clicked, this, [this] { OnLoadQv2Text(); });
    connect(language, &QPushButton::clicked, this, [] {
        if (IColorPageLink* colors = Link<IColorPageLink>())
            colors->ShowColorTab(QStringLiteral("CPageColorScreen"));
    });
    connect(calibrate, &QPushButton::clicked, this, [this] { OnCalibratePauses(); });
    connect(pauses, &QPushButton::clicked, this, [this] { OnGeneratePauses(); });
    connect(segmentation, &QPushButton::clicked, this, [this] { OnSegmentation(false); });
    connect(mapping, &QPushButton::clicked, this, [this] { OnSegmentation(true); });
    connect(map, &QPushButton::clicked, this, [this] { MapTextToSpeech(); });
    // activated fires only for a choice made by the user, so refilling the list in RefreshControls
    // does not come through here. The entry's data is its layer, which differs from the index when
    // the pane's first shown layer is not layer 0.
    connect(m_pTranscriptionCombo, &QComboBox::activated, this, [this](int index) {
        const QVariant layer = m_pTranscriptionCombo->itemData(index);
        m_nTranscriptionLayer = layer.isValid() ? layer.toInt() : index;
    });
    connect(play, &QCheckBox::toggled, this, [this](bool on) { m_bPlaySynthesis = on ? 1 : 0; });
}

// The analysis step in milliseconds: 20 without a source, and held within 5 to 100, so 0 becomes 5
// and 250 becomes 100.
int CTextMappingTools::StepMs() const
{
    return std::clamp(m_stepMs ? m_stepMs() : 20, 5, 100);
}

void CTextMappingTools::Activate(CSplitFrame* frame)
{
    if (CMainFrame* main = GetMainFrame(); main && frame)
        main->MdiArea()->setActiveSubWindow(frame);
}

void CTextMappingTools::ChooseMorphWindows()
{
    // The Synthesis page's source and target (its "->") are the synthesis and the speech windows.
    if (ISynthePageLink* synthe = Link<ISynthePageLink>()) {
        synthe->SetMorphWindow(true, m_pSynthesisFrame);
        synthe->SetMorphWindow(false, m_pSpeechFrame);
    }
}

// A guarded pointer turns null only when its window is destroyed. A window that has left the main
// frame's list or is hidden may still exist, so both are checked and the pointer is dropped by
// hand.
void CTextMappingTools::ForgetClosedWindows()
{
    CMainFrame* main = GetMainFrame();
    const std::vector<CSplitFrame*> open = main ? main->SplitFrames() : std::vector<CSplitFrame*>();
    for (QPointer<CSplitFrame>* frame : {&m_pSynthesisFrame, &m_pSpeechFrame})
        if (*frame &&
            (std::find(open.begin(), open.end(), frame->data()) == open.end() || !(*frame)->isVisible()))
            *frame = nullptr;
}

// Makes sure that there are two different windows, one for each role. When both are already there
// it returns at once and leaves the user's arrangement of windows alone.
bool CTextMappingTools::SetUpWindows()
{
    CMainFrame* main = GetMainFrame();
    if (!main)
        return false;
    ForgetClosedWindows();
    if (m_pSynthesisFrame && m_pSpeechFrame && m_pSynthesisFrame != m_pSpeechFrame)
        return true;
    // Windows of the user's are never closed: an empty window is taken over, else a new one opens.
    auto takeBlank = [main](CSplitFrame* other) -> CSplitFrame* {
        // The active window is preferred, then any other blank one. `other` is left out because a
        // window just given one role is still blank and would otherwise be given the second role
        // too.
        CSplitFrame* active = main->MDIGetActive();
        if (active != other && IsBlankWindow(active))
            return active;
        for (CSplitFrame* frame : main->SplitFrames())
            if (frame != other && IsBlankWindow(frame))
                return frame;
        return main->OpenSplitFrame();
    };
    // One window cannot hold both roles; the synthesis keeps it and the speech gets another.
    if (m_pSynthesisFrame == m_pSpeechFrame)
        m_pSpeechFrame = nullptr;
    if (!m_pSynthesisFrame)
        m_pSynthesisFrame = takeBlank(m_pSpeechFrame);
    if (!m_pSpeechFrame)
        m_pSpeechFrame = takeBlank(m_pSynthesisFrame);
    if (!m_pSynthesisFrame || !m_pSpeechFrame)
        return false;
    Activate(m_pSynthesisFrame);
    main->OnTileVertically();
    return true;
}

// Checks the windows before a command and fills in what can be found. The synthesis window is
// asked for only when the command needs it, so the pause commands open no second window.
bool CTextMappingTools::WindowsReady(bool withSynthesis)
{
    ForgetClosedWindows();
    // Without a loaded speech window the active window's recording is the speech.
    if (!m_pSpeechFrame) {
        // The synthesis window is refused here even when it holds sound, since the synthesis would
        // then be mapped onto itself.
        CSplitFrame* active = GetActiveSplitFrame();
        if (!active || !active->GetDocument() || !active->GetDocument()->m_audio.HasSound() ||
            active == m_pSynthesisFrame) {
            qv::QvMessageBox(QStringLiteral("Load a recording with its transcription first (Load qv2 text)."),
                             qv::MB_OK | qv::MB_ICONINFORMATION);
            return false;
        }
        m_pSpeechFrame = active;
    }
    if (withSynthesis && !m_pSynthesisFrame && !SetUpWindows())
        return false;
    // The texts are spoken in the language of the recording. The index is copied at each check,
    // because the language of either document may have changed since the last run.
    if (withSynthesis && m_pSynthesisFrame && m_pSpeechFrame)
        m_pSynthesisFrame->GetDocument()->m_audio.m_nLanguageIndex =
            m_pSpeechFrame->GetDocument()->m_audio.m_nLanguageIndex;
    return m_pSpeechFrame && (!withSynthesis || m_pSynthesisFrame);
}

// Asks for a data file and opens it for the speech window. A cancelled dialog, a refusal to
// replace unsaved work or a failed load returns false; the remembered path changes only after a
// successful load.
bool CTextMappingTools::LoadSpeechDataFile()
{
    // The page that asked is shown again once the sound is in (loading a sound shows the Play page).
    CMainFrame* main = GetMainFrame();
    const int page = main ? main->GetActivePageIndex() : -1;
    // The destructor shows the page again on each way out of the method, including the early
    // returns.
    struct ShowPageAgain {
        CMainFrame* main;
        int page;
        ~ShowPageAgain()
        {
            if (main && page >= 0)
                main->SetActivePage(page);
        }
    } again{main, page};
    // The load further down is given a path but no window, so the speech window is made the active
    // one first.
    Activate(m_pSpeechFrame);
    ITransferPageLink* transfer = TransferPageLink();
    if (!transfer)
        return false;
    const QString path = CQuavelonDoc::AskOpenName(
        QStringLiteral("qv2"), QStringLiteral("Quavelux files (*.qv2) |*.qv2|All Files (*.*) |*.*||"));
    // The window is tested again because the file dialog runs an event loop in which it may have
    // been closed.
    if (path.isEmpty() || !m_pSpeechFrame)
        return false;
    CQuavelonDoc* speech = m_pSpeechFrame->GetDocument();
    if (speech->IsModified() &&
        qv::QvMessageBox(
            QStringLiteral("The speech window holds unsaved work.\nReplace it with %1?").arg(path),
            qv::MB_YESNO | qv::MB_ICONQUESTION) != qv::IDYES)
        return false;
    if (!transfer->OpenDataFileByPath(path) || !m_pSpeechFrame)
        return false;
    // OnSegmentation later hands this path to the main frame as its data file name.
    m_strSpeechDataFile = path;
    if (IPlaybackLink* playback = Link<IPlaybackLink>())
        playback->Stop(speech);
    m_pSpeechFrame->SetNbTextLayer(4);
    if (m_pSynthesisFrame)
        m_pSynthesisFrame->GetDocument()->m_audio.m_nLanguageIndex = speech->m_audio.m_nLanguageIndex;
    RefreshControls();
    return true;
}

bool CTextMappingTools::OnLoadQv2Text()
{
    return SetUpWindows() && LoadSpeechDataFile();
}

// Takes the selected stretch as a model pause: its sound sets the pause level and its length the
// minimum duration that OnGeneratePauses uses. Without a usable selection neither the minimum
// duration nor the selection changes.
bool CTextMappingTools::OnCalibratePauses()
{
    if (!WindowsReady(false))
        return false;
    CQuavelonDoc* doc = m_pSpeechFrame->GetDocument();
    CQuavelonView* view = m_pSpeechFrame->GetAnalysisView();
    int s = 0, e = 0;
    if (!view || !view->HasPaneSelection() || !view->GetSelectionSamples(s, e) || e <= s ||
        !CalibratePauseLevel(doc->m_audio, unsigned(StepMs()), s, e)) {
        qv::QvMessageBox(
            QStringLiteral("Please block select one typical pause in the recording and recalibrate\n\n"
                           "This will specifiy the minimum duration of a pause as well"),
            qv::MB_OK | qv::MB_ICONINFORMATION);
        return false;
    }
    // The length in whole milliseconds, rounded down: 6615 samples at rate 22050 give 300. The
    // 64-bit product keeps a long selection from overflowing.
    m_nMinPauseDuration = int(int64_t(e - s) * 1000 / std::max<uint32_t>(1, doc->m_audio.m_nSampleRate));
    // A selection left standing would be read by OnSegmentation as a block and limit the next run
    // to this pause.
    view->ClearSelection();
    view->RefreshPane();
    return true;
}

// Finds the pauses in the recording and inserts them as segments in the transcription layer.
// Returns the number inserted, or -1 when there is no speech window.
int CTextMappingTools::OnGeneratePauses()
{
    if (!WindowsReady(false))
        return -1;
    CQuavelonDoc* doc = m_pSpeechFrame->GetDocument();
    CAudioBuffer& audio = doc->m_audio;
    const int L = std::clamp(m_nTranscriptionLayer, 0, kLayerCount - 1);
    {
        const CWaitCursor wait;
        GenerateBandPauses(audio, unsigned(StepMs()), 0, int(audio.m_nValidFrames),
                           unsigned(m_nMinPauseDuration));
    }
    // The pauses and the layer are both worked on as copies, because placing them can open a
    // question for the user. The document's layer is replaced in one step when all the answers are
    // in.
    const std::vector<SEGMENTPAUSE> pauses = audio.m_segmentation.pauses.pauses;
    audio.UndoLayerTables = audio.LayerTables;
    CLayerTable layer = audio.LayerTables[L];
    const PAUSEPLACEMENT placed = PlacePausesInLayer(
        layer, L, pauses, audio.m_nSampleRate, [](const QString& first, const QString& second) {
            return qv::QvMessageBox(PauseSplitQuestion(first, second), qv::MB_YESNO | qv::MB_ICONQUESTION) ==
                   qv::IDYES;
        });
    audio.LayerTables[L] = layer;
    ShowSpeechLayers();
    // A pause inside a text segment needs a blank where the text can be divided; those without one
    // are only counted, and reported once at the end.
    if (placed.unsplittable > 0)
        qv::QvMessageBox(
            QStringLiteral("%1 pauses fall inside a text segment without a blank to divide it at: "
                           "they were left out.")
                .arg(placed.unsplittable),
            qv::MB_OK | qv::MB_ICONINFORMATION);
    return placed.inserted;
}

// Renders one text as the new content of the synthesis window. False means that no mapping can
// follow: there is no speech link, no window, nothing left to speak, or the rendering failed.
bool CTextMappingTools::SpeakIntoSynthesis(const QString& text)
{
    ISpeakIntoDocumentLink* speak = Link<ISpeakIntoDocumentLink>();
    if (!speak || !m_pSynthesisFrame)
        return false;
    // The rendering pauses at the transcription's commas and full stops as the speech does.
    const QString spoken = MappingTextForSynthesis(text);
    if (spoken.isEmpty())
        return false;
    return speak->SpeakIntoDocument(*m_pSynthesisFrame->GetDocument(), spoken, 1, 2, 3, 4,
                                    m_bPlaySynthesis != 0);
}

// Maps the synthesis onto each segment of the transcription layer and returns how many were
// mapped. With mappingOnly nothing is spoken, and the synthesis already in its window is laid over
// every segment in turn. An alignment error ends the run, but the segments mapped before it stay.
int CTextMappingTools::OnSegmentation(bool mappingOnly)
{
    if (!WindowsReady(true))
        return 0;
    m_bMappingOnly = mappingOnly ? 1 : 0;
    ChooseMorphWindows();
    CQuavelonDoc* speech = m_pSpeechFrame->GetDocument();
    CAudioBuffer& audio = speech->m_audio;
    const uint32_t rate = audio.m_nSampleRate, frames = audio.m_nValidFrames;
    const int L = std::clamp(m_nTranscriptionLayer, 0, kLayerCount - 1);
    // A selection in the speech window is a block: only its first whole segment is done.
    uint32_t begin = 0, end = frames;
    bool block = false;
    if (CQuavelonView* view = m_pSpeechFrame->GetAnalysisView(); view && view->HasPaneSelection()) {
        int s = 0, e = 0;
        if (view->GetSelectionSamples(s, e) && e > s) {
            block = true;
            begin = uint32_t(s);
            end = uint32_t(e);
        }
    }
    // The notice about the block appears once for this object; clearing the flag silences it for
    // later runs.
    if (block && m_bWarnBlock) {
        m_bWarnBlock = 0;
        qv::QvMessageBox(QStringLiteral("Segmentation will be done only on the currently displayed segment\n"
                                        "if a block is defined in the navigation window!"),
                         qv::MB_OK | qv::MB_ICONINFORMATION);
    }
    std::vector<TABLEITEM> segments;
    for (const TABLEITEM& item : audio.LayerTables[L]) {
        const uint32_t s = TimeToSample(ReadTimeText(item.start), rate),
                       e = TimeToSample(ReadTimeText(item.end), rate);
        // Only a segment lying wholly inside the block counts. With a block from 1000 to 5000, a
        // segment from 800 to 3000 is passed over and one from 1200 to 4800 is taken, which ends
        // the search.
        if (block && (s < begin || e > end))
            continue;
        segments.push_back(item);
        if (block)
            break;
    }
    // Undo (Ctrl+Z on the layer pane) gives back the layers and the names from before the run.
    audio.UndoLayerTables = audio.LayerTables;
    audio.m_bUndoBankFilled = true;
    // The titles are read before TakeLayerProperties overwrites them, so that undo can bring back
    // the names with the segments.
    const LAYERTITLES titlesBefore =
        m_pSpeechFrame->GetLayerView() ? ShownLayerTitles(*m_pSpeechFrame->GetLayerView()) : LAYERTITLES();
    // Clears the layers after the transcription layer, within the block or the whole recording, so
    // that old units do not mix with the new ones. The layers up to and including the
    // transcription stay.
    RemoveSegmentsInside(audio.LayerTables, L + 1, kLayerCount - 1, begin, end, rate);
    m_bSegmentationRunning = 1;
    int mapped = 0;
    {
        qv::LongOperation operation;
        for (const TABLEITEM& item : segments) {
            if (operation.Started() && operation.Pump())
                break;
            // A text of "_" marks a pause, which has nothing to speak or to map.
            if (item.text == u"_")
                continue;
            const uint32_t s = TimeToSample(ReadTimeText(item.start), rate),
                           e = TimeToSample(ReadTimeText(item.end), rate);
            // The times do not fit this recording, so the run stops here instead of aligning
            // samples that do not exist.
            if (s > frames || e > frames) {
                qv::QvMessageBox(QStringLiteral("Error: unexpected end of file!"),
                                 qv::MB_OK | qv::MB_ICONWARNING);
                break;
            }
            if (e <= s)
                continue;
            if (!mappingOnly && !SpeakIntoSynthesis(item.text))
                continue;
            // An Escape during the speech cut it short: what was spoken is not the segment's text,
            // and the run ends without mapping it.
            if (!mappingOnly && operation.Cancelled())
                break;
            // Speaking and pumping events give the user time to close a window, so both pointers
            // are tested again before the documents behind them are used.
            if (!m_pSynthesisFrame || !m_pSpeechFrame)
                break;
            CAudioBuffer& synthesis = m_pSynthesisFrame->GetDocument()->m_audio;
            if (!synthesis.HasSound())
                break;
            // The pause opening the synthesis is not part of the unit. Only a leading pause "_" is
            // dropped, on each of the phone and word layers: the word layer holds no pauses, so its
            // first segment is the segment's first word, which is kept (as is a first phone).
            if (!mappingOnly)
                for (int k : {1, 2})
                    if (!synthesis.LayerTables[k].IsEmpty() && synthesis.LayerTables[k][0].text == u"_")
                        synthesis.LayerTables[k].RemoveAt(0);
            // The transcription layer keeps its own segments.
            CLayerBank units = synthesis.LayerTables;
            // `units` is a copy, so emptying this layer leaves the synthesis window's own layers
            // whole. In a mapping-only run the same synthesis serves the next segment as well.
            units[L].RemoveAll();
            QString error;
            const DTWSOUND source{synthesis.ChannelView(synthesis.m_nAnalysisChannel),
                                  synthesis.m_nSampleRate, 0, synthesis.m_nValidFrames};
            // The target is a stretch of the full recording, so the positions already count from
            // its start and need no shift afterwards, unlike in MapTextToSpeech.
            const DTWSOUND target{audio.ChannelView(audio.m_nAnalysisChannel), rate, s, e};
            if (!MapSegmentsByDtw(source, target, StepMs(), units, audio.LayerTables, &error)) {
                qv::QvMessageBox(QStringLiteral("The segment %1 could not be mapped.\n%2")
                                     .arg(SegmentTimeText(item), error),
                                 qv::MB_OK | qv::MB_ICONWARNING);
                break;
            }
            // The speech layers are named and coloured as the synthesis layers whose units they took.
            Activate(m_pSpeechFrame);
            if (CWaveView* fromPane = m_pSynthesisFrame->GetLayerView(), *toPane = m_pSpeechFrame->GetLayerView();
                fromPane && toPane)
                TakeLayerProperties(*fromPane, *toPane);
            ++mapped;
        }
    }
    m_bSegmentationRunning = 0;
    // If the speech window was closed during the run, `speech` and `audio` may refer to a
    // destroyed document, so the method leaves before touching them.
    if (!m_pSpeechFrame)
        return mapped;
    // The old titles matter only if a mapping has replaced them.
    if (CWaveView* pane = m_pSpeechFrame->GetLayerView(); pane && mapped > 0)
        KeepLayerTitlesForUndo(*pane, titlesBefore);
    ShowSpeechLayers();
    if (CMainFrame* main = GetMainFrame(); main && !m_strSpeechDataFile.isEmpty())
        main->m_strDataFileName = m_strSpeechDataFile;
    // The document counts as changed even when nothing was mapped, because the layers after the
    // transcription were cleared before the loop.
    speech->SetModifiedFlag();
    return mapped;
}

// Loads a data file and maps the synthesis of its layer 0 onto the recording, together with the
// marks, highlights and text items drawn over the synthesis. Each segment is aligned in a small
// copy of the speech and the result is shifted back into place. Returns the number mapped, or -1
// when the windows or the file could not be had.
int CTextMappingTools::MapTextToSpeech()
{
    if (!SetUpWindows() || !LoadSpeechDataFile())
        return -1;
    ChooseMorphWindows();
    CQuavelonDoc* speech = m_pSpeechFrame->GetDocument();
    CAudioBuffer& audio = speech->m_audio;
    const uint32_t rate = audio.m_nSampleRate, frames = audio.m_nValidFrames;
    // A copy, so the references to its items stay valid while the speech layers are rewritten in
    // the loop.
    const CLayerTable segments = audio.LayerTables[0];
    // Undo (Ctrl+Z on the layer pane) gives back the layers and the names from before the mapping.
    audio.UndoLayerTables = audio.LayerTables;
    audio.m_bUndoBankFilled = true;
    const LAYERTITLES titlesBefore =
        m_pSpeechFrame->GetLayerView() ? ShownLayerTitles(*m_pSpeechFrame->GetLayerView()) : LAYERTITLES();
    // The marks, highlights and text items drawn over the synthesis window are carried onto each
    // segment. Speaking a text replaces the synthesis document's sound, which empties them: they
    // are kept here and put back over each new synthesis before it is mapped.
    const CAudioBuffer& drawn = m_pSynthesisFrame->GetDocument()->m_audio;
    const std::vector<SEGMENTATION> synthesisMarks = drawn.SegmentationMarks;
    const std::vector<HIGHLIGHT> synthesisHighlights = drawn.m_highlights;
    const std::vector<TEXTITEM> synthesisItems = drawn.m_textItems;
    int mapped = 0;
    {
        qv::LongOperation operation;
        // The limit applies to the rows looked at, not to the mappings made, so pauses and skipped
        // segments count towards it.
        for (int i = 0; i < std::min(segments.GetSize(), kMaxMappedSegments); ++i) {
            if (operation.Started() && operation.Pump())
                break;
            const TABLEITEM& item = segments[i];
            // Pauses are sorted out before anything is spoken. The windows are tested after the
            // speaking, since that is when one may have been closed.
            if (item.text == u"_" || !SpeakIntoSynthesis(item.text) || !m_pSynthesisFrame || !m_pSpeechFrame)
                continue;
            // An Escape during the speech cut it short: the run ends without mapping what was spoken.
            if (operation.Cancelled())
                break;
            CAudioBuffer& synthesis = m_pSynthesisFrame->GetDocument()->m_audio;
            synthesis.SegmentationMarks = synthesisMarks;
            synthesis.m_highlights = synthesisHighlights;
            synthesis.m_textItems = synthesisItems;
            // Times past the end are pulled back to the end. With 100000 frames, a segment from
            // 120000 to 130000 becomes 100000 to 100000 and is skipped as empty.
            const uint32_t s = std::min(TimeToSample(ReadTimeText(item.start), rate), frames);
            const uint32_t e = std::min(TimeToSample(ReadTimeText(item.end), rate), frames);
            if (e <= s || !synthesis.HasSound())
                continue;
            // Half a second on either side of the segment, silenced in a copy of the speech: the
            // alignment ties the synthesis to the segment's own speech.
            const uint32_t margin = rate / 2;
            // The window is cut off at the ends of the recording, and comparing s with the margin
            // first avoids an unsigned wrap below 0. At rate 22050 the margin is 11025, so a
            // segment from 30000 to 50000 gives 18975 to 61025, while a start at 5000 gives 0.
            const uint32_t w0 = s > margin ? s - margin : 0, w1 = std::min(e + margin, frames);
            const std::vector<int16_t> copy =
                SilencedCopy(audio.ChannelView(audio.m_nAnalysisChannel), w0, w1, s, e);
            PcmChannelView copyView;
            // The view only points into `copy`, which therefore has to live until the transfer is
            // done. The data is addressed as bytes, but the length is counted in samples.
            copyView.data = reinterpret_cast<const uint8_t*>(copy.data());
            copyView.frames = uint32_t(copy.size());
            CLayerBank units = synthesis.LayerTables;
            // Layer 0 of the speech holds the transcription, so the synthesis layer 0 is taken out
            // of the units to be carried over.
            units[0].RemoveAll();
            CLayerBank placed;
            std::vector<SEGMENTATION> marks;
            std::vector<HIGHLIGHT> highlights;
            std::vector<TEXTITEM> items;
            const DTWANNOTATIONS from{&synthesis.SegmentationMarks, &synthesis.m_highlights,
                                      &synthesis.m_textItems, &units};
            // The results go into local lists first, so a failed transfer adds nothing to the
            // speech document.
            DTWANNOTATIONS to{&marks, &highlights, &items, &placed};
            DTWPLACEMENT placement;
            placement.stepMs = 20;
            // Both origins count from the start of the copy. For the segment from 30000 to 50000
            // with the copy starting at 18975 they are 11025 and 31025.
            placement.layerOrigin = s - w0;
            placement.placementOrigin = e - w0;
            // The text items take the speech pane's current text placement value.
            if (const CQuavelonView* speechView = m_pSpeechFrame->GetAnalysisView())
                placement.textPlacement = speechView->m_nTextPlacement;
            QString error;
            if (!TransferSegmentationByDtw({synthesis.ChannelView(synthesis.m_nAnalysisChannel),
                                            synthesis.m_nSampleRate, 0, synthesis.m_nValidFrames},
                                           {copyView, rate, 0, w1 - w0}, placement, from, to, &error)) {
                qv::QvMessageBox(QStringLiteral("The segment %1 could not be mapped.\n%2")
                                     .arg(SegmentTimeText(item), error),
                                 qv::MB_OK | qv::MB_ICONWARNING);
                break;
            }
            // Old units are removed only after the transfer has succeeded, and before the new ones
            // are appended, which would otherwise be removed along with them. Layer 0 keeps the
            // transcription.
            RemoveSegmentsInside(audio.LayerTables, 1, kLayerCount - 1, s, e, rate);
            // The shift is w0 and not s, because the positions count from the start of the copy
            // with its margin. With w0 at 18975, position 12025 in the copy becomes 31000 in the
            // recording.
            AppendShiftedLayers(placed, w0, rate, audio.LayerTables);
            AppendShiftedAnnotations(marks, highlights, items, w0, rate, audio);
            Activate(m_pSpeechFrame);
            if (CWaveView* fromPane = m_pSynthesisFrame->GetLayerView(), *toPane = m_pSpeechFrame->GetLayerView();
                fromPane && toPane)
                TakeLayerProperties(*fromPane, *toPane);
            ++mapped;
        }
    }
    // Without its window the speech document may be gone, so `audio` and the pane are not touched
    // any more.
    if (!m_pSpeechFrame)
        return mapped;
    if (CWaveView* pane = m_pSpeechFrame->GetLayerView(); pane && mapped > 0)
        KeepLayerTitlesForUndo(*pane, titlesBefore);
    ShowSpeechLayers();
    if (segments.GetSize() > kMaxMappedSegments)
        qv::QvMessageBox(
            QStringLiteral("The first %1 of the %2 segments of layer 1 were mapped: a run maps at most %1.")
                .arg(kMaxMappedSegments)
                .arg(segments.GetSize()),
            qv::MB_OK | qv::MB_ICONINFORMATION);
    return mapped;
}

// Brings the speech window to the front and redraws its layers after a command has rewritten them.
// It returns quietly when the window has been closed.
void CTextMappingTools::ShowSpeechLayers()
{
    if (!m_pSpeechFrame)
        return;
    Activate(m_pSpeechFrame);
    CQuavelonDoc* doc = m_pSpeechFrame->GetDocument();
    CWaveView* pane = m_pSpeechFrame->GetLayerView();
    if (!doc || !pane)
        return;
    const int last = m_pSpeechFrame->GetLastNonEmptyLayer();
    // The number of layers grows to reach the last filled one but does not shrink below the
    // present number, within 1 to 8. With layer 4 the last filled and 3 layers shown, 5 are asked
    // for.
    ShowRewrittenLayers(*doc, *pane,
                        unsigned(std::clamp(std::max(last + 1, m_pSpeechFrame->m_nNbLayer), 1, 8)));
    // The pane is drawn again where the user left it: its first shown sample stays.
    pane->ScrollToCurrentPosition();
    RefreshControls();
}

// Fills the transcription list with the layers that the speech pane shows. Until a speech window
// is chosen the active window stands in for it.
void CTextMappingTools::RefreshControls()
{
    if (!m_pTranscriptionCombo)
        return;
    CSplitFrame* frame = m_pSpeechFrame ? m_pSpeechFrame.data() : GetActiveSplitFrame();
    CWaveView* pane = frame ? frame->GetLayerView() : nullptr;
    // Clearing and filling change the current index several times; the blocker keeps these interim
    // values from being signalled.
    const QSignalBlocker block(m_pTranscriptionCombo);
    m_pTranscriptionCombo->clear();
    // Without a pane the list stays empty, but the chosen layer is kept for the next refill.
    if (!pane)
        return;
    const int rows = std::clamp(frame->m_nNbLayer, 1, 8);
    for (int r = 0; r < rows; ++r) {
        // The rows start at the pane's first shown layer: with that at 2 and three rows the
        // entries stand for layers 2, 3 and 4. The layer is stored as the entry's data so that a
        // choice can be traced back to it.
        const int layer = std::clamp(pane->m_nFirstShownLayer + r, 0, kLayerCount - 1);
        m_pTranscriptionCombo->addItem(pane->m_layerShortNames[size_t(layer)], layer);
    }
    const int entry = m_pTranscriptionCombo->findData(m_nTranscriptionLayer);
    m_pTranscriptionCombo->setCurrentIndex(std::max(entry, 0));
    // The chosen layer is no longer among those shown, so the first entry is selected and the
    // member follows it. Otherwise the commands would work on a layer other than the one the list
    // displays.
    if (entry < 0)
        m_nTranscriptionLayer = m_pTranscriptionCombo->itemData(0).toInt();
}
