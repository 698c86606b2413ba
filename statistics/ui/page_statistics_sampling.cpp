// The Statistics page's sampling runs on the active panes: the samplers move the layer pane's shown
// range, let the analysis pane draw it and read its columns; their rows go to the text file, the
// workbook or the Praat Pitch file the output buttons chose, for the current sound or every sound
// of a folder.
#include <QApplication>
#include <QDir>
#include <optional>
#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <QFileInfo>
#include <QLineEdit>

#include "app/time_format.h"
#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/marker_link.h"
#include "app/ui/page_links.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/riff_signal_import.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"
#include "app/ui/show_workbook.h"
#include "corpus/praat_pitch_writer.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"
#include "platform/ui/wait_cursor.h"
#include "statistics/contour_pattern_scoring.h"
#include "statistics/measurement_sampling.h"
#include "statistics/sample_text_file.h"
#include "statistics/sample_workbook_call.h"
#include "statistics/sampling_batch.h"
#include "statistics/ui/contour_batches.h"
#include "statistics/ui/page_statistics.h"

namespace {

// The active panes as the samplers see them.
class CPaneSamplingView final : public ISamplingView {
public:
    // The view holds references to the panes and the operation and owns none of them, so it must
    // not outlive the call that creates it. pauseMs is an upper bound for the pauses the samplers
    // ask for.
    CPaneSamplingView(CQuavelonView& view, CWaveView& layers, qv::LongOperation& op, int pauseMs,
                      std::function<void(uint32_t)> showCount)
        : m_view(view), m_layers(layers), m_op(op), m_nPauseMs(pauseMs), m_showCount(std::move(showCount))
    {
    }
    uint32_t FirstShown() const override { return m_layers.m_nFirstSample; }
    uint32_t ShownWidth() const override { return m_layers.m_nShownWidth; }
    void ShowRange(uint32_t first, uint32_t width) override
    {
        // Scrolling to the start gives the pane its default width: the width is set after.
        m_layers.ScrollToSample(int(std::min<uint32_t>(first, INT32_MAX)));
        // A width of 0 is raised to 1, so the pane is not given an empty range.
        m_layers.SetShownWidth(std::max<uint32_t>(1, width));
        m_view.RefreshPane();
        // A pane that is hidden, or whose painting waits after a resize, has not drawn the new range:
        // its columns are then computed without painting.
        uint32_t b0 = 0, b1 = 0;
        m_view.GetDisplayRange(b0, b1);
        const int w = m_view.CurveWidth();
        const CScreenColumns& columns = m_view.ScreenColumns();
        // Compares the second column with where it should lie in the new range. For samples 1000
        // to 9000 over 800 columns the step is 10, so column 1 should start at 1010; another value
        // means the columns still belong to the previous range. The tests before it keep the
        // division and the access to columns[1] valid.
        if (w >= 2 && b1 > b0 && columns.size() > 1 &&
            uint32_t(columns[1].ColumnSample) != uint32_t(b0 + (uint64_t(b1) - b0) / uint64_t(w)))
            m_view.ComputeColumns(b0, b1, w, m_view.VoicingCheckOn());
    }
    void DisplayRange(uint32_t& begin, uint32_t& end) override { m_view.GetDisplayRange(begin, end); }
    int CurveWidth() const override { return m_view.CurveWidth(); }
    int ClientWidth() const override { return m_view.width(); }
    // A column outside the current set gives null, which the samplers have to check for. The
    // pointer leads into the pane's own columns, so it should not be kept across a ShowRange,
    // which can recompute them.
    const SCREENCOLUMN* Column(int c) const override
    {
        const CScreenColumns& columns = m_view.ScreenColumns();
        return c >= 0 && size_t(c) < columns.size() ? &columns[size_t(c)] : nullptr;
    }
    // Pumps the operation's events as well as asking, so a sampler that calls this regularly keeps
    // the program responsive and can be stopped.
    bool Cancelled() override { return m_op.Pump(); }
    void ShowSampleCount(uint32_t n) override { m_showCount(n); }
    void ClearSelection() override { m_view.ClearSelection(); }
    void Pause(int ms) override
    {
        // The page's setting can shorten a requested pause but not lengthen it; a setting of 0
        // skips the wait altogether.
        ms = std::min(ms, m_nPauseMs);
        QElapsedTimer timer;
        timer.start();
        // The events go through the operation, so that a click handled during the pause cannot
        // start another long operation inside this one.
        while (timer.elapsed() < ms && !m_op.PumpNow())
            QThread::msleep(5);
    }

private:
    CQuavelonView& m_view;
    CWaveView& m_layers;
    qv::LongOperation& m_op;
    int m_nPauseMs;
    std::function<void(uint32_t)> m_showCount;
};

// Collects the unit text and scale of the four signal channels for the writers. A channel of
// length 0 keeps its defaults and is not marked present.
SampleChannelUnits ChannelUnitsOf(CQuavelonDoc& doc)
{
    SampleChannelUnits units;
    const RiffSignalChannels& channels = SignalChannelsOf(doc);
    for (int c = 0; c < 4; ++c) {
        if (channels.length[c] == 0)
            continue;
        units.present[c] = true;
        units.unit[c] = channels.name[c].trimmed();
        const RiffSignalCalibration& cal = channels.calibration[c];
        // Without a valid calibration the channel is present but its spans keep their defaults.
        if (cal.valid) {
            units.physicalSpan[c] = cal.high - cal.low;
            // Both codes are made double before the subtraction, so the span cannot overflow an
            // integer type: 32767 and -32768 give 65535.
            units.digitalSpan[c] = double(cal.highCode) - double(cal.lowCode);
        }
    }
    return units;
}

bool CtrlHeld()
{
    return QApplication::keyboardModifiers() & Qt::ControlModifier;
}

} // namespace

