// The Load Save page's import buttons for other annotation formats.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <utility>

#include "app/ui/active_panes.h"
#include "app/ui/file_dialog_title.h"
#include "app/ui/imported_layers.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/links/avi_link.h"
#include "app/ui/links/file_link.h"
#include "app/ui/links/follow_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/shell_registry.h"
#include "app/ui/split_frame.h"
#include "corpus/corpus_paths.h"
#include "corpus/json_annotation.h"
#include "corpus/transcription_imports.h"
#include "datafiles/ui/page_transfer.h"
#include "datafiles/ui/sound_for_import.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/wave_view.h"
#include "platform/message_box.h"
#include "platform/ui/wait_cursor.h"

namespace {

// The whole file's bytes; false (after a message) when it cannot be read.
bool ReadWholeFile(const QString& path, QByteArray& bytes)
{
    QString error;
    if (CTranscriptionImports::ReadFileBytes(path, bytes, error))
        return true;
    qv::QvMessageBox(error, qv::MB_OK | qv::MB_ICONWARNING);
    return false;
}

bool ReadTextFile(const QString& path, QString& text)
{
    QByteArray bytes;
    if (!ReadWholeFile(path, bytes))
        return false;
    text = CTranscriptionImports::DecodeTextBytes(bytes);
    return true;
}

void ShowReadError(const QString& path, const QString& error)
{
    qv::QvMessageBox(QStringLiteral("%1\n%2").arg(path, error), qv::MB_OK | qv::MB_ICONWARNING);
}

// The length of the active document's sound less 0.1 s: imported times must stay below it.
double ImportTimeLimit(const CQuavelonDoc& doc)
{
    const CAudioBuffer& audio = doc.m_audio;
    return (audio.m_nSampleRate ? double(audio.m_nValidFrames) / audio.m_nSampleRate : 0.0) - 0.1;
}

// The sound's path with its last three characters replaced: "talk.wav" and "mp3.tsv" give
// "talk.mp3.tsv".
QString CompanionName(const QString& soundPath, const QString& tail)
{
    return soundPath.isEmpty() ? QString()
                               : soundPath.left(std::max<qsizetype>(0, soundPath.size() - 3)) + tail;
}

QString AskImportFile(const QString& extension, const QString& initialName, const QString& filter)
{
    return CQuavelonDoc::AskOpenName(extension, filter, initialName);
}

// Whether path names the sound the document holds already: an import of layers for that sound
// leaves it as it is, instead of opening it again (which asks to save the document first).
bool IsLoadedSound(const CQuavelonDoc& doc, const QString& path)
{
    if (doc.m_audio.m_nValidFrames == 0 || doc.m_strWaveFile.isEmpty())
        return false;
    const QFileInfo loaded(doc.m_strWaveFile), wanted(path);
    return loaded.exists() && wanted.exists() && loaded.canonicalFilePath() == wanted.canonicalFilePath();
}

void ShowImportedFile(const QString& path)
{
    if (GetMainFrame())
        if (auto* files = Link<IFilePageLink>())
            files->SelectFileInTree(path);
}

// How a transcription import puts what it read into the document.
struct ImportStyle {
    bool showAllLayers = false; // every layer kept for text entry and shown
    bool resort = true;         // the layers sorted by start time
};
using TranscriptionParser = std::function<QString(const QStringList& texts, double limit, CLayerBank& tables,
                                                  TRANSCRIPTIONREAD& read)>;

// The steps every transcription import shares: the files' texts, the reader on a copy of the active
// document's layers, a message for a refused file, then beforeApply (false stops) and the layers put
// into the document. Returns the number of layers read, 0 when nothing was.
int RunTranscriptionImport(
    CPageTransfer& page, const QStringList& paths, ImportStyle style, const TranscriptionParser& parse,
    const std::function<bool(CQuavelonDoc&, const TRANSCRIPTIONREAD&)>& beforeApply = {})
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* pane = GetActiveLayerView();
    if (!doc || !pane || paths.isEmpty() || paths.contains(QString()))
        return 0;
    CWaitCursor wait;
    QStringList texts;
    for (const QString& path : paths) {
        if (!ReadTextFile(path, texts.emplace_back()))
            return 0;
    }
    CLayerBank tables = doc->m_audio.LayerTables;
    TRANSCRIPTIONREAD read;
    if (const QString error = parse(texts, ImportTimeLimit(*doc), tables, read); !error.isEmpty()) {
        ShowReadError(paths.front(), error);
        return 0;
    }
    if (beforeApply && !beforeApply(*doc, read))
        return 0;
    // The aligned text is built by the conventions of the corpus the file comes from.
    if (auto* align = GetMainFrame() ? Link<IAlignPageLink>() : nullptr)
        align->SetCorpusDialectFromName(paths.front());
    if (style.showAllLayers)
        for (LAYERPROPERTIES& layer : pane->m_layers)
            layer.Rank = layer.View = 1;
    page.ApplyImportedLayers(std::move(tables), read.m_aNames, read.m_nLayerCount, false, style.resort);
    return std::max(read.m_nLayerCount, 1);
}

} // namespace

