#include "statistics/ui/segmentation_batch.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cstdint>

#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/follow_link.h"
#include "app/ui/links/statistics_link.h"
#include "app/ui/links/stress_group_link.h"
#include "app/ui/page_links.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/show_workbook.h"
#include "app/ui/wave_view.h"
#include "platform/excel_dispatch.h"
#include "platform/long_operation.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/speech_voices.h"
#include "platform/ui/wait_cursor.h"
#include "statistics/batch_segmentation.h"
#include "statistics/workbook_batch_list.h"

namespace {

std::function<void(uint32_t)>& Player()
{
    static std::function<void(uint32_t)> player;
    return player;
}

// The Statistics page's AutoLimit is on while the batch runs and gets its value back however the
// batch ends.
class AutoLimitOn {
public:
    AutoLimitOn() : m_link(Link<IStatisticsPageLink>())
    {
        if (m_link) {
            m_saved = m_link->AutoLimit();
            m_link->SetAutoLimit(true);
        }
    }
    ~AutoLimitOn()
    {
        if (m_link)
            m_link->SetAutoLimit(m_saved);
    }
    AutoLimitOn(const AutoLimitOn&) = delete;
    AutoLimitOn& operator=(const AutoLimitOn&) = delete;

private:
    IStatisticsPageLink* m_link;
    bool m_saved = false;
};

// Waits ms milliseconds with the events pumped; false when Escape ended the wait.
bool PauseFor(qv::LongOperation& op, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        if (op.Pump())
            return false;
        QThread::msleep(10);
    }
    return true;
}

void PlayToSpeechEnd(CQuavelonDoc* doc, uint32_t end)
{
    if (Player()) {
        Player()(end);
        return;
    }
    if (IPlayPageLink* play = Link<IPlayPageLink>())
        play->PlayDocumentRange(doc, 0, end);
}

// Both panes show the document's new sound and layers.
void ShowBatchRow()
{
    if (CWaveView* pane = GetActiveLayerView()) {
        pane->ResortLayers();
        pane->RefreshLayerLists();
        pane->update();
    }
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->RefreshPane();
}

bool SameFile(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    return !ca.isEmpty() && ca == cb;
}

} // namespace

void SetSegmentationBatchPlayer(std::function<void(uint32_t end)> player)
{
    Player() = std::move(player);
}

