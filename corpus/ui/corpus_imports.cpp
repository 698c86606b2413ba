#include "corpus/ui/corpus_imports.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTextCursor>
#include <QTextEdit>
#include <algorithm>

#include "analysis/pause_classification.h"
#include "app/ui/active_panes.h"
#include "app/ui/imported_layers.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/align_link.h"
#include "app/ui/links/annotation_link.h"
#include "app/ui/links/avi_link.h"
#include "app/ui/links/file_link.h"
#include "app/ui/links/follow_link.h"
#include "app/ui/links/table_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/page_links.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/split_frame.h"
#include "app/ui/wave_view.h"
#include "corpus/annotated_file_opener.h"
#include "corpus/corpus_dialect.h"
#include "corpus/corpus_paths.h"
#include "corpus/cts_cn_reader.h"
#include "corpus/json_annotation.h"
#include "corpus/necte_reader.h"
#include "corpus/plain_text_tier.h"
#include "corpus/textgrid_reader.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/ui/wait_cursor.h"
#include "search/concordance_link.h"
#include "statistics/workbook_lists.h"

namespace {

bool CtrlKeyHeld()
{
    return QApplication::keyboardModifiers() & Qt::ControlModifier;
}

QString AskOpenFile(const QString& extension, const QString& filter)
{
    DocFileDialogRequest request;
    request.defaultExtension = extension;
    request.filter = filter;
    return CQuavelonDoc::AskFileName(request);
}

// The active document, a new one opened when there is none.
CQuavelonDoc* DocumentForImport()
{
    if (CQuavelonDoc* doc = GetActiveQuavelonDoc())
        return doc;
    if (CMainFrame* frame = GetMainFrame())
        frame->OpenSplitFrame();
    return GetActiveQuavelonDoc();
}

void ShowRefusal(const QString& path, const QString& error)
{
    qv::QvMessageBox(QStringLiteral("%1\n%2").arg(path, error), qv::MB_OK | qv::MB_ICONWARNING);
}

// The media a transcription names, inside its folder: the first of name + each extension that exists.
// False after "Media file not found!" when none opens.
bool OpenNamedMedia(CQuavelonDoc& doc, const QString& transcription, const QString& name,
                    const QStringList& extensions)
{
    const QString stem = corpus::PathInsideFolder(QFileInfo(transcription).absolutePath(), name);
    for (const QString& extension : extensions) {
        QString media = CQuavelonDoc::ResolvePathCase(stem + extension);
        if (!stem.isEmpty() && QFileInfo(media).isFile() && doc.OpenSoundByPath(media))
            return true;
    }
    qv::QvMessageBox(QStringLiteral("Media file not found!"), qv::MB_OK | qv::MB_ICONWARNING);
    return false;
}

// The NECTE symbol table. It is loaded once for the main frame that holds the Tables page (again
// with Ctrl held); a new main frame starts without it. The symbols read last stay in use when a later
// load fails.
struct NecteSymbolTable {
    std::vector<SYMBOLITEM> symbols;
    bool loaded = false;
    QPointer<CMainFrame> frame;
};
NecteSymbolTable& NecteTable()
{
    static NecteSymbolTable table;
    CMainFrame* frame = GetMainFrame();
    if (table.frame != frame) {
        table.symbols.clear();
        table.loaded = false;
        table.frame = frame;
    }
    return table;
}
std::vector<SYMBOLITEM>& NecteSymbols()
{
    return NecteTable().symbols;
}

// The workbook's path is the layer pane's symbol table path, which the pane reads from the profile
// ("Screen", "SymbolTable") when it starts and writes back at exit; the profile is updated at once too,
// so that a window opened later starts with it. False after a message when no workbook was read.
bool LoadNecteSymbols()
{
    NecteSymbolTable& table = NecteTable();
    std::vector<SYMBOLITEM>& symbols = table.symbols;
    const bool ctrl = CtrlKeyHeld();
    if (ctrl)
        table.loaded = false;
    if (table.loaded)
        return true;
    const QString section = QStringLiteral("Screen"), key = QStringLiteral("SymbolTable");
    CWaveView* pane = GetActiveLayerView();
    QString path = pane ? pane->m_szSymbolTable : qv::Profile::GetString(section, key);
    if (ctrl || path.isEmpty() || !QFileInfo(path).isFile())
        path = AskOpenFile(
            QStringLiteral("xlsx"),
            QStringLiteral("Excel Files (*.xls) |*.xls|Excel Files (*.xlsx) |*.xlsx|All Files (*.*) |*.*||"));
    QString error;
    {
        CWaitCursor wait;
        error = CNecteReader::LoadNecteSymbolTable(path, symbols);
    }
    const auto keepPath = [&](const QString& kept) {
        if (pane)
            pane->m_szSymbolTable = kept;
        qv::Profile::WriteString(section, key, kept);
    };
    if (!error.isEmpty()) {
        keepPath(QString());
        qv::QvMessageBox(error, qv::MB_OK | qv::MB_ICONWARNING);
        return false;
    }
    keepPath(path);
    table.loaded = true;
    return true;
}

// The sound's speech limits for the plain-text tier: from half a second to the end, narrowed to the
// speech it holds.
void SpeechLimits(CQuavelonDoc& doc, uint32_t& begin, uint32_t& end)
{
    CAudioBuffer& audio = doc.m_audio;
    begin = audio.m_nSampleRate / 2;
    end = audio.m_nValidFrames;
    if (begin >= end) {
        begin = end = 0;
        return;
    }
    uint32_t outBegin = begin, outEnd = end;
    if (FindSpeechLimits(audio, nullptr, begin, end, 10, SpeechLimitOptions{}, outBegin, outEnd)) {
        begin = outBegin;
        end = outEnd;
    }
}

// Shows the Align page's text window with the hit selected, when the item is in its text.
// The hit in the text window: its left context, item and right context go into the window's search
// edits (1771, 1762, 1763) and its "find and play" (1764) finds the hit in the aligned text, marks it
// and plays it; the item is then left selected.
void ShowHit(const QString& left, const QString& item, const QString& right)
{
    auto* align = GetMainFrame() ? Link<IAlignPageLink>() : nullptr;
    if (!align)
        return;
    align->EnsureTextWindow();
    align->ShowTextWindow(true);
    QWidget* window = align->TextWindowEdit();
    while (window && window->objectName() != u"CAlignDialog")
        window = window->parentWidget();
    const auto edit = [window](int id) {
        return window ? window->findChild<QLineEdit*>(QStringLiteral("IDC_%1").arg(id)) : nullptr;
    };
    QLineEdit* before = edit(1771);
    QLineEdit* key = edit(1762);
    QLineEdit* after = edit(1763);
    auto* find = window ? window->findChild<QAbstractButton*>(QStringLiteral("IDC_1764")) : nullptr;
    if (before && key && after && find) {
        before->setText(left);
        key->setText(item);
        after->setText(right);
        find->click();
    }
    align->ShowHitInTextWindow(left, item, right);
}

// The transcription readers by kind, on a file's bytes, into a copy of the layers.
int ReadTranscriber(CQuavelonDoc& doc, const QString& path, bool quiet)
{
    QByteArray bytes;
    if (!ReadCorpusFile(path, bytes))
        return 0;
    const QString text = CTranscriptionImports::DecodeTextBytes(bytes);
    const bool graph = path.contains(QStringLiteral(".tag"));
    CLayerBank tables;
    TRANSCRIPTIONREAD read;
    const QString error = graph ? CTranscriptionImports::ParseTranscriberTag(text, tables, read)
                                : CTranscriptionImports::ParseTranscriber(text, tables, read);
    if (!error.isEmpty()) {
        ShowRefusal(path, error);
        return 0;
    }
    if (!quiet && read.m_bMediaNamed &&
        !OpenNamedMedia(doc, path, read.m_strMediaName,
                        graph ? QStringList{QString()}
                              : QStringList{QStringLiteral(".wav"), QStringLiteral(".mp3")}))
        return 0;
    ApplyCorpusLayers(std::move(tables), read, path, true);
    return read.m_nLayerCount;
}

int ReadTextGrid(CQuavelonDoc& doc, const QString& path)
{
    CLayerBank tables = doc.m_audio.LayerTables;
    TEXTGRIDOPTIONS options;
    options.m_nSampleRate = doc.m_audio.m_nSampleRate;
    options.m_dSoundSeconds =
        doc.m_audio.m_nSampleRate ? double(doc.m_audio.m_nValidFrames) / doc.m_audio.m_nSampleRate : 0;
    TEXTGRIDREAD textGrid;
    if (const QString error = CTextGridReader::LoadTextGridFile(path, tables, options, textGrid);
        !error.isEmpty()) {
        ShowRefusal(path, error);
        return 0;
    }
    TRANSCRIPTIONREAD read;
    read.m_nLayerCount = std::clamp(textGrid.m_nLayerCount, 0, kLayerCount);
    read.m_aNames = textGrid.m_aNames;
    ApplyCorpusLayers(std::move(tables), read, path, true);
    return read.m_nLayerCount;
}

int ReadJson(const QString& path)
{
    QByteArray bytes;
    if (!ReadCorpusFile(path, bytes))
        return 0;
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return 0;
    CLayerBank tables = doc->m_audio.LayerTables;
    JSONANNOTATIONREAD json;
    if (const QString error = CJsonAnnotation::ParseJsonAnnotation(CJsonAnnotation::DecodeFileBytes(bytes),
                                                                   tables, false, json);
        !error.isEmpty()) {
        ShowRefusal(path, error);
        return 0;
    }
    TRANSCRIPTIONREAD read;
    read.m_nLayerCount = json.m_nLayerCount;
    for (int L = 0; L < 3; ++L)
        read.m_aNames[size_t(L)] = json.m_aNames[L];
    ApplyCorpusLayers(std::move(tables), read, path, true);
    return read.m_nLayerCount;
}

int ReadContextText(CQuavelonDoc& doc, const QString& txtPath)
{
    const QString algPath = txtPath.left(std::max<qsizetype>(0, txtPath.size() - 3)) + QStringLiteral("alg");
    QByteArray txt, alg;
    if (!ReadCorpusFile(txtPath, txt) || !ReadCorpusFile(algPath, alg))
        return 0;
    const CAudioBuffer& audio = doc.m_audio;
    const double limit =
        (audio.m_nSampleRate ? double(audio.m_nValidFrames) / audio.m_nSampleRate : 0.0) - 0.1;
    CLayerBank tables;
    TRANSCRIPTIONREAD read;
    if (const QString error = CTranscriptionImports::ParseContextText(
            CTranscriptionImports::DecodeTextBytes(txt), CTranscriptionImports::DecodeTextBytes(alg), limit,
            tables, read);
        !error.isEmpty()) {
        ShowRefusal(txtPath, error);
        return 0;
    }
    ApplyCorpusLayers(std::move(tables), read, txtPath, true);
    return read.m_nLayerCount;
}

int ReadAlignment(const QString& path, int rtf)
{
    auto* table = GetMainFrame() ? Link<ITablePageLink>() : nullptr;
    if (!table)
        return 0;
    QString loaded = path;
    const int result = table->LoadAlignmentFile(loaded, 0, rtf);
    if (auto* align = Link<IAlignPageLink>())
        align->SetCorpusDialectFromName(path);
    return result < 0 ? -1 : result;
}

} // namespace

