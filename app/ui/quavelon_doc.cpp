// The document: its lifetime, its file dialogs and the frame it lives in. Opening, saving and the
// document's commands are in quavelon_doc_open.cpp, quavelon_doc_save.cpp and quavelon_doc_commands.cpp.
#include "app/ui/quavelon_doc.h"
#include "app/ui/file_dialog_title.h"
#include "app/ui/quavelon_doc_files.h"
#include "platform/ui/wait_cursor.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QTimer>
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

// The chooser lives in a function-local static, built on first use and returned by reference, so
// SetFileDialogChooser can replace it in place and AskFileName can test whether one is set.
DocFileDialogChooser& Chooser()
{
    static DocFileDialogChooser chooser;
    return chooser;
}

} // namespace

namespace {

// What a document held when it was last seen unmodified. The sound is kept only as a hash, while
// the layers are kept whole because they are compared directly.
struct CleanState {
    // The sample revision soundPrint was computed at. While it still matches, NoteCleanState need
    // not hash the samples again.
    uint64_t revision = 0;
    uint64_t soundPrint = 0;
    CLayerBank layers;
};

// Keyed by the document's address, which is never dereferenced through the map. An entry must go
// when its document does, or a later document allocated at the same address would inherit it.
QHash<const CQuavelonDoc*, CleanState>& CleanStates()
{
    static QHash<const CQuavelonDoc*, CleanState> states;
    return states;
}

// The sound's format and the bytes of its valid frames.
uint64_t SoundPrint(const CAudioBuffer& a)
{
    // The format is hashed along with the samples, so the same bytes at another rate or channel
    // count count as a different sound. With no samples, the format alone makes the print.
    size_t h = qHashMulti(0, a.m_nValidFrames, a.m_nChannels, a.m_nBytesPerSample, a.m_nSampleRate);
    // Widened before multiplying: 2^30 frames of 4 bytes make 2^32 bytes, which would wrap to 0 in
    // 32 bits.
    const uint64_t bytes = uint64_t(a.m_nValidFrames) * a.FrameWidth();
    if (a.Samples() && bytes > 0)
        h = qHashBits(a.Samples(), size_t(bytes), h);
    return uint64_t(h);
}

} // namespace

// Callers must make sure the document is unmodified, since this does not check. Noting a modified
// one would make its changes look like the clean state.
void qv::doc_files::NoteCleanState(const CQuavelonDoc& doc)
{
    const CAudioBuffer& a = doc.m_audio;
    auto it = CleanStates().find(&doc);
    if (it == CleanStates().end()) {
        it = CleanStates().insert(&doc, CleanState());
        it->revision = a.GetSampleRevision();
        it->soundPrint = SoundPrint(a);
    } else if (it->revision != a.GetSampleRevision()) {
        // The samples are read again only when they changed since the last look.
        it->revision = a.GetSampleRevision();
        it->soundPrint = SoundPrint(a);
    }
    // The layers are compared in full on each call, and copied only when they differ.
    if (!(it->layers == a.LayerTables))
        it->layers = a.LayerTables;
}

// Until the state is noted again, ChangesQuestion treats the document as never seen unmodified and
// names the sound as changed.
void qv::doc_files::ForgetCleanState(const CQuavelonDoc& doc)
{
    CleanStates().remove(&doc);
}

// Can be called again for the same document, as OnNewDocument does: the named child timer shows
// that a watch is already running.
void qv::doc_files::WatchCleanState(CQuavelonDoc& doc)
{
    if (doc.findChild<QTimer*>(QStringLiteral("CleanStateWatch"), Qt::FindDirectChildrenOnly))
        return;
    auto* watch = new QTimer(&doc);
    watch->setObjectName(QStringLiteral("CleanStateWatch"));
    watch->setInterval(400);
    // Once the modified flag is set the snapshot stops following the document, so it keeps the
    // last clean state for ChangesQuestion to compare with. A change made without setting the flag
    // is absorbed at the next tick.
    QObject::connect(watch, &QTimer::timeout, &doc, [&doc] {
        if (!doc.IsModified())
            NoteCleanState(doc);
    });
    // destroyed is emitted from the QObject destructor, when the CQuavelonDoc part is already
    // gone, so the handler uses only the address as a key.
    const CQuavelonDoc* key = &doc;
    QObject::connect(&doc, &QObject::destroyed, [key] { CleanStates().remove(key); });
    watch->start();
}

