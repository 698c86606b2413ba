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
    // the selection time-stretched at the Play page's speed, as that page's Synthe button does.
    if (ActivePageIndex() != PAGE_SYNTHE) {
        ShowPage(PAGE_SYNTHE);
        return;
    }
    IPlayPageLink* play = PlayPageLink();
    CQuavelonView* view = AnalysisView();
    if (!play || !view)
        return;
    // The analysis pane's selection, or the lower pane's when the analysis pane shows none; read
    // without changing either.
    int b = 0, e = 0;
    if (view->HasPaneSelection()) {
        if (!view->GetSelectionSamples(b, e))
            return;
    } else if (CWaveView* layer = LayerView()) {
        b = int(layer->m_nSelectionBegin);
        e = int(layer->m_nSelectionEnd);
    } else {
        return;
    }
    b = std::max(b, 0);
    e = std::max(e, 0);
    const uint32_t begin = uint32_t(std::min(b, e));
    const uint32_t end = std::min(uint32_t(std::max(b, e)), m_audio.m_nValidFrames);
    if (begin >= end)
        return;
    play->DisableSlowControls();
    play->PlayDocumentRangeAtSpeed(this, begin, end, play->Speed());
    play->EnableSlowControls();
}

void CQuavelonDoc::ZoomOutStep()
{
    if (!GetMainFrame())
        return;
    // The View menu's step: the analysis pane zooms through the lower pane's zoom bar.
    if (CQuavelonView* view = AnalysisView()) {
        view->OnZoomOut();
        view->RefreshPane();
    }
}

void CQuavelonDoc::ZoomInStep()
{
    if (!GetMainFrame())
        return;
    if (CQuavelonView* view = AnalysisView()) {
        view->OnZoomIn();
        view->RefreshPane();
    }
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
