#include "app/ui/quavelon_doc.h"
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
#include "platform/codepage.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/temp_files.h"

namespace {

DocFileDialogChooser& Chooser()
{
    static DocFileDialogChooser chooser;
    return chooser;
}

DataFileWriter& InstalledDataFileWriter()
{
    static DataFileWriter writer;
    return writer;
}

const QString kOpenSoundFilter = QStringLiteral("Sound Files (*.wav, *.mp3, *.wma, *.flac, *.cda) |*.wav; "
                                                "*.mp3; *.wma; *.flac; *.cda|All Files (*.*) |*.*||");
const QString kWaveFilter = QStringLiteral("Wave Files (*.wav) |*.wav|All Files (*.*) |*.*||");
const QString kDataFilter = QStringLiteral("Quavelux files (*.qv2) |*.qv2|All Files (*.*) |*.*||");
const QString kTextFilter = QStringLiteral("Text Files (*.txt) |*.txt|All Files (*.*) |*.*||");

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

ITransferPageLink* TransferPage()
{
    return TransferPageLink();
}

IPlayPageLink* PlayPage()
{
    return PlayPageLink();
}

// The Load Save page's options of the next open (all off without the page).
SoundOpenOptions OpenOptions()
{
    ITransferPageLink* transfer = TransferPageLink();
    return transfer ? transfer->OpenOptions() : SoundOpenOptions();
}

// The path up to and including the file name's last '.'; empty when the file name has none.
QString UpToLastDot(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0 || dot < slash)
        return QString();
    return path.left(dot + 1);
}

// The path with the extension of its file name removed (and its '.'), or unchanged without one.
QString WithoutExtension(const QString& path)
{
    const QString upTo = UpToLastDot(path);
    return upTo.isEmpty() ? path : upTo.left(upTo.size() - 1);
}

} // namespace

CQuavelonDoc::CQuavelonDoc(QObject* parent) : QObject(parent) {}

