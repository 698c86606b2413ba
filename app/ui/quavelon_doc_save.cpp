// Saving: the document's WAVE writer, Save and Save As, and the Load Save page's save modes.
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_doc_files.h"
#include "platform/ui/wait_cursor.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QSaveFile>
#include <algorithm>

#include "app/media_loading.h"
#include "app/ui/active_panes.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_links.h"
#include "app/ui/riff_signal_import.h"
#include "app/ui/split_frame.h"
#include "datafiles/file_cipher.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/wave_view.h"
#include "app/wave_file_compare.h"
#include "platform/codepage.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/temp_files.h"

namespace {

// Each filter alternates a label and its pattern between bars and ends with a double bar.
const QString kWaveFilter = QStringLiteral("Wave Files (*.wav) |*.wav|All Files (*.*) |*.*||");
const QString kDataFilter = QStringLiteral("Quavelux files (*.qv2) |*.qv2|All Files (*.*) |*.*||");
const QString kTextFilter = QStringLiteral("Text Files (*.txt) |*.txt|All Files (*.*) |*.*||");

// Writes the whole sound to name, unless that file already holds these very samples: then it is
// left alone, its other chunks and its date as the recorder or the user left them.
BOOL SaveWholeSoundUnlessKept(CQuavelonDoc& doc, const QString& name)
{
    const CAudioBuffer& audio = doc.m_audio;
    const uint32_t width = audio.FrameWidth();
    // A width of zero gives no frames instead of a division by zero. Bytes left over after the
    // last whole frame are not counted.
    const uint32_t frames = width ? audio.m_whdr.dwBytesRecorded / width : 0;
    if (width > 0 && !name.isEmpty() &&
        WaveFileHoldsSamples(name, audio.m_nSampleRate, audio.m_nChannels, audio.m_nBytesPerSample * 8,
                             audio.Samples(), uint64_t(frames) * width)) {
        // Cleared here as SaveSampleRangeAsWave does after a real write, so both ways out leave
        // the document in the same state.
        doc.m_bSaveBesideSource = 0;
        return TRUE;
    }
    // An empty name or a sound without a frame width also comes here. WriteFrames refuses both and
    // tells the user, so they need no message of their own.
    return doc.SaveSampleRangeAsWave(0, frames, name);
}

} // namespace

using qv::doc_files::InstalledDataFileWriter;
using qv::doc_files::UpToLastDot;
using qv::doc_files::WithoutExtension;

// ---------------------------------------------------------------------------------------------
// The document's WAVE writer

void CQuavelonDoc::ReportWriteFailure(const QString& name, const QString& reason)
{
    // The reason outlives the message box in m_strLastError, where a caller can still read it
    // after getting FALSE.
    m_strLastError = reason;
    // The two-argument form of arg fills both places in one pass, so a file name that itself
    // contains %2 is not filled in again.
    qv::QvMessageBox(QStringLiteral("The file could not be saved:\n%1\n%2").arg(name, reason),
                     qv::MB_OK | qv::MB_ICONERROR);
}

// Opens the target in two steps, creating the file and then starting its data chunk. On success
// the handle, the chunk records and the format stay in members until EndWaveWrite or
// AbortWaveWrite, so each successful call must be followed by one of those two.
BOOL CQuavelonDoc::BeginWaveWrite(const QString& name)
{
    // The write state is a single set of members. A second write started now would overwrite the
    // handle and chunk records of the one in progress.
    if (m_hmmioWrite) {
        ReportWriteFailure(name, QStringLiteral("Another file is being written."));
        return FALSE;
    }
    // The format is copied for the whole write. WriteFrames and FinishModelChunk take the sample
    // size from this copy when they work out the final count.
    m_wfxWrite = m_audio.GetWaveFormat();
    m_ckData = MMCKINFO();
    m_ckRiff = MMCKINFO();
    m_mmioWrite = MMIOINFO();
    m_nWriteResult = static_cast<int>(WaveFileCreate(name, &m_hmmioWrite, &m_wfxWrite, &m_ckData, &m_ckRiff));
    if (m_nWriteResult != 0) {
        // A handle left set would make the busy check above refuse all later writes.
        m_hmmioWrite = nullptr;
        ReportWriteFailure(name, QStringLiteral("The file could not be created (error 0x%1).")
                                     .arg(static_cast<uint32_t>(m_nWriteResult), 0, 16));
        return FALSE;
    }
    m_nWriteResult = static_cast<int>(WaveFileStartWrite(m_hmmioWrite, &m_ckData, &m_mmioWrite));
    if (m_nWriteResult != 0) {
        AbortWaveWrite();
        ReportWriteFailure(name, QStringLiteral("The sample data could not be started."));
        return FALSE;
    }
    // Kept because EndWaveWrite gets no name but needs one for its failure message.
    m_strWriteName = name;
    return TRUE;
}