void CPageTransfer::PrepareAlignPageForImport()
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    frame->SetActivePage(PAGE_ALIGN);
    if (auto* align = Link<IAlignModeLink>()) {
        align->SetAlignMode(1);
        align->ClearConcordanceResults();
    }
    frame->SetActivePage(PAGE_FILE);
}

void CPageTransfer::TurnVideoSoundOff()
{
    if (GetMainFrame())
        if (auto* avi = Link<IAviPageLink>())
            avi->SetVideoSound(0);
}

std::function<void()> CPageTransfer::ImportHandler(int id)
{
    switch (id) {
    case 3163:
        return [this] { OnImportJsonAnnotation(); };
    case 1670:
        return [this] { OnLoadTranscriber(); };
    case 2470:
        return [this] { OnImportContextTsv(); };
    case 1677:
        return [this] { OnImportContextAlg(); };
    case 1678:
        return [this] { OnImportPfc(); };
    case 2469:
        return [this] { OnImportSantaBarbara(); };
    default:
        return [] { CommandNotImplemented(); };
    }
}

void CPageTransfer::OnImportJsonAnnotation()
{
    PrepareAlignPageForImport();
    const QString path = CQuavelonDoc::AskOpenName(
        QStringLiteral("json"), QStringLiteral("json Files (*.json) |*.json|All Files (*.*) |*.*||"));
    if (!path.isEmpty()) {
        CWaitCursor wait;
        if (CMainFrame* frame = GetMainFrame(); frame && !GetActiveQuavelonDoc())
            frame->OpenSplitFrame();
        ImportJsonAnnotation(path, CtrlHeld());
    }
    TurnVideoSoundOff();
}

int CPageTransfer::ImportJsonAnnotation(const QString& path, bool askTiers)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc || !GetActiveLayerView() || path.isEmpty())
        return 0;
    QByteArray bytes;
    if (!ReadWholeFile(path, bytes))
        return 0;
    const QString text = CJsonAnnotation::DecodeFileBytes(bytes);
    m_strCorpusFolder = QFileInfo(path).absolutePath() + u'/';

    CLayerBank tables = doc->m_audio.LayerTables;
    JSONANNOTATIONREAD read;
    const QString error = CJsonAnnotation::ParseJsonAnnotation(text, tables, m_bAddToLayer != 0, read);
    if (!error.isEmpty()) {
        ShowReadError(path, error);
        return 0;
    }

    // The sound the file annotates, beside it.
    if (!read.m_strSoundName.isEmpty()) {
        // The sound is looked for only inside the annotation file's folder.
        QString sound = corpus::PathInsideFolder(m_strCorpusFolder, read.m_strSoundName);
        if (sound.isEmpty()) {
            ShowReadError(path, corpus::UnsafeNameMessage(read.m_strSoundName));
            return 0;
        }
        sound = CQuavelonDoc::ResolvePathCase(sound);
        if (QFileInfo(sound).isFile() && !IsLoadedSound(*doc, sound) && !doc->OpenSoundByPath(sound))
            return 0;
    }
    if (auto* align = GetMainFrame() ? Link<IAlignPageLink>() : nullptr)
        align->SetCorpusDialectFromName(path);
    ApplyImportedLayers(std::move(tables), read.m_aNames, read.m_nLayerCount, askTiers, true);
    // The window keeps naming its sound (its title, the question before it closes), not the JSON file.
    return read.m_nLayerCount;
}

