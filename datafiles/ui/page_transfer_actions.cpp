// The Load Save page's own actions: the silent tail, the input format handed to the media decoder,
// symbol files, the RIFF signal channels, the stereo separation, the silence copy between layers and
// the recording environment file.
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>

#include "alignment/text_mapping_link.h"
#include "app/media_loading.h"
#include "app/ui/active_panes.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/avi_link.h"
#include "app/ui/links/record_link.h"
#include "app/ui/links/table_link.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_index.h"
#include "app/ui/setup_page.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/riff_signal_import.h"
#include "app/ui/shell_registry.h"
#include "app/ui/split_frame.h"
#include "audio_io/environment_file.h"
#include "datafiles/silent_tail.h"
#include "datafiles/symbol_file.h"
#include "datafiles/ui/page_transfer.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/wave_view.h"
#include "platform/message_box.h"

namespace df = qv::datafile;

namespace {

// The document the page's buttons act on, or null.
CQuavelonDoc* ShownDocument()
{
    // Both panes must be present before the document is handed out, so a handler that gets a
    // non-null result may take it that an analysis view and a layer view are active as well.
    return GetActiveAnalysisView() && GetActiveLayerView() ? GetActiveQuavelonDoc() : nullptr;
}

// Shared by the load and save actions, with save choosing the dialog's direction. Callers take an
// empty result as "no file chosen" and stop without a message.
QString AskPath(bool save, const char* extension, const char* filter, const QString& initial = QString())
{
    DocFileDialogRequest request;
    request.save = save;
    request.defaultExtension = QString::fromLatin1(extension);
    request.filter = QString::fromLatin1(filter);
    request.initialName = initial;
    return CQuavelonDoc::AskFileName(request);
}

void ReportFileFailure(const QString& what, const QString& path, const QString& error)
{
    qv::QvMessageBox(QStringLiteral("%1:\n%2\n%3").arg(what, path, error), qv::MB_OK | qv::MB_ICONWARNING);
}

// Asks for an environment file and lets the Record page write or read it.
void TransferEnvironmentFile(bool save)
{
    CMainFrame* frame = GetMainFrame();
    // The link is looked up only once a main frame exists; without either of them the action ends
    // before any dialog opens.
    auto* record = frame ? Link<IRecordPageLink>() : nullptr;
    if (!record)
        return;
    const QString path = AskPath(save, "qve", kEnvironmentFilter);
    if (path.isEmpty())
        return;
    QString error;
    // The conditional picks one of the two calls, and both fill the same error string, which is
    // shown only when the chosen call returns false.
    if (!(save ? record->SaveEnvironmentFile(path, &error) : record->LoadEnvironmentFile(path, &error)))
        ReportFileFailure(save ? QStringLiteral("Environment file could not be saved")
                               : QStringLiteral("Environment file could not be loaded"),
                          path, error);
}

} // namespace

void CPageTransfer::AppendSilentTail()
{
    // The request is read and cleared before any check, so it serves one call only: a call that
    // then returns early for want of a document, a pane or a tail has still used it up.
    const int requested = m_bAppendSilence;
    m_bAppendSilence = 0;
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* layer = GetActiveLayerView();
    CQuavelonView* view = GetActiveAnalysisView();
    if (!requested || !doc || !layer || !view)
        return;
    CAudioBuffer& audio = doc->m_audio;
    const uint32_t width = audio.FrameWidth();
    if (width == 0)
        return;
    // Whole frames only, taken from the smaller of the two byte counts and then limited by what
    // the sample buffer holds. With a width of 4, 4000 recorded bytes and a data size of 4800 give
    // 1000 frames; a buffer size of 3600 lowers that to 900. The zero-width return above keeps
    // both divisions valid.
    const uint32_t frames = std::min(audio.m_whdr.dwBytesRecorded, audio.m_dwDataSize) / width;
    const size_t inMemory = std::min<size_t>(frames, audio.m_samples.size() / width);
    // A negative default duration is raised to 0 before the cast, since -1 would otherwise turn
    // into 4294967295.
    const uint32_t tail = df::SilentTailFrames(audio.Samples(), inMemory, width, audio.m_nSampleRate,
                                               uint32_t(std::max(layer->m_nDefaultDuration, 0)));
    if (tail == 0)
        return;
    // The buffer inserts only while a block is marked in the analysis pane.
    view->m_bSelectionActive = 1;
    // The silence starts where the samples in memory end: 900 frames in memory and a tail of 100
    // pass 900 and 1000.
    audio.InsertSilence(uint32_t(inMemory), uint32_t(inMemory) + tail);
    // The mark is cleared, not put back to its earlier value, so no block is marked after a tail
    // has been added.
    view->m_bSelectionActive = 0;
    layer->InvalidateWaveStrip();
    doc->SetModifiedFlag(TRUE);
}