// Ctrl turns time sampling into sampling at the highlight ends, which has no mode constant and
// goes by -1. The key is read at the moment of the call, so in a batch it is looked at anew for
// each entry.
bool CPageStatistics::RunCurrentSampler(const QString& path)
{
    if (m_nSamplingMode == MODE_TIME && CtrlHeld())
        return RunSampler(-1, path);
    return RunSampler(m_nSamplingMode, path);
}

bool CPageStatistics::SampleAtMarkers(const QString& path) { return RunSampler(MODE_MARKERS, path); }
bool CPageStatistics::SampleByTime(const QString& path) { return RunSampler(MODE_TIME, path); }
bool CPageStatistics::SampleHighlightEnds(const QString& path) { return RunSampler(-1, path); }
bool CPageStatistics::SampleInScope(const QString& path) { return RunSampler(MODE_IN_SCOPE, path); }

// Returns false on success too, since the result tells whether rows were written and this mode has
// none.
bool CPageStatistics::SamplePeriods(const QString&)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* view = GetActiveAnalysisView();
    if (!doc || !view)
        return false;
    CWaitCursor wait;
    m_arrStatValues.clear();
    // This mode makes no rows: it recomputes the period marks of the whole sound.
    CAudioBufferColumnAnalysis analysis(doc->m_audio);
    // The frame count is capped because the detection takes its end as an int.
    if (analysis.HasSound())
        doc->m_audio.DetectAllPeriodMarks(0, int(std::min<uint32_t>(analysis.SampleFrames(), INT32_MAX)));
    SetCountText(0);
    view->RefreshPane();
    return false;
}