bool ReadCorpusFile(const QString& path, QByteArray& bytes)
{
    QString error;
    if (CTranscriptionImports::ReadFileBytes(path, bytes, error))
        return true;
    qv::QvMessageBox(error, qv::MB_OK | qv::MB_ICONWARNING);
    return false;
}

namespace {

void ApplyCorpusLayersThen(CLayerBank&& tables, const TRANSCRIPTIONREAD& read, const QString& path, bool resort,
                           std::function<void(CWaveView&, int)> afterNames)
{
    IMPORTLAYERSTYLE style;
    style.resort = resort;
    style.showAllLayers = true;
    style.resetSegmentCounter = true;
    style.sourcePath = path;
    style.afterNames = std::move(afterNames);
    ApplyImportedLayersToActiveDocument(std::move(tables), read.m_aNames, read.m_nLayerCount, style);
}

// With Ctrl held, each speaker layer read is offered for text entry: Yes ranks it, No leaves it out of
// the aligned text, both show it; Cancel keeps the answers so far. One speaker is only shown.
void AskSpeakerTiersToRetain(CWaveView& pane, int speakers)
{
    if (speakers == 1) {
        pane.m_layers[1].View = 1;
        return;
    }
    for (int L = 0; L < speakers && L < kLayerCount; ++L) {
        const int answer = qv::QvMessageBox(
            QStringLiteral("Do you want to retain tier '%1' for text entry?").arg(pane.m_layerNames[size_t(L)]),
            qv::MB_YESNOCANCEL | qv::MB_ICONQUESTION);
        if (answer == qv::IDCANCEL)
            return;
        pane.m_layers[size_t(L)].Rank = answer == qv::IDYES ? 1 : 0;
        pane.m_layers[size_t(L)].View = 1;
    }
    for (int L = std::max(speakers, 0); L < kLayerCount; ++L)
        pane.m_layers[size_t(L)].Rank = pane.m_layers[size_t(L)].View = 1;
}

} // namespace

