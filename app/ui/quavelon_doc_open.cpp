// Opening a sound: the file dialog, the readers by file kind, and what follows a load.
#include "app/ui/quavelon_doc.h"
#include "app/wave_data_length.h"
#include "app/sound_undo.h"
#include "analysis/frame_size_for_rate.h"
#include "app/ui/quavelon_doc_files.h"
#include "platform/ui/wait_cursor.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>

#include "app/media_loading.h"
#include "app/ui/active_panes.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_links.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/table_link.h"
#include "app/ui/links/playback_link.h"
#include "app/ui/links/statistics_link.h"
#include "app/ui/riff_signal_import.h"
#include "app/ui/setup_page.h"
#include "app/ui/split_frame.h"
#include "datafiles/file_cipher.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/wave_view.h"
#include "platform/codepage.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/temp_files.h"

namespace {

// WAVE files are read directly; every other kind goes to the media decoder, which also takes the
// sound track of video files, so the first entry lists them all.
const QString kOpenSoundFilter = QStringLiteral(
    "Sound and Media Files (*.wav, *.mp3, *.wma, *.flac, *.cda, *.mp4, *.mov, *.avi, ...) |*.wav; *.mp3; "
    "*.wma; *.flac; *.cda; *.snd; *.ogg; *.opus; *.m4a; *.aac; *.au; *.aiff; *.aif; *.mp2; *.mpa; *.mp4; "
    "*.m4v; *.mov; *.avi; *.mkv; *.webm; *.flv; *.ts; *.mpeg; *.mpg; *.m1v; *.asf; *.wmv; *.dvf; *.mod|"
    "Sound Files (*.wav, *.mp3, *.wma, *.flac, *.cda) |*.wav; *.mp3; *.wma; *.flac; *.cda|"
    "Video Files (*.mp4, *.mov, *.avi, *.mkv, *.webm, ...) |*.mp4; *.m4v; *.mov; *.avi; *.mkv; *.webm; "
    "*.flv; "
    "*.ts; *.mpeg; *.mpg; *.m1v; *.asf; *.wmv; *.dvf; *.mod|All Files (*.*) |*.*||");

// A deciphered copy in the private temporary folder, removed whatever happens to the open.
class TempCopy {
public:
    explicit TempCopy(const QString& path) : m_path(path) {}
    ~TempCopy()
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }
    const QString& Path() const { return m_path; }

private:
    QString m_path;
};