CQuavelonDoc::~CQuavelonDoc()
{
    if (m_hmmioWrite)
        AbortWaveWrite();
    // The sound devices stop before the sound goes, and the document's parts (its playback among
    // them) go while the members they refer to still exist: QObject would delete them only after.
    m_audio.StopSoundDevices();
    while (!children().isEmpty())
        delete children().constFirst();
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

BOOL CQuavelonDoc::OnNewDocument()
{
    m_nNominalRate = 22050;
    m_nNominalBits = 16;
    m_nNominalChannels = 1;
    m_nClockDefault = 0;
    // Values from the profile are kept within what their users can take.
    const auto bounded = [](const char* section, const char* key, int defaultValue, int low, int high) {
        return std::clamp(
            qv::Profile::GetInt(QString::fromLatin1(section), QString::fromLatin1(key), defaultValue), low,
            high);
    };
    m_bClockTime = bounded("Screen", "Minute", m_nClockDefault, 0, 1);
    m_bAllowInvert = 1;
    m_strWaveFile.clear();
    m_bSlowPlayback = 1;
    m_bSaveBesideSource = 0;
    m_nLastCursorMs = 0;
    m_bEegLoaded = 0;
    m_nEegColumns = 0;
    m_nEegRows = 0;
    m_nEegRows2 = 0;
    m_nEegView = 0;
    m_nReserved = 0;
    m_nFreqSamplingEEG = bounded("EEG", "FreqSamplingEEG", 1024, 1, kMaxSignalRate);
    m_nFreqSamplingWavelet = bounded("Spectro", "FreqSamplingWavelet", 1024, 1, kMaxSignalRate);
    m_nSignalRate = bounded("Transfer", "FreqSamplingSubglottal", 2000, 1, kMaxSignalRate);
    m_nSignalOffset = bounded("Transfer", "OffsetSubglottal", 322, -kMaxSignalRate, kMaxSignalRate);
    m_bSignalInverted = bounded("Transfer", "SubglottalDataInverted", 1, 0, 1);
    m_strElectrode =
        qv::Profile::GetString(QStringLiteral("EEG"), QStringLiteral("Electrode"), m_strElectrode);
    m_nSignalImportMode = 4;
    m_nEegChannels = 64;
    for (const NewDocumentHook& hook : NewDocumentHooks())
        hook(*this);
    m_bModified = false;
    // A new document ends a macro recording in progress.
    if (CMainFrame* frame = GetMainFrame(); frame && frame->m_bMacroRecording)
        frame->OnStopMacroRecording();
    return TRUE;
}

BOOL CQuavelonDoc::SaveModified()
{
    // The user chooses: save (the data file with its sound), discard the changes, or keep the
    // document open.
    return AskSaveChanges();
}

void CQuavelonDoc::OnCloseDocument() {}

// ---------------------------------------------------------------------------------------------
// Dialogs and helpers

void CQuavelonDoc::SetFileDialogChooser(DocFileDialogChooser chooser)
{
    Chooser() = std::move(chooser);
}

void CQuavelonDoc::SetDataFileWriter(DataFileWriter writer)
{
    InstalledDataFileWriter() = std::move(writer);
}

std::vector<CQuavelonDoc::NewDocumentHook>& CQuavelonDoc::NewDocumentHooks()
{
    static std::vector<NewDocumentHook> hooks;
    return hooks;
}

void CQuavelonDoc::AddNewDocumentHook(NewDocumentHook hook)
{
    if (hook)
        NewDocumentHooks().push_back(std::move(hook));
}

QString CQuavelonDoc::QtFilterFromProgramFilter(const QString& filter)
{
    // "Desc |pattern|Desc2 |pattern2||" -> "Desc (pattern);;Desc2 (pattern2)"
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString desc = parts[i].trimmed();
        QString pattern = parts[i + 1];
        if (desc.isEmpty() && pattern.isEmpty())
            break;
        pattern.replace(u';', u' ');
        QString name = desc;
        const qsizetype paren = name.indexOf(u'(');
        if (paren > 0)
            name = name.left(paren).trimmed();
        out << QStringLiteral("%1 (%2)").arg(name, pattern.simplified());
    }
    return out.join(QStringLiteral(";;"));
}

QString CQuavelonDoc::AskFileName(const DocFileDialogRequest& request)
{
    if (Chooser())
        return Chooser()(request);
    QWidget* parent = GetMainFrame();
    const QString filter = QtFilterFromProgramFilter(request.filter);
    QString path;
    if (request.save) {
        QFileDialog dialog(parent, QString(), request.initialName, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(request.defaultExtension);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().first();
    } else {
        path = QFileDialog::getOpenFileName(parent, QString(), request.initialName, filter);
    }
    return path;
}

QString CQuavelonDoc::ResolvePathCase(const QString& path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    const QDir dir = info.dir();
    if (!dir.exists())
        return path;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries)
        if (entry.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return path;
}

QString CQuavelonDoc::DataFileNameForSound(const QString& path)
{
    const QFileInfo info(path);
    if (info.suffix() != u"wav")
        return path;
    return path.left(path.size() - 3) + QStringLiteral("qv2");
}

QString CQuavelonDoc::MediaPassword()
{
    // The key of the program's enciphered media: the one the Load/Save page enciphers with, so that
    // the files it writes open here. It is never shown or logged.
    return qv::FileCipherPassword();
}

CSplitFrame* CQuavelonDoc::OwnFrame() const
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return nullptr;
    for (CSplitFrame* split : frame->SplitFrames())
        if (split->GetDocument() == this)
            return split;
    return nullptr;
}

CQuavelonView* CQuavelonDoc::AnalysisView() const
{
    CSplitFrame* split = OwnFrame();
    return split ? split->GetAnalysisView() : nullptr;
}

CWaveView* CQuavelonDoc::LayerView() const
{
    CSplitFrame* split = OwnFrame();
    return split ? split->GetLayerView() : nullptr;
}