// Adds one block to the open data chunk. A failure shows no message and leaves the file open, so
// the caller has to report it and call AbortWaveWrite.
BOOL CQuavelonDoc::AppendWaveData(const uint8_t* data, uint32_t bytes)
{
    if (!m_hmmioWrite)
        return FALSE;
    uint32_t written = 0;
    m_nWriteResult =
        static_cast<int>(WaveFileWrite(m_hmmioWrite, bytes, data, &m_ckData, &written, &m_mmioWrite));
    if (m_nWriteResult != 0 || written != bytes) {
        // A short write can come with a success code. It is turned into an error here so that
        // m_nWriteResult is non-zero for a failed write of either kind.
        if (m_nWriteResult == 0)
            m_nWriteResult = static_cast<int>(WAVEERR_CANNOTWRITE);
        return FALSE;
    }
    return TRUE;
}

// Closes the file and completes it with the sample count. The count covers the samples of all
// channels, not frames: 1000 stereo frames of 16 bits are 4000 bytes and count as 2000.
BOOL CQuavelonDoc::EndWaveWrite(uint32_t sampleCount)
{
    if (!m_hmmioWrite)
        return FALSE;
    m_nWriteResult =
        static_cast<int>(WaveFileCloseWrite(&m_hmmioWrite, &m_ckData, &m_ckRiff, &m_mmioWrite, sampleCount));
    // Cleared even when closing failed, so that the next BeginWaveWrite is not refused.
    m_hmmioWrite = nullptr;
    if (m_nWriteResult != 0) {
        ReportWriteFailure(m_strWriteName, QStringLiteral("The file could not be completed (disk full or "
                                                          "not writable)."));
        return FALSE;
    }
    return TRUE;
}

// Gives up an open write. Without one it returns at once, so a repeated call has no effect.
void CQuavelonDoc::AbortWaveWrite()
{
    if (!m_hmmioWrite)
        return;
    // Closing with a failed write leaves any earlier file of that name as it was.
    WaveFileAbortWrite(&m_hmmioWrite);
    m_hmmioWrite = nullptr;
}

// Writes count frames from frame first in one block, running begin, append and end in turn.
// Failures are reported here or in the step that met them, so callers only pass the FALSE on.
BOOL CQuavelonDoc::WriteFrames(const QString& name, uint32_t first, uint32_t count)
{
    m_strLastError.clear();
    const uint32_t width = m_audio.FrameWidth();
    const uint32_t frames = AllFrames();
    if (name.isEmpty()) {
        ReportWriteFailure(name, QStringLiteral("No file name."));
        return FALSE;
    }
    // The order of the tests matters: frames - first is computed only once first is known not to
    // exceed frames, so it cannot wrap. With 1000 frames, first 900 and count 200, the 100 frames
    // left are too few and the range is refused.
    if (width == 0 || first > frames || count > frames - first) {
        ReportWriteFailure(name, QStringLiteral("The range lies outside the sound."));
        return FALSE;
    }
    if (!BeginWaveWrite(name))
        return FALSE;
    const uint32_t bytes = count * width;
    const uint8_t* data = m_audio.Samples();
    // An empty range skips the sample pointer altogether and still gives a complete file without
    // samples. The offset is widened before the multiplication so that it is not limited to 32
    // bits.
    if (bytes > 0 && (!data || !AppendWaveData(data + static_cast<size_t>(first) * width, bytes))) {
        AbortWaveWrite();
        ReportWriteFailure(name, QStringLiteral("The samples could not be written (disk full?)."));
        return FALSE;
    }
    // The lower limit of 1 keeps a format of fewer than 8 bits per sample from dividing by zero.
    const uint32_t bytesPerSample = std::max<uint32_t>(m_wfxWrite.wBitsPerSample / 8, 1);
    return EndWaveWrite(bytes / bytesPerSample);
}