// Common path of the sampling modes: check the output, copy the settings and tables into a
// SamplingInput, let the sampler for the mode drive the panes, then hand the rows to WriteRows.
// True means that rows were made and written; a cancelled file check, a refusal or an empty result
// gives false.
bool CPageStatistics::RunSampler(int mode, const QString& path)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* view = GetActiveAnalysisView();
    CWaveView* layers = GetActiveLayerView();
    if (!doc || !view || !layers)
        return false;
    // Handled before the file check, because this mode writes nothing to the path.
    if (mode == MODE_PERIODS)
        return SamplePeriods(path);
    // A file that cannot be created is reported before any sampling is done.
    const bool textFile = !m_bExcelOutput && (m_bTextOutput || m_bPraatOutput || m_bMathOutput);
    // Math output in scope goes to the pattern scoring, which gets no path, so there is no file to
    // test. Excel takes precedence over the other flags and is left out as well.
    if (textFile && !(m_bMathOutput && mode == MODE_IN_SCOPE)) {
        const QString problem = CheckSampleFileWritable(path);
        if (!problem.isEmpty()) {
            qv::QvMessageBox(problem, qv::MB_OK | qv::MB_ICONWARNING);
            return false;
        }
    }
    CAudioBuffer& audio = doc->m_audio;
    // The frame count comes from this analysis object, and the samplers get it as a plain number
    // in the input.
    CAudioBufferColumnAnalysis sound(audio);
    SamplingInput in;
    in.rate = audio.m_nSampleRate;
    in.frames = sound.SampleFrames();
    in.scope = m_nScope;
    in.msSampling = m_nMsSampling;
    in.nbSamples = m_nNbSamples;
    in.foPositive = m_bFoPositive != 0;
    // A Pitch file holds one frame per step: unvoiced steps stay (Fo 0) and Fo stays in Hz.
    const bool praat = m_bPraatOutput && !m_bExcelOutput && mode == MODE_TIME;
    if (praat)
        in.foPositive = false;
    // The layer pane's semitone setting decides, except for a Pitch file, whose values are in
    // hertz.
    in.semitones = layers->m_bScaleSemitone != 0 && !praat;
    in.clockTime = doc->m_bClockTime != 0;
    int selBegin = 0, selEnd = 0;
    view->PixelsToSamples(view->m_rcSelection, selBegin, selEnd);
    // A selection dragged from right to left has its ends swapped, so they are sorted. An end
    // before the start of the sound becomes 0; a negative int would turn into a very large
    // unsigned position.
    in.selectionBegin = uint32_t(std::max(0, std::min(selBegin, selEnd)));
    in.selectionEnd = uint32_t(std::max(0, std::max(selBegin, selEnd)));
    in.frameLength = audio.m_nFrameSize;
    // Marks, highlights and layer items are copied into the input, so the samplers need no access
    // to the document.
    for (const SEGMENTATION& mark : audio.SegmentationMarks)
        in.marks.push_back(uint32_t(mark.position));
    for (const HIGHLIGHT& h : audio.m_highlights)
        in.highlights.push_back({h.Name, h.StartIndex, h.EndIndex});
    // The scope layer is clamped because it indexes LayerTables in the next line.
    const int layer = std::clamp(m_nScopeLayer, 0, CLayerPaneModel::LAYER_COUNT - 1);
    // Item times are stored as decimal text in seconds and become sample positions here. They are
    // capped at INT32_MAX so that the cast to a signed position cannot turn negative. Texts are
    // cut to 2047 characters.
    for (const TABLEITEM& item : audio.LayerTables[layer])
        in.layerItems.push_back(
            {item.text.left(2047),
             int32_t(std::min<uint32_t>(CQuavelonDocFormats::SecondsToSamples(ReadDecimalNumber(item.start), in.rate),
                                        INT32_MAX)),
             int32_t(std::min<uint32_t>(CQuavelonDocFormats::SecondsToSamples(ReadDecimalNumber(item.end), in.rate),
                                        INT32_MAX))});
    // A layer can hold items without having a row in the pane, so its visibility is passed
    // separately.
    in.layerShown = layers->FindLayerRow(layer) >= 0;
    in.pathGiven = !path.isEmpty();

    CWaitCursor wait;
    m_arrStatValues.clear();
    // The outcome is declared outside the block so that it survives the operation. A single
    // request's operation ends with the block, before the pane is refreshed, message boxes appear
    // or files are written.
    SamplingOutcome outcome;
    {
        // The batch runs one loop for all its files; a single request runs its own.
        std::optional<qv::LongOperation> own;
        // During a batch RunSamplingBatch has stored its operation here, and cancelling then
        // reaches both the sampler and the batch loop.
        qv::LongOperation* op = m_pBatchOperation;
        if (!op) {
            own.emplace();
            // An operation that did not start ends the request before the panes have been moved.
            if (!own->Started())
                return false;
            op = &*own;
        }
        CPaneSamplingView pane(*view, *layers, *op, m_nScreenPauseMs, [this](uint32_t n) { SetCountText(n); });
        // The leading :: picks the free samplers; without it the page's own methods of the same
        // name would be found, and they call RunSampler again. Contours take the default branch
        // together with the in-scope mode.
        switch (mode) {
        case MODE_MARKERS:
            outcome = ::SampleAtMarkers(pane, in);
            break;
        case MODE_TIME:
            outcome = ::SampleByTime(pane, in);
            break;
        case -1:
            outcome = ::SampleHighlightEnds(pane, in);
            break;
        default:
            outcome = ::SampleInScope(pane, in);
            break;
        }
    }
    view->RefreshPane();
    if (!outcome.refusal.isEmpty()) {
        qv::QvMessageBox(outcome.refusal, qv::MB_OK | qv::MB_ICONWARNING);
        return false;
    }
    // The rows move into the member because WriteRows reads them from there. They are counted
    // before writing, so the count is shown even when the writing fails.
    m_arrStatValues = std::move(outcome.rows);
    SetCountText(uint32_t(m_arrStatValues.size()));
    const bool written = !m_arrStatValues.empty() && WriteRows(mode, path);
    m_arrStatValues.clear();
    // clear keeps the capacity, so the vector is also asked to give its memory back; a long sound
    // sampled in small steps can leave many rows.
    m_arrStatValues.shrink_to_fit();
    return written;
}