void CPageTransfer::ApplyImportedLayers(CLayerBank&& tables, std::span<const LAYERNAMES> names,
                                        int layerCount, bool askTiers, bool resort)
{
    IMPORTLAYERSTYLE style;
    style.resort = resort;
    if (askTiers)
        style.afterNames = [](CWaveView& pane, int n) { AskTiersToRetain(pane, n); };
    ApplyImportedLayersToActiveDocument(std::move(tables), names, layerCount, style);
}

bool CPageTransfer::AskSoundForImport(QString& soundPath)
{
    return ::AskSoundForImport(soundPath, QString());
}

bool AskSoundForImport(QString& soundPath, const QString& kind, const QStringList& notSoundSuffixes)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc) {
        CMainFrame* frame = GetMainFrame();
        if (!frame || !frame->OpenSplitFrame() || !(doc = GetActiveQuavelonDoc()))
            return false;
    }
    const bool soundLoaded = doc->m_audio.m_nValidFrames > 0;
    // The dialog says what it asks for, and proposes the sound already loaded.
    DocFileDialogRequest request;
    request.defaultExtension = QStringLiteral("wav");
    request.filter = QStringLiteral("Sound files (*.wav) |*.wav|All Files (*.*) |*.*||");
    if (soundLoaded)
        request.initialName = doc->m_strWaveFile;
    {
        const CFileDialogTitle title(kind.isEmpty() ? QStringLiteral("Open the sound of the file to import")
                                                    : QStringLiteral("Open the sound of the %1").arg(kind));
        soundPath = CQuavelonDoc::AskFileName(request);
    }
    if (soundPath.isEmpty()) {
        if (!soundLoaded)
            return false;
        if (qv::QvMessageBox(QStringLiteral("Do you want to use the sound file already loaded?"),
                             qv::MB_YESNO | qv::MB_ICONQUESTION) != qv::IDYES)
            return false;
        soundPath = doc->m_strWaveFile;
        return true;
    }
    const QFileInfo chosen(soundPath);
    // For an import that names its own file (a TextGrid), the sound already loaded, chosen again, is
    // kept as it is, not read again (which would ask to save its changes).
    if (!notSoundSuffixes.isEmpty() && soundLoaded && !doc->m_strWaveFile.isEmpty() &&
        QFileInfo(doc->m_strWaveFile) == chosen)
        return true;
    // The import's own file chosen in place of its sound is refused: it is not opened as a sound, and
    // the document and the window stay as they were.
    if (notSoundSuffixes.contains(chosen.suffix().toLower())) {
        qv::QvMessageBox(QStringLiteral("%1\nis not a sound file.\nPlease choose the sound of the %2 first: the "
                                        "%2 itself is asked for next.")
                             .arg(QDir::toNativeSeparators(soundPath), kind),
                         qv::MB_OK | qv::MB_ICONWARNING);
        soundPath.clear();
        return false;
    }
    return doc->OpenSoundByPath(soundPath) != FALSE;
}

// ---- Transcriber ----

void CPageTransfer::OnLoadTranscriber()
{
    PrepareAlignPageForImport();
    const QString path =
        AskImportFile(QStringLiteral("txt"), QString(),
                      QStringLiteral("Transcriber Files (*.trs) |*.trs|Transcriber Text Files "
                                     "(*.trs.txt) |*.trs.txt|Transcriber Files (*.tag) |*.tag|All Files "
                                     "(*.*) |*.*||"));
    if (!path.isEmpty()) {
        if (CMainFrame* frame = GetMainFrame(); frame && !GetActiveQuavelonDoc())
            frame->OpenSplitFrame();
        if (ImportTranscriber(path) > 0)
            ShowImportedFile(path);
    }
    TurnVideoSoundOff();
}