// ---------------------------------------------------------------------------------------------
// Saving

void CQuavelonDoc::OnFileSave()
{
    SaveSoundFile();
}

// Save takes the same path as Save As. Whether a dialog appears is decided there, by
// m_bSaveBesideSource.
void CQuavelonDoc::SaveSoundFile()
{
    CWaitCursor wait;
    OnFileSaveAs();
}

void CQuavelonDoc::OnFileSaveAs()
{
    const uint32_t end = AllFrames();
    CSplitFrame* split = OwnFrame();
    QString proposed = split ? split->windowTitle() : QString();
    proposed = WithoutExtension(proposed);
    QString name;
    // The sound goes beside its source without a dialog, under the source's name with a new
    // extension: take.mp3 becomes take.wav. If the source path gives no base, the name stays empty
    // and the dialog below asks for it.
    if (m_bSaveBesideSource) {
        const QString base = UpToLastDot(m_strSourcePath);
        if (!base.isEmpty())
            name = base + QStringLiteral("wav");
    }
    if (name.isEmpty()) {
        DocFileDialogRequest request;
        request.save = true;
        request.defaultExtension = QStringLiteral("wav");
        request.initialName = proposed;
        request.filter = kWaveFilter;
        name = AskFileName(request);
        if (name.isEmpty())
            return;
    }
    // The names and flags below change only after a complete write. A cancelled dialog or a failed
    // write leaves the document under its former names.
    if (!WriteFrames(name, 0, end))
        return;
    if (ITransferPageLink* transfer = TransferPageLink())
        transfer->PassFileNameToFilePage(name);
    m_strWaveFile = name;
    // From now on a save asks for a name again instead of deriving one from the source path.
    m_bSaveBesideSource = 0;
    TakeSavedNames(name, DataFileNameForSound(name));
}

// Makes the saved files the document's current ones. The document, its split frame and the
// transfer page must agree, because SaveByMode looks for the current sound name in these three
// places in turn.
void CQuavelonDoc::TakeSavedNames(const QString& sound, const QString& dataFile)
{
    m_strOpenedSound = sound;
    m_strOpenedDataFile = dataFile;
    if (CSplitFrame* split = OwnFrame()) {
        split->m_strSoundFileName = sound;
        split->setWindowTitle(sound);
    }
    if (ITransferPageLink* transfer = TransferPageLink())
        transfer->SetCurrentFileNameText(sound);
    UpdateWindowTitle();
}

void CQuavelonDoc::WriteWaveFile(const QString& path)
{
    CWaitCursor wait;
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    // Remembered so that the user's page can come back after the save. It does so only when the
    // write succeeds; after an empty selection or a failed write the file page stays in front.
    const int active = ActivePageIndex();
    ShowPage(PAGE_FILE);
    uint32_t begin = 0;
    uint32_t end = AllFrames();
    if (m_bSaveSelection) {
        if (CWaveView* layer = LayerView()) {
            // Brings the selection's sample fields up to date before they are read below.
            layer->UpdateSelectionSamples();
            // Limits the selection to the sound, begin first because clamp needs a lower bound no
            // greater than the upper. In a sound of 1000 frames, 900 to 1200 becomes 900 to 1000,
            // while 1100 to 1200 becomes 1000 to 1000 and is reported as empty.
            begin = std::min(layer->m_nSelectionBegin, end);
            end = std::clamp(layer->m_nSelectionEnd, begin, end);
        }
        if (end <= begin) {
            m_strLastError = QStringLiteral("The selection is empty.");
            qv::QvMessageBox(
                QStringLiteral("The selection is empty: nothing was saved.\nSelect a range of the "
                               "sound first."),
                qv::MB_OK | qv::MB_ICONWARNING);
            return;
        }
    }
    if (WriteFrames(path, begin, end - begin) && active >= 0)
        ShowPage(active);
}

// Saves the frames from begin up to but not including end. Equal bounds are accepted and give a
// file without samples; reversed bounds are refused because the subtraction would wrap to a huge
// count.
BOOL CQuavelonDoc::SaveSampleRangeAsWave(uint32_t begin, uint32_t end, const QString& name)
{
    if (end < begin) {
        ReportWriteFailure(name, QStringLiteral("The range is empty."));
        return FALSE;
    }
    if (!WriteFrames(name, begin, end - begin))
        return FALSE;
    m_bSaveBesideSource = 0;
    return TRUE;
}