// The Load Save page's options of the next open (all off without the page).
SoundOpenOptions OpenOptions()
{
    ITransferPageLink* transfer = TransferPageLink();
    return transfer ? transfer->OpenOptions() : SoundOpenOptions();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Opening sounds

BOOL CQuavelonDoc::OpenSoundFile(QString& path, BOOL keepMedia)
{
    // The document's sound path changes only once the new sound is in: a cancelled save question,
    // an unreadable file or a refused format leave the document, and what the pages keep for its
    // sound, as they were.
    m_bLastOpenJoined = false;
    CWaitCursor wait;
    ITransferPageLink* transfer = TransferPageLink();
    const SoundOpenOptions options = OpenOptions();
    CMainFrame* frame = GetMainFrame();
    // A new sound sets the media page's video-sound flag again, unless the caller keeps the media
    // file the current sound belongs to. That happens only once the open goes ahead: a cancelled
    // save question, a file that cannot be read, a WAVE file that does not load or a media file
    // the decoder cannot read leave the flag (and the video's sound) as they were.
    const auto announceNewSound = [keepMedia] {
        if (!keepMedia)
            CMediaLoader::Instance().AnnounceNewSound();
    };

    // A relative path is opened from the Load/Save page's current folder.
    if (QFileInfo(path).isRelative()) {
        const QString folder = !options.currentFolder.isEmpty() ? options.currentFolder : QDir::currentPath();
        path = QDir(folder).filePath(path);
    }
    path = ResolvePathCase(path);
    const QString ext = QFileInfo(path).suffix().toLower();

    const QFileInfo info(path);
    // An audio CD track ("Track05.cda") names a track of a drive or disc image, not a file.
    const bool cdTrack = path.endsWith(QStringLiteral(".cda"));
    if (!cdTrack && (!info.isFile() || !info.isReadable())) {
        qv::QvMessageBox(QStringLiteral("The file cannot be found or read:\n%1").arg(path),
                         qv::MB_OK | qv::MB_ICONWARNING);
        return FALSE;
    }

    // A new sound replaces the current one: its changes are saved or discarded first, or the open
    // is cancelled. Concatenation and stereo pairing keep the current sound.
    const bool joins = options.concat || (ext == u"wav" && options.makeStereo);
    if (!joins && !AskSaveChanges())
        return FALSE;

    // Enciphered media are deciphered into a private temporary copy, which is read in place of the
    // file and removed whatever becomes of the open; the document keeps the enciphered file's name.
    TempCopy deciphered(options.crypted ? qv::UniqueTempFile(QStringLiteral(".") + ext) : QString());
    QString readPath = path;
    if (options.crypted) {
        QString error = QStringLiteral("No temporary file could be created.");
        if (deciphered.Path().isEmpty() ||
            !qv::DecryptFile(path, deciphered.Path(), MediaPassword(), &error)) {
            qv::QvMessageBox(
                QStringLiteral("The enciphered file could not be deciphered:\n%1\n%2").arg(path, error),
                qv::MB_OK | qv::MB_ICONWARNING);
            return FALSE;
        }
        readPath = deciphered.Path();
    }
    const auto notEnciphered = [&options] {
        if (options.crypted)
            qv::QvMessageBox(
                QStringLiteral(
                    "Make sure the Crypted selection box is unselected if the file is not crypted!"),
                qv::MB_OK | qv::MB_ICONWARNING);
    };

    if (ext == u"wav") {
        const bool concat = options.concat;
        const bool makeStereo = options.makeStereo;
        if (makeStereo) {
            m_audio.KeepMonoForPairing();
        } else if (concat) {
            const WAVEFILEHEADER header = m_wave.ReadHeader(readPath);
            if (!header.valid || header.format.nSamplesPerSec != m_audio.m_wfx.nSamplesPerSec ||
                header.format.wBitsPerSample != m_audio.m_wfx.wBitsPerSample ||
                header.format.nChannels != m_audio.m_wfx.nChannels) {
                qv::QvMessageBox(QStringLiteral("Cannot concatenate new file to existing file(s).\n "
                                                "Recording formats are not identical!"));
                return TRUE;
            }
            m_audio.CopySamplesToWorkArrays();
            m_nConcatOffset = AllFrames();
        }
        m_wave.SetShowMessages(false);
        const int loaded = m_wave.Load(readPath, m_audio);
        m_wave.SetShowMessages(true);
        if (!loaded) {
            // The sound stays as it was; this system has no media decoder to try the file with.
            QString reason;
            switch (m_wave.LastStatus()) {
            case WaveLoadStatus::CannotOpen:
                qv::QvMessageBox(QStringLiteral("The file cannot be found or read:\n%1").arg(path),
                                 qv::MB_OK | qv::MB_ICONWARNING);
                return FALSE;
            case WaveLoadStatus::ReadError:
            case WaveLoadStatus::NoSamples:
                reason = QStringLiteral("The file is damaged or holds no samples.");
                break;
            case WaveLoadStatus::NoMemory:
                reason = QStringLiteral("Not enough memory for the samples.");
                break;
            default:
                reason = QStringLiteral("Format wav not recognized.");
                break;
            }
            qv::QvMessageBox(QStringLiteral("Format not supported!\n%1\n%2").arg(reason, path),
                             qv::MB_OK | qv::MB_ICONWARNING);
            notEnciphered();
            return FALSE;
        }
        // A file cut short (a copy or a recording that was interrupted) opens with what it holds, and
        // the user is told that the sound ends before its header says.
        if (const WAVEDATALENGTH length = ReadWaveDataLength(readPath); WaveFileCutShort(length)) {
            const double perSecond = double(length.sampleRate) * length.blockAlign;
            const uint64_t held = length.heldBytes - length.heldBytes % length.blockAlign;
            qv::QvMessageBox(QStringLiteral("The file is shorter than its header says:\n%1\nIts header gives %2 s "
                                            "of sound, the file holds %3 s.\nThe %3 s that are there have been "
                                            "opened.")
                                 .arg(path)
                                 .arg(length.declaredBytes / perSecond, 0, 'f', 3)
                                 .arg(double(held) / perSecond, 0, 'f', 3),
                             qv::MB_OK | qv::MB_ICONWARNING);
        }
        announceNewSound();
        m_strSoundPath = path;
        m_strWaveFile = path;
        // The new sound is no section of the media file opened before: the loader lets go of that
        // file, so that neither a section load nor the video page reaches it any more. An opener
        // that keeps the media file (a data file's video) keeps it open for its sections.
        if (!keepMedia)
            CMediaLoader::Instance().Close();
        CMediaLoader::Instance().ForgetLoadedMedia();
        if (m_bEegLoaded)
            m_audio.m_nChannels = 2;
        if (concat) {
            m_audio.AppendSamplesToWorkArrays();
            m_audio.RebuildFromWorkArrays();
            SetModifiedFlag(TRUE);
        }
        if (!concat && !makeStereo && !options.loadingDataFile)
            OnSoundLoaded();
        if (makeStereo) {
            m_audio.CopyMonoToWorkArrays();
            m_audio.BuildStereoFromPair();
        }
        CWaveView* layer = LayerView();
        CQuavelonView* view = AnalysisView();
        if (concat || makeStereo) {
            // The joined sound is a new sound for both panes.
            m_bLastOpenJoined = true;
            m_audio.m_nValidFrames = AllFrames();
            if (layer) {
                layer->m_nShownBegin = 0;
                layer->m_nFirstSample = 0;
                layer->m_nShownWidth =
                    std::min(layer->m_nShownWidth ? layer->m_nShownWidth : AllFrames(), AllFrames());
                layer->m_nShownEnd = layer->m_nShownWidth;
            }
        }
        if (layer) {
            layer->ClearSelection();
            layer->UpdateHorizontalScroll();
        }
        if (transfer)
            transfer->PassFileNameToFilePage(path);
        if (options.segmentation || m_bLastOpenJoined) {
            if (layer)
                layer->update();
            if (view)
                view->RefreshPane();
        }
        if (frame && view)
            ShowPage(view->m_nPageAfterLoad);
        return TRUE;
    }

    // CD tracks and every other media format go to the media decoder; the open document is left as
    // it was when it cannot read them, and so is the video's sound: the flag is set only once the
    // decoder has brought the new sound in.
    if (!options.crypted) {
        if (!OpenMediaSound(path))
            return FALSE;
        announceNewSound();
        m_strSoundPath = path;
        return TRUE;
    }
    if (!OpenMediaSound(readPath)) {
        notEnciphered();
        return FALSE;
    }
    announceNewSound();
    m_strSoundPath = path;
    // The deciphered copy goes away: the sound is kept, not the link to its media file.
    CMediaLoader::Instance().Close();
    CMediaLoader::Instance().ForgetLoadedMedia();
    m_strWaveFile = MediaWaveName(path);
    if (transfer)
        transfer->PassFileNameToFilePage(path);
    return TRUE;
}

QString qv::doc_files::DocumentName(const CQuavelonDoc& doc)
{
    // The frame's title names a range shown in the layer pane (the name a save of the range would
    // propose), not the document: the sound file comes first.
    CSplitFrame* split = doc.OwnFrame();
    if (split && !split->m_strSoundFileName.isEmpty())
        return split->m_strSoundFileName;
    if (!doc.m_strSoundPath.isEmpty())
        return doc.m_strSoundPath;
    // A sound no file holds (a take, a new window): the title without the range it shows.
    const QString title = split ? split->windowTitle() : QString();
    static const QRegularExpression ranged(QStringLiteral("^(.+) [0-9.]+ s [0-9.]+ s\\.wav$"));
    const QRegularExpressionMatch match = ranged.match(title);
    return match.hasMatch() ? match.captured(1) : title;
}

BOOL CQuavelonDoc::AskSaveChanges()
{
    if (!IsModified())
        return TRUE;
    const int answer = qv::QvMessageBox(qv::doc_files::ChangesQuestion(*this, qv::doc_files::DocumentName(*this)),
                                        qv::MB_YESNOCANCEL | qv::MB_ICONQUESTION);
    if (answer == qv::IDCANCEL)
        return FALSE;
    if (answer == qv::IDNO) {
        SetModifiedFlag(FALSE);
        return TRUE;
    }
    // Yes: the data file with its sound; a cancelled or failed save keeps the document.
    m_bSaveCancelled = false;
    if (SaveByMode(3))
        return TRUE;
    if (!m_bSaveCancelled)
        qv::QvMessageBox(QStringLiteral("The document could not be saved and stays open, so that nothing is "
                                        "lost.\nSave it under another name, or discard the changes."),
                         qv::MB_OK | qv::MB_ICONWARNING);
    return FALSE;
}

void CQuavelonDoc::OnFileOpen()
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    ShowPage(PAGE_FILE);
    if (CQuavelonView* view = AnalysisView())
        view->m_nPageAfterLoad = 1;

    DocFileDialogRequest request;
    request.save = false;
    request.defaultExtension = QStringLiteral("wav");
    request.filter = kOpenSoundFilter;
    QString path = AskFileName(request);
    if (!path.isEmpty() && QFileInfo(path).suffix().compare(u"qv2", Qt::CaseInsensitive) == 0) {
        if (ITransferPageLink* transfer = TransferPageLink())
            transfer->OpenDataFileByPath(path);
        return;
    }
    if (path.isEmpty() || !OpenSoundFile(path, FALSE))
        return;
    AfterFileOpened(path);
}