uint32_t CQuavelonDoc::AllFrames() const
{
    const uint32_t width = m_audio.FrameWidth();
    return width ? m_audio.m_whdr.dwBytesRecorded / width : 0;
}

void CQuavelonDoc::ShowPage(int index)
{
    if (CMainFrame* frame = GetMainFrame())
        frame->SetActivePage(index);
}

int CQuavelonDoc::ActivePageIndex() const
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetActivePageIndex() : -1;
}

// ---------------------------------------------------------------------------------------------
// Opening sounds

BOOL CQuavelonDoc::OpenSoundFile(QString& path, BOOL keepMedia)
{
    m_strSoundPath = path;
    m_bLastOpenJoined = false;
    CWaitCursor wait;
    ITransferPageLink* transfer = TransferPage();
    const SoundOpenOptions options = OpenOptions();
    CMainFrame* frame = GetMainFrame();
    // A new sound sets the media page's video-sound flag again, unless the caller keeps the media
    // file the current sound belongs to.
    if (!keepMedia)
        CMediaLoader::Instance().AnnounceNewSound();

    // A relative path is opened from the Load/Save page's current folder.
    if (QFileInfo(path).isRelative()) {
        const QString folder = !options.currentFolder.isEmpty() ? options.currentFolder : QDir::currentPath();
        path = QDir(folder).filePath(path);
    }
    path = ResolvePathCase(path);
    m_strSoundPath = path;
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
        m_strWaveFile = path;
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
    // it was when it cannot read them.
    if (!options.crypted)
        return OpenMediaSound(path);
    if (!OpenMediaSound(readPath)) {
        notEnciphered();
        return FALSE;
    }
    // The deciphered copy goes away: the sound is kept, not the link to its media file.
    CMediaLoader::Instance().Close();
    CMediaLoader::Instance().ForgetLoadedMedia();
    m_strWaveFile = MediaWaveName(path);
    if (transfer)
        transfer->PassFileNameToFilePage(path);
    return TRUE;
}

BOOL CQuavelonDoc::AskSaveChanges()
{
    if (!IsModified())
        return TRUE;
    CSplitFrame* split = OwnFrame();
    const QString name = split ? split->windowTitle() : QString();
    const int answer = qv::QvMessageBox(
        QStringLiteral("The sound %1 has been modified.\nDo you want to save the changes?").arg(name),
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
        if (ITransferPageLink* transfer = TransferPage())
            transfer->OpenDataFileByPath(path);
        return;
    }
    if (path.isEmpty() || !OpenSoundFile(path, FALSE))
        return;
    AfterFileOpened(path);
}