void ApplyCorpusLayers(CLayerBank&& tables, const TRANSCRIPTIONREAD& read, const QString& path, bool resort)
{
    ApplyCorpusLayersThen(std::move(tables), read, path, resort, {});
}

namespace {
// A NECTE file read with the symbols loaded so far (a code the table lacks reads as a blank).
int ReadNecteFile(const QString& path, bool quiet)
{
    CQuavelonDoc* doc = DocumentForImport();
    if (!doc || path.isEmpty())
        return 0;
    QByteArray bytes;
    if (!ReadCorpusFile(path, bytes))
        return 0;
    CLayerBank tables;
    TRANSCRIPTIONREAD read;
    QString error;
    {
        CWaitCursor wait;
        error = CNecteReader::ParseNecteTei(CTranscriptionImports::DecodeTextBytes(bytes), NecteSymbols(),
                                            false, tables, read);
    }
    if (!error.isEmpty()) {
        ShowRefusal(path, error);
        return 0;
    }
    if (!quiet && read.m_bMediaNamed &&
        !OpenNamedMedia(*doc, path, read.m_strMediaName, {QStringLiteral(".wav")}))
        return 0;
    ApplyCorpusLayers(std::move(tables), read, path, true);
    return read.m_nLayerCount;
}
} // namespace