void CQuavelonDoc::AfterFileOpened(const QString& path)
{
    ITransferPageLink* transfer = TransferPageLink();
    m_strOpenedSound = path;
    m_strOpenedDataFile = DataFileNameForSound(path);
    m_strSourcePath = path;
    if (CSplitFrame* split = OwnFrame()) {
        split->setWindowTitle(m_strOpenedSound);
        split->m_strSoundFileName = ReplaceFileExtension(path, QStringLiteral("wav"));
    }
    if (transfer) {
        transfer->SetCurrentFileNameText(m_strOpenedSound);
        transfer->SetTitleFlag(0);
    }
    ShowPage(PAGE_PLAY);

    // A name that carries a time range ("talk 1.200 s 2.500 s.wav") shows up to the range's end.
    uint32_t endSample = 0;
    if (CWaveView* layer = LayerView();
        layer && RangeEndSampleFromFileName(QFileInfo(path).fileName(), m_audio.m_nSampleRate, endSample) &&
        endSample > layer->m_nFirstSample) {
        layer->m_nShownWidth = endSample - layer->m_nFirstSample;
        layer->m_nShownEnd = endSample;
    }
    UpdateWindowTitle();
    // A joined sound (concatenated or paired) is a change of the document that must not be lost.
    if (!m_bLastOpenJoined) {
        SetModifiedFlag(FALSE);
        qv::doc_files::NoteCleanState(*this);
    }
}