void CPageTransfer::CreateActionControls()
{
    // The media decoder takes the input format of combo 1089 while the combo is unlocked.
    CMediaLoader::Instance().m_inputFormatOverride = [page =
                                                          QPointer<CPageTransfer>(this)](qv::PcmFormat& f) {
        // The loader keeps this callback and may outlive the page. The QPointer turns null when
        // the page is destroyed, and the callback then returns false with the format untouched,
        // just as it does while the combo is locked.
        if (!page || !page->m_bInputFormatUnlocked)
            return false;
        const SOUNDFORMAT chosen = page->GetSelectedSoundFormat();
        f.rate = uint32_t(chosen.rate);
        f.channels = uint32_t(chosen.channels);
        // The combo's format counts bytes per sample and the decoder's counts bits, so 2 becomes
        // 16.
        f.bits = uint32_t(chosen.bytes * 8);
        return true;
    };

    AddButton(
        nullptr, 1786, QStringLiteral("Symbol (*.sym)"), QString(), [this] { OnLoadSymbols(); }, true);
    AddButton(
        nullptr, 7, QStringLiteral("Symbol (*.sym)"), QString(), [this] { OnSaveSymbols(); }, true);
    AddButton(
        nullptr, 1707, QStringLiteral("ICA"), QString(), [this] { OnSeparateStereoByIca(); }, true);
    AddButton(
        nullptr, 1704, QStringLiteral("Orfeo"), QString(), [this] { OnCopySilenceSegments(); }, true);
    AddButton(
        nullptr, 1628, QString(), QStringLiteral("Load environment file (*.qve)"),
        [this] { OnLoadEnvironmentFile(); }, true);
    AddButton(
        nullptr, 1629, QString(), QStringLiteral("Save environment file (*.qve)"),
        [this] { OnSaveEnvironmentFile(); }, true);
    // The text-to-speech mapping, the Smoothing page's "Map text": that page holds the mapping's
    // controls and windows, so it is made first when it was never shown.
    AddButton(
        nullptr, 1642, QString(), QString(),
        [] {
            if (CMainFrame* main = GetMainFrame())
                if (CSetupPage* page = main->GetPage(PAGE_SMOOTHING))
                    page->EnsureCreated();
            if (ITextMappingLink* mapping = Link<ITextMappingLink>())
                mapping->MapTextToSpeech();
        },
        true);
    // The workbook-driven batches: the data list and the file list.
    AddButton(
        nullptr, 1682, QStringLiteral("Excel"), QString(), [this] { OnExcelDataList(); }, true);
    AddButton(
        nullptr, 1685, QStringLiteral("QRF"), QString(), [this] { OnExcelFileList(); }, true);

    // RIFF import settings of the document: frequency (1699), offset (1702) and the inverted data.
    const auto documentField = [this](int id, int CQuavelonDoc::*field) {
        auto* edit = new QLineEdit(m_hidden);
        edit->setObjectName(QStringLiteral("IDC_%1").arg(id));
        // textEdited fires for typing but not for setText, so filling the field from code does not
        // write to the document. The document is looked up at each edit, so the value goes to the
        // one shown at that moment. Only the first line counts, cut to 31 characters: "8000"
        // stores 8000, while text that is no number stores 0.
        connect(edit, &QLineEdit::textEdited, this, [field](const QString& text) {
            if (CQuavelonDoc* doc = ShownDocument())
                doc->*field = text.section(u'\n', 0, 0).left(31).trimmed().toInt();
        });
    };
    documentField(1699, &CQuavelonDoc::m_nSignalRate);
    documentField(1702, &CQuavelonDoc::m_nSignalOffset);
    // The box is found by its object name, so it must already exist here or nothing is connected.
    // Unlike textEdited, toggled also fires when code changes the state, and that writes to the
    // document too.
    if (auto* inverted = findChild<QCheckBox*>(QStringLiteral("IDC_1703")))
        connect(inverted, &QCheckBox::toggled, this, [](bool on) {
            if (CQuavelonDoc* doc = ShownDocument())
                doc->m_bSignalInverted = on ? 1 : 0;
        });
}

// Symbol files.

bool CPageTransfer::LoadSymbolFile(const QString& path)
{
    CWaveView* layer = GetActiveLayerView();
    if (!ShownDocument() || !layer)
        return false;
    QByteArray bytes;
    QString error;
    // A failed read returns before any palette is touched, so the layers keep their symbols.
    if (!df::ReadSymbolFile(path, bytes, error)) {
        ReportFileFailure(QStringLiteral("Symbol file could not be loaded"), path, error);
        return false;
    }
    // The palettes start as copies of the layers' present symbols, so whatever the unpacking does
    // not overwrite goes back unchanged.
    df::SymbolPalettes palettes;
    for (int L = 0; L < df::kSymbolFileLayers; ++L)
        palettes[size_t(L)] = layer->Layer(L).Symbols;
    df::UnpackSymbolPalettes(bytes, palettes);
    for (int L = 0; L < df::kSymbolFileLayers; ++L)
        layer->Layer(L).Symbols = palettes[size_t(L)];
    return true;
}