int RunWorkbookSegmentationBatch(const SegmentationBatchVariant& variant)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return 0;
    // Every listed sound is opened into this document: its changes are saved or discarded first.
    if (!doc->AskSaveChanges())
        return 0;
    const QString listPath = CQuavelonDoc::AskOpenName(
        QStringLiteral("xls"),
        QStringLiteral("Excel Files (*.xlsx) |*.xlsx|Excel Files (*.xls) |*.xls|All Files (*.*) |*.*||"));
    if (listPath.isEmpty())
        return 0;
    const QString folder = QFileInfo(listPath).absolutePath();
    qv::CExcelDispatch excel;
    QString error;
    if (!excel.OpenWorkbook(listPath, &error)) {
        qv::QvMessageBox(error, qv::MB_OK | qv::MB_ICONWARNING);
        return 0;
    }
    qv::CExcelWorksheet& sheet = *excel.Worksheet(1);
    const std::vector<BatchListRow> rows = ReadBatchList(sheet, variant.textPage);
    if (rows.empty()) {
        qv::QvMessageBox(QStringLiteral("The list names no sound file in its first column."),
                         qv::MB_OK | qv::MB_ICONWARNING);
        return 0;
    }
    const bool segment = !variant.textPage || (!variant.ctrl && !variant.shift);
    BatchSegmentationSettings settings;
    settings.riseDb = variant.textPage ? 6 : 10;
    settings.segment = segment;
    if (segment) {
        const std::vector<qv::SpeechVoice> voices = qv::ListSpeechVoices();
        const int index = doc->m_audio.m_nLanguageIndex;
        if (index < 0 || size_t(index) >= voices.size()) {
            qv::QvMessageBox(
                QStringLiteral("Language or voice not installed!\nChoose one of the installed voices on the "
                               "Screen page."),
                qv::MB_OK | qv::MB_ICONWARNING);
            return 0;
        }
        const qv::SpeechVoice& voice = voices[size_t(index)];
        settings.tts.voice = voice.identifier.isEmpty() ? voice.name : voice.identifier;
    }
    // The alignment's resolution and pause, as the Statistics and Text pages set them.
    settings.tts.stepMs = std::clamp(
        qv::Profile::GetInt(QStringLiteral("Synthesis"), QStringLiteral("Resolution"), 10), 2, 200);
    settings.tts.pauseGapMs = std::clamp(
        qv::Profile::GetInt(QStringLiteral("Synthesis"), QStringLiteral("PauseGap"), 100), 50, 1000);

    // A row whose sound cannot be opened leaves the list: the rows below it move up. A row that was
    // opened but not done is kept and marked in the first column after the list's own, so that the
    // user sees which sounds have no output.
    const int markColumn = std::max(3, sheet.UsedColumns() + 1);
    std::vector<QString> marks(rows.size());
    std::vector<bool> removed(rows.size(), false);
    size_t index = 0;
    int marked = 0, movedUp = 0;
    const auto mark = [&](const BatchListRow&, const QString& why) {
        marks[index] = why;
        ++marked;
    };

    int saved = 0, failedOpenings = 0;
    bool stopped = false;
    AutoLimitOn autoLimit;
    {
        CWaitCursor wait;
        qv::LongOperation op;
        if (!op.Started())
            return 0;
        for (; index < rows.size(); ++index) {
            // Each row is read with its own transcription, also the one that moved up into the place
            // of a row whose sound was not found.
            const BatchListRow& row = rows[index];
            if (op.Pump()) {
                stopped = true;
                break;
            }
            QString transcript = variant.textPage ? row.transcript.trimmed() : row.transcript;
            if (transcript.isEmpty()) {
                mark(row, QStringLiteral("No transcription"));
                if (variant.textPage)
                    continue;
                break;
            }
            // The batch's own changes of the row before never need saving.
            doc->SetModifiedFlag(FALSE);
            const QString inside = ResolveListedPath(folder, row.sound);
            QString sound = inside.isEmpty() ? QString() : CQuavelonDoc::ResolvePathCase(inside);
            if (sound.isEmpty() || !QFileInfo(sound).isFile() || !doc->OpenSoundByPath(sound)) {
                removed[index] = true;
                ++movedUp;
                if (++failedOpenings > 10) {
                    if (variant.textPage)
                        qv::QvMessageBox(QStringLiteral("Sound file not found!"),
                                         qv::MB_OK | qv::MB_ICONWARNING);
                    break;
                }
                continue;
            }
            failedOpenings = 0;
            doc = GetActiveQuavelonDoc();
            if (!doc)
                break;
            // A transcription kept in a text file is read once the row's sound is open: a row whose
            // sound is not found leaves the list whatever its text names.
            if (variant.textPage && transcript.contains(QStringLiteral(".txt"))) {
                const QString textPath = ResolveListedPath(folder, transcript);
                if (textPath.isEmpty() ||
                    !ReadTranscriptFile(CQuavelonDoc::ResolvePathCase(textPath), transcript)) {
                    mark(row, QStringLiteral("Error reading file"));
                    qv::QvMessageBox(QStringLiteral("Error reading file"), qv::MB_OK | qv::MB_ICONWARNING);
                    stopped = true;
                    break;
                }
            }
            // The speech search and the alignment work on 16 to 25 kHz: a sound sampled outside
            // that band is read again through the media page, in its output format.
            const uint32_t sourceRate = doc->m_audio.m_nSampleRate;
            if (const uint32_t rate = sourceRate; rate < 16000 || rate > 25000) {
                if (IMediaReloadLink* media = Link<IMediaReloadLink>())
                    media->ReloadCurrentSoundFile();
                doc = GetActiveQuavelonDoc();
                if (!doc)
                    break;
                doc->SetModifiedFlag(FALSE);
            }
            CAudioBuffer& audio = doc->m_audio;
            BatchRowOutcome outcome;
            const bool ok =
                SegmentBatchSound(audio, transcript, settings, outcome, [&op] { return op.Pump(); });
            doc->SetModifiedFlag();
            ShowBatchRow();
            if (!ok && op.Cancelled()) {
                // Escape during the alignment: the row is not done and the batch ends.
                mark(row, QStringLiteral("Stopped"));
                stopped = true;
                break;
            }
            if (!ok) {
                mark(row, QStringLiteral("Segmentation error: ") + outcome.error);
                if (variant.textPage)
                    continue;
                qv::QvMessageBox(QStringLiteral("Segmentation error"), qv::MB_OK | qv::MB_ICONWARNING);
                break;
            }
            // With the automatic prosodic structure on, the Statistics page scans the new layers for
            // stress groups before they are saved; on the Text page, Ctrl held as a row is segmented
            // reloads the lexicon and the grammar the scan reads.
            if (!variant.ctrl && !variant.shift)
                if (IStressGroupLink* stress = Link<IStressGroupLink>();
                    stress && stress->StressScanSettings().AutoProsodicStructure) {
                    if (!variant.textPage) {
                        stress->ScanStressGroups(variant.ipaLayer, variant.wordLayer, variant.categoryLayer,
                                                 variant.scanStatus ? variant.scanStatus
                                                                    : [](const QString&) {});
                        // Escape during the scan: the row lacks its stress groups, so it is not done
                        // (nothing of it is saved) and the batch ends.
                        if (op.Cancelled()) {
                            mark(row, QStringLiteral("Stopped"));
                            stopped = true;
                            break;
                        }
                    } else if (QApplication::queryKeyboardModifiers() & Qt::ControlModifier)
                        stress->ReloadLexiconAndGrammar();
                }
            if (variant.textPage && variant.shift && !variant.ctrl) {
                PauseFor(op, 20);
                PlayToSpeechEnd(doc, outcome.speechEnd);
                PauseFor(op, 20);
                PauseFor(op, 2000);
            }
            const uint32_t frames = audio.m_nValidFrames;
            const QString wave = BatchOutputBeside(sound, QStringLiteral(".wav"));
            // A WAVE source is the sound the data file refers to. The segmentation changes no sample,
            // so a source read at its own rate is not written over; one read again at another rate is
            // rewritten at the rate the data file's sample positions count in, so that the two agree
            // when they are opened again (the write goes through a temporary file).
            const bool waveKept = SameFile(wave, sound) && audio.m_nSampleRate == sourceRate;
            if (!waveKept && !doc->SaveSampleRangeAsWave(0, frames, wave)) {
                mark(row, QStringLiteral("Not saved: ") + wave);
                continue;
            }
            const QString data = BatchOutputBeside(sound, QStringLiteral(".qv2"));
            if (!doc->SaveRangeDataFile(0, frames, data)) {
                mark(row, QStringLiteral("Not saved: ") + data);
                continue;
            }
            ++saved;
        }
    }
    if (marked > 0 || movedUp > 0 || stopped) {
        QString text =
            QStringLiteral("%1 of %2 sound files segmented and saved.").arg(saved).arg(rows.size());
        if (stopped)
            text += QStringLiteral("\nThe batch was stopped.");
        if (movedUp > 0)
            text += QStringLiteral("\n%1 sound files were not found and left the list.").arg(movedUp);
        if (marked > 0)
            text += QStringLiteral("\nThe rows not done are marked in column %1 of the list.")
                        .arg(qv::ExcelColumnLetters(markColumn));
        qv::QvMessageBox(text, qv::MB_OK | qv::MB_ICONINFORMATION);
    }
    if (marked > 0 || movedUp > 0) {
        // The list written back in its own rows: the rows kept in their order, moved up over the rows
        // that left, and the places freed at its end emptied.
        size_t kept = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (removed[i])
                continue;
            const int at = rows[kept].row;
            sheet.PutText(at, 1, rows[i].sound);
            sheet.PutText(at, 2, rows[i].transcript);
            sheet.PutText(at, markColumn, marks[i]);
            ++kept;
        }
        for (; kept < rows.size(); ++kept)
            for (const int column : {1, 2, markColumn})
                sheet.PutText(rows[kept].row, column, QString());
        const QFileInfo info(listPath);
        ShowWorkbook(excel, info.dir().filePath(info.completeBaseName() + QStringLiteral("_batch.xlsx")));
    }
    return saved;
}