void CQuavelonDoc::OnFileOpenFromPage()
{
    OnFileOpen();
}

BOOL CQuavelonDoc::OpenSoundByPath(QString& path)
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return FALSE;
    if (CQuavelonView* view = AnalysisView())
        view->m_nPageAfterLoad = 1;
    frame->RecordMacroStep(QStringLiteral("PageDoc"), QStringLiteral("LoadWavFile"), path);
    if (!OpenSoundFile(path, FALSE))
        return FALSE;
    // The frame shows the name of the sound it now holds.
    if (CSplitFrame* split = OwnFrame()) {
        split->m_strSoundFileName = path;
        split->setWindowTitle(path);
    }
    UpdateWindowTitle();
    return TRUE;
}

void CQuavelonDoc::OpenFileByExtension(double start, double end)
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    CWaitCursor wait;
    CQuavelonView* view = AnalysisView();
    if (view) {
        view->m_nPageAfterLoad = 3;
        view->m_bFullRedraw = 1;
    }
    // Every kind of file replaces what the document holds: its changes are saved or discarded first,
    // or nothing is opened.
    const auto replaceSound = [this, frame] {
        if (AskSaveChanges())
            return true;
        frame->m_bCommandLineFile = 0;
        return false;
    };
    // The names, the frame's caption and the main window's title follow the file opened.
    const auto takeName = [this](const QString& name, bool sound) {
        if (ITransferPageLink* transfer = TransferPageLink())
            transfer->SetCurrentFileNames(name);
        if (CSplitFrame* split = OwnFrame()) {
            if (sound)
                split->m_strSoundFileName = name;
            split->setWindowTitle(name);
        }
        UpdateWindowTitle();
    };
    if (frame->m_bCommandLineFile) {
        QString name = frame->m_szCommandLinePath;
        const QString ext = QFileInfo(name).suffix().toLower();
        static const QStringList sounds = {QStringLiteral("wav"), QStringLiteral("mp3"),
                                           QStringLiteral("wma"), QStringLiteral("flac"),
                                           QStringLiteral("cda")};
        if (sounds.contains(ext)) {
            if (!replaceSound())
                return;
            OnSoundLoaded();
            if (!OpenSoundFile(name, FALSE)) {
                frame->m_bCommandLineFile = 0;
                return;
            }
            // A decoded medium starts from a clean state as a WAVE file does.
            if (ext != u"wav")
                OnSoundLoaded();
            takeName(name, true);
            const uint32_t s = SecondsToSamples(start, static_cast<uint32_t>(m_nNominalRate));
            const uint32_t e = std::min(SecondsToSamples(end, static_cast<uint32_t>(m_nNominalRate)), AllFrames());
            if (s == 0 && e == 0) {
                OnPlaySound();
            } else if (s < e) {
                // The range the command line or the caller named is heard.
                if (IPlaybackLink* playback = Link<IPlaybackLink>())
                    playback->PlayRange(this, s, e);
            }
        } else if (ext == u"qv2") {
            if (!replaceSound())
                return;
            OnSoundLoaded();
            if (view)
                view->m_nPageAfterLoad = 3;
            if (ITransferPageLink* transfer = TransferPageLink())
                transfer->OpenDataFileByPath(name);
            takeName(name, false);
            if (CQuavelonView* shown = AnalysisView())
                shown->ClearSelection();
        } else if (ext == u"alg" || ext == u"xml") {
            if (!replaceSound())
                return;
            OnSoundLoaded();
            if (view)
                view->m_nPageAfterLoad = PAGE_ALIGN;
            ShowPage(PAGE_ALIGN);
            ITablePageLink* table = Link<ITablePageLink>();
            QString path = name;
            if (!table || table->LoadAlignmentFile(path, 0, 0) == -1) {
                frame->m_bCommandLineFile = 0;
                return;
            }
            // The sound the file names may have been opened on the way: the alignment's page stays.
            if (CQuavelonView* shown = AnalysisView())
                shown->m_nPageAfterLoad = PAGE_ALIGN;
            takeName(name, false);
        }
    }
    frame->m_bCommandLineFile = 0;
    if (CQuavelonView* shown = AnalysisView())
        ShowPage(shown->m_nPageAfterLoad);
}

