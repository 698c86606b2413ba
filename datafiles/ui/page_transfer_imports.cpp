// The Load Save page's import buttons for other annotation formats.
#include <QFile>
#include <QFileInfo>

#include "alignment/ui/page_align.h"
#include "app/ui/active_panes.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/shell_registry.h"
#include "app/ui/split_frame.h"
#include "corpus/json_annotation.h"
#include "datafiles/ui/page_transfer.h"
#include "display/ui/quavelon_view.h"
#include "layers/ui/wave_view.h"
#include "platform/message_box.h"
#include "platform/ui/wait_cursor.h"

std::function<void()> CPageTransfer::ImportHandler(int id)
{
    if (id == 3163)
        return [this] { OnImportJsonAnnotation(); };
    // ALG, Transcriber, PFC, SBC and TSV files are not read.
    return [] { CommandNotImplemented(); };
}

void CPageTransfer::OnImportJsonAnnotation()
{
    DocFileDialogRequest request;
    request.defaultExtension = QStringLiteral("json");
    request.filter = QStringLiteral("json Files (*.json) |*.json|All Files (*.*) |*.*||");
    const QString path = CQuavelonDoc::AskFileName(request);
    if (path.isEmpty())
        return;
    CWaitCursor wait;
    if (CMainFrame* frame = GetMainFrame(); frame && !GetActiveQuavelonDoc())
        frame->OpenSplitFrame();
    ImportJsonAnnotation(path, CtrlHeld());
}

int CPageTransfer::ImportJsonAnnotation(const QString& path, bool askTiers)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* pane = GetActiveLayerView();
    if (!doc || !pane || path.isEmpty())
        return 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qv::QvMessageBox(QStringLiteral("The file could not be opened:\n%1").arg(path),
                         qv::MB_OK | qv::MB_ICONWARNING);
        return 0;
    }
    const QString text = CJsonAnnotation::DecodeFileBytes(file.readAll());
    file.close();
    m_strCorpusFolder = QFileInfo(path).absolutePath() + u'/';

    CLayerBank tables = doc->m_audio.LayerTables;
    JSONANNOTATIONREAD read;
    const QString error = CJsonAnnotation::ParseJsonAnnotation(text, tables, m_bAddToLayer != 0, read);
    if (!error.isEmpty()) {
        qv::QvMessageBox(QStringLiteral("%1\n%2").arg(path, error), qv::MB_OK | qv::MB_ICONWARNING);
        return 0;
    }

    // The sound the file annotates, beside it.
    if (!read.m_strSoundName.isEmpty()) {
        QString sound = read.m_strSoundName;
        sound.replace(u'\\', u'/');
        sound = CQuavelonDoc::ResolvePathCase(m_strCorpusFolder + sound);
        if (QFileInfo(sound).isFile() && !doc->OpenSoundByPath(sound))
            return 0;
    }

    CAudioBuffer& audio = doc->m_audio;
    audio.CopyLayersToUndoBank();
    audio.LayerTables = std::move(tables);
    for (int L = 0; L < read.m_nLayerCount; ++L) {
        pane->m_layerNames[size_t(L)] = read.m_aNames[L].m_strTitle;
        pane->m_layerKeys[size_t(L)] = read.m_aNames[L].m_strId;
        pane->m_layerShortNames[size_t(L)] = read.m_aNames[L].m_strShort;
    }
    if (askTiers)
        AskTiersToRetain(*pane, read.m_nLayerCount);
    if (CSplitFrame* split = GetActiveSplitFrame()) {
        split->SetNbTextLayer(unsigned(read.m_nLayerCount));
        split->m_strSoundFileName = path;
    }
    pane->m_nFirstShownLayer = 0;
    pane->RemapLayerRows();
    pane->ResortLayers();
    if (CQuavelonView* view = doc->AnalysisView())
        pane->m_bLayerBlackAndWhite = view->LayerBlackAndWhite;
    pane->RefreshLayerLists();
    pane->update();
    if (CMainFrame* frame = GetMainFrame()) {
        if (auto* align = frame->GetPageAs<CPageAlign>(PAGE_ALIGN))
            align->RegenerateAlignedText();
        frame->SetActivePage(PAGE_ALIGN);
    }
    doc->SetModifiedFlag(TRUE);
    return read.m_nLayerCount;
}