// Chooses the writer by the output flags, in the order workbook, Pitch file, pattern scoring,
// text; a flag whose mode does not fit falls through to the text file. m_arrStatValues must not be
// empty, as the Pitch branch reads its first row; RunSampler checks this before the call.
bool CPageStatistics::WriteRows(int mode, const QString& path)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* layers = GetActiveLayerView();
    if (!doc || !layers)
        return false;
    const SampleChannelUnits units = ChannelUnitsOf(*doc);
    const bool semitones = layers->m_bScaleSemitone != 0;
    if (m_bExcelOutput) {
        // An empty path marks a request for the current sound and leads to the dialog. A batch
        // passes a path for each entry and so is not interrupted by it.
        QString target = path;
        bool asked = false;
        if (target.isEmpty()) {
            // The workbook of the current sound goes where the user chooses; the dialog proposes the
            // sound's name beside the sound.
            const QFileInfo sound(doc->m_strSoundPath);
            const QString name = sound.completeBaseName() + QStringLiteral(".xlsx");
            target = CQuavelonDoc::AskSaveName(
                QStringLiteral("xlsx"), QStringLiteral("Excel Files (*.xlsx) |*.xlsx|All Files (*.*) |*.*||"),
                doc->m_strSoundPath.isEmpty() ? name : sound.absoluteDir().filePath(name));
            // Cancelling the dialog drops the rows: the caller clears them when this returns.
            if (target.isEmpty())
                return false;
            asked = true;
        }
        // The contour workbook's glissando threshold uses the Highlight page's constant K.
        IMarkerPageLink* marker = Link<IMarkerPageLink>();
        // Without a marker page, or with a constant of 0 or less, K falls back to 16.
        const int k = marker && marker->GlissandoConstant() > 0 ? marker->GlissandoConstant() : 16;
        const QString written =
            WriteSampleWorkbook(m_arrStatValues, units, semitones, mode == MODE_CONTOURS, target, asked, k);
        if (written.isEmpty())
            return false;
        // The writer may have stored the workbook under another name than the one requested, so
        // what it returned is used from here on.
        NoteWorkbookRenamed(target, written);
        // The workbook of the current sound is the user's to look at: it opens in the spreadsheet
        // program. A batch's workbooks are only written.
        if (asked)
            OpenWrittenWorkbook(written);
        return true;
    }
    if (m_bPraatOutput && (mode == MODE_TIME)) {
        PRAATPITCHOUTPUT pitch;
        // One value for each row, in order: the file gives its times by the first row and a fixed
        // step, so a dropped row would shift those after it. A negative Fo is written as 0.
        for (const STATVALUE& v : m_arrStatValues)
            pitch.m_arrFo.push_back(uint32_t(std::max(0, v.fzero)));
        // A rate of 0 is raised to 1, because the conversions to milliseconds work with it. A
        // first row at sample 11025 and 22050 Hz gives a start of 500 ms.
        const uint32_t rate = std::max<uint32_t>(1, doc->m_audio.m_nSampleRate);
        pitch.m_nFirstRowMs = CQuavelonDocFormats::SampleToMilliseconds(uint32_t(m_arrStatValues.front().sample), rate);
        pitch.m_nMsSampling = uint32_t(m_nMsSampling);
        CAudioBufferColumnAnalysis sound(doc->m_audio);
        pitch.m_nSoundMs = CQuavelonDocFormats::SampleToMilliseconds(sound.SampleFrames(), rate);
        // The ceiling is at least 1, so the header does not carry a maximum of 0 or less.
        pitch.m_nFoMaximum = uint32_t(std::max(1, doc->m_audio.FZeroMax));
        const QString error = CPraatPitchWriter::WritePraatPitchFile(path, pitch);
        if (!error.isEmpty()) {
            qv::QvMessageBox(error, qv::MB_OK | qv::MB_ICONWARNING);
            return false;
        }
        return true;
    }
    if (m_bMathOutput && mode == MODE_IN_SCOPE) {
        // The contour pattern scoring takes these rows, weighted by the prominence thresholds.
        PatternScoreWeights weights;
        weights.duration = m_nDurationThreshold;
        weights.fzero = m_nFZeroThreshold;
        weights.derivee = m_nDeriveeThreshold;
        weights.intensity = m_nIntensityThreshold;
        // The scoring gets the number of samples taken per item, at least 1, so that it can tell
        // which rows belong together.
        return ScoreSampledPatterns(this, m_arrStatValues, std::max(1, m_nNbSamples), weights);
    }
    const QString error =
        WriteSamplesText(path, BuildSamplesText(m_arrStatValues, units, semitones, QDateTime::currentDateTime()));
    if (!error.isEmpty()) {
        qv::QvMessageBox(error, qv::MB_OK | qv::MB_ICONWARNING);
        return false;
    }
    return true;
}