void CQuavelonDoc::OnSoundLoaded()
{
    ClearSignalChannels(*this);
    CWaveView* layer = LayerView();
    CQuavelonView* view = AnalysisView();
    const uint32_t frames = AllFrames();

    if (layer) {
        layer->m_nSelectionBegin = 0;
        layer->m_nSelectionEnd = 0;
        layer->m_nCurrentLayer = -1;
        layer->ClearSelection();
        layer->m_nFirstSample = 0;
        const uint64_t width =
            static_cast<uint64_t>(std::max(layer->m_nDefaultDuration, 0)) * m_audio.m_nSampleRate;
        layer->m_nShownWidth = static_cast<uint32_t>(std::min<uint64_t>(width, frames));
        layer->m_nShownBegin = 0;
        layer->m_nShownEnd = layer->m_nShownWidth;
    }
    if (view) {
        view->m_rcSelection = QRect();
        view->ClearSelection();
        view->m_nPlayBegin = 0;
        view->m_nPlayEnd = 0;
        // The DC offsets the Wave settings put into the old sound's samples are not in the new
        // sound's: nothing may take them out of it again.
        view->WaveAppliedOffset = 0;
        view->Wave2AppliedOffset = 0;
    }
    m_audio.m_nValidFrames = frames;
    if (layer) {
        layer->ResetLayerListPages();
        layer->ClearHighlights();
        layer->ClearSegmentationMarks();
    }

    // Annotations and analysis state of the old sound go: none of them belongs to the new sound, and
    // their positions may lie past its end. The pointer leaves any Fo range it stood in first, so that
    // the user's own settings, not the old range's, are those kept for the new sound.
    m_audio.m_highlights.clear();
    m_audio.m_highlights.shrink_to_fit();
    m_audio.m_limitHighlights.clear();
    m_audio.m_textItems.clear();
    m_audio.m_textItems.shrink_to_fit();
    m_audio.m_contours.clear();
    m_audio.m_contours.shrink_to_fit();
    m_audio.m_contourUndo.clear();
    m_audio.SegmentationMarks.clear();
    m_audio.SegmentationMarks.shrink_to_fit();
    m_audio.m_trackingSelections.clear();
    if (view && view->m_nPointerTrackingRange >= 0)
        view->ApplyTrackingRangeAt(0, false); // no range left: puts the user's own settings back
    m_audio.m_trackingSelections.shrink_to_fit();
    m_audio.m_periodMarks.clear();
    m_audio.m_nPeriodMarks = 0;
    m_audio.m_resynthBuffer.clear();
    m_audio.m_resynthBuffer2.clear();
    // An undo would bring back the old sound (or what its last edit moved) into the new one.
    DropSoundUndo(m_audio);

    if (const int log2 = FrameSizeLog2ForRate(m_audio.m_nSampleRate, 0); log2 > 0) {
        m_audio.m_nFrameSizeLog2 = log2;
        m_audio.m_nFrameSize = 1 << log2;
    }
    m_audio.ProcessMultFactor = m_audio.m_nSampleRate == 8000 ? 28 : 18;
    m_audio.ResetFrameEngineForRate(m_audio.m_nSampleRate);

    m_audio.EmptyAllLayerBanks();
    if (layer) {
        layer->InitLayerNames();
        for (int row = 0; row < 8; ++row) {
            layer->InvalidateLayerRow(row);
            layer->UpdateLayerRowButton(row);
        }
    }
    m_bSlowPlayback = 0;
    if (IPlayPageLink* play = PlayPageLink()) {
        if (m_audio.m_nChannels == 1)
            play->EnableSlowControls();
        else
            play->DisableSlowControls();
    }
    SetModifiedFlag(FALSE);
    qv::doc_files::NoteCleanState(*this);
    m_audio.m_nTrackingSelections = 0;
    // The whole sound's parameter record starts from the current analysis settings.
    m_audio.GetAnalysisParams(m_audio.m_globalSettings);
    if (ISpectroPageLink* spectro = SpectroPageLink())
        spectro->ReapplyFoAlignment();
    if (IStatisticsPageLink* statistics = Link<IStatisticsPageLink>())
        statistics->ClearResultFields();
    // The pages show the window in front: when that is this document's, each drops what it showed
    // of the old sound (a cursor time past the new sound's end).
    if (CMainFrame* frame = GetMainFrame(); frame && GetActiveQuavelonDoc() == this)
        for (int index = 0; index < SETUP_PAGE_COUNT; ++index)
            if (CSetupPage* page = frame->GetPage(index))
                page->OnPaneSoundLoaded();
    if (layer)
        layer->update();
    if (view)
        view->update();
}

void CQuavelonDoc::UpdateWindowTitle()
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    CSplitFrame* split = OwnFrame();
    if (!split)
        split = GetActiveSplitFrame();
    const QString name = split ? split->m_strSoundFileName : QString();
    frame->setWindowTitle(QString());
    frame->setWindowTitle(QStringLiteral("Quavelux - [") + name + u']');
    if (ITransferPageLink* transfer = TransferPageLink())
        transfer->SetTitleFlag(1);
}
