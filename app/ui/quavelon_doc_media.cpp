// The document's opener for media files and audio CD tracks.
#include <QFileInfo>

#include "app/media_loading.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_links.h"
#include "app/ui/quavelon_doc.h"
#include "display/ui/quavelon_view.h"
#include "layers/ui/wave_view.h"

BOOL CQuavelonDoc::OpenMediaSound(const QString& path)
{
    CMediaLoader& loader = CMediaLoader::Instance();
    // An audio CD track shows as "TrackNN.cda" (letter case counting, as the drive shows it); a
    // BIN/CUE disc image opens at its first track.
    const bool cdTrack =
        path.endsWith(QStringLiteral(".cda")) || path.endsWith(QStringLiteral(".cue"), Qt::CaseInsensitive);
    const bool loaded =
        cdTrack ? loader.LoadCdTrack(path, m_audio) : loader.OpenAndLoad(path, m_audio, false);
    if (!loaded)
        return FALSE;

    ITransferPageLink* transfer = TransferPageLink();
    const SoundOpenOptions options = transfer ? transfer->OpenOptions() : SoundOpenOptions();
    m_strWaveFile = MediaWaveName(path);
    if (!options.loadingDataFile)
        OnSoundLoaded();
    if (CWaveView* layer = LayerView()) {
        layer->ClearSelection();
        layer->UpdateHorizontalScroll();
        layer->update();
    }
    if (transfer)
        transfer->PassFileNameToFilePage(path);
    CQuavelonView* view = AnalysisView();
    if (view)
        view->RefreshPane();
    if (GetMainFrame() && view)
        ShowPage(view->m_nPageAfterLoad);
    return TRUE;
}