int CPageTransfer::ImportTranscriber(const QString& path)
{
    // A name holding ".tag" is an annotation graph; any other is read as a ".trs" transcription.
    const bool graph = path.contains(QStringLiteral(".tag"));
    const auto parse = [graph](const QStringList& texts, double, CLayerBank& tables, TRANSCRIPTIONREAD& read) {
        return graph ? CTranscriptionImports::ParseTranscriberTag(texts.front(), tables, read)
                     : CTranscriptionImports::ParseTranscriber(texts.front(), tables, read);
    };
    // The media the file names, beside it, loaded through the media loader with its section: a graph
    // names the whole file; a transcription names a stem whose WAVE file, else MP3 file, is taken.
    const auto openMedia = [this, &path, graph](CQuavelonDoc& doc, const TRANSCRIPTIONREAD& read) {
        if (!read.m_bMediaNamed)
            return true;
        const QString stem = corpus::PathInsideFolder(QFileInfo(path).absolutePath(), read.m_strMediaName);
        const QStringList extensions =
            graph ? QStringList{QString()} : QStringList{QStringLiteral(".wav"), QStringLiteral(".mp3")};
        for (const QString& extension : extensions) {
            QString media = CQuavelonDoc::ResolvePathCase(stem + extension);
            if (stem.isEmpty() || !QFileInfo(media).isFile())
                continue;
            if (IsLoadedSound(doc, media))
                return true;
            // The media file is there: the document's changes are saved or discarded before it
            // replaces the sound, and Cancel ends the import quietly, nothing changed (the file
            // was found, so "Media file not found!" would be untrue).
            const bool joins = m_bConcatenate && doc.m_audio.m_nValidFrames > 0;
            if (!joins && !m_bReplaceAsked && !doc.AskSaveChanges())
                return false;
            const int asked = std::exchange(m_bReplaceAsked, 1);
            const bool loaded = LoadSoundFile(TRUE, media) && OnLoadSection();
            m_bReplaceAsked = asked;
            if (loaded)
                return true;
        }
        qv::QvMessageBox(QStringLiteral("Media file not found!"), qv::MB_OK | qv::MB_ICONWARNING);
        return false;
    };
    const int layers = RunTranscriptionImport(*this, {path}, {}, parse, openMedia);
    // New segments of the graph's layers are numbered from 1 again.
    if (graph && layers > 0)
        if (CWaveView* pane = GetActiveLayerView())
            pane->m_nSegmentCounter = 1;
    return layers;
}

// ---- Context text, PFC ----

bool CPageTransfer::AskRetainTier(const QString& name)
{
    for (const auto& [tier, answer] : m_aTierChoices)
        if (tier == name)
            return answer != 0;
    int answer = 1;
    if (!m_bKeepAllTiers && !name.contains(QStringLiteral("word"))) {
        switch (qv::QvMessageBox(
            QStringLiteral("Do you want to retain tier '%1' for text entry?\nCancel to select all tiers")
                .arg(name),
            qv::MB_YESNOCANCEL | qv::MB_ICONQUESTION)) {
        case qv::IDNO:
            answer = 0;
            break;
        case qv::IDCANCEL:
            m_bKeepAllTiers = 1;
            break;
        default:
            break;
        }
    }
    m_aTierChoices.emplace_back(name, answer);
    return answer != 0;
}

void CPageTransfer::OnImportContextTsv()
{
    PrepareAlignPageForImport();
    QString sound;
    if (!::AskSoundForImport(sound, QStringLiteral("context text (TSV)")))
        return;
    const QString path =
        AskImportFile(QStringLiteral("tsv"), CompanionName(sound, QStringLiteral("mp3.tsv")),
                      QStringLiteral("Context Text Files (*.tsv) |*.tsv;|All Files (*.*) |*.*||"));
    if (!path.isEmpty() && ImportContextTsv(path) > 0)
        ShowImportedFile(path);
    TurnVideoSoundOff();
}