void CQuavelonDoc::AfterFileOpened(const QString& path)
{
    ITransferPageLink* transfer = TransferPage();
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
    if (!m_bLastOpenJoined)
        SetModifiedFlag(FALSE);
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
    if (frame->m_bCommandLineFile) {
        QString name = frame->m_szCommandLinePath;
        const QString ext = QFileInfo(name).suffix().toLower();
        static const QStringList sounds = {QStringLiteral("wav"), QStringLiteral("mp3"),
                                           QStringLiteral("wma"), QStringLiteral("flac"),
                                           QStringLiteral("cda")};
        if (sounds.contains(ext)) {
            if (!AskSaveChanges()) {
                frame->m_bCommandLineFile = 0;
                return;
            }
            OnSoundLoaded();
            if (OpenSoundFile(name, FALSE)) {
                if (ITransferPageLink* transfer = TransferPage())
                    transfer->SetCurrentFileNames(name);
                if (CSplitFrame* split = OwnFrame()) {
                    split->m_strSoundFileName = name;
                    split->setWindowTitle(name);
                }
                const uint32_t s = SecondsToSamples(start, static_cast<uint32_t>(m_nNominalRate));
                const uint32_t e = SecondsToSamples(end, static_cast<uint32_t>(m_nNominalRate));
                if (s == 0 && e == 0)
                    OnPlaySound();
                UpdateWindowTitle();
            } else {
                frame->m_bCommandLineFile = 0;
                return;
            }
        } else if (ext == u"qv2") {
            if (ITransferPageLink* transfer = TransferPage())
                transfer->OpenDataFileByPath(name);
        } else if (ext == u"alg" || ext == u"xml") {
            qv::QvMessageBox(QStringLiteral("Format not supported!\n%1").arg(name),
                             qv::MB_OK | qv::MB_ICONWARNING);
        }
    }
    frame->m_bCommandLineFile = 0;
    if (view)
        ShowPage(view->m_nPageAfterLoad);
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
    }
    m_audio.m_nValidFrames = frames;
    if (layer)
        layer->ResetLayerListPages();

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

    switch (m_audio.m_nSampleRate) {
    case 8000:
        m_audio.m_nFrameSize = 256, m_audio.m_nFrameSizeLog2 = 8;
        break;
    case 11025:
        m_audio.m_nFrameSize = 512, m_audio.m_nFrameSizeLog2 = 9;
        break;
    case 16000:
    case 22050:
    case 25000:
    case 32000:
        m_audio.m_nFrameSize = 1024, m_audio.m_nFrameSizeLog2 = 10;
        break;
    case 44100:
    case 48000:
    case 96000:
        m_audio.m_nFrameSize = 2048, m_audio.m_nFrameSizeLog2 = 11;
        break;
    default:
        break;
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
    if (IPlayPageLink* play = PlayPage()) {
        if (m_audio.m_nChannels == 1)
            play->EnableSlowControls();
        else
            play->DisableSlowControls();
    }
    SetModifiedFlag(FALSE);
    m_audio.m_nTrackingSelections = 0;
    // The whole sound's parameter record starts from the current analysis settings.
    m_audio.GetAnalysisParams(m_audio.m_globalSettings);
    if (ISpectroPageLink* spectro = SpectroPageLink())
        spectro->ReapplyFoAlignment();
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
    if (ITransferPageLink* transfer = TransferPage())
        transfer->SetTitleFlag(1);
}

// ---------------------------------------------------------------------------------------------
// The document's WAVE writer

void CQuavelonDoc::ReportWriteFailure(const QString& name, const QString& reason)
{
    m_strLastError = reason;
    qv::QvMessageBox(QStringLiteral("The file could not be saved:\n%1\n%2").arg(name, reason),
                     qv::MB_OK | qv::MB_ICONERROR);
}

