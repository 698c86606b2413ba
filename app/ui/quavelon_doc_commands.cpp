// The document's commands: File commands, playback, zoom and scroll steps.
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
#include "app/ui/link_registry.h"
#include "app/ui/links/playback_link.h"
#include "app/ui/links/synthe_link.h"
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
    IPlayPageLink* play = PlayPageLink();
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
    // The first press brings the Synthesis page to the front; once it is there, the command plays
    // the analysis pane's selection through resynthesis, as the page's own Play button does: with
    // the page's parameter segments, its Fo range transform and its speed.
    if (ActivePageIndex() != PAGE_SYNTHE) {
        ShowPage(PAGE_SYNTHE);
        return;
    }
    if (m_audio.m_nValidFrames == 0)
        return;
    if (ISynthePageLink* synthe = Link<ISynthePageLink>())
        synthe->PlaySynthesized(*this, {});
}

void CQuavelonDoc::ZoomOutStep()
{
    if (!GetMainFrame())
        return;
    // One line down on the lower pane's zoom bar: more samples shown.
    if (CWaveView* layer = LayerView())
        layer->ZoomByLine(-1);
    if (CQuavelonView* view = AnalysisView())
        view->RefreshPane();
}

void CQuavelonDoc::ZoomInStep()
{
    if (!GetMainFrame())
        return;
    // One line up on the lower pane's zoom bar: fewer samples shown.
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
    // The range the analysis pane shows, played with both cursors following; the Spectro page is
    // in front again afterwards.
    if (CQuavelonView* view = AnalysisView()) {
        uint32_t begin = 0, end = 0;
        view->GetDisplayRange(begin, end);
        end = std::min(end, m_audio.m_nValidFrames);
        if (IPlaybackLink* playback = Link<IPlaybackLink>(); playback && begin < end)
            playback->PlayRange(this, begin, end);
    }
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