// Works out what changed by comparing contents, not revisions: samples edited and then put back to
// the same bytes do not count as a changed sound. If neither the sound nor the layers differ, the
// change must lie in the other data, which the last wording covers.
QString qv::doc_files::ChangesQuestion(const CQuavelonDoc& doc, const QString& name)
{
    const auto it = CleanStates().constFind(&doc);
    // Never seen unmodified: what changed is not known.
    const bool known = it != CleanStates().constEnd();
    const bool sound = !known || SoundPrint(doc.m_audio) != it->soundPrint;
    const bool layers = known && !(doc.m_audio.LayerTables == it->layers);
    QString what;
    if (sound && layers)
        what = QStringLiteral("The sound %1 and its layers have been modified.");
    else if (sound)
        what = QStringLiteral("The sound %1 has been modified.");
    else if (layers)
        what = QStringLiteral("The layers of %1 have been modified (the sound is unchanged).");
    else
        what = QStringLiteral("The data drawn over %1 (marks, curves or annotations) has been modified "
                              "(the sound and the layers are unchanged).");
    return what.arg(name) + QStringLiteral("\nDo you want to save the changes?");
}

DataFileWriter& qv::doc_files::InstalledDataFileWriter()
{
    static DataFileWriter writer;
    return writer;
}

using qv::doc_files::InstalledDataFileWriter;

CQuavelonDoc::CQuavelonDoc(QObject* parent) : QObject(parent) {}

CQuavelonDoc::~CQuavelonDoc()
{
    // A non-null handle means a WAVE write was begun and not ended.
    if (m_hmmioWrite)
        AbortWaveWrite();
    // The sound devices stop before the sound goes, and the document's parts (its playback among
    // them) go while the members they refer to still exist: QObject would delete them only after.
    m_audio.StopSoundDevices();
    // The list is read afresh on each pass because deleting a child removes it from children(),
    // which would invalidate an iterator.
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
        // A stored rate of 0 becomes 1 and one of 5000000 becomes 1000000, so the sampling rates
        // read here are never zero or negative.
        return std::clamp(
            qv::Profile::GetInt(QString::fromLatin1(section), QString::fromLatin1(key), defaultValue), low,
            high);
    };
    // The fallback is m_nClockDefault, so that member has to be reset first.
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
    // Unlike the rates, the offset may be negative, so its range is symmetric around 0.
    m_nSignalOffset = bounded("Transfer", "OffsetSubglottal", 322, -kMaxSignalRate, kMaxSignalRate);
    m_bSignalInverted = bounded("Transfer", "SubglottalDataInverted", 1, 0, 1);
    // The member's current value is passed as the default, not a fixed text.
    m_strElectrode =
        qv::Profile::GetString(QStringLiteral("EEG"), QStringLiteral("Electrode"), m_strElectrode);
    m_nSignalImportMode = 4;
    m_nEegChannels = 64;
    // Hooks run in the order they were added, after the resets above, so they see the new
    // document's values.
    for (const NewDocumentHook& hook : NewDocumentHooks())
        hook(*this);
    // Cleared after the hooks, so that a hook which sets the flag does not leave a new document
    // modified. The clean state is then noted at once instead of at the first timer tick.
    m_bModified = false;
    qv::doc_files::NoteCleanState(*this);
    qv::doc_files::WatchCleanState(*this);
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

// A function-local static, so a hook can be added even while other files' static objects are still
// being built.
std::vector<CQuavelonDoc::NewDocumentHook>& CQuavelonDoc::NewDocumentHooks()
{
    static std::vector<NewDocumentHook> hooks;
    return hooks;
}

void CQuavelonDoc::AddNewDocumentHook(NewDocumentHook hook)
{
    // An empty hook is dropped because calling an empty std::function throws. Duplicates are not
    // detected: a hook added twice runs twice.
    if (hook)
        NewDocumentHooks().push_back(std::move(hook));
}