void CPageTransfer::OnImportContextAlg()
{
    PrepareAlignPageForImport();
    QString sound;
    if (!::AskSoundForImport(sound, QStringLiteral("context text (TXT)")))
        return;
    const QString txt =
        AskImportFile(QStringLiteral("txt"), CompanionName(sound, QStringLiteral("txt")),
                      QStringLiteral("Context Text Files (*.txt) |*.txt;|All Files (*.*) |*.*||"));
    const QString alg =
        txt.isEmpty() ? QString()
                      : AskImportFile(QStringLiteral("alg"), CompanionName(sound, QStringLiteral("alg")),
                                      QStringLiteral("Context Align Files (*.alg) |*.alg;|All Files (*.*) |*.*||"));
    if (!alg.isEmpty() && ImportContextText(txt, alg) > 0)
        ShowImportedFile(txt);
    TurnVideoSoundOff();
}

void CPageTransfer::OnImportPfc()
{
    PrepareAlignPageForImport();
    QString sound;
    if (!::AskSoundForImport(sound, QStringLiteral("PFC transcription")))
        return;
    const QString path =
        AskImportFile(QStringLiteral("txt"), CompanionName(sound, QStringLiteral("txt")),
                      QStringLiteral("PFC Text Files (*.txt) |*.txt;|All Files (*.*) |*.*||"));
    if (!path.isEmpty() && ImportPfcText(path) > 0)
        ShowImportedFile(path);
    TurnVideoSoundOff();
}

int CPageTransfer::ImportContextTsv(const QString& path)
{
    const auto parse = [](const QStringList& texts, double limit, CLayerBank& tables,
                          TRANSCRIPTIONREAD& read) {
        return CTranscriptionImports::ParseContextTsv(texts.front(), limit, tables, read);
    };
    return RunTranscriptionImport(*this, {path}, {.showAllLayers = true}, parse);
}

int CPageTransfer::ImportContextText(const QString& txtPath, const QString& algPath)
{
    const auto parse = [this](const QStringList& texts, double limit, CLayerBank& tables,
                              TRANSCRIPTIONREAD& read) {
        return CTranscriptionImports::ParseContextText(
            texts[0], texts[1], limit, tables, read,
            [this](const QString& code) { return !CtrlHeld() || AskRetainTier(code); });
    };
    return RunTranscriptionImport(*this, {txtPath, algPath}, {.showAllLayers = true}, parse);
}

int CPageTransfer::ImportPfcText(const QString& path)
{
    const auto parse = [](const QStringList& texts, double limit, CLayerBank& tables,
                          TRANSCRIPTIONREAD& read) {
        return CTranscriptionImports::ParsePfcText(texts.front(), limit, tables, read);
    };
    return RunTranscriptionImport(*this, {path}, {.showAllLayers = true}, parse);
}

// ---- Santa Barbara ----

void CPageTransfer::OnImportSantaBarbara()
{
    if (CMainFrame* frame = GetMainFrame())
        frame->SetActivePage(PAGE_TRANSFER);
    // The document's signal input kind: 4, as for a multi-channel signal import.
    if (CQuavelonDoc* doc = GetActiveQuavelonDoc())
        doc->m_nSignalImportMode = 4;
    QString sound;
    if (!::AskSoundForImport(sound, QStringLiteral("Santa Barbara transcription")))
        return;
    const QString path =
        AskImportFile(QStringLiteral("trn"), QString(),
                      QStringLiteral("Santa Barbara Files (*.trn) |*.trn|All Files (*.*) |*.*||"));
    if (!path.isEmpty())
        ImportSantaBarbara(path);
}

int CPageTransfer::ImportSantaBarbara(const QString& path)
{
    const auto parse = [](const QStringList& texts, double, CLayerBank& tables, TRANSCRIPTIONREAD& read) {
        return CTranscriptionImports::ParseSantaBarbara(texts.front(), tables, read);
    };
    // The segments keep the order and rank of their lines: the layers are not sorted.
    return RunTranscriptionImport(*this, {path}, {.resort = false}, parse);
}