// Compares file names without their folders, so "a.xls" written as "a.xlsx" is noticed while a
// different spelling of the same folder is not.
void CPageStatistics::NoteWorkbookRenamed(const QString& requested, const QString& written)
{
    if (QFileInfo(requested).fileName() == QFileInfo(written).fileName())
        return;
    // In a batch the names are collected and RunSamplingBatch shows them in one message at the
    // end; a box for each file would halt the run.
    if (m_pBatchOperation) {
        m_renamedWorkbooks << QFileInfo(written).fileName();
        return;
    }
    qv::QvMessageBox(QStringLiteral("The workbook was saved as %1: workbooks are written in the .xlsx format, "
                                    "not .xls.")
                         .arg(QDir::toNativeSeparators(written)),
                     qv::MB_OK | qv::MB_ICONINFORMATION);
}

// The four flags are set together, so choosing one output clears the one chosen before. Each
// button handler calls this ahead of sampling, since RunSampler and WriteRows read the flags.
void CPageStatistics::SetOutputFlags(int excel, int text, int praat, int math)
{
    m_bExcelOutput = excel;
    m_bTextOutput = text;
    m_bPraatOutput = praat;
    m_bMathOutput = math;
}

// Asks where to save and proposes a name made from the current sound. An empty result means that
// the user cancelled, and the callers then do no sampling.
QString CPageStatistics::AskOutputPath(bool praat)
{
    QString sound;
    if (CSplitFrame* split = GetActiveSplitFrame())
        sound = split->m_strSoundFileName;
    // The split frame's sound comes first; the main frame's name serves when that one is empty or
    // there is no split frame.
    if (CMainFrame* frame = GetMainFrame(); sound.isEmpty() && frame)
        sound = frame->m_strSoundFileName;
    DocFileDialogRequest request;
    request.save = true;
    request.defaultExtension = praat ? QStringLiteral("Pitch") : QStringLiteral("txt");
    request.filter = praat ? QStringLiteral("Praat Pitch Files (*.Pitch) |*.Pitch|All Files (*.*) |*.*||")
                           : QStringLiteral("Text Files (*.txt) |*.txt|All Files (*.*) |*.*||");
    // The sound's name with its last three characters replaced.
    if (!sound.isEmpty())
        request.initialName = sound.left(sound.size() - 3) + (praat ? QStringLiteral("Pitch") : QStringLiteral("txt"));
    return CQuavelonDoc::AskFileName(request);
}