QString CQuavelonDoc::QtFilterFromProgramFilter(const QString& filter)
{
    // "Desc |pattern|Desc2 |pattern2||" -> "Desc (pattern);;Desc2 (pattern2)"
    const QStringList parts = filter.split(u'|');
    QStringList out;
    // Parts are taken in pairs, and a last part without a partner is ignored. "Sound (*.wav)
    // |*.wav;*.mp3||" splits into "Sound (*.wav) ", "*.wav;*.mp3", "" and "", and gives "Sound
    // (*.wav *.mp3)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString desc = parts[i].trimmed();
        QString pattern = parts[i + 1];
        // The closing "||" produces this empty pair, which ends the list.
        if (desc.isEmpty() && pattern.isEmpty())
            break;
        // Qt separates the patterns of one filter by spaces, not semicolons.
        pattern.replace(u';', u' ');
        QString name = desc;
        const qsizetype paren = name.indexOf(u'(');
        // The description's own parenthesis is cut off so that the result has a single pattern
        // group. A description that starts with a parenthesis is kept, as cutting it would leave
        // no name.
        if (paren > 0)
            name = name.left(paren).trimmed();
        out << QStringLiteral("%1 (%2)").arg(name, pattern.simplified());
    }
    return out.join(QStringLiteral(";;"));
}

namespace {
DocFileDialogRequest FileRequest(bool save, const QString& extension, const QString& filter,
                                 const QString& initialName)
{
    DocFileDialogRequest request;
    request.save = save;
    request.defaultExtension = extension;
    request.filter = filter;
    request.initialName = initialName;
    return request;
}
} // namespace

QString CQuavelonDoc::AskSaveName(const QString& extension, const QString& filter, const QString& initialName)
{
    return AskFileName(FileRequest(true, extension, filter, initialName));
}

QString CQuavelonDoc::AskOpenName(const QString& extension, const QString& filter, const QString& initialName)
{
    return AskFileName(FileRequest(false, extension, filter, initialName));
}

namespace {
QString& CurrentFileDialogTitle()
{
    static QString title;
    return title;
}
} // namespace

// Sets the dialog title for the lifetime of this object. The former title is saved before it is
// replaced, so nested objects restore correctly when destroyed in reverse order.
CFileDialogTitle::CFileDialogTitle(const QString& title) : m_previous(CurrentFileDialogTitle())
{
    CurrentFileDialogTitle() = title;
}

CFileDialogTitle::~CFileDialogTitle()
{
    CurrentFileDialogTitle() = m_previous;
}

QString FileDialogTitle()
{
    return CurrentFileDialogTitle();
}

QString CQuavelonDoc::AskFileName(const DocFileDialogRequest& request)
{
    // An installed chooser gets the request as it stands, with the filter still in the program's
    // own form.
    if (Chooser())
        return Chooser()(request);
    QWidget* parent = GetMainFrame();
    const QString filter = QtFilterFromProgramFilter(request.filter);
    QString path;
    if (request.save) {
        // Built by hand because the static getSaveFileName takes no default suffix, which is what
        // completes a name typed without an extension.
        QFileDialog dialog(parent, FileDialogTitle(), request.initialName, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(request.defaultExtension);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().first();
    } else {
        path = QFileDialog::getOpenFileName(parent, FileDialogTitle(), request.initialName, filter);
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
    // Only the file name is matched without case; the folder must exist as written.
    // "/data/Song.WAV" can find "/data/song.wav", but a misspelt "/Data" is returned unchanged. If
    // several names match, the first listed wins.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries)
        if (entry.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return path;
}

QString CQuavelonDoc::DataFileNameForSound(const QString& path)
{
    const QFileInfo info(path);
    // The comparison is case-sensitive, so "a.WAV" comes back unchanged and the result is not
    // always a "qv2" name.
    if (info.suffix() != u"wav")
        return path;
    // Only the last three characters go, and the dot stays: "take.1.wav" becomes "take.1.qv2".
    return path.left(path.size() - 3) + QStringLiteral("qv2");
}

QString CQuavelonDoc::MediaPassword()
{
    // The key of the program's enciphered media: the one the Load/Save page enciphers with, so that
    // the files it writes open here. It is never shown or logged.
    return qv::FileCipherPassword();
}

// Searched for on each call rather than stored, so no frame pointer can go stale here. Callers
// must expect null, as AnalysisView and LayerView do.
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
    // Counts whole frames only: 10 recorded bytes at a width of 4 give 2. A width of 0 gives 0
    // instead of a division by zero.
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
    // Without a main frame the result is -1, so check it before using it as an index.
    return frame ? frame->GetActivePageIndex() : -1;
}