int ImportNecteFile(const QString& path, bool quiet)
{
    // The file only: the symbol workbook is loaded by the NECTE menu entry, never here.
    return ReadNecteFile(path, quiet);
}

void ImportNecteFromMenu()
{
    // The symbol workbook first, then the transcription. A workbook that is missing or unreadable has
    // been reported; the file is read all the same, its phonetic codes as blanks (or with the symbols
    // read before).
    LoadNecteSymbols();
    const QString path =
        AskOpenFile(QStringLiteral("txt"),
                    QStringLiteral("Necte Transcription Files (*.xml) |*.xml|All Files (*.*) |*.*||"));
    if (!path.isEmpty())
        ReadNecteFile(path, false);
}

int ImportTextTierFile(const QString& path)
{
    CQuavelonDoc* doc = DocumentForImport();
    QByteArray bytes;
    if (!doc || path.isEmpty() || !ReadCorpusFile(path, bytes))
        return 0;
    uint32_t begin = 0, end = 0;
    SpeechLimits(*doc, begin, end);
    CLayerBank tables;
    TRANSCRIPTIONREAD read;
    CPlainTextTier::ParseTxtTier(CPlainTextTier::DecodePlainText(bytes), begin, end,
                                 doc->m_audio.m_nSampleRate, tables, read);
    ApplyCorpusLayers(std::move(tables), read, path, true);
    return 1;
}

int ImportCtsCnOrTextFile(const QString& path)
{
    CQuavelonDoc* doc = DocumentForImport();
    QByteArray bytes;
    if (!doc || path.isEmpty() || !ReadCorpusFile(path, bytes))
        return 0;
    CLayerBank tables;
    TRANSCRIPTIONREAD read;
    bool notInFormat = false;
    const QString error =
        CCtsCnReader::ParseCtsCn(bytes, CCtsCnReader::IsCtsCnPath(path), tables, read, &notInFormat);
    if (notInFormat)
        return ImportTextTierFile(path);
    if (!error.isEmpty()) {
        ShowRefusal(path, error);
        return 0;
    }
    // Ctrl as the Load/Save page reads it for its imports.
    std::function<void(CWaveView&, int)> askTiers;
    ITransferPageLink* transfer = GetMainFrame() ? Link<ITransferPageLink>() : nullptr;
    if (transfer ? transfer->TransferCtrlHeld() : CtrlKeyHeld())
        askTiers = AskSpeakerTiersToRetain;
    ApplyCorpusLayersThen(std::move(tables), read, path, true, std::move(askTiers));
    return std::max(read.m_nLayerCount, 1);
}