BOOL CQuavelonDoc::BeginWaveWrite(const QString& name)
{
    if (m_hmmioWrite) {
        ReportWriteFailure(name, QStringLiteral("Another file is being written."));
        return FALSE;
    }
    m_wfxWrite = m_audio.GetWaveFormat();
    m_ckData = MMCKINFO();
    m_ckRiff = MMCKINFO();
    m_mmioWrite = MMIOINFO();
    m_nWriteResult = static_cast<int>(WaveFileCreate(name, &m_hmmioWrite, &m_wfxWrite, &m_ckData, &m_ckRiff));
    if (m_nWriteResult != 0) {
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
    m_strWriteName = name;
    return TRUE;
}

BOOL CQuavelonDoc::AppendWaveData(const uint8_t* data, uint32_t bytes)
{
    if (!m_hmmioWrite)
        return FALSE;
    uint32_t written = 0;
    m_nWriteResult =
        static_cast<int>(WaveFileWrite(m_hmmioWrite, bytes, data, &m_ckData, &written, &m_mmioWrite));
    if (m_nWriteResult != 0 || written != bytes) {
        if (m_nWriteResult == 0)
            m_nWriteResult = static_cast<int>(WAVEERR_CANNOTWRITE);
        return FALSE;
    }
    return TRUE;
}

BOOL CQuavelonDoc::EndWaveWrite(uint32_t sampleCount)
{
    if (!m_hmmioWrite)
        return FALSE;
    m_nWriteResult =
        static_cast<int>(WaveFileCloseWrite(&m_hmmioWrite, &m_ckData, &m_ckRiff, &m_mmioWrite, sampleCount));
    m_hmmioWrite = nullptr;
    if (m_nWriteResult != 0) {
        ReportWriteFailure(m_strWriteName, QStringLiteral("The file could not be completed (disk full or "
                                                          "not writable)."));
        return FALSE;
    }
    return TRUE;
}

void CQuavelonDoc::AbortWaveWrite()
{
    if (!m_hmmioWrite)
        return;
    // Closing with a failed write leaves any earlier file of that name as it was.
    WaveFileAbortWrite(&m_hmmioWrite);
    m_hmmioWrite = nullptr;
}

BOOL CQuavelonDoc::WriteFrames(const QString& name, uint32_t first, uint32_t count)
{
    m_strLastError.clear();
    const uint32_t width = m_audio.FrameWidth();
    const uint32_t frames = AllFrames();
    if (name.isEmpty()) {
        ReportWriteFailure(name, QStringLiteral("No file name."));
        return FALSE;
    }
    if (width == 0 || first > frames || count > frames - first) {
        ReportWriteFailure(name, QStringLiteral("The range lies outside the sound."));
        return FALSE;
    }
    if (!BeginWaveWrite(name))
        return FALSE;
    const uint32_t bytes = count * width;
    const uint8_t* data = m_audio.Samples();
    if (bytes > 0 && (!data || !AppendWaveData(data + static_cast<size_t>(first) * width, bytes))) {
        AbortWaveWrite();
        ReportWriteFailure(name, QStringLiteral("The samples could not be written (disk full?)."));
        return FALSE;
    }
    const uint32_t bytesPerSample = std::max<uint32_t>(m_wfxWrite.wBitsPerSample / 8, 1);
    return EndWaveWrite(bytes / bytesPerSample);
}

// ---------------------------------------------------------------------------------------------
// Saving

void CQuavelonDoc::OnFileSave()
{
    SaveSoundFile();
}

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
    if (!WriteFrames(name, 0, end))
        return;
    if (ITransferPageLink* transfer = TransferPage())
        transfer->PassFileNameToFilePage(name);
    m_strWaveFile = name;
    m_bSaveBesideSource = 0;
    TakeSavedNames(name, DataFileNameForSound(name));
}

void CQuavelonDoc::TakeSavedNames(const QString& sound, const QString& dataFile)
{
    m_strOpenedSound = sound;
    m_strOpenedDataFile = dataFile;
    if (CSplitFrame* split = OwnFrame()) {
        split->m_strSoundFileName = sound;
        split->setWindowTitle(sound);
    }
    if (ITransferPageLink* transfer = TransferPage())
        transfer->SetCurrentFileNameText(sound);
    UpdateWindowTitle();
}