void CPageStatistics::OnSamplesExcel()
{
    SetOutputFlags(1, 0, 0, 0);
    // Contours (mode 4) are sampled in scope, two points per highlight, and the pairs go to the
    // contour workbook.
    RunCurrentSampler(QString());
}

void CPageStatistics::OnSamplesText()
{
    SetOutputFlags(0, 1, 0, 0);
    // Contours are not written as text. The flags are already set at this point, so the text
    // output stays chosen.
    if (m_nSamplingMode == MODE_CONTOURS)
        return;
    const QString path = AskOutputPath(false);
    if (!path.isEmpty())
        RunCurrentSampler(path);
}

void CPageStatistics::OnSamplesPraat()
{
    SetOutputFlags(0, 0, 1, 0);
    // A Pitch file needs evenly spaced steps over the whole buffer, so mode and scope are forced.
    // They are members and stay changed after the file is written.
    m_nSamplingMode = MODE_TIME;
    m_nScope = SCOPE_BUFFER;
    const QString path = AskOutputPath(true);
    // Calls RunSampler directly, so a held Ctrl key does not switch to the highlight ends as it
    // would in RunCurrentSampler.
    if (!path.isEmpty())
        RunSampler(MODE_TIME, path);
}

void CPageStatistics::OnSamplesMath()
{
    SetOutputFlags(0, 0, 0, 1);
    // Contours are left out here as in OnSamplesText. The path is empty because the in-scope rows
    // go to the scoring and not to a file.
    if (m_nSamplingMode != MODE_CONTOURS)
        RunCurrentSampler(QString());
}

void CPageStatistics::OnBatchExcel()
{
    SetOutputFlags(1, 0, 0, 0);
    RunSamplingBatch();
}

void CPageStatistics::OnBatchText()
{
    SetOutputFlags(0, 1, 0, 0);
    RunSamplingBatch();
}

void CPageStatistics::OnBatchPraat()
{
    // Sets the same mode and scope as OnSamplesPraat, and they remain set after the batch.
    SetOutputFlags(0, 0, 1, 0);
    m_nSamplingMode = MODE_TIME;
    m_nScope = SCOPE_BUFFER;
    RunSamplingBatch();
}