// Writes the data file for a range, by the installed writer if there is one, else by the transfer
// page. With neither, it sets m_bDataWriterMissing, which lets SaveByMode tell a missing writer
// from a failed write.
BOOL CQuavelonDoc::SaveRangeDataFile(uint32_t begin, uint32_t end, const QString& name)
{
    m_bDataWriterMissing = false;
    // Set before either writer runs, and kept even if the data file then fails.
    m_strWaveFile = WithoutExtension(name) + QStringLiteral(".wav");
    ITransferPageLink* transfer = TransferPageLink();
    if (!InstalledDataFileWriter() && transfer && !name.isEmpty()) {
        // The Load Save page writes the data file.
        QString error;
        // 1 means written and 0 means failed. Any other answer falls through to the branch for a
        // missing writer.
        const int written = transfer->WriteDataFileForDoc(*this, begin, end, name, error);
        if (written == 1) {
            SetModifiedFlag(FALSE);
            return TRUE;
        }
        if (written == 0) {
            ReportWriteFailure(name, error.isEmpty() ? QStringLiteral("The data file could not be written.")
                                                     : error);
            return FALSE;
        }
    }
    if (!InstalledDataFileWriter()) {
        m_bDataWriterMissing = true;
        m_strLastError = QStringLiteral("Data files (.qv2) cannot be written yet.");
        qv::QvMessageBox(
            QStringLiteral("The data file was not saved:\n%1\nData files (.qv2) cannot be written yet; "
                           "only the sound is saved.")
                .arg(name),
            qv::MB_OK | qv::MB_ICONWARNING);
        return FALSE;
    }
    QString error;
    // The name is tested first, so the writer is never called with an empty one.
    if (name.isEmpty() || !InstalledDataFileWriter()(*this, begin, end, name, error)) {
        ReportWriteFailure(name,
                           error.isEmpty() ? QStringLiteral("The data file could not be written.") : error);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

// Without a transfer page this is mode 0: the whole sound, under a name asked for in a dialog.
BOOL CQuavelonDoc::SaveByTransferMode()
{
    ITransferPageLink* transfer = TransferPageLink();
    return SaveByMode(transfer ? transfer->TransferMode() : 0);
}

// Finds the range to save, taking the first of these that exists: the pane's rectangle, its play
// range, the lower pane's selection or shown range. Without an analysis view the result is 0 to 0,
// which callers treat as empty.
void CQuavelonDoc::SelectionRange(uint32_t& begin, uint32_t& end)
{
    begin = 0;
    end = 0;
    CQuavelonView* view = AnalysisView();
    if (view) {
        int b = 0, e = 0;
        if (view->m_rcSelection.width() > 0 && view->m_bSelectionActive) {
            view->PixelsToSamples(view->m_rcSelection, b, e);
        } else if (view->m_nPlayEnd > view->m_nPlayBegin) {
            b = static_cast<int>(view->m_nPlayBegin);
            e = static_cast<int>(view->m_nPlayEnd);
        } else {
            // No rectangle and no play range: the lower pane's selection or shown range.
            view->GetSelectionSamples(b, e);
        }
        // Negative positions become 0 before the cast, which would otherwise turn them into huge
        // sample numbers.
        begin = static_cast<uint32_t>(std::max(b, 0));
        end = static_cast<uint32_t>(std::max(e, 0));
    }
    const uint32_t frames = AllFrames();
    // The end is limited first and begin is then held to it, so begin never exceeds end. In a
    // sound of 400 frames, -50 to 500 becomes 0 to 400, and a reversed pair becomes empty.
    end = std::min(end, frames);
    begin = std::min(begin, end);
}

// Modes 0 and 1 save the whole sound, 2 the selection as sound, 3 and 4 the whole sound with a
// data file, 5 and 6 the selection with a data file. Modes 0, 2, 3 and 5 ask for a name; 1, 4 and
// 6 build it from the current one. FALSE covers both failure and cancelling, and m_bSaveCancelled
// tells them apart.
BOOL CQuavelonDoc::SaveByMode(int mode)
{
    m_bSaveCancelled = false;
    ITransferPageLink* transfer = TransferPageLink();
    CSplitFrame* split = OwnFrame();
    const uint32_t all = AllFrames();

    QString a = m_strOpenedSound;
    if (a.isEmpty() && split)
        a = split->m_strSoundFileName;
    if (a.isEmpty() && transfer)
        a = transfer->CurrentFileNameText();
    a = ComposeRangeFileName(a);
    const QString upTo = UpToLastDot(a);
    QString b = upTo.isEmpty() ? QString() : upTo + QStringLiteral("qv2");

    DocFileDialogRequest waveDialog;
    waveDialog.save = true;
    waveDialog.defaultExtension = QStringLiteral("wav");
    waveDialog.initialName = a;
    waveDialog.filter = kWaveFilter;
    DocFileDialogRequest dataDialog;
    dataDialog.save = true;
    dataDialog.defaultExtension = QStringLiteral("qv2");
    dataDialog.initialName = b;
    dataDialog.filter = kDataFilter;

    uint32_t begin = 0, end = 0;
    // The selection is checked before a dialog opens, so nobody picks a name for a save that
    // cannot happen.
    if (mode == 2 || mode == 5 || mode == 6) {
        SelectionRange(begin, end);
        if (end <= begin) {
            m_strLastError = QStringLiteral("The selection is empty.");
            qv::QvMessageBox(
                QStringLiteral("The selection is empty: nothing was saved.\nSelect a range of the "
                               "sound first."),
                qv::MB_OK | qv::MB_ICONWARNING);
            return FALSE;
        }
    }

    bool ok = true;
    // A data file that could not be written because no data-file writer is installed was reported;
    // the sound beside it is still written and decides the result.
    const auto dataFile = [this](uint32_t first, uint32_t last, const QString& name) {
        const BOOL written = SaveRangeDataFile(first, last, name);
        return written || m_bDataWriterMissing;
    };

    // The name chosen in a save dialog; an empty choice marks the save as cancelled.
    const auto choose = [this](const DocFileDialogRequest& request, QString& chosen) {
        chosen = AskFileName(request);
        m_bSaveCancelled = chosen.isEmpty();
        return !chosen.isEmpty();
    };

    switch (mode) {
    case 0:
    case 1: {
        if (mode == 0) {
            QString chosen;
            if (!choose(waveDialog, chosen))
                return FALSE;
            a = ComposeRangeFileName(chosen);
        }
        a = ComposeRangeFileName(a);
        ok = SaveSampleRangeAsWave(0, all, a);
        // Only the mode with a dialog gives the document new names.
        if (ok && mode == 0)
            TakeSavedNames(a, DataFileNameForSound(a));
        break;
    }
    case 2: {
        // The range text goes between the base name and the extension, which sets the excerpt's
        // proposed name apart from the whole sound's. The document does not take the excerpt's
        // name as its own.
        const QString c =
            ComposeRangeFileName(WithoutExtension(a) + FormatSampleRange(begin, end, m_audio.m_nSampleRate) +
                                 QStringLiteral(".wav"));
        waveDialog.initialName = c;
        QString chosen;
        if (!choose(waveDialog, chosen))
            return FALSE;
        ok = SaveSampleRangeAsWave(begin, end, chosen);
        break;
    }
    case 3:
    case 4: {
        if (mode == 3) {
            QString chosen;
            if (!choose(dataDialog, chosen))
                return FALSE;
            b = ComposeRangeFileName(chosen);
            a = ComposeRangeFileName(WithoutExtension(b) + QStringLiteral(".wav"));
        }
        if (b.isEmpty()) {
            // A current name without an extension gives no data-file name: nothing is written.
            ReportWriteFailure(b, QStringLiteral("No file name."));
            return FALSE;
        }
        const bool dataOk = dataFile(0, all, b);
        // The sound's name is derived from the data file's, so the two share a base name in mode 4
        // as well, whatever extension the current sound had.
        a = ComposeRangeFileName(WithoutExtension(b) + QStringLiteral(".wav"));
        const bool waveOk = SaveWholeSoundUnlessKept(*this, a);
        ok = dataOk && waveOk;
        // SaveRangeDataFile has already cleared the modified flag if the data file was written.
        // Without its sound the save is incomplete, so the flag is set again.
        if (!waveOk)
            SetModifiedFlag(TRUE);
        if (waveOk) {
            m_strWaveFile = a;
            // With no writer, SaveRangeDataFile returned before clearing the flag. The sound alone
            // then counts as the save.
            if (m_bDataWriterMissing)
                SetModifiedFlag(FALSE);
            if (mode == 3)
                TakeSavedNames(a, b);
        }
        break;
    }
    case 5:
    case 6: {
        // Mode 6 has no dialog to supply a name, and an empty base would leave a file name made of
        // the range text alone.
        if (mode == 6 && a.isEmpty()) {
            ReportWriteFailure(a, QStringLiteral("No file name."));
            return FALSE;
        }
        QString w =
            ComposeRangeFileName(WithoutExtension(a) + FormatSampleRange(begin, end, m_audio.m_nSampleRate) +
                                 QStringLiteral(".qv2"));
        if (mode == 5) {
            dataDialog.initialName = w;
            if (!choose(dataDialog, w))
                return FALSE;
        }
        // Taken from w after the dialog, so the sound follows the name the user chose and not the
        // proposed one.
        const QString d = WithoutExtension(w) + QStringLiteral(".wav");
        const bool dataOk = dataFile(begin, end, w);
        const bool waveOk = SaveSampleRangeAsWave(begin, end, d);
        ok = dataOk && waveOk;
        m_strDataFile = w;
        break;
    }
    default:
        return FALSE;
    }
    // Reached after a failed write too, but not after a cancelled dialog. In modes 2, 5 and 6 the
    // name passed on is still the document's, not the excerpt's.
    if (transfer)
        transfer->PassFileNameToFilePage(a);
    return ok ? TRUE : FALSE;
}

// Starts a wave file that arrives in blocks: one StartModelWave, then WriteModelChunk for each
// block, then FinishModelChunk. The shared handle stays taken throughout, so WriteFrames is
// refused meanwhile. The sound's format must not change either, since blocks are measured by the
// current frame width but the header was made at the start.
BOOL CQuavelonDoc::StartModelWave(const QString& path)
{
    m_strLastError.clear();
    return BeginWaveWrite(path);
}

// Returns the bytes written. 0 means failure, but a block of zero frames gives 0 as well. A
// failure is not reported here and leaves the file open.
uint32_t CQuavelonDoc::WriteModelChunk(const uint8_t* block, uint32_t frames)
{
    const uint32_t bytes = frames * m_audio.FrameWidth();
    if (!block || !AppendWaveData(block, bytes))
        return 0;
    return bytes;
}

// Takes the total in bytes, not frames, and turns it into samples of all channels: 88200 bytes at
// 16 bits are 44100 samples.
BOOL CQuavelonDoc::FinishModelChunk(uint32_t totalBytes)
{
    const uint32_t bytesPerSample = std::max<uint32_t>(m_wfxWrite.wBitsPerSample / 8, 1);
    return EndWaveWrite(totalBytes / bytesPerSample);
}

QString CQuavelonDoc::ReportContent(const QString& text, const QDateTime& when)
{
    // The C locale keeps day and month names in English whatever the user's settings. Quoted parts
    // are literal, so 14:03:09 reads "time 14h 03m 09s".
    const QString stamp =
        QLocale::c().toString(when, QStringLiteral("dddd, MMMM dd, yyyy 'time' HH'h' mm'm' ss's'"));
    return QStringLiteral("Quavelux  ") + stamp + QStringLiteral(" \r\n\r\n") + text;
}

void CQuavelonDoc::SaveTextReport(const QString& text)
{
    CSplitFrame* split = OwnFrame();
    QString proposed = split ? split->windowTitle() : QString();
    // Exchanges the title's last three characters for the new extension: take.wav becomes
    // take.txt. A shorter title is proposed unchanged.
    if (proposed.size() >= 3)
        proposed = proposed.left(proposed.size() - 3) + QStringLiteral("txt");
    DocFileDialogRequest request;
    request.save = true;
    request.defaultExtension = QStringLiteral("txt");
    request.initialName = proposed;
    request.filter = kTextFilter;
    const QString name = AskFileName(request);
    if (name.isEmpty())
        return;
    QSaveFile file(name);
    const QByteArray bytes = qv::ToWindows1252(ReportContent(text, QDateTime::currentDateTime()));
    // QSaveFile replaces the target only at commit, so a failed open or a short write leaves an
    // existing report as it was. The length is compared with the converted bytes, not with the
    // text's characters.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        ReportWriteFailure(name, file.errorString());
}