bool CPageTransfer::SaveSymbolFile(const QString& path)
{
    CWaveView* layer = GetActiveLayerView();
    if (!ShownDocument() || !layer)
        return false;
    // The palettes are gathered in the same layer order that LoadSymbolFile uses to hand them
    // back.
    df::SymbolPalettes palettes;
    for (int L = 0; L < df::kSymbolFileLayers; ++L)
        palettes[size_t(L)] = layer->Layer(L).Symbols;
    QString error;
    if (!df::WriteSymbolFile(path, palettes, error)) {
        ReportFileFailure(QStringLiteral("Symbol file could not be saved"), path, error);
        return false;
    }
    return true;
}

void CPageTransfer::OnLoadSymbols()
{
    // Checked before the dialog, so that no path is asked for when there is nothing to load into.
    // LoadSymbolFile checks again because it can also be called directly.
    if (!ShownDocument())
        return;
    const QString path = AskPath(false, "sym", df::kSymbolFileFilter);
    if (!path.isEmpty())
        LoadSymbolFile(path);
}

void CPageTransfer::OnSaveSymbols()
{
    if (!ShownDocument())
        return;
    const QString path = AskPath(true, "sym", df::kSymbolFileFilter);
    if (!path.isEmpty())
        SaveSymbolFile(path);
}

// Buttons that forward to the document and the Tables page.

void CPageTransfer::OnLoadRiffChannel(int channel)
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    // A split frame is opened before the active document is fetched, as there may be none to
    // import into until then.
    if (frame->SplitFrames().empty())
        frame->OpenSplitFrame();
    if (CQuavelonDoc* doc = GetActiveQuavelonDoc())
        ImportRiffSignalFile(*doc, channel);
}

void CPageTransfer::OnSeparateStereoByIca()
{
    CQuavelonDoc* doc = ShownDocument();
    if (!doc)
        return;
    // Both conditions must hold: stereo with 1 byte per sample is refused just like mono with 2,
    // and the sound stays unmodified.
    if (doc->m_audio.m_nChannels != 2 || doc->m_audio.m_nBytesPerSample != 2) {
        qv::QvMessageBox(QStringLiteral("The sound file should be in 16-bit stereo format!"));
        return;
    }
    doc->m_audio.SeparateStereoByIca();
    doc->SetModifiedFlag(TRUE);
}

void CPageTransfer::OnCopySilenceSegments()
{
    CMainFrame* frame = GetMainFrame();
    auto* table = frame ? Link<ITablePageLink>() : nullptr;
    if (table && ShownDocument())
        table->CopySilenceSegments(1, 0);
}

// The recording environment file, kept by the Record page.

void CPageTransfer::OnLoadEnvironmentFile()
{
    TransferEnvironmentFile(false);
}

void CPageTransfer::OnSaveEnvironmentFile()
{
    TransferEnvironmentFile(true);
}

// The multimedia loader.

BOOL CPageTransfer::LoadSoundFile(BOOL pathGiven, const QString& path)
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return FALSE;
    bool loaded = false;
    // A set pathGiven with an empty path also falls through to the media page, where the Ctrl key
    // supplies the argument that LoadMultimediaOrConvert passes as convertBatch.
    if (pathGiven && !path.isEmpty()) {
        if (frame->SplitFrames().empty())
            frame->OpenSplitFrame();
        CQuavelonDoc* doc = GetActiveQuavelonDoc();
        if (!doc)
            return FALSE;
        // The media replace the sound: its changes are saved or discarded first, or nothing happens.
        // "Concat." appends to the sound and keeps it; a caller that asked already is not asked again.
        const bool joins = m_bConcatenate && doc->m_audio.m_nValidFrames > 0;
        // The question is put only when neither exception applies. "Concat." with no valid frames
        // yet is no join, so it still asks. Returning here bypasses FinishMultimediaLoad, so a
        // pending silence request stays set for the next load.
        if (!joins && !m_bReplaceAsked && !doc->AskSaveChanges())
            return FALSE;
        loaded = doc->OpenMediaSound(path);
    } else if (auto* media = Link<IAviPageLink>()) {
        loaded = media->OnLoadMultimedia(CtrlHeld());
    }
    return FinishMultimediaLoad(loaded);
}

BOOL CPageTransfer::LoadMultimediaOrConvert(bool convertBatch)
{
    auto* media = GetMainFrame() ? Link<IAviPageLink>() : nullptr;
    // A missing media page counts as a failed load, and the shared ending still runs.
    return FinishMultimediaLoad(media && media->OnLoadMultimedia(convertBatch));
}

BOOL CPageTransfer::FinishMultimediaLoad(bool loaded)
{
    // The formats are refreshed after a failed load too. The tail is added only after a successful
    // one, so a failure leaves the silence request pending.
    ShowMediaFormats();
    if (!loaded)
        return FALSE;
    AppendSilentTail();
    // Repeated here because AppendSilentTail invalidates the strip only when it really adds a
    // tail.
    if (CWaveView* layer = GetActiveLayerView())
        layer->InvalidateWaveStrip();
    return TRUE;
}