// The user picks one file; its folder and extension decide which entries are sampled, and the
// output flags decide the format. Each entry is opened in the active document, sampled and written
// under a name made from its own.
void CPageStatistics::RunSamplingBatch()
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || m_nSamplingMode == MODE_CONTOURS)
        return;
    const QString chosen = CQuavelonDoc::AskOpenName(
        QStringLiteral("wav"), QStringLiteral("Audio files (*.wav) |*.wav|All Files (*.*) |*.*||"));
    if (chosen.isEmpty())
        return;
    CWaitCursor wait;
    const QString folder = QFileInfo(chosen).absolutePath();
    const QStringList entries = BatchEntries(folder, BatchExtension(chosen));
    // The output handlers set one flag at a time, so what is neither text nor Excel is the Pitch
    // output.
    const int output = m_bTextOutput ? OUTPUT_TEXT : m_bExcelOutput ? OUTPUT_EXCEL : OUTPUT_PRAAT;
    qv::LongOperation op;
    if (!op.Started())
        return;
    // RunSampler and NoteWorkbookRenamed recognise a batch by this pointer. It refers to a local
    // object, so it is set once the operation has started and reset after the loop, before the
    // closing messages.
    m_pBatchOperation = &op;
    m_renamedWorkbooks.clear();
    // Data files are opened as data files (their sound with their layers and highlights); any other
    // entry as a sound.
    const bool dataFiles = BatchExtension(chosen) == u".qv2";
    // Stays null for sounds. When data files are chosen and no transfer page is registered, the
    // entries count as not opened and end up in the skipped list.
    ITransferPageLink* transfer = dataFiles ? Link<ITransferPageLink>() : nullptr;
    QStringList skipped;
    for (const QString& name : entries) {
        // Checked between entries: cancelling keeps the files written so far and leaves the
        // remaining entries unopened.
        if (op.Pump())
            break;
        // Each entry is sampled from its own sound: one that cannot be opened is skipped, never
        // sampled from the sound loaded before it.
        QString path = QDir(folder).filePath(name);
        // Looked up again for each entry, since opening a file can change which document is
        // active.
        CQuavelonDoc* active = GetActiveQuavelonDoc();
        const bool opened = active && (dataFiles ? transfer && transfer->OpenDataFileByPath(path)
                                                 : active->OpenSoundByPath(path));
        if (!opened) {
            skipped << name;
            continue;
        }
        if (CMainFrame* frame = GetMainFrame())
            frame->SetActivePage(PAGE_STATISTICS);
        m_editBlock->setText(name);
        // repaint draws the name at once. A plain update would wait for the event loop while the
        // sampling already runs.
        m_editBlock->repaint();
        // The result is not looked at, so an entry that yields no file does not stop the batch. It
        // is not added to the skipped list either, which holds the entries that failed to open.
        RunCurrentSampler(BatchOutputPath(folder, name, output));
    }
    m_pBatchOperation = nullptr;
    // The samplers have moved the shown range, so the pane is taken back to the start. The panes
    // are fetched again because the loop opened other files.
    if (CWaveView* layers = GetActiveLayerView())
        layers->ScrollToSample(0);
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->RefreshPane();
    if (!skipped.isEmpty())
        qv::QvMessageBox(QStringLiteral("These files could not be opened as %1 and were skipped:\n%2")
                             .arg(dataFiles ? QStringLiteral("data files") : QStringLiteral("sounds"),
                                  skipped.join(u'\n')),
                         qv::MB_OK | qv::MB_ICONWARNING);
    if (!m_renamedWorkbooks.isEmpty())
        qv::QvMessageBox(QStringLiteral("The workbooks were saved in the .xlsx format, not .xls:\n%1")
                             .arg(m_renamedWorkbooks.join(u'\n')),
                         qv::MB_OK | qv::MB_ICONINFORMATION);
    // The names have been shown; the list starts empty for the next batch.
    m_renamedWorkbooks.clear();
}
