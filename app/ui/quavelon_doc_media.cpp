// The document's opener for media files and audio CD tracks.
#include <QFileInfo>

#include "app/media_loading.h"
#include "app/ui/main_frame.h"
#include "app/ui/page_links.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/wave_view.h"
#include "platform/message_box.h"
#include "platform/ui/wait_cursor.h"

BOOL CQuavelonDoc::OpenMediaSound(const QString& path)
{
    CMediaLoader& loader = CMediaLoader::Instance();
    // An audio CD track shows as "TrackNN.cda" (letter case counting, as the drive shows it); a
    // BIN/CUE disc image opens at its first track.
    const bool cdTrack =
        path.endsWith(QStringLiteral(".cda")) || path.endsWith(QStringLiteral(".cue"), Qt::CaseInsensitive);
    ITransferPageLink* transfer = TransferPageLink();
    const SoundOpenOptions options = transfer ? transfer->OpenOptions() : SoundOpenOptions();
    // "Concat.": the new sound is appended to the current one, so it is decoded in the current
    // sound's format (the output format is locked to it); a track must already have it.
    const bool concat = options.concat && AllFrames() > 0;
    if (concat) {
        const qv::PcmFormat current{m_audio.m_nSampleRate, m_audio.m_nChannels,
                                    m_audio.m_nBytesPerSample * 8};
        const bool joinable = cdTrack ? current.rate == 44100 && current.channels == 2 && current.bits == 16
                                      : (current.channels == 1 || current.channels == 2) &&
                                            (current.bits == 8 || current.bits == 16) && current.rate > 0;
        if (!joinable) {
            qv::QvMessageBox(QStringLiteral("Cannot concatenate new file to existing file(s).\n "
                                            "Recording formats are not identical!"));
            return FALSE;
        }
        if (!cdTrack) {
            loader.m_bLockFormat = true;
            loader.m_output = current;
        }
        m_audio.CopySamplesToWorkArrays();
        m_nConcatOffset = AllFrames();
    }
    // "Stereo mode" would let the channel count follow the new file, and a chosen channel would make
    // it mono; a joined sound keeps its own channel count.
    const bool stereoMode = loader.m_bStereoMode;
    const qv::MonoMix monoMix = loader.m_monoMix;
    if (concat) {
        loader.m_bStereoMode = false;
        if (m_audio.m_nChannels == 2)
            loader.m_monoMix = qv::MonoMix::Both;
    }
    bool loaded = false;
    {
        CWaitCursor wait; // a CD track or a long media file takes a while
        loaded = cdTrack ? loader.LoadCdTrack(path, m_audio) : loader.OpenAndLoad(path, m_audio, false);
    }
    loader.m_bStereoMode = stereoMode;
    loader.m_monoMix = monoMix;
    if (!loaded)
        return FALSE;

    m_strWaveFile = MediaWaveName(path);
    if (concat) {
        m_audio.AppendSamplesToWorkArrays();
        m_audio.RebuildFromWorkArrays();
        m_audio.m_nValidFrames = AllFrames();
        m_bLastOpenJoined = true;
        SetModifiedFlag(TRUE);
        // The joined sound is no section of one media file: no video follows it.
        loader.ForgetLoadedMedia();
    } else if (!options.loadingDataFile) {
        OnSoundLoaded();
    }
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