void CQuavelonDoc::WriteWaveFile(const QString& path)
{
    CWaitCursor wait;
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    const int active = ActivePageIndex();
    ShowPage(PAGE_FILE);
    uint32_t begin = 0;
    uint32_t end = AllFrames();
    if (m_bSaveSelection) {
        if (CWaveView* layer = LayerView()) {
            layer->UpdateSelectionSamples();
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

BOOL CQuavelonDoc::SaveRangeDataFile(uint32_t begin, uint32_t end, const QString& name)
{
    m_bDataWriterMissing = false;
    m_strWaveFile = WithoutExtension(name) + QStringLiteral(".wav");
    ITransferPageLink* transfer = TransferPage();
    if (!InstalledDataFileWriter() && transfer && !name.isEmpty()) {
        // The Load Save page writes the data file.
        QString error;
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
    if (name.isEmpty() || !InstalledDataFileWriter()(*this, begin, end, name, error)) {
        ReportWriteFailure(name,
                           error.isEmpty() ? QStringLiteral("The data file could not be written.") : error);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CQuavelonDoc::SaveByTransferMode()
{
    ITransferPageLink* transfer = TransferPage();
    return SaveByMode(transfer ? transfer->TransferMode() : 0);
}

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
        begin = static_cast<uint32_t>(std::max(b, 0));
        end = static_cast<uint32_t>(std::max(e, 0));
    }
    const uint32_t frames = AllFrames();
    end = std::min(end, frames);
    begin = std::min(begin, end);
}

BOOL CQuavelonDoc::SaveByMode(int mode)
{
    m_bSaveCancelled = false;
    ITransferPageLink* transfer = TransferPage();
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

    switch (mode) {
    case 0:
    case 1: {
        if (mode == 0) {
            const QString chosen = AskFileName(waveDialog);
            if (chosen.isEmpty()) {
                m_bSaveCancelled = true;
                return FALSE;
            }
            a = ComposeRangeFileName(chosen);
        }
        a = ComposeRangeFileName(a);
        ok = SaveSampleRangeAsWave(0, all, a);
        if (ok && mode == 0)
            TakeSavedNames(a, DataFileNameForSound(a));
        break;
    }
    case 2: {
        const QString c =
            ComposeRangeFileName(WithoutExtension(a) + FormatSampleRange(begin, end, m_audio.m_nSampleRate) +
                                 QStringLiteral(".wav"));
        waveDialog.initialName = c;
        const QString chosen = AskFileName(waveDialog);
        if (chosen.isEmpty()) {
            m_bSaveCancelled = true;
            return FALSE;
        }
        ok = SaveSampleRangeAsWave(begin, end, chosen);
        break;
    }
    case 3:
    case 4: {
        if (mode == 3) {
            const QString chosen = AskFileName(dataDialog);
            if (chosen.isEmpty()) {
                m_bSaveCancelled = true;
                return FALSE;
            }
            b = ComposeRangeFileName(chosen);
            a = ComposeRangeFileName(WithoutExtension(b) + QStringLiteral(".wav"));
        }
        if (b.isEmpty()) {
            // A current name without an extension gives no data-file name: nothing is written.
            ReportWriteFailure(b, QStringLiteral("No file name."));
            return FALSE;
        }
        const bool dataOk = dataFile(0, all, b);
        a = ComposeRangeFileName(WithoutExtension(b) + QStringLiteral(".wav"));
        const bool waveOk = SaveSampleRangeAsWave(0, all, a);
        ok = dataOk && waveOk;
        if (!waveOk)
            SetModifiedFlag(TRUE);
        if (waveOk) {
            m_strWaveFile = a;
            if (m_bDataWriterMissing)
                SetModifiedFlag(FALSE);
            if (mode == 3)
                TakeSavedNames(a, b);
        }
        break;
    }
    case 5:
    case 6: {
        if (mode == 6 && a.isEmpty()) {
            ReportWriteFailure(a, QStringLiteral("No file name."));
            return FALSE;
        }
        QString w =
            ComposeRangeFileName(WithoutExtension(a) + FormatSampleRange(begin, end, m_audio.m_nSampleRate) +
                                 QStringLiteral(".qv2"));
        if (mode == 5) {
            dataDialog.initialName = w;
            w = AskFileName(dataDialog);
            if (w.isEmpty()) {
                m_bSaveCancelled = true;
                return FALSE;
            }
        }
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
    if (transfer)
        transfer->PassFileNameToFilePage(a);
    return ok ? TRUE : FALSE;
}

BOOL CQuavelonDoc::StartModelWave(const QString& path)
{
    m_strLastError.clear();
    return BeginWaveWrite(path);
}

uint32_t CQuavelonDoc::WriteModelChunk(const uint8_t* block, uint32_t frames)
{
    const uint32_t bytes = frames * m_audio.FrameWidth();
    if (!block || !AppendWaveData(block, bytes))
        return 0;
    return bytes;
}

BOOL CQuavelonDoc::FinishModelChunk(uint32_t totalBytes)
{
    const uint32_t bytesPerSample = std::max<uint32_t>(m_wfxWrite.wBitsPerSample / 8, 1);
    return EndWaveWrite(totalBytes / bytesPerSample);
}

QString CQuavelonDoc::ReportContent(const QString& text, const QDateTime& when)
{
    const QString stamp =
        QLocale::c().toString(when, QStringLiteral("dddd, MMMM dd, yyyy 'time' HH'h' mm'm' ss's'"));
    return QStringLiteral("Quavelux  ") + stamp + QStringLiteral(" \r\n\r\n") + text;
}

void CQuavelonDoc::SaveTextReport(const QString& text)
{
    CSplitFrame* split = OwnFrame();
    QString proposed = split ? split->windowTitle() : QString();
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
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        ReportWriteFailure(name, file.errorString());
}

// ---------------------------------------------------------------------------------------------
// Document commands

bool CQuavelonDoc::OnCommand(int id)
{
    // The document's own File commands; every other command is registered by its subsystem.
    switch (id) {
    case ID_FILE_OPEN:
        OnFileOpen();
        return true;
    case ID_FILE_SAVE:
        OnFileSave();
        return true;
    case ID_FILE_SAVE_AS:
        OnFileSaveAs();
        return true;
    default:
        return false;
    }
}

void CQuavelonDoc::OnPlaySound()
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    ShowPage(PAGE_PLAY);
    if (m_audio.m_nValidFrames == 0)
        return;
    IPlayPageLink* play = PlayPage();
    if (play)
        play->DisableSlowControls();
    // This system plays no sound from here: the slow-playback controls are given back at once.
    if (play)
        play->EnableSlowControls();
}

void CQuavelonDoc::OnSynthesis()
{
    if (!GetMainFrame())
        return;
    if (ActivePageIndex() != PAGE_SYNTHE)
        ShowPage(PAGE_SYNTHE);
}

void CQuavelonDoc::ZoomOutStep()
{
    if (!GetMainFrame())
        return;
    if (CWaveView* layer = LayerView())
        layer->ZoomByLine(-1);
    if (CQuavelonView* view = AnalysisView())
        view->RefreshPane();
}

void CQuavelonDoc::ZoomInStep()
{
    if (!GetMainFrame())
        return;
    if (CWaveView* layer = LayerView())
        layer->ZoomByLine(1);
    if (CQuavelonView* view = AnalysisView())
        view->RefreshPane();
}

void CQuavelonDoc::ScrollLeftStep()
{
    if (!GetMainFrame())
        return;
    if (CWaveView* layer = LayerView())
        layer->ScrollTimeByLine(-1);
    if (CQuavelonView* view = AnalysisView())
        view->RefreshPane();
}

void CQuavelonDoc::ScrollRightStep()
{
    if (!GetMainFrame())
        return;
    if (CWaveView* layer = LayerView())
        layer->ScrollTimeByLine(1);
    if (CQuavelonView* view = AnalysisView())
        view->RefreshPane();
}

void CQuavelonDoc::PlayDisplayedRange()
{
    if (!GetMainFrame())
        return;
    // The page is shown as after a play.
    ShowPage(PAGE_SPECTRO);
}

void CQuavelonDoc::SetDisplayRangeSeconds(double a, double b)
{
    if (!GetMainFrame())
        return;
    CWaveView* layer = LayerView();
    if (!layer)
        return;
    const uint32_t rate = m_audio.m_nSampleRate;
    const uint32_t frames = AllFrames();
    const auto toSample = [rate](double seconds) {
        const double s = seconds * rate;
        return s <= 0.0 ? 0u : s >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(s);
    };
    const uint32_t begin = std::min(toSample(a), frames);
    const uint32_t end = std::min(toSample(b), frames);
    if (end < begin)
        return;
    layer->m_nShownBegin = begin;
    layer->m_nShownEnd = end;
    layer->m_nShownWidth = end - begin;
    layer->ScrollToSample(static_cast<int>(begin));
    if (CQuavelonView* view = AnalysisView())
        view->RefreshPane();
}

void CQuavelonDoc::RedrawActiveFrame()
{
    if (!GetMainFrame())
        return;
    if (CSplitFrame* split = OwnFrame())
        split->RedrawPanes();
}