void ImportCtsCnFromMenu()
{
    const QString path = AskOpenFile(
        QStringLiteral("txt"), QStringLiteral("CTS-CN Text Files (*.txt) |*.txt|All Files (*.*) |*.*||"));
    if (!path.isEmpty())
        ImportCtsCnOrTextFile(path);
}

namespace {

const QString kMediaFilesFilter = QStringLiteral("Media Files (All types)|*.wav; *.snd; *.flac; *.flv; "
                                                 "*.ogg; *.au; *.ts; *.aiff; *.aif; *.mpeg; *.mpg; *.m1v; "
                                                 "*.mp2; *.mpa; *.asf; *.wma; *.mp3; *.mp4; *.webm; *.dvf; "
                                                 "*.mov; *.avi; *.mod; *.wmv|All Files (*.*)|*.*||");

} // namespace

int OpenAnnotatedFileWithMedia(const ANNOTATEDFILEREQUEST& request)
{
    // The name last opened, and the document and sound it was read into: a new hit in the same file
    // is shown on the layers already loaded, as long as that document still holds that sound and
    // some layers (another sound opened since, or emptied layers, read the file again).
    static QString lastOpened;
    static QPointer<CQuavelonDoc> lastDoc;
    static QString lastSound;
    CQuavelonDoc* doc = DocumentForImport();
    if (!doc)
        return 0;
    const auto holdsLayers = [doc] {
        for (int layer = 0; layer < CLayerBank::size(); ++layer)
            if (!doc->m_audio.LayerTables[layer].IsEmpty())
                return true;
        return false;
    };
    if (lastDoc != doc || lastSound != doc->m_strWaveFile || !holdsLayers())
        lastOpened.clear();
    const QString edited = corpus::EditOpenName(request.name);
    const bool ctsCn = CCtsCnReader::IsCtsCnPath(edited);
    QString left = request.left, item = request.item, right = request.right;
    const QString folder = request.folder;
    const QString key = folder + u'/' + edited;
    // The window's contours go before the file is shown in it; the contour undo copy keeps them, so
    // Ctrl Z over the analysis pane brings them back while the window holds the same sound.
    const auto clearContours = [doc] {
        if (IAnnotationPageLink* annotation = Link<IAnnotationPageLink>())
            annotation->ClearContours(*doc);
    };
    if (key != lastOpened) {
        // Names from a hit resolve only inside the corpus folder.
        const QString path = corpus::PathInsideFolder(folder, request.name);
        QString stem, extension;
        corpus::SplitStemAndExtension(edited, stem, extension);
        if (path.isEmpty() || (!stem.isEmpty() && !corpus::IsSafeRelativeName(stem + u'x'))) {
            ShowRefusal(request.name, corpus::UnsafeNameMessage(request.name));
            return 0;
        }
        clearContours();
        const int format = corpus::ClassifyExtension(extension, request.format);
        bool soundOpened = false;
        for (const QString& candidate : corpus::SoundCandidates(stem)) {
            QString sound = CQuavelonDoc::ResolvePathCase(corpus::PathInsideFolder(folder, candidate));
            if (QFileInfo(sound).isFile() && doc->OpenSoundByPath(sound)) {
                soundOpened = true;
                break;
            }
        }
        if (!soundOpened && format != corpus::kFormatNecte) {
            qv::QvMessageBox(corpus::NoSoundMessage(stem, format), qv::MB_OK | qv::MB_ICONWARNING);
            // The user shows where the texts and their sounds are; the hit is then opened again
            // from there.
            qv::QvMessageBox(
                QStringLiteral("Please select any file in the directory shared by text and sound "
                               "files\nand then resume file selection"),
                qv::MB_OK | qv::MB_ICONINFORMATION);
            const QString chosen = CQuavelonDoc::AskOpenName(QString(), kMediaFilesFilter, folder);
            if (chosen.isEmpty())
                return 0;
            if (IConcordanceLink* concordance = Link<IConcordanceLink>())
                concordance->SetCorpusFolder(QFileInfo(chosen).absolutePath() + u'/');
            lastOpened.clear();
            if (auto* align = Link<IAlignModeLink>())
                align->SetAlignMode(1);
            if (CSplitFrame* split = GetActiveSplitFrame())
                split->SetNbTextLayer(1);
            // A window without a sound is made ready for the one the hit will open: an empty
            // buffer of 30 seconds, as after a sound is loaded. A sound the window already holds is
            // kept whole.
            if (doc->m_audio.m_nValidFrames == 0 && doc->m_audio.m_nSampleRate > 0 &&
                doc->m_audio.ResizeToSeconds(30))
                doc->OnSoundLoaded();
            return 1;
        }
        // The file as named, its case kept (looked up without case only when it does not exist as written).
        const QString file = CQuavelonDoc::ResolvePathCase(path);
        int result = 0;
        const int exact = corpus::ReaderByExactExtension(extension);
        switch (exact ? exact : format) {
        case corpus::kFormatDataFile:
            result = Link<ITransferPageLink>() && Link<ITransferPageLink>()->OpenDataFileByPath(file) ? 1 : 0;
            break;
        case corpus::kFormatAlignment:
        case corpus::kFormatAlignmentXml:
            result = ReadAlignment(file, 0);
            break;
        case corpus::kFormatRtf:
            result = ReadAlignment(file, 1);
            break;
        case corpus::kFormatTranscriber:
            result = ReadTranscriber(*doc, file, true);
            break;
        case corpus::kFormatTextGrid:
        case corpus::kFormatCgn:
            result = ReadTextGrid(*doc, file);
            break;
        case corpus::kFormatContextText:
            result = ReadContextText(*doc, file);
            break;
        case corpus::kFormatNecte:
            result = ImportNecteFile(file, true);
            break;
        case corpus::kFormatPlainText:
            result = ImportTextTierFile(file);
            break;
        case corpus::kFormatJson:
            result = ReadJson(file);
            break;
        case corpus::kFormatText:
            result = ImportCtsCnOrTextFile(file);
            break;
        default:
            return 0;
        }
        if (result <= 0)
            return 0;
        lastOpened = key;
        lastDoc = doc;
        lastSound = doc->m_strWaveFile;
        // The window is named after the file read.
        if (CSplitFrame* split = GetActiveSplitFrame())
            split->setWindowTitle(file);
    } else {
        clearContours();
    }
    auto* align = GetMainFrame() ? Link<IAlignPageLink>() : nullptr;
    QString plain;
    if (align) {
        align->SetCorpusDialectFromName(edited);
        align->EnsureTextWindow();
        align->RegenerateAlignedText();
        plain = align->TextWindowText();
    }
    if (!ctsCn && plain.size() < 3) {
        qv::QvMessageBox(QStringLiteral("Item not found!\nThe selected file format may not be supported\n"),
                         qv::MB_OK);
        if (CMainFrame* frame = GetMainFrame())
            frame->SetActivePage(PAGE_ALIGN);
        return 0;
    }
    corpus::CutHitContexts(left, item, right, ctsCn);
    ShowHit(left, item, right);
    return 1;
}

namespace {
// The file opens as a TEI document: "<TEI.2" within its first 4 KB.
bool IsTeiTranscription(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(4096).contains("<TEI.2");
}
} // namespace

void OpenAnnotatedFileFromMenu()
{
    const QString path = AskOpenFile(
        QString(),
        QStringLiteral(
            "Annotated Files (*.TextGrid *.trs *.json *.txt *.xml *.qv2 *.tag) |*.TextGrid;*.textgrid;"
            "*.trs;*.json;*.txt;*.xml;*.qv2;*.tag|All Files (*.*) |*.*||"));
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    ANNOTATEDFILEREQUEST request;
    request.folder = info.absolutePath();
    request.name = info.fileName();
    request.format = info.suffix().compare(QStringLiteral("tag"), Qt::CaseInsensitive) == 0
                         ? corpus::kFormatTranscriber
                         : corpus::kFormatNone;
    // A TEI transcription whose name tells the opener nothing is given as NECTE, as a hit of a NECTE
    // corpus is (a name ending in ".xml" is read by its extension all the same).
    if (request.format == corpus::kFormatNone && IsTeiTranscription(path))
        request.format = corpus::kFormatNecte;
    OpenAnnotatedFileWithMedia(request);
}
